"""The AML interpreter against acpiexec."""

import re
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

from tests.asl import acpiexec, compile_table, objects_against_acpiexec, over_limits, real_shaped, source_of
from tests.harness import BUILD


def probe(*arguments):
    return subprocess.run([BUILD / "host/probe", "aml", *arguments], capture_output=True, text=True)


@pytest.mark.parametrize("revision", [1, 2])
def test_methods_give_the_same_results(revision, tmp_path):
    source = source_of("language").replace('"DSDT", 2', f'"DSDT", {revision}')
    table = compile_table(source, tmp_path / "language.aml")
    methods = re.findall(r"Method \((T\w+)", source)

    with ThreadPoolExecutor(16) as pool:  # acpiexec idles for a second before it exits
        expected = dict(zip(methods, pool.map(lambda method: acpiexec.evaluate(method, table), methods)))
    assert {method: probe("--eval", method, table).stdout.strip() for method in methods} == expected


def test_errors_end_the_probe_with_status_1(tmp_path):
    table = compile_table(source_of("language"), tmp_path / "language.aml")
    missing = probe("--eval", "\\GONE", table)
    assert missing.returncode == 1 and "NameNotFound" in missing.stderr

    table.write_bytes(table.read_bytes()[:-3])
    cut_short = probe(table)
    assert cut_short.returncode == 1 and "UnexpectedEnd" in cut_short.stderr


def test_dereferencing_a_plain_value_fails_as_in_acpiexec(tmp_path):
    methods = {
        "TNAM": "Return (DerefOf (NUMB))",
        "TINT": "Local0 = 5  Return (DerefOf (Local0))",
        "TBUF": "Local0 = Buffer () {1}  Return (DerefOf (Local0))",
        "TREF": "Local0 = RefOf (NUMB)  Return (DerefOf (Local0))",
    }
    bodies = "".join(f"Method ({name}) {{ {body} }}\n" for name, body in methods.items())
    table = compile_table(f'DefinitionBlock ("", "DSDT", 2, "KOVRA", "TEST", 1) {{ Name (NUMB, 5)\n{bodies}}}',
                          tmp_path / "deref.aml")
    with ThreadPoolExecutor(len(methods)) as pool:
        theirs = list(pool.map(lambda name: acpiexec.run([f"evaluate {name}"], table), methods))
    assert ["returned object" in output for output in theirs] == [False, False, False, True]

    ours = [probe("--eval", name, table) for name in methods]
    assert [done.returncode for done in ours[:3]] == [1, 1, 1]
    assert all("DerefOf target is not a reference" in done.stderr for done in ours[:3])
    assert ours[3].stdout.strip() == "Integer(5)"


def test_a_term_past_a_bound_costs_only_that_term(tmp_path):
    table = over_limits(tmp_path / "limits.aml")
    everything, kept, lost = objects_against_acpiexec([table])
    assert lost == ["\\BUFF", "\\DEEP", "\\MANY", "\\ODD_", "\\TEXT"]
    assert kept == everything - len(lost)


def test_a_bad_operand_at_the_top_of_a_scope_costs_only_its_term(tmp_path):
    """Store and Add carry no length of their own: the next term is found from their operands' grammar."""
    source = """DefinitionBlock ("", "DSDT", 2, "KOVRA", "TEST", 1) {
        Name (TGT_, 0)  Name (SUM_, 0)  Method (TAKE, 2) { Return (Arg1) }
        Store (Buffer (0x200000) {}, TGT_)  Name (KEP0, 1)
        Add (Buffer (0x200000) {}, 1, SUM_)  Name (KEP1, 2)
        Store (TAKE (1, Buffer (0x200000) {}), Index (Package () {0}, 0))  Name (KEP2, 3)
        Scope (\\_SB) { Add (1, Buffer (0x200000) {}, \\SUM_)  Name (KEP3, 4) }
        Name (KEP4, 5)
    }"""
    everything, kept, lost = objects_against_acpiexec([compile_table(source, tmp_path / "operands.aml")])
    assert (kept, lost) == (everything, [])


# Objects behind the skipped scope and the packages that run over, whose values must be what acpiexec reads.
VALUES = {
    "processor power": ["_PR.CPU0._PCT", "_PR.CPU0._PSS", "_PR.CPU0._PSD", "_PR.CPU0._CST", "_PR.CPU0._TSS"],
    "USB ports": ["_SB.PCI0.XHC.RHUB.HS01._UPC", "_SB.PCI0.XHC.RHUB.HS05.CAM0._PLD", "_SB.UBTC.CR01._UPC"],
}


def test_real_shaped_firmware_keeps_every_object_that_acpiexec_keeps(tmp_path):
    machines = real_shaped(tmp_path)
    with ThreadPoolExecutor(len(machines)) as pool:
        rows = dict(zip(machines, pool.map(objects_against_acpiexec, machines.values())))
    assert rows == {name: (kept, kept, []) for name, (kept, _, _) in rows.items()}

    cases = [(machines[name], f"\\{path}") for name, paths in VALUES.items() for path in paths]
    with ThreadPoolExecutor(16) as pool:
        expected = list(pool.map(lambda case: acpiexec.evaluate(case[1], *case[0]), cases))
    assert [probe("--eval", path, *tables).stdout.strip() for tables, path in cases] == expected
