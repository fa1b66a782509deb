"""Replays every target's seeds, among them the inputs that once showed a fault."""

import pytest

from tests.fuzz.targets import NAMES, fuzz


@pytest.mark.parametrize("name", NAMES)
def test_seeds(name, tmp_path):
    report = fuzz(name, tmp_path, "-runs=0")
    assert report is None, report
