"""The screen on each kind of adapter, judged by screenshots. The other half is tests/kernel/display.cpp."""

import re
import subprocess
import zlib

import pytest
from PIL import Image

from tests.harness import BUILD
from tests.harness.lettering import CONSOLE_BACKGROUND, CONSOLE_TEXT, lettering, shows
from tests.harness.scenarios import expect_pass, scenario_disk

MODES = """640x480 800x600 1024x768 1280x720 1280x800 1280x1024 1366x768 1440x900 1600x900 1680x1050 1920x1080
           1920x1200 2560x1440""".split()
SHOWN = re.compile(r"screen (\d+)x(\d+) (\w{8}) (.*)\n")

BLACK, WHITE, BAR_GREY, STEP_GREY = (0, 0, 0), (255, 255, 255), (0x26,) * 3, (0x70,) * 3
CYAN = (95, 215, 255)


def go_on(machine):
    machine.qmp("human-monitor-command", **{"command-line": "o /b 0x3ff 1"})


def next_screen(machine):
    """Waits until the screen is the kernel's back buffer, and returns the picture and the kernel's label for it."""
    width, height, checksum, label = machine.wait_for(SHOWN).groups()

    def is_back_buffer(picture):
        return picture.size == (int(width), int(height)) and zlib.crc32(picture.tobytes()) == int(checksum, 16)

    picture = machine.wait_for_screen(is_back_buffer, f"the screen of {label}", timeout=30)
    go_on(machine)
    return picture, label


def expect_console(machine, scale=1):
    turkish = lettering("çÇşŞğĞıİöÖüÜé", CYAN, CONSOLE_BACKGROUND, scale)
    plain = lettering(" Kovra ", CONSOLE_TEXT, CONSOLE_BACKGROUND, scale)
    machine.wait_for("console ready")
    machine.wait_for_screen(lambda picture: shows(picture, turkish, 8, 8) and shows(picture, plain, 8 + turkish.width, 8))
    go_on(machine)
    expect_pass(machine)


def expect_splash(machine, quarters, step):
    picture, _ = next_screen(machine)
    width, height = picture.size
    scale = 1 if height < 1300 else 2

    left, top, right, bottom = picture.crop((0, 0, width, height // 2 + 90 - 40 * scale)).getbbox()
    assert ((left + right) // 2, (top + bottom) // 2) == (width // 2, height // 2 - 40 * scale), "the logo's centre"

    bar = Image.new("RGB", (min(max(width // 6, 200), 480), 4 * scale), BAR_GREY)
    bar.paste(WHITE, (0, 0, bar.width * quarters // 4, bar.height))
    assert shows(picture, bar, width // 2 - bar.width // 2, bottom + 56 * scale)

    text = lettering(f"  {step}  ", STEP_GREY, BLACK, scale)
    assert shows(picture, text, width // 2 - text.width // 2, bottom + 80 * scale)


def expect_damage_and_workers(machine):
    next_screen(machine)
    expect_pass(machine)
    expect_pass(machine)


@pytest.mark.parametrize("vga, cpus, description, refused", [
    ("std", 4, "Bochs/QEMU VGA 1920x1080 (mode setting)",
     {"1366x768": "adapter rejected the mode", "4096x2160": "mode does not fit in video memory"}),
    ("virtio", 2, "virtio-gpu 1920x1080 (2D, hardware cursor)", {}),
], ids=["std", "virtio"])
def test_mode_setting_adapters(lab, vga, cpus, description, refused):
    scenarios = ["modes", "modes:320x199,4096x2160,800x600", "damage", "render_workers", "mode_changes_leak_nothing"]
    machine = lab.boot(scenario_disk(lab, *scenarios, "splash:2560x1440", "console_text"), vga=vga, cpus=cpus)
    machine.wait_for(f"gpu: {description}")

    refused = {**refused, "320x199": "unsupported resolution"}
    current = None
    for modes in MODES, ["320x199", "4096x2160", "800x600"]:
        for mode in modes:
            picture, label = next_screen(machine)
            current = current if mode in refused else mode
            assert label == f"{mode}: {refused.get(mode, 'ok')}"
            assert f"{picture.width}x{picture.height}" == current
        expect_pass(machine)

    expect_damage_and_workers(machine)
    expect_pass(machine)

    expect_splash(machine, 1, "Açılıyor")
    expect_splash(machine, 1, "Açılıyor")
    expect_splash(machine, 4, "")
    expect_pass(machine)
    expect_console(machine, scale=2)


def test_virtio_keeps_its_mode_when_the_device_refuses_one(lab):
    """The device has room for the first mode's scanout, but not for a larger one beside it."""
    disk = scenario_disk(lab, "modes:2560x1440,640x480", "damage", "console_text", "panic")
    trace = lab.folder / "trace.log"
    device = ["-device", "virtio-vga,max_hostmem=16M", "-trace", f"virtio_gpu_update_cursor,file={trace}"]
    machine = lab.boot(disk, *device, vga="none")

    for size, outcome in ((1920, 1080), "2560x1440: virtio-gpu command failed"), ((640, 480), "640x480: ok"):
        picture, label = next_screen(machine)
        assert (picture.size, label) == (size, outcome)
    expect_pass(machine)

    next_screen(machine)
    expect_pass(machine)
    expect_console(machine)

    # The device shows nothing unasked, not even a crash.
    machine.wait_for("KERNEL PANIC")
    machine.wait_for_screen(lambda picture: len(set(picture.crop((0, 40, 640, 200)).getdata())) > 1, "the report")

    machine.qmp("quit")
    machine.wait_for_power_off()
    cursor_commands = set(re.findall(r"(update|move), res (0x\w+)", trace.read_text()))
    assert cursor_commands == {("update", "0x0"), ("update", "0x64"), ("move", "0x64")}


def test_firmware_framebuffer(lab):
    scenarios = ["scene", "run:0:/bin/scene", "damage", "render_workers", "console_text", "console_flood",
                 "modes:1280x720,1024x768"]
    disk = scenario_disk(lab, *scenarios, "splash", guests=["scene"])
    machine = lab.boot(disk, "-device", "ramfb", vga="none", cpus=1)
    machine.wait_for(re.compile(r"gpu: UEFI GOP 800x600 \(\d+ kip\)"))

    scene_on_host = subprocess.check_output([BUILD / "host" / "probe", "scene"], text=True)
    assert scene_on_host in expect_pass(machine), "the kernel draws as the host does"
    assert scene_on_host in expect_pass(machine), "and so does a program"
    expect_damage_and_workers(machine)
    expect_console(machine)
    expect_console(machine)  # after a flood of lines, painted once a refresh

    assert next_screen(machine)[1] == "1280x720: the firmware framebuffer cannot change modes"
    assert next_screen(machine)[1] == "1024x768: applies after restart"
    expect_pass(machine)

    expect_splash(machine, 1, "Açılıyor")
    expect_splash(machine, 4, "")
    machine.pull_the_plug()

    # This time the processor hides that it is emulated, so the kernel goes looking for real hardware.
    assert disk.read("/boot/boot/display.conf") == b"1024x768\n"
    machine = lab.boot(disk, "-device", "ramfb", vga="none", cpu="max,tcg-cpuid=off")
    machine.wait_for(re.compile(r"Discrete GPU power.*nothing to do"))
    machine.wait_for("vsync: no vertical blank source")
    machine.wait_for("gpu: UEFI GOP 1024x768")
