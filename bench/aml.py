"""The AML interpreter on this machine, against acpiexec: its speed, and which objects of firmware tables it keeps.

`make bench ONLY=aml TABLES='FOLDER...'` compares the namespaces of real machines' tables as well: each folder holds
one machine's DSDT and SSDTs (other tables in it are left out).
"""

import os
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from bench import Figure, alternate, best_seconds, paired
from tests.asl import compile_table, objects_against_acpiexec, real_shaped
from tests.harness import BUILD

# Beyond this many machines, only those that lose objects have a row of their own.
MACHINE_ROWS = 20

TURNS = 1_000_000
DEVICES = 4000

LOOP = f"""
    Method (LOOP) {{
        Local1 = 0
        For (Local0 = 0, Local0 < {TURNS}, Local0++) {{ Local1 += Local0 }}
        Return (Local1)
    }}
"""
DEVICE = """
    Device (\\_SB.D{number:03X}) {{
        Name (_HID, "KOVR0001")
        Name (_UID, {number})
        Name (_CRS, ResourceTemplate () {{ Memory32Fixed (ReadWrite, {number}, 16)  IRQNoFlags () {{5}} }})
        Name (LIST, Package () {{1, "two", Package () {{3, 4}}}})
        OperationRegion (REGS, SystemMemory, {number} * 16, 16)
        Field (REGS, DWordAcc, NoLock, Preserve) {{ CTRL, 32, STAT, 8, MODE, 3, , 5, RATE, 16 }}
        Method (_STA) {{ If (STAT & 1) {{ Return (0x0F) }}  Return (0) }}
    }}
"""


def acpiexec_seconds(path, table, runs=3):
    """The time until the value appears: afterwards acpiexec idles for a second, which is not counted."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        # Without its allocation tracking, and without running _STA and _INI, which the probe does not do either. Its
        # time-out for a loop ended the loop of a run on a loaded machine (AE_AML_LOOP_TIMEOUT); an hour lets it end.
        command = ["stdbuf", "-oL", "acpiexec", "-dt", "-di", "-to", "3600", "-b", f"evaluate {path}", table]
        with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True) as peer:
            said = []
            for line in peer.stdout:
                said.append(line.strip())
                if "[Integer]" in line:
                    break
            else:
                raise RuntimeError(f"acpiexec gave no value for {path}: {' / '.join(said[-3:])}")
            times.append(time.perf_counter() - start)
            peer.kill()
    return min(times)


def compare(lab, name, body, path):
    source = f'DefinitionBlock ("", "DSDT", 2, "KOVRA", "BENCH", 1) {{ {body} }}'
    table = compile_table(source, lab.folder / "bench.aml")
    runs, machine_load = alternate({
        "kovra": lambda: best_seconds([BUILD / "host/probe", "aml", "--eval", path, table]) * 1000,
        "acpiexec": lambda: acpiexec_seconds(path, table) * 1000,
    })
    name = name.format(kib=table.stat().st_size // 1024)
    return paired(name, "ms", runs["kovra"], runs["acpiexec"], "acpiexec", machine_load, at_most=1)


def machine_tables(folder):
    """The DSDT first, then the SSDTs, by their signatures."""
    tables = {signature: [] for signature in (b"DSDT", b"SSDT")}
    for path in sorted(Path(folder).iterdir()) if Path(folder).is_dir() else [Path(folder)]:
        with path.open("rb") as table:
            tables.get(table.read(4), []).append(path)
    return tables[b"DSDT"] + tables[b"SSDT"]


def namespaces(lab):
    machines = {Path(folder).name: machine_tables(folder) for folder in os.environ.get("AML_TABLES", "").split()}
    machines = {name: tables for name, tables in machines.items() if tables}
    machines |= {f"real-shaped {name}": tables for name, tables in real_shaped(lab.folder).items()}
    with ThreadPoolExecutor(8) as pool:
        rows = dict(zip(machines, pool.map(objects_against_acpiexec, machines.values())))

    for name, (theirs, kept, lost) in rows.items():
        if lost or len(rows) <= MACHINE_ROWS:
            shown = f" (loses {', '.join(lost[:3])}{', ...' if len(lost) > 3 else ''})" if lost else ""
            yield Figure(f"AML: objects of {name} that acpiexec keeps{shown}", kept, "objects", theirs, "acpiexec", at_least=1)
    losing = sum(1 for _, _, lost in rows.values() if lost)
    yield Figure(
        f"AML: objects that acpiexec keeps, {len(rows)} machines ({losing} losing some)",
        sum(kept for _, kept, _ in rows.values()),
        "objects",
        sum(theirs for theirs, _, _ in rows.values()),
        "acpiexec",
        at_least=1,
    )


def measure(lab):
    yield compare(lab, f"AML: a loop of {TURNS:,} turns", LOOP, "\\LOOP")
    devices = "".join(DEVICE.format(number=number) for number in range(DEVICES))
    yield compare(lab, "AML: loading a table of {kib} KiB", devices, "\\_SB.D000._UID")
    yield from namespaces(lab)
