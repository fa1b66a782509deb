"""From the kernel's entry to "booted in", with the usual devices."""

import re

from bench import REFERENCE, VIRTIO_NET, linux, side_by_side


def measure(lab):
    def kovra():
        machine = lab.boot(lab.disk(), *VIRTIO_NET, **REFERENCE)
        milliseconds = int(machine.wait_for(re.compile(r"booted in (\d+) ms"))[1])
        machine.pull_the_plug()
        return {"boot": milliseconds}

    yield side_by_side(kovra, lambda: linux("boot")).figure('kernel entry to "booted in"', "ms", "boot", at_most=0.25)
