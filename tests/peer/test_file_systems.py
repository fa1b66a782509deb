"""Volumes that the host's tools have filled, read through `probe fs`."""

import random

import pytest

from tests.harness import BUILD
from tools.disk import MIB, Disk
from tools.volumes import Ext2, Fat32, run

FILES = {
    "/Belgeler/Çok uzun bir Türkçe dosya adı, ığüşöç.txt": "ışık\n".encode(),
    "/Belgeler/alt/büyük dosya.bin": random.Random(1).randbytes(3 * MIB + 1),
    "/EMPTY": b"",
    "/lower.txt": b"an 8.3 name with case flags",
}


def probe(image, *arguments, accepted=(0,)):
    return run(BUILD / "host/probe", "fs", image, *arguments, accepted=accepted)


def filled(tmp_path, kind):
    volume = kind(Disk.blank(tmp_path / "volume", 40 * MIB).path, 0, 40 * MIB)
    volume.format(*([512] if kind is Fat32 else []))
    for path, contents in FILES.items():
        volume.write(path, contents)
    return volume


@pytest.mark.parametrize("kind", [Ext2, Fat32])
def test_lists_and_reads_everything(tmp_path, kind):
    image = filled(tmp_path, kind).image
    listed = set(probe(image, "list").stdout.decode().splitlines())
    assert listed - {"/lost+found"} == {*FILES, "/Belgeler", "/Belgeler/alt"}

    for path, contents in FILES.items():
        assert probe(image, "cat", path).stdout == contents
    assert b"no such file or directory" in probe(image, "cat", "/missing", accepted=(1,)).stderr
    assert probe(f"{image}.missing", "list", accepted=(1,)).stderr == f"cannot open {image}.missing\n".encode()


def test_repair_satisfies_e2fsck(tmp_path):
    volume = filled(tmp_path, Ext2)
    run("debugfs", "-w", "-R", "unlink Belgeler", volume.image)

    assert "4 bağlantısız inode bulundu" in probe(volume.image, "repair").stdout.decode()
    volume.check()
    assert "/alt/büyük dosya.bin" in probe(volume.image, "list").stdout.decode()


# Sound volumes, each made by its own tool or by Kovra's formatter and filled by Kovra with folders of every size
# from none to 140,000 entries: the host's checker and Kovra's both call them sound, and Kovra's changes nothing.
# Kovra's ext2 formatter gives a volume one inode for each 8 KiB, so its folders stop at a size that fits; a FAT32
# folder holds at most 65,536 slots, which is 21,844 of these names (three slots each) beside "." and "..".
LARGE_VOLUMES = {
    "ext2 by mke2fs": (["mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-N", 200_000], 160 * MIB, ["e2fsck", "-fn"]),
    "ext2 by Kovra": (["format", "ext2"], 256 * MIB, ["e2fsck", "-fn"]),
    "fat32 by mkfs.fat": (["mkfs.fat", "-F", 32, "-s", 1], 160 * MIB, ["fsck.fat", "-n"]),
    "fat32 by Kovra": (["format", "fat32"], 160 * MIB, ["fsck.fat", "-n"]),
    "exfat by mkfs.exfat": (["mkfs.exfat"], 160 * MIB, ["fsck.exfat", "-n"]),
}
FOLDER_SIZES = (0, 1, 2_500, 10_000, 40_000, 140_000)
FAT32_FULL_FOLDER = 21_844


def large_volume(tmp_path, maker):
    make, size, _ = LARGE_VOLUMES[maker]
    image = Disk.blank(tmp_path / "volume", size).path
    if make[0] == "format":
        run(BUILD / "host/probe", *make, image, 512)
    else:
        run(*make, image)
    return image


@pytest.mark.parametrize("maker", LARGE_VOLUMES)
def test_folders_of_every_size_list_whole_and_check_sound(tmp_path, maker):
    image = large_volume(tmp_path, maker)
    sizes = [size for size in FOLDER_SIZES if maker != "ext2 by Kovra" or size <= 10_000]
    if maker.startswith("fat32"):
        sizes = [size for size in sizes if size <= 10_000] + [FAT32_FULL_FOLDER]
    for size in sizes:
        probe(image, "fill", f"/büyük {size}", size)
    run(*LARGE_VOLUMES[maker][2], image)

    listed = probe(image, "list").stdout.decode().splitlines()
    for size in sizes:
        assert sum(path.startswith(f"/büyük {size}/") for path in listed) == size, size
    assert f"/büyük {sizes[-1]}/{sizes[-1] - 1:06} şarkı.mp3" in listed
    sound = image.read_bytes()
    assert probe(image, "check").stdout.decode().splitlines()[-1] == "0 problem(s), 0 fix(es)"
    assert image.read_bytes() == sound
    assert probe(image, "repair").stdout.decode().splitlines()[-1] == "0 problem(s), 0 fix(es)"
    assert without_check_time(image.read_bytes(), maker) == without_check_time(sound, maker)


def without_check_time(data, maker):
    """The volume without the time of its last check, which a repair of ext2 writes even when it finds nothing."""
    return data[:1088] + data[1092:] if maker.startswith("ext2") else data
