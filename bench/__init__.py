"""Benchmarks. Each module here has `measure(lab)`, which yields Figures; `make bench` prints them in one table.

Times under emulation are noisy, so a figure stands beside a peer's from the same run wherever there is one.
"""

import functools
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

# For Lab.boot: with these and its defaults, a machine is the reference machine that linux-peer measures too.
REFERENCE = {"cpus": 4, "memory": 512}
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
    """Linux on the reference machine: boot, memory_used, syscall, ext2_write, ext2_read and tcp_receive; with the mode
    "flood", flood_echo instead."""
    report = subprocess.run([Path(__file__).with_name("linux-peer"), *mode], stdout=subprocess.PIPE, text=True,
                            check=True)
    return {name: float(value) for name, value, _ in map(str.split, report.stdout.splitlines())}


def best_seconds(command, runs=5):
    """The shortest wall-clock time of a host command."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return min(times)
