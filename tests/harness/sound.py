"""Making music for a machine, and listening to what it plays.

    disk.write("/home/ada/Müzik/la.mp3", tone_mp3(440, 3, title="La", cover=jpeg_cover((200, 30, 30))))
    recording = Recording(lab)
    machine = lab.boot(disk, *recording.hd_audio)
    ...
    assert recording.wait_for(440, 2.9).seconds > 1  # the longest stretch without a gap
"""

import io
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

import numpy
from PIL import Image

from tests.harness.machine import wait_until

RATE = 48000
WAV_HEADER = 44
SLICE = RATE // 20  # pitch is judged in slices of this many frames
QUIET = 40
SHORTEST_GAP = RATE // 1000


def sine(hertz, seconds, rate=44100, level=12000):
    """Frames of two like channels."""
    wave = level * numpy.sin(2 * numpy.pi * hertz * numpy.arange(int(seconds * rate)) / rate)
    return numpy.stack([wave, wave], axis=1)


def hard_music(seconds, rate=44100):
    """A sweep, bursts of noise and clicks, unlike in the two channels: it makes an encoder use all its tools."""
    time = numpy.arange(int(seconds * rate)) / rate
    noise = numpy.random.default_rng(1).normal(0, 1, (len(time), 2))
    sweep = 9000 * numpy.sin(numpy.pi * rate / 4 * (time % 2) ** 2)
    loudness = 60 + 2500 * (time % 0.9 < 0.3) + 9000 * (time % 0.23 < 0.002)
    return numpy.clip(sweep[:, None] * [1, 0.6] + noise * loudness[:, None], -32768, 32767)


def encode_mp3(frames, rate, *options):
    """Hands stereo frames to lame."""
    with tempfile.TemporaryDirectory() as folder:
        track = Path(folder) / "track.mp3"
        command = ["lame", "-r", "-s", rate / 1000, "--resample", rate / 1000, *options, "-", track]
        subprocess.run(list(map(str, command)), input=frames.astype("<i2").tobytes(), capture_output=True, check=True)
        return track.read_bytes()


def id3_tag(title="", artist="", album="", cover=None):
    """An ID3v2.3 tag; `cover` is the bytes of a picture file."""
    texts = {b"TIT2": title, b"TPE1": artist, b"TALB": album}
    frames = {name: b"\x01" + text.encode("utf-16") for name, text in texts.items() if text}
    if cover:
        frames[b"APIC"] = b"\x00image/jpeg\x00\x03\x00" + cover

    body = b"".join(name + len(data).to_bytes(4, "big") + bytes(2) + data for name, data in frames.items())
    return b"ID3\x03\x00\x00" + bytes(len(body) >> shift & 0x7F for shift in (21, 14, 7, 0)) + body


def tone_mp3(hertz, seconds, rate=44100, **tags):
    """A track of one steady tone, with the tags of `id3_tag`."""
    return id3_tag(**tags) + encode_mp3(sine(hertz, seconds, rate), rate)


def cover_art(size):
    """A picture with smooth shades, sharp edges and grain."""
    y, x = numpy.mgrid[0 : 1 : size[1] * 1j, 0 : 1 : size[0] * 1j]
    sky = numpy.stack([90 + 170 * y, 30 + 110 * y * y, 150 - 70 * y + 50 * x], axis=-1)
    sky[numpy.hypot(x - 0.6, y - 0.55) < 0.2] = (255, 215, 120)
    sky[y > 0.72 + 0.07 * numpy.sin(9 * x)] = (25, 15, 60)
    grain = numpy.random.default_rng(1).normal(0, 4, sky.shape)
    return Image.fromarray(numpy.clip(sky + grain, 0, 255).astype("uint8"))


def jpeg_cover(picture):
    """Of a Pillow image, or of one colour."""
    if isinstance(picture, tuple):
        picture = Image.new("RGB", (300, 300), picture)
    file = io.BytesIO()
    picture.save(file, "JPEG", quality=92)
    return file.getvalue()


@dataclass
class Tone:
    """A stretch of one pitch with no gap in it."""

    hertz: float
    seconds: float
    level: int

    def has_pitch(self, hertz):
        return abs(self.hertz / hertz - 1) < 0.01


def pitch_of(samples):
    points = 16 * SLICE
    return numpy.abs(numpy.fft.rfft(samples * numpy.hanning(len(samples)), points)).argmax() * RATE / points


def tones_in(samples):
    """Splits one channel at every silence of a millisecond and every change of pitch."""
    loud = numpy.flatnonzero(numpy.abs(samples) > QUIET)
    tones = []
    for run in numpy.split(loud, numpy.flatnonzero(numpy.diff(loud) > SHORTEST_GAP) + 1):
        current = None
        for start in range(run[0], run[-1] - SLICE // 2, SLICE) if len(run) else ():
            piece = samples[start : min(start + SLICE, run[-1])]
            hertz = pitch_of(piece)
            if current is None or not current.has_pitch(max(hertz, 1)):
                tones.append(current := Tone(hertz, 0, 0))
            current.seconds += len(piece) / RATE
            current.level = max(current.level, int(numpy.abs(piece).max()))
    return tones


class Recording:
    """What a machine has played so far. QEMU records only while a stream runs."""

    def __init__(self, lab, name="sound"):
        self.path = lab.folder / f"{name}.wav"
        self.backend = ["-audiodev", f"wav,id={name},path={self.path},out.frequency={RATE}"]

        # With a timer of its own, the emulated codec would drop samples whenever the host is busy.
        codec = f"hda-output,bus={name}-card.0,audiodev={name},use-timer=off"
        self.hd_audio = [*self.backend, "-device", f"intel-hda,id={name}-card", "-device", codec]

    def frames(self):
        data = self.path.read_bytes()[WAV_HEADER:]
        return numpy.frombuffer(data, "<i2", len(data) // 4 * 2).reshape(-1, 2).astype(int)

    def tones(self):
        return tones_in(self.frames()[:, 0])

    def seconds_of(self, hertz):
        """For how long that pitch has sounded in all, whatever gaps a busy host has caused."""
        return sum(tone.seconds for tone in self.tones() if tone.has_pitch(hertz))

    def wait_for(self, hertz, seconds):
        """Waits until that pitch has sounded for so long in all, and returns its longest unbroken stretch."""
        wait_until(lambda: self.seconds_of(hertz) >= seconds, f"{seconds} s of {hertz} Hz", interval=0.2)
        return max((tone for tone in self.tones() if tone.has_pitch(hertz)), key=lambda tone: tone.seconds)
