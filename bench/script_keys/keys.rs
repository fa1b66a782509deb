// A map of 20,000 keys of one kind, filled and then searched for every key and for as many that are not there; or
// maps of long keys, 300 of 70,000 bytes or 2,100 of 10,000, which are as much in all.
use std::collections::{BTreeSet, HashMap, HashSet};

const COUNT: i64 = 20_000;

fn nested(i: i64) -> Option<Option<Option<Option<Option<i64>>>>> {
    Some(Some(Some(Some(Some(i)))))
}

fn set(i: i64) -> BTreeSet<i64> {
    vec![i, i + COUNT, -i].into_iter().collect::<BTreeSet<i64>>()
}

// Mostly zeros, and two bytes that tell one key from the next.
fn long_key(i: usize, length: usize) -> Vec<u8> {
    let mut key = vec![0u8; length];
    key[i * 7919 % length] = 1 + (i % 255) as u8;
    key[length - 1 - i % length] = (i / 255) as u8;
    key
}

fn long_keys(count: usize, length: usize) -> usize {
    let mut map = HashMap::new();
    for i in 0..count {
        map.insert(long_key(i, length), i);
    }
    let mut found = 0;
    for i in 0..2 * count {
        if map.contains_key(&long_key(i, length)) {
            found += 1;
        }
    }
    found
}

fn main() {
    let kind = std::env::args().nth(1).unwrap_or_default();
    let mut found = 0;
    if kind == "long" {
        found = long_keys(300, 70_000);
    } else if kind == "short" {
        found = long_keys(2_100, 10_000);
    } else if kind == "nested" {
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
