"""The installer's partition table and file systems, judged by the usual tools."""

import os
import re
import subprocess

import pytest

from tests.harness import BUILD
from tools.disk import MIB, Disk
from tools.volumes import Ext2, Fat32, run

OLD = b"\xa5"


def dirty_image(folder, size):
    """As a used disk would be, as far as the first tables reach."""
    image = folder / "volume.img"
    image.write_bytes(OLD * min(size, 12 * MIB))
    os.truncate(image, size)
    return image


def format_image(kind, image, sector_size=512):
    """Returns the complaint, if any."""
    command = [BUILD / "host/probe", "format", kind, image, str(sector_size)]
    return subprocess.run(command, capture_output=True, text=True).stderr.strip()


@pytest.mark.parametrize("sectors, blocks, free_blocks, inodes", [
    (128, 64, 55, 16),
    (16406, 8193, 8058, 1024),  # the last group would be too small
    (524288, 262144, 257965, 32768),
    (1048576, 131072, 129008, 65536),
    (41943040, 5242880, 5232285, 327680),
])
def test_ext2(tmp_path, sectors, blocks, free_blocks, inodes):
    image = dirty_image(tmp_path, sectors * 512)
    assert format_image("ext2", image) == ""

    Ext2(image, 0, sectors * 512).check()
    summary = dict(re.findall(r"^(.+?): +(.+)$", run("dumpe2fs", "-h", image).stdout.decode(), re.M))
    assert [int(summary[key]) for key in ("Block count", "Free blocks", "Inode count")] == [blocks, free_blocks, inodes]
    with open(image, "rb") as volume:
        assert volume.read(1024) == OLD * 1024


@pytest.mark.parametrize("mib, sector_size, clusters", [(33, 512, 66504), (64, 512, 129008), (300, 4096, 76618)])
def test_fat32(tmp_path, mib, sector_size, clusters):
    image = dirty_image(tmp_path, mib * MIB)
    assert format_image("fat32", image, sector_size) == ""

    assert f"1/{clusters} clusters" in run("fsck.fat", "-n", image).stdout.decode()
    assert Fat32(image, 0, mib * MIB).list("/") == {}


def test_gpt(tmp_path):
    image = dirty_image(tmp_path, 16384 * MIB)
    assert format_image("gpt", image) == ""

    report = run("sgdisk", "-v", "-p", image).stdout.decode()
    assert "No problems found" in report
    assert re.search(r"1 +2048 +133119 .* EF00 +EFI\n +2 +133120 +33554398 .* 8304 +KOVRA", report)
    with open(image, "rb") as disk:
        disk.seek(Disk(image).efi.offset)
        assert disk.read(65537) == bytes(65536) + OLD


@pytest.mark.parametrize("kind, size, sector_size, complaint", [
    ("ext2", 127 * 512, 512, "NoSpace"),
    ("fat32", 34 * 512, 512, "FAT32 için aygıt çok küçük"),
    ("fat32", 32 * MIB, 512, "FAT32 için aygıt çok küçük (en az 33 MiB)"),
    ("fat32", 256 * MIB, 4096, "FAT32 için aygıt çok küçük (4K sektörlü diskte en az 260 MiB)"),
    ("gpt", 1024, 512, "the partitions do not fit"),
    ("gpt", 65 * MIB, 512, "the partitions do not fit"),
])
def test_a_device_that_is_too_small_stays_untouched(tmp_path, kind, size, sector_size, complaint):
    image = dirty_image(tmp_path, size)
    before = image.stat().st_mtime_ns
    assert format_image(kind, image, sector_size) == complaint
    assert image.stat().st_mtime_ns == before
