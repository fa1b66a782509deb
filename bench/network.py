"""TCP over virtio-net, against the host's own stack behind the emulator's user networking."""

import re

from bench import REFERENCE, VIRTIO_NET, Figure, linux
from tests.harness.scenarios import scenario_disk

PORT = 5001
MEBIBYTES = 64


def measure(lab):
    with lab.network.socket() as server:
        server.bind(("127.0.0.1", PORT))
        server.listen()
        server.settimeout(180)
        command = f"run:0:/bin/socket_checks:speed:10.0.2.2:{PORT}:{MEBIBYTES}"
        machine = lab.boot(scenario_disk(lab, command, guests=["socket_checks"]), *VIRTIO_NET, **REFERENCE)

        with server.accept()[0] as connection, connection.makefile("rb") as incoming:
            connection.sendall(bytes(MEBIBYTES << 20))
            incoming.read(MEBIBYTES << 20)

    times = machine.wait_for(re.compile(r"received in (\d+) ns, sent in (\d+) ns")).groups()
    machine.pull_the_plug()
    receiving, sending = (MEBIBYTES * 1e9 / int(nanoseconds) for nanoseconds in times)
    yield Figure("TCP receive", receiving, "MiB/s", linux()["tcp_receive"], "Linux", at_least=1)
    yield Figure("TCP send", sending, "MiB/s")
