"""Volumes as other systems make and write them, judged by the host's own checkers: what they call sound, the system
calls clean and leaves as it is, and what they would mend, it mends."""

import os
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
