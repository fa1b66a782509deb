"""Ten minutes of files, processes, TCP, windows, sound and USB plugging at once. Any fault ends the benchmark."""

from bench import Figure
from tests.harness.endurance import soak

ROUNDS = 10


def measure(lab):
    # The first round fills the caches and grows the kernel's heap, which never shrinks.
    first, *_, last = soak(lab, seconds=60, rounds=ROUNDS)
    yield Figure("soak: free memory after ten minutes", last / 1024, "KiB", first / 1024, "after one", at_least=0.99)
