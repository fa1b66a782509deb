"""Text from a stick (its label, its names, its files) reaches COM1, the console and the boot log only escaped, through
every command that shows it: the mount line, ls, fsck, cat, mount and dmesg; and its decomposed names look like
composed ones."""

import re
import unicodedata

from PIL import Image, ImageChops

from tests.harness import BUILD
from tests.harness.machine import wait_until
from tests.harness.media import formatted_disk
from tests.harness.shell import boot_shell
from tools import qemu
from tools.disk import MIB
from tools.volumes import Ext2, Fat32, run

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


DECOMPOSED = unicodedata.normalize("NFD", "Şarkı Öğüt İçin")
BACKGROUND = (0x0B, 0x0E, 0x14)
CELL_HEIGHT = 16  # the console's at 1920x1080


def text_rows(picture):
    """The first and last rows of pixels that are not the background."""
    _, top, _, bottom = ImageChops.difference(picture, Image.new("RGB", picture.size, BACKGROUND)).getbbox()
    return top, bottom


def listed(picture):
    """The picture once it shows the command, its line of output and the next prompt."""
    top, bottom = text_rows(picture)
    return picture if bottom > top + 2 * CELL_HEIGHT else None


def listing_on_screen(shell, command):
    """The screen after `command` on a cleared console, once it is listed and two looks in a row agree on the
    command's line and its line of output: the prompt reaches the serial line before the console has always drawn
    them, which a loaded host shows."""
    shell.run("clear")
    shell.run(command)
    looks = []

    def settled():
        picture = listed(shell.machine.screenshot())
        if picture is None:
            return None
        lines = picture.crop((0, 0, picture.width, text_rows(picture)[0] + 2 * CELL_HEIGHT))
        same = bool(looks) and ImageChops.difference(looks[-1], lines).getbbox() is None
        looks.append(lines)
        return picture if same else None

    return wait_until(settled, "the listing on the screen", interval=0.1)


def test_decomposed_names_from_each_file_system_show_as_composed_ones(lab, tmp_path):
    """Another system may write "Ş" as "S" and a combining cedilla. On the console each such letter is one cell, the
    composed letter: the listing of a folder holding the decomposed name is the very picture of one holding the
    composed name, but for the folder's name in the command's line."""
    sticks = []
    for kind in ["ext2", "fat32", "exfat"]:
        disk = formatted_disk(lab, kind)
        for folder, name in [("/a", unicodedata.normalize("NFC", DECOMPOSED)), ("/b", DECOMPOSED)]:
            if kind == "ext2":
                Ext2(disk.path, 0, 64 * MIB).write(f"{folder}/{name}", b"x\n")
            elif kind == "fat32":
                Fat32(disk.path, 0, 64 * MIB).write(f"{folder}/{name}", b"x\n")
            else:
                run(BUILD / "host/probe", "fs", disk.path, "fill", folder, 0)
                run(BUILD / "host/probe", "fs", disk.path, "put", f"{folder}/{name}", stdin=b"x\n")
        sticks.append(disk)
    devices = [word for number, disk in enumerate(sticks) for word in qemu.attach(disk, "nvme", name=f"stick{number}")]
    shell = boot_shell(lab, lab.disk("console"), *devices)
    mounted = re.compile(r"fs: mounted (\S+) \((\w+).*\) at (\S+)\n")
    mounts = wait_until(lambda: len(found := mounted.findall(shell.machine.serial)) >= 4 and found, "the sticks")
    for _, kind, mount in mounts:
        if not mount.startswith("/media"):
            continue
        pictures = [listing_on_screen(shell, f"ls {mount}/{folder}") for folder in "ab"]
        command_top = text_rows(pictures[0])[0]
        # The command's line and its line of output; the next prompt holds the cursor, which blinks.
        lines = [picture.crop((0, 0, picture.width, command_top + 2 * CELL_HEIGHT)) for picture in pictures]
        differs = ImageChops.difference(*lines).getbbox()
        assert command_top <= differs[1] and differs[3] <= command_top + CELL_HEIGHT, (kind, differs)


def test_a_listing_keeps_its_columns_whatever_the_width_of_a_name(lab, tmp_path):
    """A character that the console draws as one '?' (a wide one of East Asia) takes one cell, so the column of sizes
    after a name of two such characters stands where it stands after a name of two letters."""
    disk = formatted_disk(lab, "ext2")
    for folder, name in [("/a", "ab"), ("/b", "日本")]:
        Ext2(disk.path, 0, 64 * MIB).write(f"{folder}/{name}", b"x\n")
    shell = boot_shell(lab, lab.disk("console"), *qemu.attach(disk, "nvme", name="stick"))
    mounted = re.compile(r"fs: mounted (\S+) \((\w+).*\) at (/media\S+)\n")
    mount = wait_until(lambda: (found := mounted.search(shell.machine.serial)) and found.group(3), "the stick")
    pictures = [listing_on_screen(shell, f"ls {mount}/{folder}") for folder in "ab"]
    below_command = text_rows(pictures[0])[0] + CELL_HEIGHT
    rows = [picture.crop((0, below_command, picture.width, below_command + CELL_HEIGHT)) for picture in pictures]
    left, _, right, _ = ImageChops.difference(*rows).getbbox()
    assert right - left < pictures[0].width // 40, (left, right)
