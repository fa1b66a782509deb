"""The shell's fsck on damaged FAT32 and exFAT sticks: it finds the damage, an administrator's repair mends it, the
host's own checker then accepts the stick, and the files that were not damaged read back whole."""

import random
import re
import struct

from tests.harness import BUILD
from tests.harness.machine import wait_until
from tests.harness.media import formatted_disk
from tests.harness.shell import boot_shell
from tests.peer.damage import Exfat, Fat32
from tools import qemu
from tools.disk import MIB
from tools.volumes import FAT32_CLEAN, Fat32 as Fat32Volume, run

FILES = {
    "/Belgeler/Çok uzun bir Türkçe dosya adı.txt": "ışık\n".encode() * 500,
    "/Belgeler/alt/küçük.txt": b"small\n",
    "/Büyük dosya.bin": random.Random(3).randbytes(300_000),
}
FAT_END = 0x0FFFFFFF


def damaged_fat32(lab, in_use=False):
    """Two lost clusters in the first FAT only (so the copies differ too), and a wrong count in FSInfo; with `in_use`,
    the volume marked in use in every FAT copy too, as a cut or another system leaves it."""
    disk = formatted_disk(lab, "fat32")
    volume = Fat32Volume(disk.path, 0, 64 * MIB)
    for path, contents in FILES.items():
        volume.write(path, contents)
    with open(disk.path, "r+b") as image:
        boot = image.read(512)
        sector, reserved = struct.unpack_from("<H", boot, 11)[0], struct.unpack_from("<H", boot, 14)[0]
        info = struct.unpack_from("<H", boot, 48)[0] * sector
        fat = reserved * sector
        lost = 20_000  # far beyond the files
        image.seek(fat + 4 * lost)
        assert image.read(8) == bytes(8)
        image.seek(fat + 4 * lost)
        image.write(struct.pack("<II", lost + 1, FAT_END))
        image.seek(info + 488)
        image.write(struct.pack("<I", 12345))
        for copy in range(boot[16] if in_use else 0):
            image.seek(fat + copy * struct.unpack_from("<I", boot, 36)[0] * sector + 4)
            image.write(struct.pack("<I", FAT_END & ~FAT32_CLEAN))
    return disk, volume.read


def damaged_exfat(lab, in_use=False):
    """A file's cluster marked free in the allocation bitmap and clusters that nobody uses marked in use; with
    `in_use`, the volume marked dirty too."""
    disk = formatted_disk(lab, "exfat")
    for folder in ("/Belgeler", "/Belgeler/alt"):
        run(BUILD / "host/probe", "fs", disk.path, "fill", folder, 0)
    for path, contents in FILES.items():
        run(BUILD / "host/probe", "fs", disk.path, "put", path, stdin=contents)

    data = bytearray(disk.path.read_bytes())
    _, _, heap, count, root = struct.unpack_from("<IIIII", data, 80)
    cluster_bytes = 1 << (data[108] + data[109])
    listing = data[heap * (1 << data[108]) + (root - 2) * cluster_bytes:][:cluster_bytes]
    entries = [listing[at:at + 32] for at in range(0, cluster_bytes, 32)]
    bitmap = next(struct.unpack_from("<I", entry, 20)[0] for entry in entries if entry[0] == 0x81)
    big = next(struct.unpack_from("<I", entry, 20)[0] for entry in entries
               if entry[0] == 0xC0 and struct.unpack_from("<Q", entry, 24)[0] == len(FILES["/Büyük dosya.bin"]))
    bitmap_at = heap * (1 << data[108]) + (bitmap - 2) * cluster_bytes
    data[bitmap_at + (big + 1 - 2) // 8] &= ~(1 << (big + 1 - 2) % 8)  # a cluster of a file marked free
    last_byte = bitmap_at + (count - 1) // 8 - 1  # whole bytes near the end of the heap
    assert data[last_byte - 1:last_byte + 1] == bytes(2)
    data[last_byte - 1:last_byte + 1] = b"\xff\x0f"  # and twelve that nobody uses marked in use
    if in_use:
        data[106] |= 2  # VolumeDirty
    disk.path.write_bytes(data)

    def read(path):
        return run(BUILD / "host/probe", "fs", disk.path, "cat", path).stdout
    return disk, read


def test_fsck_finds_and_repairs_damaged_fat_sticks(lab):
    sticks = {"fat32": (Fat32, *damaged_fat32(lab)), "exfat": (Exfat, *damaged_exfat(lab))}
    for kind, disk, _ in sticks.values():
        assert kind.judge(disk.path), f"{kind.name}: the judge does not see the planted damage"

    devices = [word for number, (_, disk, _) in enumerate(sticks.values(), 1)
               for word in qemu.attach(disk, "usb", name=f"stick{number}")]
    shell = boot_shell(lab, lab.disk("console"), *devices)
    mounted = r"fs: mounted usb\d+ \((\w+) '.*'\) at (\S+)\n"
    wait_until(lambda: len(re.findall(mounted, shell.machine.serial)) == len(sticks), "both sticks")
    mounts = dict(re.findall(mounted, shell.machine.serial))

    verdict = r"fsck: \d+ dizin, \d+ dosya; boş \d+ küme\n"
    for name in sticks:
        mount = mounts[name]
        found = shell.run(f"fsck {mount}")
        assert re.fullmatch(rf"fsck: {mount} denetleniyor\n(  .+\n)+{verdict}"
                            rf"fsck: sorunlar var; onarmak için: sudo fsck -y {mount}\n", found), (name, found)

        repaired = shell.sudo(f"fsck -y {mount}")
        problems = re.fullmatch(rf"fsck: {mount} denetleniyor \(onarım açık\)\n(  .+\n)+{verdict}"
                                rf"fsck: (\d+) sorun bulundu, (\d+) düzeltme yapıldı\n", repaired)
        assert problems and int(problems[3]) >= 2, (name, repaired)

        again = shell.run(f"fsck {mount}")
        assert re.fullmatch(rf"fsck: {mount} denetleniyor\n(  .+\n)*{verdict}fsck: temiz\n", again), (name, again)
        assert "dosya.bin" in shell.run(f"ls {mount}")
        assert "unmounted" in shell.run(f"umount {mount}")
    shell.machine.pull_the_plug()

    for kind, disk, read in sticks.values():
        assert not (findings := kind.judge(disk.path)), (kind.name, findings)
        for path, contents in FILES.items():
            assert read(path) == contents, (kind.name, path)


def test_sticks_left_in_use_are_mended_when_they_are_plugged_in(lab):
    """The same damage on sticks that say they were left in use: their mount mends them before anything is written,
    and their unmount takes the mark away, so that the host's checker accepts them as they are."""
    sticks = {"fat32": (Fat32, *damaged_fat32(lab, in_use=True)), "exfat": (Exfat, *damaged_exfat(lab, in_use=True))}
    devices = [word for number, (_, disk, _) in enumerate(sticks.values(), 1)
               for word in qemu.attach(disk, "usb", name=f"stick{number}")]
    shell = boot_shell(lab, lab.disk("console"), *devices)
    mended = r"fs: (usb\d+) was left in use; its check mended (\d+) problems\n"
    wait_until(lambda: len(re.findall(mended, shell.machine.serial)) == len(sticks), "both mends")
    assert all(int(problems) >= 2 for _, problems in re.findall(mended, shell.machine.serial)), shell.machine.serial
    mounts = dict(re.findall(r"fs: mounted usb\d+ \((\w+) '.*'\) at (\S+)\n", shell.machine.serial))

    for name in sticks:
        assert "fsck: temiz\n" in shell.run(f"fsck {mounts[name]}"), name
        assert "unmounted" in shell.run(f"umount {mounts[name]}")
    shell.machine.pull_the_plug()

    for kind, disk, read in sticks.values():
        assert not (findings := kind.judge(disk.path)), (kind.name, findings)
        if kind is Exfat:  # which fsck.exfat -n does not report
            assert not disk.path.read_bytes()[106] & 2, "exfat: still marked dirty"
        for path, contents in FILES.items():
            assert read(path) == contents, (kind.name, path)
