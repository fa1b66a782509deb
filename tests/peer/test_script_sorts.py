"""The sorts of a list, judged by rustc: what a closure that records its calls sees, over every sort, shape and length
up to 20, where the calls agree with Rust's; past that length, the sorts whose calls or order would not agree stop
with a panic that names them, and their neighbours still agree."""

import pytest

from tests.script_tools import judged_by_rustc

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
