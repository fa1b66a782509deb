"""`make fuzz`: runs fuzz targets for a given time. What they learn stays in build/fuzz/corpus/.

Every parser runs 60 s unless --seconds says otherwise, and the system calls of a booted kernel 600 s.
"""

import argparse
import sys
from concurrent.futures import ThreadPoolExecutor

from tests.fuzz import system_calls
from tests.fuzz.targets import NAMES, fuzz
from tests.harness import BUILD

PARSER_SECONDS = 60

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("--seconds", type=int)
parser.add_argument("--jobs", type=int, default=1)
parser.add_argument("names", nargs="*", metavar="|".join([*NAMES, system_calls.NAME]))
arguments = parser.parse_args()


def survives(name):
    if name == system_calls.NAME:
        report = system_calls.fuzz_kernel(arguments.seconds or system_calls.DEFAULT_SECONDS)
    else:
        limit = f"-max_total_time={arguments.seconds or PARSER_SECONDS}"
        report = fuzz(name, BUILD / "fuzz/corpus" / name, limit)
    print(f"{name}: {report or 'no fault found'}", flush=True)
    return report is None


with ThreadPoolExecutor(arguments.jobs) as pool:
    names = arguments.names or [*NAMES, system_calls.NAME]
    sys.exit(0 if all(list(pool.map(survives, names))) else 1)
