"""Text as the console should draw it, made from the font package that the console font is converted from."""

import gzip
import io
from functools import cache
from pathlib import Path

from PIL import Image, PcfFontFile

TERMINUS = Path("/usr/share/fonts/X11/misc/ter-u16n_iso-8859-9.pcf.gz")

CONSOLE_BACKGROUND, CONSOLE_TEXT = (0x0B, 0x0E, 0x14), (230, 230, 230)


@cache
def _font():
    return PcfFontFile.PcfFontFile(io.BytesIO(gzip.decompress(TERMINUS.read_bytes())))


def lettering(text, ink, paper, scale=1):
    """The picture of one line of text in 8x16 cells."""
    picture = Image.new("RGB", (8 * len(text), 16), paper)
    for column, code in enumerate(text.encode("iso-8859-9")):
        picture.paste(ink, (8 * column, 0), _font().glyph[code][-1])
    return picture.resize((picture.width * scale, picture.height * scale), Image.Resampling.NEAREST)


def shows(picture, part, x, y):
    return picture.crop((x, y, x + part.width, y + part.height)).tobytes() == part.tobytes()


def find(picture, part):
    """Where the part appears in the picture, or None."""
    middle = part.height // 2
    needle = part.crop((0, middle, part.width, middle + 1)).tobytes()
    for y in range(picture.height - part.height + 1):
        row = picture.crop((0, y + middle, picture.width, y + middle + 1)).tobytes()
        start = row.find(needle)
        while start != -1:
            if start % 3 == 0 and shows(picture, part, start // 3, y):
                return start // 3, y
            start = row.find(needle, start + 1)
    return None
