"""Running the scenarios of the test kernel (tests/kernel/)."""

import re

VERDICT = re.compile(r"scenario \w+: (PASS|FAIL)|KERNEL (PANIC|EXCEPTION)")


def scenario_disk(lab, *scenarios, flags="console", guests=()):
    """A disk whose kernel runs the scenarios, each "name" or "name:argument:...", once it has booted."""
    words = [flags, *(f"scenario={scenario}" for scenario in scenarios)]
    return lab.disk(" ".join(words), kernel="test_kernel", guests=guests)


def expect_pass(machine):
    """Waits for the next scenario to pass, and returns what was logged while it ran."""
    verdict = machine.wait_for(VERDICT)
    output = re.split(r"scenarios begin\n|scenario \w+: .*\n", verdict.string[: verdict.start()])[-1]
    assert verdict[1] == "PASS", output + machine.serial[verdict.start() :]
    return output
