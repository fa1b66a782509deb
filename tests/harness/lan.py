"""An Ethernet segment for one machine, with the host's own TCP, a DHCP and name server, and a time server on it."""

import os
import random
import select
import socket
import struct
import threading
import time

from tests.harness.machine import PATIENCE

HOST = "10.9.0.1"
GUEST = "10.9.0.50"
GUEST_MAC = "52:54:00:12:34:56"
TAP = "tap0"


def with_checksum(message, offset, pseudo_header=b""):
    """The message with the Internet checksum of it (and of a pseudo-header) put at `offset`."""
    total = int.from_bytes(pseudo_header + message) % 0xFFFF
    return message[:offset] + (0xFFFF - total).to_bytes(2) + message[offset + 2 :]


def send_all(connection, data, piece=64 * 1024):
    """Like `sendall`, whose time-out bounds the whole transfer; here it bounds each piece, so that it ends a hang and
    not a transfer that is merely slow, as one over a lossy wire to a busy emulator can be."""
    for start in range(0, len(data), piece):
        connection.sendall(data[start : start + piece])


class Lan:
    def __init__(self, lab, names=True, leases=True, time=True):
        """Without `names`, dnsmasq leaves port 53 to a name server of the test's own, and DHCP names that one. Without
        `leases` too, dnsmasq does not run, and without `time` chrony does not: the test has servers of its own."""
        self.network = lab.network
        self._log = lab.folder / "servers.log"
        self.ip("tuntap", "add", TAP, "mode", "tap")
        self.ip("address", "add", f"{HOST}/24", "dev", TAP)
        self.ip("link", "set", TAP, "up")

        name_service = [
            "--domain=kovra.test", "--local=/kovra.test/", f"--host-record=server.kovra.test,{HOST},600",
            "--cname=www.kovra.test,server.kovra.test,600", f"--address=/pool.ntp.org/{HOST}",
        ] if names else ["--port=0", f"--dhcp-option=option:dns-server,{HOST}"]
        with open(self._log, "w") as log:
            if names or leases:
                self.network.spawn([
                    "/usr/sbin/dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                    "--no-ping", "--leasefile-ro", "--log-queries", "--dhcp-authoritative",
                    f"--dhcp-range={GUEST},{GUEST},1h", *name_service,
                ], stderr=log)
            if time:
                self.network.spawn([
                    "/usr/sbin/chronyd", "-d", "-x", "-u", "root", "local stratum 8", "allow", "cmdport 0",
                    "bindcmdaddress /", f"pidfile {lab.folder / 'chronyd.pid'}",
                ], stderr=log)

    @property
    def server_log(self):
        return self._log.read_text()

    def ip(self, *words):
        self.network.run(["ip", *words])

    def card(self, device, backend=f"tap,ifname={TAP},script=no,downscript=no"):
        """QEMU's arguments for a card on this segment; `set_link` knows it as "card"."""
        return "-netdev", f"{backend},id=lan", "-device", f"{device},netdev=lan,id=card,mac={GUEST_MAC},romfile="

    def listen(self, port, receive_buffer=None):
        server = self.network.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if receive_buffer:
            server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        server.settimeout(PATIENCE)
        server.bind((HOST, port))
        server.listen()
        return server

    def inject(self, frames):
        with self.network.socket(socket.AF_PACKET, socket.SOCK_RAW) as wire:
            wire.bind((TAP, 0))
            for frame in frames:
                try:
                    wire.send(frame)
                except OSError:
                    pass  # the queue is full, as it will be in a flood


class Serving(threading.Thread):
    """Runs its `run` from a thread of its own inside a `with`, which ends it; `run` loops while `_running` holds, and
    `close` then gives back what it held."""

    def __init__(self):
        super().__init__(daemon=True)
        self._running = True

    def close(self):
        pass

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self._running = False
        self.join()
        self.close()


class BadWire(Serving):
    """Goes between a card and the segment. It loses, repeats and delays TCP segments, each at `fault_rate`, and
    unless told otherwise always loses the first one that opens a closed window. A delayed segment arrives after the
    next one from the same side, or after DELAY_S when none follows: a wire makes a segment late, and never holds one
    back for as long as its sender waits.

    The card reaches it over a TCP stream, which carries each frame after its length in four bytes, so that frames for
    a card whose receive ring is full wait in the stream instead of being lost beyond the rates asked for."""

    PORT = 4000
    BACKEND = f"socket,connect=127.0.0.1:{PORT}"
    DELAY_S = 0.02

    def __init__(self, lan, fault_rate=0.01, lose_window_openers=True):
        super().__init__()
        self._fault_rate = fault_rate
        self._lose_window_openers = lose_window_openers
        self._listener = lan.network.socket()
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", self.PORT))
        self._listener.listen()
        self._card = None  # the stream of the card that is connected now
        self._from_card = b""
        self._tap = lan.network.tap(TAP)
        self._random = random.Random(1)
        self._delayed = {"host": [], "guest": []}
        self._closed = set()
        self.closed_windows = set()  # "host" or "guest", once that side has advertised one
        self._last_carried = time.monotonic()

    def close(self):
        for stream in [self._card, self._listener]:
            if stream:
                stream.close()
        os.close(self._tap)

    def wait_for_closed_window(self, side):
        """Waits until `side` has advertised a closed window. The host's retransmission after a loss here can be a
        minute away, so a wire that has carried nothing for PATIENCE seconds counts as hung, and otherwise the wait is
        long."""
        deadline = time.monotonic() + 5 * PATIENCE
        while side not in self.closed_windows:
            assert time.monotonic() - self._last_carried < PATIENCE, f"nothing crossed the wire for {PATIENCE} s"
            assert time.monotonic() < deadline, f"the {side} did not close its window"
            time.sleep(0.02)

    def run(self):
        deliver = {"guest": lambda frame: os.write(self._tap, frame), "host": self._to_card}
        while self._running:
            card = self._card or self._listener
            waiting = 0.005 if any(self._delayed.values()) else 0.1
            ready = select.select([card, self._tap], [], [], waiting)[0]
            if ready:
                self._last_carried = time.monotonic()
            if card is self._listener and card in ready:
                self._card, self._from_card = self._listener.accept()[0], b""
            elif card in ready:
                for frame in self._frames_from_card():
                    for arriving in self._mistreat("guest", frame):
                        deliver["guest"](arriving)
            if self._tap in ready:
                for frame in self._mistreat("host", os.read(self._tap, 2048)):
                    deliver["host"](frame)
            for sender, delayed in self._delayed.items():
                while delayed and delayed[0][1] <= time.monotonic():
                    deliver[sender](delayed.pop(0)[0])

    def _frames_from_card(self):
        received = self._card.recv(65536)
        if not received:  # the machine has gone; the next one connects again
            self._card.close()
            self._card = None
            return []
        self._from_card += received
        frames = []
        while len(self._from_card) >= 4:
            end = 4 + struct.unpack_from("!I", self._from_card)[0]
            if len(self._from_card) < end:
                break
            frames.append(self._from_card[4:end])
            self._from_card = self._from_card[end:]
        return frames

    def _to_card(self, frame):
        if self._card:
            try:
                self._card.sendall(struct.pack("!I", len(frame)) + frame)
            except OSError:
                pass  # the machine has gone

    def _mistreat(self, sender, frame):
        """Returns the frames that arrive now."""
        if frame[12:14] != b"\x08\x00" or frame[23] != socket.IPPROTO_TCP:
            return [frame]

        if struct.unpack_from("!H", frame, 48) == (0,):
            self._closed.add(sender)
            self.closed_windows.add(sender)
        elif sender in self._closed:
            self._closed.remove(sender)
            if self._lose_window_openers:
                return []

        late, self._delayed[sender] = [held for held, _ in self._delayed[sender]], []
        match int(self._random.random() / self._fault_rate):
            case 0:
                return late
            case 1:
                return [frame, *late, frame]
            case 2:
                self._delayed[sender].append((frame, time.monotonic() + self.DELAY_S))
                return late
        return [frame, *late]


class NarrowLink(BadWire):
    """Goes between a card and the segment as a router does whose next link carries datagrams of at most `mtu` bytes:
    it drops the guest's larger ones, and answers each with ICMP "fragmentation needed" (RFC 1191) unless it is one of
    the routers that stay silent. What the host sends passes."""

    def __init__(self, lan, mtu, tells=True):
        super().__init__(lan, lose_window_openers=False)
        self._mtu = mtu
        self._tells = tells
        self.dropped = 0

    def _mistreat(self, sender, frame):
        if sender != "guest" or frame[12:14] != b"\x08\x00" or struct.unpack_from("!H", frame, 16)[0] <= self._mtu:
            return [frame]
        self.dropped += 1
        if self._tells:
            self._to_card(self._too_big(frame))
        return []

    def _too_big(self, frame):
        datagram = frame[14:]
        quoted = datagram[: (datagram[0] & 0x0F) * 4 + 8]
        message = with_checksum(struct.pack("!BBHHH", 3, 4, 0, 0, self._mtu) + quoted, 2)
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(message), 0, 0, 64, socket.IPPROTO_ICMP, 0,
                             socket.inet_aton(HOST), datagram[12:16])
        return frame[6:12] + frame[0:6] + b"\x08\x00" + with_checksum(header, 10) + message
