"""Sound volumes that carry every feature the drivers accept (access lists, shared and in-inode attributes, FIFOs,
sockets, device nodes, symbolic links, sparse files and files past 4 GiB, hashed folders and hard links on ext2; every
layout that mkfs.fat and mkfs.exfat can be asked for): the system's look calls each clean, and its repair writes nothing."""

import struct

import pytest

from tests.peer.damage import KINDS, Ext2, probe
from tests.peer.field_sweep import steps_of

FEATURES = [(kind, layout) for kind in KINDS.values() for layout in kind.FEATURE_LAYOUTS]


@pytest.fixture(scope="module")
def volumes(tmp_path_factory):
    made = {}
    for kind in KINDS.values():
        folder = tmp_path_factory.mktemp(kind.name)
        made[kind.name] = {layout: image for layout, image in kind.make_volumes(folder).items()
                           if layout in kind.FEATURE_LAYOUTS}
    return made


@pytest.mark.parametrize("kind, layout", FEATURES, ids=[f"{kind.name}-{layout}" for kind, layout in FEATURES])
def test_a_sound_volume_of_every_feature_is_clean_and_left_as_it_is(kind, layout, volumes):
    image = volumes[kind.name][layout]
    assert not (found := kind.judge(image)), f"the host's checker: {found}"

    repaired = image.with_name(f"{layout}-repaired.img")
    done = probe(image, "sweep", repaired)
    assert not isinstance(done, tuple), done
    steps = steps_of(done)
    for step in ("look", "repair", "again"):
        status, lines, rest = steps[step]
        assert status == 0 and lines[-1:] == ["0 problem(s), 0 fix(es)"], f"{step}: {lines}"
    assert steps["look"][2] == ["same"]
    assert not repaired.exists(), "a repair that found nothing wrote"


def superblock_copies(data):
    """The byte positions of the superblock and of each of its copies, on a volume with sparse copies."""
    blocks_count, = struct.unpack_from("<I", data, 1024 + 4)
    first_data_block, log_block_size = struct.unpack_from("<II", data, 1024 + 20)
    blocks_per_group, = struct.unpack_from("<I", data, 1024 + 32)
    groups = -(-(blocks_count - first_data_block) // blocks_per_group)
    powers = {1} | {base ** exponent for base in (3, 5, 7) for exponent in range(1, 12)}
    return [1024] + [(first_data_block + group * blocks_per_group) * (1024 << log_block_size)
                     for group in range(1, groups) if group in powers]


@pytest.mark.parametrize("damaged", ["primary", "every copy"])
def test_a_superblock_whose_inode_size_is_0_is_read_by_its_copy_or_declined(damaged, volumes, tmp_path):
    # Attributes and access lists live inside the 256-byte inode records: a size taken for any other loses them.
    sound = volumes["ext2"]["features"]
    data = bytearray(sound.read_bytes())
    copies = superblock_copies(data)
    assert len(copies) > 1
    for position in copies[:1] if damaged == "primary" else copies:
        struct.pack_into("<H", data, position + 88, 0)
    image, repaired = tmp_path / "damaged.img", tmp_path / "repaired.img"
    image.write_bytes(data)
    done = probe(image, "sweep", repaired)
    assert not isinstance(done, tuple), done
    steps = steps_of(done)
    assert steps["look"][0] == 1 and steps["look"][2] == ["same"], steps["look"]

    if damaged == "every copy":
        # No copy tells the size: nothing is guessed, the field is named and the volume left as it was.
        assert steps["repair"][0] == 1 and not repaired.exists(), steps["repair"]
        assert any("inode boyu" in line for line in steps["repair"][1]), steps["repair"]
        return
    assert [steps[step][0] for step in ("repair", "again")] == [0, 0], steps
    assert not (found := Ext2.judge(repaired)), f"after the repair: {found}"
    assert struct.unpack_from("<H", repaired.read_bytes(), 1024 + 88)[0] == 256
    assert Ext2.files(repaired) == Ext2.files(sound)
    assert Ext2.attributes(repaired) == Ext2.attributes(sound)
