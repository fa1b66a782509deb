"""A part of the field sweep: a spread of the fields of every ext2, FAT32 and exFAT structure, each set to one of its
boundary or one-bit values on a volume of each layout. The system's look changes nothing, its repair is accepted by
the host's checker or declined with a reason, and it loses no file that the host's own repair keeps. The volumes
that carry every feature the drivers accept are swept too. The whole
sweep is `make bench ONLY=field_sweep`."""

import pytest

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
