# An iterator chain: a range and a list through filter, map, enumerate, zip, skip, count and sum.
from itertools import islice


def main():
    total = 0
    for round in range(150):
        squares = list(map(lambda n: n * n % 1000, filter(lambda n: n % 3 != round % 3, range(10_000))))
        weighted = sum(map(lambda pair: pair[0] * pair[1] % 7, enumerate(squares)))
        rising = sum(1 for _ in filter(lambda pair: pair[0] < pair[1], zip(squares, islice(squares, 1, None))))
        total += weighted + rising
    print(total)


main()
