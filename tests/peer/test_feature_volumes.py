"""Sound volumes that carry every feature the drivers accept (access lists, shared and in-inode attributes, FIFOs,
sockets, device nodes, symbolic links, sparse files and files past 4 GiB, hashed folders and hard links on ext2; every
layout that mkfs.fat and mkfs.exfat can be asked for): the system's look calls each clean, and its repair writes nothing."""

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

    repaired = image.with_name(f"{layout}-repaired.img")
    done = probe(image, "sweep", repaired)
    assert not isinstance(done, tuple), done
    steps = steps_of(done)
    for step in ("look", "repair", "again"):
        status, lines, rest = steps[step]
        assert status == 0 and lines[-1:] == ["0 problem(s), 0 fix(es)"], f"{step}: {lines}"
    assert steps["look"][2] == ["same"]
    assert not repaired.exists(), "a repair that found nothing wrote"
