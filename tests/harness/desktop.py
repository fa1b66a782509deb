"""A disk and a user for the graphical desktop. Its windowed program is tests/guests/pane.cpp."""

from PIL import Image, ImageChops

from tests.harness.lab import BUILD
from tests.harness.machine import wait_until

PANE_COLOUR = (0x20, 0xC0, 0x60)
SELECTED_COLOUR = (0x5F, 0xB4, 0xFF)  # of a menu entry under the pointer


def desktop_disk(lab, cmdline="", *, prefs="resolution=1280x800\n", **options):
    """The shipped disk without its own apps, so that what the dock and the launcher show is up to the test."""
    disk = lab.disk(cmdline, **options)
    for app in disk.list("/apps") if disk.entry("/apps") else ():
        disk.remove(f"/apps/{app}/app.conf")
    disk.write("/etc/kovra/desktop.conf", prefs)
    return disk


def install_pane(lab, disk, app, descriptor=""):
    disk.write(f"/apps/{app}/{app}", lab.stripped(BUILD / "guests" / "pane"), 0o755)
    disk.write(f"/apps/{app}/app.conf", descriptor)


def create_account(machine, name="ayse", password="parola"):
    machine.wait_for("login: setup required")
    machine.type(f"{name}\n{password}\n{password}\n")
    machine.wait_for(f"login: {name} signed in")


def area_of(picture, colour=PANE_COLOUR):
    """The box around all pixels of exactly that colour, as (left, top, right, bottom), or None."""
    red, green, blue = ImageChops.difference(picture, Image.new("RGB", picture.size, colour)).split()
    return ImageChops.lighter(ImageChops.lighter(red, green), blue).point(lambda level: 255 * (level == 0)).getbbox()


def choose_from_menu(machine, x, y, depth):
    """Picks the entry that lies so many pixels below the top of the menu."""

    def is_selected():
        return machine.screenshot().getpixel((x + 10, y + depth)) == SELECTED_COLOUR

    def covered():
        return machine.screenshot().crop((x + 30, y + 10, x + 170, y + 30))

    machine.move_to(x, y)
    background = covered()
    machine.click(x, y, "right", until=lambda: covered() != background)
    machine.move_to(x + 40, y + depth)
    wait_until(is_selected, "the entry to light up")
    machine.click(x + 40, y + depth, until=lambda: not is_selected())
