# A small parser: writes arithmetic expressions, then reads each back by recursive descent and evaluates it.
MODULUS = 1_000_003


class Writer:
    def __init__(self, seed):
        self.seed = seed
        self.out = ""

    def random(self):
        self.seed = (self.seed * 1103515245 + 12345) % 2147483648
        return self.seed // 65536

    def expression(self, depth):
        choice = self.random() % 5
        if depth == 0 or choice == 0:
            number = self.random() % 1000
            self.out += str(number)
        elif choice == 1:
            self.out += "("
            self.expression(depth - 1)
            self.out += ")"
        else:
            self.expression(depth - 1)
            self.out += "*" if choice == 2 else "+"
            self.expression(depth - 1)


class Parser:
    def __init__(self, text):
        self.text = text
        self.at = 0

    def peek(self):
        if self.at < len(self.text):
            return self.text[self.at]
        return "\0"

    def number(self):
        value = 0
        while self.peek().isdigit():
            value = value * 10 + (ord(self.peek()) - ord("0"))
            self.at += 1
        return value

    def atom(self):
        if self.peek() == "(":
            self.at += 1
            value = self.sum()
            self.at += 1
            return value
        return self.number()

    def product(self):
        value = self.atom()
        while self.peek() == "*":
            self.at += 1
            value = value * self.atom() % MODULUS
        return value

    def sum(self):
        value = self.product()
        while self.peek() == "+":
            self.at += 1
            value = (value + self.product()) % MODULUS
        return value


def main():
    writer = Writer(42)
    total = 0
    length = 0
    for _ in range(6_000):
        writer.out = ""
        writer.expression(9)
        length += len(writer.out)
        parser = Parser(writer.out)
        total = (total + parser.sum()) % MODULUS
    print(length, total)


main()
