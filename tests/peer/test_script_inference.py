"""How an integer's type flows where no type is written, judged by rustc: through iterators and their adapters, the
closures they call, a closure stored and called later, patterns, matches, named functions and references, and into
the calls whose result type only its later use tells (`parse`, `collect`, `sum`, a default). Each program must print
what rustc's build of it prints and end with the same status."""

import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUSTC, judged_by_rustc

# `n` is the number of arguments, 1, so that rustc cannot work a result out while it compiles. The values are
# chosen so that an `i32` overflows where an untyped integer would not.
PRELUDE = """
use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};
#[derive(Debug, Clone, Copy)]
struct Point { x: u8, y: i32 }
enum Shape { Dot(u8), Line(u16, u16), Empty }
fn twice(x: &i32) -> i32 { x * 2 }
fn show(x: &u8) -> u8 { *x }
fn first(v: &[i32]) -> Option<i32> { let x = v.first()?; Some(x * 2) }
fn takes_set(s: HashSet<i32>) -> usize { s.len() }
fn takes_tree(s: BTreeSet<i32>) -> Vec<i32> { s.into_iter().collect() }
fn takes_u8(x: u8) -> u8 { x }
fn pair() -> (u8, i32) { (200, 7) }
fn halve(x: f32) -> f32 { x / 2.0 }
struct Sample { level: f32 }
enum Reading { Level(f32), Missing }
fn largest<T: PartialOrd + Copy>(v: &[T]) -> T { let mut m = v[0]; for &x in v { if x > m { m = x; } } m }
fn same<T>(x: T) -> T { x }
fn swapped<A, B>(a: A, b: B) -> (B, A) { (b, a) }
fn shown<T: std::fmt::Display>(x: T) -> String { format!("<{}>", x) }
fn doubled(x: &i32) -> i64 { *x as i64 * 2 }
fn fill(v: &mut Vec<u8>) { v.push(1); }
fn text_length(s: String) -> usize { s.len() }
struct Counter { total: u8, hits: Vec<u32> }
impl Counter {
    fn new() -> Self { Counter { total: 0, hits: Vec::new() } }
    fn add(&mut self, by: u8) { self.total = self.total.wrapping_add(by); }
    fn record(&mut self, x: u32) { self.hits.push(x); }
    fn peak(&self) -> Option<u32> { self.hits.iter().max().copied() }
}
#[derive(Debug, Clone, Copy)]
struct W<T> { v: T }
impl<T: Copy> W<T> {
    fn new(v: T) -> Self { W { v } }
    fn get(&self) -> &T { &self.v }
    fn put(&mut self, v: T) { self.v = v; }
}
struct Pair<A, B> { a: A, b: B }
struct Wrap<T>(T);
enum Slot<T> { Full(T), Empty }
"""

# An element's type flows through each adapter into its closure and out to the consumer.
CASES = {
    "map then max": "let v = vec![2_000_000_000, 2_000_000_000];\nprintln!(\"{:?}\", v.iter().map(|x| x * 2).max());",
    "map then min": "let v = vec![2_000_000_000 + n - 1];\nprintln!(\"{:?}\", v.iter().map(|&x| x + x).min());",
    "map then last": "let m = (1..=n as i32 + 20).map(|i| i * 200_000_000).last();\nprintln!(\"{:?}\", m);",
    "map then sum in i64": "let v = vec![2_000_000_000, 2_000_000_000];\nlet s: i64 = v.iter().map(|&x| x as i64).sum();\nprintln!(\"{}\", s);",
    "a declared sum": "let v = vec![2_000_000_000, 2_000_000_000];\nlet s: i32 = v.iter().sum();\nprintln!(\"{}\", s);",
    "a range's product": "let p: i32 = (1..=20 + n as i32).product();\nprintln!(\"{}\", p);",
    "filter then count": "let v = vec![1, 2, 3, 4];\nlet c = v.iter().filter(|&&x| x % 2 == 0).count();\nprintln!(\"{}\", c - 3);",
    "filter keeps the type": "let v = vec![2_000_000_000, 1];\nfor x in v.iter().filter(|x| **x > 5) { println!(\"{}\", x * 2); }",
    "enumerate in a for": "let v = vec![1_500_000_000, 1_000_000_000];\nfor (i, x) in v.iter().enumerate() { println!(\"{} {}\", i, x + x); }",
    "enumerate's index is a usize": "let v = vec![10, 20];\nfor (i, x) in v.iter().enumerate() { println!(\"{}\", x - i as i32 * 30 + i as i32); }\n"
                                    "for (i, _) in v.iter().enumerate() { println!(\"{}\", i - 1); }",
    "zip of two lists": "let a = vec![2_000_000_000, 1];\nlet b = vec![2_000_000_000, 1];\nfor (x, y) in a.iter().zip(b.iter()) { println!(\"{}\", x + y); }",
    "zip with a range": "let a = vec![200u8, 100];\nfor (x, i) in a.iter().zip(0..) { println!(\"{}\", x + i); }",
    "fold from a literal": "let v = vec![1_000_000_000, 1_000_000_000, 1_000_000_000];\nlet t = v.iter().fold(0, |acc, x| acc + x);\nprintln!(\"{}\", t);",
    "fold over u8": "let v: Vec<u8> = vec![100, 100, 100];\nlet t = v.iter().fold(0, |acc, &x| acc + x);\nprintln!(\"{}\", t);",
    "filter_map and parse": "let v = vec![\"1\", \"x\", \"300\"];\nlet w: Vec<u8> = v.iter().filter_map(|s| s.parse().ok()).collect();\nprintln!(\"{:?}\", w);",
    "flat_map": "let v = vec![vec![1_500_000_000], vec![1_500_000_000]];\nlet s: Vec<i32> = v.iter().flat_map(|r| r.iter().map(|x| x + 1)).collect();\n"
                "println!(\"{:?}\", s);\nprintln!(\"{}\", s[0] + s[1]);",
    "chain": "let a = vec![2_000_000_000];\nlet b = vec![1];\nlet s: Vec<_> = a.iter().chain(b.iter()).map(|x| x * 2).collect();\nprintln!(\"{:?}\", s);",
    "rev, skip and take": "let v = vec![1, 2, 2_000_000_000];\nfor x in v.iter().rev().skip(0).take(1) { println!(\"{}\", x * 2); }",
    "take_while": "let v = vec![2_000_000_000, 5];\nlet w: Vec<_> = v.iter().take_while(|&&x| x > 3).map(|x| x * 2).collect();\nprintln!(\"{:?}\", w);",
    "position is a usize": "let v = vec![5, 6];\nlet p = v.iter().position(|&x| x == 6).unwrap();\nprintln!(\"{}\", p - 2);",
    "any": "let v = vec![2_000_000_000];\nprintln!(\"{}\", v.iter().any(|&x| x * 2 > 0));",
    "all": "let v = vec![2_000_000_000];\nprintln!(\"{}\", v.iter().all(|x| x + x > 0));",
    "find": "let v = vec![1, 2_000_000_000];\nif let Some(x) = v.iter().find(|&&x| x > 1) { println!(\"{}\", x * 2); }",
    "nth": "let v = vec![2_000_000_000];\nprintln!(\"{}\", v.iter().nth(0).unwrap() * 2);",
    "max_by_key over pairs": "let v = vec![(1, 2_000_000_000), (2, 3)];\nlet m = v.iter().max_by_key(|p| p.0).unwrap();\nprintln!(\"{}\", m.0 + m.1 * 0 + m.1);",
    "min_by_key over pairs": "let v = vec![(1, 2_000_000_000), (2, 3)];\nlet m = v.iter().min_by_key(|p| p.1).unwrap();\nprintln!(\"{}\", m.0 + m.1);",
    "for_each": "let v = vec![2_000_000_000];\nv.iter().for_each(|x| println!(\"{}\", x * 2));",
    "a closure that adds to a capture": "let mut total = 0;\nlet v = vec![2_000_000_000, 2_000_000_000];\nv.iter().for_each(|x| total += x);\n"
                                       "println!(\"{}\", total);",
    "sort_by_key": "let mut v = vec![(2, 2_000_000_000), (1, 3)];\nv.sort_by_key(|p| p.0);\nprintln!(\"{}\", v[0].1 + v[1].1);",
    "windows": "let v = vec![2_000_000_000, 2_000_000_000];\nfor w in v.windows(2) { println!(\"{}\", w[0] + w[1]); }",
    "chars map to u32": "let s = \"abc\";\nlet t: u32 = s.chars().map(|c| c as u32).sum();\nprintln!(\"{}\", t);",
    "bytes are u8": "let s = \"\\u{ff}\\u{ff}\";\nlet t: u8 = s.bytes().map(|b| b / 2 + 1).sum();\nprintln!(\"{}\", t);",
    "a closure's pattern parameter": "let v = vec![(1, 2_000_000_000)];\nlet w: Vec<_> = v.iter().map(|&(a, b)| a + b * 2).collect();\nprintln!(\"{:?}\", w);",
    "declared i64 elements stay wide": "let v: Vec<i64> = vec![2_000_000_000];\nlet w: Vec<i64> = v.iter().map(|x| x * 2).collect();\nprintln!(\"{:?}\", w);",
    "a named function given to map": "let v = vec![2_000_000_000, 1];\nlet w: Vec<i64> = v.iter().map(doubled).collect();\n"
                                     "println!(\"{:?}\", w);\nprintln!(\"{}\", v[0] + v[0]);",
    "a number's method that is not followed": "let a = 2_000_000_000 + n as i32 - 1;\nprintln!(\"{:?}\", a.checked_add(1));\nprintln!(\"{}\", a + a);",
    "sum with a turbofish": "let v = vec![2_000_000_000, 2_000_000_000];\nprintln!(\"{}\", v.iter().sum::<i64>());\nprintln!(\"{}\", v[0] + v[1]);",
    "reduce": "let v = vec![1_500_000_000, 1_500_000_000];\nprintln!(\"{:?}\", v.iter().copied().reduce(|x, y| x + y));",
    "split, then parse in a closure": "let s = \"1500000000,1500000000\";\nlet p: Vec<i32> = s.split(',').map(|x| x.parse().unwrap()).collect();\n"
                                     "println!(\"{}\", p[0] + p[1]);",
    "split, then parse told by a later sum": "let s = \"100,200\";\nlet t: u8 = s.split(',').map(|x| x.parse::<u8>().unwrap()).sum();\nprintln!(\"{}\", t);",
    "an i64 literal keeps its class wide": "let v = vec![3_000_000_000i64, 1];\nprintln!(\"{:?}\", v.iter().map(|x| x * 2).max());",
}

# A closure stored in a `let` and called later unifies its parameters with the arguments.
CASES |= {
    "a stored closure": "let double = |x| x * 2;\nprintln!(\"{}\", double(1_500_000_000));",
    "a stored closure given a u8": "let add = |a, b| a + b;\nlet x: u8 = 200;\nprintln!(\"{}\", add(x, 100));",
    "a stored closure's result": "let f = |x: i32| x + 1;\nlet y = f(5);\nprintln!(\"{}\", y * 1_000_000_000);",
    "a stored closure called in a loop": "let f = |i| i * 1_000_000;\nfor i in 0..3000 { if i == 2999 { println!(\"{}\", f(i)); } }",
    "a stored closure called with two types": "let id = |x| x;\nlet a: u8 = id(200);\nprintln!(\"{}\", a as u32 + 100);",
}

# Patterns take the type of what they take apart, and a `match` or `if` joins its arms.
CASES |= {
    "if let Some of a max": "let v = vec![2_000_000_000, 5];\nif let Some(m) = v.iter().max() { println!(\"{}\", m + m); }",
    "while let of a pop": "let mut v = vec![2_000_000_000, 1];\nwhile let Some(x) = v.pop() { println!(\"{}\", x * 2); }",
    "a match on first": "let v = vec![2_000_000_000];\nmatch v.first() { Some(x) => println!(\"{}\", x * 2), None => {} }",
    "a tuple let": "let (a, b) = (2_000_000_000 + n as i32, 2_000_000_000);\nprintln!(\"{}\", a + b);",
    "a tuple let from a typed tuple": "let t = (200u8, 5 + n as i32);\nlet (a, b) = t;\nprintln!(\"{}\", b * 1_000_000_000);\nprintln!(\"{}\", a + 50 * n as u8);",
    "a tuple from a function": "let (a, b) = pair();\nprintln!(\"{}\", b - 8);\nprintln!(\"{}\", a + 100);",
    "a tuple's field": "let t = (1, 2_000_000_000 + n as i32);\nprintln!(\"{}\", t.1 * 2);",
    "a match's value": "let x = match n { 1 => 2_000_000_000, _ => 0 };\nprintln!(\"{}\", x + x);",
    "an if's value": "let x = if n > 0 { 2_000_000_000 } else { 1 };\nprintln!(\"{}\", x * 2);",
    "a struct pattern": "let p = Point { x: 200, y: 0 };\nlet Point { x, y } = p;\nprintln!(\"{}\", y);\nprintln!(\"{}\", x + 100 * n as u8);",
    "a tuple variant": "let s = if n > 0 { Shape::Dot(200) } else { Shape::Empty };\nif let Shape::Dot(v) = s { println!(\"{}\", v + 100); }",
    "a variant in a match": "let s = if n > 0 { Shape::Line(60000, 6000) } else { Shape::Empty };\n"
                            "match s { Shape::Line(a, b) => println!(\"{}\", a + b), _ => println!(\"none\") }",
    "an Ok": "let r: Result<u8, String> = Ok(200);\nif let Ok(v) = r { println!(\"{}\", v + 100); }",
    "a ? on an Option": "println!(\"{:?}\", first(&[2_000_000_000]));",
    "a slice pattern": "let v = vec![2_000_000_000, 2];\nif let [a, b] = v[..] { println!(\"{}\", a + b * 0 + a); }",
    "a binding after an or-pattern": "let x = 2_000_000_000 + n as i32 - 1;\nmatch x { 1 | 2 => println!(\"small\"), y => println!(\"{}\", y + y) }",
    "pairs pushed then walked": "let mut v = Vec::new();\nv.push((1, 2_000_000_000));\nfor (a, b) in &v { println!(\"{}\", a + b * 2); }",
    "a map's pairs": "let mut m = BTreeMap::new();\nm.insert(1, 2_000_000_000);\nfor (k, v) in &m { println!(\"{} {}\", k, v + v); }",
    "a map's values summed": "let mut m = BTreeMap::new();\nm.insert(1, 2_000_000_000);\nm.insert(2, 2_000_000_000);\nlet s: i32 = m.values().sum();\n"
                             "println!(\"{}\", s);",
    "an entry's count through two names": "let mut m = HashMap::new();\nfor w in [\"a\", \"b\", \"a\"] {\n"
                                          "let count = m.entry(w).or_insert(0);\nlet same = count;\n*same += 1_500_000_000;\n}\n"
                                          "println!(\"{:?}\", m.get(\"b\"));",
    "an entry's count": "let mut m = HashMap::new();\nfor w in [\"a\", \"b\", \"a\"] { *m.entry(w).or_insert(2_000_000_000) += 1_000_000_000; }\n"
                        "println!(\"{}\", m.len());",
}

# A named function's parameter, `&x` and `*r` carry the integer type.
CASES |= {
    "a reference parameter": "let a = 2_000_000_000;\nprintln!(\"{}\", twice(&a));",
    "a reference to a u8 parameter": "let a = 200;\nshow(&a);\nprintln!(\"{}\", a + 100);",
    "reading through a reference": "let a = 2_000_000_000 + n as i32 - 1;\nlet r = &a;\nprintln!(\"{}\", *r + *r);",
    "a list lent as &mut": "let mut v = Vec::new();\nfill(&mut v);\nv.push(200);\nprintln!(\"{:?}\", v);\nprintln!(\"{}\", v[1] + 100);",
    "a list lent as &mut, then walked": "let mut v = vec![100];\nfill(&mut v);\nfor x in &v { println!(\"{}\", x * 2 + 10); }",
    "the library's functions": "let a = 2_000_000_000 + n as i32 - 1;\nlet b = std::cmp::max(a, 1);\nprintln!(\"{:?}\", char::from_digit(7, 10));\n"
                               "let s = 1_000_000_000;\nstd::thread::sleep(std::time::Duration::from_millis(s * 0));\n"
                               "println!(\"{}\", s * 4);\nprintln!(\"{:?}\", i8::from_str_radix(\"-80\", 16));\nprintln!(\"{}\", b + b);",
    "elements read through iter_mut": "let mut v = vec![2_000_000_000, 1];\nlet mut total = 0;\nfor x in v.iter_mut() { total += *x; }\n"
                                      "println!(\"{}\", total);\nprintln!(\"{}\", total + total);",
    "a record changed through iter_mut().next()": "let mut w = vec![Point { x: 1, y: 2_000_000_000 }];\nlet r = w.iter_mut().next().unwrap();\n"
                                                  "r.x += 5;\nprintln!(\"{:?}\", w);\nprintln!(\"{}\", w[0].y + w[0].y);",
    "a vec pushed then indexed": "let mut v = Vec::new();\nv.push(2_000_000_000);\nprintln!(\"{}\", v[0] * 2);",
    "unwrap_or": "let v: Vec<i32> = Vec::new();\nlet m = v.iter().max().copied().unwrap_or(2_000_000_000);\nprintln!(\"{}\", m + m);",
}

# A generic function's type parameter is a class of its own at each call; a method of the program's own type gives
# its arguments the declared types.
CASES |= {
    "a generic function over a slice": "let v = vec![2_000_000_000, 5];\nlet m = largest(&v);\nprintln!(\"{}\", shown(m));\nprintln!(\"{}\", m + m);",
    "a generic identity": "let s = same(1_500_000_000 + n as i32);\nprintln!(\"{}\", s + s);",
    "a generic identity of a u8": "let s = same(200u8);\nlet t = same(100 + n as u8 - 1);\nprintln!(\"{}\", t);\nprintln!(\"{}\", s + t);",
    "a generic pair": "let (b, a) = swapped(200u8, 2_000_000_000 + n as i32 - 1);\nprintln!(\"{} {}\", b, a);\nprintln!(\"{}\", a + a);",
    "a generic called twice with two types": "let a = same(3_000_000_000u64);\nlet b = same(1);\nprintln!(\"{} {}\", a * 2, b);",
    "a method's declared parameter": "let mut c = Counter::new();\nlet x = 200;\nc.add(x);\nprintln!(\"{}\", c.total);\nprintln!(\"{}\", x + 100 * n as u8);",
    "a function declared in the block": "fn widen(x: u64) -> u64 { x * 3 }\nlet a = 2_000_000_000;\nprintln!(\"{}\", widen(a) + a);",
    "a function declared in the block, of u8": "fn keep(x: &u8) -> u8 { *x }\nlet a = 200;\nkeep(&a);\nprintln!(\"{}\", a + 100 * n as u8);",
    "a method's result": "let mut c = Counter::new();\nc.record(4_000_000_000);\nlet p = c.peak().unwrap();\nprintln!(\"{}\", p + 300_000_000);",
}

# `parse`, `collect`, `sum`, `product` and a default make what the later use of their value tells.
CASES |= {
    "parse told by a later u8": "let s = \"200\";\nlet x = s.parse().unwrap();\nlet y: u8 = x;\nprintln!(\"{}\", y + 50);\nprintln!(\"{}\", x + 100);",
    "parse told by a parameter": "let x = \"100\".parse().unwrap_or(7);\nprintln!(\"{}\", x + 100 + n as u8);\nprintln!(\"{}\", takes_u8(x));",
    "parse of a number too big for the later u8": "let x = \"300\".parse().unwrap_or(7);\nprintln!(\"{}\", takes_u8(x));",
    "parse that only literals meet is an i32": "let x = \"3000000000\".parse().unwrap_or(1);\nprintln!(\"{}\", x + 1);",
    "collect told by a set parameter": "let v = vec![1, 1, 2];\nlet set = v.iter().cloned().collect();\nprintln!(\"{}\", takes_set(set));",
    "collect told by an ordered set parameter": "let v = vec![3, 1, 3];\nlet set = v.into_iter().collect();\nprintln!(\"{:?}\", takes_tree(set));",
    "collect into a declared set of _": "let v = vec![3, 1, 3];\nlet set: BTreeSet<_> = v.iter().collect();\nprintln!(\"{:?}\", set);",
    "sum told by a later u8": "let v: Vec<u8> = vec![100, 100];\nlet s = v.iter().sum();\nlet t: u8 = s;\nprintln!(\"{}\", t);",
    "a default told by a later u8": "let mut x = Default::default();\nlet y: u8 = 250;\nif n > 0 { x = y; }\nprintln!(\"{}\", x + 10);",
    "unwrap_or_default of a usize": "let v = vec![\"x\"];\nlet a = v.iter().map(|s| s.len()).max().unwrap_or_default();\nprintln!(\"{}\", a - 2);",
    "or_default of a map of u8": "let mut m: HashMap<&str, u8> = HashMap::new();\n*m.entry(\"a\").or_default() += 200;\n*m.entry(\"a\").or_default() += 100;\n"
                                 "println!(\"{:?}\", m);",
}


# A float is an f32 where its later use makes it one, and an f64 otherwise.
CASES |= {
    "a float pushed into a Vec<f32>": "let x = 0.1;\nlet mut v: Vec<f32> = Vec::new();\nv.push(x);\nprintln!(\"{} {:?}\", x + 0.2, v);",
    "a float given to an f32 parameter": "let y = 0.1;\nprintln!(\"{}\", halve(y) + y);",
    "a float given to a closure's f32 parameter": "let f = |x: f32| x * 3.0;\nlet y = 0.1;\nprintln!(\"{} {}\", f(y), y * 3.0);",
    "a float stored in an f32 field": "let x = 0.1;\nlet s = Sample { level: x };\nprintln!(\"{} {}\", s.level, x * 3.0);",
    "a float in a variant's f32 field": "let x = 0.1;\nlet r = if n > 0 { Reading::Level(x) } else { Reading::Missing };\n"
                                        "if let Reading::Level(l) = r { println!(\"{}\", l * 3.0); }\nprintln!(\"{}\", x * 3.0);",
    "a quotient that a later f32 makes one": "let a = 1.0 / 3.0;\nlet b: f32 = a;\nprintln!(\"{} {}\", a, b);",
    "f32 elements summed": "let v = vec![0.1, 0.2];\nlet s: f32 = v.iter().sum();\nprintln!(\"{} {}\", s, v[0] + v[1]);",
    "an f32 through map": "let v: Vec<f32> = vec![0.1, 0.2];\nlet w: Vec<_> = v.iter().map(|x| x * 3.0).collect();\nprintln!(\"{:?}\", w);",
    "parse of an f32 told later": "let x = \"0.1\".parse().unwrap();\nlet y: f32 = x;\nprintln!(\"{} {}\", x * 3.0, y);",
    "untyped floats stay f64": "let a = 0.1;\nlet b = a * 3.0;\nprintln!(\"{} {}\", b, (a as f32) * 3.0);",
    "sqrt keeps the f32": "let x = 2.0;\nlet y: f32 = x;\nprintln!(\"{}\", x.sqrt() * 3.0);",
}

# A default that only a later use names is of that type.
CASES |= {
    "a default told by a String parameter": "let a = Default::default();\nprintln!(\"{}\", text_length(a));",
    "a default told by a set parameter": "let b = Default::default();\nprintln!(\"{}\", takes_set(b));",
    "or_default of a declared map of lists": "let mut m: HashMap<usize, Vec<u8>> = HashMap::new();\nm.entry(3).or_default().push(200);\n"
                                             "println!(\"{:?}\", m);\nprintln!(\"{}\", m[&3][0] + 100);",
    "unwrap_or_default of an argument": "let k = std::env::args().nth(5).unwrap_or_default();\nprintln!(\"[{}]\", k);",
    "or_default of a declared map of strings": "let mut m: HashMap<u8, String> = HashMap::new();\nm.entry(1).or_default().push('a');\n"
                                               "println!(\"{:?}\", m);",
}

# A generic struct's or enum's type parameters are those of each value, which its making, a declared type, a field,
# a pattern and a method reach; where they are not followed, a field stays untyped rather than guessed. `k` is 2, an
# untyped integer that rustc cannot work out while it compiles.
GENERIC = "let k = if n > 5 { 1 } else { 2 };\n"
CASES |= {
    name: GENERIC + body
    for name, body in {
        "a field of a generic struct": "let w = W { v: 1_000_000_000 * k };\nlet x = w.v * 2;\nprintln!(\"{}\", x);",
        "a declared W<u8>": "let w: W<u8> = W { v: 100 * k };\nprintln!(\"{}\", w.v + 100);",
        "a field given to a u8 parameter": "let w = W { v: 100 * k };\nprintln!(\"{}\", show(&w.v));\nprintln!(\"{}\", w.v + 100);",
        "two values, two types": "let a = W { v: 100 * k as u8 };\nlet b = W { v: 1_000_000_000 * k };\nprintln!(\"{}\", b.v + b.v);\n"
                                 "println!(\"{}\", a.v + 100);",
        "a pair of two types": "let p = Pair { a: 100 * k as u8, b: 1_000_000_000 * k };\nprintln!(\"{}\", p.a);\nprintln!(\"{}\", p.b + p.b);",
        "a pair taken apart": "let p = Pair { a: 7u8, b: 1_000_000_000 * k };\nlet Pair { a, b } = p;\nprintln!(\"{}\", a);\n"
                              "println!(\"{}\", b * 2);",
        "a generic tuple struct": "let w = Wrap(1_000_000_000 * k);\nlet Wrap(inner) = w;\nprintln!(\"{}\", inner + inner);",
        "a generic enum of the program's own": "let s = Slot::Full(1_000_000_000 * k);\n"
                                               "match s { Slot::Full(x) => println!(\"{}\", x * 2), Slot::Empty => println!(\"-\") }",
        "a generic enum of u8": "let s: Slot<u8> = Slot::Full(100 * k);\nif let Slot::Full(x) = s { println!(\"{}\", x + 100); }",
        "generic structs in a Vec": "let v = vec![W { v: 1 }, W { v: 1_000_000_000 * k }];\nfor w in &v { println!(\"{}\", w.v * 2); }",
        "a method with &self returning the field": "let w = W::new(1_000_000_000 * k);\nprintln!(\"{}\", w.get() * 2);",
        "a method on a literal's value": "let w = W { v: 1_000_000_000 * k };\nprintln!(\"{}\", *w.get() * 2);",
        "a method that stores the field": "let mut w = W { v: 1 };\nw.put(3_000_000_000i64 * k);\nprintln!(\"{}\", w.v * 2);",
        "a field made i64 by a later use": "let w = W { v: 1_000_000_000 * k };\nlet big: i64 = w.v;\nprintln!(\"{} {}\", w.v * 2, big);",
        "a field made i64 by an assignment": "let mut w = W { v: 1_000_000_000 * k };\nw.v = 3_000_000_000i64;\nprintln!(\"{}\", w.v * 2);",
    }.items()
}


# An f32 and an f64 that must be of one type, which rustc refuses, through any door that inference follows.
MIXED_FLOATS = {
    "a cast to f64 times an f32": "let a = 1.5 as f64;\nlet b = 2.0f32;\nprintln!(\"{}\", a * b);",
    "a parsed f64 plus a declared f32": "let c: f32 = 0.5;\nlet d = \"2.5\".parse::<f64>().unwrap();\nprintln!(\"{}\", d + c);",
    "an f64 parameter given an f32 through a closure": "let f = |x: f64| x * 2.0;\nlet v: Vec<f32> = vec![1.0];\n"
                                                        "println!(\"{:?}\", v.iter().map(|&y| f(y)).collect::<Vec<_>>());",
}


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + CASES[name] + "\n}\n"
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("name", MIXED_FLOATS)
def test_an_f32_meeting_an_f64_is_refused(name, tmp_path):
    source = tmp_path / "mixed.rs"
    source.write_text(PRELUDE + "fn main() {\n" + MIXED_FLOATS[name] + "\n}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "mixed", source], capture_output=True).returncode != 0
    refused = subprocess.run([FORJ, "build", source], capture_output=True)
    assert refused.returncode != 0 and "f32 bir f64 ile" in refused.stderr.decode()
