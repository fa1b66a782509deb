"""Installing from the live stick onto an 8 GiB disk."""

import re

from bench import REFERENCE, Figure
from tests.harness.installer import boot_live_console, start_installer
from tools.disk import MIB
from tools.qemu import attach

BUDGET_MS = 20_000  # what a person waits at the installer's progress bar without wondering whether it hangs


def measure(lab):
    shell = boot_live_console(lab, *attach(lab.blank_disk(8192 * MIB), name="target"), **REFERENCE)
    start_installer(shell)
    first, last = (int(shell.machine.wait_for(re.compile(rf"step {step} at (\d+) ms"))[1]) for step in (1, 6))
    shell.machine.pull_the_plug()
    yield Figure("install onto 8 GiB", last - first, "ms", BUDGET_MS, "budget", at_most=1)
