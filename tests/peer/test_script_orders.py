"""How values of a program's own types compare, judged by rustc: each kind of type that writes its own `PartialEq`,
`PartialOrd` or `Ord` (or derives them over a part that does), through every door that compares: the operators, the
library's methods, the ordered maps and sets, and the lists, Options and tuples that hold such values. Where the
machine cannot follow the program (an own `Hash`, an own `cmp` that makes two keys of an ordered set one), it stops
with a panic that names the type."""

import subprocess

import pytest

from tests.script_tools import RUNNER, compiled, judged_by_rustc

# Equal where the last digits are, and ordered the other way round.
REV = """
use std::cmp::Ordering;
#[derive(Debug, Clone, Copy)]
struct Rev(i32);
impl PartialEq for Rev { fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 } }
impl Eq for Rev {}
impl PartialOrd for Rev { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for Rev { fn cmp(&self, o: &Self) -> Ordering { o.0.cmp(&self.0) } }
"""

# The types, each with `mk`, which makes a value of it from a number. The numbers that the doors use are chosen so
# that the own comparisons and the field-by-field ones disagree: 1 and 11 end alike, and a reversed order puts 2
# before 1.
TYPES = {
    "own PartialEq": """
#[derive(Debug, Clone)]
struct T(i32);
impl PartialEq for T { fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 } }
fn mk(n: i32) -> T { T(n) }
""",
    "own PartialEq with its own ne": """
#[derive(Debug, Clone)]
struct T(i32);
impl PartialEq for T {
    fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 }
    fn ne(&self, o: &Self) -> bool { println!("ne {} {}", self.0, o.0); self.0 % 10 != o.0 % 10 }
}
fn mk(n: i32) -> T { T(n) }
""",
    "own PartialOrd": """
use std::cmp::Ordering;
#[derive(Debug, Clone, PartialEq)]
struct T(i32);
impl PartialOrd for T {
    fn partial_cmp(&self, o: &Self) -> Option<Ordering> { (self.0 % 10).partial_cmp(&(o.0 % 10)) }
}
fn mk(n: i32) -> T { T(n) }
""",
    "own PartialOrd with its own lt": """
use std::cmp::Ordering;
#[derive(Debug, Clone, PartialEq)]
struct T(i32);
impl PartialOrd for T {
    fn partial_cmp(&self, o: &Self) -> Option<Ordering> { o.0.partial_cmp(&self.0) }
    fn lt(&self, o: &Self) -> bool { println!("lt {} {}", self.0, o.0); self.0 % 10 > o.0 % 10 }
}
fn mk(n: i32) -> T { T(n) }
""",
    # `<` is the derived one, field by field; what uses `Ord` goes the other way.
    "own Ord with derived PartialEq and PartialOrd": """
use std::cmp::Ordering;
#[derive(Debug, Clone, PartialEq, Eq, PartialOrd)]
struct T(i32);
impl Ord for T { fn cmp(&self, o: &Self) -> Ordering { o.0.cmp(&self.0) } }
fn mk(n: i32) -> T { T(n) }
""",
    "own Ord and PartialOrd with derived PartialEq": """
use std::cmp::Ordering;
#[derive(Debug, Clone, PartialEq, Eq)]
struct T(i32);
impl PartialOrd for T { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for T { fn cmp(&self, o: &Self) -> Ordering { o.0.cmp(&self.0) } }
fn mk(n: i32) -> T { T(n) }
""",
    "all own, Copy": REV + """
type T = Rev;
fn mk(n: i32) -> T { Rev(n) }
""",
    "derived over a field with its own order": REV + """
#[derive(Debug, Clone, PartialEq, Eq, PartialOrd, Ord)]
struct T { pair: (u8, Option<Rev>), tag: [Rev; 1] }
fn mk(n: i32) -> T { T { pair: (0, Some(Rev(n))), tag: [Rev(-n)] } }
""",
    "an enum with its own order": """
use std::cmp::Ordering;
#[derive(Debug, Clone, Copy)]
enum T { Low(i32), High(i32) }
impl PartialEq for T {
    fn eq(&self, o: &Self) -> bool {
        match (self, o) { (T::Low(a), T::Low(b)) | (T::High(a), T::High(b)) => a == b, _ => false }
    }
}
impl Eq for T {}
impl PartialOrd for T { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for T {
    fn cmp(&self, o: &Self) -> Ordering {
        match (self, o) {
            (T::High(a), T::High(b)) | (T::Low(a), T::Low(b)) => b.cmp(a),
            (T::High(_), T::Low(_)) => Ordering::Less,
            _ => Ordering::Greater,
        }
    }
}
fn mk(n: i32) -> T { if n % 2 == 0 { T::High(n) } else { T::Low(n) } }
""",
}

# The doors, by the trait that they need.
EQUALITY = """
    println!("{} {} {} {}", v[0] == v[1], v[0] != v[1], v[0] == v[2], v[2] != v[4]);
    println!("{} {} {:?}", v.contains(&mk(31)), v.contains(&mk(9)), v.iter().position(|x| *x == mk(13)));
    let mut d = v.clone();
    d.dedup();
    println!("{:?}", d);
    println!("{} {} {}", vec![mk(1), mk(2)] == vec![mk(11), mk(12)], Some(mk(1)) == Some(mk(11)), (mk(1), 2) != (mk(11), 2));
    println!("{} {} {}", [mk(4)] == [mk(14)], v.starts_with(&[mk(11), mk(1)]), Some(mk(3)) == None);
    if v[0] == v[1] { assert_eq!(v[0], v[1]); } else { assert_ne!(v[0], v[1]); }
    if mk(2) == mk(12) { assert_eq!(vec![Some(mk(2))], vec![Some(mk(12))]); } else { assert_ne!([Some(mk(2))], [Some(mk(12))]); }
"""
ORDER = """
    println!("{} {} {} {}", v[0] < v[2], v[0] <= v[1], v[2] > v[0], v[1] >= v[2]);
    println!("{:?} {:?}", v[0].partial_cmp(&v[2]), mk(5).partial_cmp(&mk(15)));
    println!("{} {} {}", (mk(1), 2) < (mk(2), 1), Some(mk(1)) < Some(mk(2)), vec![mk(1), mk(5)] < vec![mk(2)]);
    println!("{} {}", [mk(3), mk(1)] > [mk(3), mk(2)], (mk(7), mk(1)) <= (mk(17), mk(2)));
    let mut s = v.clone();
    s.sort_by(|a, b| a.partial_cmp(b).unwrap());
    println!("{:?}", s);
"""
TOTAL = """
    println!("{:?} {:?} {:?} {:?}", cmp::max(mk(1), mk(2)), cmp::min(mk(1), mk(2)), mk(1).max(mk(2)), mk(1).min(mk(2)));
    println!("{:?} {:?} {:?}", mk(1).cmp(&mk(2)), mk(3).cmp(&mk(3)), Some(mk(1)).cmp(&Some(mk(2))));
    let (low, high) = if mk(2) <= mk(8) { (mk(2), mk(8)) } else { (mk(8), mk(2)) };
    println!("{:?} {:?} {:?}", mk(5).clamp(low.clone(), high.clone()), mk(1).clamp(low.clone(), high.clone()), mk(9).clamp(low, high));
    println!("{:?} {:?}", v.iter().max(), v.iter().min());
    println!("{:?} {:?}", v.iter().max_by_key(|x| (*x).clone()), v.iter().min_by_key(|x| Some((*x).clone())));
    let mut t: Vec<(T, i32)> = v.iter().enumerate().map(|(i, x)| (x.clone(), (i as i32 * 5) % 7)).collect();
    t.sort();
    println!("{:?} {:?}", t, t.iter().max());
"""
# What Rust finds by `Ord` alone, for a type whose `Ord` agrees with its `PartialOrd`: Rust's ordered sets sort
# what they collect by `<` and then look it up by `cmp`.
KEYED = """
    let set: BTreeSet<T> = v.iter().cloned().collect();
    println!("{:?} {:?} {:?}", set, set.iter().next(), set.contains(&mk(12)));
    let map: BTreeMap<T, usize> = v.iter().enumerate().map(|(i, x)| (x.clone(), i)).collect();
    println!("{:?} {:?}", map, map.get(&mk(12)));
    let mut s = v.clone();
    s.sort();
    println!("{:?} {:?} {:?}", s, s.binary_search(&mk(12)), s.binary_search(&mk(4)));
    let mut inserted = BTreeSet::new();
    for x in v.iter().rev() {
        inserted.insert(x.clone());
    }
    println!("{:?} {}", inserted, inserted.contains(&mk(3)));
"""

DOORS = {
    "own PartialEq": [EQUALITY],
    "own PartialEq with its own ne": [EQUALITY],
    "own PartialOrd": [EQUALITY, ORDER],
    "own PartialOrd with its own lt": [EQUALITY, ORDER],
    "own Ord with derived PartialEq and PartialOrd": [EQUALITY, ORDER, TOTAL],
    "own Ord and PartialOrd with derived PartialEq": [EQUALITY, ORDER, TOTAL, KEYED],
    "all own, Copy": [EQUALITY, ORDER, TOTAL, KEYED],
    "derived over a field with its own order": [EQUALITY, ORDER, TOTAL, KEYED],
    "an enum with its own order": [EQUALITY, ORDER, TOTAL, KEYED],
}


def program(kind):
    return f"""
#![allow(unused_imports)]
use std::cmp;
use std::collections::{{BTreeMap, BTreeSet}};
{TYPES[kind]}
fn main() {{
    let v: Vec<T> = [1, 11, 2, 12, 22, 3, 21].iter().map(|&n| mk(n)).collect();
    {"".join(DOORS[kind])}
}}
"""


@pytest.mark.parametrize("kind", TYPES)
def test_own_comparisons_through_every_door(kind, tmp_path):
    ours, theirs = judged_by_rustc(program(kind), tmp_path)
    assert ours == theirs


# Programs whose types write no comparison of their own, beside those that do: a derived order, numbers, strings and
# a program whose only own method of the name is unrelated compare as they always did.
NEIGHBOURS = {
    # Of two values that `Ord` counts as equal, `max` gives the second and `min` the first, as `cmp::max` and
    # `cmp::min` do.
    "ties of max and min": """
use std::cmp::{self, Ordering};
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
struct M(i32);
impl PartialOrd for M { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for M { fn cmp(&self, o: &Self) -> Ordering { (self.0 % 10).cmp(&(o.0 % 10)) } }
fn main() {
    println!("{:?} {:?} {:?} {:?}", cmp::max(M(3), M(13)), cmp::min(M(3), M(13)), M(3).max(M(13)), M(3).min(M(13)));
    let v = [M(5), M(15), M(2), M(25), M(12)];
    println!("{:?} {:?} {:?} {:?}", v.iter().max(), v.iter().min(), v.iter().max_by_key(|m| **m), v.iter().min_by_key(|m| **m));
    println!("{:?} {:?}", M(4).clamp(M(14), M(19)), M(30).clamp(M(11), M(19)));
}
""",
    "derived orders and plain values": """
use std::collections::BTreeSet;
#[derive(Debug, Clone, Copy, PartialEq, Eq, PartialOrd, Ord, Hash)]
enum Suit { Clubs, Hearts(u8) }
fn main() {
    let v = vec![Suit::Hearts(3), Suit::Clubs, Suit::Hearts(1)];
    println!("{:?} {:?} {:?}", v.iter().max(), Suit::Clubs.max(Suit::Hearts(0)), Suit::Hearts(2).cmp(&Suit::Hearts(9)));
    println!("{} {}", Suit::Clubs < Suit::Hearts(0), (1, "b") < (1, "c"));
    println!("{:?}", v.iter().cloned().collect::<BTreeSet<_>>());
    let s: std::collections::HashSet<Suit> = v.iter().cloned().collect();
    println!("{} {}", s.len(), s.contains(&Suit::Hearts(1)));
    println!("{:?} {:?}", std::cmp::max("kiraz", "elma"), [3, 1, 2].iter().min());
}
""",
    # Only the methods of the traits compare: not one that merely shares a name, and a trait named by its path is one.
    "methods that share a name": """
#[derive(Debug, Clone, Copy, PartialEq, PartialOrd)]
struct P(i32);
impl P {
    fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 }
    fn cmp(&self, o: &Self) -> std::cmp::Ordering { o.0.cmp(&self.0) }
}
#[derive(Debug, PartialEq)]
struct Q(i32);
impl std::cmp::PartialOrd for Q {
    fn partial_cmp(&self, o: &Self) -> Option<std::cmp::Ordering> { o.0.partial_cmp(&self.0) }
}
fn main() {
    println!("{} {} {} {:?} {:?}", P(1) == P(11), P(1).eq(&P(11)), P(1) < P(2), P(1).cmp(&P(2)), vec![P(1)] == vec![P(11)]);
    println!("{} {:?}", Q(1) < Q(2), [Q(3), Q(4)] < [Q(3), Q(5)]);
}
""",
    # An own `partial_cmp` that answers `None` leaves the value, and whatever it decides the order of, unordered.
    "an own partial_cmp without an answer": """
use std::cmp::Ordering;
#[derive(Debug, Clone, Copy, PartialEq)]
struct Half(i32);
impl PartialOrd for Half {
    fn partial_cmp(&self, o: &Self) -> Option<Ordering> { if self.0 < 0 || o.0 < 0 { None } else { self.0.partial_cmp(&o.0) } }
}
#[derive(Debug, Clone, Copy, PartialEq, PartialOrd)]
struct Pair { a: Half, b: i32 }
fn main() {
    let (x, y) = (Pair { a: Half(-1), b: 1 }, Pair { a: Half(-1), b: 2 });
    println!("{} {} {} {} {:?}", x < y, x <= y, x >= y, x > y, x.partial_cmp(&y));
    println!("{} {} {:?}", Half(-1) <= Half(-1), (Half(1), 2) <= (Half(-1), 3), Some(Half(-2)).partial_cmp(&Some(Half(1))));
    println!("{} {:?}", [Half(1), Half(-1)] >= [Half(1), Half(2)], vec![Half(0)].partial_cmp(&vec![Half(-3)]));
}
""",
    # The ordered kinds find a key by `cmp`: one that counts two different keys as equal keeps the first key and the
    # last value, and finds it by either; `collect` keeps the last of keys that `==` holds for.
    "ordered keys found by their own cmp": """
use std::cmp::Ordering;
use std::collections::{BTreeMap, BTreeSet};
#[derive(Debug, Clone)]
struct Job { rank: u8, name: &'static str }
impl PartialEq for Job { fn eq(&self, o: &Self) -> bool { self.rank == o.rank } }
impl Eq for Job {}
impl PartialOrd for Job { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for Job { fn cmp(&self, o: &Self) -> Ordering { o.rank.cmp(&self.rank) } }
fn job(rank: u8, name: &'static str) -> Job { Job { rank, name } }
fn main() {
    let mut m = BTreeMap::new();
    for (i, j) in [job(1, "a"), job(3, "b"), job(1, "c"), job(2, "d"), job(3, "e")].into_iter().enumerate() {
        println!("{:?}", m.insert(j, i));
    }
    println!("{:?} {:?} {:?}", m, m.get(&job(3, "x")), m.contains_key(&job(4, "y")));
    println!("{:?} {:?}", m.remove(&job(1, "z")), m);
    let mut s = BTreeSet::new();
    println!("{} {} {}", s.insert(job(5, "f")), s.insert(job(5, "g")), s.insert(job(6, "h")));
    println!("{:?} {}", s, s.contains(&job(6, "i")));
    let c: BTreeSet<Job> = [job(1, "a"), job(2, "b"), job(1, "c")].into_iter().collect();
    let d: BTreeMap<Job, i32> = [(job(1, "a"), 1), (job(2, "b"), 2), (job(1, "c"), 3)].into_iter().collect();
    println!("{:?} {:?}", c, d);
}
""",
    # `partial_cmp` of a NaN is `None`, and a tuple, an `Option` or a list that holds one is unordered where it decides.
    "a NaN within values": """
use std::cmp::Ordering;
fn main() {
    let n = f64::NAN;
    println!("{} {} {:?} {}", (n, 1) < (1.0, 2), (1.0, n) <= (1.0, 2.0), (n, 1).partial_cmp(&(1.0, 2)), Some(n) < Some(1.0));
    println!("{} {} {:?} {:?}", vec![n] < vec![1.0], [1.0, n] >= [1.0, 0.0], n.partial_cmp(&1.0), 1.0f64.partial_cmp(&n));
    let mut v = vec![3.0, n, 1.0];
    v.sort_by(|a, b| a.partial_cmp(b).unwrap_or(Ordering::Equal));
    println!("{:?} {:?}", v, (2.0, n).partial_cmp(&(1.0, 0.0)));
}
""",
    # An own `eq` that never holds keeps a value apart from itself in a hashed set, as Rust's does.
    "hashed keys with an own eq": """
use std::collections::{HashMap, HashSet};
#[derive(Debug, Clone, Hash)]
struct Never(i32);
impl PartialEq for Never { fn eq(&self, _: &Self) -> bool { false } }
impl Eq for Never {}
fn main() {
    let mut s = HashSet::new();
    s.insert(Never(1));
    s.insert(Never(1));
    println!("{} {}", s.len(), s.contains(&Never(1)));
    let mut m: HashMap<(Never, u8), i32> = HashMap::new();
    m.insert((Never(2), 0), 1);
    m.insert((Never(2), 0), 2);
    println!("{} {:?}", m.len(), m.get(&(Never(2), 0)));
}
""",
}


@pytest.mark.parametrize("name", NEIGHBOURS)
def test_neighbours(name, tmp_path):
    ours, theirs = judged_by_rustc(NEIGHBOURS[name], tmp_path)
    assert ours == theirs


# Rust's `collect` into an ordered set or map sorts what it gathers (a set's by `<`, a map's by `cmp` of the keys),
# keeps the last of neighbours that `!=` does not tell apart and builds its tree in that order; within one node of
# the tree, whatever the type's own `eq`, `partial_cmp` and `cmp` say of each other, what it keeps and what a search
# by `cmp` then finds agree.
COLLECTED = {
    "an own cmp that makes two keys one": """
use std::cmp::Ordering;
use std::collections::BTreeSet;
#[derive(Debug, Clone, PartialEq, Eq)]
struct Tens(i32);
impl PartialOrd for Tens { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for Tens { fn cmp(&self, o: &Self) -> Ordering { (self.0 / 10).cmp(&(o.0 / 10)) } }
fn main() {
    let mut s: BTreeSet<Tens> = [Tens(1), Tens(25), Tens(2)].into_iter().collect();
    println!("{:?} {} {}", s, s.contains(&Tens(7)), s.contains(&Tens(2)));
    println!("{} {:?}", s.insert(Tens(13)), s);
}
""",
    "an own eq that merges collected keys": """
use std::cmp::Ordering;
use std::collections::BTreeMap;
#[derive(Debug, Clone)]
struct E(i32);
impl PartialEq for E { fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 } }
impl Eq for E {}
impl PartialOrd for E { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for E { fn cmp(&self, o: &Self) -> Ordering { self.0.cmp(&o.0) } }
fn main() {
    let m: BTreeMap<E, u8> = [(E(11), 1), (E(1), 2), (E(25), 3)].into_iter().collect();
    println!("{:?} {:?} {:?}", m, m.get(&E(1)), m.get(&E(11)));
}
""",
    "an Ord that disagrees with PartialOrd in a collected set": """
use std::cmp::Ordering;
use std::collections::BTreeSet;
#[derive(Debug, Clone, PartialEq, Eq, PartialOrd)]
struct D(i32);
impl Ord for D { fn cmp(&self, o: &Self) -> Ordering { o.0.cmp(&self.0) } }
fn main() {
    let mut s: BTreeSet<D> = [D(1), D(3), D(2)].into_iter().collect();
    println!("{:?} {} {}", s, s.contains(&D(2)), s.contains(&D(3)));
    s.insert(D(0));
    println!("{:?} {:?}", s, s.iter().next());
}
""",
}


@pytest.mark.parametrize("name", COLLECTED)
def test_what_collect_keeps(name, tmp_path):
    ours, theirs = judged_by_rustc(COLLECTED[name], tmp_path)
    assert ours == theirs


# Its own comparisons could print, as far as the compiler can tell, but print nothing here.
LOUD = """
use std::cmp::Ordering;
use std::collections::BTreeSet;
#[derive(Debug, Clone, PartialEq, Eq)]
struct Loud(i32);
impl PartialOrd for Loud {
    fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) }
    fn lt(&self, o: &Self) -> bool { if self.0 < -1 { println!("lt"); } self.0 < o.0 }
}
impl Ord for Loud { fn cmp(&self, o: &Self) -> Ordering { if self.0 < -1 { println!("cmp"); } self.0.cmp(&o.0) } }
"""

# A search of a full node of Rust's tree, and the insert that splits it, ask every key; a collect of 20 elements
# sorts them as a sort of 20 does.
FULL_NODE = """
use std::cmp::Ordering;
use std::collections::{BTreeMap, BTreeSet};
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
struct K(i32);
impl PartialOrd for K {
    fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) }
    fn lt(&self, o: &Self) -> bool { print!("lt {} {}, ", self.0, o.0); self.0 < o.0 }
}
impl Ord for K { fn cmp(&self, o: &Self) -> Ordering { print!("cmp {} {}, ", self.0, o.0); self.0.cmp(&o.0) } }
fn main() {
    let mut m = BTreeMap::new();
    for n in [5, 1, 9, 3, 7, 2, 8, 4, 6, 10, 0] { m.insert(K(n), n); println!(); }
    println!("{:?}", m.get(&K(11)));
    println!("{:?}", m.remove(&K(4)));
    m.insert(K(4), 4);
    m.insert(K(11), 11);
    println!("{:?}", m);
    let s: BTreeSet<K> = (0..20).map(|n| K(n * 7 % 20)).collect();
    println!("{:?}", s);
}
"""


def test_one_full_node_and_a_collect_of_20(tmp_path):
    ours, theirs = judged_by_rustc(FULL_NODE, tmp_path)
    assert ours == theirs


# Where the machine cannot do what Rust does, what it prints before stops at the door, and the panic names the type.
REFUSED = {
    "an own Hash in a HashSet": ("'Odd' kendi 'hash' yöntemiyle", """
use std::collections::HashSet;
use std::hash::{Hash, Hasher};
#[derive(Debug, PartialEq, Eq)]
struct Odd(i32);
impl Hash for Odd { fn hash<H: Hasher>(&self, h: &mut H) { (self.0 % 2).hash(h); } }
fn main() {
    println!("before");
    let mut s = HashSet::new();
    s.insert(Odd(1));
    println!("{}", s.len());
}
"""),
    "an own Hash inside a HashMap's key": ("'Odd' kendi 'hash' yöntemiyle", """
use std::collections::HashMap;
use std::hash::{Hash, Hasher};
#[derive(Debug, PartialEq, Eq)]
struct Odd(i32);
impl Hash for Odd { fn hash<H: Hasher>(&self, h: &mut H) { (self.0 % 2).hash(h); } }
fn main() {
    println!("before");
    let mut m = HashMap::new();
    m.insert(vec![(Odd(1), 2)], 3);
    println!("{}", m.len());
}
"""),
    # Past one node Rust's tree is searched from its root by `cmp`, which finds other keys than a halving where the
    # order that `collect` built it in is not `cmp`'s.
    # Past one node of Rust's tree, and past 20 elements of what `collect` sorts, the calls differ from Rust's: where
    # the program could see them, the door stops before any.
    "an own cmp that could print, past one node": ("'Loud::cmp' yöntemini Rust'ınkinden başka", LOUD + """
fn main() {
    let mut s = BTreeSet::new();
    for n in 0..12 { s.insert(Loud(n)); }
    println!("before");
    println!("{}", s.contains(&Loud(3)));
}
"""),
    "an own lt that could print, in a collect of 21": ("'Loud::lt' yöntemini Rust'ınkinden başka", LOUD + """
fn main() {
    let small: BTreeSet<Loud> = (0..20).map(|n| Loud(n)).collect();
    println!("before");
    let large: BTreeSet<Loud> = (0..21).map(|n| Loud(n)).collect();
    println!("{}", small.len() + large.len());
}
"""),
    "an own cmp that could print, in a set operation": ("'union' 'Loud::cmp' yöntemini", LOUD + """
fn main() {
    let a: BTreeSet<Loud> = (0..3).map(|n| Loud(n)).collect();
    let b: BTreeSet<Loud> = (2..5).map(|n| Loud(n)).collect();
    println!("before");
    println!("{:?}", a.union(&b).count());
}
"""),
    "an own cmp that makes collected keys one, past one node": ("'Tens' türünün 'cmp' yöntemi", """
use std::cmp::Ordering;
use std::collections::BTreeSet;
#[derive(Debug, Clone, PartialEq, Eq)]
struct Tens(i32);
impl PartialOrd for Tens { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for Tens { fn cmp(&self, o: &Self) -> Ordering { (self.0 / 10).cmp(&(o.0 / 10)) } }
fn main() {
    println!("before");
    let s: BTreeSet<Tens> = (0..12).map(|n| Tens(n * 3)).collect();
    println!("{:?}", s.contains(&Tens(4)));
}
"""),
}


@pytest.mark.parametrize("name", REFUSED)
def test_what_the_machine_cannot_follow_stops(name, tmp_path):
    message, source = REFUSED[name]
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert (ran.returncode, ran.stdout) == (101, "before\n")
    assert message in ran.stderr


# Which of a type's own methods each door calls, with which arguments and in which order: every method that a type
# writes prints its name and arguments, and so does each door before it compares. Rust's sorts ask `lt`, its tuples
# `partial_cmp` of the parts before the last and the door's own operator of the last, its lists and arrays `ne` of
# the elements for `==`, `Ord::max`, `min` and `clamp` the operators, and what goes by `Ord` `cmp`.
def printing(method, operator):
    return f'fn {method}(&self, o: &Self) -> bool {{ println!("  {method} {{}} {{}}", self.0, o.0); self.0 {operator} o.0 }}'


PARTIAL_CMP = (
    'fn partial_cmp(&self, o: &Self) -> Option<Ordering> { println!("  partial_cmp {} {}", self.0, o.0); '
    "self.0.partial_cmp(&o.0) }"
)
CMP = 'fn cmp(&self, o: &Self) -> Ordering { println!("  cmp {} {}", self.0, o.0); self.0.cmp(&o.0) }'
TESTS = {"lt": "<", "le": "<=", "gt": ">", "ge": ">="}


def printing_type(name, equality, tests):
    """A type `name(i32)` that writes `partial_cmp`, `cmp` and the methods named, each printing its call; a derived
    `PartialEq` without `equality`."""
    methods = " ".join(printing(method, TESTS[method]) for method in tests)
    own_eq = f"impl PartialEq for {name} {{ {' '.join(printing(m, o) for m, o in equality)} }}"
    return f"""
#[derive(Debug, Clone, Copy{"" if equality else ", PartialEq"})]
struct {name}(i32);
{own_eq if equality else ""}
impl Eq for {name} {{}}
impl PartialOrd for {name} {{ {PARTIAL_CMP} {methods} }}
impl Ord for {name} {{ {CMP} }}
"""


EQ, NE = ("eq", "=="), ("ne", "!=")
WATCHED = {
    "own lt beside partial_cmp": printing_type("A", [], ["lt"]) + "fn mk(n: i32) -> A { A(n) }",
    "own le, gt and ge": printing_type("A", [], ["le", "gt", "ge"]) + "fn mk(n: i32) -> A { A(n) }",
    "own eq and ne": printing_type("A", [EQ, NE], []) + "fn mk(n: i32) -> A { A(n) }",
    "every method its own": printing_type("A", [EQ, NE], list(TESTS)) + "fn mk(n: i32) -> A { A(n) }",
    "derived around one with every method": printing_type("I", [EQ, NE], list(TESTS))
    + """
#[derive(Debug, Clone, Copy, PartialEq, Eq, PartialOrd, Ord)]
struct A(I);
fn mk(n: i32) -> A { A(I(n)) }
""",
}

# Each door prints its name, then the calls that it makes.
WATCHED_DOORS = """
    door("sort"); let mut v = vec![a(3), a(1), a(2)]; v.sort();
    door("sort_unstable"); let mut v = vec![a(3), a(1), a(2)]; v.sort_unstable();
    door("sort_by_key"); let mut v = vec![3, 1, 2]; v.sort_by_key(|&n| a(n));
    door("sort_unstable_by_key of pairs"); let mut v = vec![3, 1, 2]; v.sort_unstable_by_key(|&n| (a(n % 2), a(n)));
    door("sort_by_cached_key"); let mut v = vec![3, 1, 2, 5]; v.sort_by_cached_key(|&n| (a(n % 2), a(n)));
    door("sort_by"); let mut v = vec![a(3), a(1), a(2)]; v.sort_by(|x, y| y.partial_cmp(x).unwrap());
    door("sort of pairs, Options and derived"); let mut v = vec![(a(1), a(3)), (a(1), a(1)), (a(0), a(2))]; v.sort();
    let mut w = vec![Some(a(3)), None, Some(a(1))]; w.sort();
    let mut d = vec![D { a: a(1), b: a(3) }, D { a: a(1), b: a(1) }]; d.sort_unstable();
    door("binary_search"); let v = vec![a(1), a(2), a(3)]; let _ = v.binary_search(&a(3)); let _ = v.binary_search(&a(0));
    door("max and min of a walk"); let v = vec![a(1), a(3), a(2), a(3)]; let _ = v.iter().max(); let _ = v.iter().min();
    let _ = v.into_iter().max(); let _ = [(a(1), a(2)), (a(1), a(3))].iter().min();
    door("max_by_key and min_by_key"); let _ = [1, 3, 2, 3].iter().max_by_key(|&&n| a(n)); let _ = [1, 3, 1].iter().min_by_key(|&&n| a(n));
    door("Ord::max, min and clamp"); let _ = a(1).max(a(2)); let _ = a(1).min(a(2)); let _ = a(5).clamp(a(1), a(3));
    let _ = (a(1), a(2)).max((a(1), a(3))); let _ = (a(1), a(5)).clamp((a(1), a(1)), (a(1), a(3)));
    door("cmp::max and min"); let _ = cmp::max(a(1), a(2)); let _ = cmp::min(a(1), a(2)); let _ = cmp::min((a(1), a(2)), (a(1), a(3)));
    door("contains, dedup, starts_with and ends_with"); let v = vec![a(1), a(3), a(2)]; let _ = v.contains(&a(2));
    let mut d = vec![a(1), a(1), a(2)]; d.dedup(); let _ = v.starts_with(&[a(1)]); let _ = v.ends_with(&[a(2)]);
    let _ = [Some(a(1)), None].contains(&Some(a(1))); let mut d = vec![(a(1), a(1)), (a(1), a(1))]; d.dedup();
    door("operators"); let _ = a(1) == a(2); let _ = a(1) != a(2); let _ = a(1) < a(2); let _ = a(1) <= a(2); let _ = a(1) > a(2); let _ = a(1) >= a(2);
    door("methods by name"); let _ = a(1).le(&a(2)); let _ = a(1).ne(&a(2)); let _ = a(1).partial_cmp(&a(2)); let _ = a(1).cmp(&a(2));
    door("a pair"); let (x, y) = ((a(1), a(2)), (a(1), a(3)));
    let _ = x == y; let _ = x != y; let _ = x < y; let _ = x <= y; let _ = x > y; let _ = x >= y; let _ = x.partial_cmp(&y); let _ = x.cmp(&y);
    let _ = x.lt(&y); let _ = x.ne(&y); let _ = (a(1), a(2)) < (a(2), a(0)); let _ = (a(1),) < (a(2),);
    door("nested pairs"); let _ = (a(1), (a(2), a(3))) <= (a(1), (a(2), a(4))); let _ = ((a(1), a(2)), a(3)) > ((a(1), a(2)), a(4));
    let _ = (a(1), a(2), a(3)) >= (a(1), a(2), a(4)); let _ = (a(1), Some(a(2))) < (a(1), Some(a(3)));
    let _ = (vec![a(1)], a(2)) != (vec![a(1)], a(3)); let _ = (D { a: a(1), b: a(2) }, a(1)) != (D { a: a(1), b: a(3) }, a(1));
    door("an Option"); let (x, y) = (Some(a(1)), Some(a(2)));
    let _ = x == y; let _ = x != y; let _ = x < y; let _ = x >= y; let _ = x.cmp(&y); let _ = Some((a(1), a(2))) < Some((a(1), a(3)));
    door("a Vec and an array"); let (x, y) = (vec![a(1), a(2)], vec![a(1), a(3)]);
    let _ = x == y; let _ = x != y; let _ = x < y; let _ = x >= y; let _ = x.cmp(&y); let _ = x.eq(&y); let _ = x.lt(&y);
    let _ = [a(1), a(2)] == [a(1), a(3)]; let _ = [a(1), a(2)] > [a(1), a(3)]; let _ = x[..1] == y[1..];
    door("a derived struct"); let (x, y) = (D { a: a(1), b: a(2) }, D { a: a(1), b: a(3) });
    let _ = x == y; let _ = x != y; let _ = x < y; let _ = x <= y; let _ = x.cmp(&y); let _ = x.partial_cmp(&y); let _ = x.ge(&y);
    door("assert_eq and assert_ne"); assert_eq!(a(1), a(1)); assert_ne!(a(1), a(2)); assert_eq!((a(1), a(2)), (a(1), a(2)));
    assert_eq!(vec![a(1)], vec![a(1)]); assert_ne!(Some(a(1)), None);
    door("ordered keys in one node of Rust's tree"); let mut m = BTreeMap::new(); for i in [5, 1, 9, 3, 7, 2] { m.insert(a(i), i); }
    let _ = m.get(&a(7)); let _ = m.get(&a(10)); let _ = m.remove(&a(3)); let _ = m.contains_key(&a(3)); let _ = m.get(&a(5));
    *m.entry(a(3)).or_insert(0) += 1; *m.entry(a(9)).or_insert(0) += 1; let _ = m.get_mut(&a(9)); let _ = m.insert(a(1), 0);
    let mut s = BTreeSet::new(); for i in [3, 1, 2, 1] { s.insert(a(i)); } let _ = s.remove(&a(2)); let _ = s.contains(&a(3));
    door("walks"); let (x, y) = ([a(1), a(2)], [a(1), a(3)]);
    let _ = x.iter().eq(y.iter()); let _ = x.iter().ne(y.iter()); let _ = x.iter().lt(y.iter()); let _ = x.iter().ge(y.iter());
    let _ = x.iter().cmp(y.iter()); let _ = x.iter().partial_cmp(y.iter()); let _ = [(a(1), a(2))].iter().lt([(a(1), a(3))].iter());
    let _ = x.iter().position(|z| *z == a(2)); let _ = x.iter().max_by(|p, q| p.partial_cmp(q).unwrap());
"""


def watched_program(kind):
    return f"""
#![allow(unused_imports)]
use std::cmp::{{self, Ordering}};
use std::collections::{{BTreeMap, BTreeSet}};
{WATCHED[kind]}
#[derive(Debug, Clone, Copy, PartialEq, Eq, PartialOrd, Ord)]
struct D {{ a: A, b: A }}
fn door(name: &str) {{ println!("{{}}", name); }}
fn main() {{
    let a = |n| mk(n);
    {WATCHED_DOORS}
}}
"""


@pytest.mark.parametrize("kind", WATCHED)
def test_each_door_calls_the_methods_that_rust_calls(kind, tmp_path):
    ours, theirs = judged_by_rustc(watched_program(kind), tmp_path)
    assert ours == theirs
