"""The library's methods where a string, a list or a tuple is taken whole, judged by rustc: each program is built by
rustc and by forj, and the exit status and what is printed must agree."""

import pytest

from tests.script_tools import agrees_with_rustc, judged_by_rustc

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
    # Two walks compared element by element, each side pulled once a step until one differs or a side ends.
    "comparisons of walks": """
let words = vec!["apple", "bob", "kayak", ""];
println!("{:?}", words.iter().filter(|w| w.chars().eq(w.chars().rev())).collect::<Vec<_>>());
println!("{} {} {} {}", [1, 2].iter().lt([1, 3].iter()), [1, 2].iter().le([1, 2].iter()),
         [3, 1].iter().gt([2, 9].iter()), "abc".chars().ge("abd".chars()));
println!("{:?} {:?} {} {}", [1, 2].iter().cmp([1, 2, 0].iter()), (1..3).cmp(1..3), (1..4).ne(1..4), (0..3).eq(vec![0, 1, 2]));
println!("{:?} {:?}", [1.0, f64::NAN].iter().partial_cmp([1.0, 2.0].iter()), [1.0].iter().partial_cmp([0.5].iter()));
let mut pulled = 0;
let same = (0..5).inspect(|_| pulled += 1).eq([0, 1, 7, 3, 4].iter().copied());
println!("{} {}", same, pulled);
let (mut a, mut b) = (0, 0);
let order = (0..3).inspect(|_| a += 1).cmp((0..5).inspect(|_| b += 1));
println!("{:?} {} {}", order, a, b);
let v = vec![vec![1, 2], vec![3]];
println!("{} {}", v.iter().eq(v.clone().iter()), v.iter().map(|l| l.len()).gt([2, 0].iter().copied()));""",
    # A `VecDeque`'s `remove` gives an `Option`, `None` past its end, where a `Vec`'s gives the element or panics.
    "remove of a VecDeque and of a Vec": """
let mut d = std::collections::VecDeque::new();
d.push_back(1); d.push_back(2); d.push_front(0);
let first = d.remove(1);
println!("{:?} {:?} {:?} {:?}", first, d.remove(9), d.remove(0).map(|x| x + 10), d);
let mut texts: std::collections::VecDeque<String> = std::collections::VecDeque::new();
texts.push_back("a".to_string());
if let Some(text) = texts.remove(0) { println!("{} {}", text, texts.len()); }
let mut v = vec![5, 6, 7];
let x = v.remove(1);
println!("{} {:?}", x + 1, v);
v.remove(5);""",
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


# What a result is when nothing is in it depends on a type that an empty value does not show: `concat` and `join` of
# a list of lists make a list, of strings a string, by each way the type is known; a `collect`, `sum`, default or
# `{:?}` of an empty one is what its type makes.
EMPTY_RESULTS = {
    "concat and join of lists": """
fn flat(v: &[Vec<u8>]) -> Vec<u8> { v.concat() }
fn words(v: &[&str]) -> String { v.join(" ") }
fn pick(v: Vec<Vec<u8>>) -> Vec<u8> { v.concat() }
struct Shelf { rows: Vec<Vec<char>> }
fn main() {
    let a: Vec<Vec<i32>> = Vec::new();
    println!("{:?} {:?}", a.concat(), a.join(&0));
    let b: Vec<Vec<i32>> = vec![vec![1, 2], vec![3]];
    println!("{:?} {:?} {:?}", b.concat(), b.join(&0), b.join(&[7, 8][..]));
    let mut c = vec![];
    println!("{:?}", c.concat());
    c.push(vec![1u8]);
    let h: Vec<Vec<i64>> = (0..0).map(|i| vec![i]).collect();
    let k = (0..3).map(|i| vec![i; i]).collect::<Vec<_>>();
    println!("{:?} {:?} {:?} {:?}", h.concat(), h.join(&9), k.concat(), k.join(&[0, 0][..]));
    let g: Vec<Vec<String>> = vec![];
    let m: Vec<[i32; 2]> = vec![];
    let n = vec![[1, 2], [3, 4]];
    println!("{:?} {:?} {:?} {:?}", g.concat(), m.concat(), n.concat(), n.join(&0));
    println!("{:?} {:?} {:?}", flat(&[]), flat(&[vec![1], vec![2, 3]]), pick(vec![]));
    println!("{:?}", Shelf { rows: vec![] }.rows.concat());
}""",
    "concat and join of strings": """
fn words(v: &[&str]) -> String { v.join(" ") }
fn main() {
    let d: Vec<&str> = vec![];
    let e: Vec<String> = Vec::new();
    let f = vec!["a", "b"];
    println!("{:?} {:?} {:?} {:?} {:?} {:?}", d.concat(), d.join("-"), e.concat(), e.join(", "), f.concat(), f.join("+"));
    let mut later = Vec::new();
    println!("{:?} {:?} {:?}", later.concat(), later.join("/"), words(&[]));
    later.push("a");
}""",
    "collect, sum and default": """
#[derive(Debug)]
struct Stats { sum: f64, names: Vec<String> }
#[derive(Debug, Default)]
struct Record { list: Vec<i32>, name: String, map: BTreeMap<i32, i32>, set: HashSet<u8>, queue: VecDeque<char> }
fn total(v: &[f64]) -> f64 { v.iter().sum() }
fn shout(s: String) { println!("{:?}", s); }
use std::collections::*;
fn main() {
    let chars: Vec<char> = Vec::new();
    let s: String = chars.iter().collect();
    let inferred = chars.iter().collect();
    shout(inferred);
    let mut out = String::from("x");
    out = chars.iter().rev().collect();
    println!("{:?} {:?} {:?} {:?}", s, out, chars.iter().cloned().collect::<Vec<_>>(), "".chars().collect::<Vec<_>>());
    let q: VecDeque<i32> = Vec::new().into_iter().collect();
    let r: HashSet<i32> = Vec::new().into_iter().collect();
    println!("{:?} {:?} {:?}", q, r, Vec::<(i32, i32)>::new().into_iter().collect::<BTreeMap<_, _>>());
    let v: Vec<f64> = vec![];
    let sum: f64 = v.iter().sum();
    let product: f64 = v.iter().product();
    println!("{} {:?} {:?} {:?}", sum, product, total(&v), Stats { sum: v.iter().sum(), names: vec![] });
    let e: Vec<f32> = vec![];
    println!("{:?} {:?}", e.iter().sum::<f32>(), v.iter().map(|x| x * 2.0).sum::<f64>());
    let o: Option<Vec<i32>> = None;
    let os: Option<String> = None;
    println!("{:?} {:?} {:?}", Record::default(), o.unwrap_or_default(), os.unwrap_or_default());
    let d: VecDeque<i32> = Default::default();
    let h: HashSet<i32> = HashSet::new();
    let mut grown = VecDeque::new();
    println!("{:?} {:?} {:?}", d, h, grown);
    grown.push_back(1);
    println!("{:?} {:?} {:?}", v.iter().cloned().reduce(|a, b| a.max(b)), chars.iter().max(), chars.iter().min());
}""",
    "defaults of characters and bools": """
use std::collections::HashMap;
struct T { c: Option<char> }
fn main() {
    let c: Option<char> = None;
    let b: Option<bool> = None;
    let r: Result<char, String> = Err("x".into());
    println!("{:?} {:?} {:?} {:?}", c.unwrap_or_default(), b.unwrap_or_default(), r.unwrap_or_default(), T { c: None }.c.unwrap_or_default());
    let s = String::new();
    println!("{:?} {:?} {:?}", s.chars().next().unwrap_or_default(), "ab".chars().rev().nth(5).unwrap_or_default(),
             s.chars().last().unwrap_or_default() == 'a');
    let v: Vec<char> = vec![];
    let f: Vec<bool> = vec![];
    println!("{:?} {:?}", v.first().copied().unwrap_or_default(), f.get(3).copied().unwrap_or_default());
    let mut m: HashMap<i32, bool> = HashMap::new();
    let mut mc: HashMap<i32, char> = HashMap::new();
    println!("{:?} {:?}", m.entry(1).or_default(), mc.entry(1).or_default());
    let dc: char = Default::default();
    let db: bool = Default::default();
    println!("{:?} {:?}", dc, db);
}""",
}


@pytest.mark.parametrize("name", EMPTY_RESULTS)
def test_what_an_empty_result_is(name, tmp_path):
    agrees_with_rustc(EMPTY_RESULTS[name], tmp_path)
