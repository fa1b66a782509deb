// Loops and indexing.
fn count_primes(limit: usize) -> usize {
    let mut is_prime = vec![true; limit];
    let mut count = 0;
    for number in 2..limit {
        if is_prime[number] {
            count += 1;
            let mut multiple = number * number;
            while multiple < limit {
                is_prime[multiple] = false;
                multiple += number;
            }
        }
    }
    count
}

fn main() {
    let mut total = 0;
    for _ in 0..20 {
        total += count_primes(200_000);
    }
    println!("{}", total);
}
