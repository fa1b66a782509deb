"""Where a new user's first hour used to go quietly wrong: a key that a full field dropped unseen, a rule too long for
the sign-in card, menu entries whose app is missing, a launcher with more apps than rows, a window larger than a new
screen, and a huge picture."""

import io
import re

import pytest
from PIL import Image

from tests.harness import wait_until
from tests.harness.desktop import area_of, choose_from_menu, desktop_disk, install_pane
from tests.harness.shell import PASSWORD, add_account

ERROR_RED = (0xFF, 0x7B, 0x72)
RED_BUTTON = (0xE0, 0x4A, 0x42)


@pytest.fixture(scope="module")
def machine(shared_lab):
    disk = desktop_disk(shared_lab)
    install_pane(shared_lab, disk, "pane", "name=Pano\nicon=paint\ndock=1\n")
    install_pane(shared_lab, disk, "pane-1200x700", "name=Geniş\n")
    for number in range(23):
        disk.write(f"/apps/extra{number:02}/app.conf", f"name=Ek {number:02}\nexec=/apps/pane/pane\n")
    huge = io.BytesIO()
    Image.new("1", (8192, 8192)).save(huge, "PNG")
    disk.write("/tmp/huge.png", huge.getvalue())
    return shared_lab.boot(disk)


def command(machine, line, answer, app="pane"):
    machine.type(f"{line}\n")
    assert machine.wait_for(re.compile(rf"{app}: (.*)\n"))[1] == answer


def red_rows(picture, box):
    """The rows inside `box` that hold text in the error colour."""
    left, top, right, bottom = box
    return {y for y in range(top, bottom) for x in range(left, right) if picture.getpixel((x, y)) == ERROR_RED}


def first_account_form(machine):
    wait_until(lambda: "login: setup required" in machine.serial, "the first-account form")


def test_a_full_field_says_so(machine):
    """The first-account form takes a name as long as an account's, 32 characters; the 33rd key rings the field red
    and names the limit in it, until the text changes."""
    first_account_form(machine)
    name_field = (466, 441, 814, 487)  # grown by its ring, on a screen of 1280x800
    machine.type("a" * 33)
    machine.wait_for_screen(lambda picture: red_rows(picture, name_field), "the full field")
    machine.screenshot("full-name-field")
    machine.press("esc")
    machine.wait_for_screen(lambda picture: not red_rows(picture, name_field), "the emptied field")


def test_a_rule_wider_than_the_card_wraps_inside_it(machine):
    first_account_form(machine)
    machine.type("Ayşe\nparola\nparola\n")
    card = (440, 180, 840, 720)
    machine.wait_for_screen(lambda picture: red_rows(picture, card), "the rule")
    rows = sorted(red_rows(machine.screenshot("wrapped-rule"), card))
    assert rows[-1] - rows[0] > 20, "two lines of text"
    assert not red_rows(machine.screenshot(), (0, 0, 440, 800)) | red_rows(machine.screenshot(), (840, 0, 1280, 800))

    machine.press("esc")  # empties the name; the passwords stay
    machine.type("ayse\n\n\n")
    machine.wait_for("login: ayse signed in")


def test_an_entry_whose_app_is_missing_says_so(machine):
    under_panel = (440, 40, 840, 110)
    machine.wait_for("gui: no app 'terminal' in /apps")
    machine.move_to(700, 300)
    quiet = machine.wait_for_screen(lambda picture: True).crop(under_panel)

    choose_from_menu(machine, 700, 300, depth=54)
    machine.wait_for("gui: no app 'terminal' in /apps")
    machine.wait_for_screen(lambda picture: picture.crop(under_panel) != quiet, "the notice")
    machine.screenshot("missing-app-notice")
    machine.wait_for_screen(lambda picture: picture.crop(under_panel) == quiet, "the notice to go by itself")


def test_the_launcher_keeps_its_footer_on_the_screen(machine):
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.move_to(500, 726)
    machine.wait_for_screen(lambda picture: area_of(picture, RED_BUTTON), "the red power button")
    machine.screenshot("launcher-with-25-apps")
    machine.press("esc")


def settled(machine, app="pane-1200x700"):
    """Reads past whatever the program and the desktop have logged so far, in whichever order they did."""
    machine.type("get user.uid\n")
    machine.wait_for(f"{app}: user.uid=1000\n")


def change_mode(machine, size, *also):
    machine.type(f"resolution {size[0]}x{size[1]}\n")
    logged = [f"gui: resolution changed to {size[0]}x{size[1]}\n", *also]
    wait_until(lambda: all(line in machine.serial for line in logged), f"the change to {size}")
    settled(machine)
    machine.screen_size = size
    machine.forget_pointer()


def test_a_window_larger_than_a_new_screen_shrinks_to_fit(machine):
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type("geniş\n")
    machine.wait_for("pane-1200x700: ready as 1000 with []")
    change_mode(machine, (800, 600), "pane-1200x700: event 7 at 800,538\n")
    machine.wait_for_screen(lambda picture: area_of(picture) == (0, 62, 800, 600), "the window within the screen")
    machine.screenshot("shrunk-window")
    change_mode(machine, (1280, 800))


def test_a_huge_picture_is_refused_before_it_is_decoded(machine):
    def free_memory():
        machine.type("get sys.mem_free\n")
        return int(machine.wait_for(re.compile(r"pane-1200x700: sys.mem_free=(\d+)\n"))[1])

    before = free_memory()
    command(machine, "wallpaper image:/tmp/huge.png", "set 0", app="pane-1200x700")
    # The loader may answer before the setting does.
    wait_until(lambda: "wallpaper: cannot read /tmp/huge.png\n" in machine.serial, "the refusal")
    assert "wallpaper: /tmp/huge.png: 8192x8192 is far larger than the 1280x800 screen\n" in machine.serial
    # The heap may meanwhile give back what earlier work freed, so free memory may rise; it must not fall.
    assert free_memory() > before - (1 << 20)


def test_a_narrow_screen_and_narrow_windows(machine):
    """Seen in the screenshot: at 800x600 the clock stands clear of the virtual desktops' buttons; a window of 16x16 has
    its whole close button; a title of emoji shows one mark for each of the four characters the font lacks. Last of
    the module's machine, since the new windows take the keyboard."""
    change_mode(machine, (800, 600))
    command(machine, "windows", "windows open", app="pane-1200x700")
    machine.screenshot("narrow-screen")


def test_a_name_too_long_for_its_icon_ends_in_an_ellipsis(lab):
    """The second icon's name needs three lines; its second line ends in "…" (seen in the screenshot)."""
    disk = desktop_disk(lab)
    add_account(disk, "ayse")
    disk.make_folder("/home/ayse/Desktop", 0o755, uid=1000)
    for name in ["a-kısa.txt", "b-yıllık-toplantı-notları-ve-kararları-2026.txt"]:
        disk.write(f"/home/ayse/Desktop/{name}", "", uid=1000)
    machine = lab.boot(disk)
    machine.wait_for("login: waiting")
    machine.type(f"{PASSWORD}\n")  # the only account's name is filled in
    machine.wait_for("login: ayse signed in")

    second_label = (14, 44 + 100 + 62, 110, 44 + 100 + 100)
    machine.wait_for_screen(lambda picture: (255, 255, 255) in picture.crop(second_label).getdata(), "the names")
    machine.screenshot("desktop-icon-names")
