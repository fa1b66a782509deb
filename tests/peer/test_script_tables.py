"""Maps and sets of every size and of every kind of key, judged by rustc: a small table is searched without an index
and a larger one with it, so each program grows its tables past that size and shrinks them again, searching for every
key and for keys that are not there at each step. Each program is built by rustc and by forj, and the exit status and
what is printed must agree."""

import pytest

from tests.script_tools import in_main, judged_by_rustc

PRELUDE = "use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};\n"

# What one key of each kind is made of its number. `n` is 1, which rustc cannot know while it compiles.
KEYS = {
    "integers": ("i64", "k as i64 * 7 - 40"),
    "texts": ("String", 'format!("k{}", k)'),
    "characters": ("char", "char::from_u32(0x11e + k as u32).unwrap()"),
    "nested Options": ("Option<Option<Option<i64>>>", "if k % 5 == 4 { Some(None) } else { Some(Some(Some(k as i64))) }"),
    "Results": ("Result<i64, u8>", "if k % 2 == 0 { Ok(k as i64) } else { Err(k as u8) }"),
    "pairs": ("(i64, char)", "(k as i64 / 3, if k % 3 == 0 { 'a' } else { 'ş' })"),
    "lists": ("Vec<i64>", "vec![k as i64; k % 4]"),
    "sets": ("BTreeSet<i64>", "(0..k as i64 % 6).map(|m| m * k as i64).collect::<BTreeSet<i64>>()"),
}

# Sizes from none to past the index's start and back, with removals in the middle of each table, so that pairs taken
# out are still passed over by a search. Every step prints how many of the keys made so far are found, and of those
# not made yet, and the total of the values found.
GROW_AND_SHRINK = """fn key(k: usize) -> KEY { MAKE }
// main
let mut map: HashMap<KEY, usize> = HashMap::new();
let mut set: HashSet<KEY> = HashSet::new();
let mut tree: BTreeMap<KEY, usize> = BTreeMap::new();
let count = 20 * n;
let look = |map: &HashMap<KEY, usize>, set: &HashSet<KEY>, tree: &BTreeMap<KEY, usize>, made: usize| {
    let found = (0..made).filter(|&k| map.contains_key(&key(k))).count();
    let absent = (made..count + 4).filter(|&k| !set.contains(&key(k))).count();
    let total: usize = (0..count + 4).filter_map(|k| tree.get(&key(k))).sum();
    println!("{} {} {} {} {} {}", map.len(), set.len(), tree.len(), found, absent, total);
};
for k in 0..count {
    let old = map.insert(key(k), k);
    set.insert(key(k));
    tree.insert(key(k), k * 10);
    print!("{:?} ", old);
    look(&map, &set, &tree, k + 1);
}
for k in (0..count).rev() {
    if k % 3 != 1 {
        let taken = map.remove(&key(k));
        let was = set.remove(&key(k));
        tree.remove(&key(k));
        print!("{:?} {} ", taken, was);
        look(&map, &set, &tree, 0);
    }
}
map.insert(key(1), 99);
set.insert(key(40));
println!("{:?} {:?} {} {}", map.get(&key(1)), map.get(&key(0)), set.contains(&key(40)), set.contains(&key(0)));
println!("{:?}", tree);"""

JUDGED = {f"grown and shrunk, {name}": GROW_AND_SHRINK.replace("KEY", kind).replace("MAKE", make)
          for name, (kind, make) in KEYS.items()}

# A table keeps its key apart from the value that it was given: a change of the original, or of the place that held
# it, after the insertion does not move the key, whatever the key is.
JUDGED["a key's original changed afterwards"] = """let mut outer: HashSet<BTreeSet<i64>> = HashSet::new();
let mut inner = BTreeSet::new();
inner.insert(n as i64);
outer.insert(inner.clone());
inner.insert(2);
println!("{} {} {}", outer.contains(&inner), outer.contains(&[1].into_iter().collect()), outer.len());
let mut o = Some(Some(n as i64));
let mut m = HashMap::new();
m.insert(o, "bir");
let copy = o;
o = Some(None);
if let Some(Some(x)) = &mut o { *x += 1; }
println!("{:?} {:?} {:?} {:?}", m.get(&Some(Some(1))), m.get(&o), m.get(&copy), o);
let mut nested = HashMap::new();
let mut v = vec![Some(n as i64)];
nested.insert(v.clone(), 1);
v[0] = None;
v.push(Some(3));
println!("{:?} {:?}", nested.get(&vec![Some(1)]), nested.get(&v));
let mut sets: BTreeSet<BTreeSet<i64>> = BTreeSet::new();
for k in 0..12 {
    let s: BTreeSet<i64> = vec![k, k + 20, -k].into_iter().collect();
    sets.insert(s.clone());
    sets.insert(s);
}
println!("{} {:?}", sets.len(), sets.iter().next());"""

# Sets of sets and maps of maps made in another order are the same key; the one made first is kept.
JUDGED["sets of sets made in another order"] = """let mut outer = HashMap::new();
for k in 0..30i64 {
    let forward: BTreeSet<i64> = vec![k, k + 30 * n as i64, -k].into_iter().collect();
    outer.insert(forward, k);
}
let mut found = 0;
for k in 0..60i64 {
    let backward: BTreeSet<i64> = vec![-k, k + 30, k].into_iter().collect();
    if let Some(v) = outer.get(&backward) { found += v; }
}
let mut maps = HashMap::new();
for k in 0..12i64 {
    let mut a = BTreeMap::new();
    a.insert(k, Some(k));
    a.insert(-1, None);
    maps.insert(a, k);
}
let mut b = BTreeMap::new();
b.insert(-1, None);
b.insert(5, Some(5));
println!("{} {} {:?} {}", outer.len(), found, maps.get(&b), maps.len());"""

# A clone of a `BTreeSet` or `BTreeMap` has the shape of the original tree and asks no `cmp`: searching and growing it
# asks what searching and growing the original would, which keys with a `cmp` of their own count.
JUDGED["a clone of a tree searched by its own cmp"] = """use std::cell::Cell;
use std::cmp::Ordering;
use std::rc::Rc;
#[derive(Clone, Debug)]
struct K(i64, Rc<Cell<u32>>);
impl PartialEq for K { fn eq(&self, o: &K) -> bool { self.0 == o.0 } }
impl Eq for K {}
impl PartialOrd for K { fn partial_cmp(&self, o: &K) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for K { fn cmp(&self, o: &K) -> Ordering { self.1.set(self.1.get() + 1); self.0.cmp(&o.0) } }
// main
let calls = Rc::new(Cell::new(0));
let mut s = BTreeSet::new();
for k in [5, 1, 4, 2, 3] { s.insert(K(k, calls.clone())); }
s.remove(&K(2, calls.clone()));
let mut m = BTreeMap::new();
for k in [3, 9, n as i64] { m.insert(K(k, calls.clone()), k); }
let before = calls.get();
let t = s.clone();
let c = m.clone();
println!("{} {} {} {}", before, calls.get(), t.contains(&K(4, calls.clone())), c.contains_key(&K(9, calls.clone())));
println!("{} {:?} {:?}", calls.get(), t.iter().map(|k| k.0).collect::<Vec<_>>(), c.values().collect::<Vec<_>>());
let mut u = t.clone();
u.insert(K(0, calls.clone()));
println!("{} {:?} {}", calls.get(), u.iter().map(|k| k.0).collect::<Vec<_>>(), s.len());"""

# Chains of one-field records are compared level by level in a loop (up to the depth where a comparison is refused,
# 2048 levels, which here are two for each `W`): they differ at the bottom, in a variant on the way, or in the kind of
# what the last level holds, and are equal to a copy, as keys and by `==`.
JUDGED["chains of one-field records compared"] = """#[derive(Clone, Debug, PartialEq, Eq, Hash)]
struct W(Option<Box<W>>);
#[derive(Clone, Debug, PartialEq, Eq, Hash)]
struct T((Option<Result<(i64,), char>>,));
fn chain(depth: usize, bottom: Option<Box<W>>) -> W {
    (0..depth).fold(W(bottom), |inner, _| W(Some(Box::new(inner))))
}
// main
let base = chain(900 * n, None);
let other = chain(900 * n, Some(Box::new(W(None))));
let shorter = chain(899 * n, None);
println!("{} {} {} {}", base == base.clone(), base == other, base == shorter, other == chain(901, None));
let ts = [T((Some(Ok((n as i64,))),)), T((Some(Ok((2,))),)), T((Some(Err('a')),)), T((None,))];
for a in &ts {
    println!("{:?}", ts.iter().map(|b| a == b).collect::<Vec<_>>());
}
let mut keys = HashSet::new();
for k in 0..40 { keys.insert(chain(k % 13, None)); }
println!("{} {} {}", keys.len(), keys.contains(&chain(12, None)), keys.contains(&chain(13, None)));
let deep: Option<Option<Option<Result<Option<i64>, ()>>>> = Some(Some(Some(Ok(Some(n as i64)))));
println!("{} {} {}", deep == Some(Some(Some(Ok(Some(1))))), deep == Some(Some(Some(Ok(None)))), deep == Some(None));"""

# A chain of one-field records, which is freed in a loop: what it holds goes with it.
JUDGED["a long chain of one-field records"] = """#[derive(Debug)]
struct L(Option<Box<L>>);
// main
let mut chain = L(None);
for _ in 0..50_000 * n { chain = L(Some(Box::new(chain))); }
let mut depth = 0;
let mut at = &chain;
while let L(Some(next)) = at { depth += 1; at = next; }
let keys: Vec<Option<Option<Option<usize>>>> = (0..1000).map(|k| Some(Some(Some(k)))).collect();
let set: HashSet<_> = keys.iter().cloned().collect();
drop(keys);
println!("{} {} {}", depth, set.len(), set.contains(&Some(Some(Some(999)))));"""


@pytest.mark.parametrize("name", JUDGED)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(JUDGED[name], PRELUDE), tmp_path)
    assert ours == theirs and ours[0] == 0
