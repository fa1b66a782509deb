"""A USB disk on each kind of controller, written and read below the file system in 64 KiB calls; and a file on an
ext2 stick on xHCI, written and read by a program, beside Linux doing the same on the same controller.

The emulator holds UHCI to the speed of its wire, about 1.2 MiB/s.
"""

import re

from bench import REFERENCE, Figure, linux, side_by_side
from tests.harness import usb
from tests.harness.media import formatted_disk
from tests.harness.scenarios import expect_pass, scenario_disk
from tools.disk import MIB

MEBIBYTES = {"xHCI": 64, "EHCI": 16, "UHCI": 2, "OHCI": 8}


def measure(lab):
    for kind, size in MEBIBYTES.items():
        disk = scenario_disk(lab, f"usb_speed:{size * 1024}", flags="console no-shell")
        machine = lab.boot(disk, *usb.controller(kind), *usb.stick(lab.blank_disk()), **REFERENCE)
        times = dict(re.findall(r"(write|read): (\d+) ns", expect_pass(machine)))
        machine.pull_the_plug()

        writing, reading = (size * 1e9 / int(times[action]) for action in ("write", "read"))
        yield Figure(f"{kind} disk read", reading, "MiB/s")
        yield Figure(f"{kind} disk write", writing, "MiB/s")
    yield from file_on_a_stick(lab)


def file_on_a_stick(lab, mebibytes=64):
    """Beside Linux on the same controller: buffered with one closing fsync, as a user's program writes, and with
    O_SYNC, labelled; Kovra's writes are on the stick when the call returns."""
    def kovra():
        disk = scenario_disk(lab, f"run:0:/bin/disk_work:speed:/media/usb0/file:{mebibytes}", guests=["disk_work"])
        stick = formatted_disk(lab, "ext2", 2 * mebibytes * MIB)
        machine = lab.boot(disk, *usb.controller("xHCI"), *usb.stick(stick), **REFERENCE)
        machine.wait_for("scenarios done", timeout=600)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {action: mebibytes * 1e6 / int(re.search(rf"{mebibytes} MiB {action}: (\d+) us", machine.serial)[1])
                for action in ("write", "read")}

    pairs = side_by_side(kovra, lambda: linux("xhci"))
    name = "ext2 file {} on an xHCI stick"
    yield pairs.figure(name.format("write"), "MiB/s", "write", "xhci_file_write", "Linux, buffered, one fsync",
                       at_least=1)
    yield pairs.figure(name.format("write"), "MiB/s", "write", "xhci_file_write_sync", "Linux, O_SYNC")
    yield pairs.figure(name.format("read"), "MiB/s", "read", "xhci_file_read", "Linux", at_least=1)
