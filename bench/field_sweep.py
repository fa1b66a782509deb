"""The whole field sweep of ext2, FAT32 and exFAT: every field of every structure of each sound volume, set one at a
time to 0, 1, its largest value, each value one bit away and its neighbours, repaired by the system's checker and
judged by e2fsck, fsck.fat or fsck.exfat and by what the host's own repair keeps. The counts of each outcome are
printed; a fault fails the benchmark after the figures."""

import os

from bench import PROCESSORS_LATER, Figure
from tests.peer.damage import Exfat, Ext2, Fat32
from tests.peer.field_sweep import FAULTS, declines, sweep, table

# Its figures are counts, not times: `make bench` runs it beside the timed groups, on processors of their own.
COUNTS_ONLY = True

# The whole sweep is some 935,000 cases. Given processors of its own (by taskset) it takes every one; on the whole
# machine it leaves a few for everything else. Beside the timed groups it starts the workers it will use once they end
# and it has the whole machine.
GIVEN = int(os.environ.get(PROCESSORS_LATER, 0)) or len(os.sched_getaffinity(0))
WORKERS = GIVEN if GIVEN < os.cpu_count() else max(1, GIVEN - 3)


def measure(lab):
    def reporter(name):
        def report(part):
            for line in part.fault_list():
                print(f"{name} {line}", flush=True)
        return report

    # Many more parts than workers, so that none waits at the end for a long part, and faults show as they come.
    tallies = {kind.name: sweep(kind, workers=WORKERS, parts=8 * WORKERS, report=reporter(kind.name))
               for kind in (Ext2, Fat32, Exfat)}
    print(table(tallies), flush=True)
    print(declines(tallies), flush=True)
    faults = []
    for name, tally in tallies.items():
        faults += [f"{name} {fault}" for fault in tally.fault_list()]
        yield Figure(f"{name} fields damaged", tally.cases, "volumes")
        yield Figure(f"{name} damaged fields repaired and judged clean", tally.repaired, "volumes")
        yield Figure(f"{name} damaged fields that changed nothing either checker reads", tally.untouched, "volumes")
        yield Figure(f"{name} damaged fields the checker declined to repair", sum(tally.declined.values()), "volumes")
        for reason, count in sorted(tally.declined.items()):
            yield Figure(f"  declined on {name}: {reason}", count, "volumes")
        for fault in FAULTS:
            yield Figure(f"{name} damaged fields: {fault}", len(tally.faults[fault]), "volumes")
        yield Figure(f"{name} files lost that the reference kept", tally.lost_files, "files")
    assert not faults, "\n".join(faults)
