"""A USB disk on each kind of controller, written and read below the file system in 64 KiB calls.

The emulator holds UHCI to the speed of its wire, about 1.2 MiB/s.
"""

import re

from bench import REFERENCE, Figure, linux
from tests.harness import usb
from tests.harness.scenarios import expect_pass, scenario_disk

MEBIBYTES = {"xHCI": 64, "EHCI": 16, "UHCI": 2, "OHCI": 8}


def measure(lab):
    for kind, size in MEBIBYTES.items():
        disk = scenario_disk(lab, f"usb_speed:{size * 1024}", flags="console no-shell")
        machine = lab.boot(disk, *usb.controller(kind), *usb.stick(lab.blank_disk()), **REFERENCE)
        times = dict(re.findall(r"(write|read): (\d+) ns", expect_pass(machine)))
        machine.pull_the_plug()

        writing, reading = (size * 1e9 / int(times[action]) for action in ("write", "read"))
        target = {"peer": linux()["ext2_read"], "peer_name": "Linux, AHCI", "at_least": 0.2} if kind == "xHCI" else {}
        yield Figure(f"{kind} disk read", reading, "MiB/s", **target)
        yield Figure(f"{kind} disk write", writing, "MiB/s")
