# A word count: writes a text of lines, then counts its lines and words and the words that recur most.
def main():
    vocabulary = [
        "ve", "bir", "bu", "da", "için", "çok", "daha", "gibi", "ile", "ama", "kovra", "betik", "pencere", "dosya",
        "ekran", "klavye",
    ]
    text = ""
    seed = 7
    for _ in range(60_000):
        for word in range(12):
            seed = (seed * 1103515245 + 12345) % 2147483648
            if word > 0:
                text += " "
            text += vocabulary[seed // 65536 % 16]
            if seed % 5 == 0:
                text += str(seed % 100)
        text += "\n"

    lines = 0
    words = 0
    counts = {}
    for line in text.splitlines():
        lines += 1
        for word in line.split():
            words += 1
            counts[word] = counts.get(word, 0) + 1

    ranking = [(-count, word) for word, count in counts.items()]
    ranking.sort()
    print(lines, words, len(ranking), ranking[0][1], -ranking[0][0], ranking[1][1])


main()
