"""`make bench`: runs the named benchmarks, or all, one after the other, prints their table and writes it into
docs/performance.md.

The groups whose figures are counts rather than times (`COUNTS_ONLY` in their modules: the damage runs and the field
sweep) run beside the timed groups, each in a process of its own, together on processors of their own, so that a whole
run takes the longest of them rather than their sum while no timed row shares a processor with them. Once the timed
groups end, the counting ones are given every processor."""

import importlib
import os
import pickle
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

from bench import HEADER, PROCESSORS_LATER, load
from bench._table import Group, now, write
from tests.harness import Lab

NAMES = sorted(path.stem for path in Path(__file__).parent.glob("[a-z]*.py"))
# The processors left to the timed groups when a counting group runs beside them: one emulated machine of four
# processors at a time, with the host's side of its row.
TIMED_PROCESSORS = 6


def measured(name):
    """Runs one group: its Group, or None if it failed (after saying why). Its rows are printed as they come."""
    started, start, first_load, rows = now(), time.monotonic(), load(), []
    try:
        with Lab(f"bench-{name}") as lab:
            for figure in importlib.import_module(f"bench.{name}").measure(lab):
                print(figure.row(), flush=True)
                rows.append(figure.cells())
    except Exception:
        print(f"{name} failed:\n{traceback.format_exc()}", file=sys.stderr, flush=True)
        return None
    return Group(name, started, (time.monotonic() - start) / 60, (first_load, load()), rows)


def written(group):
    """Puts a group into the document at once, so that a long run cut short keeps the groups it finished."""
    for line in write(group):
        print(f"moved, {group.name}: {line}", file=sys.stderr, flush=True)


def descendants(pid):
    """The process and every process it started that still runs, each before those it started."""
    children = {}
    for status in Path("/proc").glob("[0-9]*/stat"):
        try:
            parent = int(status.read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(status.parent.name))
    found, pending = [], [pid]
    while pending:
        found.append(pending.pop(0))
        pending += children.get(found[-1], [])
    return found


class Beside:
    """A counting group run in a child process on the last processors of this one's; the rest stay with the caller
    until `widen`. The child prints into a log and leaves its Group in a file, which `finish` writes into the
    document."""

    def __init__(self, name, processors, later):
        self.name = name
        self.folder = Path(tempfile.mkdtemp(prefix=f"kovra-bench-{name}-"))
        self.log = self.folder / "output.txt"
        self.result = self.folder / "group.pickle"
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                [sys.executable, "-m", "bench", "--into", str(self.result), name], stdout=log, stderr=subprocess.STDOUT,
                env={**os.environ, PROCESSORS_LATER: str(len(later))}, preexec_fn=lambda: os.sched_setaffinity(0, processors))
        print(f"{name} runs beside the others on processors {min(processors)}–{max(processors)}; "
              f"it writes to {self.log}", flush=True)

    def widen(self, processors):
        """Gives the child, and every process it has started, `processors`; those it starts later inherit them."""
        for pid in descendants(self.process.pid):
            try:
                os.sched_setaffinity(pid, processors)
            except (ProcessLookupError, PermissionError):
                pass  # ended meanwhile

    def finish(self):
        """Waits for the child; True if its group finished and was written."""
        self.process.wait()
        print(self.log.read_text(), end="", flush=True)
        if self.process.returncode != 0 or not self.result.exists():
            return False
        written(pickle.loads(self.result.read_bytes()))
        return True


def main(arguments):
    if arguments[:1] == ["--into"]:
        # A counting group's child: measures its group and hands it back to the parent, which writes the document.
        group = measured(arguments[2])
        if group is None:
            return 1
        Path(arguments[1]).write_bytes(pickle.dumps(group))
        return 0

    if unknown := set(arguments) - set(NAMES):
        sys.exit(f"No benchmark {', '.join(unknown)}. There are: {', '.join(NAMES)}.")
    names = arguments or NAMES
    print(HEADER, flush=True)

    processors = sorted(os.sched_getaffinity(0))
    counting = [name for name in names if getattr(importlib.import_module(f"bench.{name}"), "COUNTS_ONLY", False)]
    beside = []
    if counting and len(names) > len(counting) and len(processors) > 2 * TIMED_PROCESSORS:
        os.sched_setaffinity(0, processors[:TIMED_PROCESSORS])
        beside = [Beside(name, processors[TIMED_PROCESSORS:], processors) for name in counting]
        names = [name for name in names if name not in counting]

    # One group that fails says why and leaves the others to run; only one that finished is written down.
    failed = []
    for name in names:
        group = measured(name)
        if group is None:
            failed.append(name)
        else:
            written(group)
    for child in beside:
        child.widen(processors)
    failed += [child.name for child in beside if not child.finish()]
    if failed:
        sys.exit(f"Failed: {', '.join(failed)}.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
