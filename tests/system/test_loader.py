"""The boot loader: its menu, its settings, and what it does when the kernel is no good."""

import re

import pytest

from tools.qemu import attach

COMMAND_LINE = re.compile(r"boot: command line: (.*)\n")
KERNEL = "/boot/boot/kovra_os"


def kernel_words(machine):
    return machine.wait_for(COMMAND_LINE)[1].split()


@pytest.mark.parametrize("bus, sector_size", [("ahci", 512), ("nvme", 4096), ("usb", 512)])
def test_names_the_root_of_its_own_disk(lab, bus, sector_size):
    disk = lab.disk("console", sector_size=sector_size)
    decoy = lab.disk()
    machine = lab.boot(disk, *attach(decoy, name="decoy"), bus=bus, cpus=1)
    assert f"root=PARTUUID={str(disk.root_guid).upper()}" in kernel_words(machine)


def test_settings_and_menu(lab):
    disk = lab.disk()
    disk.write("/boot/boot/kovra.cfg", "#cmdline=no\r\n cmdline = one two \r\ncmdline=ignored\ntimeout=600\ntimeout=0")
    machine = lab.boot(disk, cpus=1)
    machine.wait_for("Kurtarma")
    # The serial terminal shows only ASCII: a letter it cannot show would be a question mark there.
    machine.wait_for("Kalan sure: 600")
    assert "Kovra OS onyukleyici" in machine.serial
    machine.press("down")
    machine.press("ret")

    words = kernel_words(machine)
    assert words[:3] == ["one", "two", "console"]
    assert words[4].startswith("gop=") and words[5].startswith("native=")
    assert "nceki" not in machine.serial, "there is no previous kernel to offer"


def test_boots_without_settings_after_the_countdown(lab):
    disk = lab.disk()
    disk.remove("/boot/boot/kovra.cfg")
    machine = lab.boot(disk, cpus=1)
    assert kernel_words(machine)[0].startswith("root=")


@pytest.mark.parametrize("damage, complaint", [("missing", "yok ya da"), ("cut short", "bozuk")])
def test_a_bad_kernel_leads_to_the_menu_and_the_previous_one(lab, damage, complaint):
    disk = lab.disk("console")
    good = disk.read(KERNEL)
    disk.write(f"{KERNEL}.old", good)
    if damage == "missing":
        disk.remove(KERNEL)
    else:
        disk.write(KERNEL, good[:-100])

    machine = lab.boot(disk, cpus=1)
    machine.wait_for(complaint)
    machine.type("4")
    machine.wait_for("booted in")
