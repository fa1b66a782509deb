"""Files written and read by a program in 64 KiB calls, over AHCI."""

import re
import statistics

from bench import REFERENCE, Figure, linux
from tests.harness.media import formatted_disk
from tests.harness.scenarios import scenario_disk
from tools import qemu
from tools.disk import MIB

PATHS = {"ext2": "/tmp/file", "fat32": "/media/sata1/file", "exfat": "/media/sata2/file"}
SMALL, LARGE = 16, 64
ROUNDS = 3


def measure(lab):
    runs = [f"run:0:/bin/disk_work:speed:{path}:{size}" for path in PATHS.values() for size in (LARGE, SMALL)]
    others = [word for kind in ("fat32", "exfat")
              for word in qemu.attach(formatted_disk(lab, kind, 256 * MIB), name=kind)]
    machine = lab.boot(scenario_disk(lab, *runs * ROUNDS, guests=["disk_work"]), *others, **REFERENCE)
    machine.wait_for("scenarios done", timeout=600)
    machine.pull_the_plug()
    assert ": FAIL" not in machine.serial, f"see {machine.folder}"

    def speed(kind, size, action):
        times = re.findall(rf"{PATHS[kind]} {size} MiB {action}: (\d+) us", machine.serial)
        return size * 1e6 / statistics.median(map(int, times))

    for action in ("write", "read"):
        yield Figure(f"ext2 {action}", speed("ext2", LARGE, action), "MiB/s", linux()[f"ext2_{action}"], "Linux",
                     at_least=1)

    # Were time to grow with the square of the size, these ratios would be near a quarter.
    for kind in PATHS:
        for action in ("write", "read"):
            yield Figure(f"{kind} {action}, {LARGE} MiB", speed(kind, LARGE, action), "MiB/s",
                         speed(kind, SMALL, action), f"{SMALL} MiB", at_least=0.5)
