"""Gathers the system's files in BUILD/root and makes the two disk images of them.

    python3 -m tools.make_image BUILD /path/on/disk=built/file...
"""

import shutil
import subprocess
import sys
from pathlib import Path

from tools.disk import MIB, Disk

IMAGE_SIZE = 512 * MIB
PLAIN_FILES = Path(__file__).resolve().parent.parent / "image"
FOLDERS = ("apps", "bin", "boot", "dev", "etc/kovra", "home", "lib/modules", "media", "tmp", "var")


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def install(source, target):
    """Copies a file; debug information stays behind in the build."""
    target.parent.mkdir(parents=True, exist_ok=True)
    if is_elf(source):
        subprocess.run(["llvm-strip-19", "--strip-all", "-o", target, source], check=True)
    else:
        shutil.copyfile(source, target)


def gather(tree, built):
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(PLAIN_FILES, tree)
    for folder in FOLDERS:
        (tree / folder).mkdir(parents=True, exist_ok=True)
    for target, source in built:
        install(source, tree / target.lstrip("/"))

    # The builder's umask has no say.
    for path in tree.rglob("*"):
        path.chmod(0o755 if path.is_dir() or is_elf(path) else 0o644)
    (tree / "tmp").chmod(0o1777)


def main(build, *pairs):
    build = Path(build)
    gather(build / "root", [pair.split("=", 1) for pair in pairs])
    Disk.create(build / "kovra.img", build / "root", IMAGE_SIZE)
    Disk.create(build / "kovra-live.img", build / "root", IMAGE_SIZE).configure(cmdline="live")


if __name__ == "__main__":
    main(*sys.argv[1:])
