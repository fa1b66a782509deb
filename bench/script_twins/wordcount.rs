// A word count: writes a text of lines, then counts its lines and words and the words that recur most.
use std::collections::HashMap;

fn main() {
    let vocabulary = [
        "ve", "bir", "bu", "da", "için", "çok", "daha", "gibi", "ile", "ama", "kovra", "betik", "pencere", "dosya",
        "ekran", "klavye",
    ];
    let mut text = String::new();
    let mut seed: i64 = 7;
    for _ in 0..60_000 {
        for word in 0..12 {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            if word > 0 {
                text.push(' ');
            }
            text.push_str(vocabulary[(seed / 65536 % 16) as usize]);
            if seed % 5 == 0 {
                text.push_str(&(seed % 100).to_string());
            }
        }
        text.push('\n');
    }

    let mut lines = 0;
    let mut words = 0;
    let mut counts: HashMap<&str, i64> = HashMap::new();
    for line in text.lines() {
        lines += 1;
        for word in line.split_whitespace() {
            words += 1;
            *counts.entry(word).or_insert(0) += 1;
        }
    }

    let mut ranking: Vec<(i64, &str)> = counts.iter().map(|(word, count)| (-*count, *word)).collect();
    ranking.sort();
    println!("{} {} {} {} {} {}", lines, words, ranking.len(), ranking[0].1, -ranking[0].0, ranking[1].1);
}
