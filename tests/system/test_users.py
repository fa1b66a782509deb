"""Accounts, and what each may do with files. The checks are in tests/kernel/accounts.cpp and tests/guests/."""

import hashlib
import re
import time

from tests.harness.scenarios import expect_pass, scenario_disk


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
    assert "\none line only\n" in listing

    comment, ayse, *_ = disk.read("/etc/users").decode().splitlines()
    *account, stored = ayse.split(":")
    scheme, iterations, salt, key = stored.split("$")
    assert comment.startswith("#") and account == ["ayse", "1000", "1", "/home/ayse"]
    assert (scheme, iterations, len(salt)) == ("pbkdf2-sha256", "10000", 32)
    assert key == hashlib.pbkdf2_hmac("sha256", "şifre".encode(), bytes.fromhex(salt), 10000).hex()

    assert (disk.entry("/etc/users").mode, disk.entry("/etc/users").uid) == (0o600, 0)
    assert (disk.entry("/home/veli").mode, disk.entry("/home/veli").uid) == (0o700, 1001)
    assert disk.entry("/etc/users.new") is None


def test_the_live_account_signs_itself_in_and_is_never_saved(lab):
    disk = scenario_disk(lab, "live_session", flags="console live")
    machine = lab.boot(disk, cpus=1)
    expect_pass(machine)
    machine.pull_the_plug()

    assert [line.split(":")[0] for line in disk.read("/etc/users").decode().splitlines()[1:]] == ["ayse"]

