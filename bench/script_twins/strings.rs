// String building: pieces, numbers and characters appended one at a time to texts that grow.
fn main() {
    let mut total = 0;
    let mut tail = String::new();
    for round in 0..150 {
        let mut text = String::new();
        for n in 0..4_000 {
            text.push_str(&format!("{}:{}", n, n * round % 97));
            text.push(if n % 2 == 0 { ',' } else { ';' });
            if n % 250 == 0 {
                text += "\n";
            }
        }
        total += text.len();
        tail = text[text.len() - 12..].to_string();
    }
    println!("{} {}", total, tail);
}
