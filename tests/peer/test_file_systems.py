"""Volumes that the host's tools have filled, read through `probe fs`."""

import random

import pytest

from tests.harness import BUILD
from tests.peer.damage import run_damage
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


def test_random_damage_is_repaired_or_refused_never_left():
    outcome = run_damage(48)
    assert not outcome.faults(), outcome.faults()
    assert outcome.repaired > outcome.volumes // 2
