"""The benchmark table: what a row says of its pairs, and how a second run names the rows that moved."""

from datetime import datetime, timezone

import pytest

from bench import Figure, paired
from bench import _table as table


@pytest.mark.parametrize("ratios, target, verdict", [
    ((0.8, 0.9, 1.0), {"at_most": 1}, "≤ 1: met"),
    ((0.8, 1.1, 1.2), {"at_most": 1}, "≤ 1: MISSED, in 1 of 3 pairs"),
    ((1.6, 1.4, 1.7), {"at_least": 1.5}, "≥ 1.5: met, in 2 of 3 pairs"),
    ((1.2, 1.3, 1.1), {"at_least": 1.5}, "≥ 1.5: MISSED"),
])
def test_a_row_gives_the_median_of_its_pairs_and_says_where_they_cross_the_target(ratios, target, verdict):
    figure = paired("row", "s", list(ratios), [1.0, 1.0, 1.0], "peer", 3.0, **target)
    assert figure.ratio == sorted(ratios)[1]
    assert figure.verdict() == verdict
    assert figure.cells()[4] == f"{min(ratios):.2f}–{max(ratios):.2f}"


def test_a_row_without_pairs_keeps_its_plain_ratio():
    assert Figure("budget row", 3, "s", 6, "budget", at_most=1).cells()[3:] == ["0.50", "", "", "≤ 1: met"]


def test_a_second_run_names_the_rows_that_moved_and_keeps_other_groups(tmp_path, monkeypatch):
    document = tmp_path / "performance.md"
    document.write_text("# Performance\n\nProse that stays.\n")
    monkeypatch.setattr(table, "DOCUMENT", document)

    def group(name, ratios):
        rows = [paired(row, "s", list(ratios[row]), [1.0] * 3, "Linux", 1.0, at_most=1).cells() for row in ratios]
        return table.Group(name, datetime(2026, 12, 29, tzinfo=timezone.utc), 2.0, (1.0, 2.0), rows)

    assert table.write(group("storage", {"create": (0.8, 0.9, 1.0), "remove": (0.5, 0.6, 0.7)})) == []
    assert table.write(group("boot", {"boot": (0.1, 0.1, 0.1)})) == []
    moved = table.write(group("storage", {"create": (0.85, 0.95, 0.99), "remove": (1.1, 1.2, 1.3)}))

    assert moved == ["remove, against Linux: 0.50–0.70 then, 1.20 now"]
    text = document.read_text()
    assert text.startswith("# Performance\n\nProse that stays.\n")
    assert text.count(table.BEGIN) == 1
    assert text.index("### boot") < text.index("### storage")
    assert "| remove | 1.2 s | 1 (Linux) | 1.20 | 1.10–1.30 | 1.0 | ≤ 1: MISSED |" in text
    assert "Moved outside the spread of the run before:\n- remove" in text
