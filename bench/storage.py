"""Files written and read by a program in 64 KiB calls, over AHCI; and small files made and removed on ext2, against
Linux on its default mount and on a synchronous one (which, like Kovra, has each file on the disk at close).

Kovra's writes are on the disk when the call returns. A user's program on Linux writes buffered and calls fsync once
before it closes, so that is the peer the target is set against; Linux with O_SYNC, which no user's program asks for,
stands beside it, labelled."""

import re

from bench import REFERENCE, Pairs, alternate, linux, side_by_side
from tests.harness.media import formatted_disk
from tests.harness.scenarios import scenario_disk
from tools import qemu
from tools.disk import MIB
from tools.volumes import run

PATHS = {"ext2": "/tmp/file", "fat32": "/media/sata1/file", "exfat": "/media/sata2/file"}
SMALL, LARGE = 16, 64

SMALL_FILES = "/media/sata1"  # an ext2 volume made as the peer's, with an inode for every file


def measure(lab):
    yield from large_files(lab)
    yield from small_files(lab)
    yield from large_removal(lab)


def large_files(lab):
    others = [word for kind in ("fat32", "exfat")
              for word in qemu.attach(formatted_disk(lab, kind, 256 * MIB), name=kind)]

    def kovra():
        runs = [f"run:0:/bin/disk_work:speed:{path}:{size}" for path in PATHS.values() for size in (LARGE, SMALL)]
        machine = lab.boot(scenario_disk(lab, *runs, guests=["disk_work"]), *others, **REFERENCE)
        machine.wait_for("scenarios done", timeout=600)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {f"{kind} {size} {action}": size * 1e6 / int(microseconds)
                for kind, path in PATHS.items()
                for size in (LARGE, SMALL)
                for action in ("write", "read")
                for microseconds in re.findall(rf"{path} {size} MiB {action}: (\d+) us", machine.serial)}

    files = side_by_side(kovra, lambda: linux("files"))
    name = f"ext2 {{}}, {LARGE} MiB in 64 KiB calls"
    yield files.figure(name.format("write"), "MiB/s", f"ext2 {LARGE} write", "ext2_write",
                       "Linux, buffered, one fsync", at_least=1)
    yield files.figure(name.format("write"), "MiB/s", f"ext2 {LARGE} write", "ext2_write_sync", "Linux, O_SYNC")
    yield files.figure(name.format("read"), "MiB/s", f"ext2 {LARGE} read", "ext2_read", "Linux", at_least=1)

    # Were time to grow with the square of the size, these ratios would be near a quarter.
    for kind in PATHS:
        for action in ("write", "read"):
            yield files.within(f"{kind} {action}, {LARGE} MiB", "MiB/s", f"{kind} {LARGE} {action}",
                               f"{kind} {SMALL} {action}", f"{SMALL} MiB", at_least=0.5)


def small_files(lab):
    """Each side on a fresh volume made alike, every round: a volume that already holds files is not the same work."""
    def kovra():
        volume = lab.blank_disk(256 * MIB)
        run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-m", 0, "-N", 131072, volume.path)
        disk = scenario_disk(lab, f"run:0:/bin/disk_work:small:{SMALL_FILES}", guests=["disk_work"])
        machine = lab.boot(disk, *qemu.attach(volume, name="small"), **REFERENCE)
        machine.wait_for("scenarios done", timeout=900)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {what: int(nanoseconds) for what, nanoseconds in re.findall(r"small: (.+): (\d+) ns", machine.serial)}

    small = side_by_side(kovra, lambda: linux("small", "default") | linux("small", "sync"))
    rows = {"create": ("10,000 files of 1 KiB created, written and closed", "s", 1e-9, 1.0, 0.5),
            "remove": ("10,000 files removed", "s", 1e-9, 1.5, 0.5)}
    for what, (name, unit, scale, default_target, sync_target) in rows.items():
        yield small.figure(name, unit, what, f"small_{what}_default", "Linux", scale, at_most=default_target)
        yield small.figure(name, unit, what, f"small_{what}_sync", "Linux -o sync", scale, at_most=sync_target)


def large_removal(lab):
    """A file of 1 GiB and one of 256 MiB removed from an ext2 volume of 4 KiB blocks: a removal whose cost grows
    with the file's size alone takes four times as long for the larger, whatever lies around it."""
    def kovra():
        volume = lab.blank_disk(1400 * MIB)
        run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, volume.path)
        runs = [f"run:0:/bin/disk_work:speed:{SMALL_FILES}/file:{size}" for size in (256, 1024)]
        machine = lab.boot(scenario_disk(lab, *runs, guests=["disk_work"]), *qemu.attach(volume, name="large"),
                           **REFERENCE)
        machine.wait_for("scenarios done", timeout=1200)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {int(size): int(microseconds) / 1000
                for size, microseconds in re.findall(r"file (\d+) MiB remove: (\d+) us", machine.serial)}

    removals, machine_load = alternate({"kovra": kovra})
    yield Pairs(removals["kovra"], [], machine_load).within("ext2 removal of a 1 GiB file", "ms", 1024, 256,
                                                           "256 MiB", at_most=4.5)
