"""From the kernel's entry to "booted in", with the usual devices."""

import re

from bench import REFERENCE, VIRTIO_NET, Figure, linux


def measure(lab):
    machine = lab.boot(lab.disk(), *VIRTIO_NET, **REFERENCE)
    milliseconds = int(machine.wait_for(re.compile(r"booted in (\d+) ms"))[1])
    machine.pull_the_plug()
    yield Figure('kernel entry to "booted in"', milliseconds, "ms", linux()["boot"], "Linux", at_most=0.25)
