"""The sorts of a list, judged by rustc: what a closure that records its calls sees, over every sort, shape and length
up to 20, where the calls agree with Rust's; past that length, the sorts whose calls or order would not agree stop
with a panic that names them, and their neighbours still agree."""

import subprocess

import pytest

from tests.script_tools import RUNNER, judged_by_rustc

# The inputs of each length: sorted, reversed, all equal, random, and few distinct keys. Each element is a key with
# its position, so that the order of ties can be seen.
SHAPES = """
fn shapes(n: usize) -> Vec<Vec<(i32, usize)>> {
    let mut seed: u64 = 7 + n as u64;
    let mut next = || { seed = (seed * 1103515245 + 12345) % 2147483648; (seed / 65536) as i32 };
    let mut all = Vec::new();
    all.push((0..n).map(|i| (i as i32, i)).collect());
    all.push((0..n).map(|i| ((n - i) as i32, i)).collect());
    all.push((0..n).map(|i| (5, i)).collect());
    let random: Vec<(i32, usize)> = (0..n).map(|i| (next() % 100, i)).collect();
    all.push(random);
    let few: Vec<(i32, usize)> = (0..n).map(|i| (next() % 3, i)).collect();
    all.push(few);
    all
}
"""

# Each sort, with a closure that records what it is given.
RECORDED = {
    "sort_by": "v.sort_by(|a, b| { calls.push((a.1, b.1)); a.0.cmp(&b.0) });",
    "sort_unstable_by": "v.sort_unstable_by(|a, b| { calls.push((a.1, b.1)); b.0.cmp(&a.0) });",
    "sort_by_key": "v.sort_by_key(|a| { calls.push((a.1, 0)); a.0 });",
    "sort_unstable_by_key": "v.sort_unstable_by_key(|a| { calls.push((a.1, 1)); -a.0 });",
    "sort_by_cached_key": "v.sort_by_cached_key(|a| { calls.push((a.1, 2)); a.0 % 7 });",
    # A closure that contradicts itself is called as Rust's is, and leaves the order that Rust's leaves.
    "sort_by, inconsistent": "v.sort_by(|a, b| { calls.push((a.1, b.1)); (a.1 % 3).cmp(&(b.0 as usize % 2)) });",
}


def recording(sort):
    return SHAPES + f"""
fn main() {{
    for n in 0..21 {{
        for mut v in shapes(n) {{
            let mut calls: Vec<(usize, usize)> = Vec::new();
            {sort}
            println!("{{}} {{:?}} {{:?}}", n, v.iter().map(|p| p.1).collect::<Vec<_>>(), calls);
        }}
    }}
}}
"""


# The sorts of `Ord`, by a type's own `partial_cmp` that prints, and of strings, whose order alone shows.
OWN_ORDER = """
use std::cmp::Ordering;
#[derive(Debug, PartialEq, Eq, Clone)]
struct Job { priority: i32, name: String }
impl Ord for Job {
    fn cmp(&self, other: &Self) -> Ordering { other.priority.cmp(&self.priority) }
}
impl PartialOrd for Job {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        println!("{} ? {}", self.name, other.name);
        Some(self.cmp(other))
    }
}
#[derive(Debug, PartialEq, Eq, PartialOrd, Ord, Clone)]
struct Wrapped { job: Job, tag: u8 }
fn main() {
    for n in [0, 1, 2, 5, 20] {
        let jobs: Vec<Job> = (0..n).map(|i| Job { priority: (i * 7 % 4) as i32, name: format!("j{}", i) }).collect();
        let mut stable = jobs.clone();
        stable.sort();
        let mut unstable = jobs.clone();
        unstable.sort_unstable();
        let mut keyed = jobs.clone();
        keyed.sort_by_key(|j| Job { priority: j.priority / 2, name: j.name.clone() });
        let mut cached = jobs.clone();
        cached.sort_by_cached_key(|j| Job { priority: j.priority % 3, name: j.name.clone() });
        for v in [stable, unstable, keyed, cached] {
            println!("{:?}", v.iter().map(|j| &j.name[..]).collect::<Vec<_>>());
        }
    }
    // A part with an order of its own is ordered by it, in a tuple, an Option, a list and a derived order.
    let jobs: Vec<Job> = (0..6).map(|i| Job { priority: (i * 5 % 3) as i32, name: format!("k{}", i) }).collect();
    let mut tuples: Vec<(Job, i32)> = jobs.iter().map(|j| (j.clone(), -j.priority)).collect();
    tuples.sort();
    let mut options: Vec<Option<Job>> = jobs.iter().map(|j| Some(j.clone())).collect();
    options.push(None);
    options.sort_unstable();
    let mut lists: Vec<Vec<Job>> = jobs.chunks(2).map(|c| c.to_vec()).collect();
    lists.sort();
    let mut wrapped: Vec<Wrapped> = jobs.iter().map(|j| Wrapped { job: j.clone(), tag: 1 }).collect();
    wrapped.sort_by_key(|w| w.clone());
    println!("{:?}", tuples.iter().map(|t| t.1).collect::<Vec<_>>());
    println!("{:?}", options.iter().map(|o| o.as_ref().map(|j| j.priority)).collect::<Vec<_>>());
    println!("{:?}", lists.iter().map(|l| l.len()).collect::<Vec<_>>());
    println!("{:?}", wrapped.iter().map(|w| &w.job.name[..]).collect::<Vec<_>>());
    let mut words = vec!["kiraz", "elma", "armut", "elma", "ayva"];
    words.sort_unstable();
    println!("{:?}", words);
}
"""


@pytest.mark.parametrize("sort", RECORDED)
def test_calls_as_rust_makes_them(sort, tmp_path):
    ours, theirs = judged_by_rustc(recording(RECORDED[sort]), tmp_path)
    assert ours == theirs


def test_the_own_order_of_a_type(tmp_path):
    ours, theirs = judged_by_rustc(OWN_ORDER, tmp_path)
    assert ours == theirs


# Past 20 elements: the sorts whose calls, or whose order of ties, would not be Rust's stop before any call, each
# with the reason that the panic names. Each is given 30 elements; `before` is printed first, so that the panic is seen
# to come at the sort.
PROGRAM = """
use std::cell::{Cell, RefCell};
use std::cmp::Ordering;
use std::fmt::Write;
struct Counter(i32);
impl Counter {
    fn bump(&mut self) { self.0 += 1; }
}
#[derive(Debug, Clone, PartialEq, Eq)]
struct Loud(i32);
impl Ord for Loud {
    fn cmp(&self, other: &Self) -> Ordering { self.0.cmp(&other.0) }
}
impl PartialOrd for Loud {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> { note(self.0); Some(self.cmp(other)) }
}
#[derive(Debug, Clone, PartialEq, Eq)]
struct Coarse(i32, usize);
impl Ord for Coarse {
    fn cmp(&self, other: &Self) -> Ordering { (self.0 / 10).cmp(&(other.0 / 10)) }
}
impl PartialOrd for Coarse {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> { Some(self.cmp(other)) }
}
// Rust's sorts ask `lt`, which these write beside a `partial_cmp` that does not print, or that it contradicts.
#[derive(Debug, Clone, PartialEq, Eq)]
struct Shout(i32);
impl Ord for Shout {
    fn cmp(&self, other: &Self) -> Ordering { self.0.cmp(&other.0) }
}
impl PartialOrd for Shout {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> { Some(self.cmp(other)) }
    fn lt(&self, other: &Self) -> bool { note(self.0); self.0 < other.0 }
}
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
struct Backwards(i32);
impl Ord for Backwards {
    fn cmp(&self, other: &Self) -> Ordering { self.0.cmp(&other.0) }
}
impl PartialOrd for Backwards {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> { Some(self.cmp(other)) }
    fn lt(&self, other: &Self) -> bool { other.0 < self.0 }
}
fn note(n: i32) { if n < 0 { println!("{}", n); } }
fn noisy(a: &i32, b: &i32) -> Ordering { println!("{} {}", a, b); a.cmp(b) }
fn quiet(a: &i32, b: &i32) -> Ordering { b.cmp(a) }
fn main() {
    let mut v: Vec<i32> = (0..N).map(|i| (i * 7919 + 13) % 1000).collect();
    let mut pairs: Vec<(i32, usize)> = (0..N as usize).map(|i| (((i * 31) % 7) as i32, i)).collect();
    println!("before");
    BODY
    println!("{:?} {:?}", &v[..3], &pairs[..3]);
}
"""

SEEN = {
    "an assignment to a capture": ("sort_by", "let mut n = 0; v.sort_by(|a, b| { n += 1; a.cmp(b) });"),
    "a push to a capture": ("sort_unstable_by", "let mut w = Vec::new(); v.sort_unstable_by(|a, b| { w.push(*a); a.cmp(b) });"),
    "a print": ("sort_by_key", 'v.sort_by_key(|a| { println!("{}", a); *a });'),
    "a Cell": ("sort_unstable_by_key", "let c = Cell::new(0); v.sort_unstable_by_key(|a| { c.set(c.get() + 1); *a });"),
    "a RefCell": ("sort_by", "let r = RefCell::new(0); v.sort_by(|a, b| { *r.borrow_mut() += 1; a.cmp(b) });"),
    "a function that prints, given": ("sort_by", "v.sort_by(noisy);"),
    "a function that prints, called": ("sort_by", "v.sort_by(|a, b| noisy(b, a));"),
    "an own partial_cmp that calls one that prints": ("sort", "let mut l: Vec<Loud> = v.iter().map(|&x| Loud(x)).collect(); l.sort();"),
    "keys whose own partial_cmp calls one that prints": ("sort_by_key", "let mut l = v.clone(); l.sort_by_key(|&a| Loud(a));"),
    "cached keys whose own partial_cmp calls one that prints": ("sort_by_cached_key", "v.sort_by_cached_key(|&a| Loud(a));"),
    "a method of the program's that changes a capture": ("sort_by", "let mut c = Counter(0); v.sort_by(|a, b| { c.bump(); a.cmp(b) });"),
    "a write! to a capture": ("sort_by_key", 'let mut out = String::new(); v.sort_by_key(|a| { write!(out, "{}", a).unwrap(); *a });'),
    "a nested function that prints": ("sort_by_key", 'fn inner(a: &i32) -> i32 { println!("{}", a); *a } v.sort_by_key(|a| inner(a));'),
    "a captured closure": ("sort_by", "let mut n = 0; let mut bump = || n += 1; v.sort_by(|a, b| { bump(); a.cmp(b) });"),
    "an own partial_cmp inside a tuple": ("sort", "let mut l: Vec<(Loud, i32)> = v.iter().map(|&x| (Loud(x), 1)).collect(); l.sort();"),
    "a closure the call does not show": ("sort_by", "let f = |a: &i32, b: &i32| a.cmp(b); v.sort_by(f);"),
    "an own lt that calls one that prints": ("sort_unstable", "let mut l: Vec<Shout> = v.iter().map(|&x| Shout(x)).collect(); l.sort_unstable();"),
    "keys whose own lt calls one that prints": ("sort_by_key", "let mut l = v.clone(); l.sort_by_key(|&a| (1, Shout(a)));"),
}

TIES = {
    "key ties": ("sort_unstable_by_key", "pairs.sort_unstable_by_key(|p| p.0);"),
    "closure ties": ("sort_unstable_by", "pairs.sort_unstable_by(|a, b| b.0.cmp(&a.0));"),
    "own order ties": ("sort_unstable", "let mut c: Vec<Coarse> = v.iter().map(|&x| Coarse(x % 3 * 10 + x % 7, 0)).collect(); c.sort_unstable();"),
    "signed zeros": ("sort_unstable_by", "let mut f: Vec<f64> = (0..N).map(|i| if i % 2 == 0 { 0.0 } else { -0.0 }).collect(); f.sort_unstable_by(|a, b| if a < b { Ordering::Less } else if a > b { Ordering::Greater } else { Ordering::Equal });"),
}

# What still agrees: the same sorts over 20 elements, whatever their closures do; pure closures, ties of equal values
# and stable sorts with distinguishable ties over 1,000; a closure whose changes stay inside it; the key closure of
# `sort_by_cached_key`, which is called once for each element whatever the length.
AGREE = {
    "pure closures": """v.sort_by(|a, b| b.cmp(a)); v.sort_by_key(|a| a % 100); v.sort_unstable_by(quiet);
    pairs.sort_by(|a, b| b.0.cmp(&a.0));""",
    "ties of equal values": """v.sort_unstable_by_key(|a| a % 10 * 1000 + a / 10); let mut w: Vec<i32> = v.iter().map(|a| a % 10).collect();
    w.sort_unstable(); let mut s: Vec<String> = v.iter().map(|a| format!("{}", a % 7)).collect(); s.sort_unstable();
    let mut d: Vec<(i32, char)> = v.iter().map(|a| (a % 5, 'x')).collect(); d.sort_unstable();
    println!("{:?} {:?} {:?}", &w[..5], &s[..5], &d[..5]);""",
    "stable ties": "pairs.sort_by_key(|p| p.0); pairs.sort_by(|a, b| b.0.cmp(&a.0)); pairs.sort();",
    "changes inside the closure": "v.sort_by(|a, b| { let mut t = *a; t += 1; (t - 1).cmp(b) });",
    "cached keys": """let mut k = 0; pairs.sort_by_cached_key(|p| { k += 1; println!("{}", p.1); p.0 }); println!("{}", k);""",
    "own order of stable and distinct elements": """let mut l: Vec<Coarse> = (0..N).map(|i| Coarse(i * 37 % 100, i as usize)).collect();
    l.sort(); println!("{:?}", &l[..4]);""",
    "an own lt that contradicts partial_cmp": """let mut l: Vec<Backwards> = v.iter().map(|&x| Backwards(x)).collect();
    l.sort(); let mut k = v.clone(); k.sort_by_key(|&a| (0, Backwards(a))); println!("{:?} {:?}", &l[..4], &k[..4]);""",
}


def sorting(body, count):
    return PROGRAM.replace("BODY", body).replace("N", str(count))


@pytest.mark.parametrize("case", list(SEEN) + list(TIES))
def test_what_cannot_agree_stops(case, tmp_path):
    method, body = SEEN.get(case) or TIES[case]
    # At 20 elements the calls and the order are Rust's.
    ours, theirs = judged_by_rustc(sorting(body, 20), tmp_path)
    assert ours == theirs

    ours, theirs = judged_by_rustc(sorting(body, 30), tmp_path)
    assert theirs[0] == 0 and ours == (101, "before\n")
    stderr = subprocess.run([RUNNER, tmp_path / "script.kovra"], capture_output=True, text=True).stderr
    reason = "eşit sayılan ama farklı" if case in TIES else "bu çağrılar görülür"
    assert f"'{method}' 20 öğeden uzun listede" in stderr and reason in stderr


@pytest.mark.parametrize("case", AGREE)
def test_what_can_agree_still_does(case, tmp_path):
    ours, theirs = judged_by_rustc(sorting(AGREE[case], 1000), tmp_path)
    assert ours == theirs


# Past 20 elements Rust's sort stops where it finds that the comparison contradicts itself, which it finds at some
# lengths only; this one stops wherever its result is out of order by the comparison, whose order Rust's would not
# have given.
def test_a_comparison_that_contradicts_itself(tmp_path):
    body = "pairs.sort_by(|a, b| (a.1 % 3).cmp(&(b.0 as usize % 2)));"
    for count in (20, 21):
        ours, theirs = judged_by_rustc(sorting(body, count), tmp_path)
        assert ours == theirs
    ours, theirs = judged_by_rustc(sorting(body, 1000), tmp_path)
    assert ours == (101, "before\n")
    stderr = subprocess.run([RUNNER, tmp_path / "script.kovra"], capture_output=True, text=True).stderr
    assert "'sort_by' karşılaştırması tutarlı bir tam sıra değil" in stderr
