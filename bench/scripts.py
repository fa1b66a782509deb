"""Scripts on this machine, each against its line-for-line twin under CPython, and the speed of the compiler."""

import shutil
import statistics
import subprocess
import sys
from pathlib import Path

from bench import Figure, best_seconds
from tests.harness import BUILD

TWINS = Path(__file__).with_name("script_twins")
SUBJECTS = {"calls": "recursive calls", "sieve": "a sieve", "orbits": "floats in structs", "words": "strings and a map"}
CPYTHON = f"CPython {sys.version_info.major}.{sys.version_info.minor}"
COMPILED_LINES = 5000


def build_command(source):
    return [BUILD / "host/forj", "build", source]


def race(lab, name):
    """The seconds that the script takes, and those of its twin."""
    source = Path(shutil.copy(TWINS / f"{name}.rs", lab.folder))
    subprocess.run(build_command(source), stdout=subprocess.DEVNULL, check=True)
    ours = [BUILD / "host/kovra-run", source.with_suffix(".kovra")]
    theirs = [sys.executable, TWINS / f"{name}.py"]
    assert subprocess.check_output(ours) == subprocess.check_output(theirs), f"the twins of {name} disagree"
    return best_seconds(ours), best_seconds(theirs)


def measure(lab):
    times = {name: race(lab, name) for name in SUBJECTS}
    for name, (ours, theirs) in times.items():
        yield Figure(f"script: {SUBJECTS[name]}", ours * 1000, "ms", theirs * 1000, CPYTHON, at_most=1)

    ours, theirs = (statistics.geometric_mean(column) for column in zip(*times.values()))
    yield Figure("script: geometric mean", 1 / ours, "runs/s", 1 / theirs, CPYTHON, at_least=1.8)

    text = "".join(path.read_text() for path in sorted(TWINS.glob("*.rs")))
    source = lab.folder / "long.rs"
    source.write_text(text * (COMPILED_LINES // text.count("\n") + 1))
    milliseconds = best_seconds(build_command(source)) * 1000
    yield Figure(f"forj build of {COMPILED_LINES} lines", milliseconds, "ms", 50, "budget", at_most=1)
