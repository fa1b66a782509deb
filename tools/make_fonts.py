#!/usr/bin/python3
"""Rasterises the eleven proportional fonts as KFNT blobs and writes them as C++ definitions.

usage: make_fonts.py OUTPUT INTER_DIRECTORY
"""

import struct
import sys
from dataclasses import dataclass
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

TEXT = "".join(map(chr, range(0x20, 0x7F))) + "«°±µ»ÂÇÎÖ×ÛÜâçîö÷ûüĞğİıŞş–—‘’“”•…€₺←↑→↓≤≥✓"
CLOCK = "0123456789:"

# Up to this size a glyph's advance is a whole number of pixels, so that a pair of letters is always spaced alike.
LARGEST_GRID_FITTED_SIZE = 20

# Advances are measured at this size, where rounding to pixels does not matter.
MEASURING_SIZE = 2048

# Light text on a dark ground looks thin when coverage is blended without regard to gamma; this makes up for some of it.
COVERAGE_GAMMA = 0.85


@dataclass(frozen=True)
class Glyph:
    character: str
    advance: float
    bearing_x: int
    bearing_y: int
    bitmap: Image.Image


@dataclass(frozen=True)
class Font:
    name: str
    face: str | None  # None: the logo
    size: int
    ascent: int
    descent: int
    characters: str


FONTS = [
    Font("UI13", "Inter-Regular", 13, 13, 3, TEXT),
    Font("UI15", "Inter-Regular", 15, 15, 4, TEXT),
    Font("UI17", "Inter-Regular", 17, 16, 4, TEXT),
    Font("UI20", "Inter-Regular", 20, 19, 5, TEXT),
    Font("UI15_BOLD", "Inter-SemiBold", 15, 15, 4, TEXT),
    Font("UI20_BOLD", "Inter-SemiBold", 20, 19, 5, TEXT),
    Font("HEAD_S", "Inter-SemiBold", 26, 25, 6, TEXT),
    Font("HEAD_L", "Inter-SemiBold", 34, 33, 8, TEXT),
    Font("CLOCK_S", "Inter-Light", 84, 81, 20, CLOCK),
    Font("CLOCK_L", "Inter-Light", 120, 116, 29, CLOCK),
    Font("SPLASH", None, 240, 233, 58, "K"),
]


def render(face, character, advance, shift):
    """One glyph, its outline moved right by a fraction of a pixel."""
    origin_x, baseline = face.size, 2 * face.size
    sheet = Image.new("L", (3 * face.size, 3 * face.size))
    ImageDraw.Draw(sheet).text((origin_x + shift, baseline), character, fill=255, font=face, anchor="ls")

    box = sheet.getbbox() or (origin_x, baseline, origin_x, baseline)
    return Glyph(character, advance, box[0] - origin_x, baseline - box[1], sheet.crop(box))


def sharpness(glyph):
    """Grows as the same ink gathers in fewer pixels."""
    return sum(coverage * coverage for coverage in glyph.bitmap.tobytes())


def grid_fitted(face, character, advance):
    """The glyph centred in a whole-pixel advance, then nudged to where its stems are crispest."""
    whole = round(advance)
    centred = (whole - advance) / 2
    glyph = max((render(face, character, whole, centred + nudge / 8) for nudge in (0, -1, 1, -2, 2)), key=sharpness)

    bitmap = glyph.bitmap.point(lambda coverage: round(255 * (coverage / 255) ** COVERAGE_GAMMA))
    return Glyph(character, whole, glyph.bearing_x, glyph.bearing_y, bitmap)


def rasterise(font, directory):
    path = str(directory / f"{font.face}.otf")
    face = ImageFont.truetype(path, font.size, layout_engine=ImageFont.Layout.BASIC)
    ruler = face.font_variant(size=MEASURING_SIZE)

    for character in sorted(font.characters):
        advance = ruler.getlength(character) * font.size / MEASURING_SIZE
        if font.size <= LARGEST_GRID_FITTED_SIZE:
            yield grid_fitted(face, character, advance)
        else:
            yield render(face, character, advance, 0)


def logo():
    """A 'K' of three round-ended strokes: the stem, and a chevron whose lower arm passes behind the upper one."""
    width, height, stroke, oversampling = 150, 176, 36, 8
    radius = stroke / 2
    sheet = Image.new("L", (width * oversampling, height * oversampling))

    def paint(start, end, shade_at_start, shade_at_end):
        """Drags a round brush along a line; later dabs cover earlier ones."""
        draw = ImageDraw.Draw(sheet)
        dabs = 800
        for dab in range(dabs + 1):
            x, y, shade = (
                first + (last - first) * dab / dabs
                for first, last in zip((*start, shade_at_start), (*end, shade_at_end))
            )
            box = [edge * oversampling for edge in (x - radius, y - radius, x + radius, y + radius)]
            draw.ellipse(box, fill=round(shade))

    top, bottom, right = radius, height - radius, width - radius
    joint = (stroke + 10 + radius, height / 2)
    paint((radius, top), (radius, bottom), 255, 255)
    paint((right, bottom), joint, 235, 70)
    paint(joint, (right, top), 255, 255)
    return Glyph("K", width, 0, height, sheet.resize((width, height), Image.Resampling.BOX))


def kfnt(font, glyphs):
    header = struct.pack("<4s5H", b"KFNT", font.size, font.ascent, font.descent, 0, len(glyphs))
    records = bitmaps = b""
    for glyph in glyphs:
        metrics = (round(glyph.advance * 64), glyph.bearing_x, glyph.bearing_y, *glyph.bitmap.size)
        records += struct.pack("<I3h2HI", ord(glyph.character), *metrics, len(bitmaps))
        bitmaps += glyph.bitmap.tobytes()
    return header + records + bitmaps


def definition(name, blob):
    rows = (",".join(map(str, blob[start : start + 32])) for start in range(0, len(blob), 32))
    body = ",\n".join(rows)
    return f"static constexpr uint8_t {name}_BLOB[] = {{\n{body}}};\nconstinit const Font {name}{{{name}_BLOB}};\n"


def main(output, directory):
    parts = ["// Generated by tools/make_fonts.py.\n"]
    for font in FONTS:
        glyphs = list(rasterise(font, directory)) if font.face else [logo()]
        parts.append(definition(font.name, kfnt(font, glyphs)))
    output.write_text("\n".join(parts))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*map(Path, sys.argv[1:]))
