"""What one user can take from what everybody shares: the log's room, a backup's list and the memory of programs. The
program that fills them is tests/guests/hog.cpp."""

import re

from tests.harness.backups import make_backup
from tests.harness.shell import Shell, add_two_accounts, boot_shell


def test_a_users_crashing_programs_push_out_no_record_of_a_sign_in(lab):
    disk = lab.disk("console", guests=["hog"])
    add_two_accounts(disk, "ada")
    shell = Shell(lab.boot(disk)).sign_in("veli")
    # Each crash is a line of about 1 KB once its name is escaped: the first 100 take more than the part of the log
    # that keeps the boot for ever, so that the failed sign-in comes among the latest lines, which the next 300 exceed.
    assert "hog: 100 children crashed" in shell.run("hog crashes 100")
    shell.start("logout")
    shell.answer("kovra login: ", "ada")
    shell.answer("parola: ", "yanlış")
    shell.machine.wait_for("Giriş başarısız.")
    shell.sign_in("veli")
    assert "hog: 300 children crashed" in shell.run("hog crashes 300")
    shell.run("dmesg save /home/veli/log")
    shell.machine.pull_the_plug()
    log = disk.read("/home/veli/log").decode()
    assert "login: failed attempt for 'ada'\n" in log
    assert "login: veli signed in\n" in log
    crashes = re.findall(r"process: (?:\\x01){250} \(pid \d+\) killed by exception 14", log)
    assert 0 < len(crashes) < 400


def test_one_users_names_make_no_backup_fail(lab):
    disk = lab.disk("console", guests=["hog"])
    add_two_accounts(disk, "ada")
    disk.write("/home/ada/not.txt", "adanın notu", 0o600, 1000)
    shell = Shell(lab.boot(disk)).sign_in("veli")
    assert "hog: 1600 names made" in shell.run("hog names 1600")

    shell.switch_user("ada")
    made = make_backup(shell, "/tmp")
    assert "  ! /home/veli (adları içerik listesine sığmıyor; bu ev yedeklenmedi)\n" in made
    backup = re.search(r"backup: \d+ dosya → (/tmp/kovra-backup-\S+) \(1 hata\)", made)
    assert backup, made
    shell.machine.pull_the_plug()
    assert disk.entry(f"{backup[1]}/data/0/0") and disk.entry(f"{backup[1]}/manifest")


def test_a_home_just_under_half_the_list_leaves_the_others_whole(lab):
    disk = lab.disk("console", guests=["hog"])
    add_two_accounts(disk, "ada")
    shell = Shell(lab.boot(disk)).sign_in()
    assert "hog: 700 names made" in shell.run("hog names 700")
    shell.switch_user("veli")
    assert "hog: 780 names made" in shell.run("hog names 780")

    shell.switch_user("ada")
    made = make_backup(shell, "/tmp")
    assert "bu ev yedeklenmedi" not in made and re.search(r"backup: \d+ dosya → \S+ \(0 hata\)", made), made
    shell.machine.pull_the_plug()


def test_a_users_programs_leave_memory_for_the_systems(lab):
    disk = lab.disk("console", guests=["hog"])
    shell = boot_shell(lab, disk)
    shell.start("hog memory 3600 &")
    held = int(shell.machine.wait_for(re.compile(r"hog: (\d+) MiB held"))[1])
    assert held > 256, f"see {shell.machine.folder}"
    # Root's programs (the agent, what the administrator runs with sudo) still start and get their memory.
    assert "hog: root mapped 32 of 32 MiB" in shell.sudo("hog memory 32")
    shell.machine.pull_the_plug()
