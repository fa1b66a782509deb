"""Two accounts on one desktop: what one of them changes for himself, the other does not see."""

from tests.harness import BUILD, wait_until
from tests.harness.desktop import SELECTED_COLOUR, choose_from_menu, desktop_disk, install_pane
from tests.harness.shell import add_account
from tests.system.test_desktop import FIRST_ICON, click, command, wait_for_pane, FIRST_PLACE

PASSWORDS = {"ayse": "birinci", "can": "ikinci"}


def sign_in(machine, name):
    machine.wait_for("login: waiting")
    machine.type(f"{name}\n{PASSWORDS[name]}\n")
    machine.wait_for(f"login: {name} signed in")
    machine.forget_pointer()


def sign_out(machine):
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.click(273, 278)


def icon_shown(machine):
    return machine.screenshot().getpixel(FIRST_ICON) == SELECTED_COLOUR


def test_what_one_account_changes_for_himself_the_other_does_not_see(lab):
    disk = desktop_disk(lab)
    install_pane(lab, disk, "pane", "name=Pano\nicon=paint\ndock=1\n")
    for name, admin in ("ayse", True), ("can", False):
        uid = add_account(disk, name, admin=admin, password=PASSWORDS[name])
        disk.write(f"/home/{name}/.config/kovra/welcome", "1\n", uid=uid)
        disk.make_folder(f"/home/{name}/Desktop", 0o755, uid)
        disk.make_folder(f"/home/{name}/Desktop/Belgeler", 0o755, uid)
    machine = lab.boot(disk)

    sign_in(machine, "ayse")
    wait_until(lambda: icon_shown(machine), "ayse's folder")
    choose_from_menu(machine, 700, 300, depth=167)  # hides the desktop icons
    machine.move_to(1000, 620)
    wait_until(lambda: not icon_shown(machine), "ayse's icons to go")
    click(machine, 640, 750, logs="pane: ready as 1000 with []")
    wait_for_pane(machine, FIRST_PLACE)
    changed_from = len(machine.serial)
    for setting in "dark 0", "accent 6", "dock_size 2", "panel_opacity 30", "clock_seconds 0", "volume 35":
        command(machine, setting, "set 0")
    click(machine, 258, 132, logs="pane: event 5")
    wait_for_pane(machine, None)
    # The saving thread may write them before the click is logged or after it.
    wait_until(lambda: "prefs: saved" in machine.serial[changed_from:], "the settings to be saved")
    machine.screenshot("ayse-after-her-changes")

    sign_out(machine)
    sign_in(machine, "can")
    wait_until(lambda: icon_shown(machine), "can's folder")
    machine.screenshot("can-after-ayse-changed-hers")

    click(machine, 640, 750, logs="pane: ready as 1001 with []")
    seen = {"dark": "1", "accent": "0", "dock_size": "1", "panel_opacity": "80", "desktop_icons": "1", "volume": "35"}
    for key, value in seen.items():
        command(machine, f"get {key}", f"{key}={value}")
    click(machine, 258, 132, logs="pane: event 5")

    sign_out(machine)
    sign_in(machine, "ayse")
    click(machine, 640, 750, logs="pane: ready as 1000 with []")
    for key, value in {"dark": "0", "accent": "6", "dock_size": "2", "desktop_icons": "0", "volume": "35"}.items():
        command(machine, f"get {key}", f"{key}={value}")
    machine.screenshot("ayse-again")

    machine.pull_the_plug()
    machine.disk.check()
    settings = set(machine.disk.read("/etc/kovra/desktop.conf").decode().split())
    assert {"dark=1", "accent=0", "dock_size=1", "panel_opacity=80", "desktop_icons=1", "volume=35",
            "user.1000.dark=0", "user.1000.accent=6", "user.1000.dock_size=2", "user.1000.desktop_icons=0"} <= settings
    assert not any(line.startswith("user.1001.") for line in settings)


def test_signing_out_of_the_desktop_ends_a_breeding_app_whole(lab):
    """The app is tests/guests/leftover.cpp under the name breeder: it forks and spawns without stopping."""
    disk = desktop_disk(lab, guests=["leftover"])
    disk.write("/apps/breeder/breeder", lab.stripped(BUILD / "guests" / "leftover"), 0o755)
    disk.write("/apps/breeder/app.conf", "name=Breeder\nicon=paint\ndock=1\n")
    for name, admin in ("ayse", True), ("can", False):
        uid = add_account(disk, name, admin=admin, password=PASSWORDS[name])
        disk.write(f"/home/{name}/.config/kovra/welcome", "1\n", uid=uid)
    machine = lab.boot(disk)

    for run in range(5):
        sign_in(machine, "can")
        click(machine, 640, 750, logs="leftover: breeding")
        sign_out(machine)
        machine.wait_for("login: can signed out")
        sign_in(machine, "ayse")
        sign_out(machine)
    sign_in(machine, "ayse")
    assert "program(s) of uid 1001 ended with the session" in machine.serial
    assert "after the session" not in machine.serial
