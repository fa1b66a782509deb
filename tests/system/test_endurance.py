"""A short taste of what `make bench` does at length."""

from tests.harness.endurance import cut_power, soak


def test_everything_at_once(lab):
    soak(lab, seconds=10, rounds=1)


def test_power_cuts_lose_no_closed_file(lab):
    assert cut_power(lab, times=2) > 0
