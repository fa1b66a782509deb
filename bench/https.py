"""The TLS client on the host: its cipher beside OpenSSL's, with the processor's AES instructions and without them, and
its handshake beside curl's."""

import os
import subprocess

from bench import Figure
from tests.harness import BUILD
from tests.service import web_servers
from tests.service.certificates import issue, server

TLS_SPEED = BUILD / "host" / "tls_speed"
OPENSSL_SPEED = "openssl speed -mr -elapsed -seconds 1 -bytes 16384 -evp aes-128-gcm".split()
WITHOUT_INSTRUCTIONS = {**os.environ, "OPENSSL_ia32cap": "0"}
CURL = ["curl", "-sS", "-o", os.devnull, "--tls-max", "1.2", "--curves", "P-256",
        "-w", "%{time_connect} %{time_appconnect}"]

# The keys of the issuers and of the server, by port.
CHAINS = {4000: ("rsa", "rsa"), 4001: ("p384", "p256")}


def cipher(name, *options, environment=None, target=None):
    def openssl():
        output = subprocess.check_output(OPENSSL_SPEED, stderr=subprocess.DEVNULL, env=environment)
        return float(output.split(b":")[-1])

    runs = ((int(subprocess.check_output([TLS_SPEED, *options])), openssl()) for _ in range(3))
    ours, theirs = map(max, zip(*runs))
    return Figure(name, ours / 1e6, "MB/s", theirs / 1e6, "openssl", at_least=target)


def handshake(lab, name, port, root):
    def output(*command):
        return lab.network.run(command, stdout=subprocess.PIPE).stdout

    def curl():
        connected, secured = output(*CURL, "--cacert", lab.folder / "root.pem", f"https://localhost:{port}/").split()
        return float(secured) - float(connected)

    root.save(lab.folder / "root.pem")
    (lab.folder / "root.der").write_bytes(root.der)
    ours = min(int(output(TLS_SPEED, port, lab.folder / "root.der")) for _ in range(20)) / 1e6
    return Figure(f"TLS handshake, {name}", ours, "ms", min(curl() for _ in range(20)) * 1e3, "curl", at_most=10)


def measure(lab):
    # The speed is asked of processors with the instructions; without them, what counts is that no secret shows in time.
    yield cipher("AES-128-GCM", target=0.5)
    yield cipher("AES-128-GCM without AES instructions", "portable", environment=WITHOUT_INSTRUCTIONS)

    roots, servers = {}, {}
    for port, (issuer_key, server_key) in CHAINS.items():
        roots[port] = issue("Root", key=issuer_key, ca=True)
        servers[port] = server(issue("Middle", roots[port], key=issuer_key, ca=True), key=server_key)
    (lab.folder / "index.html").touch()
    web_servers.nginx(lab.network, lab.folder, servers)
    for port, (issuer_key, server_key) in CHAINS.items():
        yield handshake(lab, f"{server_key} under {issuer_key}", port, roots[port])
