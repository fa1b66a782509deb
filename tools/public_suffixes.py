"""Turns the ICANN part of the public suffix list into a sorted C++ table: public_suffixes.py OUTPUT LIST.dat

A rule is a suffix under which anyone may register a name ("com", "co.uk"), a wildcard rule ("*.ck": every label
below "ck") or an exception to one ("!www.ck"). Labels that are not ASCII are written in their xn-- form, as they
appear in certificates. The private part of the list names companies' own domains, which may well hold certificates
for all their names, so it is left out.
"""

import sys
from pathlib import Path

BEGIN = "// ===BEGIN ICANN DOMAINS==="
END = "// ===END ICANN DOMAINS==="


def ascii_label(label):
    return label if label.isascii() else "xn--" + label.encode("punycode").decode()


def rules(text):
    inside = False
    for line in text.splitlines():
        line = line.strip()
        if line == BEGIN:
            inside = True
        elif line == END:
            return
        elif inside and line and not line.startswith("//"):
            rule = line.split()[0].lower()
            mark = "!" if rule.startswith("!") else ""
            yield mark + ".".join(ascii_label(label) for label in rule.removeprefix("!").split("."))


if __name__ == "__main__":
    found = sorted(set(rules(Path(sys.argv[2]).read_text(encoding="utf-8"))))
    if len(found) < 1000:
        sys.exit(f"{sys.argv[2]}: only {len(found)} ICANN rules")
    Path(sys.argv[1]).write_text("".join(f'"{rule}",\n' for rule in found))
