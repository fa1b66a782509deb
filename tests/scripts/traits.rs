// Traits, generic values and functions handed on as values: each integer has the type that the declarations give
// it, through a trait's signature, a variant made without its field, a struct made from another and a closure that a
// bound describes, as in Rust.
trait Shape {
    fn area(&self) -> u32;
    fn name(&self) -> String;
}

trait Meter {
    fn add(&mut self, amount: u32);
    fn reading(&self) -> u32;
}

#[derive(Debug, Clone, Copy)]
struct Square {
    side: u32,
}

#[derive(Debug, Clone, Copy)]
struct Rect {
    w: u32,
    h: u32,
}

impl Shape for Square {
    fn area(&self) -> u32 {
        self.side * self.side
    }
    fn name(&self) -> String {
        format!("kare {}", self.side)
    }
}

impl Shape for Rect {
    fn area(&self) -> u32 {
        self.w * self.h
    }
    fn name(&self) -> String {
        format!("dikdörtgen {}x{}", self.w, self.h)
    }
}

struct Water {
    litres: u32,
}

impl Meter for Water {
    fn add(&mut self, amount: u32) {
        self.litres = self.litres.saturating_add(amount);
    }
    fn reading(&self) -> u32 {
        self.litres
    }
}

#[derive(Debug, Clone, Copy, PartialEq)]
enum Slot<T> {
    Empty,
    Full(T),
}

impl<T: Copy> Slot<T> {
    fn or(self, other: T) -> T {
        match self {
            Slot::Full(x) => x,
            Slot::Empty => other,
        }
    }
}

#[derive(Debug, Clone)]
struct Settings<T> {
    volume: T,
    balance: T,
    name: String,
}

struct Counter<F> {
    step: F,
    count: u64,
}

impl<F: Fn(u64) -> u64> Counter<F> {
    fn tick(&mut self) -> u64 {
        self.count = (self.step)(self.count);
        self.count
    }
}

fn largest<T: Shape>(shapes: &[T]) -> u32 {
    let mut best = 0;
    for shape in shapes {
        best = best.max(shape.area());
    }
    best
}

fn total(shapes: &[Box<dyn Shape>]) -> u32 {
    shapes.iter().map(|shape| shape.area()).sum()
}

fn fill<M: Meter>(meter: &mut M) -> Option<u32> {
    let step = 4_000_000_000;
    meter.add(step);
    step.checked_add(step)
}

fn apply_twice<F>(f: F, x: i32) -> i32
where
    F: Fn(i32) -> i32,
{
    f(f(x))
}

fn compose(f: impl Fn(u8) -> u8, g: impl Fn(u8) -> u8) -> impl Fn(u8) -> u8 {
    move |x| g(f(x))
}

fn double(x: i32) -> i32 {
    x * 2
}

fn main() {
    let squares = [Square { side: 3 }, Square { side: 5 }];
    let mixed: Vec<Box<dyn Shape>> = vec![Box::new(Square { side: 2 }), Box::new(Rect { w: 3, h: 4 })];
    let names: Vec<String> = mixed.iter().map(|shape| shape.name()).collect();
    println!("{} {} {:?}", largest(&squares), total(&mixed), names);

    let mut water = Water { litres: 0 };
    println!("{:?} {}", fill(&mut water), water.reading());

    let mut slots = vec![Slot::Empty; 3];
    slots[1] = Slot::Full(-2);
    let shown: Vec<String> = slots.iter().map(|slot| format!("{:x}", slot.or(-1))).collect();
    println!("{:?} {:?}", slots[0], shown);

    let base = Settings { volume: 70, balance: 50, name: "salon".to_string() };
    let quiet = Settings { volume: 10, ..base.clone() };
    let loud: Settings<u8> = Settings { volume: 250, ..base };
    println!("{} {:?} {:?} {}", quiet.name, quiet.balance.checked_mul(6), loud.volume.checked_add(10), loud.balance);

    let k = 1_000_000_000;
    let halved = apply_twice(|v| v / 2 + k, 0);
    let h = double;
    println!("{} {:?} {:?}", halved, k.checked_mul(3), h(k / 2).checked_add(k));

    let big = 100;
    let shift = compose(|x| x.wrapping_add(big), |x| x / 2);
    println!("{} {}", shift(100), shift(200));

    let mut counter = Counter { step: |n| n * 3 + 1, count: 0 };
    let ticks: Vec<u64> = (0..4).map(|_| counter.tick()).collect();
    println!("{:?}", ticks);
}
