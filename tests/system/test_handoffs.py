"""The programs that the kernel starts by itself: the updater, the agent and the Education app."""

import hashlib
import re

from tests.harness import BUILD, wait_until
from tests.harness.desktop import desktop_disk
from tests.harness.shell import ADMINISTRATOR, Shell, add_account, boot_shell

MARKER = "/etc/kovra/education"


def install_stand_in(lab, disk, path, script=""):
    disk.write(path, lab.stripped(BUILD / "guests" / "stand_in"), 0o755)
    disk.write(f"/tmp/{path.split('/')[-1]}", script, 0o666)


def test_a_staged_update_comes_before_the_services(lab):
    disk = lab.disk("console")
    add_account(disk)
    install_stand_in(lab, disk, "/bin/kovra-update", "310")
    install_stand_in(lab, disk, "/bin/kovra-agent")
    disk.write("/var/verid/system/pending", "")
    disk.write("/etc/kovra-agent/config", "", 0o600)

    machine = lab.boot(disk)
    machine.wait_for("stand-in: kovra-update apply as 0")
    assert "kovra-agent" not in machine.read_until("power: rebooting")
    assert b"restarting into the new kernel" in disk.read("/boot/boot/kernel.log")

    machine.wait_for("update: failed (exit 1)")
    wait_until(lambda: "stand-in: kovra-agent run as 0" in machine.serial, "the agent")

    shell = Shell(machine).sign_in()
    shell.sudo("rm /etc/kovra-agent/config")
    shell.start("reboot")
    machine.wait_for("update: installed\n")
    assert "kovra-agent" not in shell.sign_in().run("ps")


def test_an_agent_that_ends_is_started_again(lab):
    disk = lab.disk("console")
    add_account(disk)
    install_stand_in(lab, disk, "/bin/kovra-agent", "73")
    disk.write("/etc/kovra-agent/config", "", 0o600)

    # Each pause before a new start is twice the one before. The console's prompt may fall between two lines of the
    # log, so the log is read as the services' own lines. The sign-in waits for the third start, so that the echo of
    # what it types does not fall among them either.
    machine = lab.boot(disk)
    starts = lambda: machine.serial.count("stand-in: kovra-agent run as 0")
    services = lambda: re.findall(r"services: (.*)\n", machine.serial)
    wait_until(lambda: starts() == 3, "the third start")
    assert services()[:7] == ["kovra-agent started", "kovra-agent ended: exit status 7",
                              "starting kovra-agent again in 1000 ms", "kovra-agent started",
                              "kovra-agent ended: exit status 3", "starting kovra-agent again in 2000 ms",
                              "kovra-agent started"], machine.serial
    shell = Shell(machine).sign_in()

    (pid,) = [line.split()[1] for line in shell.run("ps").splitlines() if line.startswith("  process ")
              and line.endswith(" kovra-agent")]
    shell.sudo(f"kill {pid}")
    wait_until(lambda: starts() == 4, "the start after the signal")
    assert services()[7:] == ["kovra-agent ended: signal 9", "starting kovra-agent again in 4000 ms",
                              "kovra-agent started"], machine.serial[-2000:]

def test_education_mode(lab):
    disk = desktop_disk(lab, "console", guests=["education"])
    add_account(disk)
    add_account(disk, "can", admin=False)
    install_stand_in(lab, disk, "/apps/vazi/vazi", "1cc")
    disk.write("/home/ada/.config/kovra/welcome", "", uid=1000)
    shell = boot_shell(lab, disk)
    machine = shell.machine

    assert "-22 Education parolası en az 4 karakter olmalı" in shell.run("education on ğüş")
    assert "education: enabled" in shell.run("education on ğüşç")
    assert "-22 Education Edition zaten açık" in shell.run("education on başka")
    assert "permission denied" in shell.sudo(f"rm {MARKER}")

    scheme, iterations, salt, key = disk.read(MARKER).decode().strip().split("$")
    assert (scheme, iterations) == ("pbkdf2-sha256", "100000")
    assert hashlib.pbkdf2_hmac("sha256", "ğüşç".encode(), bytes.fromhex(salt), 100_000).hex() == key
    assert (disk.entry(MARKER).mode, disk.entry("/var/vazi").mode) == (0o600, 0o777)
    assert not disk.entry(f"{MARKER}.new"), "the marker is written in a closed folder and moved into place"

    # The app ends once, is started again, and then hands the screen back to the console.
    shell.start_with_sudo("desktop")
    machine.wait_for("stand-in: vazi as 1000")
    machine.wait_for("stand-in: vazi as 1000")
    shell.finish()
    assert "vazi" in shell.run("ps")

    shell.switch_user("can")
    wait_until(lambda: "vazi" not in shell.run("ps"), "the app to end with the session")

    # Anybody may have signed in by the time the desktop ends, so a line typed ahead of it must not run then.
    shell.start("ping 10.0.2.2 6")
    machine.type("desktop\nx\n")
    machine.wait_for("stand-in: vazi as 1001")
    shell.finish()
    shell.run("whoami")
    assert "shell: x\n" not in machine.serial

    # Its password is guessed no faster than an account's: after three wrong ones each attempt waits longer first,
    # the right one too, and that clears the count.
    for _ in range(4):
        assert "-22 Education parolası hatalı" in shell.run("education off gizli")
    assert "waits" not in machine.serial
    assert "education: disabled" in shell.run("education off ğüşç")
    assert re.search(r"login: '\+education:1001' waits \d+ ms after 4 failed attempts\n", machine.serial)

    # Each user waits out his own: a student's wrong ones do not hold up the teacher's right one.
    shell.switch_user(ADMINISTRATOR)
    assert "education: enabled" in shell.run("education on ğüşç")
    shell.switch_user("can")
    for _ in range(6):
        assert "-22 Education parolası hatalı" in shell.run("education off gizli")
    assert re.search(r"login: '\+education:1001' waits \d+ ms after 5 failed attempts\n", machine.serial)
    shell.switch_user(ADMINISTRATOR)
    assert "education: disabled" in shell.run("education off ğüşç")
    assert "'+education:1000' waits" not in machine.serial
    shell.switch_user("can")
    wait_until(lambda: "vazi" not in shell.run("ps"), "the app to end with the mode")
    assert "-13" in shell.run("education on benim")
    assert not disk.entry(MARKER)
