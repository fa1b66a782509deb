"""The PNG decoder against Pillow, on files written here with every kind of pixel, filter and deflate block."""

import io
import random
import struct
import subprocess
import zlib

import pytest
from PIL import Image

from tests.harness import BUILD
from tests.peer.reduce import area_average, fitted

PROBE = BUILD / "host" / "probe"

GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
KINDS = [(colour, depth) for colour in (GREY, PALETTE) for depth in (1, 2, 4, 8)]
KINDS += [(colour, 8) for colour in (RGB, GREY_ALPHA, RGBA)]

# Stored, fixed and dynamic blocks, and dynamic ones with nothing but runs or nothing but literals.
COMPRESSIONS = [(0, 0), (6, zlib.Z_FIXED), (9, 0), (6, zlib.Z_RLE), (6, zlib.Z_HUFFMAN_ONLY)]


def chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


def png(stream, width=2, height=1, colour=GREY, depth=8, interlace=0, extra=b""):
    header = struct.pack(">2I5B", width, height, depth, colour, 0, 0, interlace)
    parts = b"".join(chunk(b"IDAT", stream[start : start + 999]) for start in range(0, len(stream), 999))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + parts + chunk(b"IEND", b"")


def deflate(data, level, strategy):
    """Several blocks, with an empty stored one in the middle."""
    packer = zlib.compressobj(level, strategy=strategy)
    half = len(data) // 2
    return packer.compress(data[:half]) + packer.flush(zlib.Z_SYNC_FLUSH) + packer.compress(data[half:]) + packer.flush()


def filtered_rows(dice, stride, height):
    """Any bytes are a valid filtered row. These have short patterns that repeat, and rare values for long codes."""
    rows = b""
    for y in range(height):
        row = b""
        while len(row) < stride:
            pattern = bytes(int(dice.expovariate(0.05)) % 256 for _ in range(dice.randint(1, 12)))
            row += pattern * dice.choice([1, 1, 2, 30])
        rows += bytes([(y + stride) % 5]) + row[:stride]
    return rows


@pytest.fixture
def decode(tmp_path):
    def run(file, bound=None):
        (tmp_path / "image.png").write_bytes(file)
        within = [str(side) for side in bound] if bound else []
        result = subprocess.run([PROBE, "png", tmp_path / "image.png", *within], capture_output=True, check=False)
        assert result.returncode in (0, 1), result.stderr
        return result.stdout if result.returncode == 0 else None

    return run


@pytest.mark.parametrize("colour, depth", KINDS)
def test_decodes_to_pillows_pixels(decode, colour, depth):
    dice = random.Random(colour * 10 + depth)
    palette = chunk(b"PLTE", dice.randbytes(3 << depth)) + chunk(b"tRNS", dice.randbytes(1 << depth - 1))

    for width, height in (1, 1), (13, 7), (301, 160):
        rows = filtered_rows(dice, (width * CHANNELS[colour] * depth + 7) // 8, height)
        for level, strategy in COMPRESSIONS:
            extra = palette if colour == PALETTE else chunk(b"tEXt", b"Title\0noise")
            if colour in (GREY, RGB) and depth == 8:  # a colour key that the rows hold: some pixels are transparent
                extra += chunk(b"tRNS", b"".join(bytes([0, sample]) for sample in rows[1 : 1 + CHANNELS[colour]]))
            file = png(deflate(rows, level, strategy), width, height, colour, depth, extra=extra)
            expected = Image.open(io.BytesIO(file)).convert("RGBA").tobytes()
            assert decode(file) == f"{width} {height}\n".encode() + expected, (width, level, strategy)


@pytest.mark.parametrize("colour, depth", [(GREY, 1), (PALETTE, 4), (RGB, 8), (GREY_ALPHA, 8), (RGBA, 8)])
def test_a_picture_larger_than_its_bound_is_reduced_as_it_is_read(decode, colour, depth):
    dice = random.Random(colour * 10 + depth)
    palette = chunk(b"PLTE", dice.randbytes(3 << depth)) + chunk(b"tRNS", dice.randbytes(1 << depth - 1))
    extra = palette if colour == PALETTE else b""
    width, height = 301, 160
    rows = filtered_rows(dice, (width * CHANNELS[colour] * depth + 7) // 8, height)
    for level, strategy in COMPRESSIONS[:3]:
        file = png(deflate(rows, level, strategy), width, height, colour, depth, extra=extra)
        rgba = Image.open(io.BytesIO(file)).convert("RGBA").tobytes()
        for bound in (64, 64), (301, 40), (7, 500), (1, 1):
            size = fitted(width, height, bound)
            expected = f"{size[0]} {size[1]}\n".encode() + area_average(rgba, width, height, *size)
            assert decode(file, bound) == expected, (bound, level)
        assert decode(file, (301, 160)) == f"{width} {height}\n".encode() + rgba


ROW = b"\x00\x10\x20"
STREAM = zlib.compress(ROW)
PIXELS = b"2 1\n\x10\x10\x10\xff\x20\x20\x20\xff"


def test_forgives_what_does_not_touch_the_pixels(decode):
    files = {
        "wrong CRC": png(STREAM)[:29] + bytes(4) + png(STREAM)[33:],
        "no Adler-32": png(STREAM[:-4]),
        "wrong NLEN": png(b"\x78\x01\x01\x03\x00\x12\x34" + ROW),
        "no IEND": png(STREAM)[:-14],
        "64 bytes too many": png(zlib.compress(ROW + bytes(64))),
        "stored surplus": png(zlib.compress(ROW + bytes(500), 0)),
        "colour key of no pixel": png(STREAM, extra=chunk(b"tRNS", b"\x00\x11")),
        "colour key beyond the depth": png(STREAM, extra=chunk(b"tRNS", b"\x01\x10")),
    }
    for fault, file in files.items():
        assert decode(file) == PIXELS, fault

    short_palette = png(STREAM, colour=PALETTE, extra=chunk(b"PLTE", b"\x55" * 3 * 0x11))
    assert decode(short_palette) == b"2 1\n\x55\x55\x55\xff\x00\x00\x00\xff"


def test_a_colour_key_of_fewer_bits_is_a_sample_of_that_depth(decode):
    """Pillow compares such a key with the samples scaled to 8 bits, so it is no judge here."""
    file = png(zlib.compress(b"\x00\x1b"), 4, 1, GREY, 2, extra=chunk(b"tRNS", b"\x00\x01"))
    assert decode(file) == b"4 1\n\x00\x00\x00\xff\x55\x55\x55\x00\xaa\xaa\xaa\xff\xff\xff\xff\xff"


def test_gives_no_image_for_broken_or_absurd_files(decode):
    plenty = zlib.compress(bytes(9000), 0)
    with_dictionary = zlib.compressobj(wbits=-15, zdict=ROW * 9)
    files = {
        "empty": b"",
        "signature": b"\x88" + png(STREAM)[1:],
        "cut in a chunk": png(STREAM)[:45],
        "no width": png(plenty, width=0),
        "too wide": png(plenty, width=8193),
        "interlaced": png(plenty, interlace=1),
        "16 bits": png(plenty, depth=16),
        "4-bit RGB": png(plenty, colour=RGB, depth=4),
        "colour type": png(plenty, colour=5),
        "zlib header": png(b"\x78\x02" + STREAM[2:]),
        "block type": png(b"\x78\x01\x07" + bytes(9)),
        "cut stream": png(STREAM[:4]),
        "distance": png(b"\x78\x01" + with_dictionary.compress(ROW * 3) + with_dictionary.flush()),
        "too few rows": png(STREAM, height=2),
        "65 bytes too many": png(zlib.compress(ROW + bytes(65))),
        "filter": png(zlib.compress(b"\x05\x10\x20")),
        "huge claim": png(STREAM, 8192, 8192, RGBA),
    }
    for fault, file in files.items():
        assert decode(file) is None, fault
        assert decode(file, (1, 1)) is None, fault


def test_gives_no_image_when_memory_runs_out(tmp_path):
    """A small, sound file whose pixels take 256 MiB."""
    (tmp_path / "huge.png").write_bytes(png(zlib.compress(bytes(1025 * 8192), 1), 8192, 8192, depth=1))
    limited = ["prlimit", f"--as={128 << 20}", PROBE, "png", tmp_path / "huge.png"]
    result = subprocess.run(limited, capture_output=True, text=True, check=False)
    assert result.returncode == 1 and "no image" in result.stderr


def test_a_huge_picture_within_a_small_bound_takes_little_memory(tmp_path):
    """The same 8192 x 8192 file as above, drawn as an icon: neither its pixels nor its rows are ever held whole."""
    rows = b"".join(b"\x00" + bytes([0x0F] * 1024) for _ in range(8192))
    (tmp_path / "huge.png").write_bytes(png(zlib.compress(rows, 1), 8192, 8192, depth=1))
    limited = ["prlimit", f"--as={128 << 20}", PROBE, "png", tmp_path / "huge.png", "256", "256"]
    result = subprocess.run(limited, capture_output=True, check=False)
    assert result.returncode == 0, result.stderr
    grey = bytes([0x7F, 0x7F, 0x7F, 0xFF])
    assert result.stdout == b"256 256\n" + grey * 256 * 256
