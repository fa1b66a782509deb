"""forj and kovra-run on this machine, under sanitizers."""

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
