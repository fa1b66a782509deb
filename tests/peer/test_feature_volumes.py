"""Sound volumes that carry every feature the drivers accept (access lists, shared and in-inode attributes, FIFOs,
sockets, device nodes, symbolic links, sparse files and files past 4 GiB, hashed folders and hard links on ext2; every
layout that mkfs.fat and mkfs.exfat can be asked for): the system's look calls each clean, its repair changes nothing
but the superblock's check stamps, and every file and attribute reads back the same."""

import pytest

from tests.peer.damage import KINDS, probe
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
    before = image.read_bytes()
    files, attributes = kind.files(image), kind.attributes(image)

    repaired = image.with_name(f"{layout}-repaired.img")
    done = probe(image, "sweep", repaired)
    assert not isinstance(done, tuple), done
    steps = steps_of(done)
    for step in ("look", "repair", "again"):
        status, lines, rest = steps[step]
        assert status == 0 and lines[-1:] == ["0 problem(s), 0 fix(es)"], f"{step}: {lines}"
    assert steps["look"][2] == ["same"]

    if repaired.exists():
        after = repaired.read_bytes()
        assert kind.unstamped(after) == kind.unstamped(before), "the repair changed more than its stamps"
        assert not (found := kind.judge(repaired)), f"after the repair: {found}"
        assert kind.files(repaired) == files
        assert kind.attributes(repaired) == attributes
