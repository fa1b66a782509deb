"""The kernel core: it boots on every kind of machine, stands up to stress, and explains its own crashes."""

import itertools
import re
import subprocess

import pytest

from tests.harness.lab import BUILD, ROOT
from tests.harness.lettering import CONSOLE_BACKGROUND, CONSOLE_TEXT, find, lettering
from tests.harness.scenarios import expect_pass, scenario_disk

TURKISH = "çÇşŞğĞıİöÖüÜ"
STRESS = ["locks", "wait_queues", "timeouts", "heap", "thread_churn", "processors"]


MACHINES = list(itertools.product(["q35", "pc"], ["qemu64", "max"], [1, 4], [256, 6144]))


@pytest.mark.parametrize("board, cpu, cpus, memory", MACHINES)
def test_boots_without_a_failure_and_takes_turkish_keys(lab, board, cpu, cpus, memory):
    machine = lab.boot(lab.disk("console"), board=board, cpu=cpu, cpus=cpus, memory=memory)
    summary = machine.wait_for(re.compile(r"(\d+) CPU\(s\), \d+ of (\d+) MiB free, booted in \d+ ms"))

    assert "FAIL" not in machine.serial
    assert int(summary[1]) == cpus
    assert memory - 24 < int(summary[2]) <= memory, "the firmware's boot-time memory is reclaimed"

    machine.wait_for("kullanıcı adı: ")
    machine.type(TURKISH)

    def echoed(picture):
        scale = 1 if picture.height < 1300 else 2
        return find(picture, lettering(TURKISH, CONSOLE_TEXT, CONSOLE_BACKGROUND, scale)) is not None

    machine.wait_for_screen(echoed, "the letters on the screen")


@pytest.mark.parametrize("cpus, board, flags, cpu", [
    (4, "q35", "console", "max"),
    (1, "pc", "console hide-acpi", "qemu64,nx=off,pat=off"),  # on the 8259 pair and the interval timer
])
def test_stress(lab, cpus, board, flags, cpu):
    disk = scenario_disk(lab, *STRESS, flags=flags)
    machine = lab.boot(disk, cpus=cpus, board=board, cpu=cpu)
    for _ in STRESS:
        expect_pass(machine)

    machine.pull_the_plug()
    assert b"booted in" in disk.read("/boot/boot/kernel.log")


@pytest.mark.parametrize("scenario, explanation", [
    ("stack_overflow", "cause: kernel stack overflow"),
    ("index_out_of_range", "such as an index out of range"),
    ("double_lock", "KERNEL PANIC: a spin lock was taken twice"),
    ("sleep_under_lock", "KERNEL PANIC: sleeping under a spin lock"),
])
def test_a_bug_is_explained_and_traced_to_its_source(lab, scenario, explanation):
    machine = lab.boot(scenario_disk(lab, scenario), cpus=1)
    machine.wait_for(explanation)
    addresses = machine.wait_for(re.compile(r"backtrace: (.*)\n"))[1].split()

    command = [ROOT / "tools/symbolize", "--kernel", BUILD / "test_kernel", *addresses]
    lines = subprocess.check_output(command, text=True)
    assert re.search(r"tests/kernel/crashes\.cpp:\d+", lines)
    assert "??" not in lines, "every address lies in the kernel's code"
