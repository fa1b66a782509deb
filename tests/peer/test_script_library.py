"""The library's methods where a string, a list or a tuple is taken whole, judged by rustc: each program is built by
rustc and by forj, and the exit status and what is printed must agree."""

import pytest

from tests.script_tools import judged_by_rustc

JUDGED = {
    # `split_terminator` is `split` without an empty last piece, whatever the pattern.
    "split_terminator": """
for text in ["a,b,,c,", "a,b", ",", ",,", "", "ğ,ü,"] {
    println!("{:?} {:?}", text.split_terminator(',').collect::<Vec<_>>(), text.split(',').collect::<Vec<_>>());
}
println!("{:?}", "a.b;".split_terminator(|c: char| c == '.' || c == ';').collect::<Vec<_>>());
println!("{:?}", "x--y--".split_terminator("--").collect::<Vec<_>>());
println!("{:?}", "ab".split_terminator("").collect::<Vec<_>>());
println!("{:?}", "l1\\nl2\\n".split_terminator('\\n').rev().collect::<Vec<_>>());""",
    # A byte position at a character's boundary, the two ends included.
    "truncate and split_at at a boundary": """
let mut s = String::from("ağaç");
s.truncate(10);
println!("{:?}", s);
s.truncate(3);
println!("{:?}", s);
s.truncate(0);
println!("{:?} {}", s, s.is_empty());
println!("{:?} {:?} {:?}", "ağaç".split_at(0), "ağaç".split_at(3), "ağaç".split_at(6));
let owned = String::from("kök");
let (left, right) = owned.split_at(1);
println!("{} {} {}", left.len(), right, left.to_uppercase() + right);""",
    "truncate inside a character": 'let mut s = String::from("ağ");\ns.truncate(2);\nprintln!("{:?}", s);',
    "split_at inside a character": 'println!("{:?}", "ağ".split_at(2));',
    "split_at past the end": 'println!("{:?}", "ab".split_at(3));',
    # `max` and `min` of two strings, lists or tuples compare them whole, as `Ord` does; those of an iterator give
    # an element.
    "max and min of whole values": """
println!("{} {}", "ğa".max("az"), "ğa".min("az"));
println!("{} {}", String::from("mm").max("ma".to_string()), String::from("mm").min("ma".to_string()));
println!("{:?} {:?}", "".max("a"), "b".min("b"));
println!("{:?} {:?}", vec![3, 1].max(vec![2, 9, 9]), vec![3, 1].min(vec![3, 1, 0]));
println!("{:?} {:?}", [1, 2, 3].max([1, 3, 0]), (1, "b").max((1, "a")));
println!("{:?} {:?}", (2, 'x').min((1, 'z')), vec![(1, 2)].max(vec![]));
println!("{:?} {:?}", "hello".chars().max(), vec![4, 7, 1].iter().min());
println!("{:?}", vec!["b", "ç", "a"].into_iter().max());""",
    # `or_else` gives the closure what is there instead: the error of an `Err`, nothing for `None`.
    "or_else": """
let e: Result<i32, String> = Err("boom".into());
println!("{:?}", e.clone().or_else(|m| if m.len() > 2 { Ok::<i32, String>(m.len() as i32) } else { Err(m) }));
println!("{:?}", Err::<i32, i32>(1).or_else(|x| Err::<i32, String>(format!("<{}>", x))));
println!("{:?}", Ok::<i32, i32>(5).or_else(|x| Ok::<i32, i32>(x * 100)));
println!("{:?} {:?}", None.or_else(|| Some(3)), Some(1).or_else(|| Some(3)));""",
}

# A size or step of 0 is a panic, by every door: a list's `windows` and `chunks`, `step_by` of a list, a range and an
# iterator.
for door in ["v.windows(0).count()", "v.chunks(0).count()", "v.iter().step_by(0).count()", "(0..3).step_by(0).count()",
             "v.iter().map(|x| x + 1).step_by(0).count()", "\"abc\".chars().step_by(0).count()"]:
    JUDGED[f"zero: {door}"] = f"let v = vec![1, 2, 3];\nprintln!(\"{{:?}}\", v.windows(1).count());\nprintln!(\"{{:?}}\", {door});"


@pytest.mark.parametrize("name", JUDGED)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc("fn main() {\n" + JUDGED[name] + "\n}\n", tmp_path)
    assert ours == theirs
