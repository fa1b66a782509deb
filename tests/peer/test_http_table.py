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

# name: (answers by path, the path asked for, what Kovra gives: the body or its error, and why curl differs)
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
        url = f"http://localhost:{port}{path}"
        ours = subprocess.run([BUILD / "host" / "probe", "get", url], capture_output=True, timeout=PATIENCE_S)
        theirs = subprocess.run(["curl", "-sS", "-L", "--max-redirs", "5", "--max-time", str(PATIENCE_S), url],
                                capture_output=True, timeout=PATIENCE_S + 5)
        listener.shutdown(socket.SHUT_RDWR)
    kovra = ours.stdout if ours.returncode == 0 else ours.stderr.decode().strip()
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
