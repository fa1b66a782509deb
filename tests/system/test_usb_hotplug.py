"""Devices that come and go: behind hubs, in the middle of a write, and more often than there are slots."""

import random
import re
import time

import pytest

from tests.harness import usb
from tests.harness.machine import wait_until
from tests.harness.media import formatted_disk
from tests.harness.scenarios import VERDICT, scenario_disk
from tests.harness.shell import boot_shell
from tools.volumes import Ext2

NEXT_ROUND = re.compile(f"plug in\n|{VERDICT.pattern}")


@pytest.mark.parametrize("kind", usb.CONTROLLERS)
def test_everything_is_given_back(lab, kind):
    # EHCI cannot take the emulator's hub, which is a full-speed one. xHCI gets only the slots that one round needs.
    hubs = {} if kind == "EHCI" else {"outer": "1", "inner": "1.2"}
    stick_port, mouse_port = ("1.2.3", "1.4") if hubs else ("1", "2")
    controller = ["-device", "nec-usb-xhci,id=usb,slots=4,msi=off,msix=off"] if kind == "xHCI" else usb.controller(kind)
    stick = lab.blank_disk()
    machine = lab.boot(scenario_disk(lab, f"usb_churn:{len(hubs) + 2}", flags="console no-shell"), *controller)

    rounds = 0
    while (step := machine.wait_for(NEXT_ROUND))[0] == "plug in\n":
        rounds += 1
        for name, port in hubs.items():
            usb.plug(machine, "usb-hub", f"{name}{rounds}", port)
        usb.plug_stick(machine, stick, f"stick{rounds}", stick_port)
        usb.plug(machine, "usb-mouse", f"mouse{rounds}", mouse_port)

        machine.wait_for("pull out\n")
        one_by_one = ["stick", "mouse", *reversed(hubs)]
        for name in ["outer"] if hubs and rounds % 2 else one_by_one:
            usb.unplug(machine, f"{name}{rounds}")

    assert step[1] == "PASS", machine.serial
    assert rounds >= 2 and machine.serial.count("' disconnected") == rounds * (len(hubs) + 2)
    assert not hubs or re.search(r"usb: port \d\.2\.3 12 Mbit/s .* -> mass storage", machine.serial)


def test_a_stick_is_mounted_and_can_be_pulled_while_a_program_writes(lab):
    shell = boot_shell(lab, lab.disk("console", guests=["disk_work"]), *usb.controller("xHCI"))
    machine = shell.machine
    assert "no USB devices" in shell.run("lsusb")

    def plug_in(number):
        stick = formatted_disk(lab, "ext2")
        usb.plug_stick(machine, stick, f"stick{number}", 1)
        wait_until(lambda: machine.serial.count("-> mass storage") > number, "the stick")
        return stick

    plug_in(0)
    usb.throttle(machine, "stick0", 1 << 20)
    shell.start_with_sudo("disk_work speed /media/usb0/file 48")
    wait_until(lambda: any(disk["device"] == "stick0-file" and disk["stats"]["wr_bytes"] > 1 << 19
                           for disk in machine.qmp("query-blockstats")), "the first writes")
    usb.unplug(machine, "stick0")
    shell.finish()
    wait_until(lambda: "storage: usb0 removed, /media/usb0 unmounted" in machine.serial, "the unmount")

    second = plug_in(1)
    shell.sudo("disk_work fill /media/usb1")
    machine.pull_the_plug()
    volume = Ext2(second.path, 0, second.path.stat().st_size)
    volume.check()
    assert volume.read("/writer1/Şarkı numarası 5.bin") == bytes((index + 5) % 251 for index in range(25 * 9001))


# EHCI cannot take the emulator's hub, which is a full-speed one.
@pytest.mark.parametrize("kind, port", [*((kind, "1") for kind in usb.CONTROLLERS),
                                        *((kind, "1.1") for kind in ("xHCI", "UHCI", "OHCI"))])
def test_a_stick_pulled_while_it_is_set_up_holds_nothing_up(lab, kind, port):
    """The stick goes at several moments of its set-up, on a root port or behind a hub. What is typed meanwhile, and
    the next device, must not wait for its time-outs. The keyboard is the only one, so keys go the same way as the
    stick's transfers."""
    hub = ["-device", "usb-hub,id=hub,bus=usb.0,port=1"] if "." in port else []
    shell = boot_shell(lab, None, *usb.controller(kind), *hub, "-device", "usb-kbd,id=keyboard,port=2",
                       board="q35,i8042=off")
    machine = shell.machine
    stick = lab.blank_disk()
    for round_, delay in enumerate((0.05, 0.1, 0.15, 0.25, 0.5, 1.0), 1):
        usb.plug_stick(machine, stick, f"stick{round_}", port)
        time.sleep(delay)
        usb.unplug(machine, f"stick{round_}")
        pulled = time.monotonic()
        machine.type("q")
        machine.wait_for("q", timeout=20)
        echoed = time.monotonic()
        machine.press("ret")
        shell.finish()

        usb.plug(machine, "usb-mouse", f"mouse{round_}", port)
        plugged = time.monotonic()
        machine.wait_for(re.compile(r"usb: port [\d.]+ .* -> mouse\n"), timeout=20)
        announced = time.monotonic()
        print(f"{kind} port {port}, pulled after {delay} s: echoed after {echoed - pulled:.2f} s, next device "
              f"announced after {announced - plugged:.2f} s")
        usb.unplug(machine, f"mouse{round_}")
        machine.wait_for("'QEMU USB Mouse' disconnected\n")
        assert "HARDDRIVE" not in shell.run("lsusb")


@pytest.mark.parametrize("kind", ["UHCI", "OHCI"])
def test_a_device_plugged_in_for_a_stick_pulled_during_its_set_up_works(lab, kind):
    """The stick goes 50 to 100 ms into its set-up and a mouse takes its port within 50 ms. The port may then show
    no change that is left to follow up, so a root port whose set-up failed must be tried again by itself."""
    machine = lab.boot(lab.disk("console"), *usb.controller(kind))
    machine.wait_for("booted in")
    stick, moments = lab.blank_disk(), random.Random(kind)
    for round_ in range(1, 31):
        usb.plug_stick(machine, stick, f"stick{round_}", 1)
        time.sleep(moments.uniform(0.05, 0.1))
        usb.unplug(machine, f"stick{round_}")
        time.sleep(moments.uniform(0, 0.05))
        usb.plug(machine, "usb-mouse", f"mouse{round_}", 1)
        machine.wait_for(re.compile(r"usb: port 1 .* -> mouse\n"), timeout=30)
        usb.unplug(machine, f"mouse{round_}")
        machine.wait_for("'QEMU USB Mouse' disconnected\n")
