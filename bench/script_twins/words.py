# Strings and a map: writes lines of words, splits them again and counts the words.
from collections import defaultdict


def main():
    stems = ["Kovra", "Betik", "Pencere", "Dosya", "Derleyici", "Klavye", "Ekran"]
    counts = defaultdict(int)
    seed = 1
    for _ in range(80_000):
        line = ""
        for _ in range(10):
            seed = (seed * 1103515245 + 12345) % 2147483648
            line += f"{stems[seed % 7]}{seed // 65536 % 1000} "
        for word in line.split():
            counts[word.lower()] += 1

    ranking = [(-count, word) for word, count in counts.items()]
    ranking.sort()
    print(len(ranking), ranking[0][1], -ranking[0][0])


main()
