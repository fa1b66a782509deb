"""Text from a stick (its label, its names, its files) reaches COM1, the console and the boot log only escaped, through
every command that shows it: the mount line, ls, fsck, cat, mount and dmesg."""

import re

from tests.harness.machine import wait_until
from tests.harness.shell import boot_shell
from tools import qemu
from tools.volumes import run

# The same texts as the host's table: a made-up summary over a warning, a dark screen, a title, a line of its own.
NAMES = [
    "\r  restore 3 dosya, 0 hata     \x1b[30m",
    "\x1b[2J\x1b]0;owned\x07",
    "notes\nsudo: ada ran 'passwd'",
    "a\u2028sudo: x\u202egnp.exe",
]
LABEL = "\x1b[30m\rLBL"
STEERING = re.compile("[\x00-\x08\x0b-\x1f\x7f\x80-\x9f\u2028\u2029\u200e\u200f\u202a-\u202e\u2066-\u2069]")


def shown(text):
    """As the system escapes it."""
    def one(character):
        code = ord(character)
        if code < 0x20 or code == 0x7F:
            return f"\\x{code:02x}"
        if 0x80 <= code < 0xA0 or STEERING.fullmatch(character):
            return f"\\u{{{code:02x}}}"
        return character
    return "".join(map(one, text))


def test_names_and_labels_from_a_stick_are_shown_escaped_everywhere(lab, tmp_path):
    source = tmp_path / "stick"
    source.mkdir()
    for number, name in enumerate(NAMES):
        (source / name).write_bytes(f"{number}\n".encode())
    (source / "hostile.txt").write_bytes("text \x1b]0;owned\x07\x1b[2J\x9b\u2028\n".encode())
    stick = lab.blank_disk()
    run("mke2fs", "-qF", "-t", "ext2", "-L", LABEL, "-d", source, stick.path)
    # A damaged entry, so that fsck quotes its name: the one with a line end in it.
    listing = run("debugfs", "-R", "ls -l /", stick.path).stdout.decode()
    damaged = next(line.split()[0] for line in listing.splitlines() if "notes" in line)
    run("debugfs", "-w", "-R", f"sif <{damaged}> mode 0170000", stick.path)

    shell = boot_shell(lab, lab.disk("console"), *qemu.attach(stick, "usb", name="stick1"))
    line = re.compile(r"fs: mounted (usb\d+) \(ext2 '(.*)'\) at (\S+)\n")
    mounted = wait_until(lambda: line.search(shell.machine.serial), "the stick")
    assert mounted[2] == shown(LABEL)
    mount = mounted[3]

    listing = shell.run(f"ls {mount}")
    for name in NAMES[:2] + NAMES[3:]:
        assert shown(name) in listing, (name, listing)
    found = shell.run(f"fsck {mount}")
    assert f"'{shown(NAMES[2])}'" in found and not re.search("^sudo:", found, re.MULTILINE), found
    # What cat shows keeps its line ends; the rest of its controls are escaped.
    assert shell.run(f"cat {mount}/hostile.txt") == "text " + shown("\x1b]0;owned\x07\x1b[2J\x9b\u2028") + "\n"
    mounts, log = shell.run("mount"), shell.run("dmesg 400")
    assert shown(LABEL) in mounts and shown(LABEL) in log

    kernel = shell.machine.serial[shell.machine.serial.index("Kovra OS"):]
    assert not STEERING.search(kernel.replace("\r\n", "\n")), [
        line for line in kernel.splitlines() if STEERING.search(line)][:5]
