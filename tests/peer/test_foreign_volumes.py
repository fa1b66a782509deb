"""Volumes as other systems make and write them, judged by the host's own checkers: what they call sound, the system
calls clean and leaves as it is, and what they would mend, it mends."""

import os
import struct
import random

import pytest

from tests.harness import BUILD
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
