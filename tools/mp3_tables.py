"""Works out the MP3 decoder's tables: mp3_tables.py OUTPUT huffman_codes.txt"""

import sys
import textwrap
from math import cos, pi, sin, sqrt, tan
from pathlib import Path

FIRST_LOOKUP_BITS = 8
LONGEST_FURTHER_LOOKUP = 7
ALIAS_COEFFICIENTS = [-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037]


def read_codes(path):
    """For each table's number, the pair (x, y) of each code word."""
    tables = {}
    for section in Path(path).read_text().split("\ntable ")[1:]:
        number, *rows = section.splitlines()
        tables[int(number)] = {word: (x, y) for x, row in enumerate(rows) for y, word in enumerate(row.split())}
    return tables


def add_lookup(entries, codes, bits):
    """Appends a table indexed by the next `bits` bits, and its sub-tables. huffman.cpp describes the entries."""
    start = len(entries)
    entries += [0] * 2**bits
    for index in range(2**bits):
        seen = f"{index:0{bits}b}"
        if word := next((word for word in codes if seen.startswith(word)), None):
            x, y = codes[word]
            entries[start + index] = len(word) << 8 | y << 4 | x
        else:
            rests = {word[bits:]: pair for word, pair in codes.items() if word.startswith(seen)}
            further = min(max(map(len, rests)), LONGEST_FURTHER_LOOKUP)
            entries[start + index] = -len(entries) << 3 | further
            add_lookup(entries, rests, further)
    return entries


def huffman_tables(codes):
    """All lookup tables in a row, and where each of the 32 starts. Those without a code read nothing and give zeros."""
    entries, starts = [0] * 2**FIRST_LOOKUP_BITS, {}
    for number, words in codes.items():
        starts[number] = len(entries)
        entries += add_lookup([], words, FIRST_LOOKUP_BITS)
    return entries, [starts.get(number if number < 16 else number // 8 * 8, 0) for number in range(32)]


def formula_tables():
    rising = [sin(pi / 36 * (i + 0.5)) for i in range(18)]
    short = [sin(pi / 12 * (i + 0.5)) for i in range(12)]
    rising_after_short = [0] * 6 + short[:6] + [1] * 6
    ratios = [tan(position * pi / 12) for position in range(6)]
    dct_sizes = [2, 4, 8, 16, 32]
    return {
        "POWERS": [-(value ** (4 / 3)) for value in range(16)] + [value ** (4 / 3) for value in range(129)],
        "QUARTER_POWERS": [2 ** (-quarters / 4) for quarters in range(4)],
        "INTENSITY_SHARES": [ratio / (1 + ratio) for ratio in ratios] + [1],
        "ALIAS_STRAIGHT": [1 / sqrt(1 + c * c) for c in ALIAS_COEFFICIENTS],
        "ALIAS_CROSS": [c / sqrt(1 + c * c) for c in ALIAS_COEFFICIENTS],
        "NORMAL_WINDOW": rising,
        "STOP_WINDOW": rising_after_short,
        "SHORT_WINDOW": short[:6],
        "SHORT_COSINES": [cos(pi / 24 * (2 * n + 7) * (2 * k + 1)) for n in (0, 1, 2, 6, 7, 8) for k in range(6)],
        "DCT_FACTORS": [0] + [0.5 / cos((i + 0.5) * pi / size) for size in dct_sizes for i in range(size // 2)],
    }


def array(kind, name, items):
    body = textwrap.fill(", ".join(map(str, items)), 120, initial_indent="    ", subsequent_indent="    ")
    return f"inline constexpr std::array<{kind}, {len(items)}> {name}{{\n{body}}};\n"


def main(output, codes_path):
    entries, starts = huffman_tables(read_codes(codes_path))
    parts = [
        f"constexpr unsigned FIRST_LOOKUP_BITS = {FIRST_LOOKUP_BITS};\n",
        array("int16_t", "PAIR_LOOKUP", entries),
        array("uint16_t", "PAIR_LOOKUP_STARTS", starts),
        *(array("float", name, [f"{value:.9e}f" for value in values]) for name, values in formula_tables().items()),
    ]
    Path(output).write_text("\n".join(parts))


if __name__ == "__main__":
    main(*sys.argv[1:])
