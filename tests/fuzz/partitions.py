"""Seeds of the partition-table fuzzer: a GPT for each block size, and an MBR."""

import struct

from tools.disk import EFI_TYPE, ROOT_TYPE, Disk, write_gpt


def seeds(folder):
    for block in (512, 4096):
        disk = Disk.blank(folder / f"gpt-{block}", 64 * 1024)
        write_gpt(disk.path, block, [(EFI_TYPE, "EFI", 24 * 1024, 8192), (ROOT_TYPE, "root", 32 * 1024, 8192)])

    entries = struct.pack("<4xB3xII4xB3xII32x", 0x0C, 1, 2, 0x83, 3, 5)
    (folder / "mbr").write_bytes((bytes(446) + entries + b"\x55\xaa").ljust(4096, b"\0"))
