"""The cost of a system call that does nothing."""

import re

from bench import REFERENCE, Figure, linux
from tests.harness.scenarios import scenario_disk


def measure(lab):
    machine = lab.boot(scenario_disk(lab, "run:0:/bin/null_call", guests=["null_call"]), **REFERENCE)
    nanoseconds = int(machine.wait_for(re.compile(r"null call: (\d+) ns"))[1])
    machine.pull_the_plug()
    yield Figure("null system call", nanoseconds, "ns", linux()["syscall"], "Linux", at_most=0.75)
