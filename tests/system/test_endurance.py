"""A short taste of what `make bench` does at length."""

from tests.harness.endurance import cut_power, soak
from tests.harness.shell import boot_shell


def test_everything_at_once(lab):
    soak(lab, seconds=10, rounds=1)


def test_power_cuts_lose_no_closed_file(lab):
    assert cut_power(lab, times=2) > 0


def test_switching_off_waits_for_the_write_under_way(lab):
    shell = boot_shell(lab, lab.disk("console", guests=["scribbler"]))
    shell.start("scribbler /tmp/busy")

    # On a slow disk, the removal that follows each closed file is still under way when the button is pressed.
    shell.machine.qmp("block_set_io_throttle", device="disk0-file", bps=0, bps_rd=0, bps_wr=0, iops=0, iops_rd=0, iops_wr=15)
    shell.machine.wait_for(f"scribbler: closed {shell.machine.serial.count('scribbler: closed') + 1}")
    shell.machine.qmp("system_powerdown")
    shell.machine.wait_for_power_off()
    shell.machine.disk.check(ended=True)
