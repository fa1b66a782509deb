"""A plain user's program makes every system call with hostile arguments (tests/guests/syscall_fuzz.cpp).

Afterwards the kernel still runs, its free memory is back where it began, and no file outside that user's home and
/tmp has changed. `make fuzz ONLY=syscalls` runs the same for longer.
"""

import os
import re
import selectors
import threading
import time
from contextlib import contextmanager

from tests.harness import wait_until
from tests.harness.shell import Shell, add_account
from tools.volumes import VolumeError

PLAIN_USER = "can"
HOST_PORT = 7000  # where the guest's connections go (tests/guests/syscall_fuzz.cpp)
# Bytes of free memory that may be missing after a run. The kernel's caches go on filling and the heap keeps one empty
# chunk of each size class; both are bounded, but how far a run takes them differs from run to run.
RUN_MARGIN = 2 << 20
WINDOWS_MARGIN = 1 << 20
WARM_UP_SECONDS = 8  # one round of the fuzzer's workers
# Besides the user's own, the desktop's preferences are the signed-in user's to change.
LEFT_ALONE = ["/tmp", f"/home/{PLAIN_USER}", "/dev", "/etc/kovra/desktop.conf"]
# The program may log any bytes it read, the kernel's own file among them, so a pattern must not match a format.
TROUBLE = re.compile(r"KERNEL (PANIC: |EXCEPTION )(?!\{)|^crash: (?!\{)|memory allocation of \d+ bytes failed", re.MULTILINE)


def listing(shell):
    """Every file that the plain user must not be able to change, with its mode, owner, size and SHA-256."""
    shell.switch_user("ada")
    text = shell.sudo(f"syscall_fuzz list {' '.join(LEFT_ALONE)}")
    assert "syscall_fuzz: listed" in text
    return sorted(line for line in text.splitlines() if line.startswith("/"))


@contextmanager
def peer(lab):
    """A server on the host that takes every connection and reads whatever comes, so that no send waits for good."""
    server = lab.network.socket()
    server.bind(("127.0.0.1", HOST_PORT))
    server.listen(1000)
    server.setblocking(False)
    chooser = selectors.DefaultSelector()
    chooser.register(server, selectors.EVENT_READ)
    stop = threading.Event()

    def serve():
        while not stop.is_set():
            for key, _ in chooser.select(0.2):
                if key.fileobj is server:
                    connection, _ = server.accept()
                    connection.setblocking(False)
                    chooser.register(connection, selectors.EVENT_READ)
                else:
                    try:
                        ended = not key.fileobj.recv(65536)
                    except OSError:
                        ended = True
                    if ended:
                        chooser.unregister(key.fileobj)
                        key.fileobj.close()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    try:
        yield
    finally:
        stop.set()
        thread.join()
        for key in list(chooser.get_map().values()):
            key.fileobj.close()


def run_on_the_desktop(shell, arguments, seconds=0):
    """Runs the fuzzer as the plain user while the desktop runs, and gives its report.

    The shell waits while the desktop has the screen; the fuzzer hands it back when it is done.
    """
    shell.switch_user(PLAIN_USER)
    seen = len(shell.machine.serial)
    shell.run(f"syscall_fuzz {arguments} &")
    shell.start("desktop")
    shell.machine.wait_for(re.compile(r"syscall_fuzz: (\d+ calls|\d+ windows) .*\n"), timeout=seconds + 300)
    shell.finish()
    return "".join(re.findall(r"syscall_fuzz: .*\n", shell.machine.serial[seen:]))


def free_memory(shell):
    """The kernel's free memory in bytes, once the fuzzer's processes and connections are gone, with the caches'.

    The kernel ends the processes as soon as their calls return, and none may wait for ever. A closed connection
    lingers for a while, as TCP wants.
    """
    wait_until(lambda: "syscall_fuzz" not in shell.run("ps"), "the fuzzer's processes to end", timeout=60, interval=1)
    wait_until(lambda: "no TCP sockets" in shell.run("netstat"), "the connections to close", timeout=180, interval=2)
    free = int(re.search(r"syscall_fuzz: free (\d+)", shell.run("syscall_fuzz free"))[1])
    # What the volumes' caches keep counts as free: how much of it a run fills differs from run to run, and it is bounded.
    return free + int(re.search(r"cache: +(\d+) KiB", shell.run("mem"))[1]) * 1024


def fuzz_system_calls(lab, seconds, seed=None):
    """Returns the fuzzer's seed, its report with the tally, and free memory before and after."""
    seed = seed if seed is not None else int(os.environ.get("SYSCALL_FUZZ_SEED", time.time_ns() % 1_000_000))
    disk = lab.disk("console watchdog", guests=["syscall_fuzz"])
    add_account(disk)
    add_account(disk, PLAIN_USER, admin=False)
    disk.write("/home/ada/private", "not for others\n", 0o600, 1000)
    disk.write(f"/home/{PLAIN_USER}/.config/kovra/welcome", "", uid=1001)

    with peer(lab):
        machine = lab.boot(disk, "-nic", "user,model=virtio-net-pci", cpus=4, memory=256)
        shell = Shell(machine).sign_in()

        # A first short run and the listing fill what any run fills (the desktop's own memory, caches of blocks and
        # names), so that the figure before the real run is the one to come back to.
        run_on_the_desktop(shell, f"{seed + 1} {WARM_UP_SECONDS}", WARM_UP_SECONDS)
        before = listing(shell)
        free_before = free_memory(shell)
        report = run_on_the_desktop(shell, f"{seed} {seconds}", seconds)
        free_after = free_memory(shell)
        report += shell.run("mem")

        # Large windows take the kernel MiBs, which come back when they close.
        windows = run_on_the_desktop(shell, "big-windows")
        free_after_windows = free_memory(shell)
        assert PLAIN_USER in shell.run("whoami")
        after = listing(shell)
        machine.pull_the_plug()

    # Every finding at once, so that one long run tells all it found.
    problems = []
    if trouble := TROUBLE.search(machine.serial):
        problems.append(machine.serial[trouble.start() - 2000 : trouble.end() + 4000])
    if f"seed {seed} for {seconds} s as uid 1001" not in report or " 0 faulted\n" not in report:
        problems.append(report)
    if "the desktop still opens windows" not in report:
        problems.append("the desktop drew no window after the run")
    if changed := sorted(set(before) ^ set(after)):
        problems.append("changed outside the user's reach:\n" + "\n".join(changed))
    if free_before - free_after >= RUN_MARGIN:
        problems.append(f"free memory {free_before} bytes before the run, {free_after} after")
    shown = re.search(r"(\d+) windows of (\d+) bytes took (-?\d+) bytes", windows)
    if not shown or int(shown[1]) != 4 or int(shown[3]) <= int(shown[1]) * int(shown[2]):
        problems.append(windows)
    if free_after - free_after_windows >= WINDOWS_MARGIN:
        problems.append(f"free memory {free_after} bytes before large windows, {free_after_windows} after")
    try:
        disk.check()  # /tmp, where most of the calls went, is on the root volume
    except VolumeError as error:
        problems.append(f"the volumes do not check: {error}")
    assert not problems, f"seed {seed}:\n" + "\n\n".join(problems)
    return {"seed": seed, "report": report, "free_before": free_before, "free_after": free_after}


def test_a_plain_users_hostile_calls_change_nothing_outside_his_reach(lab):
    fuzz_system_calls(lab, seconds=60)
