"""What the compiler's inference could once not follow, judged by rustc: an operator or a comparison of a type
parameter's value, which only a bound of the parameter offers and types. Each program that rustc builds must print
what rustc's build of it prints and end with the same status; each that it refuses, forj refuses by the operator
and both types."""

import subprocess

import pytest

from tests.harness import BUILD
from tests.script_tools import RUNNER, in_main, judged_by_rustc, refused_by_both

# The types that the bounds below are met by. The programs let an i32 overflow at run time, which rustc would refuse
# to build where it can work the value out.
PRELUDE = """#![allow(arithmetic_overflow)]
use std::ops::{Add, AddAssign, Mul};
#[derive(Debug, Clone, Copy)]
struct V(i32);
impl Add<i32> for V { type Output = V; fn add(self, k: i32) -> V { V(self.0 + k) } }
impl Mul<u8> for V { type Output = V; fn mul(self, k: u8) -> V { V(self.0 * k as i32) } }
impl AddAssign<i32> for V { fn add_assign(&mut self, k: i32) { self.0 += k; } }
"""

# The right side of an operator that a bound offers is of the type that the bound writes, and so is its result:
# an untyped literal there, and all that meets it, is of that type, so that it overflows where Rust's does.
AGREED = {
    "the right side of Add<i32>": "fn f<T: Add<i32, Output = T> + Copy>(x: T) -> T {\n"
                                  "let k = 1_500_000_000; let y = x + k; println!(\"{}\", k + k); y }\n"
                                  "// main\nprintln!(\"{:?}\", f(V(n as i32)));",
    "the right side of Mul<u8>": "fn f<T: Mul<u8, Output = T> + Copy>(x: T) -> T {\n"
                                 "let k = 200; let y = x * k; println!(\"{}\", k + 100); y }\n"
                                 "// main\nprintln!(\"{:?}\", f(V(n as i32)));",
    "the right side of PartialOrd<u8>": "fn f<T: PartialOrd<u8>>(x: T) -> bool {\n"
                                        "let k = 200; let r = x < k; println!(\"{}\", k + 100); r }\n"
                                        "// main\nprintln!(\"{}\", f(n as u8));",
    "the right side of PartialEq<i16>, which PartialOrd<i16> brings": "fn f<T: PartialOrd<i16>>(x: T) -> bool {\n"
                                                                      "let k = 30_000; let r = x == k || x > 2; "
                                                                      "println!(\"{}\", k + k); r }\n"
                                                                      "// main\nprintln!(\"{}\", f(n as i16));",
    "two bounds that offer == for one type": "fn f<T: PartialOrd<i16> + PartialEq<i16>>(x: T) -> bool {\n"
                                             "let k = 30_000; let r = x == k; println!(\"{}\", k + k); r }\n"
                                             "// main\nprintln!(\"{}\", f(n as i16));",
    "the right side of PartialOrd<i64>": "fn f<T: PartialOrd<i64>>(x: T) -> bool {\n"
                                         "let k = 3_000_000_000; let r = x < k; println!(\"{}\", k * 4); r }\n"
                                         "// main\nprintln!(\"{}\", f(n as i64));",
    "the right side of AddAssign<i32>": "fn f<T: AddAssign<i32> + Copy>(mut x: T) -> T {\n"
                                        "let k = 1_500_000_000; x += k; println!(\"{}\", k + k); x }\n"
                                        "// main\nprintln!(\"{:?}\", f(V(n as i32)));",
    "in a generic impl": "struct W<T> { v: T }\nimpl<T: Add<i32, Output = T> + Copy> W<T> {\n"
                         "fn up(&self) -> T { let k = 1_500_000_000; let y = self.v + k; println!(\"{}\", k + k); y } }\n"
                         "// main\nprintln!(\"{:?}\", W { v: V(n as i32) }.up());",
    "a bound written with its path, in a where": "fn f<T>(x: T, y: T) -> T where T: std::ops::Add<Output = T> + Copy "
                                                 "{ x + y }\n// main\nprintln!(\"{}\", f(n as i32, 2_000_000_000));",
    "a bound by name with its path": "fn f<T: std::ops::AddAssign + Copy>(mut x: T, y: T) -> T { x += y; x }\n"
                                     "// main\nprintln!(\"{}\", f(n as i32, 2_000_000_000));",
    "values of the parameter among themselves": "fn f<T: Add<Output = T> + PartialOrd + Copy>(x: T, y: T) -> (T, bool) "
                                                "{ (x + y, x < y) }\n// main\nprintln!(\"{:?}\", f(n as u8, 200));",
    "Ord compares a value with its own type": "fn f<T: Ord + Copy>(x: T, y: T) -> bool { x == y || x <= y }\n"
                                              "// main\nprintln!(\"{}\", f(n, 1));",
    "into a named type": "fn f<T: Into<i64>>(x: T) -> i64 { x.into() * 2 }\n// main\nprintln!(\"{}\", f(2_000_000_000));",
    "an Add<f32> with an f32 result": "fn f<T: Add<f32, Output = f32> + Copy>(x: T) -> f32 { x + 0.1 }\n"
                                      "// main\nprintln!(\"{}\", f(0.2f32 * n as f32));",
}


@pytest.mark.parametrize("name", AGREED)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = in_main(AGREED[name], PRELUDE)
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs
    # and every literal of it has its type (`probe untyped` names any that has none)
    (tmp_path / "followed.rs").write_text(source)
    found = subprocess.run([BUILD / "host/probe", "untyped", tmp_path / "followed.rs"], capture_output=True, text=True)
    assert found.stdout == ""


# What no bound offers: rustc refuses each as mismatched types or a missing impl, and forj names the operator and
# both types.
REFUSED = {
    "a literal beside a parameter that adds only its own type": (
        "fn f<T: Add<Output = T> + Copy>(x: T) -> T { x + 1 }", "'+' işleci T ile {integer} arasında yok"),
    "a u8 beside a parameter that adds i32s": (
        "fn f<T: Add<i32, Output = T> + Copy>(x: T) -> T { x + 1u8 }", "'+' işleci T ile u8 arasında yok"),
    "two values of a parameter that adds i32s": (
        "fn f<T: Add<i32, Output = T> + Copy>(x: T) -> T { x + x }", "'+' işleci T ile T arasında yok"),
    "a parameter that nothing lets add": ("fn f<T: Copy>(x: T) -> T { x + x }", "'+' işleci T ile T arasında yok"),
    "a literal on the left": ("fn f<T: Add<Output = T> + Copy>(x: T) -> T { 1 + x }",
                              "'+' işleci {integer} ile T arasında yok"),
    "a literal ordered against a parameter": ("fn f<T: PartialOrd>(x: T) -> bool { x < 1 }",
                                              "'<' işleci T ile {integer} arasında yok"),
    "a literal compared with a parameter": ("fn f<T: PartialEq>(x: T) -> bool { x == 1 }",
                                            "'==' işleci T ile {integer} arasında yok"),
    "two values of a parameter ordered against i64s": ("fn f<T: PartialOrd<i64>>(x: T) -> bool { x < x }",
                                                      "'<' işleci T ile T arasında yok"),
    "a literal added to a parameter in place": ("fn f<T: AddAssign + Copy>(mut x: T) -> T { x += 1; x }",
                                                "'+=' işleci T ile {integer} arasında yok"),
    "an order that only equality offers": ("fn f<T: PartialEq + Copy>(x: T, y: T) -> bool { x < y }",
                                           "'<' işleci T ile T arasında yok"),
}


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses(name, tmp_path):
    body, complaint = REFUSED[name]
    built = refused_by_both(PRELUDE + body + "\nfn main() {}\n", tmp_path, ["E0308", "E0369", "E0277"])
    assert built.returncode != 0 and complaint in built.stderr


# A `where` that bounds one of the library's number types in the type parameters (`where f32: Add<T>`) is met at
# each call by what the call makes them, as rustc checks it: the library adds, subtracts and compares a number only
# with its own type (and a `&` of it), shifts an integer by any integer, and converts by its `From`. An untyped
# number at the call is of the bound's type, the only one that it can meet.
NUMBER_BOUNDS = """use std::ops::{Add, AddAssign, BitAnd, Mul, Shl, Sub};
#[derive(Debug, Clone, Copy)]
struct V(i32);
impl Add<i32> for V { type Output = V; fn add(self, k: i32) -> V { V(self.0 + k) } }
struct W;
fn plus<T>(x: T) -> f32 where f32: Add<T, Output = f32> { 1.5 + x }
fn less<T>(x: T) -> i64 where i64: Sub<T, Output = i64> { 10 - x }
fn mask<T>(x: T) -> u8 where u8: BitAnd<T, Output = u8> { 0xf0 & x }
fn shift<T>(x: T) -> u8 where u8: Shl<T, Output = u8> { 1 << x }
fn wide<T: Copy>(x: T) -> i64 where i64: From<T> { i64::from(x) + i64::from(x) }
fn same<T>(x: T) -> bool where u8: PartialEq<T> { 1u8 == x }
fn sum<T: Copy>(x: T) -> i32 where i32: AddAssign<T> { let mut s = 0i32; s += x; s += x; s }
fn bumped<T>(x: T) -> u8 where u8: Add<T, Output = u8> { let k = 100; k + x }
fn own<T>(x: T) -> V where V: Add<T, Output = V> { V(1) + x }
fn text<T>(x: T) -> String where String: From<T> { String::from(x) }
impl W { fn plus<T>(&self, x: T) -> f32 where f32: Add<T, Output = f32> { 1.5 + x } }
"""
NUMBER_BOUNDS_MET = {
    "an f32": "plus(n as f32)",
    "a & of an f32": "plus(&0.25f32)",
    "an untyped float": "plus(0.25)",
    "an untyped integer, which becomes a u8": "(same(1), same(n as u8))",
    "the same type, overflowing as it": "(less(n as i64 * 3), sum(n as i32 * 1_500_000_000))",
    "a u8 that overflows in the body": "bumped(n as u8 * 200)",
    "an untyped integer that overflows in the body": "bumped(200)",
    "an operator of bits": "mask(n as u8 | 0x30)",
    "a shift by another integer type": "(shift(n as u32 + 2), shift(n as i64 + 2))",
    "a From that the library makes": "wide(n as u32)",
    "a method": "W.plus(n as f32)",
    "in a closure": "[1.0f32, 2.0].iter().map(|v| plus(*v)).collect::<Vec<_>>()",
    "the program's own type": "own(3)",
    "a String's From": "text(\"ab\")",
}


@pytest.mark.parametrize("name", NUMBER_BOUNDS_MET)
def test_a_where_on_a_number_type_that_the_call_meets(name, tmp_path):
    body = NUMBER_BOUNDS + "// main\nprintln!(\"{:?}\", " + NUMBER_BOUNDS_MET[name] + ");"
    ours, theirs = judged_by_rustc(in_main(body, "#![allow(arithmetic_overflow)]\n"), tmp_path)
    assert ours == theirs


NUMBER_BOUNDS_UNMET = {
    "a u8 added to an f32": ("plus(n as u8)", "f32: Add<u8>"),
    "an f64 added to an f32": ("plus(2.0f64)", "f32: Add<f64>"),
    "an untyped integer added to an f32": ("plus(2)", "f32: Add<{integer}>"),
    "an untyped float taken from an i64": ("less(2.5)", "i64: Sub<{float}>"),
    "an i32 taken from an i64": ("less(n as i32)", "i64: Sub<i32>"),
    "a u16 masked with a u8": ("mask(n as u16)", "u8: BitAnd<u16>"),
    "a From that the library lacks": ("wide(n as usize)", "i64: From<usize>"),
    "an i32 compared with a u8": ("same(n as i32)", "u8: PartialEq<i32>"),
    "an i16 added to an i32 in place": ("sum(n as i16)", "i32: AddAssign<i16>"),
    "a method given a u8": ("W.plus(n as u8)", "f32: Add<u8>"),
    "in a closure": ("[1u8, 2].iter().map(|v| plus(*v)).collect::<Vec<_>>()", "f32: Add<u8>"),
}


@pytest.mark.parametrize("name", NUMBER_BOUNDS_UNMET)
def test_a_where_on_a_number_type_that_the_call_does_not_meet(name, tmp_path):
    call, bound = NUMBER_BOUNDS_UNMET[name]
    # rustc names a comparison's as mismatched types, having made the parameter the one type that it may be
    built = refused_by_both(in_main(NUMBER_BOUNDS + "// main\nprintln!(\"{:?}\", " + call + ");"), tmp_path,
                            ["E0277", "E0308"])
    assert built.returncode != 0 and f"'{bound}' sınırını karşılamıyor" in built.stderr


# What is given to a method that the machine does not answer (`xor` of an Option, `repeat` of a list) is not
# followed; the call panics by name where it runs, but one that does not run leaves its integers untyped. Where
# such integers meet only each other, an i32 that Rust makes of them overflows, and one of a wider type does not:
# the machine, which cannot tell them apart, stops where they leave the i32 range. Rust's i32 panics there too.
UNANSWERED = "if n > 5 {{ println!(\"{{:?}}\", {}); }}\n"
LIKE_AN_I32 = {
    "a sum": "let k = 1_500_000_000;\n" + UNANSWERED.format("Some(k).xor(None)") + "println!(\"{}\", n);\n"
             "println!(\"{}\", k + k);",
    "a product and a difference": "let k = 50_000;\n" + UNANSWERED.format("Some(k).xor(None)") +
                                  "println!(\"{} {}\", k * 40_000, 0 - k);\nprintln!(\"{}\", -k * k);",
    "a shift": "let k = 1;\n" + UNANSWERED.format("Some(k).xor(None)") + "println!(\"{}\", k << 30);\n"
               "println!(\"{}\", k << 40);",
    "a fold": "let k = 1_500_000_000;\nlet v = vec![k, k];\n" + UNANSWERED.format("v.repeat(2)") +
              "println!(\"{}\", v.iter().fold(0, |a, b| a + b));",
    "in place": "let mut k = 1_500_000_000;\n" + UNANSWERED.format("Some(k).xor(None)") + "k += k;\n"
                "println!(\"{}\", k);",
    "a literal wider than an i32, which Rust's type must hold": "let w = 3_000_000_000;\n" +
                                                                 UNANSWERED.format("Some(w).xor(Some(5i64))") +
                                                                 "println!(\"{}\", w + w);",
}


@pytest.mark.parametrize("name", LIKE_AN_I32)
def test_untyped_integers_leave_the_i32_range_as_rustc_i32s_do(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(LIKE_AN_I32[name], "#![allow(arithmetic_overflow)]\n"), tmp_path)
    assert ours == theirs


# Where Rust's are of a wider type, the machine stops with a panic that says why, never with another answer.
LIKE_AN_I64 = {
    "a sum": "let k = 1_500_000_000;\n" + UNANSWERED.format("Some(k).xor(Some(5i64))") + "println!(\"{}\", k + k);",
    "a shift": "let k = 1;\n" + UNANSWERED.format("Some(k).xor(Some(5u64))") + "println!(\"{}\", k << 40);",
}


@pytest.mark.parametrize("name", LIKE_AN_I64)
def test_untyped_integers_that_rust_makes_wider_stop_with_a_panic(name, tmp_path):
    (status, stdout), (_, theirs) = judged_by_rustc(in_main(LIKE_AN_I64[name]), tmp_path)
    assert status == 101 and stdout == "" and theirs != ""
    found = subprocess.run([BUILD / "check/kovra-run", tmp_path / "script.kovra"], capture_output=True, text=True)
    assert "i32 sınırını aşıyor" in found.stderr


# Rust's fold over a `zip` of `skip` of a list's `into_iter` counts on the list's length where its elements are `Copy`
# (a `&str`) and pulls once more where they are not (a `String`). Where inference cannot tell which the texts are
# (`String`s that met `&str`s through `as_ref`) and neither a declaration nor what makes the list tells, the fold
# stops with a panic that names `zip`; where anything tells, it pulls as Rust's does.
ZIP_PRELUDE = """use std::cell::Cell;
fn made(i: i32) -> String { format!("s{}", i) }
// main
let p = Cell::new(0);
let u: Vec<i64> = Vec::new();
"""
PULLED = ".map(|x| { p.set(p.get() + 1); x }).zip(u.iter())"
ZIP_TOLD = {
    "made of Strings": "let v = vec![made(1).to_string(), made(2).to_string()];\nlet t: &str = v[0].as_ref();\n"
                       "let got = v.clone().into_iter().skip(1)" + PULLED + ".fold(0, |a, _| a + 1);",
    "declared": "let v: Vec<String> = vec![made(1), made(2)];\nlet t: &str = v[0].as_ref();\n"
                "let got = v.clone().into_iter().skip(1)" + PULLED + ".fold(0, |a, _| a + 1);",
    "of &strs": "let v = vec![\"a\", \"b\", \"c\"];\nlet t: &str = v[0].as_ref();\n"
                "let got = v.clone().into_iter().skip(1)" + PULLED + ".fold(0, |a, _| a + 1);",
    "without skip": "let v = vec![made(1), made(2)];\nlet t: &str = v[0].as_ref();\n"
                    "let got = v.clone().into_iter()" + PULLED + ".fold(0, |a, _| a + 1);",
    "collected": "let v = vec![made(1), made(2)];\nlet t: &str = v[0].as_ref();\n"
                 "let got = v.clone().into_iter().skip(1)" + PULLED + ".collect::<Vec<_>>().len();",
}


@pytest.mark.parametrize("name", ZIP_TOLD)
def test_what_zip_pulls_of_texts_that_something_tells(name, tmp_path):
    body = ZIP_PRELUDE + ZIP_TOLD[name] + "\nprintln!(\"{} {} {}\", t, got, p.get());"
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


def test_what_zip_pulls_of_texts_that_nothing_tells(tmp_path):
    body = ZIP_PRELUDE + ("let v = vec![made(1), made(2), made(3)];\nlet t: &str = v[0].as_ref();\nprintln!(\"{}\", t);\n"
                          "let got = v.clone().into_iter().skip(1)" + PULLED + ".fold(0, |a, _| a + 1);\n"
                          "println!(\"{} {}\", got, p.get());")
    (status, stdout), (their_status, theirs) = judged_by_rustc(in_main(body), tmp_path)
    assert (status, stdout, their_status, theirs) == (101, "s1\n", 0, "s1\n0 1\n")
    found = subprocess.run([BUILD / "check/kovra-run", tmp_path / "script.kovra"], capture_output=True, text=True)
    assert "'zip'" in found.stderr


# The same fold over a list of `Box`es, which are not `Copy` and which the machine holds as what they hold: wherever
# the list comes from, it pulls as Rust's does, and where nothing tells whether its elements are `Box`es or `&`s to
# them (a list that `extend` fills), it stops with the panic that names `zip`.
BOXES_TOLD = {
    "of a vec!": "let v = vec![Box::new(1), Box::new(2), Box::new(3)];",
    "of repeat": "let v = std::iter::repeat(Box::new(1)).take(3).collect::<Vec<_>>();",
    "of repeat, by a turbofish": "let v = std::iter::repeat(Box::new(1)).take(3).collect::<Vec<Box<i32>>>();",
    "of once and chain": "let v: Vec<_> = std::iter::once(Box::new(1)).chain(std::iter::once(Box::new(2))).collect();",
    "of successors": "let v = std::iter::successors(Some(Box::new(1)), |b| if **b < 3 { Some(Box::new(**b + 1)) } "
                     "else { None }).collect::<Vec<_>>();",
    "of from_fn": "let mut k = 0;\nlet v = std::iter::from_fn(|| { k += 1; Some(Box::new(k)) }).take(3)"
                  ".collect::<Vec<_>>();",
    "of Strings that repeat makes": "let v = std::iter::repeat(\"a\".to_string()).take(3).collect::<Vec<_>>();",
    "of &Boxes": "let w = vec![Box::new(1), Box::new(2), Box::new(3)];\nlet v = w.iter().collect::<Vec<_>>();",
}
BOXES_FOLD = ("\nlet got = v.into_iter().skip(1)" + PULLED + ".fold(0, |a, _| a + 1);\n"
              "println!(\"{} {}\", got, p.get());")


@pytest.mark.parametrize("name", BOXES_TOLD)
def test_what_zip_pulls_of_boxes(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(ZIP_PRELUDE + BOXES_TOLD[name] + BOXES_FOLD), tmp_path)
    assert ours == theirs


def test_what_zip_pulls_of_boxes_that_nothing_tells(tmp_path):
    body = ZIP_PRELUDE + "let mut v = vec![];\nv.extend(vec![Box::new(1), Box::new(2)]);\nprintln!(\"{}\", v[0]);" + BOXES_FOLD
    (status, stdout), (their_status, theirs) = judged_by_rustc(in_main(body), tmp_path)
    assert (status, stdout, their_status, theirs) == (101, "1\n", 0, "1\n0 1\n")
    found = subprocess.run([BUILD / "check/kovra-run", tmp_path / "script.kovra"], capture_output=True, text=True)
    assert "'zip'" in found.stderr and "Box" in found.stderr


# What `?` hands on into a `Box<dyn Error>`: a text or an error value, shown as Rust shows it; a number, which is no
# `Error`, is refused as rustc refuses it.
BOXED = """use std::error::Error;
use std::fmt;
#[derive(Debug)]
struct Late(u8);
impl fmt::Display for Late { fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, "geç {}", self.0) } }
impl Error for Late {}
"""
BOXED_AGREED = {
    "a &str": "if n > 0 { Err(\"yok\")?; }",
    "a String": "if n > 0 { Err(format!(\"yok {}\", n))?; }",
    "an error of the program's": "if n > 0 { Err(Late(200))?; }",
    "a parse error": "let v: i32 = \"x1\".parse()?; println!(\"{}\", v);",
}


@pytest.mark.parametrize("name", BOXED_AGREED)
def test_what_question_mark_hands_on_into_a_box(name, tmp_path):
    body = (BOXED + "fn f(n: usize) -> Result<u8, Box<dyn Error>> {\n" + BOXED_AGREED[name] + "\nOk(1)\n}\n"
            "// main\nmatch f(n) { Ok(v) => println!(\"{}\", v), Err(e) => println!(\"{} / {:?}\", e, e) }")
    ours, theirs = judged_by_rustc(in_main(body), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("error, kind", [("2_000_000_000", "{integer}"), ("n as u8", "u8"), ("1.5", "{float}")])
def test_a_number_handed_on_into_a_box_is_refused(error, kind, tmp_path):
    body = (BOXED + f"fn f(n: usize) -> Result<u8, Box<dyn Error>> {{\nif n > 0 {{ Err({error})?; }}\nOk(1)\n}}\n"
            "fn main() {}\n")
    built = refused_by_both(body, tmp_path, ["E0277"])
    assert built.returncode != 0 and f"'?' hatayı {kind} türünden Box<dyn Error> türüne çeviremez" in built.stderr


# A number's own method on a receiver whose type nothing has fixed where the call stands is looked up in `{integer}`
# or `{float}`, which rustc cannot do (E0689, or E0599 through a reference): by each door that hands over such a
# number, an element, a tuple's field, what an operator makes, the `&mut` that a map's `retain` hands its closure, a
# `for` over a map. Beside each, the same call once a declaration, a suffix or an earlier use fixed the
# type, which rustc builds.
NUMBERS = "use std::collections::HashMap;\n"
OWN_METHOD_UNFIXED = [
    "let mut m = HashMap::new();\nm.insert(1, 2.0);\nm.retain(|_, x| x.abs() as usize > 0);\nprintln!(\"{}\", m.len());",
    "let mut m = HashMap::new();\nm.insert(1, -3);\nm.retain(|_, x| x.abs() > 0);\nprintln!(\"{}\", m.len());",
    "let mut m = HashMap::new();\nm.insert(1, 2.0);\nfor (_, x) in &m {\n    println!(\"{}\", x.abs());\n}",
    "let v = vec![1.5];\nprintln!(\"{}\", v[0].abs());",
    "let v = vec![vec![1.5]];\nlet w = &v;\nlet y: f64 = w[0][0].abs();\nprintln!(\"{}\", y);",
    "let mut m = HashMap::new();\nm.insert(1, 2.5);\nprintln!(\"{}\", m[&1].abs());",
    "let t = (1.5, 2);\nprintln!(\"{}\", t.0.abs());",
    "let v = vec![1.5];\nprintln!(\"{}\", (v[0] * 2.0).floor());",
    "let x = 1.5;\nlet r = &x;\nprintln!(\"{} {}\", (-x).abs(), (*r).abs());",
]
OWN_METHOD_FIXED = {
    "a map of a declared value type": "let mut m: HashMap<i32, f64> = HashMap::new();\nm.insert(1, 2.0);\n"
                                      "m.retain(|_, x| x.abs() as usize > 0);\nprintln!(\"{}\", m.len());",
    "a map whose first value has a suffix": "let mut m = HashMap::new();\nm.insert(1, 2.0f64);\nm.insert(2, 0.0);\n"
                                            "m.retain(|_, x| x.abs() > 1.0);\nfor (_, x) in &m {\n"
                                            "    println!(\"{}\", x.abs());\n}",
    "an element after a typed sum": "let v = vec![1.5, -2.0];\nlet s: f64 = v.iter().sum();\n"
                                    "println!(\"{} {}\", s, v[1].abs());",
    "a name fixed before the call": "let x = 2.0;\nlet y: f64 = x;\nlet t = (1.5f32, 2);\n"
                                    "println!(\"{} {} {}\", x.abs() + y, t.0.abs(), (y * 2.0).floor());",
    "suffixes and declarations": "let x: f64 = -2.0;\nprintln!(\"{} {} {}\", x.abs(), 2.0_f64.sqrt(), (-4i32).abs());",
    "what Ord gives an integer": "println!(\"{} {} {}\", 3.min(4), 5.max(1), 3.clamp(1, 2));",
    "a literal's to_string": "println!(\"{} {}\", 2.0.to_string(), 7.to_string());",
}


# A literal itself is the language's own number, which the machine answers, where rustc refuses the call as it
# refuses one on a name (E0689): the program stops nowhere with another answer than the machine's own.
OWN_METHOD_ON_A_LITERAL = {
    "println!(\"{}\", 2.0.sqrt());": "1.4142135623730951\n",
    "println!(\"{}\", 9.sqrt());": "3\n",
    "println!(\"{}\", 2.5.clamp(1.0, 2.0));": "2\n",
    "fn f(x: f64) -> f64 { x }\n// main\nprintln!(\"{}\", f(2.0.abs()));": "2\n",
    "println!(\"{}\", -4.abs());": "-4\n",
    "println!(\"{} {}\", 3.count_ones(), (-5).rem_euclid(3));": "2 1\n",
}


@pytest.mark.parametrize("body", OWN_METHOD_ON_A_LITERAL)
def test_a_numbers_own_method_on_a_literal_runs_as_the_machine_answers(body, tmp_path):
    built = refused_by_both(in_main(body, NUMBERS), tmp_path, ["E0689"])
    assert built.returncode == 0, built.stderr
    ran = subprocess.run([RUNNER, tmp_path / "refused.kovra"], capture_output=True, text=True)
    assert (ran.returncode, ran.stdout) == (0, OWN_METHOD_ON_A_LITERAL[body])


@pytest.mark.parametrize("body", OWN_METHOD_UNFIXED)
def test_a_numbers_own_method_on_a_type_not_yet_fixed_is_refused(body, tmp_path):
    built = refused_by_both(in_main(body, NUMBERS), tmp_path, ["E0689", "E0599"])
    assert built.returncode == 1 and "türü belli olmayan bir sayıda" in built.stderr, built.stderr


@pytest.mark.parametrize("name", OWN_METHOD_FIXED)
def test_a_numbers_own_method_on_a_fixed_type_runs(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(OWN_METHOD_FIXED[name], NUMBERS), tmp_path)
    assert ours == theirs


# A closure's parameter that has no type when an operator of the closure's body meets it gives a result that rustc
# types only once the calls fix the parameter: untyped integers alone make it an i32 (floats an f64), so a result
# that must be another number is refused (E0271 on the operator's output, E0308 where the value lands), by both types.
OPEN_OPERATOR_REFUSED = {
    "* to a declared type": ("let f = |x| x * 2;\nlet a: u8 = f(100);\nprintln!(\"{}\", a);", "u8"),
    "+ to an assignment": ("let f = |x| x + 1;\nlet mut a: u16 = 0;\na = f(7);\nprintln!(\"{}\", a);", "u16"),
    "- with the parameter on the right": ("let f = |x| 10 - x;\nlet a: i64 = f(3);\nprintln!(\"{}\", a);", "i64"),
    "/ to a typed parameter": ("fn g(v: u8) -> u8 { v }\n// main\nlet f = |x| x / 2;\nprintln!(\"{}\", g(f(9)));",
                               "u8"),
    "% to a field": ("struct P { v: u32 }\n// main\nlet f = |x| x % 4;\nlet p = P { v: f(9) };\n"
                     "println!(\"{}\", p.v);", "u32"),
    "x * x of an untyped binding": ("let f = |x| x * x;\nlet y = 5;\nlet a: u8 = f(y);\nprintln!(\"{}\", a);", "u8"),
    "* of an untyped float to an f32": ("let f = |x| x * 2.0;\nlet a: f32 = f(1.5);\nprintln!(\"{}\", a);", "f32"),
    "to a later let": ("let f = |x| x + 1;\nlet a = f(250);\nlet b: u8 = a;\nprintln!(\"{}\", b);", "u8"),
    "two parameters": ("let add = |a, b| a + b;\nlet s: u8 = add(1, 2);\nprintln!(\"{}\", s);", "u8"),
    "beside a typed element": ("let f = |x| x * 2;\nlet a = [f(1), 5u8];\nprintln!(\"{:?}\", a);", "u8"),
    "a push": ("let f = |x| x - 1;\nlet mut v: Vec<u16> = Vec::new();\nv.push(f(3));\nprintln!(\"{:?}\", v);",
               "u16"),
    "a collect over an untyped range": ("let f = |x| x * 2;\nlet v: Vec<u8> = (0..3).map(|i| f(i)).collect();\n"
                                        "println!(\"{:?}\", v);", "u8"),
    "to a function's result": ("fn h() -> u64 { let f = |x| x & 6; f(3) }\n// main\nprintln!(\"{}\", h());", "u64"),
}

OPEN_OPERATOR_BUILT = {
    "a declared parameter": "let f = |x: u8| x * 2;\nlet a: u8 = f(100);\nprintln!(\"{}\", a);",
    "a first call with a typed value": "let f = |x| x * 2;\nprintln!(\"{}\", f(3u8));\nlet a: u8 = f(100);\n"
                                       "println!(\"{}\", a);",
    "an argument that a later use types": "let f = |x| x * 2;\nlet y = 100;\nlet a = f(y);\nlet b: u8 = y;\n"
                                          "let c: u8 = a;\nprintln!(\"{} {}\", b, c);",
    "an untyped result, an i32 that overflows": "let f = |x| x * 2;\nprintln!(\"{}\", f(2_000_000_000));",
    "an i32 result": "let f = |x| x - 7;\nlet a: i32 = f(3);\nprintln!(\"{}\", a);",
    "a typed argument beside an untyped one": "let add = |a, b| a + b;\nlet s: u8 = add(1u8, 2);\n"
                                              "println!(\"{}\", s);",
    "elements of a typed list": "let sq = |x| x * x;\nlet v: Vec<u64> = vec![3, 4];\n"
                                "let t: u64 = v.iter().map(|&x| sq(x)).sum();\nprintln!(\"{}\", t);",
    "a closure handed to map": "let f = |x| x * 2;\nlet w: Vec<u8> = vec![100u8, 127].into_iter().map(f).collect();\n"
                               "println!(\"{:?}\", w);",
    "a result used in the closure": "let f = |x| { let y = x * 3; y + 1 };\nlet a: i32 = f(n as i32);\n"
                                    "println!(\"{}\", a);",
    "a comparison": "let k = |x| x < 3;\nlet y = 300;\nlet d: bool = k(y);\nlet z: u16 = y;\n"
                    "println!(\"{} {}\", d, z);",
}


@pytest.mark.parametrize("name", OPEN_OPERATOR_REFUSED)
def test_an_operator_on_an_untyped_closure_parameter_gives_an_i32(name, tmp_path):
    body, wanted = OPEN_OPERATOR_REFUSED[name]
    built = refused_by_both(in_main(body), tmp_path, ["E0271", "E0308"])
    assert built.returncode == 1 and "uyumsuz türler" in built.stderr, built.stderr
    made = "f64" if wanted == "f32" else "i32"
    assert f"hem {wanted} hem {made}" in built.stderr or f"hem {made} hem {wanted}" in built.stderr, built.stderr


@pytest.mark.parametrize("name", OPEN_OPERATOR_BUILT)
def test_an_operator_on_a_closure_parameter_that_something_types(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(OPEN_OPERATOR_BUILT[name]), tmp_path)
    assert ours == theirs
