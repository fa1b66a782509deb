import tempfile
from pathlib import Path

from tests.script_tools import SAMPLES, compiled


def seeds(folder):
    with tempfile.TemporaryDirectory() as scratch:
        for source in SAMPLES:
            (folder / f"{source.stem}.kovra").write_bytes(compiled(source.read_text(), Path(scratch)).read_bytes())
