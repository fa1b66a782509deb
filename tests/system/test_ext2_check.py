"""The shell's fsck on damaged ext2 sticks: an administrator's repair of damage it can mend is written and e2fsck then
accepts the stick; a repair that it cannot finish writes nothing, and the stick keeps every byte."""

import re
import struct

from tests.harness.machine import wait_until
from tests.harness.shell import boot_shell
from tests.peer.damage import Ext2
from tools import qemu
from tools.disk import MIB
from tools.volumes import run

CONTENTS = b"kept\n" * 1000


def ext2_stick(lab, folder, damage):
    """A stick of one group (so its superblock has no copy), with a file, damaged by debugfs commands."""
    disk = lab.blank_disk(8 * MIB)
    run("mke2fs", "-qF", "-t", "ext2", "-b", 1024, "-g", 8192, "-N", 64, disk.path)
    (folder / "kept").write_bytes(CONTENTS)
    run("debugfs", "-w", "-f", "-", disk.path, stdin=f"mkdir d\nwrite {folder / 'kept'} d/kept\n{damage}".encode())
    assert Ext2.judge(disk.path), "the judge does not see the planted damage"
    return disk


def test_fsck_writes_a_repair_that_it_finishes_and_nothing_of_one_it_cannot(lab, tmp_path):
    mended = ext2_stick(lab, tmp_path, "setb 6000 40\nsif d/kept links_count 3\n")
    # The same lost blocks, and a revision that no volume has: without a copy of the superblock to tell the volume,
    # the repair declines, and the blocks it would free stay as they are.
    declined = ext2_stick(lab, tmp_path, "setb 6000 40\n")
    with open(declined.path, "r+b") as image:
        image.seek(1024 + 76)
        image.write(struct.pack("<I", 3))
    before = declined.path.read_bytes()

    devices = [word for number, disk in enumerate((mended, declined), 1)
               for word in qemu.attach(disk, "usb", name=f"stick{number}")]
    shell = boot_shell(lab, lab.disk("console"), *devices)
    mounted = r"fs: mounted (usb\d+) \(ext2 '.*'\) at (\S+)\n"
    wait_until(lambda: len(re.findall(mounted, shell.machine.serial)) == 2, "both sticks")
    points = [point for _, point in sorted(re.findall(mounted, shell.machine.serial))]

    verdict = r"fsck: \d+ dizin, \d+ dosya, \d+ inode; boş \d+ blok / \d+ inode\n"
    outcomes = {}
    for point in points:
        outcomes[point] = shell.sudo(f"fsck -y {point}")
    written = [point for point, said in outcomes.items()
               if re.fullmatch(rf"fsck: {point} denetleniyor \(onarım açık\)\n(  .+\n)+{verdict}"
                               rf"fsck: \d+ sorun bulundu, [1-9]\d* düzeltme yapıldı\n", said)]
    kept = [point for point, said in outcomes.items()
            if "  onarım yazılmadı; disk olduğu gibi kaldı\n" in said
            and re.search(r"fsck: \d+ sorun bulundu; \d+ sorun onarılamayacağından hiçbir şey yazılmadı\n$", said)]
    assert len(written) == 1 and len(kept) == 1, outcomes
    assert "fsck: temiz" in shell.run(f"fsck {written[0]}")
    # The mount that declined goes on reading the stick as it was.
    assert shell.run(f"cat {kept[0]}/d/kept").startswith("kept\nkept\n")
    shell.machine.pull_the_plug()

    assert not (found := Ext2.judge(mended.path)), found
    assert Ext2.files(mended.path) == {"/d/kept": CONTENTS}
    assert declined.path.read_bytes() == before
