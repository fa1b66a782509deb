"""Random damage to the metadata of ext2 volumes that mke2fs made, repaired by `probe fs IMAGE repair` and judged by
e2fsck. Shared by the peer test (a few dozen volumes) and the benchmark (a thousand)."""

import random
import re
import struct
import subprocess
import tempfile
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

from tests.harness import BUILD
from tools.volumes import ENVIRONMENT, run

# Two block sizes and both inode record sizes, with every kind of inode and pointers at every level.
LAYOUTS = {
    "1k": ["-b", "1024", "-g", "1024", "-N", "96", "-I", "256"],
    "4k": ["-b", "4096", "-g", "256", "-N", "128", "-I", "128", "-O", "^resize_inode"],
}
SIZE = 4 << 20
COMMANDS = """
mkdir a
mkdir a/b
mkdir a/b/c
mkdir many
write {small} a/small
write {small} a/b/c/deep
write {dense} dense
write {sparse} sparse
symlink a/short small
symlink a/long {long_target}
mknod pipe p
mknod device c 1 3
ln dense a/second
sif dense links_count 2
{many}
"""
REPAIR_SECONDS = 30


@dataclass
class Outcome:
    """What became of each damaged volume. Only `rejected`, `hung` and `crashed` are faults."""

    volumes: int = 0
    repaired: int = 0
    untouched: int = 0  # The damage fell on bytes that nothing reads.
    declined: Counter = field(default_factory=Counter)  # The checker said that it could not repair, and why.
    rejected: list = field(default_factory=list)  # (seed, what e2fsck still found), images kept in the folder.
    hung: list = field(default_factory=list)
    crashed: list = field(default_factory=list)

    def faults(self):
        return self.rejected + self.hung + self.crashed


def make_volumes(folder):
    """One sound volume of each layout."""
    contents = {
        "small": b"small\n",
        "dense": bytes(range(256)) * 300,  # through the single indirect block
        "sparse": b"s" * 5000 + bytes(600_000) + b"end",  # a hole and the double indirect block
    }
    for name, data in contents.items():
        (folder / name).write_bytes(data)
    many = "\n".join(f"write {folder / 'small'} many/entry-with-a-long-name-{number}" for number in range(60))
    commands = COMMANDS.format(**{name: folder / name for name in contents}, long_target="t" * 100, many=many)

    volumes = {}
    for layout, options in LAYOUTS.items():
        image = folder / f"{layout}.img"
        image.write_bytes(bytes(SIZE))
        run("mke2fs", "-qF", "-t", "ext2", *options, image)
        run("debugfs", "-w", "-f", "-", image, stdin=commands.encode())
        run("e2fsck", "-fn", image)
        volumes[layout] = image
    return volumes


def metadata_blocks(image):
    """The descriptor table, bitmaps, inode tables, directory blocks and indirect blocks of a sound volume."""
    data = image.read_bytes()
    superblock = data[1024:2048]
    inodes_count, blocks_count = struct.unpack_from("<II", superblock, 0)
    first_data_block, log_block_size = struct.unpack_from("<II", superblock, 20)
    blocks_per_group, _, inodes_per_group = struct.unpack_from("<III", superblock, 32)
    inode_size = struct.unpack_from("<H", superblock, 88)[0]
    block_size = 1024 << log_block_size
    groups = -(-(blocks_count - first_data_block) // blocks_per_group)
    table_blocks = -(-inodes_per_group * inode_size // block_size)

    def block(number):
        return data[number * block_size:(number + 1) * block_size]

    descriptors = b"".join(block(first_data_block + 1 + i) for i in range(-(-groups * 32 // block_size)))
    found = {first_data_block + 1 + i for i in range(-(-groups * 32 // block_size))}
    tables = []
    for group in range(groups):
        block_bitmap, inode_bitmap, inode_table = struct.unpack_from("<III", descriptors, group * 32)
        found |= {block_bitmap, inode_bitmap}
        tables.append(inode_table)
        # The start of each table, where the inodes in use are, and a little of the unused rest.
        found |= set(range(inode_table, inode_table + min(table_blocks, 4)))

    def walk(pointer, levels, with_data):
        if pointer == 0 or pointer >= blocks_count or (levels == 0 and not with_data):
            return
        found.add(pointer)
        if levels > 0:
            for child in struct.unpack_from(f"<{block_size // 4}I", block(pointer)):
                walk(child, levels - 1, with_data)

    for number in range(1, inodes_count + 1):
        group, index = divmod(number - 1, inodes_per_group)
        position = tables[group] * block_size + index * inode_size
        record = data[position:position + inode_size]
        mode, links = struct.unpack_from("<H", record, 0)[0], struct.unpack_from("<H", record, 26)[0]
        if links == 0 or mode & 0xF000 not in (0x4000, 0x8000):
            continue
        pointers = struct.unpack_from("<15I", record, 40)
        for slot, pointer in enumerate(pointers):
            walk(pointer, max(slot - 11, 0), mode & 0xF000 == 0x4000)
    return block_size, sorted(found)


def damage(data, block_size, blocks, chance):
    """Changes a few bytes, bits or words in one to three of the blocks, or now and then a whole run of bytes."""
    for number in chance.sample(blocks, chance.randint(1, min(3, len(blocks)))):
        start = number * block_size
        for _ in range(chance.randint(1, 8)):
            how = chance.randrange(5 if chance.randrange(8) == 0 else 4)
            if how == 4:
                length = chance.randint(16, block_size)
                at = start + chance.randrange(block_size - length + 1)
                data[at:at + length] = chance.randbytes(length)
            elif how == 0:
                data[start + chance.randrange(block_size)] = chance.randrange(256)
            elif how == 1:
                data[start + chance.randrange(block_size)] ^= 1 << chance.randrange(8)
            else:
                offset = start + chance.randrange(block_size // 4) * 4
                value = chance.randrange(64) if how == 2 else chance.randrange(1 << 32)
                struct.pack_into("<I", data, offset, value)


def judge_one(image, seed):
    """'repaired', 'untouched', ('declined', reason) or a fault: ('rejected' | 'hung' | 'crashed', detail)."""
    if run("e2fsck", "-fn", image, accepted=range(256)).returncode == 0:
        return "untouched"
    try:
        repair = subprocess.run([BUILD / "host/probe", "fs", image, "repair"], capture_output=True,
                                timeout=REPAIR_SECONDS, env=ENVIRONMENT)
    except subprocess.TimeoutExpired:
        return "hung", f"seed {seed}"
    if repair.returncode not in (0, 1):
        return "crashed", f"seed {seed}: {repair.returncode} {repair.stderr.decode(errors='replace')[-300:]}"
    if repair.returncode == 1:
        left = [line.removeprefix("onarılamadı: ") for line in repair.stdout.decode(errors="replace").splitlines()
                if line.startswith("onarılamadı: ")]
        reason = left[0] if left else repair.stderr.decode(errors="replace").strip()
        return "declined", re.sub(r"\d+", "N", reason)

    judged = run("e2fsck", "-fn", image, accepted=range(256))
    if judged.returncode != 0:
        findings = [line for line in judged.stdout.decode(errors="replace").splitlines()
                    if line and not line.startswith(("Pass ", "e2fsck ", "Fix?", "Clear?"))]
        return "rejected", f"seed {seed}: " + " / ".join(findings[:4])
    return "repaired"


def run_damage(count, first_seed=0, keep=None):
    """Damages `count` volumes; those that e2fsck rejects after the repair are kept in `keep` when given."""
    outcome = Outcome()
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        sound = {layout: (image.read_bytes(), *metadata_blocks(image))
                 for layout, image in make_volumes(folder).items()}
        for seed in range(first_seed, first_seed + count):
            chance = random.Random(seed)
            layout = sorted(sound)[seed % len(sound)]
            bytes_, block_size, blocks = sound[layout]
            data = bytearray(bytes_)
            damage(data, block_size, blocks, chance)
            image = folder / "damaged.img"
            image.write_bytes(data)

            verdict = judge_one(image, seed)
            outcome.volumes += 1
            if verdict == "repaired":
                outcome.repaired += 1
            elif verdict == "untouched":
                outcome.untouched += 1
            elif verdict[0] == "declined":
                outcome.declined[verdict[1]] += 1
            else:
                getattr(outcome, verdict[0]).append(verdict[1])
                if keep is not None:
                    Path(keep).mkdir(parents=True, exist_ok=True)
                    (Path(keep) / f"{layout}-{seed}.img").write_bytes(data)
    return outcome
