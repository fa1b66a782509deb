#!/usr/bin/python3
"""In the place of QEMU for tools/run.py: KVM fails in the way that STAND_IN_KVM names, and emulation boots at once.

STAND_IN_KVM is "reports" (QEMU's own report of a failure, then a machine that stands still), "silent" (no word and no
output either) or "works".
"""

import os
import sys
import time

accel = sys.argv[sys.argv.index("-accel") + 1]
kvm = os.environ.get("STAND_IN_KVM", "works")
if accel == "kvm" and kvm == "reports":
    sys.stderr.write("KVM internal error. Suberror: 1\nextra data[0]: 0x0000000000000001\nemulation failure\n")
    sys.stderr.flush()
if accel == "kvm" and kvm != "works":
    while True:
        time.sleep(60)
print(f"stand-in: running with {accel}\nbooted in 1 ms", flush=True)
