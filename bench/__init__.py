"""Benchmarks. Each module here has `measure(lab)`, which yields Figures; `make bench` prints them in one table.

Times under emulation are noisy, so a figure stands beside a peer's from the same run wherever there is one.
"""

import functools
import os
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


@dataclass
class Figure:
    """The limits apply to value / peer, where the peer is another program's figure or a fixed budget."""

    name: str
    value: float
    unit: str
    peer: float | None = None
    peer_name: str = ""
    at_most: float | None = None
    at_least: float | None = None

    def row(self):
        cells = [self.name, f"{rounded(self.value)} {self.unit}", "", "", ""]
        if self.peer is not None:
            ratio = self.value / self.peer
            cells[2:4] = f"{rounded(self.peer)} ({self.peer_name})", f"{ratio:.2f}"
            if self.at_most is not None:
                cells[4] = f"≤ {self.at_most}: {'met' if ratio <= self.at_most else 'MISSED'}"
            if self.at_least is not None:
                cells[4] = f"≥ {self.at_least}: {'met' if ratio >= self.at_least else 'MISSED'}"
        return f"| {' | '.join(cells)} |"


def rounded(number):
    return f"{number:.0f}" if number >= 100 else f"{number:.3g}"


@functools.cache
def linux(*mode):
    """Linux on the reference machine: the figures that bench/linux-peer prints, by name; with the mode "flood",
    flood_echo instead."""
    report = subprocess.run([Path(__file__).with_name("linux-peer"), *mode], stdout=subprocess.PIPE, text=True,
                            check=True, env={**os.environ, "CPU": CPU})
    return {name: float(value) for name, value, _ in map(str.split, report.stdout.splitlines())}


def best_seconds(command, runs=5):
    """The shortest wall-clock time of a host command."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return min(times)
