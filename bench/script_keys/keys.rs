// A map of 20,000 keys of one kind, filled and then searched for every key and for as many that are not there.
use std::collections::{BTreeSet, HashMap, HashSet};

const COUNT: i64 = 20_000;

fn nested(i: i64) -> Option<Option<Option<Option<Option<i64>>>>> {
    Some(Some(Some(Some(Some(i)))))
}

fn set(i: i64) -> BTreeSet<i64> {
    vec![i, i + COUNT, -i].into_iter().collect::<BTreeSet<i64>>()
}

fn main() {
    let kind = std::env::args().nth(1).unwrap_or_default();
    let mut found = 0;
    if kind == "nested" {
        let mut map = HashMap::new();
        for i in 0..COUNT {
            map.insert(nested(i), i);
        }
        for i in 0..2 * COUNT {
            if map.contains_key(&nested(i)) {
                found += 1;
            }
        }
    } else if kind == "sets" {
        let mut sets = HashSet::new();
        for i in 0..COUNT {
            sets.insert(set(i));
        }
        for i in 0..2 * COUNT {
            if sets.contains(&set(i)) {
                found += 1;
            }
        }
    } else {
        let mut map = HashMap::new();
        for i in 0..COUNT {
            map.insert(i, i);
        }
        for i in 0..2 * COUNT {
            if map.contains_key(&i) {
                found += 1;
            }
        }
    }
    println!("{} {}", kind, found);
}
