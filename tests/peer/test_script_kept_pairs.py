"""The pairs that `enumerate` and `zip` hand out, judged by rustc: a walk makes the next pair in the cell of the last
one when the program has let that go, so every door by which a program keeps a pair (a list, a map, a variable, a
closure's capture, a `max` or `last`, the parts of a pattern) must still hold the pair as it was given. Each program is
built by rustc and by forj, and the exit status and what is printed must agree."""

import pytest

from tests.script_tools import in_main, judged_by_rustc

PRELUDE = "use std::collections::HashMap;\n"

KEPT = {
    "collected": "let v: Vec<(usize, &i64)> = a.iter().enumerate().collect();\n"
                 "let w: Vec<(&i64, &i64)> = a.iter().zip(b.iter()).collect();\nprintln!(\"{:?} {:?}\", v, w);",
    "every other one collected": "let v: Vec<(usize, i64)> = a.iter().cloned().enumerate().filter(|p| p.0 % 2 == 0)"
                                 ".collect();\nprintln!(\"{:?}\", v);",
    "in a for loop": "let mut kept = Vec::new();\nfor p in a.iter().zip(b.iter()) { if *p.0 > 2 { kept.push(p); } }\n"
                     "for (i, p) in a.iter().enumerate() { if i == 1 { kept.push((p, p)); } }\nprintln!(\"{:?}\", kept);",
    "the last one held in a variable": "let mut last = (0, 0);\nlet mut before = (0, 0);\n"
                                       "for p in a.iter().cloned().zip(b.iter().cloned()) { before = last; last = p; }\n"
                                       "println!(\"{:?} {:?}\", before, last);",
    "captured by a closure": "let mut seen = Vec::new();\n"
                             "a.iter().enumerate().for_each(|p| if p.0 != 2 { seen.push(p) });\n"
                             "println!(\"{:?}\", seen);",
    "as the keys of a map": "let m: HashMap<(usize, i64), i64> = a.iter().cloned().enumerate().map(|p| (p, p.1 * 2))"
                            ".collect();\nlet mut keys: Vec<_> = m.keys().collect();\nkeys.sort();\n"
                            "println!(\"{:?} {:?}\", keys, m.get(&(3, 4)));",
    "the greatest and the last": "let g = a.iter().cloned().zip(b.iter().cloned()).max_by_key(|p| p.0 * p.1);\n"
                                 "let l = a.iter().enumerate().last();\n"
                                 "let f = a.iter().zip(b.iter()).find(|(x, _)| **x == 4);\n"
                                 "println!(\"{:?} {:?} {:?}\", g, l, f);",
    "parts taken by a pattern": "let mut firsts = Vec::new();\nlet mut seconds = Vec::new();\n"
                                "for (x, y) in a.iter().zip(b.iter().rev()) { firsts.push(x); seconds.push(y); }\n"
                                "let (i, j): (Vec<usize>, Vec<&i64>) = a.iter().enumerate().unzip();\n"
                                "println!(\"{:?} {:?} {:?} {:?}\", firsts, seconds, i, j);",
    "zipped zips": "let z: Vec<((i64, i64), usize)> = a.iter().cloned().zip(b.iter().cloned())"
                   ".zip(0..n + 5).filter(|p| (p.0).0 != 3).collect();\nprintln!(\"{:?}\", z);",
}


@pytest.mark.parametrize("name", KEPT)
def test_what_rustc_makes_of_it(name, tmp_path):
    body = "let a: Vec<i64> = vec![5, 1, 3, 4, n as i64 + 8];\nlet b: Vec<i64> = vec![2, 7, 1, 8, 2, 8];\n" + KEPT[name]
    ours, theirs = judged_by_rustc(in_main(body, PRELUDE), tmp_path)
    assert ours == theirs and ours[0] == 0
