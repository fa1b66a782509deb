// A matrix multiply: two 120x120 matrices of floats, multiplied row by row, twice over, four times.
fn matrix(n: usize, scale: f64) -> Vec<Vec<f64>> {
    let mut rows = Vec::new();
    for i in 0..n {
        let mut row = Vec::new();
        for j in 0..n {
            row.push(((i * j + i + 1) % 17) as f64 * scale);
        }
        rows.push(row);
    }
    rows
}

fn multiply(a: &Vec<Vec<f64>>, b: &Vec<Vec<f64>>) -> Vec<Vec<f64>> {
    let n = a.len();
    let mut product = Vec::new();
    for i in 0..n {
        let row = &a[i];
        let mut out = vec![0.0; n];
        for k in 0..n {
            let factor = row[k];
            let other = &b[k];
            for j in 0..n {
                out[j] += factor * other[j];
            }
        }
        product.push(out);
    }
    product
}

fn main() {
    let n = 120;
    let a = matrix(n, 0.5);
    let b = matrix(n, 0.25);
    let mut c = Vec::new();
    let mut trace = 0.0;
    for _ in 0..4 {
        c = multiply(&multiply(&a, &b), &a);
        for i in 0..n {
            trace += c[i][i];
        }
    }
    println!("{:.4} {:.4} {:.4}", trace, c[7][11], c[n - 1][0]);
}
