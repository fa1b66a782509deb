"""Folders whose records are damaged in the ways that a salvage of a folder block must handle: record lengths too
short, too long, off the 4-byte boundary or past the block's end, a name longer than its record, an unused record in
the middle of a block, a block that starts with a record of length 0, and a first block that lost "." or "..".
Each is repaired by the system, then judged by e2fsck -fn, and every file that e2fsck -fy keeps at its path when
given the same damaged image, the system's repair keeps there too."""

import struct
from dataclasses import dataclass

import pytest

from tests.peer.damage import Ext2, debugfs, probe
from tools.volumes import run

# With type bytes and 1 KiB blocks, and without type bytes (so a record's inode alone tells its kind) and 4 KiB.
LAYOUTS = {"1k": (1024, ["-b", "1024"]), "4k-without-types": (4096, ["-b", "4096", "-O", "^filetype"])}


@pytest.fixture(scope="module", params=LAYOUTS)
def sound(request, tmp_path_factory):
    block, options = LAYOUTS[request.param]
    folder = tmp_path_factory.mktemp("salvage")
    (folder / "small").write_bytes(b"small\n")
    image = folder / "sound.img"
    image.write_bytes(bytes(4 << 20))
    run("mke2fs", "-qF", "-t", "ext2", *options, "-N", "256", image)
    # 36 bytes a record: three blocks of 1 KiB, or one of 4 KiB and a part of another.
    names = [f"a-file-with-a-long-name-{number:03}" for number in range(3 * block // 36)]
    commands = "mkdir d\n" + "".join(f"write {folder / 'small'} d/{name}\n" for name in names)
    run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
    assert not Ext2.judge(image)
    listing, _ = debugfs(image, ["blocks d\n"])
    blocks = [int(word) for word in listing.split("debugfs: blocks d")[1].split()]
    assert len(blocks) >= 3, blocks
    return Volume(image.read_bytes(), blocks, block, Ext2.files(image))


@dataclass
class Volume:
    data: bytes
    blocks: list  # of the folder
    block_size: int
    files: dict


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
    """Damage to one record, by its place in the folder: `change(data, offset, length, block size)`."""
    def damage(data, volume):
        at, _, length, _ = records(data, volume.blocks[block], volume.block_size)[entry]
        change(data, at, length, volume.block_size)
    return damage


def lose_dot(data, volume):
    """The first twelve bytes of the first block, "." and where the next record starts, are zero."""
    start = volume.blocks[0] * volume.block_size
    data[start:start + 12] = bytes(12)


def lose_dot_dot(data, volume):
    """".." is gone as a removal leaves a record: "." reaches over it."""
    (dot, _, dot_length, _), (_, _, length, _) = records(data, volume.blocks[0], volume.block_size)[:2]
    set_length(data, dot, dot_length + length)


CASES = {
    "record length too short": damage_record(lambda data, at, length, block: set_length(data, at, 16)),
    "record length below 8": damage_record(lambda data, at, length, block: set_length(data, at, 4)),
    "record length too long": damage_record(lambda data, at, length, block: set_length(data, at, length + 36)),
    "record length not a multiple of 4": damage_record(lambda data, at, length, block: set_length(data, at, length + 2)),
    "record length past the block's end": damage_record(lambda data, at, length, block: set_length(data, at, block)),
    "name length past its record": damage_record(lambda data, at, length, block: data.__setitem__(at + 6, length + 4)),
    "unused record in the middle of a block": damage_record(
        lambda data, at, length, block: struct.pack_into("<I", data, at, 0)),
    "block that starts with a record of length 0": damage_record(
        lambda data, at, length, block: set_length(data, at, 0), block=1, entry=0),
    "first block without '.'": lose_dot,
    "first block without '..'": lose_dot_dot,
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
