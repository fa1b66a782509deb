"""`make run`: boots the system in QEMU, from a disk in machine/ that keeps what the user saves."""

import argparse
import fcntl
import hashlib
import json
import os
import re
import selectors
import signal
import socket
import subprocess
import sys
import termios
import time
from pathlib import Path

from tools import qemu
from tools.disk import MIB, SETTINGS, Disk
from tools.volumes import VolumeError

SYSTEM_FILES = Path("build/root")
HOME = Path("machine")
DISK = HOME / "disk.img"
DISK_SIZE = 4096 * MIB
FIRST_VNC_PORT = 5900

# Where /dev/kvm exists but the processor cannot run the firmware under it (nested virtualisation, some cloud hosts),
# QEMU reports this on its error stream and the machine stands still. The firmware writes to the serial port within
# a second under a working KVM, so silence for longer means the same.
KVM_FAILURE = b"KVM internal error"
FIRST_OUTPUT_SECONDS = 8


def system_files():
    files = (path for path in SYSTEM_FILES.rglob("*") if path.is_file())
    return {f"/{path.relative_to(SYSTEM_FILES)}": path for path in files}


def for_the_stand_in(files):
    """The programs that go online, replaced by those that use the stand-in service (docs/https.md)."""
    twins = {name: Path("build/guests") / f"trusting-{path.name}" for name, path in files.items()}
    return files | {name: twin for name, twin in twins.items() if twin.exists()}


def digests_of(files):
    return {name: hashlib.sha256(path.read_bytes()).hexdigest() for name, path in files.items()}


def prepare_disk(cmdline, stand_in=False):
    """Copies only what the build has changed since last time, so settings made on the machine stay."""
    record = HOME / "last-run.json"
    files = for_the_stand_in(system_files()) if stand_in else system_files()
    digests = digests_of(files)

    if DISK.exists():
        last = json.loads(record.read_text()) if record.exists() else {"files": {}, "cmdline": ""}
    else:
        last = {"files": digests_of(system_files()), "cmdline": ""}
        Disk.create(DISK.with_suffix(".new"), SYSTEM_FILES, DISK_SIZE).path.rename(DISK)

    disk = Disk(DISK)
    disk.root.repair()  # the window may have been closed in the middle of a write
    for name, path in files.items():
        if name != SETTINGS and digests[name] != last["files"].get(name):
            disk.write(name, path.read_bytes(), path.stat().st_mode & 0o777)
    for name in last["files"].keys() - files.keys():
        if disk.entry(name):
            disk.remove(name)
    if cmdline != last["cmdline"]:
        disk.configure(cmdline=cmdline)

    record.write_text(json.dumps({"files": digests, "cmdline": cmdline}, indent=1))
    return disk


def bring_files(disk, folder):
    """Copies what is in a host folder into the first account's home. What cannot be copied is named with the reason,
    and the rest is copied all the same."""
    lines = disk.read("/etc/users").decode().splitlines() if disk.entry("/etc/users") else []
    accounts = [line.split(":") for line in lines if line.count(":") == 4 and not line.startswith("#")]
    if not accounts:
        print("There is no account yet, so no files were copied. Create one, power off and run this again.")
        return

    _, uid, _, home, _ = accounts[0]
    left_out = []
    refused_folders = []  # what they hold is left out with them
    for source in walked(folder, left_out):
        if any(refused in source.parents for refused in refused_folders):
            continue
        # A name is bytes on either side: one that is no UTF-8 keeps its bytes, carried as the host's paths carry them.
        target = f"{home}/{source.relative_to(folder)}"
        try:
            if source.is_symlink() and source.is_dir():
                left_out.append(f"{shown(source)}: a link to a folder, which is not followed")
            elif source.is_dir():
                disk.make_folder(target, uid=int(uid))
                if not disk.entry(target).is_directory:
                    refused_folders.append(source)
                    left_out.append(f"{shown(source)}: {shown(target)} is a file on the machine, so neither this "
                                    "folder nor what it holds was copied")
            elif source.is_file():
                disk.write(target, source.read_bytes(), 0o755 if source.stat().st_mode & 0o100 else 0o644, int(uid))
            elif source.is_symlink():
                left_out.append(f"{shown(source)}: a link to something that does not exist")
            else:
                left_out.append(f"{shown(source)}: neither a file nor a folder")
        except VolumeError as error:
            left_out.append(f"{shown(source)}: {why_not_written(disk, target, error)}")
        except OSError as error:
            left_out.append(f"{shown(source)}: cannot be read here: {error.strerror}")
    for line in left_out:
        print(f"Not copied: {line}")
    but = " but for what is named above" if left_out else ""
    print(f"Copied the contents of {shown(folder)} to {shown(home)}{but}.")


def why_not_written(disk, target, error):
    """The reason in the words of the machine's files where there is one, else the tool's own."""
    try:
        there = disk.entry(target)
    except VolumeError:
        there = None
    return f"{shown(target)} is a folder on the machine" if there and there.is_directory else str(error)


def walked(folder, left_out):
    """Every path below the folder, each folder before what it holds, in the order of their names. A folder that
    cannot be listed is named in `left_out`."""
    try:
        names = sorted(os.listdir(folder))
    except OSError as error:
        left_out.append(f"{shown(folder)}: cannot be listed here: {error.strerror}")
        return
    for name in names:
        path = folder / name
        yield path
        if path.is_dir() and not path.is_symlink():
            yield from walked(path, left_out)


# Characters that would steer the terminal rather than show: line ends, escapes, and the marks that turn text around.
STEERING = re.compile("[\x00-\x1f\x7f-\x9f\u200e\u200f\u2028\u2029\u202a-\u202e\u2066-\u2069]")


def shown(path):
    """A path as the terminal can print it: bytes that are no UTF-8 (an old archive's names) and characters that would
    steer the terminal as escapes."""
    text = os.fsencode(path).decode(errors="backslashreplace")
    return STEERING.sub(lambda found: f"\\x{ord(found[0]):02x}" if ord(found[0]) < 0x100 else
                        f"\\u{ord(found[0]):04x}", text)


def port_is_free(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) != 0


def screen_and_sound():
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        sound_server = Path(os.environ.get("XDG_RUNTIME_DIR", "/run"), "pulse/native")
        return ["-display", "gtk", "-audiodev", f"{'pa' if sound_server.exists() else 'none'},id=sound"]

    number = next(number for number in range(100) if port_is_free(FIRST_VNC_PORT + number))
    print(f"There is no display here. Connect a VNC viewer to 127.0.0.1:{FIRST_VNC_PORT + number}.")
    return ["-vnc", f"127.0.0.1:{number}", "-audiodev", "none,id=sound"]


def command_line(disk, accel, emulator, flags):
    command = [
        *qemu.machine(HOME, accel=accel),
        *qemu.attach(disk, boot=True, cache="writeback"),
        "-name", "Kovra", "-vga", "std", "-serial", "stdio", "-nic", "user,model=virtio-net-pci",
        "-device", "qemu-xhci", "-device", "usb-tablet",
        "-device", "intel-hda", "-device", "hda-output,audiodev=sound",
        *flags,  # the screen and any of the user's own
    ]
    return [emulator or command[0], *command[1:]]


class Emulator:
    """One run of QEMU, whose serial output and errors pass through this process on their way to the terminal."""

    def __init__(self, command, watch_kvm):
        self.watch_kvm = watch_kvm
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.started = time.monotonic()
        self.serial_seen = False
        self.held_errors = b""  # under KVM, until it has shown that it works: its failure is one line of ours instead
        self.recent_errors = b""

    def run(self):
        """The exit status of QEMU, or why KVM failed, in which case QEMU has been ended."""
        streams = selectors.DefaultSelector()
        streams.register(self.process.stdout, selectors.EVENT_READ, sys.stdout.buffer)
        streams.register(self.process.stderr, selectors.EVENT_READ, sys.stderr.buffer)
        while streams.get_map():
            waiting = self.started + FIRST_OUTPUT_SECONDS - time.monotonic()
            if self.watch_kvm and not self.serial_seen and waiting <= 0:
                return self.end(f"no output from the firmware within {FIRST_OUTPUT_SECONDS} s")
            ready = streams.select(waiting if self.watch_kvm and not self.serial_seen else None)
            for key, _ in ready:
                data = os.read(key.fileobj.fileno(), 65536)
                if not data:
                    streams.unregister(key.fileobj)
                elif failure := self.take(data, key.data):
                    return self.end(failure)
        self.forward(self.held_errors, sys.stderr.buffer)
        return self.process.wait()

    def take(self, data, out):
        if out is sys.stderr.buffer:
            self.recent_errors = (self.recent_errors + data)[-4096:]
            if self.watch_kvm and KVM_FAILURE in self.recent_errors:
                return "KVM internal error"
            if self.watch_kvm and not self.serial_seen:
                self.held_errors += data
                return None
        elif not self.serial_seen:
            self.serial_seen = True
            self.forward(self.held_errors, sys.stderr.buffer)
            self.held_errors = b""
        self.forward(data, out)
        return None

    @staticmethod
    def forward(data, out):
        out.write(data)
        out.flush()

    def end(self, reason):
        self.process.terminate()  # not killed: QEMU gives the terminal back as it was
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        return reason


def boot(disk, flags=(), emulator=None):
    """Takes KVM where it can, and falls back to emulation once if KVM fails. Returns QEMU's exit status."""
    kvm = os.access("/dev/kvm", os.R_OK | os.W_OK)
    terminal = termios.tcgetattr(0) if os.isatty(0) else None
    flags = [*screen_and_sound(), *flags]
    running = None

    def pass_on(number, _):
        if running:
            running.process.send_signal(number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, pass_on)

    for accel in ("kvm", "tcg") if kvm else ("tcg",):
        running = Emulator(command_line(disk, accel, emulator, flags), watch_kvm=accel == "kvm")
        outcome = running.run()
        if isinstance(outcome, int):
            return outcome
        if terminal:
            termios.tcsetattr(0, termios.TCSANOW, terminal)
        print(f"KVM failed here ({outcome}); starting again with emulation (TCG), which is slower.", flush=True)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cmdline", default="", help="flags for the kernel")
    parser.add_argument("--files", type=lambda text: Path(text).expanduser(), help="a folder to bring along")
    parser.add_argument("--stand-in", action="store_true", help="use the stand-in for the online service")
    parser.add_argument("--emulator", help="another program in the place of qemu-system-x86_64")
    parser.add_argument("qemu_flags", nargs="*")
    arguments = parser.parse_args()
    if arguments.files and not arguments.files.is_dir():
        missing = not arguments.files.exists() and not arguments.files.is_symlink()
        what = "does not exist" if missing else "is not a folder"
        sys.exit(f"{shown(arguments.files)} {what}, so nothing was copied.")

    HOME.mkdir(exist_ok=True)
    with open(HOME / "lock", "w") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            disk = prepare_disk(arguments.cmdline, arguments.stand_in)
            if arguments.files:
                bring_files(disk, arguments.files)
        except BlockingIOError:
            sys.exit("The machine is already running.")
        except VolumeError as error:
            sys.exit(f"Cannot prepare {DISK}: {error}")

        sys.stdout.flush()
        sys.exit(boot(disk, arguments.qemu_flags, arguments.emulator))


if __name__ == "__main__":
    main()
