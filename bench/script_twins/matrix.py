# A matrix multiply: two 120x120 matrices of floats, multiplied row by row, twice over, four times.
def matrix(n, scale):
    rows = []
    for i in range(n):
        row = []
        for j in range(n):
            row.append((i * j + i + 1) % 17 * scale)
        rows.append(row)
    return rows


def multiply(a, b):
    n = len(a)
    product = []
    for i in range(n):
        row = a[i]
        out = [0.0] * n
        for k in range(n):
            factor = row[k]
            other = b[k]
            for j in range(n):
                out[j] += factor * other[j]
        product.append(out)
    return product


def main():
    n = 120
    a = matrix(n, 0.5)
    b = matrix(n, 0.25)
    c = []
    trace = 0.0
    for _ in range(4):
        c = multiply(multiply(a, b), a)
        for i in range(n):
            trace += c[i][i]
    print(f"{trace:.4f} {c[7][11]:.4f} {c[n - 1][0]:.4f}")


main()
