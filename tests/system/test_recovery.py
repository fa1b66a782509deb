"""Repairing a system: backups, recovery mode, boot settings and the previous kernel, across real restarts."""

import hashlib
import os
import re

import pytest

from tests.harness.backups import made_backup
from tests.harness.media import formatted_disk
from tests.harness.shell import ACCOUNTS, ADMINISTRATOR, PASSWORD, Shell, add_account, boot_shell
from tools import qemu
from tools.volumes import Ext2, Fat32, run

KERNEL = "/boot/boot/kovra_os"
SEAL_KEY = "/var/kovra/backup-key"
NEEDS_ROOT = "yönetici yetkisi gerekir"
NEEDS_RECOVERY = "yalnızca kurtarma kipinde"

# Path, mode and owner.
USER_FILES = [
    ("/home/can/not.txt", 0o644, 1001),
    ("/home/can/.config/kovra/session", 0o600, 1001),
    ("/etc/kovra-agent/config", 0o600, 0),
]


# A home deeper than any bound a walk once had: a backup takes it whole, a restore gives it back whole, a reset leaves
# nothing of it. (Short names, since debugfs takes paths of at most 256 bytes.)
DEEP_FILE = "/home/can" + "/d" * 70 + "/deep.txt"


def confirm(shell, command, *words):
    """Answers each question in turn, and returns all that the command printed."""
    begun = len(shell.machine.serial)
    shell.start(command)
    for word in words:
        shell.answer("yazın: ", word)
    shell.finish()
    return shell.machine.serial[begun:]


def restart(shell):
    shell.start("reboot")
    shell.machine.wait_for("Kovra OS 0.1.0")


def test_settings_rollback_and_the_b_key(lab):
    disk = lab.disk("console", guests=["command"])
    add_account(disk)
    add_account(disk, "can", admin=False)
    current = disk.read(KERNEL)
    previous = current.replace(b"Kovra OS 0.1.0\n", b"Kovra OS 0.1.0a")
    disk.write(f"{KERNEL}.old", previous)
    disk.write("/etc/secret", "sırrımız\n", 0o600)
    shell = boot_shell(lab, disk)
    machine = shell.machine

    for command in ["bootcfg add x", "backup /tmp", "reset-desktop"]:
        assert NEEDS_ROOT in shell.run(command)
        assert NEEDS_ROOT in shell.run(f"command {command}")
    for command in ["rollback", "restore /tmp", "factory-reset"]:
        assert NEEDS_RECOVERY in shell.sudo(command)
    for command in ["dmesg save /etc/users", f"dmesg save /tmp/..{KERNEL}", "command dmesg save /etc/new"]:
        assert "yazılamadı" in shell.run(command)

    assert "sırrımız" in shell.sudo("cat /etc/secret")
    assert "günlük kaydedildi: /tmp/log" in shell.run("dmesg save tmp/log")
    assert b"booted in" in disk.read("/tmp/log") and "sırrımız".encode() not in disk.read("/tmp/log")
    last = shell.run("dmesg 1")
    assert last.count("\n") == 1 and not last.startswith("shell:"), last
    assert re.search(r"2 threads\nMemory: .*Display:  1920x1080 \(Bga\).*Storage:\n  sata0 ", shell.run("hwinfo"), re.S)

    assert "kaydedildi" in shell.sudo("bootcfg add nodgpu")
    # The loader would have to cut a longer command line, so it is refused, and the saved one stays.
    assert "en çok 3000 bayt olabilir; kaydedilmedi" in shell.sudo("bootcfg add " + "x" * 2986)
    assert "cmdline = console nodgpu\nprevious kernel: available" in shell.run("bootcfg")

    # The key counts from the moment the keyboard works, so it is held, repeating, until the system has seen it.
    restart(shell)
    machine.wait_for("command line: console nodgpu")
    machine.wait_for(re.compile(r"OK.*mouse", re.I))
    start = len(machine.serial)
    while not re.search("recovery: entering|login: waiting", machine.serial[start:]):
        machine.press("b")
    machine.wait_for("recovery: entering recovery mode (B key)")
    shell.answer("kovra login: ", "\b" * 20 + "can")
    shell.answer("parola: ", PASSWORD)
    machine.wait_for("Kurtarma kipi yönetici hesabı gerektirir.")

    shell.sign_in()
    shell.sudo("echo")
    assert "root (uid 0)" in shell.run("whoami")
    assert "kurtarma kipinde masaüstü yok" in shell.run("desktop")
    assert "iptal edildi" in confirm(shell, "rollback", "Rollback")

    shell.run(f"mkdir {KERNEL}.swap")
    assert "dosyalar değiştirilemedi" in confirm(shell, "rollback", "rollback")
    shell.run(f"rm {KERNEL}.swap")
    assert "rollback: tamam" in confirm(shell, "rollback", "rollback")
    machine.screenshot("recovery")

    shell.start("reboot")
    machine.wait_for("Kovra OS 0.1.0a")
    machine.pull_the_plug()
    assert disk.read(f"{KERNEL}.old") == current
    disk.check()


@pytest.mark.parametrize("kind", ["fat32", "ext2", "exfat"])
def test_backup_reset_and_restore(lab, kind):
    disk = lab.disk("recovery")
    add_account(disk)
    add_account(disk, "can", admin=False)
    for path, mode, uid in [*USER_FILES, (DEEP_FILE, 0o600, 1001)]:
        disk.write(path, path, mode, uid)
    disk.write("/var/verid/system/pending", "")
    disk.write("/bin/kovra-update", "must not be started in recovery mode")
    disk.write("/var/kovra/sign-in-failures", "can 9\n", 0o600)

    spare, volume = formatted_disk(lab, kind), "/media/nvme0n1"
    copies = {"ext2": Ext2, "fat32": Fat32}.get(kind, lambda *_: None)(spare.path, 0, spare.path.stat().st_size)
    # Folders without a list that a plain user made, or could have made on a machine of his own, as root there: owners
    # prove nothing, so on every medium they give back only the administrator's own home, and of it only what is
    # sealed under this machine's key.
    forgeries = ["/forged", "/open/kovra-backup-20260114-0930", "/kovra-backup-20260114-0931"] if copies else []
    if copies:
        copies.make_folder("/open", 0o777)
    for folder, uid in zip(forgeries, [1001, 0, 0]):
        copies.write(f"{folder}/etc/users", b"can:1001:1:/home/can:pbkdf2-sha256$1$00$00\n", 0o600, uid)
        for planted in ["/home/yeni/notes.txt", "/home/yeni/.config/kovra/session"]:
            copies.write(folder + planted, b"planted", 0o600, uid)
    shell = boot_shell(lab, disk, *qemu.attach(spare, "nvme", name="spare"))
    machine = shell.machine
    assert "update:" not in machine.serial

    for target, folder in [("/tmp/..//home/can", "/home"), ("/etc/", "/etc")]:
        assert f"oluşturulamadı (yedek {folder} içinde olamaz)" in shell.run(f"backup {target}")
    backup = made_backup(shell, f"{volume}/", sudo=False)
    assert re.fullmatch(volume + r"/kovra-backup-\d{8}-\d{4}", backup)
    if kind == "ext2":
        assert copies.entry(backup.removeprefix(volume)).mode == 0o700

    assert "iptal edildi" in confirm(shell, "factory-reset", "reset")
    assert "tamam (0 silinemeyen öğe)" in confirm(shell, "factory-reset", "RESET")
    shell.run("rm /etc/kovra-agent/config")
    assert disk.list("/home") == {} and not disk.entry("/var/kovra/sign-in-failures")

    restart(shell)
    for question, answer in [("kullanıcı adı: ", "yeni"), ("parola: ", PASSWORD), ("parola (tekrar): ", PASSWORD)]:
        shell.answer(question, answer)
    shell.finish()
    assert "bir Kovra yedeği değil" in shell.run(f"restore {volume}")
    for folder in forgeries:
        restored = confirm(shell, f"restore {volume}{folder}", "restore")
        assert f"restore: {volume}{folder} eski biçimde" in restored
        assert "restore: 0 dosya (2 hata)" in restored and f"  ! {volume}{folder}/home/yeni/notes.txt\n" in restored
    restored = confirm(shell, f"restore {backup}/", "restore")
    assert re.search(r"bu makinenin 1\. yedeği, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(UTC\) tarihli", restored)
    assert "(0 hata)" in restored
    shell.run("bootcfg cmdline console")

    restart(shell)
    assert "wrote" in Shell(machine).sign_in("can").run("write /home/can/.config/yeni merhaba")
    machine.pull_the_plug()

    given_back = [*USER_FILES, (DEEP_FILE, 0o600, 1001), ("/home/can", 0o700, 1001), ("/etc/users", 0o600, 0)]
    for path, mode, uid in given_back:
        assert (disk.entry(path).mode, disk.entry(path).uid) == (mode, uid), path
    assert all(disk.read(path) == path.encode() for path, *_ in [*USER_FILES, (DEEP_FILE,)])
    assert not disk.entry("/home/yeni/notes.txt") and not disk.entry("/home/yeni/.config/kovra/session")
    disk.check()
    if copies:
        copies.check()
    else:
        run("fsck.exfat", "-n", spare.path)


def verifies(line, password):
    _, iterations, salt, key = line.split(":")[4].split("$")
    return hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(salt), int(iterations)).hex() == key


@pytest.mark.parametrize("kind", ["fat32", "ext2"])
def test_a_backup_stick_changed_elsewhere_gives_back_nothing_that_was_changed(lab, kind):
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    for path, mode, uid in USER_FILES:
        disk.write(path, path, mode, uid)
    secrets = [line.split("$")[-1].encode() for line in disk.read(ACCOUNTS).decode().splitlines()]
    secrets += [path.encode() for path, *_ in USER_FILES]
    stick = formatted_disk(lab, kind)
    copies = (Ext2 if kind == "ext2" else Fat32)(stick.path, 0, stick.path.stat().st_size)
    shell = boot_shell(lab, disk, *qemu.attach(stick, "nvme", name="stick"))
    machine = shell.machine

    # Backups of the same minute, with a change of can's password between the first two.
    backups = []
    for folder in ["older", "newer", "third"]:
        shell.sudo(f"mkdir /media/nvme0n1/{folder}")
        backups.append(made_backup(shell, f"/media/nvme0n1/{folder}"))
        if folder == "older":
            shell.start_with_sudo("passwd can")
            shell.answer("yeni parola: ", "yepyeni")
            shell.answer("yeni parola (tekrar): ", "yepyeni")
            assert "parola değiştirildi" in shell.finish()
    older, newer, third = backups

    # The plain user sees no copy of the accounts or of private files, nor their names, on any medium.
    shell.switch_user("can", "yepyeni")
    for path, *_ in [*USER_FILES, (ACCOUNTS,)]:
        printed = shell.run(f"cat {third}{path}").replace(f"{third}{path}: ", "")
        assert not re.search(f"{path}|pbkdf2", printed), path
    for folder in ["", "/data", "/data/0"]:
        assert not re.search("not.txt|session|users|config", shell.run(f"ls {third}{folder}")), folder
    # He puts accounts that make him an administrator in the place of a copy of the third: on FAT here, on ext2 on a
    # machine of his own, where the folder of the copy is root's and 0700 as the system made it.
    salt = os.urandom(16)
    key = hashlib.pbkdf2_hmac("sha256", PASSWORD.encode(), salt, 10)
    forged = f"can:1001:1:/home/can:pbkdf2-sha256$10${salt.hex()}${key.hex()}"
    if kind == "fat32":
        assert "wrote" in shell.run(f"write {third}/data/0/0 {forged}")
    shell.switch_user(ADMINISTRATOR)
    shell.sudo("bootcfg add recovery")
    machine.pull_the_plug()

    on_stick = lambda path: path.removeprefix("/media/nvme0n1")  # noqa: E731
    if kind == "ext2":
        copies.write(on_stick(third) + "/data/0/0", forged.encode() + b"\n", 0o600, 0)
    # In the newer one: the older sealed copies, with can's old password, in place of its own; a copy taken out.
    copied = sorted(copies.list(on_stick(older) + "/data/0"))
    for name in copied:
        copies.write(f"{on_stick(newer)}/data/0/{name}", copies.read(f"{on_stick(older)}/data/0/{name}"), 0o600, 0)
    copies.remove(f"{on_stick(newer)}/data/0/{copied[0]}")
    # In another, a byte of the list changed.
    changed = copies.read(on_stick(third) + "/manifest")
    copies.make_folder("/changed")
    copies.write("/changed/keys", copies.read(on_stick(third) + "/keys"))
    copies.write("/changed/manifest", changed[:40] + bytes([changed[40] ^ 1]) + changed[41:])
    # A list far larger than any backup writes is not read.
    copies.make_folder("/huge/etc")
    copies.write("/huge/manifest", bytes((16 << 20) + 64))

    shell = Shell(lab.boot(disk, *qemu.attach(stick, "nvme", name="stick")))
    shell.machine.wait_for("recovery: entering recovery mode (cmdline)")
    shell.sign_in()
    assert "içerik listesi bir yedeğinkinden büyük; okunmadı" in shell.run("restore /media/nvme0n1/huge")
    assert "içerik listesi doğrulanamadı" in shell.run("restore /media/nvme0n1/changed")
    # The whole older backup, whoever put it in the newer one's place, says what it is and is asked about.
    restored = confirm(shell, f"restore {older}", "hayır")
    assert "bu makinenin 1. yedeği" in restored and "son yedekten (bu makinenin 3. yedeği" in restored
    assert "daha eski" in restored and "restore: iptal edildi" in restored
    restored = confirm(shell, f"restore {third}", "restore")
    assert "daha eski" not in restored
    assert re.search(r"  ! /home/can/\S+ \(yedekteki kopya değiştirilmiş\)\n", restored) and "(1 hata)" in restored
    restored = confirm(shell, f"restore {newer}", "eski", "restore")
    assert restored.count(" (yedekteki kopya değiştirilmiş)\n") == len(copied) - 1, restored
    assert restored.count(" (yedekte yok)\n") == 1 and f"restore: 0 dosya ({len(copied)} hata)" in restored
    shell.machine.pull_the_plug()

    lines = [line for line in disk.read(ACCOUNTS).decode().splitlines() if not line.startswith("#")]
    assert [line.split(":")[:3] for line in lines] == [[ADMINISTRATOR, "1000", "1"], ["can", "1001", "0"]]
    assert verifies(lines[1], "yepyeni") and not verifies(lines[1], PASSWORD)
    assert not disk.entry("/etc/users.new") and not disk.entry("/home/eve")
    for path, mode, uid in [*USER_FILES, ("/home/can", 0o700, 1001)]:
        assert (disk.entry(path).mode, disk.entry(path).uid) == (mode, uid), path
    assert all(disk.read(path) == path.encode() for path, _, _ in USER_FILES)
    assert (disk.entry(SEAL_KEY).mode, disk.entry(SEAL_KEY).uid) == (0o600, 0)
    assert not any(secret in stick.path.read_bytes() for secret in secrets)
    disk.check()
    copies.check()


def test_reset_desktop_forgets_only_the_askers_choices(lab):
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    disk.write("/etc/kovra/desktop.conf", "dark=1\ntimezone=180\nresolution=1280x800\nuser.1000.dark=0\n"
                                          "user.1000.desktop_icons=0\nuser.1001.accent=3\n")
    shell = boot_shell(lab, disk)
    assert "reset-desktop: masaüstü ayarları varsayılana döndü" in shell.sudo("reset-desktop")
    shell.start("shutdown")
    shell.machine.wait_for_power_off()

    settings = set(disk.read("/etc/kovra/desktop.conf").decode().split())
    assert {"dark=1", "timezone=180", "resolution=1280x800", "user.1001.accent=3"} <= settings
    assert not any(line.startswith("user.1000.") for line in settings)
