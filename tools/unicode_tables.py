"""Writes the character classes and case maps of base/unicode.cpp from the Unicode Character Database."""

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
            first, _, last = span.partition("..")
            members.setdefault(name, set()).update(range(int(first, 16), int(last or first, 16) + 1))
    members["Numeric"] = {int(row[0], 16) for row in records("UnicodeData.txt") if row[2] in NUMERIC_CATEGORIES}
    return members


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


def main(output):
    members = classes()
    tables = [
        table("Range", name.upper(), (f"{first:#x}, {last:#x}" for first, last in ranges(members[name])))
        for name in ("White_Space", "Alphabetic", "Numeric", "Uppercase", "Lowercase", "Cased", "Case_Ignorable",
                     "Default_Ignorable_Code_Point", "Grapheme_Extend", "Regional_Indicator")
    ]
    for name, mapping in (("TO_LOWER", case_map(13, 1)), ("TO_UPPER", case_map(12, 3))):
        rows = (f"{code:#x}, {{{{{', '.join(map(hex, mapped))}}}}}" for code, mapped in mapping.items())
        tables.append(table("CaseRow", name, rows))
    Path(output).write_text("\n".join(tables))


if __name__ == "__main__":
    main(*sys.argv[1:])
