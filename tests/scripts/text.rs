// Strings, characters, numbers and the ways to format them.
use std::fmt::Write;

fn caesar(text: &str, shift: u8) -> String {
    let rotate = |c: char, first: u8| ((c as u8 - first + shift) % 26 + first) as char;
    text.chars()
        .map(|c| if c.is_ascii_lowercase() { rotate(c, 97) } else if c.is_ascii_uppercase() { rotate(c, 65) } else { c })
        .collect::<String>()
}

fn wrap(text: &str, width: usize) -> Vec<String> {
    let mut lines = vec![String::new()];
    for word in text.split_whitespace() {
        let last = lines.len() - 1;
        if lines[last].chars().count() + word.chars().count() >= width {
            lines.push(word.to_string());
        } else {
            let gap = if lines[last].is_empty() { "" } else { " " };
            lines[last] += &format!("{gap}{word}");
        }
    }
    lines
}

fn strings() {
    let sentence = "  Pijamalı hasta\u{A0}yağız şoföre çabucak güvendi.\n";
    for line in wrap(sentence, 18) {
        println!("|{line:*^20}|{:>20}|{:.5}", line.to_uppercase(), line);
    }
    let text = sentence.trim();
    println!("{:?} {:?} {:?} {}", text.find('ş'), text.rfind("a"), text.find(|c: char| !c.is_ascii()), &text[..9]);
    println!("{:?} {:?}", text.rfind(|c: char| c.is_whitespace()), text.strip_suffix("güvendi.").map(|s| s.len()));
    println!("{:?} {:?} {:?}", "aç".split("").collect::<Vec<_>>(), ",a,,".split(',').collect::<Vec<_>>(), "aç".replace("", "-"));
    println!("{:?} {:?}", "k=v=w".splitn(2, '=').collect::<Vec<_>>(), "a\r\n\nb\r".lines().map(|l| l.len()).collect::<Vec<_>>());
    println!("{:?} {:?} {}", "aç!".char_indices().collect::<Vec<_>>(), "aç".as_bytes(), "ΟΔΟΣ İı".to_lowercase());
    println!("{} {} {}", caesar("Merhaba, Kovra!", 13), "ab".repeat(3), "Kovra".eq_ignore_ascii_case("kOVRA"));

    let mut s = String::from("köprü");
    s.insert(1, 'ı');
    s.insert_str(0, "» ");
    println!("{:?} {:?} {s} {:?} {}", s.pop(), s.remove(3), "ç".cmp("z"), s.ends_with('r'));

    let mut table = String::new();
    for c in "7fÇß½ !".chars() {
        let classes = [c.is_alphabetic(), c.is_numeric(), c.is_uppercase(), c.is_lowercase(), c.is_ascii_punctuation()];
        let flags: String = classes.iter().map(|on| if *on { 'x' } else { '.' }).collect();
        writeln!(table, "{c:?} {flags} {:?} {} {} {}", c.to_digit(16), c.len_utf8(), c.to_uppercase(), c.to_ascii_uppercase()).unwrap();
    }
    print!("{table}");
}

fn numbers() {
    for n in [0i64, 42, -42] {
        println!("[{n:5}] [{n:<5}] [{n:^6}] [{n:+05}] [{n:ş>7}] [{n:x}] [{:08b}] [{:o}] {{{}}}", n & 255, n.abs(), n.signum());
    }
    for x in [0.5f64, 1.5, 2.5, -0.125, 1234.5678, 1.0 / 3.0, 100.0] {
        println!("{x} {x:?} {x:.0} {x:.2} {x:+010.3} {x:<9.1}| {} {} {} {}", x.floor(), x.round(), x.fract(), x.abs().sqrt());
    }
    println!("{} {} {:+} {:5}|{:>5}|{:5}|", 1e21, 1.5e-9, -0.0, true, 'c', "s");
    println!("{} {} {} {:?}", (-7i64).rem_euclid(3), (-7i64).div_euclid(3), 3i64.pow(20), i64::MAX.checked_add(1));
    println!("{} {} {} {}", 255i64.count_ones(), 64u64.is_power_of_two(), 15.clamp(0, 9), i64::MAX.wrapping_mul(3));
    println!("{} {} {} {:?}", 3.0f64.hypot(4.0), 2.5f64.powi(3), 7.9f64.min(2.0).max(1.0), i64::from_str_radix("-ff", 16).ok());
    println!("{:.9} {:.9} {:.9}", 30.0f64.to_radians().sin(), 1000.0f64.log10(), 1.0f64.atan2(-1.0).to_degrees());
    let parsed: f64 = "6.02214076e23".parse().expect("a number");
    println!("{parsed} {} {} {}", -3.99f64 as i32, 300i64 as u8, 'ş' as u32);
}

fn main() {
    strings();
    numbers();
}
