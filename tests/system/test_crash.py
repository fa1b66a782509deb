"""Every way that the kernel can fail ends in the crash screen, a report and a restart on R."""

import re
import subprocess

import pytest

from tests.harness import BUILD, ROOT
from tests.harness.scenarios import scenario_disk
from tests.harness.shell import boot_shell

REPORTS = "/boot/boot/crash"
ALARM, BACKGROUND = (0xE5, 0x48, 0x4D), (0x0F, 0x12, 0x19)


def shows_crash_screen(picture):
    return picture.getpixel((9, 2)) == ALARM and picture.getpixel((9, picture.height - 2)) == BACKGROUND


def read_report(machine):
    """Waits until the crash has been dealt with, and returns the report; nothing if it could not be saved."""
    saved = machine.wait_for(re.compile(r"crash: report (not )?saved"))[1] is None
    machine.wait_for_screen(shows_crash_screen, "the crash screen")
    machine.screenshot("crash")
    if not saved:
        return None

    (name,) = machine.disk.list(REPORTS)
    report = machine.disk.read(f"{REPORTS}/{name}").decode()
    assert re.match(r"KOVRA-CRASH 1\nkind: \w+\ntitle: .+\nversion: 0.2.0\ntime: \d{8}-\d{6}\nuptime_ms: \d+\n"
                    r"cpu: .+\ncmdline: .+\n--- details ---\n(.+\n)+--- log ---\nKovra OS", report)
    assert name == "crash-{}.log".format(re.search(r"time: (.*)", report)[1])
    return report


def restart_with_r(machine):
    machine.press("r")
    machine.wait_for("power: rebooting")
    machine.wait_for("Kovra OS 0.1.0")


@pytest.mark.parametrize("scenario, flags, hardware, wanted", [
    ("panic", "", {"vga": "virtio", "bus": "nvme"}, "Çekirdek paniği\n.*the scenario asked for it at "),
    ("stack_overflow", "console", {}, r"Çekirdek istisnası: 8 \(Double fault\)\n.*rip=0xffffffff8"),
    ("desktop_hang", "watchdog", {}, "Masaüstü yanıt vermiyor\n.*reason: desktop loop stuck\n"),
], ids=["panic", "exception", "desktop"])
def test_a_crash_is_shown_and_saved(lab, scenario, flags, hardware, wanted):
    machine = lab.boot(scenario_disk(lab, scenario, flags=flags), **hardware)
    assert re.search("title: " + wanted, read_report(machine), re.S)
    restart_with_r(machine)


@pytest.mark.parametrize("scenario, wanted", [
    ("panic_under_every_lock", "crash: Çekirdek paniği (panic)"),
    ("hang_under_scheduler_lock", "crash: scheduler lock is held (stuck holder)\ncrash: cpu0  ?              rip 0x"),
], ids=["panic", "hang"])
def test_held_locks_cost_only_the_file(lab, scenario, wanted):
    machine = lab.boot(scenario_disk(lab, scenario, flags="console watchdog"))
    machine.wait_for(wanted)
    assert read_report(machine) is None
    restart_with_r(machine)


def test_the_watchdog_finds_where_the_boot_processor_hangs(lab):
    shell = boot_shell(lab, lab.disk("console watchdog"))
    shell.start_with_sudo("debug-hang")

    report = read_report(shell.machine)
    assert "title: Sistem yanıt vermiyor: 0. çekirdek" in report and "\ncpu1  watchdog\n" in report
    address = re.search(r"\ncpu0  kernel +rip (\w+) IF=0 <-( \w+)+\n", report)[1]
    command = [ROOT / "tools/symbolize", "--kernel", BUILD / "kovra_os", address]
    assert "cmd_debug_hang" in subprocess.check_output(command, text=True)

    # Neither another key nor a mouse byte that looks like R restarts the machine.
    shell.machine.press("e")
    shell.machine.qmp("input-send-event", events=[{"type": "rel", "data": {"axis": "x", "value": 0x13}}])
    shell.machine.press("t")
    assert "rebooting" not in shell.machine.serial
    restart_with_r(shell.machine)
