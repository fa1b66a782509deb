"""Further disks for a machine, each with one file system on the whole of it."""

from tests.harness.lab import BUILD
from tools.disk import MIB
from tools.volumes import Ext2, Fat32, run


def formatted_disk(lab, kind, size=64 * MIB):
    disk = lab.blank_disk(size)
    if kind == "exfat":
        run("mkfs.exfat", disk.path)
    elif kind == "fat32":
        Fat32(disk.path, 0, size).format(disk.sector_size)
    else:
        Ext2(disk.path, 0, size).format()
    return disk


def large_directory_disk(lab, kind, count, folder="/dizin", size=96 * MIB):
    """A volume with `count` empty files in one folder, put there by the kernel's own drivers on the host."""
    disk = lab.blank_disk(size)
    if kind == "ext2":  # with an inode for each file
        run("mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-m", 0, "-N", count + 1024, disk.path)
    else:
        disk = formatted_disk(lab, kind, size)
    run(BUILD / "host/probe", "fs", disk.path, "fill", folder, count)
    return disk
