# String building: pieces, numbers and characters appended one at a time to texts that grow.
def main():
    total = 0
    tail = ""
    for round in range(150):
        text = ""
        for n in range(4_000):
            text += f"{n}:{n * round % 97}"
            text += "," if n % 2 == 0 else ";"
            if n % 250 == 0:
                text += "\n"
        total += len(text)
        tail = text[len(text) - 12:]
    print(total, tail)


main()
