"""Iterators are lazy, as Rust's are: each closure of a chain runs when and as often as under rustc, which judges every
case by what it prints and its exit status."""

import time

import pytest

from tests.script_tools import agrees_with_rustc, compiled, judged_by_rustc

# Each adapter, with closures that print, over `v` (six numbers; `w` holds two).
ADAPTERS = {
    "map": ".map(|x| { println!(\"map {}\", x); x * 10 })",
    "filter": ".filter(|x| { println!(\"filter {}\", x); *x % 2 == 1 })",
    "inspect": ".inspect(|x| println!(\"inspect {}\", x))",
    "take_while": ".take_while(|x| { println!(\"take_while {}\", x); **x < 5 })",
    "skip_while": ".skip_while(|x| { println!(\"skip_while {}\", x); **x < 3 })",
    "filter_map": ".filter_map(|x| { println!(\"filter_map {}\", x); if x % 2 == 0 { Some(x * 3) } else { None } })",
    "map_while": ".map_while(|x| { println!(\"map_while {}\", x); if *x < 5 { Some(x + 1) } else { None } })",
    "flat_map": ".flat_map(|x| { println!(\"flat_map {}\", x); vec![*x, x * 100] })",
    "enumerate": ".map(|x| { println!(\"before {}\", x); x }).enumerate()",
    "zip": ".map(|x| { println!(\"left {}\", x); x }).zip(w.iter().map(|y| { println!(\"right {}\", y); y }))",
    "chain": ".map(|x| { println!(\"first {}\", x); x }).chain(w.iter().map(|y| { println!(\"second {}\", y); y }))",
    "rev": ".map(|x| { println!(\"rev {}\", x); x }).rev()",
    "step_by": ".map(|x| { println!(\"step {}\", x); x }).step_by(2)",
    "skip": ".map(|x| { println!(\"skip {}\", x); x }).skip(2)",
    "take": ".map(|x| { println!(\"take {}\", x); x }).take(4)",
    "peekable": ".map(|x| { println!(\"peek {}\", x); x }).peekable()",
    "fuse": ".map(|x| { println!(\"fuse {}\", x); x }).fuse()",
}

# Each consumer of a chain, most of which stop early. A counter decides where, so that any element will do.
CONSUMERS = {
    "take": "let got: Vec<_> = CHAIN.take(2).collect();\nprintln!(\"{:?}\", got);",
    "next": "let mut it = CHAIN;\nprintln!(\"{:?}\", it.next());\nprintln!(\"{:?}\", it.next());",
    "find": "let mut k = 0;\nprintln!(\"{:?}\", CHAIN.find(|_| { k += 1; k == 2 }));",
    "any": "let mut k = 0;\nprintln!(\"{:?}\", CHAIN.any(|_| { k += 1; k == 2 }));",
    "all": "let mut k = 0;\nprintln!(\"{:?}\", CHAIN.all(|_| { k += 1; k < 2 }));",
    "position": "let mut k = 0;\nprintln!(\"{:?}\", CHAIN.position(|_| { k += 1; k == 3 }));",
    "nth": "println!(\"{:?}\", CHAIN.nth(1));",
    "last": "println!(\"{:?}\", CHAIN.last());",
    "count": "println!(\"{:?}\", CHAIN.count());",
    "a for that breaks": "let mut k = 0;\nfor x in CHAIN {\n    println!(\"got {:?}\", x);\n    k += 1;\n"
                         "    if k == 2 { break; }\n}",
    "zip with a shorter side": "let got: Vec<_> = CHAIN.zip([0, 1].iter()).collect();\nprintln!(\"{:?}\", got);",
    "fold": "println!(\"{:?}\", CHAIN.fold(0, |a, _| { println!(\"fold {}\", a); a + 1 }));",
}

MAIN = "fn main() {\n    let n = std::env::args().count() as i64;\n    let v = vec![n, 2, 3, 4, 5, 6];\n"


def program(body):
    return MAIN + "    let w = vec![7, 8];\n" + body + "\n}\n"


@pytest.mark.parametrize("adapter", ADAPTERS)
def test_each_adapter_before_each_consumer(adapter, tmp_path):
    chain = "v.iter()" + ADAPTERS[adapter]
    body = "\n".join(f"println!(\"-- {name}\");\n{{\n{text.replace('CHAIN', chain)}\n}}"
                     for name, text in CONSUMERS.items())
    ours, theirs = judged_by_rustc(program(body), tmp_path)
    assert ours == theirs


JUDGED = {
    "endless ranges that something ends": """
let a: Vec<i64> = (1..).map(|x| { println!("m {}", x); x * x }).take(3).collect();
println!("{:?}", a);
println!("{:?}", (1..).filter(|x| { println!("f {}", x); x % 4 == 0 }).find(|x| *x > 4));
let b: Vec<i64> = (n..).take_while(|x| *x < 4).collect();
println!("{:?}", b);
for i in 10.. { if i > 12 { break; } println!("for {}", i); }
let c: Vec<i64> = (0..).step_by(5).take(3).collect();
println!("{:?} {:?}", c, (0u64..).step_by(1 << 62).nth(3));
let d: Vec<(i64, &i64)> = (100..).zip(v.iter()).collect();
println!("{:?} {:?}", d, (1..).skip(3).next());
println!("{:?} {:?}", (1..).enumerate().find(|(i, x)| i + 1 == 3 && *x > 0), (1..).position(|x| x * x > 50));
let mut r = 5..;
println!("{:?} {:?}", r.next(), r.nth(2));""",
    "what a consumer leaves": """
let mut it = v.iter();
let first: Vec<_> = it.by_ref().take(2).collect();
let rest: Vec<_> = it.collect();
println!("{:?} {:?}", first, rest);
let mut it = v.iter();
for x in &mut it { if *x == 3 { break; } }
println!("{:?}", it.collect::<Vec<_>>());
let mut it = v.iter();
println!("{:?} {:?} {:?}", it.nth(1), it.next(), it.len());
let mut it = v.iter().map(|x| x * 2);
println!("{:?} {:?}", it.find(|x| *x > 4), it.next());
let mut it = v.iter().skip(1);
println!("{:?} {:?}", it.position(|x| *x == 3), it.next());
let mut r = 0..10;
let t: Vec<_> = r.by_ref().take(3).collect();
println!("{:?} {:?}", t, r.next());
let mut r = 0..10;
println!("{:?} {:?}", r.find(|x| *x == 3), r.next());
for i in &mut r { if i == 6 { break; } }
println!("{:?}", r.next());
let mut c = "abc".chars();
c.next();
let d = c.clone();
println!("{:?} {:?} {:?}", c.next(), c.as_str(), d.collect::<String>());""",
    "clones": """
let mut p = "a1+b22".chars().peekable();
p.next();
let mut q = p.clone();
println!("{:?} {:?} {:?}", q.next(), q.peek(), p.peek());
let mut m = v.iter().map(|x| x * 10).skip(1);
let c = m.clone();
m.next();
println!("{:?} {:?}", m.collect::<Vec<_>>(), c.collect::<Vec<_>>());
let mut z = v.iter().zip(v.iter().rev()).filter(|(a, b)| a < b);
let y = z.clone();
println!("{:?} {:?} {:?}", z.next(), y.count(), z.count());
let r = (1..).step_by(3);
let s = r.clone();
println!("{:?} {:?}", r.take(2).collect::<Vec<_>>(), s.skip(1).next());""",
    "peekable": """
let mut p = v.iter().map(|x| { println!("pm {}", x); x }).peekable();
println!("{:?}", p.peek());
println!("{:?}", p.peek());
println!("{:?}", p.next());
while let Some(x) = p.next() {
    if let Some(&&y) = p.peek() { println!("{} then {}", x, y); } else { println!("{} last", x); }
}
let mut q = [1, 2, 3, 10, 11].iter().peekable();
let mut small = Vec::new();
while let Some(x) = q.next_if(|x| **x < 5) { small.push(*x); }
println!("{:?} {:?} {:?} {:?}", small, q.next_if_eq(&&10), q.next(), q.peek());""",
    "from the back": """
let a: Vec<_> = v.iter().map(|x| { println!("m {}", x); x }).rev().take(2).collect();
let b: Vec<_> = v.iter().enumerate().rev().take(2).collect();
println!("{:?} {:?}", a, b);
let c: Vec<_> = v.iter().map(|x| { println!("s {}", x); x }).skip(2).rev().collect();
let d: Vec<_> = v.iter().map(|x| { println!("t {}", x); x }).take(4).rev().collect();
println!("{:?} {:?}", c, d);
let e: Vec<_> = v.iter().map(|x| { println!("z {}", x); x }).zip([7, 8, 9].iter()).rev().collect();
let f: Vec<_> = v.iter().map(|x| { println!("sb {}", x); x }).step_by(4).rev().collect();
println!("{:?} {:?}", e, f);
let g: Vec<_> = v.iter().chain([7, 8].iter()).rev().skip(1).collect();
let h: Vec<_> = v.iter().filter(|x| { println!("fb {}", x); *x % 2 == 0 }).rev().take(1).collect();
println!("{:?} {:?}", g, h);
let mut it = v.iter().map(|x| x * 10);
println!("{:?} {:?} {:?}", it.next_back(), it.next(), it.rposition(|x| x == 30));
println!("{:?}", v.iter().rposition(|x| { println!("rp {}", x); *x == 2 }));
let fm: Vec<_> = v.iter().flat_map(|x| vec![*x; 2]).rev().take(3).collect();
let r: Vec<_> = (1..=4).rev().chain((7..9).rev()).collect();
println!("{:?} {:?}", fm, r);""",
    "consumers that pull one at a time": """
let s = v.iter().map(|x| { println!("fold map {}", x); x }).fold(0, |a, x| { println!("fold {}", x); a + x });
println!("{}", s);
let m = v.iter().map(|x| { println!("mk {}", x); x }).max_by_key(|x| { println!("key {}", x); *x % 3 });
println!("{:?}", m);
let m = v.iter().max_by(|a, b| { println!("cmp {} {}", a, b); (*a % 4).cmp(&(*b % 4)) });
let l = v.iter().min_by(|a, b| { println!("mcmp {} {}", a, b); (*a % 4).cmp(&(*b % 4)) });
println!("{:?} {:?}", m, l);
let o: Option<Vec<i64>> = v.iter().map(|x| { println!("o {}", x); if *x < 3 { Some(*x) } else { None } }).collect();
println!("{:?}", o);
let r: Result<Vec<i64>, String> = v.iter().map(|x| { println!("r {}", x); if *x != 4 { Ok(*x) } else { Err(format!("bad {}", x)) } }).collect();
println!("{:?}", r);
v.iter().map(|x| { println!("fe map {}", x); x }).for_each(|x| println!("fe {}", x));
let c = v.iter().filter(|x| { println!("cf {}", x); **x > 2 }).count();
let total: i64 = v.iter().map(|x| { println!("sum {}", x); x }).sum();
println!("{} {}", c, total);
let red = v.iter().map(|x| { println!("red {}", x); *x }).reduce(|a, b| { println!("r {} {}", a, b); a + b });
let fmv = v.iter().find_map(|x| { println!("fmap {}", x); if *x > 3 { Some(x * 2) } else { None } });
println!("{:?} {:?}", red, fmv);
let mut seen = Vec::new();
let q: Vec<_> = v.iter().map(|x| { seen.push(*x); x * 2 }).filter(|x| *x > 4).take(2).collect();
println!("{:?} {:?}", q, seen);""",
    "a sum that overflows stops pulling": """
let u: Vec<u8> = vec![200, 60 + n as u8, 10];
let t: u8 = u.iter().map(|x| { println!("u {}", x); x }).sum();
println!("{}", t);""",
    "the sources that Rust gives as iterators": """
let tw: Vec<_> = "abcdef".chars().map(|c| { println!("ch {}", c); c }).take_while(|c| *c != 'c').collect();
println!("{:?}", tw);
let mut m = std::collections::BTreeMap::new();
m.insert(1, 'a');
m.insert(2, 'b');
for (label, it) in [("keys", m.keys().map(|k| *k as i64).collect::<Vec<_>>()), ("values", m.values().map(|c| *c as i64).collect())] {
    println!("{} {:?}", label, it);
}
println!("{:?}", m.keys().map(|k| { println!("key {}", k); k }).next());
println!("{:?}", m.values().map(|c| { println!("value {}", c); c }).find(|c| **c == 'a'));
println!("{:?}", "a b c".split(' ').map(|s| { println!("split {}", s); s }).nth(1));
println!("{:?}", "a b  c".split_whitespace().map(|s| { println!("word {}", s); s }).position(|s| s == "b"));
println!("{:?}", "x\\ny\\nz".lines().map(|s| { println!("line {}", s); s }).any(|s| s == "y"));
println!("{:?}", "çağ".char_indices().map(|p| { println!("at {:?}", p); p }).last());
println!("{:?}", "ab".bytes().map(|b| { println!("byte {}", b); b }).next());
println!("{:?}", [1, 2, 3, 4].windows(2).map(|w| { println!("window {:?}", w); w[0] + w[1] }).take(1).collect::<Vec<_>>());
println!("{:?}", [1, 2, 3].chunks(2).map(|c| { println!("chunk {:?}", c); c.len() }).next());
println!("{:?}", vec![4, 5].into_iter().map(|x| { println!("into {}", x); x }).next());
let x: std::collections::BTreeSet<i64> = vec![1, 2, 3].into_iter().collect();
let y: std::collections::BTreeSet<i64> = vec![2, 3, 4].into_iter().collect();
println!("{:?}", x.intersection(&y).map(|e| { println!("both {}", e); e }).next());
println!("{:?}", x.union(&y).map(|e| { println!("either {}", e); e }).nth(1));
println!("{:?}", x.difference(&y).map(|e| { println!("only {}", e); e }).last());
println!("{} {} {}", v.iter().skip(2).len(), "ab".bytes().len(), (0..10).step_by(3).len());""",
    "zip counts on what Rust trusts": """
let w = vec![7];
let c: Vec<_> = v.iter().inspect(|x| println!("i {}", x)).zip(w.iter()).collect();
println!("{:?}", c);
let c: Vec<_> = "abc".chars().map(|x| { println!("ch {}", x); x }).zip(w.iter()).collect();
println!("{:?}", c);
let c: Vec<_> = "a b".split(' ').map(|x| { println!("split {}", x); x }).zip(w.iter()).collect();
println!("{:?}", c);
let c: Vec<_> = "ab".bytes().map(|x| { println!("byte {}", x); x }).zip(w.iter()).collect();
println!("{:?}", c);
let c: Vec<_> = (1..).map(|x| { println!("r {}", x); x }).zip(w.iter()).collect();
println!("{:?}", c);
let mut z = v.iter().map(|x| { println!("nx {}", x); x }).zip(w.iter().filter(|_| true));
println!("{:?} {:?}", z.next(), z.next());
for (a, b) in v.iter().map(|x| { println!("fo {}", x); x }).zip(w.iter()) { println!("{} {}", a, b); }""",
}


@pytest.mark.parametrize("name", JUDGED)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(program(JUDGED[name]), tmp_path)
    assert ours == theirs


# A clone of an iterator copies what its closures keep of their own (a variable that a `move` closure assigns to), as
# Rust's `clone` of a closure does, and shares what they borrow.
JUDGED["clones of closures that keep state"] = """
use std::cell::Cell;
let mut k = 0;
let mut it = v.iter().map(move |x| { k += 1; x + k });
it.next();
let c = it.clone();
println!("{:?} {:?}", it.collect::<Vec<_>>(), c.collect::<Vec<_>>());
let mut seen = 0;
let mut f = v.iter().filter(move |x| { seen += 1; seen % 2 == 0 && **x > 0 });
f.next();
let g = f.clone();
println!("{:?} {:?}", f.collect::<Vec<_>>(), g.collect::<Vec<_>>());
let calls = Cell::new(0);
let m = v.iter().map(|x| { calls.set(calls.get() + 1); x * 2 });
let d = m.clone();
println!("{:?} {:?} {}", m.collect::<Vec<_>>(), d.collect::<Vec<_>>(), calls.get());
let mut total = 10;
let mut s = v.iter().map(move |x| { total -= x; total }).skip(1).peekable();
s.peek();
let t = s.clone();
println!("{:?} {:?}", s.collect::<Vec<_>>(), t.collect::<Vec<_>>());
let mut count = 0;
let mut tw = v.iter().take_while(move |_| { count += 1; count < 4 });
tw.next();
let tw2 = tw.clone();
println!("{:?} {:?}", tw.collect::<Vec<_>>(), tw2.collect::<Vec<_>>());"""

# `zip` pulls once more from the first side, to learn that the second has ended, unless Rust counts on both lengths:
# in every pull where it reads both sides by index (a slice's walk, a range of integers within 64 bits, and `map`,
# `enumerate` or `skip` over them), and in a consumer that folds over all of them where both lengths are exact (a
# `BTreeMap`'s walk, `rev`, `take`, `chain`, an inclusive range, a range of `i128`) or where it reads both by index
# then (a `Vec`'s or an array's `into_iter` of `Copy` elements, and `skip` of it, which a `collect` into a `Vec` does
# not count on), never after `chars`, `split`, a `HashMap`'s walk or `env::args()`.
# Each source is the longer first side, against an empty second, with a closure below the zip that counts its pulls.
ZIP_SOURCES = {
    "a Vec's iter": "v.iter()", "a Vec's into_iter": "v.clone().into_iter()", "a range": "(0..6)",
    "a range of u64": "(0u64..6)", "an inclusive range": "(0..=5)", "an endless range": "(0..)",
    "a range of characters": "('a'..'g')", "bytes": "\"abcdef\".bytes()", "chars": "\"abcdef\".chars()",
    "split": "\"a b c\".split(' ')", "windows": "v.windows(2)", "a BTreeMap's keys": "bm.keys()",
    "a BTreeMap's values": "bm.values()", "a BTreeMap's iter": "bm.iter()", "a BTreeSet": "bs.iter()",
    "a HashMap's keys": "hm.keys()", "a HashMap's iter": "hm.iter()", "a HashSet": "hs.iter()",
    "a VecDeque": "vd.iter()", "a VecDeque's into_iter": "vd.clone().into_iter()", "env::args": "std::env::args()",
    "enumerate": "v.iter().enumerate()", "skip": "v.iter().skip(1)", "skip of an inclusive range": "(0..=5).skip(1)",
    "rev": "v.iter().rev()", "take": "v.iter().take(5)", "step_by": "v.iter().step_by(2)",
    "chain": "v.iter().chain(w.iter())", "peekable": "v.iter().peekable()", "cloned": "v.iter().cloned()",
    "filter": "v.iter().filter(|_| true)", "zip": "v.iter().zip(v.iter())",
    "a Vec's into_iter, skip": "v.clone().into_iter().skip(1)",
    "step_by of a Vec's into_iter": "v.clone().into_iter().step_by(2)",
    "a Vec of lists' into_iter, skip": "vec![vec![1], vec![2], vec![3]].into_iter().skip(1)",
    "step_by of an inclusive range": "(0..=5).step_by(2)", "step_by of rev": "v.iter().rev().step_by(2)",
    "rev of step_by": "v.iter().step_by(2).rev()", "skip of step_by": "v.iter().step_by(2).skip(1)",
    "an array's into_iter": "[0, 1, 2, 3, 4, 5].into_iter()", "an array's iter": "[0, 1, 2, 3, 4, 5].iter()",
    "an array of strings' into_iter": "[\"a\", \"b\", \"c\"].map(String::from).into_iter()",
    "an array of lists' into_iter": "[vec![1], vec![2], vec![3]].into_iter()",
    "an array of tuples, skip": "[(1, 'a'), (2, 'b'), (3, 'c')].into_iter().skip(1)",
    "an array's into_iter, skip": "[0, 1, 2, 3].into_iter().skip(1)",
    "an array's into_iter, rev": "[0, 1, 2].into_iter().rev()",
    "an array's into_iter, enumerate, skip": "[0, 1, 2, 3].into_iter().enumerate().skip(1)",
    "an array's into_iter, take, skip": "[0, 1, 2, 3].into_iter().take(3).skip(1)",
    "a range of i128": "(0i128..6)", "a range of u128": "(0u128..6)", "an inclusive range of i128": "(0i128..=5)",
    "an inclusive range of u128": "(0u128..=5)", "an endless range of i128": "(0i128..)",
    "rev of a range of i128": "(0i128..6).rev()",
    "skip of a range of i128": "(0i128..6).skip(1)", "step_by of a range of u128": "(0u128..6).step_by(2)",
    "a range of i32": "(0i32..6)", "a range of u8": "(0u8..6)", "a range of usize": "(0usize..6)",
    "an inclusive range of u64": "(0u64..=5)",
    "a Vec of Strings' into_iter, skip": "vs.clone().into_iter().skip(1)",
    "a Vec of &strs' into_iter, skip": "vt.clone().into_iter().skip(1)",
    "a Vec of tuples with Strings, skip": "vst.clone().into_iter().skip(1)",
    "a Vec of tuples of a &str and a String, skip": "vts.clone().into_iter().skip(1)",
    "a Vec of &Strings, skip": "vs.iter().collect::<Vec<&String>>().into_iter().skip(1)",
    "a Vec of Options of Strings, skip": "vos.clone().into_iter().skip(1)",
    "a Vec of Options of &strs, skip": "vot.clone().into_iter().skip(1)",
    "a Vec of Results, skip": "vr.clone().into_iter().skip(1)", "a Vec of Boxes, skip": "vb.clone().into_iter().skip(1)",
    "a Vec that to_string made, skip": "made.clone().into_iter().skip(1)",
    "a Vec that map(String::from) made, skip": "\"a b c\".split(' ').map(String::from).collect::<Vec<_>>().into_iter().skip(1)",
    "a Vec of Strings that a function gives, skip": "names().into_iter().skip(1)",
    "a Vec of Boxes that a function gave a local, skip": "boxes.clone().into_iter().skip(1)",
    "a Vec that Strings are pushed to, skip": "pushed.clone().into_iter().skip(1)",
    "a VecDeque's into_iter, skip": "vd.clone().into_iter().skip(1)", "skip of a VecDeque's iter": "vd.iter().skip(1)",
    "a reference's into_iter, skip": "rv.into_iter().skip(1)",
}
ZIP_CONSUMERS = {
    "collect": "Z.collect::<Vec<_>>().len()", "for": "{ let mut c = 0; for _ in Z { c += 1; } c }",
    "next": "{ let mut z = Z; let mut c = 0; while let Some(_) = z.next() { c += 1; } c }", "count": "Z.count()",
    "for_each": "{ let mut c = 0; Z.for_each(|_| c += 1); c }", "fold": "Z.fold(0, |a, _| a + 1)",
    "last": "Z.last().is_some() as usize", "sum": "Z.map(|_| 1).sum::<usize>()",
    "max": "Z.map(|_| 1).max().unwrap_or(0)", "reduce": "Z.map(|_| 1).reduce(|a, b| a + b).unwrap_or(0)",
    "min_by_key": "Z.min_by_key(|_| 1).is_some() as usize",
    "any": "Z.any(|_| false) as usize", "find": "Z.find(|_| false).is_some() as usize",
    "position": "Z.position(|_| false).unwrap_or(0)", "nth": "Z.nth(5).is_some() as usize",
    "a zip of a zip": "Z.zip(w.iter()).count()", "under chain": "Z.chain(Vec::new()).count()",
    "under fuse": "Z.fuse().count()", "under peekable": "{ let mut z = Z.peekable(); z.peek(); z.count() }",
    "unzip": "{ let (a, _): (Vec<_>, Vec<_>) = Z.map(|_| (1, 2)).unzip(); a.len() }",
    "extend": "{ let mut e = Vec::new(); e.extend(Z); e.len() }", "a VecDeque": "Z.collect::<VecDeque<_>>().len()",
    "a String": "Z.map(|_| 'a').collect::<String>().len()", "a BTreeMap": "Z.collect::<BTreeMap<_, _>>().len()",
    "a HashSet": "Z.collect::<HashSet<_>>().len()",
    "an Option": "Z.map(|x| Some(x)).collect::<Option<Vec<_>>>().is_some() as usize",
    "filter, collect": "Z.filter(|_| true).collect::<Vec<_>>().len()",
    "map, collect": "Z.map(|x| x).collect::<Vec<_>>().len()",
}


@pytest.mark.parametrize("source", ZIP_SOURCES)
def test_what_zip_pulls_from_each_source(source, tmp_path):
    lines = []
    for consumer, text in ZIP_CONSUMERS.items():
        for below in (".map(|x| { p.set(p.get() + 1); x })", ".inspect(|_| p.set(p.get() + 1))"):
            chain = ZIP_SOURCES[source] + below + ".zip(u.iter())"
            lines.append(f"p.set(0);\nlet got = {text.replace('Z', chain)};\n"
                         f"println!(\"{consumer}{below[:4]} {{}} {{}}\", got, p.get());")
    prelude = """use std::collections::*;
let p = std::cell::Cell::new(0);
let u: Vec<i64> = Vec::new();
let bm: BTreeMap<i64, i64> = v.iter().map(|x| (*x, *x)).collect();
let bs: BTreeSet<i64> = v.iter().cloned().collect();
let hm: HashMap<i64, i64> = v.iter().map(|x| (*x, *x)).collect();
let hs: HashSet<i64> = v.iter().cloned().collect();
let vd: VecDeque<i64> = v.iter().cloned().collect();
let vs: Vec<String> = v.iter().map(|x| x.to_string()).collect();
let vt: Vec<&str> = vec!["a", "b", "c", "d", "e", "f"];
let vst: Vec<(i64, String)> = v.iter().map(|x| (*x, x.to_string())).collect();
let vts: Vec<(&str, String)> = vec![("a", "b".into()), ("c", "d".into()), ("e", "f".into())];
let vos: Vec<Option<String>> = vec![Some("a".into()), None, Some("c".into())];
let vot: Vec<Option<&str>> = vec![Some("a"), None, Some("c")];
let vr: Vec<Result<i64, String>> = vec![Ok(1), Err("x".into()), Ok(3)];
let vb: Vec<Box<i64>> = vec![Box::new(1), Box::new(2), Box::new(3)];
let made = vec!["a".to_string(), "b".to_string(), "c".to_string()];
let rv = &v;
fn names() -> Vec<String> { vec!["a".into(), "b".into(), "c".into()] }
fn boxed() -> Vec<Box<i64>> { vec![Box::new(1), Box::new(2), Box::new(3)] }
let boxes = boxed();
let mut pushed = Vec::new();
for x in v.iter() { pushed.push(format!("{}", x)); }
"""
    agrees_with_rustc(program(prelude + "\n".join(lines)), tmp_path)


# What `zip` is given decides how Rust walks it: a list by value through its `into_iter`, which it reads by index only
# when it folds over `Copy` elements, and never of a `VecDeque`; a reference (`&v`, or a local or parameter that holds
# one) as a slice. Each is the shorter second side, against first sides that Rust reads by index in every pull.
ZIP_ARGUMENTS = {
    "a Vec by value": "w.clone()", "a Vec in a local, by value": "{ let o = w.clone(); o }", "a reference": "&w",
    "a reference in a local": "rw", "a parameter by reference": "lent(&w)", "iter": "w.iter()",
    "into_iter": "w.clone().into_iter()", "an array by value": "[7, 8]", "a VecDeque by value": "wd.clone()",
    "a reference to a VecDeque": "&wd", "a VecDeque's iter, skip": "wd.iter().skip(1)",
    "a Vec of Strings by value": "ws.clone()", "a Vec of Strings made by to_string": "vec![\"a\".to_string()]",
}
FIRST_SIDES = {"iter": "v.iter()", "skip": "v.iter().skip(1)", "enumerate": "v.iter().enumerate()"}


@pytest.mark.parametrize("argument", ZIP_ARGUMENTS)
def test_what_zip_pulls_by_what_it_is_given(argument, tmp_path):
    lines = []
    for first, side in FIRST_SIDES.items():
        for consumer, text in ZIP_CONSUMERS.items():
            chain = side + ".map(|x| { p.set(p.get() + 1); x })" + ".zip(" + ZIP_ARGUMENTS[argument] + ")"
            lines.append(f"p.set(0);\nlet got = {text.replace('Z', chain)};\n"
                         f"println!(\"{first} {consumer} {{}} {{}}\", got, p.get());")
    prelude = """use std::collections::*;
let p = std::cell::Cell::new(0);
let wd: VecDeque<i64> = w.iter().cloned().collect();
let ws: Vec<String> = vec!["x".to_string(), "y".to_string()];
let rw = &w;
fn lent(w: &Vec<i64>) -> &Vec<i64> { w }
"""
    agrees_with_rustc(program(prelude + "\n".join(lines)), tmp_path)


# What a list holds decides how Rust walks it, whatever made it: the `into_iter` of `Copy` elements (references too,
# and tuples of them) is read by index, and that of `String`s and `Box`es is not. Each way of making a list (a literal
# of `to_string`s, one taken over from another list without a type, what a closure, a generic function, a field, a
# generic struct, enum or impl gives, of `String`s, `&str`s, `Box`es and what they hold) goes through each door:
# `into_iter` and `skip` under a fold, and `zip` given the list by value under a fold and under `next`, with closures
# that count the pulls.
WALKED_MAKINGS = {
    "a literal of to_strings": "vec![\"a\".to_string(), \"b\".to_string(), \"c\".to_string()]",
    "taken over from another list": "s.iter().cloned().collect::<Vec<_>>()",
    "pushed from another list": "{ let mut t = Vec::new(); for x in s.iter() { t.push(x.clone()); } t }",
    "a closure's result": "texts()", "a generic function's": "same(s.clone())", "a field's": "held.names.clone()",
    "a generic struct's field": "Wrap { x: s.clone() }.x", "a generic impl's result": "wrapped.clone().into_x()",
    "references through a generic impl": "wrapped.peek()", "Boxes in a generic struct": "Wrap { x: boxes.clone() }.x",
    "a generic tuple struct's field": "Pair(s.clone(), 1).0",
    "a generic struct made from another": "Wrap { ..wrapped.clone() }.x",
    "what mem::take takes": "std::mem::take(&mut s.clone())", "a concat of lists": "[s.clone(), s.clone()].concat()",
    "a side of an unzip": "{ let (a, _b): (Vec<_>, Vec<_>) = s.iter().map(|x| (x.clone(), 1)).unzip(); a }",
    "a generic enum's variant":
        "match Either::Left::<_, u8>(s.clone()) { Either::Left(t) => t, Either::Right(_) => vec![] }",
    "a tuple with a String": "s.iter().map(|x| (1, x.clone())).collect::<Vec<_>>()",
    "strings that map to_string made": "[\"a\", \"b\", \"c\"].iter().map(|x| x.to_string()).collect::<Vec<_>>()",
    "&strs that split made": "\"a b c\".split(' ').collect::<Vec<_>>()",
    "&strs that as_str made": "s.iter().map(|x| x.as_str()).collect::<Vec<_>>()",
    "Strings that to_owned made of &strs":
        "[\"a\", \"b\"].iter().copied().map(|x: &str| x.to_owned()).collect::<Vec<_>>()",
    "&strs that to_owned made of &&strs": "[\"a\", \"b\"].iter().map(|x: &&str| x.to_owned()).collect::<Vec<_>>()",
    "references to Strings": "s.iter().collect::<Vec<_>>()", "numbers a closure gives": "numbers()",
    "Boxes": "vec![Box::new(1), Box::new(2), Box::new(3)]", "Boxes a generic function gives": "same(boxes.clone())",
    "Boxes that map made": "(1..4).map(Box::new).collect::<Vec<_>>()", "Boxes a closure gives": "boxed()",
    "what Boxes hold": "boxes.iter().map(|b| **b).collect::<Vec<_>>()",
    "references to Boxes": "boxes.iter().collect::<Vec<_>>()", "references a generic function gives": "firsts(&s)",
    "pairs of an index and a reference": "s.iter().enumerate().collect::<Vec<_>>()",
    "pairs of numbers and references": "v.iter().map(|x| (x, 1)).collect::<Vec<_>>()",
    "Options of references": "s.iter().map(|x| Some(x)).collect::<Vec<_>>()",
    "a reference a closure gives": "lent()",
    "Strings that &strs meet": "{ let t = s.clone(); let mut m = std::collections::HashMap::new(); for x in &t { "
                               "if x == \"a\" || x.as_str() < \"b\" { m.insert(x.clone(), 1); } } "
                               "let _ = (m.get(\"a\"), m.contains_key(&t[0]), takes(&t[1]), t[2].clone() + \"!\"); t }",
}


@pytest.mark.parametrize("making", WALKED_MAKINGS)
def test_what_a_list_holds_decides_its_walk(making, tmp_path):
    made = WALKED_MAKINGS[making]
    body = f"""
use std::cell::Cell;
fn same<T>(x: T) -> T {{ x }}
fn firsts<T>(v: &[T]) -> Vec<&T> {{ v.iter().collect() }}
fn takes(s: &str) -> usize {{ s.len() }}
let p = Cell::new(0);
let u: Vec<i64> = Vec::new();
let s = vec!["a".to_string(), "b".to_string(), "c".to_string()];
let held = Named {{ names: s.clone() }};
let texts = || vec!["a".to_string(), "b".to_string(), "c".to_string()];
let numbers = || vec![1, 2, 3];
let lent = || &s;
let boxes = vec![Box::new(1), Box::new(2), Box::new(3)];
let boxed = || vec![Box::new(1u8), Box::new(2), Box::new(3)];
let wrapped = Wrap {{ x: s.clone() }};
let n = {made}.into_iter().skip(1).map(|x| {{ p.set(p.get() + 1); x }}).zip(u.iter()).fold(0, |a, _| a + 1);
println!("into_iter {{}} {{}}", n, p.get());
p.set(0);
let n = v.iter().map(|x| {{ p.set(p.get() + 1); x }}).zip({made}).fold(0, |a, _| a + 1);
println!("zip fold {{}} {{}}", n, p.get());
p.set(0);
let mut z = v.iter().map(|x| {{ p.set(p.get() + 1); x }}).zip({made});
while let Some(_) = z.next() {{}}
println!("zip next {{}}", p.get());"""
    types = """struct Named { names: Vec<String> }
#[derive(Clone)]
struct Wrap<T> { x: T }
impl<T> Wrap<T> { fn into_x(self) -> T { self.x } fn peek(&self) -> &T { &self.x } }
struct Pair<A, B>(A, B);
enum Either<L, R> { Left(L), Right(R) }
"""
    agrees_with_rustc(types + program(body), tmp_path)


# An empty list of lists joins into an empty list, and one of strings into an empty string, however it is made.
def test_what_an_empty_list_joins_into(tmp_path):
    source = """struct W<T> { x: T }
impl<T> W<T> { fn into_x(self) -> T { self.x } }
struct Lists { all: Vec<Vec<i32>> }
fn lists() -> Vec<Vec<u8>> { Vec::new() }
fn same<T>(x: T) -> T { x }
fn main() {
    let a: Vec<Vec<i32>> = Vec::new();
    println!("{:?} {:?}", W { x: a.clone() }.into_x().concat(), W { x: a.clone() }.x.join(&0));
    let f = || lists();
    println!("{:?} {:?} {:?}", f().concat(), f().join(&[0u8][..]), same(lists()).concat());
    let l = Lists { all: Vec::new() };
    let taken: Vec<_> = l.all.iter().cloned().collect();
    println!("{:?} {:?} {:?}", l.all.concat(), taken.join(&1), vec![a.clone()][0].concat());
    let d: Vec<&str> = Vec::new();
    let e: Vec<String> = Vec::new();
    println!("{:?} {:?} {:?}", W { x: d.clone() }.into_x().concat(), same(d).join("-"), W { x: e }.x.join("-"));
    let g: Vec<Vec<String>> = Vec::new();
    let h: Vec<&[i32]> = Vec::new();
    let o: Option<Vec<Vec<i32>>> = Some(vec![]);
    println!("{:?} {:?} {:?}", g.concat(), h.concat(), o.unwrap().concat());
}
"""
    agrees_with_rustc(source, tmp_path)


# A `VecDeque`, however it is made or reached, answers `remove` with an `Option` and is never read by index when it
# is walked by value.
DEQUE_MAKINGS = {
    "VecDeque::from of a Vec": "VecDeque::from(vec![1, 2, 3])",
    "VecDeque::from of an array": "VecDeque::from([1, 2, 3])",
    "a collect": "(1..4).collect::<VecDeque<_>>()",
    "into of a Vec": "{ let q: VecDeque<i32> = vec![1, 2, 3].into(); q }",
    "a generic function's": "same(VecDeque::from(vec![1, 2, 3]))", "a closure's": "deque()",
    "a field's": "held.queue.clone()", "a function's": "made()",
    "a generic struct's field": "Wrap { x: VecDeque::from(vec![1, 2, 3]) }.x",
    "a generic impl's": "Wrap { x: VecDeque::from(vec![1, 2, 3]) }.into_x()",
}


@pytest.mark.parametrize("making", DEQUE_MAKINGS)
def test_a_vecdeque_however_made(making, tmp_path):
    made = DEQUE_MAKINGS[making]
    source = f"""use std::collections::VecDeque;
use std::cell::Cell;
struct Queued {{ queue: VecDeque<i32> }}
struct Wrap<T> {{ x: T }}
impl<T> Wrap<T> {{ fn into_x(self) -> T {{ self.x }} }}
fn same<T>(x: T) -> T {{ x }}
fn made() -> VecDeque<i32> {{ vec![1, 2, 3].into() }}
fn main() {{
    let p = Cell::new(0);
    let u: Vec<i64> = Vec::new();
    let held = Queued {{ queue: VecDeque::from(vec![1, 2, 3]) }};
    let deque = || VecDeque::from(vec![1, 2, 3]);
    let mut q = {made};
    println!("{{:?}} {{:?}} {{:?}}", q.remove(1), q.remove(7), q);
    let n = {made}.into_iter().skip(1).map(|x| {{ p.set(p.get() + 1); x }}).zip(u.iter()).fold(0, |a, _| a + 1);
    println!("into_iter {{}} {{}}", n, p.get());
    p.set(0);
    let n = [1, 2, 3, 4].iter().map(|x| {{ p.set(p.get() + 1); x }}).zip({made}).fold(0, |a, _| a + 1);
    println!("zip {{}} {{}}", n, p.get());
}}
"""
    agrees_with_rustc(source, tmp_path)


def test_a_vecdeque_removes_wherever_it_is_reached(tmp_path):
    source = """use std::collections::{BTreeMap, HashMap, VecDeque};
use std::cell::RefCell;
use std::rc::Rc;
struct W<T> { x: T }
impl<T> W<T> { fn into_x(self) -> T { self.x } fn get(&mut self) -> &mut T { &mut self.x } }
fn conv(v: Vec<i32>) -> VecDeque<i32> { v.into() }
fn take(mut q: VecDeque<i32>) -> Option<i32> { q.remove(0) }
fn fails() -> Result<i32, VecDeque<i32>> { Err(VecDeque::from(vec![1])) }
fn passes() -> Result<i32, VecDeque<i32>> { let n = fails()?; Ok(n) }
fn main() {
    println!("{:?}", W { x: VecDeque::from(vec![1, 2]) }.into_x().remove(0));
    let mut w = W { x: VecDeque::from([1, 2]) };
    println!("{:?}", w.get().remove(1));
    let r = Rc::new(RefCell::new(VecDeque::from(vec![3])));
    println!("{:?}", r.borrow_mut().remove(0));
    let mut m: HashMap<i32, VecDeque<i32>> = HashMap::new();
    m.entry(1).or_insert_with(VecDeque::new).push_back(4);
    println!("{:?}", m.get_mut(&1).unwrap().remove(0));
    let mut b = BTreeMap::new();
    b.entry("k").or_insert_with(VecDeque::new).push_back(5);
    println!("{:?}", b.get_mut("k").unwrap().remove(0));
    let mut qs = vec![VecDeque::new(); 2];
    qs[1].push_back(6);
    for q in qs.iter_mut() { println!("{:?}", q.remove(0)); }
    let mut o = Some(VecDeque::from(vec![7]));
    println!("{:?}", o.as_mut().unwrap().remove(0));
    let mut q: VecDeque<i32> = vec![8, 9].into();
    println!("{:?} {:?}", q.remove(0), conv(vec![10]).remove(0));
    println!("{:?}", take(vec![11].into()));
    if let Err(mut e) = passes() { println!("{:?}", e.remove(0)); }
    let mut d = VecDeque::from(vec![12]);
    println!("{} {:?}", d == vec![12], d.remove(0));
}
"""
    agrees_with_rustc(source, tmp_path)


# `env::args()` is an iterator, as Rust's: its adapters are lazy and it knows its length.
JUDGED["env::args"] = """
let a = std::env::args();
println!("{} {:?} {:?}", a.len(), std::env::args().nth(1), std::env::args().skip(1).collect::<Vec<_>>());
let all: Vec<String> = std::env::args().collect();
println!("{} {}", all.len(), std::env::args().count());
let mut m = std::env::args().map(|s| { println!("map"); s.is_empty() });
println!("made");
println!("{:?} {:?}", m.next(), m.next());
let mut it = std::env::args();
it.next();
println!("{:?} {} {:?}", it.next(), it.len(), it);
for (i, x) in std::env::args().enumerate().skip(1) { println!("{} {:?}", i, x); }
println!("{} {:?}", std::env::args().skip(1).any(|a| a == "b"), std::env::args().skip(1).last());"""


# Each step of a chain asks what the step below gives, by more than one road: asked anew each time, 48 steps would take
# days to build. Built once per step, they take a blink, even under sanitizers.
LONG_CHAIN_STEPS = [".map(|x| x + 1)", ".filter(|x| *x > 0)", ".skip(0)", ".take(100)", ".inspect(|_| {})",
                    ".step_by(1)", ".peekable()", ".map(|x| x - 1)"] * 6


def test_a_long_chain_builds_in_time_that_grows_with_its_length(tmp_path):
    chain = "".join(LONG_CHAIN_STEPS)
    source = program(f"let got: Vec<i64> = v.iter().copied(){chain}.collect();\n"
                     f"let pairs = v.iter().zip(w.iter()).map(|(a, b)| a + b){chain}.count();\n"
                     "println!(\"{:?} {}\", got, pairs);")
    started = time.monotonic()
    compiled(source, tmp_path)
    assert time.monotonic() - started < 20
    agrees_with_rustc(source, tmp_path)
