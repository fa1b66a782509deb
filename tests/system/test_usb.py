"""Keyboards, pointers and disks on each kind of controller."""

import random
import re

import pytest

from tests.harness import usb
from tests.harness.machine import wait_until
from tests.harness.scenarios import expect_pass, scenario_disk
from tools.disk import MIB

KEY = re.compile(r"key .* character (\d+) .*\n")
LOW_RATE = "12 Mbit/s"
INPUT_RATE = {"xHCI": "480 Mbit/s", "EHCI": "480 Mbit/s", "UHCI": LOW_RATE, "OHCI": LOW_RATE}


def type_and_check(machine, text):
    """For the scenario echo_keys. A key that the loaded host held too long may repeat, so repeats are let pass."""
    machine.wait_for("keys:\n")
    for character in text:
        machine.type(character)
        while chr(int(machine.wait_for(KEY)[1])) != character:
            pass
    machine.press("esc")
    typed = "".join(chr(int(code)) for code in KEY.findall(expect_pass(machine)))
    assert re.sub(r"(.)\1+", r"\1", typed) == text


def click(machine, driver, move):
    """For the scenario await_click. Returns where the click came, and how far the wheel had turned."""
    wait_until(lambda: f"-> {driver}" in machine.serial, f"the {driver}")
    machine.wait_for("click now")
    machine.qmp("input-send-event", events=move)
    for button, down in (("wheel-up", True), ("wheel-up", False), ("left", True)):
        machine.button(down, button)
    result = tuple(map(int, machine.wait_for(re.compile(r"click at (\d+) (\d+) wheel (-?\d+)\n")).groups()))
    machine.button(False)
    expect_pass(machine)
    return result


def motion(kind, x, y):
    return [{"type": kind, "data": {"axis": axis, "value": value}} for axis, value in (("x", x), ("y", y))]


@pytest.mark.parametrize("kind", usb.CONTROLLERS)
def test_a_disk_a_keyboard_and_both_pointers(lab, kind):
    half = 4 * MIB if kind == "xHCI" else MIB // 2  # on xHCI, enough to go round the rings
    original = random.Random(kind).randbytes(half)
    stick = lab.blank_disk(2 * half, sector_size=4096 if kind == "OHCI" else 512)
    stick.path.write_bytes(bytes(512) + original[512:] + bytes(half))

    disk = scenario_disk(lab, "usb_mirror", "echo_keys", "await_click", "await_click", flags="console no-shell")
    machine = lab.boot(disk, *usb.controller(kind), *usb.stick(stick), "-device", "usb-kbd,id=keyboard,port=2",
                       board="q35,i8042=off")
    machine.wait_for(f"{INPUT_RATE[kind]} 0627:0001 'QEMU USB Keyboard' class HID -> keyboard")
    machine.wait_for(f"{kind}, 2 device(s), mass storage, keyboard")
    expect_pass(machine)
    written = stick.path.read_bytes()
    assert written[half:] == bytes(255 - byte for byte in written[:half])

    type_and_check(machine, "Pijamalı hasta, yağız şoföre!")

    # Each takes the place of the last at once, which the system must notice although the port is never seen empty.
    usb.unplug(machine, "keyboard")
    usb.plug(machine, "usb-mouse", "mouse", 2)
    assert click(machine, "mouse", motion("rel", 3, -2)) == (503, 498, -1)

    usb.unplug(machine, "mouse")
    usb.plug(machine, "usb-tablet", "tablet", 2)
    assert click(machine, "tablet", motion("abs", 0x7FFF, 0x2000)) == (1000, 250, -1)
