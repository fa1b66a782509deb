"""Programs on the real kernel. The checks themselves are in tests/guests/process_checks.cpp and hostile.cpp."""

import pytest

from tests.harness.scenarios import expect_pass, scenario_disk

CHECKS = ["starting", "forking", "memory", "faults", "registers", "signals"]


@pytest.mark.parametrize("cpus, cpu", [(1, "qemu64"), (4, "max")])
def test_programs_start_fork_fault_and_end(lab, cpus, cpu):
    runs = [f"run:1000:/bin/process_checks:{name}" for name in [*CHECKS, "console"]]
    disk = scenario_disk(lab, "built_in_programs", *runs, flags="console no-shell", guests=["process_checks"])
    machine = lab.boot(disk, cpus=cpus, cpu=cpu, memory=256)

    assert "".join(f"tick {number}\n" for number in range(1, 6)) in expect_pass(machine)
    outputs = {name: expect_pass(machine) for name in CHECKS}
    assert "bytes failed\n" in outputs["faults"] and "\ncapacity overflow\n" in outputs["faults"]

    machine.wait_for("type: ")
    machine.type("ağı")
    machine.press("backspace")
    machine.type("aç\n")
    machine.press("ctrl", "d")
    assert "read [ağa|ç\n]" in expect_pass(machine)


def test_a_program_has_hundreds_of_children_at_once(lab):
    machine = lab.boot(scenario_disk(lab, "run:1000:/bin/process_checks:hundreds", guests=["process_checks"]))
    expect_pass(machine)


def test_a_thousand_starts_and_every_kind_of_end_leave_no_memory_behind(lab):
    runs = [f"run_without_leak:1000:/bin/process_checks:{name}" for name in ["churn", "faults", "memory"]]
    machine = lab.boot(scenario_disk(lab, *runs, guests=["process_checks"]), cpus=4, memory=256)
    for _ in runs:
        expect_pass(machine)


def test_hostile_calls_harm_neither_kernel_nor_disk(lab):
    scenarios = ["run:1000:/bin/hostile:1:12", "run:1000:/bin/process_checks:registers"]
    disk = scenario_disk(lab, *scenarios, guests=["hostile", "process_checks"])
    with lab.network.socket() as server:  # so that some of the random connections succeed
        server.bind(("127.0.0.1", 7000))
        server.listen(1000)
        machine = lab.boot(disk, "-nic", "user,model=virtio-net-pci", cpus=4, memory=256)
        for _ in scenarios:
            expect_pass(machine)

    machine.pull_the_plug()
    disk.check()


def test_hostile_calls_do_not_harm_the_desktop(lab):
    disk = scenario_disk(lab, "run:1000:/bin/hostile:2:4", flags="live", guests=["hostile"])
    assert "the desktop still opens windows" in expect_pass(lab.boot(disk, cpus=4))
