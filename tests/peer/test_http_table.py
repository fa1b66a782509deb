"""The table of HTTP answers: header lines, codings and redirects that a server may send, each with what the HTTP
client must make of it. Every row also goes to curl, which reads the same answer from the same server; where curl
makes another body of it, the row says why, and a difference that no row explains fails the test as surely as a
wrong answer of our own. The whole table is written to build/http-table.txt."""

import socket
import subprocess
import threading
from contextlib import suppress

from tests.harness import BUILD

TABLE = BUILD / "http-table.txt"
PATIENCE_S = 10

REFUSED = "refused"  # curl's verdict when it gives up, whatever it says
BAD_HEADER = "HTTP yanıtında geçersiz başlık satırı var"
BAD_CODING = "HTTP yanıtının aktarım kodlaması desteklenmiyor"
NOT_FOUND = b"not here"


def sized(body, *headers, status="200 OK"):
    lines = "".join(f"{line}\r\n" for line in headers)
    return f"HTTP/1.1 {status}\r\n{lines}Content-Length: {len(body)}\r\n\r\n".encode() + body


def moved(location, body=b""):
    return f"HTTP/1.1 302 Found\r\nLocation: {location}\r\nContent-Length: {len(body)}\r\n\r\n".encode() + body


CHUNKS = b"2\r\nok\r\n0\r\n\r\n"
# White space before the colon makes the line no header (RFC 9112, 5.1), and curl then reads it as no header of the
# name it seems to have: a second reader of the same answer, such as a proxy that strips the space, reads another one.
SPACED = "RFC 9112 (5.1) refuses white space before the colon; curl takes the line for some other header"
NO_NAME = "a header line begins with a name (RFC 9112, 5.1); curl passes over one without"
RAW = ("bytes that no URI holds are sent as %XX (RFC 3986, 2.1), so that the server reads the path the page meant; "
       "curl sends them raw")

BAD_LENGTH = "HTTP yanıtının Content-Length değeri geçersiz"
BAD_CHUNK_SIZE = "HTTP yanıtında geçersiz parça boyu"
BAD_STATUS = "HTTP yanıtının durum satırı geçersiz"
FOLDED = "HTTP yanıtında katlanmış başlık satırı var"
MALFORMED = "geçersiz HTTP yanıtı"
INVALID = "geçersiz adres: "
LENGTHS = ("lengths that differ, or one that is no number of digits, leave open where the body ends (RFC 9110, 8.6); "
           "curl takes one of the readings")
CONTROLS = "a field holds no control character but the tab (RFC 9110, 5.5); curl keeps them"
BARE_LF = ("a line ends with CRLF here (RFC 9112, 2.2 allows a recipient to take a lone LF, and some do not); curl "
           "takes a lone LF")
STATUS = "a status line is \"HTTP/1.x\", a space and three digits from 1 to 5 (RFC 9112, 4); curl takes more"
USER = ("an address with a user before its host is an error (RFC 9110, 4.2.4), since it may hide the server it goes "
        "to; curl sends the user's name and password there")
SIGNED_PORT = "a port is read as every number here is, with one leading '+' allowed; curl refuses the sign"
H = b"HTTP/1.1 200 OK\r\n"
TE = H + b"Transfer-Encoding: chunked\r\n\r\n"


def head(*lines, body=b"ok"):
    """A 200 answer with these header lines as they are written, and the body after them."""
    return H + b"".join(line + b"\r\n" for line in lines) + b"\r\n" + body


# name: (answers by path, the path or the whole address asked for, what Kovra gives: the body or its error, and why
# curl differs)
CASES = {
    # Header lines
    "a sound answer": ({"/": sized(b"ok")}, "/", b"ok"),
    "a header without space after the colon": ({"/": sized(b"ok", "X-Empty:", "X-Tight:value")}, "/", b"ok"),
    "chunks": ({"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + CHUNKS}, "/", b"ok"),
    "chunks in any letter case": ({"/": b"HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n" + CHUNKS}, "/",
                                  b"ok"),
    "a space before the colon of Transfer-Encoding": (
        {"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\nContent-Length: 11\r\n\r\n" + CHUNKS}, "/",
        BAD_HEADER, SPACED),
    "a space before the colon of Content-Length": (
        {"/": b"HTTP/1.1 200 OK\r\nContent-Length : 2\r\nConnection: close\r\n\r\nokEXTRA"}, "/", BAD_HEADER, SPACED),
    "a tab before the colon of Location": ({"/": moved("/b").replace(b"Location:", b"Location\t:"),
                                            "/b": sized(b"followed")}, "/", BAD_HEADER, SPACED),
    "a header line without a colon": ({"/": sized(b"ok", "Just words")}, "/", BAD_HEADER),
    "a header line of a colon and a value": ({"/": sized(b"ok", ": nameless")}, "/", BAD_HEADER, NO_NAME),

    "a NUL in a header value": ({"/": sized(b"ok", "X: a\0b")}, "/", BAD_HEADER),
    "a control character in a header value": ({"/": sized(b"ok", "X: a\x01b")}, "/", BAD_HEADER,
                                              "a value holds no control character but the tab (RFC 9110, 5.5); "
                                              "curl keeps them"),

    # Transfer codings
    "an empty Transfer-Encoding beside a length": (
        {"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: \r\nContent-Length: 2\r\n\r\nokXX"}, "/", b"okXX"),
    "a trailer line without a colon": (
        {"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nJust words\r\n\r\n"}, "/",
        BAD_HEADER),
    "gzip, then chunks": ({"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + CHUNKS}, "/",
                          BAD_CODING),
    "gzip and chunks on two lines": ({"/": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked"
                                           b"\r\n\r\n" + CHUNKS}, "/", BAD_CODING),

    # Redirects, resolved as RFC 3986 (5.2) resolves a reference against the address it answers
    "a redirect to a path": ({"/a/b": moved("/c"), "/c": sized(b"c")}, "/a/b", b"c"),
    "a redirect to a relative path": ({"/a/b": moved("c"), "/a/c": sized(b"a/c")}, "/a/b", b"a/c"),
    "a redirect one folder up": ({"/a/b/c": moved("../d?q=1#part"), "/a/d?q=1": sized(b"up")}, "/a/b/c", b"up"),
    "a redirect to a query alone": ({"/a/b?x": moved("?y"), "/a/b?y": sized(b"query")}, "/a/b?x", b"query"),
    "a redirect through dot segments": ({"/": moved("/x/./y/../z"), "/x/z": sized(b"z")}, "/", b"z"),
    "a redirect to another server by authority": ({"/": moved("//127.0.0.1:{port}/x"), "/x": sized(b"x"),
                                                   "//127.0.0.1:{port}/x": sized(b"taken for a path")}, "/", b"x"),
    "a redirect to an address in capitals": ({"/": moved("HTTP://localhost:{port}/upper"), "/upper": sized(b"up")},
                                             "/", b"up"),
    "a redirect to a path that is not ASCII": ({"/": moved("/ü"), "/%C3%BC": sized(b"encoded")}, "/", b"encoded",
                                               RAW),
    "a redirect to a path with a space": ({"/": moved("/a b"), "/a%20b": sized(b"encoded")}, "/", b"encoded"),
    "a first address with dot segments": ({"/b": sized(b"b")}, "/a/../b", b"b"),
    "a first address with a fragment": ({"/a": sized(b"a")}, "/a#part", b"a"),
    "a first address that is not ASCII": ({"/%C3%BC": sized(b"encoded")}, "/ü", b"encoded", RAW),
    "a redirect to a relative path beginning with http": ({"/a/b": moved("httpish"), "/a/httpish": sized(b"h")},
                                                          "/a/b", b"h"),

    # One step aside: every form of the codings, the lengths, the chunks and the lines
    "a Transfer-Encoding of white space beside a length": (
        {"/": head(b"Transfer-Encoding:   ", b"Content-Length: 2", body=b"okXX")}, "/", b"okXX"),
    "chunks, then gzip": ({"/": head(b"Transfer-Encoding: chunked, gzip", body=CHUNKS)}, "/", BAD_CODING),
    "chunks on two lines": ({"/": head(b"Transfer-Encoding: chunked", b"Transfer-Encoding: chunked", body=CHUNKS)},
                            "/", BAD_CODING, "chunked is applied once (RFC 9112, 7); curl decodes it once"),
    "identity as a coding beside a length": ({"/": head(b"Transfer-Encoding: identity", b"Content-Length: 2",
                                                        body=b"okXX")}, "/", BAD_CODING,
                                             "identity is no transfer coding (RFC 9112, 7); curl reads to the close"),
    "chunks beside a length": ({"/": head(b"Transfer-Encoding: chunked", b"Content-Length: 3", body=CHUNKS)}, "/",
                               b"ok"),
    "chunks after an empty coding": ({"/": head(b"Transfer-Encoding: ", b"Transfer-Encoding: chunked", body=CHUNKS)},
                                     "/", b"ok"),
    "chunks in an answer of HTTP/1.0": ({"/": b"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + CHUNKS},
                                        "/", b"ok"),
    "two lengths that agree": ({"/": head(b"Content-Length: 2", b"Content-Length: 2", body=b"okXX")}, "/", b"ok"),
    "two lengths that differ": ({"/": head(b"Content-Length: 2", b"Content-Length: 3", body=b"okXX")}, "/",
                                BAD_LENGTH, LENGTHS),
    "a list of lengths that differ": ({"/": head(b"Content-Length: 2, 3", body=b"okXX")}, "/", BAD_LENGTH, LENGTHS),
    "a length with a sign": ({"/": head(b"Content-Length: +2", body=b"okXX")}, "/", BAD_LENGTH, LENGTHS),
    "a length with a minus": ({"/": head(b"Content-Length: -2", body=b"okXX")}, "/", BAD_LENGTH),
    "a length with a space inside": ({"/": head(b"Content-Length: 2 2", body=b"okXX")}, "/", BAD_LENGTH, LENGTHS),
    "a length beyond 64 bits": ({"/": head(b"Content-Length: 99999999999999999999999", body=b"okXX")}, "/",
                                BAD_LENGTH, LENGTHS),
    "a length in hexadecimal": ({"/": head(b"Content-Length: 0x2", body=b"okXX")}, "/", BAD_LENGTH, LENGTHS),
    "an empty length": ({"/": head(b"Content-Length: ", body=b"okXX")}, "/", BAD_LENGTH),
    "a length with a leading zero": ({"/": head(b"Content-Length: 02", body=b"okXX")}, "/", b"ok"),
    "chunk extensions": ({"/": TE + b"2;a=b\r\nok\r\n0;x\r\n\r\n"}, "/", b"ok"),
    "white space before a chunk extension": ({"/": TE + b"2 ;a=b\r\nok\r\n0\r\n\r\n"}, "/", b"ok"),
    "white space after a chunk size": ({"/": TE + b"2 \r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE,
                                       "white space may stand only before an extension (RFC 9112, 7.1.1); curl "
                                       "passes over it"),
    "white space before a chunk size": ({"/": TE + b" 2\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE),
    "a chunk size with a sign": ({"/": TE + b"+2\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE),
    "a chunk size with 0x": ({"/": TE + b"0x2\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE),
    "a chunk size in capitals": ({"/": TE + b"A\r\n0123456789\r\n0\r\n\r\n"}, "/", b"0123456789"),
    "a chunk size beyond 64 bits": ({"/": TE + b"10000000000000002\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE),
    "a chunk size of more digits than 64 bits take": ({"/": TE + b"00000000000000000002\r\nok\r\n0\r\n\r\n"},
                                                      "/", BAD_CHUNK_SIZE),
    "a chunk extension with a lone LF": ({"/": TE + b"2;a\nb\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE),
    "a chunk extension with a NUL": ({"/": TE + b"2;a\0b\r\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE,
                                     "an extension holds no control character, as a field does not; curl passes "
                                     "over what it holds"),
    "a chunk size ended by a lone LF": ({"/": TE + b"2\nok\r\n0\r\n\r\n"}, "/", BAD_CHUNK_SIZE, BARE_LF),
    "chunks without the last empty line": ({"/": TE + b"2\r\nok\r\n0\r\n"}, "/", b"ok",
                                           "the body is whole at the last size, and only trailers could follow, which "
                                           "nothing here reads; curl asks for the empty line too"),
    "chunks that end at the last size": ({"/": TE + b"2\r\nok\r\n0"}, "/", MALFORMED),
    "a chunk without its CRLF": ({"/": TE + b"2\r\nokXX0\r\n\r\n"}, "/", MALFORMED),
    "a trailer": ({"/": TE + b"2\r\nok\r\n0\r\nX: y\r\n\r\n"}, "/", b"ok"),
    "a folded trailer": ({"/": TE + b"2\r\nok\r\n0\r\nX: y\r\n z\r\n\r\n"}, "/", BAD_HEADER,
                         "obs-fold is refused (RFC 9112, 5.2); curl joins the lines"),
    "a NUL in a trailer": ({"/": TE + b"2\r\nok\r\n0\r\nX: y\0z\r\n\r\n"}, "/", BAD_HEADER),
    "a space before the colon of a trailer": ({"/": TE + b"2\r\nok\r\n0\r\nX : y\r\n\r\n"}, "/", BAD_HEADER,
                                              SPACED),
    "a folded header": ({"/": head(b"X: a", b" b", b"Content-Length: 2")}, "/", FOLDED,
                        "obs-fold is refused (RFC 9112, 5.2); curl joins the lines"),
    "a lone CR in a value": ({"/": head(b"X: a\rb", b"Content-Length: 2")}, "/", BAD_HEADER, CONTROLS),
    "a lone CR before a length": ({"/": head(b"X: a\rContent-Length: 2", body=b"okXX")}, "/", BAD_HEADER, CONTROLS),
    "a lone LF before a length": ({"/": head(b"X: a\nContent-Length: 2", body=b"okXX")}, "/", b"ok"),
    "lines ended by a lone LF": ({"/": b"HTTP/1.1 200 OK\nContent-Length: 2\n\nokXX"}, "/", MALFORMED, BARE_LF),
    "a status line ended by a lone LF": ({"/": b"HTTP/1.1 200 OK\nContent-Length: 2\r\n\r\nokXX"}, "/", b"ok"),
    "a NUL in a name": ({"/": head(b"X\0Y: a", b"Content-Length: 2")}, "/", BAD_HEADER),
    "a control character in a name": ({"/": head(b"X\x01: a", b"Content-Length: 2")}, "/", BAD_HEADER, CONTROLS),
    "a DEL in a value": ({"/": head(b"X: a\x7fb", b"Content-Length: 2")}, "/", BAD_HEADER, CONTROLS),
    "an escape in a value": ({"/": head(b"X: a\x1bb", b"Content-Length: 2")}, "/", BAD_HEADER, CONTROLS),
    "a byte beyond ASCII in a value": ({"/": head(b"X: a\xffb", b"Content-Length: 2")}, "/", b"ok"),
    "a tab in a value": ({"/": head(b"X: a\tb", b"Content-Length: 2")}, "/", b"ok"),

    # Status lines, interim answers and answers without a body
    "a status line without a reason": ({"/": b"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"}, "/", b"ok"),
    "a status of four digits": ({"/": b"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "a status of two digits": ({"/": b"HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "a status after two spaces": ({"/": b"HTTP/1.1  200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS,
                                  STATUS),
    "a status of 600": ({"/": b"HTTP/1.1 600 X\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS, STATUS),
    "a status of 099": ({"/": b"HTTP/1.1 099 X\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "a status line of HTTP/2": ({"/": b"HTTP/2 200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS, STATUS),
    "a status line in small letters": ({"/": b"http/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS,
                                       STATUS),
    "a status line of HTTP/1.2": ({"/": b"HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", b"ok",
                                  "a later minor version is read as the highest one known (RFC 9110, 2.5); curl "
                                  "refuses it"),
    "a status line of no protocol": ({"/": b"ICY 200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "a NUL in the reason": ({"/": b"HTTP/1.1 200 O\0K\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "a control character in the reason": ({"/": b"HTTP/1.1 200 O\x01K\r\nContent-Length: 2\r\n\r\nok"}, "/",
                                          BAD_STATUS, CONTROLS),
    "a byte beyond ASCII in a name": ({"/": head(b"X\xff: a", b"Content-Length: 2")}, "/", BAD_HEADER,
                                      "a name is a token (RFC 9110, 5.1); curl takes any bytes before the colon"),
    "a length with a comma after it": ({"/": head(b"Content-Length: 2,", body=b"okXX")}, "/", BAD_LENGTH, LENGTHS),
    "a coding with a parameter": ({"/": head(b"Transfer-Encoding: chunked;q=1", body=CHUNKS)}, "/", BAD_CODING),
    "a coding of another name": ({"/": head(b"Transfer-Encoding: xchunked", body=CHUNKS)}, "/", BAD_CODING),
    "a switch of protocols with bytes after it": ({"/": b"HTTP/1.1 101 Switching Protocols\r\n\r\nok"}, "/", b"",
                                                  "after a 101 the connection speaks another protocol, whose bytes "
                                                  "are no body (RFC 9110, 15.2.2); curl hands them out"),
    "a tab after the version": ({"/": b"HTTP/1.1\t200 OK\r\nContent-Length: 2\r\n\r\nok"}, "/", BAD_STATUS),
    "two interim answers": ({"/": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                                  + sized(b"ok")}, "/", b"ok"),
    "an interim answer with a NUL": ({"/": b"HTTP/1.1 100 Continue\r\nX: a\0b\r\n\r\n" + sized(b"ok")}, "/",
                                     BAD_HEADER),
    "a 204 with a length and bytes": ({"/": b"HTTP/1.1 204 No Content\r\nContent-Length: 2\r\n\r\nok"}, "/", b""),
    "a 304 with a length and bytes": ({"/": b"HTTP/1.1 304 Not Modified\r\nContent-Length: 2\r\n\r\nok"}, "/",
                                      b""),
    "a 204 with chunks": ({"/": b"HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n" + CHUNKS}, "/",
                          b""),

    # The first address, as a redirect's is read
    "a first address with a fragment after a query": ({"/a": sized(b"a")}, "/a#x?y", b"a"),
    "a first address with escapes": ({"/%7e%41": sized(b"escaped")}, "/%7e%41", b"escaped"),
    "a first address with escaped dots": ({"/a/%2e%2e/b": sized(b"kept"), "/b": sized(b"dotted")}, "/a/%2e%2e/b",
                                          b"kept"),
    "a first address with dots at its end": ({"/a/": sized(b"a/")}, "/a/b/..", b"a/"),
    "a first address with dots in its query": ({"/a?x/../y": sized(b"q")}, "/a?x/../y", b"q"),
    "a first address with a backslash": ({"/a%5Cb": sized(b"encoded"), "/a\\b": sized(b"raw")}, "/a\\b",
                                         b"encoded", RAW),
    "a first address with a user": ({"/u": sized(b"u")}, "http://user:pw@localhost:{port}/u",
                                    INVALID + "http://user:pw@localhost:{port}/u", USER),
    "a redirect to an address with a user": ({"/": moved("http://u:p@localhost:{port}/x"), "/x": sized(b"x")}, "/",
                                             INVALID + "http://u:p@localhost:{port}/x", USER),
    "a first address with its scheme in capitals": ({"/u": sized(b"u")}, "HTTP://localhost:{port}/u", b"u"),
    "a first address with its host in capitals": ({"/u": sized(b"u")}, "http://LOCALHOST:{port}/u", b"u"),
    "a first address without a path": ({"/": sized(b"root")}, "http://localhost:{port}", b"root"),
    "a first address of a query alone": ({"/?q": sized(b"q")}, "http://localhost:{port}?q", b"q"),
    "a first address of an IPv4 host": ({"/": sized(b"root")}, "http://127.0.0.1:{port}/", b"root"),
    "a first address with a sign before its port": ({"/": sized(b"root")}, "http://127.0.0.1:+{port}/", b"root",
                                                    SIGNED_PORT),
    "a redirect to a port with a sign": ({"/": moved("http://127.0.0.1:+{port}/x"), "/x": sized(b"x")}, "/", b"x",
                                         SIGNED_PORT),
    "a first address with a port of leading zeros": ({"/": sized(b"root")}, "http://127.0.0.1:0{port}/", b"root"),
}


def serve(listener, answers, port):
    """Answers each request with the answer for its path, or 404, and closes the connection."""
    def answer(connection):
        with connection, suppress(OSError):
            connection.settimeout(PATIENCE_S)
            request = b""
            while b"\r\n\r\n" not in request and (piece := connection.recv(4096)):
                request += piece
            path = request.split(b" ", 2)[1].decode("latin-1") if request.count(b" ") >= 2 else ""
            fallback = f"HTTP/1.1 404 Not Found\r\nContent-Length: {len(NOT_FOUND)}\r\n\r\n".encode() + NOT_FOUND
            connection.sendall(answers.get(path, fallback).replace(b"{port}", str(port).encode()))
            connection.shutdown(socket.SHUT_WR)

    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=answer, args=(connection,), daemon=True).start()


def judge(answers, path):
    """Kovra's body or error text, and curl's body or REFUSED."""
    with socket.create_server(("127.0.0.1", 0)) as listener:
        port = listener.getsockname()[1]
        answers = {key.replace("{port}", str(port)): value for key, value in answers.items()}
        threading.Thread(target=serve, args=(listener, answers, port), daemon=True).start()
        url = path.replace("{port}", str(port)) if "://" in path else f"http://localhost:{port}{path}"
        ours = subprocess.run([BUILD / "host" / "probe", "get", url], capture_output=True, timeout=PATIENCE_S)
        theirs = subprocess.run(["curl", "-sS", "-L", "--max-redirs", "5", "--max-time", str(PATIENCE_S), url],
                                capture_output=True, timeout=PATIENCE_S + 5)
        listener.shutdown(socket.SHUT_RDWR)
    kovra = ours.stdout if ours.returncode == 0 else ours.stderr.decode().strip().replace(str(port), "{port}")
    return kovra, theirs.stdout if theirs.returncode == 0 else REFUSED


def shown(outcome):
    return outcome.decode(errors="replace") if isinstance(outcome, bytes) else outcome


def test_the_table():
    wrong, unexplained, lines = [], [], []
    for name, (answers, path, expected, *why) in CASES.items():
        kovra, curl = judge(answers, path)
        agrees = kovra == curl or (curl == REFUSED and not isinstance(kovra, bytes))
        if kovra != expected:
            wrong.append(f"{name}: Kovra gives {shown(kovra)!r}, not {shown(expected)!r}")
        if agrees == bool(why):
            unexplained.append(f"{name}: curl gives {shown(curl)!r} for {shown(expected)!r}"
                               + (f" (the row expects it to differ: {why[0]})" if why else ""))
        lines.append(f"{name:<52} {shown(expected)!r:<50} {shown(curl)!r}"
                     + (f"\n{'':<52} differs: {why[0]}" if why and not agrees else ""))
    TABLE.write_text(f"{len(CASES)} cases\n\n{'case':<52} {'Kovra':<50} curl\n" + "\n".join(lines) + "\n")
    assert not wrong and not unexplained, "\n".join(wrong + unexplained)
