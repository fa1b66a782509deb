"""The system-call fuzzer of tests/system/test_syscall_fuzz.py on a booted machine, for as long as `make fuzz` says.

Unlike the other targets it is no libFuzzer program: the guest chooses its calls from a seed, which the report gives.
"""

import traceback

from tests.harness import Lab
from tests.system.test_syscall_fuzz import fuzz_system_calls

NAME = "syscalls"
DEFAULT_SECONDS = 600


def fuzz_kernel(seconds):
    """Returns None, or what went wrong. The serial log stays in build/runs/fuzz-syscalls/."""
    with Lab(f"fuzz-{NAME}") as lab:
        try:
            result = fuzz_system_calls(lab, seconds)
        except Exception:  # a failed check or a hang: both are what the run is for
            return traceback.format_exc()[-6000:]
    print(f"{NAME}: seed {result['seed']}, free memory {result['free_before']} bytes before and "
          f"{result['free_after']} after", flush=True)
    print(result["report"], end="", flush=True)
    return None
