"""Scripts on this machine, each against its line-for-line twins under Lua and CPython, and the speed of the compiler."""

import re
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
KEYS = Path(__file__).with_name("script_keys") / "keys.rs"
KEY_COUNT = "20,000"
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


def keys(lab):
    """One map of keys nested five levels deep, one set of sets and one map of integers, each filled and searched:
    times that grow with the number of keys, and not with its square, whatever the keys are."""
    source = Path(shutil.copy(KEYS, lab.folder))
    subprocess.run(build_command(source), stdout=subprocess.DEVNULL, check=True)
    commands = {kind: [BUILD / "host/kovra-run", source.with_suffix(".kovra"), kind]
                for kind in ("integers", "nested", "sets")}
    for kind, command in commands.items():
        assert subprocess.check_output(command).split() == [kind.encode(), KEY_COUNT.replace(",", "").encode()]
    timed = host_rows(commands)
    yield timed.figure(f"script: a map of {KEY_COUNT} nested keys", "nested", "integers", "integer keys", at_most=2)
    yield timed.figure(f"script: a set of {KEY_COUNT} sets", "sets", "integers", "integer keys", at_most=2)

    # Keys longer than the hash looks at whole, against keys of the same total size that it reads to the end.
    commands = {kind: [BUILD / "host/kovra-run", source.with_suffix(".kovra"), kind] for kind in ("long", "short")}
    for kind, count in (("long", b"300"), ("short", b"2100")):
        assert subprocess.check_output(commands[kind]).split() == [kind.encode(), count]
    timed = host_rows(commands)
    yield timed.figure("script: maps of 300 keys of 70,000 elements", "long", "short", "2,100 keys of 10,000",
                       at_most=2)


def long_program():
    """The twins, over and over to `COMPILED_LINES` lines, each copy's own functions, types and constants renamed
    apart (a name defined twice is refused), and a `main` of its own."""
    twins = [path.read_text() for path in sorted(TWINS.glob("*.rs"))]
    copies = COMPILED_LINES // sum(text.count("\n") for text in twins) + 1
    parts = []
    for copy in range(copies):
        for twin, text in enumerate(twins):
            for name in set(re.findall(r"^(?:fn|struct|enum|trait|const|static) (\w+)", text, re.M)):
                text = re.sub(rf"\b{name}\b", f"{name}_{copy}_{twin}", text)
            parts.append(text)
    return "".join(parts) + "fn main() {}\n"


def measure(lab):
    yield from keys(lab)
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

    source = lab.folder / "long.rs"
    source.write_text(long_program())
    milliseconds = best_seconds(build_command(source)) * 1000
    yield Figure(f"forj build of {COMPILED_LINES} lines", milliseconds, "ms", 50, "budget", at_most=1)
