"""Scripts on this machine, each against its line-for-line twins under Lua and CPython, and the speed of the compiler."""

import shutil
import statistics
import subprocess
import sys
from pathlib import Path

from bench import Figure, Timings, best_seconds, host_rows
from tests.harness import BUILD

TWINS = Path(__file__).with_name("script_twins")
SUBJECTS = {
    "calls": "recursive calls",
    "sieve": "a sieve",
    "orbits": "floats in structs",
    "words": "strings and a map",
    "wordcount": "a word count",
    "strings": "string building",
    "trees": "binary trees",
    "matrix": "a 120x120 matrix multiply",
    "parser": "a small parser",
    "chain": "an iterator chain",
}
CPYTHON = f"CPython {sys.version_info.major}.{sys.version_info.minor}"
LUA = "lua5.4"
LUA_NAME = "Lua 5.4"
COMPILED_LINES = 5000


def build_command(source):
    return [BUILD / "host/forj", "build", source]


def race(lab, name):
    """The script and its twins under CPython and Lua, alternated round by round."""
    source = Path(shutil.copy(TWINS / f"{name}.rs", lab.folder))
    subprocess.run(build_command(source), stdout=subprocess.DEVNULL, check=True)
    commands = {
        "kovra": [BUILD / "host/kovra-run", source.with_suffix(".kovra")],
        "cpython": [sys.executable, TWINS / f"{name}.py"],
        "lua": [LUA, TWINS / f"{name}.lua"],
    }
    ours, *twins = (subprocess.check_output(command) for command in commands.values())
    assert all(twin == ours for twin in twins), f"the twins of {name} disagree"
    return host_rows(commands)


def measure(lab):
    races = {name: race(lab, name) for name in SUBJECTS}
    for name, timed in races.items():
        yield timed.figure(f"script: {SUBJECTS[name]}", "kovra", "cpython", CPYTHON, at_most=1)
        yield timed.figure(f"script: {SUBJECTS[name]}", "kovra", "lua", LUA_NAME, at_most=1)

    # The geometric mean of each round over all subjects, so that the mean too has one ratio a round.
    means = Timings({side: [statistics.geometric_mean(column) for column in
                            zip(*(timed.runs[side] for timed in races.values()))] for side in ("kovra", "cpython", "lua")},
                    statistics.mean(timed.load for timed in races.values()))
    speeds = Timings({side: [1 / seconds for seconds in runs] for side, runs in means.runs.items()}, means.load)
    yield speeds.figure("script: geometric mean", "kovra", "cpython", CPYTHON, unit="runs/s", scale=1, at_least=1.8)
    yield means.figure("script: geometric mean", "kovra", "lua", LUA_NAME, at_most=0.8)

    text = "".join(path.read_text() for path in sorted(TWINS.glob("*.rs")))
    source = lab.folder / "long.rs"
    source.write_text(text * (COMPILED_LINES // text.count("\n") + 1))
    milliseconds = best_seconds(build_command(source)) * 1000
    yield Figure(f"forj build of {COMPILED_LINES} lines", milliseconds, "ms", 50, "budget", at_most=1)
