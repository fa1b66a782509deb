"""The MP3 decoder against mpg123: on what lame makes, and on frames built here with what lame never uses."""

import random
import subprocess

import numpy
import pytest

from tests.harness import BUILD
from tests.harness.sound import encode_mp3, hard_music

RATES = [44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000]
ENCODINGS = {
    "mono": "-m m -a -b 64",
    "stereo with CRC": "-m s -p -b 64",
    "dual channel": "-m d -b 32",
    "joint VBR": "-m j -V 0",
    "mid/side": "-m f -V 5",
}


def decode(path, track, command):
    path.write_bytes(track)
    return numpy.frombuffer(subprocess.check_output([*command, path]), "<i2").astype(int)


def ours_and_mpg123s(path, track, judged=None):
    """`judged` is the track that mpg123 hears, when it is not the same."""
    return (decode(path, track, [BUILD / "host" / "probe", "mp3"]),
            decode(path, judged or track, ["mpg123", "-q", "--no-gapless", "-s"]))


def assert_decodes_like_mpg123(path, track, judged=None):
    ours, theirs = ours_and_mpg123s(path, track, judged)
    assert len(ours) == len(theirs)
    assert numpy.abs(theirs).max() > 1000
    assert numpy.abs(ours - theirs).max() <= 2


def frames_of(track):
    """The frames of a constant-rate track of any version, the first being the encoder's information frame."""
    frames, offset = [], 0
    while offset + 4 <= len(track):
        version, rate_index, padding = track[offset + 1] >> 3 & 3, track[offset + 2] >> 2 & 3, track[offset + 2] >> 1 & 1
        rate = [44100, 48000, 32000][rate_index] >> [2, 0, 1, 0][version]
        kbits = ([0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160] if version != 3 else
                 [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320])[track[offset + 2] >> 4]
        length = (144 if version == 3 else 72) * 1000 * kbits // rate + padding
        frames.append(track[offset : offset + length])
        offset += length
    return frames


# Streams of each version, mono and stereo, whose side information has each of its four sizes.
STREAMS = {
    "MPEG-1 stereo": (44100, "-m s -b 128"),
    "MPEG-1 mono": (44100, "-m m -a -b 64"),
    "MPEG-2 stereo": (22050, "-m j -b 32"),
    "MPEG-2 mono": (22050, "-m m -a -b 32"),
    "MPEG-2.5 stereo": (11025, "-m j -b 32"),
    "MPEG-2.5 mono": (11025, "-m m -a -b 16"),
}


def stream(name, *options):
    rate, encoding = STREAMS[name]
    return encode_mp3(hard_music(2, rate), rate, *encoding.split(), *options)


def is_information(frame):
    return any(name in frame[:64] for name in (b"Xing", b"Info", b"VBRI"))


def frame_samples(track):
    """Of both channels together."""
    header = track[:4]
    return (1152 if header[1] >> 3 & 3 == 3 else 576) * (1 if header[3] >> 6 == 3 else 2)


@pytest.fixture(scope="module")
def constant_rate():
    return frames_of(encode_mp3(hard_music(2), 44100, "-b", "128"))


@pytest.mark.parametrize("rate", RATES)
@pytest.mark.parametrize("encoding", ENCODINGS)
def test_encoded_music(tmp_path, rate, encoding):
    assert_decodes_like_mpg123(tmp_path / "track", encode_mp3(hard_music(2, rate), rate, *ENCODINGS[encoding].split()))


def test_the_largest_values(tmp_path):
    """A pure, overloud tone at the highest bit rate needs the long extensions, and clips."""
    tone = 32767 * numpy.sign(numpy.sin(numpy.arange(44100) / 30)) * (numpy.arange(44100) < 9000)
    tone += 32767 * numpy.sin(numpy.arange(44100) / 9) * (tone == 0)
    assert_decodes_like_mpg123(tmp_path / "track", encode_mp3(numpy.stack([tone, tone], axis=1), 44100, "-b", 320))


FRAME = 1152 * 2  # stereo samples


def test_junk_after_every_frame_is_stepped_over(tmp_path, constant_rate):
    """mpg123 gives up on such a file, so it judges the track without the junk. Every frame is found and keeps its
    length; each comes after lost sync, where the reservoir is dropped as mpg123 drops it, so only a frame whose main
    data is all its own sounds (here the first), and nothing is louder than the track."""
    for junk in [b"JUNK", b"\0", b"\xff\xfb" * 40]:
        ours, theirs = ours_and_mpg123s(tmp_path / "track", b"".join(frame + junk for frame in constant_rate),
                                        b"".join(constant_rate))
        assert len(ours) == len(theirs)
        assert numpy.abs(ours - theirs)[:FRAME].max() <= 2 and numpy.abs(theirs[:FRAME]).max() > 1000
        assert numpy.abs(ours).max() <= numpy.abs(theirs).max()


@pytest.mark.parametrize("name", STREAMS)
def test_a_stream_that_loses_sync_finds_it_at_the_next_frame(tmp_path, name):
    """Junk between two frames. The frame after it needs bytes from before the gap, which mpg123 reads shifted by the
    junk, at times louder than the music, and which here are dropped: so that frame is silence, and the next goes on
    from it. From the third frame on, the track is the one that mpg123 plays undamaged."""
    frames = frames_of(stream(name))
    length = frame_samples(frames[20])
    at = (21 - is_information(frames[0])) * length
    for junk in [b"JUNK", b"\0", b"\xff\xfb" * 40, b"\xff" * 3]:
        ours, undamaged = ours_and_mpg123s(tmp_path / "track", b"".join(frames[:21]) + junk + b"".join(frames[21:]),
                                           b"".join(frames))
        assert len(ours) == len(undamaged)
        assert not ours[at : at + length].any()
        assert numpy.abs(ours - undamaged)[:at].max() <= 2 and numpy.abs(ours - undamaged)[at + 3 * length :].max() <= 2
        assert numpy.abs(ours).max() <= numpy.abs(undamaged).max()


def test_a_frame_that_cannot_be_decoded_is_silence_of_its_length(tmp_path, constant_rate):
    # A track cut in the middle: its first frame needs bytes of frames that are gone.
    assert_decodes_like_mpg123(tmp_path / "track", b"".join(constant_rate[30:]))

    # big_values above 288: the 9 bits after main_data_begin, the private bits, scfsi and part2_3_length.
    damaged = bytearray(constant_rate[20])
    side = int.from_bytes(damaged[4:12], "big") | (0x1FF << 64 - 41)
    damaged[4:12] = side.to_bytes(8, "big")
    ours, theirs = ours_and_mpg123s(tmp_path / "track", b"".join([*constant_rate[:20], damaged, *constant_rate[21:]]))

    assert len(ours) == len(theirs)
    silent = slice(19 * FRAME, 20 * FRAME)  # the information frame gives no samples
    assert not ours[silent].any() and not theirs[silent].any()
    # Each decoder goes on from the damage in its own way for a frame and a granule.
    assert numpy.abs(ours - theirs)[: 19 * FRAME].max() <= 2 and numpy.abs(ours - theirs)[22 * FRAME :].max() <= 2


def damaged_copy(track, seed):
    """The track with one damaged spot: bytes overwritten, put in or taken out."""
    rng = random.Random(seed)
    damaged = bytearray(track)
    at, count = rng.randrange(1000, len(track) - 100), rng.choice([1, 4, 16, 64])
    junk = bytes(rng.randrange(256) for _ in range(count))
    match rng.choice(["overwritten", "put in", "taken out"]):
        case "overwritten": damaged[at : at + count] = junk
        case "put in": damaged[at:at] = junk
        case "taken out": del damaged[at : at + count]
    return bytes(damaged)


def full_scale(samples):
    return int((numpy.abs(samples) >= 32767).sum())


@pytest.mark.parametrize("protected", [False, True], ids=["plain", "with CRC"])
@pytest.mark.parametrize("name", STREAMS)
def test_damage_is_no_burst_where_mpg123_hears_none(tmp_path, name, protected):
    """A spot that costs the stream its sync leaves a reservoir of bytes from before the gap, which mpg123 drops and
    which once played as full-scale noise in 17 of 200 copies; and a quadruple whose signs ran past its granule's end
    was once kept, where mpg123 drops it. The music itself may touch full scale at a click, which a decoder that has
    found its way again plays where mpg123, still lost, may not: no more samples reach it than in the undamaged track
    and in what mpg123 makes of the damaged one. Nor is a peak much louder than the music's or mpg123's: the decoders
    differ a little only where both hear damaged bytes."""
    track = stream(name, *(["-p"] if protected else []))
    music = ours_and_mpg123s(tmp_path / "track", track)[1]
    for seed in range(200):
        ours, theirs = ours_and_mpg123s(tmp_path / "track", damaged_copy(track, seed))
        assert full_scale(ours) <= full_scale(music) + full_scale(theirs), seed
        assert numpy.abs(ours).max() <= 1.01 * max(numpy.abs(music).max(), numpy.abs(theirs).max()), seed


@pytest.mark.parametrize("name", STREAMS)
def test_a_cut_anywhere_in_a_frame_plays_what_mpg123_plays(tmp_path, name):
    """The frame that the cut reaches into is not played, and everything before it is as mpg123 plays it."""
    frames = frames_of(stream(name, "-p"))
    whole = b"".join(frames[:20])
    for cut in range(0, len(frames[20]), 3):
        ours, theirs = ours_and_mpg123s(tmp_path / "track", whole + frames[20][:cut])
        assert len(ours) == len(theirs) and numpy.abs(ours - theirs).max() <= 2, cut


@pytest.mark.parametrize("byte", [1, 8], ids=["main_data_begin", "granule fields"])
@pytest.mark.parametrize("name", STREAMS)
def test_a_protected_frame_whose_crc_fails_is_silence(tmp_path, name, byte):
    """mpg123 plays such a frame as it stands, at times as a full-scale burst, or drops it where its damaged fields
    cannot be right. Here it is silent; its main data stays in the reservoir, since the CRC vouches for nothing
    after the side information, so the frames after it sound as mpg123's do once the overlap of the damaged frame
    has passed: at once where mpg123 too heard silence. Once the reservoir was dropped, and up to three frames more
    fell silent."""
    frames = frames_of(stream(name, "-p"))
    damaged = bytearray(frames[20])
    damaged[6 + byte] ^= 0x10  # after the header and the CRC
    ours, theirs = ours_and_mpg123s(tmp_path / "track", b"".join([*frames[:20], damaged, *frames[21:]]))

    assert len(ours) == len(theirs)
    length = frame_samples(frames[20])
    at = (20 - is_information(frames[0])) * length  # an information frame gives no samples
    assert not ours[at : at + length].any()
    assert numpy.abs(ours - theirs)[:at].max() <= 2
    settled = at + length if not theirs[at : at + length].any() else at + 3 * length
    assert numpy.abs(ours - theirs)[settled:].max() <= 2
    assert numpy.abs(ours).max() <= numpy.abs(theirs[:at]).max()


# Each field of the header, flipped: (byte, bits).
HEADER_FIELDS = {"sync": (0, 0xFF), "version": (1, 0x18), "layer": (1, 0x06), "protection": (1, 0x01),
                 "bit rate": (2, 0xF0), "sample rate": (2, 0x0C), "padding": (2, 0x02), "channels": (3, 0xC0),
                 "stereo coding": (3, 0x30)}


@pytest.mark.parametrize("name", STREAMS)
def test_a_damaged_header_is_no_louder_than_the_music(tmp_path, name):
    """mpg123 plays some such frames at full scale. Here the frame is stepped over or silent, and lasts as long as its
    header says; where that header still belongs to the stream, the track keeps its length."""
    frames = frames_of(stream(name, "-p"))
    undamaged = ours_and_mpg123s(tmp_path / "track", b"".join(frames))[1]
    for field, (byte, bits) in HEADER_FIELDS.items():
        damaged = bytearray(frames[20])
        damaged[byte] ^= bits
        ours = ours_and_mpg123s(tmp_path / "track", b"".join([*frames[:20], damaged, *frames[21:]]))[0]
        assert numpy.abs(ours).max() <= numpy.abs(undamaged).max(), field
        assert field not in ("protection", "stereo coding") or len(ours) == len(undamaged), field


def with_side_field(frame, offset, width, value):
    """The frame with a field of its side information, `offset` bits after the header, set to `value`."""
    damaged = bytearray(frame)
    side = int.from_bytes(damaged[4:36], "big")
    shift = 256 - offset - width
    side = side & ~((1 << width) - 1 << shift) | value << shift
    damaged[4:36] = side.to_bytes(32, "big")
    return bytes(damaged)


# Big values of 288 pairs, the most that a granule may have, where the Huffman data holds far fewer: the codes run
# past the granule's end into what follows. The fields of granule 0's left channel start 20 bits into the side
# information (after main_data_begin, the private bits and scfsi), each channel's take 59, and big_values follows the
# 12 bits of part2_3_length.
@pytest.mark.parametrize("granule", [0, 1])
def test_huffman_data_past_its_granule_is_heard_as_mpg123_hears_it(tmp_path, constant_rate, granule):
    """That granule and the rest of the frame are silent, and what follows decodes from the granules before it; once
    it was full-scale noise."""
    damaged = with_side_field(constant_rate[20], 20 + 2 * 59 * granule + 12, 9, 288)
    assert_decodes_like_mpg123(tmp_path / "track", b"".join([*constant_rate[:20], damaged, *constant_rate[21:]]))


@pytest.mark.parametrize("track", [bytes(range(256)) * 20, None], ids=["junk", "free format"])
def test_what_is_no_mp3_fails(tmp_path, track):
    """The free format, whose frames say nothing of their length, is declined whole (mpg123 plays it), never
    played as noise."""
    track = track or encode_mp3(hard_music(1), 44100, "--freeformat", "-b", "128")
    (tmp_path / "track").write_bytes(track)
    done = subprocess.run([BUILD / "host" / "probe", "mp3", tmp_path / "track"], capture_output=True, check=False)
    assert done.returncode == 1 and done.stdout == b""


NORMAL, START, SHORT, STOP = range(4)
MID_SIDE, INTENSITY = 2, 1
PAIR_CODES = {(0, 0): "1", (0, 1): "001", (1, 0): "01", (1, 1): "000"}  # Huffman table 1


def bits(*fields):
    return "".join(f"{value:0{width}b}" for value, width in fields)


class Builder:
    """Joint-stereo frames at 44.1 or 22.05 kHz whose lines are -1, 0 or 1 and whose scale factors have 3 bits."""

    def __init__(self, mpeg1, extension, mixed, top_band=False):
        self.mpeg1, self.extension, self.mixed, self.top_band = mpeg1, extension, mixed, top_band
        self.random = random.Random(1)

    def granule(self, block_type, channel):
        """Its side information and its main data."""
        carries_positions = channel == 1 and self.extension & INTENSITY
        low_rate_lengths = (129 << 1 | self.random.randrange(2)) if carries_positions else 303
        factor_count = 21 if block_type != SHORT else 36 if not self.mixed else 35 if self.mpeg1 else 33
        data = bits(*((self.random.randrange(8), 3) for _ in range(factor_count)))

        # Unless asked for, the topmost band stays empty; when it is not, the right channel sounds up to the band below.
        if self.top_band:
            pair_count = 200 if carries_positions else 288
        else:
            pair_count = self.random.randrange(30, 90) if carries_positions else 200
        for _ in range(pair_count):
            pair = self.random.randrange(2), self.random.randrange(2)
            data += PAIR_CODES[pair] + "".join(self.random.choice("01") for value in pair if value)

        side = bits((len(data), 12), (pair_count, 9), (190, 8), (13, 4) if self.mpeg1 else (low_rate_lengths, 9))
        if block_type == NORMAL:
            side += bits((0, 1), (1, 5), (1, 5), (1, 5), (7, 4), (5, 3))
        else:
            side += bits((1, 1), (block_type, 2), (self.mixed, 1), (1, 5), (1, 5), (0o012, 9))
        return side + "0" * self.mpeg1 + bits((self.random.randrange(2), 1), (0, 1)), data

    def frame(self, block_types):
        granules = [self.granule(block_type, channel) for block_type in block_types for channel in (0, 1)]
        header = bytes([0xFF, 0xFB if self.mpeg1 else 0xF3, 0xE0, 0x40 | self.extension << 4])
        length = 1044 if self.mpeg1 else 522

        body = "0" * (20 if self.mpeg1 else 10) + "".join(side for side, _ in granules)
        body += "".join(data for _, data in granules)
        return header + int(body.ljust(8 * (length - 4), "0"), 2).to_bytes(length - 4, "big")

    def track(self):
        types = [NORMAL, START, SHORT, SHORT, STOP, NORMAL] * 4
        step = 2 if self.mpeg1 else 1
        return b"".join(self.frame(types[first : first + step]) for first in range(0, len(types), step))


@pytest.mark.parametrize("mpeg1", [True, False])
@pytest.mark.parametrize("extension, mixed", [(INTENSITY, 0), (INTENSITY | MID_SIDE, 0), (0, 1), (MID_SIDE, 1)])
def test_intensity_stereo_and_mixed_blocks(tmp_path, mpeg1, extension, mixed):
    assert_decodes_like_mpg123(tmp_path / "track", Builder(mpeg1, extension, mixed).track())


@pytest.mark.parametrize("mpeg1", [True, False])
@pytest.mark.parametrize("extension", [INTENSITY, INTENSITY | MID_SIDE])
def test_the_top_band_stands_where_the_band_below_does(tmp_path, mpeg1, extension):
    """The top band has no scale factor of its own, so its intensity position is that of the band below, even where
    that band is not an intensity band itself."""
    assert_decodes_like_mpg123(tmp_path / "track", Builder(mpeg1, extension, 0, top_band=True).track())


def id3v2(frames):
    """An ID3v2.3 tag of (name, body) frames."""
    content = b"".join(name + len(body).to_bytes(4, "big") + b"\0\0" + body for name, body in frames)
    size = len(content)
    return b"ID3\x03\x00\x00" + bytes(size >> shift & 0x7F for shift in (21, 14, 7, 0)) + content


def test_every_tag_at_the_start_is_skipped(tmp_path, constant_rate):
    """The second tag's picture holds two headers of another rate one frame apart, which a search for the first frame
    would take for the stream."""
    picture = bytearray(4000)
    for at in (100, 100 + 576):
        picture[at : at + 4] = b"\xff\xfb\x98\x00"  # MPEG-1 at 32 kHz and 128 kbit/s: 576 bytes
    tags = id3v2([(b"TIT2", b"\0First")]) + id3v2([(b"APIC", b"\0image/jpeg\0\x03\0" + bytes(picture))])
    assert_decodes_like_mpg123(tmp_path / "track", tags + b"".join(constant_rate), b"".join(constant_rate))


def with_headers(header, length, count, size):
    """Zeros holding `count` copies of a header, a frame of `length` bytes apart."""
    junk = bytearray(size)
    for at in range(100, 100 + length * count, length):
        junk[at : at + 4] = header
    return bytes(junk)


@pytest.mark.parametrize("where", ["before the stream", "between frames"])
def test_a_false_chain_outside_a_tag_neither_fixes_the_stream_nor_hides_it(tmp_path, constant_rate, where):
    """Before the stream, three headers of MPEG-2 at 22.05 kHz a frame apart; between two frames, one stray header of
    the stream itself, whose frame would reach over the real frame after it."""
    if where == "before the stream":
        track = with_headers(b"\xff\xf3\x80\xc4", 208, 3, 3000) + b"".join(constant_rate)
        assert_decodes_like_mpg123(tmp_path / "track", track, b"".join(constant_rate))
        return

    # The frame after the junk follows lost sync, without the reservoir that it needs: it is silence, as mpg123's is,
    # and the one after it overlaps with what came before the gap.
    stray = with_headers(b"\xff\xfb\x90\x00", 417, 1, 300)
    track = b"".join(constant_rate[:20]) + stray + b"".join(constant_rate[20:])
    ours, theirs = ours_and_mpg123s(tmp_path / "track", track, b"".join(constant_rate))
    assert len(ours) == len(theirs)
    assert not ours[19 * FRAME : 20 * FRAME].any()
    assert numpy.abs(ours - theirs)[: 19 * FRAME].max() <= 2 and numpy.abs(ours - theirs)[21 * FRAME :].max() <= 2
