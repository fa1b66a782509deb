"""A value that inference finds must be of two types, judged by rustc: where rustc refuses the program as mismatched
types, forj refuses it too, naming both types and the line where the second is met, by every door into the value's
class; the nearest programs that rustc builds, where the compiler could take two places for one, must print what
rustc's build prints and end alike."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, marked_line, refused_by_both

PRELUDE = """
use std::collections::{HashMap, HashSet};
use std::time::Duration;
struct P { x: u8 }
impl P { fn put(&mut self, x: u8) { self.x = x; } }
fn takes(x: u8) -> u8 { x }
fn same<T>(x: T) -> T { x }
fn give(k: usize) -> u8 { let a = 5; let w = a as u16 + 65000; if k > 5 { return (w / 1000) as u8; } a + 250 }
fn shown(k: usize) -> u16 { let a = 5; if k > 5 { return 1u16; } let w: u8 = 7; a + w as u16 }
fn first(v: Option<u16>) -> Option<u8> { let x = v?; Some(x as u8) }
fn level(v: Option<u8>) -> Option<u16> { let x = v?; let y = x as u16 + 65000; Some(y) }
"""

# Each program marks with `// here` the line on which the second type is met.
REFUSED = {
    "a let with a type": ("let a = 5;\nlet b: i64 = a;\nlet c: u8 = a; // here\nprintln!(\"{} {}\", b, c);", "i64", "u8"),
    "an assignment": ("let mut a = 5;\nlet b: i64 = a;\nlet m = 300i64;\na = m as u8; // here\nprintln!(\"{} {}\", a, b);",
                      "i64", "u8"),
    "a compound assignment": ("let mut a = 5;\nlet b: u16 = a;\na += n as u8; // here\nprintln!(\"{} {}\", a, b);",
                              "u16", "u8"),
    "a push": ("let mut v = Vec::new();\nv.push(1i128);\nv.push(n as u128); // here\nprintln!(\"{:?}\", v);", "i128", "u128"),
    "an insert into a map": ("let mut m = HashMap::new();\nm.insert(1u8, 2);\nm.insert(n as u16, 3); // here\n"
                             "println!(\"{}\", m.len());", "u8", "u16"),
    "an insert into a set": ("let mut s = HashSet::new();\ns.insert(n as u32);\ns.insert(2u64); // here\n"
                             "println!(\"{}\", s.len());", "u32", "u64"),
    "an extend": ("let mut v = vec![1u8];\nv.extend(vec![n as u32]); // here\nprintln!(\"{:?}\", v);", "u8", "u32"),
    "a field": ("let k = 5;\nlet w: u16 = k;\nlet p = P { x: k }; // here\nprintln!(\"{} {}\", p.x, w);", "u16", "u8"),
    "a parameter of a function": ("let k = 5;\nlet w: u16 = k;\nprintln!(\"{}\", takes(k)); // here\nprintln!(\"{}\", w);",
                                  "u16", "u8"),
    "a parameter of a method": ("let mut p = P { x: 1 };\nlet k = 5;\nlet w: u16 = k;\np.put(k); // here\n"
                                "println!(\"{} {}\", p.x, w);", "u16", "u8"),
    "a parameter of a closure": ("let f = |x: u8| x;\nlet k = 5;\nlet w: i32 = k;\nprintln!(\"{}\", f(k)); // here\n"
                                 "println!(\"{}\", w);", "i32", "u8"),
    "a closure called at two types": ("let f = |x| x;\nprintln!(\"{}\", f(1u8));\nprintln!(\"{}\", f(n as u16)); // here",
                                      "u8", "u16"),
    "a result": ("fn made() -> u8 {\n    let a = 5;\n    let w: u16 = a;\n    a // here\n}\n// main\nprintln!(\"{}\", made());",
                 "u16", "u8"),
    "a return": ("fn made(k: usize) -> u8 {\n    let a = 5;\n    let w: u16 = a;\n    if k > 0 { return a; } // here\n"
                 "    1\n}\n// main\nprintln!(\"{}\", made(n));", "u16", "u8"),
    "a tuple's part": ("let k = 5;\nlet w: u16 = k;\nlet t: (u8, i32) = (k, 1); // here\nprintln!(\"{:?} {}\", t, w);",
                       "u16", "u8"),
    "an array's part": ("let k = 5;\nlet w: u16 = k;\nlet a = [1u8, k]; // here\nprintln!(\"{:?} {}\", a, w);",
                        "u8", "u16"),
    "a match arm": ("let k = n as u8;\nlet j = n as u16;\nlet x = match n { 1 => k, _ => j }; // here\nprintln!(\"{}\", x);",
                    "u8", "u16"),
    "an if arm": ("let x = if n > 0 { n as u8 } else { n as u16 }; // here\nprintln!(\"{}\", x);", "u8", "u16"),
    "a ?": ("fn f(v: Option<u16>) -> Option<u8> {\n    let x = v?;\n    let y: u8 = x; // here\n    Some(y)\n}\n// main\n"
            "println!(\"{:?}\", f(Some(1)));", "u16", "u8"),
    "an f32 and an f64": ("let a = 1.5f32;\nlet mut b = 2.0;\nb = a;\nlet c: f64 = b; // here\nprintln!(\"{}\", c);",
                          "f32", "f64"),
    "an f64 given for an f32": ("let v: Vec<f32> = Vec::new();\nlet mut w = v.clone();\nw.push(n as f64); // here\n"
                                "println!(\"{:?}\", w);", "f32", "f64"),
    "an integer literal for an f64": ("let x: f64 = 5; // here\nprintln!(\"{}\", x);", "{integer}", "f64"),
    "a float assigned to an integer": ("let mut a = 5;\nprintln!(\"{}\", a);\na = 2.5; // here\nprintln!(\"{}\", a);",
                                       "{integer}", "{float}"),
    "an integer and a float in one list": ("let v = vec![1, 2.5]; // here\nprintln!(\"{:?}\", v);", "{integer}", "{float}"),
    "an integer for an f64 parameter": ("fn half(x: f64) -> f64 { x / 2.0 }\n// main\nprintln!(\"{}\", half(3)); // here",
                                        "{integer}", "f64"),
    "a number given for a text": ("let mut s = String::new();\ns.push('a');\ns = 5; // here\nprintln!(\"{}\", s);",
                                  "String", "{integer}"),
    "a text given for a number": ("let mut k = n;\nk = \"x\".to_string(); // here\nprintln!(\"{}\", k);", "usize", "String"),
    "a list given for a number": ("let mut a = 5;\na = vec![1]; // here\nprintln!(\"{:?}\", a);", "{integer}", "Vec"),
    "a &str given for a number": ("let mut k = n;\nk = \"x\"; // here\nprintln!(\"{}\", k);", "usize", "&str"),
    "a number given for a &str that a String met": ("let s = String::from(\"a\");\nlet mut t = \"b\";\nt = &s;\n"
                                                    "println!(\"{}\", t);\nt = n; // here\nprintln!(\"{}\", t);",
                                                    "&str", "usize"),
}

# A value of a type parameter that only the library's traits bound meets no other type, where rustc refuses that
# (but for an operator or a comparison, which a bound may offer): so an f64 written in the program, which is untyped
# when it runs, does not go on as an f32 there.
S = "struct S { v: f64 }\n"
REFUSED |= {f"a value of a type parameter: {name}": (S + body, one, other) for name, (body, one, other) in {
    "a let of an f32": ("fn keep<T: Copy + std::fmt::Display>(x: T) {\n    let y: f32 = x; // here\n    println!(\"{}\", y);\n}\n"
                        "// main\nlet s = S { v: n as f64 / 10.0 };\nkeep(s.v * 3.0);", "T", "f32"),
    "one that Into bounds": ("fn keep<T: Into<f64> + Copy>(x: T) -> f64 {\n    let y: f32 = x; // here\n    x.into()\n}\n"
                             "// main\nlet s = S { v: n as f64 / 10.0 };\nprintln!(\"{}\", keep(s.v * 3.0));", "T", "f32"),
    "a result": ("fn made<T: Copy>(x: T) -> u8 {\n    x // here\n}\n// main\nprintln!(\"{}\", made(n as u8));", "T", "u8"),
    "an element": ("fn listed<T: Clone>(x: T) -> Vec<u8> {\n    let mut v = vec![1u8];\n    v.push(x); // here\n    v\n}\n"
                   "// main\nprintln!(\"{:?}\", listed(2u8));", "T", "u8"),
    "a method of the receiver's type": ("fn most<T: Ord + Copy>(x: T) -> T {\n    x.max(5) // here\n}\n// main\n"
                                        "println!(\"{}\", most(n));", "T", "{integer}"),
    "one of a generic impl": ("struct Pen<T> { t: T }\nimpl<T: Copy> Pen<T> {\n    fn level(&self) -> f32 {\n"
                              "        let y: f32 = self.t; // here\n        y\n    }\n}\n// main\n"
                              "let s = S { v: n as f64 / 10.0 };\nprintln!(\"{}\", Pen { t: s.v * 3.0 }.level());", "T", "f32"),
    "two type parameters": ("fn swapped<A: Copy, B: Copy>(a: A, b: B) -> (A, B) {\n    (b, a) // here\n}\n// main\n"
                            "println!(\"{:?}\", swapped(1u8, 2u16));", "A", "B"),
}.items()}

# Each closure is a type of its own: two that meet where one type is asked are mismatched types in rustc, by every
# door (an element pushed, put into an array or a map, a branch, an assignment, a part of a Box, an Option or a
# struct), unless both capture nothing and meet as branches or elements, where rustc makes them a function pointer.
OTHER_CLOSURE = "closure", "başka bir closure"
REFUSED |= {f"two closures: {name}": (body, *OTHER_CLOSURE) for name, body in {
    "pushed": "let mut fs = Vec::new();\nfs.push(|x: i32| x + 1);\nfs.push(|x: i32| x * 2); // here\n"
              "println!(\"{}\", fs[1](3));",
    "pushed, the second bound first": "let mut fs = Vec::new();\nfs.push(|x: i32| x + 1);\nlet g = |x: i32| x * 2;\n"
                                      "fs.push(g); // here\nprintln!(\"{}\", fs[1](3));",
    "pushed in Boxes": "let k = n as i32;\nlet mut fs = Vec::new();\nfs.push(Box::new(move |x: i32| x + k));\n"
                       "fs.push(Box::new(move |x: i32| x * k)); // here\nprintln!(\"{}\", fs[1](3));",
    "a vec! of closures that capture": "let k = n as i32;\n"
                                       "let fs = vec![move |x: i32| x + k, move |x: i32| x * k]; // here\n"
                                       "println!(\"{}\", fs[1](3));",
    "an array of closures that capture": "let k = n as i32;\nlet fs = [move |x: i32| x + k, move |x: i32| x * k]; // here\n"
                                         "println!(\"{}\", fs[1](3));",
    "a vec! of Boxes": "let fs = vec![Box::new(|x: i32| x + 1), Box::new(|x: i32| x * 2)]; // here\n"
                       "println!(\"{}\", fs[1](3));",
    "a vec! of references to closures that capture": "let k = n as i32;\nlet a = move |x: i32| x + k;\n"
                                                     "let b = move |x: i32| x * k;\nlet fs = vec![&a, &b]; // here\n"
                                                     "println!(\"{}\", fs[1](3));",
    "branches that capture": "let k = n as i32;\n"
                             "let f = if n > 0 { move |x: i32| x + k } else { move |x: i32| x * k }; // here\n"
                             "println!(\"{}\", f(3));",
    "branches, one of which captures": "let k = n as i32;\n"
                                       "let f = if n > 0 { move |x: i32| x + k } else { |x: i32| x * 2 }; // here\n"
                                       "println!(\"{}\", f(3));",
    "arms that capture": "let k = n as i32;\n"
                         "let f = match n { 1 => move |x: i32| x + k, _ => move |x: i32| x * k }; // here\n"
                         "println!(\"{}\", f(3));",
    "branches of Options": "let o = if n > 0 { Some(|x: i32| x + 1) } else { Some(|x: i32| x * 2) }; // here\n"
                           "println!(\"{}\", o.unwrap()(3));",
    "an assignment": "let mut f = |x: i32| x + 1;\nprintln!(\"{}\", f(3));\nf = |x: i32| x * 2; // here\n"
                     "println!(\"{}\", f(3));",
    "an assignment in a branch": "let mut f = |x: i32| x + 1;\nif n > 5 {\n    f = |x: i32| x * 2; // here\n}\n"
                                 "println!(\"{}\", f(3));",
    "an assignment of a Box": "let mut f = Box::new(|x: i32| x + 1);\nf = Box::new(|x: i32| x * 2); // here\n"
                              "println!(\"{}\", f(3));",
    "inserted into a map": "let mut m = HashMap::new();\nm.insert(\"a\", |x: i32| x + 1);\n"
                           "m.insert(\"b\", |x: i32| x * 2); // here\nprintln!(\"{}\", m[\"b\"](3));",
    "fields of a generic struct": "struct W<F> { f: F }\n// main\n"
                                  "let ws = vec![W { f: |x: i32| x + 1 }, W { f: |x: i32| x * 2 }]; // here\n"
                                  "println!(\"{}\", (ws[1].f)(3));",
    # A named function's value is of a type of its own too.
    "two functions pushed": "fn double(x: i32) -> i32 { x * 2 }\nfn triple(x: i32) -> i32 { x * 3 }\n// main\n"
                            "let mut fs = Vec::new();\nfs.push(double);\nfs.push(triple); // here\nprintln!(\"{}\", fs[1](2));",
    "a function assigned another": "fn double(x: i32) -> i32 { x * 2 }\nfn triple(x: i32) -> i32 { x * 3 }\n// main\n"
                                   "let mut f = double;\nprintln!(\"{}\", f(1));\nf = triple; // here\nprintln!(\"{}\", f(1));",
    "a function and a closure pushed": "fn double(x: i32) -> i32 { x * 2 }\n// main\nlet mut fs = Vec::new();\n"
                                       "fs.push(double);\nfs.push(|x: i32| x + 1); // here\nprintln!(\"{}\", fs[1](2));",
    "two functions inserted into a map": "fn double(x: i32) -> i32 { x * 2 }\nfn triple(x: i32) -> i32 { x * 3 }\n// main\n"
                                         "let mut m = HashMap::new();\nm.insert(\"d\", double);\n"
                                         "m.insert(\"t\", triple); // here\nprintln!(\"{}\", m[\"t\"](2));",
    "a capturing one pushed after a function pointer": "let k = n as i32;\n"
                                                       "let mut fs = vec![|x: i32| x + 1, |x: i32| x * 2];\n"
                                                       "fs.push(move |x: i32| x - k); // here\nprintln!(\"{}\", fs[2](3));",
}.items()}

# Two of the program's own types are two types, by every door: a let, an argument, a result, a push, a field, an
# element taken out of a list by a `remove`, a `first` or a `for`, and an enum's value.
R = ("#[derive(Debug, Clone)]\nstruct Q { x: u8 }\n#[derive(Debug)]\nenum E1 { A }\n#[derive(Debug)]\nenum E2 { A }\n"
     "fn wants(q: Q) -> u8 { q.x }\n")
REFUSED |= {f"two records: {name}": (R + body, "P", other) for name, (body, other) in {
    "a let": ("// main\nlet p = P { x: 1 };\nlet q: Q = p; // here\nprintln!(\"{:?}\", q);", "Q"),
    "an argument": ("// main\nprintln!(\"{}\", wants(P { x: 1 })); // here", "Q"),
    "a result": ("fn gives() -> Q {\n    P { x: 1 } // here\n}\n// main\nprintln!(\"{:?}\", gives());", "Q"),
    "two pushes": ("// main\nlet mut v = Vec::new();\nv.push(P { x: 1 });\nv.push(Q { x: 2 }); // here\n"
                   "println!(\"{}\", v.len());", "Q"),
    "a field": ("struct H { q: Q }\n// main\nlet h = H { q: P { x: 1 } }; // here\nprintln!(\"{}\", h.q.x);", "Q"),
    "a remove": ("// main\nlet mut v = vec![P { x: 1 }];\nlet q: Q = v.remove(0); // here\nprintln!(\"{:?}\", q);", "Q"),
    "a first": ("// main\nlet v = vec![P { x: 1 }];\nlet q: &Q = v.first().unwrap(); // here\nprintln!(\"{:?}\", q);",
                "Q"),
    "a for": ("// main\nlet v = vec![P { x: 1 }];\nfor p in v {\n    let q: Q = p; // here\n    println!(\"{:?}\", q);\n}",
              "Q"),
}.items()}
REFUSED["two records: what an operator of one gives"] = (
    R + "impl std::ops::Neg for Q {\n    type Output = P;\n    fn neg(self) -> P { P { x: self.x } }\n}\n"
    "// main\nlet q = Q { x: 1 };\nlet back: Q = -q; // here\nprintln!(\"{:?}\", back);", "P", "Q")
REFUSED["two enums"] = (R + "// main\nlet e: E2 = E1::A; // here\nprintln!(\"{:?}\", e);", "E1", "E2")


def source_of(body):
    return in_main(body, PRELUDE)


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_names_both_types_and_the_line(name, tmp_path):
    body, one, other = REFUSED[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, ("E0308", "E0277"))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: uyumsuz türler" in ours.stderr, ours.stderr
    assert f"hem {one} hem {other}" in ours.stderr or f"hem {other} hem {one}" in ours.stderr, ours.stderr


# Where the compiler might take two places for one although rustc keeps them apart: each door's neighbour that rustc
# builds. Values are chosen so that a wrong type would overflow or print otherwise.
AGREED = {
    "a generic function at two types": "println!(\"{} {}\", same(200u8) as u32 + 100, same(n as u16) + 65000);",
    "into and from": "let a = 5u8;\nlet b: u16 = a.into();\nlet c: u32 = a.into();\nlet d: i64 = (n as i32).into();\n"
                     "println!(\"{} {} {}\", b + 65000, c + 4_000_000_000, d * 5_000_000_000);",
    "a cast of an inferred value": "let k = 5;\nlet w: u16 = k;\nlet c = k as u8;\nlet d = (k * 1000) as u8;\n"
                                   "println!(\"{} {} {}\", w + 65000, c + 250, d);",
    "shifts with their own right side": "let a = 1u64 << 3u8;\nlet b = 200u8 >> n;\nlet s = 2;\nlet c = 1i64 << s;\n"
                                        "let t: u8 = s;\nprintln!(\"{} {} {} {}\", a, b + 155, c * 4_000_000_000, t + 250);",
    "pow's u32 exponent": "let e = 3;\nlet b = 2u64.pow(e);\nlet f: u32 = e;\nlet c = (n as u8).pow(2);\n"
                          "println!(\"{} {} {}\", b * 3_000_000_000, f + 4_000_000_000, c + 250);",
    "a Duration times a u32": "let k = 3;\nlet d = Duration::from_millis(5) * k;\nlet kk: u32 = k;\n"
                              "println!(\"{:?} {}\", d, kk + 4_000_000_000);",
    "indices": "let v = vec![200u8, 1];\nlet i = 0;\nlet j: usize = i;\nlet t = [1u16; 3];\n"
               "println!(\"{} {} {}\", v[i] + 55, v[j + 1], t[i] + 65000);",
    "rest patterns": "let (a, .., b) = (200u8, 2u16, 3_000_000_000u32);\nlet [c, .., d] = [1u16, 2, 65000];\n"
                     "println!(\"{} {} {}\", a + 55, b + 1_000_000_000, c + d);",
    "shadowing": "let a = 200u8;\nlet a = a as u16 + 65000;\nlet a: i64 = a as i64 * 5_000_000_000;\nprintln!(\"{}\", a);",
    "a ? that hands on the value": "println!(\"{:?} {:?}\", first(Some(300 + n as u16)), level(Some(200)).map(|x| x.wrapping_add(500)));",
    "a result and a return of one type": "println!(\"{} {}\", give(n), shown(n).wrapping_add(65530));",
    "two closures of one shape": "let f = |x: u8| x;\nlet g = |x: u16| x;\nprintln!(\"{} {}\", f(200) + 55, g(60000) + 5535);",
    "arms through casts": "let x = if n > 0 { n as u8 as u16 } else { n as u16 };\n"
                          "let y = match n { 1 => 65000, _ => x };\nprintln!(\"{}\", y + x + 534);",
    "floats and the integers that their methods take": "let x = 2.0;\nlet y: f64 = x;\nlet k = 3;\n"
                                                         "println!(\"{} {} {} {}\", y.powi(k), x.powf(0.5), (n as f64) * 2.5, (k + n as i32).wrapping_mul(1_000_000_000));",
    # rustc derefs a `&String` or a `&Box<String>` to a `&str`: where the two meet, no mismatch.
    "a String and a &str that meet": "fn pick(first: bool, owned: &String) -> &str {\n    if first { \"lit\" } else { owned }\n}\n"
                                     "// main\nlet owned = String::from(\"own\");\nlet mut words = vec![owned.clone()];\n"
                                     "words.push(\"x\".to_string());\nlet s: &str = &owned;\n"
                                     "let t = if words.len() > n { s } else { \"y\" };\nlet mut acc = String::new();\n"
                                     "acc += t;\nacc += &words[1];\nlet joined = acc.clone() + \"!\" + &owned;\n"
                                     "let b = Box::new(owned.clone());\nlet c: &str = &b;\n"
                                     "println!(\"{} {} {} {}\", pick(n > 0, &owned), pick(n > 5, &owned), joined, c);\n"
                                     "println!(\"{}\", t == \"own\");\n"
                                     "for w in words { println!(\"{}\", w); }",
    "floats kept apart by a cast": "let a = 1.1f32;\nlet b = a as f64 * 3.0;\nlet c = b as f32 + a;\n"
                                   "println!(\"{} {} {}\", a * 3.0, b, c);",
}
# Closures that meet where rustc finds them one type: as a function pointer where they capture nothing, or a type
# that is written (`fn(..)`, `Box<dyn Fn(..)>`, `&dyn Fn(..)`) and takes them, through a `let`, a parameter, a
# field, a result or an assignment; and one closure met twice, made in a loop or made by one function.
AGREED |= {f"closures: {name}": body for name, body in {
    "that capture nothing, as elements and branches": "let a = vec![|x: i32| x + 1, |x: i32| x * 2];\n"
                                                      "let b = [|x: i32| x - 1, |x: i32| x * 3];\n"
                                                      "let c = if n > 0 { |x: i32| x + 10 } else { |x: i32| x * 10 };\n"
                                                      "let d = match n { 1 => |x: i32| x + 20, _ => |x: i32| x * 20 };\n"
                                                      "let (p, q) = (|x: i32| x, |x: i32| -x);\nlet e = vec![p, q];\n"
                                                      "println!(\"{} {} {} {} {}\", a[1](3), b[1](3), c(3), d(3), e[1](3));",
    "a function pointer that more are pushed to or assigned": "let mut fs = vec![|x: i32| x + 1, |x: i32| x * 2];\n"
                                                              "fs.push(|x: i32| x - 1);\n"
                                                              "let mut g = if n > 0 { |x: i32| x + 1 } else { |x: i32| x * 2 };\n"
                                                              "println!(\"{}\", g(3));\ng = |x: i32| x - 1;\n"
                                                              "println!(\"{} {}\", g(3), fs[2](3));",
    "a written fn type": "let mut fs: Vec<fn(i32) -> i32> = Vec::new();\nfs.push(|x| x + 1);\nfs.push(|x| x * 2);\n"
                         "let v: Vec<fn(i32) -> i32> = vec![|x| x + 1, |x| x * 2];\n"
                         "let mut f: fn(i32) -> i32 = |x| x + 1;\nprintln!(\"{}\", f(3));\nf = |x| x * 2;\n"
                         "let g: fn(i32) -> i32 = if n > 0 { |x| x + 1 } else { |x| x * 2 };\n"
                         "println!(\"{} {} {} {}\", fs[1](3), v[1](3), f(3), g(3));",
    "written Box<dyn Fn> and &dyn Fn types": "struct S { fs: Vec<Box<dyn Fn(i32) -> i32>> }\n"
                                             "fn run(fs: &[&dyn Fn(i32) -> i32]) -> i32 { fs.iter().map(|f| f(2)).sum() }\n"
                                             "fn pick(up: bool, k: i32) -> Box<dyn Fn(i32) -> i32> {\n"
                                             "    if up { Box::new(move |x| x + k) } else { Box::new(move |x| x * k) }\n}\n"
                                             "// main\nlet k = n as i32;\nlet a = move |x: i32| x + k;\n"
                                             "let b = move |x: i32| x * k;\nprintln!(\"{}\", run(&[&a, &b]));\n"
                                             "let s = S { fs: vec![Box::new(move |x| x - k), Box::new(move |x| x * 3 + k)] };\n"
                                             "let mut t: Vec<Box<dyn Fn(i32) -> i32>> = Vec::new();\n"
                                             "t.push(Box::new(move |x| x + k));\nt.push(Box::new(move |x| x * k));\n"
                                             "let u: Vec<Box<dyn Fn(i32) -> i32>> = vec![Box::new(move |x| x + k), Box::new(|x| x)];\n"
                                             "let mut f: Box<dyn Fn(i32) -> i32> = Box::new(|x| x + 1);\n"
                                             "println!(\"{}\", f(3));\nf = Box::new(move |x| x * k);\n"
                                             "let mut g: &dyn Fn(i32) -> i32 = &a;\nprintln!(\"{}\", g(1));\ng = &b;\n"
                                             "let w: Vec<&dyn Fn(i32) -> i32> = vec![&a, &b];\n"
                                             "println!(\"{} {} {} {} {} {}\", s.fs[1](4), pick(n > 0, 3)(5) + pick(n > 5, 3)(5), t[1](3), u[0](3), f(3), g(1) + w[1](2));",
    "one closure met twice, one made in a loop, one made by a function": "fn mk(k: i32) -> impl Fn(i32) -> i32 { move |x| x + k }\n"
                                                                         "// main\nlet f = |x: i32| x + 1;\nlet mut g = f;\n"
                                                                         "g = f;\nlet mut fs = Vec::new();\nfs.push(f);\nfs.push(g);\n"
                                                                         "let mut hs = Vec::new();\nfor k in 0..3 { hs.push(move |x: i32| x + k); }\n"
                                                                         "let mut ms = Vec::new();\nms.push(mk(1));\nms.push(mk(2));\n"
                                                                         "println!(\"{} {} {}\", fs[1](3), hs[2](3), ms[1](3));",
    "named functions as elements, branches, one met twice and written fn types": "fn double(x: i32) -> i32 { x * 2 }\n"
        "fn triple(x: i32) -> i32 { x * 3 }\nfn id<T>(x: T) -> T { x }\n// main\nlet a = vec![double, triple];\n"
        "let b = if n > 0 { double } else { triple };\nlet mut c = Vec::new();\nc.push(double);\nc.push(double);\n"
        "let mut d: Vec<fn(i32) -> i32> = Vec::new();\nd.push(double);\nd.push(triple);\n"
        "let mut e = vec![double, triple];\ne.push(|x| x + 1);\nlet f = [double as fn(i32) -> i32, triple];\n"
        "let mut g = Vec::new();\ng.push(double as fn(i32) -> i32);\ng.push(triple);\nlet h = [id::<i32>, id::<i32>];\n"
        "println!(\"{} {} {} {} {} {} {} {}\", a[1](2), b(2), c[1](2), d[1](2), e[2](2), f[1](2), g[1](2), h[0](2));",
    "bodies whose names are their own": "let c = |x: i32| { let k = 1; x + k };\nlet k = 5;\n"
                                        "let d = |x: i32| { let k = 2; x * k };\nlet f = if n > 0 { c } else { d };\n"
                                        "let e = [|x: i32| { let k = x; k + 1 }, |k: i32| k * 2];\n"
                                        "println!(\"{} {} {}\", f(3), k, e[1](4));",
}.items()}
# The values of a type parameter among themselves, through the library's own methods and into other generic
# functions, and beside another type where a bound offers a conversion, an operator or a comparison with it.
GENERIC = """
use std::ops::{Add, Mul};
fn largest<T: PartialOrd + Copy>(v: &[T]) -> T { let mut m = v[0]; for &x in v { if x > m { m = x; } } m }
fn twice<T: Clone>(x: T) -> (T, T) { (x.clone(), x) }
fn count<T: PartialEq>(v: &[T], x: &T) -> usize { v.iter().filter(|y| *y == x).count() }
fn total<T: Add<Output = T> + Copy>(v: &[T]) -> T { let mut s = v[0]; for &x in &v[1..] { s = s + x; } s }
fn scaled<T: Mul<f32, Output = f32> + Copy>(x: T) -> f32 { x * 2.5 }
fn kept<T>(v: Vec<T>) -> Vec<T> { let mut w = Vec::new(); for x in v { w.push(x); } w }
fn wrapped<T>(x: T) -> Option<T> { Some(x) }
fn most<T: Ord + Copy>(a: T, b: T) -> T { a.max(b) }
fn sorted<T: Ord + Clone>(v: &[T]) -> Vec<T> { let mut w = v.to_vec(); w.sort(); w.dedup(); w }
fn distinct<T: std::hash::Hash + Eq + Clone>(v: &[T]) -> usize { let s: HashSet<T> = v.iter().cloned().collect(); s.len() }
fn at<T: PartialEq>(v: &[T], x: T) -> Option<usize> { v.iter().position(|y| *y == x) }
fn repeated<T: Copy + Add<Output = T>>(x: T, k: usize) -> T { let mut s = x; for _ in 1..k { s = s + x; } s }
fn summed<T: std::iter::Sum<T> + Copy>(v: &[T]) -> T { v.iter().copied().sum() }
fn debugged<T: std::fmt::Debug>(v: Vec<T>) -> String { format!("{:?}", v) }
fn applied<T, F: Fn(T) -> T>(x: T, f: F) -> T { f(x) }
fn widened<T: Into<u64> + Copy>(v: &[T]) -> u64 { v.iter().map(|&x| x.into()).sum() }
fn nested<T: PartialOrd + Copy>(v: &[T]) -> (T, usize) { (largest(v), count(v, &v[0])) }
fn near<T: PartialEq<f64> + PartialOrd<f64> + Copy>(x: T) -> bool { x == 1.5 || x < 0.25 }
fn bytes<I: Iterator<Item = u8>>(v: I) -> u8 { let mut t = 0; for b in v { t += b; } t }
fn plus<T: Add<f32, Output = f32> + Copy>(x: T) -> f32 { x + 0.1 }
struct Pen<T> { t: T }
impl<T: Copy + PartialOrd> Pen<T> {
    fn larger(&self, o: T) -> T { if o > self.t { o } else { self.t } }
    fn both(&self) -> (T, T) { let k = self.t; (k, self.larger(k)) }
}
struct Meters(f32);
impl Mul<f32> for Meters { type Output = f32; fn mul(self, k: f32) -> f32 { self.0 * k } }
impl Clone for Meters { fn clone(&self) -> Meters { Meters(self.0) } }
impl Copy for Meters {}
"""
AGREED |= {f"values of a type parameter: {name}": GENERIC + "// main\n" + body for name, body in {
    "among themselves": "let v = vec![200u8, 100, 250];\nprintln!(\"{} {:?} {} {}\", largest(&v) as u32 + 1, twice(n as u16), "
                        "count(&v, &100), total(&[2_000_000_000u32, 2_000_000_000]));",
    "in collections": "println!(\"{:?} {:?} {} {:?} {}\", kept(vec![200u8, 1]), wrapped(n as i64 * 5_000_000_000), most(3u8, 250), "
                      "sorted(&[3u16, 1, 3]), distinct(&[1u8, 1, 2]));",
    "by their methods": "println!(\"{:?} {} {} {}\", at(&[1u8, 2], 2), repeated(100u8, 2) + 55, summed(&[200u16, 300]) + 65000, "
                        "debugged(vec![1u8]));",
    "through a closure and into another": "println!(\"{} {} {:?}\", applied(200u8, |x| x + 55), widened(&[4_000_000_000u32, 1]), "
                                          "nested(&[1u8, 200]));",
    "an operator that a bound offers": "println!(\"{}\", scaled(Meters(1.1 * n as f32)));",
    "in a generic impl": "let p = Pen { t: 200u8 };\nlet q = Pen { t: 3_000_000_000u32 };\n"
                         "println!(\"{} {:?} {}\", p.larger(n as u8) + 55, q.both(), q.larger(1) + 1_000_000_000);",
    "bounds with type arguments": "println!(\"{} {} {}\", near(1.5 * n as f64), bytes(vec![100u8, 155].into_iter()), "
                                  "plus(0.2f32 * n as f32));",
}.items()}

# A value known only by a trait of the program's may be of any type that implements it: a number, a text or a list.
TRAITS = """
trait Unit { fn u(&self) -> i32; }
struct S;
impl Unit for S { fn u(&self) -> i32 { 9 } }
impl Unit for u8 { fn u(&self) -> i32 { *self as i32 + 200 } }
impl Unit for i64 { fn u(&self) -> i32 { (*self / 1_000_000_000) as i32 } }
impl Unit for f64 { fn u(&self) -> i32 { (*self * 2.0) as i32 } }
impl Unit for String { fn u(&self) -> i32 { self.len() as i32 } }
impl Unit for Vec<u8> { fn u(&self) -> i32 { self.len() as i32 * 10 } }
fn by_impl(x: impl Unit) -> i32 { x.u() }
fn by_ref(x: &dyn Unit) -> i32 { x.u() }
fn boxed(x: Box<dyn Unit>) -> i32 { x.u() }
"""
AGREED |= {
    "values of a trait of the program's: numbers, texts and lists": TRAITS + "// main\n"
    "let mut all: Vec<Box<dyn Unit>> = Vec::new();\nall.push(Box::new(S));\nall.push(Box::new(3u8));\n"
    "all.push(Box::new(String::from(\"ab\")));\n"
    "println!(\"{} {} {} {} {}\", by_impl(1u8) + by_impl(5_000_000_000i64), by_impl(String::from(\"abc\")), "
    "by_ref(&vec![1u8, 2]) + by_ref(&2.5f64), boxed(Box::new(250u8)), all.iter().map(|b| b.u()).sum::<i32>());",
}


# Where a declared type names a trait object, each part of what is given to it is coerced to it on its own, by every
# door that declares one: a let, a parameter of a function or a method, a result, a field, an assignment and a
# closure's result, through lists, arrays, tuples, Options, branches and blocks.
BOXES = TRAITS + """fn sum(v: &[Box<dyn Unit>]) -> i32 { v.iter().map(|b| b.u()).sum() }
fn total(v: Vec<Box<dyn Unit>>) -> i32 { sum(&v) }
fn made(k: usize) -> Vec<Box<dyn Unit>> { if k > 5 { return vec![Box::new(S), Box::new(1u8)]; } vec![Box::new(3u8), Box::new(S)] }
fn picked(k: usize) -> Box<dyn Unit> { match k { 1 => Box::new(3u8), _ => Box::new(S) } }
struct H { v: Vec<Box<dyn Unit>> }
impl H { fn add(&self, v: Vec<Box<dyn Unit>>) -> i32 { sum(&self.v) + sum(&v) } }
// main
"""
AGREED |= {
    "trait objects by a let": BOXES + "let c: Vec<Box<dyn Unit>> = vec![Box::new(3u8), Box::new(S)];\n"
    "let a: [Box<dyn Unit>; 2] = [Box::new(S), Box::new(4u8)];\n"
    "let o: Option<Box<dyn Unit>> = Some(Box::new(5u8));\n"
    "let t: (i32, Vec<Box<dyn Unit>>) = (1, vec![Box::new(String::from(\"ab\")), Box::new(vec![1u8]), Box::new(S)]);\n"
    "let w: Vec<Vec<Box<dyn Unit>>> = vec![vec![Box::new(1u8), Box::new(S)], vec![]];\n"
    "let r: Vec<&dyn Unit> = vec![&3u8, &S];\n"
    "let s: Vec<Option<Box<dyn Unit>>> = vec![Some(Box::new(2u8)), Some(Box::new(S)), None];\n"
    "let b: Box<dyn Unit> = if n > 0 { Box::new(3u8) } else { Box::new(S) };\n"
    "println!(\"{} {} {} {} {} {} {} {}\", sum(&c), sum(&a), o.unwrap().u(), sum(&t.1), sum(&w[0]), r[0].u() + r[1].u(), "
    "s.len(), b.u());",
    "trait objects by other doors": BOXES + "let h = H { v: vec![Box::new(3u8), Box::new(S)] };\n"
    "let mut c: Vec<Box<dyn Unit>> = Vec::new();\nc = vec![Box::new(S), Box::new(7u8)];\n"
    "let f = || -> Vec<Box<dyn Unit>> { vec![Box::new(3u8), Box::new(S)] };\n"
    "println!(\"{} {} {} {} {} {} {}\", total(vec![Box::new(3u8), Box::new(S)]), sum(&made(n)), sum(&made(9)), picked(n).u(), "
    "h.add(vec![Box::new(S), Box::new(1u8)]), sum(&c), sum(&f()));",
    "trait objects cast in place": BOXES + "let c = vec![Box::new(3u8) as Box<dyn Unit>, Box::new(S)];\n"
    "println!(\"{}\", sum(&c));",
    "trait objects behind a reference": BOXES + "let c: &[Box<dyn Unit>] = &[Box::new(3u8), Box::new(S)];\n"
    "let r: [&dyn Unit; 2] = [&3u8, &S];\n"
    "println!(\"{} {} {}\", sum(c), sum(&[Box::new(S), Box::new(4u8)]), r[0].u() + r[1].u());",
}

# With no declared trait object, the elements meet each other, which rustc refuses.
BOXES_REFUSED = {
    "boxes of two types in a list": (BOXES + "let c = vec![Box::new(3u8), Box::new(S)]; // here\n"
                                     "println!(\"{}\", c.len());", "u8", "S"),
    "boxes of two types in branches": (BOXES + "let b = if n > 0 { Box::new(3u8) } else { Box::new(S) }; // here\n"
                                       "println!(\"{}\", b.u());", "u8", "S"),
    "boxes of two types given to a generic method": (BOXES + "let mut c: Vec<Box<dyn Unit>> = Vec::new();\n"
                                                     "c.extend(vec![Box::new(3u8), Box::new(S)]); // here\n"
                                                     "println!(\"{}\", c.len());", "u8", "S"),
    "boxes of two types declared as one": (BOXES + "let c: Vec<Box<u8>> = vec![Box::new(3u8), Box::new(S)]; // here\n"
                                           "println!(\"{}\", c.len());", "u8", "S"),
}


@pytest.mark.parametrize("name", BOXES_REFUSED)
def test_boxes_of_two_types_without_a_trait_object_are_refused(name, tmp_path):
    body, one, other = BOXES_REFUSED[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, ("E0308",))
    assert f"{marked_line(source)}. satır: uyumsuz türler" in ours.stderr, ours.stderr
    assert f"hem {one} hem {other}" in ours.stderr or f"hem {other} hem {one}" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: records that meet as trait objects (boxed, behind a reference, a type parameter,
# an `impl Trait`), an alias, generic records of two records, variants that hold them, and the library's own types.
AGREED |= {
    "records as trait objects, aliases and generic records": """
use std::time::Instant;
use std::cmp::Reverse;
trait Shape { fn area(&self) -> f64; }
#[derive(Debug, Clone, Copy, PartialEq)] struct Sq { s: f64 }
#[derive(Debug, Clone, Copy, PartialEq)] struct Ci { r: f64 }
impl Shape for Sq { fn area(&self) -> f64 { self.s * self.s } }
impl Shape for Ci { fn area(&self) -> f64 { 3.0 * self.r * self.r } }
type Alias = Sq;
#[derive(Debug)] struct Wrap<T> { x: T }
#[derive(Debug)] enum E { A(Sq), B { c: Ci } }
impl Sq { fn new() -> Self { Sq { s: 1.0 } } fn me(&self) -> Self { *self } }
fn make(big: bool) -> Box<dyn Shape> { if big { Box::new(Sq { s: 2.0 }) } else { Box::new(Ci { r: 1.0 }) } }
fn pick(a: &dyn Shape) -> f64 { a.area() }
fn gen<T: Shape>(t: T) -> f64 { t.area() }
fn imp() -> impl Shape { Ci { r: 2.0 } }
// main
let a: Alias = Sq { s: 3.0 };
let b: Sq = a;
let mut v: Vec<Box<dyn Shape>> = Vec::new();
v.push(Box::new(Sq { s: 1.0 }));
v.push(Box::new(Ci { r: 1.0 }));
let shapes: Vec<&dyn Shape> = vec![&a, &Ci { r: 0.5 }];
let w = Wrap { x: Sq::new() };
let w2 = Wrap { x: Ci { r: 1.0 } };
let es = vec![E::A(b), E::B { c: Ci { r: 2.0 } }];
let t0 = Instant::now();
let d: Duration = t0.elapsed();
let d2 = Duration::from_millis(5) + d;
let mut r = vec![Reverse(3), Reverse(1)];
r.sort();
let bs = vec![b];
let first: &Sq = bs.first().map(|x| x).unwrap_or(&b);
let total: f64 = v.iter().map(|s| s.area()).sum::<f64>() + shapes.iter().map(|s| s.area()).sum::<f64>();
let o: Option<Sq> = Some(b.me());
let m = if n > 5 { make(true) } else { make(false) };
println!("{} {} {:?} {:?} {} {} {}", total, pick(&a) + pick(&Ci { r: 1.0 }), w, w2.x, es.len(), d2 >= d, r[0].0);
println!("{:?} {:?} {} {} {} {}", first, o, m.area(), gen(a) + gen(Ci { r: 1.0 }), imp().area(), b == a);
""",
    "a generic record of two records": """
#[derive(Debug, Clone)] struct Pa { a: i32 }
#[derive(Debug, Clone)] struct Q { a: i32 }
#[derive(Debug)] struct Pair<A, B> { a: A, b: B }
impl From<Pa> for Q { fn from(p: Pa) -> Q { Q { a: p.a } } }
// main
let p = Pair { a: Pa { a: 1 }, b: Q { a: 2 } };
let q: Q = p.a.clone().into();
let q2 = Q::from(p.a.clone());
let list = vec![Pair { a: Pa { a: 3 }, b: Q { a: 4 } }];
let x: &Pa = &list[0].a;
let y: Q = list[0].b.clone();
println!("{:?} {:?} {:?} {:?} {:?}", p, q, q2, x, y);
""",
    "boxes of records as trait objects": """
trait Shape { fn area(&self) -> f64; }
struct Sq { s: f64 }
struct Ci { r: f64 }
impl Shape for Sq { fn area(&self) -> f64 { self.s * self.s } }
impl Shape for Ci { fn area(&self) -> f64 { 3.0 * self.r * self.r } }
enum Kind { Sq(Sq), Ci(Ci) }
struct Holder { items: Vec<Box<dyn Shape>> }
// main
let a: Box<dyn Shape> = match n { 1 => Box::new(Sq { s: 1.0 }), _ => Box::new(Ci { r: 1.0 }) };
let b = if n == 1 { Box::new(Sq { s: 2.0 }) as Box<dyn Shape> } else { Box::new(Ci { r: 1.0 }) };
let mut h = Holder { items: vec![] };
h.items.push(Box::new(Sq { s: 3.0 }));
h.items.push(Box::new(Ci { r: 3.0 }));
let ks = vec![Kind::Sq(Sq { s: 1.0 }), Kind::Ci(Ci { r: 1.0 })];
let mut t = 0.0;
for k in &ks { t += match k { Kind::Sq(s) => s.area(), Kind::Ci(c) => c.area() }; }
let refs: Vec<&dyn Shape> = h.items.iter().map(|b| b.as_ref()).collect();
println!("{}", refs.len());
let mut all: Vec<Box<dyn Shape>> = Vec::new();
all.extend(h.items.drain(..));
all.push(a);
all.push(b);
let first: &Box<dyn Shape> = all.first().unwrap();
println!("{} {} {}", t, all.len(), first.area());
""",
    "operators between records, of the types their impls give": """
use std::ops::{Add, Mul, Neg, Sub, Index, Rem};
#[derive(Debug, Clone, Copy)] struct V2 { x: i32 }
#[derive(Debug, Clone, Copy)] struct Sc { k: i32 }
#[derive(Debug, Clone, Copy)] struct Area { a: i32 }
impl Add for V2 { type Output = V2; fn add(self, o: V2) -> V2 { V2 { x: self.x + o.x } } }
impl Mul<Sc> for V2 { type Output = V2; fn mul(self, s: Sc) -> V2 { V2 { x: self.x * s.k } } }
impl Rem for V2 { type Output = Area; fn rem(self, o: V2) -> Area { Area { a: self.x * o.x } } }
impl Sub<V2> for Sc { type Output = Sc; fn sub(self, o: V2) -> Sc { Sc { k: self.k - o.x } } }
impl Neg for V2 { type Output = Sc; fn neg(self) -> Sc { Sc { k: -self.x } } }
struct Grid { cells: Vec<V2> }
impl Index<usize> for Grid { type Output = V2; fn index(&self, i: usize) -> &V2 { &self.cells[i] } }
impl Default for Sc { fn default() -> Self { Sc { k: 7 } } }
impl From<V2> for Sc { fn from(v: V2) -> Sc { Sc { k: v.x } } }
// main
let a = V2 { x: 2 };
let b = a + a;
let c: V2 = a * Sc { k: 3 };
let d: Area = a % b;
let e: Sc = Sc { k: 1 } - a;
let f: Sc = -a;
let g = Grid { cells: vec![a, b] };
let h: V2 = g[1];
let i: Sc = Default::default();
let j: Sc = a.into();
let k = Sc::from(b);
let mut m = a;
m = m + b;
println!("{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", b, c, d, e, f, h, i, j, k, m);
""",
    "Self and generic methods of records": """
#[derive(Debug, Clone, PartialEq)] struct Pb { a: i32 }
#[derive(Debug, Clone, PartialEq)] struct Qb { p: Pb }
impl Pb { fn new(a: i32) -> Self { Self { a } } fn wrap(self) -> Qb { Qb { p: self } } fn twice(&self) -> Self { Pb::new(self.a * 2) } }
impl Qb { fn inner(&self) -> &Pb { &self.p } fn from_p(p: Pb) -> Self { Qb { p } } }
fn pick<T: Clone>(a: &T, b: &T, first: bool) -> T { if first { a.clone() } else { b.clone() } }
// main
let p = Pb::new(1);
let q = p.clone().wrap();
let r: &Pb = q.inner();
let s: Qb = Qb::from_p(p.twice());
let t: Pb = pick(&p, r, true);
let u: Qb = pick(&q, &s, false);
let list: Vec<Qb> = vec![p.clone()].into_iter().map(|x| x.wrap()).collect();
let back: Vec<Pb> = list.iter().map(|x| x.inner().clone()).collect();
println!("{:?} {:?} {:?} {:?} {:?} {:?} {:?}", q, r, s, t, u, list, back);
""",
    "records through generics, holders and the library": """
use std::rc::Rc;
use std::ops::Add;
#[derive(Debug, Clone, Copy, PartialEq, Default)] struct Pc { a: i32 }
#[derive(Debug, Clone, Copy, PartialEq, Default)] struct Qc { b: i32 }
impl Add for Pc { type Output = Pc; fn add(self, o: Pc) -> Pc { Pc { a: self.a + o.a } } }
impl std::iter::Sum for Pc { fn sum<I: Iterator<Item = Pc>>(it: I) -> Pc { it.fold(Pc::default(), |x, y| x + y) } }
fn both<T: Add<Output = T> + Copy>(a: T, b: T) -> T { a + b }
struct Pair<A, B>(A, B);
// main
let p = same(Pc { a: 1 });
let q = same(Qc { b: 2 });
let r = both(p, Pc { a: 3 });
let s: Pc = vec![p, r].into_iter().fold(Pc::default(), |x, y| x + y);
let mut m: std::collections::HashMap<i32, Pc> = std::collections::HashMap::new();
m.insert(1, p);
let got: Option<&Pc> = m.get(&1);
let bx: Box<Pc> = Box::new(p);
let unboxed: Pc = *bx;
let rc = Rc::new(q);
let inner: Qc = *rc;
let pair = Pair(p, q);
let (mut x, mut y) = (Pc { a: 5 }, Pc { a: 6 });
std::mem::swap(&mut x, &mut y);
let o: Option<Qc> = Some(q).or(Some(Qc::default()));
let d: (Pc, Qc) = Default::default();
let best = vec![p, r].into_iter().max_by_key(|v| v.a).unwrap();
let v: Vec<Qc> = vec![p].iter().map(|x| Qc { b: x.a }).collect();
println!("{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", p, q, r, s, got, unboxed, inner, pair.0, pair.1);
println!("{:?} {:?} {:?} {:?} {:?} {:?}", x, y, o, d, best, v);
""",
    "an own iterator and shared records": """
use std::rc::Rc;
use std::cell::RefCell;
struct Counter { n: u32 }
impl Iterator for Counter { type Item = u32; fn next(&mut self) -> Option<u32> { if self.n < 3 { self.n += 1; Some(self.n) } else { None } } }
#[derive(Debug)] struct Node { v: i32, next: Option<Rc<RefCell<Node>>> }
// main
let c = Counter { n: 0 };
let v: Vec<u32> = c.collect();
let tail = Rc::new(RefCell::new(Node { v: 2, next: None }));
let head = Node { v: 1, next: Some(tail.clone()) };
let nodes = vec![Rc::new(RefCell::new(head))];
let first = nodes.first().unwrap();
let x: i32 = first.borrow().v;
for each in nodes.iter() { println!("{}", each.borrow().v); }
println!("{:?} {} {}", v, x, tail.borrow().v);
""",
}


@pytest.mark.parametrize("name", AGREED)
def test_what_rustc_builds_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# A closure's parameter without a written type that the closure first takes apart by a pattern is a value of the
# type that the pattern names: rustc types the body where the closure is made, and a pattern peels no reference off a
# type not yet known. A reference given to it at a call is mismatched.
TAKEN_APART = ("enum E { A(u8), B }\n// main\nlet e = String::from(\"e\");\nlet o = Some(String::from(\"o\"));\n"
               "let v = Some(n as u8);\nlet t = (n as u8, 2u8);\nlet p = P { x: 3 };\nlet a = E::A(4);\n")
TAKEN_APART_REFUSED = {
    "a match whose arms give a part and a reference": (
        "let l = |o| match o { Some(s) => s, None => &e };\nprintln!(\"{}\", l(&o)); // here", "Option<_>"),
    "a match in a block": ("let l = |o| { match o { Some(x) => x, None => 0 } };\nprintln!(\"{}\", l(&v)); // here",
                           "Option<_>"),
    "an if let": ("let l = |o| if let Some(x) = o { x } else { 0 };\nprintln!(\"{}\", l(&v)); // here", "Option<_>"),
    "a let else": ("let l = |o| { let Some(x) = o else { return 0 }; x };\nprintln!(\"{}\", l(&v)); // here",
                   "Option<_>"),
    "a variant of the program's": ("let l = |w| match w { E::A(x) => x, E::B => 0 };\n"
                                   "println!(\"{}\", l(&a)); // here", "E"),
    "a tuple parameter": ("let c = |(x, y)| x + y;\nprintln!(\"{}\", c(&t)); // here", "(..)"),
    "a struct parameter": ("let c = |P { x }| x;\nprintln!(\"{}\", c(&p)); // here", "P"),
    "a move closure called twice": ("let l = move |o| match o { Some(x) => x, None => 0 };\n"
                                    "println!(\"{}\", l(v));\nprintln!(\"{}\", l(&v)); // here", "Option<_>"),
}

TAKEN_APART_BUILDS = {
    "the parts lent": "let l = |o| match o { Some(s) => s, None => &e };\nprintln!(\"{}\", l(o.as_ref()));",
    "a clone and a value": "let l = |o| match o { Some(x) => x + 1, None => 0 };\nprintln!(\"{} {}\", l(v), l(v.clone()));",
    "a reference written": "let l = |o: &Option<u8>| match o { Some(x) => *x, None => 0 };\nprintln!(\"{}\", l(&v));",
    "a reference taken apart": "let c = |&(x, y)| x + y;\nprintln!(\"{}\", c(&t));",
    "a tuple given by value": "let c = |(x, y)| x + y;\nprintln!(\"{} {}\", c(t), c((1, 2)));",
    "a closure given to a method": "let w = vec![Some(1u8), None];\n"
                                   "println!(\"{:?}\", w.iter().map(|o| match o { Some(x) => *x, None => 0 })"
                                   ".collect::<Vec<_>>());",
    "a type declared for the closure": "let l: fn(&Option<u8>) -> u8 = |o| match o { Some(x) => *x, None => 0 };\n"
                                       "println!(\"{}\", l(&v));",
    "a match on something else": "let l = |r| match v { Some(x) => x + r, None => r };\nprintln!(\"{}\", l(5));",
}


@pytest.mark.parametrize("name", TAKEN_APART_REFUSED)
def test_a_reference_given_for_a_value_taken_apart_is_refused(name, tmp_path):
    body, shape = TAKEN_APART_REFUSED[name]
    source = source_of(TAKEN_APART + body)
    ours = refused_by_both(source, tmp_path, ("E0308",))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: uyumsuz türler" in ours.stderr, ours.stderr
    assert f"hem {shape} hem &" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", TAKEN_APART_BUILDS)
def test_what_is_given_for_a_value_taken_apart_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(TAKEN_APART + TAKEN_APART_BUILDS[name]), tmp_path)
    assert ours == theirs
