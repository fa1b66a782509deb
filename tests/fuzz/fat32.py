"""Seeds of the FAT32 fuzzer. It is laid out by hand, because no formatter makes a volume this small."""

import struct

SECTOR = 512
END = 0x0FFFFFFF
DIRECTORY, ARCHIVE = 0x10, 0x20


def short_slot(name, attributes, cluster, size=0):
    return struct.pack("<11sB14xHI", name.ljust(11), attributes, cluster, size)


def long_slot(text):
    units = (text + "\0").encode("utf-16-le").ljust(26, b"\xff")
    return struct.pack("<B10sB2x12s2x4s", 0x41, units[:10], 0x0F, units[10:22], units[22:])


def seeds(folder):
    total = 40
    boot = struct.pack("<11xHBHB15xII4xI34x8s420x2s", SECTOR, 1, 1, 2, total, 1, 2, b"FAT32   ", b"\x55\xaa")
    fat = struct.pack("<8I", END, END, END, END, 6, END, 7, END)
    root = short_slot(b"FOLDER", DIRECTORY, 3) + long_slot("şarkı.txt") + short_slot(b"ARK~1   TXT", ARCHIVE, 4, 1400)
    inner = short_slot(b".", DIRECTORY, 3) + short_slot(b"..", DIRECTORY, 0) + short_slot(b"NOTE", ARCHIVE, 5, 10)

    sectors = b"".join(part.ljust(SECTOR, b"\0") for part in (boot, fat, fat, root, inner))
    (folder / "small").write_bytes(sectors.ljust(total * SECTOR, b"\0"))
