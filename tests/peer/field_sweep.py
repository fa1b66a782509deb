"""The field sweep: every field of every on-disk structure of a sound volume, set one at a time to 0, 1, its largest
value, each value one bit away and its two neighbours. For each, the system's checker looks (and must leave the image
as it was), repairs (and must leave it as it was where it declines or reports no finding), the host's own checker
judges the result, the system looks again, and a judge of what is lost compares the files: every file that the host's
own repair of a copy keeps intact, the system's repair keeps intact too.

Each kind of volume in `tests/peer/damage.py` gives its sound volumes (`make_volumes`), their fields (`fields`), the
host's repair (`reference_repair`), a reader of every file (`files`) and the host's verdict (`judge`). The peer test
sweeps a part of it, and `make bench ONLY=field_sweep` all of it."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
from collections import Counter
from concurrent.futures import ProcessPoolExecutor, as_completed
from dataclasses import dataclass, field
from pathlib import Path

import tests.peer.damage as damage
from tests.peer.damage import KINDS, probe

# The outcomes that are faults, in the order of the table.
FAULTS = ("called clean while damaged", "look changed the volume", "repaired but rejected",
          "files lost that the reference kept", "declined but changed the volume", "wrote without a finding",
          "crashes", "time-outs")


@dataclass
class Tally:
    """What became of the damaged volumes of one kind."""

    cases: int = 0
    repaired: int = 0     # Repaired, and judged clean.
    untouched: int = 0    # The value changed nothing that either checker reads, and neither found anything.
    declined: Counter = field(default_factory=Counter)  # By the reason the checker gave.
    lost_files: int = 0   # Files lost that the reference kept, over all cases.
    faults: dict = field(default_factory=lambda: {fault: [] for fault in FAULTS})

    def add(self, other):
        self.cases += other.cases
        self.repaired += other.repaired
        self.untouched += other.untouched
        self.declined += other.declined
        self.lost_files += other.lost_files
        for fault, cases in other.faults.items():
            self.faults[fault] += cases
        return self

    def fault_list(self):
        return [f"{fault}: {case}" for fault, cases in self.faults.items() for case in cases]


def values(stored, width):
    """0, 1, the largest value, every value one bit away and the two neighbours, without the stored one."""
    top = (1 << 8 * width) - 1
    found = [0, 1, top, (stored + 1) & top, (stored - 1) & top, *(stored ^ 1 << bit for bit in range(8 * width))]
    return [value for value in dict.fromkeys(found) if value != stored]


def cases_of(kind, data, select=None, every=1):
    """(field, value) for every field of a sound volume, or for those whose name `select` matches; with `every`, only
    each `every`-th of them, spread over all fields."""
    number = 0
    for each in kind.fields(data):
        if select and not re.search(select, each.name):
            continue
        stored = int.from_bytes(data[each.offset:each.offset + each.width], "little")
        for value in values(stored, each.width):
            if number % every == 0:
                yield each, value
            number += 1


def reason_of(lines):
    """Why the checker declined: its first unrepaired finding, or what it last said, with numbers left out."""
    left = [line.removeprefix("onarılamadı: ") for line in lines if line.startswith("onarılamadı: ")]
    reason = left[0] if left else lines[-1] if lines else "no reason given"
    return re.sub(r"\d+", "N", reason.strip())


def read_back(kind, image, sound_files):
    """The files of the image; a kind that can read only those at the sound volume's paths, more quickly, does."""
    if hasattr(kind, "files_at"):
        return kind.files_at(image, sorted(sound_files))
    return kind.files(image)


def intact(files, sound):
    return {path for path, contents in sound.items() if files is not None and files.get(path) == contents}


def findings_of(lines):
    """The count of findings in a check's last line, or None where the check ended without one."""
    summary = re.fullmatch(r"(\d+) problem\(s\), \d+ fix\(es\)", lines[-1]) if lines else None
    return int(summary[1]) if summary else None


def changes(before, after, shown=4, piece=4096):
    """Where two images of one length differ: the first few changed bytes, as text."""
    found = []
    for start in range(0, len(before), piece):
        if before[start:start + piece] != after[start:start + piece]:
            found += [offset for offset in range(start, min(start + piece, len(before)))
                      if before[offset] != after[offset]][:shown - len(found)]
            if len(found) == shown:
                break
    return ", ".join(f"byte {offset:#x}" for offset in found) or "the length"


def steps_of(done):
    """The look's, the repair's and the second look's lines and status from `probe fs IMAGE sweep`, and whether the
    look left the volume as it was."""
    steps, lines = {}, []
    for line in done.stdout.decode(errors="replace").splitlines():
        if line.startswith("@ "):
            name, status, *rest = line[2:].split()
            steps[name] = int(status), lines, rest
            lines = []
        else:
            lines.append(line)
    return steps


class Broken(Exception):
    """A Batch ended before its case did, or ran past the time allowed."""


class Batch:
    """One run of the sanitized probe's `sweep-each` on one image: each call sweeps the image as it then is, as
    `probe(image, "sweep", repaired)` would. Starting the probe and its leak check at the end cost more than the sweep
    of a small volume, so a run serves many cases; but its leak check speaks only for all of them, and a case that ends
    the run ends the batch. Either way `Broken` is raised (by a call, or by `close`), and the caller sweeps the batch's
    cases again one run each, which says which case it was."""

    CASES = 200
    END = b"@ done\n"

    def __init__(self, image, repaired):
        self.image, self.repaired = image, repaired
        self.errors = tempfile.TemporaryFile(dir=SCRATCH)
        self.process = subprocess.Popen([damage.PROBE, "fs", image, "sweep-each", repaired], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.errors, env=damage.PROBE_ENVIRONMENT)

    def __call__(self):
        try:
            self.process.stdin.write(b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Broken from None
        output, out = bytearray(), self.process.stdout.fileno()
        deadline = time.monotonic() + damage.REPAIR_SECONDS
        while not (output == self.END or output.endswith(b"\n" + self.END)):
            if not select.select([out], [], [], max(0, deadline - time.monotonic()))[0]:
                self.process.kill()
                raise Broken
            chunk = os.read(out, 1 << 16)
            if not chunk:
                raise Broken
            output += chunk
        return subprocess.CompletedProcess(self.process.args, 0, bytes(output[:-len(self.END)]), b"")

    def close(self):
        """Ends the run; raises Broken where it ended badly or its checks found anything."""
        try:
            self.process.stdin.close()
            self.process.wait(timeout=damage.REPAIR_SECONDS)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            pass
        finally:
            self.process.kill()
            self.process.wait()
            self.process.stdout.close()
        self.errors.seek(0)
        errors = self.errors.read()
        self.errors.close()
        if self.process.returncode != 0 or damage.SANITIZER_FINDING.search(errors):
            raise Broken


def sweep_one(kind, sound, sound_files, case, value, folder, restored_form=None, batch=None):
    """Damages one field of a copy of the sound volume, and returns its Tally of one case. `restored_form` is the sound
    volume as a repair leaves it (ext2's stamps the time of the check), where the judge and the reader found it
    whole. With a Batch, the probe's run is the batch's, which may raise Broken."""
    tally = Tally(cases=1)
    named = f"{case.name} = {value:#x}"
    data = bytearray(sound)
    data[case.offset:case.offset + case.width] = value.to_bytes(case.width, "little")
    image, repaired = folder / "damaged.img", folder / "repaired.img"
    # The image holds the sound volume between cases (the probe writes its repair elsewhere), so that only the
    # damaged field is written, and put back afterwards.
    if not image.exists():
        image.write_bytes(sound)
    with open(image, "r+b") as opened:
        os.pwrite(opened.fileno(), data[case.offset:case.offset + case.width], case.offset)
    repaired.unlink(missing_ok=True)
    try:
        done = batch() if batch else probe(image, "sweep", repaired)
        return judged(kind, sound, sound_files, data, image, repaired, restored_form, named, tally, done)
    finally:
        if image.exists():
            with open(image, "r+b") as opened:
                os.pwrite(opened.fileno(), sound[case.offset:case.offset + case.width], case.offset)


def judged(kind, sound, sound_files, data, image, repaired, restored_form, named, tally, done):
    """The Tally of one damaged image, `data`, at `image`, which the probe's look, repair and second look, each on
    its own mount, in one run, answered with `done`."""
    def fault(kind_of_fault, detail=""):
        tally.faults[kind_of_fault].append(f"{named}{': ' if detail else ''}{detail}"[:300])

    if isinstance(done, tuple):
        fault("time-outs" if done[0] == "hung" else "crashes", done[1])
        return tally
    steps = steps_of(done)
    if set(steps) - {"again"} != {"look", "repair"}:
        fault("crashes", f"the probe ended early: {done.stdout.decode(errors='replace')[-200:]}")
        return tally
    looked, _, (same,) = steps["look"]
    if same != "same":
        fault("look changed the volume")
    # What the system calls damaged is taken as damage; only what it calls clean is put to the judge.
    damage = kind.judge(image) if looked == 0 else ["the system's look"]
    if looked == 0 and damage:
        fault("called clean while damaged", " / ".join(map(str, damage[:3])))

    declined, repair_lines, _ = steps["repair"]
    if not repaired.exists():
        repaired = image  # the repair wrote nothing
    # A decline writes nothing, and every byte that a repair writes is for something that it reported.
    written = repaired.read_bytes()
    if written != data:
        if declined:
            fault("declined but changed the volume", changes(data, written))
        elif findings_of(repair_lines) == 0:
            fault("wrote without a finding", changes(data, written))
    # A repair that gave back the sound volume byte for byte needs no judge and no reader: the sound one had both.
    restored = not declined and written in (sound, restored_form)
    if not declined and not restored:
        after = kind.judge(repaired)
        again, again_lines, _ = steps.get("again", (1, ["no second look"], []))
        if after:
            fault("repaired but rejected", " / ".join(map(str, after[:3])))
        elif again != 0:
            fault("repaired but rejected", "a second look: " + "\n".join(again_lines)[-200:])

    # Nothing that the host's repair would have kept is lost. Where both checkers called the volume clean and the
    # system's repair wrote nothing, the host's repair changes nothing either, and so keeps no more.
    unchanged = repaired == image and not damage
    kept = set(sound_files) if restored or unchanged else intact(read_back(kind, repaired, sound_files), sound_files)
    if kept != set(sound_files):
        # The host's repair works on a copy of the damaged image.
        copy = image.with_name("reference.img")
        copy.write_bytes(data)
        kind.reference_repair(copy)
        lost = intact(read_back(kind, copy, sound_files), sound_files) - kept
        if lost:
            tally.lost_files += len(lost)
            fault("files lost that the reference kept", ", ".join(sorted(lost)[:4]))

    if declined:
        tally.declined[reason_of(repair_lines)] += 1
    elif damage:
        tally.repaired += 1
    else:
        tally.untouched += 1
    return tally


# Damaged images are written many times over; memory is quicker than the disk where the machine offers it.
SCRATCH = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None


def repaired_form(kind, image, sound_files):
    """The sound volume as a repair that found something leaves it, where that passes the system's looks, the judge
    and the reader; otherwise None. A kind's `MENDED_FIELD` is one whose damage the repair mends by writing back the
    sound value, with whatever else every repair writes (ext2 stamps the time of the check); a kind without one
    writes nothing else."""
    if not hasattr(kind, "MENDED_FIELD"):
        return None
    offset, width = kind.MENDED_FIELD
    damaged = image.with_name("sound-damaged.img")
    data = bytearray(image.read_bytes())
    data[offset:offset + width] = (int.from_bytes(data[offset:offset + width], "little") ^ 1).to_bytes(width, "little")
    damaged.write_bytes(data)
    repaired = image.with_name("sound-repaired.img")
    repaired.unlink(missing_ok=True)
    done = probe(damaged, "sweep", repaired)
    if isinstance(done, tuple) or not repaired.exists():
        return None
    steps = steps_of(done)
    if [steps.get(name, (1,))[0] for name in ("look", "repair", "again")] != [1, 0, 0] or kind.judge(repaired):
        return None
    return repaired.read_bytes() if kind.files(repaired) == sound_files else None


def sweep_part(kind_name, sound, part, parts, select, every):
    """Every `parts`-th case of one volume, from the `part`-th on."""
    kind = KINDS[kind_name]
    tally = Tally()
    folder = Path(tempfile.mkdtemp(prefix="kovra-sweep-", dir=SCRATCH))
    try:
        image = folder / "sound.img"
        image.write_bytes(sound)
        sound_files = kind.files(image)
        assert sound_files, f"{kind_name}: the sound volume's files cannot be read"
        restored_form = repaired_form(kind, image, sound_files)
        damaged, repaired = folder / "damaged.img", folder / "repaired.img"
        damaged.write_bytes(sound)
        mine = [each for number, each in enumerate(cases_of(kind, sound, select, every)) if number % parts == part]
        for start in range(0, len(mine), Batch.CASES):
            cases = mine[start:start + Batch.CASES]
            batch = Batch(damaged, repaired)
            try:
                try:
                    tallies = [sweep_one(kind, sound, sound_files, case, value, folder, restored_form, batch)
                               for case, value in cases]
                finally:
                    batch.close()
            except Broken:
                tallies = [sweep_one(kind, sound, sound_files, case, value, folder, restored_form)
                           for case, value in cases]
            for each in tallies:
                tally.add(each)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return tally


def sweep(kind, layouts=None, select=None, every=1, workers=None, parts=None, report=None):
    """The Tally of the cases of the kind's sound volumes (those of `layouts`, when given), spread over `workers`
    processes in `parts` parts of each volume (as many as workers, unless given); `select` and `every` as for
    `cases_of`. `report` is given the Tally of each part as it ends."""
    workers = workers or min(3, os.cpu_count() or 1)
    parts = parts or workers
    tally = Tally()
    with tempfile.TemporaryDirectory(dir=SCRATCH) as scratch:
        volumes = kind.make_volumes(Path(scratch))
        sounds = [image.read_bytes() for layout, image in volumes.items() if layouts is None or layout in layouts]
        if workers == 1:
            for sound in sounds:
                tally.add(done := sweep_part(kind.name, sound, 0, 1, select, every))
                if report:
                    report(done)
            return tally
        with ProcessPoolExecutor(workers) as pool:
            pending = [pool.submit(sweep_part, kind.name, sound, part, parts, select, every)
                       for sound in sounds for part in range(parts)]
            for done in as_completed(pending):
                tally.add(done.result())
                if report:
                    report(done.result())
    return tally


def declines(tallies):
    """The declines per kind grouped by the reason given, most frequent first, as a Markdown table."""
    lines = ["| kind | declined with the reason | cases |", "|---|---|---|"]
    for name, tally in tallies.items():
        lines += [f"| {name} | {reason} | {count} |" for reason, count in tally.declined.most_common()]
    return "\n".join(lines)


def table(tallies):
    """The counts per kind, as a Markdown table."""
    columns = ["cases", "repaired, judged clean", "nothing to repair", "declined with a reason", *FAULTS]
    lines = ["| kind | " + " | ".join(columns) + " |", "|---" * (len(columns) + 1) + "|"]
    for name, tally in tallies.items():
        counts = [tally.cases, tally.repaired, tally.untouched, sum(tally.declined.values()),
                  *(len(tally.faults[fault]) for fault in FAULTS)]
        lines.append(f"| {name} | " + " | ".join(map(str, counts)) + " |")
    return "\n".join(lines)
