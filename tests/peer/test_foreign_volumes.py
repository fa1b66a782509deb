"""Volumes as other systems make and write them, judged by the host's own checkers: what they call sound, the system
calls clean and leaves as it is, and what they would mend, it mends."""

import os
import struct
import random
import re

import pytest

from tests.harness import BUILD
from tests.peer.damage import Ext2
from tools.volumes import run

MIB = 1 << 20


def probe(image, *arguments, stdin=b"", accepted=(0,)):
    return run(BUILD / "host/probe", "fs", image, *arguments, stdin=stdin, accepted=accepted)


def blank(path, size):
    path.write_bytes(b"")
    os.truncate(path, size)
    return path


def expect_clean_and_untouched(image):
    sound = image.read_bytes()
    for step in ("check", "repair"):
        said = probe(image, step).stdout.decode().splitlines()
        assert said[-1] == "0 problem(s), 0 fix(es)", (step, said)
        assert image.read_bytes() == sound, step


# A fresh volume of large clusters keeps 0 as its share in use, and so does a volume written by a system that never
# updates that hint: the host's checker calls both clean.
EXFAT_CLUSTERS = ["4K", "8K", "16K", "32K", "64K", "128K", "256K", "512K", "1M", "2M", "4M", "8M", "16M", "32M"]


@pytest.mark.parametrize("cluster", EXFAT_CLUSTERS)
def test_exfat_of_every_cluster_size_fresh_and_written_is_clean(tmp_path, cluster):
    image = blank(tmp_path / "volume.img", 256 * MIB)
    run("mkfs.exfat", "-c", cluster, image)
    run("fsck.exfat", "-n", image)
    expect_clean_and_untouched(image)

    # Written as another system writes: the files are there and the share in use is what the volume was made with.
    share = image.read_bytes()[112]
    contents = random.Random(cluster).randbytes(12 * MIB)
    probe(image, "put", "/parça.bin", stdin=contents)
    with open(image, "r+b") as volume:
        volume.seek(112)
        volume.write(bytes([share]))
    run("fsck.exfat", "-n", image)
    expect_clean_and_untouched(image)
    assert probe(image, "cat", "/parça.bin").stdout == contents


def fat32_chain(data, first):
    """The clusters of a chain, and where the FAT and the clusters lie."""
    sector, per_cluster, reserved, fats = data[11] | data[12] << 8, data[13], *struct.unpack_from("<HB", data, 14)
    fat_sectors, = struct.unpack_from("<I", data, 36)
    fat, heap = reserved * sector, (reserved + fats * fat_sectors) * sector
    chain = [first]
    while (link := struct.unpack_from("<I", data, fat + 4 * chain[-1])[0] & 0x0FFFFFFF) < 0x0FFFFFF8:
        chain.append(link)
    return chain, fat, fat_sectors * sector, heap, sector * per_cluster


def test_a_fat32_folder_stops_at_65536_slots_and_one_past_them_is_found(tmp_path):
    image = blank(tmp_path / "volume.img", 160 * MIB)
    run("mkfs.fat", "-F", 32, "-s", 1, image)
    # Names of three slots each: "." and ".." and 21,844 of them fill the folder.
    refused = probe(image, "fill", "/büyük", 22_000, accepted=(1,))
    assert b"no space left on device" in refused.stderr
    listed = probe(image, "list").stdout.decode().splitlines()
    assert sum(path.startswith("/büyük/") for path in listed) == 21_844
    run("fsck.fat", "-n", image)
    expect_clean_and_untouched(image)
    probe(image, "fill", "/başka", 10)

    # A folder that another writer grew by one cluster past the bound.
    data = bytearray(image.read_bytes())
    root, = struct.unpack_from("<I", data, 44)
    chain, fat, fat_bytes, heap, cluster = fat32_chain(data, root)
    slots = [heap + (c - 2) * cluster + i for c in chain for i in range(0, cluster, 32)]
    entry = next(slot for slot in slots if data[slot + 11] == 0x10)  # the first folder made, with its long name before
    first = struct.unpack_from("<H", data, entry + 20)[0] << 16 | struct.unpack_from("<H", data, entry + 26)[0]
    chain, *_ = fat32_chain(data, first)
    assert len(chain) * cluster == 65_536 * 32
    spare = next(c for c in range(3, len(data) // cluster) if struct.unpack_from("<I", data, fat + 4 * c)[0] == 0)
    for copy in (fat, fat + fat_bytes):
        struct.pack_into("<I", data, copy + 4 * chain[-1], spare)
        struct.pack_into("<I", data, copy + 4 * spare, 0x0FFFFFFF)
    data[heap + (spare - 2) * cluster:heap + (spare - 1) * cluster] = bytes(cluster)
    image.write_bytes(data)
    for step in ("check", "repair"):
        said = probe(image, step, accepted=(1,)).stdout.decode()
        assert f"dizin '/büyük': {65_536 + cluster // 32} yuva, en çok 65536 olabilir; onarılmadı" in said, said


def debugfs(image, commands):
    run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())


def free_counts(image):
    summary = dict(re.findall(r"^(.+?): +(.+)$", run("dumpe2fs", "-h", image).stdout.decode(), re.M))
    return int(summary["Free blocks"]), int(summary["Free inodes"])


def test_ext2_orphans_are_released_and_truncations_finished_as_e2fsck_does(tmp_path):
    # A file with indirect blocks cut to nothing and one with no name left, both on the list of a system that was
    # stopped before it could finish them.
    image = blank(tmp_path / "volume.img", 8 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, image)
    contents = random.Random(4).randbytes(32768)
    (tmp_path / "data").write_bytes(contents)
    (tmp_path / "small").write_bytes(contents[:5000])
    debugfs(image, f"write {tmp_path / 'data'} kept\nwrite {tmp_path / 'data'} cut\nwrite {tmp_path / 'small'} gone\n"
                   "sif cut size 0\nunlink gone\nsif <14> links_count 0\nssv last_orphan 13\nsif <13> dtime 14\n")
    reference = tmp_path / "reference.img"
    reference.write_bytes(image.read_bytes())
    run("e2fsck", "-fy", reference, accepted=(0, 1))

    # The look names the list, and never the size that a pass would grow back over what was cut away.
    looked = probe(image, "check", accepted=(1,)).stdout.decode()
    assert looked.startswith("yetim listesi boşaltılmamış (inode 13)") and "boyut" not in looked, looked
    said = probe(image, "repair").stdout.decode()
    assert "inode 13: yetim, 0 bayta kısaltıldı" in said and "inode 14: yetim, bırakıldı" in said, said
    run("e2fsck", "-fn", image)
    assert free_counts(image) == free_counts(reference)
    assert probe(image, "list").stdout.decode().split() == ["/lost+found", "/kept", "/cut"]
    assert probe(image, "cat", "/cut").stdout == b""
    assert probe(image, "cat", "/kept").stdout == contents
    assert probe(image, "check").stdout.decode().splitlines()[-1] == "0 problem(s), 0 fix(es)"


# A list whose link leads out of range, or to an inode below the first for files: e2fsck gives the list up before it
# touches the inode that holds the link, and the file being cut short keeps every byte it had.
@pytest.mark.parametrize("link", [99999, 5])
def test_an_ext2_orphan_list_that_leads_nowhere_is_given_up_before_the_inode_that_holds_it(link, tmp_path):
    image = blank(tmp_path / "volume.img", 8 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-N", 64, image)
    contents = random.Random(5).randbytes(40000)
    (tmp_path / "data").write_bytes(contents)
    debugfs(image, f"write {tmp_path / 'data'} first\nwrite {tmp_path / 'data'} cut\nsif cut size 1000\n"
                   f"ssv last_orphan 13\nsif <13> dtime {link}\n")
    reference = tmp_path / "reference.img"
    reference.write_bytes(image.read_bytes())
    run("e2fsck", "-fy", reference, accepted=(0, 1))

    said = probe(image, "repair").stdout.decode()
    assert "yetim, 1000 bayta" not in said, said
    run("e2fsck", "-fn", image)
    kept = Ext2.files(image)
    assert kept == Ext2.files(reference)
    assert kept["/cut"][:40000] == contents


# The Hurd keeps the high bits of a mode where other systems keep those of an attribute block: on its volumes they are
# no damage, and elsewhere both checkers clear them.
@pytest.mark.parametrize("system", ["hurd", "linux"])
def test_the_hurds_own_inode_field_is_kept_on_its_volumes(system, tmp_path):
    image = blank(tmp_path / "volume.img", 8 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-o", system, image)
    (tmp_path / "small").write_bytes(b"small\n")
    debugfs(image, f"write {tmp_path / 'small'} file\n")
    data = bytearray(image.read_bytes())
    table, = struct.unpack_from("<I", data, 2048 + 8)
    inode_size, = struct.unpack_from("<H", data, 1024 + 88)
    data[table * 1024 + 11 * inode_size + 118] = 1  # inode 12
    image.write_bytes(data)

    sound = run("e2fsck", "-fn", image, accepted=(0, 4)).returncode == 0
    assert sound == (system == "hurd")
    if sound:
        expect_clean_and_untouched(image)
        return
    said = probe(image, "repair").stdout.decode()
    assert "inode 12: kullanılmayan alanlar dolu" in said, said
    run("e2fsck", "-fn", image)


# A volume whose groups had checksums, and no longer has the feature: the checksums stay behind, which nothing reads,
# while a group still marked as not yet written is damage to both checkers.
@pytest.mark.parametrize("marked", [False, True])
def test_descriptors_left_by_a_feature_the_volume_dropped_are_sound(marked, tmp_path):
    image = blank(tmp_path / "volume.img", 16 * MIB)
    (tmp_path / "tree").mkdir()
    (tmp_path / "tree" / "small").write_bytes(b"small\n")
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-O", "uninit_bg", "-d", tmp_path / "tree", image)
    run("tune2fs", "-O", "^uninit_bg", image)
    data = bytearray(image.read_bytes())
    assert any(data[2048 + 30:2048 + 32]), "no checksum left behind"
    if marked:
        data[2048 + 32 + 18] |= 0x1  # group 1's inodes not yet written
        image.write_bytes(data)
    # e2fsck asks about the mark, but with -n its status stays 0.
    judged = run("e2fsck", "-fn", image, accepted=(0, 4))
    assert (judged.returncode == 0 and b"Fix?" not in judged.stdout) != marked, judged.stdout.decode()
    if not marked:
        expect_clean_and_untouched(image)
        return
    said = probe(image, "repair").stdout.decode()
    assert "grup 1: tanımın kullanılmayan alanları dolu" in said, said
    assert b"Fix?" not in run("e2fsck", "-fn", image).stdout


def test_a_big_sparse_file_on_revision_0_keeps_its_size_and_the_volume_gains_the_feature(tmp_path):
    image = blank(tmp_path / "volume.img", 16 * MIB)
    run("mke2fs", "-qF", "-r", 0, "-b", 4096, image)
    (tmp_path / "small").write_bytes(b"x" * 5000)
    debugfs(image, f"write {tmp_path / 'small'} big\nsif big size 4398050758656\n")
    assert "lacks LARGE_FILE flag" in run("e2fsck", "-fn", image, accepted=(4,)).stdout.decode()

    probe(image, "check", accepted=(1,))
    said = probe(image, "repair").stdout.decode()
    assert "büyük dosya özelliği işaretli değil" in said and "boyut" not in said, said
    run("e2fsck", "-fn", image)
    summary = run("dumpe2fs", "-h", image).stdout.decode()
    assert re.search(r"revision #: +1 ", summary) and re.search(r"features: +large_file\n", summary), summary
    assert "Size: 4398050758656" in run("debugfs", "-R", "stat big", image).stdout.decode()


def journal_superblock(image):
    block = int(run("debugfs", "-R", "bmap <8> 0", image).stdout.decode())
    return block * 1024


# Damage to the superblock of a journal inside its volume, which e2fsck finds: a count of users that only an outside
# journal has is cleared with the rest of the second version's fields; features nobody here knows stop the repair.
@pytest.mark.parametrize("offset, value, mended", [(64, 2, True), (64, 49, True), (40, 0x80, False), (44, 1, False)])
def test_a_damaged_journal_superblock_is_found_as_e2fsck_finds_it(tmp_path, offset, value, mended):
    image = blank(tmp_path / "volume.img", 8 * MIB)
    run("mke2fs", "-qF", "-t", "ext3", "-b", 1024, "-J", "size=1", image)
    position = journal_superblock(image)
    data = bytearray(image.read_bytes())
    struct.pack_into(">I", data, position + offset, value)
    image.write_bytes(data)
    run("e2fsck", "-fn", image, accepted=(12,))
    reference = tmp_path / "reference.img"
    reference.write_bytes(data)
    run("e2fsck", "-fy", reference, accepted=range(256))

    assert probe(image, "check", accepted=(1,)).stdout.decode().splitlines()[-1].startswith("1 problem(s)")
    repaired = probe(image, "repair", accepted=(0, 1))
    if not mended:
        assert repaired.returncode == 1 and "günlükte bilinmeyen özellikler" in repaired.stdout.decode()
        assert image.read_bytes() == data
        return
    assert repaired.returncode == 0, repaired.stdout.decode()
    run("e2fsck", "-fn", image)
    sound = image.read_bytes()
    assert sound[position:position + 1024] == reference.read_bytes()[position:position + 1024]


def test_blocks_listed_as_bad_under_a_file_on_a_full_volume_are_mended_and_counted(tmp_path):
    # No room to copy them to: e2fsck deletes the file, the system lets go of those blocks alone. Either way every
    # finding is mended, and the count of fixes says so.
    image = blank(tmp_path / "volume.img", 1 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-N", 32, image)
    free, _ = free_counts(image)
    contents = random.Random(5).randbytes((free - 12) * 1024)
    (tmp_path / "fill").write_bytes(contents)
    debugfs(image, f"write {tmp_path / 'fill'} fill\n")
    first = int(run("debugfs", "-R", "bmap fill 0", image).stdout.decode())
    debugfs(image, "".join(f"sif <1> block[{index}] {first + 20 + index}\n" for index in range(12)) +
            "sif <1> size 12288\nsif <1> blocks 24\n")
    run("e2fsck", "-fn", image, accepted=(4,))

    said = probe(image, "repair").stdout.decode().splitlines()
    assert said[-1] == "12 problem(s), 12 fix(es)", said
    run("e2fsck", "-fn", image)
    kept = probe(image, "cat", "/fill").stdout
    assert kept[:20 * 1024] == contents[:20 * 1024] and kept[32 * 1024:] == contents[32 * 1024:]


@pytest.mark.parametrize("root_full", [False, True])
def test_lost_files_on_a_full_volume_go_to_the_root_or_the_repair_says_why_not(tmp_path, root_full):
    image = blank(tmp_path / "volume.img", 1 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-N", 128, image)
    (tmp_path / "small").write_bytes(b"x" * 5000)
    (tmp_path / "empty").write_bytes(b"")
    # The root's block holds 1,000 bytes of records beside "." and "..": "f" takes 12, sixty names of 16 and one of
    # 20 leave 8, too few for "#12".
    names = "".join(f"write {tmp_path / 'empty'} name{number:04}\n" for number in range(60))
    names += f"write {tmp_path / 'empty'} name-longer1\n"
    debugfs(image, f"rmdir lost+found\nmkdir f\nwrite {tmp_path / 'small'} lost\nunlink lost\n" +
            (names if root_full else ""))
    free, _ = free_counts(image)
    (tmp_path / "fill").write_bytes(b"f" * 1024 * (free - 30))
    (tmp_path / "block").write_bytes(b"b" * 1024)
    debugfs(image, f"write {tmp_path / 'fill'} f/fill\n")
    debugfs(image, "".join(f"write {tmp_path / 'block'} f/b{number}\n" for number in range(free_counts(image)[0])))
    assert free_counts(image)[0] == 0
    damaged = image.read_bytes()

    repaired = probe(image, "repair", accepted=(0, 1))
    said = repaired.stdout.decode()
    if root_full:
        assert repaired.returncode == 1 and "inode 12: adına yer yok, birim dolu; bağlantısız kaldı" in said, said
        assert image.read_bytes() == damaged
        return
    assert repaired.returncode == 0 and "bağlantısız dosyalar kök dizine taşındı" in said, said
    run("e2fsck", "-fn", image)
    assert probe(image, "cat", "/#12").stdout == b"x" * 5000


def test_a_directory_block_past_2_gib_is_let_go_of_as_e2fsck_does(tmp_path):
    # A directory whose triple indirect block leads to a block at index 2,697,496: filling the holes before it would
    # take 2.6 million blocks, and the repair would run out of room.
    image = blank(tmp_path / "volume.img", 4 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-N", 64, image)
    debugfs(image, "mkdir d\n")
    triple, double, single, data = 3000, 3001, 3002, 3003
    contents = bytearray(image.read_bytes())
    struct.pack_into("<I", contents, triple * 1024 + 4 * 40, double)
    struct.pack_into("<I", contents, double * 1024 + 4 * 40, single)
    struct.pack_into("<I", contents, single * 1024 + 4 * 12, data)
    struct.pack_into("<IHBB", contents, data * 1024, 0, 1024, 0, 0)
    image.write_bytes(contents)
    debugfs(image, f"setb {triple} 4\nsif d block[TIND] {triple}\nsif d size 2762280960\nsif d blocks 10\n")
    reference = tmp_path / "reference.img"
    reference.write_bytes(image.read_bytes())
    assert "causes directory to be too big" in run("e2fsck", "-fy", reference, accepted=(1,)).stdout.decode()

    said = probe(image, "repair").stdout.decode()
    assert "inode 12: dizin 2 GiB'den öteye 1 blok gösteriyor" in said and "eksik" not in said, said
    run("e2fsck", "-fn", image)
    assert free_counts(image)[1] == free_counts(reference)[1]
