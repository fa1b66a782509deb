"""Stopping and starting the desktop, on one processor and a screen whose mode only the firmware can change."""

from tests.harness.desktop import area_of, create_account, desktop_disk, install_pane
from tests.harness.scenarios import expect_pass


def test_a_restarted_desktop_closes_its_windows_and_keeps_the_session(lab):
    disk = desktop_disk(lab, "scenario=desktop_restart", kernel="test_kernel")
    install_pane(lab, disk, "terminal")
    machine = lab.boot(disk, "-device", "ramfb", vga="none", cpus=1)

    create_account(machine)
    machine.wait_for("gui: desktop stopped after")
    expect_pass(machine)
    machine.wait_for_screen(area_of, "the new terminal")
    assert machine.serial.count("terminal: event 5") == 1 and machine.serial.count("login: ") == 2

    machine.type("resolution 1024x768\n")
    machine.wait_for("prefs: saved")
    machine.type("get notice\n")
    machine.wait_for("notice=Çözünürlük 1024×768 yeniden başlatınca uygulanacak")


def test_nothing_starts_as_root_once_the_session_has_ended(lab):
    disk = desktop_disk(lab, "scenario=desktop_sign_out_race", kernel="test_kernel")
    install_pane(lab, disk, "pane")
    install_pane(lab, disk, "setup")  # the welcome wizard, which a first sign-in starts after a pause
    machine = lab.boot(disk)

    create_account(machine)
    machine.wait_for("login: waiting")
    expect_pass(machine)
    assert "setup: ready" not in machine.serial
    assert "pane: ready as 0 " not in machine.serial
