"""kovra-run on this machine."""

import resource
import subprocess

import pytest

from tests.harness import BUILD
from tests.script_tools import EDITION, RUNNER, RUSTC, SAMPLES, compiled, mismatched

FILTER = """
fn main() {
    let mut first = String::new();
    let length = std::io::stdin().read_line(&mut first).unwrap();
    let rest: Vec<String> = std::io::stdin().lock().lines().map(|line| line.unwrap_or_else(|e| e.to_string())).collect();
    let path = std::env::args().nth(1).unwrap();
    std::fs::write(&path, rest.join("|")).unwrap();
    println!("{length} {first:?} {}", std::fs::read_to_string(&path).unwrap().len());
    eprintln!("{:?}", std::fs::write("/no/such/folder", ""));
    rest.iter().for_each(|_| std::process::exit(3));
}
"""


def run(*arguments, stdin=b""):
    done = subprocess.run([RUNNER, *arguments], input=stdin, capture_output=True)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


@pytest.mark.parametrize("source", SAMPLES, ids=lambda source: source.stem)
def test_prints_what_rust_prints(source, tmp_path):
    assert run(compiled(source.read_text(), tmp_path)) == (0, source.with_suffix(".out").read_text(), "")


def test_a_filter_reads_any_input(tmp_path):
    stdin = b"ab\r\r\n\xff\xe2\x82\r\n" + "ş".encode() * 400 + b"\n\nlast\r"
    expected = ("stream did not contain valid UTF-8|" + "ş" * 400 + "||last\r").encode()

    outcome = run(compiled(FILTER, tmp_path), tmp_path / "out", stdin=stdin)
    assert outcome == (3, f'5 "ab\\r\\r\\n" {len(expected)}\n', 'Err("no such file or directory")\n')
    assert (tmp_path / "out").read_bytes() == expected


def test_what_it_cannot_run():
    assert run() == (2, "", "kullanım: kovra-run <program.kovra> [argüman...]\n")
    assert run("/nowhere") == (1, "", "kovra-run: /nowhere: no such file or directory\n")
    assert run(__file__) == (1, "", f"kovra-run: {__file__} bir .kovra programı değil (forj build ile derleyin)\n")


# Each of these ends a run built by rustc with overflow checks in a panic, and so must it here. The operands come
# from the number of arguments, so that rustc cannot refuse them while it compiles.
OVERFLOWS = ["max + one", "min - one", "max * (one + one)", "one << (T::BITS + o32)", "max >> (T::BITS + o32)",
             "max.pow(2)", "one / (one - one)", "(one - one) % (one - one)"]
SIGNED_OVERFLOWS = ["min / -one", "-min", "min.abs()", "min % -one"]


@pytest.mark.parametrize("integer", ["u8", "u16", "u32", "u64", "u128", "usize", "i8", "i16", "i32", "i64", "i128"])
def test_every_overflow_panics_in_its_type(integer, tmp_path):
    for case in OVERFLOWS + (SIGNED_OVERFLOWS if integer.startswith("i") else []):
        program = (
            "fn main() {\n    let n = std::env::args().count();\n"
            f"    let one = n as {integer};\n    let o32 = (n - 1) as u32;\n"
            f"    let max = {integer}::MAX - one + one;\n    let min = {integer}::MIN + one - one + (o32 as {integer});\n"
            f"    println!(\"{{}}\", {case.replace('T::', f'{integer}::')});\n}}\n"
        )
        status, stdout, _ = run(compiled(program, tmp_path))
        assert (status, stdout) == (101, ""), case



# rustc refuses an integer beside one of another named type; so does the compiler, where inference sees both, by
# every door: an operator, a comparison, a method. The machine refuses them where they meet, where one comes through
# what is not followed (an operator of a value of a type parameter that two bounds offer for two types). The wide
# types and the narrow ones alike, and an i64 or an isize, which act as an untyped integer does, beside every other
# type, each other too.
INTEGER_TYPES = ["i8", "i16", "i32", "i64", "isize", "i128", "u8", "u16", "u32", "u64", "u128", "usize"]
SIXTY_FOUR_BITS = [(first, second) for first in ("i64", "isize") for second in INTEGER_TYPES if second != first]


@pytest.mark.parametrize("pair", [("i128", "u64"), ("u128", "i128"), ("u8", "u128"), ("u128", "usize"), ("u8", "u16"),
                                  ("i32", "u32"), ("usize", "u64"), ("i8", "usize"), ("u8", "i64"), ("u32", "isize"),
                                  *SIXTY_FOUR_BITS])
def test_an_integer_meets_only_its_own_type(pair, tmp_path):
    first, second = pair
    for operation in ("a + b", "a * b", "a < b", "a == b", "a.checked_sub(b).is_some()", "a.max(b)"):
        program = (f"fn main() {{\n    let a = std::env::args().count() as {first};\n    let b = 3 as {second};\n"
                   f"    println!(\"{{}}\", a.max(1));\n    println!(\"{{}}\", {operation});\n}}\n")
        assert mismatched(program, tmp_path, first, second), operation
        if "." in operation:
            continue
        program = (f"use std::ops::{{Add, Mul}};\nfn meet<T: Copy + std::fmt::Display + Add<u8, Output = T> "
                   f"+ Add<u16, Output = T> + Mul<u8, Output = T> + Mul<u16, Output = T> + PartialOrd<u8> "
                   f"+ PartialOrd<u16>>(a: T) {{\n"
                   f"    let b = 3 as {second};\n"
                   f"    println!(\"{{}}\", a);\n    println!(\"{{}}\", {operation});\n}}\n"
                   f"fn main() {{\n    meet(std::env::args().count() as {first});\n}}\n")
        status, stdout, stderr = run(compiled(program, tmp_path))
        assert (status, stdout) == (101, "1\n") and f"{first} ile {second}" in stderr, operation


# A declared parameter or result names its type as a `let` does: the call types the argument, the function its tail.
@pytest.mark.parametrize("integer", ["i64", "isize"])
def test_a_function_names_its_integers(integer, tmp_path):
    for use in ("take(n as u8 as _) + b", "give() + b", "take(give()) * b"):
        program = (f"fn take(x: {integer}) -> {integer} {{ x }}\nfn give() -> {integer} {{ 5 }}\n"
                   "fn main() {\n    let n = std::env::args().count();\n    let b = n as u8;\n"
                   f"    println!(\"{{}}\", take(4) + give());\n    println!(\"{{}}\", {use.replace('_', integer)});\n}}\n")
        assert mismatched(program, tmp_path, integer, "u8"), use

# Bodies of `main`, run here and as rustc builds them (a debug build: overflow checks on); the exit status and what
# is printed must agree. `n` is the number of arguments, 1, so that rustc cannot work a result out while it compiles.
JUDGED_BY_RUSTC = {
    "a u64 sum past u64::MAX": "let v = vec![80 * n as u64, u64::MAX - 15];\nprintln!(\"{}\", v.iter().sum::<u64>());",
    "a u64 sum past i64::MAX": "let v = vec![(n as u64) << 62; 3];\nprintln!(\"{}\", v.iter().sum::<u64>());",
    "a u64 product past i64::MAX": "let v = vec![(n as u64) << 62, 3];\nprintln!(\"{}\", v.iter().product::<u64>());",
    "a u64 sum typed by its let": "let v: Vec<u64> = vec![(n as u64) << 63, 1];\nlet s: u64 = v.iter().sum();\n"
                                  "println!(\"{}\", s);",
    "a u8 sum up to u8::MAX": "let v = vec![200u8, 54 + n as u8];\nprintln!(\"{}\", v.iter().sum::<u8>());",
    "a u8 sum past u8::MAX": "let v = vec![200u8, 55 + n as u8];\nprintln!(\"{}\", v.iter().sum::<u8>());",
    "an i32 product past i32::MAX": "let v = vec![65536 * n as i32, 32768];\nprintln!(\"{}\", v.iter().product::<i32>());",
    "a negative i64 sum": "let v = vec![-5 * n as i64, 3];\nprintln!(\"{}\", v.iter().sum::<i64>());",
    "an empty u64 sum": "let v: Vec<u64> = vec![n as u64; n - 1];\nprintln!(\"{}\", v.iter().sum::<u64>());",
    "a closure parameter behind two references": "let v = vec![1, 2, 3, n as i64 + 3];\n"
                                                 "let big: Vec<i64> = v.iter().filter(|&&x| x > 2).cloned().collect();\n"
                                                 "println!(\"{:?}\", big);",
    "a pattern behind two references": "let r = [&(n + 4)];\nif let Some(&&y) = r.iter().next() {\n    println!(\"{}\", y);\n}",
}

# Changes through a `&mut` to a `Copy` record reach the element, whichever loop or call hands it out; a record bound
# by value stays a copy of its own.
COPY_RECORDS = {
    "iter_mut": "for p in v.iter_mut() { p.x += 1; }",
    "&mut v": "for p in &mut v { p.x += 1; }",
    "enumerate": "for (i, p) in v.iter_mut().enumerate() { p.x += i as i64; }",
    "find": "if let Some(p) = v.iter_mut().find(|p| p.x == 2) { p.y = 9; }",
    "a found one in a let": "let p = v.iter_mut().find(|p| p.x == 2).unwrap();\np.y = 9;",
    "adapters": "for p in v.iter_mut().rev().skip(1).take(1) { p.y = 7; }",
    "nested loops": "for p in v.iter_mut() {\n    for q in [1, 2] { p.x += q; }\n}",
    "a grid": "let mut g = vec![v.clone(); 2];\nfor row in g.iter_mut() {\n    for p in row.iter_mut() { p.y += 1; }\n}\n"
              "v = g[1].clone();",
    "while let": "let mut it = v.iter_mut();\nwhile let Some(p) = it.next() { p.x -= 1; }",
    "match": "match v.iter_mut().next() { Some(p) => p.x = 42, None => {} }",
    "handed on": "for p in v.iter_mut() {\n    let q = p;\n    q.x = 5;\n}",
    "a &mut parameter": "fn bump(p: &mut P) { p.x *= 3; again(p); }\nfn again(p: &mut P) { p.y += 1; }\n"
                        "for p in v.iter_mut() { bump(p); }",
    "a map's values": "let mut m = std::collections::HashMap::new();\nm.insert(1, v[0]);\n"
                      "for (_, p) in m.iter_mut() { p.x = 9; }\nfor p in m.values_mut() { p.y = 8; }\nv.push(m[&1]);",
    "a copied one": "let mut w = Vec::new();\nfor mut p in v.iter().copied() { p.x = 0; w.push(p); }\nv.extend(w);",
    "an array by value": "let a = [P { x: 1, y: 1 }; 2];\nfor mut p in a { p.x = 50; v.push(p); }\nv.push(a[0]);",
    "an option by value": "let o = Some(v[0]);\nif let Some(mut p) = o { p.x = -1; v.push(p); }\nv.push(o.unwrap());",
    "a let by value": "let c = v[0];\nlet mut d = c;\nd.x = 1000;\nv.push(c);",
}
for name, body in COPY_RECORDS.items():
    JUDGED_BY_RUSTC[f"a Copy record: {name}"] = (
        f"let mut v = vec![P {{ x: n as i64, y: 0 }}, P {{ x: 2, y: 0 }}];\n{body}\nprintln!(\"{{:?}}\", v);")

# A string's changing methods change that string; a list's method that would change only a copy of its characters
# is a panic, where rustc refuses the program.
JUDGED_BY_RUSTC |= {
    "String::retain": "let mut s = String::from(\"a1ç2b\");\nlet t = s.clone();\ns.retain(|c| !c.is_ascii_digit());\n"
                      "println!(\"{} {} {}\", s, s.len(), t);",
    "String::extend": "let mut s = String::from(\"x\");\ns.extend(['y', 'ğ'].iter());\ns.extend(vec![\"ab\", \"c\"]);\n"
                      "s.extend(\"qr\".chars().rev());\ns.extend(vec![String::from(\"S\")]);\nprintln!(\"{} {}\", s, s.len());",
}

# Each number comes in the type that rustc gives it, so that it overflows where rustc's does.
NUMBERS = {
    "to_digit": "'7'.to_digit(10).unwrap() - 8",
    "len_utf8": "'é'.len_utf8() - 3",
    "max, a typed receiver": "(200 + n as u8).max(3) + 100",
    "max, a typed argument": "3.max(200 + n as u8) + 100",
    "min": "(200 + n as u8).min(3) - 4",
    "clamp to a bound": "(200 + n as u8).clamp(0, 10) - 11",
    "clamp with typed bounds": "5.clamp(200 + n as u8, 255) + 100",
    "cmp::max": "std::cmp::max(200 + n as u8, 7) + 60",
    "cmp::min": "std::cmp::min(7, 200 + n as u8) - 8",
    "binary_search": "match vec![1, 3, 5].binary_search(&4) { Ok(i) | Err(i) => i - 3 }",
    "signum": "(-(n as i32)).signum() * i32::MAX - 2",
    "count_ones": "(n as u16).count_ones() - 2",
    "a wrapping one": "'7'.to_digit(10).unwrap().wrapping_sub(8)",
}
for name, value in NUMBERS.items():
    JUDGED_BY_RUSTC[f"a number from {name}"] = f"println!(\"{{}}\", {value});"

# What Rust's library does where a looser answer would let a program go on with a wrong one.
JUDGED_BY_RUSTC |= {
    "a slice past the end": "let v = vec![1, 2, 3];\nprintln!(\"{:?}\", &v[1..n + 9]);",
    "a string slice past the end": "let s = String::from(\"abc\");\nprintln!(\"{}\", &s[1..n + 9]);",
    "get past the end": "let v = vec![1, 2, 3];\nlet s = \"abc\";\n"
                        "println!(\"{:?} {:?} {:?} {:?}\", v.get(1..n + 9), v.get(1..), s.get(1..n + 9), s.get(1..3));",
    "parse with spaces": "println!(\"{:?} {:?}\", \" 12\".parse::<u8>().is_ok(), \"12\\n\".parse::<i32>().is_ok());",
    "ASCII case of a string": "println!(\"{} {}\", \"çağ ß\".to_ascii_uppercase(), \"ÇAĞ İ\".to_ascii_lowercase());",
    "concat of lists": "let v = vec![vec![n, 2], vec![], vec![3]];\nprintln!(\"{:?} {}\", v.concat(), [\"a\", \"b\"].concat());",
    "NaN compared": "let x = 0.0 / (n as f64 - 1.0);\n"
                    "println!(\"{} {} {} {}\", x <= x, x >= 1.0, x < 1.0, !(x < 1.0));\n"
                    "if x <= 1.0 { println!(\"le\"); }\nif !(x > 1.0) { println!(\"not gt\"); }\n"
                    "let mut k = 0;\nwhile !(x >= 3.0) && k < 2 { k += 1; }\nprintln!(\"{}\", k);",
}

# A function's declared result tells `collect`, `parse` and `sum` what to make, and types an integer it gives.
JUDGED_BY_RUSTC |= {
    "collect into a declared String": "fn f(s: &str) -> String { s.chars().rev().collect() }\n"
                                      "fn g(s: &str) -> String { return s.chars().collect(); }\nprintln!(\"{} {}\", f(\"ab\"), g(\"cd\"));",
    "collect into a declared map": "fn f() -> std::collections::HashMap<char, usize> { \"ab\".chars().zip(0..2).collect() }\n"
                                   "println!(\"{:?}\", f()[&'b']);",
    "parse into a declared result": "fn f(s: &str) -> Result<u8, std::num::ParseIntError> { s.parse() }\n"
                                    "println!(\"{:?} {}\", f(\"7\"), f(\"300\").is_err());",
    "sum into a declared u64": "fn f(v: &[u64]) -> u64 { v.iter().sum() }\nprintln!(\"{}\", f(&[u64::MAX - 1, n as u64]));",
    "a declared u8 result": "fn f(n: usize) -> u8 { 200 + n as u8 }\nprintln!(\"{}\", f(n) + 100);",
    "a declared usize result": "fn f() -> usize { 0 }\nprintln!(\"{}\", f() - n);",
    "collect in the branches of the result": "fn f(s: &str, k: usize) -> String {\n"
                                              "    if k > 1 { s.chars().rev().collect() } else { match k { 0 => s.chars().collect(), _ => { s.chars().skip(1).collect() } } }\n"
                                              "}\nprintln!(\"{} {} {}\", f(\"abc\", 0), f(\"abc\", n), f(\"abc\", 2));",
}

# The BTree kinds are read in the order of their keys, however they were filled.
JUDGED_BY_RUSTC |= {
    "a BTreeMap": "let mut m = std::collections::BTreeMap::new();\nfor k in vec![5, n, 9, 3] { m.insert(k, k * 10); }\n"
                  "m.remove(&9);\nm.insert(0, 0);\nfor (k, v) in &m { print!(\"{}={} \", k, v); }\n"
                  "println!(\"{:?} {:?} {:?}\", m, m.keys().collect::<Vec<_>>(), m.values().next());",
    "a count in a BTreeMap": "let mut c = std::collections::BTreeMap::new();\n"
                             "for w in \"b a c a b\".split(' ') { *c.entry(w).or_insert(0) += n; }\nprintln!(\"{:?}\", c);",
    "a collected BTreeSet": "let s: std::collections::BTreeSet<char> = \"hello\".chars().collect();\n"
                            "let t: std::collections::BTreeSet<char> = \"world\".chars().collect();\n"
                            "println!(\"{:?} {:?} {:?}\", s, s.union(&t).collect::<Vec<_>>(), s.difference(&t).collect::<Vec<_>>());",
    "a cleared and cloned BTreeSet": "let mut s = std::collections::BTreeSet::new();\ns.insert(\"z\");\ns.insert(\"a\");\n"
                                     "let mut c = s.clone();\nc.insert(\"m\");\ns.clear();\ns.insert(\"q\");\ns.insert(\"b\");\n"
                                     "println!(\"{:?} {:?}\", s, c);",
}

# The elements of a range are of the type of its ends, or characters.
JUDGED_BY_RUSTC |= {
    "counting to a length": "let v = vec![1, 2];\nfor i in 0..v.len() { println!(\"{}\", v[i] * 2); if i + n > 1 { println!(\"{}\", i - 2); } }",
    "counting down in u8": "for i in (0..3u8).rev() { println!(\"{}\", i - 2 + n as u8); }",
    "a stepped range": "let s: Vec<u32> = (0..10u32).step_by(4).collect();\nprintln!(\"{:?}\", s);\n"
                       "println!(\"{}\", s.iter().map(|x| x.wrapping_sub(n as u32 * 5)).max().unwrap());",
    "a range of characters": "for c in 'a'..='e' { print!(\"{}\", c); }\n"
                             "let v: Vec<char> = ('x'..'{').collect();\nprintln!(\" {:?} {:?}\", v, 'a'..='c');",
}

JUDGED_BY_RUSTC["an enum as a number"] = (
    "let e = if n > 0 { E::C } else { E::A };\n"
    "println!(\"{} {} {}\", E::B as i32, e as u8 + 1, E::A as usize);")

# Debug text as Rust writes it: floats with an exponent where they are very large or small, and escapes.
JUDGED_BY_RUSTC |= {
    "floats in Debug": "let x = n as f64;\n"
                       "println!(\"{:?}\", vec![1e15 * x, 1e16 * x, 1.5e16, 123456789012345680.0, 1e-4, 1e-5 * x, -1.25e-7, 1e300, 0.1, 3.0]);",
    "escapes in Debug": "let s = format!(\"a\\tb\\r\\0\\u{1b}\\u{7f}é\\u{200b}e\\u{301}\\u{a0}x'\\\"\\\\{}\", n);\n"
                        "println!(\"{:?} {:?} {:?} {:?} {:?}\", s, '\\t', '\\'', '\"', '\\u{301}');",
}

JUDGED_BY_RUSTC["slice patterns"] = (
    "fn describe(v: &[usize]) -> String {\n    match v {\n        [] => \"empty\".to_string(),\n"
    "        [x] => format!(\"one {}\", x),\n        [a, b] => format!(\"two {} {}\", a, b),\n"
    "        [first, .., last] => format!(\"many {}..{}\", first, last),\n    }\n}\n"
    "for v in vec![vec![], vec![n], vec![n, 2], vec![n, 2, 3, 4]] { println!(\"{}\", describe(&v)); }\n"
    "if let [a, b, c, d] = vec![5, 6, 7][..] { println!(\"{} {} {} {}\", a, b, c, d); } else { println!(\"no\"); }")

JUDGED_BY_RUSTC["a move closure"] = (
    "let mut c = n;\nlet mut inc = move || { c += 1; c };\nprintln!(\"{} {} {}\", inc(), inc(), c);\n"
    "let mut total = 0;\nlet mut add = |x: usize| total += x;\nadd(2);\nadd(n);\nprintln!(\"{}\", total);")

JUDGED_BY_RUSTC["Option::take"] = (
    "let mut o = Some(n);\nlet t = o.take();\nlet mut v = vec![Some(1), None, Some(2)];\nlet a = v[0].take();\n"
    "let i = 2;\nlet b = v[i - 1 + 1].take();\nlet mut p = (Some(5), 0);\nlet c = p.0.take();\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?}\", t, o, a, b, v, c, p);")

JUDGED_BY_RUSTC["a range's next"] = (
    "let mut r = 0..n + 2;\nprintln!(\"{:?} {:?} {:?}\", r.next(), r.next(), r);\nlet mut c = r.clone();\n"
    "println!(\"{:?} {:?} {:?}\", c.next(), c.next(), r);\nlet mut q = 5..=5;\nprintln!(\"{:?} {:?}\", q.next(), q.next());\n"
    "let mut it = 'a'..='c';\nwhile let Some(ch) = it.next() { print!(\"{}\", ch); }")

PRELUDE = "#[derive(Clone, Copy, Debug)]\nstruct P { x: i64, y: i64 }\n#[derive(Clone, Copy)]\nenum E { A, B = 1, C }\n"


@pytest.mark.parametrize("name", JUDGED_BY_RUSTC)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = tmp_path / "judged.rs"
    source.write_text(PRELUDE + "fn main() {\n    let n = std::env::args().count();\n" + JUDGED_BY_RUSTC[name] + "\n}\n")
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", source], check=True, capture_output=True)
    theirs = subprocess.run([tmp_path / "judged"], capture_output=True)
    status, stdout, _ = run(compiled(source.read_text(), tmp_path))
    assert (status, stdout) == (theirs.returncode, theirs.stdout.decode())


# Each value stays within its bound while together they use up a heap of 200 MiB: the runner panics, whether or not
# the step that finds no memory can be finished. The sanitizers cannot run under such a limit, so the optimised
# runner does.
USING_UP_THE_HEAP = {  # the body of `main`, and the line that panics
    "strings": ("let mut all = Vec::new();\nloop {\n    all.push(format!(\"{}\", \"x\".repeat(100)));\n}", 5),
    "records": ("let mut head = None;\nloop {\n    head = Some(Box::new(Node { next: head }));\n}", 5),
    "one list": ("let v = vec![0; 40_000_000];\nprintln!(\"{}\", v.len());", 3),
}


@pytest.mark.parametrize("name", USING_UP_THE_HEAP)
def test_a_used_up_heap_is_a_panic(name, tmp_path):
    body, line = USING_UP_THE_HEAP[name]
    program = compiled(f"struct Node {{ next: Option<Box<Node>> }}\nfn main() {{\n{body}\n}}\n", tmp_path)
    limit = 200 << 20
    done = subprocess.run([BUILD / "host/kovra-run", program], capture_output=True,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
    message = f"'main' içinde panik ({line}. satır): bellek tükendi\n"
    assert (done.returncode, done.stdout, done.stderr.decode()) == (101, b"", message)
