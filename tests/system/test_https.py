"""HTTPS from the booted system to real servers, and whom the shipped programs trust."""

import hashlib
import random
import socket
from concurrent.futures import ThreadPoolExecutor

import pytest

from tests.harness import BUILD, ROOT, wait_until
from tests.harness.shell import boot_shell
from tests.service import Answer, Service, tls_script, web_servers
from tests.service.certificates import LONG_AGO, Identity, issue, server
from tests.service.server import AUTHORITY
from tools.root_store import certificates

BODY = random.Random(1).randbytes(2_000_001)
INTACT = f"got {len(BODY)} {hashlib.sha256(BODY).hexdigest()}"
REFUSED = "failed: 10.0.2.2: TLS: "
UNTRUSTED = REFUSED + "sertifika güvenilen bir köke bağlanmıyor"
DAMAGED = "failed: kayıt bütünlüğü bozuk"


@pytest.fixture(scope="module")
def download(shared_lab):
    disk = shared_lab.disk("console", guests=["download", "trusting-download"])
    shell = boot_shell(shared_lab, disk, "-nic", "user,model=virtio-net-pci")
    wait_until(lambda: "net: configured" in shell.machine.serial, "an address")
    (shared_lab.folder / "body").write_bytes(BODY)
    return lambda port, program="trusting-download", paths=("/body",): shell.run(
        " ".join([program, *(f"https://10.0.2.2:{port}{path}" for path in paths)]))


@pytest.fixture(scope="module")
def middle():
    return issue("Middle", Identity.load_root(AUTHORITY / "root.pem"), key="p384", ca=True)


def test_nginx(shared_lab, download, middle):
    cases = dict(enumerate([
        (server(issue("RSA middle", middle, key="rsa", ca=True), key="rsa"), INTACT),
        (server(middle), INTACT),
        (server(middle, names=["other"]), REFUSED + "sertifika bu ada ait değil"),
        (server(middle, valid=LONG_AGO), REFUSED + "sertifika süresi dolmuş"),
        (server(issue("Stranger", ca=True)), UNTRUSTED),
        (server(issue("Leaf", middle)), REFUSED + "sertifika doğrulanamadı"),
    ], start=4000))
    web_servers.nginx(shared_lab.network, shared_lab.folder, {port: leaf for port, (leaf, _) in cases.items()})

    for port, (_, expected) in cases.items():
        assert expected in download(port)
    assert UNTRUSTED in download(4000, "download")
    assert len((shared_lab.folder / "access.log").read_text().splitlines()) == 2


def test_s_server(shared_lab, download, middle):
    for port, key in {4100: "rsa", 4101: "p256"}.items():
        web_servers.s_server(shared_lab.network, shared_lab.folder, port, server(middle, key=key))
        assert INTACT in download(port)


def test_the_next_answer_on_a_kept_connection_is_its_own(shared_lab, download):
    """An answer that says it has two bytes and sends a megabyte leaves no part of it for the next request."""
    with Service(shared_lab.network, 4300) as service:
        service.scripted["/long"].append(Answer(200, b"ok" + bytes(1 << 20), {"Content-Length": 2}))
        service.files["/next"] = b"the next answer"
        output = download(4300, paths=("/long", "/next"))
    for body in b"ok", b"the next answer":
        assert f"got {len(body)} {hashlib.sha256(body).hexdigest()} in " in output


HEAD = b"HTTP/1.1 200 OK\r\n\r\n"


def endless_chain(body):
    """One self-signed authority that names the host, as often as a Certificate message can hold it."""
    link = tls_script.prefixed(3, issue("10.0.2.2", names=["10.0.2.2"], ca=True).der)
    return tls_script.prefixed(3, link * ((1 << 24) // len(link) - 1))


@pytest.mark.parametrize("edits, reply, expected", [
    ({}, lambda server: server.data(HEAD) + tls_script.flipped(server.data(b"body")), DAMAGED),
    ({}, lambda server: server.data(HEAD + b"body"), "failed: yanıt yarıda kesildi"),
    ({tls_script.CERTIFICATE: endless_chain}, None, REFUSED + "el sıkışma mesajı çok büyük"),
], ids=["tampered", "cut short", "endless chain"])
def test_servers_that_cheat(shared_lab, download, middle, edits, reply, expected):
    with shared_lab.network.socket() as listener, ThreadPoolExecutor() as background:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 4200))
        listener.listen()
        served = background.submit(tls_script.serve, listener, tls_script.Conversation(server(middle), edits), reply)
        assert expected in download(4200)
        served.result()


def test_shipped_programs_hold_the_fifteen_roots_and_no_other():
    roots = list(certificates(ROOT / "user/src/tls/roots.pem"))
    assert len(roots) == 15

    certificate_start = b"\xa0\3\2\1\2\2"  # version 3, and then the serial number
    programs = [path.read_bytes() for path in (BUILD / "root").rglob("*") if path.is_file()]
    clients = [program for program in programs if b"key expansion" in program]
    assert clients
    for program in clients:
        assert all(root in program for root in roots)
        assert program.count(certificate_start) == len(roots)
