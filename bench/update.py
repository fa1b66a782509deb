"""`kovra-update install` over HTTPS: an update of every system file, and one of a single large file."""

import os
import re

from bench import REFERENCE, Figure
from tests.harness.services import boot_online_shell, publish, release, trusting_disk
from tests.service import Service
from tools.disk import MIB

SLACK_MIB = 8
LARGE_FILE = 17 * MIB  # just past a power of two, where a buffer that doubled would waste the most


def measure(lab):
    updates = {
        "full update": {path: content + b"\n" for path, content in release(lab, {}).items()},
        "update of one large file": {"/lib/firmware/large": os.urandom(LARGE_FILE)},
    }
    shell = boot_online_shell(lab, trusting_disk(lab, "console", guests=["measure"]), **REFERENCE)

    with Service(lab.network) as service:
        # Each update is newer than the one before it, as a real series of releases is.
        for version, (name, files) in enumerate(updates.items(), 2):
            publish(service, files, str(version))
            output = shell.sudo("measure /bin/kovra-update install")
            assert f"({len(files)} dosya)" in output, output

            size = sum(map(len, files.values())) / MIB
            seconds = int(re.search(r"status 0 after (\d+) ms", output)[1]) / 1000
            memory = int(re.search(r"measure: (\d+) bytes", output)[1]) / MIB
            yield Figure(f"{name}, {size:.1f} MiB", seconds, "s")
            yield Figure(f"{name}, peak memory", memory, "MiB", 2 * size + SLACK_MIB, "budget", at_most=1)
