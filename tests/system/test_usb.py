"""Keyboards, pointers and disks on each kind of controller."""

import itertools
import random
import re
import string

import pytest

from tests.harness import usb
from tests.harness.machine import wait_until
from tests.harness.scenarios import expect_pass, scenario_disk
from tests.harness.shell import Shell, boot_shell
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


def test_every_key_reads_the_same_as_on_ps2(lab):
    keys = [*string.ascii_lowercase, *string.digits, *(f"f{number}" for number in range(1, 13)),
            *(f"kp_{name}" for name in [*string.digits, "decimal", "divide", "multiply", "subtract", "add", "enter"]),
            *"""ret backspace tab spc minus equal bracket_left bracket_right backslash semicolon apostrophe grave_accent
                comma dot slash less insert home pgup delete end pgdn right left down up meta_l meta_r""".split()]
    modifiers = ["shift", "shift_r", "ctrl", "ctrl_r", "alt", "alt_r"]
    locks = [["caps_lock"], ["a"], ["caps_lock"], ["num_lock"], ["kp_7"], ["num_lock"], ["scroll_lock"]]
    machine = lab.boot(scenario_disk(lab, "echo_keys", "echo_keys", flags="console no-shell"), *usb.controller("xHCI"))

    def events():
        machine.wait_for("keys:\n")
        for chord in [*([key] for key in keys), *([modifier, "q"] for modifier in modifiers), *locks, ["esc"]]:
            machine.press(*chord)
        return [event for event, _ in itertools.groupby(re.findall(r"key 0x.*", expect_pass(machine)))]

    on_ps2 = events()
    usb.plug(machine, "usb-kbd", "keyboard", 1)
    wait_until(lambda: "-> keyboard" in machine.serial, "the keyboard")
    machine.key_pause = usb.KEY_PAUSE
    assert events() == on_ps2
    assert len(on_ps2) > 90


def test_the_live_image_boots_from_a_stick_beside_a_companion_controller(lab):
    disk = lab.disk("console live", image="kovra-live.img")
    machine = lab.boot(disk, "-usb", "-device", "usb-kbd,bus=usb-bus.0,usb_version=1", bus="usb", board="q35,i8042=off")
    machine.key_pause = usb.KEY_PAUSE
    machine.wait_for("full-speed device: handed to companion controller")
    machine.wait_for("xHCI+EHCI+UHCI+UHCI+UHCI, 2 device(s), mass storage, keyboard")

    shell = Shell(machine)
    shell.finish()
    assert "usb0p2" in shell.run("mount")
    assert shell.run("lsusb").splitlines()[:2] == [
        "  xHCI 00:02.0  port 1  46f4:0001  5 Gbit/s    QEMU USB HARDDRIVE           mass storage",
        "  UHCI 00:1d.0  port 1  0627:0001  12 Mbit/s   QEMU USB Keyboard            keyboard",
    ]
    shell.run("mkdir /home/live/kalsın")
    with machine.holding("x"):
        machine.wait_for("xxxx")

    machine.pull_the_plug()
    disk.check()
    assert disk.entry("/home/live/kalsın")


@pytest.mark.parametrize("kind", ["xHCI", "OHCI"])
def test_a_ninth_controller_of_a_kind_is_left_alone(lab, kind):
    controllers = [argument for index in range(9) for argument in ("-device", f"{usb.CONTROLLERS[kind]},id=usb{index}")]
    machine = lab.boot(lab.disk("console"), *controllers, "-device", "usb-kbd,bus=usb8.0")
    machine.wait_for(re.compile(rf"{kind.lower()}: [0-9a-f:.]+: not started, there are 8 of its kind already\n"))
    summary = machine.wait_for(re.compile(r"\[ OK \] USB \(xHCI/EHCI\): (.*)\n"))[1]
    assert summary == "+".join([kind] * 8) + ", 0 device(s)"


def test_lsusb_names_each_controller_and_its_rows_reach_the_serial_port_whole(lab):
    """Six mice behind one hub give six rows alike, which the kernel's own log would fold; the same rows on another
    controller differ by its name. Both the shell and a program that runs the command must show every row."""
    mice = [f"-device usb-mouse,bus=usb.0,port=1.{port}" for port in range(1, 7)]
    devices = "-device usb-hub,bus=usb.0,port=1 " + " ".join(mice) + " -device usb-mouse,bus=other.0,port=1"
    shell = boot_shell(lab, lab.disk("console", guests=["command"]), *usb.controller("UHCI"),
                       "-device", "pci-ohci,id=other", *devices.split())
    wait_until(lambda: shell.machine.serial.count("-> mouse") == 7, "the mice")
    for command in ("lsusb", "command lsusb"):
        before = len(shell.machine.serial)
        rows = [row for row in shell.run(command).splitlines() if row.startswith("  ")]
        assert len(set(rows)) == 3 and "last message repeated" not in shell.machine.serial[before:], rows
        assert rows.count(next(row for row in rows if "UHCI" in row and "Mouse" in row)) == 6
        assert re.fullmatch(r"  OHCI [0-9a-f]{2}:[0-9a-f]{2}\.\d +port 1  0627:0001  12 Mbit/s   QEMU USB Mouse +mouse",
                            next(row for row in rows if "OHCI" in row))
