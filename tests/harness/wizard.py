"""Finding and working the first-run wizard on a screen of 1280x800."""

from tests.harness.desktop import area_of
from tests.harness.machine import wait_until

BLUE, PINK = (0x5F, 0xB4, 0xFF), (0xFF, 0x6F, 0xB1)
LIGHT, WHITE = (0xF6, 0xF6, 0xF8), (0xFF, 0xFF, 0xFF)

# On the screen
WINDOW_TOP = (400, 60, 880, 320)

# In the window
WIDTH, HEIGHT = 900, 600
LOGO = (402, 70, 498, 166)
STATUS_LINE = (56, 330, 476, 350)
RIGHT_BUTTON = (800, 560)
CODE_CARD = (400, 280)
CHECK_MARK = (73, 168)


class Wizard:
    def __init__(self, machine):
        self.machine = machine
        self.accent = BLUE
        machine.wait_for("setup: ready")
        self.left, self.top = wait_until(self._find_by_logo, "the wizard's logo", interval=0.2)

    def _find_by_logo(self):
        """It has its full size and colour only once the window has finished opening."""
        box = area_of(self.machine.screenshot().crop(WINDOW_TOP), BLUE)
        if box and (box[2] - box[0], box[3] - box[1]) == (LOGO[2] - LOGO[0], LOGO[3] - LOGO[1]):
            return WINDOW_TOP[0] + box[0] - LOGO[0], WINDOW_TOP[1] + box[1] - LOGO[1]

    def picture(self):
        return self.machine.screenshot().crop((self.left, self.top, self.left + WIDTH, self.top + HEIGHT))

    def shows(self, place, colour):
        return lambda: self.picture().getpixel(place) == colour

    def shows_error(self):
        return any(red > 200 and green < 130 for red, green, _ in self.picture().crop(STATUS_LINE).getdata())

    def click(self, place, until):
        self.machine.click(self.left + place[0], self.top + place[1], until=until)

    def is_on(self, page):
        return self.shows((WIDTH // 2 - 48 + 24 * page, HEIGHT - 38), self.accent)

    def go_on_to(self, page):
        self.click(RIGHT_BUTTON, until=self.is_on(page))

    def wait(self, condition, name):
        wait_until(condition, name, interval=0.2)
        self.machine.screenshot(name)
