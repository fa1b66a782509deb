"""How an integer gets its type in a script, judged by rustc: each program must print what rustc's build of it prints
and end with the same status, whichever door the integer comes in by."""

import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUNNER, RUSTC, judged_by_rustc, mismatched

# Declarations that the programs below share. `n` is the number of arguments, 1, so that rustc cannot work a result
# out while it compiles.
PRELUDE = """
#[derive(Debug, Clone, Copy)]
struct Pixel { level: u8, mask: u32, count: usize }
#[derive(Debug)]
struct Pair(u8, i32);
#[derive(Debug)]
enum Shape { Dot(u16), Box { side: u8 } }
#[derive(Debug)]
struct Bag { words: std::collections::HashSet<String>, total: u32, name: String }
fn take_u8(x: u8) -> u8 { x }
fn take_set(s: std::collections::HashSet<char>) -> usize { s.len() }
fn take_u64(x: u64) -> u64 { x }
fn wide() -> i64 { let mut s = 0; for i in 0..10 { s += i * 1_000_000_000; } s }
fn bump(r: &mut u8) { *r += 1; }
fn total(v: &[i64]) -> i64 { v.iter().sum() }
fn total_owned(v: Vec<i64>) -> i64 { v.iter().sum() }
impl Pixel {
    fn brighter(&mut self, by: u8) { self.level += by; }
}
struct Wide { level: i64 }
fn levels() -> Vec<u8> { vec![1, 2] }
struct Letters;
impl Letters {
    fn count(&self, s: std::collections::HashSet<char>) -> usize { s.len() }
}
const BIG: i128 = 100000000000000000000000;
static HUGE: u128 = 200000000000000000000000;
const LOW: i128 = -170141183460469231731687303715884105728;
struct Halves { v: i128, w: u128 }
fn wide_less(x: i128) -> i128 { x - 1 }
fn seventh(x: u128) -> u128 { x / 7 }
fn made_wide() -> i128 { -100000000000000000000000 }
fn widen<T: Into<u64>>(a: T) -> u64 { let w = a.into(); w * 3 }
"""

# A struct's and a variant's declared field types type what is stored there: in a literal, an assignment and a
# compound assignment.
CASES = {
    "a u8 field plus 250": "let p = Pixel { level: if n > 0 { 10 } else { 0 }, mask: 0, count: 0 };\nprintln!(\"{}\", p.level + 250);",
    "a u8 field that holds the sum": "let p = Pixel { level: 10 * n as u8, mask: 0, count: 0 };\nlet q = p.level + 250;\n"
                                     "println!(\"{}\", q);",
    "!x of a u32 field": "let p = Pixel { level: 0, mask: 5, count: 0 };\nprintln!(\"{}\", !p.mask);",
    "wrapping_add on a field": "let p = Pixel { level: 250, mask: 0, count: 0 };\nprintln!(\"{}\", p.level.wrapping_add(10));",
    "a usize field below zero": "let p = Pixel { level: 0, mask: 0, count: n - 1 };\nprintln!(\"{}\", p.count - 1);",
    "a struct updated from another": "let p = Pixel { level: 1, mask: 0, count: 0 };\n"
                                      "let q = Pixel { level: if n > 0 { 250 } else { 0 }, ..p };\nprintln!(\"{}\", q.level + 10);",
    "a field assigned": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\np.level = 200;\nprintln!(\"{}\", p.level + 100);",
    "a field assigned past its range": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\np.mask = 7;\n"
                                       "println!(\"{}\", p.mask.wrapping_sub(8));",
    "a compound assignment to a field": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\np.level += 200;\n"
                                        "p.level += 100;\nprintln!(\"{}\", p.level);",
    "a field changed by a method": "let mut p = Pixel { level: 100, mask: 0, count: 0 };\np.brighter(100);\n"
                                   "p.brighter(100);\nprintln!(\"{}\", p.level);",
    "a tuple beside a tuple struct": "let mut t = (0, 0);\nt.0 = 300 + n;\nt.1 += 70000;\nprintln!(\"{:?}\", t);",
    "a tuple struct": "let p = Pair(200, 7);\nprintln!(\"{} {:?}\", p.1 - 8, p);\nprintln!(\"{}\", p.0 + 100);",
    "a tuple variant": "let s = Shape::Dot(65530);\nif let Shape::Dot(d) = s { println!(\"{}\", d + 10); }",
    "a struct variant": "let s = Shape::Box { side: 255 };\nmatch s { Shape::Box { side } => println!(\"{}\", side + n as u8), _ => {} }",
    "a vec of a let type": "let v: Vec<u8> = vec![200, 100];\nprintln!(\"{}\", v[0] + v[1]);",
    "a repeated vec of a let type": "let v: Vec<u8> = vec![200; 2];\nprintln!(\"{}\", v[0] + v[1]);",
    "an array of a let type": "let a: [u32; 2] = [1, 2];\nprintln!(\"{}\", a[n - 1] - a[n]);",
    "a tuple of a let type": "let t: (u8, i64) = (if n > 0 { 250 } else { 0 }, 250);\nprintln!(\"{}\", t.1 + 10);\nprintln!(\"{}\", t.0 + 10);",
    "a vec typed by one element": "let v = vec![1u8, 2, 3];\nprintln!(\"{}\", v[2] * 100);",
    "a vec typed by a cast element": "let v = vec![200, n as u8];\nprintln!(\"{}\", v[0] + 100);",
    "an array typed by its last element": "let a = [3, 4, 5usize];\nprintln!(\"{}\", a[n - 1] - a[n]);",
    "a vec parameter": "fn f(v: Vec<u8>) -> u8 { v[0] + v[1] }\nprintln!(\"{}\", f(vec![200, 100]));",
    "a closure's typed parameter": "let add = |a: u8, b: u8| a + b;\nprintln!(\"{}\", add(200, 100));",
    "a closure's result type": "let f = |x: i64| -> u8 { 200 + x as u8 };\nprintln!(\"{}\", f(n as i64) + 100);",
    "a closure's unsigned parameter below zero": "let dec = |x: u32| x - 1;\nprintln!(\"{}\", dec(0));",
}

# A variable keeps the type it has: an untyped value stored into it takes that type, with the range panic that a
# `let` of that type gives.
CASES |= {
    "a u8 assigned an untyped value": "let mut x = 0u8;\nif n > 0 { x = 200; }\nprintln!(\"{}\", x + 100);",
    "a u8 from a cast assigned": "let mut x = n as u8;\nif n > 0 { x = 255; }\nprintln!(\"{}\", x + 1);",
    "a u32 from a function assigned": "fn f() -> u32 { 3 }\nlet mut x = f();\nif n > 0 { x = 0; }\nprintln!(\"{}\", x - 1);",
    "a usize from a typed local assigned": "let a: usize = 5;\nlet mut b = a;\nif n > 0 { b = 0; }\nprintln!(\"{}\", b - 1);",
    "an assigned literal past the range": "let mut x = 1u8;\nx = 255 + n as u8;\nprintln!(\"{}\", x);",
    "an assigned value in a loop": "let mut x = 1u16;\nfor i in 0..3 { x = 30000 * (i + 1); }\nprintln!(\"{}\", x);",
    "a typed local in a closure": "let mut x = 0u8;\nlet mut set = |v| x = v;\nset(200);\nprintln!(\"{}\", x + 100);",
    "a maximum assigned": "let v: Vec<u8> = vec![3, 9];\nlet mut m = *v.iter().max().unwrap();\nm = 0;\nprintln!(\"{}\", m.wrapping_sub(1));",
    "an element assigned past its range": "let v = vec![3u8];\nlet mut m = v.iter().copied().next().unwrap();\n"
                                          "if n > 0 { m = 255; }\nm += 1;\nprintln!(\"{}\", m);",
    "a boxed local assigned": "let v = vec![7u16];\nlet mut m = v.iter().copied().sum::<u16>();\n"
                              "let mut reset = || m = 65535;\nreset();\nprintln!(\"{}\", m + n as u16);",
    "a typed local changed through a reference": "let mut x = 1u8;\nlet r = &mut x;\n*r = 200;\nprintln!(\"{}\", x + 100);",
    "an element of a declared list assigned": "let mut v: Vec<u8> = vec![0; 2];\nv[1] = 200;\nprintln!(\"{}\", v[1] + 100);",
    "a field whose name two structs declare apart": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\n"
                                                    "let mut w = Wide { level: 0 };\nw.level = 1000;\np.level = 255;\n"
                                                    "println!(\"{}\", w.level);\nprintln!(\"{}\", p.level + n as u8);",
    "an element of a list from a function assigned": "let mut v = levels();\nv[0] = 255;\nprintln!(\"{}\", v[0] + n as u8);",
    "a shadowed local": "let x = 200u8;\nlet x = x as i32;\nlet mut y = x;\ny = 300;\nprintln!(\"{} {}\", x + 100, y);",
}

# The declared types of parameters, fields and results tell `collect`, `parse`, `sum` and `product` what to make.
CASES |= {
    "a HashSet parameter filled by collect": "println!(\"{}\", take_set(\"hello\".chars().collect()));",
    "a u8 parameter given a sum": "let v = vec![200u8, 55];\nprintln!(\"{}\", take_u8(v.iter().sum()));",
    "a u8 parameter given a parse": "println!(\"{}\", take_u8(\"255\".parse().unwrap()) as u32 + n as u32);",
    "a u8 parameter given a parse past it": "println!(\"{:?}\", \"256\".parse::<u8>().is_ok());\n"
                                             "println!(\"{}\", take_u8(\"256\".parse().unwrap_or(7)));",
    "a u64 parameter given a product": "let v = vec![1u64 << 40, 1 << 20];\nprintln!(\"{}\", take_u64(v.iter().product()));",
    "a field given collect": "let b = Bag { words: \"a b a\".split(' ').map(String::from).collect(), total: 0, name: String::new() };\n"
                             "println!(\"{}\", b.words.len());",
    "a field given a sum": "let v = vec![4_000_000_000u32, 200_000_000];\n"
                           "let b = Bag { words: std::collections::HashSet::new(), total: v.iter().sum(), name: String::new() };\n"
                           "println!(\"{}\", b.total);",
    "a field given a String": "let b = Bag { words: std::collections::HashSet::new(), total: 0, name: \"ab\".chars().rev().collect() };\n"
                              "println!(\"{}\", b.name);",
    "a field assigned collect": "let mut b = Bag { words: std::collections::HashSet::new(), total: 0, name: String::new() };\n"
                                "b.words = \"x y x\".split(' ').map(|s| s.to_string()).collect();\nb.name = \"cd\".chars().collect();\n"
                                "println!(\"{} {}\", b.words.len(), b.name);",
    "a returned parse": "fn f(s: &str) -> u8 { let v = s.parse().unwrap(); v }\nprintln!(\"{}\", f(\"200\") + 100);",
    "a method's parameter given collect": "println!(\"{}\", Letters.count(\"hello\".chars().collect()));",
}

# The type of a `let` reaches the literals in its value.
CASES |= {
    "a u64 shift": "let big: u64 = 1 << 63;\nprintln!(\"{}\", big + n as u64);",
    "a u8 sum of literals and a variable": "let x: u8 = 200 + n as u8 * 100;\nprintln!(\"{}\", x);",
    "a u32 in the branches of an if": "let x: u32 = if n > 0 { 5 } else { 6 };\nprintln!(\"{}\", x.wrapping_sub(6));",
    "an i8 negated": "let x: i8 = -(100 + n as i8 * 28);\nprintln!(\"{}\", x - 1);",
    "a u8 in an Option": "let o: Option<u8> = Some(250);\nprintln!(\"{}\", o.unwrap() + 10);",
    "a u16 in a block": "let x: u16 = { let k = 2 + n; k as u16 * 30000 };\nprintln!(\"{}\", x);",
    "a returned shift": "fn f() -> u64 { 1 << 63 }\nprintln!(\"{}\", f() + n as u64);",
    "an argument's shift": "println!(\"{}\", take_u64(1 << 63) + n as u64);",
}

# Integers that Rust infers from a later use.
CASES |= {
    "a local compared with a u32": "let limit: u32 = 3;\nlet mut k = 0;\nwhile k < limit { k += 1; }\n"
                                   "println!(\"{}\", k.wrapping_sub(4));",
    "a local passed to a u8 parameter": "let x = 200;\nprintln!(\"{}\", take_u8(x) + n as u8 * 100);",
    "a local added to a usize": "let v = vec![1, 2];\nlet mut i = 0;\ni += v.len();\nprintln!(\"{}\", i - 3);",
    "a local given to a u8 field": "let level = if n > 0 { 250 } else { 0 };\nlet p = Pixel { level, mask: 0, count: 0 };\nprintln!(\"{}\", p.level + 10);",
    "a local returned as u16": "fn f() -> u16 { let x = 65535; x }\nprintln!(\"{}\", f() + n as u16);",
    "a local assigned to a u8 place": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\nlet x = 255;\np.level = x;\n"
                                      "println!(\"{}\", x + n as u8);",
    "list elements that meet only literals": "let v = vec![2_000_000_000, 2_000_000_000];\nprintln!(\"{}\", v[0] + v[n]);",
    "an array typed by a later use": "let a = [1, 2];\nlet x: u8 = 255;\nprintln!(\"{}\", a[n - 1] + x);",
    "elements typed by a loop over them": "let v = vec![1, 2];\nlet mut t = 0u64;\nfor x in &v { t += x; }\n"
                                          "let w = vec![2_000_000_000, 2_000_000_000];\nlet mut s = 0;\nfor x in w.iter() { s += x; }\n"
                                          "println!(\"{} {}\", t, s);",
    "a literal pushed into a declared list": "let mut v: Vec<u8> = Vec::new();\nv.push(200);\nv.insert(0, 100);\n"
                                             "println!(\"{}\", v[1] + v[0]);",
    "20! in untyped integers": "let mut f = 1;\nfor i in 1..=20 { f *= i; }\nprintln!(\"{}\", f);",
    "a sum in untyped integers": "let mut s = 0;\nfor i in 0..100_000 { s += i; }\nprintln!(\"{}\", s);",
    "an untyped product that fits an i32": "let mut f = 1;\nfor i in 1..=12 { f *= i; }\nprintln!(\"{}\", f);",
    "an i64 declared": "let mut f: i64 = 1;\nfor i in 1..=20 { f *= i; }\nprintln!(\"{}\", f);",
}

# Literals past 64 bits that only a later use or a minus types, and the bit methods at every width.
CASES |= {
    "literals past u64::MAX typed later": "fn third(x: u128) -> u128 { x / 3 }\nlet x = 100000000000000000000000;\n"
                                          "let y: u128 = x + n as u128;\nlet z = 340282366920938463463374607431768211455;\n"
                                          "let w: i128 = -99999999999999999999999;\nlet q = -9223372036854775809i128;\n"
                                          "let v = vec![18446744073709551616u128, 1];\n"
                                          "println!(\"{} {} {} {} {:?} {}\", y, third(z), w, q, v, 10000000000000000000u64);",
    "swap_bytes of every width": "println!(\"{} {} {} {}\", 0xF0u8.swap_bytes(), 0x1234u16.swap_bytes(), (-2i32).swap_bytes(), (n as i8).swap_bytes());\n"
                                 "println!(\"{} {} {}\", 0x0102030405060708u64.swap_bytes(), (-2i64).swap_bytes(), (n as usize).swap_bytes());",
}

# An integer becomes an f32 rounded once: through an f64 first, 2^60 + 2^36 + 1 would round to 2^60.
CASES |= {
    "integers of 64 bits as f32": "let x = (1u64 << 60) + (1 << 36) + n as u64;\nlet y = -((1i64 << 60) + (1 << 36) + n as i64);\n"
                                  "println!(\"{} {} {}\", x as f32, y as f32, ((x as u128) << 60) as f32);",
}


# Where a use ties a variable to a type that is not followed here, it stays untyped rather than becoming an i32: it
# must never panic where rustc's build runs.
CASES |= {
    "a result ties the locals that make it": "println!(\"{}\", wide());",
    "a u64 from an assignment": "let big = 3_000_000_000u64;\nlet mut t = 0;\nt += big;\nt += big;\nprintln!(\"{}\", t);",
    "an i64 sum over a list": "let v: Vec<i64> = vec![1 << 40, 5];\nlet mut acc = 0;\nfor x in &v { acc += x; }\n"
                              "println!(\"{}\", acc);",
    "a sum in a closure": "let v = vec![1i64 << 40];\nlet mut count = 0;\nv.iter().for_each(|x| count += x);\n"
                          "println!(\"{}\", count);",
    "a reference stays one": "let mut x = 5;\n{ let r = &mut x; *r += 1; }\nlet mut y = 5u8;\nbump(&mut y);\n"
                             "let s = &mut y;\n*s += 1;\nprintln!(\"{} {}\", x, y);",
    "a typed method's argument": "let mut p = Pixel { level: 0, mask: 0, count: 0 };\nlet by = 200;\np.brighter(by);\n"
                                 "let c = 3_000_000_000;\np.count = c;\nprintln!(\"{} {}\", p.level, p.count);",
    "a popped element": "let mut st = vec![1i64 << 40];\nlet mut total = 0;\n"
                        "while let Some(top) = st.pop() { let next = top + 1; total += next; }\nprintln!(\"{}\", total);",
    "a default past an unwrap": "let v: Vec<u64> = vec![];\nlet d = 3_000_000_000;\n"
                                "println!(\"{}\", v.first().copied().unwrap_or(d));",
    "a list given to an i64 slice": "let v = vec![3_000_000_000, 1];\nprintln!(\"{}\", total(&v));",
    "a cloned list handed on": "let v = vec![3_000_000_000, 1];\nlet w = v.clone();\nprintln!(\"{} {:?}\", total_owned(w), v);",
    "a list summed by an iterator": "let v = vec![2_000_000_000, 2_000_000_000];\nlet s: i64 = v.iter().sum();\n"
                                    "println!(\"{}\", s);",
    "totals of every width": "let v: Vec<u64> = vec![1 << 63, 5 + n as u64];\nlet w: Vec<i32> = vec![-7, 3 * n as i32];\n"
                             "println!(\"{} {} {}\", v.iter().sum::<u64>(), w.iter().sum::<i32>(), w.iter().product::<i32>());",
    "a sum past i64::MAX": "let v = vec![i64::MAX, n as i64];\nprintln!(\"{}\", v.iter().sum::<i64>());",
    "a product past i16::MIN": "let v: Vec<i16> = vec![-300, 200 + n as i16];\nprintln!(\"{}\", v.iter().product::<i16>());",
    "a grid of zeros": "let mut g = vec![vec![0; 3]; 2];\ng[1][2] += 3_000_000_000i64;\nprintln!(\"{:?}\", g);",
    "a value broken out of a loop": "let mut k = 0;\nlet r = loop { k += 1; if k == 5 { break k * 2; } };\nprintln!(\"{}\", r);",
}


# Negative integers of the narrow types, which the machine works out in 64 bits: every result must be the narrow one.
for integer in ("i8", "i16", "i32"):
    CASES[f"negative {integer} arithmetic"] = (
        f"let a = -(n as {integer}) * 100;\nlet b = (n as {integer}) * 7;\nlet m = {integer}::MIN + n as {integer} - 1;\n"
        "println!(\"{} {} {} {} {} {} {} {}\", a + b, a - b, a * -1, a / b, a % b, a & b, a | -b, a ^ b);\n"
        "println!(\"{} {} {:?} {:?}\", m / 2, m % 7, m.checked_rem(-1), m.checked_mul(-1));\n"
        "println!(\"{} {} {} {}\", a < -99, a > b, m <= a, -b >= a);")
    CASES[f"a negative {integer} past its range"] = f"let m = {integer}::MIN + n as {integer} - 1;\nprintln!(\"{{}}\", m * 2 + 1);"


# i128 and u128 hold 128 bits: each operator and method at the ends of their ranges and across 2^64, with the overflow
# panics of rustc's build. `one`, `max`, `min` and `past` (2^64) are worked out from `n`, so that rustc cannot.
for wide in ("i128", "u128"):
    values = (f"let one = n as {wide};\nlet max = {wide}::MAX - one + one;\nlet min = {wide}::MIN + one - one;\n"
              f"let past = u64::MAX as {wide} + one;\n")
    signed = wide == "i128"
    table = {
        "ends and decimals": "println!(\"{} {} {} {:?}\", max, min, past, vec![max, min, past - one]);\n"
                             "println!(\"{} {} {} {}\", max / 3, max % 1000, min / 7, min % 1000);",
        "arithmetic across 2^64": "println!(\"{} {} {} {} {}\", past + past, past * 3, past - one - one, past / 7, past % 1000);\n"
                                  "println!(\"{} {}\", (past - one) * (past / 4), (past + one) * (past / 2 - one));",
        "sums and products": f"let v: Vec<{wide}> = vec![past, past, max / 4];\n"
                             f"println!(\"{{}} {{}}\", v.iter().sum::<{wide}>(), v.iter().map(|x| x / past).product::<{wide}>());\n"
                             f"let w = vec![past; 3];\nlet s: {wide} = w.iter().sum();\nprintln!(\"{{}}\", s);",
        "wrapping": "println!(\"{} {} {} {}\", max.wrapping_add(one), min.wrapping_sub(one), max.wrapping_mul(3), past.wrapping_mul(past));\n"
                    "println!(\"{} {} {} {}\", max.wrapping_neg(), past.wrapping_neg(), past.wrapping_shl(130), max.wrapping_shr(129));\n"
                    "println!(\"{} {} {}\", max.wrapping_pow(3), past.wrapping_pow(2), (past + one).wrapping_pow(5));",
        "checked": "println!(\"{:?} {:?} {:?} {:?}\", max.checked_add(one), min.checked_sub(one), past.checked_mul(past), past.checked_mul(past / 4 - one));\n"
                   "println!(\"{:?} {:?} {:?} {:?}\", max.checked_div(one - one), max.checked_rem(past), past.checked_neg(), (one - one).checked_neg());\n"
                   "println!(\"{:?} {:?} {:?} {:?}\", one.checked_shl(127), one.checked_shl(128), max.checked_shr(127), past.checked_pow(2));",
        "saturating": "println!(\"{} {} {} {}\", max.saturating_add(one), min.saturating_sub(one), past.saturating_mul(past), past.saturating_sub(one));\n"
                      "println!(\"{} {}\", past.saturating_pow(3), (3 as " + wide + ").saturating_pow(80));",
        "bits": "println!(\"{} {} {} {}\", max.count_ones(), min.count_zeros(), past.leading_zeros(), past.trailing_zeros());\n"
                "println!(\"{} {} {}\", (one << 63).leading_zeros(), (one - one).leading_zeros(), (one - one).trailing_zeros());\n"
                "println!(\"{} {} {}\", past.swap_bytes(), (past + 0x0102).swap_bytes(), min.swap_bytes());",
        "shifts and bitwise": "println!(\"{} {} {} {}\", one << 70, past << 62, max >> 100, min >> 1);\n"
                              "println!(\"{} {} {} {}\", !max, !min, !past, !(one - one));\n"
                              "println!(\"{} {} {}\", max & past, min | past, max ^ (past - one));",
        "comparisons and keys": "let mut v = vec![max, min, past, past - one, one];\nv.sort();\n"
                                "println!(\"{:?} {} {}\", v, past > past - one, max.max(past));\n"
                                "let mut m = std::collections::HashMap::new();\nm.insert(past, 1);\nm.insert(max, 2);\n"
                                "*m.entry(u64::MAX as " + wide + " + one).or_insert(0) += 10;\n"
                                "println!(\"{:?} {:?} {}\", m.get(&past), m.get(&max), m.len());\n"
                                "let b: std::collections::BTreeSet<" + wide + "> = v.iter().copied().collect();\n"
                                "println!(\"{:?} {}\", b, past.clamp(one, max) == past);",
        "formats": "println!(\"{:x} {:X} {:b} {:o}\", max, min, past, past - one);\n"
                   "println!(\"{:x} {:?} {:>45}|{:<42}|{:045}\", past + 255, Some(max), max, past, min);",
        "as other types": "println!(\"{} {} {} {} {}\", max as u8, max as i8, (past + 300) as u16, min as i32, (past - one) as u64);\n"
                          "println!(\"{} {} {} {}\", max as i64, min as u64, (past + 7) as usize, max as i128 as u128);\n"
                          "println!(\"{} {} {} {}\", max as f64, min as f64, max as f32, (past + one) as f32);",
        "as this type": f"println!(\"{{}} {{}} {{}} {{}}\", -1i64 as {wide}, i64::MIN as {wide}, u64::MAX as {wide}, u8::MAX as {wide});\n"
                        f"println!(\"{{}} {{}} {{}} {{}}\", i8::MIN as {wide}, usize::MAX as {wide}, 'ş' as {wide}, true as {wide});\n"
                        f"println!(\"{{}} {{}} {{}} {{}}\", u128::MAX as {wide}, i128::MIN as {wide}, 1e38 as {wide}, -1e38 as {wide});\n"
                        f"println!(\"{{}} {{}} {{}} {{}}\", f64::NAN as {wide}, f64::INFINITY as {wide}, 1e300 as {wide}, 3.9e20f32 as {wide});",
        "parse": f"println!(\"{{:?}} {{:?}}\", \"340282366920938463463374607431768211455\".parse::<{wide}>().ok(), \"18446744073709551616\".parse::<{wide}>());\n"
                 f"println!(\"{{}} {{}}\", \"340282366920938463463374607431768211456\".parse::<{wide}>().is_err(), \"-170141183460469231731687303715884105728\".parse::<{wide}>().is_ok());\n"
                 f"println!(\"{{:?}} {{:?}}\", {wide}::from_str_radix(\"ffffffffffffffffffffffffffffffff\", 16).ok(), {wide}::from_str_radix(\"-10000000000000000\", 16).ok());\n"
                 f"let x: {wide} = \"123456789012345678901234567890\".parse().unwrap();\nprintln!(\"{{}}\", x + one);",
        "literals": f"let a = 18446744073709551616{wide};\nlet b: {wide} = 99999999999999999999999999999;\n"
                    f"let c = 0x7fff_ffff_ffff_ffff_ffff_ffff_ffff_ffff{wide};\nlet d = 10000000000000000000{wide};\n"
                    "println!(\"{} {} {} {} {}\", a + one, b * 3, c, d, " + wide + "::BITS);",
        "places that hold one": "let mut x = past * 5;\nx = 7;\nx += one;\nlet mut t = (0, past);\nt.1 += one;\n"
                                "let mut acc = one - one;\nfor i in 0..200 { acc += i * past; }\nlet mut k = one;\n"
                                "for _ in 0..100 { k *= 2; }\nlet mut v = vec![past; 2];\nv[1] -= one;\n"
                                "println!(\"{} {:?} {} {} {:?}\", x, t, acc, k, v);",
        "pow": "println!(\"{} {} {}\", (3 as " + wide + ").pow(80), (past + one).pow(1), (one + one).pow(126));",
        "a sum past the range": f"let v = vec![max, one];\nprintln!(\"{{}}\", v.iter().sum::<{wide}>());",
        "a product past 128 bits": f"let v = vec![past, past];\nprintln!(\"{{}}\", v.iter().product::<{wide}>());",
        "a product past the range": "println!(\"{}\", (past - one) * (past - one));" if signed else "println!(\"{}\", past * past);",
        "a shift past 128": "println!(\"{}\", one << (127 + one as u32));",
        "a power past the range": "println!(\"{}\", (one + one).pow(127 + (n as u32 - 1) * 0 + " + ("0" if signed else "1") + "));",
    }
    if signed:
        table |= {
            "signed ends": "println!(\"{} {} {} {}\", -max, (-past).abs(), min.signum(), max.is_positive());\n"
                           "println!(\"{:?} {:?} {} {}\", min.checked_abs(), min.checked_div(-one), min.wrapping_div(-one), min.wrapping_rem(-one));\n"
                           "println!(\"{} {} {} {}\", min.saturating_mul(-one), (-past).rem_euclid(7), (-past).div_euclid(7), min.saturating_abs());\n"
                           "println!(\"{} {:x} {:b}\", -170141183460469231731687303715884105728i128, -one, min);",
            "the smallest by -1": "println!(\"{}\", min / -one);",
            "the smallest negated": "println!(\"{}\", -min);",
        }
    else:
        table |= {
            "unsigned ends": "println!(\"{} {} {}\", max.is_power_of_two(), (one << 127).is_power_of_two(), max.rem_euclid(past + one));\n"
                             "println!(\"{} {}\", (max - 5).div_euclid(max - one), u128::MAX.wrapping_add(0) % 1000);",
            "below zero": "println!(\"{}\", (one - one) - one);",
        }
    for name, body in table.items():
        CASES[f"{wide}: {name}"] = values + body


# An i64 and an isize are types of their own, which meet untyped literals and each other's kind only: by a declared
# type, a suffix, `as`, a typed parse, a constant and a method's result, and in every operation as an untyped integer
# acts.
CASES |= {
    "an i64 beside untyped literals": "let a: i64 = 5 * n as i64;\nlet b = a + 3;\nlet c = 2 * b - 1;\n"
                                      "println!(\"{} {} {}\", c, c / 2 % 3, c > 10);",
    "an isize beside untyped literals": "let mut a: isize = -4;\na += n as isize;\na *= 7;\n"
                                        "println!(\"{} {} {}\", a, a - 1 == -22, a.abs() + 1);",
    "suffixed literals": "let a = 5i64 * n as i64;\nlet b = 3isize;\nprintln!(\"{} {}\", a.pow(2) - 1, b.abs() * -2);",
    "lengths through as": "let v = vec![1, 2, 3];\nlet a: i64 = 10;\nlet b = a - v.len() as i64;\n"
                          "let i: isize = v.len() as isize - 4 * n as isize;\nprintln!(\"{} {} {}\", b, i, v[(i + 2) as usize]);",
    "sums of i64": "let v: Vec<i64> = vec![-3, 4 * n as i64, i64::MAX - 10];\nlet s: i64 = v[..2].iter().sum();\n"
                   "let t = v.iter().take(2).sum::<i64>() + 1;\nlet m = *v.iter().max().unwrap();\nprintln!(\"{} {} {}\", s, t, m);",
    "an i64 sum past i64::MAX": "let v = vec![i64::MAX, n as i64];\nprintln!(\"{}\", v.iter().sum::<i64>());",
    "an isize past isize::MAX": "let a = isize::MAX - 1;\nprintln!(\"{}\", a + n as isize);\nprintln!(\"{}\", a + 2 * n as isize);",
    "maps keyed by i64": "let mut m = std::collections::HashMap::new();\nlet k: i64 = 7;\nm.insert(k, \"a\");\n"
                         "m.insert(7 * n as i64 + 1, \"b\");\nprintln!(\"{:?} {:?} {}\", m.get(&7), m.get(&8i64), m.contains_key(&(k + 2)));\n"
                         "let mut b = std::collections::BTreeMap::new();\nb.insert(-(n as i64), 1);\nb.insert(k, 2);\n"
                         "*b.entry(7).or_insert(0) += 5;\nprintln!(\"{:?}\", b);",
    "hex of a negative i64": "let a: i64 = -(n as i64);\nlet i = -16isize;\n"
                             "println!(\"{:x} {:X} {:b} {:x} {:o}\", a, a - 15, a as i8, i, i64::MIN);",
    "the ends of i64 and isize": "println!(\"{} {} {:?} {:?}\", i64::MAX - n as i64, isize::MIN + n as isize, i64::MAX.checked_add(n as i64),\n"
                                 "         isize::MIN.checked_sub(1));\nprintln!(\"{} {}\", i64::MIN, isize::MAX);",
    "typed parses": "let a = \"-12\".parse::<i64>().unwrap();\nlet b: isize = \"40\".parse().unwrap();\n"
                    "println!(\"{} {:?}\", a + b as i64 + 1, \"99999999999999999999\".parse::<i64>().is_err());",
    "methods of an i64": "let a: i64 = -7 * n as i64;\n"
                         "println!(\"{} {} {} {} {} {}\", a.abs(), a.signum(), a.rem_euclid(3), a.max(0), a.clamp(-5, 5), a.min(-9) + 1);\n"
                         "println!(\"{} {} {:?} {:?}\", a.count_ones(), a.pow(3), a.checked_div(0), a.checked_mul(i64::MAX));",
    "an i64 equal to an untyped one": "let a: i64 = 3 * n as i64;\nlet b = 3;\nlet v = vec![a, 1, 2];\n"
                                      "println!(\"{} {} {:?}\", a == b, v.contains(&1), v.iter().position(|&x| x == 3));",
    "a loop that totals into an i64": "let mut total: i64 = 0;\nfor i in 0..10 * n as i64 { total += i * i; }\n"
                                      "let mut k: isize = 0;\nwhile k < 5 { k += 1; }\nprintln!(\"{} {}\", total, k);",
    "untyped variables that meet an isize": "let mut i = 0;\nlet end: isize = 5 * n as isize;\nwhile i < end { i += 2; }\n"
                                            "let mut v = Vec::new();\nv.push(1);\nlet k: isize = -2;\nv.push(k);\n"
                                            "for x in &v { i += x; }\nlet total: isize = v.iter().sum();\nlet mut m = 0;\n"
                                            "m += n as i64;\nprintln!(\"{} {:?} {} {}\", i, v, total, m + 9i64);",
    "an i64 narrowed by as": "let a: i64 = 300 * n as i64;\nprintln!(\"{} {} {}\", a as u8 + 3u8, (a as i16) * 2, a as isize - 1);",
    "i64s that only inference names": "let a = 3_000_000_000 * n as i64 / 3;\nlet b: i64 = a * 3;\nlet mut v = vec![1, 2];\n"
                                      "v.push(b);\nlet mut t = 0;\nfor x in &v { t += x; }\nlet k = match v.len() { 3 => 7, _ => 0 };\n"
                                      "let f = |x| x * k;\nlet g: i64 = f(t);\nprintln!(\"{} {} {:?} {}\", a - 7, t, v, g);",
    "comparisons past i64::MAX and below zero": "let big = u64::MAX - n as u64;\nlet v = vec![big, n as u64, 1u64 << 63, 0];\n"
                                                "let mut c = 0;\nfor &a in &v { for &b in &v { if a < b { c += 1; } if a >= b { c += 100; } } }\n"
                                                "let t: Vec<bool> = v.iter().map(|&x| x > 5).collect();\nlet i = -(n as i64);\n"
                                                "let u = n as usize;\nprintln!(\"{} {:?} {} {} {} {}\", c, t, big > 3, 3 < big, i < 0, 0 > i);\n"
                                                "println!(\"{} {} {}\", u <= 1, u > usize::MAX - 1, 'a' < 'b');",
    "isizes that only inference names": "let a = -5;\nlet b: isize = a * 3 * n as isize;\nlet w = vec![1, 2, 3];\n"
                                        "let i = (b + 16) as usize;\nlet mut d = Vec::new();\nd.push(a);\nfor x in d { println!(\"{}\", x); }\n"
                                        "println!(\"{} {} {}\", a.abs(), w[i], if b < 0 { 1 } else { 2 } * a);",
}

# A literal beyond i64 is made in the type that its place, or the inference, names: a constant's, a static's, a
# parameter's, a field's, a result's, an element's, what `Some` holds, and that of a later use. `into` makes the integer
# type that its place names, and the parts of a value made for a declared place take their own places' types.
CASES |= {
    "wide literals that their places type": "let a: i128 = 10000000000000000000;\nlet b: u128 = 18446744073709551616;\n"
                                            "let c: u64 = 18446744073709551615;\n"
                                            "let d = Halves { v: 100000000000000000000000, w: 9223372036854775808 };\n"
                                            "println!(\"{} {} {} {} {}\", a, b, c, d.v, d.w);\n"
                                            "println!(\"{} {} {} {}\", wide_less(100000000000000000000000), seventh(100000000000000000000000),\n"
                                            "         made_wide(), BIG + n as i128);\n"
                                            "println!(\"{} {} {}\", HUGE - n as u128, LOW + n as i128, LOW);",
    "wide literals inside what a place types": "let v: Vec<i128> = vec![1, 100000000000000000000000, -9223372036854775809];\n"
                                               "let o: Option<u128> = Some(100000000000000000000000);\n"
                                               "let t: (i128, u128) = (-100000000000000000000000, 100000000000000000000000);\n"
                                               "let a: [i128; 2] = [n as i128, 100000000000000000000000];\n"
                                               "println!(\"{:?} {:?} {:?} {:?}\", v, o, t, a);",
    "wide literals that later uses type": "let x = 100000000000000000000000;\nlet y: i128 = x - n as i128;\nlet z = 10000000000000000000;\n"
                                          "let w = z + n as i128;\nlet mut m = Vec::new();\nm.push(9223372036854775808);\nm.push(n as u128);\n"
                                          "let k = 100000000000000000000000;\n"
                                          "println!(\"{} {} {:?} {} {}\", y, w, m, k == BIG, 18446744073709551615 > n as u64);",
    "into an integer type that the place names": "let a = n as u8;\nlet b: u64 = a.into();\nlet c: i128 = (-(n as i8)).into();\n"
                                                 "let d = u32::MAX - 4 + n as u32;\nlet e: u64 = d.into();\nlet f: usize = (n as u16).into();\n"
                                                 "let g: i64 = a.into();\nlet h = g * 5_000_000_000;\n"
                                                 "println!(\"{} {} {} {} {} {}\", b, c, e + 1, f, h, widen(n as u32 + 4_000_000_000));",
    "untyped values in a place's parts": "let k = 10;\nlet i = 300;\nlet j = n;\nlet v: Vec<u8> = vec![k, 20];\n"
                                         "let o: Option<u16> = Some(i);\nlet t: (u8, usize) = (k, j);\n"
                                         "println!(\"{:?} {:?} {:?}\", v, o, t);\nprintln!(\"{}\", v[0] + 250);",
}


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + CASES[name] + "\n}\n"
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# Programs that rustc refuses, for an i64 or an isize that only inference names meets an integer of another type: forj
# refuses each as rustc does, naming both types.
REFUSED_PRELUDE = """
struct Gen<T> { v: T, k: i32 }
"""
MAIN = "// main\n"
REFUSED = {
    "a field of a value made from another": ("let a = 5;\nlet b: i64 = a;\nlet p = Gen { v: n as u8, k: 0 };\n"
                                             "let q = Gen { k: 2, ..p };\nprintln!(\"{}\", q.v + a);", "u8 ile i64"),
    "an isize beside it": ("let a = 5;\nlet b: isize = a;\nlet p = Gen { v: n as u8, k: 0 };\n"
                           "let q = Gen { k: 2, ..p };\nprintln!(\"{}\", a < q.v);", "isize ile u8"),
    "a let of an untyped value": ("let p = Gen { v: 5, k: 0 };\nlet q = Gen { k: 2, ..p };\nlet a = q.v;\nlet b: i64 = a;\n"
                                  "let r = Gen { v: n as u8, k: 0 };\nlet s = Gen { k: 1, ..r };\nprintln!(\"{}\", a + s.v);",
                                  "i64 ile u8"),
    # A place whose type the program writes takes no integer of another named type, by any door.
    "a let of another type": ("let c = n as u8;\nlet b: i64 = c;\nprintln!(\"{}\", b);", "u8 ile i64"),
    "an argument of another type": ("fn wide(x: u64) -> u64 { x }\nprintln!(\"{}\", wide(n as u32));", "u32 ile u64"),
    "a field of another type": ("let p = Gen { v: 1u8, k: n as i64 };\nprintln!(\"{}\", p.k);", "i64 ile i32"),
    "an assignment of another type": ("let mut t: u16 = 0;\nt = n as u8;\nprintln!(\"{}\", t);", "u8 ile u16"),
    "a result of another type": ("fn f(k: usize) -> u32 { k }\nprintln!(\"{}\", f(n));", "usize ile u32"),
    "an element of another type": ("let v: Vec<i64> = vec![1, n as u8];\nprintln!(\"{:?}\", v);", "u8 ile i64"),
    "a part of a tuple of another type": ("let t: (u8, u16) = (1, n as u8);\nprintln!(\"{:?}\", t);", "u8 ile u16"),
    "what Some holds of another type": ("let o: Option<u32> = Some(n);\nprintln!(\"{:?}\", o);", "usize ile u32"),
}
# A u128 and an i128 are two named types like any other, by every door; a literal wider than 64 bits too.
WIDE_PRELUDE = "struct Big { v: i128 }\nfn wide(x: i128) -> i128 { x }\nfn made(k: u128) -> i128 { k }\n"
REFUSED |= {f"a u128 where an i128 is named: {name}": (WIDE_PRELUDE + MAIN + body, mixed) for name, (body, mixed) in {
    "a let": ("let a: i128 = 5u128;\nprintln!(\"{}\", a);", "u128 ile i128"),
    "a let of an i128": ("let a: u128 = -5i128 + n as i128;\nprintln!(\"{}\", a);", "i128 ile u128"),
    "a let of a wide literal": ("let a: i128 = 100000000000000000000000u128;\nprintln!(\"{}\", a);", "u128 ile i128"),
    "a parameter": ("println!(\"{}\", wide(n as u128));", "u128 ile i128"),
    "a field": ("let b = Big { v: n as u128 };\nprintln!(\"{}\", b.v);", "u128 ile i128"),
    "a result": ("println!(\"{}\", made(n as u128));", "u128 ile i128"),
    "a closure's result": ("let f = |k: u128| -> i128 { k };\nprintln!(\"{}\", f(n as u128));", "u128 ile i128"),
    "an element": ("let v: Vec<i128> = vec![1, n as u128];\nprintln!(\"{:?}\", v);", "u128 ile i128"),
    "a push": ("let mut v: Vec<i128> = Vec::new();\nv.push(n as u128);\nprintln!(\"{:?}\", v);", "u128 ile i128"),
    "through Some": ("let o: Option<i128> = Some(n as u128);\nprintln!(\"{:?}\", o);", "u128 ile i128"),
    "a tuple": ("let t: (i128, u8) = (n as u128, 1);\nprintln!(\"{:?}\", t);", "u128 ile i128"),
    "a compound assignment": ("let mut a: i128 = 1;\na += n as u128;\nprintln!(\"{}\", a);", "i128 ile u128"),
    "an operator": ("println!(\"{}\", n as u128 + 1i128);", "u128 ile i128"),
    "an operator the other way round": ("println!(\"{}\", 1i128 + n as u128);", "i128 ile u128"),
}.items()}


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_stops(name, tmp_path):
    body, mixed = REFUSED[name]
    items, _, body = body.rpartition(MAIN)
    source = REFUSED_PRELUDE + items + "fn main() {\n    let n = std::env::args().count();\n" + body + "\n}\n"
    (tmp_path / "refused.rs").write_text(source)
    theirs = subprocess.run([RUSTC, "-A", "warnings", "-o", tmp_path / "refused", tmp_path / "refused.rs"],
                            capture_output=True, text=True)
    assert theirs.returncode != 0 and "mismatched types" in theirs.stderr
    assert mismatched(source, tmp_path, *mixed.split(" ile "))


# A literal beyond i64 that its type cannot hold is refused when it is compiled, as rustc refuses it; one that nothing
# constrains is an i32.
OUT_OF_RANGE = {
    "unconstrained": ("let x = 100000000000000000000000;\nprintln!(\"{}\", x);", "i32"),
    "an i32 by its later use": ("let x = 9223372036854775808;\nlet y = x + 1i32;\nprintln!(\"{}\", y);", "i32"),
    "of an i64 place": ("let x: i64 = 9223372036854775808;\nprintln!(\"{}\", x);", "i64"),
    "of a u64 parameter": ("fn f(x: u64) -> u64 { x }\nprintln!(\"{}\", f(18446744073709551616));", "u64"),
    "of an i128 place": ("let x: i128 = 170141183460469231731687303715884105728;\nprintln!(\"{}\", x);", "i128"),
    "negative, of a u128 place": ("let x: u128 = -100000000000000000000000;\nprintln!(\"{}\", x);", "u128"),
}


@pytest.mark.parametrize("name", OUT_OF_RANGE)
def test_a_wide_literal_that_its_type_cannot_hold_is_refused(name, tmp_path):
    body, type_name = OUT_OF_RANGE[name]
    source = tmp_path / "wide.rs"
    source.write_text("fn main() {\n" + body + "\n}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "wide", source], capture_output=True).returncode != 0
    refused = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert refused.returncode != 0 and f"sayı {type_name} türüne sığmaz" in refused.stderr, refused.stderr


# Every pair of values near the ends, near 2^64 and between, through each operation that cannot panic.
def wide_values(signed):
    low, high = (-(1 << 127), (1 << 127) - 1) if signed else (0, (1 << 128) - 1)
    picked = {low, high, low + 1, high - 1, 0, 1, 2, 3, 7, (1 << 63) - 1, 1 << 63, (1 << 64) - 1, 1 << 64, (1 << 64) + 1,
              1 << 100, high // 3, 10 ** 30, 0x0123456789ABCDEF0123456789ABCDEF & high}
    if signed:
        picked |= {-1, -2, -7, -(1 << 63), -(1 << 63) - 1, -(1 << 64), -(1 << 64) - 1, -(10 ** 30), low // 3}
    return sorted(picked)


@pytest.mark.parametrize("wide", ["i128", "u128"])
def test_every_pair_of_wide_values(wide, tmp_path):
    values = ", ".join(f"{value}{wide}" for value in wide_values(wide == "i128"))
    source = (f"fn main() {{\n    let v: Vec<{wide}> = vec![{values}];\n    for &a in &v {{\n        for &b in &v {{\n"
              "            let by = b.rem_euclid(128) as u32;\n"
              "            println!(\"{} {} {} {:?} {:?} {:?} {} {} {}\", a.wrapping_add(b), a.wrapping_sub(b), a.wrapping_mul(b),\n"
              "                     a.checked_mul(b), a.checked_div(b), a.checked_rem(b), a.saturating_add(b), a.saturating_sub(b),\n"
              "                     a.saturating_mul(b));\n"
              "            println!(\"{} {} {} {} {} {:?} {} {:?}\", a & b, a | b, a ^ b, a.wrapping_shl(by), a >> by, a.cmp(&b), a <= b,\n"
              "                     a.checked_pow(by % 5));\n"
              "        }\n"
              "        println!(\"{:x} {:o} {} {} {} {} {} {} {}\", a, a, !a, a.count_ones(), a.leading_zeros(), a.trailing_zeros(),\n"
              "                 a as f64, a as f32, a as i64);\n"
              "    }\n}\n")
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs



# An untyped literal cast with `as` to an integer type that holds it is of that type, as rustc types it, also past
# i64 (`18446744073709551615 as u64`). One that rustc refuses because the type cannot hold it (`300 as u8`) is the
# language's own cast, cut to the width, or a compile error where the number is past what the language holds.
CAST_LITERALS = ["-129", "-128", "-1", "0", "127", "128", "255", "256", "65536", "2147483648", "-2147483649",
                 "4294967296", "9223372036854775808", "-9223372036854775808", "18446744073709551615",
                 "18446744073709551616"]
CAST_TARGETS = ["u8", "i8", "u16", "i32", "u32", "u64", "isize", "u128", "i128", "char", "f64"]


def cut_to(target, number):
    """The number as two's complement cuts it to an integer type's width."""
    bits = 64 if target.endswith("size") else int(target[1:])
    number %= 1 << bits
    return number - (1 << bits) if target.startswith("i") and number >> (bits - 1) else number


@pytest.mark.parametrize("target", CAST_TARGETS)
def test_a_literal_cast_is_of_the_type_cast_to(target, tmp_path):
    for literal in CAST_LITERALS:
        source = tmp_path / "cast.rs"
        source.write_text(f"fn main() {{\n    let x = ({literal}) as {target};\n    println!(\"{{:?}}\", x);\n}}\n")
        theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "cast", source],
                                capture_output=True, text=True)
        built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
        if theirs.returncode != 0:
            if built.returncode != 0:
                assert "sığmaz" in built.stderr, (literal, built.stderr)
                continue
            ours = subprocess.run([RUNNER, source.with_suffix(".kovra")], capture_output=True, text=True)
            if ours.returncode != 0:
                assert "taşma" in ours.stderr, (literal, ours.stderr)
            elif target == "f64":
                assert ours.stdout == f"{float(literal)!r}\n".replace("e+", "e"), literal
            elif target != "char":
                assert ours.stdout == f"{cut_to(target, int(literal))}\n", literal
            continue
        assert built.returncode == 0, (literal, built.stderr)
        ours = subprocess.run([RUNNER, source.with_suffix(".kovra")], capture_output=True, text=True)
        expected = subprocess.run([tmp_path / "cast"], capture_output=True, text=True)
        assert (ours.returncode, ours.stdout) == (expected.returncode, expected.stdout), literal
