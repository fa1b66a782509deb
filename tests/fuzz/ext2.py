"""Seeds of the ext2 fuzzer: small volumes with every kind of inode, one of them lost."""

import tempfile
from pathlib import Path

from tools.volumes import run

COMMANDS = """
mkdir folder
mkdir folder/inner
write {dense} folder/dense
write {sparse} sparse
write {dense} lost
unlink lost
symlink link folder/dense
mknod pipe p
"""


def seeds(folder):
    with tempfile.TemporaryDirectory() as scratch:
        dense, sparse = Path(scratch, "dense"), Path(scratch, "sparse")
        dense.write_bytes(b"d" * 3000)
        sparse.write_bytes(bytes(300_000) + b"s")

        for name, features in {"modern": "^resize_inode", "plain": "none"}.items():
            image = folder / name
            image.write_bytes(bytes(64 * 1024))
            run("mke2fs", "-qF", "-t", "ext2", "-b", "1024", "-N", "24", "-I", "128", "-O", features, image)
            run("debugfs", "-w", "-f", "-", image, stdin=COMMANDS.format(dense=dense, sparse=sparse).encode())
