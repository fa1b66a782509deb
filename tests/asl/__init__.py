"""ACPI tables in their source language, ASL, for tests and benchmarks."""

import subprocess
from pathlib import Path


def source_of(name):
    return Path(__file__).with_name(f"{name}.asl").read_text()


def compile_table(source, output):
    """Writes the table to `output`, a path ending in .aml, and returns that. Constant expressions are not folded."""
    source_file = output.with_suffix(".asl")
    source_file.write_text(source)
    done = subprocess.run(["iasl", "-oa", "-ve", "-p", output, source_file], capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return output
