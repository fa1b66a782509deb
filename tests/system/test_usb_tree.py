"""A controller's 127 addresses filled with hubs and mice, at power-on and by plugging in."""

import time

import pytest

from tests.harness import usb
from tests.harness.machine import wait_until
from tests.harness.shell import boot_shell

SLOW = 600  # seconds; the tree comes up in under a minute on a loaded host


@pytest.mark.parametrize("kind", ["UHCI", "OHCI"])
def test_every_address_is_used_and_the_console_answers_meanwhile(lab, kind):
    """2 + 16 hubs and 100 mice at power-on; then a hub with 8 mice takes the last 9 addresses, and one mouse more
    finds none, which is logged. The shell must answer while the hub's mice come up."""
    shell = boot_shell(lab, lab.disk("console"), *usb.controller(kind), *usb.tree(100), board="q35")
    machine = shell.machine
    counts = lambda: (machine.serial.count("-> hub"), machine.serial.count("-> mouse"))
    wait_until(lambda: counts() == (18, 100), "the tree", timeout=SLOW)

    usb.plug(machine, "usb-hub", "late-hub", "2.8.8")
    for port in range(1, 9):
        usb.plug(machine, "usb-mouse", f"late{port}", f"2.8.8.{port}")
    usb.plug(machine, "usb-mouse", "one-too-many", "1.8.8")
    started = time.monotonic()
    assert "burada" in shell.run("echo burada")
    answered = time.monotonic() - started

    wait_until(lambda: counts() == (19, 108), "the late hub and its mice", timeout=SLOW)
    machine.wait_for("no free USB address", timeout=SLOW)
    assert answered < 10, f"the shell took {answered:.1f} s to answer"
    assert "does not answer" not in machine.serial
