"""How an integer's type flows where no type is written, judged by rustc: through iterators and their adapters, the
closures they call, a closure stored and called later, patterns, matches, named functions and references, and into
the calls whose result type only its later use tells (`parse`, `collect`, `sum`, a default). Each program must print
what rustc's build of it prints and end with the same status."""

import subprocess
from pathlib import Path

import pytest

from tests.harness import BUILD
from tests.script_tools import (EDITION, FORJ, RUNNER, RUSTC, SAMPLES, agrees_with_rustc, in_main, judged_by_rustc,
                                marked_line, mismatched, refused_by_both, refused_on_marked_line)

# `n` is the number of arguments, 1, so that rustc cannot work a result out while it compiles. The values are
# chosen so that an `i32` overflows where an untyped integer would not.
PRELUDE = """
use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};
const SMALL: u8 = 200;
const STEP: i32 = 1_500_000_000;
static WIDE: i64 = 3_000_000_000;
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
impl W<u8> {
    fn beside(&self, other: &Self) -> u8 { let k = if other.v > 5 { 1 } else { 2 }; let mut o = vec![self.v]; o.push(100 * k); o[1] + 100 }
    fn made() -> Self { let k = if std::env::args().count() > 5 { 1 } else { 2 }; let mut w = W::new(1); w = W { v: 100 * k }; println!("{}", w.v + 100); w }
}
impl W<i64> {
    fn wide(&self) -> i64 { let k = if self.v > 5 { 1 } else { 2 }; let mut o = vec![self.v]; o.push(1_500_000_000 * k); o[1] + o[1] }
}
struct Pair<A, B> { a: A, b: B }
struct Holder<T> { s: Slot<T> }
struct Op { f: Box<dyn Fn(i32) -> i32> }
struct Wrap<T>(T);
enum Slot<T> { Full(T), Empty }
fn at_seven<F: Fn(i32) -> i32>(g: F) -> i32 { g(7) }
fn at_seven_by_ref<F>(g: &F) -> i32 where F: Fn(i32) -> i32 { g(7) }
fn feed<F: FnMut(u8)>(mut g: F) { g(200); }
fn called_big<F: Fn(i64) -> i64>(g: F) -> i64 { let x = g(3_000_000_000); x + x }
fn made_by<F: Fn() -> i32>(g: F) -> i32 { let mut x = g(); x = 2_000_000_000 + x * 0; x + x }
fn given(g: impl Fn(i32) -> i32) -> i32 { g(7) }
fn adder(n: i32) -> impl Fn(i32) -> i32 { move |x| x + n }
fn compose(f: impl Fn(i32) -> i32, g: impl Fn(i32) -> i32) -> impl Fn(i32) -> i32 { move |x| g(f(x)) }
trait Account { fn add(&mut self, x: i32) -> i32; fn level(&self) -> u8; }
trait Keep { fn keep<T: Copy>(&self, x: T) -> T; }
struct Till(i32);
impl Account for Till {
    fn add(&mut self, x: i32) -> i32 { self.0 += x; self.0 }
    fn level(&self) -> u8 { 200 }
}
impl Keep for Till { fn keep<T: Copy>(&self, x: T) -> T { x } }
fn deposit<T: Account>(t: &mut T, x: i32) { let c = x * 0 + 1_000_000_000 * (t.level() as i32 / 100); t.add(c); println!("{}", c + c); }
fn deposit_where<T>(t: &mut T) where T: Account { let mut l = t.level(); l = 100 + l * 0; println!("{}", l + l); }
fn deposit_dyn(t: &mut dyn Account, k: i64) { let c = 1_000_000_000 * k as i32 + 0 * t.add(0); println!("{}", c + c); }
fn kept<K: Keep>(t: &K, k: i64) { let z = 1_000_000_000 * (k / k); let y = t.keep(z); let big: i64 = y; println!("{}", z + z + big); }
struct Pen<T> { s: T }
impl<T: Account> Pen<T> { fn go(&mut self, k: i64) { let c = 1_000_000_000 * (k / k) as i32 * 2; self.s.add(c); println!("{}", c + c); } }
impl<T> Pen<T> where T: Account { fn lend(&mut self, t: &mut T) { let c = 1_000_000_000 * if t.level() > 5 { 2 } else { 1 }; t.add(c); println!("{}", c + c + self.s.add(0)); } }
struct Caller<F> { f: F }
impl<F: Fn(i32) -> i32> Caller<F> { fn go(&self, k: i64) { let c = 1_000_000_000 * (k / k) as i32 * 2; (self.f)(c); println!("{}", c + c); } }
trait Conv<T> { fn get(&self) -> T; fn put(&mut self, x: T); }
struct Byte(u8);
impl Conv<u8> for Byte { fn get(&self) -> u8 { self.0 } fn put(&mut self, x: u8) { self.0 = x; } }
trait Merge { fn merge(&self, other: &Self) -> Self; fn put(&mut self, x: i32); }
impl Merge for Till { fn merge(&self, o: &Self) -> Self { Till(self.0 + o.0) } fn put(&mut self, x: i32) { self.0 = x; } }
fn merged<T: Merge>(a: &T, k: i64) { let mut m = a.merge(a); let c = 1_000_000_000 * if k > 5 { 1 } else { 2 }; m.put(c); println!("{}", c + c); }
trait Wide { fn add(&mut self, x: i64) -> i64; }
struct Big(i64);
impl Wide for Big { fn add(&mut self, x: i64) -> i64 { self.0 += x; self.0 } }
fn deposit_wide<T: Wide>(t: &mut T, k: i64) { let c = 1_500_000_000 * (k / k); let d = c * 2; t.add(d); println!("{}", d + d); }
trait Tag { fn tag(&self) -> i32; }
impl Tag for Till { fn tag(&self) -> i32 { 2_000_000_000 + self.0 * 0 } }
fn tagged<T: Account + Tag>(t: &mut T) { let c = if std::env::args().count() > 5 { 1 } else { 1_500_000_000 }; t.add(c); println!("{}", c + c); }
fn tagged_where<T>(t: &mut T) where T: Tag + Account { let k = if std::env::args().count() > 5 { 1 } else { 1_500_000_000 }; if t.tag() > k { println!("{}", t.level()); } println!("{}", k + k); }
fn tagged_wide<T: Tag + Account>(t: &T) -> i64 { let k = 1_500_000_000; let w = k + k; w + t.tag() as i64 }
fn byte_of<C: Conv<u8>>(c: &mut C) { let z = if std::env::args().count() > 5 { 1 } else { 250 }; c.put(z); println!("{}", c.get()); println!("{}", z + 10); }
fn byte_where<C>(c: &C) where C: Conv<u8> { let z = if std::env::args().count() > 5 { 1 } else { 200 }; println!("{}", c.get() == z); println!("{}", z + z); }
fn byte_wide<C: Conv<u8>>(c: &C) { let z = 200; let w: i64 = z * 20_000_000; println!("{} {}", c.get(), w); }
fn bytes_in(v: impl Iterator<Item = u8>) { let k = if std::env::args().count() > 5 { 1 } else { 200 }; for b in v { if b == k { println!("hit"); } } println!("{}", k + k); }
fn bytes_out() -> impl Iterator<Item = u8> { (0..10).map(|x| x * 30) }
fn bytes_boxed() -> Box<dyn Iterator<Item = u8>> { Box::new(vec![100, 200].into_iter()) }
fn bytes_bound<I: Iterator<Item = u8>>(v: I) -> u8 { let mut t = 0; for b in v { t += b; } t }
fn bytes_where<I>(v: I) -> usize where I: Iterator<Item = u8> { let k = if std::env::args().count() > 5 { 1 } else { 200 }; let n = v.filter(|b| *b == k).count(); println!("{}", k + k); n }
fn wides_in(v: impl Iterator<Item = i64>) -> i64 { let k = 2_000_000_000; let mut t = 0; for b in v { t += b + k; } t }
fn made_from<T: From<u8> + std::fmt::Display>() { let k = if std::env::args().count() > 5 { 1 } else { 200 }; let t = T::from(k); println!("{} {}", t, k + k); }
fn made_into<T: Copy + Into<u8>>(a: T) { let k = if std::env::args().count() > 5 { 1 } else { 200 }; let w = a.into() + k * 0; println!("{}", w); println!("{}", k + k); }
fn made_into_wide<T: Into<i64>>(a: T) -> i64 { let k = 2_000_000_000; let w = a.into(); w + k + k }
fn shown_len<T: std::fmt::Display>(a: T) { let s = a.to_string(); let k = if std::env::args().count() > 5 { 1 } else { 2_000_000_000 }; let n = s.len() as i32 * 0 + k; println!("{}", n + n); }
fn ordered<T: Ord + Copy>(a: T, b: T) { let k = if std::env::args().count() > 5 { 1 } else { 2_000_000_000 }; let o = a.cmp(&b) as i32 * 0 + k.max(a.max(b).cmp(&b) as i32); println!("{}", o + o); }
fn partly_ordered<T: PartialOrd + Copy>(a: T, b: T) { let k = if std::env::args().count() > 5 { 1 } else { 2_000_000_000 }; let c = if a.partial_cmp(&b).unwrap().is_lt() { k } else { 2 }; println!("{}", c + c); }
fn bump(r: &mut i32) { *r += 1; }
fn bump_wide(r: &mut i64) { *r += 1; }
fn bump_byte(r: &mut u8) { *r += 1; }
enum Many<T> { Of(T, u8, T), Not }
struct Pot<T> { v: T }
impl<T: Into<u8> + Copy> Pot<T> { fn level(&self, x: T) -> u8 { let k = if std::env::args().count() > 5 { 1 } else { 200 }; let w = x.into() + k * 0; println!("{}", w); println!("{}", k + k); 0 } }
impl<T: Into<u8> + Copy> Pot<T> { fn own(&self) { let k = if std::env::args().count() > 5 { 1 } else { 255 }; let x = self.v; let y = x.into(); println!("{}", self.v.into() + 1); println!("{}", y + k); } }
impl Tag for Byte { fn tag(&self) -> i32 { 2_000_000_000 + self.0 as i32 * 0 } }
fn byte_tagged<C: Conv<u8> + Tag>(c: &mut C) { let z = if std::env::args().count() > 5 { 1 } else { 250 }; c.put(z); println!("{} {}", c.get(), c.tag()); println!("{}", z + 10); }
fn tagged_byte_where<C>(c: &C) where C: Tag + Conv<u8> { let k = if std::env::args().count() > 5 { 1 } else { 1_500_000_000 }; let g = c.get(); if c.tag() > k { println!("{}", g); } println!("{}", k + k); }
fn tagged_byte_wide<C: Tag + Conv<u8>>(c: &C) { let z = 200; let w: i64 = z * 20_000_000; println!("{} {}", c.get() == 5, w); }
trait Pick<T> { fn pick(&self) -> T; fn drop_in(&mut self, x: T); }
fn two_ways<C: Pick<u8> + Pick<u16>>(c: &mut C) -> u32 { let a: u8 = c.pick(); c.drop_in(5u16); let b = c.pick(); let w: u16 = b; a as u32 + w as u32 }
fn two_from<T: From<u8> + From<u16> + std::fmt::Display>(x: u8) -> String { let y = 300; let t = T::from(y); let _w: u16 = y; format!("{} {}", T::from(x), t) }
fn two_into<T: Into<u8> + Into<u16> + Copy>(a: T) -> u32 { let x: u8 = a.into(); let y = a.into(); let z: u16 = y; let k = 65_400; x as u32 + (z + k) as u32 }
fn takes_wide(x: i64) -> i64 { x * 100_000_000 }
fn widened(a: u16) -> u64 { a.into() }
struct Level(f32);
impl Conv<f32> for Level { fn get(&self) -> f32 { self.0 } fn put(&mut self, x: f32) { self.0 = x; } }
impl Tag for Level { fn tag(&self) -> i32 { 1 } }
struct Depth(f64);
impl Conv<f64> for Depth { fn get(&self) -> f64 { self.0 } fn put(&mut self, x: f64) { self.0 = x; } }
impl Tag for Depth { fn tag(&self) -> i32 { 2 } }
struct Jar<C> { c: C }
impl<C: Conv<u8> + Tag> Jar<C> { fn both(&self) -> u8 { let z = if std::env::args().count() > 5 { 1 } else { 200 }; if self.c.get() == z && self.c.tag() > 0 { println!("same"); } println!("{}", z + z); z } }
impl<C: Conv<u8>> Jar<C> { fn more(&self) -> u8 { let z = if std::env::args().count() > 5 { 1 } else { 200 }; if self.c.get() == z { println!("same"); } println!("{}", z + z); z } }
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
    # A constant is of its declared type wherever it is used, and so is what it meets.
    "a u8 constant beside an untyped value": "let mut k = 50;\nif n > 0 { k = 100; }\nprintln!(\"{}\", SMALL + k);",
    "an i32 constant in a loop": "let mut t = 0;\nfor _ in 0..n + 1 { t += STEP; }\nprintln!(\"{}\", t);",
    "an i64 static and a range to a constant": "let mut t = 0;\nfor i in 0..SMALL { t += i as i64; }\n"
                                               "let w = WIDE + t * 1_000_000;\nprintln!(\"{} {}\", w, WIDE * 2);",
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
        "a unit variant beside a full one": "let mut s = Slot::Empty;\nif k > 0 { s = Slot::Full(1_000_000_000 * k); }\n"
                                            "match s { Slot::Full(x) => println!(\"{}\", x + x), Slot::Empty => println!(\"e\") }",
        "a unit variant made u8 later": "let mut s = Slot::Empty;\nif k > 0 { s = Slot::Full(100 * k); }\n"
                                        "if let Slot::Full(x) = s { let y: u8 = x; println!(\"{}\", y + 100); }",
        "a unit variant made i64 later": "let mut s = Slot::Empty;\nif k > 0 { s = Slot::Full(1_500_000_000 * k); }\n"
                                         "if let Slot::Full(x) = s { let big: i64 = x; println!(\"{}\", big + big); }",
        "unit variants in a Vec": "let mut v = vec![Slot::Empty, Slot::Empty];\nv[1] = Slot::Full(1_000_000_000 * k);\n"
                                  "for s in &v { if let Slot::Full(x) = s { println!(\"{}\", x + x); } }",
        "a unit variant returned": "let f = |b: bool| if b { Slot::Empty } else { Slot::Full(1_000_000_000 * k) };\n"
                                   "if let Slot::Full(x) = f(false) { println!(\"{}\", x * 2); }",
        "a unit variant in a field": "let mut h = Holder { s: Slot::Empty };\nh.s = Slot::Full(1_000_000_000 * k);\n"
                                     "if let Slot::Full(x) = h.s { println!(\"{}\", x + x); }",
        "a unit variant from a match arm": "let t = match k { 1 => Slot::Empty, _ => Slot::Full(1_000_000_000 * k) };\n"
                                           "if let Slot::Full(x) = t { println!(\"{}\", x + x); }",
        "a unit variant pushed": "let mut v = Vec::new();\nv.push(Slot::Empty);\nv.push(Slot::Full(1_000_000_000 * k));\n"
                                 "for s in &v { if let Slot::Full(x) = s { println!(\"{}\", x + x); } }",
        "a None then a Some": "let mut o = None;\nif k > 0 { o = Some(1_000_000_000 * k); }\nif let Some(x) = o { println!(\"{}\", x + x); }",
        "..base twice": "let p = Pair { a: 1, b: 2 };\nlet q = Pair { b: 1_000_000_000 * k, ..p };\nlet r = Pair { a: 5, ..q };\n"
                        "println!(\"{}\", r.a);\nprintln!(\"{}\", r.b + r.b);",
        "..base of a call's value": "fn made() -> W<u8> { W { v: 1 } }\nlet q = W { v: 100 * k, ..made() };\nprintln!(\"{}\", q.v + 100);",
        "a struct made with ..base": "let p = Pair { a: 1, b: 1_000_000_000 * k };\nlet q = Pair { a: 2, ..p };\nprintln!(\"{}\", q.a);\n"
                                     "println!(\"{}\", q.b + q.b);",
        "the base takes the new field's type": "let p = W { v: 1 };\nlet q = W { v: 1_000_000_000 * k, ..p };\nprintln!(\"{}\", p.v);\n"
                                               "println!(\"{}\", q.v * 2);",
        "a Some of untyped integers": "let s = Some(1_000_000_000 * k);\nif let Some(x) = s { println!(\"{}\", x + x); }",
        "an Ok and an Err": "let r: Result<_, String> = if k > 5 { Err(\"no\".to_string()) } else { Ok(1_000_000_000 * k) };\n"
                            "match r { Ok(x) => println!(\"{}\", x * 2), Err(e) => println!(\"{}\", e) }",
        "a Some made i64 later": "let s = Some(1_500_000_000 * k);\nif let Some(x) = s { let big: i64 = x; println!(\"{}\", big + big); }",
        "self and Self of an impl W<u8>": "let w = W { v: 1u8 };\nprintln!(\"{}\", w.beside(&W { v: 2 }));",
        "Self as the result of an impl W<u8>": "let w = W::made();\nprintln!(\"{}\", w.v);",
        "self of an impl W<i64>": "let w = W { v: 1i64 };\nprintln!(\"{}\", w.wide());",
        "a closure given to an Fn bound": "let c = 1_000_000_000 * k;\nprintln!(\"{}\", at_seven(|v| v * 0 + c));\nprintln!(\"{}\", c + c);",
        "a closure given to a where bound": "let c = |v| v;\nprintln!(\"{}\", at_seven_by_ref(&c));\nlet z = c(1_000_000_000 * k);\n"
                                            "println!(\"{}\", z + z);",
        "a closure given to an FnMut bound": "let mut seen = Vec::new();\nfeed(|v| seen.push(v));\nprintln!(\"{}\", seen[0] + 100);",
        "an Fn bound of i64 inside": "println!(\"{}\", called_big(|v| v));",
        "an Fn bound's result inside": "println!(\"{}\", made_by(|| 1));",
        "a closure given to impl Fn": "let c = |x| x;\nprintln!(\"{}\", given(c));\nlet z = c(1_000_000_000 * k);\nprintln!(\"{}\", z + z);",
        "a closure that impl Fn returns": "let a = adder(1);\nlet c = 1_000_000_000 * k;\nprintln!(\"{}\", a(c));\nprintln!(\"{}\", c + c);",
        "a boxed dyn Fn": "let fs: Vec<Box<dyn Fn(i32) -> i32>> = vec![Box::new(|x| x + 1)];\nlet c = 1_000_000_000 * k;\n"
                          "let f = &fs[0];\nprintln!(\"{}\", f(c) - c);\nprintln!(\"{}\", c + c);",
        "an FnMut bound's argument": "fn each<F: FnMut(i32)>(mut f: F) { f(1_000_000_000); f(1_000_000_000); }\nlet mut t = 0;\n"
                                     "each(|v| t += v);\nprintln!(\"{}\", t);",
        "an Fn(i64) bound's argument": "fn each<F: Fn(i64)>(f: F) { f(3_000_000_000); }\nlet c = 1_500_000_000 * k;\n"
                                       "each(|v| println!(\"{}\", v + c));\nprintln!(\"{}\", c + c);",
        "a boxed Fn in a field, called": "let o = Op { f: Box::new(|x| x) };\nlet c = 1_000_000_000 * k;\nprintln!(\"{}\", (o.f)(c) - c);\n"
                                         "println!(\"{}\", c + c);",
        "a named function as a value": "let h = twice;\nlet c = 1_000_000_000 * k;\nprintln!(\"{}\", h(&c) - c);\nlet mut y = h(&1);\n"
                                       "y = 1_000_000_000 * k;\nprintln!(\"{}\", y + c);",
        "a closure that a call makes, called": "let c = 1_000_000_000 * k;\nlet sum = compose(|x| x + 1, |x| x - 1)(c);\nprintln!(\"{}\", sum);\n"
                                                "println!(\"{}\", c + c);",
        "a trait's method through a T: Trait": "let mut t = Till(0);\ndeposit(&mut t, 1);",
        "a trait's method through a where": "let mut t = Till(0);\ndeposit_where(&mut t);",
        "a trait's method through a dyn": "let mut t = Till(0);\ndeposit_dyn(&mut t, k as i64);",
"a trait's generic method": "kept(&Till(0), k as i64);",
        "a trait's i64 method": "let mut b = Big(0);\ndeposit_wide(&mut b, k as i64);",
        "a trait bound of the impl": "let mut p = Pen { s: Till(0) };\np.go(k as i64);",
        "a where of the impl": "let mut p = Pen { s: Till(0) };\np.lend(&mut Till(1));",
        "an Fn bound of the impl": "let c = Caller { f: |x| x };\nc.go(k as i64);",
        "a generic trait's dyn": "let mut b = Byte(200);\nlet d: &mut dyn Conv<u8> = &mut b;\nlet v = 100 * k;\nd.put(v);\n"
                                 "println!(\"{}\", d.get());\nprintln!(\"{}\", v + 100);",
        "a trait's Self is the value's type": "merged(&Till(1), k as i64);",
        "dyn values in a Vec": "let mut v: Vec<Box<dyn Account>> = vec![Box::new(Till(0))];\nlet c = 1_000_000_000 * k;\n"
                               "for a in v.iter_mut() { a.add(c); }\nprintln!(\"{}\", c + c);",
        "a trait's method on the struct itself": "let mut t = Till(0);\nlet c = 1_000_000_000 * k;\nt.add(c);\nprintln!(\"{}\", c + c);",
        "..base made i64 by a later use": "let p = W { v: 1 };\nlet q = W { v: 1_500_000_000 * k, ..p };\nlet big: i64 = p.v;\n"
                                          "println!(\"{} {}\", q.v + q.v, big);",
    }.items()
}


# A value given to the library's methods and functions, or made by them, has the type that rustc gives it: the
# elements of what `split_at`, `concat`, `chunks`, `unzip` and the like hand out, what an Option, a bool, a string,
# a holder or `mem` hands on, the arguments that a string's methods take as `usize`s and those of a number's
# methods, each with a neighbour that a later use makes another type. What `iter_mut`, `get_mut` and `values_mut`
# hand out is followed too, and stays the element itself. A `Duration` is multiplied and divided by a `u32`, and
# a library function given as a value is a closure of its signature.
CASES |= {
    "split_at of a list": "let v = vec![2_000_000_000, 1];\nlet (a, b) = v.split_at(1);\nprintln!(\"{}\", b[0]);\nprintln!(\"{}\", a[0] * 2);",
    "concat": "let v = vec![vec![2_000_000_000], vec![1]];\nlet c = v.concat();\nprintln!(\"{}\", c[0] * 2);",
    "a piece of split parsed into a u8": "let parts: Vec<&str> = \"3 4\".split(' ').collect();\nlet x = parts[0].parse().unwrap();\nlet y: u8 = x;\nprintln!(\"{}\", y * 100);",
    "chunks": "let v = vec![2_000_000_000, 1, 5, 6];\nfor c in v.chunks(2) { println!(\"{}\", c[0] * 2); }",
    "windows": "let v = vec![1, 2_000_000_000, 2_000_000_000];\nfor w in v.windows(2) { println!(\"{}\", w[0] + w[1]); }",
    "swap": "let mut v = vec![1, 2_000_000_000];\nv.swap(0, 1);\nprintln!(\"{}\", v[0] + v[0]);",
    "fill": "let mut v = vec![0; 3];\nv.fill(2_000_000_000);\nprintln!(\"{}\", v[0] * 2);",
    "extend": "let mut v = vec![1];\nv.extend([2_000_000_000]);\nprintln!(\"{}\", v[1] * 2);",
    "retain": "let mut v = vec![2_000_000_000, 3];\nv.retain(|x| *x > 2);\nprintln!(\"{}\", v[0] * 2);",
    "iter_mut bindings": "let mut v = vec![vec![1]];\nfor row in v.iter_mut() { row.push(2_000_000_000); }\nprintln!(\"{:?}\", v);\nprintln!(\"{}\", v[0][1] * 2);",
    "iter_mut of a map": "let mut m = HashMap::new();\nm.insert(1, 2_000_000_000);\nfor (_, v) in m.iter_mut() { *v *= 2; }\nprintln!(\"{:?}\", m);",
    "max_by_key": "let v = vec![(1, 2_000_000_000), (2, 5)];\nlet m = v.iter().max_by_key(|p| p.1).unwrap();\nprintln!(\"{}\", m.1 * 2);",
    "unzip": "let (a, b): (Vec<_>, Vec<_>) = vec![(1, 2_000_000_000)].into_iter().unzip();\nprintln!(\"{}\", a[0]);\nprintln!(\"{}\", b[0] * 2);",
    "binary_search gives a usize": "let v = vec![1, 3];\nlet i = v.binary_search(&3).unwrap();\nprintln!(\"{}\", i);\nprintln!(\"{}\", i - 2);",
    "entry's or_insert_with_key": "let mut m = HashMap::new();\nlet v = m.entry(2_000_000_000).or_insert_with_key(|k| *k);\nprintln!(\"{}\", *v * 2);",
    "union of sets": "let a: BTreeSet<_> = [2_000_000_000].into_iter().collect();\nlet b: BTreeSet<_> = [1].into_iter().collect();\nlet u: Vec<_> = a.union(&b).copied().collect();\nprintln!(\"{}\", u[0]);\nprintln!(\"{}\", u[1] * 2);",
    "next_if": "let mut it = vec![2_000_000_000].into_iter().peekable();\nlet x = it.next_if(|v| *v > 0).unwrap();\nprintln!(\"{}\", x * 2);",
    "find_map parsed into a u8": "let v = vec![\"a\", \"7\"];\nlet f = v.iter().find_map(|s| s.parse().ok());\nlet y: u8 = f.unwrap();\nprintln!(\"{}\", y * 40);",
    "map_while": "let v = vec![2_000_000_000, 1];\nlet w: Vec<_> = v.iter().map_while(|x| Some(x * 1)).collect();\nprintln!(\"{}\", w[0] * 2);",
    "checked_add": "let k = if n > 5 { 1 } else { 2 };\nlet a: i32 = k;\nlet b = 2_000_000_000;\nprintln!(\"{:?}\", a.checked_add(b));\nprintln!(\"{}\", b * k);",
    "checked_add made u8 by a later use": "let a = 200;\nlet b: u8 = a;\nprintln!(\"{:?} {}\", a.checked_add(100), b);",
    "checked_pow": "let k = if n > 5 { 1 } else { 2 };\nlet a: i32 = 1 + k;\nlet e = 20;\nprintln!(\"{:?}\", a.checked_pow(e));\nprintln!(\"{}\", e - 20 - n as u32);",
    "wrapping_shl": "let k = if n > 5 { 1 } else { 2 };\nlet a: i32 = k - 1;\nlet s = 33;\nprintln!(\"{}\", a.wrapping_shl(s));\nprintln!(\"{}\", s - 33 - n as u32);",
    "swap_bytes": "let k = if n > 5 { 1 } else { 2 };\nlet a: i16 = k;\nlet b = a.swap_bytes();\nprintln!(\"{}\", b);\nlet c = b * 100;\nprintln!(\"{}\", c);",
    "wrapping_abs": "let k = if n > 5 { 1 } else { 2 };\nlet a: i32 = -1_073_741_824 * k;\nlet b = a.wrapping_abs();\nprintln!(\"{}\", b);\nprintln!(\"{}\", b - 1);",
    "BITS is a u32": "let b = u32::BITS - 32;\nprintln!(\"{}\", b);\nprintln!(\"{}\", b - n as u32);",
    "then_some": "let o = (n > 0).then_some(2_000_000_000);\nprintln!(\"{}\", o.unwrap() * 2);",
    "then": "let o = (n > 0).then(|| 2_000_000_000);\nprintln!(\"{}\", o.unwrap() * 2);",
    "ok_or": "let o = Some(2_000_000_000);\nlet r = o.ok_or(\"none\");\nprintln!(\"{}\", r.unwrap() * 2);",
    "or": "let o = None.or(Some(2_000_000_000));\nprintln!(\"{}\", o.unwrap() * 2);",
    "map_err keeps the value": "let r: Result<_, String> = Ok(2_000_000_000);\nlet x = r.map_err(|e| e.len()).unwrap();\nprintln!(\"{}\", x * 2);",
    "a string's find": "let s = String::from(\"abc\");\nlet i = s.find('c').unwrap();\nprintln!(\"{}\", i);\nprintln!(\"{}\", i - 3);",
    "a string's insert": "let k = if n > 5 { 1 } else { 2 };\nlet mut s = String::from(\"ab\");\nlet i = k - 2;\ns.insert(i, 'x');\nprintln!(\"{}\", s);\nprintln!(\"{}\", i - 1);",
    "a string's truncate": "let k = if n > 5 { 1 } else { 2 };\nlet mut s = String::from(\"abc\");\nlet j = k - 1;\ns.truncate(j);\nprintln!(\"{}\", s);\nprintln!(\"{}\", j - 2);",
    "a string's get of a range": "let k = if n > 5 { 1 } else { 2 };\nlet s = \"hello\";\nlet a = k - 2;\nprintln!(\"{:?}\", s.get(a..2));\nprintln!(\"{}\", a - 1);",
    "a string's repeat": "let k = if n > 5 { 1 } else { 2 };\nlet r = k;\nprintln!(\"{}\", \"ab\".repeat(r));\nprintln!(\"{}\", r - 3);",
    "len_utf8": "let k = 'a'.len_utf8();\nprintln!(\"{}\", k - n - 1);",
    "char::from takes a u8": "let k = if n > 5 { 1 } else { 2 };\nlet b = 63 + k;\nlet c = char::from(b);\nprintln!(\"{}\", c);\nprintln!(\"{}\", b + 200);",
    "a Cell": "let c = std::cell::Cell::new(2_000_000_000);\nc.set(c.get() / 2);\nprintln!(\"{}\", c.get());\nc.set(c.get() * 4);\nprintln!(\"{}\", c.get());",
    "a RefCell of a list": "let r = std::cell::RefCell::new(vec![2_000_000_000]);\nr.borrow_mut().push(1);\nprintln!(\"{}\", r.borrow()[1]);\nprintln!(\"{}\", r.borrow()[0] * 2);",
    "an Rc": "let a = std::rc::Rc::new(2_000_000_000);\nprintln!(\"{}\", *a / 2);\nprintln!(\"{}\", *a * 2);",
    "mem::take": "let mut a = vec![2_000_000_000];\nlet b = std::mem::take(&mut a);\nprintln!(\"{}\", b[0] * 2);",
    "mem::replace": "let mut a = vec![1];\nlet b = std::mem::replace(&mut a, vec![2_000_000_000]);\nprintln!(\"{}\", b[0]);\nprintln!(\"{}\", a[0] * 2);",
    "a list that get_mut hands out": "let mut m = HashMap::new();\nm.insert(1, vec![1]);\nlet row = m.get_mut(&1).unwrap();\nrow.push(2_000_000_000);\nlet x = row[1];\nprintln!(\"{}\", x);\nprintln!(\"{}\", x + x);",
    "a row that iter_mut hands out": "let mut grid = vec![vec![1], vec![2]];\nfor row in grid.iter_mut() { row.push(2_000_000_000); }\nlet last = grid[1][1];\nprintln!(\"{}\", last);\nprintln!(\"{}\", last * 2);",
    "a list that values_mut hands out": "let mut m = BTreeMap::new();\nm.insert(1, vec![5]);\nfor list in m.values_mut() { list.push(2_000_000_000); }\nprintln!(\"{:?}\", m);\nprintln!(\"{}\", m[&1][1] * 2);",
    "a row made u8 by a later use": "let mut grid = vec![vec![1], vec![2]];\nfor row in grid.iter_mut() { row.push(200); }\nlet b: u8 = grid[0][1];\nprintln!(\"{}\", b);\nprintln!(\"{}\", grid[1][1] + 100);",
    "a struct that iter_mut hands out": "let mut v = vec![Point { x: 1, y: 2_000_000_000 }];\nfor p in v.iter_mut() { p.x += 1; }\nprintln!(\"{:?}\", v);\nprintln!(\"{}\", v[0].x + 254);",
    "dbg hands its value on": "let x = dbg!(2_000_000_000);\nprintln!(\"{}\", x / 2);\nprintln!(\"{}\", x * 2);",
    "a Duration times an integer": "let k = if n > 5 { 1 } else { 3 };\nlet b = std::time::Duration::from_millis(1500);\nprintln!(\"{:?} {:?}\", b * k, b / k);\nprintln!(\"{}\", k * 2_000_000_000);",
    "an integer times a Duration": "let k = if n > 5 { 1 } else { 3 };\nlet b = std::time::Duration::from_millis(1500);\nprintln!(\"{:?}\", k * b);\nprintln!(\"{}\", k - 4);",
    "a counter that a Duration is multiplied by": "let mut t = std::time::Duration::from_secs(0);\nlet mut last = 0;\nfor i in 0..5 { t += std::time::Duration::from_millis(100) * i; last = i; }\nprintln!(\"{:?}\", t);\nprintln!(\"{}\", last - 5);",
    "a Duration field made from an integer": "let k = if n > 5 { 1 } else { 3 };\nlet d: Vec<std::time::Duration> = vec![std::time::Duration::from_secs(2) / k];\nprintln!(\"{:?}\", d);\nprintln!(\"{}\", k * 2_000_000_000);",
    "or_insert_with(Vec::new)": "let mut m = HashMap::new();\nm.entry(1).or_insert_with(Vec::new).push(2_000_000_000);\nprintln!(\"{:?}\", m);\nprintln!(\"{}\", m[&1][0] * 2);",
    "map(Box::new)": "let k = if n > 5 { 1 } else { 2_000_000_000 };\nlet p = Some(k).map(Box::new);\nprintln!(\"{:?}\", p);\nprintln!(\"{}\", *p.unwrap() * 2);",
    "map(char::from)": "let b = vec![65, 200];\nlet c: Vec<char> = b.iter().copied().map(char::from).collect();\nprintln!(\"{:?}\", c);\nprintln!(\"{}\", b[1] + 100);",
    "unwrap_or_else(Vec::new)": "let o = None;\nlet v = o.unwrap_or_else(Vec::new);\nlet mut w = v.clone();\nw.push(2_000_000_000);\nprintln!(\"{:?} {:?}\", v, w);\nprintln!(\"{}\", w[0] * 2);",
    "chunks made i64 by a later use": "let v = vec![2_000_000_000, 1, 5, 6];\nlet firsts: Vec<i64> = v.chunks(2).map(|c| c[0] * 2).collect();\nprintln!(\"{:?}\", firsts);",
    "entry made u8 by a later use": "let mut m = HashMap::new();\n*m.entry(1).or_insert(200) += 50;\nlet x: u8 = m[&1];\nprintln!(\"{}\", x);\n*m.entry(1).or_insert(0) += 10;\nprintln!(\"{:?}\", m);",
    "unzip into declared types": "let (a, b): (Vec<u8>, Vec<i64>) = vec![(200, 2_000_000_000)].into_iter().unzip();\nprintln!(\"{}\", b[0] * 2);\nprintln!(\"{}\", a[0] + 100);",
    "max_by_key made i64 by a later use": "let v = vec![(1, 2_000_000_000), (2, 5)];\nlet m = v.iter().max_by_key(|p| p.0).unwrap();\nlet big: i64 = m.1 * 2;\nprintln!(\"{}\", big);",
    "retain made u8 by a later use": "let mut v = vec![200, 3];\nv.retain(|x| *x > 2);\nlet b: u8 = v[0];\nprintln!(\"{}\", b);\nprintln!(\"{}\", v[1] + 254);",
    "fill made i64 by a later use": "let mut v = vec![0; 2];\nv.fill(2_000_000_000);\nlet big: i64 = v[0] * 2;\nprintln!(\"{}\", big);",
}

# A value known by two traits of ours has the methods of each, and one known by a generic trait of ours has its
# parameters as the bound writes them, in the list of type parameters or a `where`, of a function or an impl.
CASES |= {
    "methods of each of two traits": "tagged(&mut Till(0));",
    "methods of each of two traits in a where": "tagged_where(&mut Till(0));",
    "an integer of two traits' function made i64 by a later use": "println!(\"{}\", tagged_wide(&Till(0)));",
    "a generic trait's parameter written in the bound": "byte_of(&mut Byte(1));",
    "a generic trait's parameter written in a where": "byte_where(&Byte(200));",
    "a generic trait's function's integer made i64 by a later use": "byte_wide(&Byte(200));",
    "a generic trait's parameter bounding an impl": "println!(\"{}\", Jar { c: Byte(200) }.more());",
}

# A value bounded by a generic trait of ours and another has the methods of each, the generic one's with its parameters
# as written; a bound written twice (`Into<u8> + Into<u16>`) is told by each call's place. `two_ways` and `two_from`
# are never called, but rustc and the compiler both take them.
CASES |= {
    "methods of a generic trait and another": "byte_tagged(&mut Byte(1));",
    "methods of a generic trait and another in a where": "tagged_byte_where(&Byte(7));",
    "an integer beside a generic trait and another made i64 by a later use": "tagged_byte_wide(&Byte(5));",
    "an impl's bounds of a generic trait and another": "println!(\"{}\", Jar { c: Byte(200) }.both());",
    "into of a bound written twice, told by its place": "println!(\"{}\", two_into(200u8));",
    "into of a field and of a name of a bound's value": "Pot { v: 3u8 }.own();",
}

# `into` makes what its place names (a `let`, a parameter, a field, a result) from what its value is, which an
# untyped literal's class makes an `i32`, as in Rust.
CASES |= {
    "into a declared i64": "let a: u8 = 200 + n as u8 - 1;\nlet y: i64 = a.into();\nprintln!(\"{}\", y * 100_000_000);",
    "into an i64 parameter": "let a: u8 = 200;\nprintln!(\"{}\", takes_wide(a.into()));",
    "into an i64 field": "let a: u8 = 200;\nlet b = Big(a.into());\nprintln!(\"{}\", b.0 * 100_000_000);",
    "into a result": "println!(\"{}\", widened(60000) * 100_000_000_000);",
    "into of an untyped integer, an i32": GENERIC + "let a = 1_000_000_000 * k;\nlet w: i64 = a.into();\nprintln!(\"{}\", w + w);\nprintln!(\"{}\", a + a);",
    "into of an integer made u8 by a later use": "let k = if n > 5 { 1 } else { 200 };\nlet w: i64 = k.into();\nlet b: u8 = k;\nprintln!(\"{}\", w * 2);\nprintln!(\"{}\", b + 100);",
    "into of an integer made i64 by a later use": GENERIC + "let a = 1_500_000_000 * k;\nlet w: i128 = a.into();\nlet b: i64 = a;\nprintln!(\"{}\", w * w);\nprintln!(\"{}\", b + b);",
    "into a u8 makes its value one": GENERIC + "let b = 100 * k;\nlet c: u8 = b.into();\nprintln!(\"{}\", c);\nprintln!(\"{}\", b + 100);",
    "into an i8 makes its value one": GENERIC + "let b = 50 * k;\nlet c: i8 = b.into();\nprintln!(\"{}\", c);\nprintln!(\"{}\", b + 50);",
    "into a char": "let b: u8 = 66;\nlet c: char = b.into();\nprintln!(\"{}\", c);",
    "into an f64": "let a: u8 = 3;\nlet f: f64 = a.into();\nprintln!(\"{}\", f / 2.0);",
    "into an f64 of an f32": "let x = 1.5f32;\nlet d: f64 = x.into();\nprintln!(\"{}\", d / 3.0);",
    "into a String": "let s: String = \"ab\".into();\nprintln!(\"{}\", s.len() + 1);",
}

# An iterator whose items a parameter, a result or a bound names (`impl Iterator<Item = u8>`) gives them that type.
CASES |= {
    "an iterator parameter's items": "bytes_in(vec![1, 200].into_iter());",
    "an iterator result's items": "for x in bytes_out() { println!(\"{}\", x); }",
    "an iterator result collected": "let v: Vec<_> = bytes_out().collect();\nprintln!(\"{:?}\", v);",
    "a boxed iterator's items": "let v: Vec<u8> = bytes_boxed().collect();\nprintln!(\"{:?}\", v);\nlet s: u32 = bytes_boxed().map(|x| x as u32).sum();\nprintln!(\"{}\", s);",
    "an iterator bound's items": "println!(\"{}\", bytes_bound(vec![100, 100].into_iter()));\nprintln!(\"{}\", bytes_bound(vec![100, 200].into_iter()));",
    "an iterator bound's items in a where": "println!(\"{}\", bytes_where(vec![200, 3].into_iter()));",
    "an iterator parameter's items made i64 by its type": "println!(\"{}\", wides_in(vec![1, 2].into_iter()));",
}

# What the library's traits that bound a type parameter fix: `From<u8>` and `Into<u8>` convert a `u8`, `to_string` is
# a `String`, `cmp` an `Ordering`, `partial_cmp` an `Option` of one.
CASES |= {
    "T::from of a From<u8> bound": "made_from::<u32>();",
    "into of an Into<u8> bound": "made_into(3u8);",
    "into of an impl's Into<u8> bound": "let p = Pot { v: 3u8 };\nprintln!(\"{}\", p.level(p.v));",
    "into of an Into<i64> bound": "println!(\"{}\", made_into_wide(1u8));",
    "to_string of a Display bound": "shown_len(1);",
    "cmp and max of an Ord bound": "ordered(1, 2);",
    "partial_cmp of a PartialOrd bound": "partly_ordered(1.5, 2.0);",
}


# A pattern with `..` takes the parts at both ends of a tuple, a slice or a variant; a `&mut` to an integer is of the
# integer's type (through a function's or closure's parameter, a `let`, `iter_mut` and `get_mut`), while a name bound
# to it is given no type, which would copy what it points at, and one to a tuple, an Option, a struct or an iterator
# is the value itself; a loop is of its breaks' values, and a closure of its returns'. `k` is 2, as above. Each of
# these leaves no literal untyped.
FOLLOWED = {
    name: GENERIC + body
    for name, body in {
        "a rest pattern in the middle": "let (a, .., b) = (1, 2, 1_000_000_000 * k);\nprintln!(\"{}\", a + b + b);",
        "a rest pattern at the front": "let (.., b) = (1u8, 1_000_000_000 * k);\nprintln!(\"{}\", b + b);",
        "a rest pattern at the end made u8 by a later use": "let (a, ..) = (100 * k, 5);\nlet b: u8 = a;\nprintln!(\"{}\", b + 100);",
        "a rest pattern made i64 by a later use": "let (.., w) = (1, 1_500_000_000 * k);\nlet big: i64 = w;\nprintln!(\"{}\", big + w);",
        "a rest pattern in a slice": "let v = vec![1, 2, 1_000_000_000 * k];\nif let [a, .., b] = v[..] { println!(\"{}\", a + b + b); }",
        "a named rest in a slice": "let v = vec![1, 2, 1_000_000_000 * k];\nif let [a, rest @ ..] = &v[..] { println!(\"{}\", a + rest[1] * 2); }",
        "a rest pattern in a match arm": "match (1, 2, 1_000_000_000 * k) { (0, ..) => println!(\"0\"), (.., c) => println!(\"{}\", c + c) }",
        "a rest pattern in a closure's parameter": "let v = vec![(1, 0u8, 1_000_000_000 * k)];\n"
                                                   "let s: Vec<_> = v.iter().map(|&(a, .., b)| a + b + b).collect();\nprintln!(\"{:?}\", s);",
        "a rest pattern in a variant": "let m = Many::Of(1, 0, 1_000_000_000 * k);\nif let Many::Of(a, .., b) = m { println!(\"{}\", a + b + b); }",
        "a rest pattern in a variant made u8 later": "let m = if k > 5 { Many::Not } else { Many::Of(100 * k, 0, 1) };\n"
                                                     "if let Many::Of(a, ..) = m { let b: u8 = a; println!(\"{}\", b + 100); }",
        "a &mut i32 parameter": "let mut m = 1_000_000_000 * k;\nbump(&mut m);\nprintln!(\"{}\", m);\nprintln!(\"{}\", m + m);",
        "a &mut i64 parameter": "let mut m = 1_000_000_000 * k;\nbump_wide(&mut m);\nprintln!(\"{}\", m + m);",
        "a &mut u8 parameter": "let mut m = 100 * k;\nbump_byte(&mut m);\nprintln!(\"{}\", m);\nprintln!(\"{}\", m + 100);",
        "a &mut of a tuple's part": "let (mut a, mut b) = (9, 1_000_000_000 * k);\nbump(&mut a);\nbump(&mut b);\nprintln!(\"{} {}\", a, b + b);",
        "a &mut of an element": "let mut v = vec![1, 1_000_000_000 * k];\nbump(&mut v[1]);\nprintln!(\"{}\", v[1] + v[1]);",
        "a &mut held by a let": "let mut x = 1_000_000_000 * k;\nlet r = &mut x;\n*r += 1;\nprintln!(\"{}\", x);\nprintln!(\"{}\", x + x);",
        "a &mut handed from one name to another": "let mut x = 5;\nlet r = &mut x;\nlet s = r;\n*s += 1_000_000_000 * k;\n"
                                                  "println!(\"{}\", x);\nprintln!(\"{}\", x + x);",
        "a &mut given to a closure": "let mut x = 1_000_000_000 * k;\nlet add = |r: &mut i32| *r += 1;\nadd(&mut x);\n"
                                     "println!(\"{}\", x);\nprintln!(\"{}\", x + x);",
        "a &mut through iter_mut": "let mut v = vec![1_000_000_000 * k];\nfor r in v.iter_mut() { *r += 1; }\nprintln!(\"{}\", v[0] + v[0]);",
        "a &mut through get_mut": "let mut v = vec![1, 2];\nif let Some(r) = v.get_mut(0) { *r = 1_000_000_000 * k; }\nprintln!(\"{}\", v[0] + v[0]);",
        "a &mut through get_mut made u8 by a later use": "let mut v = vec![1, 2];\nif let Some(r) = v.get_mut(0) { *r = 100 * k; }\n"
                                                          "let b: u8 = v[0];\nprintln!(\"{}\", b + 100);",
        "two &muts swapped": "let (mut a, mut b) = (1, 1_000_000_000 * k);\nstd::mem::swap(&mut a, &mut b);\nprintln!(\"{}\", a);\nprintln!(\"{}\", a + a);",
        "an iterator walked through a &mut": "let v = vec![5, 1_000_000_000 * k];\nlet mut it = v.iter();\n"
                                              "for x in &mut it { println!(\"{}\", x + 1); break; }\nfor x in it { println!(\"{}\", x + x); }",
        "a tuple changed through a &mut": "let mut t = (1, 2);\nlet r = &mut t;\nr.0 += 1_000_000_000 * k;\nprintln!(\"{:?}\", t);\n"
                                          "println!(\"{}\", t.0 + t.0);",
        "an Option replaced through a &mut": "let mut o = Some(n);\nlet q = std::mem::replace(&mut o, Some(9));\nprintln!(\"{:?} {:?}\", q, o);\n"
                                             "println!(\"{}\", o.unwrap() - 10);",
        "a generic struct changed through a &mut": "let mut w = W { v: 1 };\nlet r = &mut w;\nr.v += 1_000_000_000 * k;\nprintln!(\"{}\", w.v);\n"
                                                   "println!(\"{}\", w.v + w.v);",
        "a loop's break value": "let v = loop { break 1_000_000_000 * k; };\nprintln!(\"{}\", v);\nprintln!(\"{}\", v + v);",
        "a labelled break value": "let v = 'outer: loop { loop { break 'outer 1_000_000_000 * k; } };\nprintln!(\"{}\", v + v);",
        "break values of two kinds of loop": "let mut i = 0;\nlet v = 'outer: loop { while i < 3 { i += 1; if i == 2 { break 'outer 1_000_000_000 * k; } } break 1; };\n"
                                              "println!(\"{}\", v + v);",
        "a break value made u8 by a later use": "let v = loop { break 100 * k; };\nlet b: u8 = v;\nprintln!(\"{}\", b + 100);",
        "a break value made i64 by a later use": "let v = loop { break 1_500_000_000 * k; };\nlet w: i64 = v;\nprintln!(\"{}\", w + v);",
        "a closure's return": "let g = |x| { if x > 5 { return x + 1; } x };\nlet b = g(1_000_000_000 * k);\nprintln!(\"{}\", b);\nprintln!(\"{}\", b + b);",
        "a closure's return made i64 by a later use": "let g = |x| { if x > 5 { return x + 1; } x };\nlet b = g(1_500_000_000 * k);\nlet w: i64 = b;\n"
                                                      "println!(\"{}\", w + b);",
        "a place copied before it changes": "let mut x = 7;\nlet before = x;\nbump(&mut x);\nlet after = x;\nbump(&mut x);\n"
                                            "println!(\"{} {} {}\", before, after, x);",
    }.items()
}
CASES |= FOLLOWED


# An f32 and an f64 that must be of one type, which rustc refuses, through any door that inference follows.
MIXED_FLOATS = {
    "a cast to f64 times an f32": "let a = 1.5 as f64;\nlet b = 2.0f32;\nprintln!(\"{}\", a * b);",
    "a parsed f64 plus a declared f32": "let c: f32 = 0.5;\nlet d = \"2.5\".parse::<f64>().unwrap();\nprintln!(\"{}\", d + c);",
    "an f64 parameter given an f32 through a closure": "let f = |x: f64| x * 2.0;\nlet v: Vec<f32> = vec![1.0];\n"
                                                        "println!(\"{:?}\", v.iter().map(|&y| f(y)).collect::<Vec<_>>());",
}


# A value of a type parameter that several of the program's traits bound, one of them generic, is not followed: an
# untyped float that meets it takes its type, as rustc infers it from that use.
UNFOLLOWED_F32 = "fn go<T: Conv<f32> + Tag>(t: &mut T, n: usize) {\n"
UNFOLLOWED_F64 = "fn go<T: Conv<f64> + Tag>(t: &mut T, n: usize) {\n"
CASES |= {
    "an untyped float that meets an f32 of a bound": UNFOLLOWED_F32 + "let g = t.get();\nlet a = 0.1;\nlet b = g * a;\n"
                                                       "let c: f32 = b;\nprintln!(\"{} {}\", b, c);\n}\ngo(&mut Level(1.5), n);",
    "an untyped float given to an f32 of a bound": UNFOLLOWED_F32 + "let a = 0.1;\nt.put(a * 3.0);\nprintln!(\"{}\", t.get());\n}\n"
                                                     "go(&mut Level(1.5), n);",
    "f64s that meet an f64 of a bound": UNFOLLOWED_F64 + "let g = t.get();\nlet a = 0.1;\nlet d: f64 = a;\nlet e = n as f64 / 3.0;\n"
                                          "println!(\"{} {} {}\", g * a, d, g * e);\nt.put(e);\nprintln!(\"{}\", t.get() * 0.1);\n}\n"
                                          "go(&mut Depth(0.7), n);",
}


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + CASES[name] + "\n}\n"
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# What rustc refuses of a bound written twice, of two traits that offer one method and of an `into`: a call that no
# type tells, or one whose value is of neither bound's type. The compiler refuses it by the call.
REFUSED = {
    "a method that two bounds of one trait offer": ("fn f<C: Pick<u8> + Pick<u16>>(c: &C) { let a = c.pick(); println!(\"{}\", a); }",
                                                    "'pick' çağrısının hangi 'Pick' sınırından"),
    "such a method given an untyped integer": ("fn f<C: Pick<u8> + Pick<u16>>(c: &mut C) { let k = 200; c.drop_in(k); println!(\"{}\", k + k); }",
                                               "'drop_in' çağrısının hangi 'Pick' sınırından"),
    "T::from of an untyped integer": ("fn f<T: From<u8> + From<u16> + std::fmt::Display>() { println!(\"{}\", T::from(5)); }",
                                      "'from' çağrısının hangi 'From' sınırından"),
    "T::from of an i64": ("fn f<T: From<u8> + From<u16> + std::fmt::Display>(x: i64) { println!(\"{}\", T::from(x)); }",
                          "'from' çağrısının hangi 'From' sınırından"),
    "into that no place tells": ("fn f<T: Into<u8> + Into<u16> + Copy>(a: T) { let y = a.into(); println!(\"{}\", y); }",
                                 "'into' çağrısının hangi 'Into' sınırından"),
    "into that no type tells": ("fn f(a: u8) { let y = a.into(); println!(\"{}\", y + 1); }",
                                "'into' çağrısının ne yaptığını bir tür söylemiyor"),
    "a method that two traits offer": ("trait A { fn name(&self) -> i32; }\ntrait B { fn name(&self) -> i32; }\n"
                                       "fn f<T: A + B>(t: &T) { println!(\"{}\", t.name()); }",
                                       "'name' yöntemini 'A' ile 'B' sınırlarının ikisi de veriyor"),
}


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_of_bounds(name, tmp_path):
    body, complaint = REFUSED[name]
    source = tmp_path / "refused.rs"
    source.write_text(PRELUDE + body + "\nfn main() {}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "refused", source], capture_output=True).returncode != 0
    refused = subprocess.run([FORJ, "build", source], capture_output=True)
    assert refused.returncode != 0 and complaint in refused.stderr.decode()


@pytest.mark.parametrize("name", FOLLOWED)
def test_no_literal_is_left_untyped(name, tmp_path):
    source = tmp_path / "followed.rs"
    source.write_text(PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + FOLLOWED[name] + "\n}\n")
    found = subprocess.run([BUILD / "host/probe", "untyped", source], check=True, capture_output=True, text=True)
    assert found.stdout == ""


@pytest.mark.parametrize("name", MIXED_FLOATS)
def test_an_f32_meeting_an_f64_is_refused(name, tmp_path):
    source = tmp_path / "mixed.rs"
    source.write_text(PRELUDE + "fn main() {\n" + MIXED_FLOATS[name] + "\n}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "mixed", source], capture_output=True).returncode != 0
    assert mismatched(source.read_text(), tmp_path, "f32", "f64")


# An f64 that meets the f32 that a method of a type parameter bounded by two traits, one of them generic, gives:
# rustc refuses each form, and so does forj, since the bound is followed.
F64_MEETS_AN_F32_OF_A_BOUND = {
    "a let of a cast": ("let g = t.get();\nlet a = n as f64 / 3.0;\nprintln!(\"{}\", g * a);", "f64 beklenirken f32"),
    "a literal of a declared f64": ("let g = t.get();\nlet a = 0.1;\nlet d: f64 = a;\nprintln!(\"{} {}\", g * a, d);",
                                    "f64 beklenirken f32"),
    "an operand": ("let a = n as f64;\nprintln!(\"{}\", t.get() * a);", "f64 beklenirken f32"),
    "an operand that is a cast": ("println!(\"{}\", t.get() * (n as f64));", "f64 beklenirken f32"),
    "a comparison": ("let a: f64 = 0.5;\nlet b = a;\nprintln!(\"{}\", t.get() < b);", "f64 beklenirken f32"),
    "an argument of an f64 parameter": ("fn h(x: f64) -> f64 { x * 2.0 }\nprintln!(\"{}\", h(t.get()));", "f64 beklenirken f32"),
    "an element of a Vec<f64>": ("let v: Vec<f64> = vec![t.get()];\nprintln!(\"{:?}\", v);", "f64 beklenirken f32"),
    "a push to a Vec<f64>": ("let mut v: Vec<f64> = Vec::new();\nlet g = t.get();\nv.push(g);\nprintln!(\"{:?}\", v);",
                             "f64 beklenirken f32"),
    "an argument of an f32 parameter": ("let a = n as f64 * 0.5;\nt.put(a);\nprintln!(\"{}\", t.tag());", "f32 beklenirken f64"),
}


@pytest.mark.parametrize("name", F64_MEETS_AN_F32_OF_A_BOUND)
def test_an_f64_meeting_an_f32_of_a_bound_is_refused(name, tmp_path):
    body, _ = F64_MEETS_AN_F32_OF_A_BOUND[name]
    source = tmp_path / "mixed.rs"
    source.write_text(PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + UNFOLLOWED_F32 + body +
                      "\n}\ngo(&mut Level(1.5), n);\n}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "mixed", source], capture_output=True).returncode != 0
    assert mismatched(source.read_text(), tmp_path, "f32", "f64")


# The programs that are Rust too, and the benchmarks' twins, leave no literal untyped (`probe untyped` names any, with
# the use that was not followed).
@pytest.mark.parametrize("program", SAMPLES + sorted(Path(__file__).parents[2].glob("bench/script_twins/*.rs")),
                         ids=lambda path: path.name)
def test_no_literal_of_the_samples_is_left_untyped(program):
    found = subprocess.run([BUILD / "host/probe", "untyped", program], check=True, capture_output=True, text=True)
    assert found.stdout == ""


# An `extend` with references of `Copy` values into a collection whose elements nothing else tells: rustc's `Extend`
# takes both the values and the references there, and cannot choose (E0282), by any walk of references and into any
# collection made without a type.
EXTENDED_BY_REFERENCES = {
    "a list's iter": "let w = vec![1, 2];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "a & of a list, walked after": "let w = vec![1u8, 2];\nlet mut out = Vec::new();\nout.extend(&w); // here\n"
                                   "for x in out {\n    println!(\"{}\", x);\n}",
    "a slice, into a vec![]": "let w = [1.5, 2.5];\nlet mut out = vec![];\nout.extend(&w[..]); // here\nprintln!(\"{}\", out.len());",
    "texts through filter and rev": "let w = vec![\"a\", \"b\"];\nlet mut out = Vec::new();\n"
                                    "out.extend(w.iter().filter(|s| !s.is_empty()).rev()); // here\nprintln!(\"{:?}\", out);",
    "through a map that gives back what it is given": "let w = vec![1, 2];\nlet mut out = Vec::new();\n"
                                                      "out.extend(w.iter().map(|x| x)); // here\nprintln!(\"{:?}\", out);",
    "through a generic function that gives back what it is given": (
        "fn id<T>(x: T) -> T { x }\n// main\nlet w = vec![1, 2];\nlet mut out = Vec::new();\n"
        "out.extend(w.iter().map(id)); // here\nprintln!(\"{:?}\", out);"),
    "through such a closure given by name": ("let w = vec![1, 2];\nlet same = |x| x;\nlet mut out = Vec::new();\n"
                                             "out.extend(w.iter().map(same)); // here\nprintln!(\"{:?}\", out);"),
    "tuples, into a VecDeque": "let w = vec![(1, 2.5)];\nlet mut out = std::collections::VecDeque::new();\n"
                               "out.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "into a HashSet": "let w = vec![1, 2];\nlet mut out = std::collections::HashSet::new();\nout.extend(w.iter()); // here\n"
                      "println!(\"{}\", out.len());",
    # Characters and bools, alone, in tuples and `Option`s, from literals, comparisons, a written type or `chars`.
    "characters": "let w = vec!['a', 'b'];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "tuples holding a character": "let w = vec![('a', 1)];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                                  "println!(\"{:?}\", out);",
    "tuples holding a bool, by &": "let w = vec![(true, 1)];\nlet mut out = Vec::new();\nout.extend(&w); // here\n"
                                   "println!(\"{:?}\", out);",
    "comparisons": "let w = vec![1 > 0, n == 1 && n < 3];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                   "println!(\"{:?}\", out);",
    "Options of bools, rev, into a VecDeque": "let w = vec![Some(true)];\nlet mut out = std::collections::VecDeque::new();\n"
                                              "out.extend(w.iter().rev()); // here\nprintln!(\"{:?}\", out);",
    "characters of a written type": "let w: Vec<char> = \"ab\".chars().collect();\nlet mut out = Vec::new();\n"
                                    "out.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "characters collected, a slice": "let w = \"ab\".chars().collect::<Vec<_>>();\nlet mut out = vec![];\n"
                                     "out.extend(&w[..]); // here\nprintln!(\"{}\", out.len());",
    "a tuple of char_indices": "let w: Vec<_> = \"ab\".char_indices().collect();\nlet mut out = Vec::new();\n"
                               "out.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "bools that methods answer": "let s = String::from(\"ab\");\nlet v = vec![1];\n"
                                 "let w = vec![s.is_empty(), s.starts_with('a'), v.contains(&1), v.is_empty(), 'a'.is_alphabetic()];\n"
                                 "let mut out = Vec::new();\nout.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    "a character's case, a cast": "let w = vec!['a'.to_ascii_uppercase(), 98u8 as char];\nlet mut out = Vec::new();\n"
                                  "out.extend(w.iter()); // here\nprintln!(\"{:?}\", out);",
    # An operator's operand settles nothing (but a comparison with a number or a character on its left), nor an
    # extend by values.
    "compared after": "let w = vec![1];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                      "if out[0] == 1 {\n    println!(\"one\");\n}",
    "a character compared after": "let w = vec!['a'];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                                  "println!(\"{}\", out[0] < 'b');",
    "added to after": "let w = vec![1u8];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                      "let y: u8 = 1u8 + out[0];\nprintln!(\"{}\", y);",
    "a float multiplied": "let w = vec![1.5];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                          "println!(\"{}\", out[0] * 2.0);",
    "given by value to a typed list": "let w = vec![1];\nlet mut out = Vec::new();\nout.extend(w.iter()); // here\n"
                                      "let mut typed: Vec<i32> = Vec::new();\ntyped.extend(out);\nprintln!(\"{:?}\", typed);",
}


@pytest.mark.parametrize("name", EXTENDED_BY_REFERENCES)
def test_an_extend_that_no_type_tells_is_refused(name, tmp_path):
    source = in_main(EXTENDED_BY_REFERENCES[name])
    ours = refused_by_both(source, tmp_path, ("E0282", "E0283"))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: 'extend' başvurular veriyor" in ours.stderr, ours.stderr


# The nearest that rustc builds: values given (`copied`), elements that are not `Copy`, a collection whose elements a
# declaration, a push, a parameter or an element's own type tells, before the extend or after it.
def test_an_extend_that_a_type_tells_agrees(tmp_path):
    body = ("fn total(v: &[i32]) -> i32 { v.iter().sum() }\n// main\nlet w = vec![1, 2];\n"
            "let mut a = Vec::new();\na.extend(w.iter().copied());\n"
            "let s = vec![String::from(\"s\")];\nlet mut b = Vec::new();\nb.extend(s.iter());\n"
            "let mut c = Vec::new();\nc.extend(w.iter());\nlet typed: Vec<i32> = c;\n"
            "let mut d = Vec::new();\nd.extend(w.iter());\nd.push(5);\n"
            "let mut e = Vec::new();\ne.push(7);\ne.extend(&w);\n"
            "let mut f = Vec::new();\nf.extend(w.iter());\nlet t = total(&f);\n"
            "let l = vec![vec![1]];\nlet mut g = Vec::new();\ng.extend(l.iter());\n"
            "let mut h: Vec<&i32> = Vec::new();\nh.extend(w.iter());\n"
            "let mut i = Vec::new();\ni.extend(w.iter().map(|x| x * 2));\nlet mut j = Vec::new();\n"
            "j.extend(w.iter().map(|x| x));\nj.push(&3);\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {} {:?} {:?} {:?} {:?}\", a, b, typed, d, e, t, g, h, i, j);")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


# Through a function given by name: what a type tells, a function that gives another type, values given.
def test_an_extend_through_a_function_given_by_name_agrees(tmp_path):
    body = ("fn id<T>(x: T) -> T { x }\nfn twice(x: &i32) -> i32 { x * 2 }\nfn first<T>(x: T, _y: T) -> T { x }\n"
            "// main\nlet w = vec![1, 2];\nlet same = |x| x;\n"
            "let mut a = Vec::new();\na.extend(w.iter().map(same));\na.push(&3);\n"
            "let mut b: Vec<i32> = Vec::new();\nb.extend(w.iter().map(id));\n"
            "let mut c = Vec::new();\nc.extend(w.iter().copied().map(id));\n"
            "let mut d = Vec::new();\nd.extend(w.iter().map(id));\nlet t: i32 = d[0];\n"
            "let mut e = Vec::new();\ne.extend(w.iter().map(twice));\n"
            "let f = first(1, 2);\n"
            "println!(\"{:?} {:?} {:?} {:?} {} {:?} {}\", a, b, c, d, t, e, f);")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


# The same of characters and bools: a push, a declaration, a parameter, a `let` of a written type, a `contains`,
# an `if`, a `pop` given to a parameter, values given (`copied`, `chars`, a `map`), a tuple pushed before.
def test_an_extend_of_characters_that_a_type_tells_agrees(tmp_path):
    body = ("fn takes(c: char) -> char { c }\n// main\nlet w = vec!['a', 'b'];\nlet bits = vec![true, n > 5];\n"
            "let mut a = Vec::new();\na.extend(w.iter());\na.push('c');\n"
            "let mut b = Vec::new();\nb.extend(bits.iter());\nlet typed: Vec<bool> = b;\n"
            "let mut c = Vec::new();\nc.extend(w.iter());\nlet first = takes(c[0]);\n"
            "let mut d = Vec::new();\nd.extend(w.iter());\nlet e: char = d[1];\n"
            "let mut f = Vec::new();\nf.extend(w.iter());\nlet has = f.contains(&'a');\n"
            "let mut g = Vec::new();\ng.extend(bits.iter());\nif g[0] {\n    println!(\"on\");\n}\n"
            "let mut h = Vec::new();\nh.extend(w.iter());\nlet last = takes(h.pop().unwrap());\n"
            "let mut i = Vec::new();\ni.extend(w.iter().copied());\ni.extend(\"xy\".chars());\n"
            "let mut j = Vec::new();\nj.extend(w.iter().map(|c| *c == 'a'));\n"
            "let pairs = vec![('a', true)];\nlet mut k = std::collections::HashSet::new();\nk.insert(('b', false));\n"
            "k.extend(pairs.iter());\n"
            "let mut l = Vec::new();\nl.extend(w.iter());\nlet left = 'a' == l[0];\n"
            "let numbers = vec![1];\nlet mut m = Vec::new();\nm.extend(numbers.iter());\nlet one = 1 == m[0];\n"
            "let mut o: Vec<i32> = Vec::new();\no.extend(m.iter());\n"
            "let answers = vec![bits.is_empty(), \"ab\".contains('a')];\nlet mut p = Vec::new();\np.extend(answers.iter());\n"
            "p.push(true);\nlet mut q = Vec::new();\nq.extend(\"ab\".chars().map(|c| c.to_ascii_uppercase()));\n"
            "println!(\"{:?} {:?}\", p, q);\n"
            "println!(\"{:?} {:?} {} {} {} {} {} {:?} {:?} {} {} {} {:?}\", a, typed, first, e, has, last, f.len(), i, j, "
            "k.len(), left, one, o);")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


# A text's `as_ref` may give a `&str`, a `&[u8]`, a `&Path` or an `&OsStr`: where nothing tells which, before or
# after, rustc refuses it (E0283), by every door the value goes (a push, an insert, a `vec!`, a `let`), and where
# only what cannot settle it meets it (a method of it, a `for`, an operator, a `concat`, an extend by values).
UNTOLD_AS_REFS = {
    "pushed": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nprintln!(\"{:?}\", w);",
    "of a reference, pushed": "let r = &s;\nlet mut w = Vec::new();\nw.push(r.as_ref()); // here\nprintln!(\"{:?}\", w);",
    "inserted into a set": "let mut w = std::collections::HashSet::new();\nw.insert(s.as_ref()); // here\n"
                           "println!(\"{}\", w.len());",
    "pushed into a VecDeque": "let mut w = std::collections::VecDeque::new();\nw.push_back(s.as_ref()); // here\n"
                              "println!(\"{}\", w.len());",
    "in a vec!": "let w = vec![s.as_ref()]; // here\nprintln!(\"{:?}\", w);",
    "bound, of a &str": "let t = \"ab\";\nlet x = t.as_ref(); // here\nprintln!(\"{:?}\", x);",
    "its len": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nprintln!(\"{}\", w[0].len());",
    "walked": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nfor x in &w {\n    println!(\"{}\", x);\n}",
    "compared with a text": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nprintln!(\"{}\", w[0] == \"ab\");",
    "a text compared with it": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nprintln!(\"{}\", \"ab\" == w[0]);",
    "concatenated": "let mut w = Vec::new();\nw.push(s.as_ref()); // here\nlet c: String = w.concat();\nprintln!(\"{}\", c);",
    "extended into a typed list": "let mut w: Vec<&str> = Vec::new();\nw.extend([s.as_ref()]); // here\n"
                                  "println!(\"{:?}\", w);",
    "a closure's result, mapped": "let o = Some(s.clone());\nlet r = o.as_ref().map(|t| t.as_ref()); // here\n"
                                  "println!(\"{:?}\", r);",
    "collected into a Vec<_>": "let v = vec![s.clone()];\nlet w: Vec<_> = v.iter().map(|t| t.as_ref()).collect(); // here\n"
                               "println!(\"{:?}\", w);",
}


@pytest.mark.parametrize("name", UNTOLD_AS_REFS)
def test_an_as_ref_that_no_type_tells_is_refused(name, tmp_path):
    source = in_main("let s = String::from(\"ab\");\n" + UNTOLD_AS_REFS[name])
    ours = refused_by_both(source, tmp_path, ("E0282", "E0283"))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: 'as_ref' çağrısının ne verdiğini" in ours.stderr, ours.stderr


# The nearest that rustc builds: a declaration, a parameter, a push of a `&str` before or after, a `let` or a
# list of a written type, a `join`, a function's result, a branch, a match arm, a method's argument, a field, an
# `Option` given to a parameter, a tuple of a written type, a map's keys collected.
def test_an_as_ref_that_a_type_tells_agrees(tmp_path):
    body = ("struct W<'a> {\n    t: &'a str,\n}\nstruct K;\nimpl K {\n    fn take(&self, t: &str) -> usize { t.len() }\n}\n"
            "fn f(s: &str) -> usize { s.len() }\nfn g(s: &String) -> &str { s.as_ref() }\n"
            "fn o(x: Option<&str>) -> usize { x.unwrap().len() }\n// main\nlet s = String::from(\"ab\");\n"
            "let mut a = Vec::new();\na.push(s.as_ref());\nlet fa = f(a[0]);\n"
            "let mut b: Vec<&str> = Vec::new();\nb.push(s.as_ref());\n"
            "let mut c = Vec::new();\nc.push(\"x\");\nc.push(s.as_ref());\n"
            "let mut d = Vec::new();\nd.push(s.as_ref());\nd.push(\"y\");\n"
            "let mut e = Vec::new();\ne.push(s.as_ref());\nlet et: &str = e[0];\n"
            "let mut h = Vec::new();\nh.push(s.as_ref());\nlet typed: Vec<&str> = h;\n"
            "let mut i = Vec::new();\ni.push(s.as_ref());\nlet joined = i.join(\",\");\n"
            "let branch = if n > 0 { s.as_ref() } else { \"z\" };\n"
            "let arm = match n {\n    0 => \"z\",\n    _ => s.as_ref(),\n};\n"
            "let w = W { t: s.as_ref() };\nlet pair: (&str, i32) = (s.as_ref(), 1);\n"
            "let x = s.as_ref();\nlet y: &str = x;\n"
            "let mut m = std::collections::HashMap::new();\nm.insert(s.as_ref(), 1);\n"
            "let keys: Vec<&str> = m.keys().copied().collect();\n"
            "let os = Some(s.clone());\nlet mapped: Option<&str> = os.as_ref().map(|t| t.as_ref());\n"
            "let vs = vec![s.clone()];\nlet views: Vec<&str> = vs.iter().map(|t| t.as_ref()).collect();\n"
            "let mut p = Vec::new();\nfor t in &vs {\n    p.push(t.as_ref());\n}\n"
            "let total: usize = p.iter().map(|t: &&str| t.len()).sum();\n"
            "println!(\"{:?} {:?} {}\", mapped, views, total);\n"
            "println!(\"{} {:?} {:?} {:?} {} {:?} {} {} {} {} {} {:?} {} {:?} {} {}\", fa, b, c, d, et, typed, joined, "
            "branch, arm, w.t, f(s.as_ref()), pair, y, keys, K.take(s.as_ref()), o(Some(s.as_ref())));\n"
            "println!(\"{}\", g(&s));")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


# One that a use tells to be a `&[u8]` gives the text's bytes, by each door that tells it: a declaration, a
# parameter, a function's result, a list's or an Option's element, a branch; beside the `&str` of another.
def test_an_as_ref_told_to_be_bytes_gives_the_bytes(tmp_path):
    body = ("fn bytes(b: &[u8]) -> usize { b.iter().filter(|x| **x > 97).count() }\n"
            "fn view(s: &String) -> &[u8] { s.as_ref() }\n// main\nlet s = String::from(\"abc\");\n"
            "let b: &[u8] = s.as_ref();\nlet t: &str = s.as_ref();\nlet mut bs: Vec<&[u8]> = Vec::new();\n"
            "bs.push(s.as_ref());\nlet o: Option<&[u8]> = Some(\"xy\".as_ref());\n"
            "let branch: &[u8] = if n > 5 { b\"zz\" } else { s.as_ref() };\n"
            "println!(\"{:?} {} {:?} {:?} {:?} {:?} {}\", b, t, bs, o, view(&s), branch, bytes(s.as_ref()));\n"
            "println!(\"{}\", b[2] + 157);")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


# A default that a comparison alone meets: rustc picks the comparison's impl by the left operand's type, and a text
# or a list on the left compares with several types, so the other operand tells the default nothing (E0790, E0283).
COMPARED_DEFAULTS = {
    "left of a list": "let d = Default::default();\nif d == vec![1] { println!(\"eq\"); } // here",
    "right of a list": "let v = vec![1];\nlet d = Default::default();\nif v == d { println!(\"eq\"); } // here",
    "left of a number": "let d = Default::default();\nif d != 0u8 { println!(\"ne\"); } // here",
    "ordered": "let d = Default::default();\nif d < n { println!(\"lt\"); } // here",
    "right of a text": "let d = Default::default();\nif \"a\" == d { println!(\"eq\"); } // here",
    "left of a String": "let d = Default::default();\nif d == String::new() { println!(\"eq\"); } // here",
    "in a closure": "let d = Default::default();\nlet f = || d == vec![1u8]; // here\nprintln!(\"{}\", f());",
    "of unwrap_or_default": "let d = None.unwrap_or_default();\nif d == vec![1] { println!(\"eq\"); } // here",
}


@pytest.mark.parametrize("name", COMPARED_DEFAULTS)
def test_a_default_that_only_a_comparison_meets_is_refused(name, tmp_path):
    source = in_main(COMPARED_DEFAULTS[name])
    refused_on_marked_line(source, tmp_path, ("E0790", "E0282", "E0283"), "E0790")


# The nearest that rustc builds: a use after the comparison that tells it, an assignment before, a number, a char or
# a bool on the left (each has one impl), a String ordered, parts of a tuple or an Option compared whole.
def test_a_compared_default_that_a_use_tells_agrees(tmp_path):
    body = ("let a = Default::default();\nif a == vec![1] { println!(\"a\"); }\nlet ta: Vec<i32> = a;\n"
            "let mut b = Default::default();\nb = vec![2u8];\nif b == vec![1] { println!(\"b\"); }\n"
            "let c = Default::default();\nif 1u8 == c { println!(\"c\"); }\n"
            "let d = Default::default();\nif d == 1 { println!(\"d\"); }\nlet td: u8 = d;\n"
            "let s = String::from(\"x\");\nlet e = Default::default();\nif s < e { println!(\"e\"); }\n"
            "let f = Default::default();\nif (f, 1) == (2u8, 1) { println!(\"f\"); }\n"
            "let g = Default::default();\nif Some(g) == Some(2u16) { println!(\"g\"); }\n"
            "let w = vec![3i64];\nlet h = Default::default();\nif w[0] > h { println!(\"h\"); }\n"
            "let k = Default::default();\nif n == k { println!(\"k\"); }\n"
            "println!(\"{:?} {:?} {} {} {:?} {} {:?} {} {}\", ta, b, c, td + 1, e, f, g, h, k);")
    agrees_with_rustc(in_main(body), tmp_path)


# A default that an arithmetic operator meets before anything tells its type: rustc picks the operator's impl by the
# left operand's type, and a number on the left adds its own type and a reference to it, so neither operand tells the
# default, nor does what the result is given to; only a later use may (E0790, E0283, E0284). A `-` or a `!` is
# looked up where it is met (E0282); a `&` of one added to a text makes it the `str`, which has none (E0277).
OPERATED_DEFAULTS = {
    "on the left": ("let d = Default::default();\nprintln!(\"{}\", d + 1u8); // here", "E0790"),
    "on the right": ("let x = 3u8;\nlet d = Default::default();\nprintln!(\"{}\", x * d); // here", "E0790"),
    "made in place": ("let x = 3u8;\nprintln!(\"{}\", x + Default::default()); // here", "E0790"),
    "its result typed": ("let d = Default::default();\nlet e: u8 = d + 1; // here\nprintln!(\"{}\", e);", "E0790"),
    "a float": ("let d = Default::default();\nprintln!(\"{}\", 1.5 - d); // here", "E0790"),
    "shifted": ("let d = Default::default();\nprintln!(\"{}\", 1u8 << d); // here", "E0790"),
    "bitwise": ("let d = Default::default();\nprintln!(\"{}\", d & true); // here", "E0790"),
    "two defaults, one told": ("let d = Default::default();\nlet e = Default::default();\nlet r = d % e; // here\n"
                               "let x: u8 = d;\nprintln!(\"{}\", r);", "E0790"),
    "added to itself": ("let mut d = Default::default();\nd += 1u8; // here\nprintln!(\"{}\", d);", "E0790"),
    "added to a number": ("let mut x = 3u8;\nlet d = Default::default();\nx -= d; // here\nprintln!(\"{}\", x);",
                          "E0790"),
    "accumulated": ("let mut total = Default::default();\nfor x in vec![1, 2] {\n    total = total + x; // here\n}\n"
                    "println!(\"{}\", total);", "E0790"),
    "returned": ("fn f() -> u8 {\n    let d = Default::default();\n    d + 1 // here\n}\n// main\n"
                 "println!(\"{}\", f());", "E0790"),
    "in a closure": ("let d = Default::default();\nlet f = || d * 2u32; // here\nprintln!(\"{}\", f());", "E0790"),
    "of or_default": ("let mut m = HashMap::new();\n*m.entry(\"a\").or_default() += 1; // here\nprintln!(\"{:?}\", m);",
                      "E0790"),
    "of unwrap_or_default": ("let d = None.unwrap_or_default();\nprintln!(\"{}\", d | 1u8); // here", "E0790"),
    "a branch's": ("let d = if n > 5 { Default::default() } else { Default::default() };\n"
                   "println!(\"{}\", d + 1u8); // here", "E0790"),
    "negated, told after": ("let d = Default::default();\nlet e = -d; // here\nlet f: i32 = d;\nprintln!(\"{}\", e);",
                            "E0282"),
    "not": ("let d = Default::default();\nlet e = !d; // here\nlet f: bool = d;\nprintln!(\"{}\", e);", "E0282"),
    "lent to a text": ("let s = String::from(\"a\");\nlet d = Default::default();\nprintln!(\"{}\", s + &d); // here",
                       "E0277"),
    "a part of a tuple": ("let (a, b) = Default::default();\nlet c: u8 = b;\nprintln!(\"{}\", a + 1u8); // here", "E0790"),
    "a part of a tuple a match takes": ("let t = Default::default();\nmatch t {\n    ((a, b), c) => {\n"
                                        "        let x: (u8, u8) = (b, c);\n        println!(\"{}\", a * 2u8); // here\n"
                                        "    }\n}", "E0790"),
    "an Option's payload": ("let o: Option<_> = Default::default();\nif let Some(x) = o {\n"
                            "    println!(\"{}\", x + 1u8); // here\n}", "E0790"),
    "a part compared": ("let (a, b) = Default::default();\nlet c: u8 = b;\nprintln!(\"{}\", a == 1u8); // here", "E0790"),
    "a part's method": ("let (a, b) = Default::default();\nlet c: u8 = b;\nprintln!(\"{}\", a.len()); // here", "E0282"),
}


@pytest.mark.parametrize("name", OPERATED_DEFAULTS)
def test_a_default_that_only_an_operator_meets_is_refused(name, tmp_path):
    body, code = OPERATED_DEFAULTS[name]
    source = in_main(body, PRELUDE)
    refused_on_marked_line(source, tmp_path, ("E0790", "E0282", "E0283", "E0284", "E0277"), code)


# The nearest that rustc builds: a written type, a type's own `default`, an assignment before, a later use that tells
# it (a `let`, a typed list it is pushed into, an assignment in a later pass of the loop, a closure's capture, the map
# an `or_default` is of), a reference to it that the other operand tells (`&h + 1u8`, of a `let r = &d` too, a part
# that a pattern takes out of a reference or binds by `ref`), a text or a `Duration` on the left, which take one type,
# and a typed `unwrap_or_default`.
def test_a_default_that_an_operator_meets_where_a_use_tells_it_agrees(tmp_path):
    body = ("let a: u8 = Default::default();\nlet b = u8::default();\nlet mut c = Default::default();\nc = 3u8;\n"
            "let d = Default::default();\nlet rd = d + 1u8;\nlet td: u8 = d;\n"
            "let mut v: Vec<u8> = Vec::new();\nlet e = Default::default();\nv.push(e);\n"
            "let f = Default::default();\nlet rf = f * 2;\nlet tf: i64 = f;\n"
            "let mut g = Default::default();\nfor _ in 0..2 {\n    println!(\"{}\", g + 1u8);\n    g = 5u8;\n}\n"
            "let h = Default::default();\nlet k = Default::default();\nlet kr = &k;\n"
            "let l = Default::default();\nlet rl = l << 1;\nlet tl: u16 = l;\n"
            "let s = String::from(\"a\") + Default::default();\n"
            "let mut total = Default::default();\nfor x in vec![1, 2] {\n    total += x;\n}\nlet tt: i32 = total;\n"
            "let mut m = HashMap::new();\n*m.entry(\"a\").or_default() += 1;\nlet tm: &HashMap<&str, i32> = &m;\n"
            "let p = Default::default();\nlet rp = 1 + p;\nlet tp: u16 = p;\n"
            "let q = Default::default();\nlet rq = q + 1u8;\nlet tq: u8 = q;\n"
            "let w = Default::default();\nlet fw = || w - 1i8;\nlet tw: i8 = w;\n"
            "let dur = std::time::Duration::from_secs(2) * Default::default();\n"
            "let o: Option<u32> = None;\nlet ro = o.unwrap_or_default() + 1;\n"
            "let (pa, pb) = Default::default();\nlet rpa = pa + 1u8;\nlet tpa: (u8, u8) = (pa, pb);\n"
            "let t = Default::default();\nlet (ra, rb) = &t;\nlet rra = ra + 1u8;\nlet trb: &u8 = rb;\n"
            "let po: Option<_> = Default::default();\nif let Some(x) = &po {\n    println!(\"{}\", x + 1u8);\n}\n"
            "let (ref qa, qb) = Default::default();\nlet rqa = qa + 1u16;\nlet tqb: u8 = qb;\n"
            "println!(\"{} {} {} {} {} {} {} {}\", a + 1, b + 1u8, c + 1, rd, e + 1u8, rf, rl, tl);\n"
            "println!(\"{} {} {} {:?} {} {} {} {}\", &h + 1u8, 3u8 * kr, s, tm, rp, rq.pow(2), fw(), dur.as_secs());\n"
            "println!(\"{} {} {} {} {} {}\", ro, td, tf, tt, tp, tq);\n"
            "println!(\"{} {:?} {} {} {}\", rpa, tpa, rra, trb, rqa);")
    agrees_with_rustc(in_main(body, PRELUDE), tmp_path)


# An empty collection that the library makes (`new`, `with_capacity`, `default`) whose elements nothing tells by the
# end: rustc cannot type it (E0282), whatever its use needs not know, and says so where it is made.
EMPTIED = {
    "shown": "let v = Vec::new(); // here\nprintln!(\"{:?}\", v);",
    "its len": "let v = Vec::with_capacity(4); // here\nprintln!(\"{}\", v.len());",
    "a VecDeque": "let v = std::collections::VecDeque::new(); // here\nprintln!(\"{}\", v.is_empty());",
    "a map": "let m = HashMap::new(); // here\nprintln!(\"{}\", m.len());",
    "a set": "let s = BTreeSet::default(); // here\nprintln!(\"{:?}\", s);",
    "popped": "let mut v = Vec::new(); // here\nlet x = v.pop();\nprintln!(\"{:?}\", x);",
}


@pytest.mark.parametrize("name", EMPTIED)
def test_an_empty_collection_that_nothing_types_is_refused(name, tmp_path):
    source = in_main(EMPTIED[name], PRELUDE)
    refused_on_marked_line(source, tmp_path, ("E0282",), "E0282")


# The nearest that rustc builds: a turbofish, a declaration, a parameter or a result of a written type, a field, what
# it is extended with or given (characters, bools, units, closures, records, tuples, lists made empty in their turn),
# a reference of the text's elements that `sum` names (`Sum<&i32>`), a map's inserted pairs.
def test_an_empty_collection_that_a_use_types_agrees(tmp_path):
    body = ("fn f(v: Vec<u8>) -> usize { v.len() }\nfn g(v: &[u8]) -> usize { v.len() }\n"
            "fn h() -> Vec<u8> { let v = Vec::new(); v }\nstruct S { v: Vec<u8> }\n// main\n"
            "let a = Vec::<u8>::new();\nlet b: Vec<u8> = Vec::new();\nlet c = Vec::new();\nlet d = Vec::new();\n"
            "let s = S { v: Vec::new() };\nlet mut e = Vec::new();\ne.extend(\"ab\".chars());\n"
            "let mut bs = Vec::new();\nbs.push(true);\nlet mut us = Vec::new();\nus.push(());\n"
            "let mut fs = Vec::new();\nfs.push(|x: i32| x + 1);\nlet mut ps = Vec::new();\nps.push(Point { x: 1, y: 2 });\n"
            "let mut ts = Vec::with_capacity(2);\nts.push((1, \"a\"));\nlet mut ls = Vec::new();\nls.push(Vec::new());\n"
            "ls[0].push(1u8);\nlet sv = Vec::new();\nlet total: i32 = sv.iter().sum();\n"
            "let mut m = HashMap::new();\n*m.entry(\"a\").or_insert(0) += 1;\nlet mut hs = HashSet::new();\nhs.insert(3u8);\n"
            "println!(\"{:?} {:?} {} {} {:?} {:?} {:?} {}\", a, b, f(c), g(&d), s.v, e, bs, us.len());\n"
            "println!(\"{} {} {:?} {:?} {} {:?} {:?} {:?}\", fs[0](1), ps[0].x, ts, ls, total, m, hs, h());")
    agrees_with_rustc(in_main(body, PRELUDE), tmp_path)


# A method called on a default that nothing has told yet: rustc looks the method up by the receiver's type there
# (E0282), whatever a later use tells, in a closure or a loop too.
CALLED_DEFAULTS = {
    "clone in a closure": "let d = Default::default();\nlet f = || { let e: Vec<i32> = d.clone(); e.len() }; // here\n"
                          "println!(\"{}\", f());",
    "told after": "let d = Default::default();\nprintln!(\"{}\", d.len()); // here\nlet e: Vec<i32> = d;",
    "as an argument": "let d = Default::default();\nprintln!(\"{}\", takes_set(d.clone())); // here",
    "in a loop before the assignment": "let mut d = Default::default();\nfor i in 0..2 {\n"
                                       "    if i == n { println!(\"{}\", d.len()); } // here\n    d = vec![1];\n}",
    "of unwrap_or_default": "let d = None.unwrap_or_default();\nprintln!(\"{}\", d.is_empty()); // here\n"
                            "let e: String = d;",
}


@pytest.mark.parametrize("name", CALLED_DEFAULTS)
def test_a_method_of_an_untold_default_is_refused(name, tmp_path):
    source = in_main(CALLED_DEFAULTS[name], PRELUDE)
    refused_on_marked_line(source, tmp_path, ("E0282", "E0283"), "E0282")


# The nearest that rustc builds: a method after an assignment, a declaration or a parameter told it, on a typed
# `unwrap_or_default`, a default of a written type; and an array's default no longer than 32.
def test_a_method_of_a_told_default_agrees(tmp_path):
    body = ("let mut a = Default::default();\na = String::from(\"ab\");\nlet b: Vec<u8> = Default::default();\n"
            "let c = Default::default();\nlet k = takes_set(c);\nlet o: Option<String> = None;\n"
            "let d = o.unwrap_or_default();\nlet e = Vec::<i32>::default();\nlet f: [u8; 32] = Default::default();\n"
            "let g = Default::default();\nlet h: HashSet<i32> = g;\nlet w = || { let m = h.clone(); m.len() };\n"
            "println!(\"{} {} {} {} {} {} {}\", a.len(), b.is_empty(), k, d.len(), e.len(), f.len(), w());")
    agrees_with_rustc(in_main(body, PRELUDE), tmp_path)


def test_the_default_of_a_long_array_is_refused(tmp_path):
    source = in_main("let a: [i32; 33] = Default::default(); // here\nprintln!(\"{:?}\", a);")
    ours = refused_by_both(source, tmp_path, ("E0277",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır:" in ours.stderr and "E0277" in ours.stderr


# A `&` of a default that nothing has told yet, given where a `&[T]` or a `&str` is declared: rustc takes the default
# to be the slice or the `str`, which has none (E0277), whatever a later use tells.
UNSIZED_DEFAULTS = {
    "a slice": "fn g(x: &[i32]) -> usize { x.len() }\n// main\nlet d = Default::default();\nprintln!(\"{}\", g(&d)); // here",
    "a str": "fn g(x: &str) -> usize { x.len() }\n// main\nlet d = Default::default();\nprintln!(\"{}\", g(&d)); // here",
    "told after": "fn g(x: &[u8]) -> usize { x.len() }\n// main\nlet d = Default::default();\n"
                  "println!(\"{}\", g(&d)); // here\nlet e: Vec<u8> = d;",
    "of a method": "struct K;\nimpl K {\n    fn m(&self, x: &[u8]) -> usize { x.len() }\n}\n// main\n"
                   "let d = Default::default();\nprintln!(\"{}\", K.m(&d)); // here",
    "of an associated function": "struct K;\nimpl K {\n    fn s(x: &str) -> usize { x.len() }\n}\n// main\n"
                                 "let d = Default::default();\nprintln!(\"{}\", K::s(&d)); // here",
    "of a closure": "let f = |x: &[i32]| x.len();\nlet d = Default::default();\nprintln!(\"{}\", f(&d)); // here",
    "a str of a closure": "let f = |x: &str| x.len();\nlet d = Default::default();\nprintln!(\"{}\", f(&d)); // here",
    "of a function pointer": "fn h(x: &str) -> usize { x.len() }\n// main\nlet g: fn(&str) -> usize = h;\n"
                             "let d = Default::default();\nprintln!(\"{}\", g(&d)); // here",
    "of a boxed closure": "let g: Box<dyn Fn(&[u8]) -> usize> = Box::new(|x| x.len());\nlet d = Default::default();\n"
                          "println!(\"{}\", g(&d)); // here",
    "of a function in a block": "fn g(x: &[i32]) -> usize {\n    x.len()\n}\nlet d = Default::default();\n"
                                "println!(\"{}\", g(&d)); // here",
}


@pytest.mark.parametrize("name", UNSIZED_DEFAULTS)
def test_a_default_lent_as_a_slice_is_refused(name, tmp_path):
    source = in_main(UNSIZED_DEFAULTS[name])
    refused_on_marked_line(source, tmp_path, ("E0277",), "E0277")


# The nearest that rustc builds: a default of a written type, one that an assignment told before, one given by value
# where a `&[T]` is declared (a `&[T]` has a default), a `&Vec` declared, and the same given to closures.
def test_a_default_lent_where_its_type_is_told_agrees(tmp_path):
    body = ("fn g(x: &[i32]) -> usize { x.len() }\nfn h(x: &str) -> usize { x.len() }\n"
            "fn v(x: &Vec<i32>) -> usize { x.len() }\n// main\n"
            "let b: Vec<i32> = Default::default();\nlet mut c = Default::default();\nc = String::from(\"abc\");\n"
            "let d = Default::default();\nlet e = Default::default();\n"
            "let fs = |x: &[i32]| x.len();\nlet ft = |x: &str| x.len();\nlet fv = |x: &Vec<i32>| x.len();\n"
            "let fb: Box<dyn Fn(&[i32]) -> usize> = Box::new(|x| x.len());\n"
            "let mut k = Default::default();\nk = vec![4];\nlet l = Default::default();\nlet m = Default::default();\n"
            "println!(\"{} {} {} {} {} {} {} {}\", fs(&b), ft(&c), fv(&e), fb(&k), fs(l), fb(m), fs(&k), fv(&k));\n"
            "println!(\"{} {} {} {}\", g(&b), h(&c), g(d), v(&e));")
    agrees_with_rustc(in_main(body), tmp_path)
