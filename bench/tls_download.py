"""A 64 MiB download over TLS 1.2 (ECDHE, AES-128-GCM), from nginx and from openssl s_server: Kovra's client beside
curl on Linux, both in the reference machine with virtio-net, alternated. Each side's time runs from the connection to
the body's last byte."""

import os
import re
import subprocess
from pathlib import Path

from bench import CPU, REFERENCE, side_by_side
from tests.harness import wait_until
from tests.harness.shell import boot_shell
from tests.service import web_servers
from tests.service.certificates import Identity, issue, server
from tests.service.server import AUTHORITY

MEBIBYTES = 64
LINUX_PEER = Path(__file__).with_name("linux-peer")
TOOK = re.compile(r"got (\d+) \w+ in (\d+) ns")
SERVERS = {"nginx": 4000, "openssl s_server": 4001}


def measure(lab):
    root = Identity.load_root(AUTHORITY / "root.pem")
    # A P-256 key, so that both sides take ECDHE-ECDSA with AES-128-GCM.
    leaf = server(issue("Middle", root, key="p384", ca=True))
    (lab.folder / "body").write_bytes(os.urandom(MEBIBYTES << 20))
    (lab.folder / "root.pem").write_bytes(root.pem)
    web_servers.nginx(lab.network, lab.folder, {SERVERS["nginx"]: leaf})
    web_servers.s_server(lab.network, lab.folder, SERVERS["openssl s_server"], leaf)

    shell = boot_shell(lab, lab.disk("console", guests=["trusting-download"]), "-nic", "user,model=virtio-net-pci",
                       **REFERENCE)
    wait_until(lambda: "net: configured" in shell.machine.serial, "an address")
    for name, port in SERVERS.items():
        url = f"https://10.0.2.2:{port}/body"

        def kovra():
            got = TOOK.search(shell.run(f"trusting-download {url}"))
            assert got and int(got.group(1)) == MEBIBYTES << 20, "the whole body"
            return {"download": int(got.group(2)) / 1e9}

        def curl():
            report = lab.network.run([LINUX_PEER, "https", url, lab.folder / "root.pem"], stdout=subprocess.PIPE,
                                     text=True, env={**os.environ, "CPU": CPU, "IN_NETNS": "1"}).stdout
            (line,) = [line for line in report.splitlines() if line.startswith("tls_download ")]
            return {"download": float(line.split()[1])}

        yield side_by_side(kovra, curl).figure(f"{MEBIBYTES} MiB download over TLS from {name}", "s", "download",
                                               peer_name="curl on Linux", at_most=1.2)
    shell.machine.pull_the_plug()
