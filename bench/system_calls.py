"""The cost of a system call that does nothing, and of a process's whole life: started, ended at once and waited for."""

import re

from bench import REFERENCE, linux, side_by_side
from tests.harness.scenarios import scenario_disk

TIMES = re.compile(r"null call: (\d+) ns.*?spawn, exit and wait: (\d+) ns", re.DOTALL)


def measure(lab):
    def kovra():
        machine = lab.boot(scenario_disk(lab, "run:0:/bin/null_call", guests=["null_call"]), **REFERENCE)
        call, life = map(int, machine.wait_for(TIMES).groups())
        machine.pull_the_plug()
        return {"syscall": call, "spawn": life}

    pairs = side_by_side(kovra, lambda: linux("boot"))
    yield pairs.figure("null system call", "ns", "syscall", at_most=0.75)
    yield pairs.figure("a program started, ended and waited for", "us", "spawn", scale=1e-3, at_most=1)
