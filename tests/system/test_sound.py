"""HD Audio, the mixer and /dev/dsp, judged by what QEMU records."""

import numpy
import pytest

from tests.harness.machine import wait_until
from tests.harness.shell import boot_shell
from tests.harness.sound import RATE, Recording

# Longer than the queue, so that the writer has to wait. No sample is 0, so that pauses can be told apart.
NOISE = numpy.random.default_rng(1).integers(1, 30000, (3 * RATE, 2)) * [1, -1]
# Two programs' sounds, told apart from the noise and from each other by their signs.
ONE = numpy.random.default_rng(2).integers(1, 30000, (3 * RATE, 2))
OTHER = -numpy.random.default_rng(3).integers(1, 30000, (3 * RATE, 2))


@pytest.fixture(scope="module")
def recording(shared_lab):
    return Recording(shared_lab)


@pytest.fixture(scope="module")
def shell(shared_lab, recording):
    disk = shared_lab.disk("console", guests=["copy_bytes"])
    disk.write("/tmp/noise", NOISE.astype("<i2").tobytes())
    disk.write("/tmp/one", ONE.astype("<i2").tobytes())
    disk.write("/tmp/other", OTHER.astype("<i2").tobytes())
    controller_without_codecs = ["-device", "ich9-intel-hda,id=empty"]
    return boot_shell(shared_lab, disk, *controller_without_codecs, *recording.hd_audio)


def test_samples_come_out_unchanged_and_in_order(shell, recording):
    assert "Audio:    HD Audio" in shell.run("hwinfo")
    assert "usage: volume [0-100]\n" in shell.run("volume 250")  # beyond the scale is a mistake, not the loudest
    assert "volume: 100%\n" in shell.run("volume 100")
    assert "copy_bytes: done" in shell.run("copy_bytes /tmp/noise /dev/dsp 30001")

    def heard():
        frames = recording.frames()
        return frames[frames.any(axis=1)]

    wait_until(lambda: numpy.array_equal(heard()[-8:], NOISE[-8:]), "the end of the noise")
    assert numpy.array_equal(heard(), NOISE)


def test_two_writers_with_odd_lengths_each_keep_their_frames(shell, recording):
    shell.run("copy_bytes /tmp/one /dev/dsp 30001 &")
    assert "copy_bytes: done" in shell.run("copy_bytes /tmp/other /dev/dsp 29999")

    def heard(sign):
        frames = recording.frames()
        return frames[(numpy.sign(frames) == sign).all(axis=1)]

    wait_until(lambda: len(heard(1)) >= len(ONE) and len(heard(-1)) >= len(OTHER), "both sounds")
    assert numpy.array_equal(heard(1), ONE)
    assert numpy.array_equal(heard(-1), OTHER)


def test_beeps_have_their_pitch_length_and_volume(shell, recording):
    shell.run("beep 500 600")
    loud = recording.wait_for(500, 0.55)
    shell.run("volume 25")
    shell.run("beep")
    soft = recording.wait_for(880, 0.15)

    assert recording.seconds_of(500) < 0.65
    assert 0.2 < soft.level / loud.level < 0.3


def test_without_a_sound_card_the_pc_speaker_beeps(lab):
    recording = Recording(lab)
    disk = lab.disk("console noaudio")
    shell = boot_shell(lab, disk, *recording.hd_audio, "-machine", "pcspk-audiodev=sound")

    assert "dsp" not in shell.run("ls /dev")
    assert "volume: 80% (no HD Audio; PC speaker only)" in shell.run("volume")
    shell.run("beep 1000 1500")
    recording.wait_for(1000, 0.3)
