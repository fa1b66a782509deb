"""The catalogue window of forj, opened from the dock."""

from tests.harness.desktop import area_of, create_account
from tests.script_tools import compiled

ANVIL = (0x1D, 0x3F, 0x66)
BACKGROUND = (0x1C, 0x1C, 0x1F)
BUTTON = (0x3C, 0x3C, 0x42)
SURFACE = (0x26, 0x26, 0x2A)
HOVERED_BUTTON = (0x30, 0x30, 0x35)
SIZE = (680, 560)
HEADER_SIZE = (632, 112)
MARGIN = 24
BELOW_MENU_BAR = 80


def test_the_catalogue_opens_from_the_dock_and_starts_an_app(lab):
    disk = lab.disk()
    disk.write("/etc/kovra/desktop.conf", "resolution=1280x800\n")
    greeter = compiled('fn main() { println!("selam: {:?}", std::env::args()); }', lab.folder)
    disk.write("/bin/selam", greeter.read_bytes(), 0o755)
    disk.write("/apps/a/app.conf", "name=Yitik\nbuilder=forj\nexec=yok\n")
    disk.write("/apps/b/app.conf", "name=Selam\ndescription=Bir betikle selam verir\nbuilder=forj\nexec=/bin/selam\n")
    for app in {*disk.list("/apps")} - {"a", "b", "forj"}:
        disk.remove(f"/apps/{app}/app.conf")
    machine = lab.boot(disk)
    create_account(machine)

    icon = area_of(machine.wait_for_screen(lambda screen: area_of(screen, ANVIL), "the dock"), ANVIL)
    machine.click((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2, until=lambda: "forj: ready" in machine.serial)
    machine.wait_for("forj: ready (2 app(s))")

    # The window has finished opening once its white header has its full size.
    def corner(screen):
        white = area_of(screen.crop((0, BELOW_MENU_BAR, 1280, 400)), (255, 255, 255))
        whole = white and (white[2] - white[0], white[3] - white[1]) == HEADER_SIZE
        return whole and (white[0] - MARGIN, BELOW_MENU_BAR + white[1] - MARGIN)

    left, top = corner(machine.wait_for_screen(corner, "the header"))

    def client(screen):
        return screen.crop((left, top, left + SIZE[0], top + SIZE[1]))

    def wait_for_pixel(x, y, colour):
        machine.wait_for_screen(lambda screen: client(screen).getpixel((x, y)) == colour, f"{colour} at {x}, {y}")

    machine.move_to(left + 600, top + 200)
    wait_for_pixel(562, 200, HOVERED_BUTTON)
    wait_for_pixel(562, 256, BUTTON)
    machine.screenshot("catalogue")

    machine.click(left + 600, top + 200, until=lambda: "selam: " in machine.serial)
    machine.wait_for('selam: Args { inner: ["/bin/selam"] }')
    wait_for_pixel(400, 545, BACKGROUND)  # the status line has made room for itself

    def status():
        return client(machine.screenshot()).crop((24, 530, 400, 556)).tobytes()

    started = status()
    machine.click(left + 600, top + 256, until=lambda: status() != started)
    machine.screenshot("failed-launch")

    # A quick-start command that this system lacks says what to do instead.
    machine.click(left + 300, top + 354, until=lambda: "forj: make forj-install yok: " in machine.serial)
    machine.wait_for_screen(lambda screen: status() != started, "the note in the status line")
    machine.click(left + 300, top + 466, until=lambda: "forj: SDK projeleri bu sistemde derlenmez: " in machine.serial)

    # Two apps and the quick start are taller than the window: the last card is cut square at the status line, until
    # the sections scroll up far enough to show its last row and its rounded end, and no farther.
    def card_end(screen):
        picture = client(screen)
        end = max(y for y in range(144, SIZE[1]) if picture.getpixel((500, y)) == SURFACE)
        return end, picture.getpixel((MARGIN + 1, end)) == SURFACE

    clipped, square = card_end(machine.screenshot())
    assert square
    machine.press("end")
    machine.wait_for_screen(lambda screen: not card_end(screen)[1], "the rounded end of the quick start")
    end = card_end(machine.screenshot("scrolled-to-the-end"))
    machine.press("pgdn")
    machine.press("home")
    machine.wait_for_screen(lambda screen: card_end(screen) == (clipped, True), "the top again")
    assert end[0] < clipped

    machine.press("esc")
    machine.wait_for_screen(lambda screen: not area_of(client(screen), ANVIL), "the window to close")
