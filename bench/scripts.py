"""Scripts on this machine, each against its line-for-line twins under Lua and CPython, and the speed of the compiler."""

import shutil
import statistics
import subprocess
import sys
from pathlib import Path

from bench import Figure, best_seconds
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
COMPILED_LINES = 5000


def build_command(source):
    return [BUILD / "host/forj", "build", source]


def race(lab, name):
    """The seconds that the script takes, and those of its twins under CPython and Lua."""
    source = Path(shutil.copy(TWINS / f"{name}.rs", lab.folder))
    subprocess.run(build_command(source), stdout=subprocess.DEVNULL, check=True)
    commands = [
        [BUILD / "host/kovra-run", source.with_suffix(".kovra")],
        [sys.executable, TWINS / f"{name}.py"],
        [LUA, TWINS / f"{name}.lua"],
    ]
    ours, *twins = (subprocess.check_output(command) for command in commands)
    assert all(twin == ours for twin in twins), f"the twins of {name} disagree"
    return [best_seconds(command) for command in commands]


def measure(lab):
    times = {name: race(lab, name) for name in SUBJECTS}
    for name, (ours, cpython, lua) in times.items():
        yield Figure(f"script: {SUBJECTS[name]}", ours * 1000, "ms", cpython * 1000, CPYTHON, at_most=1)
        yield Figure(f"script: {SUBJECTS[name]}", ours * 1000, "ms", lua * 1000, "Lua 5.4", at_most=1)

    ours, cpython, lua = (statistics.geometric_mean(column) for column in zip(*times.values()))
    yield Figure("script: geometric mean", 1 / ours, "runs/s", 1 / cpython, CPYTHON, at_least=1.8)
    yield Figure("script: geometric mean", ours * 1000, "ms", lua * 1000, "Lua 5.4", at_most=0.8)

    text = "".join(path.read_text() for path in sorted(TWINS.glob("*.rs")))
    source = lab.folder / "long.rs"
    source.write_text(text * (COMPILED_LINES // text.count("\n") + 1))
    milliseconds = best_seconds(build_command(source)) * 1000
    yield Figure(f"forj build of {COMPILED_LINES} lines", milliseconds, "ms", 50, "budget", at_most=1)
