// What is copied, what is moved and what is borrowed.
use std::collections::HashMap;
use std::mem;

#[derive(Debug, Clone, Copy, PartialEq, PartialOrd)]
struct Point {
    x: i64,
    y: i64,
}

impl Point {
    fn shift(&mut self, by: i64) {
        self.x += by;
    }

    fn mirrored(&self) -> Point {
        let mut copy = *self;
        copy.y = -copy.y;
        copy
    }
}

#[derive(Debug, Clone)]
struct Route {
    name: String,
    note: String,
    start: Point,
    stops: Vec<Point>,
}

fn bump(point: &mut Point) {
    point.y += 1;
}

fn before_and_after(point: &mut Point) -> (Point, Point) {
    let before = *point;
    point.shift(100);
    (before, *point)
}

fn spoil(mut point: Point) -> i64 {
    point.x = 0;
    point.y
}

fn order(low: &mut i64, high: &mut i64) {
    if *low > *high {
        mem::swap(low, high);
    }
}

#[derive(Debug)]
enum Tree {
    Leaf,
    Node(Box<Tree>, i64, Box<Tree>),
}

impl Tree {
    fn insert(self, new: i64) -> Tree {
        match self {
            Tree::Leaf => Tree::Node(Box::new(Tree::Leaf), new, Box::new(Tree::Leaf)),
            Tree::Node(left, value, right) if new < value => Tree::Node(Box::new(left.insert(new)), value, right),
            Tree::Node(left, value, right) => Tree::Node(left, value, Box::new(right.insert(new))),
        }
    }

    fn walk(&self, out: &mut Vec<i64>) {
        if let Tree::Node(left, value, right) = self {
            left.walk(out);
            out.push(*value);
            right.walk(out);
        }
    }
}

fn main() {
    let mut a = Point { x: 1, y: 2 };
    let b = a;
    bump(&mut a);
    a.shift(5);
    println!("{a:?} {b:?} {} {:?} {}", spoil(a), a.mirrored(), a > b);
    println!("{:?}", before_and_after(&mut a));

    let mut route = Route { name: "sahil".into(), note: "uzun".into(), start: b, stops: vec![b; 2] };
    let (first_stop, start) = (route.stops[0], route.start);
    route.stops[0].shift(1);
    route.start.y = 9;
    let other = Route { name: "dağ".to_string(), ..route.clone() };
    mem::swap(&mut route.name, &mut route.note);
    mem::swap(&mut route.start, &mut a);
    let stops = mem::take(&mut route.stops);
    println!("{first_stop:?} {start:?} {a:?} {stops:?}\n{route:?}\n{other:?}");

    let (mut low, mut high) = (9, 4);
    order(&mut low, &mut high);
    let mut grid = vec![vec![0; 2]; 1];
    grid.resize(3, vec![0; 2]);
    grid[1][0] = low;
    grid[2][1] += high;
    let peeked = grid.iter().next().map(|row| row.len());
    println!("{peeked:?} {grid:?}");

    let mut stock: HashMap<&str, i64> = HashMap::new();
    *stock.entry("elma").or_insert(0) += 3;
    let (indexed, fetched) = (stock[&"elma"], *stock.get("elma").unwrap());
    stock.entry("elma").and_modify(|n| *n *= 2).or_default();
    *stock.entry("armut").or_default() += 1;
    println!("{indexed} {fetched} {} {}", stock["elma"], stock.values().sum::<i64>());

    let tree = [5, 2, 8, 1, 9, 3].iter().fold(Tree::Leaf, |tree, n| tree.insert(*n));
    let mut sorted = Vec::new();
    tree.walk(&mut sorted);
    println!("{sorted:?} {:?}", Tree::Leaf.insert(1));
}
