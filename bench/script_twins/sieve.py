# Loops and indexing.
def count_primes(limit):
    is_prime = [True] * limit
    count = 0
    for number in range(2, limit):
        if is_prime[number]:
            count += 1
            multiple = number * number
            while multiple < limit:
                is_prime[multiple] = False
                multiple += number
    return count


def main():
    total = 0
    for _ in range(20):
        total += count_primes(200_000)
    print(total)


main()
