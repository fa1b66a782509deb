"""The desktop: how soon and how cheaply it is there, and what its frames cost against one refresh at 60 Hz."""

import re

from bench import REFERENCE, VIRTIO_NET, Figure
from tests.harness.desktop import desktop_disk, install_pane

FRAME_BUDGET_US = 16_667


def measure(lab):
    disk = desktop_disk(lab, "scenario=desktop_at_rest scenario=desktop_frames", kernel="test_kernel")
    for position, (app, icon) in enumerate({"terminal": "terminal", "one": "music", "two": "settings"}.items()):
        install_pane(lab, disk, app, f"icon={icon}\ndock={position}")

    machine = lab.boot(disk, *VIRTIO_NET, **REFERENCE)
    machine.wait_for("scenario desktop_at_rest: PASS")
    machine.type("ayse\nparola\nparola\n")
    machine.wait_for("scenario desktop_frames: PASS")
    machine.pull_the_plug()

    def best(name):
        return min(map(int, re.findall(rf"figure {name} (\d+)", machine.serial)))

    used_mib = REFERENCE["memory"] - best("free_kib") / 1024
    yield Figure("kernel entry to the login screen", best("login_ms") / 1000, "s", 3, "budget", at_most=1)
    yield Figure("memory in use at the login screen", used_mib, "MiB", 64, "budget", at_most=1)
    yield Figure("wake-ups of the idle desktop", best("wakes_per_minute") / 60, "/s", 1, "budget", at_most=1)
    yield Figure("full scene at 1280x800, one processor", best("serial_scene_us"), "us")
    for name, figure in ("full scene at 1280x800", "scene_us"), ("window drag", "drag_us"), ("dock sweep", "dock_us"):
        yield Figure(name, best(figure), "us", FRAME_BUDGET_US, "budget", at_most=1)
    # The cost follows what shows, not how many windows lie stacked below.
    for count in 1, 10, 20, 50:
        for what, figure in ("full scene", "scene"), ("window drag", "drag"):
            yield Figure(f"{what} with {count} window{'s' * (count > 1)} stacked", best(f"stacked_{count}_{figure}_us"), "us",
                         FRAME_BUDGET_US, "budget", at_most=1)
    # The same where every window's title bar shows, each with its glass and shadow.
    for count in 20, 50:
        for what, figure in ("full scene", "scene"), ("window drag", "drag"):
            yield Figure(f"{what} with {count} windows, every title bar showing", best(f"titled_{count}_{figure}_us"),
                         "us", FRAME_BUDGET_US, "budget", at_most=1)
