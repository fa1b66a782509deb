"""HTTPS downloads on the host: from real servers, and from one that breaks the rules on purpose."""

import random
import socket
import subprocess

import pytest

from tests.harness import BUILD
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
    return errors.decode().strip().removeprefix("localhost: TLS: ")


@pytest.fixture(scope="module")
def get(shared_lab, probe):
    def run(port, path="/body"):
        done = shared_lab.network.run(probe(f"https://localhost:{port}{path}"), check=False, capture_output=True)
        return outcome(done.returncode, done.stdout, done.stderr)

    return run


def test_nginx(shared_lab, get):
    refused = {
        4002: (server(MIDDLE, names=["other"]), "sertifika bu ada ait değil"),
        4003: (server(MIDDLE, valid=LONG_AGO), "sertifika süresi dolmuş (saat doğru mu?)"),
        4004: (server(issue("Stranger", ca=True)), "sertifika güvenilen bir köke bağlanmıyor"),
        4005: (server(issue("Leaf", ROOT, ca=False)), "sertifika doğrulanamadı"),
    }
    identities = {4000: LEAVES["rsa"], 4001: LEAVES["p256"]} | {port: leaf for port, (leaf, _) in refused.items()}
    web_servers.nginx(shared_lab.network, shared_lab.folder, identities)

    for port, (_, error) in refused.items():
        assert get(port, "/secret") == error
    assert get(4000, "/moved/moved/body") == BODY
    assert get(4001, "/chunked/body") == BODY
    assert get(4001, f"/{'moved/' * 6}body") == "çok fazla yönlendirme"

    log = (shared_lab.folder / "access.log").read_text()
    assert "secret" not in log
    assert len({line.split()[0] for line in log.splitlines()[:3]}) == 1, "redirects share a connection"


@pytest.mark.parametrize("port, key, options, expected", [
    (4100, "rsa", "-sigalgs RSA+SHA256", None),
    (4101, "rsa", "-sigalgs RSA+SHA384", None),
    (4102, "rsa", "-sigalgs RSA+SHA512 -max_send_frag 512", None),
    (4103, "p256", "-sigalgs ECDSA+SHA256", None),
    (4104, "p256", "-sigalgs ECDSA+SHA384", None),
    (4105, "p256", "-tls1_3", "sunucu TLS uyarısı gönderdi"),
    (4106, "p256", "-verify 1", "ServerHelloDone bekleniyordu"),
])
def test_s_server(shared_lab, get, port, key, options, expected):
    web_servers.s_server(shared_lab.network, shared_lab.folder, port, LEAVES[key], *options.split())
    assert get(port) == (expected or BODY)


# A scripted server

HEAD = b"HTTP/1.1 200 OK\r\n\r\n"


def replaced(offset, new):
    return lambda body: body[:offset] + new + body[offset + len(new) :]


@pytest.fixture
def converse(probe):
    def run(conversation, reply=lambda server: server.data(HEAD + b"ok") + server.close_notify(), greeting=None,
            path="/"):
        """Returns the outcome, and the sizes of the records that the request came in."""
        with socket.create_server(("127.0.0.1", 0)) as listener:
            url = f"https://localhost:{listener.getsockname()[1]}{path}"
            client = subprocess.Popen(probe(url), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            hello, *request = tls.serve(listener, conversation, reply, greeting)
        assert hello == tls.client_hello(hello[6:38], b"localhost")
        output, errors = client.communicate()
        return outcome(client.returncode, output, errors), [len(fragment) for fragment in request]

    return run


SCHEME = 69  # where it stands in the key exchange


@pytest.mark.parametrize("key, name, edit, expected", [
    ("p384", tls.HELLO, lambda body: body[:37], b"ok"),
    ("p256", tls.HELLO, lambda body: body[:36], "ServerHello kısa"),
    ("p256", tls.HELLO, lambda body: None, "ServerHello bekleniyordu"),
    ("p256", tls.HELLO, replaced(35, b"\0\xff"), "sunucu desteklenmeyen şifre takımı seçti"),
    ("p256", tls.HELLO, replaced(35, b"\xc0\x2f"), "sertifika anahtarı şifre takımıyla uyuşmuyor"),
    ("rsa", tls.HELLO, replaced(35, b"\xc0\x2b"), "sertifika anahtarı şifre takımıyla uyuşmuyor"),
    ("p256", tls.HELLO, lambda body: flipped(body, 2), "sunucu anahtar imzası geçersiz"),
    ("rsa", tls.CERTIFICATE, lambda body: b"\xff" + body[1:] + b"\0\0", b"ok"),
    ("p256", tls.CERTIFICATE, lambda body: None, "sertifika bekleniyordu"),
    ("p256", tls.CERTIFICATE, lambda body: body[:2], "sertifika listesi kısa"),
    ("p256", tls.CERTIFICATE, lambda body: body[:-1], "sertifika kısa"),
    ("p256", tls.CERTIFICATE, lambda body: body[:3], "sertifika doğrulanamadı"),
    ("p256", tls.CERTIFICATE, flipped, "sertifika doğrulanamadı"),
    ("p256", tls.KEY_EXCHANGE, lambda body: None, "anahtar değişimi bekleniyordu"),
    ("p256", tls.KEY_EXCHANGE, replaced(2, b"\x1d"), "sunucu P-256 dışında bir eğri seçti"),
    ("p256", tls.KEY_EXCHANGE, lambda body: body[: SCHEME - 1], "anahtar kısa"),
    ("p256", tls.KEY_EXCHANGE, replaced(SCHEME, b"\6\3"), "desteklenmeyen imza algoritması"),
    ("p256", tls.KEY_EXCHANGE, replaced(SCHEME, b"\4\1"), "imza algoritması anahtarla uyuşmuyor"),
    ("p256", tls.KEY_EXCHANGE, lambda body: body[:-1], "imza kısa"),
    ("p256", tls.KEY_EXCHANGE, lambda body: flipped(body, 10), "sunucu anahtar imzası geçersiz"),
    ("rsa", tls.KEY_EXCHANGE, flipped, "sunucu anahtar imzası geçersiz"),
    ("p256", "point", flipped, "sunucu noktası geçersiz"),
    ("p256", "change cipher spec", lambda record: b"", "ChangeCipherSpec bekleniyordu"),
    ("p256", tls.FINISHED, flipped, "sunucu Finished doğrulanamadı"),
    ("p256", tls.FINISHED, lambda body: b"", "sunucu Finished doğrulanamadı"),
])
def test_handshake_messages(converse, key, name, edit, expected):
    result, request = converse(tls.Conversation(LEAVES[key], {name: edit}))
    assert result == expected
    assert bool(request) == (expected == b"ok"), "no request goes to a server that has not proved itself"


@pytest.mark.parametrize("greeting, expected", [
    (b"", "sunucu el sıkışmada bağlantıyı kapattı"),
    (tls.record(tls.ALERT, b"\2"), "sunucu TLS uyarısı gönderdi"),
    (tls.record(tls.DATA, bytes(18432)), "beklenmeyen kayıt türü"),
    (tls.record(tls.DATA, bytes(18433))[:5], "kayıt çok büyük"),
], ids=["nothing", "short alert", "longest record", "too long"])
def test_other_greetings(converse, greeting, expected):
    assert converse(None, greeting=greeting)[0] == expected


def test_messages_and_requests_span_records(converse):
    result, request = converse(tls.Conversation(LEAVES["p256"], record_size=1), path="/" + "x" * 40_000)
    assert result == b"ok"
    assert request[:2] == [16384 + 24] * 2 and len(request) == 3


DAMAGED = "kayıt bütünlüğü bozuk"
CUT = "yanıt yarıda kesildi"
SIZED = b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"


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
], ids=["no data", "closed", "sized", "unclean end", "cut record", "cut head", "tag", "text", "type", "replayed",
        "dropped", "forged close"])
def test_records(converse, reply, expected):
    result, _ = converse(tls.Conversation(LEAVES["p256"]), reply)
    assert result == expected


def test_chains_too_long_to_check_are_refused_unread(converse):
    """A self-signed authority that names the host, sent as often as a Certificate message can hold it, would cost a
    signature check for every copy."""
    link = tls.prefixed(3, issue("localhost", names=["localhost"], ca=True).der)
    endless = tls.prefixed(3, link * ((1 << 24) // len(link) - 1))
    result, _ = converse(tls.Conversation(LEAVES["p256"], {tls.CERTIFICATE: lambda body: endless}))
    assert result == "el sıkışma mesajı çok büyük"
