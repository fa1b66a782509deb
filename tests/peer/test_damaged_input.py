"""Every decoder that a program hands bytes from outside to, fed cut and mutated files that the host's tools made: the
JPEG and PNG decoders, the MP3 frame index and decoder, and the player's own way of loading a track (ID3 tags, the
cover picture in them, every frame). Whatever the bytes, the decoding process ends by itself, with a result or
with a refusal; the sanitized build also says that nothing went outside its memory on the way."""

import io
import os
import random
import subprocess

import pytest
from PIL import Image

from tests.harness import BUILD
from tests.harness.sound import cover_art, encode_mp3, hard_music, id3_tag

PROBES = {"shipped": BUILD / "host/probe", "sanitized": BUILD / "check/probe"}
SANITIZERS = {"ASAN_OPTIONS": "exitcode=86:detect_leaks=1", "UBSAN_OPTIONS": "exitcode=86:halt_on_error=1"}
CUTS = 150
HEAD = 2400  # bytes cut at every length: the headers, and the tag with its cover
MUTATIONS = 150


def cjpeg(size, options, folder):
    source = io.BytesIO()
    cover_art(size).save(source, "PPM")
    (folder / "scans").write_text("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
    options = options.replace("SCANS", str(folder / "scans"))
    return subprocess.check_output(["cjpeg", *options.split()], input=source.getvalue(), stderr=subprocess.DEVNULL)


def png(mode):
    file = io.BytesIO()
    cover_art((45, 31)).convert(mode).save(file, "PNG")
    return file.getvalue()


def files(folder):
    """(probe command, file) by name."""
    separate = cjpeg((96, 64), "-sample 1x1,1x1,1x1 -scans SCANS -restart 5B", folder)
    music = encode_mp3(hard_music(0.5), 44100, "-b", "96")
    return {
        "jpeg in separate scans": ("jpeg", separate),
        "jpeg 4:2:0 with restarts": ("jpeg", cjpeg((64, 48), "-sample 2x2 -optimize -restart 1", folder)),
        "png RGBA": ("png", png("RGBA")),
        "png palette": ("png", png("P")),
        "mp3": ("mp3", music),
        "track with a JPEG cover": ("track", id3_tag(title="Kapak", artist="Ada", cover=separate) + music),
        "track with a PNG cover": ("track", id3_tag(title="Kapak", cover=png("RGB")) + music),
    }


NAMES = ["jpeg in separate scans", "jpeg 4:2:0 with restarts", "png RGBA", "png palette", "mp3", "track with a JPEG cover",
         "track with a PNG cover"]


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    return files(tmp_path_factory.mktemp("inputs"))


def cuts(file):
    """Evenly over the file, and every length of its first bytes, where the headers and the tags are."""
    return sorted({*range(1, min(len(file), HEAD)), *range(1, len(file), max(1, len(file) // CUTS))})


def mutations(file, seed):
    rng = random.Random(seed)
    for _ in range(MUTATIONS):
        damaged = bytearray(file)
        # Mostly near the start, where the headers and tables are, and anywhere in the rest.
        for _ in range(rng.randrange(1, 9)):
            at = rng.randrange(min(len(file), 1200)) if rng.random() < 0.7 else rng.randrange(len(file))
            damaged[at] = rng.choice([0, 0xFF, rng.randrange(256), damaged[at] ^ 1 << rng.randrange(8)])
        yield bytes(damaged)


def survives(probe, command, file, path):
    path.write_bytes(file)
    done = subprocess.run([probe, command, path], capture_output=True, env={**os.environ, **SANITIZERS}, timeout=60, check=False)
    return done.returncode in (0, 1), f"exit status {done.returncode}: {done.stderr[-2000:]!r}"


@pytest.mark.parametrize("name", NAMES)
def test_cut_and_mutated_inputs_never_stop_the_process(inputs, tmp_path, name):
    command, file = inputs[name]
    path = tmp_path / "input"
    assert survives(PROBES["shipped"], command, file, path)[0]
    for length in cuts(file):
        ok, why = survives(PROBES["shipped"], command, file[:length], path)
        assert ok, f"cut at {length}: {why}"
    for number, damaged in enumerate(mutations(file, name)):
        ok, why = survives(PROBES["sanitized"], command, damaged, path)
        if not ok:
            (tmp_path / f"mutation-{number}").write_bytes(damaged)
        assert ok, f"mutation {number} (kept in {tmp_path}): {why}"


def test_a_cut_cover_never_stops_the_player(tmp_path):
    """The player decodes the cover in its own process, so a picture cut short in a sound track's tag once ended the
    player with it. Each cut is the whole picture of an intact tag before intact audio."""
    cover = cjpeg((96, 64), "-sample 1x1,1x1,1x1 -scans SCANS -restart 5B", tmp_path)
    music = encode_mp3(hard_music(0.2), 44100, "-b", "96")
    path = tmp_path / "track"
    for length in cuts(cover):
        ok, why = survives(PROBES["shipped"], "track", id3_tag(title="Kapak", cover=cover[:length]) + music, path)
        assert ok, f"cover cut at {length}: {why}"
