"""ACPI tables in their source language, ASL, for tests and benchmarks."""

import struct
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


def over_limits(output):
    """A table whose Names hold, one each, a value past one of the interpreter's bounds or a byte that starts no term,
    each followed by a Name `KEPn` that must survive it. No compiler writes these, so the bytes are put together here."""
    nested = b"\x00"
    for _ in range(25):
        nested = _package(0x12, b"\x01" + nested)
    values = {
        "DEEP": _package(0x12, b"\x01" + nested),
        "BUFF": _package(0x11, b"\x0c" + struct.pack("<I", (1 << 20) + 1)),
        "TEXT": b"\x0d" + b"a" * ((1 << 20) + 1) + b"\x00",
        "MANY": _package(0x13, b"\x0c" + struct.pack("<I", 70_000) + bytes(70_000)),
        "ODD_": _package(0x12, b"\x02\x01\x02\x01"),
    }
    body = b"".join(_name(name, value) + _name(f"KEP{i}", b"\x01") for i, (name, value) in enumerate(values.items()))
    header = b"DSDT" + struct.pack("<I", 36 + len(body)) + b"\x02\x00KOVRA TEST    \x01\x00\x00\x00TEST\x01\x00\x00\x00"
    return _rewrite(output, bytearray(header + body))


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


def _name(name, value):
    return b"\x08" + name.encode() + value


def _package(opcode, content):
    """The opcode, a package length in as few bytes as it fits, and the content."""
    for extra in range(4):
        total = 1 + extra + len(content)
        if extra == 0 and total < 0x40:
            return bytes([opcode, total]) + content
        if extra and total < 1 << (4 + 8 * extra):
            return bytes([opcode, extra << 6 | total & 0xF]) + (total >> 4).to_bytes(extra, "little") + content
    raise ValueError("no package length holds this")
