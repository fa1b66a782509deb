"""`make run`, on a machine whose KVM works and on one whose KVM cannot run the firmware."""

import os
import shutil
import signal
import subprocess
import sys
import threading

import pytest

from tests.harness import ROOT, wait_until

KVM = os.access("/dev/kvm", os.R_OK | os.W_OK)


def checkout_in(folder):
    """A folder that `make run` can work in as in the source tree, with a machine of its own."""
    for name in ("Makefile", "tools", "build"):
        if not (folder / name).exists():
            (folder / name).symlink_to(ROOT / name)
    return folder


@pytest.mark.skipif(not KVM, reason="KVM is not there to fail")
@pytest.mark.parametrize("kvm, fallback", [
    ("reports", "KVM failed here (KVM internal error); starting again with emulation (TCG), which is slower.\n"),
    ("silent", "KVM failed here (no output from the firmware within 8 s); starting again with emulation (TCG), "
               "which is slower.\n"),
    ("works", ""),
])
def test_a_failing_kvm_is_left_for_emulation(lab, kvm, fallback):
    command = [sys.executable, "-m", "tools.run", "--cmdline", "console",
               "--emulator", ROOT / "tests" / "harness" / "stand_in_emulator.py"]
    done = lab.network.run(command, cwd=checkout_in(lab.folder), env=os.environ | {"STAND_IN_KVM": kvm},
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)

    accel = "kvm" if kvm == "works" else "tcg"
    assert done.stdout.endswith(f"127.0.0.1:5900.\n{fallback}stand-in: running with {accel}\nbooted in 1 ms\n"), done.stdout
    assert done.stdout.count("stand-in") == 1 and done.stderr == "" and done.returncode == 0


@pytest.mark.skipif(not shutil.which("qemu-system-x86_64"), reason="QEMU is not installed")
def test_make_run_boots_to_the_console(lab):
    make = lab.network.spawn(["make", "run", "CMDLINE=console"], cwd=checkout_in(lab.folder),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True)
    lines = []
    threading.Thread(target=lambda: lines.extend(iter(make.stdout.readline, b"")), daemon=True).start()
    try:
        wait_until(lambda: any(b"booted in" in line for line in lines) or make.poll() is not None,
                   "the kernel's summary", timeout=300)
    finally:
        os.killpg(make.pid, signal.SIGTERM)
        make.wait()
    output = b"".join(lines).decode(errors="replace")
    assert "booted in" in output, output
    assert "Suberror" not in output  # QEMU's report of a failing KVM gives way to one line
