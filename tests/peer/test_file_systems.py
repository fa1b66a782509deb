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


# Made by their own tools, filled by Kovra, judged by their own tools.
LARGE_VOLUMES = {
    "ext2": (["mke2fs", "-qF", "-t", "ext2", "-b", 4096, "-N", 150_000], ["e2fsck", "-fn"]),
    "fat32": (["mkfs.fat", "-F", 32, "-s", 1], ["fsck.fat", "-n"]),
    "exfat": (["mkfs.exfat"], ["fsck.exfat", "-n"]),
}


def large_volume(tmp_path, kind, size=96 * MIB):
    image = Disk.blank(tmp_path / kind, size).path
    run(*LARGE_VOLUMES[kind][0], image)
    return image


@pytest.mark.parametrize("kind", LARGE_VOLUMES)
def test_a_directory_of_140000_entries_lists_whole_and_checks_sound(tmp_path, kind):
    image = large_volume(tmp_path, kind)
    probe(image, "fill", "/büyük", 140_000)
    run(*LARGE_VOLUMES[kind][1], image)

    listed = probe(image, "list").stdout.decode().splitlines()
    assert sum(path.startswith("/büyük/") for path in listed) == 140_000
    assert "/büyük/139999 şarkı.mp3" in listed
    if kind == "ext2":
        assert probe(image, "repair").stdout.decode().splitlines()[-1] == "0 problem(s), 0 fix(es)"
        run(*LARGE_VOLUMES[kind][1], image)
