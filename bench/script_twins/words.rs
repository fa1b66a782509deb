// Strings and a map: writes lines of words, splits them again and counts the words.
use std::collections::HashMap;

fn main() {
    let stems = ["Kovra", "Betik", "Pencere", "Dosya", "Derleyici", "Klavye", "Ekran"];
    let mut counts: HashMap<String, i64> = HashMap::new();
    let mut seed: usize = 1;
    for _ in 0..80_000 {
        let mut line = String::new();
        for _ in 0..10 {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            line.push_str(&format!("{}{} ", stems[seed % 7], seed / 65536 % 1000));
        }
        for word in line.split_whitespace() {
            *counts.entry(word.to_lowercase()).or_insert(0) += 1;
        }
    }

    let mut ranking: Vec<(i64, String)> = counts.iter().map(|(word, count)| (-*count, word.clone())).collect();
    ranking.sort();
    println!("{} {} {}", ranking.len(), ranking[0].1, -ranking[0].0);
}
