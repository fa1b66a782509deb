// Traits behind boxes, a generic function, a maze searched breadth first and the shortest roads.
use std::collections::{HashMap, HashSet, VecDeque};

trait Shape {
    fn area(&self) -> f64;
    fn name(&self) -> String;
    fn describe(&self) -> String;
}

struct Rect {
    w: f64,
    h: f64,
}

struct Disc {
    r: f64,
}

impl Shape for Rect {
    fn area(&self) -> f64 {
        self.w * self.h
    }
    fn name(&self) -> String {
        if self.w == self.h { "square".to_string() } else { format!("{}x{} rectangle", self.w, self.h) }
    }
    fn describe(&self) -> String {
        format!("{} with area {:.2}", self.name(), self.area())
    }
}

impl Shape for Disc {
    fn area(&self) -> f64 {
        std::f64::consts::PI * self.r * self.r
    }
    fn name(&self) -> String {
        format!("disc of radius {}", self.r)
    }
    fn describe(&self) -> String {
        format!("{} with area {:.2}", self.name(), self.area())
    }
}

fn largest<T: PartialOrd + Copy>(values: &[T]) -> T {
    let mut best = values[0];
    for &v in values {
        if v > best {
            best = v;
        }
    }
    best
}

const MAZE: [&str; 7] = [
    "S..#......",
    ".#.#.####.",
    ".#...#....",
    ".####.#.#.",
    "......#.#.",
    "#.#####.#.",
    "........#E",
];

fn solve(maze: &[&str]) -> Option<(usize, Vec<(usize, usize)>)> {
    let grid: Vec<Vec<char>> = maze.iter().map(|row| row.chars().collect()).collect();
    let rows = grid.len();
    let cols = grid[0].len();
    let mut start = (0, 0);
    let mut end = (0, 0);
    for (r, row) in grid.iter().enumerate() {
        for (c, &cell) in row.iter().enumerate() {
            if cell == 'S' {
                start = (r, c);
            } else if cell == 'E' {
                end = (r, c);
            }
        }
    }
    let mut came_from: HashMap<(usize, usize), (usize, usize)> = HashMap::new();
    let mut seen = HashSet::new();
    let mut queue = VecDeque::new();
    queue.push_back(start);
    seen.insert(start);
    while let Some((r, c)) = queue.pop_front() {
        if (r, c) == end {
            let mut path = vec![end];
            let mut at = end;
            while let Some(&previous) = came_from.get(&at) {
                path.push(previous);
                at = previous;
            }
            path.reverse();
            return Some((path.len() - 1, path));
        }
        let steps: [(i64, i64); 4] = [(0, 1), (1, 0), (0, -1), (-1, 0)];
        for (dr, dc) in steps.iter() {
            let nr = r as i64 + dr;
            let nc = c as i64 + dc;
            if nr < 0 || nc < 0 || nr >= rows as i64 || nc >= cols as i64 {
                continue;
            }
            let next = (nr as usize, nc as usize);
            if grid[next.0][next.1] == '#' || seen.contains(&next) {
                continue;
            }
            seen.insert(next);
            came_from.insert(next, (r, c));
            queue.push_back(next);
        }
    }
    None
}

fn dijkstra(edges: &[(&str, &str, u32)], from: &str) -> Vec<(String, u32)> {
    let mut distance: HashMap<String, u32> = HashMap::new();
    let mut done: HashSet<String> = HashSet::new();
    distance.insert(from.to_string(), 0);
    loop {
        let mut current: Option<(String, u32)> = None;
        for (town, &d) in &distance {
            if done.contains(town) {
                continue;
            }
            let better = match &current {
                None => true,
                Some((name, best)) => d < *best || (d == *best && town < name),
            };
            if better {
                current = Some((town.clone(), d));
            }
        }
        let Some((town, d)) = current else { break };
        done.insert(town.clone());
        for &(a, b, w) in edges {
            let other = if a == town { b } else if b == town { a } else { continue };
            let candidate = d + w;
            let known = distance.get(other).copied().unwrap_or(u32::MAX);
            if candidate < known {
                distance.insert(other.to_string(), candidate);
            }
        }
    }
    let mut result: Vec<(String, u32)> = distance.into_iter().collect();
    result.sort_by(|a, b| a.1.cmp(&b.1).then_with(|| a.0.cmp(&b.0)));
    result
}

fn main() {
    let shapes: Vec<Box<dyn Shape>> = vec![
        Box::new(Rect { w: 3.0, h: 4.5 }),
        Box::new(Disc { r: 1.5 }),
        Box::new(Rect { w: 2.0, h: 2.0 }),
    ];
    for shape in shapes.iter() {
        println!("{}", shape.describe());
    }
    let areas: Vec<f64> = shapes.iter().map(|s| s.area()).collect();
    println!("largest area {:.3}, total {:.1}", largest(&areas), areas.iter().sum::<f64>());
    println!("largest of ints {}, chars {}", largest(&[3, 9, -2, 7]), largest(&['k', 'z', 'a']));

    match solve(&MAZE) {
        Some((length, path)) => {
            println!("maze solved in {} steps", length);
            let mut drawing: Vec<Vec<char>> = MAZE.iter().map(|row| row.chars().collect()).collect();
            for &(r, c) in &path[1..path.len() - 1] {
                drawing[r][c] = '*';
            }
            for row in drawing {
                println!("  {}", row.into_iter().collect::<String>());
            }
        }
        None => println!("no way through"),
    }
    let blocked = ["S#", "#E"];
    println!("blocked: {:?}", solve(&blocked).map(|(n, _)| n));

    let roads = [
        ("Ankara", "Konya", 260),
        ("Ankara", "Eskişehir", 235),
        ("Eskişehir", "Bursa", 150),
        ("Bursa", "İstanbul", 155),
        ("Eskişehir", "İstanbul", 330),
        ("Konya", "Antalya", 300),
        ("Ankara", "Antalya", 545),
        ("İzmir", "Bursa", 330),
    ];
    for (town, km) in dijkstra(&roads, "Ankara") {
        let bar = "#".repeat((km / 50) as usize);
        println!("{:>10} {:>4} km {}", town, km, bar);
    }
    let names: Vec<String> = roads.iter().flat_map(|r| vec![r.0, r.1]).map(|s| s.to_uppercase()).collect();
    let mut unique = names.clone();
    unique.sort();
    unique.dedup();
    println!("{} names, {} towns: {}", names.len(), unique.len(), unique.join(" "));
    let lengths: HashMap<usize, usize> = unique.iter().fold(HashMap::new(), |mut m, n| {
        *m.entry(n.chars().count()).or_insert(0) += 1;
        m
    });
    let mut lengths: Vec<_> = lengths.into_iter().collect();
    lengths.sort();
    println!("{:?}", lengths);
}
