"""Seeds of the exFAT fuzzer. It is laid out by hand, because no formatter makes a volume this small."""

import struct

SECTOR = 512
END = 0xFFFFFFFF
DIRECTORY, ARCHIVE = 0x10, 0x20
IN_FAT, CONTIGUOUS = 1, 3


def table_slot(kind, cluster, length):
    return struct.pack("<B19xIQ", kind, cluster, length)


def entry_set(name, attributes, flags, cluster, size):
    return (struct.pack("<BB2xH26x", 0x85, 2, attributes)
            + struct.pack("<BBxB4xQ4xIQ", 0xC0, flags, len(name), size, cluster, size)
            + struct.pack("<Bx30s", 0xC1, name.encode("utf-16-le")))


def seeds(folder):
    clusters = 40
    boot = struct.pack("<3x8s69xI4xIII8xBB400x2s", b"EXFAT   ", 1, 2, clusters, 4, 9, 0, b"\x55\xaa")
    fat = struct.pack("<9I", END, END, END, END, END, 0, 8, 0, END)
    bitmap = b"\x7f"
    upcase = struct.pack("<28H", 0xFFFF, ord("a"), *range(ord("A"), ord("Z") + 1))
    root = (table_slot(0x81, 2, clusters // 8) + table_slot(0x82, 3, len(upcase))
            + entry_set("folder", DIRECTORY, CONTIGUOUS, 5, SECTOR) + entry_set("şarkı.txt", ARCHIVE, IN_FAT, 6, 900))
    inner = entry_set("note", ARCHIVE, CONTIGUOUS, 7, 10)

    sectors = b"".join(part.ljust(SECTOR, b"\0") for part in (boot, fat, bitmap, upcase, root, inner))
    (folder / "small").write_bytes(sectors.ljust((2 + clusters) * SECTOR, b"\0"))
