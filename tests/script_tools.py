"""forj and kovra-run on this machine, under sanitizers."""

import shutil
import subprocess
from pathlib import Path

from tests.harness import BUILD

FORJ = BUILD / "check/forj"
RUNNER = BUILD / "check/kovra-run"

# Programs that are Rust too. Beside each lies what it prints when rustc builds it.
SAMPLES = sorted(Path(__file__).with_name("scripts").glob("*.rs"))


def compiled(text, folder):
    """The path of the program that forj makes of a source text."""
    source = folder / "script.rs"
    source.write_text(text)
    subprocess.run([FORJ, "build", source], stdout=subprocess.DEVNULL, check=True)
    return source.with_suffix(".kovra")


RUSTC = shutil.which("rustc") or Path.home() / ".cargo/bin/rustc"


def outcomes(text, folder):
    """The exit status and output of a program as rustc builds it (a debug build: overflow checks on), then as forj
    and kovra-run run it."""
    source = folder / "judged.rs"
    source.write_text(text)
    subprocess.run([RUSTC, "-A", "warnings", "-o", folder / "judged", source], check=True, capture_output=True)
    theirs = subprocess.run([folder / "judged"], capture_output=True)
    ours = subprocess.run([RUNNER, compiled(text, folder)], capture_output=True)
    return (theirs.returncode, theirs.stdout.decode()), (ours.returncode, ours.stdout.decode())
