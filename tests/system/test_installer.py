"""The installer, run from the live stick."""

import hashlib
import os
import re

import pytest

from tests.harness import usb
from tests.harness.desktop import create_account
from tests.harness.installer import boot_live_console, start_installer
from tools.disk import MIB
from tools.qemu import attach
from tools.volumes import run

PLAYER_MIDDLE = (908, 520)
NOT_COPIED = {"/home/live", "/boot/boot/kernel.log", "/boot/boot/kovra.cfg", "/boot/NvVars", "/mnt"}
# What belongs to the stick's machine alone, so that each installed machine makes its own.
MACHINE_OWN = {"/var/kovra", "/etc/kovra-agent", "/var/lib/kovra-agent"}


def inventory(disk, folder="", skipped=frozenset()):
    """Kind, mode, owner and contents of everything on both volumes."""
    found = {}
    for name, entry in disk.list(folder).items():
        path = f"{folder}/{name}"
        if path not in NOT_COPIED | skipped:
            found[path] = entry, None if entry.is_directory else hashlib.sha256(disk.read(path)).hexdigest()
            found.update(inventory(disk, path, skipped) if entry.is_directory else {})
    return found


def verify_partition_table(disk):
    """sgdisk takes a plain file's sectors for 512 bytes, so a disk of larger ones goes through a loop device,
    where this machine lets us make one. None when it does not; the file systems are judged either way."""
    if disk.sector_size == 512:
        return run("sgdisk", "-v", disk.path).stdout
    if not os.access("/dev/loop-control", os.R_OK | os.W_OK):
        return None
    loop = run("losetup", "--find", "--show", "--read-only", "--sector-size", disk.sector_size, disk.path)
    device = loop.stdout.decode().strip()
    try:
        return run("sgdisk", "-v", device).stdout
    finally:
        run("losetup", "--detach", device)


def used_disk(lab):
    disk = lab.disk(size=2048 * MIB, sector_size=4096)
    disk.write("/eski", "what was on the disk before")
    disk.volumes_mounted_by_the_kernel = True
    return disk


def blank_disk(lab):
    disk = lab.blank_disk(256 * MIB)
    disk.volumes_mounted_by_the_kernel = False
    return disk


@pytest.mark.parametrize("bus, make_target", [("ahci", blank_disk), ("nvme", used_disk)],
                         ids=["smallest blank disk", "used disk with 4096-byte sectors"])
def test_the_new_disk_equals_the_stick_and_boots(lab, bus, make_target):
    stick = lab.disk("live", image="kovra-live.img")
    stick.make_folder("/var/özel", 0o700, uid=1234)
    stick.write("/var/özel/gizli", "sır", 0o600, uid=1234)
    # A home of an account that the stick's machine has: its account is not carried, so neither is the home.
    stick.make_folder("/home/eski", 0o700, uid=1234)
    stick.write("/home/eski/mektup", "eskinin", 0o600, uid=1234)
    for own in ["/var/kovra/backup-key", "/var/kovra/sign-in-failures", "/etc/kovra-agent/config",
                "/var/lib/kovra-agent/reported"]:
        stick.write(own, "bu makinenin", 0o600, uid=0)
    target = make_target(lab)

    shell = boot_live_console(lab, *attach(target, bus, name="target"), stick=stick)
    if target.volumes_mounted_by_the_kernel:
        # A volume of it is mounted, and somebody may be using it: it is named, and nothing is asked or written
        # until it is taken away.
        start_installer(shell, confirm=None)
        [refusal] = [line for line in shell.finish().splitlines() if line.startswith("kovra-install: ")]
        points = re.fullmatch(r"kovra-install: hedef disk \(/dev/\w+\) kullanımda: ((?:/media/\w+ ?)+) bağlı\. Önce "
                              r"ayır \(sudo umount (?:/media/\w+|<yer>)\) ve yeniden dene\.", refusal)[1].split()
        assert "Onaylamak" not in shell.machine.serial
        for point in points:
            shell.sudo(f"umount {point}")
    start_installer(shell)
    assert "Kurulum tamamlandı." in shell.finish()
    shell.machine.pull_the_plug()

    target.check()
    if (report := verify_partition_table(target)) is not None:
        assert b"No problems found" in report
    assert inventory(target, skipped=MACHINE_OWN) == inventory(stick, skipped=MACHINE_OWN | {"/home/eski"})
    assert not any(target.entry(own) for own in MACHINE_OWN) and all(stick.entry(own) for own in MACHINE_OWN)
    assert target.list("/home") == {} and target.entry("/home").mode == 0o755

    machine = lab.boot(target, bus=bus)
    create_account(machine)
    machine.wait_for("setup: ready")
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type("k-player\n")
    machine.wait_for("k-player: ready")
    machine.wait_for_screen(lambda picture: picture.getpixel(PLAYER_MIDDLE) != (0, 0, 0), "the player's window")
    machine.screenshot("player-on-the-new-disk")


def test_cancelling_changes_nothing(lab):
    target = lab.disk()
    digest = hashlib.sha256(target.path.read_bytes()).digest()
    small = lab.blank_disk(255 * MIB)
    # Its sectors need a 300 MiB EFI partition, which would leave no room for the root.
    large_sectors = lab.blank_disk(300 * MIB, sector_size=4096)
    shell = boot_live_console(lab, *attach(target, name="target"), *attach(small, name="small"),
                              *attach(large_sectors, "nvme", name="large"))

    assert "yönetici gerekir" in shell.run("kovra-install")
    in_use = "kovra-install: hedef disk (/dev/sata0) kullanımda: /media/sata0p2 bağlı. Önce ayır (sudo umount " \
             "/media/sata0p2) ve yeniden dene."
    invalid = "kovra-install: geçersiz disk numarası (1 ile 1 arasında bir sayı yaz)"
    for number, told in [("", "İptal edildi."), ("2", invalid), ("bir", invalid), ("1", in_use), ("1", "İptal edildi.")]:
        if told == "İptal edildi." and number:
            shell.sudo("umount /media/sata0p2")
        start = len(shell.machine.serial)
        start_installer(shell, number, confirm=False if told != in_use else None)
        assert told in shell.finish()
        offered = shell.machine.serial[start:].split("Hedef diskler:\n")[1].split("Kurulacak")[0]
        assert offered.count(")") == 1 and "nvme" not in offered, offered
    shell.machine.pull_the_plug()
    assert hashlib.sha256(target.path.read_bytes()).digest() == digest


def test_a_failing_disk_gives_one_line(lab):
    rules = lab.folder / "rules"
    rules.write_text('[inject-error]\nevent = "write_aio"\niotype = "write"\nerrno = "5"\nsector = "133130"\n')
    target = lab.blank_disk(256 * MIB)
    target.path = f"blkdebug:{rules}:{target.path}"

    shell = boot_live_console(lab, *attach(target, name="target"))
    start_installer(shell)
    output = shell.finish()
    assert "tamamlandı" not in output
    complaints = [line for line in output.splitlines() if "yazılamadı" in line or "I/O error" in line]
    assert complaints == ["kovra-install: bölüm tablosu yazılamadı: I/O error"]
    assert "[/bin/kovra-install exited with 1]" in output


def test_a_disk_that_does_not_read_through_is_named_before_any_question(lab):
    """Its first sector reads, and its last does not."""
    rules = lab.folder / "rules"
    rules.write_text('[inject-error]\nevent = "read_aio"\niotype = "read"\nerrno = "5"\nsector = "524287"\n')
    target = lab.blank_disk(256 * MIB)
    digest = hashlib.sha256(target.path.read_bytes()).digest()
    target.path = f"blkdebug:{rules}:{target.path}"

    shell = boot_live_console(lab, *attach(target, name="target"))
    start_installer(shell, confirm=None)
    output = shell.finish()
    failures = [line for line in output.splitlines() if line.startswith("kovra-install: ")]
    assert len(failures) == 1 and re.fullmatch(r"kovra-install: hedef disk \(/dev/\w+\) okunamıyor: \d+\. MiB "
                                               r"okunamadı \(I/O error\)\. Başka bir disk seç\.", failures[0]), output
    assert "çıkarıldı" not in output and "Onaylamak" not in output
    shell.machine.pull_the_plug()
    assert hashlib.sha256(open(str(target.path).split(":")[-1], "rb").read()).digest() == digest


@pytest.mark.parametrize("pulled, bus, told", [
    ("disk0", "ahci", r"Live USB \(/dev/\w+\) çıkarıldı; kurulum yarıda kaldı\. Takıp kovra-install'ı yeniden çalıştır\."),
    ("target", "usb", r"hedef disk \(/dev/\w+\) çıkarıldı; kurulum yarıda kaldı\. Diski takıp kovra-install'ı yeniden "
                      r"çalıştır\."),
], ids=["the stick", "the target"])
def test_a_disk_pulled_during_the_copy_is_named(lab, pulled, bus, told):
    target = lab.blank_disk(256 * MIB)
    shell = boot_live_console(lab, *attach(target, bus, name="target"))
    start_installer(shell)
    shell.machine.wait_for("[3/5]")
    usb.throttle(shell.machine, pulled, 1 << 20)  # so that the copy is still under way when the disk goes
    shell.machine.wait_for("[4/5] Sistem kopyalanıyor")
    usb.unplug(shell.machine, pulled)

    output = shell.finish()
    failures = [line for line in output.splitlines() if line.startswith("kovra-install: ")]
    assert len(failures) == 1 and re.fullmatch(f"kovra-install: {told}", failures[0]), output


def test_nothing_is_written_once_the_stick_has_gone(lab):
    target = lab.blank_disk(256 * MIB)
    shell = boot_live_console(lab, *attach(target, name="target"))
    shell.start_with_sudo("kovra-install")
    shell.answer("Kurulacak disk numarası (iptal: boş bırak): ", "1")
    shell.machine.wait_for("Onaylamak için disk adını yaz (")
    name = shell.machine.read_until("): ")
    usb.unplug(shell.machine, "disk0")
    shell.machine.wait_for(re.compile(r"storage: \w+ removed"))
    shell.machine.type(name + "\n")

    failures = [line for line in shell.finish().splitlines() if line.startswith("kovra-install: ")]
    assert len(failures) == 1 and failures[0].startswith("kovra-install: Live USB (/dev/"), failures
    assert "[1/5]" not in shell.machine.serial
    shell.machine.pull_the_plug()
    with open(target.path, "rb") as disk:
        assert not any(disk.read(4 * MIB)), "the target was written"
