"""Pictures whose files are small and whose pixels are not: an app's icon of 8192 x 8192 and a cover of 7000 x 5000
both show, reduced to where they are drawn, with the desktop up."""

import io

import numpy
import pytest
from PIL import Image

from tests.harness.desktop import install_pane
from tests.harness.shell import ADMINISTRATOR, PASSWORD, add_account
from tests.harness.sound import id3_tag, jpeg_cover, tone_mp3

HOME = f"/home/{ADMINISTRATOR}"
ICON = (250, 20, 230)
COVER = (20, 200, 60)


def pixels_near(picture, colour):
    return int((numpy.abs(numpy.asarray(picture, "int16") - colour).max(axis=2) < 6).sum())


@pytest.fixture(scope="module")
def machine(shared_lab):
    disk = shared_lab.disk()
    add_account(disk)
    disk.write("/etc/kovra/desktop.conf", "resolution=1280x800\n")
    disk.write(f"{HOME}/.config/kovra/welcome", "")
    install_pane(shared_lab, disk, "pane", "name=Dev\nicon=image:icon.png\ndock=0\n")
    icon = io.BytesIO()
    Image.new("RGB", (8192, 8192), ICON).save(icon, "PNG")
    disk.write("/apps/pane/icon.png", icon.getvalue())
    cover = jpeg_cover(Image.new("RGB", (7000, 5000), COVER))
    disk.write(f"{HOME}/Müzik/1.mp3", tone_mp3(440, 3, title="Dev kapak", cover=cover))
    disk.write(f"{HOME}/Müzik/2.mp3", id3_tag("Kapaksız") + tone_mp3(660, 3))
    return shared_lab.boot(disk)


def test_an_icon_of_8192_pixels_a_side_shows_in_the_dock(machine):
    machine.wait_for("login: waiting")
    machine.type(f"{PASSWORD}\n")
    machine.wait_for("signed in")
    machine.wait_for_screen(lambda picture: pixels_near(picture, ICON) > 30 * 30, "the icon in the dock")
    machine.screenshot("huge-icon")
    assert "no picture that can be read" not in machine.serial


def test_a_cover_of_7000_by_5000_pixels_shows(machine):
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type("k-player\n")
    machine.wait_for("k-player: ready (2 parça)")
    machine.type(" ")
    machine.wait_for_screen(lambda picture: pixels_near(picture, COVER) > 250 * 250, "the cover")
    machine.screenshot("huge-cover")
    assert "kapak resmi okunamadı" not in machine.serial
