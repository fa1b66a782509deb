// Lists, queues, maps and iterator chains: a maze, a school's marks and some number games.
use std::cmp::Ordering;
use std::collections::{BTreeMap, HashMap, HashSet, VecDeque};

const MAZE: &str = "S..#....\n.#.#.##.\n.#...#..\n.####.#.\n......#E";

fn shortest_path(maze: &str) -> Option<usize> {
    let rows: Vec<Vec<char>> = maze.lines().map(|line| line.chars().collect()).collect();
    let mut seen = HashSet::new();
    let mut queue = VecDeque::new();
    queue.push_back(((0i64, 0i64), 0));
    while let Some(((row, column), steps)) = queue.pop_front() {
        let inside = (0..rows.len() as i64).contains(&row) && (0..rows[0].len() as i64).contains(&column);
        if !inside || rows[row as usize][column as usize] == '#' || !seen.insert((row, column)) {
            continue;
        }
        if rows[row as usize][column as usize] == 'E' {
            return Some(steps);
        }
        queue.extend([(0, 1), (1, 0), (0, -1), (-1, 0)].iter().map(|(r, c)| ((row + r, column + c), steps + 1)));
    }
    None
}

#[derive(Debug, Clone)]
struct Pupil {
    name: &'static str,
    class: u8,
    mark: f64,
}

fn report(mut pupils: Vec<Pupil>) {
    pupils.sort_by(|a, b| a.class.cmp(&b.class).reverse().then_with(|| b.mark.partial_cmp(&a.mark).unwrap()));
    println!("{}", pupils.iter().map(|pupil| pupil.name).collect::<Vec<_>>().join(", "));

    let mut by_class: HashMap<u8, Vec<f64>> = HashMap::new();
    for pupil in &pupils {
        by_class.entry(pupil.class).or_insert_with(|| Vec::new()).push(pupil.mark);
    }
    let mut classes: Vec<u8> = by_class.keys().copied().collect();
    classes.sort_unstable();
    for class in classes {
        let total: f64 = by_class[&class].iter().sum();
        println!("{class}: {:6.2}", total / by_class[&class].len() as f64);
    }

    let best = pupils.iter().max_by(|a, b| a.mark.total_cmp(&b.mark)).unwrap();
    let shortest = pupils.iter().min_by_key(|pupil| pupil.name.len()).unwrap();
    println!("{} {} {:?}", best.name, shortest.name, pupils.iter().max_by_key(|pupil| pupil.class));
    println!("{:?} {:?} {}", by_class.remove(&5), by_class.remove(&5), by_class.contains_key(&6));
}

fn list_surgery() {
    let mut v = vec![5, 3, 3, 8, 1, 1, 9];
    v.dedup();
    v.insert(0, 7);
    v.insert(3, 2);
    println!("{} {} {:?} {v:?}", v.remove(1), v.swap_remove(0), v.pop());
    let mut more = vec![4, 6];
    v.append(&mut more);
    v.extend_from_slice(&[0, 11]);
    v.swap(0, 2);
    v.retain(|x| *x != 8);
    v.reverse();
    println!("{v:?} {more:?} {:?} {:?} {:?}", v.first(), v.last(), v.split_at(2));
    v.sort_by_key(|x| x % 2);
    println!("{v:?} {} {}", v.starts_with(&[0, 6]), v.contains(&7));
    v.sort();
    println!("{:?} {:?} {:?}", v.binary_search(&6), v.binary_search(&5), v.cmp(&more) == Ordering::Greater);
    v.truncate(2);
    v.fill(1);

    let mut ring = VecDeque::new();
    for n in 0..100 {
        if n % 3 == 0 { ring.push_front(n) } else { ring.push_back(n) }
        if ring.len() > 4 && n % 2 == 0 { ring.pop_front(); } else if ring.len() > 4 { ring.pop_back(); }
    }
    println!("{v:?} {ring:?} {:?}", ring.back());
}

fn chains() {
    let squares: Vec<i64> = (1..=10).map(|n| n * n).collect();
    let gaps: Vec<i64> = squares.windows(2).map(|pair| pair[1] - pair[0]).collect();
    let sums: Vec<i64> = squares.chunks(4).map(|run| run.iter().sum::<i64>()).collect();
    println!("{gaps:?} {sums:?} {:?}", (0..20).step_by(6).chain((1..4).rev()).skip(1).take(5).collect::<Vec<_>>());

    let (evens, names): (Vec<i32>, Vec<&str>) = (0..3).zip(["a", "b"]).map(|(n, s)| (n * 2, s)).unzip();
    let pairs: Vec<(i32, i32)> = (1..4).flat_map(|a| (a..4).map(move |b| (a, b))).filter(|(a, b)| a != b).collect();
    println!("{evens:?} {names:?} {pairs:?} {}", (1..=10).product::<i64>());

    let is_odd = |n: &i64| n % 2 == 1;
    println!("{:?} {:?}", squares.iter().position(|n| *n > 20), squares.iter().rposition(|n| is_odd(n)));
    println!("{} {} {:?}", squares.iter().any(is_odd), squares.iter().all(is_odd), gaps.iter().find(|n| **n > 8));
    println!("{:?} {:?}", squares.iter().copied().reduce(|a, b| a ^ b), gaps.iter().skip_while(|n| **n < 15).min());

    let words = ["1", "2", "x", "4"];
    let all: Result<Vec<i64>, _> = words.iter().map(|word| word.parse::<i64>()).collect();
    let some: Option<Vec<i64>> = words.iter().take(2).map(|word| word.parse::<i64>().ok()).collect();
    let until: Vec<i64> = words.iter().map_while(|word| word.parse::<i64>().ok()).collect();
    let valid: HashSet<i64> = words.iter().filter_map(|word| word.parse::<i64>().ok()).collect();
    let mut shared: Vec<_> = valid.intersection(&until.iter().copied().collect::<HashSet<_>>()).copied().collect();
    shared.sort();
    println!("{} {some:?} {until:?} {shared:?} {:?}", all.is_err(), words.iter().find_map(|word| word.strip_prefix('x')));
    println!("{:?} {:?}", None.or_else(|| Some(3)).filter(|n| *n > 2).or(Some(0)), (2 > 1).then(|| 'e'));
}

struct Shelf {
    items: Vec<i64>,
}

impl Shelf {
    fn get(&self, i: usize) -> Option<i64> {
        self.items.get(i).map(|x| x * 10)
    }
}

// `if let Some(v) = x.get(k)` on maps of each kind of key, on a list and on a type with a `get` of its own.
fn lookups() {
    let mut names: HashMap<i64, String> = HashMap::new();
    names.insert(1, "bir".to_string());
    names.insert(2, "iki".to_string());
    let mut found = Vec::new();
    for k in 0..4 {
        if let Some(v) = names.get(&k) {
            found.push(v.clone());
        } else {
            found.push("-".to_string());
        }
    }
    names.remove(&1);
    if let Some(v) = names.get(&1) {
        println!("still {}", v);
    }
    let mut counts: BTreeMap<&str, i64> = BTreeMap::new();
    for w in "a b a c a b".split(' ') {
        *counts.entry(w).or_insert(0) += 1;
    }
    let mut seen = 0;
    for w in ["a", "b", "z"] {
        if let Some(&n) = counts.get(w) {
            seen += n;
        }
    }
    let list = vec![5, 6, 7];
    let mut from_list = 0;
    for i in 0..5 {
        if let Some(x) = list.get(i) {
            from_list += x;
        }
    }
    let shelf = Shelf { items: vec![1, 2] };
    let mut from_shelf = 0;
    for i in 0..3 {
        if let Some(x) = shelf.get(i) {
            from_shelf += x;
        }
    }
    let mut left: HashMap<char, usize> = HashMap::new();
    left.insert('x', 3);
    let mut turns = 0;
    while let Some(n) = left.get(&'x') {
        if *n == 0 {
            break;
        }
        turns += 1;
        left.insert('x', n - 1);
    }
    let mut typed: HashMap<u64, i32> = HashMap::new();
    typed.insert(7, 1);
    let key: u64 = 7;
    let hit = if let Some(x) = typed.get(&key) { *x } else { 0 };
    println!("{:?} {} {} {} {} {} {}", found, seen, from_list, from_shelf, turns, hit, names[&2]);
}

fn main() {
    println!("{:?} {:?}", shortest_path(MAZE), shortest_path("S#E"));
    let marks = [("Ayşe", 5, 88.5), ("Can", 6, 91.0), ("Deniz", 5, 91.0), ("Ece", 6, 67.25), ("Fırat", 6, 91.0)];
    report(marks.iter().map(|&(name, class, mark)| Pupil { name, class, mark }).collect());
    list_surgery();
    chains();
    lookups();
}
