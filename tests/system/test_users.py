"""Accounts, and what each may do with files. The checks are in tests/kernel/accounts.cpp and tests/guests/."""

import hashlib
import io
import re
import time

from PIL import Image

from tests.harness import wait_until
from tests.harness.backups import made_backup
from tests.harness.desktop import desktop_disk, install_pane
from tests.harness.media import formatted_disk
from tests.harness.scenarios import expect_pass, scenario_disk
from tests.harness.shell import Shell, add_account, add_two_accounts
from tools import qemu


def test_accounts_and_their_rights(lab):
    scenarios = [
        "add_user:ayse:şifre:admin",
        "add_user:veli:parola",
        "write_file:/home/ayse/diary:secret",
        "account_changes",
        "sessions",
        "run:1001:/bin/file_checks:own-files",
        "run:1001:/bin/file_checks:trespassing",
        "run:0:/bin/file_checks:volumes",
    ]
    disk = scenario_disk(lab, *scenarios, flags="console no-shell", guests=["file_checks"])
    disk.write("/etc/kovra-agent/config", "token", 0o600)
    disk.write("/etc/kovra/desktop.conf", "dark=1\n")
    machine = lab.boot(disk)
    *_, listing = [expect_pass(machine) for _ in scenarios]
    machine.pull_the_plug()
    disk.check()

    assert re.search(r"^disk sata0 \d+ 0 QEMU_HARDDISK\npart sata0p1 sata0 131072 efi \S{36}$", listing, re.MULTILINE)
    assert f" linux-root {str(disk.root_guid).upper()}\n" in listing
    assert "mount / sata0p2 ext2 KOVRA\nmount /tmp/efi_system sata0p1 fat32 EFI\n" in listing
    assert abs(int(re.search(r"^time (\d+)", listing, re.MULTILINE)[1]) - time.time()) < 600
    assert "\nuser root: file_checks: one line\\x0aonly\n" in listing

    comment, ayse, *_ = disk.read("/etc/users").decode().splitlines()
    *account, stored = ayse.split(":")
    scheme, iterations, salt, key = stored.split("$")
    assert comment.startswith("#") and account == ["ayse", "1000", "1", "/home/ayse"]
    assert (scheme, iterations, len(salt)) == ("pbkdf2-sha256", "100000", 32)
    assert key == hashlib.pbkdf2_hmac("sha256", "şifre".encode(), bytes.fromhex(salt), 100_000).hex()

    assert (disk.entry("/etc/users").mode, disk.entry("/etc/users").uid) == (0o600, 0)
    assert (disk.entry("/home/veli").mode, disk.entry("/home/veli").uid) == (0o700, 1001)
    assert disk.entry("/etc/users.new") is None


def test_the_live_account_signs_itself_in_and_is_never_saved(lab):
    disk = scenario_disk(lab, "live_session", flags="console live")
    machine = lab.boot(disk, cpus=1)
    expect_pass(machine)
    machine.pull_the_plug()

    assert [line.split(":")[0] for line in disk.read("/etc/users").decode().splitlines()[1:]] == ["ayse"]


REFUSED = "izin yok (yönetici için: sudo)"
NEEDS_ROOT = "yönetici yetkisi gerekir (sudo ya da kurtarma kipi)"
NEEDS_ADMINISTRATOR = "bu işlem için yönetici olmalısın"

# What only the administrator and ayse may read.
SECRETS = {"/home/ayse/diary": "ayşenin günlüğü", "/etc/kovra-agent/config": "token=agentsecret"}

# A plain user at the console against another user, the accounts, the boot volume, devices, backups and the desktop's
# settings; each with the answer it must get. "{backup}" is the administrator's backup on a stick without owners.
ATTEMPTS = [
    ("ls /home/ayse", f"/home/ayse: {REFUSED}"),
    *[(f"cat {path}", f"{path}: {REFUSED}") for path in ["/home/ayse/diary", "/etc/users", "/etc/kovra-agent/config",
      "/dev/sata0"]],
    *[(f"write {path} x", f"{path}: {REFUSED}") for path in ["/home/ayse/diary", "/home/ayse/new", "/etc/users",
      "/etc/kovra/desktop.conf", "/boot/boot/kovra.cfg", "/dev/sata0p2"]],
    *[(f"rm {path}", f"{path}: {REFUSED}") for path in ["/home/ayse/diary", "/etc/users", "/etc/kovra/desktop.conf",
      "/boot/boot/kovra_os"]],
    ("mkdir /home/ayse/new", f"/home/ayse/new: {REFUSED}"),
    ("rm /tmp/nothing", "rm: /tmp/nothing: no such file or directory"),
    ("rm /etc/nothing", "rm: /etc/nothing: no such file or directory"),
    ("rm /home/ayse/nothing", f"/home/ayse/nothing: {REFUSED}"),
    ("umount /boot", f"/boot: {REFUSED}"),
    ("umount /", f"/: {REFUSED}"),
    ("command umount /boot", f"/boot: {REFUSED}"),
    ("dmesg save /boot/boot/kernel.log", "dmesg: /boot/boot/kernel.log yazılamadı"),
    ("dmesg save /etc/users", "dmesg: /etc/users yazılamadı"),
    ("insmod /tmp/evil.kko", "insmod: yönetici yetkisi gerekir (sudo)"),
    ("bootcfg add quiet", f"bootcfg: {NEEDS_ROOT}"),
    ("fsck -y", NEEDS_ADMINISTRATOR),
    ("useradd eve admin", NEEDS_ADMINISTRATOR),
    ("userdel ayse", NEEDS_ADMINISTRATOR),
    ("passwd ayse", NEEDS_ADMINISTRATOR),
    ("sudo whoami", "sudo: veli yönetici değil"),
    ("reset-desktop", f"reset-desktop: {NEEDS_ROOT}"),
    ("backup /tmp", f"backup: {NEEDS_ROOT}"),
    ("restore {backup}", "restore: yalnızca kurtarma kipinde"),
    ("factory-reset", "factory-reset: yalnızca kurtarma kipinde"),
    ("cat {backup}/etc/users", ""),
    ("cat {backup}/etc/kovra-agent/config", ""),
    ("cat {backup}/home/ayse/diary", ""),
    ("file_checks trespassing", f"/boot: {REFUSED}"),  # a program's kernel command; it prints its failures
]


def test_another_users_view(lab):
    disk = lab.disk("console", guests=["file_checks", "command"])
    add_two_accounts(disk)
    for path, text in SECRETS.items():
        disk.write(path, text, 0o600, 1000 if path.startswith("/home/ayse") else 0)
    disk.write("/etc/kovra/desktop.conf", "dark=1\n")
    stick = formatted_disk(lab, "fat32")

    shell = Shell(lab.boot(disk, *qemu.attach(stick, "nvme", name="stick"))).sign_in("ayse")
    backup = made_backup(shell, "/media/nvme0n1")
    shell.run("write /home/ayse/pin.txt 4711-pin")
    assert "pin.txt" in shell.run("ls /home/ayse")
    shell.switch_user("veli")

    for command, answer in ATTEMPTS:
        printed = shell.run(command.format(backup=backup))
        assert answer in printed, (command, printed)
        assert not any(secret in printed for secret in [*SECRETS.values(), "pbkdf2", "exited"]), (command, printed)

    assert "günlük kaydedildi" in shell.run("dmesg save /tmp/seen-by-veli")

    shell.machine.pull_the_plug()
    # What ayse typed and was shown is not in the log that veli reads, and his program cannot pass for sudo.
    log = disk.read("/tmp/seen-by-veli").decode()
    assert not any(private in log for private in ["4711-pin", "pin.txt", "diary"]), log
    assert "\nuser veli: file_checks: sudo: ayse ran 'reboot'\\x1b[2J\n" in log
    assert not re.search(r"^sudo: ayse ran", log, re.MULTILINE)
    assert all(disk.read(path).decode() == text for path, text in SECRETS.items())
    assert disk.read("/etc/kovra/desktop.conf") == b"dark=1\n" and disk.entry("/boot/boot/kovra_os")
    disk.check()


def test_a_picture_is_the_wallpaper_only_while_its_chooser_may_read_it(lab):
    """veli chose /tmp/later.bmp while it was his; since then ayse's private picture lies there."""
    picture = io.BytesIO()
    Image.new("RGB", (30, 20), (200, 30, 40)).save(picture, "BMP")
    disk = desktop_disk(lab, prefs="wallpaper=image:/tmp/later.bmp\nwallpaper_uid=1001\n")
    add_two_accounts(disk)
    disk.write("/tmp/later.bmp", picture.getvalue(), 0o600, 1000)

    machine = lab.boot(disk)
    machine.wait_for("wallpaper: cannot read /tmp/later.bmp\n")
    machine.pull_the_plug()


def guess_with_sudo(shell, times):
    for _ in range(times):
        shell.start("sudo whoami")
        shell.answer("parolası: ", "yanlış")
        assert "sudo: parola hatalı" in shell.finish()


def test_guessing_a_password_waits_longer_and_longer_also_after_a_restart(lab):
    disk = lab.disk("console")
    add_account(disk)  # with a hash of ten rounds, as an older system made them
    add_account(disk, "can", admin=False)
    shell = Shell(lab.boot(disk)).sign_in()
    machine = shell.machine

    # sudo and the sign-in count wrong passwords of one account together; three go free, the fourth makes the next
    # attempt wait, whatever its password.
    guess_with_sudo(shell, 3)
    shell.start("logout")
    shell.answer("kovra login: ", "ada")
    shell.answer("parola: ", "yanlış")
    machine.wait_for("Giriş başarısız.")
    assert "waits" not in machine.serial

    # A restart forgets nothing: the first attempt after it waits the whole time.
    machine.pull_the_plug()
    machine = lab.boot(disk)
    shell = Shell(machine).sign_in()
    assert "login: 'ada' waits 1000 ms after 4 failed attempts\n" in machine.serial
    assert "root (uid 0)" in shell.sudo("whoami")
    assert machine.serial.count("waits") == 1
    machine.pull_the_plug()

    # The right password cleared the count, and the old hash was made again with the rounds that new ones get.
    assert disk.read("/var/kovra/sign-in-failures") == b""
    assert (disk.entry("/var/kovra").mode, disk.entry("/var/kovra/sign-in-failures").mode) == (0o700, 0o600)
    lines = dict(line.split(":", 1) for line in disk.read("/etc/users").decode().splitlines() if ":" in line)
    _, rounds, salt, key = lines["ada"].split(":")[3].split("$")
    assert int(rounds) == 100_000
    assert hashlib.pbkdf2_hmac("sha256", b"gizli", bytes.fromhex(salt), 100_000).hex() == key
    assert lines["can"].split(":")[3].split("$")[1] == "10"
    disk.check()


def test_names_that_no_account_has_wait_too_and_push_out_no_record_of_an_account(lab):
    disk = lab.disk("console")
    add_account(disk)
    shell = Shell(lab.boot(disk))
    machine = shell.machine

    def fail(name, password="yanlış"):
        shell.answer("kovra login: ", name)
        shell.answer("parola: ", password)
        machine.wait_for("Giriş başarısız.")

    for _ in range(3):
        fail("ada")
    # Strangers' names are counted together: three go free, and then each waits longer first, as for an account.
    for number in range(6):
        fail(f"stranger{number}")
    assert re.search(r"login: '\+unknown' waits \d+ ms after 4 failed attempts\n", machine.serial)
    assert re.search(r"login: '\+unknown' waits \d+ ms after 5 failed attempts\n", machine.serial)

    shell.sign_in()
    shell.run("dmesg save /home/ada/log")
    machine.pull_the_plug()
    log = disk.read("/home/ada/log").decode()
    # The guesses for the account are records; the strangers' are kernel lines, which never reach the records' room.
    assert log.count("login: failed attempt for 'ada'\n") == 3
    assert "login: failed attempt for a name that no account has\n" in log
    assert "stranger" not in log


def test_a_full_disk_leaves_the_back_off_on(lab):
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    # A plain user has filled the root: what is left is what the formatter keeps for root.
    reserved = disk.root.reserved_blocks()
    assert reserved * 4096 >= 20 * 1024 * 1024
    disk.root.fill("/home/can/full", uid=1001, leave=reserved)
    shell = Shell(lab.boot(disk)).sign_in()
    machine = shell.machine
    guess_with_sudo(shell, 4)
    assert "cannot keep" not in machine.serial
    machine.pull_the_plug()

    # The counts were kept, so the first attempt after a restart waits. Then not a block is left, not even for root: a
    # wrong password that cannot be counted waits the longest before it is answered.
    disk.root.fill("/full")
    shell = Shell(lab.boot(disk))
    shell.answer("kovra login: ", "ada")
    shell.answer("parola: ", "yanlış")
    machine = shell.machine
    machine.wait_for("login: 'ada' waits 1000 ms after 4 failed attempts\n")
    machine.wait_for("login: 'ada' waits 300000 ms: its failed attempt cannot be kept\n")
    machine.pull_the_plug()


def test_the_consoles_commands_take_roots_reserve_only_for_root(lab):
    """What is left is what the formatter keeps for root: the console's commands run on the kernel's thread, and still
    get of it only what the rights that they are judged by would get."""
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    reserved = disk.root.reserved_blocks()
    disk.root.fill("/home/can/full", uid=1001, leave=reserved)
    shell = Shell(lab.boot(disk)).sign_in("can")

    full = "no space left on device"
    for name, home in [("can", "/home/can"), ("ada", "/home/ada")]:  # a plain user, and an administrator not root
        if name == "ada":
            shell.switch_user("ada")
        assert full in shell.run(f"write {home}/w1 x"), name
        assert full in shell.run(f"mkdir {home}/folder"), name
        assert full in shell.run(f"dmesg save {home}/log"), name
    # Root's own commands take it, and so do the system's records inside a user's command.
    assert "wrote 2 bytes" in shell.sudo("write /home/ada/w1 x")
    shell.start("sudo whoami")
    shell.answer("parolası: ", "yanlış")
    assert "sudo: parola hatalı" in shell.finish()
    assert "cannot keep" not in shell.machine.serial
    shell.machine.pull_the_plug()
    disk.check()


def test_a_user_who_takes_every_inode_leaves_roots_share(lab):
    """The format keeps no inodes for root, so the driver keeps the share that the blocks have: a plain user's program
    makes empty files until it is refused, and the administrator's failed sign-ins are still counted, and the next
    boot's self-test still passes."""
    disk = lab.disk("console", kernel="test_kernel", guests=["disk_work"])
    add_account(disk)
    uid = add_account(disk, "can", admin=False)
    disk.configure(timeout=0, cmdline=f"console scenario=run:{uid}:/bin/disk_work:inodes:/home/can")
    inodes = disk.root.inode_count()
    machine = lab.boot(disk)
    made = machine.wait_for(re.compile(r"inodes: (\d+) files, then error -28\n"), timeout=900)
    machine.wait_for("scenarios done")
    machine.pull_the_plug()
    # Root's share, rounded up, is what is left beside the inodes that the system had taken before.
    kept = -(-inodes * disk.root.reserved_blocks() // disk.root.block_count())
    assert 0 < inodes - int(made[1]) - kept < 200, (inodes, made[1], kept)

    disk.configure(timeout=0, cmdline="console")
    shell = Shell(lab.boot(disk)).sign_in()
    machine = shell.machine
    assert "[FAIL]" not in machine.serial
    guess_with_sudo(shell, 4)
    assert "root (uid 0)" in shell.sudo("whoami")
    assert "cannot keep" not in machine.serial
    machine.pull_the_plug()
    disk.check()


def test_each_account_keeps_its_own_look(lab):
    """The terminal, started at each sign-in, is tests/guests/pane.cpp, which passes settings on and reads them back."""
    disk = desktop_disk(lab, prefs="resolution=1280x800\naccent=4\n")  # the machine's: orange
    add_two_accounts(disk)
    install_pane(lab, disk, "terminal")
    machine = lab.boot(disk)
    background = (1000, 620)

    def sign_in(name, uid):
        machine.wait_for(re.compile(r"login: waiting\n(?![\s\S]*signed in)"))
        machine.type(f"{name}\ngizli\n")
        machine.wait_for(f"terminal: ready as {uid} with []")

    def ask(line, answer):
        seen = len(machine.serial)
        machine.type(f"{line}\n")
        wait_until(lambda: f"terminal: {answer}\n" in machine.serial[seen:], answer)

    def sign_out(screenshot):
        picture = machine.wait_for_screen(lambda picture: True)
        machine.screenshot(screenshot)
        machine.type("action logout\n")
        return picture

    sign_in("veli", 1001)
    for line in ["dark 0", "accent 3", "wallpaper solid:5"]:
        ask(line, "set 0")
    ask("get accent", "accent=3")
    machine.wait_for_screen(lambda picture: picture.getpixel(background) != (0, 0, 0), "his wallpaper")
    own = sign_out("a-plain-users-own-look")

    sign_in("ayse", 1000)
    for key, value in [("dark", "1"), ("accent", "4"), ("wallpaper", "preset:8")]:
        ask(f"get {key}", f"{key}={value}")
    ask("get user.1001.accent", "user.1001.accent=?")  # nor does the report tell of other accounts
    ask("accent 6", "set 0")
    machine.wait_for("prefs: saved")  # the last change of all
    machine_look = sign_out("the-administrators-look")

    sign_in("veli", 1001)
    for key, value in [("dark", "0"), ("accent", "3"), ("wallpaper", "solid:5")]:
        ask(f"get {key}", f"{key}={value}")
    again = sign_out("his-look-again")
    assert own.getpixel(background) == again.getpixel(background) != machine_look.getpixel(background)

    machine.pull_the_plug()
    stored = disk.read("/etc/kovra/desktop.conf").decode()
    assert "\naccent=4\n" in stored and "\ndark=1\n" in stored and "\nwallpaper=preset:8\n" in stored
    assert "\nuser.1000.accent=6\n" in stored and "\nuser.1001.accent=3\nuser.1001.wallpaper=solid:5\n" in stored


def test_a_home_left_by_another_account_is_never_handed_over(lab):
    disk = lab.disk("console")
    add_account(disk, "ada")
    # What a removed account left, or what another machine's copy brought, with no account of its own.
    disk.make_folder("/home/eski", 0o700, 1500)
    disk.write("/home/eski/mektup", "eskinin mektubu", 0o600, 1500)
    shell = Shell(lab.boot(disk)).sign_in("ada")

    refused = "useradd: bu adın ev klasörü başka bir hesaptan kalmış; önce taşıyın ya da silin\n"
    assert shell.run("useradd eski") == refused
    shell.machine.pull_the_plug()
    assert (disk.entry("/home/eski").uid, disk.entry("/home/eski/mektup").uid) == (1500, 1500)
    assert b"eski:" not in disk.read("/etc/users")
