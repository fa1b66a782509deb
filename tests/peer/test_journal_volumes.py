"""Volumes with a journal, sound and otherwise, and what the system does with each: a sound one is called clean and
its repair changes no byte, and the system's writes leave it as e2fsck accepts it; one that e2fsck would mend is
mended so that e2fsck has nothing left to say, or declined by name and left as it is; and one whose journal holds
transactions not yet replayed is neither mounted nor repaired, since a later replay would write over what the
system changed."""

import struct
import uuid

import pytest

from tests.peer.damage import PROBE, Ext2, entries, probe
from tests.peer.field_sweep import steps_of
from tools.volumes import run

SIZE = 16 << 20


def mke2fs(image, *options, tree=None):
    image.write_bytes(bytes(SIZE))
    run("mke2fs", "-qF", *options, *(["-d", tree] if tree else []), image)


def debugfs(image, commands):
    run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())


def journal_superblock(data):
    """The offset of the first block of the journal: the first that starts with its magic number."""
    return data.find(struct.pack(">I", 0xC03B3998))


def external(image, tree, folder):
    """A volume whose journal is on a device of its own, which names the volume among its users, as mke2fs -J device=
    leaves the pair."""
    device = folder / "journal.img"
    device.write_bytes(bytes(4 << 20))
    run("mke2fs", "-qF", "-O", "journal_dev", "-b", "1024", device)
    mke2fs(image, "-t", "ext2", "-b", "1024", tree=tree)
    data = bytearray(device.read_bytes())
    at = journal_superblock(data)
    volume = uuid.UUID(bytes=bytes(image.read_bytes()[1024 + 104:1024 + 120]))
    struct.pack_into(">I", data, at + 64, 1)
    data[at + 256:at + 272] = volume.bytes
    device.write_bytes(data)
    journal = uuid.UUID(bytes=bytes(data[at + 48:at + 64]))
    debugfs(image, f"feature has_journal\nssv journal_dev 0x0801\nssv journal_uuid {journal}\n")
    return ["-j", device]


def with_transaction(flag):
    """An ext3 volume whose journal holds one committed transaction, with or without the flag that asks for its
    replay."""
    def make(image, tree, folder):
        mke2fs(image, "-t", "ext3", tree=tree)
        (folder / "block").write_bytes(bytes(range(256)) * 4)
        debugfs(image, f"jo\njw -b 300 {folder / 'block'}\njc\n" + ("" if flag else "feature -needs_recovery\n"))
        return []
    return make


def journal_field(offset, value):
    """An ext3 volume whose journal's first block has the big-endian word at `offset` set to `value`."""
    def make(image, tree, folder):
        mke2fs(image, "-t", "ext3", "-b", "1024", tree=tree)
        data = bytearray(image.read_bytes())
        struct.pack_into(">I", data, journal_superblock(data) + offset, value)
        image.write_bytes(data)
        return []
    return make


def by_the_copy(make):
    """The volume that `make` makes, with the primary superblock's group size and journal inode lost, so that it is
    read by the copy in group 1."""
    def damaged(image, tree, folder):
        options = make(image, tree, folder)
        data = bytearray(image.read_bytes())
        struct.pack_into("<I", data, 1024 + 32, 0)
        struct.pack_into("<I", data, 1024 + 224, 0)
        image.write_bytes(data)
        return options
    return damaged


def made(*options, then=""):
    def make(image, tree, folder):
        mke2fs(image, *options, tree=tree)
        if then:
            debugfs(image, then)
        return []
    return make


# What e2fsck makes of each: "sound" (nothing to say), "mends" (it would change the volume), "replays" (its
# journal holds transactions, or is to be replayed, or the device is a journal itself: none of them is mounted here).
CASES = {
    "ext3": (made("-t", "ext3"), "sound"),
    "ext3 with 4 KiB blocks": (made("-t", "ext3", "-b", "4096"), "sound"),
    "ext2 with has_journal": (made("-t", "ext2", "-O", "has_journal", "-b", "1024", "-J", "size=1"), "sound"),
    "journal on another device": (external, "sound"),
    "has_journal cleared, journal inode kept": (made("-t", "ext3", then="feature -has_journal\n"), "mends"),
    "has_journal cleared, no field names the journal": (
        made("-t", "ext3", then="feature -has_journal\nssv journal_inum 0\n"), "mends"),
    "journal inode named without has_journal": (made("-t", "ext2", then="ssv journal_inum 8\n"), "mends"),
    "journal without its magic number": (journal_field(0, 0x12345678), "mends"),
    "journal of another block size": (journal_field(12, 4096), "mends"),
    "journal shared by five volumes": (journal_field(64, 5), "mends"),
    "journal with a feature unknown here": (journal_field(40, 0x80000000), "mends"),
    "transactions to replay": (with_transaction(True), "replays"),
    "transactions, on a volume read by its copy": (by_the_copy(with_transaction(False)), "replays"),
    "the flag to replay an empty journal": (made("-t", "ext3", then="feature needs_recovery\n"), "replays"),
    "transactions without the flag to replay them": (with_transaction(False), "replays"),
    "the journal's own device": (made("-O", "journal_dev", "-b", "1024"), "replays"),
}


def e2fsck(image, options):
    """e2fsck -fn's status and what it would mend: its questions (it says some without asking, with a status of
    its own)."""
    done = run("e2fsck", "-fn", *options, image, accepted=range(256))
    said = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
    return done.returncode, [line for line in said.splitlines() if line.endswith("? no")]


@pytest.fixture(scope="module")
def tree(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tree")
    (folder / "a" / "b").mkdir(parents=True)
    (folder / "large").write_bytes(bytes(range(251)) * 4000)
    (folder / "a" / "b" / "small").write_bytes(b"small\n")
    for number in range(40):
        (folder / "a" / f"a-file-with-a-long-name-{number}").write_bytes(b"%d\n" % number)
    return folder


@pytest.mark.parametrize("case", CASES)
def test_a_volume_with_a_journal_is_kept_mended_or_refused(case, tree, tmp_path):
    make, verdict = CASES[case]
    image = tmp_path / "volume.img"
    options = make(image, tree, tmp_path)
    status, questions = e2fsck(image, options)
    if verdict == "sound":
        assert (status, questions) == (0, []), questions
    elif verdict == "mends":
        assert status != 0 or questions, "e2fsck has nothing to mend"
    before = image.read_bytes()
    repaired = tmp_path / "repaired.img"
    steps = steps_of(probe(image, "sweep", repaired))
    assert steps["look"][2] == ["same"], "the look changed the volume"

    if verdict == "replays":
        for step in ("look", "repair"):
            status, lines, _ = steps[step]
            assert status == 1 and any("birim bağlanmadı" in line for line in lines), (step, lines)
        put = run(PROBE, "fs", image, "put", "/new", stdin=b"new\n", accepted=range(256))
        assert put.returncode != 0, "wrote to a volume whose journal is to be replayed"
        assert image.read_bytes() == before and not repaired.exists()
        return

    if verdict == "sound":
        for step in ("look", "repair"):
            status, lines, _ = steps[step]
            assert status == 0 and lines[-1:] == ["0 problem(s), 0 fix(es)"], (step, lines)
        assert not repaired.exists() and image.read_bytes() == before, "the repair wrote to a sound volume"
    else:
        status, lines, _ = steps["repair"]
        if status != 0:  # declined: by name, and nothing written
            assert lines and not repaired.exists(), lines
            assert image.read_bytes() == before
            return
        assert steps["again"][1][-1:] == ["0 problem(s), 0 fix(es)"], steps["again"]
        done = probe(image, "repair")
        assert not isinstance(done, tuple) and done.returncode == 0, done
        assert e2fsck(image, options) == (0, []), "e2fsck still has something to mend after the repair"
        reference = tmp_path / "reference.img"
        reference.write_bytes(before)
        run("e2fsck", "-fy", *options, reference, accepted=range(256))
        assert entries(reference) <= entries(image), "lost entries that e2fsck keeps"
        assert Ext2.files(image) == Ext2.files(reference)

    # The system's own writes keep the volume as e2fsck accepts it, journal and all.
    run(PROBE, "fs", image, "put", "/a/b/written", stdin=b"written by the system\n" * 3000)
    run(PROBE, "fs", image, "fill", "/many", 40)
    assert e2fsck(image, options) == (0, []), "after the system's writes"
