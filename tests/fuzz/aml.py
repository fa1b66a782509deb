"""The fuzzer starts from the bodies of the test tables."""

import tempfile
from pathlib import Path

from tests.asl import compile_table, source_of

HEADER_SIZE = 36


def seeds(folder):
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("language", "laptop", "hostile"):
            table = compile_table(source_of(name), Path(scratch) / f"{name}.aml")
            (folder / name).write_bytes(table.read_bytes()[HEADER_SIZE:])
