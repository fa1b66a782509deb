"""One machine's life, from the live stick to its last power-off."""

import os

from tests import service as online
from tests.harness import wait_until
from tests.harness.desktop import create_account
from tests.harness.installer import boot_live_console, start_installer
from tests.harness.services import KERNEL, NETWORK_CARD, kernel_of_version, publish, release, sign_in_online, trusting_disk
from tests.harness.shell import ADMINISTRATOR, PASSWORD, Shell
from tests.harness.sound import Recording, tone_mp3
from tests.harness.wizard import BLUE, CHECK_MARK, RIGHT_BUTTON, Wizard
from tools.disk import MIB
from tools.qemu import attach
from tools.run import bring_files

HOME = f"/home/{ADMINISTRATOR}"
DOWNLOAD = "/lib/firmware/download"
SCRIPT = """
fn main() {
    let squares: Vec<i64> = (1..=5).map(|n| n * n).collect();
    println!("Merhaba! {:?}", squares);
}
"""


def choose(machine, entry):
    machine.wait_for("Kurtarma")
    machine.type({"desktop": "1", "console": "2", "recovery": "3"}[entry])


def sign_in_at_the_desktop(machine):
    machine.wait_for("login: waiting")
    machine.type(f"{PASSWORD}\n")
    machine.wait_for("signed in")


def press_the_power_button(machine):
    machine.qmp("system_powerdown")
    machine.wait_for_power_off()


def install(lab):
    stick = trusting_disk(lab, "live", image="kovra-live.img")
    stick.write("/etc/kovra/desktop.conf", "resolution=1280x800\n")
    disk = lab.blank_disk(1024 * MIB)

    shell = boot_live_console(lab, *attach(disk, name="target"), stick=stick)
    start_installer(shell)
    assert "Kurulum tamamlandı." in shell.finish()
    shell.start("shutdown")
    shell.machine.wait_for_power_off()
    return disk


def first_run(lab, disk):
    machine = lab.boot(disk, *NETWORK_CARD)
    create_account(machine, ADMINISTRATOR, PASSWORD)
    wizard = Wizard(machine)
    for page in (1, 2, 3):
        wizard.go_on_to(page)

    wait_until(lambda: "net: configured" in machine.serial, "an address")
    machine.type(f"{online.ADDRESS}\n{online.PASSWORD}\n")
    wizard.wait(wizard.shows(CHECK_MARK, BLUE), "signed-in")
    wizard.go_on_to(4)
    wizard.click(RIGHT_BUTTON, until=lambda: "setup: finished" in machine.serial)
    press_the_power_button(machine)


def listen_to_music(lab, disk):
    luggage = lab.folder / "luggage"
    (luggage / "Müzik").mkdir(parents=True)
    (luggage / "Müzik/la.mp3").write_bytes(tone_mp3(440, 3, title="La"))
    (luggage / "merhaba.rs").write_text(SCRIPT)
    bring_files(disk, luggage)

    recording = Recording(lab)
    machine = lab.boot(disk, *recording.hd_audio)
    sign_in_at_the_desktop(machine)
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type("k-player\n")
    machine.wait_for("k-player: ready (1 parça)")
    machine.type(" ")
    recording.wait_for(440, 2)
    press_the_power_button(machine)


def run_a_script_and_update(machine):
    choose(machine, "console")
    shell = sign_in_online(machine)
    shell.run(f"forj build {HOME}/merhaba.rs")
    assert "Merhaba! [1, 4, 9, 16, 25]\n" in shell.run(f"{HOME}/merhaba.kovra")

    assert "Kovra OS 0.9.9 kuruldu" in shell.sudo("kovra-update install")
    shell.sudo("bootcfg add watchdog")
    shell.start("reboot")


def crash_and_report(machine, service):
    choose(machine, "console")
    machine.wait_for("Kovra OS 0.9.9")
    Shell(machine).sign_in().start_with_sudo("debug-hang")
    machine.wait_for("crash: report saved")
    machine.press("r")

    choose(machine, "desktop")
    sign_in_at_the_desktop(machine)
    (report,) = wait_until(lambda: list(service.crash_reports.values()), "the crash report")
    assert report["kind"] == "watchdog"
    press_the_power_button(machine)


def recover(machine):
    choose(machine, "recovery")
    shell = Shell(machine).sign_in()
    shell.start("rollback")
    shell.answer("yazın: ", "rollback")
    assert "rollback: tamam" in shell.finish()
    assert "fsck: temiz" in shell.run("fsck")
    shell.start("shutdown")
    machine.wait_for_power_off()


def test_journey(lab):
    disk = install(lab)
    download = os.urandom(2 * MIB)

    with online.Service(lab.network) as service:
        publish(service, release(lab, {KERNEL: kernel_of_version("0.9.9"), DOWNLOAD: download}), "0.9.9")
        first_run(lab, disk)
        listen_to_music(lab, disk)

        disk.configure(timeout=600)  # so that the menu waits for a slow test
        machine = lab.boot(disk, *NETWORK_CARD)
        run_a_script_and_update(machine)
        crash_and_report(machine, service)
    recover(lab.boot(disk))

    assert disk.read(DOWNLOAD) == download
    assert disk.read(KERNEL) == kernel_of_version("0.1.0")
    disk.check()
