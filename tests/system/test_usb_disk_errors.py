"""A USB disk with a bad sector, and one that is slower than the driver's patience."""

import re
import time

import pytest

from tests.harness import usb
from tests.harness.scenarios import expect_pass, scenario_disk
from tools.disk import MIB

STAGE_TIMEOUT = 10  # seconds that the disk driver waits


@pytest.mark.parametrize("kind", usb.CONTROLLERS)
def test_a_read_that_fails_or_times_out_leaves_the_disk_usable(lab, kind):
    stick = lab.blank_disk(2 * MIB)
    stick.path.write_bytes(b"".join(f"{sector:08}".encode().ljust(512) for sector in range(4096)))
    rules = lab.folder / "bad-sector.conf"
    rules.write_text('[inject-error]\nevent = "read_aio"\nerrno = "5"\nsector = "1000"\n')

    disk = scenario_disk(lab, "usb_read:1000:2000", "echo_keys", "usb_read:2200:2400", "usb_read:2600",
                         flags="console no-shell")
    machine = lab.boot(disk, *usb.controller(kind), *usb.stick(stick, file=f"blkdebug:{rules}:{stick.path}"))
    assert re.findall(r"sector \d+: (.*)", expect_pass(machine)) == ["USB disk I/O error", "00002000"]

    # The first read uses up the allowance, and the second is held for longer than the driver waits.
    usb.throttle(machine, "stick", 64 * 1024 // (2 * STAGE_TIMEOUT))
    machine.press("esc")
    expect_pass(machine)
    machine.wait_for("sector 2200: 00002200")
    time.sleep(STAGE_TIMEOUT + 1)
    usb.throttle(machine, "stick", 0)
    assert machine.wait_for(re.compile(r"sector 2400: (.*)\n"))[1] in ("00002400", "USB disk I/O error")
    machine.wait_for("sector 2600: 00002600")
