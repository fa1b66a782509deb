"""A thousand FAT32 and a thousand exFAT volumes with random damage to their metadata (FATs, FSInfo, the allocation
bitmap, the volume flags and folders), each repaired by the system's checker, judged by fsck.fat or fsck.exfat, and
then listed and read whole. Every outcome is counted; a repair that the judge refuses, a hang or a crash fails the
benchmark after the figures are printed, and the damaged volumes are kept in the lab's folder."""

from bench import Figure
from tests.peer.damage import Exfat, Fat32, run_damage

# Its figures are counts, not times: `make bench` runs it beside the timed groups, on processors of their own.
COUNTS_ONLY = True

VOLUMES = 1000


def measure(lab):
    faults = []
    for kind in (Fat32, Exfat):
        outcome = run_damage(VOLUMES, first_seed=1000, keep=lab.folder / "rejected", kind=kind)
        faults += outcome.faults()
        yield Figure(f"damaged {kind.name} volumes repaired to the judge's satisfaction", outcome.repaired, "volumes")
        yield Figure(f"damaged {kind.name} volumes whose damage the judge did not notice", outcome.untouched, "volumes")
        yield Figure(f"damaged {kind.name} volumes the checker declined to repair", sum(outcome.declined.values()),
                     "volumes")
        for reason, count in sorted(outcome.declined.items()):
            yield Figure(f"  declined on {kind.name}: {reason}", count, "volumes")
        for fault in ("rejected", "hung", "crashed"):
            yield Figure(f"damaged {kind.name} volumes {fault}", len(getattr(outcome, fault)), "volumes")
    assert not faults, "\n".join(faults)
