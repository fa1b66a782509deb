"""Draws the logo of forj, an anvil under three sparks.

    python3 tools/make_forj_logo.py OUTPUT.png
"""

import sys

from PIL import Image, ImageDraw

SIDE = 256
SMOOTHING = 4  # drawn this much larger, then reduced
GRID = 100  # the shapes below lie in a square of this side

STEEL = "#1D3F66"
SHINE = "#3F6FA3"
FIRE = "#F58A1F"
GLOW = "#FBBF3C"


def curve(start, control, end, steps=24):
    """The points of a quadratic Bézier curve."""
    shares = [step / steps for step in range(steps + 1)]
    return [
        tuple((1 - share) ** 2 * a + 2 * share * (1 - share) * b + share**2 * c for a, b, c in zip(start, control, end))
        for share in shares
    ]


def spark(x, y, reach):
    tips = [(x, y - reach), (x + reach, y), (x, y + reach), (x - reach, y)]
    return [point for tip, following in zip(tips, tips[1:] + tips[:1]) for point in curve(tip, (x, y), following)]


ANVIL = [
    (30, 44),
    (96, 44),
    *curve((96, 55), (71, 57), (71, 69)),
    *curve((71, 69), (71, 80), (86, 83)),
    (86, 93),
    (28, 93),
    *curve((28, 83), (43, 80), (43, 71)),
    *curve((43, 71), (43, 65), (34, 64)),
    *curve((34, 64), (12, 62), (3, 48)),
    (30, 48),
]
SHAPES = [
    (ANVIL, STEEL),
    ([(30, 44), (96, 44), (96, 49), (30, 49)], SHINE),
    (spark(60, 22, 19), FIRE),
    (spark(35, 28, 10), GLOW),
    (spark(83, 15, 9), GLOW),
]


def main(output):
    scale = SIDE * SMOOTHING / GRID
    picture = Image.new("RGBA", (SIDE * SMOOTHING, SIDE * SMOOTHING))
    for outline, colour in SHAPES:
        ImageDraw.Draw(picture).polygon([(x * scale, y * scale) for x, y in outline], fill=colour)
    picture.reduce(SMOOTHING).save(output)


if __name__ == "__main__":
    main(sys.argv[1])
