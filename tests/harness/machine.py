"""One running machine: its serial log, keyboard, pointer and screen."""

import fcntl
import json
import os
import re
import select
import socket
import subprocess
import threading
import time
from contextlib import contextmanager, suppress

from PIL import Image

from tests.harness.keys import LAYOUTS

PATIENCE = 180  # seconds; it only ends a hang

# The kernel passes pointer steps of up to FINE_STEP through as they are, and doubles those from COARSE_STEP up.
FINE_STEP = 4
COARSE_STEP = 16
LONGEST_STEP = 120


class SerialCopy(threading.Thread):
    """Copies what the machine writes to COM1 from a pipe into its log.

    The emulator writes each byte with a system call of its own, which costs it about half as much again into a file
    as into a pipe; this copies the pipe in large pieces."""

    PIPE_SIZE = 1 << 20  # two seconds of a long listing
    F_SETPIPE_SZ = 1031

    def __init__(self, path):
        self._read, self.write_end = os.pipe()
        with suppress(OSError):  # the system's limit may be smaller; the default still works
            fcntl.fcntl(self.write_end, self.F_SETPIPE_SZ, self.PIPE_SIZE)
        os.set_blocking(self._read, False)
        self._log = open(path, "ab", buffering=0)
        self._lock = threading.Lock()
        self._ended = threading.Event()
        super().__init__(daemon=True)
        self.start()

    def run(self):
        while not self._ended.is_set():
            select.select([self._read], [], [], 1)
            self.drain()
            time.sleep(0.005)  # lets the bytes gather

    def drain(self):
        """Copies what the pipe holds now."""
        with self._lock:
            while not self._ended.is_set():
                try:
                    piece = os.read(self._read, self.PIPE_SIZE)
                except BlockingIOError:
                    return
                if not piece:  # the emulator has ended
                    self._ended.set()
                    os.close(self._read)
                    self._log.close()
                    return
                self._log.write(piece)


def wait_until(condition, what="the condition", timeout=PATIENCE, interval=0.02):
    """Returns the condition's first true result."""
    deadline = time.monotonic() + timeout
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(interval)
    return result


class Machine:
    def __init__(self, command, folder, network, disk):
        self.folder = folder
        self.disk = disk
        self.layout = "tr"
        self.key_pause = 0  # for a USB keyboard, which cannot be asked whether the system has kept up
        self.screen_size = (1920, 1080)  # what the system switches to under emulation
        self._has_tablet = any("usb-tablet" in str(word) for word in command)
        self._pointer = None
        self._seen = 0
        self._log = folder / "serial.log"
        self._log.touch()

        self._serial = SerialCopy(self._log)
        ours, theirs = socket.socketpair()
        with ours, theirs, open(folder / "qemu.log", "w") as errors:
            monitor = ["-chardev", f"socket,id=monitor,fd={theirs.fileno()}", "-mon", "monitor,mode=control"]
            serial = ["-serial", f"file:/dev/fd/{self._serial.write_end}"]
            try:
                self.process = network.spawn([*command, "-display", "none", *serial, *monitor],
                                             pass_fds=[theirs.fileno(), self._serial.write_end],
                                             stdin=subprocess.DEVNULL, stderr=errors)
            finally:
                os.close(self._serial.write_end)
            ours.settimeout(PATIENCE)
            self._monitor = ours.makefile("rwb")
        self.qmp("qmp_capabilities")

    # The serial log

    @property
    def serial(self):
        """Everything the machine has written to COM1."""
        self._serial.drain()
        return self._log.read_bytes().decode(errors="replace").replace("\r", "")

    def wait_for(self, wanted, timeout=PATIENCE):
        """Waits for a text or a compiled pattern after what the last wait found, and returns the match."""
        pattern = wanted if isinstance(wanted, re.Pattern) else re.compile(re.escape(wanted))

        def found():
            running = self.process.poll() is None
            match = pattern.search(self.serial, self._seen)
            if not match and not running:
                raise TimeoutError(f"the machine stopped before {wanted!r} ({self._how_it_ended()})")
            return match

        try:
            match = wait_until(found, repr(wanted), timeout)
        except TimeoutError as error:
            raise AssertionError(f"{error}; {self._log} ends:\n{self.serial[-3000:]}") from None
        self._seen = match.end()
        return match

    def _how_it_ended(self):
        """The emulator's exit status and what it said, which tell a crash of its own from the guest's."""
        status = self.process.returncode
        ending = f"killed by signal {-status}" if status < 0 else f"the emulator exited with {status}"
        said = (self.folder / "qemu.log").read_text(errors="replace").strip()
        return f"{ending}: {said[-500:]}" if said else ending

    def read_until(self, wanted, timeout=PATIENCE):
        """Like wait_for, but returns the text between the last match and this one."""
        start = self._seen
        match = self.wait_for(wanted, timeout)
        return match.string[start : match.start()]

    # The keyboard

    def type(self, text):
        for character in text:
            self.press(*LAYOUTS[self.layout][character])

    def press(self, *keys):
        """Presses keys together and lets go: `press("ctrl", "c")`."""
        with self.holding(*keys):
            pass

    @contextmanager
    def holding(self, *keys):
        for key in keys:
            self._key(key, down=True)
        yield
        with suppress(ConnectionError):  # the key may have switched the machine off
            for key in reversed(keys):
                self._key(key, down=False)

    def _key(self, key, down):
        self._input("key", down=down, key={"type": "qcode", "data": key})
        time.sleep(self.key_pause)

    # The pointer

    def move_to(self, x, y):
        """Uses the USB tablet if the machine has one, and otherwise walks the mouse there."""
        if self._has_tablet:
            width, height = self.screen_size
            self._move("abs", -(-x * 0x7FFF // (width - 1)), -(-y * 0x7FFF // (height - 1)))
            return
        if self._pointer is None:
            for _ in range(max(self.screen_size) // LONGEST_STEP):
                self._move("rel", -LONGEST_STEP, -LONGEST_STEP)
            self._pointer = (0, 0)

        left = [x - self._pointer[0], y - self._pointer[1]]
        while any(left):
            gain, limit = (2, LONGEST_STEP) if max(map(abs, left)) >= 2 * COARSE_STEP else (1, FINE_STEP)
            step = [max(-limit, min(limit, int(distance / gain))) for distance in left]
            self._move("rel", *step)
            left = [distance - gain * taken for distance, taken in zip(left, step)]
        self._pointer = (x, y)

    def forget_pointer(self):
        """For when the system itself has moved the pointer."""
        self._pointer = None

    def button(self, down, button="left"):
        self._input("btn", down=down, button=button)

    def click(self, x, y, button="left", until=None):
        """The desktop samples the buttons, so a click lasts a moment, or `until` its effect shows."""
        self.move_to(x, y)
        self.button(True, button)
        if until:
            wait_until(until, "the click's effect")
        time.sleep(0.25)
        self.button(False, button)
        time.sleep(0.1)

    def _move(self, kind, x, y):
        self._send([{"type": kind, "data": {"axis": axis, "value": value}} for axis, value in (("x", x), ("y", y))])

    def _input(self, kind, **data):
        self._send([{"type": kind, "data": data}])

    def _send(self, events):
        """The PS/2 controller drops what it cannot queue, so let the system catch up first, if it reads at all."""
        with suppress(TimeoutError):
            wait_until(self._ps2_is_drained, timeout=20, interval=0.001)
        self.qmp("input-send-event", events=events)

    def _ps2_is_drained(self):
        status = int(self.qmp("human-monitor-command", **{"command-line": "i /b 0x64"}).split("=")[1], 16)
        return status == 0xFF or not status & 1

    # The screen

    def screenshot(self, name=None):
        """The screen as a Pillow image; with a name it is also kept as NAME.png beside the log."""
        dump = self.folder / "screen.ppm"
        self.qmp("screendump", filename=str(dump))
        _, size, _, pixels = dump.read_bytes().split(b"\n", 3)
        width, height = map(int, size.split())
        stride = len(pixels) // height  # QEMU pads the rows to whole words, which no reader of the format expects
        picture = Image.frombytes("RGB", (width, height), pixels, "raw", "RGB", stride)
        dump.unlink()
        if name:
            picture.save(self.folder / f"{name}.png", compress_level=1)
        return picture

    def wait_for_screen(self, accept, what="a picture", timeout=PATIENCE):
        """Returns the first screenshot that `accept` is true of."""
        return wait_until(lambda: accept(picture := self.screenshot()) and picture, what, timeout, interval=0.1)

    # The machine

    def qmp(self, command, /, **arguments):
        self._monitor.write(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        self._monitor.flush()
        while line := self._monitor.readline():
            reply = json.loads(line)
            if reply.get("error", {}).get("desc") == "VM not running":
                raise ConnectionError(f"{command}: the machine has switched itself off")
            assert "error" not in reply, f"{command}: {reply['error']['desc']}"
            if "return" in reply:
                return reply["return"]
        raise ConnectionError(f"QEMU has ended: {(self.folder / 'qemu.log').read_text()}")

    def wait_for_power_off(self):
        self.process.wait(PATIENCE)

    def pull_the_plug(self):
        """Stops the machine at once and keeps its last picture."""
        if self.process.poll() is None:
            try:
                self.screenshot("last")
            except (AssertionError, OSError):
                pass  # a machine without a screen, or one that has just stopped by itself
            self.process.kill()
        self.process.wait()
