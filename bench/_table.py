"""The table of docs/performance.md, which `make bench` writes from what it measured, group by group: a group that
ran replaces its own rows and says when, on what machine and under what load; the others keep theirs. A row whose
median ratio now lies outside the spread of the run before is named, so that a second run says which rows moved."""

import os
import platform
import re
from dataclasses import dataclass
from datetime import datetime, timezone
from pathlib import Path

from bench import HEADER

DOCUMENT = Path(__file__).parents[1] / "docs" / "performance.md"
BEGIN = "<!-- Written by `make bench` from here on: edits below this line are lost at its next run. -->"
GROUP = re.compile(r"^### (\S+)\n", re.MULTILINE)


@dataclass
class Group:
    name: str
    started: datetime
    minutes: float
    loads: tuple[float, float]
    rows: list  # of cells

    def text(self, moved):
        lines = [f"### {self.name}", "",
                 f"{self.started:%Y-%m-%d %H:%M} UTC, {self.minutes:.0f} min, load {self.loads[0]:.1f} at the start "
                 f"and {self.loads[1]:.1f} at the end, on {machine()}.", ""]
        if moved:
            lines += ["Moved outside the spread of the run before:", *(f"- {line}" for line in moved), ""]
        lines += [HEADER, *(f"| {' | '.join(cells)} |" for cells in self.rows), ""]
        return "\n".join(lines)


def machine():
    model = next((line.split(":", 1)[1].strip() for line in Path("/proc/cpuinfo").read_text().splitlines()
                  if line.startswith("model name")), platform.processor() or "an unnamed processor")
    memory_kib = int(re.search(r"MemTotal:\s+(\d+)", Path("/proc/meminfo").read_text())[1])
    return f"{model}, {os.cpu_count()} processors, {memory_kib / 2**20:.0f} GiB"


def sections(text):
    """The groups' texts already in the document, by name."""
    generated = text.split(BEGIN, 1)[1] if BEGIN in text else ""
    starts = [(match.start(), match[1]) for match in GROUP.finditer(generated)]
    return {name: generated[start:end] for (start, name), (end, _) in zip(starts, [*starts[1:], (None, None)])}


def spreads(section):
    """The earlier run's range of ratios of each row, by figure and peer."""
    ranges = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip("| ").split(" | ")]
        if len(cells) != 7 or not cells[3] or not re.fullmatch(r"[\d.]+", cells[3]):
            continue
        low, high = map(float, cells[4].split("–")) if "–" in cells[4] else (float(cells[3]),) * 2
        ranges[cells[0], cells[2].partition("(")[2]] = (low, high)
    return ranges


def moved_rows(group, before):
    lines = []
    for cells in group.rows:
        key = (cells[0], cells[2].partition("(")[2])
        if key in before and cells[3]:
            low, high = before[key]
            if not low <= float(cells[3]) <= high:
                lines.append(f"{cells[0]}, against {key[1].rstrip(')')}: {low:.2f}–{high:.2f} then, {cells[3]} now")
    return lines


def write(group):
    """Puts a group that ran into the document, the groups in the order of their names; returns the rows that moved."""
    text = DOCUMENT.read_text()
    kept = sections(text)
    moved = moved_rows(group, spreads(kept.get(group.name, "")))
    kept[group.name] = group.text(moved)
    head = text.split(BEGIN, 1)[0].rstrip("\n")
    body = "\n".join(kept[name].rstrip("\n") + "\n" for name in sorted(kept))
    DOCUMENT.write_text(f"{head}\n\n{BEGIN}\n\n{body}")
    return moved


def now():
    return datetime.now(timezone.utc)
