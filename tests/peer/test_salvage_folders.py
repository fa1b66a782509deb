"""Folders whose records are damaged in the ways that a salvage of a folder block must handle: record lengths too
short, too long, off the 4-byte boundary, past the block's end or 0, a name longer than its record, an unused record
in the middle of a block, an inode past the volume's count, a first block that lost "." or "..", or whose "." or ".."
names the wrong inode, bytes that are no record after the last one, a block of zeros, a hole, names that no folder
may hold, a wrong type byte, a hashed index that is damaged itself, and several of them at once. Each is made in a
folder of one block and in one of several, with and without a hashed index; it is repaired by the system, then
judged by e2fsck -fn, and every file and entry that e2fsck -fy keeps at its path when given the same damaged image,
the system's repair keeps there too."""

import struct
import tempfile
from dataclasses import dataclass
from pathlib import Path

import pytest

from tests.peer.damage import Ext2, debugfs, entries, probe
from tools.volumes import run

# With type bytes and 1 KiB blocks, and without type bytes (so a record's inode alone tells its kind) and 4 KiB: a
# folder of many blocks in each, one that e2fsck then indexes by hash, and a folder of one block.
LAYOUTS = {
    "1k": (1024, ["-b", "1024"], 3, False),
    "1k-hashed": (1024, ["-b", "1024"], 6, True),
    "4k-without-types": (4096, ["-b", "4096", "-O", "^filetype"], 3, False),
    "4k-hashed": (4096, ["-b", "4096"], 3, True),
    "1k-one-block": (1024, ["-b", "1024"], 0.6, False),
}


@pytest.fixture(scope="module", params=LAYOUTS)
def sound(request, tmp_path_factory):
    block, options, blocks, hashed = LAYOUTS[request.param]
    folder = tmp_path_factory.mktemp("salvage")
    (folder / "small").write_bytes(b"small\n")
    image = folder / "sound.img"
    image.write_bytes(bytes(4 << 20))
    run("mke2fs", "-qF", "-t", "ext2", *options, "-N", "512", image)
    # 36 bytes a record, for `blocks` blocks of records.
    names = [f"a-file-with-a-long-name-{number:03}" for number in range(int(blocks * block) // 36)]
    commands = "mkdir d\nmkdir d/sub\n" + "".join(f"write {folder / 'small'} d/{name}\n" for name in names)
    run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
    if hashed:
        run("e2fsck", "-fyD", image, accepted=(0, 1))
    assert not Ext2.judge(image)
    listing, _ = debugfs(image, ["blocks d\n", "stat d\n"])
    blocks = [int(word) for word in listing.split("debugfs: blocks d")[1].split("debugfs:")[0].split()]
    assert (len(blocks) >= 3) == (request.param != "1k-one-block"), blocks
    assert ("Flags: 0x1000" in listing) == hashed, listing
    data = image.read_bytes()
    # The first block that holds records of files: past the index's root in a hashed folder.
    leaf = next(number for number, at in enumerate(blocks) if len(records(data, at, block)) > 6)
    return Volume(data, blocks, block, Ext2.files(image), entries(image), leaf)


@dataclass
class Volume:
    data: bytes
    blocks: list  # of the folder
    block_size: int
    files: dict
    entries: set  # (path, kind) of every entry
    leaf: int  # the index in `blocks` of the first block of records of files


def records(data, block, block_size):
    """(offset in the image, inode, record length, name length) of each record of a folder block."""
    start, at, found = block * block_size, 0, []
    while at + 8 <= block_size:
        inode, length, name_length = struct.unpack_from("<IHB", data, start + at)
        found.append((start + at, inode, length, name_length))
        if length < 8:
            break
        at += length
    return found


def set_length(data, offset, length):
    struct.pack_into("<H", data, offset + 4, length)


def damage_record(change, block=0, entry=4):
    """Damage to one record, by its place in the folder: `change(data, offset, length, block size)`. The block is
    counted from the first block of records of files."""
    def damage(data, volume):
        at, _, length, _ = records(data, folder_block(volume, block), volume.block_size)[entry]
        change(data, at, length, volume.block_size)
    return damage


def folder_block(volume, block):
    if volume.leaf + block >= len(volume.blocks):
        pytest.skip("the folder has no such block")
    return volume.blocks[volume.leaf + block]


def lose_dot(data, volume):
    """The first twelve bytes of the first block, "." and where the next record starts, are zero."""
    start = volume.blocks[0] * volume.block_size
    data[start:start + 12] = bytes(12)


def lose_dot_dot(data, volume):
    """".." is gone as a removal leaves a record: "." reaches over it."""
    (dot, _, dot_length, _), (_, _, length, _) = records(data, volume.blocks[0], volume.block_size)[:2]
    set_length(data, dot, dot_length + length)


def first_record_names(entry, inode):
    """"." (entry 0) or ".." (entry 1) of the first block names another inode: `inode(the folder's own)`. debugfs
    gave d/sub the inode after d's, and the files those after."""
    def damage(data, volume):
        first = records(data, volume.blocks[0], volume.block_size)
        struct.pack_into("<I", data, first[entry][0], inode(first[0][1]))
    return damage


def garbage_after_the_last_record(data, volume):
    """The last record of a block ends at its name, and what follows, to the block's end, is no record at all."""
    block = folder_block(volume, 0)
    last_at, _, length, name_length = records(data, block, volume.block_size)[-1]
    start, end = last_at + 8 + name_length + 3 & ~3, block * volume.block_size + volume.block_size
    set_length(data, last_at, start - last_at)
    data[start:end] = (b"\xa5\x17\x00\x00\x03\x00\xff\x01" * volume.block_size)[:end - start]


def zeros(block):
    def damage(data, volume):
        start = folder_block(volume, block) * volume.block_size
        data[start:start + volume.block_size] = bytes(volume.block_size)
    return damage


def hole(data, volume):
    """The folder's pointer to a block of records is 0: the folder has a hole there."""
    index = volume.leaf + (1 if volume.leaf + 1 < len(volume.blocks) else 0)
    with tempfile.TemporaryDirectory() as scratch:
        image = Path(scratch) / "image"
        image.write_bytes(data)
        run("debugfs", "-w", "-R", f"sif d block[{index}] 0", image)
        data[:] = image.read_bytes()


def index_root(offset, width, value):
    """A field of a hashed folder's index root, which follows "." and ".." in its first block: the hash version (28),
    the levels below the root (30), the limit and count of its entries (32, 34) and the block of the first (36)."""
    def damage(data, volume):
        if volume.leaf == 0:
            pytest.skip("the folder has no index")
        at = volume.blocks[0] * volume.block_size + offset
        data[at:at + width] = value.to_bytes(width, "little")
    return damage


CASES = {
    "record length too short": damage_record(lambda data, at, length, block: set_length(data, at, 16)),
    "record length below 8": damage_record(lambda data, at, length, block: set_length(data, at, 4)),
    "record length too long": damage_record(lambda data, at, length, block: set_length(data, at, length + 36)),
    "record length not a multiple of 4": damage_record(lambda data, at, length, block: set_length(data, at, length + 2)),
    "record length past the block's end": damage_record(lambda data, at, length, block: set_length(data, at, block)),
    "record length 0 mid-block": damage_record(lambda data, at, length, block: set_length(data, at, 0)),
    "name length past its record": damage_record(lambda data, at, length, block: data.__setitem__(at + 6, length + 4)),
    "unused record in the middle of a block": damage_record(
        lambda data, at, length, block: struct.pack_into("<I", data, at, 0)),
    "inode past the volume's count": damage_record(
        lambda data, at, length, block: struct.pack_into("<I", data, at, struct.unpack_from("<I", data, 1024)[0] + 1)),
    "block that starts with a record of length 0": damage_record(
        lambda data, at, length, block: set_length(data, at, 0), block=1, entry=0),
    "first block without '.'": lose_dot,
    "first block without '..'": lose_dot_dot,
    "'.' of inode 0": first_record_names(0, lambda folder: 0),
    "'.' naming a file": first_record_names(0, lambda folder: folder + 100),
    "'..' naming the folder itself": first_record_names(1, lambda folder: folder),
    "'..' naming the folder below it": first_record_names(1, lambda folder: folder + 1),
    "bytes that are no record after the last one": garbage_after_the_last_record,
    "a block of zeros": zeros(0),
    "a block of zeros after the first": zeros(1),
    "a hole": hole,
    "a name of length 0": damage_record(lambda data, at, length, block: data.__setitem__(at + 6, 0)),
    "a name with a slash": damage_record(lambda data, at, length, block: data.__setitem__(at + 10, ord("/"))),
    "a name with a zero byte": damage_record(lambda data, at, length, block: data.__setitem__(at + 10, 0)),
    "a name of '.' in the middle": damage_record(
        lambda data, at, length, block: data.__setitem__(slice(at + 6, at + 9), b"\x01\x01.")),
    "two records of one name": damage_record(lambda data, at, length, block: data.__setitem__(
        slice(at + length + 8, at + length + 35), data[at + 8:at + 35])),
    "a file's record typed as a folder": damage_record(lambda data, at, length, block: data.__setitem__(at + 7, 2)),
    "damage in three blocks at once": lambda data, volume: [damage(data, volume) for damage in (
        damage_record(lambda data, at, length, block: set_length(data, at, length + 2)),
        damage_record(lambda data, at, length, block: data.__setitem__(at + 6, length + 4), block=1, entry=3),
        damage_record(lambda data, at, length, block: set_length(data, at, 0), block=2, entry=0))],
    "an index of an unknown hash": index_root(28, 1, 9),
    "an index of more levels than there are": index_root(30, 1, 5),
    "an index with more entries than room": index_root(34, 2, 0x7FFF),
    "an index of no entries": index_root(34, 2, 0),
    "an index naming a block past the folder": index_root(36, 4, 500),
}


def kept(files, sound):
    return {path for path, contents in sound.items() if files is not None and files.get(path) == contents}


@pytest.mark.parametrize("case", CASES)
def test_a_damaged_folder_block_is_salvaged_as_the_host_salvages_it(case, sound, tmp_path):
    damaged = bytearray(sound.data)
    CASES[case](damaged, sound)
    image = tmp_path / "damaged.img"
    image.write_bytes(damaged)
    assert Ext2.judge(image), "the damage is none to e2fsck"
    reference = tmp_path / "reference.img"
    reference.write_bytes(damaged)
    Ext2.reference_repair(reference)

    done = probe(image, "repair")
    assert not isinstance(done, tuple), done
    said = done.stdout.decode(errors="replace")
    assert done.returncode == 0, said
    assert not (found := Ext2.judge(image)), f"{found}\n{said}"
    lost = kept(Ext2.files(reference), sound.files) - kept(Ext2.files(image), sound.files)
    assert not lost, f"lost what e2fsck keeps: {sorted(lost)}\n{said}"
    lost = (entries(reference) & sound.entries) - entries(image)
    assert not lost, f"lost entries that e2fsck keeps: {sorted(lost)}\n{said}"
