"""A known client's echo of 1 MiB through a flood of forged SYNs, sent the same way to Kovra and to Linux on the
reference machine, each with a virtio-net card on the segment of tests/harness/lan.py.

`python3 -m bench.flood` is the host's half for `bench/linux-peer flood`: it runs inside the peer's network namespace,
where the guest listens, and prints `flood_echo SECONDS s`."""

import hashlib
import os
import random
import socket
import sys
import threading
import time

from bench import REFERENCE, linux, side_by_side
from tests.harness.lan import GUEST, TAP, Lan, send_all
from tests.harness.shell import boot_shell
from tests.system.test_network import forged_syn

PORT = 5001
RATE = int(os.environ.get("FLOOD_RATE", 50_000))  # forged SYNs a second; FLOOD_RATE for others
ECHO_BYTES = 1 << 20
DIFFERENT_SOURCES = 20_000
GIVE_UP_S = 300  # an echo that takes longer, or is reset, counts as this long


def flood(stop, make_socket=socket.socket):
    """Sends forged SYNs at RATE, from many off-link addresses, until `stop` is set."""
    frames = [forged_syn(number) for number in range(DIFFERENT_SOURCES)]
    with make_socket(socket.AF_PACKET, socket.SOCK_RAW) as wire:
        wire.bind((TAP, 0))
        wire.setblocking(False)  # a full queue, or one that nobody reads any more, drops the frame
        start, sent = time.perf_counter(), 0
        while not stop.is_set():
            due = int((time.perf_counter() - start) * RATE)
            for sent in range(sent, due):
                try:
                    wire.send(frames[sent % len(frames)])
                except OSError:
                    pass
            sent = due
            time.sleep(0.001)


def cut(connection):
    """Ends every call on the connection that waits, and every later one."""
    try:
        connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass  # not connected yet: its connect's own time-out ends it


def echo_seconds(make_socket=socket.socket):
    """The time from the client's connect to the last byte of its echo, while the flood runs, or GIVE_UP_S."""
    stop = threading.Event()
    flooder = threading.Thread(target=flood, args=(stop, make_socket))
    flooder.start()
    try:
        time.sleep(2)  # the flood is at full strength before the client comes
        stream = random.randbytes(ECHO_BYTES)
        start = time.perf_counter()
        with make_socket() as client, client.makefile("rb") as incoming:
            # The socket's time-out bounds each call, and a slow echo is many calls; the watchdog bounds the whole.
            watchdog = threading.Timer(GIVE_UP_S, cut, (client,))
            watchdog.start()
            try:
                client.settimeout(GIVE_UP_S)
                client.connect((GUEST, PORT))
                send_all(client, stream)
                client.shutdown(socket.SHUT_WR)
                echoed = incoming.read()
            finally:
                watchdog.cancel()
        took = time.perf_counter() - start
        if took >= GIVE_UP_S:
            raise TimeoutError(f"the echo took more than {GIVE_UP_S} s")
        assert hashlib.sha256(echoed).digest() == hashlib.sha256(stream).digest()
        return took
    except OSError as error:  # timed out, reset, or unreachable: the flood kept its answer to ARP from coming
        print(f"  the echo through the flood failed: {error!r}", file=sys.stderr, flush=True)
        return GIVE_UP_S
    finally:
        stop.set()
        flooder.join()


def measure(lab):
    lan = Lan(lab)

    def kovra():
        shell = boot_shell(lab, lab.disk("console", guests=["socket_checks"]), *lan.card("virtio-net-pci"),
                           **REFERENCE)
        shell.start(f"socket_checks serve {PORT}")
        shell.machine.wait_for("listening")
        seconds = echo_seconds(lan.network.socket)
        shell.machine.pull_the_plug()
        return {"flood_echo": seconds}

    pairs = side_by_side(kovra, lambda: linux("flood"))
    yield pairs.figure(f"1 MiB echo through {RATE:,} forged SYNs/s", "s", "flood_echo", at_most=2)


if __name__ == "__main__":
    print(f"flood_echo {echo_seconds():.2f} s", flush=True)
