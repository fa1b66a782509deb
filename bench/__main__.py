"""`make bench`: runs the named benchmarks, or all, one after the other, prints their table and writes it into
docs/performance.md."""

import importlib
import sys
import time
import traceback
from pathlib import Path

from bench import HEADER, load
from bench._table import Group, now, write
from tests.harness import Lab

NAMES = sorted(path.stem for path in Path(__file__).parent.glob("[a-z]*.py"))

if unknown := set(sys.argv[1:]) - set(NAMES):
    sys.exit(f"No benchmark {', '.join(unknown)}. There are: {', '.join(NAMES)}.")

print(HEADER, flush=True)
failed = []
for name in sys.argv[1:] or NAMES:
    # One benchmark that fails says why and leaves the others to run; only one that finished is written down.
    started, start, first_load, rows = now(), time.monotonic(), load(), []
    try:
        with Lab(f"bench-{name}") as lab:
            for figure in importlib.import_module(f"bench.{name}").measure(lab):
                print(figure.row(), flush=True)
                rows.append(figure.cells())
    except Exception:
        failed.append(name)
        print(f"{name} failed:\n{traceback.format_exc()}", file=sys.stderr, flush=True)
        continue
    # Written at once, so that a long run cut short keeps the groups it finished.
    for line in write(Group(name, started, (time.monotonic() - start) / 60, (first_load, load()), rows)):
        print(f"moved, {name}: {line}", file=sys.stderr, flush=True)
if failed:
    sys.exit(f"Failed: {', '.join(failed)}.")
