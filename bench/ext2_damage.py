"""A thousand ext2 volumes with random damage to their metadata, each repaired by the system's checker and then
judged by e2fsck. A repair that e2fsck refuses, a hang or a crash ends the benchmark; what the checker declined to
repair, saying so, is counted by its reason."""

from bench import Figure
from tests.peer.damage import run_damage

# Its figures are counts, not times: `make bench` runs it beside the timed groups, on processors of their own.
COUNTS_ONLY = True

VOLUMES = 1000


def measure(lab):
    outcome = run_damage(VOLUMES, first_seed=1000, keep=lab.folder / "rejected")
    assert not outcome.faults(), "\n".join(outcome.faults())

    yield Figure("damaged ext2 volumes repaired to e2fsck's satisfaction", outcome.repaired, "volumes")
    yield Figure("damaged ext2 volumes whose damage e2fsck did not notice", outcome.untouched, "volumes")
    for reason, count in sorted(outcome.declined.items()):
        yield Figure(f"damaged ext2 volumes the checker declined to repair: {reason}", count, "volumes")
