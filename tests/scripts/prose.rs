// A tokenizer, word wrapping, a Caesar cipher, Turkish letters and the ways to print numbers.
use std::collections::BTreeMap;
use std::collections::HashMap;

#[derive(Debug, Clone, PartialEq)]
enum Token {
    Word(String),
    Number(i64),
    Punct(char),
}

#[derive(Debug, Clone)]
struct Stats {
    words: usize,
    letters: usize,
    longest: String,
    vowels: usize,
}

fn tokenize(text: &str) -> Vec<Token> {
    let mut tokens = Vec::new();
    let chars: Vec<char> = text.chars().collect();
    let mut i = 0;
    while i < chars.len() {
        let c = chars[i];
        if c.is_whitespace() {
            i += 1;
        } else if c.is_alphabetic() {
            let start = i;
            while i < chars.len() && (chars[i].is_alphanumeric() || chars[i] == '\'') {
                i += 1;
            }
            tokens.push(Token::Word(chars[start..i].iter().collect::<String>()));
        } else if c.is_ascii_digit() {
            let mut value: i64 = 0;
            while i < chars.len() && chars[i].is_ascii_digit() {
                value = value * 10 + chars[i].to_digit(10).unwrap() as i64;
                i += 1;
            }
            tokens.push(Token::Number(value));
        } else {
            tokens.push(Token::Punct(c));
            i += 1;
        }
    }
    tokens
}

fn wrap(text: &str, width: usize) -> Vec<String> {
    let mut lines = Vec::new();
    let mut line = String::new();
    for word in text.split_whitespace() {
        if !line.is_empty() && line.chars().count() + 1 + word.chars().count() > width {
            lines.push(std::mem::take(&mut line));
        }
        if !line.is_empty() {
            line.push(' ');
        }
        line.push_str(word);
    }
    if !line.is_empty() {
        lines.push(line);
    }
    lines
}

fn caesar(text: &str, shift: u8) -> String {
    text.chars()
        .map(|c| {
            if c.is_ascii_lowercase() {
                (((c as u8 - ('a' as u8) + shift) % 26) + ('a' as u8)) as char
            } else if c.is_ascii_uppercase() {
                (((c as u8 - ('A' as u8) + shift) % 26) + ('A' as u8)) as char
            } else {
                c
            }
        })
        .collect::<String>()
}

fn is_palindrome(word: &str) -> bool {
    let letters: Vec<char> = word.to_lowercase().chars().filter(|c| c.is_alphanumeric()).collect();
    let n = letters.len();
    n > 1 && (0..n / 2).all(|i| letters[i] == letters[n - 1 - i])
}

fn main() {
    let text = "Kış geldi, 3 kedi ve 12 köpek çıktı. Ey Edip Adana'da pide ye! \
                Level 42: racecar, kayak; Stats are fun... Şükrü'nün ÇİÇEĞİ.";
    let tokens = tokenize(text);
    let mut stats = Stats { words: 0, letters: 0, longest: String::new(), vowels: 0 };
    let mut by_first: BTreeMap<char, Vec<String>> = BTreeMap::new();
    let mut numbers = Vec::new();
    let mut punct: HashMap<char, u32> = HashMap::new();
    for token in &tokens {
        match token {
            Token::Word(w) if w.chars().count() > 0 => {
                stats.words += 1;
                stats.letters += w.chars().filter(|c| c.is_alphabetic()).count();
                stats.vowels += w.chars().filter(|c| "aeıioöuüAEIİOÖUÜ".contains(*c)).count();
                if w.chars().count() > stats.longest.chars().count() {
                    stats.longest = w.clone();
                }
                let first = w.chars().next().unwrap().to_lowercase().next().unwrap();
                by_first.entry(first).or_insert(Vec::new()).push(w.to_lowercase());
            }
            Token::Word(_) => unreachable!(),
            Token::Number(n) => numbers.push(*n),
            Token::Punct(p) => *punct.entry(*p).or_insert(0) += 1,
        }
    }
    println!("{:?}", stats);
    println!("{} tokens; numbers {:?} sum {} product {}", tokens.len(), numbers, numbers.iter().sum::<i64>(),
             numbers.iter().product::<i64>());
    let mut letters: Vec<&char> = by_first.keys().collect();
    letters.sort();
    for letter in letters {
        let words = &by_first[letter];
        if words.len() > 1 {
            println!("  {letter}: {}", words.join(", "));
        }
    }
    let mut marks: Vec<(char, u32)> = punct.into_iter().collect();
    marks.sort_by(|a, b| b.1.cmp(&a.1).then(a.0.cmp(&b.0)));
    println!("{:?}", marks);

    let palindromes: Vec<String> = tokens
        .iter()
        .filter_map(|t| if let Token::Word(w) = t { Some(w.clone()) } else { None })
        .filter(|w| is_palindrome(w))
        .collect();
    println!("palindromes: {:?}", palindromes);

    for (n, line) in wrap(text, 28).iter().enumerate() {
        println!("{:02} |{:<28}| {}", n + 1, line, line.len());
    }
    let secret = caesar("Hello, World! xyz", 3);
    println!("{} -> {}", secret, caesar(&secret, 23));
    println!("{}", "ÇİÇEĞİ".to_lowercase());
    println!("{:?}", "a,b,,c".split(',').collect::<Vec<_>>());
    println!("{:?}", "  padded ".trim_start());
    println!("{:?} {:?}", "key=value=x".split_once('='), "none".split_once('='));
    let title: String = "hello wide world"
        .split(' ')
        .map(|w| {
            let mut cs = w.chars();
            match cs.next() {
                Some(f) => f.to_uppercase().collect::<String>() + &w[f.len_utf8()..],
                None => String::new(),
            }
        })
        .collect::<Vec<_>>()
        .join(" ");
    println!("{}", title);
    let mut stack = vec![1, 2, 3];
    while let Some(top) = stack.pop() {
        print!("{} ", top * top);
    }
    println!();
    let counter = {
        let mut count = 0;
        let mut bump = |by: i32| {
            count += by;
            count
        };
        bump(2);
        bump(5)
    };
    println!("counter {}", counter);
    let base = Stats { words: 1, ..stats.clone() };
    println!("{} {} {}", base.words, base.longest, stats.words);
    println!("{:>8.3}|{:<8.2}|{:^9}|{:+}|{:08.2}", 3.14159, 2.0f64, "mid", 7, -1.5);
    println!("{:x} {:X} {:o} {:b} {:04x}", 255, 255, 8, 5, 10);
    println!("{:?} {} {}", 1.0e15, 1.0e16, 2.5e-3);
    println!("{} {} {}", 0.1 + 0.2, 1.0 / 3.0, 100.0f64.sqrt());
    println!("{:?}", (i32::MAX as i64 + 1, (-7i64).abs(), 7 / 2, -7 / 2, -7 % 3, 2i64.pow(10)));
    println!("{:?}", [3.5f64, 1.25, 2.0].iter().cloned().fold(-f64::MAX, |a, b| a.max(b)));
}
