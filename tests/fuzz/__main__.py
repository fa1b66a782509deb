"""`make fuzz`: runs fuzz targets for a given time. What they learn stays in build/fuzz/corpus/."""

import argparse
import sys
from concurrent.futures import ThreadPoolExecutor

from tests.fuzz.targets import NAMES, fuzz
from tests.harness import BUILD

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("--seconds", type=int, default=60)
parser.add_argument("--jobs", type=int, default=1)
parser.add_argument("names", nargs="*", metavar="|".join(NAMES))
arguments = parser.parse_args()


def survives(name):
    report = fuzz(name, BUILD / "fuzz/corpus" / name, f"-max_total_time={arguments.seconds}")
    print(f"{name}: {report or 'no fault found'}", flush=True)
    return report is None


with ThreadPoolExecutor(arguments.jobs) as pool:
    sys.exit(0 if all(list(pool.map(survives, arguments.names or NAMES))) else 1)
