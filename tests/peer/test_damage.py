"""Volumes of every kind that the system reads, made by the host's tools, damaged at random, repaired by the system's
checker and then judged by the host's own checker: the checker repairs or says that it cannot, and never leaves
damage behind, hangs or crashes."""

import pytest

from tests.peer.damage import KINDS, run_damage


@pytest.mark.parametrize("kind", KINDS.values(), ids=KINDS)
def test_random_damage_is_repaired_or_refused_never_left(kind):
    outcome = run_damage(48, kind=kind)
    assert not outcome.faults(), "\n".join(outcome.faults())
    assert outcome.repaired > outcome.volumes // 2, outcome
