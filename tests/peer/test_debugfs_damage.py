"""Damage that debugfs makes as a slip of a system or a tool would: bitmaps and counts that disagree with the tree,
link counts, a deletion time on a live inode, blocks in another group's metadata, past the end or held twice, a folder
with two parents, a loop of folders, an inode freed while named, a group descriptor and each superblock field that
e2fsck checks. One row each, on volumes of 1 KiB and 4 KiB blocks that mke2fs made and debugfs filled: after the
system's repair e2fsck -fn is clean and every file that e2fsck's own repair keeps at its path is kept, or the system
declined by name and left every byte as it was."""

import re

import pytest

from tests.peer.damage import Ext2, debugfs, entries, probe
from tools.volumes import run

SIZE = 4 << 20

# Each: the commands, made from what the sound volume holds (`facts`).
ROWS = {
    # Bitmaps and counts.
    "a used block marked free": "freeb {dense_0}",
    "a free block marked used": "setb {free_block}",
    "a used inode marked free": "freei a/small",
    "a free inode marked used": "seti <{free_inode}>",
    "the superblock's free block count": "ssv free_blocks_count 7",
    "the superblock's free inode count": "ssv free_inodes_count 3",
    "a group's free block count": "set_bg 1 free_blocks_count 9",
    "a group's free inode count": "set_bg 0 free_inodes_count 1",
    "a group's count of folders": "set_bg 0 used_dirs_count 40",
    "a group marked without initialised inodes": "set_bg 1 flags 1",
    # Inodes.
    "a link count too high": "sif a/small links_count 5",
    "a link count too low for a file of two names": "sif dense links_count 1",
    "a link count of 0 on a named file": "sif a/small links_count 0",
    "a folder's link count": "sif a links_count 9",
    "a deletion time on a live inode": "sif a/small dtime 12345",
    "a deletion time on a live folder": "sif a/b dtime 12345",
    "a block in another group's inode table": "sif dense block[0] {table_1}",
    "a block in another group's bitmap": "sif sparse block[0] {bitmap_2}",
    "a block held by two files": "sif a/b/c/deep block[0] {dense_0}",
    "a folder's block held by a file": "sif dense block[3] {many_0}",
    "a block held by two folders": "sif a/b block[0] {many_0}",
    "a block past the end": "sif dense block[1] {past_end}",
    "an indirect block past the end": "sif dense block[IND] {past_end}",
    "a size short of the blocks": "sif dense size 100",
    "a folder's size": "sif many size 1",
    "a block count": "sif dense blocks 2",
    "a mode of no kind": "sif a/small mode 0170644",
    "the root a file": "sif <2> mode 0100755",
    "a folder a file": "sif a/b mode 0100644",
    "an attribute block on a file's block": "sif a/small file_acl {dense_0}",
    "an attribute block past the end": "sif a/small file_acl {past_end}",
    "a fast symbolic link's size": "sif a/short size 200",
    "a device node with a block": "sif device block[1] {free_block}",
    "a FIFO's size": "sif pipe size 100",
    "the resize inode cleared": "clri <7>",
    "the bad blocks inode holding a file's block": "sif <1> block[0] {dense_0}\nsif <1> size 1024",
    # Names.
    "a folder with two parents": "link a/b many/b-again",
    "a loop of folders": "link a a/b/c/loop\nunlink a",
    "a deleted inode still named": "kill_file a/small",
    "an inode cleared while named": "clri a/b/c/deep",
    "a file whose name was removed": "unlink a/small",
    "a folder whose name was removed": "unlink a/b",
    # Group descriptors.
    "a group's block bitmap at 0": "set_bg 1 block_bitmap 0",
    "a group's inode table in another group": "set_bg 2 inode_table {table_1}",
    "a group's inode bitmap on its block bitmap": "set_bg 3 inode_bitmap {bitmap_3}",
    # The superblock.
    "the inode count": "ssv inodes_count 200",
    "the reserved block count past the volume": "ssv r_blocks_count 99999",
    "the first inode": "ssv first_ino 5",
    "the inode size": "ssv inode_size 200",
    "a mount time in the future": "ssv mtime 20991231",
    "a check time in the future": "ssv lastcheck 20991231",
    "the state": "ssv state 0",
    "what to do on errors": "ssv errors 9",
    "the revision": "ssv rev_level 7",
    "the creator": "ssv creator_os 9",
    "the mount count past its limit": "ssv mnt_count 60\nssv max_mnt_count 20",
    "the last orphan": "ssv last_orphan {dense}",
    "the last orphan out of range": "ssv last_orphan 99999",
    "an orphan whose last name went": "unlink a/small\nsif <{small}> links_count 0\nssv last_orphan {small}",
    "an orphan list that loops": "sif dense dtime {dense}\nssv last_orphan {dense}",
    "an orphan list whose next link is out of range": "sif <{small}> links_count 0\nsif <{small}> dtime 99999\n"
                                                       "unlink a/small\nssv last_orphan {small}",
    "the inodes per group": "ssv inodes_per_group 3",
    "a journal inode without a journal": "ssv journal_inum 12",
    "the blocks per group": "ssv blocks_per_group 1000",
    "the first data block": "ssv first_data_block 0",
    "the block size": "ssv log_block_size 3",
    "the block count": "ssv blocks_count 9000",
    "reserved descriptor blocks": "ssv reserved_gdt_blocks 5",
    "an unknown compatible feature": "feature FEATURE_C15",
    "an unknown read-only feature": "feature FEATURE_R20",
}


# Four groups each: of 1 KiB blocks, and of 4 KiB without the resize inode or type bytes in names.
LAYOUTS = {
    "1k": (1024, ["-b", "1024", "-g", "1024"]),
    "4k": (4096, ["-b", "4096", "-g", "256", "-O", "^resize_inode,^filetype"]),
}


@pytest.fixture(scope="module", params=LAYOUTS)
def sound(request, tmp_path_factory):
    block, options = LAYOUTS[request.param]
    folder = tmp_path_factory.mktemp("debugfs")
    contents = {"small": b"small\n", "dense": bytes(range(256)) * 300, "sparse": b"s" * 5000 + bytes(600_000) + b"end"}
    for name, data in contents.items():
        (folder / name).write_bytes(data)
    image = folder / "sound.img"
    image.write_bytes(bytes(SIZE))
    run("mke2fs", "-qF", "-t", "ext2", *options, "-N", "128", image)
    many = "\n".join(f"write {folder / 'small'} many/entry-with-a-long-name-{number}" for number in range(60))
    commands = Ext2.COMMANDS.format(**{name: folder / name for name in contents}, long_target="t" * 100, many=many)
    run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
    assert not Ext2.judge(image)

    asked = ["bmap dense 0\n", "bmap many 0\n", f"ffb 1 {SIZE // block // 2}\n", "ffi\n", "stats\n", "stat dense\n",
             "stat a/small\n"]
    said, _ = debugfs(image, asked)
    tables = [int(found) for found in re.findall(r"inode table at (\d+)", said)]
    bitmaps = [int(found) for found in re.findall(r"block bitmap at (\d+)", said)]
    facts = {
        "dense_0": int(re.search(r"debugfs: bmap dense 0\n(\d+)", said)[1]),
        "many_0": int(re.search(r"debugfs: bmap many 0\n(\d+)", said)[1]),
        "free_block": int(re.search(r"Free blocks found: (\d+)", said)[1]),
        "free_inode": int(re.search(r"Free inode found: (\d+)", said)[1]),
        "table_1": tables[1] + 1,
        "bitmap_2": bitmaps[2],
        "bitmap_3": bitmaps[3],
        "past_end": SIZE // block + 10,
        "dense": int(re.findall(r"Inode: (\d+)", said)[0]),
        "small": int(re.findall(r"Inode: (\d+)", said)[1]),
    }
    return image.read_bytes(), facts, Ext2.files(image), entries(image)


def kept(files, sound):
    return {path for path, contents in sound.items() if files is not None and files.get(path) == contents}


@pytest.mark.parametrize("row", ROWS)
def test_damage_by_debugfs_is_repaired_or_declined(row, sound, tmp_path):
    data, facts, files, named = sound
    image = tmp_path / "damaged.img"
    image.write_bytes(data)
    run("debugfs", "-w", "-f", "-", image, stdin=(ROWS[row].format(**facts) + "\n").encode())
    damaged = image.read_bytes()
    if damaged == data:
        pytest.skip("the field holds that value already")
    reference = tmp_path / "reference.img"
    reference.write_bytes(damaged)
    Ext2.reference_repair(reference)

    done = probe(image, "repair")
    assert not isinstance(done, tuple), done
    said = (done.stdout + done.stderr).decode(errors="replace")
    if done.returncode != 0:
        assert image.read_bytes() == damaged, f"declined, but changed the volume\n{said}"
        # By a finding that names what is left, or why the volume was not looked at or mounted.
        assert re.search(r"onarılamadı: |denetlenmedi|bağlanmadı", said), f"declined without naming why\n{said}"
        return
    assert not (found := Ext2.judge(image)), f"{found}\n{said}"
    lost = kept(Ext2.files(reference), files) - kept(Ext2.files(image), files)
    assert not lost, f"lost what e2fsck keeps: {sorted(lost)}\n{said}"
    lost = (entries(reference) & named) - entries(image)
    assert not lost, f"lost entries that e2fsck keeps: {sorted(lost)}\n{said}"
