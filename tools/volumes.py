"""Reads and writes FAT32 and ext2 volumes inside image files, without root, loop devices or mounts."""

import itertools
import os
import re
import stat
import struct
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path, PurePosixPath

# Debian keeps the file-system tools out of an ordinary user's path.
ENVIRONMENT = {**os.environ, "PATH": os.environ["PATH"] + ":/usr/sbin:/sbin", "LC_ALL": "C.UTF-8"}


# In FAT entry 1: clear while a system that has changed the volume has it mounted.
FAT32_CLEAN = 0x08000000


class VolumeError(Exception):
    pass


def run(*command, stdin=b"", accepted=(0,)):
    done = subprocess.run([str(word) for word in command], input=stdin, capture_output=True, env=ENVIRONMENT)
    if done.returncode not in accepted:
        raise VolumeError(f"{command[0]}: {(done.stdout + done.stderr).decode(errors='replace')}")
    return done


@dataclass(frozen=True)
class Entry:
    is_directory: bool
    mode: int = 0
    uid: int = 0
    gid: int = 0


@dataclass(frozen=True)
class Volume:
    image: Path
    offset: int
    size: int

    def entry(self, path):
        """What is at the path, or None."""
        path = PurePosixPath(path)
        if not path.name:
            return Entry(is_directory=True)
        return self.list(path.parent).get(path.name) if self.entry(path.parent) else None


def take_away_in_use_mark(image):
    """Sets the clean bit of FAT entry 1 in every FAT copy of a FAT32 image."""
    with open(image, "r+b") as volume:
        boot = volume.read(512)
        (sector,), (reserved,), copies = struct.unpack_from("<H", boot, 11), struct.unpack_from("<H", boot, 14), boot[16]
        (length,) = struct.unpack_from("<I", boot, 36)
        for copy in range(copies):
            volume.seek((reserved + copy * length) * sector + 4)
            entry = struct.unpack("<I", volume.read(4))[0]
            volume.seek(-4, os.SEEK_CUR)
            volume.write(struct.pack("<I", entry | FAT32_CLEAN))


class Fat32(Volume):
    def format(self, sector_size):
        run("mkfs.fat", "-F", 32, "-n", "EFI", "-S", sector_size, "-s", 1, "-h", self.offset // sector_size,
            "--offset", self.offset // sector_size, self.image, self.size // 1024)

    def list(self, folder):
        lines = self._mtools("mdir", "-a", "-b", f"::{folder}", accepted=(0, 1)).decode().splitlines()
        return {PurePosixPath(line).name: Entry(is_directory=line.endswith("/")) for line in lines}

    def read(self, path):
        return self._mtools("mcopy", f"::{path}", "-")

    def write(self, path, data, mode=None, uid=None):
        self.make_folder(PurePosixPath(path).parent)
        self._mtools("mcopy", "-D", "o", "-", f"::{path}", stdin=data)

    def make_folder(self, path, mode=None, uid=None):
        if not self.entry(path):
            self.make_folder(PurePosixPath(path).parent)
            self._mtools("mmd", f"::{path}")

    def remove(self, path):
        self._mtools("mdel", f"::{path}")

    def check(self, ended=False):
        """Raises VolumeError unless fsck.fat accepts the volume. A system stopped while it ran leaves the mark of a
        volume in use, which its next mount mends; only one that `ended` its mount must have taken the mark away."""
        with tempfile.NamedTemporaryFile() as copy:
            run("dd", f"if={self.image}", f"of={copy.name}", "bs=1M", "conv=sparse", "iflag=skip_bytes,count_bytes",
                f"skip={self.offset}", f"count={self.size}")
            if not ended:
                take_away_in_use_mark(copy.name)
            run("fsck.fat", "-n", copy.name)

    def _mtools(self, tool, *arguments, **options):
        return run(tool, "-i", f"{self.image}@@{self.offset}", *arguments, **options).stdout


class Ext2(Volume):
    def format(self, reserved_percent=0):
        """A system's root keeps blocks for root, as mke2fs does by default; other volumes need none."""
        run("mke2fs", "-q", "-F", "-t", "ext2", "-b", 4096, "-m", reserved_percent, "-O", "^ext_attr", "-L", "KOVRA",
            "-E", f"offset={self.offset},root_owner=0:0,nodiscard", self.image, self.size // 4096)

    def list(self, folder):
        # A name is bytes, as another system wrote it; one that is no UTF-8 comes back as the host's own paths carry it.
        listing = os.fsdecode(self._debugfs(f"ls -p {quoted(folder)}"))
        entries = {}
        for mode, uid, gid, name in re.findall(r"^/[1-9]\d*/(\d+)/(\d+)/(\d+)/(.*)/\d*/$", listing, re.M):
            if name not in (".", ".."):
                entries[name] = Entry(stat.S_ISDIR(int(mode, 8)), stat.S_IMODE(int(mode, 8)), int(uid), int(gid))
        return entries

    def read(self, path):
        with tempfile.NamedTemporaryFile() as copy:
            self._debugfs(f"dump {quoted(path)} {copy.name}")
            return copy.read()

    def write(self, path, data, mode=0o644, uid=0):
        path = PurePosixPath(path)
        self.make_folder(path.parent, uid=uid)
        if path.name in self.list(path.parent):
            self.remove(path)
        with tempfile.NamedTemporaryFile() as source:
            Path(source.name).write_bytes(data)
            self._create(path, f"write {source.name}", stat.S_IFREG | mode, uid)

    def make_folder(self, path, mode=0o755, uid=0):
        path = PurePosixPath(path)
        if not self.entry(path):
            self.make_folder(path.parent, uid=uid)
            self._create(path, "mkdir", stat.S_IFDIR | mode, uid)

    def remove(self, path):
        self._debugfs(f"rm {quoted(path)}", writable=True)

    def fill(self, path, uid=0, leave=0):
        """Files of `uid` that take every free block but `leave`, as a user who filled the volume would leave it."""
        for number in itertools.count():
            if (free := self._header_number("Free blocks")) <= leave:
                return
            wanted = free - leave
            # A large file's pointer blocks take about one in a thousand of its own.
            blocks = wanted - wanted // 1000 - 3 if wanted > 12 else 1
            part = PurePosixPath(f"{path}.{number}")
            self.write(part, b"", 0o644, uid)
            self._debugfs(f"cd {quoted(part.parent)}", f"fallocate {quoted(part.name)} 0 {blocks - 1}",
                          f"sif {quoted(part.name)} size {blocks * 4096}", writable=True)

    def reserved_blocks(self):
        return self._header_number("Reserved block count")

    def block_count(self):
        return self._header_number("Block count")

    def inode_count(self):
        return self._header_number("Inode count")

    def _header_number(self, field):
        header = run("dumpe2fs", "-h", self._device()).stdout.decode()
        return int(re.search(rf"^{field}:\s+(\d+)", header, re.M)[1])


    def check(self):
        # e2fsck ends with 0 after some complaints too, such as wrong summary counts.
        report = run("e2fsck", "-f", "-n", self._device()).stdout.decode()
        if "? no" in report:
            raise VolumeError(f"e2fsck: {report}")

    def repair(self):
        run("e2fsck", "-f", "-y", self._device(), accepted=(0, 1))

    def _create(self, path, command, mode, uid):
        name = quoted(f"./{path.name}")
        self._debugfs(f"cd {quoted(path.parent)}", f"{command} {quoted(path.name)}", f"sif {name} mode 0{mode:o}",
                      f"sif {name} uid {uid}", f"sif {name} gid {uid}", writable=True)

    def _device(self):
        return f"{self.image}?offset={self.offset}"

    def _debugfs(self, *commands, writable=False):
        options = ["-w"] if writable else []
        done = run("debugfs", *options, "-f", "-", self._device(), stdin=os.fsencode("\n".join(commands)) + b"\n")
        # Its status is always 0; anything after the version banner is a complaint.
        if complaints := done.stderr.decode(errors="replace").splitlines()[1:]:
            raise VolumeError(f"debugfs: {' '.join(complaints)}")
        return done.stdout


def quoted(path):
    # debugfs, which writes ext2 here, reads a command a line and takes no line end within one, quoted or not.
    if "\n" in str(path) or "\r" in str(path):
        raise VolumeError("the name holds a line break, which debugfs (the tool that writes the disk) cannot take")
    return '"' + str(path).replace('"', '""') + '"'
