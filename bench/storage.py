"""Files written and read by a program in 64 KiB calls, over AHCI; and small files and directories on ext2, against
Linux on a synchronous mount (which, like Kovra, has each file on the disk at close) and on its default mount."""

import re
import statistics

from bench import REFERENCE, Figure, linux
from tests.harness.media import formatted_disk
from tests.harness.scenarios import scenario_disk
from tools import qemu
from tools.disk import MIB
from tools.volumes import run

PATHS = {"ext2": "/tmp/file", "fat32": "/media/sata1/file", "exfat": "/media/sata2/file"}
SMALL, LARGE = 16, 64
ROUNDS = 3


SMALL_FILES = "/media/sata3"  # an ext2 volume made as the peer's, with an inode for every file
LISTINGS = (2_500, 10_000, 40_000)


def measure(lab):
    runs = [f"run:0:/bin/disk_work:speed:{path}:{size}" for path in PATHS.values() for size in (LARGE, SMALL)]
    others = [word for kind in ("fat32", "exfat")
              for word in qemu.attach(formatted_disk(lab, kind, 256 * MIB), name=kind)]
    small_files = lab.blank_disk(256 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-m", 0, "-N", 131072, small_files.path)
    others += qemu.attach(small_files, name="small")
    runs = [*runs * ROUNDS, f"run:0:/bin/disk_work:small:{SMALL_FILES}"]
    machine = lab.boot(scenario_disk(lab, *runs, guests=["disk_work"]), *others, **REFERENCE)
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
    yield from small_file_figures(machine.serial)


def small_file_figures(serial):
    """Each figure in the unit that suits it; the guest and the peer both print nanoseconds."""
    kovra = {what: int(nanoseconds) for what, nanoseconds in re.findall(r"small: (.+): (\d+) ns", serial)}
    peer = linux()
    rows = {"create": ("10,000 files of 1 KiB created, written and closed", "s", 1e9, 0.5),
            "remove": ("10,000 files removed", "s", 1e9, 0.5),
            "stat": ("stat of one file by path in a folder of 10,000", "us", 1e3, 1)}
    for what, (name, unit, scale, target) in rows.items():
        yield Figure(name, kovra[what] / scale, unit, peer[f"small_{what}_sync"] / scale, "Linux -o sync",
                     at_most=target)
        yield Figure(name, kovra[what] / scale, unit, peer[f"small_{what}_default"] / scale, "Linux")
    for smaller, count in zip((None, *LISTINGS), LISTINGS):
        name = f"warm listing of {count:,} entries"
        yield Figure(name, kovra[f"list {count}"] / 1e6, "ms", peer[f"small_list_{count}_default"] / 1e6, "Linux")
        if smaller:
            # Linear growth is four times for each fourfold step.
            yield Figure(name, kovra[f"list {count}"] / 1e6, "ms", kovra[f"list {smaller}"] / 1e6,
                         f"{smaller:,} entries", at_most=4.5)
