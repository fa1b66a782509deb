"""`?`, `From` and `into` judged by rustc: `?` hands an error on through the `From` of the error type that its
function, method, closure or `main` declares; a type's several `From` impls are chosen by what is converted, through
`T::from`, `From::from`, `into` and `?` alike; `into` of the program's own values runs their impls; and the library's
`Box<dyn Error>` takes texts and errors as they are."""

import subprocess

import pytest

from tests.peer.test_scripts import RUSTC
from tests.script_tools import EDITION, FORJ, RUNNER, in_main, judged_by_rustc

PRELUDE = """use std::fmt;
use std::num::ParseIntError;
use std::error::Error;

#[derive(Debug, PartialEq)]
enum E { Small(u8), Parse(String), Text(String), Big(u32) }
impl From<u8> for E { fn from(x: u8) -> E { println!("from u8 {}", x); E::Small(x) } }
impl From<ParseIntError> for E { fn from(_e: ParseIntError) -> E { println!("from parse"); E::Parse("bad".to_string()) } }
impl From<Inner> for E { fn from(i: Inner) -> E { println!("from inner {}", i.0); E::Big(i.0) } }
impl fmt::Display for E { fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, "E") } }

#[derive(Debug, PartialEq)]
struct Inner(u32);

#[derive(Debug)]
struct Outer { why: String }
impl From<E> for Outer { fn from(e: E) -> Outer { Outer { why: format!("{:?}", e) } } }

#[derive(Debug, Clone, Copy)]
struct M(i32);
impl From<M> for i32 { fn from(m: M) -> i32 { m.0 } }
impl From<M> for String { fn from(m: M) -> String { format!("M{}", m.0) } }

#[derive(Debug)]
struct Celsius(f64);
#[derive(Debug)]
struct Fahrenheit(f64);
impl From<Celsius> for Fahrenheit { fn from(c: Celsius) -> Fahrenheit { Fahrenheit(c.0 * 9.0 / 5.0 + 32.0) } }

fn small(x: u8) -> Result<u8, u8> { if x > 200 { Err(x) } else { Ok(x) } }
fn inner(x: u32) -> Result<u32, Inner> { if x > 10 { Err(Inner(x)) } else { Ok(x) } }
fn checked(x: u8) -> Result<u8, E> { let y = small(x)?; Ok(y + 1) }
fn parsed(s: &str) -> Result<i32, E> { let n: i32 = s.parse()?; Ok(n * 2) }
fn both(s: &str) -> Result<u32, E> { let n: u8 = s.parse()?; let m = small(n)?; Ok(inner(m as u32)?) }
fn same(x: u8) -> Result<u8, E> { let y = checked(x)?; Ok(y) }
fn chained(s: &str) -> Result<u32, Outer> { Ok(both(s)?) }
fn boxed(s: &str) -> Result<i32, Box<dyn Error>> {
    let n: i32 = s.parse()?;
    if n < 0 { return Err("negatif".into()); }
    if n == 0 { Err(format!("sıfır {}", n))?; }
    Ok(n)
}
// Takes what no other impl takes, but itself.
#[derive(Debug)]
struct Msg(String);
impl<T: fmt::Display> From<T> for Msg { fn from(t: T) -> Msg { Msg(format!("<{}>", t)) } }
fn word(x: u8) -> Result<u8, &'static str> { if x > 100 { Err("big") } else { Ok(x) } }
fn generic(x: u8) -> Result<u8, Msg> { let a = small(x)?; let b = word(a)?; Ok(b) }
fn again(r: Result<u8, Msg>) -> Result<u8, Msg> { Ok(r?) }

type Res<T> = Result<T, E>;
type Either<T, X> = Result<T, X>;
fn aliased(x: u8) -> Res<u8> { Ok(small(x)?) }
fn spelled(x: u8) -> Either<u8, E> { Ok(small(x)?) }
fn io_result() -> std::io::Result<u8> { Ok(1) }
struct Reader;
impl Reader { fn read(&self, x: u8) -> Result<u8, E> { Ok(small(x)? * 2) } }
"""

CASES = {
    "? in a function": 'println!("{:?}", checked(250)); println!("{:?}", checked(5));\n'
                       'match checked(251) { Err(E::Small(n)) => println!("small {}", n), _ => println!("other") }',
    "? of a parse error": 'println!("{:?} {:?}", parsed("21"), parsed("x1"));',
    "? through three impls": 'for s in ["3", "250", "x", "300", "9"] { println!("{:?}", both(s)); }',
    "? of the same type": 'println!("{:?} {:?}", same(250), same(3));',
    "a chain through two error types": 'println!("{:?} {:?} {:?}", chained("250"), chained("q"), chained("4"));',
    "? through a type alias": 'println!("{:?} {:?} {:?} {:?}", aliased(250), aliased(2), spelled(209), io_result());',
    "? through a generic impl": 'println!("{:?} {:?} {:?}", generic(250), generic(150), generic(5));\n'
                                'println!("{:?} {:?}", again(Err(Msg("m".to_string()))), Msg::from(3.5));',
    "? in a method": 'println!("{:?} {:?}", Reader.read(3), Reader.read(222));',
    "? in a closure": 'let f = |x: u8| -> Result<u8, E> { let y = small(x)?; Ok(y) };\n'
                      'println!("{:?} {:?}", f(1), f(240));',
    "? in a closure that its uses type": 'let all: Result<Vec<u8>, E> = ["1", "x"].iter().map(|s| { let n: u8 = s.parse()?; Ok(n) }).collect();\n'
                                         'let r: Result<Vec<u8>, E> = [1u8, 230].iter().map(|&x| { let y = small(x)?; Ok(y) }).collect();\n'
                                         'let f = |x: u8| { let y = small(x)?; Ok::<_, E>(y) };\n'
                                         'fn takes(c: impl Fn(u8) -> Result<u8, E>) -> Result<u8, E> { c(250) }\n'
                                         'println!("{:?} {:?} {:?} {:?}", all, r, f(240), takes(|x| { let y = small(x)?; Ok(y + 1) }));',
    "Box<dyn Error> from texts and errors": 'for s in ["5", "-1", "0"] {\n'
                                            '    match boxed(s) { Ok(n) => println!("ok {}", n), Err(e) => println!("err {}", e) }\n}',
    "T::from by the source's type": 'println!("{:?}", E::from(7u8)); println!("{:?}", E::from(Inner(40)));\n'
                                    'if let Err(e) = "x".parse::<u8>() { println!("{:?}", E::from(e)); }',
    "a type converts into itself": 'let c = Celsius(1.0); let d = Celsius::from(Celsius(2.0)); let e: E = E::from(E::Big(1));\n'
                                   'let f: E = E::Small(2).into(); println!("{:?} {:?} {:?} {:?}", c, d, e, f);',
    "From::from and Into::into": 'let e: E = From::from(Inner(2)); println!("{:?}", e);\n'
                                 'let f: E = Into::<E>::into(9u8); println!("{:?}", f);',
    "into an own type": 'let e: E = 4u8.into(); let i: E = Inner(5).into(); println!("{:?} {:?}", e, i);\n'
                        'let f: Fahrenheit = Celsius(100.0).into(); println!("{:?}", f);',
    "into a number overflows as that number": 'let a: i32 = M(2_000_000_000).into(); println!("{}", a + a);',
    "the library's types beside the program's impls": 'let a = i32::from(M(2_000_000)); let b = i32::from(7u8);\n'
                                                       'let s = String::from(M(3)); let t = String::from("x"); let u: String = M(4).into();\n'
                                                       'println!("{} {} {} {} {}", a * 2, b, s, t, u);\n'
                                                       'let big = i32::from(M(2_000_000_000)); println!("{}", big + big);',
    "into a number": 'let a: i32 = M(21).into(); println!("{}", a * 2);',
    "? on an Option beside them": 'fn first(v: &[u8]) -> Option<E> { let x = v.first()?; Some(E::from(*x)) }\n'
                                  'println!("{:?} {:?}", first(&[]), first(&[6]));',
    "a function's argument": 'fn show(e: E) { println!("{:?}", e); } show(3u8.into()); show(Inner(8).into());',
}


def program(body, main="fn main() {{\n{}\n}}\n"):
    return PRELUDE + main.format(body)


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(program(CASES[name]), tmp_path)
    assert ours == theirs


# `main` that returns an `Err`: exit 1 and the error's Debug text on standard error, after its `From` ran.
@pytest.mark.parametrize("error, body", [
    ("E", 'let n = small(230)?; println!("{}", n); Ok(())'),
    ("E", 'println!("{}", checked(2)?); Ok(())'),
    ("Box<dyn Error>", 'println!("{}", boxed("7")?); boxed("-3")?; println!("not here"); Ok(())'),
])
def test_main_returning_result(error, body, tmp_path):
    ours, theirs = judged_by_rustc(program(body, f"fn main() -> Result<(), {error}> {{{{\n{{}}\n}}}}\n"), tmp_path)
    assert ours == theirs


# A `String` and a `&str` are one kind of value when the program runs, so two impls that take them cannot be told
# apart there: the program is refused by name, where rustc builds it.
def test_impls_that_no_value_tells_apart_are_refused_by_name(tmp_path):
    source = tmp_path / "twice.rs"
    source.write_text("""#[derive(Debug)]
struct T(String);
impl From<String> for T { fn from(s: String) -> T { T(s) } }
impl From<&str> for T { fn from(s: &str) -> T { T(s.to_uppercase()) } }
fn main() { println!("{:?}", T::from("a")); }
""")
    assert subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "twice", source],
                          capture_output=True).returncode == 0
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert built.returncode != 0 and "'T::from' iki kez tanımlı: From<String> ile From<&str>" in built.stderr


# `?` into one of the library's types converts the error as `into` does, through the `From` that Rust has: the
# error is then of the declared type, and overflows as that type does.
LIBRARY = """use std::collections::HashMap;
fn small(x: u8) -> Result<u8, u8> { if x > 200 { Err(x) } else { Ok(x) } }
fn widened(x: u8) -> Result<u8, u16> { let y = small(x)?; Ok(y) }
fn chained(x: u8) -> Result<u8, u64> { let y = widened(x)?; Ok(y) }
fn twice(x: u8) -> Result<u8, u32> { let y = small(x)?; let z = widened(y + 50)?; Ok(z) }
fn same(x: u8) -> Result<u8, u8> { Ok(small(x)?) }
fn neg(x: i8) -> Result<i8, i8> { if x < 0 { Err(x) } else { Ok(x) } }
fn signed(x: i8) -> Result<i8, i64> { Ok(neg(x)?) }
fn sized(x: u8) -> Result<u8, isize> { Ok(small(x)?) }
fn counted(x: u16) -> Result<u16, usize> { let r: Result<u16, u16> = Err(x); Ok(r?) }
fn real(x: f32) -> Result<f32, f64> { let r: Result<f32, f32> = Err(x); Ok(r?) }
fn whole(x: i32) -> Result<i32, f64> { let r: Result<i32, i32> = Err(x); Ok(r?) }
fn letter(x: u8) -> Result<u8, char> { Ok(small(x)?) }
fn code(c: char) -> Result<u8, u32> { let r: Result<u8, char> = Err(c); Ok(r?) }
fn truth(b: bool) -> Result<u8, u8> { let r: Result<u8, bool> = Err(b); Ok(r?) }
fn text(c: char) -> Result<u8, String> { let r: Result<u8, char> = Err(c); Ok(r?) }
fn word(s: &'static str) -> Result<u8, String> { let r: Result<u8, &str> = Err(s); Ok(r?) }
type Wide<T> = Result<T, u16>;
fn aliased(x: u8) -> Wide<u8> { Ok(small(x)?) }
fn first(v: &[u8]) -> Option<u16> { let x = v.first()?; Some(*x as u16 * 300) }
struct Reader;
impl Reader { fn read(&self, x: u8) -> Result<u8, u16> { let y = small(x)?; Ok(y) } }
"""

LIBRARY_CASES = {
    "a u8 into a u16 adds as a u16": 'if let Err(e) = widened(250) { println!("{} {:?}", e + e, widened(3)); }',
    "a u8 into a u16 overflows as a u16": 'if let Err(e) = widened(250) { println!("{}", e * 262); println!("{}", e * 263); }',
    "each integer widening": 'println!("{:?} {:?} {:?} {:?}", chained(220), same(201), sized(230), counted(65535));\n'
                             'if let Err(e) = signed(-100) { println!("{}", e * 1_000_000_000_000); }\n'
                             'if let Err(e) = chained(255) { println!("{}", e << 40); }',
    "a chain of two ? in one function": 'println!("{:?} {:?} {:?}", twice(250), twice(160), twice(3));\n'
                                        'if let Err(e) = twice(180) { println!("{}", e * 100_000); }',
    "into a float": 'println!("{:?} {:?} {:?}", real(0.1), whole(-3), whole(2_000_000_000));',
    "into a char, a u32 and a String": 'println!("{:?} {:?} {:?} {:?}", letter(233), code(\'é\'), truth(true), text(\'ğ\'));\n'
                                       'if let Err(mut s) = word("kötü") { s.push(\'!\'); println!("{} {}", s, s.len()); }\n'
                                       'if let Err(s) = text(\'x\') { let mut m = HashMap::new(); m.insert(s, 1); println!("{:?}", m); }',
    "a method, a closure, an alias": 'println!("{:?} {:?}", Reader.read(240), Reader.read(1));\n'
                                     'let f = |x: u8| -> Result<u8, u16> { let y = small(x)?; Ok(y) };\n'
                                     'if let Err(e) = f(210) { println!("{}", e + 1000); }\n'
                                     'if let Err(e) = aliased(250) { println!("{}", e * 200); }',
    "a closure that its uses type": 'let f = |x: u8| { let y = small(x)?; Ok::<_, u16>(y) };\n'
                                    'let r: Result<Vec<u8>, u16> = [1u8, 230].iter().map(|&x| { let y = small(x)?; Ok(y) }).collect();\n'
                                    'fn takes(c: impl Fn(u8) -> Result<u8, u16>) -> Result<u8, u16> { c(250) }\n'
                                    'for e in [f(250), r.map(|_| 0), takes(|x| { let y = small(x)?; Ok(y + 1) })] {\n'
                                    '    if let Err(e) = e { println!("{}", e + e); }\n}',
    "a number's from": 'println!("{} {} {}", u16::from(250u8) + 250, f64::from(0.1f32), u32::from(true));\n'
                       'println!("{} {}", i64::from(-3i8) * 1_000_000_000_000, f32::from(-7i16) / 2.0);',
    "an Option's ? beside": 'println!("{:?} {:?}", first(&[]), first(&[200]));',
}


@pytest.mark.parametrize("name", LIBRARY_CASES)
def test_question_mark_into_the_librarys_types(name, tmp_path):
    ours, theirs = judged_by_rustc(program(LIBRARY_CASES[name]).replace(PRELUDE, LIBRARY), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("error, body", [
    ("u16", 'let n = widened(230)?; println!("{}", n); Ok(())'),
    ("u32", 'println!("{}", twice(2)?); twice(251)?; println!("not here"); Ok(())'),
    ("String", 'println!("{}", word("a").unwrap_or(1)); text(\'q\')?; Ok(())'),
])
def test_main_returning_a_librarys_error(error, body, tmp_path):
    source = LIBRARY + f"fn main() -> Result<(), {error}> {{\n{body}\n}}\n"
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# A pair that Rust has no `From` for, through `?` and through `into`: rustc refuses the program on that line, and so
# does forj, naming both types; where the error's type is only known when the program runs, it stops there, naming
# both, and never goes on with the value unconverted.
QUESTION = """fn g() -> Result<u8, {from}> {{ Err({value}) }}
fn f() -> Result<u8, {to}> {{
    let x = g()?;
    Ok(x)
}}
fn main() {{ println!("{{:?}}", f()); }}
"""
INTO = """fn main() {{
    let x: {from} = {value};
    let y: {to} = x.into();
    println!("{{:?}}", y);
}}
"""
FROM = """fn main() {{
    let x: {from} = {value};
    let y = {to}::from(x);
    println!("{{:?}}", y);
}}
"""
HIDDEN = """use std::cell::RefCell;
fn f(c: &RefCell<Vec<Result<u8, {from}>>>) -> Result<u8, {to}> {{
    let x = c.borrow_mut().pop().unwrap()?;
    Ok(x)
}}
fn main() {{ println!("{{:?}}", f(&RefCell::new(vec![Err({value})]))); }}
"""
REFUSED = [("f64", "f32", "0.1 + 0.2"), ("u16", "u8", "300"), ("i8", "u8", "-1"), ("u32", "f32", "7"),
           ("u16", "char", "65"), ("u8", "String", "1"), ("i32", "usize", "1"), ("usize", "u64", "1"),
           ("char", "u16", "'a'"), ("String", "u8", "String::new()"), ("f32", "u32", "1.0"), ("u64", "f64", "1"),
           ("i64", "isize", "1"), ("bool", "char", "true")]


# `char::from` and `String::from` have their own readers; a number's `from` is its argument's `into`.
@pytest.mark.parametrize("door, source, target, value", [
    (door, *pair) for door in ("?", "into", "T::from", "? of a value not followed") for pair in REFUSED
    if door != "T::from" or pair[1] not in ("char", "String")])
def test_a_pair_that_rust_has_no_from_for_is_refused(door, source, target, value, tmp_path):
    text = {"?": QUESTION, "into": INTO, "T::from": FROM, "? of a value not followed": HIDDEN}[door]
    path = tmp_path / "refused.rs"
    path.write_text(text.format(**{"from": source, "to": target, "value": value}))
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "refused", path],
                            capture_output=True, text=True)
    assert theirs.returncode != 0 and "E0277" in theirs.stderr and "refused.rs:3:" in theirs.stderr
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    if built.returncode == 0:
        built = subprocess.run([RUNNER, path.with_suffix(".kovra")], capture_output=True, text=True)
        assert built.returncode == 101 and built.stdout == "", built.stdout
    assert "3. satır" in built.stderr and f"{source} tür" in built.stderr and f"{target} tür" in built.stderr, \
        built.stderr


# Of the integers only a `u8` converts into a `char`, so rustc makes an untyped one that goes there a `u8`, which then
# overflows as one; `From::from` and `Into::into` into a `char` convert as `char::from` does, by every door.
CHAR_INTO = {
    "an untyped integer, which becomes a u8": "let mut k = 100;\nif n > 5 { k = 1; }\nlet c: char = k.into();\n"
                                              "println!(\"{}\", c);\nprintln!(\"{}\", k * 3);",
    "char::from of one": "let mut k = 100;\nif n > 5 { k = 1; }\nlet c = char::from(k);\nprintln!(\"{} {}\", c, k * 3);",
    "From::from and Into::into": "let k = 100;\nlet c: char = From::from(k);\nlet e: char = Into::into(101u8);\n"
                                 "println!(\"{} {}\", c, e);",
    "in each place": "struct L { c: char }\nfn show(c: char) -> char { c }\n// main\nlet a = show(From::from(100u8));\n"
                     "let l = L { c: From::from(101u8) };\nlet v: Vec<char> = vec![From::from(102u8)];\n"
                     "let o: Option<char> = Some(From::from(103u8));\nprintln!(\"{} {} {:?} {:?}\", a, l.c, v, o);",
    # Where only what it is given next tells that it makes a character, which inference does not follow.
    "where what it is given tells": "use std::collections::HashMap;\n// main\nlet b = 100u8;\n"
                                    "let v: Vec<char> = vec![b, 101].into_iter().map(|x| x.into()).collect();\n"
                                    "let mut m: HashMap<u8, char> = HashMap::new();\nm.insert(1, b.into());\n"
                                    "let mut s = String::new();\ns.push(b.into());\nlet c: char = 'd';\n"
                                    "let alpha = |c: char| c.is_alphabetic();\n"
                                    "println!(\"{:?} {:?} {} {} {}\", v, m, s, c == b.into(), alpha(b.into()));",
}


@pytest.mark.parametrize("name", CHAR_INTO)
def test_an_integer_into_a_char(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(CHAR_INTO[name]), tmp_path)
    assert ours == theirs


# What rustc refuses there: another type than a `u8` going into a `char` where only its next use tells a character,
# an untyped integer that no `u8` holds, and an `into` whose result nothing types.
CHAR_REFUSED = {
    "a u32 through a closure": ("let v: Vec<char> = vec![100u32].into_iter().map(|b| b.into()).collect();\n"
                                "println!(\"{:?}\", v);", "E0277", "u32 türünü char"),
    "an f64 through a closure": ("let v: Vec<char> = vec![1.5f64].into_iter().map(|b| b.into()).collect();\n"
                                 "println!(\"{:?}\", v);", "E0277", "f64 türünü char"),
    "char::from of 300": ("let c = char::from(300);\nprintln!(\"{}\", c);", "out of range", "char türüne"),
    "From::from of 300": ("let c: char = From::from(300);\nprintln!(\"{}\", c);", "out of range", "char türüne"),
    "into a field of any type": ("let p = P { x: 100u8.into() };\nprintln!(\"{:?}\", p.x);", "E0283",
                                 "bir tür söylemiyor"),
}


@pytest.mark.parametrize("name", CHAR_REFUSED)
def test_what_rustc_refuses_of_an_integer_into_a_char(name, tmp_path):
    body, code, complaint = CHAR_REFUSED[name]
    path = tmp_path / "refused.rs"
    path.write_text("struct P<T> { x: T }\nfn main() {\n" + body + "\n}\n")
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "refused", path],
                            capture_output=True, text=True)
    assert theirs.returncode != 0 and code in theirs.stderr, theirs.stderr
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    if built.returncode == 0:
        built = subprocess.run([RUNNER, path.with_suffix(".kovra")], capture_output=True, text=True)
        assert built.returncode == 101 and built.stdout == "", built.stdout
    assert "3. satır" in built.stderr and complaint in built.stderr, built.stderr
