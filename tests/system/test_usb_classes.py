"""An Ethernet adapter and a loudspeaker, plugged in, used, pulled out and plugged in again."""

import random
import socket

import numpy

from tests.harness import usb
from tests.harness.lan import GUEST, GUEST_MAC, HOST, TAP, Lan, send_all
from tests.harness.machine import PATIENCE, wait_until
from tests.harness.shell import boot_shell
from tests.harness.sound import RATE, Recording

PORT = 5001
SPEAKER_GAIN = 240 / 255  # the emulated device's own volume


def test_an_ethernet_adapter_gets_a_lease_and_carries_a_download(lab):
    lan = Lan(lab)
    adapter = ["-netdev", f"tap,id=lan,ifname={TAP},script=no,downscript=no",
               "-device", f"usb-net,id=card,netdev=lan,mac={GUEST_MAC}"]
    shell = boot_shell(lab, lab.disk("console", guests=["socket_checks"]), *usb.controller("xHCI"), *adapter)
    machine = shell.machine

    def check_transfer(leases):
        wait_until(lambda: machine.serial.count(f"net: configured {GUEST}") >= leases, "the lease")
        stream = random.randbytes(300_000)
        with lan.listen(PORT) as server:
            shell.start(f"socket_checks mirror {HOST} {PORT}")
            with server.accept()[0] as connection, connection.makefile("rb") as incoming:
                connection.settimeout(PATIENCE)
                send_all(connection, stream)
                connection.shutdown(socket.SHUT_WR)
                assert incoming.read() == stream
        assert "socket_checks: passed" in shell.finish()

    check_transfer(leases=1)

    # With its headers this fills exactly two packets, so an empty one has to end the frame.
    lab.network.run(["ping", "-c", 1, "-W", 30, "-s", 2 * 64 - 42, GUEST], capture_output=True)

    usb.unplug(machine, "card")
    wait_until(lambda: "usb-ecm: 'RNDIS/QEMU USB Network Device' disconnected" in machine.serial, "the adapter to go")
    usb.plug(machine, "usb-net", "second", 2, netdev="lan", mac=GUEST_MAC)
    check_transfer(leases=2)


def test_a_loudspeaker_plays_the_samples_in_order(lab):
    # No frame is silent, so that the pauses of a loaded machine can be taken out.
    noise = numpy.random.default_rng(1).integers(100, 30000, (RATE, 2)) * [1, -1]
    recording = Recording(lab)
    disk = lab.disk("console", guests=["copy_bytes"])
    disk.write("/tmp/noise", noise.astype("<i2").tobytes())
    disk.write("/tmp/long", numpy.tile(noise, (8, 1)).astype("<i2").tobytes())
    shell = boot_shell(lab, disk, *usb.controller("xHCI"), *recording.backend)
    machine = shell.machine

    usb.plug(machine, "usb-audio", "speaker", 1, audiodev="sound", buffer=1 << 19)
    wait_until(lambda: "-> usb-audio" in machine.serial, "the loudspeaker")
    assert "uac: 'QEMU USB Audio' UAC1 output, 192 bytes every 1000 us" in machine.serial
    shell.run("volume 100")
    assert "copy_bytes: done" in shell.run("copy_bytes /tmp/noise /dev/dsp 4096")

    def heard():
        frames = recording.frames()
        return frames[frames.any(axis=1)]

    wait_until(lambda: len(heard()) >= len(noise), "the end of the noise")
    assert numpy.abs(heard() - noise * SPEAKER_GAIN).max() < 2

    # Pulled while a writer has it open: the writer learns that the device is gone.
    shell.start("copy_bytes /tmp/long /dev/dsp 4096")
    wait_until(lambda: len(heard()) >= len(noise) + RATE // 4, "the long noise to start")
    usb.unplug(machine, "speaker")
    assert "copy_bytes: no such device\n" in shell.finish()
    wait_until(lambda: "'QEMU USB Audio' disconnected" in machine.serial, "the loudspeaker to go")
    assert "PC speaker only" in shell.run("volume")
