"""The kernel's DHCP, DNS and time clients against servers made here, which answer as some real ones do: a DHCP server
that refuses everybody, one that puts its options in the header's file field, a second one that refuses what it does
not know of, name servers that do not take EDNS, the longest name there is, and time servers with no time to give."""

import re
import select
import socket
import struct
import time

import pytest

from tests.harness.lan import GUEST, GUEST_MAC, HOST, TAP, Lan, Serving, with_checksum
from tests.harness.machine import wait_until
from tests.harness.shell import boot_shell

ROGUE = "10.9.0.2"  # a second DHCP server on the segment
SERVER_MAC = bytes.fromhex("020000000001")
OUR_MAC = bytes.fromhex(GUEST_MAC.replace(":", ""))
DISCOVER, OFFER, REQUEST, ACK, NAK = 1, 2, 3, 5, 6
MAGIC_COOKIE = bytes([99, 130, 83, 99])
LONGEST_NAME = ".".join(["a"] * 127)
CONFIGURED = f"net: configured {GUEST}/24 gateway {HOST} dns [{HOST}] lease 3600 s"
REFUSED = "dhcp: server refused the address (NAK)"


def options_of(message):
    found, at = {}, 240
    while at < len(message) and message[at] != 255:
        if message[at] == 0:
            at += 1
            continue
        found[message[at]] = message[at + 2 : at + 2 + message[at + 1]]
        at += 2 + message[at + 1]
    return found


def broadcast_frame(source, message):
    udp = struct.pack("!HHHH", 67, 68, 8 + len(message), 0) + message
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, 17, 0, socket.inet_aton(source),
                     b"\xff" * 4)
    return b"\xff" * 6 + SERVER_MAC + b"\x08\x00" + with_checksum(ip, 10) + udp


def reply(xid, kind, server, overloaded=False):
    """From `server`; with `overloaded`, the router and the name server are in the file field."""
    address = socket.inet_aton(GUEST) if kind != NAK else bytes(4)
    header = struct.pack("!BBBBIHH4s4s4s4s", 2, 1, 6, 0, xid, 0, 0x8000, bytes(4), address, socket.inet_aton(server),
                         bytes(4)) + OUR_MAC + bytes(10)
    options = bytes([53, 1, kind, 54, 4]) + socket.inet_aton(server)
    file = bytes(128)
    if kind != NAK:
        options += bytes([1, 4, 255, 255, 255, 0, 51, 4]) + struct.pack("!I", 3600)
        router_and_names = bytes([3, 4]) + socket.inet_aton(HOST) + bytes([6, 4]) + socket.inet_aton(HOST)
        if overloaded:
            options += bytes([52, 1, 1])
            file = (router_and_names + b"\xff").ljust(128, b"\0")
        else:
            options += router_and_names
    return header + bytes(64) + file + MAGIC_COOKIE + options + b"\xff"


class Server(Serving):
    """Serves one endpoint, which it closes at the end."""

    def __init__(self, endpoint):
        super().__init__()
        self._endpoint = endpoint

    def close(self):
        self._endpoint.close()


class UdpServer(Server):
    """Gives each datagram to `port` on the host the answer that `answer` makes of it."""

    def __init__(self, lan, port):
        endpoint = lan.network.socket(socket.AF_INET, socket.SOCK_DGRAM)
        endpoint.bind((HOST, port))
        endpoint.settimeout(0.1)
        super().__init__(endpoint)

    def run(self):
        while self._running:
            try:
                query, peer = self._endpoint.recvfrom(2048)
            except TimeoutError:
                continue
            self._endpoint.sendto(self.answer(query), peer)


class DhcpServers(Server):
    """Two servers on one wire. While `refusing`, the first offers and then refuses every request; afterwards it grants
    them, with its options overloaded, but the second, which knows nothing of its offers, refuses each one first."""

    def __init__(self, lan):
        self.refusing = True
        self.discovers = []  # when they arrived
        self._wire = lan.network.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
        self._wire.bind((TAP, 0))
        super().__init__(self._wire)

    def run(self):
        while self._running:
            if not select.select([self._wire], [], [], 0.1)[0]:
                continue
            frame = self._wire.recv(2048)
            ip = frame[14:]
            if frame[6:12] != OUR_MAC or frame[12:14] != b"\x08\x00" or ip[9] != 17:
                continue
            udp = ip[(ip[0] & 15) * 4 :]
            if struct.unpack_from("!H", udp, 2)[0] != 67:
                continue
            self._answer(udp[8:])

    def _answer(self, message):
        xid = struct.unpack_from("!I", message, 4)[0]
        kind = options_of(message).get(53, b"\0")[0]
        if kind == DISCOVER:
            self.discovers.append(time.monotonic())
            self._wire.send(broadcast_frame(HOST, reply(xid, OFFER, HOST, overloaded=not self.refusing)))
        elif kind == REQUEST and self.refusing:
            self._wire.send(broadcast_frame(HOST, reply(xid, NAK, HOST)))
        elif kind == REQUEST:
            self._wire.send(broadcast_frame(ROGUE, reply(xid, NAK, ROGUE)))
            self._wire.send(broadcast_frame(HOST, reply(xid, ACK, HOST, overloaded=True)))


class NameServer(UdpServer):
    """Servers that do not take the options record of EDNS say so in their ways; every question without it is
    answered."""

    ADDRESSES = {"old.kovra.test": "10.9.3.1", "bare.kovra.test": "10.9.3.2", "notimp.kovra.test": "10.9.3.3",
                 "badvers.kovra.test": "10.9.3.4", LONGEST_NAME: "10.9.3.5"}

    def __init__(self, lan):
        self.asked = []  # (name, with the options record)
        super().__init__(lan, 53)

    def answer(self, query):
        labels, at = [], 12
        while query[at]:
            labels.append(query[at + 1 : at + 1 + query[at]].decode())
            at += 1 + query[at]
        end = at + 5
        name = ".".join(labels)
        with_options = struct.unpack_from("!H", query, 10)[0] > 0
        self.asked.append((name, with_options))

        question = query[12:end]
        if with_options and name == "old.kovra.test":
            return query[:2] + struct.pack("!HHHHH", 0x8181, 1, 0, 0, 0) + question
        if with_options and name == "bare.kovra.test":
            return query[:2] + struct.pack("!HHHHH", 0x8181, 0, 0, 0, 0)
        if with_options and name == "notimp.kovra.test":
            return query[:2] + struct.pack("!HHHHH", 0x8184, 1, 0, 0, 0) + question
        if with_options and name == "badvers.kovra.test":
            options = b"\0" + struct.pack("!HHIH", 41, 1232, 1 << 24, 0)
            return query[:2] + struct.pack("!HHHHH", 0x8180, 1, 0, 0, 1) + question + options
        record = b"\xc0\x0c" + struct.pack("!HHIH", 1, 1, 60, 4) + socket.inet_aton(self.ADDRESSES[name])
        return query[:2] + struct.pack("!HHHHH", 0x8180, 1, 1, 0, 0) + question + record


class TimeServers(UdpServer):
    """Each request gets the next of these: unsynchronized (leap indicator 3) with a time 20 years ahead, stratum 16,
    and no transmit time."""

    FAR_AHEAD = 312_312_704 << 32  # 2046, in the era after February 2036

    REPLIES = [(0xE4, 2, FAR_AHEAD), (0x24, 16, FAR_AHEAD), (0x24, 2, 0)]  # first byte, stratum, transmit time

    def __init__(self, lan):
        self.answered = 0
        super().__init__(lan, 123)

    def answer(self, request):
        first, stratum, transmit = self.REPLIES[self.answered % len(self.REPLIES)]
        self.answered += 1
        return bytes([first, stratum, 6, 0xEC]) + bytes(20) + request[40:48] + bytes(8) + struct.pack("!Q", transmit)


@pytest.fixture(scope="module")
def lan(shared_lab):
    return Lan(shared_lab, names=False, leases=False, time=False)


@pytest.fixture(scope="module")
def servers(lan):
    with DhcpServers(lan) as leases, NameServer(lan) as names, TimeServers(lan) as times:
        yield leases, names, times


@pytest.fixture(scope="module")
def shell(shared_lab, lan, servers):
    disk = shared_lab.disk("console")
    disk.write("/etc/kovra/ntp.conf", f"servers = {HOST} {HOST} {HOST}\n")
    return boot_shell(shared_lab, disk, *lan.card("virtio-net-pci"))


def test_refused_by_every_server_the_client_waits_longer_each_round(shell, servers):
    leases = servers[0]
    wait_until(lambda: len(leases.discovers) >= 7, "seven rounds of discovery")
    gaps = [later - earlier for earlier, later in zip(leases.discovers, leases.discovers[1:])]
    assert all(gap > 0.9 for gap in gaps[2:]), gaps
    assert gaps[-1] > 3, gaps


def test_a_second_servers_refusals_do_not_keep_the_first_ones_lease(shell, servers):
    refused_before = shell.machine.serial.count(REFUSED)
    servers[0].refusing = False
    wait_until(lambda: CONFIGURED in shell.machine.serial, "the lease, with the overloaded router and name server")
    assert shell.machine.serial.count(REFUSED) == refused_before


def test_a_server_that_does_not_take_edns_is_asked_again_without_it(shell, servers):
    names = servers[1]
    wait_until(lambda: CONFIGURED in shell.machine.serial, "the lease")
    for name, address in NameServer.ADDRESSES.items():
        assert f"{name} has address {address}\n" in shell.run(f"host {name}"), name
    for name in ["old.kovra.test", "bare.kovra.test", "notimp.kovra.test", "badvers.kovra.test"]:
        assert names.asked.count((name, True)) == 1 and names.asked.count((name, False)) == 1, name


def test_a_time_server_without_time_leaves_the_clock_alone(shell, servers):
    wait_until(lambda: servers[2].answered >= 3, "three time requests")
    for reason in ["the server's clock is not synchronized", "the server's clock is not synchronized",
                   "no transmit time"]:
        wait_until(lambda: f"ntp: reply of {HOST} refused: {reason}" in shell.machine.serial, reason)
    assert "ntp: clock synchronized" not in shell.machine.serial
    year = int(re.search(r"unix (\d+)", shell.run("date"))[1]) // 31_556_952 + 1970
    assert year < 2040
