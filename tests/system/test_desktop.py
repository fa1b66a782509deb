"""The desktop as a new user meets it, by mouse and keyboard. The tests share one machine and build on each other."""

import hashlib
import io
import re
from contextlib import contextmanager

import pytest
from PIL import Image

from tests.harness import wait_until
from tests.harness.desktop import SELECTED_COLOUR, area_of, choose_from_menu, create_account, desktop_disk, install_pane

PASSWORD = "gizli sözcük"
PICTURE_COLOUR = (200, 30, 40)
MARK_COLOUR = (255, 0, 255)

# Of the client area, as (left, top, right, bottom).
FIRST_PLACE = (240, 146, 880, 566)
LEFT_HALF = (0, 62, 640, 710)
BACKGROUND = (1000, 620)
FIRST_ICON = (60, 80)
BESIDE_FIRST_ICON = (100, 60)


def picture_file(size, kind):
    file = io.BytesIO()
    Image.new("RGB", size, PICTURE_COLOUR).save(file, kind)
    return file.getvalue()


@pytest.fixture(scope="module")
def machine(shared_lab):
    disk = desktop_disk(shared_lab)
    install_pane(shared_lab, disk, "pane", "name=Pano\nicon=paint\ndock=1\n")
    install_pane(shared_lab, disk, "files", "name=Çekmece\n")
    disk.write("/tmp/big.png", picture_file((4000, 3000), "PNG"))
    disk.write("/tmp/cut.bmp", picture_file((300, 200), "BMP")[:5000])
    disk.write("/tmp/private.bmp", picture_file((30, 20), "BMP"), 0o600)
    return shared_lab.boot(disk, memory=320)  # little enough that an unchecked program could take it all


def wait_for_pane(machine, box):
    machine.wait_for_screen(lambda picture: area_of(picture) == box, f"the pane at {box}")


def command(machine, line, answer, app="pane"):
    machine.type(f"{line}\n")
    assert machine.wait_for(re.compile(rf"{app}: (.*)\n"))[1] == answer


def catch_up(machine, app="pane"):
    """The desktop samples the pointer. By the second answer to a key, it has seen whatever the pointer did before."""
    for _ in range(2):
        machine.type("\n")
        machine.wait_for(f"{app}: set -22")


def click(machine, x, y, logs):
    seen = len(machine.serial)
    machine.click(x, y, until=lambda: logs in machine.serial[seen:])
    machine.wait_for(logs)


@contextmanager
def holding_button(machine, x, y, app="pane"):
    catch_up(machine, app)
    machine.move_to(x, y)
    machine.button(True)
    catch_up(machine, app)
    yield
    machine.button(False)


def drag(machine, start, end):
    with holding_button(machine, *start):
        machine.move_to(*end)
        catch_up(machine)


def launch(machine, query, app):
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type(f"{query}\n")
    machine.wait_for(f"{app}: ready as 1000 with []")


def test_the_first_account_starts_a_program_from_the_dock(machine):
    create_account(machine, password=PASSWORD)
    machine.wait_for("gui: no app 'terminal' in /apps")

    click(machine, 640, 750, logs="pane: ready as 1000 with []")
    wait_for_pane(machine, FIRST_PLACE)
    command(machine, "get user.home", "user.home=/home/ayse")

    click(machine, 340, 196, logs="pane: event 2 at 100,50")
    machine.wait_for_screen(lambda picture: area_of(picture, MARK_COLOUR) == (320, 176, 330, 186), "the mark")
    machine.screenshot("first-window")


def test_a_window_is_dragged_resized_and_snapped(machine):
    drag(machine, (600, 130), (700, 170))
    wait_for_pane(machine, (340, 186, 980, 606))

    drag(machine, (970, 596), (830, 476))
    machine.wait_for("pane: event 7 at 500,300")
    wait_for_pane(machine, (340, 186, 840, 486))

    drag(machine, (600, 170), (0, 300))
    wait_for_pane(machine, LEFT_HALF)
    machine.screenshot("snapped")


def test_a_window_is_minimised_and_left_on_its_desktop(machine):
    catch_up(machine)
    machine.click(39, 46, until=lambda: area_of(machine.screenshot()) is None)
    above_dock = (560, 660, 720, 712)
    before = machine.screenshot().crop(above_dock)
    machine.move_to(640, 750)
    machine.wait_for_screen(lambda picture: picture.crop(above_dock) != before, "the icon to grow")
    machine.click(640, 750, until=lambda: area_of(machine.screenshot()) == LEFT_HALF)

    machine.press("alt", "2")
    wait_for_pane(machine, None)
    machine.press("alt", "1")
    wait_for_pane(machine, LEFT_HALF)


def test_the_launcher_and_the_switcher_move_the_focus(machine):
    launch(machine, "CEKM", "files")
    with machine.holding("alt"):
        machine.press("tab")
    command(machine, "get user.uid", "user.uid=1000", app="pane")

    with machine.holding("alt"):
        machine.press("tab")
    catch_up(machine, "files")
    click(machine, 286, 158, logs="files: event 5")
    wait_for_pane(machine, LEFT_HALF)


def test_a_crash_in_mid_drag_leaves_nothing_behind(machine):
    catch_up(machine)
    launch(machine, "çek", "files")
    untouched = (1000, 100, 1200, 200)
    before = machine.screenshot().crop(untouched)

    with holding_button(machine, 800, 158, "files"):
        machine.move_to(1279, 300)
        machine.wait_for_screen(lambda picture: picture.crop(untouched) != before, "the snap preview")
        machine.type("crash\n")
        machine.wait_for_screen(lambda picture: picture.crop(untouched) == before, "the preview to go")
    wait_for_pane(machine, LEFT_HALF)


def test_a_hostile_program_disturbs_nobody(machine):
    launch(machine, "çek", "files")
    machine.type("attack\n")
    assert "WRONG" not in machine.read_until("files: attack over with 31 windows")
    wait_for_pane(machine, LEFT_HALF)
    catch_up(machine)


def test_what_a_program_passes_is_taken_whole_or_refused(machine):
    launch(machine, "çek", "files")
    machine.type("bounds\n")
    assert "WRONG" not in machine.read_until("files: bounds over")
    assert "user ayse: files: " + "x" * 1021 + "END\n" in machine.serial
    wait_for_pane(machine, LEFT_HALF)
    catch_up(machine)


def test_only_a_sound_and_readable_picture_becomes_the_wallpaper(machine):
    for refused in "/tmp/private.bmp", "/home/ayse/../../etc/users", "/tmp/later.bmp":
        command(machine, f"wallpaper image:{refused}", "set -22")

    command(machine, "wallpaper image:/tmp/big.png", "set 0")
    machine.wait_for_screen(lambda picture: picture.getpixel(BACKGROUND) == PICTURE_COLOUR, "the picture")

    for unusable in "/tmp/cut.bmp", "/dev/zero", "/tmp":
        machine.type(f"wallpaper image:{unusable}\n")
        machine.wait_for(f"wallpaper: cannot read {unusable}\n")
    assert machine.screenshot().getpixel(BACKGROUND) == PICTURE_COLOUR


def test_folders_are_made_opened_and_trashed_on_the_desktop(machine):
    def icon_count():
        picture = machine.screenshot()
        return sum(picture.getpixel((FIRST_ICON[0], FIRST_ICON[1] + 100 * row)) == SELECTED_COLOUR for row in range(3))

    machine.press("alt", "2")
    for expected in 1, 2, 1, 2, 1:
        if expected > icon_count():
            choose_from_menu(machine, 700, 300, depth=22)
        else:
            choose_from_menu(machine, *BESIDE_FIRST_ICON, depth=100)
        machine.move_to(*BACKGROUND)
        wait_until(lambda: icon_count() == expected, f"{expected} icons")

    choose_from_menu(machine, *BESIDE_FIRST_ICON, depth=22)
    machine.wait_for("files: ready as 1000 with [/home/ayse/Desktop/Yeni klasör 2]")


def test_settings_apply_at_once_and_the_launcher_powers_off(machine):
    for setting in "wallpaper preset:6", "dark 0", "resolution 99x99", "mouse_speed 100":
        command(machine, setting, "set 0", app="files")
    command(machine, "get notice", "notice=Çözünürlük değiştirilemedi: unsupported resolution", app="files")

    machine.type("resolution 2560x1440\n")
    machine.wait_for("gui: resolution changed to 2560x1440")
    machine.screen_size = (2560, 1440)
    machine.forget_pointer()
    command(machine, "accent 3", "set 0", app="files")

    machine.press("meta_l")
    machine.move_to(1010, 536)
    machine.wait_for_screen(lambda picture: area_of(picture, (0xE0, 0x4A, 0x42)), "the red button")
    machine.screenshot("large")
    machine.button(True)
    machine.wait_for_power_off()


def test_the_disk_holds_what_was_done(machine):
    disk = machine.disk
    disk.check()
    settings = set(disk.read("/etc/kovra/desktop.conf").decode().split())
    assert {"user.1000.dark=0", "user.1000.accent=3", "dark=1", "accent=0", "resolution=2560x1440"} <= settings
    assert set(disk.list("/home/ayse/Desktop")) == {"Yeni klasör 2"}
    assert set(disk.list("/home/ayse/.Trash")) == {"Yeni klasör", "Yeni klasör 2"}

    for path, mode in ("Desktop", 0o755), ("Desktop/Yeni klasör 2", 0o755), (".Trash", 0o700):
        entry = disk.entry(f"/home/ayse/{path}")
        assert (entry.uid, entry.mode) == (1000, mode), path
    assert PASSWORD not in machine.serial + disk.read("/etc/users").decode()


def test_after_a_restart_the_settings_hold_and_a_second_user_starts_afresh(machine, shared_lab):
    disk = machine.disk
    key = hashlib.pbkdf2_hmac("sha256", b"sifre", bytes(16), 10).hex()
    disk.write("/etc/users", disk.read("/etc/users") + f"can:1001:0:/home/can:pbkdf2-sha256$10${'0' * 32}${key}\n".encode(), 0o600)
    disk.make_folder("/home/can", 0o700, uid=1001)
    disk.write("/home/can/.config/kovra/welcome", "1\n", uid=1001)
    install_pane(shared_lab, disk, "setup")

    machine = shared_lab.boot(disk)
    machine.wait_for("gui: desktop started (2560x1440)")
    machine.wait_for("login: waiting")
    machine.type("ayse\nyanlış\n")
    machine.wait_for("login: failed attempt for 'ayse'")
    machine.wait_for_screen(lambda picture: area_of(picture, (0xFF, 0x7B, 0x72)), "the refusal")
    machine.type(f"{PASSWORD}\n")

    machine.wait_for("setup: ready as 1000")
    command(machine, "get accent", "accent=3", app="setup")
    # The program that signs its user out ends with his session, before it can reach for the next one.
    machine.type("linger\n")
    machine.wait_for(re.compile(r"login: \d+ program\(s\) of uid 1000 ended with the session"))
    machine.wait_for("login: waiting")
    machine.type("can\nsifre\n")
    machine.wait_for("login: can signed in")

    with machine.holding("alt"):
        machine.press("tab")
    # He sees the machine's look, not the red accent and the light theme that the first user chose, and no window of
    # hers.
    machine.wait_for_screen(lambda picture: area_of(picture, SELECTED_COLOUR) and area_of(picture) is None,
                            "the second user's panel")
    machine.screenshot("second-user")
    assert "setup: ready as 1001" not in machine.serial
    assert "setup: lingering" not in machine.serial


def test_a_setting_made_by_mouse_outlasts_a_restart_and_the_user_signs_out(lab):
    disk = desktop_disk(lab)
    install_pane(lab, disk, "pane", "name=Pano\nicon=paint\ndock=1\n")
    machine = lab.boot(disk)
    create_account(machine, password=PASSWORD)

    def icon_shown():
        return machine.screenshot().getpixel(FIRST_ICON) == SELECTED_COLOUR

    def start_and_close():
        click(machine, 640, 750, logs="pane: ready as 1000 with []")
        wait_for_pane(machine, FIRST_PLACE)
        click(machine, 258, 132, logs="pane: event 5")
        wait_for_pane(machine, None)

    def press_footer_button(x):
        machine.press("meta_l")
        machine.wait_for("gui: launcher opened")
        machine.click(x, 278)

    start_and_close()
    choose_from_menu(machine, 700, 300, depth=22)
    machine.move_to(*BACKGROUND)
    wait_until(icon_shown, "the new folder")
    choose_from_menu(machine, 700, 300, depth=167)
    machine.move_to(*BACKGROUND)
    wait_until(lambda: not icon_shown(), "the icons to go")
    machine.wait_for("prefs: saved")

    press_footer_button(398)
    machine.wait_for("gui: desktop started (1280x800)")
    machine.forget_pointer()
    machine.wait_for("login: waiting")
    machine.type(f"{PASSWORD}\n")
    machine.wait_for("login: ayse signed in")

    click(machine, 640, 750, logs="pane: ready as 1000 with []")
    command(machine, "get desktop_icons", "desktop_icons=0")
    assert not icon_shown()
    click(machine, 258, 132, logs="pane: event 5")
    choose_from_menu(machine, 700, 300, depth=167)
    machine.move_to(*BACKGROUND)
    wait_until(icon_shown, "the icons to come back")
    machine.wait_for("prefs: saved")

    press_footer_button(273)
    machine.wait_for("login: waiting")
    machine.wait_for_screen(lambda picture: area_of(picture, (0xF2, 0xF4, 0xF8)), "the sign-in card")
    machine.pull_the_plug()
    machine.disk.check()
    assert "desktop_icons=1" in machine.disk.read("/etc/kovra/desktop.conf").decode().split()
    assert set(machine.disk.list("/home/ayse/Desktop")) == {"Yeni klasör"}
