"""Directories of 8,000, 32,000 and 128,000 files on ext2 and exFAT, and of 1,365, 5,461 and 21,844 on FAT32, whose
folders hold at most 65,536 slots (three for each of these names): on the host every file opened by its path
(`probe fs IMAGE list-time`), and under emulation the shell's `ls` of the directory. Then, side by side with Linux on
fresh ext2, FAT32 and exFAT volumes made alike, a program's stat by path round robin across 80, 1,000 and 6,000
folders and along paths 32 names deep, also after a 1-byte write elsewhere on the volume before each stat and beside a
second process that reads the 6,000 folders; on ext2 its stat by path and its warm listing as one folder grows to
128,000 files; and on each, names made one after the other in one folder: 800,000 on ext2 and exFAT, 64,000 on FAT32,
whose folder holds no more.

Were a lookup to read its directory from the start, each fourfold step would cost sixteen times the time; the target
allows four and a half, where linear growth costs four. Were each new name to cost a search of the folder, the second
half of the names would cost three times the first; the target allows twice the cost per name of half as many.
"""

import functools
import re
import statistics
import subprocess
import time

from bench import REFERENCE, Figure, alternate, linux, paired, side_by_side
from tests.harness import BUILD
from tests.harness.media import large_directory_disk
from tests.harness.scenarios import scenario_disk
from tests.harness.shell import PROMPT, boot_shell
from tools import qemu
from tools.disk import MIB
from tools.volumes import run

KINDS = ("ext2", "fat32", "exfat")
LARGE = (8_000, 32_000, 128_000)
COUNTS = {"ext2": LARGE, "fat32": (1_365, 5_461, 21_844), "exfat": LARGE}


STAT_SIZES = (100, 1_000, 10_000, 128_000)
ROUND_ROBIN_FOLDERS = (80, 1_000, 6_000)
LISTING_SIZES = (2_000, 8_000, 32_000, 128_000)
# How many names each kind's folder is made to hold, as the peer's are.
NAMES = {"ext2": 800_000, "fat32": 64_000, "exfat": 800_000}
DEPTH_ROWS = (("repeated", "depth_repeated"), ("alternated", "depth_alternated"),
              ("after a write", "depth_after_write"), ("beside a reader", "depth_beside_reader"))


def measure(lab):
    yield from lookups(lab)
    yield from large_directories(lab)


def lookup_volumes(lab):
    """The volumes of the lookup rows, as the peer makes its own: sizes that the peer tells its disks apart by, and
    on ext2 an inode for every file that the rows make."""
    ext2 = lab.blank_disk(512 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-m", 0, "-I", 128, "-N", 1_048_576, ext2.path)
    fat32 = lab.blank_disk(300 * MIB)
    run("mkfs.vfat", "-F", 32, fat32.path)
    exfat = lab.blank_disk(400 * MIB)
    run("mkfs.exfat", exfat.path)
    return {"ext2": ext2, "fat32": fat32, "exfat": exfat}


def lookups(lab):
    """As a program sees it: the folders are made by the system under test, one entry after the other."""
    def kovra():
        volumes = lookup_volumes(lab)
        scenarios = []
        for number, kind in enumerate(KINDS, 1):
            folder = f"/media/sata{number}"
            scenarios.append(f"run:0:/bin/disk_work:walks:{folder}:{kind}")
            if kind == "ext2":
                scenarios.append(f"run:0:/bin/disk_work:grown:{folder}")
            scenarios.append(f"run:0:/bin/disk_work:names:{folder}:{kind}:{NAMES[kind]}")
        disk = scenario_disk(lab, *scenarios, guests=["disk_work"])
        devices = [word for number, kind in enumerate(KINDS, 1)
                   for word in qemu.attach(volumes[kind], name=f"lookups{number}")]
        machine = lab.boot(disk, *devices, **REFERENCE)
        machine.wait_for("scenarios done", timeout=3600)
        machine.pull_the_plug()
        assert ": FAIL" not in machine.serial, f"see {machine.folder}"
        return {what: int(nanoseconds) for what, nanoseconds in re.findall(r"lookups: (.+): (\d+) ns", machine.serial)}

    def peer():
        figures = linux("lookups")
        assert "lookups_failed" not in figures, "a call that the peer timed failed"
        return figures

    pairs = side_by_side(kovra, peer)
    for kind in KINDS:
        for folders in ROUND_ROBIN_FOLDERS:
            yield pairs.figure(f"{kind}: stat by path round robin across {folders:,} folders", "us",
                               f"{kind} round robin {folders}", f"lookups_{kind}_rr_{folders}", "Linux", 1e-3,
                               at_most=2.0 if folders > 1_000 else 1.5)
        for how, theirs in DEPTH_ROWS:
            yield pairs.figure(f"{kind}: stat of a path 32 names deep, {how}", "us", f"{kind} depth 32 {how}",
                               f"lookups_{kind}_{theirs}", "Linux", 1e-3, at_most=1.5)
    for count in STAT_SIZES:
        yield pairs.figure(f"ext2: stat of one file by path in a folder of {count:,}", "us", f"stat {count}",
                           f"lookups_stat_{count}", "Linux", 1e-3, at_most=1.5)
    for smaller, count in zip((None, *LISTING_SIZES), LISTING_SIZES):
        name = f"ext2: warm listing of {count:,} entries"
        yield pairs.figure(name, "ms", f"list {count}", f"lookups_list_{count}", "Linux", 1e-6, at_most=1.0)
        if smaller:
            # Linear growth is four times for each fourfold step.
            yield pairs.within(name, "ms", f"list {count}", f"list {smaller}", f"{smaller:,} entries", 1e-6,
                               at_most=4.5)
    yield pairs.figure(f"ext2: {NAMES['ext2']:,} names made in one folder, per name", "us",
                       f"ext2 names {NAMES['ext2']}", f"lookups_ext2_names_{NAMES['ext2']}", "Linux", 1e-3)
    for kind in KINDS:
        count = NAMES[kind]
        yield pairs.within(f"{kind}: {count:,} names made in one folder, per name", "us", f"{kind} names {count}",
                           f"{kind} names {count // 2}", f"{count // 2:,} names", 1e-3, at_most=2.0)


def listing_seconds(disk):
    """The host's listing of a volume alone, timed inside the probe: the shortest of as many fresh mounts as fill a
    second, with starting the program and reading the image left out, so that the machine's noise cannot decide a
    step."""
    timed = subprocess.run([BUILD / "host/probe", "fs", disk.path, "list-time"], stdout=subprocess.PIPE, text=True,
                           check=True)
    return int(timed.stdout) / 1e9


def large_directories(lab):
    disks = {(kind, count): large_directory_disk(lab, kind, count) for kind in KINDS for count in COUNTS[kind]}
    # Every size in each of three rounds, so that each step has a ratio a round and a spread.
    host, host_load = alternate({key: functools.partial(listing_seconds, disk) for key, disk in disks.items()})

    booted = {}
    for step in range(len(LARGE)):
        devices = [word for number, kind in enumerate(KINDS, 1)
                   for word in qemu.attach(disks[kind, COUNTS[kind][step]], name=f"large{number}")]
        shell = boot_shell(lab, lab.disk("console"), *devices, **REFERENCE)
        for number, kind in enumerate(KINDS, 1):
            count = COUNTS[kind][step]
            start = time.perf_counter()
            shell.start(f"ls /media/sata{number}/dizin")
            listed = shell.machine.read_until(PROMPT, timeout=900)
            booted[kind, count] = time.perf_counter() - start
            assert listed.count("şarkı.mp3") == count, f"{kind}: see {shell.machine.folder}"
        shell.machine.pull_the_plug()

    for kind in KINDS:
        for smaller, count in zip((None, *COUNTS[kind]), COUNTS[kind]):
            name = f"{kind} directory of {count:,} files, host, every file opened on a fresh mount"
            if smaller:
                yield paired(name, "s", host[kind, count], host[kind, smaller], f"{smaller:,} files", host_load,
                             at_most=4.5)
            else:
                yield Figure(name, statistics.median(host[kind, count]), "s")
    for kind in KINDS:
        for smaller, count in zip((None, *COUNTS[kind]), COUNTS[kind]):
            name = f"{kind} directory of {count:,} files, booted, ls"
            if smaller:
                yield Figure(name, booted[kind, count], "s", booted[kind, smaller], f"{smaller:,} files", at_most=4.5)
            else:
                yield Figure(name, booted[kind, count], "s")
