"""The shipped disk images, judged by the usual tools."""

import re
import stat
from pathlib import PurePosixPath

import pytest

from tests.harness import BUILD
from tools.disk import Disk
from tools.volumes import run

FOLDERS = {"/apps", "/bin", "/etc/kovra", "/home", "/lib/modules", "/tmp", "/var"}


def walk(volume, folder=PurePosixPath("/")):
    """Every entry below the folder, by path."""
    for name, entry in volume.list(folder).items():
        path = folder / name
        yield path, entry
        if entry.is_directory:
            yield from walk(volume, path)


@pytest.mark.parametrize("name, words", [("kovra.img", ""), ("kovra-live.img", "live")])
def test_the_images_are_laid_out_as_the_installer_does_it(name, words):
    disk = Disk(BUILD / name)
    report = run("sgdisk", "-v", "-p", disk.path).stdout.decode()
    assert "No problems found" in report
    assert re.search(r"1 +2048 +133119 .* EF00 +EFI\n +2 +133120 +\d+ .* 8304 +KOVRA\n", report)
    disk.check()

    assert {"BOOTX64.EFI"} == set(disk.list("/boot/EFI/BOOT"))
    assert {"kovra_os", "kovra.cfg"} == set(disk.list("/boot/boot"))
    assert f"cmdline={words}\n" in disk.read("/boot/boot/kovra.cfg").decode()
    with open(disk.path, "rb") as image:
        image.seek(disk.efi.offset)
        boot_sector = image.read(512)
        image.seek(disk.efi.offset + int.from_bytes(boot_sector[48:50], "little") * 512 + 488)
        free_count = image.read(4)
    # The installer writes it unknown; mkfs.fat writes the count, which fsck.fat has judged in `disk.check` above. The
    # kernel marks it unknown at its first change.
    assert free_count == b"\xff" * 4 or int.from_bytes(free_count, "little") < disk.efi.size // 512

    root = f"{disk.path}?offset={disk.root.offset}"
    features = run("dumpe2fs", "-h", root).stdout.decode()
    assert "ext_attr" not in re.search(r"Filesystem features: +(.*)", features)[1]
    assert re.search(r"\b0 symbolic links", run("e2fsck", "-fnv", root).stdout.decode())

    entries = dict(walk(disk.root))
    assert FOLDERS <= {str(path) for path, entry in entries.items() if entry.is_directory}
    assert all((entry.uid, entry.gid) == (0, 0) for entry in entries.values())
    assert entries[PurePosixPath("/tmp")].mode == stat.S_ISVTX | 0o777
    assert disk.read("/etc/kovra/version") == b"0.1.0\n"
    assert not {"users", "shadow", "passwd"} & {path.name for path in entries}, "no accounts come with the system"
