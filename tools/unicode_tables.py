"""Writes the tables of base/ from the Unicode Character Database: the character classes and case maps of
unicode.cpp, the canonical decompositions, compositions and combining classes of normalization.cpp, or the grapheme
cluster break classes of graphemes.cpp."""

import sys
from pathlib import Path

DATABASE = Path("/usr/share/unicode")
NUMERIC_CATEGORIES = {"Nd", "Nl", "No"}


def records(name):
    for line in (DATABASE / name).read_text(encoding="utf-8").splitlines():
        if data := line.partition("#")[0].strip():
            yield [field.strip() for field in data.split(";")]


def codes(field):
    return [int(code, 16) for code in field.split()]


def classes():
    members = {}
    for file in ("PropList.txt", "DerivedCoreProperties.txt"):
        for span, name, *_ in records(file):
            members.setdefault(name, set()).update(span_codes(span))
    members["Numeric"] = {int(row[0], 16) for row in records("UnicodeData.txt") if row[2] in NUMERIC_CATEGORIES}
    members["Unprintable"] = unprintable()
    return members


# What a program's Debug text writes as an escape: controls, format characters, surrogates, private use, separators
# other than the space, and code points that are not assigned.
UNPRINTABLE_CATEGORIES = {"Cc", "Cf", "Cs", "Co", "Zl", "Zp", "Zs"}


def unprintable():
    assigned, hidden = set(), set()
    rows = list(records("UnicodeData.txt"))
    for row, following in zip(rows, rows[1:] + [None]):
        code = int(row[0], 16)
        if row[1].endswith(", First>"):
            span = range(code, int(following[0], 16) + 1)
        elif row[1].endswith(", Last>"):
            continue
        else:
            span = range(code, code + 1)
        assigned.update(span)
        if row[2] in UNPRINTABLE_CATEGORIES and code != 0x20:
            hidden.update(span)
    return hidden | (set(range(0x110000)) - assigned)


def case_map(simple_column, special_column):
    mapping = {int(row[0], 16): codes(row[simple_column]) for row in records("UnicodeData.txt") if row[simple_column]}
    for row in records("SpecialCasing.txt"):
        depends_on_context = row[4]
        if not depends_on_context:
            mapping[int(row[0], 16)] = codes(row[special_column])
    return {code: mapped for code, mapped in sorted(mapping.items()) if mapped != [code]}


def ranges(members):
    firsts = sorted(code for code in members if code - 1 not in members)
    lasts = sorted(code for code in members if code + 1 not in members)
    return zip(firsts, lasts)


def table(row_type, name, rows):
    return f"constexpr {row_type} {name}[] = {{\n" + "".join(f"    {{{row}}},\n" for row in rows) + "};\n"


def normalization():
    rows = list(records("UnicodeData.txt"))
    excluded = {code for span, name, *_ in records("DerivedNormalizationProps.txt") if name == "Full_Composition_Exclusion"
                for code in span_codes(span)}
    classes_of = {}
    for row in rows:
        first = int(row[0], 16)
        if row[1].endswith(", Last>"):
            continue
        if int(row[3]):
            classes_of[first] = int(row[3])
    decompositions, compositions = [], []
    for row in rows:
        if not row[5] or row[5].startswith("<"):
            continue
        code, parts = int(row[0], 16), codes(row[5])
        decompositions.append((code, parts))
        if len(parts) == 2 and code not in excluded:
            compositions.append((parts[0], parts[1], code))
    return [
        table("ClassRun", "COMBINING_CLASSES",
              (f"{first:#x}, {last:#x}, {value}" for first, last, value in runs_of(classes_of))),
        table("Decomposition", "DECOMPOSITIONS",
              (f"{code:#x}, {parts[0]:#x}, {parts[1] if len(parts) > 1 else 0:#x}" for code, parts in decompositions)),
        table("Composition", "COMPOSITIONS",
              (f"{first:#x}, {second:#x}, {code:#x}" for first, second, code in sorted(compositions))),
    ]


def span_codes(span):
    first, _, last = span.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def runs_of(classes_of):
    """The runs of consecutive code points of one class, as [first, last, class]."""
    runs = []
    for code in sorted(classes_of):
        if runs and runs[-1][1] == code - 1 and runs[-1][2] == classes_of[code]:
            runs[-1][1] = code
        else:
            runs.append([code, code, classes_of[code]])
    return runs


def graphemes():
    classes_of = {}
    for span, name, *_ in records("auxiliary/GraphemeBreakProperty.txt"):
        for code in span_codes(span):
            classes_of[code] = name.replace("_", "")
    for span, name, *_ in records("emoji/emoji-data.txt"):
        if name == "Extended_Pictographic":
            for code in span_codes(span):
                classes_of.setdefault(code, "Pictographic")
    return [table("BreakRun", "BREAK_CLASSES",
                  (f"{first:#x}, {last:#x}, Break::{name}" for first, last, name in runs_of(classes_of)))]


def main(output, part="classes"):
    if part != "classes":
        Path(output).write_text("\n".join(normalization() if part == "normalization" else graphemes()))
        return
    members = classes()
    tables = [
        table("Range", name.upper(), (f"{first:#x}, {last:#x}" for first, last in ranges(members[name])))
        for name in ("White_Space", "Alphabetic", "Numeric", "Uppercase", "Lowercase", "Cased", "Case_Ignorable",
                     "Default_Ignorable_Code_Point", "Grapheme_Extend", "Unprintable")
    ]
    for name, mapping in (("TO_LOWER", case_map(13, 1)), ("TO_UPPER", case_map(12, 3))):
        rows = (f"{code:#x}, {{{{{', '.join(map(hex, mapped))}}}}}" for code, mapped in mapping.items())
        tables.append(table("CaseRow", name, rows))
    Path(output).write_text("\n".join(tables))


if __name__ == "__main__":
    main(*sys.argv[1:])
