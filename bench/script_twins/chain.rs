// An iterator chain: a range and a list through filter, map, enumerate, zip, skip, count and sum.
fn main() {
    let mut total: i64 = 0;
    for round in 0..150 {
        let squares: Vec<i64> = (0..10_000).filter(|n| n % 3 != round % 3).map(|n| n * n % 1000).collect();
        let weighted: i64 = squares.iter().enumerate().map(|(i, s)| i as i64 * s % 7).sum();
        let rising = squares.iter().zip(squares.iter().skip(1)).filter(|(a, b)| a < b).count();
        total += weighted + rising as i64;
    }
    println!("{}", total);
}
