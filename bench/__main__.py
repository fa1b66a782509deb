"""`make bench`: runs the named benchmarks, or all, one after the other."""

import importlib
import sys
import traceback
from pathlib import Path

from tests.harness import Lab

NAMES = sorted(path.stem for path in Path(__file__).parent.glob("[a-z]*.py"))

if unknown := set(sys.argv[1:]) - set(NAMES):
    sys.exit(f"No benchmark {', '.join(unknown)}. There are: {', '.join(NAMES)}.")

print("| Figure | Kovra | Peer | Ratio | Target |\n|---|---|---|---|---|", flush=True)
failed = []
for name in sys.argv[1:] or NAMES:
    # One benchmark that fails says why and leaves the others to run.
    try:
        with Lab(f"bench-{name}") as lab:
            for figure in importlib.import_module(f"bench.{name}").measure(lab):
                print(figure.row(), flush=True)
    except Exception:
        failed.append(name)
        print(f"{name} failed:\n{traceback.format_exc()}", file=sys.stderr, flush=True)
if failed:
    sys.exit(f"Failed: {', '.join(failed)}.")
