"""Further disks for a machine, each with one file system on the whole of it."""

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
