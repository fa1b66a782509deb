"""Every feature that mke2fs can set on an ext2 volume without a journal or extents, alone and together: on a volume
that mke2fs filled and that the system then wrote, the system's look calls it clean and its repair writes nothing, and
e2fsck is clean after the system's writes; or else the volume is declined by the names of the features that the
system does not keep, and no byte of it changes."""

import os

import pytest

from tests.peer.damage import PROBE, Ext2, probe
from tests.peer.field_sweep import steps_of
from tools.volumes import run

# mke2fs -O, and the features the system declines on it (none: it reads, checks and writes the volume).
SWEEP = [
    ("sparse_super2", []),
    ("sparse_super2,^resize_inode", []),
    ("^sparse_super,^resize_inode", []),
    ("^resize_inode", []),
    ("^dir_index", []),
    ("^ext_attr", []),
    ("^filetype", []),
    ("^large_file", []),
    ("stable_inodes", []),
    ("sparse_super2,stable_inodes,^dir_index,^filetype", []),
    ("dir_nlink", ["dir_nlink"]),
    ("huge_file", ["huge_file"]),
    ("uninit_bg", ["uninit_bg"]),
    ("metadata_csum", ["metadata_csum"]),
    ("extra_isize", ["extra_isize"]),
    ("project", ["project"]),
    ("verity", ["verity"]),
    ("quota", ["quota"]),
    ("uninit_bg,dir_nlink,huge_file,extra_isize", ["huge_file", "uninit_bg", "dir_nlink", "extra_isize"]),
    ("flex_bg", ["flex_bg"]),
    ("meta_bg,^resize_inode", ["meta_bg"]),
    ("mmp", ["mmp"]),
    ("ea_inode", ["ea_inode"]),
    ("large_dir", ["large_dir"]),
    ("inline_data", ["inline_data"]),
    ("encrypt", ["encrypt"]),
    ("casefold", ["casefold"]),
    ("metadata_csum,metadata_csum_seed", ["metadata_csum_seed"]),
    ("sparse_super2,flex_bg,dir_nlink", ["flex_bg"]),
]

# 1 KiB blocks and 1,024 blocks to a group: sixteen groups, so that sparse copies (groups 1, 3, 5, 7, 9) and those of
# sparse_super2 (groups 1 and 15) differ, and a file of 3 MiB spans several of the groups between.
SIZE = 16 << 20


@pytest.fixture(scope="module")
def tree(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tree")
    (folder / "a" / "b").mkdir(parents=True)
    (folder / "large").write_bytes(os.urandom(3 << 20))
    (folder / "a" / "b" / "small").write_bytes(b"small\n")
    for number in range(60):
        (folder / "a" / f"a-file-with-a-long-name-{number}").write_bytes(b"%d\n" % number)
    os.symlink("a/b/small", folder / "link")
    return folder


@pytest.mark.parametrize("features, declined", SWEEP, ids=[features for features, _ in SWEEP])
def test_each_feature_is_kept_or_declined_by_name(features, declined, tree, tmp_path):
    image = tmp_path / "volume.img"
    image.write_bytes(bytes(SIZE))
    run("mke2fs", "-qF", "-t", "ext2", "-b", "1024", "-g", "1024", "-N", "512", "-O", features, "-d", tree, image)
    if "quota" in features:  # mke2fs -d leaves the quota files counting none of what it copied in
        run("e2fsck", "-fy", image, accepted=(0, 1))
    assert not (found := Ext2.judge(image)), f"as made: {found}"
    made = image.read_bytes()

    repaired = tmp_path / "repaired.img"
    steps = steps_of(probe(image, "sweep", repaired))
    assert not repaired.exists(), "the repair wrote"
    if declined:
        for step in ("look", "repair"):
            status, lines, _ = steps[step]
            assert status == 1 and all(any(name in line for line in lines) for name in declined), f"{step}: {lines}"
            assert not any(line.startswith(("1/4", "grup ", "inode ", "blok ")) for line in lines), lines
        assert steps["look"][2] == ["same"]
        # Not written either: the driver mounts it read-only, or not at all.
        put = run(PROBE, "fs", image, "put", "/new", stdin=b"new\n", accepted=range(256))
        assert put.returncode != 0
        assert image.read_bytes() == made
        return

    for step in ("look", "repair", "again"):
        status, lines, _ = steps[step]
        assert status == 0 and lines[-1:] == ["0 problem(s), 0 fix(es)"], f"{step}: {lines}"
    assert steps["look"][2] == ["same"]

    before = Ext2.files(image)
    run(PROBE, "fs", image, "put", "/a/b/written", stdin=b"written by the system\n" * 5000)
    run(PROBE, "fs", image, "fill", "/many", 80)
    assert not (found := Ext2.judge(image)), f"after the system's writes: {found}"
    after = Ext2.files(image)
    assert after["/a/b/written"] == b"written by the system\n" * 5000
    assert {path: data for path, data in after.items() if path in before} == before
    steps = steps_of(probe(image, "sweep", repaired))
    assert steps["look"][0] == 0 and not repaired.exists(), steps["look"]
