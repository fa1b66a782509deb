"""A Kovra disk in an image file: a GPT with an EFI partition and the root, laid out as the installer does it."""

import os
import struct
import uuid
import zlib
from pathlib import Path, PurePosixPath

from tools.volumes import Ext2, Fat32

MIB = 1 << 20
EFI_TYPE = uuid.UUID("C12A7328-F81F-11D2-BA4B-00A0C93EC93B")
ROOT_TYPE = uuid.UUID("4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709")
SETTINGS = "/boot/boot/kovra.cfg"

GPT_HEADER = struct.Struct("<8sIIIIQQQQ16sQIII")
GPT_ENTRY = struct.Struct("<16s16sQQQ72s")
GPT_ENTRIES = 128


def write_gpt(path, sector_size, partitions):
    """Partitions are (type, name, offset, size), in bytes."""
    last = path.stat().st_size // sector_size - 1
    table = b"".join(
        GPT_ENTRY.pack(kind.bytes_le, uuid.uuid4().bytes_le, offset // sector_size, (offset + size) // sector_size - 1,
                       0, name.encode("utf-16-le"))
        for kind, name, offset, size in partitions
    ).ljust(GPT_ENTRIES * GPT_ENTRY.size, b"\0")
    table_sectors = len(table) // sector_size
    disk_guid = uuid.uuid4().bytes_le

    def header(own, other, table_sector, checksum=0):
        fields = GPT_HEADER.pack(b"EFI PART", 0x10000, GPT_HEADER.size, checksum, 0, own, other, 2 + table_sectors,
                                 last - 1 - table_sectors, disk_guid, table_sector, GPT_ENTRIES, GPT_ENTRY.size,
                                 zlib.crc32(table))
        return fields if checksum else header(own, other, table_sector, zlib.crc32(fields))

    protective = struct.pack("<446x8sII48x2s", b"\0\0\2\0\xee\xff\xff\xff", 1, min(last, 0xFFFFFFFF), b"\x55\xaa")
    backup = last - table_sectors
    sectors = {0: protective, 1: header(1, last, 2), 2: table, backup: table, last: header(last, 1, backup)}
    with open(path, "r+b") as image:
        for sector, data in sectors.items():
            os.pwrite(image.fileno(), data, sector * sector_size)


class Disk:
    """Paths are those of the running system: what lies below /boot is on the EFI partition."""

    def __init__(self, path, sector_size=512):
        self.path = Path(path)
        self.sector_size = sector_size

    @classmethod
    def blank(cls, path, size, sector_size=512):
        with open(path, "wb") as image:
            image.truncate(size)
        return cls(path, sector_size)

    @classmethod
    def create(cls, path, tree, size, sector_size=512):
        """A bootable disk that holds the files below `tree`, all owned by root."""
        disk = cls.blank(path, size, sector_size)
        efi_size = 64 * MIB if sector_size == 512 else 300 * MIB
        root_start = MIB + efi_size
        write_gpt(disk.path, sector_size,
                  [(EFI_TYPE, "EFI", MIB, efi_size), (ROOT_TYPE, "KOVRA", root_start, size - root_start - MIB)])
        disk.efi.format(sector_size)
        disk.root.format(reserved_percent=5)  # so that a user who fills it leaves room for the system's records

        for source in sorted(tree.rglob("*")):
            target, mode = f"/{source.relative_to(tree)}", source.stat().st_mode & 0o7777
            if source.is_dir():
                disk.make_folder(target, mode)
            else:
                disk.write(target, source.read_bytes(), mode)
        return disk

    @property
    def efi(self):
        return Fat32(self.path, *self._partition(0)[1:])

    @property
    def root(self):
        return Ext2(self.path, *self._partition(1)[1:])

    @property
    def root_guid(self):
        return self._partition(1)[0]

    def read(self, path):
        volume, path = self._locate(path)
        return volume.read(path)

    def write(self, path, data, mode=0o644, uid=0):
        """Creates or replaces a file, and the folders above it that are missing."""
        volume, path = self._locate(path)
        volume.write(path, data.encode() if isinstance(data, str) else data, mode, uid)

    def make_folder(self, path, mode=0o755, uid=0):
        volume, path = self._locate(path)
        volume.make_folder(path, mode, uid)

    def remove(self, path):
        volume, path = self._locate(path)
        volume.remove(path)

    def entry(self, path):
        """Kind, mode and owner of what is at the path, or None."""
        volume, path = self._locate(path)
        return volume.entry(path)

    def list(self, folder):
        """A folder's entries by name."""
        volume, path = self._locate(str(folder).rstrip("/") + "/")
        return volume.list(path)

    def configure(self, **settings):
        """Changes keys of the boot loader's settings: `configure(cmdline="console", timeout=0)`."""
        kept = [line for line in self.read(SETTINGS).decode().splitlines() if line.split("=")[0] not in settings]
        self.write(SETTINGS, "\n".join([*kept, *(f"{key}={value}" for key, value in settings.items()), ""]))

    def check(self, ended=False):
        """Raises VolumeError unless fsck.fat and e2fsck accept both volumes; see `Fat32.check` for `ended`."""
        self.efi.check(ended)
        self.root.check()

    def _locate(self, path):
        if str(path).startswith("/boot/"):
            return self.efi, PurePosixPath(str(path).removeprefix("/boot"))
        return self.root, PurePosixPath(path)

    def _partition(self, index):
        with open(self.path, "rb") as image:
            image.seek(2 * self.sector_size + index * GPT_ENTRY.size)
            _, guid, first, last, _, _ = GPT_ENTRY.unpack(image.read(GPT_ENTRY.size))
        return uuid.UUID(bytes_le=guid), first * self.sector_size, (last - first + 1) * self.sector_size
