"""Backups kept for the loss of the system disk: a restore on a fresh install with the passphrase, names that the
sticks' file systems would merge, cut or refuse, a restore cut short and one without room."""

import re

import pytest

from tests.harness.backups import PASSPHRASE, made_backup
from tests.harness.media import formatted_disk
from tests.harness.shell import ACCOUNTS, PASSWORD, Shell, add_account
from tools import qemu
from tools.volumes import Fat32

STICK = "/media/nvme0n1"
UNDER_WAY = "/var/kovra/restore-under-way"
UNFINISHED = "Yarım kalmış bir geri yükleme var"

# Path, mode and owner: names differing only in case (ASCII and Turkish), names FAT refuses and one of 255 bytes.
NAMES = [
    ("/home/ada/Case.txt", 0o600, 1000),
    ("/home/ada/case.txt", 0o644, 1000),
    ("/home/ada/Şiir.txt", 0o600, 1000),
    ("/home/ada/şiir.txt", 0o640, 1000),
    ("/home/ada/a:b?c*<>|.txt", 0o600, 1000),
    ("/home/ada/" + "u" * 251 + ".txt", 0o600, 1000),
    ("/home/can/not.txt", 0o644, 1001),
    ("/home/can/.config/kovra/session", 0o600, 1001),
]
BIG = "/home/ada/big.bin"
BIG_BYTES = 6 << 20
# Large enough that each part of a restore takes a while.
LARGE = {BIG: bytes(range(256)) * (BIG_BYTES // 256), "/home/can/large.bin": bytes(3 << 20),
         "/etc/kovra/large.conf": b"#" * (3 << 20)}


def contents(path):
    return (path * 3).encode()


def machine_a(lab, stick, files):
    """Makes the administrator's backup on the stick and returns its folder; can then looks at the stick."""
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    for path, mode, uid in files:
        disk.write(path, contents(path), mode, uid)
    for path, data in LARGE.items():
        disk.write(path, data, 0o600, {"ada": 1000, "can": 1001}.get(path.split("/")[2], 0))
    shell = Shell(lab.boot(disk, *qemu.attach(stick, "nvme", name="stick"))).sign_in()
    backup = made_backup(shell, STICK)
    # The passphrase is a secret: shown as stars, and never written down.
    assert PASSPHRASE not in shell.machine.serial and PASSPHRASE.encode() not in stick.path.read_bytes()

    shell.switch_user("can")
    for folder in ["", "/data", "/data/0"]:
        listed = shell.run(f"ls {backup}{folder}")
        assert not re.search("(?i)case|iir|txt|session|users|big", listed), listed
    shell.machine.pull_the_plug()
    return backup


def machine_b(lab):
    """A fresh install whose administrator has the same name and password, and no key of machine A."""
    disk = lab.disk("recovery")
    add_account(disk)
    return disk


def restore(shell, backup, passphrase=PASSPHRASE, *, cut_at=None):
    shell.start(f"restore {backup}")
    shell.answer("yedek parolası: ", passphrase)
    if passphrase != PASSPHRASE:
        return shell.finish()
    shell.answer("yazın: ", "restore")
    if cut_at:
        shell.machine.wait_for(f"restore: {cut_at} geri yükleniyor\n")
        return shell.machine.pull_the_plug()
    return shell.finish()


def assert_restored(disk, files):
    accounts = [line.split(":")[:4] for line in disk.read(ACCOUNTS).decode().splitlines() if not line.startswith("#")]
    assert accounts == [["ada", "1000", "1", "/home/ada"], ["can", "1001", "0", "/home/can"]]
    for path, mode, uid in [*files, ("/home/ada", 0o700, 1000), ("/home/can", 0o700, 1001)]:
        assert (disk.entry(path).mode, disk.entry(path).uid) == (mode, uid), path
    assert all(disk.read(path) == contents(path) for path, *_ in files)
    assert all(disk.read(path) == data for path, data in LARGE.items())
    for folder in ["/home/ada", "/home/can", "/etc"]:
        assert not {".kovra-restore", ".kovra-restore-aside"} & set(disk.list(folder)), folder
    assert not disk.entry(UNDER_WAY)
    disk.check()


@pytest.mark.parametrize("kind", ["fat32", "exfat"])
def test_a_backup_restores_whole_on_a_fresh_install_with_its_passphrase(lab, kind):
    stick = formatted_disk(lab, kind)
    backup = machine_a(lab, stick, NAMES)
    if kind == "fat32":
        # A copy of the backup with one byte of one sealed copy changed.
        copies = Fat32(stick.path, 0, stick.path.stat().st_size)
        inner = backup.removeprefix(STICK)
        for name in ["keys", "manifest"]:
            copies.write(f"/changed/{name}", copies.read(f"{inner}/{name}"))
        for name in copies.list(f"{inner}/data/0"):
            data = copies.read(f"{inner}/data/0/{name}")
            if name == "3":
                data = data[:30] + bytes([data[30] ^ 0x20]) + data[31:]
            copies.write(f"/changed/data/0/{name}", data)

    disk = machine_b(lab)
    disk.root.fill("/full", leave=512)
    filled = [name for name in disk.list("/") if name.startswith("full.")]
    shell = Shell(lab.boot(disk, *qemu.attach(stick, "nvme", name="stick"))).sign_in()
    assert "yedek parolası yanlış" in restore(shell, backup, "başka bir parola")
    # Without room for all of it nothing changes, and the restore says how much it needs.
    printed = restore(shell, backup)
    needed = re.search(r"restore: yer yetmiyor: (\d+) MiB gerekiyor, (\d+) MiB boş; hiçbir şey değiştirilmedi", printed)
    assert needed and int(needed[1]) > BIG_BYTES >> 20 > int(needed[2]), printed
    assert "  ! " not in printed and "/home/can" not in shell.run("ls /home")
    for name in filled:
        shell.run(f"rm /{name}")

    if kind == "fat32":
        printed = restore(shell, f"{STICK}/changed")
        assert re.search(r"  ! /\S+ \(yedekteki kopya değiştirilmiş\)\n", printed) and "(1 hata)" in printed, printed
    printed = restore(shell, backup)
    assert "(0 hata)" in printed, printed
    assert PASSPHRASE not in shell.machine.serial
    shell.machine.pull_the_plug()
    assert_restored(disk, NAMES)


def state(disk):
    """What a restore changes, to compare after an undo."""
    folders = ["/home", "/home/ada", "/etc", "/etc/kovra"]
    # Signing in may hash a password anew, so the accounts are compared without their hashes.
    accounts = [line.split(":")[:4] for line in disk.read(ACCOUNTS).decode().splitlines() if not line.startswith("#")]
    return {folder: sorted(disk.list(folder)) for folder in folders} | {ACCOUNTS: accounts}


@pytest.mark.parametrize("moment, then", [("/home/ada", "again"), ("/home/can", "again"), ("/etc", "again"),
                                          ("/etc", "undo")])
def test_a_restore_cut_short_is_reported_at_boot_and_finished_by_running_it_again(lab, moment, then):
    files = [*NAMES, *[(f"{folder}/{number}.txt", 0o600, uid) for folder, uid in
                       [("/home/ada", 1000), ("/home/can", 1001), ("/etc/kovra/parts", 0)] for number in range(40)]]
    stick = formatted_disk(lab, "fat32")
    backup = machine_a(lab, stick, files)

    disk = machine_b(lab)
    disk.write("/home/ada/yeni.txt", "B'de yazıldı", 0o600, 1000)
    before = state(disk)
    devices = qemu.attach(stick, "nvme", name="stick")
    restore(Shell(lab.boot(disk, *devices)).sign_in(), backup, cut_at=moment)
    assert disk.entry(UNDER_WAY)

    machine = lab.boot(disk, *devices)
    machine.wait_for(f"recovery: the restore of {backup} did not finish")
    shell = Shell(machine).sign_in()
    assert f"{UNFINISHED}: {backup}. Kurtarma kipinde (açılışta B tuşu) 'restore {backup}' ile" in machine.serial
    machine.wait_for_screen(lambda picture: picture.getbbox() is not None, "the console's text")
    machine.screenshot("unfinished-restore")
    # A cut may leave the volume's own records to mend, whatever was writing; then the restore is finished or undone.
    shell.run("fsck -y")
    assert "yarım kaldı; önce onu yeniden çalıştırın" in shell.run(f"restore {STICK}/another")
    if then == "undo":
        shell.start("restore --undo")
        shell.answer("yazın: ", "undo")
        assert "restore: geri alındı" in shell.finish()
    else:
        assert "(0 hata)" in restore(shell, backup)
    shell.start("reboot")
    begun = len(machine.serial)
    machine.wait_for(re.compile(r"Users.*account\(s\)"))
    machine.wait_for("kovra login: ")
    assert UNFINISHED not in machine.serial[begun:]
    machine.pull_the_plug()
    if then == "undo":
        assert state(disk) == before and disk.read("/home/ada/yeni.txt") == "B'de yazıldı".encode()
        assert not disk.entry(UNDER_WAY) and not disk.entry("/home/can")
        disk.check()
    else:
        assert_restored(disk, files)
