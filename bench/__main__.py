"""`make bench`: runs the named benchmarks, or all, one after the other."""

import importlib
import sys
from pathlib import Path

from tests.harness import Lab

NAMES = sorted(path.stem for path in Path(__file__).parent.glob("[a-z]*.py"))

if unknown := set(sys.argv[1:]) - set(NAMES):
    sys.exit(f"No benchmark {', '.join(unknown)}. There are: {', '.join(NAMES)}.")

print("| Figure | Kovra | Peer | Ratio | Target |\n|---|---|---|---|---|", flush=True)
for name in sys.argv[1:] or NAMES:
    with Lab(f"bench-{name}") as lab:
        for figure in importlib.import_module(f"bench.{name}").measure(lab):
            print(figure.row(), flush=True)
