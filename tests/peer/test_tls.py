"""HTTPS downloads on the host: from real servers, and from one that breaks the rules on purpose."""

import random
import socket
import subprocess
import threading

import pytest
from cryptography import x509
from cryptography.x509.oid import ExtendedKeyUsageOID as EKU

from tests.harness import BUILD
from tests.peer.certificate_maker import null_after_s, overstated, padded_r
from tests.service import tls_script as tls
from tests.service import web_servers
from tests.service.certificates import LONG_AGO, issue, server
from tests.service.tls_script import flipped

ROOT = issue("Root", key="rsa", ca=True)
MIDDLE = issue("Middle", ROOT, key="p384", ca=True)
LEAVES = {key: server(MIDDLE, key=key) for key in ("rsa", "p256", "p384")}
BODY = random.Random(1).randbytes(5_000_001)


@pytest.fixture(scope="module")
def probe(shared_lab):
    (shared_lab.folder / "root.der").write_bytes(ROOT.der)
    (shared_lab.folder / "body").write_bytes(BODY)
    return lambda url: [BUILD / "host" / "probe", "get", url, shared_lab.folder / "root.der"]


def outcome(status, output, errors):
    """The body, or the error as text."""
    if status == 0:
        return output
    assert (status, output) == (1, b"")
    text = errors.decode().strip()
    return text.split(": TLS: ", 1)[1] if ": TLS: " in text else text


@pytest.fixture(scope="module")
def get(shared_lab, probe):
    def run(port, path="/body"):
        done = shared_lab.network.run(probe(f"https://localhost:{port}{path}"), check=False, capture_output=True)
        return outcome(done.returncode, done.stdout, done.stderr)

    return run


@pytest.fixture(scope="module")
def curl(shared_lab):
    """The judge: what curl fetches from the same server, trusting the same root."""
    root = shared_lab.folder / "root.pem"
    root.write_bytes(ROOT.pem)

    def run(port, path="/body"):
        command = ["curl", "-sS", "--tls-max", "1.2", "--cacert", root, f"https://localhost:{port}{path}"]
        return shared_lab.network.run(command, check=True, capture_output=True).stdout

    return run


def test_nginx(shared_lab, get, curl):
    refused = {
        4002: (server(MIDDLE, names=["other"]), "sertifika bu ada ait değil"),
        4003: (server(MIDDLE, valid=LONG_AGO), "sertifika süresi dolmuş (saat doğru mu?)"),
        4004: (server(issue("Stranger", ca=True)), "sertifika güvenilen bir köke bağlanmıyor"),
        4005: (server(issue("Leaf", ROOT, ca=False)), "sertifika doğrulanamadı"),
        4006: (server(issue("For clients", ROOT, ca=True, extra=[x509.ExtendedKeyUsage([EKU.CLIENT_AUTH])])),
               "sertifika doğrulanamadı"),
    }
    served = {4000: LEAVES["rsa"], 4001: LEAVES["p256"], 4007: LEAVES["p384"]}
    identities = served | {port: leaf for port, (leaf, _) in refused.items()}
    web_servers.nginx(shared_lab.network, shared_lab.folder, identities)

    for port, (_, error) in refused.items():
        assert get(port, "/secret") == error
    assert get(4000, "/moved/moved/body") == BODY
    assert get(4001, "/chunked/body") == BODY
    assert get(4001, f"/{'moved/' * 6}body") == "çok fazla yönlendirme"

    log = (shared_lab.folder / "access.log").read_text()
    assert "secret" not in log
    assert len({line.split()[0] for line in log.splitlines()[:3]}) == 1, "redirects share a connection"

    # A P-384 certificate is within the groups offered (RFC 8422, 5.1.1), so the server may show it.
    for port in served:
        assert get(port) == curl(port) == BODY


@pytest.mark.parametrize("port, key, options, expected", [
    (4100, "rsa", "-sigalgs RSA+SHA256", None),
    (4101, "rsa", "-sigalgs RSA+SHA384", None),
    (4102, "rsa", "-sigalgs RSA+SHA512 -max_send_frag 512", None),
    (4103, "p256", "-sigalgs ECDSA+SHA256", None),
    (4104, "p256", "-sigalgs ECDSA+SHA384", None),
    (4105, "p256", "-tls1_3", "sunucu TLS uyarısı gönderdi"),
    (4106, "p256", "-verify 1", None),
    (4107, "p256", "-Verify 1", "sunucu TLS uyarısı gönderdi"),
    (4108, "p384", "-sigalgs ECDSA+SHA384", None),
    (4109, "p384", "", None),
    (4110, "p256", "-groups P-384", None),
    (4111, "rsa", "-groups P-384:P-256 -serverpref", None),
    (4112, "p256", "-groups P-521", "sunucu TLS uyarısı gönderdi"),
])
def test_s_server(shared_lab, get, curl, port, key, options, expected):
    web_servers.s_server(shared_lab.network, shared_lab.folder, port, LEAVES[key], *options.split())
    assert get(port) == (expected or BODY)
    if not expected:
        assert curl(port) == BODY


# A scripted server

HEAD = b"HTTP/1.1 200 OK\r\n\r\n"


def replaced(offset, new):
    return lambda body: body[:offset] + new + body[offset + len(new) :]


@pytest.fixture
def converse(probe):
    def run(conversation, reply=lambda server: server.data(HEAD + b"ok") + server.close_notify(), greeting=None,
            path="/", host="localhost"):
        """Returns the outcome, the sizes of the records that the request came in, and the alert that the client
        ended with, if any."""
        alerts = []
        with socket.create_server(("127.0.0.1", 0)) as listener:
            url = f"https://{host}:{listener.getsockname()[1]}{path}"
            client = subprocess.Popen(probe(url), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            hello, *request = tls.serve(listener, conversation, reply, greeting, alerts)
        assert hello == tls.client_hello(hello[6:38], host.encode())
        output, errors = client.communicate()
        assert all(level == FATAL for level, _ in alerts) and len(alerts) <= 1, alerts
        return outcome(client.returncode, output, errors), [len(fragment) for fragment in request], \
            alerts[0][1] if alerts else None

    return run


SCHEME = 69  # where it stands in the key exchange


def signature_edited(edit):
    """The key exchange with its signature written otherwise."""
    return lambda body: body[:SCHEME + 2] + tls.prefixed(2, edit(body[SCHEME + 4:]))
FATAL = 2
# The alerts that the client ends a handshake with (RFC 5246, 7.2)
UNEXPECTED, BAD_MAC, OVERFLOW, HANDSHAKE_FAILURE, BAD_CERTIFICATE, ILLEGAL, DECODE, DECRYPT, VERSION, EXTENSION = (
    10, 20, 22, 40, 42, 47, 50, 51, 70, 110)


@pytest.mark.parametrize("key, name, edit, expected, alert", [
    ("p384", tls.HELLO, lambda body: body[:37], "ServerHello kısa", DECODE),
    ("p256", tls.HELLO, lambda body: body[:36], "ServerHello kısa", DECODE),
    ("p256", tls.HELLO, lambda body: None, "ServerHello bekleniyordu", UNEXPECTED),
    ("p256", tls.HELLO, replaced(35, b"\0\xff"), "sunucu desteklenmeyen şifre takımı seçti", ILLEGAL),
    ("p256", tls.HELLO, replaced(35, b"\xc0\x2f"), "sertifika anahtarı şifre takımıyla uyuşmuyor", ILLEGAL),
    ("rsa", tls.HELLO, replaced(35, b"\xc0\x2b"), "sertifika anahtarı şifre takımıyla uyuşmuyor", ILLEGAL),
    ("p256", tls.HELLO, lambda body: flipped(body, 2), "sunucu anahtar imzası geçersiz", DECRYPT),
    ("rsa", tls.CERTIFICATE, lambda body: b"\xff" + body[1:], "sertifika listesinin uzunluğu tutmuyor", DECODE),
    ("rsa", tls.CERTIFICATE, lambda body: tls.prefixed(3, body[3:] + b"\0\0"), "sertifika listesinin uzunluğu tutmuyor",
     DECODE),
    ("p256", tls.CERTIFICATE, lambda body: None, "sertifika bekleniyordu", UNEXPECTED),
    ("p256", tls.CERTIFICATE, lambda body: body[:2], "sertifika listesi kısa", DECODE),
    ("p256", tls.CERTIFICATE, lambda body: body[:-1], "sertifika kısa", DECODE),
    ("p256", tls.CERTIFICATE, lambda body: b"\0\0\0", "sertifika doğrulanamadı", BAD_CERTIFICATE),
    ("p256", tls.CERTIFICATE, flipped, "sertifika doğrulanamadı", BAD_CERTIFICATE),
    ("p256", tls.KEY_EXCHANGE, lambda body: None, "anahtar değişimi bekleniyordu", UNEXPECTED),
    ("p256", tls.KEY_EXCHANGE, replaced(2, b"\x1d"), "sunucu P-256 ya da P-384 dışında bir eğri seçti", ILLEGAL),
    ("p256", tls.KEY_EXCHANGE, lambda body: body[: SCHEME - 1], "anahtar kısa", DECODE),
    ("p256", tls.KEY_EXCHANGE, replaced(SCHEME, b"\6\3"), "desteklenmeyen imza algoritması", ILLEGAL),
    ("p256", tls.KEY_EXCHANGE, replaced(SCHEME, b"\4\1"), "imza algoritması anahtarla uyuşmuyor", ILLEGAL),
    ("p256", tls.KEY_EXCHANGE, lambda body: body[:-1], "imza kısa", DECODE),
    ("p256", tls.KEY_EXCHANGE, lambda body: body + b"\0", "anahtar değişiminde imzadan sonra fazla bayt var", DECODE),
    ("p256", tls.KEY_EXCHANGE, lambda body: flipped(body, 10), "sunucu anahtar imzası geçersiz", DECRYPT),
    ("rsa", tls.KEY_EXCHANGE, flipped, "sunucu anahtar imzası geçersiz", DECRYPT),
    ("p256", "point", flipped, "sunucu noktası geçersiz", ILLEGAL),
    ("p256", "change cipher spec", lambda record: b"", "ChangeCipherSpec bekleniyordu", UNEXPECTED),
    ("p256", tls.FINISHED, flipped, "sunucu Finished doğrulanamadı", DECRYPT),
    ("p256", tls.FINISHED, lambda body: b"", "sunucu Finished doğrulanamadı", DECRYPT),
])
def test_handshake_messages(converse, key, name, edit, expected, alert):
    result, request, sent_alert = converse(tls.Conversation(LEAVES[key], {name: edit}))
    assert (result, sent_alert) == (expected, alert)
    assert bool(request) == (expected == b"ok"), "no request goes to a server that has not proved itself"


def extended(*extensions):
    """The server's hello with these extensions, each a (type, data) pair."""
    block = b"".join(number.to_bytes(2) + tls.prefixed(2, data) for number, data in extensions)
    return lambda body: body + tls.prefixed(2, block)


def versioned(record, version):
    """The record with another version number in its header, which its protection does not cover."""
    return record[:1] + version.to_bytes(2) + record[3:]


WRONG_VERSION = "kaydın sürüm numarası geçersiz"
SAFE_RENEGOTIATION = (0xFF01, b"\0")
POINT_FORMATS = (11, b"\1\0")


@pytest.mark.parametrize("edits, reply, expected, alert", [
    ({tls.HELLO: replaced(0, b"\3\2")}, None, "sunucu TLS 1.2 dışında bir sürüm seçti", VERSION),
    ({tls.HELLO: replaced(37, b"\1")}, None, "sunucu sıkıştırma seçti", ILLEGAL),
    ({tls.HELLO: lambda body: body[:34] + tls.prefixed(1, bytes(33)) + body[35:]}, None,
     "sunucunun oturum kimliği 32 bayttan uzun", DECODE),
    ({tls.HELLO: lambda body: body[:34] + tls.prefixed(1, bytes(32)) + body[35:]}, None, b"ok", None),
    ({tls.HELLO: extended(SAFE_RENEGOTIATION, POINT_FORMATS, (0, b""))}, None, b"ok", None),
    ({tls.HELLO: extended((35, b""))}, None, "sunucu istenmeyen bir uzantı gönderdi", EXTENSION),
    ({tls.HELLO: extended((23, b""))}, None, "sunucu istenmeyen bir uzantı gönderdi", EXTENSION),
    ({tls.HELLO: extended(POINT_FORMATS, POINT_FORMATS)}, None, "sunucu bir uzantıyı iki kez gönderdi", ILLEGAL),
    ({tls.HELLO: extended((0xFF01, b"\1\0"))}, None, "sunucu yeniden el sıkışma bilgisini bozdu", HANDSHAKE_FAILURE),
    ({tls.HELLO: lambda body: body + b"\0\5\0\0"}, None, "ServerHello kısa", DECODE),
    ({"change cipher spec": lambda record: record[:-1] + b"\2"}, None, "ChangeCipherSpec bozuk", ILLEGAL),
    ({"change cipher spec": lambda record: tls.record(tls.CHANGE_CIPHER_SPEC, b"\1\1")}, None,
     "ChangeCipherSpec bozuk", ILLEGAL),
    ({}, lambda s: s.data(HEAD) + tls.record(tls.CHANGE_CIPHER_SPEC, b"\1"),
     "el sıkışmadan sonra ChangeCipherSpec geldi", UNEXPECTED),
    ({}, lambda s: s.data(HEAD) + s.sealed(24, b"beat"), "bilinmeyen kayıt türü", UNEXPECTED),
    ({}, lambda s: s.data(HEAD) + tls.record(99, b"x"), "bilinmeyen kayıt türü", UNEXPECTED),
    ({}, lambda s: s.data(HEAD) + s.sealed(tls.HANDSHAKE, tls.message(tls.HELLO, b"")),
     "el sıkışmadan sonra beklenmeyen kayıt", UNEXPECTED),
    ({}, lambda s: s.data(HEAD) + s.data(bytes(16385)), "kayıt çok büyük", OVERFLOW),
    ({}, lambda s: s.data(HEAD) + s.data(bytes(16384)) + s.close_notify(), bytes(16384), None),
    ({}, lambda s: s.data(HEAD) + s.sealed(tls.HANDSHAKE, b"") * 100_000, "sunucu boş kayıt gönderdi", UNEXPECTED),
], ids=["version", "compression", "long session id", "longest session id", "offered extensions", "session ticket",
        "extended master secret", "an extension twice", "renegotiation", "cut extensions", "change cipher spec 2",
        "change cipher spec of 2 bytes", "plaintext change cipher spec", "heartbeat", "unknown type",
        "late server hello", "over 2^14", "2^14", "empty handshake records"])
def test_protocol_rules(converse, edits, reply, expected, alert):
    """Each ends the connection with the alert that names the fault."""
    options = {"reply": reply} if reply else {}
    result, _, sent_alert = converse(tls.Conversation(LEAVES["p256"], edits), **options)
    assert (result, sent_alert) == (expected, alert)


AFTER_FINISHED = "el sıkışmadan sonra beklenmeyen kayıt"
BAD_SIGNATURE = "sunucu anahtar imzası geçersiz"
S_CLIENT = ["openssl", "s_client", "-tls1_2", "-quiet", "-legacy_server_connect", "-groups", "P-256",
            "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256"]
S_CLIENT_PATIENCE_S = 5
HELLO_REQUEST = tls.message(0, b"")
HELLO_SIZE = 42  # the scripted server's ServerHello, with its header
UNEXPECTED_TYPE = "beklenmeyen kayıt türü"
# Where openssl's client takes what Kovra refuses, and why Kovra does not.
OPENSSL_OTHERWISE = {
    "a message split by an alert": "a message is never pieced together across records of two types (RFC 5246, 6.2.1), "
                                   "and an alert other than close_notify ends the handshake here; openssl lets a "
                                   "warning pass and goes on with the message",
    "an empty handshake record inside": "RFC 5246 (6.2.1) forbids empty handshake records; openssl takes a few",
    "a hello request cut by application data": "a message is never pieced together across records of two types; "
                                               "openssl reads on with half a HelloRequest pending",
}


def records(*pieces):
    """Records of these pieces: bytes as a handshake record, or a (type, fragment) pair."""
    return b"".join(tls.record(*piece) if isinstance(piece, tuple) else tls.record(tls.HANDSHAKE, piece)
                    for piece in pieces)


def openssl_reads(conversation, reply):
    """Whether openssl's client, served the same conversation, reads the answer's body to its end."""
    with socket.create_server(("127.0.0.1", 0)) as listener:
        client = subprocess.Popen([*S_CLIENT, "-connect", f"127.0.0.1:{listener.getsockname()[1]}"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=tls.serve, args=(listener, conversation, reply), daemon=True).start()
        try:
            output, _ = client.communicate(b"GET\n", timeout=S_CLIENT_PATIENCE_S)
        except subprocess.TimeoutExpired:  # it waits for what is never coming: it has not taken the answer
            client.kill()
            output, _ = client.communicate()
        return client.returncode == 0 and output.endswith(b"ok")


@pytest.mark.parametrize("edits, reply, expected, alert", [
    ({}, None, b"ok", None),
    ({tls.HELLO: lambda body: body[:37]}, None, "ServerHello kısa", DECODE),
    ({"change cipher spec": lambda record: versioned(record, 0)}, None, WRONG_VERSION, VERSION),
    ({}, lambda s: s.data(HEAD) + versioned(s.data(b"ok"), 0xFEFF) + s.close_notify(), WRONG_VERSION, VERSION),
    ({}, lambda s: s.data(HEAD) + versioned(s.data(b"ok"), 0x0301) + s.close_notify(), WRONG_VERSION, VERSION),
    ({"after finished": lambda rest: tls.message(tls.HELLO, b"")}, None, AFTER_FINISHED, UNEXPECTED),
    ({"after finished": lambda rest: b"\0\0"}, None, AFTER_FINISHED, UNEXPECTED),
    ({"after finished": lambda rest: b"\0\0\0\0"}, None, b"ok", None),
    ({"finished in clear": 2}, None, "el sıkışma mesajı ChangeCipherSpec'ten önce bitmedi", UNEXPECTED),
    ({"finished in clear": 4}, None, "el sıkışma mesajı ChangeCipherSpec'ten önce bitmedi", UNEXPECTED),
    ({tls.KEY_EXCHANGE: signature_edited(padded_r)}, None, BAD_SIGNATURE, DECRYPT),
    ({tls.KEY_EXCHANGE: signature_edited(null_after_s)}, None, BAD_SIGNATURE, DECRYPT),
    ({tls.KEY_EXCHANGE: signature_edited(overstated)}, None, BAD_SIGNATURE, DECRYPT),
    ({"flight": lambda flight: records(HELLO_REQUEST, flight)}, None, b"ok", None),
    ({"flight": lambda flight: records(flight[:HELLO_SIZE] + HELLO_REQUEST + flight[HELLO_SIZE:])}, None, b"ok", None),
    ({"flight": lambda flight: records(flight, HELLO_REQUEST)}, None, b"ok", None),
    ({"flight": lambda flight: records(flight[:20], (tls.ALERT, b"\1\x5a"), flight[20:])}, None,
     "sunucu TLS uyarısı gönderdi", None),
    ({"flight": lambda flight: records(flight[:20], (tls.DATA, b"x"), flight[20:])}, None, UNEXPECTED_TYPE, UNEXPECTED),
    ({"flight": lambda flight: records(flight[:20], (tls.CHANGE_CIPHER_SPEC, b"\1"), flight[20:])}, None,
     UNEXPECTED_TYPE, UNEXPECTED),
    ({"flight": lambda flight: records(flight[:HELLO_SIZE], (tls.CHANGE_CIPHER_SPEC, b"\1"), flight[HELLO_SIZE:])},
     None, UNEXPECTED_TYPE, UNEXPECTED),
    ({"change cipher spec": lambda record: record * 2}, None, "el sıkışmadan sonra ChangeCipherSpec geldi", UNEXPECTED),
    ({"flight": lambda flight: records(flight[:20], b"", flight[20:])}, None, "sunucu boş kayıt gönderdi", UNEXPECTED),
    ({"flight": lambda flight: records(flight[:HELLO_SIZE], (tls.DATA, b""), flight[HELLO_SIZE:])}, None,
     UNEXPECTED_TYPE, UNEXPECTED),
    ({"flight": lambda flight: records(flight + bytes(16385 - len(flight)))}, None, "kayıt çok büyük", OVERFLOW),
    ({"flight": lambda flight: records(flight, tls.message(4, bytes(4) + tls.prefixed(2, b"ticket")))}, None,
     "ChangeCipherSpec bekleniyordu", UNEXPECTED),
    ({}, lambda s: s.data(HEAD) + s.sealed(tls.HANDSHAKE, b"\0\0") + s.sealed(tls.HANDSHAKE, b"\0\0") + s.data(b"ok")
     + s.close_notify(), b"ok", None),
    ({}, lambda s: s.data(HEAD) + s.sealed(tls.HANDSHAKE, b"\0\0") + s.data(b"ok") + s.close_notify(), AFTER_FINISHED,
     UNEXPECTED),
], ids=["sound", "no compression method", "record version 0", "record version FEFF", "record version of TLS 1.0",
        "a message after finished", "a cut message after finished", "a hello request after finished",
        "finished begun in clear", "the header of finished in clear", "a needless zero before r", "a NULL after s",
        "a sequence length overstated", "a hello request before the hello", "a hello request between messages",
        "a hello request before the change cipher spec", "a message split by an alert",
        "a message split by application data", "a message split by a change cipher spec",
        "a change cipher spec between messages", "a change cipher spec twice", "an empty handshake record inside",
        "empty application data in the handshake", "a handshake record over 2^14", "an unasked session ticket",
        "a hello request split across records after finished", "a hello request cut by application data"])
def test_beside_openssl(request, converse, edits, reply, expected, alert):
    """The framing of records and messages, and the DER of the key exchange's signature: each case served to Kovra and
    to openssl's client alike, which must take the same answer unless OPENSSL_OTHERWISE says why not."""
    reply = reply or (lambda server: server.data(HEAD + b"ok") + server.close_notify())
    result, _, sent_alert = converse(tls.Conversation(LEAVES["p256"], edits), reply)
    assert (result, sent_alert) == (expected, alert)
    differs = request.node.callspec.id in OPENSSL_OTHERWISE
    assert openssl_reads(tls.Conversation(LEAVES["p256"], edits), reply) == ((expected == b"ok") != differs)


@pytest.mark.parametrize("greeting, expected, alert", [
    (b"", "sunucu el sıkışmada bağlantıyı kapattı", None),
    (tls.record(tls.ALERT, b"\2\x28"), "sunucu TLS uyarısı gönderdi", None),
    (tls.record(tls.ALERT, b"\2"), "sunucunun uyarı kaydı bozuk", DECODE),
    (tls.record(tls.ALERT, b"\2\x28\0"), "sunucunun uyarı kaydı bozuk", DECODE),
    (tls.record(tls.ALERT, b"\3\x28"), "sunucunun uyarı kaydı bozuk", DECODE),
    (tls.record(tls.DATA, bytes(16384)), "beklenmeyen kayıt türü", UNEXPECTED),
    (tls.record(tls.DATA, bytes(16385)), "kayıt çok büyük", OVERFLOW),
    (tls.record(tls.DATA, bytes(18433))[:5], "kayıt çok büyük", OVERFLOW),
    (tls.record(tls.HANDSHAKE, b"") * 100_000, "sunucu boş kayıt gönderdi", UNEXPECTED),
    (tls.record(tls.CHANGE_CIPHER_SPEC, b"\1"), "beklenmeyen kayıt türü", UNEXPECTED),
    (versioned(tls.record(tls.ALERT, b"\2\x28"), 0x0301), "sunucu TLS uyarısı gönderdi", None),
    (versioned(tls.record(tls.ALERT, b"\2\x28"), 0x0203), WRONG_VERSION, VERSION),
], ids=["nothing", "alert", "short alert", "long alert", "alert of no level", "longest record", "over 2^14", "too long", "empty records", "change cipher spec", "alert before the version is chosen",
       "record of another family"])
def test_other_greetings(converse, greeting, expected, alert):
    result, _, sent_alert = converse(None, greeting=greeting)
    assert (result, sent_alert) == (expected, alert)


def test_messages_and_requests_span_records(converse):
    result, request, _ = converse(tls.Conversation(LEAVES["p256"], record_size=1), path="/" + "x" * 40_000)
    assert result == b"ok"
    assert request[:2] == [16384 + 24] * 2 and len(request) == 3


DAMAGED = "kayıt bütünlüğü bozuk"
CUT = "yanıt yarıda kesildi"
SIZED = b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"
TO_PLAIN = b"HTTP/1.1 302 Found\r\nLocation: http://localhost:1/x\r\nContent-Length: 0\r\n\r\n"
ONWARD = b"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"


@pytest.mark.parametrize("reply, expected", [
    (lambda s: s.data(HEAD) + s.data(b"") + s.sealed(tls.HANDSHAKE, b"\0\0\0\0") + s.data(b"ok") + s.close_notify(),
     b"ok"),
    (lambda s: s.data(HEAD + b"ok") + s.close_notify() + s.data(b"more"), b"ok"),
    (lambda s: s.data(SIZED + b"ok"), b"ok"),
    (lambda s: s.data(HEAD + b"ok"), CUT),
    (lambda s: s.data(HEAD + b"ok") + s.data(b"more")[:-1], "kayıt yarıda kesildi"),
    (lambda s: s.data(SIZED) + s.data(b"ok")[:5], "kayıt yarıda kesildi"),
    (lambda s: s.data(HEAD) + flipped(s.data(b"ok")), DAMAGED),
    (lambda s: s.data(HEAD) + flipped(s.data(b"ok"), 13), DAMAGED),
    (lambda s: s.data(HEAD) + flipped(s.data(b"ok"), 0), DAMAGED),
    (lambda s: s.data(HEAD) + s.data(b"ok") * 2, DAMAGED),
    (lambda s: s.data(HEAD) + (s.data(b"lost") and s.data(b"ok")), DAMAGED),
    (lambda s: s.data(HEAD) + tls.record(tls.ALERT, b"\1\0"), DAMAGED),
    (lambda s: s.data(TO_PLAIN) + s.close_notify(), "localhost: şifreli adresten şifresiz adrese yönlendirme reddedildi"),
    (lambda s: [s.data(ONWARD), flipped(s.data(SIZED + b"ok"))], DAMAGED),
], ids=["no data", "closed", "sized", "unclean end", "cut record", "cut head", "tag", "text", "type", "replayed",
        "dropped", "forged close", "redirect to plain HTTP", "tag of a kept-alive connection"])
def test_records(converse, reply, expected):
    result, _, _ = converse(tls.Conversation(LEAVES["p256"]), reply)
    assert result == expected


def test_an_address_is_asked_for_without_a_server_name(converse):
    """The hello that `converse` compares leaves server_name out, and a server that answers one is refused."""
    assert converse(tls.Conversation(LEAVES["p256"]), host="127.0.0.1")[0] == b"ok"
    result, _, sent_alert = converse(tls.Conversation(LEAVES["p256"], {tls.HELLO: extended((0, b""))}),
                                     host="127.0.0.1")
    assert (result, sent_alert) == ("sunucu istenmeyen bir uzantı gönderdi", EXTENSION)


def test_a_host_is_named_without_its_final_dot(converse):
    """The name in server_name and the one that the certificate must hold lose the dot; one that keeps it in the
    certificate holds no name, and so cannot pass an authority that excludes the name it seems to be."""
    assert converse(tls.Conversation(LEAVES["p256"]), host="localhost.")[0] == b"ok"
    narrow = issue("Narrow", ROOT, key="p384", ca=True,
                   extra=[x509.NameConstraints(None, [x509.DNSName("localhost")])])
    for names in (["localhost."], ["localhost.", "localhost"]):
        result, request, _ = converse(tls.Conversation(server(narrow, names=names)), host="localhost.")
        assert (result, request) == ("sertifika bu ada ait değil" if len(names) == 1 else "sertifika doğrulanamadı", [])


def test_chains_too_long_to_check_are_refused_unread(converse):
    """A self-signed authority that names the host, sent as often as a Certificate message can hold it, would cost a
    signature check for every copy."""
    link = tls.prefixed(3, issue("localhost", names=["localhost"], ca=True).der)
    endless = tls.prefixed(3, link * ((1 << 24) // len(link) - 1))
    result, _, _ = converse(tls.Conversation(LEAVES["p256"], {tls.CERTIFICATE: lambda body: endless}))
    assert result == "el sıkışma mesajı çok büyük"
