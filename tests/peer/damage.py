"""Random damage to the metadata of volumes that the host's tools made (ext2, FAT32 and exFAT), repaired by
`probe fs IMAGE repair`, judged by the host's own checker and then listed and read whole by `probe fs IMAGE list`.
Shared by the peer test (a few dozen volumes of each kind) and the benchmarks (a thousand)."""

import os
import random
import re
import struct
import subprocess
import tempfile
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

from tests.harness import BUILD
from tools.volumes import ENVIRONMENT, Fat32 as Fat32Volume, run

# The sanitized build: a crafted volume must not lead the drivers into undefined behaviour, and nothing may leak.
PROBE = BUILD / "check/probe"
PROBE_ENVIRONMENT = {**ENVIRONMENT, "ASAN_OPTIONS": "exitcode=86", "UBSAN_OPTIONS": "exitcode=86:print_stacktrace=1"}
SANITIZER_FINDING = re.compile(rb"ERROR: (Address|Leak)Sanitizer|runtime error:")
REPAIR_SECONDS = 60
KEPT = 20  # damaged volumes kept for a look, of each kind


@dataclass(frozen=True)
class Field:
    """One field of an on-disk structure: a readable name, its byte offset in the image and its width (1, 2, 4 or
    8 bytes, little-endian)."""

    name: str
    offset: int
    width: int


def debugfs(image, commands):
    """What one debugfs session prints for the commands, out and err; names come back as they are stored, bytes that
    are not UTF-8 included."""
    done = run("debugfs", "-f", "-", image, stdin="".join(commands).encode(errors="surrogateescape"),
               accepted=range(256))
    return done.stdout.decode(errors="surrogateescape"), done.stderr.decode(errors="replace")


def listed(listing):
    """(path, inode, mode, size) of every entry but "." and ".." in debugfs's `ls -p` output."""
    for part in listing.split("debugfs: ls -p ")[1:]:
        lines = part.splitlines()
        folder = lines[0].strip('"')
        for line in lines[1:]:
            fields = line.split("/")
            if len(fields) < 8:
                continue
            name = "/".join(fields[5:-2])
            if name and name not in (".", ".."):
                yield folder.rstrip("/") + "/" + name, int(fields[1]), int(fields[2], 8), fields[-2]


def entries(image):
    """The path and kind (the mode's type bits) of every entry of an ext2 volume that a walk from the root
    reaches."""
    found, pending, seen = set(), ["/"], set()
    while pending:
        listing, _ = debugfs(image, [f'ls -p "{folder}"\n' for folder in pending])
        pending = []
        for path, number, mode, _ in listed(listing):
            found.add((path, mode & 0o170000))
            if mode & 0o170000 == 0o040000 and number not in seen:
                seen.add(number)
                pending.append(path)
    return found


def dumped(image, paths):
    """The contents of the files at `paths` that debugfs can dump, in one session."""
    found = {}
    with tempfile.TemporaryDirectory(dir=os.path.dirname(image)) as scratch:
        if paths:
            debugfs(image, [f'dump "{path}" {scratch}/{number}\n' for number, path in enumerate(paths)])
        for number, path in enumerate(paths):
            if (file := Path(scratch) / str(number)).exists():
                found[path] = file.read_bytes()
    return found


class Ext2:
    name = "ext2"
    # Two block sizes and both inode record sizes, with every kind of inode and pointers at every level; revision 0,
    # copies of the superblock in every group, entries without a type byte, and a journal. Each directory of many
    # entries gets a hashed index afterwards, and a file a block of attributes.
    LAYOUTS = {
        "1k": ["-b", "1024", "-g", "1024", "-N", "96", "-I", "256"],
        "4k": ["-b", "4096", "-g", "256", "-N", "128", "-I", "128", "-O", "^resize_inode"],
        "revision-0": ["-r", "0", "-b", "1024", "-g", "1024", "-N", "96"],
        "plain": ["-b", "1024", "-g", "1024", "-N", "96", "-I", "128", "-O", "^sparse_super,^filetype,^resize_inode"],
        "journal": ["-j", "-b", "1024", "-g", "2048", "-N", "96", "-J", "size=1"],
    }
    SIZE = 4 << 20
    COMMANDS = """
mkdir a
mkdir a/b
mkdir a/b/c
mkdir many
write {small} a/small
write {small} a/b/c/deep
write {dense} dense
write {sparse} sparse
symlink a/short small
symlink a/long {long_target}
mknod pipe p
mknod device c 1 3
ln dense a/second
sif dense links_count 2
{many}
"""

    @classmethod
    def make_volumes(cls, folder):
        """One sound volume of each layout."""
        contents = {
            "small": b"small\n",
            "dense": bytes(range(256)) * 300,  # through the single indirect block
            "sparse": b"s" * 5000 + bytes(600_000) + b"end",  # a hole and the double indirect block
        }
        for name, data in contents.items():
            (folder / name).write_bytes(data)
        many = "\n".join(f"write {folder / 'small'} many/entry-with-a-long-name-{number}" for number in range(60))
        commands = cls.COMMANDS.format(**{name: folder / name for name in contents}, long_target="t" * 100, many=many)

        volumes = {}
        for layout, options in cls.LAYOUTS.items():
            image = folder / f"{layout}.img"
            image.write_bytes(bytes(cls.SIZE))
            run("mke2fs", "-qF", "-t", "ext2", *options, image)
            run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
            if layout != "revision-0":
                attributes = f"ea_set a/small user.note {'v' * 300}\nea_set dense user.note {'w' * 300}\n"
                run("debugfs", "-w", "-f", "-", image, stdin=attributes.encode())
                run("e2fsck", "-fyD", image, accepted=(0, 1))
            volumes[layout] = image

        # Made and filled by the system itself.
        image = folder / "kovra.img"
        image.write_bytes(bytes(cls.SIZE))
        run(BUILD / "host/probe", "format", "ext2", image, 512)
        for path in ("/a", "/a/b", "/a/b/c", "/many"):
            run(BUILD / "host/probe", "fs", image, "fill", path, 0)
        for path, data in (("/a/small", "small"), ("/a/b/c/deep", "small"), ("/dense", "dense"), ("/sparse", "sparse")):
            run(BUILD / "host/probe", "fs", image, "put", path, stdin=contents[data])
        run(BUILD / "host/probe", "fs", image, "fill", "/many", 60)
        volumes["kovra"] = image
        # With records of 256 bytes the access lists sit inside the inodes; with 128, in attribute blocks.
        for layout, inode_size in (("features", 256), ("features-128", 128)):
            volumes[layout] = cls.feature_volume(folder, layout, inode_size)
        return volumes

    # Access lists as setfacl hands them to the kernel: a version word, then (tag, permissions, id) for the owner,
    # a named user, the group, the mask and everyone else. debugfs stores them in the volume's own shorter form.
    ACCESS_LIST = struct.pack("<I", 2) + b"".join(
        struct.pack("<HHI", tag, permissions, id) for tag, permissions, id in
        ((0x01, 6, 0xFFFFFFFF), (0x02, 6, 1000), (0x04, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF), (0x20, 4, 0xFFFFFFFF)))
    FEATURES = """
mkdir acl
mkdir acl/inherits
write {small} acl/file
write {small} shared-1
write {small} shared-2
write {sparse} sparse
write {huge} huge
cd acl
mknod pipe p
sif pipe mode 010640
mknod terminal c 4 1
sif terminal mode 020620
mknod disk b 8 0
sif disk mode 060660
cd /
mknod socket p
sif socket mode 0140755
symlink fast acl/file
symlink slow /{long_target}
ln acl/file hard-link
sif acl/file links_count 2
ea_set acl/file user.inside inline
ea_set -f {acl} acl/file system.posix_acl_access
ea_set -f {acl} acl system.posix_acl_access
ea_set -f {acl} acl system.posix_acl_default
ea_set acl user.large {shared}
ea_set -f {acl} acl/pipe system.posix_acl_access
ea_set -f {acl} acl/terminal system.posix_acl_access
ea_set -f {acl} acl/disk system.posix_acl_access
ea_set shared-1 user.shared {shared}
ea_set shared-2 user.shared {shared}
mkdir hashed
{many}
"""

    @classmethod
    def feature_volume(cls, folder, layout, inode_size):
        """A sound volume with every feature the driver accepts: attributes inside the inodes where they have room,
        access lists on a file, a folder (with a default list), a FIFO and device nodes, one attribute block that two
        files share, a socket, fast and slow symbolic links, a hard link, a sparse file, one of more than 4 GiB and a
        folder that e2fsck indexes by hash."""
        (folder / "access-list").write_bytes(cls.ACCESS_LIST)
        huge = folder / "huge"
        with open(huge, "wb") as opened:  # holes but for its last bytes, past 4 GiB
            opened.seek((4 << 30) + 1000)
            opened.write(b"beyond four GiB\n")
        many = "\n".join(f"write {folder / 'small'} hashed/a-long-name-of-an-indexed-entry-{n}" for n in range(80))
        commands = cls.FEATURES.format(small=folder / "small", sparse=folder / "sparse", huge=huge,
                                       acl=folder / "access-list", long_target="t" * 100, shared="s" * 300, many=many)
        image = folder / f"{layout}.img"
        image.write_bytes(bytes(cls.SIZE))
        run("mke2fs", "-qF", "-t", "ext2", "-b", "1024", "-g", "2048", "-N", "256", "-I", inode_size, image)
        run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
        # The second file takes the first one's attribute block, as the kernel does for equal attributes.
        first, second = (int(re.search(r"File ACL: (\d+)", debugfs(image, [f"stat {name}\n"])[0])[1])
                         for name in ("shared-1", "shared-2"))
        run("debugfs", "-w", "-f", "-", image, stdin=f"sif shared-2 file_acl {first}\nfreeb {second}\n".encode())
        with open(image, "r+b") as opened:
            os.pwrite(opened.fileno(), struct.pack("<I", 2), first * 1024 + 4)
        # The socket's entry gets its type byte, and the folder of many its index.
        run("e2fsck", "-fyD", image, accepted=(0, 1))
        return image

    @staticmethod
    def metadata(data):
        """The descriptor table, bitmaps, inode tables, directory blocks and indirect blocks of a sound volume."""
        superblock = data[1024:2048]
        inodes_count, blocks_count = struct.unpack_from("<II", superblock, 0)
        first_data_block, log_block_size = struct.unpack_from("<II", superblock, 20)
        blocks_per_group, _, inodes_per_group = struct.unpack_from("<III", superblock, 32)
        inode_size = struct.unpack_from("<H", superblock, 88)[0]
        block_size = 1024 << log_block_size
        groups = -(-(blocks_count - first_data_block) // blocks_per_group)
        table_blocks = -(-inodes_per_group * inode_size // block_size)

        def block(number):
            return data[number * block_size:(number + 1) * block_size]

        descriptors = b"".join(block(first_data_block + 1 + i) for i in range(-(-groups * 32 // block_size)))
        found = {first_data_block + 1 + i for i in range(-(-groups * 32 // block_size))}
        tables = []
        for group in range(groups):
            block_bitmap, inode_bitmap, inode_table = struct.unpack_from("<III", descriptors, group * 32)
            found |= {block_bitmap, inode_bitmap}
            tables.append(inode_table)
            # The start of each table, where the inodes in use are, and a little of the unused rest.
            found |= set(range(inode_table, inode_table + min(table_blocks, 4)))

        def walk(pointer, levels, with_data):
            if pointer == 0 or pointer >= blocks_count or (levels == 0 and not with_data):
                return
            found.add(pointer)
            if levels > 0:
                for child in struct.unpack_from(f"<{block_size // 4}I", block(pointer)):
                    walk(child, levels - 1, with_data)

        for number in range(1, inodes_count + 1):
            group, index = divmod(number - 1, inodes_per_group)
            position = tables[group] * block_size + index * inode_size
            record = data[position:position + inode_size]
            mode, links = struct.unpack_from("<H", record, 0)[0], struct.unpack_from("<H", record, 26)[0]
            if links == 0 or mode & 0xF000 not in (0x4000, 0x8000):
                continue
            pointers = struct.unpack_from("<15I", record, 40)
            for slot, pointer in enumerate(pointers):
                walk(pointer, max(slot - 11, 0), mode & 0xF000 == 0x4000)
        return [(number * block_size, block_size) for number in sorted(found)]

    SUPERBLOCK = [  # (offset, width, name) of every field that a volume of these layouts uses
        (0, 4, "s_inodes_count"), (4, 4, "s_blocks_count"), (8, 4, "s_r_blocks_count"), (12, 4, "s_free_blocks_count"),
        (16, 4, "s_free_inodes_count"), (20, 4, "s_first_data_block"), (24, 4, "s_log_block_size"),
        (28, 4, "s_log_frag_size"), (32, 4, "s_blocks_per_group"), (36, 4, "s_frags_per_group"),
        (40, 4, "s_inodes_per_group"), (44, 4, "s_mtime"), (48, 4, "s_wtime"), (52, 2, "s_mnt_count"),
        (54, 2, "s_max_mnt_count"), (56, 2, "s_magic"), (58, 2, "s_state"), (60, 2, "s_errors"),
        (62, 2, "s_minor_rev_level"), (64, 4, "s_lastcheck"), (68, 4, "s_checkinterval"), (72, 4, "s_creator_os"),
        (76, 4, "s_rev_level"), (80, 2, "s_def_resuid"), (82, 2, "s_def_resgid"), (84, 4, "s_first_ino"),
        (88, 2, "s_inode_size"), (90, 2, "s_block_group_nr"), (92, 4, "s_feature_compat"),
        (96, 4, "s_feature_incompat"), (100, 4, "s_feature_ro_compat"), (104, 4, "s_uuid"), (120, 4, "s_volume_name"),
        (204, 1, "s_prealloc_dir_blocks"), (206, 2, "s_reserved_gdt_blocks"), (224, 4, "s_journal_inum"),
        (232, 4, "s_last_orphan"), (236, 4, "s_hash_seed"), (252, 1, "s_def_hash_version"),
        (254, 2, "s_desc_size"), (256, 4, "s_default_mount_opts"), (260, 4, "s_first_meta_bg"),
        (264, 4, "s_mkfs_time"), (268, 4, "s_jnl_blocks[0]"), (332, 4, "s_jnl_blocks[16]"),
        (348, 2, "s_min_extra_isize"), (350, 2, "s_want_extra_isize"), (352, 4, "s_flags"),
    ]
    DESCRIPTOR = [(0, 4, "bg_block_bitmap"), (4, 4, "bg_inode_bitmap"), (8, 4, "bg_inode_table"),
                  (12, 2, "bg_free_blocks_count"), (14, 2, "bg_free_inodes_count"), (16, 2, "bg_used_dirs_count"),
                  (18, 2, "bg_flags")]
    INODE = [(0, 2, "i_mode"), (2, 2, "i_uid"), (4, 4, "i_size"), (8, 4, "i_atime"), (12, 4, "i_ctime"),
             (16, 4, "i_mtime"), (20, 4, "i_dtime"), (24, 2, "i_gid"), (26, 2, "i_links_count"), (28, 4, "i_blocks"),
             (32, 4, "i_flags"), *[(40 + 4 * n, 4, f"i_block[{n}]") for n in range(15)], (100, 4, "i_generation"),
             (104, 4, "i_file_acl"), (108, 4, "i_size_high"), (112, 4, "i_faddr"), (116, 2, "i_blocks_high"),
             (118, 2, "i_file_acl_high"), (120, 2, "i_uid_high"), (122, 2, "i_gid_high"), (128, 2, "i_extra_isize")]
    ATTRIBUTE_HEADER = [(0, 4, "h_magic"), (4, 4, "h_refcount"), (8, 4, "h_blocks"), (12, 4, "h_hash")]
    ATTRIBUTE_ENTRY = [(0, 1, "e_name_len"), (1, 1, "e_name_index"), (2, 2, "e_value_offs"), (4, 4, "e_value_inum"),
                       (8, 4, "e_value_size"), (12, 4, "e_hash")]
    INDEX_ROOT = [(24, 4, "reserved_zero"), (28, 1, "hash_version"), (29, 1, "info_length"),
                  (30, 1, "indirect_levels"), (31, 1, "unused_flags"), (32, 2, "limit"), (34, 2, "count"),
                  (36, 4, "block")]

    @classmethod
    def fields(cls, data):
        """Every field of the superblock, the descriptors, the inodes in use, their directory records, attribute
        blocks, hashed indexes and the first entries of their indirect blocks."""
        superblock = data[1024:2048]
        inodes_count, blocks_count = struct.unpack_from("<II", superblock, 0)
        first_data_block, log_block_size = struct.unpack_from("<II", superblock, 20)
        blocks_per_group, _, inodes_per_group = struct.unpack_from("<III", superblock, 32)
        revision = struct.unpack_from("<I", superblock, 76)[0]
        inode_size = struct.unpack_from("<H", superblock, 88)[0] if revision else 128
        block_size = 1024 << log_block_size
        groups = -(-(blocks_count - first_data_block) // blocks_per_group)
        found = [Field(f"superblock.{name}", 1024 + offset, width) for offset, width, name in cls.SUPERBLOCK]
        found += [Field(f"backup superblock.{name}", (first_data_block + blocks_per_group) * block_size + offset,
                        width) for offset, width, name in cls.SUPERBLOCK[:11]] if groups > 1 else []

        table = (first_data_block + 1) * block_size
        tables = []
        for group in range(groups):
            found += [Field(f"group {group}.{name}", table + group * 32 + offset, width)
                      for offset, width, name in cls.DESCRIPTOR]
            tables.append(struct.unpack_from("<I", data, table + group * 32 + 8)[0])

        def block(number):
            return data[number * block_size:(number + 1) * block_size]

        attributes = set()
        for number in range(1, inodes_count + 1):
            group, index = divmod(number - 1, inodes_per_group)
            position = tables[group] * block_size + index * inode_size
            record = data[position:position + inode_size]
            mode, links = struct.unpack_from("<H", record, 0)[0], struct.unpack_from("<H", record, 26)[0]
            if mode == 0 and number > 11:
                continue
            found += [Field(f"inode {number}.{name}", position + offset, width)
                      for offset, width, name in cls.INODE if offset + width <= inode_size]
            pointers = struct.unpack_from("<15I", record, 40)
            acl = struct.unpack_from("<I", record, 104)[0]
            if 0 < acl < blocks_count:
                attributes.add(acl)
            kind = mode & 0xF000
            if kind == 0xA000 and struct.unpack_from("<I", record, 28)[0] == 0 or not links:
                continue
            for slot in (12, 13, 14):
                if 0 < pointers[slot] < blocks_count:
                    found += [Field(f"inode {number} block[{slot}] entry {entry}", pointers[slot] * block_size + 4 * entry,
                                    4) for entry in range(2)]
            if kind != 0x4000:
                continue
            size = struct.unpack_from("<I", record, 4)[0]
            indexed = struct.unpack_from("<I", record, 32)[0] & 0x1000
            for index in range(min(12, -(-size // block_size))):
                start = pointers[index] * block_size
                if not 0 < pointers[index] < blocks_count:
                    continue
                if indexed and index == 0:
                    found += [Field(f"dir {number} index.{name}", start + offset, width)
                              for offset, width, name in cls.INDEX_ROOT]
                at, entry = 0, 0
                while at + 8 <= block_size:
                    length = struct.unpack_from("<H", data, start + at + 4)[0]
                    prefix = f"dir {number} block {index} entry {entry}"
                    found += [Field(f"{prefix}.inode", start + at, 4), Field(f"{prefix}.rec_len", start + at + 4, 2),
                              Field(f"{prefix}.name_len", start + at + 6, 1),
                              Field(f"{prefix}.file_type", start + at + 7, 1)]
                    if entry < 2 and index == 0:  # the names and padding of "." and ".."
                        found.append(Field(f"{prefix}.name", start + at + 8, 4))
                    if length < 8:
                        break
                    at, entry = at + length, entry + 1
        for number in sorted(attributes):
            start = number * block_size
            found += [Field(f"attributes {number}.{name}", start + offset, width)
                      for offset, width, name in cls.ATTRIBUTE_HEADER]
            found += [Field(f"attributes {number} entry 0.{name}", start + 32 + offset, width)
                      for offset, width, name in cls.ATTRIBUTE_ENTRY]
        return found

    @staticmethod
    def reference_repair(image):
        return reference("e2fsck", "-fy", image)

    FEATURE_LAYOUTS = ("features", "features-128")

    @classmethod
    def attributes(cls, image):
        """Every extended attribute and access list of every inode that a path reaches, as debugfs lists them."""
        paths, pending = ["/"], ["/"]
        while pending:
            listing, _ = debugfs(image, [f'ls -p "{folder}"\n' for folder in pending])
            pending = []
            for path, number, mode, _ in listed(listing):
                if path not in paths:
                    paths.append(path)
                    if mode & 0o170000 == 0o040000:
                        pending.append(path)
        found, _ = debugfs(image, [f'ea_list "{path}"\n' for path in paths])
        return found

    # The superblock's free inode count: its repair writes the sound count back, with the stamps of a check.
    MENDED_FIELD = (1024 + 16, 4)

    # A damaged size may claim terabytes; a file larger than any the sound volumes hold is not read, and so not kept.
    LARGEST_FILE = 16 << 20

    @classmethod
    def files(cls, image):
        """Every regular file's path and contents, as debugfs reads them; None where it cannot open the volume."""
        wanted, pending, seen, first = [], ["/"], set(), True
        while pending:
            # The first session also asks for the superblock's summary, which fails where the volume does not open.
            listing, errors = debugfs(image, [*(["stats\n"] if first else []),
                                              *(f'ls -p "{folder}"\n' for folder in pending)])
            if first and re.search(r"^stats: |Filesystem not open", errors, re.MULTILINE):
                return None
            first = False
            pending = []
            for path, number, mode, size in listed(listing):
                if mode & 0o170000 == 0o040000 and number not in seen:
                    seen.add(number)
                    pending.append(path)
                elif cls.is_readable_file(mode, size):
                    wanted.append(path)
        return dumped(image, wanted)

    @classmethod
    def files_at(cls, image, paths):
        """Those of `files` that are at `paths`: the walk over only the folders that hold them, in one debugfs session,
        and the files in a second."""
        folders = sorted({path.rsplit("/", 1)[0] or "/" for path in paths})
        listing, errors = debugfs(image, ["stats\n", *(f'ls -p "{folder}"\n' for folder in folders)])
        if re.search(r"^stats: |Filesystem not open", errors, re.MULTILINE):
            return None
        regular = {path for path, _, mode, size in listed(listing) if cls.is_readable_file(mode, size)}
        return dumped(image, [path for path in paths if path in regular])

    @classmethod
    def is_readable_file(cls, mode, size):
        return mode & 0o170000 == 0o100000 and size.isdigit() and int(size) <= cls.LARGEST_FILE

    @staticmethod
    def judge(image):
        judged = run("e2fsck", "-fn", image, accepted=range(256))
        if judged.returncode == 0:
            return []
        return [line for line in judged.stdout.decode(errors="replace").splitlines()
                if line and not line.startswith(("Pass ", "e2fsck ", "Fix?", "Clear?"))] or [judged.returncode]


# Files of every shape for both FAT formats: long Turkish names, names that fit 8.3, an empty file, a file of many
# clusters, one whose clusters are not contiguous, nested folders and a folder of several clusters.
FAT_FILES = {
    "/Belgeler/Çok uzun bir Türkçe dosya adı, ığüşöç.txt": "ışık\n".encode() * 300,
    "/Belgeler/alt/derin/küçük.txt": b"small\n",
    "/README.TXT": b"an 8.3 name\n",
    "/lower.txt": b"an 8.3 name with case flags",
    "/EMPTY": b"",
    "/Büyük dosya.bin": random.Random(1).randbytes(200_000),
}
FAT_FOLDER_OF_MANY = [f"/Çok sayıda/entry-with-a-long-name-{number}" for number in range(60)]


SMALL_FAT32_WARNING = [r"Warning: Filesystem is FAT32 according to fat_length and fat32_length fields,",
                       r"  but has only \d+ clusters, less than the required minimum of 65525\.",
                       r"  This may lead to problems on some systems\."]


def fill_through_the_system(image):
    """The same files and folders, written by the system's own drivers."""
    def probe(*arguments, stdin=b""):
        run(BUILD / "host/probe", "fs", image, *arguments, stdin=stdin)

    for folder in ("/Belgeler", "/Belgeler/alt", "/Belgeler/alt/derin", "/Çok sayıda"):
        probe("fill", folder, 0)
    for path, contents in FAT_FILES.items():
        probe("put", path, stdin=contents)
    probe("fill", "/Çok sayıda", 60)  # grows after the files, so its clusters are not contiguous
    for number in range(3):
        probe("put", f"/parça{number}", stdin=bytes([number]) * 10_000)
    probe("put", "/parça0", stdin=random.Random(2).randbytes(60_000))  # freed, then given more


def fat32_chain(data, fat, first):
    """The clusters of the chain from `first` in the FAT at byte `fat`, as far as it goes without a loop."""
    seen = []
    while 2 <= first < 0x0FFFFFF8 and first not in seen and len(seen) < 1 << 16:
        seen.append(first)
        first = struct.unpack_from("<I", data, fat + 4 * first)[0] & 0x0FFFFFFF
    return seen


class Fat32:
    name = "fat32"
    # More clusters than the smallest FAT32 volume has, each of one sector, so that chains and folders are long.
    SIZE = 36 << 20
    # With sectors of 4096 bytes a volume that size would be too large to damage a thousand times; fewer clusters are
    # sound too, and fsck.fat only warns about them.
    SMALL_SIZE = 16 << 20

    @classmethod
    def make_volumes(cls, folder):
        small = folder / "fat32-4k.img"
        small.write_bytes(b"")
        os.truncate(small, cls.SMALL_SIZE)
        run("mkfs.fat", "-F", 32, "-S", 4096, "-s", 1, "-n", "EFI", small)
        fill_through_the_system(small)

        image = folder / "fat32.img"
        image.write_bytes(b"")
        os.truncate(image, cls.SIZE)
        volume = Fat32Volume(image, 0, cls.SIZE)
        volume.format(512)
        for path, contents in FAT_FILES.items():
            volume.write(path, contents)
        for path in FAT_FOLDER_OF_MANY:
            volume.write(path, path.encode())
        for number in range(3):
            volume.write(f"/parça{number}", bytes([number]) * 10_000)
        volume.remove("/parça1")
        volume.write("/parçalı.bin", random.Random(2).randbytes(60_000))  # into the gap, then beyond the next file
        # A short name in the code page with no long name, as older systems write it.
        rc = folder / "mtoolsrc"
        rc.write_text("default_codepage=857\nmtools_skip_check=1\n")
        codepage = {**ENVIRONMENT, "MTOOLSRC": str(rc)}
        for command in (["mmd", "::klasör_1"], ["mcopy", "-", "::klasör_1/şeker.txt"]):
            subprocess.run([command[0], "-i", image, *command[1:]], input=b"tatli\n", env=codepage, check=True,
                           capture_output=True)

        # Formatted and filled by the system itself.
        own = folder / "fat32-kovra.img"
        own.write_bytes(b"")
        os.truncate(own, cls.SIZE)
        run(BUILD / "host/probe", "format", "fat32", own, 512)
        fill_through_the_system(own)
        return {"512": image, "4k": small, "kovra": own, **cls.feature_volumes(folder)}

    # Layouts that mkfs.fat makes when asked: one FAT copy, a wider reserved area with the backup boot sector
    # elsewhere, a volume id and label, no alignment, hidden sectors, sectors of 2 KiB and clusters of 32 KiB.
    FEATURE_OPTIONS = {
        "one-fat": ["-f", 1, "-s", 1, "-R", 64, "-b", 12, "-i", "1234ABCD", "-n", "TEK FAT", "-a"],
        "2k-sectors": ["-S", 2048, "-s", 1, "-h", 63, "-n", "IKI KB"],
        "large-clusters": ["-s", 64, "-R", 8, "-b", 2, "-f", 2],
    }
    FEATURE_LAYOUTS = tuple(FEATURE_OPTIONS)

    @classmethod
    def feature_volumes(cls, folder):
        volumes = {}
        for layout, options in cls.FEATURE_OPTIONS.items():
            image = folder / f"fat32-{layout}.img"
            image.write_bytes(b"")
            # Only the layout of one-sector clusters has enough clusters for mtools to take it as FAT32.
            by_mtools = layout == "one-fat"
            os.truncate(image, cls.SIZE if by_mtools else cls.SMALL_SIZE)
            run("mkfs.fat", "-F", 32, *options, image)
            if not by_mtools:
                fill_through_the_system(image)
                volumes[layout] = image
                continue
            volume = Fat32Volume(image, 0, cls.SIZE)
            for path, contents in FAT_FILES.items():
                volume.write(path, contents)
            for path in FAT_FOLDER_OF_MANY:
                volume.write(path, path.encode())
            # Read-only, hidden, system and archive bits, as other systems set them.
            run("mattrib", "-i", image, "+r", "+h", "+s", "::/README.TXT")
            volumes[layout] = image
        return volumes

    @staticmethod
    def attributes(image):
        return None

    @staticmethod
    def fields(data):
        """The boot sector and its copy, FSInfo, the reserved FAT entries and those of every chain's first, second
        and last cluster in both copies, and every slot of the root and of each folder's first and last entries."""
        sector, per_cluster, reserved = struct.unpack_from("<HBH", data, 11)
        copies = data[16]
        fat_sectors, root = struct.unpack_from("<I4xI", data, 36)
        info, backup = struct.unpack_from("<HH", data, 48)
        cluster_bytes = sector * per_cluster
        fat = reserved * sector
        heap = fat + copies * fat_sectors * sector
        found = [*boot_fields("boot", 0, FAT32_BOOT), *boot_fields("backup boot", backup * sector, FAT32_BOOT),
                 *boot_fields("fsinfo", info * sector, FAT32_INFO)]

        def chain(first):
            return fat32_chain(data, fat, first)

        def fat_entries(clusters):
            picked = sorted({*clusters[:2], *clusters[-1:]})
            return [Field(f"fat {copy + 1} entry {cluster}", fat + copy * fat_sectors * sector + 4 * cluster, 4)
                    for copy in range(copies) for cluster in picked]

        found += fat_entries([0, 1])
        pending = [("/", root)]
        while pending:
            path, first = pending.pop()
            clusters = chain(first)
            found += fat_entries(clusters)
            slots = [heap + (c - 2) * cluster_bytes + at for c in clusters for at in range(0, cluster_bytes, 32)]
            entries, pieces = [], []
            for position in slots:
                slot = data[position:position + 32]
                if slot[0] == 0:
                    break
                if slot[0] == 0xE5:
                    pieces = []
                elif slot[11] == 0x0F:
                    pieces.append(position)
                else:
                    entries.append((pieces, position))
                    pieces = []
            # Of a long folder, the first entries and the last.
            for pieces, position in entries if path == "/" else entries[:4] + entries[-1:]:
                slot = data[position:position + 32]
                name = slot[:11].decode("cp857", errors="replace").rstrip()
                where = f"dir {path} entry {name!r}"
                found += [Field(f"{where}.{field}", position + offset, width) for field, offset, width in FAT32_SLOT]
                for piece in pieces[:1] + pieces[-1:] if pieces else []:
                    found += [Field(f"{where} long slot {data[piece]:#x}.{field}", piece + offset, width)
                              for field, offset, width in FAT32_LONG_SLOT]
                first_cluster = struct.unpack_from("<H", slot, 20)[0] << 16 | struct.unpack_from("<H", slot, 26)[0]
                if slot[11] & 0x10 and name not in (".", ".."):
                    pending.append((f"{path.rstrip('/')}/{name}", first_cluster))
                elif not slot[11] & 0x18:
                    found += fat_entries(chain(first_cluster))
        return list({field.offset: field for field in found}.values())

    @staticmethod
    def reference_repair(image):
        return reference("fsck.fat", "-a", "-w", image)

    @classmethod
    def files(cls, image):
        # mtools reads a FAT32 volume of fewer than 65525 clusters as FAT16; such small volumes are read by the probe.
        if os.path.getsize(image) < cls.SIZE:
            return extracted(image)
        with tempfile.TemporaryDirectory() as out:
            try:
                done = subprocess.run(["mcopy", "-s", "-n", "-i", image, "::/*", out], capture_output=True,
                                      env={**ENVIRONMENT, "MTOOLS_SKIP_CHECK": "1"}, timeout=REFERENCE_SECONDS)
            except subprocess.TimeoutExpired:
                return None
            if done.returncode != 0 and not any(Path(out).iterdir()):
                return None
            return {"/" + str(path.relative_to(out)): path.read_bytes()
                    for path in Path(out).rglob("*") if path.is_file()}

    @staticmethod
    def metadata(data):
        """FSInfo, the used part of each FAT copy and every folder's clusters."""
        sector, per_cluster, reserved = struct.unpack_from("<HBH", data, 11)
        copies = data[16]
        fat_sectors, root = struct.unpack_from("<I4xI", data, 36)
        info = struct.unpack_from("<H", data, 48)[0]
        cluster_bytes = sector * per_cluster
        fat = reserved * sector
        heap = fat + copies * fat_sectors * sector

        def chain(first):
            return fat32_chain(data, fat, first)

        folders, used, pending = [], 2, [root]
        while pending:
            clusters = chain(pending.pop())
            folders += clusters
            listing = b"".join(data[heap + (c - 2) * cluster_bytes:][:cluster_bytes] for c in clusters)
            for at in range(0, len(listing), 32):
                entry = listing[at:at + 32]
                if entry[0] == 0:
                    break
                if entry[0] == 0xE5 or entry[11] & 0x3F == 0x0F or entry[11] & 0x08 or entry[0] == ord("."):
                    continue
                first = struct.unpack_from("<H", entry, 20)[0] << 16 | struct.unpack_from("<H", entry, 26)[0]
                used = max([used, *chain(first)])
                if entry[11] & 0x10:
                    pending.append(first)
        used = max([used, *folders])
        fat_part = range(0, -(-(used + 1) * 4 // sector) * sector, sector)
        return [(info * sector, sector),
                *[(fat + copy * fat_sectors * sector + at, sector) for copy in range(copies) for at in fat_part],
                *[(heap + (cluster - 2) * cluster_bytes, cluster_bytes) for cluster in folders]]

    @staticmethod
    def judge(image):
        # An unknown free count is what the system leaves in FSInfo once it has changed the volume, and sound.
        return findings("fsck.fat", image, r"fsck\.fat .*", r"Free cluster summary uninitialized \(should be \d+\)",
                        rf"{re.escape(str(image))}: \d+ files, \d+/\d+ clusters", *SMALL_FAT32_WARNING)


class Exfat:
    name = "exfat"
    SIZE = 8 << 20
    # Clusters of one sector and of eight.
    LAYOUTS = {"512": "512", "4k": "4096"}

    @classmethod
    def make_volumes(cls, folder):
        volumes = {}
        for layout, cluster in cls.LAYOUTS.items():
            image = folder / f"exfat-{layout}.img"
            image.write_bytes(b"")
            os.truncate(image, cls.SIZE)
            run("mkfs.exfat", "-c", cluster, image)

            fill_through_the_system(image)
            volumes[layout] = image
        return volumes | cls.feature_volumes(folder)

    # Layouts that mkfs.exfat makes when asked: a label, the bitmap packed into the FAT's segment, clusters of
    # 32 KiB, a wide boundary alignment, and a full format.
    FEATURE_OPTIONS = {
        "label-packed": ["-L", "Etiket İçi", "--pack-bitmap", "-c", "512"],
        "large-clusters": ["-c", "32K", "-b", "1M", "-f"],
    }
    FEATURE_LAYOUTS = tuple(FEATURE_OPTIONS)

    @classmethod
    def feature_volumes(cls, folder):
        volumes = {}
        for layout, options in cls.FEATURE_OPTIONS.items():
            image = folder / f"exfat-{layout}.img"
            image.write_bytes(b"")
            os.truncate(image, cls.SIZE)
            run("mkfs.exfat", *options, image)
            fill_through_the_system(image)
            volumes[layout] = image
        return volumes

    @staticmethod
    def attributes(image):
        return None

    @staticmethod
    def metadata(data):
        """The volume flags and use percentage, the used part of the FAT, the bitmap, the up-case table and every
        folder's clusters."""
        fat, _, heap, count, root = struct.unpack_from("<IIIII", data, 80)
        sector = 1 << data[108]
        cluster_bytes = sector << data[109]

        def position(cluster):
            return heap * sector + (cluster - 2) * cluster_bytes

        def chain(first, length, contiguous):
            if contiguous:
                return list(range(first, first + -(-length // cluster_bytes)))
            seen = []
            while 2 <= first <= count + 1 and first not in seen and len(seen) < 1 << 16:
                seen.append(first)
                first = struct.unpack_from("<I", data, fat * sector + 4 * first)[0]
            return seen

        folders, tables, used, pending = [], [], 2, [(root, 0, False)]
        while pending:
            clusters = chain(*pending.pop())
            folders += clusters
            listing = b"".join(data[position(c):][:cluster_bytes] for c in clusters)
            for at in range(0, len(listing) - 32, 32):
                kind = listing[at]
                if kind == 0:
                    break
                if kind in (0x81, 0x82):
                    first, length = struct.unpack_from("<IQ", listing, at + 20)
                    # The whole bitmap; of the up-case table, whose checksum covers all of it, the first cluster.
                    tables += chain(first, length if kind == 0x81 else 1, True)
                elif kind == 0x85 and listing[at + 32] == 0xC0:
                    attributes = struct.unpack_from("<H", listing, at + 4)[0]
                    flags = listing[at + 33]
                    first, length = struct.unpack_from("<IQ", listing, at + 52)
                    clusters_of_entry = chain(first, length, flags & 2) if first else []
                    used = max([used, *clusters_of_entry])
                    if attributes & 0x10:
                        pending.append((first, length, flags & 2))
        used = max([used, *folders, *tables])
        fat_part = range(0, -(-(used + 1) * 4 // sector) * sector, sector)
        return [(106, 2), (112, 1), *[(fat * sector + at, sector) for at in fat_part],
                *[(position(cluster), cluster_bytes) for cluster in tables + folders]]

    @staticmethod
    def fields(data):
        """Both boot regions, the FAT entries of the tables, the root and every chain, the first bytes of the bitmap
        and the up-case table, the root's own slots, and every slot of every entry set."""
        fat, _, heap, count, root = struct.unpack_from("<IIIII", data, 80)
        sector = 1 << data[108]
        cluster_bytes = sector << data[109]
        found = [*boot_fields("boot", 0, EXFAT_BOOT), *boot_fields("backup boot", 12 * sector, EXFAT_BOOT)]
        for number in (1, 8):
            found.append(Field(f"boot.extended sector {number}.signature", number * sector + sector - 4, 4))
        found.append(Field("boot.checksum", 11 * sector, 4))
        found.append(Field("backup boot.checksum", 23 * sector, 4))

        def position(cluster):
            return heap * sector + (cluster - 2) * cluster_bytes

        def chain(first, length, contiguous):
            if contiguous:
                return list(range(first, first + max(1, -(-length // cluster_bytes))))
            seen = []
            while 2 <= first <= count + 1 and first not in seen and len(seen) < 1 << 16:
                seen.append(first)
                first = struct.unpack_from("<I", data, fat * sector + 4 * first)[0]
            return seen

        def fat_entries(clusters):
            return [Field(f"fat entry {cluster}", fat * sector + 4 * cluster, 4)
                    for cluster in sorted({*clusters[:2], *clusters[-1:]})]

        found += fat_entries([0, 1])
        pending = [("/", root, 0, False)]
        while pending:
            path, first, length, contiguous = pending.pop()
            clusters = chain(first, length, contiguous)
            if not contiguous:
                found += fat_entries(clusters)
            listing = [position(c) + at for c in clusters for at in range(0, cluster_bytes, 32)]
            sets = [index for index, at in enumerate(listing) if data[at] == 0x85]
            # Of a long folder, the first sets and the last.
            swept = set(sets if path == "/" else sets[:4] + sets[-1:])
            index = 0
            while index < len(listing) and data[listing[index]] != 0:
                at = listing[index]
                kind = data[at]
                if kind in (0x81, 0x82, 0x83):
                    name = {0x81: "bitmap", 0x82: "up-case table", 0x83: "label"}[kind]
                    found += [Field(f"{name}.{field}", at + offset, width) for field, offset, width in EXFAT_TABLE]
                    table = struct.unpack_from("<I", data, at + 20)[0]
                    if kind != 0x83 and 2 <= table <= count + 1:
                        found += fat_entries([table])
                        found += [Field(f"{name} byte {byte}", position(table) + byte, 1) for byte in (0, 1, 2, 97)]
                    index += 1
                    continue
                if kind != 0x85:
                    index += 1
                    continue
                secondary = data[at + 1]
                set_slots = listing[index:index + secondary + 1]
                stream = set_slots[1]
                units = b"".join(data[slot + 2:slot + 32] for slot in set_slots[2:])
                name = units.decode("utf-16-le", errors="replace")[:data[stream + 3]]
                where = f"dir {path} set {name!r}"
                for slot, fields in zip(set_slots, [EXFAT_FILE, EXFAT_STREAM, *[EXFAT_NAME] * (len(set_slots) - 2)]
                                        if index in swept else []):
                    kind_name = {0x85: "file", 0xC0: "stream", 0xC1: "name"}.get(data[slot], hex(data[slot]))
                    found += [Field(f"{where}.{kind_name}.{field}", slot + offset, width)
                              for field, offset, width in fields]
                flags = data[stream + 1]
                first_cluster, length = struct.unpack_from("<IQ", data, stream + 20)
                if struct.unpack_from("<H", data, at + 4)[0] & 0x10:
                    pending.append((f"{path.rstrip('/')}/{name}", first_cluster, length, bool(flags & 2)))
                elif first_cluster and not flags & 2:
                    found += fat_entries(chain(first_cluster, length, False))
                index += secondary + 1
        return list({field.offset: field for field in found}.values())

    @staticmethod
    def reference_repair(image):
        return reference("fsck.exfat", "-y", image)

    @staticmethod
    def files(image):
        return extracted(image)

    @staticmethod
    def judge(image):
        return findings("fsck.exfat", image, r"exfatprogs version : .*",
                        rf"{re.escape(str(image))}: clean\. directories \d+, files \d+")


def findings(judge, image, *chatter):
    """What the host's checker finds without changing anything, beyond the lines that it always prints."""
    judged = run(judge, "-n", image, accepted=range(256))
    lines = [line for line in (judged.stdout + judged.stderr).decode(errors="replace").splitlines()
             if line.strip() and not any(re.fullmatch(pattern, line) for pattern in chatter)]
    return lines or ([judged.returncode] if judged.returncode else [])


KINDS = {kind.name: kind for kind in (Ext2, Fat32, Exfat)}

# Fields of the FAT32 boot sector, FSInfo and directory slots, and of the exFAT boot sector and slots, as (name,
# offset, width); wider runs of bytes are taken in pieces of at most 8.
FAT32_BOOT = [("BS_jmpBoot", 0, 1), ("BS_jmpBoot+1", 1, 2), ("BS_OEMName", 3, 8), ("BPB_BytsPerSec", 11, 2),
              ("BPB_SecPerClus", 13, 1), ("BPB_RsvdSecCnt", 14, 2), ("BPB_NumFATs", 16, 1), ("BPB_RootEntCnt", 17, 2),
              ("BPB_TotSec16", 19, 2), ("BPB_Media", 21, 1), ("BPB_FATSz16", 22, 2), ("BPB_SecPerTrk", 24, 2),
              ("BPB_NumHeads", 26, 2), ("BPB_HiddSec", 28, 4), ("BPB_TotSec32", 32, 4), ("BPB_FATSz32", 36, 4),
              ("BPB_ExtFlags", 40, 2), ("BPB_FSVer", 42, 2), ("BPB_RootClus", 44, 4), ("BPB_FSInfo", 48, 2),
              ("BPB_BkBootSec", 50, 2), ("BPB_Reserved", 52, 8), ("BPB_Reserved+8", 60, 4), ("BS_DrvNum", 64, 1),
              ("BS_Reserved1", 65, 1), ("BS_BootSig", 66, 1), ("BS_VolID", 67, 4), ("BS_VolLab", 71, 8),
              ("BS_VolLab+8", 79, 2), ("BS_VolLab+10", 81, 1), ("BS_FilSysType", 82, 8), ("boot code", 90, 8),
              ("signature", 510, 2)]
FAT32_INFO = [("FSI_LeadSig", 0, 4), ("FSI_Reserved1", 4, 8), ("FSI_StrucSig", 484, 4), ("FSI_Free_Count", 488, 4),
              ("FSI_Nxt_Free", 492, 4), ("FSI_TrailSig", 508, 4)]
FAT32_SLOT = [("DIR_Name", 0, 8), ("DIR_Name+8", 8, 2), ("DIR_Name+10", 10, 1), ("DIR_Attr", 11, 1),
              ("DIR_NTRes", 12, 1), ("DIR_CrtTimeTenth", 13, 1), ("DIR_CrtTime", 14, 2), ("DIR_CrtDate", 16, 2),
              ("DIR_LstAccDate", 18, 2), ("DIR_FstClusHI", 20, 2), ("DIR_WrtTime", 22, 2), ("DIR_WrtDate", 24, 2),
              ("DIR_FstClusLO", 26, 2), ("DIR_FileSize", 28, 4)]
FAT32_LONG_SLOT = [("LDIR_Ord", 0, 1), ("LDIR_Name1", 1, 2), ("LDIR_Name1+8", 9, 2), ("LDIR_Attr", 11, 1),
                   ("LDIR_Type", 12, 1), ("LDIR_Chksum", 13, 1), ("LDIR_Name2", 14, 2), ("LDIR_FstClusLO", 26, 2),
                   ("LDIR_Name3+2", 30, 2)]
EXFAT_BOOT = [("JumpBoot", 0, 1), ("JumpBoot+1", 1, 2), ("FileSystemName", 3, 8), ("MustBeZero", 11, 8),
              ("MustBeZero+45", 56, 8), ("PartitionOffset", 64, 8), ("VolumeLength", 72, 8), ("FatOffset", 80, 4),
              ("FatLength", 84, 4), ("ClusterHeapOffset", 88, 4), ("ClusterCount", 92, 4),
              ("FirstClusterOfRootDirectory", 96, 4), ("VolumeSerialNumber", 100, 4), ("FileSystemRevision", 104, 2),
              ("VolumeFlags", 106, 2), ("BytesPerSectorShift", 108, 1), ("SectorsPerClusterShift", 109, 1),
              ("NumberOfFats", 110, 1), ("DriveSelect", 111, 1), ("PercentInUse", 112, 1), ("BootCode", 120, 8),
              ("BootSignature", 510, 2)]
EXFAT_TABLE = [("EntryType", 0, 1), ("Flags or CharacterCount", 1, 1), ("TableChecksum", 4, 4),
               ("FirstCluster", 20, 4), ("DataLength", 24, 8)]
EXFAT_FILE = [("EntryType", 0, 1), ("SecondaryCount", 1, 1), ("SetChecksum", 2, 2), ("FileAttributes", 4, 2),
              ("CreateTimestamp", 8, 4), ("LastModifiedTimestamp", 12, 4), ("LastAccessedTimestamp", 16, 4),
              ("Create10msIncrement", 20, 1), ("LastModified10msIncrement", 21, 1), ("CreateUtcOffset", 22, 1),
              ("LastModifiedUtcOffset", 23, 1), ("LastAccessedUtcOffset", 24, 1)]
EXFAT_STREAM = [("EntryType", 0, 1), ("GeneralSecondaryFlags", 1, 1), ("Reserved1", 2, 1), ("NameLength", 3, 1),
                ("NameHash", 4, 2), ("ValidDataLength", 8, 8), ("FirstCluster", 20, 4), ("DataLength", 24, 8)]
EXFAT_NAME = [("EntryType", 0, 1), ("GeneralSecondaryFlags", 1, 1), ("FileName", 2, 2), ("FileName+14", 16, 2)]

# Time allowed to the host's own tools on a damaged volume.
REFERENCE_SECONDS = 60


def boot_fields(prefix, start, table):
    return [Field(f"{prefix}.{name}", start + offset, width) for name, offset, width in table]


def reference(*command):
    """The exit status of the host's own repair, or None when it did not end in time."""
    try:
        return subprocess.run([str(word) for word in command], capture_output=True, stdin=subprocess.DEVNULL,
                              env=ENVIRONMENT, timeout=REFERENCE_SECONDS).returncode
    except subprocess.TimeoutExpired:
        return None


def extracted(image):
    """Every file's path and contents as the probe reads them, or None when the volume cannot be read."""
    with tempfile.TemporaryDirectory() as out:
        done = probe(image, "extract", out)
        if isinstance(done, tuple) or done.returncode != 0:
            return None
        listed = (re.fullmatch(r"(\d+) (/.*)", line) for line in done.stdout.decode(errors="replace").splitlines())
        return {found[2]: (Path(out) / found[1]).read_bytes() for found in listed if found}


@dataclass
class Outcome:
    """What became of each damaged volume. Only `rejected`, `hung` and `crashed` are faults."""

    volumes: int = 0
    repaired: int = 0
    untouched: int = 0  # The damage fell on bytes that the judge does not read, and the repair kept it so.
    declined: Counter = field(default_factory=Counter)  # The checker said that it could not repair, and why.
    rejected: list = field(default_factory=list)  # (seed, what the judge still found), images kept in the folder.
    hung: list = field(default_factory=list)
    crashed: list = field(default_factory=list)

    def faults(self):
        return self.rejected + self.hung + self.crashed


def damage(data, regions, chance):
    """Changes a few bytes, bits or words in one to three of the regions, or now and then a whole run of bytes."""
    for start, length in chance.sample(regions, chance.randint(1, min(3, len(regions)))):
        for _ in range(chance.randint(1, 8)):
            how = chance.randrange(5 if chance.randrange(8) == 0 else 4)
            if how >= 2 and length < (16 if how == 4 else 4):
                how = 0
            if how == 4:
                count = chance.randint(16, length)
                at = start + chance.randrange(length - count + 1)
                data[at:at + count] = chance.randbytes(count)
            elif how == 0:
                data[start + chance.randrange(length)] = chance.randrange(256)
            elif how == 1:
                data[start + chance.randrange(length)] ^= 1 << chance.randrange(8)
            else:
                offset = start + chance.randrange(length // 4) * 4
                value = chance.randrange(64) if how == 2 else chance.randrange(1 << 32)
                struct.pack_into("<I", data, offset, value)


def probe(image, *arguments):
    """The sanitized probe's answer, or a fault: ('hung' | 'crashed', detail)."""
    try:
        done = subprocess.run([PROBE, "fs", image, *arguments], capture_output=True, timeout=REPAIR_SECONDS,
                              env=PROBE_ENVIRONMENT)
    except subprocess.TimeoutExpired:
        return "hung", f"{arguments[0]} ran for more than {REPAIR_SECONDS} s"
    if done.returncode not in (0, 1) or SANITIZER_FINDING.search(done.stderr):
        lines = done.stderr.decode(errors="replace").splitlines()
        finding = next((line for line in lines if "ERROR:" in line or "runtime error" in line), "")
        return "crashed", f"{arguments[0]}: status {done.returncode} {finding or ' '.join(lines[-3:])}"[:400]
    return done


def judge_one(kind, image):
    """'repaired', 'untouched', ('declined', reason) or a fault: ('rejected' | 'hung' | 'crashed', detail)."""
    before = kind.judge(image)
    damaged = image.read_bytes()
    repair = probe(image, "repair")
    if isinstance(repair, tuple):
        return repair
    declined = None
    if repair.returncode == 1:
        lines = repair.stdout.decode(errors="replace").splitlines()
        left = [line.removeprefix("onarılamadı: ") for line in lines if line.startswith("onarılamadı: ")]
        reason = left[0] if left else lines[-1] if lines else f"not mounted: {repair.stderr.decode(errors='replace')}"
        declined = "declined", re.sub(r"\d+", "N", reason.strip())
        if image.read_bytes() != damaged:
            return "rejected", f"declined ({declined[1]}), but changed the volume"
    elif after := kind.judge(image):
        return "rejected", " / ".join(map(str, after[:4]))

    # Whatever the checker left, the drivers read it without harm; a volume it called sound reads whole.
    listed = probe(image, "list")
    if isinstance(listed, tuple):
        return listed
    if declined:
        return declined
    if listed.returncode != 0:
        return "rejected", f"list: {listed.stderr.decode(errors='replace').strip()}"
    return "repaired" if before else "untouched"


def sound_volumes(kind, folder):
    """The kind's sound volumes, as bytes with their metadata regions, each judged sound by the host's checker."""
    volumes = {}
    for layout, image in kind.make_volumes(folder).items():
        assert not (findings := kind.judge(image)), f"{kind.name} {layout}: {findings}"
        data = image.read_bytes()
        volumes[layout] = data, kind.metadata(data)
        # The checker calls it sound too, and changes nothing that the judge could see.
        checked = probe(image, "repair")
        verdict = checked if isinstance(checked, tuple) else checked.stdout.decode(errors="replace").splitlines()
        assert verdict[-1:] == ["0 problem(s), 0 fix(es)"], f"{kind.name} {layout}: {verdict}"
        assert not (findings := kind.judge(image)), f"{kind.name} {layout} after its check: {findings}"
    return volumes


def run_damage(count, first_seed=0, keep=None, kind=Ext2):
    """Damages `count` volumes; the first of those that the judge rejects after the repair, or that hang or crash the
    probe, are kept in `keep` when given."""
    outcome = Outcome()
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        sound = sound_volumes(kind, folder)
        for seed in range(first_seed, first_seed + count):
            chance = random.Random(seed)
            layout = sorted(sound)[seed % len(sound)]
            bytes_, regions = sound[layout]
            data = bytearray(bytes_)
            damage(data, regions, chance)
            image = folder / "damaged.img"
            image.write_bytes(data)

            verdict = judge_one(kind, image)
            outcome.volumes += 1
            if verdict == "repaired":
                outcome.repaired += 1
            elif verdict == "untouched":
                outcome.untouched += 1
            elif verdict[0] == "declined":
                outcome.declined[verdict[1]] += 1
            else:
                getattr(outcome, verdict[0]).append(f"{kind.name} seed {seed}: {verdict[1]}")
                if keep is not None and len(outcome.faults()) <= KEPT:
                    Path(keep).mkdir(parents=True, exist_ok=True)
                    (Path(keep) / f"{kind.name}-{layout}-{seed}.img").write_bytes(data)
    return outcome
