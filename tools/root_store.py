"""Turns certificates into the entries of a C++ table: root_store.py OUTPUT ROOTS.pem

Each certificate must stand below its SHA-256, so that a reader can compare it with what its authority publishes.
"""

import base64
import hashlib
import re
import sys
from pathlib import Path

ENTRY = re.compile(r"(?:SHA-256: (\w+)\n)?-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", re.DOTALL)


def certificates(path):
    """The DER form of each."""
    for number, (stated_sum, text) in enumerate(ENTRY.findall(Path(path).read_text()), 1):
        der = base64.b64decode(text)
        if hashlib.sha256(der).hexdigest() != stated_sum:
            sys.exit(f"{path}: certificate {number} does not have the SHA-256 stated above it")
        yield der


def table_entry(der):
    escaped = "".join(f"\\x{byte:02x}" for byte in der)
    return f'std::string_view{{"{escaped}", {len(der)}}},\n'


if __name__ == "__main__":
    Path(sys.argv[1]).write_text("".join(map(table_entry, certificates(sys.argv[2]))))
