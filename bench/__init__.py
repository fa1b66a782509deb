"""Benchmarks. Each module here has `measure(lab)`, which yields Figures; `make bench` prints them in one table and
writes that table into docs/performance.md.

Times under emulation, and on a build machine that does other work, move by a fifth or more from one minute to the
next. So a row with a peer never takes the peer's figure from another part of the run: `side_by_side` runs Kovra's
side and the peer's side of the row alternately, K L K L K L, and the row gives the median of the three ratios, their
spread and the load of the machine while they were taken.
"""

import functools
import os
import statistics
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

# The emulated processor of both Kovra and its peer. The emulator runs `rep movsb` a byte at a time, and a system that
# sees ERMS or FSRM copies memory with it; with both features off, neither system is slowed by the emulator's choice.
CPU = "max,-erms,-fsrm"
# For Lab.boot: with these and its defaults, a machine is the reference machine that linux-peer measures too.
REFERENCE = {"cpus": 4, "memory": 512, "cpu": CPU}
VIRTIO_NET = ("-nic", "user,model=virtio-net-pci")

# How many times each side of a row runs, alternately.
ROUNDS = 3

# Tells a counting group that runs beside the timed ones how many processors it will have once they end, so that it
# can start as many workers as it will then use.
PROCESSORS_LATER = "KOVRA_BENCH_PROCESSORS_LATER"


@dataclass
class Figure:
    """The limits apply to value / peer, where the peer is another program's figure or a fixed budget. A row measured
    side by side has one ratio for each pair of runs; its value and peer are then the medians of each side."""

    name: str
    value: float
    unit: str
    peer: float | None = None
    peer_name: str = ""
    at_most: float | None = None
    at_least: float | None = None
    ratios: tuple[float, ...] = ()
    load: float | None = None

    @property
    def ratio(self):
        if self.ratios:
            return statistics.median(self.ratios)
        return self.value / self.peer if self.peer else None

    def meets(self, ratio):
        if self.at_most is not None:
            return ratio <= self.at_most
        return ratio >= self.at_least

    def verdict(self):
        if self.ratio is None or (self.at_most is None and self.at_least is None):
            return ""
        bound = f"≤ {self.at_most}" if self.at_most is not None else f"≥ {self.at_least}"
        verdict = f"{bound}: {'met' if self.meets(self.ratio) else 'MISSED'}"
        if len({self.meets(ratio) for ratio in self.ratios}) > 1:
            verdict += f", in {sum(map(self.meets, self.ratios))} of {len(self.ratios)} pairs"
        return verdict

    def cells(self):
        spread = f"{min(self.ratios):.2f}–{max(self.ratios):.2f}" if len(self.ratios) > 1 else ""
        return [
            self.name,
            f"{rounded(self.value)} {self.unit}",
            f"{rounded(self.peer)} ({self.peer_name})" if self.peer is not None else "",
            f"{self.ratio:.2f}" if self.ratio is not None else "",
            spread,
            f"{self.load:.1f}" if self.load is not None else "",
            self.verdict(),
        ]

    def row(self):
        return f"| {' | '.join(self.cells())} |"


HEADER = "| Figure | Kovra | Peer | Ratio | Spread | Load | Target |\n|---|---|---|---|---|---|---|"


def rounded(number):
    return f"{number:.0f}" if number >= 100 else f"{number:.3g}"


def load():
    """The machine's load average over the last minute."""
    return os.getloadavg()[0]


def paired(name, unit, kovra, peer, peer_name, machine_load, **target):
    """The row of two sides' figures from the same rounds, in the order they were taken."""
    return Figure(name, statistics.median(kovra), unit, statistics.median(peer), peer_name,
                  ratios=tuple(ours / theirs for ours, theirs in zip(kovra, peer)), load=machine_load, **target)


@dataclass
class Pairs:
    """What each side of a row measured in each of its rounds, by name, and the load while they ran."""

    ours: list[dict]
    theirs: list[dict]
    load: float

    def figure(self, name, unit, ours, theirs=None, peer_name="Linux", scale=1.0, **target):
        """The row of one figure: `ours` names it on Kovra's side, `theirs` (by default the same) on the peer's."""
        return paired(name, unit, [run[ours] * scale for run in self.ours],
                      [run[theirs or ours] * scale for run in self.theirs], peer_name, self.load, **target)

    def within(self, name, unit, ours, other, other_name, scale=1.0, **target):
        """A row of Kovra's side against itself (a larger size against a smaller), round by round."""
        return paired(name, unit, [run[ours] * scale for run in self.ours],
                      [run[other] * scale for run in self.ours], other_name, self.load, **target)


def alternate(sides, rounds=ROUNDS):
    """Runs each side, given by name, once a round and in turn (K L K L K L): what each gave, round by round, by
    name, and the machine's mean load while they ran."""
    results = {name: [] for name in sides}
    loads = []
    for _ in range(rounds):
        for name, side in sides.items():
            loads.append(load())
            results[name].append(side())
    return results, statistics.mean(loads)


def side_by_side(kovra, peer, rounds=ROUNDS):
    """Kovra's side and the peer's of a row, alternated; each returns its figures by name."""
    results, machine_load = alternate({"kovra": kovra, "peer": peer}, rounds)
    return Pairs(results["kovra"], results["peer"], machine_load)


def linux(mode, *arguments):
    """One run of bench/linux-peer, which boots Linux on the reference machine for just this mode: the figures that it
    prints, by name. Never kept for a later row: the peer's side of a row is measured beside Kovra's."""
    report = subprocess.run([Path(__file__).with_name("linux-peer"), mode, *map(str, arguments)],
                            stdout=subprocess.PIPE, text=True, check=True, env={**os.environ, "CPU": CPU})
    return {name: float(value) for name, value, _ in map(str.split, report.stdout.splitlines())}


def seconds(command):
    """The wall-clock time of one run of a host command."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def best_seconds(command, runs=5, at_least_s=0.0):
    """The shortest wall-clock time of a host command over `runs` runs, and over as many more as fill `at_least_s`:
    a short command is run often enough that the machine's noise cannot decide its figure."""
    times = [seconds(command)]
    while len(times) < runs or sum(times) < at_least_s:
        times.append(seconds(command))
    return min(times)


@dataclass
class Timings:
    """Host commands timed round by round, each its best of several runs: seconds by command name."""

    runs: dict[str, list[float]]
    load: float

    def figure(self, name, ours, theirs, peer_name, unit="ms", scale=1000.0, **target):
        return paired(name, unit, [seconds * scale for seconds in self.runs[ours]],
                      [seconds * scale for seconds in self.runs[theirs]], peer_name, self.load, **target)


def host_rows(commands, rounds=ROUNDS, **best):
    """Host commands, given by name, alternated: each round times every command, its best of `best_seconds`."""
    runs, machine_load = alternate({name: functools.partial(best_seconds, command, **best)
                                    for name, command in commands.items()}, rounds)
    return Timings(runs, machine_load)
