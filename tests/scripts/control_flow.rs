// Labels, patterns, nested functions and closures.
const MAX: i64 = 10;

#[derive(Debug)]
struct Circle {
    radius: i64,
}

#[derive(Debug)]
struct Triple(i64, i64, i64);

#[derive(Debug)]
enum Shape {
    Circle(Circle),
    Triple(i64, i64, i64, i64),
    Square { side: i64 },
    Dot,
}

fn size(shape: &Shape) -> i64 {
    match shape {
        Shape::Circle(Circle { radius: n }) | Shape::Square { side: n } => *n,
        Shape::Triple(first, .., last) => first * 10 + last,
        Shape::Dot => 0,
    }
}

fn helper() -> &'static str {
    "outer"
}

fn unrelated() -> &'static str {
    helper()
}

fn shadowing() -> String {
    let inside = {
        fn helper() -> &'static str {
            "inner"
        }
        fn sibling() -> &'static str {
            helper()
        }
        sibling()
    };
    format!("{} {} {}", inside, helper(), unrelated())
}

fn number_or_complaint(n: &str) -> String {
    let Ok(n) = n.parse::<i64>() else {
        return format!("not a number: {n}");
    };
    (n * 2).to_string()
}

fn classify(x: f64, c: char, n: i64) -> (u8, u8, u8) {
    let by_float = match x {
        0.5..1.5 => 1,
        -1.0..0.0 => 2,
        _ => 0,
    };
    let by_char = match c {
        'a'..'\u{E000}' => 1,
        _ => 0,
    };
    let by_number = match n {
        MAX => 3,
        -3..-1 | 1..=5 => 1,
        _ => 0,
    };
    (by_float, by_char, by_number)
}

fn counter(step: i64) -> impl FnMut() -> i64 {
    let mut total = 0;
    move || {
        total += step;
        total
    }
}

fn compose(f: impl Fn(i64) -> i64, g: impl Fn(i64) -> i64) -> impl Fn(i64) -> i64 {
    move |x| g(f(x))
}

fn square(x: i64) -> i64 {
    x * x
}

fn main() {
    let mut seen = Vec::new();
    let mut stack = vec![4, 3, 2, 1];
    let found = 'search: loop {
        'rows: while let Some(row) = stack.pop() {
            for column in 1..MAX {
                if column > row && row != 0 || column == 9 {
                    continue 'rows;
                }
                if row * column == 6 {
                    break 'search (row, column);
                }
                seen.push(row * 10 + column);
            }
        }
    };
    println!("{found:?} {seen:?} {stack:?}");

    let mut sum = 0;
    let total = 100 + {
        for x in [Some(1), None, Some(2), Some(-1), Some(4)] {
            sum += 2 * match x {
                None => continue,
                Some(n) if n < 0 => break,
                Some(n) => n,
            };
        }
        sum
    };
    println!("{total} {} {}", i64::MAX, MAX);

    for shape in [Shape::Circle(Circle { radius: 2 }), Shape::Square { side: 3 }, Shape::Triple(1, 2, 3, 4), Shape::Dot] {
        println!("{:?} {}", shape, size(&shape));
    }
    let Triple(.., z) = Triple(1, 2, 3);
    let [head, .., before, last] = [1, 2, 3, 4, 5];
    let (.., end) = (7, 8, 9);
    println!("{z} {head} {before} {last} {end} {:?} {:?}", vec![[1, 2]], vec![[0; 2]]);

    println!("{} | {} | {}", shadowing(), number_or_complaint("21"), number_or_complaint("yirmi"));
    println!("{:?} {:?}", classify(1.5, '\u{E000}', -1), classify(1.25, '\u{D7FF}', -2));
    println!("{:?} {:?}", classify(0.0, 'A', 10), classify(-0.5, 'a', 5));

    let (mut ones, mut tens) = (counter(1), counter(10));
    let adders: Vec<_> = (1..=3).map(|n| move |x: i64| x + n).collect();
    let mut calls = 0;
    let mut logged = |truth: bool| {
        calls += 1;
        truth
    };
    let verdict = logged(false) && logged(true) || !(logged(true) && logged(false)) && logged(true);
    println!("{} {} {} {} {verdict} {calls}", ones(), ones(), tens(), compose(square, adders[2])(4));
}
