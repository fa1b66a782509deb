"""The library's methods that first programs reach for, judged by rustc: each program is built by rustc and by forj,
and the exit status and what is printed must agree; and the methods that only a `String` has, which a `&str` lacks,
refused on a `&str` as rustc refuses them, beside the nearest calls that rustc builds."""

import subprocess

import pytest

from tests.script_tools import (EDITION, FORJ, RUNNER, RUSTC, agrees_with_rustc, compiled, in_main, judged_by_rustc,
                                marked_line, refused_by_both)

PRELUDE = """
fn named() -> String { String::from("ab") }
"""

# A method that only a `String` has, called on what inference knows to be a `&str`, by each door that makes one: a
# literal, a declared `&str`, a parameter, `as_str`, what `trim`, `lines` and `split` give, an element of a list of literals.
# Each marks with `// here` the line that rustc refuses.
ON_STR = {
    "a literal in a local": ('let mut t = "abc";\nt.push_str("d"); // here\nprintln!("{}", t);', "push_str"),
    "a declared &str": ('let t: &str = "abc";\nt.truncate(1); // here', "truncate"),
    "a parameter": ('fn f(t: &str) -> String {\n    let mut t2 = t;\n    t2.push(\'a\'); // here\n    t2.to_string()\n}\n'
                    '// main\nprintln!("{}", f("x"));', "push"),
    "a String's as_str": ('let s = named();\nlet t = s.as_str();\nprintln!("{}", t.capacity()); // here', "capacity"),
    "what trim gives": ('let mut w = " a ".trim();\nlet c = w.pop(); // here\nprintln!("{:?}", c);', "pop"),
    "what lines binds": ('let s = named();\nfor l in s.lines() {\n    l.push_str("b"); // here\n}', "push_str"),
    "a piece of split": ('let mut p = "a b".split(\' \').next().unwrap();\np.clear(); // here', "clear"),
    "an element of a list of literals": ('let v = vec!["ab", "cd"];\nfor w in v.iter() {\n'
                                         '    println!("{}", w.capacity()); // here\n}', "capacity"),
    "a literal's retain": ('let mut t = "abc";\nt.retain(|c| c != \'b\'); // here', "retain"),
    "a literal's remove": ('let mut t = "abc";\nt.remove(0); // here', "remove"),
    "a literal's drain": ('let mut t = "abc";\nlet d: String = t.drain(..1).collect(); // here', "drain"),
    "a literal's split_off": ('let mut t = "abc";\nlet u = t.split_off(1); // here', "split_off"),
    "a literal's extend": ('let mut t = "abc";\nt.extend([\'x\']); // here', "extend"),
}


@pytest.mark.parametrize("name", ON_STR)
def test_a_method_only_a_string_has_is_refused_on_a_str(name, tmp_path):
    body, method = ON_STR[name]
    source = in_main(body, PRELUDE)
    ours = refused_by_both(source, tmp_path, ("E0599",))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: &str üzerinde '{method}' yöntemi yok" in ours.stderr, ours.stderr


# The nearest that rustc builds: a `String` however it is made from a `&str` (each of `to_owned`, `to_string`,
# `String::from`, `format!`, `into`, `repeat`, a `collect`, `to_uppercase`, `replace`, `concat`, `join`), reached by
# `&mut String` and `&String` and through a field, an element, an `Option` and a map, keeps every method of a `String`.
AGREED = {
    "a String made from a &str": """
let t: &str = "abc";
let mut o = t.to_owned(); o.push('x');
let mut p = t.to_string(); p.pop();
let mut q = String::from(t); q.clear();
let mut f = format!("{}", t); f.insert(0, '-');
let mut r: String = t.into(); r.remove(0);
let mut u = t.repeat(2); u.truncate(4);
let mut c: String = t.chars().rev().collect(); c.retain(|x| x != 'b');
let mut up = t.to_uppercase(); up.insert_str(1, "__");
let mut rp = t.replace("a", "z"); rp.extend(['!']);
let texts = ["a", "b"];
let mut joined = texts.join("-"); joined.push('.');
let mut cat = texts.concat(); cat.push_str("!");
println!("{} {} {:?} {} {} {} {} {} {} {} {}", o, p, q, f, r, u, c, up, rp, joined, cat);""",
    "a String behind a reference": """
fn grow(s: &mut String) { s.push_str("!"); s.truncate(3); }
fn size(s: &String) -> usize { s.len() }
// main
let mut s = String::from("ab");
grow(&mut s);
let r: &mut String = &mut s;
r.insert(0, '>');
let t = s.as_str();
println!("{} {} {}", t, t.len(), size(&s));""",
    "a String in a field, a list, an Option and a map": """
struct W { s: String }
// main
let mut w = W { s: "a".into() };
w.s.push_str("b");
let mut o: Option<String> = Some("q".to_string());
if let Some(x) = o.as_mut() { x.push('!'); }
let mut m = std::collections::HashMap::new();
m.insert(1, String::new());
m.get_mut(&1).unwrap().push('z');
m.entry(2).or_insert_with(String::new).push_str("y");
let mut words: Vec<String> = "a b".split(' ').map(String::from).collect();
words[1].push('#');
for e in words.iter_mut() { e.insert(0, '<'); }
println!("{} {:?} {:?} {:?}", w.s, o, m.get(&1), words);""",
    "a &str that is only read": """
let mut s = "abc";
s = &s[1..];
println!("{} {:?} {:?} {}", s, s.get(1..), s.get(5..), s.to_uppercase());""",
}


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_calls_that_rustc_builds_agree(name, tmp_path):
    agrees_with_rustc(in_main(AGREED[name], PRELUDE), tmp_path)


# A text is sliced by a range only: `get` with a position, which rustc refuses where it sees the types, is a panic
# that names the method where inference does not follow the text.
def test_a_text_got_at_a_position_is_a_panic(tmp_path):
    source = in_main('let c = std::cell::RefCell::new(String::from("abc"));\nprintln!("{:?}", c.borrow().get(1));')
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "" and "'get'" in ran.stderr, ran.stderr


# Each method with its edge cases: empty, past the end, overflow, and the integer type of what it gives, which an
# operator after it shows (a `u32` below zero, an `i32` past its end panics as in Rust).
JUDGED = {
    "map_or and map_or_else": """
let a = Some(3);
let b: Option<i32> = None;
println!("{} {}", a.map_or(0, |x| x * 2), b.map_or(-1, |x| x * 2));
let r: Result<u8, String> = Ok(200);
let e: Result<u8, String> = Err("boom".into());
println!("{} {}", r.clone().map_or(0, |x| x / 2), e.clone().map_or(7, |x| x));
println!("{} {}", a.map_or_else(|| 0, |x| x + 1), b.map_or_else(|| 42, |x| x + 1));
println!("{} {}", r.clone().map_or_else(|e| e.len() as u8, |x| x), e.map_or_else(|e| e.len() as u8, |x| x));
let words = vec!["ab", "cde"];
println!("{}", words.first().map_or(0, |w| w.len()) - 1);
println!("{}", r.map_or(0, |x| x + 100));""",
    "unwrap_err and expect_err": """
let e: Result<i32, String> = Err("kötü".to_string());
println!("{} {}", e.clone().unwrap_err(), e.expect_err("bir hata beklenirdi").len());
let p = "x1".parse::<u8>().unwrap_err();
println!("{}", p);
let ok: Result<i32, i32> = Ok(3);
println!("{}", ok.unwrap_err());""",
    "expect_err of an Ok": """
let ok: Result<u8, u8> = Ok(3);
println!("önce");
println!("{}", ok.expect_err("hata yok"));""",
    "abs_diff in the unsigned type": """
let a: i32 = -5;
let b: u8 = 3;
let c: i8 = i8::MIN;
println!("{} {} {}", a.abs_diff(10), b.abs_diff(250), c.abs_diff(i8::MAX));
println!("{} {}", i64::MIN.abs_diff(i64::MAX), u128::MAX.abs_diff(0));
println!("{} {}", 7usize.abs_diff(9), (-3isize).abs_diff(3));
let d = a.abs_diff(-5);
println!("{}", d - 1);""",
    "isqrt and the integer logarithms": """
let x: u32 = 17;
println!("{} {} {} {}", x.isqrt(), 99i64.isqrt(), 0u8.isqrt(), u64::MAX.isqrt());
println!("{} {}", u128::MAX.isqrt(), (i32::MAX).isqrt());
let y: u32 = 1000;
println!("{} {} {} {}", y.ilog2(), y.ilog10(), y.ilog(3), 1u8.ilog10());
println!("{} {}", u64::MAX.ilog2(), i128::MAX.ilog10());
let small = 9u64.ilog10();
println!("{}", small - 1);""",
    "isqrt of a negative": 'let x: i32 = -4;\nprintln!("{}", x.isqrt());',
    "ilog2 of zero": 'let x: u32 = 0;\nprintln!("{}", x.ilog2());',
    "ilog of a base below 2": 'let x: u32 = 8;\nprintln!("{}", x.ilog(1));',
    "rotations of integers": """
let x: u8 = 0b1000_0001;
println!("{} {} {} {}", x.rotate_left(1), x.rotate_right(1), x.rotate_left(8), x.rotate_left(9));
let y: i32 = -1;
println!("{} {}", y.rotate_left(3), i32::MIN.rotate_left(1));
println!("{} {}", 1u64.rotate_right(1), 1u128.rotate_right(1));
println!("{} {}", (-2i16).rotate_right(1), 0x1234u16.rotate_left(4));""",
    "rotations of lists": """
let mut v = vec![1, 2, 3, 4];
v.rotate_left(1);
println!("{:?}", v);
v.rotate_right(2);
println!("{:?}", v);
v.rotate_left(4);
v.rotate_right(0);
let mut e: Vec<i32> = Vec::new();
e.rotate_left(0);
let mut a = ['a', 'b', 'c'];
a.rotate_right(1);
println!("{:?} {:?} {:?}", v, e, a);
v.rotate_left(5);""",
    "drain of a list": """
let mut v = vec![1, 2, 3, 4, 5];
let d: Vec<i32> = v.drain(1..3).collect();
println!("{:?} {:?}", d, v);
let all: Vec<i32> = v.drain(..).collect();
println!("{:?} {:?}", all, v);
let mut w = vec![String::from("a"), String::from("b"), String::from("c")];
for s in w.drain(1..) { println!("{}", s); }
let mut x = vec![1, 2, 3];
x.drain(..=1);
println!("{:?} {}", w, x.len());
let mut y = vec![1, 2, 3];
let n = y.drain(0..2).count();
println!("{} {:?}", n, y);
y.drain(0..5);""",
    "drain with a start past its end": "let mut v = vec![1, 2, 3];\nv.drain(2..1);",
    "drain of a String": """
let mut s = String::from("merhaba dünya");
let d: String = s.drain(..8).collect();
println!("{:?} {:?}", d, s);
let mut t = String::from("ağaç");
let u: Vec<char> = t.drain(1..3).collect();
println!("{:?} {:?}", u, t);
t.drain(..);
println!("{:?}", t);
let mut q = String::from("ağ");
q.drain(..2);""",
    "split_off of a list and a String": """
let mut v = vec![1, 2, 3];
let t = v.split_off(1);
println!("{:?} {:?}", v, t);
let u = v.split_off(1);
let w = v.split_off(0);
println!("{:?} {:?} {:?}", v, u, w);
let mut s = String::from("ağaç");
let rest = s.split_off(3);
println!("{} {}", s, rest);
let end = s.split_off(3);
println!("{:?} {:?}", s, end);
let mut z = vec![1];
z.split_off(2);""",
    "split_off of a String inside a character": 'let mut s = String::from("ağ");\nlet t = s.split_off(2);',
    "binary_search_by_key": """
let v = vec![(1, "a"), (3, "b"), (5, "c"), (5, "d")];
println!("{:?} {:?} {:?}", v.binary_search_by_key(&3, |&(k, _)| k), v.binary_search_by_key(&4, |&(k, _)| k),
         v.binary_search_by_key(&9, |&(k, _)| k));
println!("{:?} {:?}", v.binary_search_by_key(&0, |&(k, _)| k), v.binary_search_by_key(&5, |&(k, _)| k).is_ok());
let e: Vec<(i32, char)> = vec![];
println!("{:?}", e.binary_search_by_key(&1, |p| p.0));
let words = ["a", "bb", "ccc"];
let at = words.binary_search_by_key(&2, |w| w.len()).unwrap();
println!("{}", at - 1);""",
    "rsplit and rsplitn": """
println!("{:?} {:?}", "a,b,c".rsplit(',').collect::<Vec<_>>(), "a,b,c".rsplitn(2, ',').collect::<Vec<_>>());
println!("{:?} {:?}", "aaa".rsplit("aa").collect::<Vec<_>>(), "aaa".split("aa").collect::<Vec<_>>());
println!("{:?} {:?}", "ab".rsplit("").collect::<Vec<_>>(), "".rsplit(',').collect::<Vec<_>>());
println!("{:?} {:?}", "x--y--".rsplit("--").collect::<Vec<_>>(), "a1b2c".rsplit(|c: char| c.is_ascii_digit()).collect::<Vec<_>>());
println!("{:?} {:?}", "a.b.c".rsplitn(1, '.').collect::<Vec<_>>(), "a.b.c".rsplitn(0, '.').collect::<Vec<_>>());
println!("{:?} {:?}", "ağ,ç".rsplitn(5, ',').collect::<Vec<_>>(), "a b".rsplit(' ').rev().collect::<Vec<_>>());
let path = "/usr/local/bin";
println!("{:?}", path.rsplit_once('/'));
println!("{}", path.rsplit('/').next().unwrap());""",
    "flatten, lazily": """
let v = vec![vec![1, 2], vec![], vec![3]];
let f: Vec<i32> = v.clone().into_iter().flatten().collect();
println!("{:?} {:?}", f, v.iter().flatten().rev().collect::<Vec<_>>());
let o = vec![Some(1), None, Some(3)];
println!("{:?} {}", o.iter().flatten().collect::<Vec<_>>(), o.clone().into_iter().flatten().sum::<i32>());
println!("{:?} {:?} {:?}", Some(Some(4)).flatten(), Some(None::<i32>).flatten(), None::<Option<i32>>.flatten());
let mut pulled = 0;
let first: Vec<i32> = v.iter().inspect(|_| pulled += 1).flatten().copied().take(2).collect();
println!("{:?} {}", first, pulled);
let words = vec!["ab", "c"];
println!("{:?}", words.iter().map(|w| w.chars()).flatten().collect::<String>());
let e: Vec<Vec<u8>> = vec![];
println!("{}", e.into_iter().flatten().count());""",
    "scan, lazily": """
let v: Vec<i32> = (1..5).scan(0, |acc, x| { *acc += x; Some(*acc) }).collect();
println!("{:?}", v);
let mut calls = 0;
let w: Vec<u8> = [200u8, 50, 10].iter().scan(0u8, |s, &x| { calls += 1; *s = s.checked_add(x)?; Some(*s) }).collect();
println!("{:?} {}", w, calls);
let stopped: Vec<i32> = (1..).scan(1, |p, x| { *p *= x; if *p > 30 { None } else { Some(*p) } }).collect();
println!("{:?}", stopped);
let total = (1..=3).scan(10u64, |s, x| { *s += x; Some(*s) }).last().unwrap();
println!("{}", total - 17);""",
    "partition": """
let (e, o): (Vec<i32>, Vec<i32>) = (1..7).partition(|x| x % 2 == 0);
println!("{:?} {:?}", e, o);
let words = vec!["kedi", "at", "köpek", ""];
let (long, short): (Vec<&str>, Vec<&str>) = words.iter().partition(|w| w.len() > 2);
println!("{:?} {:?}", long, short);
let (none, all): (Vec<u8>, Vec<u8>) = Vec::<u8>::new().into_iter().partition(|_| true);
println!("{:?} {:?}", none, all);
let mut seen = Vec::new();
let (a, b): (Vec<_>, Vec<_>) = [3, 1, 2].into_iter().partition(|&x| { seen.push(x); x > 1 });
println!("{:?} {:?} {:?} {}", a, b, seen, a.len() - 1);""",
    "iter::once, repeat, successors and from_fn": """
let v: Vec<i32> = std::iter::once(5).chain(vec![1, 2]).chain(std::iter::once(9)).collect();
println!("{:?} {:?}", v, std::iter::once('x').rev().collect::<String>());
let r: Vec<String> = std::iter::repeat(String::from("ab")).take(3).collect();
println!("{:?} {}", r, std::iter::repeat(7u8).take(0).count());
println!("{:?}", std::iter::repeat(1).zip("abc".chars()).collect::<Vec<_>>());
let mut asked = 0;
let powers: Vec<u32> = std::iter::successors(Some(1u32), |&x| { asked += 1; x.checked_mul(10) }).take(3).collect();
println!("{:?} {}", powers, asked);
let all: Vec<u8> = std::iter::successors(Some(1u8), |&x| x.checked_mul(4)).collect();
println!("{:?} {:?}", all, std::iter::successors(None::<i32>, |&x| Some(x)).count());
let mut c = 0;
let counted: Vec<i32> = std::iter::from_fn(|| { c += 1; if c < 4 { Some(c) } else { None } }).collect();
println!("{:?} {}", counted, c);
let mut n = 0u8;
let firsts: Vec<u8> = std::iter::from_fn(|| { n += 1; Some(n) }).take(2).collect();
println!("{:?} {}", firsts, n);
use std::iter;
println!("{:?}", iter::repeat("-").take(3).collect::<String>());""",
    "a successor past its type": """
let v: Vec<u8> = std::iter::successors(Some(100u8), |&x| Some(x + 100)).take(3).collect();
println!("{:?}", v);""",
    "collections from arrays": """
use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};
let a = BTreeSet::from([3, 1, 2, 3]);
let b = BTreeMap::from([(2, "b"), (1, "a"), (2, "c")]);
let h = HashSet::from([1u8]);
let m = HashMap::from([("k", 2)]);
println!("{:?} {:?} {:?} {:?} {}", a, b, h, m, a.len());
let e: BTreeSet<i32> = BTreeSet::from([]);
let total: u8 = h.iter().sum();
println!("{:?} {} {}", e, m["k"] + 1, total + 254);""",
    "set relations": """
use std::collections::{BTreeSet, HashSet};
let a: HashSet<i32> = [1, 2].into_iter().collect();
let b: HashSet<i32> = [1, 2, 3].into_iter().collect();
let e: HashSet<i32> = HashSet::new();
println!("{} {} {} {}", a.is_subset(&b), b.is_subset(&a), b.is_superset(&a), a.is_disjoint(&b));
println!("{} {} {} {}", e.is_subset(&a), a.is_superset(&e), e.is_disjoint(&e), a.is_subset(&a));
let x = BTreeSet::from(['a', 'b']);
let y = BTreeSet::from(['c']);
println!("{} {}", x.is_disjoint(&y), x.is_superset(&y));""",
    "a set's retain, take and extend": """
use std::collections::{BTreeSet, HashSet};
let mut a: HashSet<i32> = [1, 2, 3, 4].into_iter().collect();
a.retain(|&x| x % 2 == 0);
let mut v: Vec<_> = a.iter().copied().collect();
v.sort();
println!("{:?} {:?} {:?} {}", v, a.take(&2), a.take(&9), a.len());
a.extend(vec![7, 8, 4]);
let mut s = BTreeSet::from([5, 1, 3]);
s.retain(|x| *x > 1);
s.extend([7, 5, 6].iter());
let taken = s.take(&5);
println!("{} {:?} {:?}", a.len(), s, taken);
let mut words: BTreeSet<String> = BTreeSet::new();
words.extend("b a b".split(' ').map(String::from));
println!("{:?}", words);""",
    "a map's retain and extend": """
use std::collections::{BTreeMap, HashMap};
let mut m: BTreeMap<i32, i32> = BTreeMap::from([(1, 10), (2, 20), (3, 30)]);
m.retain(|_, v| { *v += 1; *v > 15 });
println!("{:?}", m);
m.extend(vec![(9, 90), (2, 0)]);
m.retain(|&k, _| k != 9);
let mut h: HashMap<&str, u8> = HashMap::new();
h.extend([("a", 1), ("a", 2)]);
println!("{:?} {:?}", m, h);""",
    "matches!": """
#[derive(Debug)]
enum Shape { Circle(f64), Square(f64), Dot }
// main
let c = 5;
println!("{} {} {}", matches!(c, 1..=9), matches!(Some(3), Some(x) if x > 4), matches!('a', 'a' | 'b'));
let shapes = vec![Shape::Circle(1.0), Shape::Dot, Shape::Square(2.0)];
println!("{}", shapes.iter().filter(|s| matches!(s, Shape::Circle(_) | Shape::Square(_))).count());
println!("{}", matches!(shapes[2], Shape::Square(side) if side > 1.5,));
let words = ["ab", "c"];
println!("{:?}", words.iter().map(|w| matches![w.len(), 2]).collect::<Vec<_>>());
let x: Option<u8> = None;
if matches!(x, None) { println!("boş"); }
let mut called = 0;
let mut next = || { called += 1; called };
println!("{} {}", matches!(next(), 1), called);""",
    "write! and writeln! into a String": """
use std::fmt::Write;
struct P(i32);
impl std::fmt::Display for P {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("P")?;
        f.write_char('=')?;
        write!(f, "{}", self.0)
    }
}
// main
let mut s = String::new();
write!(&mut s, "{:>4}|", 7).unwrap();
writeln!(s).unwrap();
write!(s, "{}", 'x').unwrap();
s.write_str("yz").unwrap();
s.write_char('!').unwrap();
let r = writeln!(s, "{:?} {}", (1, "a"), P(3));
println!("{:?} {:?}", s, r);""",
    "cmp::Reverse as a key": """
use std::cmp::Reverse;
use std::collections::BTreeSet;
// main
let mut v = vec![3, 1, 2, 5, 4];
v.sort_by_key(|&x| Reverse(x));
let mut w: Vec<(u8, &str)> = vec![(1, "b"), (2, "a"), (1, "a")];
w.sort_by_key(|&(n, s)| (Reverse(n), s));
println!("{:?} {:?} {:?} {}", v, w, Reverse(3).cmp(&Reverse(4)), Reverse(1) < Reverse(0));
let mut big: Vec<i32> = (0..50).map(|i| (i * 37) % 50).collect();
big.sort_by_key(|&x| Reverse(x));
println!("{:?} {:?} {:?}", &big[..5], Reverse("a").0, vec![Reverse(2), Reverse(9)].into_iter().max());
let mut words = vec!["bb", "a", "ccc"];
words.sort_by_key(|s| std::cmp::Reverse(s.len()));
let set: BTreeSet<Reverse<u8>> = [3u8, 9, 1].into_iter().map(|x| Reverse(x)).collect();
println!("{:?} {:?} {:?}", words, set, [4, 8, 2].iter().max_by_key(|&&x| Reverse(x)));
let Reverse(inner) = Reverse(249u8 + n as u8);
println!("{}", inner + 10);""",
    "a Reverse of the program's own": """
#[derive(Debug, PartialEq, PartialOrd)]
struct Reverse(i32);
#[derive(Debug)]
enum Dir { Forward, Back }
// main
use std::cmp::Ordering;
println!("{:?} {:?} {:?}", Reverse(1) < Reverse(2), Dir::Back, Dir::Forward);
println!("{:?}", 1.cmp(&2) == Ordering::Less);""",
}


@pytest.mark.parametrize("name", JUDGED)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(JUDGED[name], PRELUDE), tmp_path)
    assert ours == theirs


# An `Option`'s and a `Result`'s walk gives its zero or one values with every method of a walk, and `replace` leaves
# `Some(x)` in the place it was called on by each door that names one (a local, a field, an element, a `&mut` in a
# variable or a parameter, a RefCell's guard), beside the `replace` of a RefCell, a Cell and a `String`.
OPTION_METHODS = {
    "the walk of an Option": """
let o = Some(3);
let e: Option<i32> = None;
let n: Vec<i32> = o.iter().map(|x| x * 2).collect();
println!("{:?} {} {} {}", n, o.iter().count(), e.iter().count(), o.iter().len());
println!("{} {:?} {:?}", o.iter().sum::<i32>(), o.iter().rev().next(), e.iter().next());
let c: Vec<i32> = o.iter().chain(e.iter()).chain(o.iter()).copied().collect();
let mut w = o.iter();
println!("{:?} {:?} {:?} {:?}", c, w.next(), w.next(), o.into_iter().map(|x| x + 1).collect::<Vec<_>>());
let v = vec![Some(1), None, Some(3)];
let f: Vec<i32> = v.iter().flatten().cloned().collect();
for x in o.iter() { println!("{} {:?}", x, f); }""",
    "the walk of a Result": """
let r: Result<u8, String> = Ok(3);
let e: Result<u8, String> = Err("x".into());
let v: Vec<&u8> = r.iter().collect();
println!("{:?} {} {} {:?}", v, r.iter().count(), e.iter().count(), e.iter().next());
let mut q: Result<String, String> = Ok("a".into());
for x in q.iter_mut() { x.push('b'); }
let mut s = Some(String::from("a"));
for x in s.iter_mut() { x.push('b'); }
if let Some(x) = s.iter_mut().next() { x.push('c'); }
println!("{:?} {:?} {}", q, s, r.iter().map(|x| x - 3).sum::<u8>());""",
    "replace by each door": """
use std::cell::{Cell, RefCell};
struct S { o: Option<u8> }
fn put(o: &mut Option<u8>, x: u8) -> Option<u8> { o.replace(x) }
fn put_text(o: &mut Option<String>) -> Option<String> { o.replace(String::from("t")) }
// main
let mut o = Some(3u8);
let old = o.replace(5);
let mut e: Option<u8> = None;
let was = e.replace(250);
println!("{:?} {:?} {:?} {:?}", o, old, e, was);
let mut s = S { o: None };
let a = s.o.replace(1);
let b = s.o.replace(2);
let mut v = vec![Some(1u8), None];
let c = v[n].replace(7);
let d = v[0].replace(8);
println!("{:?} {:?} {:?} {:?} {:?} {:?}", s.o, a, b, v, c, d);
let r = &mut o;
let h = r.replace(6);
let k = put(&mut o, 9);
let mut t = Some(String::from("a"));
let u = t.replace(String::from("b"));
t.as_mut().unwrap().push('!');
let p = put_text(&mut t);
println!("{:?} {:?} {:?} {:?} {:?} {:?}", o, h, k, t, u, p);
let cell = RefCell::new(Some(1));
let g = cell.borrow_mut().replace(4);
let rc = RefCell::new(5);
let m = rc.replace(6);
let ce = Cell::new(1);
let q = ce.replace(2);
println!("{:?} {:?} {:?} {} {} {} {}", cell, g, rc, m, ce.get(), q, "aba".replace("a", "c"));
let mut w = Some(1u8);
let z = w.replace(w.unwrap() + 1);
println!("{:?} {:?}", w, z);
let mut small: Option<u8> = Some(0);
println!("{}", small.replace(1).unwrap() - 1);
println!("{}", small.replace(1).unwrap() - 2);""",
}


@pytest.mark.parametrize("name", OPTION_METHODS)
def test_an_option_walks_and_replaces_as_rust_does(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(OPTION_METHODS[name]), tmp_path)
    assert ours == theirs


# Where the place that `replace` changes is not one the compiler can name (what `unwrap` of a map's `get_mut` gives),
# or a `&mut` to a field's `Copy` Option, which the machine cannot write through, the program stops with a panic
# rather than going on with the change lost.
@pytest.mark.parametrize("body", [
    "let mut m = std::collections::HashMap::new();\nm.insert(1, Some(1));\n"
    "let q = m.get_mut(&1).unwrap().replace(2);\nprintln!(\"{:?} {:?}\", m, q);",
    "struct S { o: Option<u8> }\nfn put(o: &mut Option<u8>) -> Option<u8> { o.replace(1) }\n"
    "fn out(o: &mut Option<u8>) -> Option<u8> { o.take() }\n// main\nlet mut s = S { o: None };\n"
    "println!(\"{:?} {:?}\", if n > 5 { out(&mut s.o) } else { put(&mut s.o) }, s.o);",
])
def test_a_replace_that_is_not_followed_is_a_panic(body, tmp_path):
    ran = subprocess.run([RUNNER, compiled(in_main(body), tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "", ran.stdout


# A walk's or a map entry's `Debug` shows the library's inner types (`Iter([1, 2])`, `Map { iter: .. }`), which the
# machine does not have: where rustc prints one, the program stops with a panic that says so, never a text of its own.
@pytest.mark.parametrize("body", [
    "let v = vec![1, 2];\nprintln!(\"{:?}\", v.iter());",
    "let v = vec![1, 2];\nprintln!(\"{:?}\", v.iter().map(|x| x + 1));",
    "println!(\"{:?}\", \"ab\".chars());",
    "let mut m = std::collections::HashMap::new();\nm.insert(1, 2);\nprintln!(\"{:?}\", m.entry(1));",
    "let v = vec![1, 2];\nlet w = v.into_iter().rev();\nlet t = format!(\"{:?}\", (1, w));\nprintln!(\"{}\", t.len());",
])
def test_the_debug_text_of_a_walk_is_a_panic(body, tmp_path):
    source = in_main(body)
    rust = tmp_path / "judged.rs"
    rust.write_text(source)
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", rust], check=True, capture_output=True)
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "" and "gösterilemez" in ran.stderr, ran.stderr


# `take` of an `Option` that is a temporary or a place the compiler names gives what rustc's does beside the lent
# `&mut`s below: a clone, what `cloned` or `map` makes, a list's element, a `Cell` lent by `iter_mut`, what a map's
# entry gives, another changer (`pop`) of a `&mut` that `iter_mut` lends, and a tuple's `&mut`, which is written
# through.
TAKEN_HERE = """
use std::cell::Cell;
use std::collections::HashMap;
// main
let mut a = Some(1).take();
let v = vec![Some(n), None];
let b = v.clone().pop().unwrap().take();
let c = v.iter().cloned().next().unwrap().take();
let mut w = vec![Some(2), Some(3)];
let d = w.iter_mut().map(|x| x.clone()).next().unwrap().take();
let e = w.iter_mut().next().unwrap().clone().take();
let f = w[1].take();
let mut o = Some(4);
let g = o.take();
a.take();
let mut cells = vec![Cell::new(5), Cell::new(6)];
let h = cells.iter_mut().next().unwrap().take();
let mut m = HashMap::new();
m.insert(1, Some(7));
let i = m.entry(1).or_insert(None).take();
let mut ws = vec![String::from("ab")];
let j = ws.iter_mut().next().unwrap().pop();
println!("{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {} {}", a, b, c, d, e, f, w, o, g, h, cells[0].get());
let mut p = Some(8);
let mut pair = (&mut p, 1);
let k = pair.0.take();
println!("{:?} {:?} {:?} {:?} {:?} {}", i, m, j, ws, k, pair.1);
println!("{:?}", p);"""


def test_a_take_of_a_temporary_or_a_named_place_is_rusts(tmp_path):
    ours, theirs = judged_by_rustc(in_main(TAKEN_HERE), tmp_path)
    assert ours == theirs


# `take` of an `Option` behind a `&mut` that the library lends (a map's or a list's lenders, through `unwrap`,
# `expect`, `?`, a walk's `next`, `nth` or `last`, a part of a map's item, a binding, a loop, a walk in a variable or a
# list given one) or that a function of the program's gives is a panic, since the machine cannot reach that place; it
# never runs on with the `Option` left as it was.
LENT = "let mut m = std::collections::HashMap::new();\nm.insert(1, Some(String::from(\"a\")));\n"
LIST = "let mut v = vec![Some(1), Some(n)];\n"


@pytest.mark.parametrize("body", [
    LENT + "let t = m.get_mut(&1).unwrap().take();\nprintln!(\"{:?} {:?}\", t, m);",
    LENT + "let t = m.get_mut(&1).expect(\"k\").take();\nprintln!(\"{:?} {:?}\", t, m);",
    LENT + "let t = m.values_mut().next().unwrap().take();\nprintln!(\"{:?} {:?}\", t, m);",
    LENT + "let t = m.iter_mut().next().unwrap().1.take();\nprintln!(\"{:?} {:?}\", t, m);",
    LENT + "let e = m.get_mut(&1).unwrap();\nlet t = e.take();\nprintln!(\"{:?} {:?}\", t, m);",
    LENT + "if let Some(e) = m.get_mut(&1) { e.take(); }\nprintln!(\"{:?}\", m);",
    LENT + "let t = m.get_mut(&1).map(|e| e.take());\nprintln!(\"{:?} {:?}\", t, m);",
    LIST + "let t = v.iter_mut().next().unwrap().take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "let t = v.iter_mut().rev().nth(0).unwrap().take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "let t = v.iter_mut().last().unwrap().take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "for x in v.iter_mut() { x.take(); }\nprintln!(\"{:?}\", v);",
    LIST + "let t = v.iter_mut().enumerate().next().unwrap().1.take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "let t = v.iter_mut().zip(0..1).next().unwrap().0.take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "let mut it = v.iter_mut();\nlet t = it.next().unwrap().take();\nprintln!(\"{:?} {:?}\", t, v);",
    LIST + "let mut c: Vec<_> = v.iter_mut().collect();\nlet t = c[0].take();\nprintln!(\"{:?} {:?}\", t, v);",
    "fn pick(v: &mut Vec<Option<usize>>) -> &mut Option<usize> { &mut v[0] }\n// main\n" + LIST +
    "let t = pick(&mut v).take();\nprintln!(\"{:?} {:?}\", t, v);",
    "struct S { o: Option<usize> }\nimpl S { fn slot(&mut self) -> &mut Option<usize> { &mut self.o } }\n// main\n"
    "let mut s = S { o: Some(n) };\nlet t = s.slot().take();\nprintln!(\"{:?} {:?}\", t, s.o);",
    "let mut o = Some(Some(n));\nlet t = o.as_mut().unwrap().take();\nprintln!(\"{:?} {:?}\", t, o);",
    "use std::collections::HashMap;\nfn first(m: &mut HashMap<i32, Option<i32>>) -> Option<i32> { m.get_mut(&1)?.take() }\n"
    "// main\nlet mut m = HashMap::new();\nm.insert(1, Some(7));\nlet t = first(&mut m);\nprintln!(\"{:?} {:?}\", t, m);",
])
def test_a_take_through_a_lent_mut_is_a_panic(body, tmp_path):
    ran = subprocess.run([RUNNER, compiled(in_main(body), tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "", ran.stdout


# Library methods that a program reaches for early: what a list lends of one element by `get_mut`, `first_mut` and
# `last_mut`, the room `capacity` tells where Rust's is certain, the ASCII classes of bytes, characters and strings,
# and `Vec::from` of each thing it takes.
FIRST_REACHED = {
    "one element lent as &mut": """
#[derive(Debug, Clone, Copy)]
struct P { x: i32, y: i32 }
#[derive(Debug)]
struct N { name: String, n: Vec<i32> }
// main
let mut ps = vec![P { x: 1, y: 2 }, P { x: 3, y: 4 }];
if let Some(p) = ps.get_mut(1) { p.x += 10; }
ps.first_mut().unwrap().y = 7;
let l = ps.last_mut().unwrap();
l.y *= 2;
if let Some(p) = ps.get_mut(5 + n) { p.x = 0; }
println!("{:?}", ps);
let mut ns = vec![N { name: "a".into(), n: vec![] }];
ns.get_mut(0).unwrap().name.push('b');
ns.first_mut().unwrap().n.push(3);
if let Some(m) = ns.last_mut() { m.n.push(4); m.name = String::from("z"); }
println!("{:?}", ns);
let mut ss = vec![String::from("a"), String::from("b")];
ss.get_mut(0).unwrap().push_str("cd");
if let Some(s) = ss.last_mut() { s.push('!'); }
println!("{:?}", ss.get_mut(9));
println!("{:?}", ss);
let mut vv = vec![vec![1], vec![2]];
vv.get_mut(1).unwrap().push(5);
vv.last_mut().unwrap()[0] = 9;
let mut ts = vec![(1, 2)];
ts.get_mut(0).unwrap().0 = 8;
ts.first_mut().unwrap().1 += 1;
println!("{:?} {:?}", vv, ts);
let mut e: Vec<i32> = vec![];
println!("{:?}", e.first_mut());
println!("{:?}", e.last_mut());
println!("{:?}", e.get_mut(0));
let mut d = std::collections::VecDeque::from(vec![String::new()]);
d.front_mut().unwrap().push('f');
d.back_mut().unwrap().push('b');
println!("{:?}", d);""",
    "capacity where Rust's is certain": """
let v: Vec<i32> = Vec::with_capacity(10);
println!("{} {} {}", v.capacity(), v.len(), Vec::<f64>::with_capacity(3).capacity() * 2);
println!("{} {}", vec![1, 2, 3].capacity(), vec![0u64; 5].capacity());
let mut e: Vec<u8> = Vec::new();
println!("{}", e.capacity());
e.reserve(10);
println!("{}", e.capacity());
e.push(1);
e.push(2);
println!("{} {}", e.capacity(), e.len());
e.shrink_to_fit();
println!("{}", e.capacity());
e.reserve_exact(5);
e.reserve(1);
println!("{}", e.capacity());
e.reserve(6);
println!("{}", e.capacity());
e.clear();
println!("{} {}", e.capacity(), e.is_empty());
e.shrink_to(3);
println!("{}", e.capacity());
let mut z = vec![0u64; 5];
z.pop();
z.truncate(1);
println!("{} {}", z.capacity(), z.capacity() - z.len());
let mut s = Vec::with_capacity(2);
s.push("a");
s.insert(0, "b");
println!("{}", s.capacity());
let mut q = vec![1, 2, 3, 4, 5, 6, 7, 8, 9];
q.reserve(3);
println!("{}", q.capacity());
let mut grown = Vec::new();
for i in 0..100 { grown.push(i); }
grown.reserve(1000);
grown.shrink_to(10);
println!("{} {}", grown.capacity() >= grown.len(), grown.capacity());
let w: Vec<char> = Vec::with_capacity(n + 4);
println!("{}", w.capacity() >= 5);""",
    # Rust never grows a list whose elements take no room: its capacity is usize::MAX from the start, by every door
    # that makes, changes or reaches such a list; beside lists of elements that take some.
    "capacity of elements that take no room": """
use std::collections::VecDeque;
use std::marker::PhantomData;
#[derive(Debug, Clone, Copy)]
struct Z;
struct Braced {}
struct Pair(Z, ());
struct Marked { m: PhantomData<String>, z: [u64; 0] }
enum Lone { Only }
enum Two { A, B }
struct Shelf { units: Vec<()>, marks: Vec<Z> }
impl Shelf {
    fn room(&self) -> (usize, usize) { (self.units.capacity(), self.marks.capacity()) }
}
fn given(v: &Vec<Z>) -> usize { v.capacity() }
fn made() -> Vec<()> { Vec::with_capacity(3) }
fn returned() -> usize { let v: Vec<Lone> = Vec::new(); v.capacity() }
const MAX: usize = usize::MAX;
// main
let v: Vec<()> = Vec::new();
println!("{} {}", v.capacity() == MAX, Vec::<()>::new().capacity() > 100);
let mut w: Vec<Z> = Vec::with_capacity(10);
w.push(Z);
w.reserve(5);
w.shrink_to_fit();
println!("{} {}", w.capacity() == MAX, w.len());
let mut x: Vec<[u8; 0]> = vec![];
x.reserve_exact(4);
x.shrink_to(1);
let y: Vec<((), Z)> = Vec::new();
let p: Vec<Pair> = Vec::new();
let b: Vec<Braced> = Vec::with_capacity(n);
let m: Vec<Marked> = Vec::new();
let l: Vec<Lone> = Vec::new();
println!("{:?}", [x.capacity(), y.capacity(), p.capacity(), b.capacity(), m.capacity(), l.capacity()].map(|c| c == MAX));
let mut pushed: Vec<Z> = Vec::new();
pushed.push(Z);
let repeated: Vec<Z> = vec![Z; 4];
let shelf = Shelf { units: Vec::new(), marks: vec![Z, Z] };
let (units, numbers): (Vec<Z>, Vec<i32>) = (Vec::new(), Vec::with_capacity(2));
let units: Vec<Z> = units;
let f = |v: &Vec<()>| v.capacity();
let nested: Vec<Vec<Z>> = vec![Vec::new(), Vec::with_capacity(2)];
for each in nested.iter() { let each: &Vec<Z> = each; print!("{} ", each.capacity() == MAX); }
println!("{} {} {:?} {} {}", pushed.capacity() == MAX, repeated.capacity() == MAX, shelf.room(), given(&w) == MAX,
         made().capacity() == MAX);
println!("{} {} {} {} {}", returned() == MAX, units.capacity() == MAX, numbers.capacity(), f(&v) == MAX,
         VecDeque::<Z>::new().capacity() == MAX);
let t: Vec<Two> = Vec::new();
let o: Vec<Option<()>> = Vec::with_capacity(3);
let u: Vec<(u8, ())> = Vec::with_capacity(2);
let a: Vec<[u8; 2]> = Vec::with_capacity(4);
let g: Vec<fn() -> i32> = Vec::new();
let r: Vec<&()> = Vec::with_capacity(1);
let k: Vec<Box<()>> = Vec::with_capacity(5);
let c: Vec<char> = Vec::with_capacity(6);
let s: Vec<String> = Vec::new();
let mut bools = Vec::with_capacity(7);
bools.push(true);
println!("{} {} {} {} {} {} {} {} {} {}", t.capacity(), o.capacity(), u.capacity(), a.capacity(), g.capacity(),
         r.capacity(), k.capacity(), c.capacity(), s.capacity(), bools.capacity());
let mut lent_mut: Vec<&mut Z> = Vec::with_capacity(4);
let mut own = Z;
lent_mut.push(&mut own);
let mut boxed = Vec::with_capacity(5);
boxed.push(Box::new(Z));
let mut options = Vec::with_capacity(2);
options.push(Some(Z));
println!("{} {} {}", lent_mut.capacity(), boxed.capacity(), options.capacity());
println!("{} {}", Vec::capacity(&v) == MAX, Vec::capacity(&c));""",
    "ASCII classes of bytes, characters and strings": """
let mut line = String::new();
for b in 0..=255u8 {
    let flags = [b.is_ascii(), b.is_ascii_digit(), b.is_ascii_alphabetic(), b.is_ascii_alphanumeric(),
                 b.is_ascii_uppercase(), b.is_ascii_lowercase(), b.is_ascii_punctuation(), b.is_ascii_graphic(),
                 b.is_ascii_whitespace(), b.is_ascii_control(), b.is_ascii_hexdigit()];
    let c = b as char;
    let cflags = [c.is_ascii(), c.is_ascii_digit(), c.is_ascii_alphabetic(), c.is_ascii_alphanumeric(),
                  c.is_ascii_uppercase(), c.is_ascii_lowercase(), c.is_ascii_punctuation(), c.is_ascii_graphic(),
                  c.is_ascii_whitespace(), c.is_ascii_control(), c.is_ascii_hexdigit()];
    assert_eq!(flags, cflags);
    line.push(if flags.iter().any(|f| *f) { (b'a' + flags.iter().filter(|f| **f).count() as u8) as char } else { '.' });
    if b % 64 == 63 {
        println!("{}", line);
        line.clear();
    }
}
let upper = b'q'.to_ascii_uppercase();
println!("{} {} {} {}", upper, b'Q'.to_ascii_lowercase(), b'7'.to_ascii_uppercase(), upper + 1);
println!("{} {}", b'a'.eq_ignore_ascii_case(&b'A'), b'a'.eq_ignore_ascii_case(&b'b'));
let text = "Ağ 12";
println!("{:?}", text.bytes().filter(|b| b.is_ascii_digit()).collect::<Vec<_>>());
println!("{:?}", text.as_bytes().iter().map(|b| b.is_ascii_alphabetic()).collect::<Vec<_>>());
let v: Vec<u8> = vec![72, 105, 200];
println!("{} {} {}", v[0].is_ascii_uppercase(), v[2].is_ascii(), v.iter().all(|b| b.is_ascii()));
println!("{} {} {} {}", "abc".is_ascii(), "ağ".is_ascii(), String::from("").is_ascii(), text[..1].is_ascii());
println!("{} {}", 'é'.is_ascii_alphanumeric(), (upper + 200 * (n as u8 - 1)).is_ascii_control());""",
    "Vec::from": """
let a = Vec::from([1, 2]);
let mut b = Vec::from(&a[..]);
b.push(3);
let c: Vec<u8> = Vec::from("hé");
let d = Vec::from(String::from("ab"));
let e = Vec::from(vec![(1, 'x')]);
let f: Vec<String> = Vec::from(["a".to_string()]);
println!("{:?} {:?} {:?} {:?} {:?} {:?}", a, b, c, d, e, f);
let mut g = Vec::from([[0u8; 2]; 2]);
g[0][1] = 5;
println!("{:?} {}", g, c[1] + 60);""",
    "a byte of Vec::from overflows as a u8": 'let c: Vec<u8> = Vec::from("hé");\nprintln!("{}", c[1] + 61);',
    # `insert`, `get_or_insert` and `get_or_insert_with` put a value into the place they are called on by each door
    # that names one (a local, a `&mut` in a local or a parameter, a field, an element), and lend its payload: a
    # `Copy` one too, which a change through the lent `&mut` reaches.
    "what puts a value into an Option": """
#[derive(Debug, Clone, Copy)]
struct P { x: i32 }
#[derive(Debug)]
struct Q { v: Vec<i32> }
struct H { slot: Option<Q>, list: Vec<Option<String>> }
fn fill(o: &mut Option<Vec<i32>>) -> usize { o.get_or_insert_with(Vec::new).push(1); o.as_ref().unwrap().len() }
fn put(o: &mut Option<P>) { o.get_or_insert(P { x: 3 }).x *= 2; }
// main
let mut o: Option<P> = None;
let p = o.get_or_insert(P { x: 1 });
p.x += 5;
o.get_or_insert(P { x: 9 }).x += 1;
println!("{:?}", o);
let mut q: Option<Q> = None;
q.get_or_insert_with(|| Q { v: vec![] }).v.push(1);
q.get_or_insert_with(|| { println!("not called"); Q { v: vec![] } }).v.push(2);
let r = q.insert(Q { v: vec![7] });
r.v.push(8);
println!("{:?}", q);
let mut h = H { slot: None, list: vec![None, None] };
h.slot.get_or_insert_with(|| Q { v: vec![3] }).v.push(4);
h.list[n].get_or_insert_with(|| "k".to_string()).push('!');
h.list[0].insert(String::from("q"));
println!("{:?} {:?}", h.slot, h.list);
let mut a = None;
println!("{} {}", fill(&mut a), fill(&mut a));
let mut b = None;
put(&mut b);
put(&mut b);
let mut c = Some(P { x: 1 });
let m = &mut c;
m.insert(P { x: 8 }).x += 1;
println!("{:?} {:?} {:?}", a, b, c);
let mut pp: Option<P> = None;
let got = pp.get_or_insert(P { x: 2 });
let copy = *got;
got.x = 40;
let mut calls = 0;
let mut d: Option<i32> = Some(2);
let seen = *d.get_or_insert_with(|| { calls += 1; 5 });
println!("{:?} {:?} {} {}", pp, copy, seen, calls);""",
    # A `&mut` to a `Copy` element that a closure of `and_then` or `map` gives, or a function's result, reaches the
    # element, as `get_mut` of the element's own list does.
    "a Copy element lent through a closure's &mut": """
#[derive(Clone, Copy, Debug)]
struct P { x: i32 }
fn pick(r: &mut Vec<P>) -> Option<&mut P> { r.last_mut() }
// main
let mut g = vec![vec![P { x: 1 }; 2]; 2];
if let Some(p) = g.get_mut(1).and_then(|r| r.get_mut(1)) { p.x += 10; }
if let Some(p) = g.get_mut(1).map(|r| &mut r[0]) { p.x += 100; }
if let Some(p) = g.get_mut(0).and_then(|r| r.first_mut()) { p.x += 5; }
if let Some(p) = g.get_mut(0).and_then(|r| { r.last_mut() }) { p.x += 6; }
if let Some(p) = g.first_mut().and_then(|r| r.iter_mut().next()) { p.x += 7; }
match g.last_mut().and_then(pick) { Some(p) => p.x *= 2, None => {} }
let q = g.get_mut(n).and_then(|r| r.get_mut(0)).unwrap();
q.x -= 1;
if let Some(p) = g[1].get_mut(1) { p.x += 1000; }
if let Some(p) = g.get_mut(1).and_then(|r| if n > 0 { r.get_mut(0) } else { None }) { p.x += 20; }
if let Some(p) = g.get_mut(0).and_then(|r| match n { 1 => r.last_mut(), _ => None }) { p.x += 30; }
let b = if n == 1 { &mut g[1][1] } else { &mut g[0][0] };
b.x += 40;
println!("{:?}", g);
let mut t = vec![vec![(1, 'a'); 2]; 2];
if let Some(p) = t.get_mut(1).and_then(|r| r.get_mut(1)) { p.0 += 10; }
if let Some(p) = t.last_mut().and_then(|r| r.last_mut()) { p.1 = 'z'; }
let copy = t.get_mut(0).and_then(|r| r.get(0).copied()).unwrap();
t[0][0].0 = 3;
println!("{:?} {:?} {:?}", t, copy, g.get_mut(0).map(|r| r.len()));
let mut o: Vec<Option<P>> = vec![None, Some(P { x: 2 })];
if let Some(p) = o.last_mut().and_then(|s| s.as_mut()) { p.x += 1; }
println!("{:?}", o);""",
    "repeat_n and repeat_with": """
use std::iter;
#[derive(Debug, Clone)]
struct T { n: Vec<u8> }
// main
let mut c = 0;
let v: Vec<i32> = iter::repeat_with(|| { c += 1; c * c }).take(4).collect();
println!("{:?} {}", v, c);
let w: Vec<String> = iter::repeat_n(String::from("ab"), 3).collect();
println!("{:?}", w);
let mut it = iter::repeat_n(T { n: vec![1] }, 2);
println!("{} {:?}", it.len(), it.next());
let mut last = it.next().unwrap();
last.n.push(2);
println!("{:?} {:?} {}", last, it.next(), it.len());
println!("{} {:?}", iter::repeat_n(1u8, n - 1).count(), iter::repeat_n('x', 3).rev().collect::<String>());
println!("{:?}", iter::repeat_n(2, 3).zip(iter::repeat_with(|| 7)).collect::<Vec<_>>());""",
    # A type of the program's that implements `Sum` or `Product` makes the total of a walk, by each way the type is
    # told: a `let`, a turbofish, a field, a function's result; of values or of references.
    "a program's own Sum and Product": """
use std::iter::{Product, Sum};
use std::ops::Add;
#[derive(Debug, Clone, Copy, PartialEq)]
struct M(i32);
impl Add for M { type Output = M; fn add(self, o: M) -> M { M(self.0 + o.0) } }
impl Sum for M { fn sum<I: Iterator<Item = M>>(it: I) -> M { it.fold(M(0), |a, b| a + b) } }
impl Product for M {
    fn product<I: Iterator<Item = M>>(mut it: I) -> M {
        let mut t = 1;
        while let Some(m) = it.next() { t *= m.0; }
        M(t)
    }
}
#[derive(Debug, Clone, Copy)]
struct R(i32);
impl<'a> Sum<&'a R> for R { fn sum<I: Iterator<Item = &'a R>>(it: I) -> R { R(it.map(|r| r.0).sum()) } }
#[derive(Debug)]
struct Totals { all: M }
fn total(v: &[M]) -> M { v.iter().copied().sum() }
// main
let v = vec![M(2), M(3), M(4)];
let a: M = v.iter().copied().sum();
let b = v.iter().copied().sum::<M>();
let t = Totals { all: v.iter().copied().filter(|m| m.0 > 2).sum() };
let e: M = Vec::<M>::new().into_iter().sum();
let p: M = v.iter().copied().product();
println!("{:?} {:?} {:?} {:?} {:?} {:?} {:?}", a, b, t, e, p, total(&v[n..]), v);
let rs = vec![R(1), R(5)];
let r: R = rs.iter().sum();
let k: i32 = v.iter().map(|m| m.0).sum();
println!("{:?} {} {}", r, k, v.iter().map(|m| m.0 as f64).product::<f64>());""",
    # A type without a name of its own named by a path: the default of an array or a tuple, a slice's method called
    # on what derefs to a slice.
    "an array's, a tuple's and a slice's path": """
let a = <[u8; 4]>::default();
let t = <(i32, bool, String)>::default();
let mut v = vec![3, 1, 2];
<[i32]>::sort(&mut v);
println!("{:?} {:?} {:?} {} {:?}", a, t, v, <[i32]>::len(&v), <[i32]>::first(&v));
println!("{} {:?}", <[i32]>::contains(&v, &2), <[i32]>::iter(&v).rev().collect::<Vec<_>>());
let w = <[i32]>::to_vec(&v[1..]);
let arr = [5, 6];
println!("{:?} {} {:?}", w, <[i32]>::len(&arr), <[[u8; 2]; 2]>::default());""",
    "the default of an array of a const length": """
const N: usize = 3;
#[derive(Default, Debug)]
struct S { a: [u8; N], b: [[char; 2]; N] }
// main
let s = S::default();
let a = <[i32; N]>::default();
let b: [bool; N] = Default::default();
println!("{:?} {:?} {:?} {}", s, a, b, s.a[N - 1] + 255);""",
    "Rc::from and Arc::from": """
use std::rc::Rc;
use std::sync::Arc;
#[derive(Debug)]
struct T { n: Vec<u8> }
// main
let mut s = String::from("hi");
let r: Rc<str> = Rc::from(s.as_str());
s.push('!');
let mut v = vec![1, 2];
let l: Rc<[i32]> = Rc::from(&v[..]);
v.push(3);
let a: Arc<[u8]> = Arc::from(vec![3u8, 4]);
let t: Rc<T> = Rc::from(T { n: vec![5] });
let rs: Rc<String> = Rc::from(String::from("own"));
println!("{} {} {:?} {:?} {:?} {:?} {} {}", r, s, l, v, a, t, rs, r.len() + l.len());""",
}


@pytest.mark.parametrize("name", FIRST_REACHED)
def test_the_first_reached_methods_are_rusts(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(FIRST_REACHED[name]), tmp_path)
    assert ours == theirs


# Where the machine cannot give what rustc's build gives, the program stops with a panic that says why, before it
# prints what rustc's would not: a number changed through what `get_mut`, `first_mut` or `last_mut` lends (as through
# `iter_mut`), a part lent by a range, and a capacity that Rust's own growth chose.
@pytest.mark.parametrize("body, words", [
    ("let mut v = vec![1, 2, 3];\nif let Some(x) = v.get_mut(1) { *x += 10; }\nprintln!(\"{:?}\", v);", "&mut"),
    ("let mut v = vec![1, 2, 3];\n*v.first_mut().unwrap() = 7;\nprintln!(\"{:?}\", v);", "&mut"),
    ("let mut v = vec![1.5];\nlet x = v.last_mut().unwrap();\n*x *= 2.0;\nprintln!(\"{:?}\", v);", "&mut"),
    ("let mut v = vec![1, 2, 3];\nif let Some(s) = v.get_mut(0..2) { s[0] = 9; }\nprintln!(\"{:?}\", v);", "get_mut"),
    ("let mut v = Vec::new();\nv.push(1);\nprintln!(\"{}\", v.capacity());", "kapasite"),
    ("let mut v: Vec<u8> = Vec::new();\nv.reserve(3);\nprintln!(\"{}\", v.capacity());", "kapasite"),
    ("let v: Vec<i32> = (0..3).collect();\nprintln!(\"{}\", v.capacity());", "kapasite"),
    ("let v = vec![1, 2];\nlet w = v.clone();\nprintln!(\"{}\", w.capacity());", "kapasite"),
    ("let v = vec![(), ()];\nprintln!(\"{}\", v.capacity());", "kapasite"),
    # Elements that the compiler cannot tell take room or not: a type parameter, a unit that only a pattern's type
    # or a list of lists names.
    ("fn cap<T>(v: &Vec<T>) -> usize { v.capacity() }\n// main\nprintln!(\"{}\", cap(&vec![1u8]));", "kapasite"),
    ("let (a, b): (Vec<()>, Vec<i32>) = (Vec::new(), Vec::new());\nprintln!(\"{} {}\", a.capacity(), b.len());",
     "kapasite"),
    ("let lists: Vec<Vec<()>> = vec![Vec::new()];\nfor l in &lists { println!(\"{}\", l.capacity()); }", "kapasite"),
    ("struct Z;\n// main\nlet mut v = Vec::new();\nv.push(Z);\nprintln!(\"{}\", v.capacity());", "kapasite"),
    ("struct Z;\n// main\nlet z = Z;\nlet mut v = Vec::with_capacity(3);\nv.push(&z);\nprintln!(\"{}\", v.capacity());",
     "kapasite"),
    ("let mut o: Option<i32> = None;\n*o.get_or_insert(3) += 1;\nprintln!(\"{:?}\", o);", "&mut"),
    ("let mut v = vec![Some(1)];\nv.iter_mut().next().unwrap().get_or_insert(2);\nprintln!(\"{:?}\", v);",
     "get_or_insert"),
])
def test_what_the_machine_cannot_follow_is_a_panic(body, words, tmp_path):
    source = in_main(body)
    rust = tmp_path / "judged.rs"
    rust.write_text(source)
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", rust], check=True, capture_output=True)
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "" and words in ran.stderr, ran.stderr
