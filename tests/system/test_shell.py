"""The text shell as its first user meets it. The tests share one machine and build on each other."""

import re
import time

import pytest

from tests.harness import wait_until
from tests.harness.shell import PASSWORD, Shell

REFUSED = "izin yok (yönetici için: sudo)"
NOT_ADMINISTRATOR = "bu işlem için yönetici olmalısın"
CALL_REFUSED = "[/bin/command exited with 2]"


@pytest.fixture(scope="module")
def shell(shared_lab):
    return Shell(shared_lab.boot(shared_lab.disk("console", guests=["command"])))


def expect(run, cases):
    for command, wanted in cases:
        assert wanted in run(command), command


def converse(shell, command, *answers):
    shell.start(command)
    for answer in answers:
        shell.answer(": ", answer)
    return shell.finish()


def background_pid(output):
    return re.search(r"\[(\d+)\] ", output)[1]


def test_first_setup_insists_on_a_sound_account(shell):
    for name, first, second, outcome in [
        ("ada", PASSWORD, "başka", "Parolalar eşleşmiyor."),
        ("ada", "abc", "abc", "kurulum: parola en az 4 karakter olmalı"),
        (" ada ", PASSWORD, PASSWORD, "Hoş geldin, ada!"),
    ]:
        shell.answer("kullanıcı adı: ", name)
        shell.answer("parola: ", first)
        shell.answer("parola (tekrar): ", second)
        shell.machine.wait_for(outcome)

    shell.machine.wait_for("ada@kovra> ")
    assert PASSWORD not in shell.machine.serial


def test_files_belong_to_whoever_made_them(shell):
    expect(shell.run, [
        ("mkdir /home/ada/not", ""),
        ("write home/ada/not/../not/a ilk", "wrote 4 bytes to /home/ada/not/a"),
        ("write /home/ada/not/a çok  gizli", "wrote 12 bytes"),
        ("ls /home/ada/not", f"  {'a':<28} {12:>10}\n"),
        ("cat /home/ada/not/a /yok", "çok  gizli\ncat: /yok: no such file or directory\n"),
        ("rm /home/ada/not", "rm: /home/ada/not: directory not empty"),
        ("write /tmp/a", "usage: write"),
        ("write /tmp/ada benim", "wrote"),
    ])
    assert shell.machine.disk.entry("/home/ada/not/a").uid == 1000


def test_a_path_is_walked_name_by_name(shell):
    for command in ["mkdir /home/ada/d1", "mkdir /home/ada/d3", "mkdir /home/ada/d4", "write /home/ada/f.txt a",
                    "write /home/ada/f2.txt b"]:
        shell.run(command)
    missing, not_folder = "no such file or directory", "not a directory"
    # What Linux answers each: ENOENT, ENOENT, rm's refusal of "." and "..", ENOTDIR, ENOENT, ENOTDIR, ENOTDIR,
    # ENOENT; the last leads where its text says, through a folder that is there.
    expect(shell.run, [
        ("rm /home/ada/d3/yok/..", f"rm: /home/ada/d3/yok/..: {missing}"),
        ("rm /home/ada/d1/f.txt/..", f"rm: /home/ada/d1/f.txt/..: {missing}"),
        ("rm /home/ada/d4/.", "rm: /home/ada/d4/.: refusing to remove '.' or '..'"),
        ("rm /home/ada/f2.txt/", f"rm: /home/ada/f2.txt/: {not_folder}"),
        ("mkdir /home/ada/yok2/../n1", f"mkdir: /home/ada/yok2/../n1: {missing}"),
        ("cat /home/ada/f.txt/../f.txt", f"cat: /home/ada/f.txt/../f.txt: {not_folder}"),
        ("mkdir /home/ada/f.txt/x/..", f"mkdir: /home/ada/f.txt/x/..: {not_folder}"),
        ("cat /home/ada/yok/../f2.txt", f"cat: /home/ada/yok/../f2.txt: {missing}"),
        ("cat /home/ada/d1/../f2.txt", "b\n"),
    ])
    listing = shell.run("ls /home/ada")
    assert all(f"  {name:<28} <dir>" in listing for name in ["d1", "d3", "d4"]), listing
    assert "f2.txt" in listing and "n1" not in listing


def test_sudo_lasts_for_one_line(shell):
    assert "root (uid 0)" in shell.sudo("whoami")
    assert "ada (uid 1000, ev /home/ada)" in shell.run("whoami")
    assert "pbkdf2" in shell.sudo("cat /etc/users")

    output = converse(shell, "sudo whoami", "yanlış")
    assert "sudo: parola hatalı" in output and "root" not in output


def test_programs_run_in_the_foreground_and_in_the_background(shell):
    expect(shell.run, [
        ("command uptime", "up 0h"),
        ("//bin/../bin/command yok", CALL_REFUSED),
        ("command& uptime", "command&: command not found"),
        # A kernel command is at most 1,024 bytes; a longer one is refused whole, never run cut.
        ("command help " + "x" * 1019, "usage: help"),
        ("command help " + "x" * 1020, "[/bin/command exited with 7]"),
        ("/tmp/ada", "/tmp/ada: permission denied"),
        ("run counter", "[counter exited with 5]"),
        ("run fault", "[fault killed by CPU exception 14]"),
        # The tests that go online run these linked again with the test service's roots; here they start as shipped.
        ("kovra-update status", "Bekleyen güncelleme yok."),
        ("kovra-crash list", "Kayıtlı hata raporu yok."),
        ("kovra-agent status", "eşleştirilmemiş"),
    ])

    pid = background_pid(shell.run("run spin &"))
    assert f"process {pid:>4}  spin" in shell.run("ps")
    assert f"killed pid {pid}" in shell.run(f"kill {pid}")
    wait_until(lambda: "0 live processes" in shell.run("ps"), "the process to end")


def test_each_program_gets_the_output_of_its_own_command(shell):
    start = len(shell.machine.serial)
    shell.run("command >/tmp/check fsck &")  # prints to the volume that it checks
    shell.run("command >/tmp/help help")
    wait_until(lambda: "0 live processes" in shell.run("ps"), "both to end")
    assert "Kernel commands" not in shell.machine.serial[start:]

    check, listing = (shell.machine.disk.read(f"/tmp/{name}").decode() for name in ("check", "help"))
    assert re.fullmatch(r"fsck: / denetleniyor\n(  \d/4 .*\n)+fsck: \d+ dizin.*\nfsck: temiz\n", check)
    assert re.fullmatch(r"Kernel commands:\n(  \S+ +.*\n)+", listing)
    assert "  mem " in listing and "sudo" not in listing and "  sudo " in shell.run("help")


def test_reports_describe_this_machine(shell):
    expect(shell.run, [
        ("mem", "MiB total"),
        ("date", " UTC (unix "),
        ("df", "  /boot "),
        ("disks", f" on /  PARTUUID={str(shell.machine.disk.root_guid).upper()}"),
        ("mount", " ext2   '"),
        ("fsck /boot", "fsck: temiz"),
        ("cpu", "2 of 2 CPU(s) scheduling work"),
        ("lspci", "00:1f.2 8086:2922 "),
        ("acpi", "MADT: 2 CPU(s), 1 I/O APIC(s), LAPIC at 0xfee00000"),
        ("aml devices", "PNP0303  \\_SB"),
        ("aml eval \\YOK", "aml: \\YOK"),
        ("battery", "No battery found."),
        ("power profile tasarruf", "profile: powersave"),
        ("power", "CPU:        powersave (firmware managed)"),
        ("brightness 50", "no ACPI backlight control"),
        ("keymap TR", "usage: keymap"),
        ("gpu mode 1024x", "usage: gpu mode"),
        ("gpu mode 1024x768", "1024x768"),
        ("fps", "compositor: not running"),
    ])
    assert shell.machine.screenshot("reports").size == (1024, 768)


# A wrong or missing argument gets the command's usage and does nothing else: no command falls back on "/", on a
# default, or on the volume below a mistyped path.
WRONG_ARGUMENTS = [
    ("mkdir", "usage: mkdir <path>\n"),
    ("rm", "usage: rm <path>\n"),
    ("umount", "usage: umount <mount point>\n"),
    ("cat", "usage: cat <file>...\n"),
    ("fsck /yok", "fsck: /yok: bağlama noktası değil (bağlı olanlar: mount)\nusage: fsck [-y] [/mount]\n"),
    ("fsck /boot/boot", "fsck: /boot/boot: bağlama noktası değil"),
    ("fsck -n /", "usage: fsck [-y] [/mount]\n"),
    ("fsck / /boot", "usage: fsck"),
    ("ping 127.0.0.1 abc", "usage: ping <host|ip> [count]\n"),
    ("beep abc", "usage: beep [Hz] [ms]\n"),
    ("beep 440 uzun", "usage: beep"),
    ("volume abc", "usage: volume [0-100]\n"),
    ("brightness %50", "usage: brightness [0-100]\n"),
    ("kill abc", "usage: kill <pid>\n"),
    ("dmesg abc", "usage: dmesg [lines] | dmesg save [path]\n"),
    ("fps hızlı", "usage: fps [dock|drag|bench]\n"),
    ("power hızlı", "usage: power [profile performance|balanced|powersave]\n"),
    ("power profile", "usage: power"),
    ("host", "usage: host <name>\n"),
    ("host a b", "usage: host"),
    ("dhcp", "usage: dhcp renew | dhcp release\n"),
    ("useradd", "usage: useradd <name> [admin]\n"),
    ("useradd can Admin", "usage: useradd"),
    ("useradd Ayşe", "useradd: geçersiz kullanıcı adı"),
    ("useradd ada", "useradd: bu kullanıcı zaten var"),
    ("passwd a b", "usage: passwd [name]\n"),
    ("mem x", "usage: mem\n"),
    ("reboot now", "usage: reboot\n"),
    ("shutdown -h", "usage: shutdown\n"),
    ("logout ada", "usage: logout\n"),
    ("aml eval", "usage: aml"),
]


def test_a_wrong_argument_gets_the_usage_and_nothing_else(shell):
    for command, wanted in WRONG_ARGUMENTS:
        output = shell.run(command)
        assert wanted in output, (command, output)
        for sign in ["izin yok", "denetleniyor", "PING", "parola", "error:", "unmounted"]:
            assert sign not in output, (command, output)
    assert "usage: umount" in shell.sudo("umount")
    assert "  /boot " in shell.run("mount")


NOTE = " ".join(["Kira için ödeme: hesap numarası TR12 0006 4000 0011 2345 6789 01, açıklama: Şubat ayı, ödeyen Ayşe Öztürk."] * 3)


def test_a_command_does_what_was_typed_or_says_why_not(shell):
    expect(shell.run, [
        (f"write /home/ada/not.txt {NOTE}", f"wrote {len(NOTE.encode()) + 1} bytes to /home/ada/not.txt"),
        ("write /home/ada/f.txt bir", "wrote"),
        ("mkdir /home/ada/f.txt/x", "mkdir: /home/ada/f.txt/x: not a directory\n"),
        ("mkdir /home/ada/yok/x", "mkdir: /home/ada/yok/x: no such file or directory\n"),
        ("mkdir /home/ada/iki kelime", "usage: mkdir <path>\n"),
        ("mkdir /home/ada/d1", ""),
        ("mkdir /home/ada/d2", ""),
        ("rm /home/ada/d1 /home/ada/d2", "usage: rm <path>\n"),
        ("umount /yok", "umount: /yok: bağlama noktası değil (bağlı olanlar: mount)\nusage: umount"),
        ("ping 999.1.1.1 1", "ping: 999.1.1.1: not an IPv4 address\nusage: ping"),
        ("ping 10.0.2.2 0", "ping: count 0 is not between 1 and 100\nusage: ping"),
        ("volume 150", "usage: volume [0-100]\n"),
        ("dmesg save /yok/x", "dmesg: /yok/x yazılamadı: no such file or directory\n"),
        ("dmesg save /etc/x", "dmesg: /etc/x yazılamadı: permission denied\n"),
        ("passwd yok", "passwd: böyle bir kullanıcı yok\n"),
    ])
    assert shell.machine.disk.read("/home/ada/not.txt").decode() == NOTE + "\n"
    assert {"d1", "d2", "f.txt"} <= set(shell.machine.disk.list("/home/ada"))
    assert "iki kelime" not in shell.machine.disk.list("/home/ada")


# The commands that take their words otherwise than by their count, as the shell's document lists them.
def test_some_commands_take_their_words_otherwise(shell):
    expect(shell.run, [("aml devices x", "PNP0303  \\_SB"), ("gpu modes x", "1024x768  ")])
    assert shell.run("dmesg 1000000").startswith("Kovra OS 0.1.0\n")

    started = time.monotonic()
    shell.run("beep 440 9000")
    assert 4.5 < time.monotonic() - started < 8.5

    def setting(key):
        return re.search(rf"^{key} = (.*)$", shell.run("bootcfg"), re.M)[1]

    cmdline, timeout = setting("cmdline"), setting("timeout")
    for change, key, wanted in [
        ("add a b", "cmdline", f"{cmdline} a b"),
        ("add a b", "cmdline", f"{cmdline} a b"),
        ("remove a b", "cmdline", cmdline),
        ("cmdline", "cmdline", ""),
        (f"cmdline {cmdline}", "cmdline", cmdline),
        ("timeout 4294967295", "timeout", "4294967295"),
        (f"timeout {timeout}", "timeout", timeout),
    ]:
        assert "kaydedildi" in shell.sudo(f"bootcfg {change}"), change
        assert setting(key) == wanted, change
    assert "usage: bootcfg" in shell.sudo("bootcfg timeout 4294967296")
    assert setting("timeout") == timeout


def test_an_administrator_manages_accounts(shell):
    assert "can oluşturuldu (uid 1001, ev /home/can)" in converse(shell, "useradd can", "ilk1", "ilk1")
    assert "can için parola değiştirildi" in converse(shell, "passwd can", "yeni", "yeni")
    assert "passwd: parola hatalı" in converse(shell, "passwd", "yanlış")
    expect(shell.run, [
        ("users", f"  {'can':<16} uid 1001   \n"),
        ("userdel ada", "oturumu açık kullanıcı silinemez"),
        ("userdel yok", "böyle bir kullanıcı yok"),
    ])


def test_a_plain_user_is_refused_everything_privileged(shell):
    # Root's, since the administrator's own programs end when she signs out.
    foreign = background_pid(shell.sudo("run spin &"))
    shell.start("logout")
    shell.answer("kovra login: ", "can")
    shell.answer("parola: ", "ilk1")
    shell.machine.wait_for("Giriş başarısız.")
    assert "login: failed attempt for 'can'\n" in shell.machine.serial
    # A name that no account has may be a password typed one field early, and everybody reads the log.
    shell.answer("kovra login: ", "gizli-parola")
    shell.answer("parola: ", "x")
    shell.machine.wait_for("Giriş başarısız.")
    assert "login: failed attempt for a name that no account has\n" in shell.machine.serial
    assert "login: failed attempt for 'gizli" not in shell.machine.serial
    shell.sign_in("can", "yeni")

    paths = ["ls /home/ada", "cat //etc/../etc/users", "cat /dev/sata0", "write /dev/sata0 x", "write /etc/users x",
             "write /tmp/ada x", "write /boot/boot/kovra_os x", "mkdir /bin/x", "rm /tmp/ada", f"kill {foreign}"]
    expect(shell.run, [(command, REFUSED) for command in paths])
    expect(shell.run, [(command, NOT_ADMINISTRATOR) for command in ["useradd x", "userdel ada", "passwd ada", "fsck -y"]])
    expect(shell.run, [("sudo ls", "sudo: can yönetici değil"), ("debug-hang", "root only")])
    expect(shell.run, [(command, "insmod: yönetici yetkisi gerekir") for command in ["insmod x", "command insmod x"]])

    calls = ["cat /etc/users", "sudo ls", "fsck / -y", "aml eval x", "gpu x", "debug-hang", ""]
    expect(shell.run, [(f"command {line}", CALL_REFUSED) for line in calls])


def test_shutdown_leaves_a_sound_disk(shell):
    shell.start("shutdown")
    shell.machine.wait_for_power_off()
    shell.machine.disk.check(ended=True)
