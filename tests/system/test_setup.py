"""The first-run wizard on the real desktop, as a new user meets it."""

from tests.harness import BUILD, wait_until
from tests.harness.desktop import create_account
from tests.harness.wizard import CHECK_MARK, CODE_CARD, HEIGHT, LIGHT, PINK, RIGHT_BUTTON, WHITE, WIDTH, Wizard
from tests.service import ADDRESS, PASSWORD, Service

NETWORK = ("-nic", "user,model=virtio-net-pci")
STATE = "/home/ayse/.config/kovra"
BARE_DESKTOP = (30, 600)
FOOTER_LINE = HEIGHT - 76
ADDRESS_RING = (57, 170)
ERROR_RED = (0xE0, 0x4A, 0x42)


STORE_PROBLEM = (56, 350, 844, 376)


def new_disk(lab, store=True):
    disk = lab.disk()
    disk.write("/etc/kovra/desktop.conf", "resolution=1280x800\n")
    for path in ("/apps/store/store", "/bin/kovra-crash")[0 if store else 1:]:
        disk.write(path, lab.stripped(BUILD / "guests" / "arguments"), 0o755)
    return disk


def choose_appearance(wizard):
    machine = wizard.machine
    machine.screenshot("welcome")
    wizard.go_on_to(1)
    machine.screenshot("appearance-dark")
    wizard.click((650, 200), until=wizard.shows((20, 20), LIGHT))
    wizard.accent = PINK
    wizard.click((180, 350), until=wizard.shows((110, 242), PINK))
    machine.screenshot("appearance-light")

    wizard.go_on_to(2)
    # Nothing of the three rows of pictures, nor their names, reaches the footer's line.
    footer = wizard.picture().crop((0, FOOTER_LINE - 12, WIDTH, FOOTER_LINE + 1))
    assert all(len(set(footer.crop((0, y, WIDTH, y + 1)).getdata())) == 1 for y in range(footer.height))
    before = machine.screenshot().getpixel(BARE_DESKTOP)
    wizard.click((550, 170), until=wizard.shows((550, 122), PINK))
    wizard.wait(lambda: machine.screenshot().getpixel(BARE_DESKTOP) != before, "wallpaper")


def sign_in_with_approval(wizard, service):
    machine = wizard.machine
    wait_until(lambda: "net: configured" in machine.serial, "an address")
    machine.screenshot("form")
    machine.type(f" {ADDRESS.capitalize()}\nyanlış\n")
    wizard.wait(wizard.shows_error, "wrong-password")
    assert [request.json["password"] for request in service.requests] == ["yanlış"]

    def retype_password():
        machine.press("ctrl", "a")
        machine.type(f"{PASSWORD}\n")
        wizard.wait(wizard.shows(CODE_CARD, WHITE), "waiting")

    retype_password()
    service.verdict = "DENIED"
    wizard.wait(wizard.shows_error, "denied")

    service.verdict = "PENDING"
    service.requests.clear()
    retype_password()
    wait_until(lambda: len(service.requests) >= 4, "two polls")
    service.verdict = "APPROVED"
    wizard.wait(wizard.shows(CHECK_MARK, PINK), "signed-in")

    login, new_device, *polls, account = service.requests
    rest = f'"{ADDRESS}","password":"{PASSWORD}","clientName":"Kovra Panel (Kovra OS)"}}'
    assert (login.path, login.body.decode()) == ("/api/auth/login", '{"ekovraAddress":' + rest)
    assert (new_device.path, new_device.body.decode()) == ("/api/auth/login/new-device", '{"identifier":' + rest)
    assert {poll.path for poll in polls} == {"/api/auth/login/approval/approval-1"}
    assert polls[1].time - new_device.time >= 4.5, "the polls keep their distance"
    assert account.path == "/api/auth/me"


def test_first_run_with_an_account(lab):
    disk = new_disk(lab)
    disk.write("/apps/setup/setup", lab.stripped(BUILD / "guests" / "trusting-setup"), 0o755)

    with Service(lab.network) as service:
        service.device_is_known = False
        machine = lab.boot(disk, *NETWORK)
        create_account(machine)
        wizard = Wizard(machine)
        choose_appearance(wizard)
        wizard.go_on_to(3)
        sign_in_with_approval(wizard, service)

    wizard.go_on_to(4)
    machine.screenshot("done")
    wizard.click((450, 320), until=lambda: "setup: finished" in machine.serial)
    machine.wait_for("started as: store --install kovra-panel")
    machine.pull_the_plug()

    assert disk.read(f"{STATE}/welcome") == b"1\n"
    assert disk.read(f"{STATE}/session").decode() == f"kovra_session={service.sessions.pop()}\n"
    assert disk.entry(f"{STATE}/session").mode & 0o777 == 0o600
    # The choices are the account's own; the machine's stay for the other accounts and the login screen.
    settings = set(disk.read("/etc/kovra/desktop.conf").decode().split())
    assert {"user.1000.dark=0", "user.1000.accent=2", "user.1000.wallpaper=preset:2", "dark=1"} <= settings

    # The crash sender is the last thing that a session starts, after the wizard has had its turn.
    machine = lab.boot(disk)
    machine.wait_for("login: waiting")
    machine.type("parola\n")
    machine.wait_for("started as: kovra-crash upload")
    assert "launched Kurulum" not in machine.serial


def test_first_run_without_a_service(lab):
    machine = lab.boot(new_disk(lab, store=False), *NETWORK)
    create_account(machine)
    wizard = Wizard(machine)

    machine.type("\n\n")
    wait_until(wizard.is_on(2), "the third page")
    wizard.go_on_to(3)
    # The 65th character of an address is refused where the user sees it: the field rings red and names its limit.
    machine.type("a" * 65)
    wizard.wait(wizard.shows(ADDRESS_RING, ERROR_RED), "full-address")
    machine.press("ctrl", "a")
    machine.type(f"{ADDRESS}\t{PASSWORD}\n")
    wizard.wait(wizard.shows_error, "unreachable")
    assert wizard.picture().getpixel(ADDRESS_RING) != ERROR_RED, "the new text took the sign away"
    wizard.go_on_to(4)

    # Kovra has no store: the button says so where it is, and the wizard stays until it is closed.
    def says_why():
        strip = wizard.picture().crop(STORE_PROBLEM).getdata()
        return any(red > 200 and green < 130 for red, green, _ in strip)

    wizard.click((450, 320), until=says_why)
    machine.screenshot("no-store")
    assert "setup: finished" not in machine.serial
    wizard.click(RIGHT_BUTTON, until=lambda: "setup: finished" in machine.serial)
    assert "gui: launched Kurulum" in machine.serial
