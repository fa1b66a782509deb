"""PNG decoding beside libpng on the host, and a full present against the time that a frame has at 60 Hz."""

import re
import subprocess

import numpy
from PIL import Image

from bench import REFERENCE, Figure, alternate, paired
from tests.harness import BUILD
from tests.harness.scenarios import scenario_disk

FRAME_US = 16_667
MODES = ["1280x800", "1920x1080"]


def pictures():
    """Wallpapers of 1920 x 1080 that load the decoder in different places: the inflater, the filters, the palette."""
    y, x = numpy.mgrid[:1080, :1920]
    waves = [128 + 90 * numpy.sin(x / (90 + 40 * n) + n) * numpy.cos(y / (70 + 25 * n)) for n in range(4)]
    smooth = numpy.stack(waves, axis=-1)
    grain = numpy.random.default_rng(1).normal(0, 3, smooth.shape)
    photograph = Image.fromarray((smooth + grain).astype("uint8")).convert("RGB")
    return {"RGB photograph": photograph, "RGBA gradients": Image.fromarray(smooth.astype("uint8")),
            "palette": photograph.quantize()}


def measure(lab):
    for name, picture in pictures().items():
        picture.save(lab.folder / "picture.png")
        # One run of png_speed times both decoders, one after the other; three runs are the rounds.
        def decoders():
            times = subprocess.check_output([BUILD / "host" / "png_speed", lab.folder / "picture.png"])
            return dict(zip(("kovra", "libpng"), (int(microseconds) / 1000 for microseconds in times.split())))

        runs, machine_load = alternate({"both": decoders})
        yield paired(f"PNG decoding, {name}", "ms", [run["kovra"] for run in runs["both"]],
                     [run["libpng"] for run in runs["both"]], "libpng", machine_load, at_most=1.5)

    machine = lab.boot(scenario_disk(lab, f"present_speed:{','.join(MODES)}"), **REFERENCE)
    for mode in MODES:
        microseconds = int(machine.wait_for(re.compile(rf"present {mode}: (\d+) us"))[1])
        yield Figure(f"Full present, {mode}", microseconds, "us", FRAME_US, "a frame", at_most=0.5)
