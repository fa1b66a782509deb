// A ranking whose order is its own: a type that writes its `PartialEq`, `PartialOrd` and `Ord` is compared by them
// wherever Rust compares it, by the operators, the library's methods, the ordered sets and maps, and the lists,
// Options and tuples that hold it.
use std::cmp::{self, Ordering};
use std::collections::{BTreeMap, BTreeSet};
#[derive(Debug, Clone, Copy)]
struct Rev(i32);
impl PartialEq for Rev { fn eq(&self, o: &Self) -> bool { self.0 % 10 == o.0 % 10 } }
impl Eq for Rev {}
impl PartialOrd for Rev { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
impl Ord for Rev { fn cmp(&self, o: &Self) -> Ordering { o.0.cmp(&self.0) } }
fn main() {
    let (a, b, c) = (Rev(1), Rev(2), Rev(11));
    println!("{} {} {}", a < b, a == c, a != c);
    println!("{:?} {:?} {:?}", cmp::max(a, b), cmp::min(a, b), a.max(b));
    println!("{:?} {:?}", a.min(b), Rev(5).clamp(Rev(9), Rev(1)));
    let v = vec![Rev(3), Rev(1), Rev(13), Rev(7)];
    println!("{:?} {:?}", v.iter().max(), v.iter().min());
    println!("{} {:?}", v.contains(&Rev(21)), v.iter().position(|x| *x == Rev(23)));
    let set: BTreeSet<Rev> = v.iter().cloned().collect();
    println!("{:?}", set);
    let map: BTreeMap<Rev, i32> = v.iter().map(|r| (*r, r.0)).collect();
    println!("{:?}", map);
    let mut d = vec![Rev(1), Rev(11), Rev(2), Rev(12), Rev(22), Rev(3)];
    d.dedup();
    println!("{:?}", d);
    println!("{} {} {}", vec![a] == vec![c], Some(a) == Some(c), (a, 2) < (b, 1));
    println!("{:?} {:?}", cmp::max(Rev(3), Rev(3)), v.iter().max_by_key(|r| Rev(r.0 % 3)));
    let mut s = v.clone();
    s.sort();
    println!("{:?} {:?}", s, s.binary_search(&Rev(3)));
    assert_eq!(a, c);
    assert_ne!(a, b);
    println!("{:?}", a.cmp(&b));
}
