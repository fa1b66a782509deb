"""The TLS client on the host: its cipher beside OpenSSL's, with the processor's AES instructions and without them, its
handshake beside curl's, and its new connections a second beside openssl s_time's."""

import os
import re
import subprocess
import time

from bench import alternate, paired
from tests.harness import BUILD
from tests.service import web_servers
from tests.service.certificates import issue, server

TLS_SPEED = BUILD / "host" / "tls_speed"
OPENSSL_SPEED = "openssl speed -mr -elapsed -seconds 1 -bytes 16384 -evp aes-128-gcm".split()
WITHOUT_INSTRUCTIONS = {**os.environ, "OPENSSL_ia32cap": "0"}
CURL = ["curl", "-sS", "-o", os.devnull, "--tls-max", "1.2", "--curves", "P-256",
        "-w", "%{time_connect} %{time_appconnect}"]

HANDSHAKES = 7  # in each round, on each side
CONNECTING_S = 2  # in each round, on each side

# openssl's own client offers only what ours does: TLS 1.2, the group P-256 and the two AES-128-GCM suites.
S_TIME = ["openssl", "s_time", "-new", "-tls1_2", "-verify", "3", "-time", str(CONNECTING_S),
          "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256"]
S_TIME_CONFIGURATION = """openssl_conf = settings
[settings]
ssl_conf = tls
[tls]
system_default = client
[client]
Groups = P-256
"""
CONNECTIONS = re.compile(rb"(\d+) connections in [\d.]+s")

# The keys of the issuers and of the server, by port.
CHAINS = {4000: ("rsa", "rsa"), 4001: ("p384", "p256")}


def cipher(name, *options, environment=None, target=None):
    def ours():
        return int(subprocess.check_output([TLS_SPEED, *options])) / 1e6

    def openssl():
        output = subprocess.check_output(OPENSSL_SPEED, stderr=subprocess.DEVNULL, env=environment)
        return float(output.split(b":")[-1]) / 1e6

    runs, machine_load = alternate({"kovra": ours, "openssl": openssl})
    return paired(name, "MB/s", runs["kovra"], runs["openssl"], "openssl", machine_load, at_least=target)


def handshake(lab, name, port, root):
    """The shortest of several handshakes, each side in turn: curl's time from connected to secured, ours in full."""
    def output(*command):
        return lab.network.run(command, stdout=subprocess.PIPE).stdout

    def curl():
        connected, secured = output(*CURL, "--cacert", lab.folder / "root.pem", f"https://localhost:{port}/").split()
        return float(secured) - float(connected)

    root.save(lab.folder / "root.pem")
    (lab.folder / "root.der").write_bytes(root.der)
    runs, machine_load = alternate({
        "kovra": lambda: min(int(output(TLS_SPEED, port, lab.folder / "root.der")) for _ in range(HANDSHAKES)) / 1e6,
        "curl": lambda: min(curl() for _ in range(HANDSHAKES)) * 1e3,
    })
    return paired(f"TLS handshake, {name}", "ms", runs["kovra"], runs["curl"], "curl", machine_load, at_most=10)


def connections(lab, name, port):
    """New connections a second, one after another, each connected, secured and closed: ours beside openssl s_time -new,
    whose count is taken over the time its whole run took."""
    settings = lab.folder / "s_time.cnf"
    settings.write_text(S_TIME_CONFIGURATION)

    def output(*command, **options):
        return lab.network.run(command, stdout=subprocess.PIPE, **options).stdout

    def s_time():
        start = time.monotonic()
        report = output(*S_TIME, "-CAfile", lab.folder / "root.pem", "-connect", f"localhost:{port}",
                        stderr=subprocess.DEVNULL, env={**os.environ, "OPENSSL_CONF": str(settings)})
        return int(CONNECTIONS.search(report).group(1)) / (time.monotonic() - start)

    runs, machine_load = alternate({
        "kovra": lambda: int(output(TLS_SPEED, port, lab.folder / "root.der", CONNECTING_S)),
        "openssl s_time": s_time,
    })
    return paired(f"TLS connections a second, {name}", "/s", runs["kovra"], runs["openssl s_time"],
                  "openssl s_time -new", machine_load, at_least=1)


def measure(lab):
    # The speed is asked of processors with the instructions; without them, what counts is that no secret shows in time.
    yield cipher("AES-128-GCM", target=0.8)
    yield cipher("AES-128-GCM without AES instructions", "portable", environment=WITHOUT_INSTRUCTIONS)

    roots, servers = {}, {}
    for port, (issuer_key, server_key) in CHAINS.items():
        roots[port] = issue("Root", key=issuer_key, ca=True)
        servers[port] = server(issue("Middle", roots[port], key=issuer_key, ca=True), key=server_key)
    (lab.folder / "index.html").touch()
    web_servers.nginx(lab.network, lab.folder, servers)
    for port, (issuer_key, server_key) in CHAINS.items():
        yield handshake(lab, f"{server_key} under {issuer_key}", port, roots[port])
        yield connections(lab, f"{server_key} under {issuer_key}", port)
