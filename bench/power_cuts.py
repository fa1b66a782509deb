"""Fifty power cuts in the middle of writes. A lost file, or a volume that e2fsck refuses, ends the benchmark."""

from bench import Figure
from tests.harness.endurance import cut_power


def measure(lab):
    yield Figure("closed files found intact after 50 power cuts", cut_power(lab, times=50), "files")
