// A calculator with variables: a tokenizer, a recursive-descent parser and an evaluator.
use std::collections::HashMap;
use std::fmt;

#[derive(Debug, Clone, PartialEq)]
enum Token {
    Number(f64),
    Name(String),
    Symbol(char),
}

#[derive(Debug)]
enum Expr {
    Number(f64),
    Variable(String),
    Negate(Box<Expr>),
    Binary { op: char, left: Box<Expr>, right: Box<Expr> },
}

enum Error {
    Unexpected(String),
    Unknown { name: String },
    DivisionByZero,
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::Unexpected(what) => write!(f, "unexpected {what}"),
            Self::Unknown { name } => write!(f, "'{}' has no value", name),
            Error::DivisionByZero => write!(f, "division by zero"),
        }
    }
}

fn tokenize(text: &str) -> Result<Vec<Token>, Error> {
    let chars: Vec<char> = text.chars().collect();
    let mut tokens = Vec::new();
    let mut at = 0;
    while at < chars.len() {
        let word: String = chars[at..].iter().take_while(|c| c.is_alphanumeric() || **c == '.').collect();
        match chars[at] {
            ' ' => {}
            '0'..='9' => tokens.push(Token::Number(word.parse::<f64>().map_err(|_| Error::Unexpected(word.clone()))?)),
            '+' | '-' | '*' | '/' | '(' | ')' => tokens.push(Token::Symbol(chars[at])),
            c if c.is_alphabetic() => tokens.push(Token::Name(word.clone())),
            other => return Err(Error::Unexpected(format!("{:?}", other))),
        }
        at += word.chars().count().max(1);
    }
    Ok(tokens)
}

const OPERATORS: [&str; 2] = ["+-", "*/"];

struct Parser {
    tokens: Vec<Token>,
    at: usize,
}

impl Parser {
    fn new(tokens: Vec<Token>) -> Self {
        Self { tokens, at: 0 }
    }

    fn eat(&mut self, symbols: &str) -> Option<char> {
        match self.tokens.get(self.at) {
            Some(Token::Symbol(c)) if symbols.contains(*c) => {
                self.at += 1;
                Some(*c)
            }
            _ => None,
        }
    }

    fn level(&mut self, level: usize) -> Result<Expr, Error> {
        if level == OPERATORS.len() {
            return self.atom();
        }
        let mut left = self.level(level + 1)?;
        while let Some(op) = self.eat(OPERATORS[level]) {
            left = Expr::Binary { op, left: Box::new(left), right: Box::new(self.level(level + 1)?) };
        }
        Ok(left)
    }

    fn atom(&mut self) -> Result<Expr, Error> {
        let token = self.tokens.get(self.at).cloned().ok_or(Error::Unexpected("end".to_string()))?;
        self.at += 1;
        match token {
            Token::Number(value) => Ok(Expr::Number(value)),
            Token::Name(name) => Ok(Expr::Variable(name)),
            Token::Symbol('-') => Ok(Expr::Negate(Box::new(self.atom()?))),
            Token::Symbol('(') => {
                let inner = self.level(0)?;
                self.eat(")").map(|_| inner).ok_or_else(|| Error::Unexpected("open bracket".into()))
            }
            other => Err(Error::Unexpected(format!("{other:?}"))),
        }
    }
}

fn evaluate(expr: &Expr, variables: &HashMap<String, f64>) -> Result<f64, Error> {
    Ok(match expr {
        Expr::Number(value) => *value,
        Expr::Variable(name) => *variables.get(name).ok_or(Error::Unknown { name: name.clone() })?,
        Expr::Negate(inner) => -evaluate(inner, variables)?,
        Expr::Binary { op, left, right } => match (op, evaluate(left, variables)?, evaluate(right, variables)?) {
            ('+', a, b) => a + b,
            ('-', a, b) => a - b,
            ('*', a, b) => a * b,
            (_, _, b) if b == 0.0 => return Err(Error::DivisionByZero),
            (_, a, b) => a / b,
        },
    })
}

fn execute(line: &str, variables: &mut HashMap<String, f64>) -> Result<f64, Error> {
    let (name, formula) = line.split_once('=').unwrap_or(("son", line));
    let value = evaluate(&Parser::new(tokenize(formula)?).level(0)?, variables)?;
    variables.insert(name.trim().to_owned(), value);
    Ok(value)
}

fn main() {
    let mut variables = HashMap::new();
    let session = "1 + 2 * 3\nçap = 2.5\nçevre = çap * 3.14159\n-(çevre - son) / 3\n0.1 + 0.2\n1 / (2 - 2)\nx\n2 $ 3\n(1\n1.2.3\n*";
    for (number, line) in session.lines().enumerate() {
        match execute(line, &mut variables) {
            Ok(value) => println!("{:>2}: {line:<24}= {value}", number + 1),
            Err(error) => println!("{:>2}: {line:<24}! {error}", number + 1),
        }
    }
    if let Ok(tree) = tokenize("-a * (2 + b)").and_then(|tokens| Parser::new(tokens).level(0)) {
        println!("{:?}", tree);
    }
}
