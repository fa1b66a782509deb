"""The host's checker beside e2fsck -fn on an ext2 volume of 100,000 files that mke2fs filled: `probe fs IMAGE check`
reads the image a block at a time, as the kernel reads a disk, and judges it without repairing."""

from bench import host_rows
from tests.harness import BUILD
from tools.volumes import run

PROBE = BUILD / "host" / "probe"
FILES = 100_000
FOLDERS = 100


def measure(lab):
    tree = lab.folder / "tree"
    for folder in range(FOLDERS):
        (tree / f"d{folder}").mkdir(parents=True)
        for number in range(FILES // FOLDERS):
            (tree / f"d{folder}" / f"file-{number}").touch()
    image = lab.folder / "files.img"
    with open(image, "wb") as opened:
        opened.truncate(512 << 20)
    run("mke2fs", "-qF", "-t", "ext2", "-N", FILES + 10_000, "-d", tree, image)

    timed = host_rows({"kovra": [PROBE, "fs", image, "check"], "e2fsck": ["e2fsck", "-fn", image]})
    yield timed.figure(f"ext2 check of a volume of {FILES:,} files, host", "kovra", "e2fsck", "e2fsck -fn", at_most=3)
