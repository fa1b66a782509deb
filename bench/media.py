"""MP3 and JPEG decoding beside mpg123 and djpeg on the host, and MP3 against the clock on the reference machine."""

import re

from bench import REFERENCE, Figure, host_rows
from tests.harness import BUILD
from tests.harness.scenarios import scenario_disk
from tests.harness.sound import cover_art, encode_mp3, hard_music

PROBE = BUILD / "host" / "probe"
RATE = 44100


def measure(lab):
    track = lab.folder / "track.mp3"
    for bitrate in (128, 320):
        piece = encode_mp3(hard_music(20, RATE), RATE, "-t", "-b", bitrate)
        track.write_bytes(piece * 12)
        timed = host_rows({"kovra": [PROBE, "mp3", track], "mpg123": ["mpg123", "-q", "-t", track]})
        yield timed.figure(f"MP3 decoding, 4 min at {bitrate} kbit/s", "kovra", "mpg123", "mpg123", at_most=2)

    # Both decoders take their heap in huge pages. Kovra maps a program's memory when it asks for it, while the host
    # faults it in a page at a time; Kovra's decoder hands back a whole picture where djpeg streams its rows out, so
    # a 9-megapixel picture would cost Kovra's side 9,000 faults on the host, three quarters of djpeg's whole time.
    picture, huge = lab.folder / "picture.jpg", ["env", "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"]
    for side in (1000, 3000):
        for subsampling in ("4:2:0", "4:4:4"):
            cover_art((side, side)).save(picture, quality=90, subsampling=subsampling)
            timed = host_rows({"kovra": [*huge, PROBE, "jpeg", picture],
                               "djpeg": [*huge, "djpeg", "-dct", "float", "-nosmooth", picture]})
            name = f"JPEG decoding, {side * side // 1_000_000} megapixels {subsampling}"
            yield timed.figure(name, "kovra", "djpeg", "djpeg", at_most=1.5)

    disk = scenario_disk(lab, "run:0:/bin/mp3_speed:/tmp/track.mp3", guests=["mp3_speed"])
    disk.write("/tmp/track.mp3", piece)
    report = lab.boot(disk, **REFERENCE).wait_for(re.compile(r"mp3_speed: (\d+) ms of sound in (\d+) ms"))
    speed = int(report[1]) / int(report[2])
    yield Figure("MP3 decoding and resampling, emulated", speed, "s/s", 1, "playing", at_least=3)
