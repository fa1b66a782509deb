"""The network on the real kernel, against the host's TCP, dnsmasq and chrony. tests/guests/socket_checks.cpp is the
program at the guest's end."""

import collections
import hashlib
import itertools
import random
import re
import select
import socket
import struct
import subprocess
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from tests.harness import BUILD
from tests.harness.lan import GUEST, GUEST_MAC, HOST, TAP, BadWire, Lan, NarrowLink, send_all, with_checksum
from tests.harness.machine import PATIENCE, wait_until
from tests.harness.shell import boot_shell

MIB = 1 << 20
PORT = 5001
MODULE = BUILD / "root/lib/modules/nicmod.kko"
CONFIGURED = f"net: configured {GUEST}/24 gateway {HOST} dns [{HOST}] lease 3600 s"
PASSED = "socket_checks: passed"


def network_disk(lab, flags="console"):
    return lab.disk(flags, guests=["socket_checks"])


def wait_for_log(shell, text, times=1):
    """The kernel logs these whenever they happen, so they cannot be waited for in order."""
    wait_until(lambda: shell.machine.serial.count(text) >= times, repr(text))


def expect_mirrored(connection, size, before_reading=lambda: None):
    """Sends a stream to the guest, which sends it back once it has it all."""
    stream = random.randbytes(size)
    with connection, connection.makefile("rb") as incoming:
        connection.settimeout(PATIENCE)
        send_all(connection, stream)
        connection.shutdown(socket.SHUT_WR)
        before_reading()
        assert hashlib.sha256(incoming.read()).digest() == hashlib.sha256(stream).digest()


def check_transfer(lan, shell, size):
    with lan.listen(PORT) as server:
        shell.start(f"socket_checks mirror www.kovra.test {PORT}")
        expect_mirrored(server.accept()[0], size)
    assert PASSED in shell.finish()


def frame_for_guest(kind, payload):
    return bytes.fromhex(GUEST_MAC.replace(":", "") + "02000000beef") + struct.pack("!H", kind) + payload


def forged_source(number):
    return bytes([10, 200]) + number.to_bytes(2)


def ip_frame_for_guest(source, protocol, payload):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), 0, 0, 64, protocol, 0, source,
                         socket.inet_aton(GUEST))
    return frame_for_guest(0x0800, with_checksum(header, 10) + payload)


def forged_syn(number, source=None):
    source = source or forged_source(number)
    syn = struct.pack("!HHIIBBHHH", 1024 + number, PORT, number, 0, 5 << 4, 0x02, 1000, 0, 0)
    pseudo_header = source + socket.inet_aton(GUEST) + struct.pack("!HH", 6, len(syn))
    return ip_frame_for_guest(source, 6, with_checksum(syn, 16, pseudo_header))


def hostile_frames(count):
    """Half-open connections, echo replies and ARP requests from forged addresses, and noise."""
    guest = socket.inet_aton(GUEST)
    for number in range(count):
        source = forged_source(number)
        yield forged_syn(number)
        yield ip_frame_for_guest(source, 1, with_checksum(struct.pack("!BBHHH", 0, 0, 0, number, number), 2))
        yield frame_for_guest(0x0806, struct.pack("!HHBBH6s4s6s4s", 1, 0x0800, 6, 4, 1, b"\2" * 6, source, b"", guest))
        yield frame_for_guest(0x0800, random.randbytes(number % 1400))


@pytest.mark.parametrize("device, model", [
    ("e1000", "Intel 82540EM"),
    ("e1000e", "Intel 82574L"),
    ("virtio-net-pci", "virtio-net"),
    ("rtl8139", "Realtek NICMOD (module)"),
])
def test_a_card_gets_a_lease_the_time_and_megabytes(lab, device, model):
    lan = Lan(lab)
    shell = boot_shell(lab, network_disk(lab), *lan.card(device), "-rtc", "base=2001-01-01")
    assert ("module: nicmod: no matching hardware" in shell.machine.serial) == (device != "rtl8139")

    wait_for_log(shell, f".pool.ntp.org ({HOST}), RTC off by")
    assert str(time.gmtime().tm_year) in shell.run("date")
    assert f"www.kovra.test has address {HOST}" in shell.run("host www.kovra.test")
    assert f"reply from {HOST}: seq=" in shell.run("ping server.kovra.test 2")
    lan.network.run(["ping", "-q", "-c", "3", "-i", "0.01", "-s", "1472", "-w", PATIENCE, GUEST])
    check_transfer(lan, shell, 16 * MIB)

    report = shell.run("net")
    for line in [f"eth0: {model} {GUEST_MAC}", f"inet {GUEST}/24  gateway {HOST}", "domain kovra.test", f"arp {HOST} "]:
        assert line in report

    shell.machine.qmp("set_link", name="card", up=False)
    wait_for_log(shell, f"net: address {GUEST} released (link down)")
    shell.machine.qmp("set_link", name="card", up=True)
    wait_for_log(shell, CONFIGURED, times=2)


@pytest.mark.parametrize("device", ["e1000", "e1000e", "virtio-net-pci", "rtl8139"])
def test_a_transfer_survives_a_bad_wire_and_closed_windows(lab, device):
    lan = Lan(lab)
    with BadWire(lan) as wire, lan.listen(PORT, receive_buffer=100_000) as server, ThreadPoolExecutor() as pool:
        shell = boot_shell(lab, network_disk(lab), *lan.card(device, BadWire.BACKEND))
        shell.start(f"socket_checks mirror {HOST} {PORT} after-enter")
        transfer = pool.submit(expect_mirrored, server.accept()[0], 4 * MIB, lambda: wire.wait_for_closed_window("host"))
        wire.wait_for_closed_window("guest")
        shell.machine.type("\n")
        transfer.result()
        assert PASSED in shell.finish()


@pytest.mark.parametrize("router_tells", [True, False], ids=["router tells", "router is silent"])
def test_a_narrow_link_on_the_way_is_found(lab, router_tells):
    lan = Lan(lab)
    with NarrowLink(lan, 1000, router_tells) as link, lan.listen(PORT) as server:
        shell = boot_shell(lab, network_disk(lab), *lan.card("e1000", BadWire.BACKEND))
        shell.start(f"socket_checks mirror {HOST} {PORT}")
        expect_mirrored(server.accept()[0], 200_000)
        assert PASSED in shell.finish()
    assert link.dropped > 0


class NameServer:
    """Answers for names of its own on the host's address, over UDP and TCP. Over UDP it cuts short, with the TC bit
    and the first record, an answer larger than the query says it takes (512 bytes without EDNS0), and it answers for
    "alone" always with TC and no record, as a server does that sends clients to TCP."""

    ADDRESSES = {
        "many.kovra.test": [f"10.9.1.{number}" for number in range(1, 101)],
        "some.kovra.test": [f"10.9.2.{number}" for number in range(1, 41)],
        "alone.kovra.test": ["10.9.0.7"],
    }

    def __init__(self, lan):
        self.udp_sizes = []  # that the queries said they take
        self.tcp_names = []  # asked for over TCP
        self._udp = lan.network.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._tcp = lan.network.socket()
        self._running = True
        self._threads = [threading.Thread(target=serve, daemon=True) for serve in [self._serve_udp, self._serve_tcp]]
        for server in [self._udp, self._tcp]:
            server.bind((HOST, 53))
            server.settimeout(0.2)
        self._tcp.listen()
        for thread in self._threads:
            thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._running = False
        for thread in self._threads:
            thread.join()
        for server in [self._udp, self._tcp]:
            server.close()

    def _serve_udp(self):
        while self._running:
            try:
                query, peer = self._udp.recvfrom(2048)
            except TimeoutError:
                continue
            name, size, _ = self._read(query)
            self.udp_sizes.append(size)
            addresses = self.ADDRESSES.get(name, [])
            answer = self._answer(query, addresses)
            if name == "alone.kovra.test":
                answer = self._answer(query, [], truncated=True)
            elif len(answer) > size:
                answer = self._answer(query, addresses[:1], truncated=True)
            self._udp.sendto(answer, peer)

    def _serve_tcp(self):
        while self._running:
            try:
                connection = self._tcp.accept()[0]
            except TimeoutError:
                continue
            connection.settimeout(PATIENCE)
            with connection, connection.makefile("rb") as incoming:
                query = incoming.read(struct.unpack("!H", incoming.read(2))[0])
                name = self._read(query)[0]
                self.tcp_names.append(name)
                answer = self._answer(query, self.ADDRESSES.get(name, []))
                connection.sendall(struct.pack("!H", len(answer)) + answer)

    @staticmethod
    def _read(query):
        """The name asked for, the size of answer that the query takes, and where its question ends."""
        labels, at = [], 12
        while query[at]:
            labels.append(query[at + 1 : at + 1 + query[at]].decode())
            at += 1 + query[at]
        end = at + 5
        size = 512
        has_options = struct.unpack_from("!H", query, 10)[0] > 0 and query[end : end + 3] == b"\0\0\x29"
        if has_options:
            size = max(size, struct.unpack_from("!H", query, end + 3)[0])
        return ".".join(labels).lower(), size, end

    def _answer(self, query, addresses, truncated=False):
        name, _, end = self._read(query)
        flags = 0x8180 | (0x0200 if truncated else 0) | (0 if name in self.ADDRESSES else 3)
        records = [b"\xc0\x0c" + struct.pack("!HHIH", 1, 1, 60, 4) + socket.inet_aton(address) for address in addresses]
        return query[:2] + struct.pack("!HHHHH", flags, 1, len(addresses), 0, 0) + query[12:end] + b"".join(records)


def test_an_answer_cut_short_is_asked_for_again_over_tcp(lab):
    lan = Lan(lab, names=False)
    with NameServer(lan) as names:
        shell = boot_shell(lab, network_disk(lab), *lan.card("virtio-net-pci"))
        wait_for_log(shell, CONFIGURED)
        printed = shell.run("host many.kovra.test")
        for address in names.ADDRESSES["many.kovra.test"]:
            assert f"many.kovra.test has address {address}\n" in printed
        assert "alone.kovra.test has address 10.9.0.7" in shell.run("host alone.kovra.test")
        assert shell.run("host some.kovra.test").count("has address") == 40
    assert names.tcp_names == ["many.kovra.test", "alone.kovra.test"]
    assert all(512 < size <= 1500 - 28 for size in names.udp_sizes), "a size that fits one datagram"


class TestOneMachine:
    """A virtio card of the modern kind that reports no link status, and a second card that stays unused."""

    @pytest.fixture(scope="class")
    def lan(self, shared_lab):
        return Lan(shared_lab)

    @pytest.fixture(scope="class")
    def shell(self, shared_lab, lan):
        disk = network_disk(shared_lab, "console nomodules")
        disk.write("/etc/kovra/ntp.conf", "servers = nowhere.kovra.test server.kovra.test\n")
        card = lan.card("virtio-net-pci,disable-legacy=on,status=off")
        shell = boot_shell(shared_lab, disk, *card, "-nic", "user,model=rtl8139,restrict=on")
        wait_for_log(shell, "ntp: clock synchronized with server.kovra.test")
        return shell

    def test_a_second_card_is_refused(self, shell):
        printed = shell.sudo("insmod nicmod")
        assert "net: Realtek NICMOD (module) ignored, a network card is already in use" in printed
        assert "insmod: nicmod: init returned 5" in printed
        assert "no modules loaded (/lib/modules)" in shell.run("lsmod")

    def test_names_are_cached_and_failures_explained(self, lan, shell):
        assert f"WWW.Kovra.Test. has address {HOST}" in shell.run("host WWW.Kovra.Test.")
        queries = lan.server_log.count("query[A] www.kovra.test")
        assert "has address" in shell.run("host www.kovra.test")
        assert lan.server_log.count("query[A] www.kovra.test") == queries > 0

        assert "ping: nowhere.kovra.test: host not found" in shell.run("ping nowhere.kovra.test")
        assert "host: refused.example: DNS server failure" in shell.run("host refused.example")
        assert "seq=1: timeout\n1 sent, 0 received, 100% loss\n" in shell.run("ping 10.9.0.99 1")
        assert "ping: count 0 is not between 1 and 100\nusage: ping" in shell.run("ping 10.9.0.99 0")

    def test_socket_calls_fail_properly_and_blocked_ones_can_be_killed(self, lan, shell):
        with lan.listen(PORT) as server:
            shell.start(f"socket_checks errors {HOST} {PORT}")
            with server.accept()[0] as connection:
                connection.sendall(b"hi")
                assert PASSED in shell.finish()
                assert re.search(rf"ESTABLISHED +\d+  {HOST}:{PORT} +262144 ", shell.run("netstat"))
            assert not select.select([server], [], [], 0)[0], "a connect that could not succeed reached the server"

    def test_a_server_is_reachable_through_a_flood(self, lan, shell):
        """The forged SYNs fill the listener's backlog and keep it full: their handshakes would give up after a
        minute, and the flood goes on for longer than the whole test."""
        shell.start(f"socket_checks serve {PORT}")
        shell.machine.wait_for("listening")
        lan.inject(hostile_frames(10_000))

        flooding = threading.Event()
        flooding.set()

        def flood():
            while flooding.is_set():
                lan.inject(map(forged_syn, range(200)))
                time.sleep(0.1)

        with ThreadPoolExecutor() as pool:
            flooder = pool.submit(flood)
            try:
                with lan.network.socket() as client:
                    client.settimeout(PATIENCE)
                    client.connect((GUEST, PORT))
                    expect_mirrored(client, MIB)
            finally:
                flooding.clear()
            flooder.result()
        assert PASSED in shell.finish()
        assert f"{HOST}: seq=" in shell.run(f"ping {HOST} 2")

    def test_a_new_neighbour_gets_in_while_forged_ones_are_answered(self, lan, shell):
        """SYNs from addresses of the segment that nobody has, a hundred a second, draw answers that wait for ARP. A
        client on a fresh address, whose host knows the guest already and so does not ask for it, needs the guest to
        ask for the client."""
        fresh = "10.9.0.77"
        lan.ip("address", "add", f"{fresh}/24", "dev", TAP)
        shell.start(f"socket_checks serve {PORT}")
        shell.machine.wait_for("listening")

        def from_the_segment(numbers):
            return (forged_syn(n, socket.inet_aton(f"10.9.0.{100 + n % 150}")) for n in numbers)

        flooding = threading.Event()
        flooding.set()

        def flood():
            for burst in itertools.count(30):
                if not flooding.is_set():
                    return
                lan.inject(from_the_segment(range(burst * 10, burst * 10 + 10)))
                time.sleep(0.1)

        lan.inject(from_the_segment(range(300)))  # the three seconds' worth that wait for ARP at any moment
        with ThreadPoolExecutor() as pool:
            flooder = pool.submit(flood)
            try:
                with lan.network.socket() as client:
                    client.bind((fresh, 0))
                    client.settimeout(PATIENCE)
                    client.connect((GUEST, PORT))
                    expect_mirrored(client, 64 * 1024)
            finally:
                flooding.clear()
            flooder.result()
        assert PASSED in shell.finish()

    def test_the_lease_can_be_renewed_and_released(self, lan, shell):
        assert "lease renewed" in shell.run("dhcp renew")
        wait_for_log(shell, f"net: renewed {GUEST}/24")

        assert "address released" in shell.run("dhcp release")
        wait_until(lambda: f"DHCPRELEASE({TAP}) {GUEST}" in lan.server_log, "the server to hear of the release")
        assert "no address (dhcp discover)" in shell.run("net")
        assert "no DNS server (network not configured)" in shell.run("host other.kovra.test")

        shell.run("dhcp renew")
        wait_for_log(shell, CONFIGURED, times=2)


def test_the_module_imports_nothing():
    listing = subprocess.run(["llvm-readelf-19", "-h", "-r", "--dyn-syms", MODULE], capture_output=True, text=True).stdout
    assert re.search(r"Type: +DYN", listing)
    assert set(re.findall(r"R_X86_64_\w+", listing)) == {"R_X86_64_RELATIVE"}
    assert not re.search(r"UND +\S", listing)


def test_a_module_loaded_by_hand_brings_the_network_up_and_outlasts_bad_frames(lab):
    good = MODULE.read_bytes()
    relocations = subprocess.run(["llvm-readelf-19", "-r", MODULE], capture_output=True, text=True).stdout
    table = int(re.search(r"at offset (0x\w+)", relocations)[1], 16)
    damaged = {
        "short": (good[:5000], "invalid program segment"),
        "program": ((BUILD / "guests/null_call").read_bytes(), "not a module (needs x86_64 ET_DYN)"),
        "absolute": (good[: table + 8] + b"\1" + good[table + 9 :], "unsupported relocation"),
        "outside": (good[: table + 7] + b"\xff" + good[table + 8 :], "relocation outside the image"),
    }
    disk = network_disk(lab, "console nomodules")
    for name, (contents, _) in damaged.items():
        disk.write(f"/tmp/{name}", contents)
    disk.write("/tmp/copy.kko", good)

    lan = Lan(lab)
    shell = boot_shell(lab, disk, *lan.card("rtl8139"))
    assert "no network interface" in shell.run("net")
    assert "yönetici yetkisi gerekir" in shell.run("insmod nicmod")
    for name, (_, complaint) in damaged.items():
        assert f"insmod: {name}: {complaint}" in shell.sudo(f"insmod /tmp/{name}")

    assert "insmod: nicmod.kko loaded" in shell.sudo("insmod nicmod.kko")
    assert re.search(r"nicmod +0xffffe00000000000 \d+ KiB", shell.run("lsmod"))
    assert "insmod: nicmod: already loaded" in shell.sudo("insmod nicmod")
    assert "insmod: copy: no matching hardware" in shell.sudo("insmod /tmp/copy.kko")
    wait_for_log(shell, CONFIGURED)

    lan.ip("link", "set", TAP, "mtu", 2000)
    lan.inject([frame_for_guest(0x0800, bytes(1600)), *hostile_frames(200)])
    lan.ip("link", "set", TAP, "mtu", 1500)
    check_transfer(lan, shell, MIB)


class OutOfOrderFlood:
    """A peer that opens connections by hand, from an address of the segment that it answers ARP for itself, and
    sends each of them segments that overlap one another after a hole of one byte, which the guest must keep
    unacknowledged. It paces itself so that the guest takes most of them."""

    ADDRESS = "10.9.0.66"
    MAC = bytes.fromhex("02000000beef")
    SEGMENT = 1460

    def __init__(self, lan):
        self.lan = lan
        self.wire = lan.network.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
        self.wire.bind((TAP, 0))
        self.wire.settimeout(0.05)
        self.answers = {}  # port -> the guest's initial sequence number

    def _ip(self, payload):
        return ip_frame_for_guest(socket.inet_aton(self.ADDRESS), 6, payload)

    def _tcp(self, source_port, port, seq, ack, flags, payload=b"", options=b""):
        header = struct.pack("!HHIIBBHHH", source_port, port, seq, ack, (5 + len(options) // 4) << 4, flags, 65535, 0,
                             0) + options
        segment = header + payload
        pseudo = socket.inet_aton(self.ADDRESS) + socket.inet_aton(GUEST) + struct.pack("!HH", 6, len(segment))
        return self._ip(with_checksum(segment, 16, pseudo))

    def _read(self):
        """Answers ARP for its address and notes the guest's SYN-ACKs."""
        try:
            frame = self.wire.recv(2048)
        except TimeoutError:
            return
        kind = int.from_bytes(frame[12:14])
        if kind == 0x0806 and frame[38:42] == socket.inet_aton(self.ADDRESS) and frame[20:22] == b"\0\1":
            reply = struct.pack("!HHBBH6s4s6s4s", 1, 0x0800, 6, 4, 2, self.MAC, socket.inet_aton(self.ADDRESS),
                                frame[22:28], frame[28:32])
            self.wire.send(frame[6:12] + self.MAC + b"\x08\x06" + reply)
        elif kind == 0x0800 and frame[23] == 6 and frame[30:34] == socket.inet_aton(self.ADDRESS):
            self._heard(frame[14 + (frame[14] & 0xF) * 4:])

    SYN_OPTIONS = b""

    def _heard(self, tcp):
        """A segment from the guest."""
        source_port, port, seq = struct.unpack("!HHI", tcp[:8])
        if tcp[13] & 0x12 == 0x12:
            self.answers[port] = seq

    def open(self, port, source_port):
        """Returns the sequence number of the first byte to send, once the handshake is done, or None."""
        mss = struct.pack("!BBH", 2, 4, self.SEGMENT)
        self.wire.send(self._tcp(source_port, port, 1000, 0, 0x02, options=mss + self.SYN_OPTIONS))
        deadline = time.monotonic() + 5
        while source_port not in self.answers and time.monotonic() < deadline:
            self._read()
        if source_port not in self.answers:
            return None
        self.wire.send(self._tcp(source_port, port, 1001, self.answers[source_port] + 1, 0x10))
        return 1001

    def fill(self, port, source_port, first, window):
        """Everything in the window but its first byte, in segments that overlap by a third."""
        ack = self.answers[source_port] + 1
        for offset in range(1, window - self.SEGMENT, self.SEGMENT * 2 // 3):
            self.wire.send(self._tcp(source_port, port, first + offset, ack, 0x10, random.randbytes(self.SEGMENT)))
            self._read_pending()

    def _read_pending(self):
        self.wire.settimeout(0)
        try:
            while True:
                self._read()
        except BlockingIOError:
            pass
        finally:
            self.wire.settimeout(0.05)


def free_mib(shell):
    return int(re.search(r"physical: \d+ MiB total, \d+ MiB used, (\d+) MiB free", shell.run("mem"))[1])


def holding_backlogs(lab):
    """A machine with 512 MiB whose program listens on twelve ports from 7000 and accepts nothing."""
    lan = Lan(lab)
    shell = boot_shell(lab, network_disk(lab), *lan.card("virtio-net-pci"), memory=512)
    wait_for_log(shell, CONFIGURED)
    shell.start("socket_checks hold 7000 12 3600 &")
    shell.finish()
    wait_for_log(shell, "listening")
    return lan, shell


def test_a_flood_of_out_of_order_data_leaves_memory_for_programs(lab):
    """Twelve listeners whose backlogs are full of connections from one peer, each holding as much unacknowledged
    data as its window takes: what the kernel keeps of it all stays within the network's budget, a sixteenth of the
    memory, and programs still start."""
    lan, shell = holding_backlogs(lab)
    before = free_mib(shell)

    flood = OutOfOrderFlood(lan)
    opened = []
    for port in range(7000, 7012):
        for number in range(33):
            source_port = 20_000 + (port - 7000) * 100 + number
            if (first := flood.open(port, source_port)) is not None:
                opened.append((port, source_port, first))
    assert len(opened) >= 12 * 32, f"only {len(opened)} connections were opened"
    for port, source_port, first in opened:
        flood.fill(port, source_port, first, 256 * 1024)

    used = before - free_mib(shell)
    print(f"the flood of {len(opened)} connections holds {used} MiB")
    assert used < 512 // 16 + 16, f"the flood holds {used} MiB"  # the budget, and the connections themselves
    assert re.fullmatch(r"\d+\.\d+\.\d+\n", shell.run("kovra-update version")), "a program starts"


class InOrderFlood(OutOfOrderFlood):
    """A peer that fills every window that the guest offers on its connections with data in order, sent again from
    the guest's last acknowledgment until it is taken, and that reads nothing."""

    SYN_OPTIONS = struct.pack("!BBBB", 1, 3, 3, 7)  # window scaling
    GUEST_SCALE = 5
    BURST = 8

    def __init__(self, lan):
        super().__init__(lan)
        self.acked = {}  # our port -> what the guest acknowledged
        self.edges = {}  # our port -> the right edge of the window it offered
        self.answered = collections.Counter()  # our port -> segments the guest sent to it

    def _heard(self, tcp):
        super()._heard(tcp)
        port, ack, window = struct.unpack("!2xH4xIxxH", tcp[:16])
        self.answered[port] += 1
        if tcp[13] & 0x10:  # the window of a SYN is never scaled
            self.acked[port] = ack
            self.edges[port] = ack + (window << (0 if tcp[13] & 0x02 else self.GUEST_SCALE))

    def fill(self, opened, most=512 * 1024):
        """Until no connection is offered more, or each has `most` bytes."""
        payload = random.randbytes(self.SEGMENT)
        while True:
            sent = False
            for port, source_port, first in opened:
                acked = self.acked.get(source_port, first)
                end = min(self.edges.get(source_port, first), first + most, acked + self.BURST * self.SEGMENT)
                for seq in range(acked, end, self.SEGMENT):
                    self.wire.send(self._tcp(source_port, port, seq, self.answers[source_port] + 1, 0x10,
                                             payload[:min(self.SEGMENT, end - seq)]))
                    sent = True
                self._read_pending()
            if not sent:
                deadline = time.monotonic() + 1
                while time.monotonic() < deadline:
                    self._read()
                if all(self.acked.get(port, first) >= min(self.edges.get(port, first), first + most)
                       for _, port, first in opened):
                    return

    def held(self, opened):
        return sum(self.acked.get(source_port, first) - first for _, source_port, first in opened)

    def reset(self, opened):
        for port, source_port, first in opened:
            self.wire.send(self._tcp(source_port, port, self.acked.get(source_port, first), 0, 0x04))


def timed_mirror(lan, shell, size):
    with lan.listen(PORT) as server:
        shell.start(f"socket_checks mirror {HOST} {PORT}")
        start = time.monotonic()
        expect_mirrored(server.accept()[0], size)
        took = time.monotonic() - start
    assert PASSED in shell.finish()
    return took


def test_one_peer_leaves_room_for_the_others(lab):
    """A peer fills the windows of 100 and then 300 connections that nobody reads. What it holds stays within its
    share of the pool, an honest peer's transfer both ways still goes through, and programs start. Then short
    connections one after another to a server that holds each in TIME-WAIT never take a port again, and a spray of
    bare acknowledgments outside the window draws only as many answers as the limit of challenges allows."""
    lan, shell = holding_backlogs(lab)
    idle = timed_mirror(lan, shell, 4 * MIB)

    flood = InOrderFlood(lan)
    opened = []
    for count in (100, 300):
        # A peer at its share opens no more connections, so the next round begins afresh.
        flood.reset(opened)
        opened = []
        while len(opened) < count:
            port, source_port = 7000 + len(opened) // 30, 20_000 + count + len(opened)
            if (first := flood.open(port, source_port)) is not None:
                opened.append((port, source_port, first))
        flood.fill(opened)
        held = flood.held(opened)
        print(f"{count} connections hold {held / MIB:.1f} MiB")
        assert held <= 512 // 16 // 2 * MIB, f"one peer holds {held / MIB:.1f} MiB"
        flooded = timed_mirror(lan, shell, 4 * MIB)
        print(f"4 MiB both ways beside {count} flooded connections: {flooded:.2f} s, idle {idle:.2f} s")
        assert re.fullmatch(r"\d+\.\d+\.\d+\n", shell.run("kovra-update version")), "a program starts"

    # The server closes first, so it holds every connection in TIME-WAIT for a minute.
    ports = []
    with lan.listen(PORT) as server:
        def serve():
            for _ in range(1500):
                connection, (_, port) = server.accept()
                ports.append(port)
                with connection:
                    connection.sendall(b"x")
        with ThreadPoolExecutor() as pool:
            served = pool.submit(serve)
            print(shell.run(f"socket_checks churn {HOST} {PORT} 1500"))
            served.result()
    assert len(ports) == 1500 and len(set(ports)) == 1500, "a port was taken that the server still held"

    port, source_port, first = opened[0]
    before = flood.answered[source_port]
    start = time.monotonic()
    for guess in range(2000):
        flood.wire.send(flood._tcp(source_port, port, first + (1 << 30) + guess * 1460,
                                   flood.answers[source_port] + 1, 0x10))
        flood._read_pending()
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline:
        flood._read()
    allowed = (time.monotonic() - start) / 0.5 + 1
    answers = flood.answered[source_port] - before
    print(f"2,000 bare acknowledgments outside the window drew {answers} answers in {time.monotonic() - start:.1f} s")
    assert answers <= allowed, f"{answers} answers"
