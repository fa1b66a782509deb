"""Wallpaper files against Pillow, and the procedural presets against their formulas worked channel by channel."""

import io
import random
import struct
import subprocess
import zlib

import pytest
from PIL import Image, ImageChops, ImageOps

from tests.harness import BUILD


def probe(*words):
    result = subprocess.run([BUILD / "host" / "probe", *map(str, words)], capture_output=True, check=False)
    assert result.returncode in (0, 1), result.stderr
    return Image.open(io.BytesIO(result.stdout)) if result.returncode == 0 else None


@pytest.fixture
def load(tmp_path):
    def run(file, size):
        (tmp_path / "picture").write_bytes(file)
        return probe("wallpaper", tmp_path / "picture", *size)

    return run


def saved(picture, kind):
    file = io.BytesIO()
    picture.save(file, kind)
    return file.getvalue()


def patched(file, offset, layout, value):
    return file[:offset] + struct.pack(layout, value) + file[offset + struct.calcsize(layout) :]


NOISE = Image.frombytes("RGB", (13, 7), random.Random(1).randbytes(13 * 7 * 3))
BMP = saved(NOISE, "BMP")


def test_reads_what_pillow_writes(load):
    translucent = NOISE.convert("RGBA")
    translucent.putalpha(9)
    files = {
        "24-bit BMP": BMP,
        "32-bit BMP": saved(translucent, "BMP"),
        "top-down BMP": patched(saved(ImageOps.flip(NOISE), "BMP"), 22, "<i", -7),
        "PNG": saved(translucent, "PNG"),
        "PPM": saved(NOISE, "PPM"),
        "PPM with comments": b"P6 # 99 99\n13\t#\r\n7\f255 " + NOISE.tobytes() + b"more",
    }
    for kind, file in files.items():
        assert load(file, NOISE.size).tobytes() == NOISE.tobytes(), kind


def test_refuses_broken_and_absurd_files(load):
    files = {
        "empty": b"",
        "cut header": BMP[:33],
        "cut pixels": BMP[:-1],
        "16 bits": patched(BMP, 28, "<H", 16),
        "24-bit fields": patched(BMP, 30, "<I", 3),
        "offset": patched(BMP, 10, "<I", 0xFFFFFFF0),
        "lowest height": patched(BMP, 22, "<i", -(2**31)),
        "negative width": patched(BMP, 18, "<i", -13),
        "16-bit PPM": b"P6 1 1 65535 " + bytes(6),
        "cut PPM": b"P6 8192 8192 255 " + bytes(99),
        "wrapping PPM": b"P6 18446744073709551617 1 255 " + bytes(3),
        "endless comment": b"P6 1 1 #",
    }
    for fault, file in files.items():
        assert load(file, (8, 8)) is None, fault


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def test_refuses_pictures_far_larger_than_the_screen_before_decoding(tmp_path):
    """A PNG of a few hundred bytes may declare 8192 x 8192 pixels, which would take half a gigabyte to decode."""
    small = saved(NOISE, "PNG")
    later_header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 8192, 8192, 8, 2, 0, 0, 0))
    files = {
        "8192 x 8192": saved(Image.new("1", (8192, 8192)), "PNG"),
        "a later header": small[:33] + later_header + small[33:],
        "a BMP": patched(patched(BMP, 18, "<i", 8192), 22, "<i", 8192),
    }
    for kind, file in files.items():
        (tmp_path / "picture").write_bytes(file)
        result = subprocess.run([BUILD / "host" / "probe", "wallpaper", tmp_path / "picture", "1280", "800"],
                                capture_output=True, text=True, check=False, timeout=20)
        assert result.returncode == 1, kind
        assert "8192x8192 is far larger than the 1280x800 screen" in result.stderr, kind

    # A camera's picture is not refused on a small screen.
    assert probe("wallpaper", write(tmp_path, saved(Image.new("RGB", (4000, 3000), "teal"), "PNG")), 640, 480)


def write(folder, file):
    (folder / "picture").write_bytes(file)
    return folder / "picture"


@pytest.mark.parametrize("screen", [(130, 70), (91, 49), (98, 98)])
def test_enlarges_like_pillow(load, screen):
    expected = ImageOps.fit(NOISE, screen, Image.Resampling.BILINEAR)
    assert max(high for _, high in ImageChops.difference(load(BMP, screen), expected).getextrema()) <= 4


def div(value, divisor):
    return abs(value) // divisor * (1 if value >= 0 else -1)


def isin(angle):
    within = angle % 2048
    parabola = within * (2048 - within)
    return parabola * 16384 // (20971520 - 4 * parabola) * (1 if angle % 4096 < 2048 else -1)


def channels(colour):
    return tuple(colour.to_bytes(3))


def mix(first, second, weight):
    return tuple((one * (256 - weight) + other * weight) >> 8 for one, other in zip(first, second))


def night(x, y, width, height):
    colour = mix(channels(0x0D142B), channels(0x1A102E), y * 256 // height)
    for across, down, glow, strength in (200, 333, 0x2A6CD8, 70), (800, 667, 0x9B4DE0, 60), (500, 1167, 0x00B3A4, 45):
        distance = (x - width * across // 1000) ** 2 + (y - height * down // 1000) ** 2
        reach = max(height // 2, 1) ** 2
        if distance < reach:
            colour = mix(colour, channels(glow), strength * ((256 - distance * 256 // reach) ** 2 // 256) // 256)
    return colour


def mountains(x, y, width, height):
    across, down = x * 4096 // width, y * 256 // height
    colour = ((216 * down + 6912) >> 8, (114 * down + 10752) >> 8, (29 * down + 19968) >> 8)
    distance, sun = (x - width * 68 // 100) ** 2 + (y - height * 48 // 100) ** 2, (height // 9) ** 2
    if distance < sun:
        colour = mix(colour, (255, 226, 168), 220)
    elif distance < 9 * sun:
        colour = mix(colour, (255, 208, 144), (256 - distance * 256 // (9 * sun)) ** 2 >> 9)

    ridges = (420, 90, 0x5A4A78), (560, 80, 0x3C305C), (690, 70, 0x251E40), (820, 60, 0x141026)
    for index, (level, amplitude, ridge) in enumerate(ridges):
        level += div(amplitude * isin(700 * (index + 1) + across * (index + 3) // 2), 1024)
        level += div(amplitude * isin(1300 * (index + 1) + across * (7 + 2 * index)), 3072)
        level += div(amplitude * isin(300 * (index + 1) + across * (14 + index)), 9000)
        if y >= height * level // 1000:
            colour = channels(ridge)
    return colour


def waves(x, y, width, height):
    across, down = x * 4096 // width, y * 256 // height
    colour = ((2816 + 17 * down) >> 8, (16 * (256 - down) + 12 * down) >> 8, (42 * (256 - down) + 51 * down) >> 8)
    for index, wave in enumerate([0x3D7BFF, 0x7A4DFF, 0xC84DD9, 0x2AC3D9]):
        line = height * (45 + 8 * index) // 100 + div(height * isin(2 * across + 900 * index), 9216)
        line += div(height * isin(5 * across + 400 * index), 40960)
        reach = height // 60 * 6 + 12
        if abs(y - line) < reach:
            colour = mix(colour, channels(wave), (256 - abs(y - line) * 256 // reach) ** 2 // 400)
    return colour


def bands(x, y, width, height):
    palette = [channels(colour) for colour in (0x0E131C, 0x0C4A5A, 0x1F8A8A, 0xE05A2B, 0xF69E3C, 0xF4E4C8)]
    across, down = x * 4096 // width, y * 4096 // height
    flow = 2 * down // 3 + 2 * across // 3 + div(isin(3 * down // 2 + div(isin(across), 3) + 700) * 420, 1024)
    band, within = divmod(max(0, flow + div(isin(2 * across - down + 300) * 260, 1024)), 1100)
    band %= 10

    step = within * 256 // 1100
    colour = mix(palette[min(band, 10 - band)], palette[min(band + 1, 9 - band)], (768 - 2 * step) * step**2 >> 16)
    light = isin(within * 2048 // 1100)
    shade = 256 - ((71680 - 70 * light) >> 10)
    fade = (20000 - 50 * down) // 400 if down < 400 else max(0, (80 * down - 280000) // 596)
    return tuple((shade * bright >> 8) * (256 - fade) >> 8 for bright in mix(colour, (255,) * 3, 34 * light >> 10))


@pytest.mark.parametrize("style, formula", [(0, night), (6, mountains), (7, waves), (17, bands)])
def test_presets_follow_their_formulas(style, formula):
    for width, height in (1, 1), (161, 127):
        expected = [formula(x, y, width, height) for y in range(height) for x in range(width)]
        assert list(probe("preset", style, width, height).getdata()) == expected
