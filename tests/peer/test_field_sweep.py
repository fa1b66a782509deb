"""A part of the field sweep: a spread of the fields of every ext2, FAT32 and exFAT structure, each set to one of its
boundary or one-bit values on a volume of each layout. The system's look changes nothing, its repair is accepted by
the host's checker or declined with a reason, and it loses no file that the host's own repair keeps. The volumes
that carry every feature the drivers accept are swept too. The whole
sweep is `make bench ONLY=field_sweep`."""

import pytest

import tests.peer.damage as damage
from tests.peer.damage import Exfat, Ext2, Fat32
from tests.peer.field_sweep import sweep, table

# About thirty cases of each volume, taken evenly from all of its fields.
SPREAD = {"ext2": 2999, "fat32": 311, "exfat": 331}
LAYOUTS = [(kind, layout) for kind, layouts in ((Ext2, ("1k", "4k", "revision-0", "plain", "journal", "kovra")),
                                                (Fat32, ("512", "4k", "kovra")), (Exfat, ("512", "4k")))
           for layout in layouts + kind.FEATURE_LAYOUTS]


@pytest.mark.parametrize("kind, layout", LAYOUTS, ids=[f"{kind.name}-{layout}" for kind, layout in LAYOUTS])
def test_a_spread_of_fields_is_repaired_or_declined_and_loses_nothing(kind, layout):
    tally = sweep(kind, layouts=[layout], every=SPREAD[kind.name], workers=1)
    assert tally.cases > 20, table({kind.name: tally})
    assert not tally.fault_list(), table({kind.name: tally}) + "\n" + "\n".join(tally.fault_list())


def test_a_repair_that_declines_writes_nothing():
    # A revision or fragment size that no volume has leaves the superblock impossible; without a copy that bears out
    # another, the repair declines.
    tally = sweep(Ext2, layouts=["kovra"], select=r"^superblock\.s_(rev_level|log_frag_size)$", workers=2)
    assert sum(tally.declined.values()) > 10, table({"ext2": tally})
    assert not tally.fault_list(), table({"ext2": tally}) + "\n" + "\n".join(tally.fault_list())


# Stands in for the probe: passes every command to it, but its `sweep-each` answers every case with a look that
# changed the volume, and ends as a crash would after two cases, or as a leak found at the end would. Those answers
# must be thrown away, and the cases swept again by the real probe.
BREAKING_PROBE = """#!/bin/sh
[ "$3" = sweep-each ] || exec "$REAL" "$@"
swept=0
while read line; do
    [ "$swept" = 2 ] && [ "$HOW" = crash ] && exit 134
    printf '@ look 0 changed\\n@ repair 0\\n@ again 0\\n@ done\\n'
    swept=$((swept + 1))
done
exit 86
"""


@pytest.mark.parametrize("how", ["crash", "leak"])
def test_a_broken_batch_is_swept_again_case_by_case(how, tmp_path, monkeypatch):
    kept = sweep(Ext2, layouts=["kovra"], every=997, workers=1)
    stand_in = tmp_path / "probe"
    stand_in.write_text(BREAKING_PROBE)
    stand_in.chmod(0o755)
    monkeypatch.setattr(damage, "PROBE_ENVIRONMENT", {**damage.PROBE_ENVIRONMENT, "REAL": str(damage.PROBE),
                                                      "HOW": how})
    monkeypatch.setattr(damage, "PROBE", stand_in)
    again = sweep(Ext2, layouts=["kovra"], every=997, workers=1)
    assert again.cases == kept.cases > 20
    assert (again.repaired, again.untouched, again.declined) == (kept.repaired, kept.untouched, kept.declined)
    assert again.fault_list() == kept.fault_list() == []
