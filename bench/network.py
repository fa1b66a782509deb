"""TCP over virtio-net, against the host's own stack behind the emulator's user networking; and TCP on every card
over a wire that loses, repeats and delays segments, alone and beside Linux without selective acknowledgments; and
short connections one after another, beside Linux.

`python3 -m bench.network relay` is the host's half for `bench/linux-peer lossy`: inside the peer's network namespace
it carries the card's frames through the lossy relay and serves one transfer."""

import fcntl
import os
import re
import socket
import struct
import sys
import threading

from bench import REFERENCE, Figure, linux, side_by_side
from tests.harness.lan import HOST, TAP, BadWire, Lan, send_all
from tests.harness.scenarios import scenario_disk
from tests.harness.shell import boot_shell

PORT = 5001
MEBIBYTES = 64

LOSSY_MEBIBYTES = 8
LOSSY_RATE = 0.04  # of each kind of fault
LOSSY_RUNS = 10
LOSSY_BUDGET_S = 60
LOSSY_GIVE_UP_S = 240  # a run that takes longer counts as this long, and ends the card's runs
CARDS = {"e1000": "e1000", "e1000e": "e1000e", "virtio-net": "virtio-net-pci", "rtl8139 (module)": "rtl8139"}
TIMES = re.compile(r"received in (\d+) ns, sent in (\d+) ns")

# Side by side with Linux, which is told not to use selective acknowledgments, since Kovra has none.
PAIRED_LOSSY_MEBIBYTES = 4  # as bench/linux-peer lossy moves
PAIRED_LOSSY_CARDS = {"virtio-net": "virtio-net-pci", "e1000": "e1000"}


# The clean wire's cards, with the suffix of Linux's figures on each.
CLEAN_CARDS = {"virtio-net": ("virtio-net-pci", ""), "e1000": ("e1000", "_e1000")}


# What lies around a transfer, which should cost it nothing: threads that wait for other sockets, and connections that
# carry nothing.
CROWD_MEBIBYTES = 32
IDLE_PORT = 5002
CROWDS = {"60 blocked accepts": ("accepts", 60), "2,000 idle connections": ("idle", 2000)}
RECEIVED = re.compile(r"received in (\d+) ns\n")

# Short connections one after another, each read to its end and closed by the host first, as bench/linux-peer churn.
CONNECTIONS = 1500
CHURNED = re.compile(r"churned in (\d+) ns")


def measure(lab):
    for card, (device, peer) in CLEAN_CARDS.items():
        yield from clean_wire(lab, card, device, peer)
    yield from churn(lab)
    yield from crowded(lab)
    yield from lossy_beside_linux(lab)
    yield from lossy_wire(lab)


def serve_lossy(server, mebibytes):
    """One transfer of the guest's `speed`: sends that much, takes as much back, and closes."""
    with server.accept()[0] as connection, connection.makefile("rb") as incoming:
        connection.settimeout(LOSSY_GIVE_UP_S)
        send_all(connection, bytes(mebibytes << 20), mebibytes << 20)
        incoming.read(mebibytes << 20)


def lossy_beside_linux(lab, cards=PAIRED_LOSSY_CARDS):
    """4 MiB each way behind the lossy relay, Kovra and Linux alternated; Kovra stays booted between its rounds."""
    lan = Lan(lab)
    lan.network.run(["sysctl", "-q", "-w", "net.ipv4.tcp_no_metrics_save=1"])
    with BadWire(lan, LOSSY_RATE, lose_window_openers=False), lan.listen(PORT) as server:
        for card, device in cards.items():
            shell = boot_shell(lab, lab.disk("console", guests=["socket_checks"]), *lan.card(device, BadWire.BACKEND),
                               **REFERENCE)

            def kovra():
                shell.start(f"socket_checks speed {HOST} {PORT} {PAIRED_LOSSY_MEBIBYTES}")
                serve_lossy(server, PAIRED_LOSSY_MEBIBYTES)
                times = [int(nanoseconds) / 1e9 for nanoseconds in shell.machine.wait_for(TIMES).groups()]
                shell.finish()
                return {"lossy_receive": times[0], "lossy_send": times[1]}

            pairs = side_by_side(kovra, lambda: linux("lossy", device))
            shell.machine.pull_the_plug()
            what = f"{PAIRED_LOSSY_MEBIBYTES} MiB at {LOSSY_RATE:.0%} loss without SACK, {card}"
            yield pairs.figure(f"{what}, received", "s", "lossy_receive", peer_name="Linux", at_most=1.5)
            yield pairs.figure(f"{what}, sent", "s", "lossy_send", peer_name="Linux", at_most=1.5)


def crowded(lab, crowds=CROWDS):
    """The same transfer from the host, received with and without the crowd, alternated on one machine."""
    lan = Lan(lab)
    shell = boot_shell(lab, lab.disk("console", guests=["socket_checks"]), *lan.card("virtio-net-pci"), **REFERENCE)
    with lan.listen(PORT) as server, lan.listen(IDLE_PORT) as idle_server:
        idle_server.listen(4096)

        def receive(kind, count):
            shell.start(f"socket_checks crowd {HOST} {PORT} {CROWD_MEBIBYTES} {kind} {count} {IDLE_PORT}")
            idle = [idle_server.accept()[0] for _ in range(count if kind == "idle" else 0)]
            with server.accept()[0] as connection:
                send_all(connection, b"g" + bytes(CROWD_MEBIBYTES << 20))
                nanoseconds = int(shell.machine.wait_for(RECEIVED).group(1))
            shell.finish()
            for connection in idle:
                connection.close()
            return {"tcp_receive": CROWD_MEBIBYTES * 1e9 / nanoseconds}

        for name, (kind, count) in crowds.items():
            pairs = side_by_side(lambda: receive(kind, count), lambda: receive(kind, 0))
            yield pairs.figure(f"TCP receive beside {name}, virtio-net", "MiB/s", "tcp_receive",
                               peer_name="alone", at_least=0.9)
    shell.machine.pull_the_plug()


def churn(lab):
    """What a connection costs from its SYN to its close, beside Linux on the same card on a tap, alternated: the host
    sends one byte on each and closes it. Behind the emulator's user networking the answers come while the guest still
    sends, so that a guest which never hears its card's interrupts would not show it. Each round has a port of its own,
    since the host holds the last round's connections in TIME-WAIT, as Linux's side starts with none."""
    lan = Lan(lab)
    ports = iter(range(PORT, PORT + 100))

    def kovra():
        port = next(ports)
        with lan.listen(port) as server:
            command = f"run:0:/bin/socket_checks:churn:{HOST}:{port}:{CONNECTIONS}"
            machine = lab.boot(scenario_disk(lab, command, guests=["socket_checks"]), *lan.card("virtio-net-pci"),
                               **REFERENCE)
            for _ in range(CONNECTIONS):
                with server.accept()[0] as connection:
                    connection.sendall(b"x")
        seconds = int(machine.wait_for(CHURNED).group(1)) / 1e9
        machine.pull_the_plug()
        return {"churn": seconds}

    pairs = side_by_side(kovra, lambda: linux("churn"))
    yield pairs.figure(f"{CONNECTIONS:,} connections one after another, virtio-net", "s", "churn", peer_name="Linux",
                       at_most=2)


def clean_wire(lab, card, device, peer):
    """64 MiB from the host and 64 MiB back, as bench/linux-peer has Linux do on the same card, alternated."""
    def kovra():
        with lab.network.socket() as server:
            server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # the last run's connection may linger
            server.bind(("127.0.0.1", PORT))
            server.listen()
            server.settimeout(180)
            command = f"run:0:/bin/socket_checks:speed:10.0.2.2:{PORT}:{MEBIBYTES}"
            machine = lab.boot(scenario_disk(lab, command, guests=["socket_checks"]), "-nic", f"user,model={device}",
                               **REFERENCE)
            with server.accept()[0] as connection, connection.makefile("rb") as incoming:
                connection.sendall(bytes(MEBIBYTES << 20))
                incoming.read(MEBIBYTES << 20)
        times = machine.wait_for(TIMES).groups()
        machine.pull_the_plug()
        receiving, sending = (MEBIBYTES * 1e9 / int(nanoseconds) for nanoseconds in times)
        return {f"tcp_receive{peer}": receiving, f"tcp_send{peer}": sending}

    pairs = side_by_side(kovra, lambda: linux("tcp", device))
    target = 1.5 if card == "virtio-net" else 1
    yield pairs.figure(f"TCP receive, {card}", "MiB/s", f"tcp_receive{peer}", at_least=target)
    yield pairs.figure(f"TCP send, {card}", "MiB/s", f"tcp_send{peer}", at_least=target)


def lossy_wire(lab, cards=CARDS, runs=LOSSY_RUNS):
    """The slowest of the runs on each card, in each direction. The host keeps nothing from one connection for the
    next (its cache of what a path was like), so that each run stands alone."""
    lan = Lan(lab)
    lan.network.run(["sysctl", "-q", "-w", "net.ipv4.tcp_no_metrics_save=1"])
    with BadWire(lan, LOSSY_RATE, lose_window_openers=False), lan.listen(PORT) as server:
        for card, device in cards.items():
            shell = boot_shell(lab, lab.disk("console", guests=["socket_checks"]), *lan.card(device, BadWire.BACKEND),
                               **REFERENCE)
            slowest = [0, 0]
            for _ in range(runs):
                shell.start(f"socket_checks speed {HOST} {PORT} {LOSSY_MEBIBYTES}")
                direction = 0
                try:
                    with server.accept()[0] as connection, connection.makefile("rb") as incoming:
                        connection.settimeout(LOSSY_GIVE_UP_S)
                        send_all(connection, bytes(LOSSY_MEBIBYTES << 20), LOSSY_MEBIBYTES << 20)
                        direction = 1
                        incoming.read(LOSSY_MEBIBYTES << 20)
                except TimeoutError:
                    slowest[direction] = LOSSY_GIVE_UP_S
                    print(f"  {card}: gave up after {LOSSY_GIVE_UP_S} s", file=sys.stderr, flush=True)
                    break
                times = [int(nanoseconds) / 1e9 for nanoseconds in shell.machine.wait_for(TIMES).groups()]
                shell.finish()
                print(f"  {card}: received in {times[0]:.1f} s, sent in {times[1]:.1f} s", file=sys.stderr, flush=True)
                slowest = [max(old, new) for old, new in zip(slowest, times)]
            shell.machine.pull_the_plug()

            what = f"{LOSSY_MEBIBYTES} MiB at {LOSSY_RATE:.0%} loss, {card}, slowest of {runs}"
            yield Figure(f"{what}, received", slowest[0], "s", LOSSY_BUDGET_S, "budget", at_most=1)
            yield Figure(f"{what}, sent", slowest[1], "s", LOSSY_BUDGET_S, "budget", at_most=1)


class HereNetwork:
    """The network namespace that this process runs in, offered as `tests/harness/network.py` offers a test's."""

    socket = staticmethod(socket.socket)

    @staticmethod
    def tap(name):
        TUNSETIFF, TAP_WITHOUT_HEADER = 0x400454CA, 0x1002
        made = os.open("/dev/net/tun", os.O_RDWR)
        fcntl.ioctl(made, TUNSETIFF, struct.pack("16sH22x", name.encode(), TAP_WITHOUT_HEADER))
        return made


class HereLan:
    network = HereNetwork()


if __name__ == "__main__" and sys.argv[1:] == ["relay"]:
    # The wire carries on until bench/linux-peer stops it: the guest may still wait for the host's FIN.
    with BadWire(HereLan(), LOSSY_RATE, lose_window_openers=False), socket.create_server((HOST, PORT)) as listening:
        print("ready", flush=True)
        serve_lossy(listening, PAIRED_LOSSY_MEBIBYTES)
        threading.Event().wait()
