"""Canonical composition and grapheme clusters against Unicode's own conformance files."""

import bz2
import subprocess
from pathlib import Path

from tests.harness import BUILD

DATABASE = Path("/usr/share/unicode")


def probe(mode, lines, tmp_path):
    source = tmp_path / "codes"
    source.write_text("".join(line + "\n" for line in lines))
    return subprocess.check_output([BUILD / "host/probe", "unicode", mode, source], text=True).splitlines()


def records(text):
    for line in text.splitlines():
        if (data := line.partition("#")[0].strip()) and not data.startswith("@"):
            yield data


def test_composition_is_what_unicode_says(tmp_path):
    """Each line holds a source, its NFC, NFD, NFKC and NFKD: the NFC of the first three is the second, and that of
    the last two the fourth."""
    cases = [[column.strip() for column in data.split(";")[:5]]
             for data in records(bz2.decompress((DATABASE / "NormalizationTest.txt.bz2").read_bytes()).decode())]
    sources = [column for case in cases for column in case]
    composed = probe("nfc", sources, tmp_path)
    wrong = [(case, composed[5 * index : 5 * index + 5]) for index, case in enumerate(cases)
             if composed[5 * index : 5 * index + 5] != [case[1]] * 3 + [case[3]] * 2]
    assert len(cases) > 18000 and wrong == []


def test_clusters_are_what_unicode_says(tmp_path):
    """Each line marks the boundaries with "÷" and the places without one with "×". UTF-8 holds no surrogates, so the
    lines with one are left out."""
    cases = [data.split() for data in records((DATABASE / "auxiliary/GraphemeBreakTest.txt").read_text())]
    cases = [case for case in cases if not any(0xD800 <= int(code, 16) <= 0xDFFF for code in case[1::2])]
    lines, expected = [], []
    for case in cases:
        lines.append(" ".join(case[1::2]))
        counts, run = [], 0
        for mark in case[0:-1:2]:
            if mark == "÷" and run:
                counts.append(run)
                run = 0
            run += 1
        expected.append(" ".join(map(str, counts + [run])))
    assert len(cases) > 500 and probe("clusters", lines, tmp_path) == expected
