"""Directories of 8,000, 32,000 and 128,000 files on ext2, FAT32 and exFAT: on the host every file opened by its path
(`probe fs IMAGE list`), and under emulation the shell's `ls` of the directory. Then, side by side with Linux on a
fresh ext2 volume made alike, a program's stat by path and its warm listing as one folder grows to 128,000 files.

Were a lookup to read its directory from the start, each fourfold step would cost sixteen times the time; the target
allows four and a half, where linear growth costs four.
"""

import re
import time

from bench import REFERENCE, Figure, best_seconds, linux, side_by_side
from tests.harness import BUILD
from tests.harness.media import large_directory_disk
from tests.harness.scenarios import scenario_disk
from tests.harness.shell import PROMPT, boot_shell
from tools import qemu
from tools.disk import MIB
from tools.volumes import run

KINDS = ("ext2", "fat32", "exfat")
COUNTS = (8_000, 32_000, 128_000)
HOST_SECONDS = 3


STAT_SIZES = (100, 1_000, 10_000, 128_000)
LISTING_SIZES = (2_000, 8_000, 32_000, 128_000)


def measure(lab):
    yield from lookups(lab)
    yield from large_directories(lab)


def lookups(lab):
    """As a program sees it: the folder is made by the system under test, one empty file after the other."""
    def kovra():
        volume = lab.blank_disk(256 * MIB)
        run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-m", 0, "-N", 131072, volume.path)
        disk = scenario_disk(lab, "run:0:/bin/disk_work:lookups:/media/sata1", guests=["disk_work"])
        machine = lab.boot(disk, *qemu.attach(volume, name="lookups"), **REFERENCE)
        machine.wait_for("scenarios done", timeout=1800)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {what: int(nanoseconds) for what, nanoseconds in re.findall(r"lookups: (.+): (\d+) ns", machine.serial)}

    pairs = side_by_side(kovra, lambda: linux("lookups"))
    for count in STAT_SIZES:
        yield pairs.figure(f"stat of one file by path in a folder of {count:,}", "us", f"stat {count}",
                           f"lookups_stat_{count}", "Linux", 1e-3, at_most=1.0)
    for smaller, count in zip((None, *LISTING_SIZES), LISTING_SIZES):
        name = f"warm listing of {count:,} entries"
        yield pairs.figure(name, "ms", f"list {count}", f"lookups_list_{count}", "Linux", 1e-6)
        if smaller:
            # Linear growth is four times for each fourfold step.
            yield pairs.within(name, "ms", f"list {count}", f"list {smaller}", f"{smaller:,} entries", 1e-6,
                               at_most=4.5)


def large_directories(lab):
    # Of one size, so that reading the image costs each count the same; that cost, measured on a volume of one file,
    # is taken off each host figure, so that the ratios are those of the directories alone.
    disks = {(kind, count): large_directory_disk(lab, kind, count) for kind in KINDS for count in (1, *COUNTS)}
    # Each figure the best of as many runs as fill a few seconds: a difference of two short timings is otherwise
    # decided by the machine's noise.
    listing = {key: best_seconds([BUILD / "host/probe", "fs", disk.path, "list"], runs=5, at_least_s=HOST_SECONDS)
               for key, disk in disks.items()}
    host = {(kind, count): listing[kind, count] - listing[kind, 1] for kind in KINDS for count in COUNTS}

    booted = {}
    for count in COUNTS:
        devices = [word for number, kind in enumerate(KINDS, 1)
                   for word in qemu.attach(disks[kind, count], name=f"large{number}")]
        shell = boot_shell(lab, lab.disk("console"), *devices, **REFERENCE)
        for number, kind in enumerate(KINDS, 1):
            start = time.perf_counter()
            shell.start(f"ls /media/sata{number}/dizin")
            listed = shell.machine.read_until(PROMPT, timeout=900)
            booted[kind, count] = time.perf_counter() - start
            assert listed.count("şarkı.mp3") == count, f"{kind}: see {shell.machine.folder}"
        shell.machine.pull_the_plug()

    for where, seconds in (("host, every file opened, less reading the image", host), ("booted, ls", booted)):
        for kind in KINDS:
            for smaller, count in zip((None, *COUNTS), COUNTS):
                name = f"{kind} directory of {count:,} files, {where}"
                if smaller:
                    yield Figure(name, seconds[kind, count], "s", seconds[kind, smaller], f"{smaller:,} files",
                                 at_most=4.5)
                else:
                    yield Figure(name, seconds[kind, count], "s")
