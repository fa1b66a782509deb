// A small parser: writes arithmetic expressions, then reads each back by recursive descent and evaluates it.
const MODULUS: i64 = 1_000_003;

struct Writer {
    seed: i64,
    out: String,
}

impl Writer {
    fn random(&mut self) -> i64 {
        self.seed = (self.seed * 1103515245 + 12345) % 2147483648;
        self.seed / 65536
    }

    fn expression(&mut self, depth: i64) {
        let choice = self.random() % 5;
        if depth == 0 || choice == 0 {
            let number = self.random() % 1000;
            self.out.push_str(&number.to_string());
        } else if choice == 1 {
            self.out.push('(');
            self.expression(depth - 1);
            self.out.push(')');
        } else {
            self.expression(depth - 1);
            self.out.push(if choice == 2 { '*' } else { '+' });
            self.expression(depth - 1);
        }
    }
}

struct Parser {
    text: Vec<char>,
    at: usize,
}

impl Parser {
    fn peek(&self) -> char {
        if self.at < self.text.len() {
            self.text[self.at]
        } else {
            '\0'
        }
    }

    fn number(&mut self) -> i64 {
        let mut value = 0;
        while self.peek().is_ascii_digit() {
            value = value * 10 + (self.peek() as i64 - '0' as i64);
            self.at += 1;
        }
        value
    }

    fn atom(&mut self) -> i64 {
        if self.peek() == '(' {
            self.at += 1;
            let value = self.sum();
            self.at += 1;
            return value;
        }
        self.number()
    }

    fn product(&mut self) -> i64 {
        let mut value = self.atom();
        while self.peek() == '*' {
            self.at += 1;
            value = value * self.atom() % MODULUS;
        }
        value
    }

    fn sum(&mut self) -> i64 {
        let mut value = self.product();
        while self.peek() == '+' {
            self.at += 1;
            value = (value + self.product()) % MODULUS;
        }
        value
    }
}

fn main() {
    let mut writer = Writer { seed: 42, out: String::new() };
    let mut total = 0;
    let mut length = 0;
    for _ in 0..6_000 {
        writer.out = String::new();
        writer.expression(9);
        length += writer.out.len();
        let mut parser = Parser { text: writer.out.chars().collect(), at: 0 };
        total = (total + parser.sum()) % MODULUS;
    }
    println!("{} {}", length, total);
}
