"""The AML interpreter on this machine, against acpiexec."""

import subprocess
import time

from bench import Figure, best_seconds
from tests.asl import compile_table
from tests.harness import BUILD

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
        # Without its allocation tracking, and without running _STA and _INI, which the probe does not do either.
        command = ["stdbuf", "-oL", "acpiexec", "-dt", "-di", "-b", f"evaluate {path}", table]
        with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as peer:
            next(line for line in peer.stdout if "[Integer]" in line)
            times.append(time.perf_counter() - start)
            peer.kill()
    return min(times)


def compare(lab, name, body, path):
    source = f'DefinitionBlock ("", "DSDT", 2, "KOVRA", "BENCH", 1) {{ {body} }}'
    table = compile_table(source, lab.folder / "bench.aml")
    ours = best_seconds([BUILD / "host/probe", "aml", "--eval", path, table])
    name = name.format(kib=table.stat().st_size // 1024)
    return Figure(name, ours * 1000, "ms", acpiexec_seconds(path, table) * 1000, "acpiexec", at_most=1)


def measure(lab):
    yield compare(lab, f"AML: a loop of {TURNS:,} turns", LOOP, "\\LOOP")
    devices = "".join(DEVICE.format(number=number) for number in range(DEVICES))
    yield compare(lab, "AML: loading a table of {kib} KiB", devices, "\\_SB.D000._UID")
