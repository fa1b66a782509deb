"""What the sweep of first-week programs (`tests/peer/script_sweep.py`) found to differ silently from rustc, each with
its neighbours: the forms that reach the same state and must keep agreeing. Each program is built by rustc and by
forj, and the exit status and what is printed must agree; where rustc refuses a program, ours must not finish it."""

import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUNNER, RUSTC, judged_by_rustc, refused_by_both

JUDGED = {
    # `partial_cmp` of two floats is `None` where either is NaN, of f32s and f64s alike; `total_cmp` orders NaN
    # after every number and the operators say false.
    "partial_cmp of floats and NaN": """
for (a, b) in [(1.0, f64::NAN), (f64::NAN, 1.0), (f64::NAN, f64::NAN), (2.0, 1.0), (-0.0, 0.0), (f64::INFINITY, 1e308)] {
    println!("{:?} {:?} {} {} {}", a.partial_cmp(&b), a.total_cmp(&b), a < b, a == b, a >= b);
}
let x: f32 = f32::NAN;
let y: f32 = 0.5;
println!("{:?} {:?} {:?}", x.partial_cmp(&y), y.partial_cmp(&x), y.partial_cmp(&0.25));
let v = vec![2.5, f64::NAN];
println!("{:?}", v.iter().map(|x| x.partial_cmp(&1.0)).collect::<Vec<_>>());
println!("{:?}", (0.1f64 + 0.2).partial_cmp(&0.3).map(|o| o.reverse()));""",
    # Of two floats that compare equal (0.0 and -0.0), `max` and `min` give the receiver; against NaN the number.
    "max and min of signed zeros": """
for (a, b) in [(0.0f64, -0.0f64), (-0.0, 0.0), (f64::NAN, -0.0), (-0.0, f64::NAN), (1.0, 2.0), (-1.0, -2.0)] {
    println!("{:?} {:?} {:?} {:?}", a.max(b), a.min(b), b.max(a), b.min(a));
}
let (p, n): (f32, f32) = (0.0, -0.0);
println!("{:?} {:?} {:?} {:?}", p.max(n), n.max(p), p.min(n), n.min(p));
println!("{:?}", [-0.0, 0.0, -0.0].iter().copied().fold(-0.0f64, |a, b| a.max(b)));""",
    # A precision cuts the text of a string, a character and a truth value to that many characters, and the Debug
    # text of a truth value or a unit, inside a value too; it leaves numbers' digits and the Debug text of strings
    # and characters as they are.
    "precision of texts, characters and truth values": """
println!("[{:.0}] [{:.1}] [{:.3}] [{:5.1}] [{:>4.2}]", 'ğ', 'x', 'ş', 'a', 'b');
println!("[{:.0}] [{:.2}] [{:8.3}] [{:^7.1}] [{:.9}]", true, false, true, false, true);
println!("[{:.1?}] [{:6.2?}] [{:.1?}] [{:.0?}] [{:.1?}]", true, false, (), (), Some(true));
println!("[{:.2}] [{:.1}] [{:.0?}] [{:.1?}] [{:.2?}]", "ağaç", String::from("çok"), "ab", 'c', vec![false]);
println!("[{:.1}] [{:.0}] [{:.2?}] [{:.1?}]", 2.55, 7.5f32, 1.0, (1, true));""",
    # A split by a text walks from the front only, which its own consumers do: `last`, `nth`, `count`, `min`, a
    # `clone`, and adapters over it. A split by a character, a list of characters or a closure is walked from the
    # back too.
    "splits walked from the front and from the back": """
let s = "a--b--çç";
println!("{:?} {:?} {:?} {:?}", s.split("--").last(), s.split("--").nth(1), s.split("--").count(), s.split("--").min());
let by = String::from("--");
let mut it = s.split(by.as_str());
println!("{:?} {:?} {:?}", it.next(), it.clone().collect::<Vec<_>>(), it.map(|p| p.len()).sum::<usize>());
println!("{:?}", s.split_terminator("ç").enumerate().filter(|(i, _)| i % 2 == 0).collect::<Vec<_>>());
println!("{:?}", s.splitn(2, "--").zip(1..).collect::<Vec<_>>());
println!("{:?}", s.split('-').rev().collect::<Vec<_>>());
println!("{:?}", s.split(['-', 'b']).rev().skip(1).collect::<Vec<_>>());
println!("{:?}", s.split(|c: char| !c.is_ascii()).rev().collect::<Vec<_>>());
println!("{:?}", s.split_terminator('ç').next_back());
for piece in s.split("b") { print!("<{}>", piece); }
println!();""",
    # A failed `parse` or `from_str_radix` gives Rust's error value: its Debug text names the kind, its Display text
    # is Rust's message, and it compares, clones, pads and travels inside a program's own error as Rust's does.
    "the errors of parse": """
for t in ["12", "", "x", "-", "+", "-5", "+7", "-0", "300", "-300", "1_0", " 1", "99999999999999999999", "-99999999999999999999"] {
    println!("{:?} {:?} {:?} {:?} {:?}", t.parse::<u8>(), t.parse::<i8>(), t.parse::<i64>(), t.parse::<usize>(), t.parse::<i128>());
    match t.parse::<i32>() { Ok(n) => println!("ok {}", n), Err(e) => println!("error: {} / {:?} / {}", e, e, e.to_string().len()) }
}
for t in ["1.5", "", "x", "inf", "1e5", ".", "-"] {
    println!("{:?} {:?}", t.parse::<f64>(), t.parse::<f32>().map_err(|e| e.to_string()));
}
for t in ["true", "", "False", "a", "ab", "ğ"] {
    println!("{:?} {:?} {:?}", t.parse::<bool>(), t.parse::<char>(), t.parse::<char>().map_err(|e| format!("<{}>", e)));
}
println!("{:?} {:?} {:?}", i32::from_str_radix("ff", 16), u8::from_str_radix("-1", 10), i8::from_str_radix("-81", 16));
let e = "x".parse::<i32>().err().unwrap();
let f = "y".parse::<i32>().err().unwrap();
println!("{} {} {:?}", e == f, Some(e.clone()) == "".parse::<i32>().err(), Some(&e));
println!("[{:>35}] [{:<8.5}] [{:^9}]", e, f, "".parse::<bool>().err().unwrap());
let r: Result<Vec<i32>, _> = "1 2 x".split(' ').map(|s| s.parse::<i32>()).collect();
println!("{:?}", r);""",
    "a parse error in a program's own error": """
use std::num::ParseIntError;
#[derive(Debug)]
enum AppError { Parse(ParseIntError), Negative(i64) }
impl std::fmt::Display for AppError {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        match self { AppError::Parse(e) => write!(f, "okunamadı: {}", e), AppError::Negative(n) => write!(f, "eksi: {}", n) }
    }
}
fn read(s: &str) -> Result<i64, AppError> {
    let n: i64 = s.trim().parse().map_err(|e| AppError::Parse(e))?;
    if n < 0 { return Err(AppError::Negative(n)); }
    Ok(n)
}
fn double(s: &str) -> Result<i32, ParseIntError> { let n: i32 = s.parse()?; Ok(n * 2) }
fn boxed(s: &str) -> Result<f64, Box<dyn std::error::Error>> { Ok(s.parse::<f64>()? / 2.0) }
fn main() {
    for line in ["42", " 7 ", "-3", "x1", ""] {
        match read(line) { Ok(n) => println!("{}", n), Err(e) => println!("{} | {:?}", e, e) }
    }
    println!("{:?} {:?}", double("21"), double("z"));
    for s in ["3", "x", ""] {
        match boxed(s) { Ok(n) => println!("{}", n), Err(e) => println!("{} | {:?} | {}", e, e, e.to_string().len()) }
    }
}""",
    # A range of characters walks Unicode scalar values, which leave out the surrogates, by every consumer and
    # adapter and from either end; ranges that the gap does not cut, below and above it, as before.
    "ranges of characters across the surrogates": """
println!("{:?} {:?}", ('\\u{d7ff}'..='\\u{e000}').count(), ('\\u{d7fe}'..'\\u{e001}').collect::<Vec<_>>());
println!("{:?}", ('\\u{d7fe}'..'\\u{e001}').rev().collect::<Vec<_>>());
println!("{:?} {:?}", ('\\u{d7fe}'..'\\u{e001}').nth(2), ('\\u{d7fe}'..'\\u{e001}').last());
println!("{:?} {:?}", ('\\u{d7ff}'..='\\u{e000}').skip(1).next(), ('\\u{d7ff}'..).take(3).collect::<String>().len());
let r = '\\u{d000}'..='\\u{f000}';
println!("{:?} {} {} {}", r, r.contains(&'\\u{e000}'), r.contains(&'\\u{d7ff}'), r.contains(&'\\u{f001}'));
for c in '😀'..='😂' { print!("{}", c); }
println!(" {:?} {:?}", ('a'..='e').step_by(2).collect::<String>(), ('ğ'..'ı').rev().collect::<String>());
let mut it = '\\u{d7ff}'..='\\u{e001}';
println!("{:?} {:?} {:?}", it.next(), it, it.clone().count());
println!("{:?}", ('a'..'d').zip('\\u{d7ff}'..).collect::<Vec<_>>());""",
    # `get` of a set gives the element that equals the one asked for; of a map, the value.
    "get of a set and of a map": """
let s: std::collections::BTreeSet<i32> = [3, 1, 2].into_iter().collect();
let h: std::collections::HashSet<&str> = ["ağ", "b"].into_iter().collect();
let w: std::collections::BTreeSet<String> = ["x".to_string()].into_iter().collect();
let p: std::collections::HashSet<(u8, char)> = [(1, 'a')].into_iter().collect();
println!("{:?} {:?} {:?} {:?}", s.get(&2), s.get(&9), h.get("ağ"), h.get(&"c"));
println!("{:?} {:?} {:?}", w.get("x"), p.get(&(1, 'a')).map(|t| t.1), s.get(&2).copied().unwrap_or(0) + 1);
let m: std::collections::BTreeMap<i32, &str> = [(2, "iki")].into_iter().collect();
println!("{:?} {:?} {} {}", m.get(&2), m.get(&3), s.contains(&3), h.contains("b"));""",
    # A variant is matched whole by arms that together match every value of its part, however deep: a `match` of
    # `Some(Ok(..))`, `Some(Err(..))` and `None` needs no `_`.
    "nested variants that their arms cover": """
#[derive(Debug)]
enum E { A(Option<u8>), B }
fn main() {
    let v: Vec<Option<Result<i8, String>>> = vec![Some(Ok(-128)), Some(Ok(5)), Some(Ok(99)), Some(Err("e".into())), None];
    for o in v {
        match o { Some(Ok(n @ 0..=9)) => println!("küçük {}", n), Some(Ok(n)) if n > 50 => println!("büyük {:?}", n),
                  Some(Ok(n)) => println!("{}", n), Some(Err(ref e)) => println!("{}", e), None => println!("yok") }
    }
    for b in [Some(true), Some(false), None] { match b { Some(true) => println!("e"), Some(false) => println!("h"), None => println!("-") } }
    for t in [Some(Some(Some(1))), Some(Some(None)), Some(None), None] {
        match t { Some(Some(Some(x))) => println!("{}", x), Some(Some(None)) => println!("ss"), Some(None) => println!("s"), None => println!("n") }
    }
    for e in [E::A(Some(3)), E::A(None), E::B] { match e { E::A(Some(n)) => println!("{}", n), E::A(None) => println!("a"), E::B => println!("b") } }
    let r: Result<Option<u8>, u8> = Ok(None);
    match r { Ok(Some(_)) | Ok(None) => println!("ok"), Err(x) => println!("{}", x) }
}""",
    # A function pointer type, in a parameter, a field, a list, a result and a `let`, types what it holds as
    # `Fn` does, so that its integers overflow in the declared type.
    "function pointers": """
struct Op { name: &'static str, f: fn(u8, u8) -> u8 }
fn add(a: u8, b: u8) -> u8 { a + b }
fn apply(f: fn(i32) -> i32, x: i32) -> i32 { f(x) }
fn pick(big: bool) -> fn(u8) -> u8 { if big { |x| x * 2 } else { |x| x / 2 } }
fn main() {
    let ops = vec![Op { name: "topla", f: add }, Op { name: "çarp", f: |a, b| a * b }];
    for o in &ops { println!("{} {}", o.name, (o.f)(10, 20)); }
    let table: Vec<fn(i32) -> i32> = vec![|x| x + 1, |x| -x];
    println!("{:?} {}", table.iter().map(|f| f(5)).collect::<Vec<_>>(), apply(table[1], 3));
    let g = |f: fn(i32) -> i32| f(5);
    let f: fn(u8) -> u8 = |x| x + 1;
    println!("{} {} {}", g(table[0]), f(1), pick(false)(9));
    println!("{}", pick(true)(200));
}""",
    # The same methods where rustc knows the type: a suffix, a declared `let`, a later `let` of a type before the
    # call, a parameter, a fold's typed start, and the methods of traits (`max` of an integer, `to_string`, `cmp`),
    # which an untyped integer has.
    "a number's own methods where its type is named": """
fn sq(n: u8) -> u8 { n.pow(2) }
fn main() {
    let a = 5u8;
    let b: i16 = -3;
    let c = 7;
    let d: u64 = c;
    let x = 9;
    let v: Vec<i8> = vec![100, 27];
    println!("{} {} {} {} {}", a.pow(2), b.abs(), c.count_ones(), d, sq(15));
    println!("{:?} {} {:?} {}", v.iter().copied().fold(0i8, |s, e| s.wrapping_add(e)), x.max(3), x.cmp(&3), x.to_string());
    let f = 2.0f32;
    println!("{} {}", f.sqrt(), 4.0_f64.max(1.0));
    println!("{}", sq(16));
}""",
    # `char::from_digit` gives `None` for every digit of a radix below 2 but the `0` of radix 1, and panics only past
    # 36, where `to_digit` panics below 2 as well.
    "from_digit and to_digit at the ends of the radix": """
for radix in [0, 1, 2, 10, 16, 36] {
    let made: Vec<Option<char>> = [0, 1, 9, 10, 35, 36].iter().map(|&n| std::char::from_digit(n, radix)).collect();
    println!("{} {:?}", radix, made);
}
println!("{:?} {:?}", 'z'.to_digit(36), char::from_digit(7, 8).and_then(|c| c.to_digit(8)));
println!("{:?}", std::char::from_digit(1, 37));""",
    # `-` of a signed integer, a float and a cast to a signed type, beside the unsigned ones that rustc refuses below.
    "minus of signed values": """
let v = vec![3, 4];
let x = 5u32;
let z: i8 = -128 + 1;
let f = |a: i64| -a;
println!("{} {} {} {} {} {}", -(v.len() as i64), -(x as i32), -z, f(-7), x.wrapping_neg(), -2.5f32);
println!("{:?}", [1i16, -2].iter().map(|n| -n).collect::<Vec<_>>());""",
}


@pytest.mark.parametrize("name", JUDGED)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = JUDGED[name] if "fn main" in JUDGED[name] else "fn main() {\n" + JUDGED[name] + "\n}\n"
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# What rustc refuses to build, which must not run here either: each stops with a panic that names the method.
REFUSED = {
    # A split by a text, and any `splitn`, is no DoubleEndedIterator: walking it from the back, directly or
    # through adapters, is a panic.
    's.split("-").rev()': "'split' bir metinle bölünce sondan okunamaz",
    's.split(String::from("-").as_str()).map(|p| p.len()).rev()': "'split' bir metinle bölünce sondan okunamaz",
    's.split_terminator("-").enumerate().rev()': "'split_terminator' bir metinle bölünce sondan okunamaz",
    's.split("").rev()': "'split' bir metinle bölünce sondan okunamaz",
    's.splitn(2, \'-\').rev()': "'splitn' sondan okunamaz",
    's.splitn(2, "-").skip(1).rev()': "'splitn' sondan okunamaz",
    # `{}` of what has no Display: through `println!`, `format!` and a width, for each kind of value.
    "vec![1, 2].iter().map(|x| format!(\"{}\", vec![x])).count()": "'{}' liste göstermez",
    "s.split('-').map(|p| format!(\"{:>4}\", (p, 1))).count()": "'{}' demet göstermez",
    "s.chars().map(|c| format!(\"{}\", Some(c))).count()": "'{}' Option göstermez",
    "s.chars().map(|c| format!(\"{}\", [c].into_iter().collect::<std::collections::BTreeSet<_>>())).count()":
        "'{}' küme göstermez",
    "s.chars().map(|_| format!(\"{}\", ())).count()": "'{}' () göstermez",
}


@pytest.mark.parametrize("walk", REFUSED)
def test_what_rustc_refuses(walk, tmp_path):
    source = tmp_path / "refused.rs"
    source.write_text(f'fn main() {{\n    let s = "a-b-c";\n    println!("{{:?}}", {walk}.collect::<Vec<_>>());\n}}\n')
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "refused", source], capture_output=True).returncode != 0
    subprocess.run([FORJ, "build", source], check=True, capture_output=True)
    ran = subprocess.run([RUNNER, source.with_suffix(".kovra")], capture_output=True)
    assert ran.returncode == 101 and REFUSED[walk] in ran.stderr.decode()


def in_main(body):
    """A table's body as a program: its lines that declare a function, a struct or an impl stand before `main`."""
    items = [line for line in body.splitlines() if line.startswith(("fn ", "struct ", "impl "))]
    return "\n".join(items) + "\nfn main() {\n" + "\n".join(l for l in body.splitlines() if l not in items) + "\n}\n"


# What rustc refuses, with its error codes, and the words of forj's compile error for it.
REFUSED_BY_NAME = {
    # `-` of an unsigned integer, which rustc refuses at any value, by each door that gives the operand its type: a
    # declared `let`, a suffix, a method's `usize`, a closure over a list's elements, a parameter, a field, an
    # untyped `let` that a typed call makes unsigned, and 128 bits.
    **{in_main(body): (["E0600", "E0277"], "'-' işaretsiz u") for body in [
        "let a: u32 = 0;\nprintln!(\"{}\", -a);",
        "let a = 7u8;\nprintln!(\"{}\", -a);",
        "let v = vec![1];\nprintln!(\"{}\", -(v.len()));",
        "let v: Vec<u16> = vec![0, 1];\nprintln!(\"{:?}\", v.iter().map(|x| -*x).collect::<Vec<u16>>());",
        "fn f(x: u64) -> u64 { -x }\nprintln!(\"{}\", f(0));",
        "struct S { n: usize }\nlet s = S { n: 0 };\nprintln!(\"{}\", -s.n);",
        "fn take(x: u8) -> u8 { x }\nlet a = 0;\nlet b = -a;\nprintln!(\"{}\", take(a) + b);",
        "let a = 0u128;\nlet f = |x: u128| -x;\nprintln!(\"{}\", f(a));",
    ]},
    # A number's own method on a name whose type only its literals give, which rustc cannot look the method up in:
    # a `let`, a closure's parameter that a fold's start makes, a float's `max`, an element of an untyped list.
    **{in_main(body): (["E0689"], "türü belli olmayan bir sayıda") for body in [
        "let x = 5;\nprintln!(\"{}\", x.pow(2));",
        "let x = 2.0;\nprintln!(\"{}\", x.sqrt());",
        "let x = 2.0;\nprintln!(\"{}\", x.max(1.0));",
        "let v: Vec<i8> = vec![1, 2];\nprintln!(\"{:?}\", v.iter().copied().fold(0, |a, b| a.wrapping_add(b)));",
        "let v = vec![1, 2];\nlet n = v[0];\nprintln!(\"{:?}\", n.checked_add(1));",
    ]},
    # `_` for a type in a signature, of a function, a method, a parameter and a result, at any depth; rustc infers
    # it only inside a body (`let v: Vec<_>`, `|x: _|`).
    **{in_main(body): (["E0121"], "imzasında '_' bir türün yerine yazılamaz") for body in [
        "fn go(v: &mut Vec<_>) { v.push(1); }\nlet mut v: Vec<_> = vec![];\ngo(&mut v);\nprintln!(\"{:?}\", v);",
        "fn make() -> Vec<_> { vec![1] }\nprintln!(\"{:?}\", make());",
        "fn pair(p: (_, u8)) -> u8 { p.1 }\nprintln!(\"{}\", pair((1, 2)));",
        "struct S;\nimpl S { fn m(&self, x: Option<_>) -> i32 { x.unwrap_or(0) } }\nlet f = |x: _| x + 1;\nprintln!(\"{}\", S.m(Some(f(1))));",
    ]},
    # Arms that leave out a value of a variant's part, at each depth and with a guard, which rustc refuses as it
    # does a missing variant.
    **{in_main("let o: Option<Result<i8, String>> = None;\nlet b: Option<bool> = None;\n"
               f"let t: Option<Option<Option<u8>>> = None;\n{arms}"): (["E0004"], "match her durumu kapsamıyor: 'Some' kolu yok")
       for arms in [
        "match o { Some(Ok(n)) => println!(\"{}\", n), None => println!(\"yok\") }",
        "match b { Some(true) => println!(\"e\"), None => println!(\"-\") }",
        "match t { Some(Some(Some(x))) => println!(\"{}\", x), Some(None) => println!(\"s\"), None => println!(\"n\") }",
        "match o { Some(Ok(n)) if n > 0 => println!(\"{}\", n), Some(Err(_)) => println!(\"e\"), None => println!(\"yok\") }",
        "match t { Some(Some(Some(0..=9))) => println!(\"r\"), Some(Some(None)) | Some(None) | None => println!(\"n\") }",
    ]},
}


@pytest.mark.parametrize("source", REFUSED_BY_NAME)
def test_refused_by_name(source, tmp_path):
    codes, words = REFUSED_BY_NAME[source]
    built = refused_by_both(source, tmp_path, codes)
    assert built.returncode == 1 and words in built.stderr


# An own `drop` runs where Rust drops the value, which here, where values are shared and not owned, has no place:
# forj refuses the program by name rather than run it without the lines that its `drop` prints.
DROPPED = [
    "struct D(&'static str);\nimpl Drop for D { fn drop(&mut self) { println!(\"bırak {}\", self.0); } }",
    "struct W<T> { v: T }\nimpl<T> Drop for W<T> { fn drop(&mut self) { println!(\"bırak\"); } }",
    "enum E { A, B(u8) }\nimpl Drop for E { fn drop(&mut self) { println!(\"bırak\"); } }",
]


@pytest.mark.parametrize("items", DROPPED)
def test_own_drop_is_refused(items, tmp_path):
    source = tmp_path / "dropped.rs"
    source.write_text(items + "\nfn main() {\n    println!(\"son\");\n}\n")
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "dropped", source], check=True)
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert built.returncode == 1 and "'impl Drop for " in built.stderr and "desteklenmiyor" in built.stderr
