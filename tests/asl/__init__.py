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


def lengthen_packages(table, lengths):
    """Makes the package of each Name claim that many bytes more than it holds, as some firmware does, in place."""
    data = bytearray(table.read_bytes())
    for name, extra in lengths.items():
        at = data.index(b"\x08" + name.encode() + b"\x12") + 6
        assert data[at] + extra < 0x40, "only a one-byte package length can grow in place"
        data[at] += extra
    return _rewrite(table, data)


def with_oem_id(table, oem_id):
    """Gives the table another OEM id of up to six bytes, in place, such as one no compiler would write."""
    data = bytearray(table.read_bytes())
    data[10:16] = oem_id.ljust(6, b" ")
    return _rewrite(table, data)


def real_shaped(folder):
    """The tables of machines whose firmware has the shapes of processors.asl and ports.asl, compiled into `folder`."""
    board = compile_table(source_of("board"), folder / "board.aml")
    ports = compile_table(source_of("ports"), folder / "ports.aml")
    processors = compile_table(source_of("processors"), folder / "processors.aml")
    # _PCT runs over the name of _PSS, _PSD over all of _CST and _TSS past the end of its scope.
    lengthen_packages(processors, {"_PCT": 5, "_PSD": 0x30, "_TSS": 20})
    return {"USB ports": [board, ports], "processor power": [board, processors]}


def objects_against_acpiexec(tables):
    """(objects that acpiexec keeps of these tables, how many of them the probe keeps, those it loses)."""
    from tests.asl import acpiexec
    from tests.harness import BUILD

    theirs = acpiexec.paths(*tables)
    loaded = subprocess.run([BUILD / "host/probe", "aml", *tables], capture_output=True, text=True)
    ours = set(loaded.stdout.split())
    return len(theirs), len(theirs & ours), sorted(theirs - ours)


def _rewrite(table, data):
    """Writes the table's bytes with the checksum that makes them sum to zero."""
    data[9] = 0
    data[9] = -sum(data) & 0xFF
    table.write_bytes(data)
    return table
