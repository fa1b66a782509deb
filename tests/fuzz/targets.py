"""Finds and runs the fuzz targets.

A target NAME.cpp starts from the files in seeds/NAME/, where inputs that once showed a fault are kept too, and from
what `seeds(folder)` of an optional NAME.py writes.
"""

import importlib
import subprocess
from pathlib import Path

from tests.harness import BUILD

HERE = Path(__file__).parent
NAMES = sorted(source.stem for source in HERE.glob("*.cpp"))


def fuzz(name, corpus, *limits):
    """Returns None, or the fuzzer's report of a fault. The input that caused it is left in build/fuzz/."""
    corpus.mkdir(parents=True, exist_ok=True)
    if (HERE / f"{name}.py").exists():
        importlib.import_module(f"tests.fuzz.{name}").seeds(corpus)

    program = BUILD / "fuzz" / name
    command = [program, f"-artifact_prefix={program}-", "-timeout=60", *limits, corpus, *HERE.glob(f"seeds/{name}")]
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, errors="replace")
    return done.stderr[-6000:] if done.returncode else None
