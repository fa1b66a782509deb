"""The probe's view of a report descriptor."""

import subprocess

from tests.fuzz.hid_report import MOUSE
from tests.harness import BUILD


def test_the_fields_and_the_pointer_of_a_mouse(tmp_path):
    descriptor = tmp_path / "mouse"
    descriptor.write_bytes(bytes.fromhex(MOUSE))
    lines = subprocess.check_output([BUILD / "host/probe", "hid", descriptor], text=True).splitlines()
    assert lines[5:] == [
        "report 2 bit 8 size 12 usage 0001:0030 range -2047..2047 relative",
        "report 2 bit 20 size 12 usage 0001:0031 range -2047..2047 relative",
        "report 2 bit 32 size 8 usage 0001:0038 range -127..127 relative",
        "pointer: mouse, report 2, x at bit 8, y at bit 20, 5 button(s), wheel",
    ]
