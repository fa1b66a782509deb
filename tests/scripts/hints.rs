// What a declared type tells `parse` through the combinators after it, library functions as values, a type's own
// Display under a width, and widths of Debug placeholders.
use std::collections::HashMap;
use std::fmt;

struct Tag(i32);

#[derive(Debug)]
struct Point {
    x: i32,
    name: String,
}

impl fmt::Display for Tag {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "#{}", self.0)
    }
}

fn doubled(text: &str) -> Result<f64, String> {
    let value: f64 = text.parse().map_err(|_| format!("not a number: {}", text))?;
    Ok(value * 2.0)
}

fn main() {
    let small: u8 = "300".parse().unwrap_or_else(|_| 0);
    let fits: u8 = "200".parse().unwrap_or_else(|_| 0);
    let none: Option<u8> = "256".parse().ok();
    let wide: Result<u16, String> = "70000".parse().map_err(|_| "too big".to_string());
    let negative: i32 = "-5".parse().ok().unwrap_or(1);
    let refused: u32 = "-5".parse().ok().ok_or("negative").unwrap_or(7);
    let nine: u32 = "9".parse().ok().ok_or_else(|| "none").unwrap();
    println!("{} {} {:?} {:?} {} {} {}", small, fits, none, wide, negative, refused, nine);
    println!("{:?} {:?} {}", doubled("3.5"), doubled("x"), fits + 55);

    let mut groups: HashMap<&str, Vec<i32>> = HashMap::new();
    groups.entry("a").or_insert_with(Vec::new).push(1);
    let names: Vec<String> = vec!["x", "y"].into_iter().map(String::from).collect();
    println!("{:?} {:?}", groups, names);
    println!("[{:>6}] [{:<6}] [{:>6}]", Tag(1), Tag(22), 3);

    let point = Point { x: 7, name: "n".to_string() };
    println!("[{:5?}] [{:>8?}] [{:<4?}] [{:+?}] [{:6?}]", Some(1), "ab", vec![1, 22], (1, -2.5), point);
    println!("[{:.2?}] [{:3?}] [{:5?}] [{:04?}] [{:^7?}]", Some(1.0), 'c', true, 5, vec![Some(3)]);
}
