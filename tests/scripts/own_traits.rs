// A small report on a shelf of readings, written with a trait of its own that the library's types implement: the
// numbers, the texts, the lists and the options describe themselves, and a counter of its own counts in a u32.
use std::collections::HashMap;

trait Describe {
    fn describe(&self) -> String;
    fn framed(&self) -> String {
        format!("[{}]", self.describe())
    }
}

impl Describe for i32 {
    fn describe(&self) -> String {
        if *self < 0 { format!("{} below zero", -self) } else { format!("{}", self) }
    }
}

impl Describe for f64 {
    fn describe(&self) -> String {
        format!("{:.1}", self)
    }
}

impl Describe for str {
    fn describe(&self) -> String {
        format!("'{}'", self)
    }
}

impl Describe for char {
    fn describe(&self) -> String {
        format!("{}", self.to_uppercase())
    }
}

impl<T: Describe> Describe for Vec<T> {
    fn describe(&self) -> String {
        let parts: Vec<String> = self.iter().map(|part| part.describe()).collect();
        parts.join(", ")
    }
}

impl Describe for Option<i32> {
    fn describe(&self) -> String {
        match self {
            Some(value) => value.describe(),
            None => "nothing".to_string(),
        }
    }
}

impl Describe for (char, f64) {
    fn describe(&self) -> String {
        format!("{} at {}", self.0.describe(), self.1.describe())
    }
}

struct Shelf {
    name: String,
    readings: Vec<i32>,
}

impl Describe for Shelf {
    fn describe(&self) -> String {
        format!("{} holds {}", self.name.as_str().describe(), self.readings.describe())
    }
}

trait Tally {
    fn tally(&mut self, by: u32);
}

impl Tally for u32 {
    fn tally(&mut self, by: u32) {
        *self += by;
    }
}

// A length of the program's, which a `String`'s own `len` still comes before.
trait Size {
    fn len(&self) -> usize;
    fn width(&self) -> usize;
}

impl Size for String {
    fn len(&self) -> usize {
        0
    }
    fn width(&self) -> usize {
        self.chars().count()
    }
}

fn line<T: Describe + ?Sized>(label: &str, item: &T) -> String {
    format!("{:>8}: {}", label, item.framed())
}

fn main() {
    let shelf = Shelf { name: String::from("north"), readings: vec![12, -3, 40] };
    println!("{}", line("shelf", &shelf));
    println!("{}", line("reading", &shelf.readings[1]));
    println!("{}", line("mean", &(49.0 / 3.0)));
    println!("{}", line("label", "dry"));
    println!("{}", line("grades", &vec!['a', 'b']));
    println!("{}", line("spot", &('q', 2.25)));

    let mut found: HashMap<&str, Option<i32>> = HashMap::new();
    found.insert("east", Some(-7));
    found.insert("west", None);
    for side in ["east", "west"] {
        println!("{}", line(side, &found[side]));
    }

    let mut seen: u32 = 0;
    for reading in &shelf.readings {
        if *reading > 0 {
            seen.tally(1);
        }
    }
    Tally::tally(&mut seen, 10);
    println!("{} readings above zero, and ten more", seen);

    let title = String::from("şelf");
    println!("{} bytes, {} wide, {} by the trait", title.len(), title.width(), Size::len(&title));
    println!("{} {} {}", 7.describe(), <i32 as Describe>::framed(&-2), Describe::describe("x"));
}
