"""References where inference cannot see them, judged by rustc: inference gives a reference the type of what it
refers to, so what tells a `&u8` from a `u8` is what each value holds. A cast of a reference to a number (E0606), a
`*` of a number, a character or a bool of its own (E0614), a `let` or an assignment that keeps a borrow of a
temporary that its own statement made, used after that statement (in its block, after an inner block, in a later turn
of a loop) or kept by a parameter's place (E0716), a function's result that borrows such a temporary (E0515), and a
`*` of what a library call gives whose type only its place tells (E0282), are refused as rustc refuses them,
on the line that rustc names, by every door that makes such a value. Beside them, the nearest programs that rustc builds must print what rustc's build
prints and end alike: nothing that is sure to be valid may be refused."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, marked_line, refused_by_both, refused_on_marked_line

PRELUDE = """use std::collections::HashMap;
#[derive(Debug, Clone)]
struct P { x: i32, name: String }
struct S<'a> { r: &'a String }
fn make() -> Vec<u8> { vec![3, 1, 2] }
fn name() -> String { String::from(" ad ") }
fn made() -> Result<String, i32> { Ok(String::from("m")) }
fn id<T>(x: T) -> T { x }
"""

# Items that only some cases declare, since a method of the program's own hides the library's of its name.
WORDS = """struct W { n: String }
impl W {
    fn label(&self) -> &str { &self.n }
    fn fixed(&self) -> &'static str { "f" }
    fn copy(&self) -> String { self.n.clone() }
}
fn make_w() -> W { W { n: String::from("w") } }
"""
REFERENCES = """struct It<'a> { v: &'a [u8], at: usize }
impl<'a> Iterator for It<'a> {
    type Item = &'a u8;
    fn next(&mut self) -> Option<&'a u8> { self.at += 1; self.v.get(self.at - 1) }
}
"""
COUNTDOWN = """struct Down { n: u8 }
impl Iterator for Down {
    type Item = u8;
    fn next(&mut self) -> Option<u8> { if self.n == 0 { None } else { self.n -= 1; Some(self.n) } }
}
"""
# The same declared by the associated type, as `next` is most often written.
ASSOCIATED = """struct Up { n: u8 }
impl Iterator for Up {
    type Item = u8;
    fn next(&mut self) -> Option<Self::Item> { if self.n > 2 { None } else { self.n += 1; Some(self.n) } }
}
struct Refs<'a> { v: &'a [u8], at: usize }
impl<'a> Iterator for Refs<'a> {
    type Item = &'a u8;
    fn next(&mut self) -> Option<Self::Item> { self.at += 1; self.v.get(self.at - 1) }
}
"""
CELLS = "use std::cell::RefCell;\nuse std::rc::Rc;\n"
# Functions whose signatures tie their results to their arguments, as a whole or in part, and ones that tie them to
# nothing that the call is given.
TIED = """fn pick(x: &String) -> &str { x.trim() }
fn trimmed(x: &str) -> &str { x.trim() }
fn both<'a>(x: &'a str, y: &'a str) -> &'a str { if x.len() > y.len() { x } else { y } }
fn former<'a>(x: &'a str, _y: &String) -> &'a str { x }
fn same<T>(x: &T) -> &T { x }
fn fixed(_x: &String) -> &'static str { "f" }
fn remade(x: &String) -> String { x.trim().to_string() }
struct H<'a> { r: &'a str }
fn holder(s: &str) -> H { H { r: s } }
fn held<'a>(h: &H<'a>) -> &'a str { h.r }
struct K { n: String }
impl K {
    fn pick(x: &String) -> &str { x.trim() }
    fn part<'a>(&self, x: &'a String) -> &'a str { x.trim() }
    fn own(&self, _x: &String) -> &str { &self.n }
}
"""
# Iterators of a generic impl, whose items are written in its type parameters: what the value's parameters stand for
# tells them.
GENERIC = """struct Refs<'a, T> { v: &'a [T], at: usize }
impl<'a, T> Iterator for Refs<'a, T> {
    type Item = &'a T;
    fn next(&mut self) -> Option<Self::Item> { self.at += 1; self.v.get(self.at - 1) }
}
struct Own<U> { v: Vec<U>, at: usize }
impl<T: Copy> Iterator for Own<T> {
    type Item = T;
    fn next(&mut self) -> Option<T> { self.at += 1; self.v.get(self.at - 1).copied() }
}
"""

# Each body marks the line that rustc refuses with `// here`.
APPLY = """fn apply<T, F: Fn(T) -> T>(x: T, f: F) -> T { f(x) }
fn apply_w<T, F>(x: T, f: F) -> T where F: Fn(T) -> T { f(x) }
fn apply_i<T>(x: T, f: impl Fn(T) -> T) -> T { f(x) }
fn apply2<T, U, F: Fn(T) -> U>(x: T, f: F) -> U { f(x) }
fn apply_f<T, F: Fn(T) -> T>(f: F, x: T) -> T { f(x) }
fn apply_f2<T, U, F: Fn(T) -> U>(f: F, x: T) -> U { f(x) }
"""
CASTS = {
    "a parameter of map over iter()": "let v: Vec<u8> = vec![1, 2];\n"
                                      "let w: Vec<usize> = v.iter().map(|x| x as usize).collect(); // here\n"
                                      "println!(\"{:?}\", w);",
    "*x of max_by_key's &&u8": "let v = vec![200u8, 0, 255];\nlet m = v.iter().max_by_key(|x| *x as usize); // here\n"
                               "println!(\"{:?}\", m);",
    "*x of filter's &&u8": "let v = vec![200u8, 0];\nlet c = v.iter().filter(|x| *x as usize > 0).count(); // here\n"
                           "println!(\"{}\", c);",
    "*x of find's &&u8": "let v = vec![2u8, 0];\nlet f = v.iter().find(|x| *x as usize == 0); // here\n"
                         "println!(\"{:?}\", f);",
    "take_while": "let v = vec![2u8, 0];\nlet t = v.iter().take_while(|x| *x as usize > 0).count(); // here\n"
                  "println!(\"{}\", t);",
    "|&x| of filter leaves a &u8": "let v = vec![2u8, 0];\nlet c = v.iter().filter(|&x| x as usize > 0).count(); // here\n"
                                   "println!(\"{}\", c);",
    "a binding of first().unwrap()": "let v = vec![7u8];\nlet f = v.first().unwrap();\nlet i = f as usize; // here\n"
                                     "println!(\"{}\", i);",
    "a binding of iter().next()": "let v = vec![7u8];\nif let Some(x) = v.iter().next() {\n"
                                  "    println!(\"{}\", x as u32); // here\n}",
    "&n": "let n = 5u8;\nlet m = &n as i64; // here\nprintln!(\"{}\", m);",
    "a for over iter()": "let v = vec![1u8, 2];\nfor x in v.iter() {\n    println!(\"{}\", x as usize); // here\n}",
    "a for over &v": "let v = vec![1i32, 2];\nfor x in &v {\n    println!(\"{}\", x as f64); // here\n}",
    "a declared &u8": "fn wide(x: &u8) -> usize {\n    x as usize // here\n}\n// main\nprintln!(\"{}\", wide(&3));",
    "an element of a list of references": "let v = vec![1u8, 2];\nlet w: Vec<&u8> = v.iter().collect();\n"
                                          "let i = w[0] as usize; // here\nprintln!(\"{}\", i);",
    "a map's value": "let mut m: HashMap<i32, u8> = HashMap::new();\nm.insert(1, 9);\n"
                     "let x = m.get(&1).unwrap() as usize; // here\nprintln!(\"{}\", x);",
    "a map's value that a pattern binds in max_by_key": "let m: HashMap<usize, u8> = vec![(1, 2u8)].into_iter().collect();\n"
                                                        "let k = m.iter().max_by_key(|(_, x)| *x as usize); // here\n"
                                                        "println!(\"{:?}\", k);",
    "a closure's parameter given a &": "let v = vec![3u8];\nlet f = |x: &u8| x as usize; // here\n"
                                       "println!(\"{}\", f(&v[0]));",
    "a generic function's result given a &": "let n = 5u8;\nlet m = id(&n) as usize; // here\nprintln!(\"{}\", m);",
    "a generic function's result that a closure's tells": "fn apply<T, F: Fn() -> T>(f: F) -> T { f() }\n"
                                                          "fn call<T>(f: impl Fn(u8) -> T) -> T { f(3) }\n// main\n"
                                                          "let a = 5u8;\nlet v = vec![7u8];\n"
                                                          "let x = call(|_| &v[0]);\n"
                                                          "println!(\"{} {}\", apply(|| &a) as u32, x); // here",
    "an item of the program's own iterator of references": REFERENCES + "// main\nlet v = vec![1u8, 2];\n"
                                                           "for x in (It { v: &v, at: 0 }) {\n"
                                                           "    println!(\"{}\", x as usize); // here\n}",
    "an item that the associated type declares a reference": ASSOCIATED + "// main\nlet v = vec![1u8, 2];\n"
                                                              "let w: Vec<u32> = Refs { v: &v, at: 0 }.map(|x| x as u32).collect(); // here\n"
                                                              "println!(\"{:?}\", w);",
    "a for over a generic impl's iterator of references": GENERIC + "// main\nlet v = vec![1u8, 2];\n"
                                                            "for x in (Refs { v: &v, at: 0 }) {\n"
                                                            "    println!(\"{}\", x as u32); // here\n}",
    "map's closure over it": GENERIC + "// main\nlet v = vec![1u8, 2];\nlet r = Refs { v: &v, at: 0 };\n"
                             "let w: Vec<u32> = r.map(|x| x as u32).collect(); // here\nprintln!(\"{:?}\", w);",
    "for_each's closure over a &mut of it": GENERIC + "// main\nlet v = vec![1u8, 2];\nlet mut r = Refs { v: &v, at: 0 };\n"
                                            "(&mut r).for_each(|x| println!(\"{}\", x as u32)); // here",
    "a for over a &mut of it": GENERIC + "// main\nlet v = vec![1u8, 2];\nlet mut r = Refs { v: &v, at: 0 };\n"
                               "for x in &mut r {\n    println!(\"{}\", x as u32); // here\n}",
    "an item that a parameter standing for a & makes one": GENERIC + "// main\nlet a = 4u8;\n"
                                                           "for x in (Own { v: vec![&a], at: 0 }) {\n"
                                                           "    println!(\"{}\", x as u16); // here\n}",
    # What a generic function gives back where the closure it is given gives back its parameter: of what the
    # arguments' types stand for, by each way its bound is written and wherever the closure stands among them.
    "what a closure given back its parameter makes of a generic result": APPLY + "// main\nlet v = 5u8;\n"
                                                                         "let r = apply(&v, |x| x);\n"
                                                                         "println!(\"{}\", r as i64); // here",
    "the same by a where, an impl Fn and a result of its own parameter": APPLY + "// main\nlet v = 5u8;\n"
                                                                         "let a = apply_w(&v, |x| x);\n"
                                                                         "let b = apply_i(&v, |x| x);\n"
                                                                         "let c = apply2(&v, |x| x);\n"
                                                                         "println!(\"{}\", a as i64 + b as i64 + c as i64); // here",
    "a closure held in a binding, given first": APPLY + "// main\nlet v = 5u8;\nlet id = |x| x;\n"
                                               "let r = apply_f(id, &v);\nprintln!(\"{}\", r as i64); // here",
    "a closure given before what tells its parameter, of a result of its own parameter": APPLY + "// main\nlet v = 5u8;\n"
                                                                                          "let r = apply_f2(|x| x, &v);\n"
                                                                                          "println!(\"{}\", r as i64); // here",
}

DEREFS = {
    "a literal": "let n = 5;\nlet m = *n; // here\nprintln!(\"{}\", m);",
    "a generic result of a value, a closure given back its parameter": APPLY + "// main\nlet v = 5u8;\n"
                                                                        "let k = apply(v, |x| x);\n"
                                                                        "println!(\"{}\", *k); // here",
    "into_iter of integers": "let v = vec![1, 2];\nfor x in v.into_iter() {\n    println!(\"{}\", *x); // here\n}",
    "|&x| of map": "let v = vec![1, 2];\nlet w: Vec<i32> = v.iter().map(|&x| *x).collect(); // here\n"
                   "println!(\"{:?}\", w);",
    "|&&x| of filter": "let v = vec![1, 2];\nlet c = v.iter().filter(|&&x| *x > 1).count(); // here\n"
                       "println!(\"{}\", c);",
    "copied": "let v = vec![1u8, 2];\nlet w: Vec<u8> = v.iter().copied().map(|x| *x).collect(); // here\n"
              "println!(\"{:?}\", w);",
    "the payload that map_or gives its closure": "let o = Some(3u8);\nlet a = o.map(|x| x + 1);\n"
                                                         "let b = o.map_or(0, |x| *x); // here\n"
                                                         "println!(\"{:?} {}\", a, b);",
    "an assignment through it": "let mut v = vec![1, 2];\nfor mut x in v.clone().into_iter() {\n"
                                "    *x += 1; // here\n    v.push(x);\n}\nprintln!(\"{:?}\", v);",
    "a declared parameter": "fn twice(x: i32) -> i32 {\n    *x * 2 // here\n}\n// main\nprintln!(\"{}\", twice(2));",
    "a char and a bool": "let c = 'a';\nlet b = true;\nprintln!(\"{} {}\", *c, b); // here",
    "a bool": "let b = 1 < 2;\nprintln!(\"{}\", *b); // here",
    "a field declared i32": "let p = P { x: 1, name: String::new() };\nprintln!(\"{} {}\", *p.x, p.name); // here",
    "a cast": "let n = 300;\nlet m = *(n as u8); // here\nprintln!(\"{}\", m);",
    "a sum": "let a = 2u8;\nlet b = &a;\nlet c = *(b + 1); // here\nprintln!(\"{}\", c);",
    "len() of a list": "let v = vec![1];\nlet l = *v.len(); // here\nprintln!(\"{}\", l);",
    "len() of a map": "let m: HashMap<i32, i32> = HashMap::new();\nprintln!(\"{}\", *m.len()); // here",
    "count() of chars": "let s = \"ab\";\nprintln!(\"{}\", *s.chars().count()); // here",
    "abs() of an i32 through a &": "let x = -3i32;\nlet r = &x;\nprintln!(\"{}\", *r.abs()); // here",
    "sum::<i32>()": "let v = vec![1, 2];\nprintln!(\"{}\", *v.iter().sum::<i32>()); // here",
    "arithmetic of a length": "let v = vec![1];\nprintln!(\"{}\", *(v.len() + 1)); // here",
    "a generic function's result given a value": "let n = 5u8;\nprintln!(\"{}\", *id(n)); // here",
    "a generic function's result that a closure's tells": "fn apply<T, F: Fn() -> T>(f: F) -> T { f() }\n// main\n"
                                                          "let a = 5u8;\nprintln!(\"{}\", *apply(|| a)); // here",
    "an item of the program's own iterator": COUNTDOWN + "// main\nfor x in (Down { n: 3 }) {\n"
                                             "    println!(\"{}\", *x); // here\n}",
    "what map of the program's own iterator gives its closure": COUNTDOWN + "// main\n"
                                                                  "let w: Vec<u8> = Down { n: 2 }.map(|x| *x).collect(); // here\n"
                                                                  "println!(\"{:?}\", w);",
    "an item that the associated type declares a number": ASSOCIATED + "// main\nfor x in (Up { n: 0 }) {\n"
                                                           "    println!(\"{}\", *x); // here\n}",
    "an item of a generic impl's iterator of values": GENERIC + "// main\nfor x in (Own { v: vec![1u8, 2], at: 0 }) {\n"
                                                        "    println!(\"{}\", *x); // here\n}",
    "what filter of it lends": GENERIC + "// main\nlet o = Own { v: vec![1u8, 2], at: 0 };\n"
                               "let c = o.filter(|x| **x > 1).count(); // here\nprintln!(\"{}\", c);",
    "while let of its next": GENERIC + "// main\nlet mut o = Own { v: vec![1i64], at: 0 };\n"
                             "while let Some(x) = o.next() {\n    println!(\"{}\", *x); // here\n}",
}

# A type parameter is one type in a call: one argument that gives it a reference and another a value of its own are
# of two types (E0308), whichever the function then gives back or changes.
PICK = "fn pick<T>(a: T, b: T, c: bool) -> T { if c { a } else { b } }\n"
MIXED = {
    "a value and a reference, changed after": PICK + "// main\nlet v = vec![1];\nlet w = vec![2];\n"
                                              "let mut r = pick(&v, w, n > 5); // here\nr.push(3);\nprintln!(\"{:?}\", r);",
    "a reference and a value": PICK + "// main\nlet v = vec![1];\nlet mut r = pick(vec![2], &v, n > 0); // here\n"
                               "r.push(3);\nprintln!(\"{:?} {:?}\", r, v);",
    "a &mut and a value": PICK + "// main\nlet mut v = vec![1];\nlet r = pick(vec![2], &mut v, n > 5); // here\n"
                          "r.push(3);\nprintln!(\"{:?}\", v);",
    "a number and a & of one, cast": PICK + "// main\nlet a = 1u8;\nlet r = pick(2u8, &a, n > 0) as u32; // here\n"
                                     "println!(\"{}\", r);",
    "a struct and a & of one": "struct Q { n: i32 }\n" + PICK + "// main\nlet q = Q { n: 1 };\n"
                               "let r = pick(Q { n: 2 }, &q, n > 0); // here\nprintln!(\"{}\", r.n);",
}

# A `*` of what a library call gives where only the place that it goes to tells its type (no turbofish): rustc must
# know the type of a `*`'s operand where it meets it (E0282).
UNTOLD = {
    "sum": "let v = vec![1i32, 2];\nlet t: i32 = *v.iter().sum(); // here\nprintln!(\"{}\", t);",
    "product as an argument": "let v = vec![1.5f64, 2.0];\nprintln!(\"{}\", *v.iter().product()); // here",
    "sum inside arithmetic": "let v = vec![1u8, 2];\nlet t = 1 + *v.iter().sum(); // here\nprintln!(\"{}\", t);",
    "sum as a function's result": "fn total(v: &[i64]) -> i64 {\n    *v.iter().sum() // here\n}\n// main\n"
                                  "println!(\"{}\", total(&[1, 2]));",
    "parse's payload": "let s = \"5\";\nlet t: i32 = *s.parse().unwrap(); // here\nprintln!(\"{}\", t);",
    "parse behind ok and expect": "let t: u8 = *\"5\".parse().ok().expect(\"n\"); // here\nprintln!(\"{}\", t);",
    "parse behind ?": "fn f(s: &str) -> Result<i32, std::num::ParseIntError> {\n    Ok(*s.parse()?) // here\n}\n"
                      "// main\nprintln!(\"{:?}\", f(\"4\"));",
    "collect": "let v = vec![1i32, 2];\nlet w: Vec<i32> = *v.iter().copied().collect(); // here\nprintln!(\"{:?}\", w);",
    "into": "let a = 3u8;\nlet b: u32 = *a.into(); // here\nprintln!(\"{}\", b);",
    "Default::default": "let t: i32 = *Default::default(); // here\nprintln!(\"{}\", t);",
}

TEMPORARIES = {
    "as_ref().ok() of a clone": "let r: Result<i32, String> = Ok(3);\nlet x = r.clone().as_ref().ok(); // here\n"
                                "println!(\"{:?} {:?}\", x, r);",
    "as_str of to_string": "let s = String::from(\"a b\");\nlet t = s.to_string().as_str(); // here\nprintln!(\"{}\", t);",
    "trim of String::from": "let t = String::from(\" a \").trim(); // here\nprintln!(\"[{}]\", t);",
    "as_str of format!": "let t = format!(\"{}!\", n).as_str(); // here\nprintln!(\"{}\", t);",
    "first of vec!": "let f = vec![1, 2].first(); // here\nprintln!(\"{:?}\", f);",
    "first of a collected list": "let v = vec![3, 4];\nlet f = v.iter().cloned().collect::<Vec<_>>().first(); // here\n"
                                 "println!(\"{:?}\", f);",
    "iter of a function's result": "let it = make().iter(); // here\nprintln!(\"{}\", it.count());",
    "trim of a function's String": "let t = name().trim(); // here\nprintln!(\"{}\", t);",
    "chars of to_string": "let s = \"ab\";\nlet c = s.to_string().chars(); // here\nprintln!(\"{}\", c.count());",
    "chars of what as_str lends": "let s = \"ab\";\nlet c = s.to_string().as_str().chars(); // here\n"
                                  "println!(\"{}\", c.count());",
    "split_ascii_whitespace of String::from": "let w = String::from(\"a b\").split_ascii_whitespace(); // here\n"
                                              "println!(\"{}\", w.count());",
    "rsplitn of to_string": "let s = \"a,b\";\nlet w = s.to_string().rsplitn(2, ','); // here\n"
                            "println!(\"{}\", w.count());",
    "next_if of a peekable walk": "let v = vec![1, 2];\nlet f = v.clone().iter().peekable().next_if(|x| **x > 0); // here\n"
                                  "println!(\"{:?}\", f);",
    "split collected": "let s = \"a b\";\nlet w: Vec<&str> = s.to_string().split(' ').collect(); // here\n"
                       "println!(\"{:?}\", w);",
    "get of a clone": "let v = vec![1, 2];\nlet g = v.clone().get(0); // here\nprintln!(\"{:?}\", g);",
    "as_deref of a clone": "let o = Some(String::from(\"x\"));\nlet d = o.clone().as_deref(); // here\n"
                           "println!(\"{:?}\", d);",
    "keys of a map's clone": "let mut m = HashMap::new();\nm.insert(1, 2);\nlet k = m.clone().keys().next(); // here\n"
                             "println!(\"{:?}\", k);",
    "a chain that hands the borrow on": "let s = String::from(\" a b \");\n"
                                        "let w = s.to_string().as_str().trim().split(' ').last().unwrap(); // here\n"
                                        "println!(\"{}\", w);",
    "an iterator that maps a borrowed walk": "let v = vec![1, 2];\nlet it = v.clone().iter().map(|x| x + 1); // here\n"
                                             "println!(\"{}\", it.sum::<i32>());",
    "a use in a later block": "let t = String::from(\"a\").as_str(); // here\nif n > 0 {\n    println!(\"{}\", t);\n}",
    "as_str of a String's clone": "let s = String::from(\"a\");\nlet t = s.clone().as_str(); // here\nprintln!(\"{}\", t);",
    "an assignment to a later binding": "let s = String::from(\"a\");\nlet x;\nx = s.clone().as_str(); // here\n"
                                        "println!(\"{}\", x);",
    "an assignment to a mutable binding": "let mut r = \"q\";\nprintln!(\"{}\", r);\nr = name().trim(); // here\n"
                                          "println!(\"{}\", r);",
    "behind ?": "fn f() -> Result<(), i32> {\n    let t = made()?.as_str(); // here\n    println!(\"{}\", t);\n"
                "    Ok(())\n}\n// main\nf().unwrap();",
    "in a tuple": "let s = String::from(\"a\");\nlet p = (s.to_string().as_str(), 1); // here\nprintln!(\"{}\", p.0);",
    "in a struct's field": "struct H<'a> { r: &'a str }\n// main\nlet s = String::from(\"a\");\n"
                           "let h = H { r: s.to_string().as_str() }; // here\nprintln!(\"{}\", h.r);",
    "in an array and in Some": "let a = [name().as_str()]; // here\nlet o = Some(name().as_str());\n"
                               "println!(\"{} {:?}\", a[0], o);",
    "an assignment of a tuple": "let mut p = (\"\", 1);\nprintln!(\"{:?}\", p);\np = (name().as_str(), 2); // here\n"
                                "println!(\"{}\", p.0);",
    "in a vec!, even behind a &": "let v = vec![&name()]; // here\nlet w = vec![name().as_str(); 2];\n"
                                  "println!(\"{:?} {:?}\", v, w);",
    "a & that an assignment gives, which Rust does not extend": "let s = String::new();\nlet mut x = &s;\n"
                                                                 "println!(\"{}\", x);\nx = &name(); // here\n"
                                                                 "let mut h = S { r: &s };\nh = S { r: &name() };\n"
                                                                 "println!(\"{} {}\", x, h.r);",
    "a tuple of a & in a vec!": "let v = vec![(&name(), 1)]; // here\nprintln!(\"{:?}\", v);",
    "a tuple pattern": "let (a, b) = (name().as_str(), 2); // here\nprintln!(\"{} {}\", a, b);",
    "let else": "let Some(x) = make().first() else { return }; // here\nprintln!(\"{}\", x);",
    "a method of the program's own that lends from &self": WORDS + "// main\nlet r = make_w().label(); // here\n"
                                                            "println!(\"{}\", r);",
    "the same of a struct literal": WORDS + "// main\nlet r = W { n: String::new() }.label(); // here\n"
                                    "println!(\"{}\", r);",
    "as_str through an Rc": "let s = String::from(\"a\");\nlet x = std::rc::Rc::new(s).as_str(); // here\n"
                            "println!(\"{}\", x);",
    "iter through a Box": "let x = Box::new(vec![1]).iter(); // here\nprintln!(\"{:?}\", x);",
    "a RefCell's guard": "let g = std::cell::RefCell::new(vec![1]).borrow(); // here\nprintln!(\"{:?}\", g);",
    "a walk of a RefCell's guard": "let g = std::cell::RefCell::new(vec![1]).borrow_mut().iter(); // here\n"
                                   "println!(\"{:?}\", g);",
    "a & of a chain, alone and in a tuple": "let x = &name().as_str(); // here\nlet y = (&name().as_str(), 1);\n"
                                           "println!(\"{} {}\", x, y.0);",
    "a builder's &mut self": "struct B { n: i32 }\nimpl B {\n    fn new() -> B { B { n: 0 } }\n"
                             "    fn set(&mut self, n: i32) -> &mut B { self.n = n; self }\n}\n// main\n"
                             "let b = B::new().set(3); // here\nprintln!(\"{}\", b.n);",
    "a function's parameter that its result borrows": "fn pick(x: &str) -> &str { x.trim() }\n"
                                                      "fn head(v: &Vec<u8>) -> Option<&u8> { v.first() }\n// main\n"
                                                      "let r = pick(&name()); // here\nlet h = head(&make());\n"
                                                      "let f = pick(&format!(\"{}\", n));\n"
                                                      "println!(\"{} {:?} {}\", r, h, f);",
    "trim of a clone of a &String": "fn g(s: &String) -> usize {\n    let t = s.clone().trim(); // here\n"
                                    "    t.len()\n}\n// main\nprintln!(\"{}\", g(&name()));",
    "an assignment to a field, of a use of another field": "struct H<'a> { r: &'a str, k: i32 }\n// main\n"
                                                             "let mut h = H { r: \"x\", k: 1 };\n"
                                                             "h.r = name().trim(); // here\nprintln!(\"{}\", h.k);",
    "an assignment to a tuple's part": "let mut p = (\"x\", 1);\np.0 = name().trim(); // here\n"
                                       "println!(\"{}\", p.0);",
    "an assignment to an element": "let mut v = vec![\"x\"];\nv[0] = name().as_str(); // here\n"
                                   "println!(\"{:?}\", v);",
    "a push, and a field's push": "struct L<'a> { v: Vec<&'a str> }\n// main\nlet mut v = vec![\"x\"];\n"
                                  "v.push(name().trim()); // here\nlet mut l = L { v: vec![] };\n"
                                  "l.v.push(name().trim());\nprintln!(\"{:?} {:?}\", v, l.v);",
    "an insert of a & of a value made there": "let mut m: HashMap<&String, i32> = HashMap::new();\n"
                                              "m.insert(&name(), 1); // here\nprintln!(\"{}\", m.len());",
    "first of a RefCell's guard": CELLS + "// main\nlet c = RefCell::new(vec![1, 2]);\n"
                                  "let f = c.borrow().first(); // here\nprintln!(\"{:?}\", f);",
    "as_deref of a guard of an Option": CELLS + "// main\nlet c = RefCell::new(Some(String::from(\"a\")));\n"
                                        "let r = c.borrow().as_deref(); // here\nprintln!(\"{:?}\", r);",
    "as_ref of a guard of an Option, declared": CELLS + "// main\nlet c: RefCell<Option<String>> = RefCell::new(None);\n"
                                                "let r = c.borrow().as_ref(); // here\nprintln!(\"{:?}\", r);",
    "the payload of a guard's as_deref, or its default": CELLS + "// main\n"
                                                         "let c = RefCell::new(Some(String::from(\"a\")));\n"
                                                         "let r = c.borrow().as_deref().unwrap_or(\"\"); // here\n"
                                                         "println!(\"{}\", r);",
    "as_mut of borrow_mut of an Option through an Rc": CELLS + "// main\n"
                                                       "let c = Rc::new(RefCell::new(Some(vec![1])));\n"
                                                       "let m = c.borrow_mut().as_mut(); // here\n"
                                                       "println!(\"{:?}\", m);",
    "a walk of a guard of an Option in a field": CELLS + "struct H { c: RefCell<Option<i32>> }\n// main\n"
                                                 "let h = H { c: RefCell::new(Some(1)) };\n"
                                                 "let it = h.c.borrow().iter(); // here\nprintln!(\"{}\", it.count());",
    "as_ref of a guard of a Result": CELLS + "// main\nlet c: RefCell<Result<String, i32>> = RefCell::new(Err(1));\n"
                                     "let r = c.borrow().as_ref().ok(); // here\nprintln!(\"{:?}\", r);",
    "as_str of a guard of a String": CELLS + "// main\nlet c = RefCell::new(String::from(\"a\"));\n"
                                     "let s = c.borrow().as_str(); // here\nprintln!(\"{}\", s);",
    "a walk of a guard through an Rc": CELLS + "// main\nlet c = Rc::new(RefCell::new(vec![1]));\n"
                                       "let it = c.borrow().iter().map(|x| x + 1); // here\n"
                                       "println!(\"{}\", it.sum::<i32>());",
    "iter_mut of borrow_mut": CELLS + "// main\nlet c = RefCell::new(vec![1]);\n"
                              "let m = c.borrow_mut().iter_mut().next(); // here\nprintln!(\"{:?}\", m);",
    "a method of the program's own through a guard": CELLS + WORDS + "// main\nlet c = RefCell::new(make_w());\n"
                                                     "let l = c.borrow().label(); // here\nprintln!(\"{}\", l);",
    "an assignment of what a guard lends": CELLS + "// main\nlet c = RefCell::new(vec![1]);\nlet mut f = None;\n"
                                           "println!(\"{:?}\", f);\nf = c.borrow().first(); // here\n"
                                           "println!(\"{:?}\", f);",
    "a collect of a guard's split": CELLS + "// main\nlet c = RefCell::new(String::from(\"a b\"));\n"
                                    "let t: Vec<&str> = c.borrow().split(' ').collect(); // here\n"
                                    "println!(\"{:?}\", t);",
    # A result that the signature ties to an argument keeps what that argument borrows, by every door.
    "a function's parameter given a & of a clone": TIED + "// main\nlet s = name();\n"
                                                   "let p = pick(&s.clone()); // here\nprintln!(\"{}\", p);",
    "the same of a clone of a &String": TIED + "fn g(s: &String) -> usize {\n    let p = pick(&s.clone()); // here\n"
                                        "    p.len()\n}\n// main\nprintln!(\"{}\", g(&name()));",
    "a method of the program's own called by its path": TIED + "// main\nlet s = name();\n"
                                                         "let p = K::pick(&s.clone()); // here\nprintln!(\"{}\", p);",
    "a &self method whose result its argument's lifetime names": TIED + "// main\nlet k = K { n: name() };\n"
                                                                  "let s = name();\nlet p = k.part(&s.clone()); // here\n"
                                                                  "println!(\"{} {}\", p, k.n);",
    "the same called on self": "struct J;\nimpl J {\n    fn part<'a>(&self, x: &'a String) -> &'a str { x.trim() }\n"
                               "    fn run(&self, s: &String) -> usize {\n        let p = self.part(&s.clone()); // here\n"
                               "        p.len()\n    }\n}\n// main\nprintln!(\"{}\", J.run(&name()));",
    "a chain of two calls": TIED + "// main\nlet s = name();\nlet p = trimmed(pick(&s.clone())); // here\n"
                            "println!(\"{}\", p);",
    "a method of the library on the result": TIED + "// main\nlet s = name();\n"
                                             "let p = pick(&s.clone()).trim_start(); // here\nprintln!(\"{}\", p);",
    "the temporary given to the second of two tied parameters": TIED + "// main\nlet s = name();\n"
                                                                 "let p = both(\"x\", &s.clone()); // here\n"
                                                                 "println!(\"{}\", p);",
    "a generic function": TIED + "// main\nlet s = name();\nlet p = same(&s.clone()); // here\nprintln!(\"{}\", p);",
    "a type parameter that the result gives back": "fn wrap<T>(x: T) -> Vec<T> { vec![x] }\n// main\nlet s = name();\n"
                                                   "let p = id(&s.clone()); // here\nlet w = wrap(s.clone().as_str());\n"
                                                   "println!(\"{} {:?}\", p, w);",
    "a borrow of a temporary as the argument": TIED + "// main\nlet s = name();\n"
                                               "let p = trimmed(s.clone().as_str()); // here\nprintln!(\"{}\", p);",
    "a &str's to_owned": TIED + "fn g(k: &str) -> usize {\n    let p = trimmed(&k.to_owned()); // here\n"
                         "    p.len()\n}\n// main\nprintln!(\"{}\", g(\" a \"));",
    "a length and a changed text": TIED + "fn num(x: &usize) -> &usize { x }\n// main\nlet s = name();\n"
                                   "let p = num(&s.len()); // here\nlet q = trimmed(&s.to_uppercase());\n"
                                   "println!(\"{} {}\", p, q);",
    "an assignment and a push of the result": TIED + "// main\nlet s = name();\nlet mut p = \"x\";\n"
                                               "println!(\"{}\", p);\np = pick(&s.clone()); // here\n"
                                               "let mut v = vec![\"x\"];\nv.push(pick(&s.clone()));\n"
                                               "println!(\"{} {:?}\", p, v);",
    "the result in Some": TIED + "// main\nlet s = name();\nlet o = Some(pick(&s.clone())); // here\n"
                          "println!(\"{:?}\", o);",
    # Through a `&`, a `clone` is a value of its own where what it refers to is `Clone`.
    "first of a clone of a &Vec": "fn f(r: &Vec<i32>) -> usize {\n    let x = r.clone().first(); // here\n"
                                  "    x.map(|y| *y as usize).unwrap_or(0)\n}\n// main\nprintln!(\"{}\", f(&vec![1]));",
    "as_ref of a clone of a &Option<String>": "fn f(r: &Option<String>) -> usize {\n"
                                              "    let x = r.clone().as_ref(); // here\n"
                                              "    x.map(|n| n.len()).unwrap_or(0)\n}\n// main\n"
                                              "println!(\"{}\", f(&Some(name())));",
    "keys of a clone of a &HashMap": "fn f(r: &HashMap<i32, String>) -> usize {\n"
                                     "    let k = r.clone().keys(); // here\n    k.count()\n}\n// main\n"
                                     "println!(\"{}\", f(&HashMap::new()));",
    "a clone of a &Vec<String> given to a tied parameter": "fn head(v: &Vec<String>) -> Option<&String> { v.first() }\n"
                                                          "fn f(r: &Vec<String>) -> usize {\n"
                                                          "    let h = head(&r.clone()); // here\n"
                                                          "    h.map(|s| s.len()).unwrap_or(0)\n}\n// main\n"
                                                          "println!(\"{}\", f(&vec![name()]));",
    "get of a guard of a map": CELLS + "// main\nlet c = RefCell::new(HashMap::new());\nc.borrow_mut().insert(1, 2);\n"
                               "let f = c.borrow().get(&1); // here\nprintln!(\"{:?}\", f);",
    "keys of a guard of a typed map": CELLS + "// main\nlet c: RefCell<HashMap<i32, i32>> = RefCell::new(HashMap::new());\n"
                                      "let k = c.borrow().keys().next(); // here\nprintln!(\"{:?}\", k);",
    "a walk of a guard of a set through an Rc": CELLS + "// main\nlet mut s = std::collections::HashSet::new();\ns.insert(3);\n"
                                                "let c = Rc::new(RefCell::new(s));\n"
                                                "let x = c.borrow().iter().next(); // here\nprintln!(\"{:?}\", x);",
    "a guard of a map's element": CELLS + "// main\nlet mut m = HashMap::new();\nm.insert(\"k\", RefCell::new(vec![1]));\n"
                                  "let f = m[\"k\"].borrow().first(); // here\nprintln!(\"{:?}\", f);",
    "a guard's get in a tuple": CELLS + "// main\nlet c = RefCell::new(vec![1]);\n"
                                "let p = (c.borrow().get(0), 1); // here\nprintln!(\"{:?}\", p);",
    # What a guard's lenders give through a field, an element (by an index or a range) or a `*` of the guard borrows
    # the guard: of a tuple, a struct of the program's own, a list, nested.
    "as_deref, as_ref and as_mut of a guard of an Option": CELLS + "// main\nlet c = RefCell::new(Some(name()));\n"
                                                            "let f = c.borrow().as_deref(); // here\n"
                                                            "let g = c.borrow().as_ref();\nlet h = c.borrow_mut().as_mut();\n"
                                                            "println!(\"{:?} {:?} {:?}\", f, g, h);",
    "as_ref of a guard's field of a Result": CELLS + "// main\nlet c = RefCell::new((made(), 1));\n"
                                             "let f = c.borrow().0.as_ref(); // here\nprintln!(\"{:?}\", f);",
    # What is written through a guard: into the cell where the guard is a temporary, and into the guard where a
    # binding keeps it, which is dropped (or moved) later, a use of what it holds whether or not it is used again.
    "a push through a guard made there, which is dropped after it": CELLS + "// main\nlet c = RefCell::new(Vec::new());\n"
                                                                    "c.borrow_mut().push(name().trim()); // here\n"
                                                                    "println!(\"x\");",
    "a push through a field of a guard made there": CELLS + "// main\nlet c = RefCell::new((Vec::new(), 1));\n"
                                                    "c.borrow_mut().0.push(name().trim()); // here\nprintln!(\"x\");",
    "a * of a guard made there, through an Rc": CELLS + "// main\nlet c = Rc::new(RefCell::new(\"\"));\n"
                                                "*c.borrow_mut() = name().trim(); // here\nprintln!(\"{:?}\", c);",
    "a push through a guard that a let keeps, not used again": CELLS + "// main\nlet c = RefCell::new(Vec::new());\n"
                                                               "let mut g = c.borrow_mut();\n"
                                                               "g.push(name().trim()); // here\nprintln!(\"x\");",
    "a * of a guard that a let keeps": CELLS + "// main\nlet c = RefCell::new(\"\");\nlet mut g = c.borrow_mut();\n"
                                       "*g = name().trim(); // here\nprintln!(\"x\");",
    "first of a guard's field": CELLS + "// main\nlet c = RefCell::new((vec![1, 2], 3));\n"
                                "let f = c.borrow().0.first(); // here\nprintln!(\"{:?}\", f);",
    "first of a guard's element": CELLS + "// main\nlet c = RefCell::new(vec![vec![1, 2]]);\n"
                                  "let f = c.borrow()[0].first(); // here\nprintln!(\"{:?}\", f);",
    "first of a * of a guard": CELLS + "// main\nlet c = RefCell::new(vec![1, 2]);\n"
                               "let f = (*c.borrow()).first(); // here\nprintln!(\"{:?}\", f);",
    "trim of a * of a guard of a String": CELLS + "// main\nlet c = RefCell::new(String::from(\" a \"));\n"
                                          "let f = (*c.borrow()).trim(); // here\nprintln!(\"{}\", f);",
    "as_str of a guard's field": CELLS + "// main\nlet c = RefCell::new((String::from(\"a\"), 3));\n"
                                 "let f = c.borrow().0.as_str(); // here\nprintln!(\"{}\", f);",
    "trim of an element of a struct's field of a guard": CELLS + "struct Q { v: Vec<String> }\n// main\n"
                                                         "let c = RefCell::new(Q { v: vec![String::from(\" a \")] });\n"
                                                         "let f = c.borrow().v[0].trim(); // here\nprintln!(\"{}\", f);",
    "first of a range of a guard": CELLS + "// main\nlet c = RefCell::new(vec![1, 2, 3]);\n"
                                   "let f = c.borrow()[1..].first(); // here\nprintln!(\"{:?}\", f);",
    "a walk of a nested field of a guard through an Rc": CELLS + "// main\nlet c = Rc::new(RefCell::new(((vec![1], 0), 1)));\n"
                                                         "let f = c.borrow().0.0.iter(); // here\nprintln!(\"{}\", f.count());",
    "max of a guard's field, assigned": CELLS + "// main\nlet c = RefCell::new((vec![1, 2], 3));\nlet mut f = None;\n"
                                        "f = c.borrow().0.iter().max(); // here\nprintln!(\"{:?}\", f);",
    "a push of what a guard's field lends": CELLS + "// main\nlet c = RefCell::new((vec![1, 2], 3));\nlet mut v = Vec::new();\n"
                                                "v.push(c.borrow().0.first()); // here\nprintln!(\"{:?}\", v);",
    # the same of a map or a set inside a tuple, and through the fields of a generic struct by what its parameters
    # stand for
    "get of a guard's map in a tuple": CELLS + "// main\nlet c = RefCell::new((std::collections::HashMap::new(), 1));\n"
                                       "c.borrow_mut().0.insert(1, name());\n"
                                       "let f = c.borrow().0.get(&1); // here\nprintln!(\"{:?}\", f);",
    "a walk of a guard's set in a tuple": CELLS + "// main\nlet mut s = std::collections::HashSet::new();\ns.insert(3);\n"
                                          "let c = RefCell::new((s, 1));\n"
                                          "let f = c.borrow().0.iter().next(); // here\nprintln!(\"{:?}\", f);",
    "as_str of an element of a generic struct's field": CELLS + "struct G<T> { v: Vec<T> }\n// main\n"
                                                        "let c = Rc::new(RefCell::new(G { v: vec![name()] }));\n"
                                                        "let f = c.borrow().v[0].as_str(); // here\nprintln!(\"{}\", f);",
    "first of a nested generic field in a guard's list": CELLS + "struct Two<A, B> { a: A, b: Vec<B> }\n// main\n"
                                                         "let c = RefCell::new(vec![Two { a: 1, b: vec![vec![name()]] }]);\n"
                                                         "let f = c.borrow()[0].b[0].first(); // here\n"
                                                         "println!(\"{:?} {}\", f, c.borrow()[0].a);",
    # what a closure given to an adapter gives back of what it is given (a guard's lender's, or any other temporary's)
    "map of a guard's first to as_str": CELLS + "// main\nlet c = RefCell::new(vec![name()]);\n"
                                        "let f = c.borrow().first().map(|s| s.as_str()); // here\nprintln!(\"{:?}\", f);",
    "map of a guard's as_ref, then unwrap_or": CELLS + "// main\nlet c = Rc::new(RefCell::new(Some(name())));\n"
                                               "let f = c.borrow().as_ref().map(|s| s.as_str()).unwrap_or(\"\"); // here\n"
                                               "println!(\"{}\", f);",
    "map to the item itself, to a & of a part, to a tuple": CELLS + "// main\nlet c = RefCell::new(vec![(1, name())]);\n"
                                                             "let mut f = None;\nprintln!(\"{:?}\", f);\n"
                                                             "f = c.borrow().first().map(|p| &p.1[..]); // here\n"
                                                             "let g = c.borrow().first().map(|p| p);\n"
                                                             "let h = c.borrow().first().map(|p| (p.1.trim(), 1));\n"
                                                             "println!(\"{:?} {:?} {:?}\", f, g, h);",
    "and_then of a guard's get": CELLS + "// main\nlet c = RefCell::new(vec![name()]);\n"
                                 "let f = c.borrow().get(0).and_then(|s| s.split(' ').next()); // here\n"
                                 "println!(\"{:?}\", f);",
    "a walk's map, collected and taken": CELLS + "// main\nlet c = RefCell::new(vec![name()]);\n"
                                         "let f: Vec<&str> = c.borrow().iter().map(|s| s.trim()).collect(); // here\n"
                                         "let g = c.borrow().iter().map(|s| s.as_str()).filter(|s| !s.is_empty()).max();\n"
                                         "let h = c.borrow().iter().flat_map(|s| s.split(' ')).next();\n"
                                         "println!(\"{:?} {:?} {:?}\", f, g, h);",
    "map of a clone's first": "let v = vec![name()];\nlet f = v.clone().first().map(|s| s.as_str()); // here\n"
                              "println!(\"{:?}\", f);",
    "what a map's and a set's from make lends": "use std::collections::{BTreeMap, HashSet};\n// main\n"
                                               "let f = HashMap::from([(1, name())]).values().next(); // here\n"
                                               "let g = BTreeMap::from([(1, name())]).get(&1);\n"
                                               "let h = HashSet::from([name()]).iter().next();\n"
                                               "println!(\"{:?} {:?} {:?}\", f, g, h);",
    "map of a guard of a cell reached by a &mut": CELLS + "// main\nlet mut c = RefCell::new(vec![name()]);\n"
                                                  "let r = &mut c;\n"
                                                  "let f = r.borrow().first().map(|s| s.as_str()); // here\n"
                                                  "println!(\"{:?}\", f);",
    # What the closure gives back through the `let`s of a body with statements, by a part of a parameter taken apart,
    # and of the items of an `enumerate`, passed on or not.
    "a map whose body has statements": "let f: Vec<&str> = vec![name()].iter().map(|s| { let t = s.trim(); let u = t; u })"
                                       ".collect(); // here\nprintln!(\"{:?}\", f);",
    "a map that takes its parameter apart": "let f: Vec<&String> = vec![(1, name())].iter().map(|(i, s)| s).collect(); // here\n"
                                            "println!(\"{:?}\", f);",
    "a map of a map's walk, taken apart": "let mut m = HashMap::new();\nm.insert(1, name());\n"
                                          "let f = m.clone().iter().map(|(_, v)| v.trim()).next(); // here\n"
                                          "println!(\"{:?}\", f);",
    "an enumerate's items, mapped": "let f: Vec<&str> = vec![name()].iter().enumerate().map(|(_, s)| s.as_str()).collect(); // here\n"
                                    "println!(\"{:?}\", f);",
    "an enumerate's items, filtered and mapped": "let f = vec![name()].iter().enumerate().filter(|(i, _)| *i < 5)"
                                                 ".map(|(_, s)| { let t = s.trim(); t }).last(); // here\n"
                                                 "println!(\"{:?}\", f);",
    "an enumerate's item of pairs, taken apart": "let f: Vec<&String> = vec![(1, name())].iter().enumerate()"
                                                 ".map(|(_, (_, s))| s).collect(); // here\nprintln!(\"{:?}\", f);",
    # A block's tail keeps its temporaries to the end of the statement around the block.
    "a block's tail": "let s = name();\nlet r = {\n    s.clone().trim() // here\n};\nprintln!(\"{}\", r);",
    "a block's tail, after a let": "let r = {\n    let k = 1;\n    name().trim() // here\n};\nprintln!(\"{}\", r);",
    "an assignment of a & of an index": "let mut r = \"a\";\nprintln!(\"{}\", r);\nr = &name()[1..]; // here\n"
                                        "println!(\"{}\", r);",
    "an assignment of a block": "let mut r = \"a\";\nprintln!(\"{}\", r);\nr = { &name() }; // here\n"
                                "println!(\"{}\", r);",
}

# The same kept by a place that outlives the statement some other way: reached from a parameter (the caller's, by
# every kind of place and by a push), or a binding assigned in an inner block or a loop's body and used after that
# block, or in a later turn of the loop (its condition too), however the block is left.
KEPT = "struct K<'a> { r: &'a str }\n"
TEMPORARIES |= {
    "a field of self": KEPT + "impl<'a> K<'a> {\n    fn set(&mut self) {\n        self.r = name().trim(); // here\n"
                       "    }\n}\n// main\nlet mut k = K { r: \"x\" };\nk.set();\nprintln!(\"{}\", k.r);",
    "a field of self taken by value": KEPT + "impl<'a> K<'a> {\n    fn set(mut self) -> i32 {\n"
                                      "        self.r = name().trim(); // here\n        1\n    }\n}\n// main\n"
                                      "println!(\"{}\", K { r: \"x\" }.set());",
    "an element of a &mut slice parameter": "fn put(r: &mut [&str]) {\n    r[0] = name().trim(); // here\n}\n// main\n"
                                            "let mut v = [\"x\"];\nput(&mut v);\nprintln!(\"{}\", v[0]);",
    "a * of a &mut &str parameter": "fn put(out: &mut &str) {\n    *out = name().trim(); // here\n}\n// main\n"
                                    "let mut v = \"x\";\nput(&mut v);\nprintln!(\"{}\", v);",
    "a field of a &mut parameter, as the block's tail": KEPT + "fn set(k: &mut K) {\n    k.r = name().trim() // here\n}\n"
                                                       "// main\nlet mut k = K { r: \"x\" };\nset(&mut k);\n"
                                                       "println!(\"{}\", k.r);",
    "a push to a &mut parameter": "fn add(v: &mut Vec<&str>) {\n    v.push(name().trim()); // here\n}\n// main\n"
                                  "let mut v = vec![];\nadd(&mut v);\nprintln!(\"{:?}\", v);",
    "a parameter itself, not used again": "fn f(mut x: &str) -> usize {\n    println!(\"{}\", x);\n"
                                          "    x = name().trim(); // here\n    1\n}\n// main\nprintln!(\"{}\", f(\"a\"));",
    "an inner block": "let mut x = \"\";\n{\n    x = name().trim(); // here\n}\nprintln!(\"{x}\");",
    "a field of a local in an if, used after it": KEPT + "// main\nlet mut k = K { r: \"\" };\nif n > 0 {\n"
                                                  "    k.r = name().trim(); // here\n}\nprintln!(\"{}\", k.r);",
    "a later turn of a for": "let mut last = \"\";\nfor i in 0..3 {\n    if i > 0 {\n        println!(\"{last}\");\n"
                             "    }\n    last = format!(\" {} \", i).trim(); // here\n}",
    "a while's condition": "let mut x = \"a\";\nwhile x.len() < 2 {\n    x = name().trim(); // here\n}",
    "an element in a later turn of a loop": "let mut v = vec![\"\"];\nlet mut i = 0;\nloop {\n    if i == 2 {\n"
                                            "        break;\n    }\n    println!(\"{:?}\", v);\n"
                                            "    v[0] = name().trim(); // here\n    i += 1;\n}",
    "a break out of a loop, used after it": "let mut x = \"\";\nloop {\n    x = name().trim(); // here\n    break;\n}\n"
                                            "println!(\"{x}\");",
    "a continue to a later turn": "let mut x = \"\";\nfor i in 0..2 {\n    if i > 0 {\n        println!(\"{x}\");\n"
                                  "    }\n    x = name().trim(); // here\n    continue;\n}",
    "an if's tail in a for, used after both": "let mut x = \"\";\nfor _ in 0..2 {\n    if n > 0 {\n"
                                              "        x = name().trim() // here\n    }\n}\nprintln!(\"{x}\");",
    "a while let's later turn": "let mut x = \"\";\nlet mut it = vec![1, 2].into_iter();\n"
                                "while let Some(k) = it.next() {\n    if k > 1 {\n        println!(\"{x}\");\n    }\n"
                                "    x = name().trim(); // here\n}",
    "the other branch of the same if, in a later turn": "let mut last = \"\";\nfor i in 0..3 {\n    if i > 0 {\n"
                                                         "        println!(\"{last}\");\n    } else {\n"
                                                         "        last = name().trim(); // here\n    }\n}",
    "a field, and a push, given one again in a later turn": KEPT + "// main\nlet mut k = K { r: \"\" };\n"
                                                             "let mut v = vec![];\nfor _ in 0..2 {\n"
                                                             "    k.r = name().trim(); // here\n"
                                                             "    v.push(name().trim());\n}",
    "a push in a later turn": "let mut v = vec![];\nfor _ in 0..2 {\n    v.push(name().trim()); // here\n}",
    "an arm without braces, used after the match": "let mut x = \"\";\nmatch n {\n    0 => {}\n"
                                                   "    _ => x = name().trim(), // here\n}\nprintln!(\"{x}\");",
    "a push as an arm, in a later turn": "let mut v = vec![];\nfor i in 0..2 {\n    match i {\n"
                                         "        0 => v.push(name().trim()), // here\n"
                                         "        _ => println!(\"{:?}\", v),\n    }\n}",
    "an arm of a parameter's place": "fn f(out: &mut &str, n: usize) {\n    match n {\n"
                                     "        0 => *out = name().trim(), // here\n        _ => {}\n    }\n}\n"
                                     "// main\nlet mut o = \"\";\nf(&mut o, 0);\nprintln!(\"{o}\");",
    "a closure's parameters, in braces or not": "let mut f = |mut x: &str| {\n    x = name().trim(); // here\n"
                                                "    x.len()\n};\nlet g = |out: &mut &str| *out = name().trim();\n"
                                                "let mut o = \"\";\ng(&mut o);\nprintln!(\"{} {}\", f(\"a\"), o);",
    "a push to what a closure captures": "let mut v = vec![];\nlet mut f = || v.push(name().trim()); // here\n"
                                         "f();\nprintln!(\"{:?}\", v);",
    "a match arm's block, used by a later let": "let mut x = \"\";\nmatch n {\n    0 => {}\n    _ => {\n"
                                                "        x = name().trim(); // here\n    }\n}\nlet l = x.len();\n"
                                                "println!(\"{l}\");",
}
# Written through a local that refers to the place, which keeps it as the binding that it refers to does: a `*` of a
# `&mut`, a `&mut` of a `&mut`, a `Box`, a `push`, an element or a field through a `&mut`, and the `&mut`s that
# `last_mut`, `iter_mut`, a `for` over `&mut v` and an `if let` of `get_mut` give.
TEMPORARIES |= {
    "a * of a local &mut, the binding used": "let mut x = \"\";\nlet r = &mut x;\n*r = name().trim(); // here\n"
                                             "println!(\"{x}\");",
    "a * of a local &mut, itself used": "let mut x = \"\";\nlet r = &mut x;\n*r = name().trim(); // here\n"
                                        "println!(\"{r}\");",
    "a * of a &mut of a &mut, in an if": "let mut x = \"\";\nlet r = &mut x;\nlet q = &mut *r;\nif n > 0 {\n"
                                         "    *q = name().trim(); // here\n}\nprintln!(\"{x}\");",
    "a * of a Box": "let mut b = Box::new(\"\");\n*b = name().trim(); // here\nprintln!(\"{b}\");",
    "a push, an element and a field through a &mut": KEPT + "// main\nlet mut v: Vec<&str> = Vec::new();\n"
                                                     "let r = &mut v;\nr.push(name().trim()); // here\n"
                                                     "let mut k = K { r: \"\" };\nlet p = &mut k;\np.r = name().trim();\n"
                                                     "println!(\"{:?} {}\", v, k.r);",
    "a * of last_mut": "let mut v = vec![\"\"];\nlet r = v.last_mut().unwrap();\n*r = name().trim(); // here\n"
                       "println!(\"{:?}\", v);",
    "a * of iter_mut's item": "let mut v = vec![\"\"];\nfor r in v.iter_mut() {\n    *r = name().trim(); // here\n}\n"
                              "println!(\"{:?}\", v);",
    "a * of a for over &mut v, an element through a &mut": "let mut v = vec![\"\"];\nfor r in &mut v {\n"
                                                           "    *r = name().trim(); // here\n}\nlet w = &mut v;\n"
                                                           "w[0] = name().trim();\nprintln!(\"{:?}\", v);",
    "a * of a while let's item of a walk that iter_mut gives": "let mut v = vec![\"\"];\nlet mut it = v.iter_mut();\n"
                                                               "while let Some(r) = it.next() {\n"
                                                               "    *r = name().trim(); // here\n}\n"
                                                               "println!(\"{:?}\", v);",
    "a * of get_mut in an if let": "let mut m: HashMap<i32, &str> = HashMap::new();\nm.insert(1, \"\");\n"
                                   "if let Some(r) = m.get_mut(&1) {\n    *r = name().trim(); // here\n}\n"
                                   "println!(\"{:?}\", m);",
}
# A local `&mut` refers to each place that what made it can give: each way through an `if`, a `match`, a block or a
# `loop`'s `break`s, and each argument of the program's function whose `&mut` the signature ties to its result (by a
# lifetime or a type parameter that both name, or a type parameter given back), and what `&mut self` of a method of the
# program's refers to where its result names a lifetime of the record's; what is written through it is kept by each.
FIRST = "fn first<'a, 'b>(v: &'a mut Vec<&'b str>) -> &'a mut &'b str { &mut v[0] }\n"
EITHER = "fn either<'a, T: Clone>(x: &'a mut T, y: &mut T, c: bool) -> &'a mut T { if c { *y = x.clone(); } x }\n"
TEMPORARIES |= {
    "a * of a match's &mut, the other arm's binding used": "let mut a = \"\";\nlet mut b = \"\";\n"
                                                           "let r = match n { 0 => &mut a, _ => { &mut b } };\n"
                                                           "*r = name().trim(); // here\nprintln!(\"{b}\");",
    "a push through an if's &mut, the branch not taken used": "let mut a: Vec<&str> = Vec::new();\nlet mut b = a.clone();\n"
                                                              "let r = if n > 5 { &mut a } else { &mut b };\n"
                                                              "r.push(name().trim()); // here\nprintln!(\"{:?}\", a);",
    "a * through a loop's break of a &mut of a &mut": "let mut a = \"\";\nlet mut b = \"\";\nlet q = &mut a;\n"
                                                      "let r = loop {\n    if n > 0 {\n        break q;\n    }\n"
                                                      "    break &mut b;\n};\n*r = name().trim(); // here\n"
                                                      "println!(\"{a}\");",
    "a field through an if's &mut": KEPT + "// main\nlet mut k = K { r: \"\" };\nlet mut j = K { r: \"\" };\n"
                                    "let r = if n > 5 { &mut j } else { &mut k };\nr.r = name().trim(); // here\n"
                                    "println!(\"{}\", k.r);",
    "a * of what a generic function gives of two &muts": PICK + "// main\nlet mut a = \"\";\nlet mut b = \"\";\n"
                                                         "let r = pick(&mut a, &mut b, n > 0);\n"
                                                         "*r = name().trim(); // here\nprintln!(\"{b}\");",
    "a * of id's &mut": "let mut a = \"\";\nlet r = id(&mut a);\n*r = name().trim(); // here\nprintln!(\"{a}\");",
    "a * of an element that a function's &mut result gives": FIRST + "// main\nlet mut v = vec![\"\"];\n"
                                                                     "let r = first(&mut v);\n"
                                                                     "*r = name().trim(); // here\nprintln!(\"{:?}\", v);",
    "a * of a function's &mut result, kept by the other &mut of its type": EITHER + "// main\nlet mut a = \"\";\n"
                                                                              "let mut b = \"\";\n"
                                                                              "let r = either(&mut a, &mut b, n > 5);\n"
                                                                              "*r = name().trim(); // here\nprintln!(\"{b}\");",
    "a * of a match's &mut, an arm binding the name of the other's": "let mut a = \"\";\nlet mut b = \"\";\n"
                                                                      "let o = Some(&mut a);\n"
                                                                      "let r = match o { Some(b) => b, None => &mut b };\n"
                                                                      "*r = name().trim(); // here\nprintln!(\"{b}\");",
    "a * of what a &mut self method of the program's gives, its record used": ("struct W<'a> { s: &'a str }\nimpl<'a> W<'a> { fn slot(&mut self) -> &mut &'a str { &mut self.s } }\n"
        "// main\nlet mut w = W { s: \"\" };\nlet r = w.slot();\n*r = name().trim(); // here\n"
        "println!(\"{}\", w.s);"),
    "a * of what a method gives of a &mut argument tied to its record's lifetime": ("struct W<'a> { s: &'a str }\nimpl<'a> W<'a> {\n"
        "    fn other<'b>(&mut self, x: &'b mut &'a str) -> &'b mut &'a str { x }\n}\n// main\n"
        "let mut w = W { s: \"\" };\nlet mut a = \"\";\nlet r = w.other(&mut a);\n*r = name().trim(); // here\n"
        "println!(\"{}\", w.s);"),
    "a labeled continue in a while after the assignment, used after the loops": ("let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim(); // here\n"
        "        let mut i = 0;\n        while i < n { i += 1; continue 'o; }\n        last = \"x\";\n    }\n}\n"
        "println!(\"{last}\");"),
    "a push through what a &mut self method of a generic impl gives": (
        "struct B<T> { v: T }\nimpl<T> B<T> { fn slot(&mut self) -> &mut T { &mut self.v } }\n// main\n"
        "let mut b = B { v: vec![\"\"] };\nlet r = b.slot();\nr.push(name().trim()); // here\nprintln!(\"{:?}\", b.v);"),
    "a * of a for's item over an if's iter_mut": "let mut a = vec![\"\"];\nlet mut b = vec![\"\"];\n"
                                                 "for r in if n > 5 { a.iter_mut() } else { b.iter_mut() } {\n"
                                                 "    *r = name().trim(); // here\n}\nprintln!(\"{:?}\", b);",
}
# The same by the other doors to such a local, whose referent is learnt as that of `let r = &mut v;`: a `loop`'s
# `break`, a method of the program's called on a unit struct, on a call's result or on a binding of one, and a
# parameter (of a closure or a function) that a local is given, which is the caller's place; written by a `*`, a
# field or a method.
GRAB = ("struct G;\nimpl G {\n"
        "    fn grab<'a, 'b>(&self, v: &'a mut Vec<&'b str>) -> &'a mut Vec<&'b str> { v }\n}\n"
        "fn make_g() -> G { G }\n")
TEMPORARIES |= {
    "a push through a loop's break of a &mut": "let mut v: Vec<&str> = Vec::new();\nlet r = loop { break &mut v; };\n"
                                               "r.push(name().trim()); // here\nprintln!(\"{:?}\", v);",
    "a field through a loop's break in an if": KEPT + "// main\nlet mut k = K { r: \"\" };\nlet mut i = 0;\n"
                                               "let r = loop {\n    i += 1;\n    if i > n {\n        break &mut k;\n"
                                               "    }\n};\nr.r = name().trim(); // here\nprintln!(\"{}\", k.r);",
    "a push through a unit struct's method": GRAB + "// main\nlet mut v = vec![];\nlet r = G.grab(&mut v);\n"
                                             "r.push(name().trim()); // here\nprintln!(\"{:?}\", v);",
    "a * through a method of a call's result": GRAB + "// main\nlet mut v = vec![];\nlet r = make_g().grab(&mut v);\n"
                                               "*r = vec![name().trim()]; // here\nprintln!(\"{:?}\", v);",
    "a push through a method of a binding of a unit struct": GRAB + "// main\nlet mut v = vec![];\nlet g = G;\n"
                                                             "let r = g.grab(&mut v);\nr.push(name().trim()); // here\n"
                                                             "println!(\"{:?}\", v);",
    "a push through a local given a closure's parameter": "let mut v: Vec<Vec<&str>> = vec![vec![]];\n"
                                                          "v.iter_mut().for_each(|p| { let r = p; r.push(name().trim()); }); // here\n"
                                                          "println!(\"{:?}\", v);",
    "a * through a local given a closure's parameter": "let mut v = vec![\"\"];\n"
                                                       "v.iter_mut().for_each(|p| { let r = p; *r = name().trim(); }); // here\n"
                                                       "println!(\"{:?}\", v);",
    "a field through a local given a closure's parameter": KEPT + "// main\nlet mut v = vec![K { r: \"\" }];\n"
                                                           "v.iter_mut().for_each(|p| { let r = p; r.r = name().trim(); }); // here\n"
                                                           "println!(\"{}\", v[0].r);",
    "a push through a local given a function's parameter": "fn fill(p: &mut Vec<&str>) {\n    let r = p;\n"
                                                           "    r.push(name().trim()); // here\n}\n"
                                                           "// main\nlet mut v = vec![];\nfill(&mut v);\nprintln!(\"{:?}\", v);",
}
# Used later within the statement that holds the inner block (in its evaluation order: the place of an `=` after its
# value; the same arm of a `match`), or reached by a labeled `break` or `continue` after the loop that it names.
TEMPORARIES |= {
    "after the inner block, in its statement": "let mut x = \"\";\n"
                                               "let k = { x = name().trim(); 1 } + x.len(); // here\nprintln!(\"{k}\");",
    "after an if's branch, in its statement": "let mut x = \"\";\n"
                                              "let k = if n > 0 { x = name().trim(); 1 } else { 2 } + x.len(); // here\n"
                                              "println!(\"{k}\");",
    "a later argument of a macro": "let mut x = \"\";\nprintln!(\"{} {}\", { x = name().trim(); 1 }, x); // here",
    "the branch after a block in the condition": "let mut x = \"\";\nif { x = name().trim(); n > 0 } { // here\n"
                                                 "    println!(\"{x}\");\n}",
    "a while's body, in the statement after it": "let mut x = \"\";\nlet mut i = 0;\n"
                                                 "let k = { while i < 1 { i += 1; x = name().trim(); } 1 } + x.len(); // here\n"
                                                 "println!(\"{k}\");",
    "the place of an =, after its value": "let mut x = \"\";\nlet mut v = vec![0, 0, 0];\n"
                                          "v[x.len()] = { x = name().trim(); 1 }; // here\nprintln!(\"{:?}\", v);",
    "the later of two blocks alike, used after the statement": "let mut x = \"\";\n"
                                                                "let k = { x = \"a\"; 1 } + { x = name().trim(); 1 }; // here\n"
                                                                "println!(\"{x} {k}\");",
    "the same arm of a match": "let mut x = \"\";\n"
                               "let k = match n { 1 => ({ x = name().trim(); 1 }) + x.len(), _ => 0 }; // here\n"
                               "println!(\"{k}\");",
    "a labeled continue, used after the loops": "let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n"
                                                "        last = name().trim(); // here\n        continue 'o;\n    }\n}\n"
                                                "println!(\"{last}\");",
    "a labeled continue in an if, used after the loops": "let mut last = \"\";\n'o: for _ in 0..2 {\n"
                                                         "    for j in 0..2 {\n        if j == 1 {\n"
                                                         "            last = name().trim(); // here\n"
                                                         "            continue 'o;\n        }\n    }\n}\n"
                                                         "println!(\"{last}\");",
    "a labeled continue, used in the next turn": "let mut last = \"\";\n'o: for _ in 0..2 {\n"
                                                 "    println!(\"{last}\");\n    for _ in 0..2 {\n"
                                                 "        last = name().trim(); // here\n        continue 'o;\n    }\n}",
    "a labeled break out of a while": "let mut last = \"\";\nlet mut i = 0;\n'o: while i < 2 {\n    i += 1;\n"
                                      "    loop {\n        last = name().trim(); // here\n        break 'o;\n    }\n}\n"
                                      "println!(\"{last}\");",
    "a break labeled with the inner loop's own": "let mut last = \"\";\nfor _ in 0..2 {\n    'i: for _ in 0..2 {\n"
                                                 "        last = name().trim(); // here\n        break 'i;\n    }\n"
                                                 "    println!(\"{last}\");\n}",
}

# A `break` or a `continue` in a branch after the assignment goes on at the loop that it leaves; the next turn of a
# loop goes on past the statement that holds the assignment where that statement may leave the binding as it was (a
# loop inside that runs no turn).
TEMPORARIES |= {
    "a break in an if after the assignment, used after the loop": ("let mut last = \"\";\nfor _ in 0..2 {\n    last = name().trim(); // here\n    if n > 0 { break; }\n"
        "    last = \"x\";\n}\nprintln!(\"{last}\");"),
    "a continue in an if after the assignment, used in the next turn": ("let mut last = \"\";\nfor _ in 0..2 {\n    println!(\"{last}\");\n    last = name().trim(); // here\n"
        "    if n > 0 { continue; }\n    last = \"x\";\n}"),
    "a break in a match's arm, used after the loop": ("let mut last = \"\";\nfor _ in 0..2 {\n    last = name().trim(); // here\n"
        "    match n { 1 => break, _ => {} }\n    last = \"x\";\n}\nprintln!(\"{last}\");"),
    "a labeled continue in an if with an else that gives a new value, used in the next turn": ("let mut last = \"\";\n'o: for _ in 0..2 {\n    println!(\"{last}\");\n    for _ in 0..2 {\n"
        "        last = name().trim(); // here\n        if n > 0 { continue 'o; } else { last = \"x\"; }\n    }\n}"),
    "a labeled continue in a match's arm, used after the loops": ("let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim(); // here\n"
        "        match n { 1 => continue 'o, _ => {} }\n        last = \"x\";\n    }\n}\nprintln!(\"{last}\");"),
    "a labeled break in an if, used after the loops": ("let mut last = \"\";\n'o: loop {\n    loop {\n        last = name().trim(); // here\n"
        "        if n > 0 { break 'o; }\n        break;\n    }\n    last = \"k\";\n    break;\n}\n"
        "println!(\"{last}\");"),
    "a labeled continue in an if, used after the inner loop in the next turn": ("let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim(); // here\n"
        "        if n > 0 { continue 'o; }\n        last = \"x\";\n    }\n    println!(\"{last}\");\n}"),
    "a labeled continue, the inner loop running no turn in the next": ("let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim(); // here\n"
        "        continue 'o;\n    }\n    println!(\"{last}\");\n}"),
}

# A binding that a closure captures given such a borrow, which escapes the closure (E0521).
ESCAPES = {
    "an assignment to a captured binding": "let mut x = \"\";\nlet mut f = || {\n    x = name().trim(); // here\n};\n"
                                           "f();\nprintln!(\"{x}\");",
    "the same by a move closure, never used again": "let mut x = \"\";\nlet mut f = move || x = name().trim(); // here\n"
                                                    "f();",
}

# A function's result that borrows a temporary that its own expression makes: by its tail and by `return`.
RETURNS = {
    "a guard's lending": CELLS + "fn head(c: &RefCell<Vec<i32>>) -> Option<&i32> {\n"
                         "    c.borrow().first() // here\n}\n// main\n"
                         "let c = RefCell::new(vec![1]);\nprintln!(\"{:?}\", head(&c));",
    "a guard's field's lending": CELLS + "fn head(c: &RefCell<(Vec<i32>, i32)>) -> Option<&i32> {\n"
                                 "    c.borrow().0.first() // here\n}\n// main\n"
                                 "let c = RefCell::new((vec![1], 2));\nprintln!(\"{:?}\", head(&c));",
    "as_str of a clone, by the tail and by return": "fn f(s: &String) -> &str {\n    if s.len() > 5 {\n"
                                                    "        return s.clone().as_str(); // here\n    }\n"
                                                    "    s.clone().as_str()\n}\n// main\n"
                                                    "println!(\"{}\", f(&name()));",
    "Some of a lending": "fn f() -> Option<&'static str> {\n    Some(name().as_str()) // here\n}\n// main\n"
                         "println!(\"{:?}\", f());",
    "a & of a value made there": "fn g() -> &'static String {\n    &name() // here\n}\n// main\n"
                                 "println!(\"{}\", g());",
    "a method of the program's own": "struct Q { n: String }\nimpl Q {\n    fn f(&self) -> &str {\n"
                                     "        self.n.clone().trim() // here\n    }\n}\n// main\n"
                                     "println!(\"{}\", Q { n: name() }.f());",
    "what ? takes out": "fn f() -> Result<&'static str, i32> {\n    Ok(made()?.as_str()) // here\n}\n// main\n"
                        "println!(\"{:?}\", f());",
    # What a branch gives is what the function gives: the tail of an `if`, an `if let`, a `match`'s arm, a block.
    "a branch of an else if": "fn f(c: bool) -> &'static str {\n    if c {\n        \"x\"\n    } else if !c {\n"
                              "        name().trim() // here\n    } else {\n        \"y\"\n    }\n}\n// main\n"
                              "println!(\"{}\", f(false));",
    "an arm of a match": "fn f(n: i32) -> Option<&'static u8> {\n    match n {\n        0 => None,\n"
                         "        _ => make().first(), // here\n    }\n}\n// main\nprintln!(\"{:?}\", f(1));",
    "a block in an arm": "fn f(n: i32) -> &'static String {\n    match n {\n        0 => {\n"
                         "            &name() // here\n        }\n        _ => unreachable!(),\n    }\n}\n// main\n"
                         "println!(\"{}\", f(0));",
    "an if let's branch": "fn f(o: Option<i32>) -> &'static str {\n    if let Some(_) = o {\n"
                          "        name().as_str() // here\n    } else {\n        \"n\"\n    }\n}\n// main\n"
                          "println!(\"{}\", f(Some(1)));",
    "a function's parameter given a & of a clone": TIED + "fn f(s: &String) -> &str {\n    pick(&s.clone()) // here\n}\n"
                                                   "// main\nprintln!(\"{}\", f(&name()));",
    "a block's tail": "fn f() -> Option<&'static str> {\n    {\n        Some(name().trim()) // here\n    }\n}\n"
                      "// main\nprintln!(\"{:?}\", f());",
    "a return of an if": "fn f(c: bool) -> &'static str {\n    if !c {\n        return \"x\";\n    }\n"
                         "    return if c { name().trim() } else { \"y\" }; // here\n}\n// main\n"
                         "println!(\"{}\", f(true));",
    # A `loop` gives what its `break`s give, a labelled one from a loop inside too; a closure's result is a
    # function's, by its body and by `return`.
    "a break of the loop that is the tail": "fn f(n: usize) -> &'static str {\n    loop {\n        if n > 9 {\n"
                                            "            break \"x\";\n        }\n"
                                            "        break name().trim(); // here\n    }\n}\n// main\n"
                                            "println!(\"{}\", f(n));",
    "a labelled break from a loop inside": "fn f() -> &'static str {\n    'out: loop {\n        for _ in 0..2 {\n"
                                           "            break 'out name().as_str(); // here\n        }\n    }\n}\n"
                                           "// main\nprintln!(\"{}\", f());",
    "a & of an index of a value made there": "fn g() -> &'static str {\n    &name()[1..] // here\n}\n// main\n"
                                             "println!(\"{}\", g());",
    "a closure's body": "// main\nlet f = || -> &str { name().trim() }; // here\nprintln!(\"{}\", f());",
    "a closure's return": "// main\nlet f = |k: usize| -> &str {\n    if k > 0 {\n"
                          "        return name().trim(); // here\n    }\n    \"x\"\n};\nprintln!(\"{}\", f(n));",
}

# A closure that a `let` binds, which no signature is expected of: a parameter's written `&` is of any lifetime and
# its result's type of one, so a result that borrows what the parameter refers to cannot be tied to it.
NESTED = ("struct Inner<'a> { s: &'a str, n: usize }\nstruct Outer<'a> { inner: Inner<'a> }\n"
          "struct Deep<'a> { outer: Outer<'a> }\nstruct Stat { inner: Inner<'static>, k: u8 }\n")
PARAMETER_LENT = {
    "a &String's trim": "let f = |s: &String| s.trim(); // here\nlet a = name();\nprintln!(\"[{}]\", f(&a));",
    "the parameter itself, move, by a result type": "let f = move |s: &str| s; // here\n"
                                                     "let g = |s: &str| -> &str { s };\nprintln!(\"{}{}\", f(\"x\"), g(\"y\"));",
    "a & of an index or a field": "let f = |v: &Vec<i32>| &v[0]; // here\nlet g = |p: &P| &p.name;\n"
                                  "println!(\"{} {}\", f(&vec![1]), g(&P { x: 1, name: name() }));",
    "a slice in an Option, in a tuple": "let f = |s: &str| (Some(&s[1..]), 1); // here\nprintln!(\"{:?}\", f(\"xy\"));",
    "a walk": "let f = |v: &Vec<i32>| v.iter().map(|x| x + 1); // here\nprintln!(\"{}\", f(&vec![1]).count());",
    "what a walk gives": "let f = |s: &str| s.split(' ').next().unwrap(); // here\nprintln!(\"{}\", f(\"a b\"));",
    "a walk of values of their own": "let f = |s: &mut String| s.chars(); // here\n"
                                     "println!(\"{}\", f(&mut name()).count());",
    "one of two parameters, by a branch": "let f = |a: &str, b: &str| {\n    if a.len() > b.len() {\n"
                                          "        a // here\n    } else {\n        b\n    }\n};\n"
                                          "println!(\"{}\", f(\"x\", \"yy\"));",
    "a return": "let f = |s: &str| {\n    if s.is_empty() {\n        return \"e\";\n    }\n"
                "    return s.trim(); // here\n};\nprintln!(\"{}\", f(\" x \"));",
    "a binding that the body's tail gives": "let f = |s: &str| {\n    let t = s.trim();\n    t // here\n};\n"
                                            "println!(\"{}\", f(\" x \"));",
    "a part of a tuple, given to a binding declared without a type": "let f;\n"
                                                                      "f = |(a, _): (&str, i32)| a; // here\n"
                                                                      "println!(\"{}\", f((\"x\", 1)));",
    # The parameter's name bound again where the result does not stand: in a block, a loop, an arm or a closure
    # inside, or by a `let` that the parameter lends.
    "given back past a block that binds its name": "let f = |s: &Vec<i32>| {\n    {\n        let s = 1;\n"
                                                   "        println!(\"{}\", s);\n    }\n    s // here\n};\n"
                                                   "println!(\"{:?}\", f(&vec![1]));",
    "given back past a loop that binds its name": "let f = |s: &str| {\n    for s in 0..2 {\n        print!(\"{s}\");\n"
                                                  "    }\n    s // here\n};\nprintln!(\"{}\", f(\"x\"));",
    "given back past a closure whose parameter has its name": "let f = |s: &str| {\n    let g = |s: &str| s.len();\n"
                                                              "    print!(\"{}\", g(s));\n    s // here\n};\n"
                                                              "println!(\"{}\", f(\"x\"));",
    "a binding of its name that it lends": "let f = |s: &str| {\n    let s = s.trim();\n    s // here\n};\n"
                                           "println!(\"{}\", f(\" x \"));",
    "an arm beside one that binds its name": "let f = |s: &str| match s.len() {\n    0 => \"e\",\n    1 => s, // here\n"
                                             "    k => {\n        let s = k;\n        if s > 2 { \"x\" } else { \"y\" }\n    }\n};\n"
                                             "println!(\"{}\", f(\"x\"));",
    # A `return` of it where the body binds its name elsewhere: after a block, beside an arm, past a loop, in a
    # `let`'s value before the `let` that binds it.
    "a return past a block that binds its name": "let f = |s: &str| {\n    {\n        let s = 1;\n"
                                                 "        print!(\"{}\", s);\n    }\n    return s; // here\n};\n"
                                                 "println!(\"{}\", f(\"x\"));",
    "a return of an Option past a block that binds its name": "let f = |o: Option<&str>| {\n    {\n        let o = 1;\n"
                                                              "        print!(\"{}\", o);\n    }\n    return o; // here\n};\n"
                                                              "println!(\"{:?}\", f(Some(\"x\")));",
    "a return in an arm beside one that binds its name": "let f = |s: &str| match s.len() {\n    0 => {\n"
                                                         "        return s; // here\n    }\n    k => {\n        let s = k;\n"
                                                         "        if s > 1 { \"a\" } else { \"b\" }\n    }\n};\n"
                                                         "println!(\"{}\", f(\"x\"));",
    "a return past a loop that binds its name": "let f = |s: &str| {\n    for s in 0..2 {\n        print!(\"{}\", s);\n    }\n"
                                                "    if s.is_empty() {\n        return s.trim(); // here\n    }\n    \"k\"\n};\n"
                                                "println!(\"{}\", f(\"x\"));",
    "a return in a let's value before the let binds its name": "let f = |s: &str| {\n"
                                                               "    let s = if s.is_empty() {\n        return s; // here\n"
                                                               "    } else {\n        1\n    };\n    if s > 0 { \"a\" } else { \"b\" }\n};\n"
                                                               "println!(\"{}\", f(\"x\"));",
    "a tuple past a block that binds its name": "let f = |s: &str| {\n    let k = {\n        let s = 3;\n        s + 1\n    };\n"
                                                "    (s, k) // here\n};\nprintln!(\"{:?}\", f(\"x\"));",
    # Such a closure inside a value given no declared type.
    "in a vec!": "let fs = vec![|s: &str| s.trim()]; // here\nprintln!(\"{}\", fs[0](\" x \"));",
    "in an array": "let fs = [|s: &str| s.trim()]; // here\nprintln!(\"{}\", fs[0](\" x \"));",
    "in a tuple": "let t = (|s: &str| s, 1); // here\nprintln!(\"{} {}\", (t.0)(\"x\"), t.1);",
    "in a vec! of tuples": "let fs = vec![(|s: &str| s.trim(), 1)]; // here\nprintln!(\"{}\", (fs[0].0)(\" x \"));",
    "in a Box::new": "let b = Box::new(|s: &str| s.trim()); // here\nprintln!(\"{}\", b(\" x \"));",
    "in an Rc::new": "let b = std::rc::Rc::new(|s: &str| s.trim()); // here\nprintln!(\"{}\", b(\" x \"));",
    "in Some": "let o = Some(|s: &str| s.trim()); // here\nprintln!(\"{}\", o.unwrap()(\" x \"));",
    "a block's value": "let f = {\n    |s: &str| s.trim() // here\n};\nprintln!(\"{}\", f(\" x \"));",
    "a loop's break": "let f = loop {\n    break |s: &str| s.trim(); // here\n};\nprintln!(\"{}\", f(\" x \"));",
    "given to a type parameter": "let f = id(|s: &str| s.trim()); // here\nprintln!(\"{}\", f(\" x \"));",
    "in a tuple given to a type parameter": "let f = id((1, |s: &str| s)); // here\nprintln!(\"{}\", (f.1)(\"x\"));",
    # A collection whose elements nothing has told yet, and a method of the program's whose parameter is its own
    # type parameter, expect no signature of a closure either.
    "pushed into a Vec::new": "let mut fs = Vec::new();\nfs.push(|s: &str| s); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "pushed in a tuple into a vec![]": "let mut fs = vec![];\nfs.push((1, |s: &str| s.trim())); // here\n"
                                       "println!(\"{}\", (fs[0].1)(\" x \"));",
    "pushed to the back of a VecDeque::new": "let mut fs = std::collections::VecDeque::new();\n"
                                             "fs.push_back(|s: &str| s); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "inserted into a HashMap::new": "let mut fs = HashMap::new();\nfs.insert(1, |s: &str| s); // here\n"
                                    "println!(\"{}\", fs[&1](\"x\"));",
    "extended into a Vec::new from a vec!": "let mut fs = Vec::new();\nfs.extend(vec![|s: &str| s]); // here\n"
                                           "println!(\"{}\", fs[0](\"x\"));",
    "extended from an array": "let mut fs = Vec::new();\nfs.extend([|s: &str| s.trim()]); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "extended from iter::once": "let mut fs = Vec::new();\nfs.extend(std::iter::once(|s: &str| s)); // here\n"
                                "println!(\"{}\", fs[0](\"x\"));",
    "appended from a vec!": "let mut fs = vec![];\nfs.append(&mut vec![|s: &str| s]); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "resized with": "let mut fs = Vec::new();\nfs.resize(1, |s: &str| s); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "put by a path call": "let mut fs = Vec::new();\nVec::push(&mut fs, |s: &str| s); // here\nprintln!(\"{}\", fs.len());",
    "inserted by an entry": "let mut m = HashMap::new();\nm.entry(1).or_insert(|s: &str| s); // here\nprintln!(\"{}\", m[&1](\"x\"));",
    "put into a None by replace": "let mut o = None;\no.replace(|s: &str| s); // here\nprintln!(\"{}\", o.unwrap()(\"x\"));",
    "put into a None by get_or_insert": "let mut o = None;\nlet f = o.get_or_insert(|s: &str| s); // here\nprintln!(\"{}\", f(\"x\"));",
    # The same through a `&mut` of such a collection that another binding holds: by `let`, by an assignment, of a
    # `&mut` of it, declared with elements of no written type.
    "pushed through a &mut of it": "let mut fs = Vec::new();\nlet g = &mut fs;\ng.push(|s: &str| s); // here\n"
                                   "println!(\"{}\", fs[0](\"x\"));",
    "put by a path call through a &mut of a &mut": "let mut fs = Vec::new();\nlet g = &mut fs;\nlet h = &mut *g;\n"
                                                   "Vec::push(h, |s: &str| s.trim()); // here\nprintln!(\"{}\", fs.len());",
    "inserted by an entry through a &mut assigned later": "let mut m = HashMap::new();\nlet g;\ng = &mut m;\n"
                                                          "g.entry(1).or_insert(|s: &str| s); // here\n"
                                                          "println!(\"{}\", m[&1](\"x\"));",
    "extended through a &mut Vec<_>": "let mut fs = Vec::new();\nlet g: &mut Vec<_> = &mut fs;\n"
                                      "g.extend([|s: &str| s]); // here\nprintln!(\"{}\", fs[0](\"x\"));",
    "pushed by a closure that captures it": "let mut fs = Vec::new();\nlet mut add = || fs.push(|s: &str| s); // here\n"
                                            "add();\nprintln!(\"{}\", fs.len());",
    "pushed through a &mut that a closure makes": "let mut fs = Vec::new();\nlet mut add = || {\n    let g = &mut fs;\n"
                                                  "    g.push(|s: &str| s.trim()); // here\n};\nadd();\n"
                                                  "println!(\"{}\", fs.len());",
    "pushed through a &mut that a closure captures": "let mut fs = Vec::new();\nlet g = &mut fs;\n"
                                                     "let mut add = || g.push(|s: &str| s); // here\nadd();\n"
                                                     "println!(\"{}\", fs.len());",
    "pushed through a &mut that a tuple pattern's part binds": "let mut fs = Vec::new();\nlet (k, g) = (1, &mut fs);\n"
                                                               "g.push(|s: &str| s); // here\nprintln!(\"{}\", fs.len() + k);",
    # Through a `&mut` of it that another pattern binds: an `if let`'s, a `while let`'s, a `match` arm's, a `for`'s,
    # a tuple pattern's of what a call gives.
    "pushed through a &mut that an if let binds": "let mut fs = Vec::new();\nif let Some(g) = Some(&mut fs) {\n"
                                                  "    g.push(|s: &str| s.trim()); // here\n}\nprintln!(\"{}\", fs[0](\" x \"));",
    "pushed through a &mut that a while let binds": "let mut fs = Vec::new();\nwhile let Some(g) = Some(&mut fs) {\n"
                                                    "    g.push(|s: &str| s); // here\n    break;\n}\nprintln!(\"{}\", fs.len());",
    "pushed through a &mut that a match arm binds": "let mut fs = Vec::new();\nmatch (Some(&mut fs), 1) {\n"
                                                    "    (Some(g), _) => g.push(|s: &str| s.trim()), // here\n    _ => {}\n}\n"
                                                    "println!(\"{}\", fs.len());",
    "pushed through a &mut held by a binding that a match arm binds": "let mut fs = Vec::new();\nlet r = &mut fs;\n"
                                                                      "match r {\n    g => g.push(|s: &str| s), // here\n}\n"
                                                                      "println!(\"{}\", fs.len());",
    "pushed through a &mut that a part of a tuple pattern binds, beside a binding": "let mut fs = Vec::new();\nlet w = vec![1];\n"
                                                                                "match (w, Some(&mut fs)) {\n"
                                                                                "    (_, Some(g)) => g.push(|s: &str| s), // here\n"
                                                                                "    _ => {}\n}\nprintln!(\"{}\", fs.len());",
    "pushed through a &mut that a for binds": "let mut fs = Vec::new();\nfor g in [&mut fs] {\n"
                                              "    g.push(|s: &str| s.trim()); // here\n}\nprintln!(\"{}\", fs.len());",
    "pushed through a &mut of a tuple that a call gives": "fn pair<T>(x: T) -> (T, i32) { (x, 1) }\n// main\n"
                                                          "let mut fs = Vec::new();\nlet (g, n) = pair(&mut fs);\n"
                                                          "g.push(|s: &str| s); // here\nprintln!(\"{}\", fs.len() + n as usize);",
    # Of a value that holds more beside it, which the pattern does not take apart; and what a method gives of one.
    "pushed through a &mut of a tuple that a call gives beside a binding": (
        "fn pick<T>(x: T, k: i32) -> (T, i32) { (x, k) }\nfn show(k: i32) -> i32 { k }\n// main\nlet w = 1;\n"
        "let mut fs = Vec::new();\nlet (g, k) = pick(&mut fs, w);\nshow(k);\ng.push(|s: &str| s); // here\n"
        "println!(\"{}\", fs.len());"),
    "pushed through a &mut that a match arm binds of what a call gives": (
        "fn pick<T>(x: T, k: i32) -> (T, i32) { (x, k) }\n// main\nlet w = 1;\nlet mut fs = Vec::new();\n"
        "match pick(&mut fs, w + 1) {\n    (g, _) => g.push(|s: &str| s.trim()), // here\n}\nprintln!(\"{}\", fs.len());"),
    "pushed through a &mut that a for binds of what a method gives": (
        "let mut fs = Vec::new();\nfor g in Some(&mut fs).into_iter() {\n    g.push(|s: &str| s); // here\n}\n"
        "println!(\"{}\", fs.len());"),
    "pushed through a &mut that a let binds of what a method gives": (
        "let mut fs = Vec::new();\nlet g = vec![&mut fs].pop().unwrap();\ng.push(|s: &str| s); // here\n"
        "println!(\"{}\", fs.len());"),
    "pushed through a &mut that a method gives to a binding declared before": (
        "let mut fs = Vec::new();\nlet g;\ng = Some(&mut fs).unwrap();\ng.push(|s: &str| s); // here\n"
        "println!(\"{}\", fs.len());"),
    "pushed after methods that tell nothing of its elements": (
        "let mut fs = Vec::new();\nlet n = fs.len() + fs.is_empty() as usize;\nfs.reserve(n);\nfs.clear();\n"
        "fs.push(|s: &str| s); // here\nprintln!(\"{}\", fs.len() + n);"),
    "pushed into it moved to another binding": "let fs = Vec::new();\nlet mut g = fs;\ng.push(|s: &str| s); // here\n"
                                               "println!(\"{}\", g.len());",
    "put into a None through a &mut": "let mut o = None;\nlet g = &mut o;\ng.replace(|s: &str| s); // here\n"
                                      "println!(\"{}\", o.unwrap()(\"x\"));",
    # What an Option's map, and_then and filter give back of its payload, and what a struct of the program's that is
    # written without its lifetimes holds by them.
    "an Option's map to a trim": "let f = |o: Option<&str>| o.map(|s| s.trim()); // here\nprintln!(\"{:?}\", f(Some(\" x \")));",
    "an Option's and_then": "let f = |o: Option<&str>| o.and_then(|s| s.split(',').next()); // here\n"
                            "println!(\"{:?}\", f(Some(\"a,b\")));",
    "an Option's filter": "let f = |o: Option<&str>| o.filter(|s| !s.is_empty()); // here\nprintln!(\"{:?}\", f(None));",
    "a struct's field held by its lifetime": "struct Wrap<'a> { s: &'a str }\n// main\nlet f = |w: Wrap| w.s; // here\n"
                                             "println!(\"{}\", f(Wrap { s: \"x\" }));",
    "a struct's field through a &, trimmed": "struct Wrap<'a> { s: &'a str }\n// main\nlet f = |w: &Wrap| w.s.trim(); // here\n"
                                             "println!(\"{}\", f(&Wrap { s: \"x\" }));",
    "a struct's Option field, of '_": "struct Wrap<'a> { o: Option<&'a str> }\n// main\nlet f = |w: Wrap<'_>| w.o; // here\n"
                                      "println!(\"{:?}\", f(Wrap { o: None }));",
    "the struct itself": "struct Wrap<'a> { s: &'a str }\n// main\nlet f = |w: Wrap| w; // here\nprintln!(\"{}\", f(Wrap { s: \"x\" }).s);",
    "given to a method's type parameter": "struct K;\nimpl K {\n    fn take<F>(&self, f: F) -> F { f }\n}\n// main\n"
                                          "let f = K.take(|s: &str| s); // here\nprintln!(\"{}\", f(\"x\"));",
    # A field of a field that such a struct holds by its lifetimes, and deeper.
    "a field of a field held by the lifetimes": NESTED + "// main\nlet f = |w: &Outer| w.inner.s; // here\n"
                                                "println!(\"{}\", f(&Outer { inner: Inner { s: \"a\", n: 1 } }));",
    "a field of a field, trimmed": NESTED + "// main\nlet f = |w: Outer| w.inner.s.trim(); // here\n"
                                   "println!(\"{}\", f(Outer { inner: Inner { s: \"a\", n: 1 } }));",
    "a field three deep": NESTED + "// main\nlet f = |d: &Deep| d.outer.inner.s; // here\n"
                          "println!(\"{}\", f(&Deep { outer: Outer { inner: Inner { s: \"a\", n: 1 } } }));",
    # What the other lenders of an Option give on of its payload: in an Option or a Result, or walked.
    "as_deref of a & of an Option": "let f = |o: &Option<String>| o.as_deref(); // here\n"
                                    "println!(\"{:?}\", f(&Some(name())));",
    "unwrap of as_ref of a & of an Option": "let f = |o: &Option<String>| o.as_ref().unwrap(); // here\n"
                                            "println!(\"{:?}\", f(&Some(name())));",
    "an Option's ok_or": "let f = |o: Option<&str>| o.ok_or(0); // here\nprintln!(\"{:?}\", f(Some(\"a\")));",
    "an Option's or": "let f = |o: Option<&str>| o.or(Some(\"b\")); // here\nprintln!(\"{:?}\", f(Some(\"a\")));",
    "an Option's xor": "let f = |o: Option<&str>| o.xor(None); // here\nprintln!(\"{:?}\", f(Some(\"a\")));",
    "an Option's zip": "let f = |o: Option<&str>| o.zip(Some(1)); // here\nprintln!(\"{:?}\", f(Some(\"a\")));",
    "next of an Option's into_iter": "let f = |o: Option<&str>| o.into_iter().next(); // here\n"
                                     "println!(\"{:?}\", f(Some(\"a\")));",
    # A library method's `&` of a field or an element of what the parameter refers to, by every path of places.
    "a field's trim": "let f = |p: &P| p.name.trim(); // here\nprintln!(\"{}\", f(&P { x: 1, name: name() }));",
    "an element's trim": "let f = |v: &Vec<String>| v[0].trim(); // here\nprintln!(\"{}\", f(&vec![name()]));",
    "a tuple part's as_str": "let f = |p: &(String, i32)| p.0.as_str(); // here\nprintln!(\"{}\", f(&(name(), 1)));",
    "a walk of a field of a field": "struct In { items: Vec<i32>, t: String }\nstruct Out { inner: In }\n// main\n"
                                    "let f = |o: &Out| o.inner.items.iter(); // here\n"
                                    "println!(\"{}\", f(&Out { inner: In { items: vec![1], t: name() } }).count());",
    "a field of an element of a slice": "struct In { items: Vec<i32>, t: String }\nstruct Out { inner: In }\n// main\n"
                                        "let f = |o: &[Out]| o[0].inner.t.trim_start(); // here\n"
                                        "println!(\"{}\", f(&[Out { inner: In { items: vec![1], t: name() } }]));",
    # What an Option's or a Result's map_or and map_or_else give by their default or their closure, a Result's ok
    # and err of the part that holds the `&`, and a copy or a clone of what a walk or an Option lends a `&` to,
    # where that holds the parameter's `&` (`&&str`, a list of `&str`s by value).
    "an Option's map_or to its payload": "let f = |o: Option<&str>| o.map_or(\"\", |s| s.trim()); // here\n"
                                         "println!(\"{}\", f(Some(\" x \")));",
    "map_or of a Result's payload": "let f = |r: Result<&str, ()>| r.map_or(\"\", |s| s); // here\n"
                                    "println!(\"{}\", f(Ok(\"x\")));",
    "map_or of an as_ref of a & of an Option": "let f = |o: &Option<String>| o.as_ref().map_or(\"\", |s| s.as_str()); // here\n"
                                               "println!(\"{}\", f(&None));",
    "map_or whose default is another parameter": "let f = |o: Option<i32>, d: &str| o.map_or(d, |_| \"k\"); // here\n"
                                                 "println!(\"{}\", f(Some(1), \"d\"));",
    "map_or_else whose default gives another parameter": "let f = |o: Option<i32>, d: &str| o.map_or_else(|| d, |_| \"k\"); // here\n"
                                                         "println!(\"{}\", f(None, \"d\"));",
    "map_or_else to its payload": "let f = |o: Option<&str>| o.map_or_else(|| \"\", |s| s.trim()); // here\n"
                                  "println!(\"{}\", f(Some(\"x\")));",
    "a Result's ok": "let f = |r: Result<&str, ()>| r.ok(); // here\nprintln!(\"{:?}\", f(Ok(\"x\")));",
    "a Result's err": "let f = |r: Result<i32, &str>| r.err(); // here\nprintln!(\"{:?}\", f(Ok(1)));",
    "unwrap of a & of a Result's ok": "let f = |r: &Result<&str, ()>| r.ok().unwrap(); // here\n"
                                      "println!(\"{}\", f(&Ok(\"x\")));",
    "ok of an Option's ok_or": "let f = |o: Option<&str>| o.ok_or(0).ok(); // here\nprintln!(\"{:?}\", f(Some(\"x\")));",
    "next of a copied walk of &&str": "let f = |v: &Vec<&str>| v.iter().copied().next(); // here\n"
                                      "println!(\"{:?}\", f(&vec![\"x\"]));",
    "max of a cloned walk, filtered": "let f = |v: &[&str]| v.iter().cloned().filter(|s| !s.is_empty()).max(); // here\n"
                                      "println!(\"{:?}\", f(&[\"x\"]));",
    "a copied first of a slice": "let f = |v: &[&str]| v.first().copied().unwrap(); // here\nprintln!(\"{}\", f(&[\"x\"]));",
    "a copied value of a map": "let f = |m: &HashMap<i32, &str>| m.values().copied().next(); // here\n"
                               "println!(\"{:?}\", f(&HashMap::new()));",
    "a cloned walk of tuples holding a &str": "let f = |v: &Vec<(&str, i32)>| v.iter().cloned().last(); // here\n"
                                              "println!(\"{:?}\", f(&vec![(\"x\", 1)]));",
    "a copied Option of a &&str": "let f = |o: Option<&&str>| o.copied(); // here\nprintln!(\"{:?}\", f(Some(&\"x\")));",
    "a copied walk of a field held by the lifetimes": "struct Wv<'a> { v: Vec<&'a str> }\n// main\n"
                                                      "let f = |w: &Wv| w.v.iter().copied().next(); // here\n"
                                                      "println!(\"{:?}\", f(&Wv { v: vec![\"x\"] }));",
    "a copied first of a field held by the lifetimes, by value": "struct Wv<'a> { v: Vec<&'a str> }\n// main\n"
                                                                 "let f = |w: Wv| w.v.first().copied(); // here\n"
                                                                 "println!(\"{:?}\", f(Wv { v: vec![\"x\"] }));",
    "a copied Some of a &&str": "let f = |s: &&str| Some(s).copied(); // here\nprintln!(\"{:?}\", f(&\"x\"));",
    "a copied walk of a list by value": "let f = |v: Vec<&str>| v.iter().copied().next(); // here\n"
                                        "println!(\"{:?}\", f(vec![\"x\"]));",
    "into_iter of a list by value": "let f = |v: Vec<&str>| v.into_iter().next(); // here\nprintln!(\"{:?}\", f(vec![\"x\"]));",
    "into_iter of an array by value": "let f = |v: [&str; 2]| v.into_iter().last(); // here\n"
                                      "println!(\"{:?}\", f([\"a\", \"b\"]));",
    # Its `&` inside another type: an Option's, a Result's, a tuple's, a list's, a slice's, another `&`'s.
    "an Option's unwrap": "let f = |o: Option<&str>| o.unwrap(); // here\nprintln!(\"{}\", f(Some(\"x\")));",
    "an Option's unwrap_or": "let f = |o: Option<&str>| o.unwrap_or(\"d\"); // here\nprintln!(\"{}\", f(None));",
    "the Option itself": "let f = |o: Option<&str>| o; // here\nprintln!(\"{:?}\", f(Some(\"x\")));",
    "a Result's unwrap": "let f = |r: Result<&str, ()>| r.unwrap(); // here\nprintln!(\"{}\", f(Ok(\"x\")));",
    "a tuple's part": "let f = |p: (&str, i32)| p.0; // here\nprintln!(\"{}\", f((\"x\", 1)));",
    "a tuple's part, trimmed": "let f = |p: (&str, i32)| p.0.trim(); // here\nprintln!(\"{}\", f((\" x \", 1)));",
    "the tuple itself": "let f = |p: (&str, i32)| p; // here\nprintln!(\"{:?}\", f((\"x\", 1)));",
    "a Vec's element": "let f = |v: Vec<&str>| v[0]; // here\nprintln!(\"{}\", f(vec![\"x\"]));",
    "a slice's element": "let f = |v: &[&str]| v[0]; // here\nprintln!(\"{}\", f(&[\"x\"]));",
    "a * of a &&str": "let f = |s: &&str| *s; // here\nprintln!(\"{}\", f(&\"x\"));",
    # Its result from a method or a function of the program's own whose signature ties it to the parameter.
    "a method of the program's own": WORDS + "// main\nlet w = make_w();\nlet f = |w: &W| w.label(); // here\n"
                                     "println!(\"{}\", f(&w));",
    "a method of the program's own in an Option": "struct T { n: String }\nimpl T {\n"
                                                  "    fn first(&self) -> Option<&str> { Some(&self.n) }\n}\n// main\n"
                                                  "let t = T { n: name() };\nlet f = |t: &T| t.first(); // here\n"
                                                  "println!(\"{:?}\", f(&t));",
    "a function of the program's own": "fn word(s: &str) -> &str { s.trim() }\n// main\n"
                                       "let f = |s: &str| word(s); // here\nprintln!(\"{}\", f(\" x \"));",
    # What a map's index gives, and what an `Option`'s or a `Result`'s closure gives back of another parameter.
    "a map's index, trimmed": "let k = 1;\nlet f = |m: &HashMap<i32, String>| m[&k].trim(); // here\n"
                              "println!(\"{}\", f(&HashMap::from([(1, name())])));",
    "a map's index of a &str, by value": "let f = |m: HashMap<i32, &str>| m[&1]; // here\n"
                                         "println!(\"{}\", f(HashMap::from([(1, \"x\")])));",
    "a map's index of a BTreeMap, as_str": "let f = |m: &std::collections::BTreeMap<i32, String>| m[&1].as_str(); // here\n"
                                           "println!(\"{}\", f(&std::collections::BTreeMap::from([(1, name())])));",
    "another parameter by an Option's map": "let f = |o: Option<i32>, d: &str| o.map(|_| d); // here\n"
                                            "println!(\"{:?}\", f(Some(1), \"x\"));",
    "another parameter trimmed by and_then, in a branch": "let f = |o: Option<i32>, d: &str| o.and_then(|x| if x > 0 { Some(d.trim()) } else { None }); // here\n"
                                                          "println!(\"{:?}\", f(Some(1), \"x\"));",
    "another parameter by a Result's map": "let f = |r: Result<i32, ()>, d: &str| r.map(|_| d); // here\n"
                                           "println!(\"{:?}\", f(Ok(1), \"x\"));",
    "another parameter by the map of an Option of &str": "let f = |o: Option<&str>, d: &str| o.map(|_| d); // here\n"
                                                         "println!(\"{:?}\", f(None, \"x\"));",
    "a Result's payload by its map": "let f = |r: Result<&str, ()>| r.map(|s| s.trim()); // here\n"
                                     "println!(\"{:?}\", f(Ok(\"x\")));",
    "another parameter by the map of a & of an Option": "let f = |o: &Option<i32>, d: &str| o.map(|_| d); // here\n"
                                                        "println!(\"{:?}\", f(&Some(1), \"x\"));",
    "the parameter by the map of a Some made here": "let f = |d: &str| Some(1).map(|_| d); // here\nprintln!(\"{:?}\", f(\"x\"));",
    # A walk's adapter whose closure gives back another parameter or what its item borrows: the items borrow it, in
    # the walk, in what a consumer gives of them and in a collection that they are collected into.
    "another parameter by a walk's map, collected": "let f = |v: Vec<i32>, d: &str| v.iter().map(|_| d).collect::<Vec<_>>(); // here\n"
                                                    "println!(\"{:?}\", f(vec![1], \"x\"));",
    "another parameter by the map of a range, reversed and collected": (
        "let f = |n: usize, d: &str| (0..n).map(|_| d).rev().collect::<Vec<_>>(); // here\nprintln!(\"{:?}\", f(2, \"x\"));"),
    "another parameter by a walk's filter_map, by its last": (
        "let f = |s: String, d: &str| s.chars().filter_map(|_| Some(d)).last(); // here\n"
        "println!(\"{:?}\", f(name(), \"x\"));"),
    "the items of a walk that a map gives back, collected": (
        "let f = |v: &Vec<String>| v.iter().map(|s| s.trim()).collect::<Vec<_>>(); // here\n"
        "println!(\"{:?}\", f(&vec![name()]));"),
    "a walk's items filtered and collected into a set": (
        "let f = |v: &Vec<i32>| v.iter().filter(|x| **x > 0).collect::<std::collections::HashSet<_>>(); // here\n"
        "println!(\"{:?}\", f(&vec![1]));"),
    "a copied next of a walk over a list by value": "let f = |v: Vec<&str>| v.iter().next().copied(); // here\n"
                                                    "println!(\"{:?}\", f(vec![\"x\"]));",
    "a copied find of a walk over a list by value": "let f = |v: Vec<&str>| v.iter().find(|s| !s.is_empty()).copied(); // here\n"
                                                    "println!(\"{:?}\", f(vec![\"x\"]));",
    "a cloned nth of tuples holding a &str": "let f = |v: Vec<(&str, i32)>| v.iter().nth(0).cloned(); // here\n"
                                             "println!(\"{:?}\", f(vec![(\"x\", 1)]));",
}

# A closure that no signature is expected of, whose parameter of no written type is first met as a method's receiver
# or a field's owner: rustc must know its type there, and nothing has told it yet.
UNTYPED_PARAMETERS = {
    "a method": "let f = |s| s.len(); // here\nprintln!(\"{}\", f(\"abc\"));",
    "a chain, by move": "let f = move |s| s.trim().to_string(); // here\nprintln!(\"{}\", f(\" a \"));",
    "a field": "let f = |p| p.0 + 1; // here\nprintln!(\"{}\", f((1, 2)));",
    "in a closure inside it": "let f = |s| (|| s.len())(); // here\nprintln!(\"{}\", f(\"ab\"));",
    "given to a binding declared without a type": "let f;\nf = |s| s.len(); // here\nprintln!(\"{}\", f(\"abc\"));",
    "the first of two": "let f = |a, b| a.max(b); // here\nprintln!(\"{}\", f(1, 2));",
    "after a use that tells nothing": "let f = |s| {\n    println!(\"{s}\");\n    s.len() // here\n};\n"
                                      "println!(\"{}\", f(\"abc\"));",
    "in a vec!": "let fs = vec![|s| s.len()]; // here\nprintln!(\"{}\", fs[0](\"abc\"));",
}


def source_of(body):
    return in_main(body, PRELUDE)


# Each table with the error code that rustc refuses its programs with and a word of the complaint.
REFUSED = {"E0606": (CASTS, "bir başvuru"), "E0614": (DEREFS, "yazılamaz"), "E0716": (TEMPORARIES, "geçici bir değerden"),
           "E0521": (ESCAPES, "geçici bir değerden"), "E0515": (RETURNS, "dönen değer"),
           "E0282": (UNTOLD, "türünü yalnız gittiği yer söylüyor"), "E0308": (MIXED, "uyumsuz türler"),
           # rustc gives this one no code.
           "lifetime may not live long enough": (PARAMETER_LENT, "parametresinin gösterdiğinden ödünç"),
           # This one is E0282 too, with its own complaint.
           "type annotations needed": (UNTYPED_PARAMETERS, "parametresinin türü")}


@pytest.mark.parametrize("code, name", [(code, name) for code, (table, _) in REFUSED.items() for name in table])
def test_what_rustc_refuses_of_a_reference_is_refused_on_its_line(code, name, tmp_path):
    table, complaint = REFUSED[code]
    source = source_of(table[name])
    ours = refused_by_both(source, tmp_path, (code,))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: " in ours.stderr and complaint in ours.stderr, ours.stderr


# The nearest programs that rustc builds.
AGREED = {
    "what a guard of an Option lends, used within its statement or given as a value of its own": CELLS + (
        "fn size(c: &RefCell<Option<String>>) -> Option<usize> { c.borrow().as_deref().map(|s| s.len()) }\n// main\n"
        "let c = RefCell::new(Some(String::from(\"ab\")));\nlet a = c.borrow().as_deref().map(|s| s.len());\n"
        "let b = c.borrow().as_deref().unwrap_or(\"\").len();\nlet d = c.borrow().as_ref().cloned();\n"
        "let e = c.borrow().as_deref().map(|s| s.to_string());\nlet f = c.borrow().as_ref().is_some();\n"
        "let g = c.borrow();\nlet h = g.as_deref();\nprintln!(\"{:?} {:?}\", c.borrow().as_deref(), h);\ndrop(g);\n"
        "if let Some(s) = c.borrow().as_deref() {\n    println!(\"{}\", s);\n}\n"
        "let n = RefCell::new(Some(1));\nlet k = n.borrow().as_ref().copied();\n"
        "println!(\"{:?} {} {:?} {:?} {} {:?} {:?}\", a, b, d, e, f, k, size(&c));"),
    "items of generic impls' iterators, and what they are": GENERIC + "// main\nlet v = vec![1u8, 2];\n"
                                                            "for x in (Refs { v: &v, at: 0 }) { print!(\"{} \", *x as u32 + 300); }\n"
                                                            "let w: Vec<u32> = Refs { v: &v, at: 0 }.map(|x| *x as u32).collect();\n"
                                                            "for x in (Own { v: vec![200u8], at: 0 }) { print!(\"{} \", x as u32 + 100); }\n"
                                                            "let a = 4u8;\nfor x in (Own { v: vec![&a], at: 0 }) { print!(\"{} \", *x as u16); }\n"
                                                            "let mut o = Own { v: Vec::new(), at: 0 };\no.v.push(7i8);\n"
                                                            "let c = o.filter(|x| *x > 1).count();\n"
                                                            "let mut r = Refs { v: &v, at: 0 };\n"
                                                            "for x in &mut r { print!(\"{} \", *x); }\n"
                                                            "println!(\"{:?} {}\", w, c);",
    "one type for a type parameter, by references and values alike": PICK + "fn pair<T>(a: T, b: Vec<T>) -> usize { b.len() }\n"
                                                                         "// main\nlet s = String::from(\"x\");\nlet t = \" y \";\n"
                                                                         "let v = vec![1u8, 2];\nlet a = 3u8;\nlet b = Box::new(4);\nlet r = &a;\n"
                                                                         "println!(\"{} {} {} {}\", pick(\"a\", s.as_str(), n > 0), pick(\"a\", &s[..], n > 5), "
                                                                         "pick(t.trim(), \"q\", n > 0), pick(&1, &2, n > 5));\n"
                                                                         "println!(\"{:?} {:?} {} {}\", pick(v.first(), None, n > 0), pick(Some(&a), v.last(), n > 5), "
                                                                         "pick(&*b, &a, n > 0), pick(*r, 5, n > 0));\n"
                                                                         "let w = [3u8, 4];\nlet u = w.to_vec();\nlet mut l = pick(vec![&v], vec![&u], n > 0);\nl.push(&v);\n"
                                                                         "let k = vec![s.clone()];\n"
                                                                         "let m: Vec<&str> = k.iter().map(|x| pick(x.as_str(), \"z\", n > 5)).collect();\n"
                                                                         "println!(\"{:?} {:?} {:?} {} {}\", pick(&v[..], &w[..], n > 0), l, m, pair(&a, vec![&2]), "
                                                                         "pair(a, vec![2]));",
    "what generic functions give that closures tell": "fn apply<T, F: Fn() -> T>(f: F) -> T { f() }\n"
                                                      "fn call<T>(f: impl Fn(u8) -> T) -> T { f(3) }\n// main\n"
                                                      "let a = 5u8;\nlet v = vec![1];\n"
                                                      "let mut w = apply(|| v.clone());\nw.push(2);\n"
                                                      "let x = *apply(|| &a) as u32 + apply(|| a) as u32;\n"
                                                      "let y = *call(|_| &v[0]) + call(|k| k as i32);\n"
                                                      "println!(\"{:?} {} {}\", w, x, y);",
    "derefs of what library calls give whose type is told": "struct T;\nimpl T { fn sum(&self) -> &i32 { &5 } }\n"
                                                            "// main\nlet v = vec![1, 2];\n"
                                                            "let a = *&v.iter().sum::<i32>();\n"
                                                            "let b = *Box::new(v.iter().product::<i32>());\n"
                                                            "let t: i32 = v.iter().sum();\nlet r = &t;\n"
                                                            "let c = *\"5\".parse::<u8>().as_ref().unwrap();\n"
                                                            "let d: &Vec<i32> = &v.iter().copied().collect();\n"
                                                            "println!(\"{} {} {} {} {:?} {}\", a, b, *r, c, *d, *T.sum());",
    "blocks, loops and closures that give no borrow of their temporaries": (
        "fn f(s: &str) -> &str {\n    loop {\n        let k = loop {\n            break name().len();\n        };\n"
        "        for _ in 0..k {\n            break;\n        }\n        break s.trim();\n    }\n}\n// main\n"
        "let r = { name().trim().len() };\nlet t = { &name() };\nlet i = &name()[1..];\nlet u = {\n    let s = \"x\";\n"
        "    s.clone().trim()\n};\nlet g = || name().trim().to_string();\n"
        "let h = |k: usize| -> String {\n    if k > 0 {\n        return name().trim().to_string();\n    }\n"
        "    String::new()\n};\nprintln!(\"{} {} {} {} {} {}\", f(\" a \"), r, t, u, g(), h(n));\nprintln!(\"{}\", i);"),
    "casts of what references refer to": "let v: Vec<u8> = vec![200, 0, 255];\n"
                                         "let a: Vec<usize> = v.iter().map(|x| *x as usize).collect();\n"
                                         "let b: Vec<usize> = v.iter().copied().map(|x| x as usize).collect();\n"
                                         "let c: Vec<usize> = v.iter().map(|&x| x as usize).collect();\n"
                                         "let m = v.iter().max_by_key(|x| **x as usize);\n"
                                         "let f = v.iter().filter(|&&x| x as usize > 0).count();\n"
                                         "let g = v.iter().find(|&x| *x as u32 == 0);\n"
                                         "let p = v.iter().position(|x| *x as usize == 255);\n"
                                         "let s = v.iter().fold(0, |n, x| n + *x as usize);\n"
                                         "let first = *v.first().unwrap() as u64;\nlet e = v[1] as i8;\n"
                                         "let t: u32 = v.iter().cloned().map(|x| x as u32).sum();\n"
                                         "for &x in v.iter() { print!(\"{} \", x as u16); }\n"
                                         "println!(\"{:?} {:?} {:?} {:?} {} {:?} {:?} {} {} {} {}\", a, b, c, m, f, g, p, s, "
                                         "first, e, t);",
    "casts of values that fields, parts and calls give": "let v = vec![(1, 'a'), (2, 'b')];\n"
                                                         "let a: Vec<usize> = v.iter().map(|x| x.0 as usize).collect();\n"
                                                         "let b: Vec<u32> = v.iter().map(|&(_, c)| c as u32).collect();\n"
                                                         "let w = vec![5u8, 6];\n"
                                                         "let e: Vec<u8> = w.iter().enumerate().map(|(i, x)| i as u8 + *x).collect();\n"
                                                         "let mut m: HashMap<usize, u8> = HashMap::new();\nm.insert(1, 2);\n"
                                                         "let k: usize = m.iter().map(|(k, x)| *k + *x as usize).sum();\n"
                                                         "let l = w.len() as i32;\nlet n2 = (n + 1) as u8;\n"
                                                         "let cs: Vec<u32> = \"ab\".chars().map(|c| c as u32).collect();\n"
                                                         "let bs: Vec<char> = \"ab\".bytes().map(|b| b as char).collect();\n"
                                                         "let p = P { x: 7, name: String::new() };\nlet r = &p;\n"
                                                         "println!(\"{:?} {:?} {:?} {} {} {} {:?} {:?} {}\", a, b, e, k, l, n2, cs, bs, "
                                                         "r.x as u8);",
    "derefs of references and of what derefs": "let n = 5;\nlet r = &n;\nlet rr = &r;\nlet b = Box::new(5i32);\n"
                                               "let rc = std::rc::Rc::new(6u8);\n"
                                               "let c = std::cell::RefCell::new(7);\n*c.borrow_mut() += 1;\n"
                                               "let g = c.borrow();\nlet v = vec![1, 2];\n"
                                               "let t: i32 = v.iter().map(|x| *x).sum();\n"
                                               "let u: Vec<i32> = v.iter().filter(|x| **x > 1).map(|&x| x).collect();\n"
                                               "for x in v.iter() { print!(\"{} \", *x); }\n"
                                               "let mut o = 3;\nlet m = &mut o;\n*m += 1;\n"
                                               "println!(\"{} {} {} {} {} {} {:?} {}\", *r, **rr, *b, *rc, *g, t, u, o);",
    "borrows of temporaries that Rust extends": "let s = String::from(\"ab\");\nlet x = &s.to_string();\n"
                                                "let v = vec![1, 2];\nlet y = &v.clone()[..];\n"
                                                "let p = P { x: 1, name: String::from(\"p\") };\n"
                                                "let f = &p.clone().name;\nlet h = S { r: &s.to_string() };\n"
                                                "let z = &format!(\"{}\", n);\n"
                                                "println!(\"{} {:?} {} {} {}\", x, y, f, h.r, z);",
    "borrows of temporaries used in their own statement": "let s = String::from(\" a b \");\n"
                                                          "let n = s.to_string().as_str().len();\n"
                                                          "let r: Result<i32, String> = Ok(3);\n"
                                                          "let y = r.clone().as_ref().ok().copied();\n"
                                                          "let z = r.clone().as_ref().map(|x| x + 1).unwrap_or(0);\n"
                                                          "let t = s.to_string().trim().to_string();\n"
                                                          "let w: Vec<String> = s.to_string().split(' ').map(|w| w.to_string()).collect();\n"
                                                          "let c = s.to_string().chars().count();\n"
                                                          "let v = vec![1, 2];\nlet f = v.clone().first().cloned();\n"
                                                          "let g = v.clone().iter().max().copied();\n"
                                                          "let m: Vec<i32> = v.clone().iter().map(|x| x * 2).collect();\n"
                                                          "let l = v.clone().into_iter().last();\n"
                                                          "let k: String = s.to_string().split(' ').collect();\n"
                                                          "println!(\"{} {:?} {} [{}] {:?} {} {:?} {:?} {:?} {:?} {}\", n, y, z, t, w, c, f, g, m, l, k);",
    "borrows of places, of constants and of temporaries never used again": "let s = String::from(\" a \");\n"
                                                                           "let t = s.as_str().trim();\n"
                                                                           "let l = \"abc\";\nlet c = l.clone().trim();\n"
                                                                           "let k: &str = \" q \";\nlet d = k.clone().trim();\n"
                                                                           "let v = vec![1, 2];\nlet owned = v.clone();\n"
                                                                           "let f = owned.first();\n"
                                                                           "let unused = s.to_string().as_str();\n"
                                                                           "let q = \" x \".trim();\n"
                                                                           "println!(\"{} {} {} {:?} {}\", t, c, d, f, q);",
    "a name used later that another binding hides": "let t = String::from(\"a\").as_str();\n"
                                                    "let g = |t: i32| t + 1;\nlet t = 5;\n"
                                                    "println!(\"{} {}\", g(1), t);",
    "borrows that Rust extends in tuples, arrays and fields": "let x = (&name(), 1);\nlet y = [&name()];\n"
                                                              "let (a, b) = (&name(), 2);\n"
                                                              "let p = &P { x: 1, name: name() }.name;\n"
                                                              "let q = [(&make(), 3)];\n"
                                                              "let s = name();\nlet v = vec![&s, &s];\n"
                                                              "let w = vec![&5, &n];\nlet l = vec![name().trim().len()];\n"
                                                              "println!(\"{} {} {} {} {} {:?} {:?} {:?} {:?}\", x.0, y[0], a, b, p, q, v, w, l);",
    "temporaries that live to the end of an if let or a match": "if let Some(x) = make().first() {\n"
                                                                             "    println!(\"{}\", x);\n}\n"
                                                                             "match name().trim() {\n"
                                                                             "    \"ad\" => println!(\"ad\"),\n"
                                                                             "    t => println!(\"{}\", t),\n}\n"
                                                                             "if let Some(y) = Some(name().as_str()) {\n"
                                                                             "    println!(\"{}\", y);\n}",
    "patterns and assignments that keep no borrow": "let Some(&x) = make().first() else { return };\n"
                                                    "let (a, b) = (name().as_str(), 2);\n"
                                                    "let Some(c) = make().first().copied() else { return };\n"
                                                    "let mut r = \"q\";\nr = name().trim();\nr = \"z\";\n"
                                                    "let mut l = 0;\nl = name().trim().len();\n"
                                                    "let mut k = &1;\nk = &2;\nprintln!(\"{}\", k);\n"
                                                    "println!(\"{} {} {} {} {}\", x, b, c, r, l);",
    "methods of the program's own that lend nothing from a temporary": WORDS + "// main\n"
                                                                        "let f = make_w().fixed();\n"
                                                                        "let c = make_w().copy();\n"
                                                                        "let w = make_w();\nlet l = w.label();\n"
                                                                        "let n = make_w().label().len();\n"
                                                                        "println!(\"{} {} {} {}\", f, c, l, n);",
    "values through a Box, an Rc and a guard": "let s = String::from(\"a\");\n"
                                               "let l = std::rc::Rc::new(s).as_str().len();\n"
                                               "let c = std::cell::RefCell::new(vec![1]).borrow().len();\n"
                                               "let b = Box::new(vec![2]).first().copied();\n"
                                               "let k = std::cell::Cell::new(4);\n"
                                               "let g = std::rc::Rc::new(k).get();\n"
                                               "let r = std::rc::Rc::new(vec![1]);\nlet i = r.iter();\n"
                                               "println!(\"{} {} {:?} {} {}\", l, c, b, g, i.count());",
    "numbers that library methods give, and their casts": "let v = vec![3, 1];\nlet l = v.len() as u8;\n"
                                                          "let c = \"ab\".chars().count() as i32;\n"
                                                          "let x = -3i32;\nlet r = &x;\nlet a = r.abs() as u8;\n"
                                                          "let m = *v.iter().max().unwrap();\n"
                                                          "let s = *(&v.iter().sum::<i32>());\n"
                                                          "let z = *r.max(&5);\n"
                                                          "println!(\"{} {} {} {} {} {}\", l, c, a, m, s, z);",
    "what a function's parameter lends that a temporary does not hold": "fn pick(x: &str) -> &str { x.trim() }\n"
                                                                        "fn both(x: &str, y: &str) -> usize { x.len() + y.len() }\n"
                                                                        "struct B { n: i32 }\nimpl B {\n"
                                                                        "    fn new() -> B { B { n: 0 } }\n"
                                                                        "    fn set(&mut self, n: i32) -> &mut B { self.n = n; self }\n"
                                                                        "    fn get(&self) -> i32 { self.n }\n}\n// main\n"
                                                                        "let s = name();\nlet a = pick(&s.as_str());\n"
                                                                        "let b = pick(&name()).len();\nlet c = both(&name(), &name());\n"
                                                                        "let d = pick(\"lit \");\nlet e = B::new().set(4).get();\n"
                                                                        "let f = &name().trim().len();\n"
                                                                        "println!(\"{} {} {} {} {} {}\", a, b, c, d, e, f);",
    "items of the program's own iterators": REFERENCES + COUNTDOWN + "// main\nlet v = vec![1u8, 2];\n"
                                            "for x in (It { v: &v, at: 0 }) { print!(\"{} \", *x as usize); }\n"
                                            "let w: Vec<u8> = It { v: &v, at: 0 }.map(|x| *x + 1).collect();\n"
                                            "for x in (Down { n: 3 }) { print!(\"{} \", x as usize); }\n"
                                            "let d: Vec<usize> = Down { n: 2 }.map(|x| x as usize).collect();\n"
                                            "let mut it = Down { n: 2 };\nfor x in &mut it { print!(\"{} \", x as u32); }\n"
                                            "println!(\"{:?} {:?} {}\", w, d, *id(&v[0]) as usize);",
    "items that associated types declare": ASSOCIATED + "// main\nlet v = vec![1u8, 2];\n"
                                           "for x in (Refs { v: &v, at: 0 }) { print!(\"{} \", *x as usize); }\n"
                                           "let w: Vec<u8> = Refs { v: &v, at: 0 }.map(|&x| x + 1).collect();\n"
                                           "for x in (Up { n: 0 }) { print!(\"{} \", x as usize); }\n"
                                           "let d: Vec<u8> = Up { n: 0 }.filter(|x| *x > 1).collect();\n"
                                           "let s: u32 = Up { n: 0 }.map(|x| x as u32).sum();\n"
                                           "println!(\"{:?} {:?} {}\", w, d, s);",
    "results that keep no borrow of a temporary": CELLS + "fn f(v: &Vec<i32>) -> usize {\n"
                                                   "    let c = || v.clone().iter().count();\n"
                                                   "    name().trim().len() + c()\n}\n"
                                                   "fn g(v: &[i32]) -> Option<i32> { v.to_vec().iter().max().copied() }\n"
                                                   "fn h() -> String { return name().trim().to_string(); }\n"
                                                   "fn k() -> Option<&'static i32> { Some(&5) }\n"
                                                   "fn cl(s: &str, v: &[i32], w: &&String) -> usize {\n"
                                                   "    let t = s.clone().trim();\n    let i = v.clone().iter();\n"
                                                   "    let u = w.clone().as_str();\n    t.len() + i.count() + u.len()\n}\n"
                                                   "fn l(c: &RefCell<Vec<i32>>) -> usize { c.borrow().len() }\n"
                                                   "fn m(s: &str) -> &str { let t = s.trim(); t }\n"
                                                   "fn o() -> Vec<String> { name().split(' ').map(|x| x.to_string()).collect() }\n"
                                                   "// main\nlet c = RefCell::new(vec![4]);\n"
                                                   "let p = |s: String| -> usize { s.clone().trim().len() };\n"
                                                   "println!(\"{} {:?} {} {:?} {} {} {:?} {}\", f(&vec![1]), g(&[3, 1]), h(), k(), l(&c), "
                                                   "m(\" z \"), o(), p(name()));\nprintln!(\"{}\", cl(\" a \", &[1, 2], &&name()));",
    "branches that give a literal, a parameter's borrow or a value": WORDS + "fn f(c: bool, s: &str) -> &str {\n"
                                                                      "    if c { s.trim() } else if s.is_empty() { \"e\" } else { { \"x\" } }\n}\n"
                                                                      "fn g(n: i32, v: &[u8]) -> Option<&u8> {\n"
                                                                      "    match n { 0 => None, 1 => v.first(), _ => { v.last() } }\n}\n"
                                                                      "fn h(o: Option<&str>) -> &str { if let Some(s) = o { s.trim() } else { \"n\" } }\n"
                                                                      "fn k(c: bool) -> usize {\n"
                                                                      "    if c { name().trim().len() } else { { make().first().copied().unwrap_or(0) as usize } }\n}\n"
                                                                      "fn l(n: i32) -> String {\n"
                                                                      "    match n { 0 => name().trim().to_string(), _ => { let t = name(); t.trim().to_string() } }\n}\n"
                                                                      "fn m(c: bool) -> &'static str { return if c { make_w().fixed() } else { \"b\" }; }\n"
                                                                      "fn p(c: bool) -> Option<&'static i32> { if c { Some(&5) } else { None } }\n"
                                                                      "// main\nprintln!(\"{} {} {} {:?} {:?} {} {} {} {} {} {:?}\", f(true, \" a \"), f(false, \"\"), "
                                                                      "f(false, \"q\"), g(1, &[4, 5]), g(2, &[4, 5]), h(Some(\" s \")), h(None), k(true), "
                                                                      "k(false), l(1), p(true));\nprintln!(\"{} {}\", m(true), m(false));",
    "places and collections given values that keep no borrow": "struct H<'a> { r: &'a str, k: usize }\n// main\n"
                                                                "let mut h = H { r: \"x\", k: 1 };\n"
                                                                "h.k = name().trim().len();\nh.r = \"y\";\n"
                                                                "let mut v = vec![\"x\"];\nv[0] = name().trim();\n"
                                                                "v = vec![\"z\"];\nv.push(\"w\");\n"
                                                                "let mut w: Vec<usize> = vec![];\n"
                                                                "w.push(name().trim().len());\nlet mut s = String::new();\n"
                                                                "s.push_str(name().trim());\n"
                                                                "s.insert(0, name().chars().next().unwrap());\n"
                                                                "s.push(name().trim().chars().last().unwrap());\n"
                                                                "let mut o = vec![\"q\"];\no.push(name().trim());\n"
                                                                "let k = name();\nlet mut m: HashMap<&str, usize> = HashMap::new();\n"
                                                                "m.insert(k.trim(), 2);\n"
                                                                "println!(\"{} {} {:?} {:?} {:?} {:?}\", h.r, h.k, v, w, s, m);",
    "results that the signature ties to another argument, or to none": TIED + "fn g(w: &&String, k: &&str) -> usize {\n"
                                                                             "    let a = pick(&w.clone());\n"
                                                                             "    let b = trimmed(&k.clone());\n"
                                                                             "    a.len() + b.len()\n}\n"
                                                                             "fn l(k: &str) -> usize { let c = trimmed(&k.clone()); c.len() }\n"
                                                                             "// main\nlet s = name();\nlet t = name();\n"
                                                                             "let a = former(&t, &s.clone());\n"
                                                                             "let b = fixed(&s.clone());\n"
                                                                             "let c = remade(&s.clone());\n"
                                                                             "let k = K { n: name() };\n"
                                                                             "let d = k.own(&s.clone());\n"
                                                                             "let e = pick(&s.clone()).len();\n"
                                                                             "let f = held(&holder(&s));\n"
                                                                             "let g2 = pick(&s.clone());\n"
                                                                             "let lit = \" m \";\nlet m = trimmed(&lit.clone());\n"
                                                                             "let lv = vec![\"x \"];\nlet o = trimmed(&lv[0].clone());\n"
                                                                             "println!(\"{} {}\", m, o);\n"
                                                                             "let h = id(&s).len() + id(&s.clone()).len();\n"
                                                                             "let i = id(s.clone());\nlet j = id(&s);\n"
                                                                             "println!(\"{} {} {}\", h, i, j);\n"
                                                                             "if let Some(x) = same(&make().clone()).first() {\n"
                                                                             "    print!(\"{} \", x);\n}\n"
                                                                             "match pick(&s.clone()) {\n    t => print!(\"[{}] \", t),\n}\n"
                                                                             "println!(\"{} {} {} {} {} {} {} {}\", a, b, c, d, e, f, "
                                                                             "g(&&s, &\" q \"), l(\" z \"));",
    "clones of a & that are the & itself": "#[derive(Debug)]\nstruct N(i32);\n"
                                           "fn f(r: &Vec<N>) -> i32 { let x = r.clone().first(); x.map(|n| n.0).unwrap_or(0) }\n"
                                           "fn g(r: &Option<N>) -> i32 { let x = r.clone().as_ref(); x.map(|n| n.0).unwrap_or(0) }\n"
                                           "fn h(v: &[i32]) -> usize { let i = v.clone().iter(); i.count() }\n"
                                           "fn k(v: &&Vec<i32>) -> usize { let x = v.clone().first(); x.map(|y| *y as usize).unwrap_or(0) }\n"
                                           "fn l(v: &Vec<&N>) -> usize { let x = v.clone(); x.len() }\n"
                                           "// main\nlet a = N(1);\nlet mut v = vec![&a];\nlet c = (&v).clone();\n"
                                           "v.push(&a);\nlet mut o: Option<&N> = Some(&a);\nlet r = &o;\n"
                                           "let d = r.clone();\no = None;\nlet mut w = vec![1];\nlet q = &w;\n"
                                           "let e = q.clone();\nw.push(2);\n"
                                           "println!(\"{} {} {} {} {} {:?} {:?} {:?} {:?} {:?}\", f(&vec![N(4)]), g(&Some(N(3))), "
                                           "h(&[1, 2]), k(&&vec![5]), l(&v), c, d, o, e, w);",
    "guards of maps and sets that keep no borrow": CELLS + "// main\nlet c = RefCell::new(HashMap::new());\n"
                                                   "c.borrow_mut().insert(1, 2);\n"
                                                   "let a = c.borrow().get(&1).copied();\nlet b = c.borrow().len();\n"
                                                   "let d = c.borrow().contains_key(&1);\n"
                                                   "let e = c.borrow().keys().count();\n"
                                                   "let f = c.borrow().get(&1).map(|x| x + 1);\n"
                                                   "let g = c.borrow().values().copied().max();\n"
                                                   "let h = c.borrow();\nlet i = h.get(&1);\n"
                                                   "let s = RefCell::new(std::collections::HashSet::new());\n"
                                                   "s.borrow_mut().insert(5);\nlet j = s.borrow().contains(&5);\n"
                                                   "let mut m = HashMap::new();\nm.insert(\"k\", RefCell::new(vec![1, 2]));\n"
                                                   "let l = m[\"k\"].borrow().len();\nlet k = m[\"k\"].borrow();\n"
                                                   "println!(\"{:?} {} {} {} {:?} {:?} {:?} {} {} {}\", a, b, d, e, f, g, i, j, l, k.len());",
    "guards whose borrows Rust extends or that keep none": CELLS + "// main\nlet c = RefCell::new(vec![1, 2]);\n"
                                                           "let a = &c.borrow()[0];\nlet b = &*c.borrow();\n"
                                                           "let l = c.borrow().len();\n"
                                                           "let f = c.borrow().first().copied();\n"
                                                           "let n = Rc::new(RefCell::new(vec![3])).borrow().iter().count();\n"
                                                           "let g = c.borrow();\nlet h = g.first();\n"
                                                           "let t = RefCell::new(String::from(\"a b\"));\n"
                                                           "let w: Vec<String> = t.borrow().split(' ').map(|x| x.to_string()).collect();\n"
                                                           "let k = RefCell::new(\"x y \");\nlet r = k.borrow().trim();\n"
                                                           "let p = RefCell::new(P { x: 1, name: name() });\n"
                                                           "let q = &p.borrow().name;\nlet x = p.borrow().x;\n"
                                                           "println!(\"{} {:?} {} {:?} {} {:?} {:?} {} {} {}\", a, b, l, f, n, h, w, r, q, x);",
    # What a place outside the statement is given where rustc builds it: a new value before the next use, in the block,
    # after it or at the top of each turn; a literal; a borrow of what lives long enough; what keeps no borrow; a
    # binding of the block's own or of the loop's pattern; and a parameter given such values.
    "kept beyond a block or a loop's turn where nothing uses it": KEPT + "// main\nlet s = name();\nlet mut a = \"\";\n"
                                                                   "{\n    a = name().trim();\n    a = \"b\";\n}\n"
                                                                   "let mut b = \"\";\nif n > 0 {\n"
                                                                   "    b = name().trim();\n}\nb = \"c\";\n"
                                                                   "let mut last = \"\";\nfor i in 0..3 {\n"
                                                                   "    last = \"t\";\n    println!(\"{last}{i}\");\n"
                                                                   "    last = name().trim();\n}\n"
                                                                   "let mut c = \"\";\nlet mut d = \"\";\n"
                                                                   "for _ in 0..2 {\n    println!(\"{c}{d}\");\n"
                                                                   "    c = \"lit\";\n    d = s.trim();\n}\n"
                                                                   "let mut k = 0;\nlet mut t = String::new();\n"
                                                                   "let mut h = K { r: \"\" };\nwhile k < 2 {\n"
                                                                   "    println!(\"{t} {}\", h.r);\n"
                                                                   "    k = name().trim().len();\n"
                                                                   "    t = name().trim().to_string();\n"
                                                                   "    h.r = s.trim();\n}\n"
                                                                   "let x = 5;\n{\n    let mut x = \"\";\n"
                                                                   "    x = name().trim();\n}\n"
                                                                   "for mut x in [\"p\"] {\n    x = name().trim();\n}\n"
                                                                   "let mut e = \"\";\nloop {\n    e = name().trim();\n"
                                                                   "    break;\n}\n"
                                                                   "println!(\"{a} {b} {k} {t} {} {x}\", h.r);",
    "a new value on every branch before the next use": "let mut y = \"\";\nprintln!(\"{y}\");\ny = name().trim();\n"
                                                         "if n > 0 {\n    y = \"a\";\n} else {\n    y = \"b\";\n}\n"
                                                         "let mut z = \"\";\nfor i in 0..3 {\n    match i {\n"
                                                         "        0 => z = \"p\",\n        _ => {\n"
                                                         "            z = \"q\";\n            println!(\"{z}\");\n"
                                                         "        }\n    }\n    z = name().trim();\n}\n"
                                                         "println!(\"{y}\");",
    "new values in loops inside the turn before the next use": "let mut x = \"\";\nfor i in 0..3 {\n"
                                                                "    for _ in 0..2 {\n        x = \"k\";\n"
                                                                "        println!(\"{x}{i}\");\n    }\n"
                                                                "    x = name().trim();\n}\nlet mut y = \"\";\n"
                                                                "y = name().trim();\nloop {\n    y = \"z\";\n    break;\n}\n"
                                                                "let mut w = \"\";\nlet mut k = 0;\nwhile k < 2 {\n"
                                                                "    loop {\n        w = \"q\";\n        if k > 5 {\n"
                                                                "            break;\n        }\n"
                                                                "        println!(\"{w}\");\n        break;\n    }\n"
                                                                "    w = name().trim();\n    k += 1;\n}\nprintln!(\"{y}\");",
    "arms without braces whose borrow nothing uses later": "let s = name();\nlet mut x = \"\";\nlet mut y = \"\";\n"
                                                           "for i in 0..3 {\n    match i {\n        0 => x = \"a\",\n"
                                                           "        1 => x = s.trim(),\n        _ => y = name().trim(),\n"
                                                           "    }\n    println!(\"{x}\");\n}\n"
                                                           "match Some(\"p\") {\n    Some(mut x) => x = name().trim(),\n"
                                                           "    None => {}\n}\nprintln!(\"{x}\");",
    "closures that give their own bindings or what outlives them": "let s = name();\nlet mut x = \"\";\n"
                                                                    "let mut f = || x = s.trim();\nf();\n"
                                                                    "let g = |v: &mut Vec<&str>| {\n"
                                                                    "    let mut w = v.clone();\n"
                                                                    "    w.push(name().trim());\n    v.len()\n};\n"
                                                                    "let mut o = vec![\"o\"];\nlet k = g(&mut o);\n"
                                                                    "println!(\"{x} {k} {:?}\", o);",
    "a parameter's places given what outlives the call": KEPT + "impl<'a> K<'a> {\n"
                                                          "    fn set(&mut self, s: &'a str) { self.r = \"x\"; self.r = s.trim(); }\n}\n"
                                                          "fn put<'a>(out: &mut &'a str, r: &mut [&'a str], s: &'a str) {\n"
                                                          "    *out = s.trim();\n    r[0] = \"z\";\n}\n"
                                                          "fn f(mut x: &str) -> usize {\n    x = \"k\";\n    x.len()\n}\n"
                                                          "fn g(v: &[&str]) -> usize {\n    let mut v = v.to_vec();\n"
                                                          "    v[0] = name().trim();\n    3\n}\n// main\n"
                                                          "let s = name();\nlet mut k = K { r: \"\" };\nk.set(&s);\n"
                                                          "let mut o = \"\";\nlet mut r = [\"\"];\nput(&mut o, &mut r, &s);\n"
                                                          "println!(\"[{}] [{}] {:?} {} {}\", k.r, o, r, f(\"a\"), g(&[\"q\"]));",
    "closures that a signature is expected of, or whose result is their own or outlives the parameter":
        "fn apply<F: Fn(&str) -> &str>(f: F) -> String {\n    f(\" a \").to_string()\n}\n// main\n"
        "let v = vec![name()];\nlet w: Vec<&str> = v.iter().map(|s: &String| s.as_str()).collect();\n"
        "let c = name();\nlet g: fn(&str) -> &str = |s| s;\nlet h = |_: &str| c.as_str();\nlet k = |_: &str| \"k\";\n"
        "let l = |s: &String| s.len();\nlet m = |s: &str| s.trim().to_string();\nlet o = |x: &i32| *x + 1;\n"
        "let p = |s: &str| s.chars().next();\nlet q = |v: &Vec<i32>| v.iter().count();\n"
        "let r = |s: &'static str| s.trim();\nlet t = |s: &str| s.len() > 0 && s == \"x\";\n"
        "let u = |s: &str| {\n    let s = \"z\";\n    s\n};\nlet x: fn(&str) -> &str;\nx = |s: &str| s;\n"
        "let y;\ny = |(p, k): (&str, usize)| {\n    let t = p.len();\n    t + k\n};\n"
        "println!(\"{} {}\", x(\"x\"), y((\"y\", 1)));\n"
        "println!(\"{} {} {:?} {} {} {} {} {} {} {:?} {} {} {} {}\", apply(|s: &str| s.trim()), apply(|s| &s[1..]), w, g(\"g\"),\n"
        "         h(\"h\"), k(\"x\"), l(&c), m(\" m \"), o(&1), p(\"p\"), q(&vec![1]), r(\" r \"), t(\"x\"), u(\"u\"));",
}


AGREED["closures in values, or of types holding references, that rustc builds"] = (
    WORDS + "fn word(s: &str) -> String { s.trim().to_string() }\n"
    "fn apply<F: Fn(&str) -> &str>(f: F) -> String {\n    f(\" a \").to_string()\n}\n"
    "struct K;\nimpl K {\n    fn take<F>(&self, f: F) -> F { f }\n    fn keep<F: Fn(&str) -> &str>(&self, f: F) -> F { f }\n}\n"
    "struct Wrap<'a> { s: &'a str, n: usize }\n"
    "// main\n"
    "let held = |w: Wrap<'static>| w.s;\nlet count = |w: Wrap| w.n;\nlet size = |w: Wrap| w.s.len();\n"
    "let copy = |w: &Wrap| w.s.to_string();\nlet c = name();\nlet lens = |o: Option<&str>| o.map(|s| s.len());\n"
    "let owned = |o: Option<&str>| o.map(|s| s.to_string());\nlet captured = |o: Option<&str>| o.map(|_| c.as_str());\n"
    "let trimmed = |o: Option<&str>| o.map(|s| s.trim().len()).unwrap_or(0);\n"
    "println!(\"{} {} {} {} {:?} {:?} {:?} {}\", held(Wrap { s: \"h\", n: 1 }), count(Wrap { s: \"\", n: 2 }), "
    "size(Wrap { s: \"abc\", n: 0 }), copy(&Wrap { s: \"w\", n: 0 }), lens(Some(\"ab\")), owned(None), captured(Some(\"x\")), "
    "trimmed(Some(\" ab \")));\n"
    "let fs: Vec<fn(&str) -> &str> = vec![|s| s.trim()];\nlet b: Box<dyn Fn(&str) -> &str> = Box::new(|s| s.trim());\n"
    "let c: Box<dyn Fn(&str) -> &str> = Box::new(|s: &str| s.trim());\nlet t: (fn(&str) -> &str, i32) = (|s| s, 1);\n"
    "let l = vec![|s: &str| s.len()];\nlet k = (|_s: &str| \"k\", 1);\nlet n = Box::new(|s: &str| s.len() + 1);\n"
    "let o = |o: Option<&str>| o.unwrap().to_string();\nlet p = |o: Option<&str>| o.is_some();\n"
    "let q = |o: Option<&str>| o.map(|s| s.len());\nlet r = |p: (&str, i32)| p.1;\nlet u = |p: (&str, i32)| p.0.len();\n"
    "let x = |o: Option<&'static str>| o.unwrap();\nlet w = make_w();\nlet y = |w: &W| w.copy();\n"
    "let z = |w: &W| w.label().len();\nlet a = |w: &W| w.fixed();\nlet d = |s: &str| word(s);\n"
    "let e = |v: &[&str]| v.len();\nlet g = id(|s: &str| s.len());\nlet h = |s: &String| s.clone();\n"
    "let i = |o: Option<&str>| o.clone().is_some();\n"
    "let mut pushed: Vec<fn(&str) -> &str> = Vec::new();\npushed.push(|s| s.trim());\npushed.push(|s: &str| s);\n"
    "let mut lens = Vec::new();\nlens.push(|s: &str| s.len());\nlet mut boxed = Vec::new();\n"
    "boxed.push(Box::new(|s: &str| s.to_string()));\n"
    "fn kept<F: Fn(&str) -> &str>(f: F) -> F { f }\nfn again<F>(f: F) -> F where F: Fn(&str) -> &str { f }\n"
    "let j = K.take(|s: &str| s.len());\nlet m = K.keep(|s: &str| s.trim());\nlet kk = kept(|s: &str| s);\n"
    "let ag = again(|s: &str| s.trim());\n"
    "println!(\"{} {} {} {} {} {} {} {}\", pushed[0](\" p \"), pushed[1](\"q\"), lens[0](\"ab\"), boxed[0](\"b\"), j(\"jj\"), "
    "m(\" m \"), kk(\"k\"), ag(\" a \"));\n"
    "fn through<F>(f: F) -> usize where F: Fn(&str) -> &str {\n    f(\" a \").len()\n}\n"
    "println!(\"{} {} {} {}\", g(\"g\"), h(&name()), i(None), through(|s: &str| s.trim()));\n"
    "println!(\"{} {} {} {} {} {} {} {}\", fs[0](\" f \"), b(\" b \"), c(\" c \"), (t.0)(\"t\"), l[0](\"ll\"), (k.0)(\"\"), n(\"n\"), apply(|s| s));\n"
    "println!(\"{} {} {:?} {} {} {} {} {} {} {} {}\", o(Some(\"o\")), p(None), q(Some(\"qq\")), r((\"r\", 5)), u((\"uu\", 1)),\n"
    "         x(Some(\"x\")), y(&w), z(&w), a(&w), d(\" d \"), e(&[\"e\"]));")

AGREED["borrows of temporaries through a local &mut, within a statement and past labeled jumps, that end in time"] = (
    "let mut x = \"\";\nlet r = &mut x;\n*r = name().trim();\nx = \"b\";\nlet s = name();\nlet mut y = \"\";\n"
    "let q = &mut y;\n*q = s.trim();\nlet mut v: Vec<&str> = Vec::new();\nlet w = vec![1];\nlet p = &mut v;\n"
    "p.push(name().trim());\nlet mut o = String::new();\nlet t = &mut o;\n*t = name().trim().to_string();\n"
    "let mut z = \"\";\nlet a = z.len() + { z = name().trim(); 1 };\n"
    "let b = { z = name().trim(); 1 } + { z = \"c\"; z.len() };\n"
    "z = \"f\";\nlet c = match n { 1 => ({ z = name().trim(); 1 }) + 0, _ => z.len() };\nz = \"g\";\n"
    "let d = if n > 0 { z = name().trim(); 1 } else { z.len() };\nz = \"e\";\nlet mut last = \"\";\n"
    "'o: for _ in 0..2 {\n    last = \"q\";\n    print!(\"{last} \");\n    for _ in 0..2 {\n"
    "        last = name().trim();\n        continue 'o;\n    }\n}\nlast = \"r\";\nfor _ in 0..2 {\n    'i: for _ in 0..2 {\n"
    "        last = name().trim();\n        break 'i;\n    }\n    last = \"z\";\n}\n'l: for _ in 0..2 {\n"
    "    let mut k = \"\";\n    for _ in 0..2 {\n        k = name().trim();\n        break 'l;\n    }\n"
    "    println!(\"{k}\");\n}\n"
    "println!(\"{x} {y} {:?} [{o}] {a} {b} {c} {d} {z} {last}\", w);")

AGREED["what is written through a &mut that branches or a function gave, where nothing kept is used after"] = (
    KEPT + PICK + EITHER + "#[derive(Clone, Copy)]\nstruct C<'a> { r: &'a str }\n"
    "fn other<'a, 'b>(x: &'a mut &'b str, y: &'a mut Vec<i32>, z: &'b str) -> &'a mut &'b str {\n"
    "    y.push(z.len() as i32);\n    x\n}\n// main\nlet mut a = \"\";\nlet mut b = \"\";\n"
    "let r = match n { 0 => &mut a, _ => &mut b };\n*r = \"lit\";\nlet s = name();\nlet q = pick(&mut a, &mut b, n > 0);\n"
    "*q = s.trim();\nprintln!(\"[{a}] [{b}]\");\nlet mut v = vec![1];\nlet mut c = \"\";\nlet t = String::from(\"t\");\n"
    "let o = other(&mut c, &mut v, &t);\n*o = name().trim();\nprintln!(\"{:?} {t}\", v);\nlet mut x = \"x\";\nlet mut y = \"y\";\n"
    "let z = either(&mut x, &mut y, n > 0);\n*z = \"z\";\nprintln!(\"{x} {y}\");\nlet mut f = \"f\";\nlet mut g = \"g\";\n"
    "let h = {\n    let f = &mut g;\n    f\n};\n*h = name().trim();\nprintln!(\"{f}\");\n"
    "let mut k = K { r: \"\" };\nlet p = if n > 5 { &mut k } else { &mut K { r: \"\" } };\np.r = s.trim();\n"
    "println!(\"{}\", k.r);\nlet u = C { r: \"u\" };\nlet mut i = if n > 5 { u } else { C { r: \"i\" } };\n"
    "i.r = name().trim();\nprintln!(\"{} {a}\", u.r);")

AGREED["what a loop's break, a method of what is not a binding or a closure's parameter lends, kept by none used after"] = (
    KEPT + GRAB + "// main\nlet mut v: Vec<&str> = Vec::new();\nlet mut w: Vec<&str> = Vec::new();\nlet mut i = 0;\n"
    "let r = loop {\n    i += 1;\n    if i > n {\n        break &mut v;\n    }\n};\nr.push(\"x\");\n"
    "let mut q = loop { break w.clone(); };\nq.push(name().trim());\nlet mut k = K { r: \"\" };\n"
    "let p = loop { break &mut k; };\np.r = name().trim();\nlet s = name();\nlet a = G.grab(&mut v);\n"
    "a.push(s.trim());\nlet b = make_g().grab(&mut w);\nb.push(\"b\");\nlet mut u = vec![];\nlet c = G.grab(&mut u);\n"
    "c.push(name().trim());\nprintln!(\"{:?} {:?}\", v, w);\nlet mut l: Vec<Vec<&str>> = vec![vec![]];\n"
    "l.iter_mut().for_each(|p| { let r = p; r.push(\"l\"); });\n"
    "l.iter_mut().for_each(|p| { let mut r = p.clone(); r.push(name().trim()); });\n"
    "l.iter_mut().for_each(|p| { let mut o: Vec<&str> = vec![]; let r = &mut o; r.push(name().trim()); p.push(\"m\"); });\n"
    "println!(\"{:?}\", l);")

AGREED["what adapters' closures give of a temporary's items that is a value of its own, or of a walk used in place"] = (
    "let a: Vec<usize> = vec![name()].iter().map(|s| {\n    let t = s.trim();\n    t.len()\n}).collect();\n"
    "let b: Vec<String> = vec![name()].iter().map(|s| { let t = s.trim().to_string(); t }).collect();\n"
    "let c: Vec<usize> = vec![name()].iter().map(|s| { let s = s.len(); s }).collect();\n"
    "let d: Vec<(usize, i32)> = vec![(name(), 2)].iter().map(|(a, b)| (a.len(), *b)).collect();\n"
    "let e: Vec<&str> = vec![(\"e\", 1)].iter().map(|(s, _)| *s).collect();\n"
    "let f: Vec<usize> = vec![name()].iter().enumerate().map(|(i, _)| i).collect();\n"
    "let g: Vec<usize> = vec![name()].iter().enumerate().map(|(i, s)| i + s.len()).collect();\n"
    "let h = vec![name()].iter().enumerate().map(|(_, s)| s.as_str()).count();\n"
    "let mut q = HashMap::new();\nq.insert(1, 5);\nlet k = q.clone().iter().map(|(_, v)| *v).max();\n"
    "let l: Vec<&str> = vec![name()].iter().enumerate().map(|(_, s)| \"l\").collect();\n"
    "let v = vec![(1, name())];\nlet m: Vec<&String> = v.iter().map(|(_, s)| s).collect();\n"
    "let o: Vec<&str> = v.iter().enumerate().map(|(_, (_, s))| { let t = s.trim(); t }).collect();\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {h} {:?} {:?} {:?} {:?}\", a, b, c, d, e, f, g, k, l, m, o);")

AGREED["generic results of closures given back their parameters, taken as what they are"] = (
    APPLY + "// main\nlet v = 5u8;\nlet a = apply(v, |x| x) as i64;\nlet b = *apply(&v, |x| x) as i64;\n"
    "let c = apply2(&v, |x| *x) as i64;\nlet d = apply2(&v, |x| (x, 1)).1 as i64;\n"
    "let e = *apply2(&v, |x| (x, 1)).0 as i64;\nlet f = *apply_f(|x| x, &v) as i64;\n"
    "let g = apply2(v, |x| x + 1) as i64;\nlet s = String::from(\"s\");\nlet h = apply(&s, |x| x).len();\n"
    "let i = *apply_w(&v, |x| x) as i64 + *apply_i(&v, |x| x) as i64 + *apply_f2(|x| x, &v) as i64;\n"
    "let j = apply_f2(|x| x, v) as i64 + apply_f2(|x: &u8| *x, &v) as i64;\n"
    "println!(\"{a} {b} {c} {d} {e} {f} {g} {h} {i} {j}\");")

AGREED["what a map's and a set's from make, used within its statement or copied out"] = (
    "use std::collections::{BTreeMap, HashSet};\n// main\nlet a = HashMap::from([(1, 2)]).get(&1).copied();\n"
    "let b = BTreeMap::from([(1, name())]).len();\nlet c = HashSet::from([name()]).contains(&name());\n"
    "let d: Vec<String> = BTreeMap::from([(1, name())]).values().cloned().collect();\n"
    "println!(\"{:?} {b} {c} {:?} {:?}\", a, d, HashSet::from([1]).iter().next());")

AGREED["breaks and continues in branches after the assignment, where what is kept is not used after"] = (
    "let mut last = \"\";\n'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim();\n"
    "        if n > 0 { continue 'o; }\n        last = \"x\";\n    }\n    last = \"z\";\n    println!(\"{last}\");\n"
    "}\nlast = \"s\";\nfor _ in 0..2 {\n    last = name().trim();\n    for _ in 0..1 {\n        if n > 0 { break; }\n"
    "    }\n    match n {\n        1 => {\n            last = \"q\";\n            continue;\n        }\n"
    "        _ => {}\n    }\n    last = \"x\";\n}\nprintln!(\"{last}\");\nfor _ in 0..2 {\n"
    "    last = name().trim();\n    if n > 0 { continue; }\n    last = \"x\";\n}\nlast = \"e\";\n"
    "println!(\"{last}\");\n'l: loop {\n    last = name().trim();\n"
    "    if n > 0 { if n > 5 { last = \"w\"; } else { break 'l; } }\n    last = \"v\";\n    break;\n}\n"
    "last = \"f\";\nprintln!(\"{last}\");")

AGREED["what methods of the program's give and loops inside leave, where what is kept is not used after"] = (
    "struct W<'a> { v: Vec<&'a str>, k: Vec<usize> }\nimpl<'a> W<'a> {\n"
    "    fn list(&mut self) -> &mut Vec<&'a str> { &mut self.v }\n"
    "    fn count(&mut self) -> &mut Vec<usize> { &mut self.k }\n}\n"
    "struct B<T> { v: T, k: Vec<usize> }\nimpl<T> B<T> {\n    fn slot(&mut self) -> &mut T { &mut self.v }\n"
    "    fn count(&mut self) -> &mut Vec<usize> { &mut self.k }\n}\n// main\n"
    "let mut w = W { v: Vec::new(), k: Vec::new() };\nlet t = name();\nlet r = w.list();\nr.push(t.trim());\n"
    "let c = w.count();\nc.push(name().trim().len());\nprintln!(\"{:?} {:?}\", w.v, w.k);\n"
    "let mut b = B { v: vec![\"\"], k: Vec::new() };\nlet q = b.slot();\nq.push(t.trim());\nlet e = b.count();\n"
    "e.push(name().trim().len());\nprintln!(\"{:?} {:?}\", b.v, b.k);\nlet mut last = \"\";\n"
    "'o: for _ in 0..2 {\n    for _ in 0..2 {\n        last = name().trim();\n        let mut i = 0;\n"
    "        while i < n {\n            i += 1;\n            if n > 0 { break; }\n        }\n"
    "        for _ in 0..n {\n            continue 'o;\n        }\n        last = \"x\";\n    }\n}\nlast = \"y\";\n"
    "println!(\"{last}\");")

AGREED["what a guard's field, element or * lends, used within its statement or made a value of its own"] = (
    CELLS + "struct Q { v: Vec<String> }\n// main\nlet c = RefCell::new((vec![1, 2], 3));\n"
    "let a = c.borrow().0.first().copied();\nlet b = c.borrow().0.len();\nlet d = c.borrow().1;\n"
    "let e = &c.borrow().0;\nprintln!(\"{:?}\", c.borrow().0.first());\nlet f = c.borrow().0.iter().max().copied();\n"
    "let t = RefCell::new((\" a \", 1));\nlet g = t.borrow().0.trim();\n"
    "let q = RefCell::new(Q { v: vec![String::from(\" q \")] });\nlet h = q.borrow().v[0].trim().to_string();\n"
    "let l = RefCell::new(vec![vec![4]]);\nlet k = l.borrow();\nlet m = k[0].first();\n"
    "let mut o = c.borrow().0.first();\no = None;\nlet p = RefCell::new(Some(name()));\n"
    "let p1 = p.borrow().as_deref().map(|s| s.len());\nlet p2 = p.borrow().as_ref().cloned();\n"
    "let p3 = p.borrow().as_ref().unwrap().len();\nprintln!(\"{:?} {:?} {}\", p1, p2, p3);\n"
    "let w = RefCell::new(\"\");\n*w.borrow_mut() = name().trim();\nlet z = RefCell::new(String::new());\n"
    "z.borrow_mut().push_str(name().trim());\nlet mut y = z.borrow_mut();\n*y = name().trim().to_string();\n"
    "drop(y);\nprintln!(\"{:?}\", z);\n"
    "println!(\"{:?} {} {} {:?} {:?} {} {} {:?} {:?}\", a, b, d, e, f, g, h, m, o);")

AGREED["what a guard's map, set or generic struct lends, or an adapter's closure gives of it, kept by none"] = (
    CELLS + "use std::collections::HashSet;\nstruct G<T> { v: Vec<T> }\n"
    "struct Two<A, B> { a: A, b: Vec<B> }\n// main\n"
    "let c = RefCell::new((HashMap::new(), 1));\nc.borrow_mut().0.insert(1, 2);\n"
    "let a = c.borrow().0.get(&1).copied();\nlet b = c.borrow().0.len();\n"
    "let mut s = HashSet::new();\ns.insert(3);\nlet t = RefCell::new((s, 1));\n"
    "let d = t.borrow().0.iter().next().copied();\nlet e = t.borrow().0.contains(&3);\n"
    "let g = RefCell::new(G { v: vec![\" x \"] });\nlet f = g.borrow().v[0].trim();\n"
    "let q = RefCell::new(Two { a: name(), b: vec![5] });\nlet h = q.borrow().a.len();\nlet i = q.borrow().b[0];\n"
    "let j = q.borrow().a.clone();\nlet l = RefCell::new(vec![name()]);\n"
    "let k = l.borrow().first().map(|s| s.len());\nlet m = l.borrow().first().map(|s| s.to_string());\n"
    "let o = l.borrow().first().map(|s| s.chars().next());\nlet p = l.borrow().first().map(|_| \"x\");\n"
    "let r = l.borrow().first().map(|s| s.as_str()).is_some();\nlet u = l.borrow().iter().map(|s| s.len()).max();\n"
    "let w: String = l.borrow().iter().map(|s| s.as_str()).collect();\n"
    "let x: Vec<char> = l.borrow().iter().flat_map(|s| s.chars()).collect();\n"
    "let y = l.borrow().iter().map(|s| s.as_str()).count();\nlet z = l.borrow().iter().map(|s| s).count();\n"
    "let n2 = t.borrow().0.iter().copied().map(|x| x).max();\n"
    "let n3 = l.borrow().first().map(|s| s.as_str()).map(|s| s.to_uppercase());\n"
    "println!(\"{:?} {} {:?} {} {} {} {} {}\", a, b, d, e, f, h, i, j);\n"
    "println!(\"{:?} {:?} {:?} {:?} {} {:?} {} {:?} {} {} {:?} {:?}\", k, m, o, p, r, u, w, x, y, z, n2, n3);")

AGREED["a closure that calls a method of the program's own of a lender's name"] = (
    "struct Bag { b: Vec<u8> }\nimpl Bag {\n    fn first(&self) -> usize { self.b.len() }\n}\n// main\n"
    "let m = vec![Bag { b: vec![2] }].iter().map(|p| p.first()).max();\n"
    "let k = Some(Bag { b: vec![] }).as_ref().map(|p| p.first());\nprintln!(\"{:?} {:?}\", m, k);")

AGREED["closures whose & parameter's name is bound again where the result stands"] = (
    "let f = |s: &Vec<i32>| {\n    let s = s.len();\n    s\n};\nlet g = |s: &str| match s.len() {\n    s => s,\n};\n"
    "let h = |s: &str| if let Some(s) = s.find('a') { s } else { 9 };\n"
    "let k = |s: &str| {\n    let n = {\n        let s = 3;\n        s + 1\n    };\n    n\n};\n"
    "let m = |s: &str| {\n    if s.is_empty() {\n        let s = String::from(\"e\");\n        return s;\n    }\n"
    "    s.to_uppercase()\n};\n"
    "let p = |s: &str| {\n    let s = s.to_string();\n    s\n};\n"
    "println!(\"{} {} {} {} {} {} {}\", f(&vec![1, 2]), g(\"abc\"), h(\"xa\"), k(\"q\"), m(\"\"), m(\"x\"), p(\"p\"));")


AGREED["closures whose Option's lenders give values of their own"] = (
    "let x = Some(name());\nlet a = |o: &Option<String>| o.as_deref().map(|s| s.len());\n"
    "let b = |o: &Option<String>| o.as_ref().map(|s| s.to_string());\nlet c = |o: Option<&str>| o.ok_or(0).is_ok();\n"
    "let d = |o: Option<&str>| o.or(Some(\"b\")).is_some();\n"
    "let e = |o: Option<&str>| o.as_deref().unwrap_or(\"\").to_string();\nlet f = |o: Option<&str>| o.iter().count();\n"
    "let g = |o: Option<&str>| o.into_iter().map(|s| s.len()).sum::<usize>();\n"
    "let i = |o: &Option<String>| o.as_deref().unwrap_or(\"-\").len();\n"
    "let j = |o: Option<&'static str>| o.or(Some(\"z\"));\nlet k = |o: &Option<String>| o.as_ref().cloned();\n"
    "let l = |o: Option<&str>| o.or(None).map(|s| s.to_uppercase());\n"
    "println!(\"{:?} {:?} {} {} {} {} {} {} {:?} {:?} {:?}\", a(&x), b(&x), c(None), d(None), e(Some(\"e\")), "
    "f(Some(\"f\")), g(Some(\"gg\")), i(&x), j(None), k(&x), l(Some(\"l\")));")


AGREED["closures whose fields of fields are values of their own or 'static"] = (
    NESTED + "// main\nlet o = Outer { inner: Inner { s: \"a\", n: 1 } };\nlet a = |w: &Outer| w.inner.n;\n"
    "let b = |w: &Outer| w.inner.s.len();\nlet c = |w: &Stat| w.inner.s;\nlet d = |w: &Outer| w.inner.s.to_string();\n"
    "let e = |d: &Deep| d.outer.inner.n + 1;\n"
    "println!(\"{} {} {} {} {}\", a(&o), b(&o), c(&Stat { inner: Inner { s: \"c\", n: 2 }, k: 0 }), d(&o), "
    "e(&Deep { outer: Outer { inner: Inner { s: \"\", n: 4 } } }));")


AGREED["closures put into collections by other doors, whose results are their own or whose type is written"] = (
    "let mut a = Vec::new();\na.extend(vec![|s: &str| s.len()]);\nlet mut b = Vec::new();\n"
    "b.push(|s: &str| s.to_string());\nlet mut c = None;\nc.replace(|s: &str| s.trim().len());\n"
    "let mut m = HashMap::new();\nm.entry(1).or_insert(|s: &str| s.to_uppercase());\n"
    "let mut d: Vec<fn(&str) -> &str> = Vec::new();\nd.push(|s| s.trim());\n"
    "let mut e: Option<fn(&str) -> &str> = None;\ne.replace(|s| s);\nlet mut g = vec![];\n"
    "g.resize(2, |s: &str| s.len() + 1);\nlet mut h = Vec::new();\nh.extend(std::iter::once(|s: &str| s.is_empty()));\n"
    "let mut k = Vec::new();\nk.push(1);\nk.extend(vec![2]);\n"
    "println!(\"{} {} {} {} {} {} {} {} {:?}\", a[0](\"ab\"), b[0](\"b\"), c.unwrap()(\" c \"), m[&1](\"m\"), "
    "d[0](\" d \"), e.unwrap()(\"e\"), g[1](\"g\"), h[0](\"\"), k);")


AGREED["closures put through a &mut of a collection, whose results are their own or whose type something told"] = (
    "fn add(v: &mut Vec<fn(&str) -> &str>) {\n    v.push(|s| s);\n}\nfn keep(s: &str) -> &str { s }\n// main\n"
    "let mut a = Vec::new();\nlet g = &mut a;\ng.push(|s: &str| s.len());\n"
    "let mut b: Vec<fn(&str) -> &str> = Vec::new();\nlet h = &mut b;\nh.push(|s| s.trim());\n"
    "let mut c = Vec::new();\nlet k: &mut Vec<fn(&str) -> &str> = &mut c;\nk.push(|s| s);\nc.push(|s: &str| s.trim());\n"
    "let mut d = Vec::new();\n{\n    let r = &mut d;\n    r.push(|s: &str| s.to_string());\n}\n"
    "let mut e = Vec::new();\ne.push(1);\nlet p = &mut e;\np.push(2);\nlet q = &mut *p;\nq.push(3);\n"
    "let mut m = Vec::new();\nadd(&mut m);\nm.push(|s: &str| s.trim());\n"
    "let mut o = None;\nlet t = &mut o;\nlet o = 5;\nt.replace(|s: &str| s.is_empty());\n"
    "let mut w = Vec::new();\nlet mut put = || w.push(|s: &str| s.len());\nput();\n"
    "let mut x = Vec::new();\nlet mut told = || x.push(keep as fn(&str) -> &str);\ntold();\nx.push(|s: &str| s.trim());\n"
    "let mut y = Vec::new();\nlet (r, _) = (&mut y, 1);\nr.push(|s: &str| s.len() + 1);\n"
    "println!(\"{} {} {} {} {:?} {} {} {} {} {}\", a[0](\"ab\"), b[0](\" b \"), c[1](\" c \"), d[0](\"d\"), e, m[1](\" m \"), o, w[0](\"w\"), x[1](\" x \"), y[0](\"y\"));")


AGREED["closures put through a &mut that a pattern binds, whose results are their own or whose type something told"] = (
    "fn pair<T>(x: T) -> (T, i32) { (x, 1) }\n// main\n"
    "let mut a = Vec::new();\nif let Some(g) = Some(&mut a) {\n    g.push(|s: &str| s.len());\n}\n"
    "let mut b: Vec<fn(&str) -> &str> = Vec::new();\nif let Some(g) = Some(&mut b) {\n    g.push(|s: &str| s.trim());\n}\n"
    "let mut c = Vec::new();\nc.push(1);\nmatch Some(&mut c) {\n    Some(g) => g.push(2),\n    None => {}\n}\n"
    "let mut d: Vec<fn(&str) -> &str> = vec![];\nfor g in [&mut d] {\n    g.push(|s| s);\n}\n"
    "let mut e = Vec::new();\nlet (g, n) = pair(&mut e);\ng.push(|s: &str| s.to_string());\n"
    "let mut h = Vec::new();\nlet mut w: Vec<fn(&str) -> &str> = Vec::new();\n"
    "if let (Some(x), y) = (Some(&mut h), &mut w) {\n    x.push(|s: &str| s.len() + 1);\n    y.push(|s: &str| s.trim());\n}\n"
    "let mut k = Vec::new();\nwhile let Some(g) = Some(&mut k) {\n    g.push(|s: &str| s.is_empty());\n    break;\n}\n"
    "let mut p = Vec::new();\nlet q: Vec<fn(&str) -> &str> = Vec::new();\n"
    "if let (Some(x), mut y) = (Some(&mut p), q) {\n    x.push(|s: &str| s.len());\n    y.push(|s: &str| s.trim());\n"
    "    println!(\"{}\", y[0](\" y \"));\n}\n"
    "println!(\"{} {} {:?} {} {} {} {} {} {} {}\", a[0](\"ab\"), b[0](\" b \"), c, d[0](\"d\"), e[0](\"e\"), n, "
    "h[0](\"h\"), w[0](\" w \"), k[0](\"\"), p[0](\"pp\"));")


AGREED["closures put through a &mut that a pattern binds of a value holding more, whose results are their own or told"] = (
    "fn pick<T>(x: T, k: i32) -> (T, i32) { (x, k) }\n// main\nlet w = 1;\n"
    "let mut a = Vec::new();\nlet (g, k) = pick(&mut a, w + 1);\ng.push(|s: &str| s.len());\n"
    "let mut b: Vec<fn(&str) -> &str> = Vec::new();\nlet (g, _) = pick(&mut b, w);\ng.push(|s: &str| s);\n"
    "let mut c = Vec::new();\nlet mut d: Vec<fn(&str) -> &str> = Vec::new();\nlet (g, j) = pick(&mut c, k);\n"
    "let (h, _) = pick(&mut d, j);\nh.push(|s: &str| s.trim());\ng.push(1);\n"
    "let mut e = Vec::new();\nfor g in Some(&mut e).into_iter() {\n    g.push(|_: &str| \"k\");\n}\n"
    "let mut f = Vec::new();\nlet g = Some(&mut f).unwrap();\ng.push(|s: &str| s.to_string());\n"
    "let m = Vec::new();\nlet mut n = m;\nn.push(|s: &str| s.is_empty());\n"
    "let mut o = Vec::new();\nlet q;\nq = Some(&mut o).unwrap();\nq.push(|s: &str| s.len() + 2);\n"
    "let mut r = Vec::new();\nlet t = r.len() + r.is_empty() as usize;\nr.clear();\nr.push(|s: &str| s.len() + t);\n"
    "r.truncate(1);\nlet mut u = Vec::new();\nlet z: Option<fn(&str) -> &str> = u.pop();\nu.push(|s: &str| s);\n"
    "println!(\"{} {} {}\", r[0](\"r\"), z.is_none(), u[0](\"u\"));\n"
    "println!(\"{} {} {} {:?} {} {} {} {} {}\", a[0](\"ab\"), b[0](\"b\"), d[0](\" d \"), c, e[0](\"e\"), f[0](\"f\"), "
    "n[0](\"\"), o[0](\"o\"), k);")


AGREED["closures whose fields and elements give values of their own, or go through a 'static or a generic's &"] = (
    "struct Q { s: &'static str, v: Vec<&'static str> }\nstruct G<T> { x: T }\nstruct K;\nimpl K {\n"
    "    fn add(&self, v: &mut Vec<fn(&str) -> &str>) {\n        v.push(|s| s);\n    }\n}\n// main\n"
    "let a = |q: &Q| q.s.trim();\nlet b = |p: &P| p.name.len();\nlet c = |p: &P| p.name.trim().to_string();\n"
    "let d = |v: &Vec<&'static str>| v[0].trim();\nlet e = |g: &G<&'static str>| g.x.trim();\nlet h = |p: &P| p.name.clone();\n"
    "let i = |q: &Q| q.v[0].trim();\nlet j = |q: &Q| q.v.iter().copied().next();\nlet k = |p: &(String, i32)| p.0.len() + p.1 as usize;\n"
    "let mut m = Vec::new();\nK.add(&mut m);\nm.push(|s: &str| s.trim());\n"
    "let p = P { x: 1, name: name() };\nlet q = Q { s: \" q \", v: vec![\" v \"] };\n"
    "println!(\"{} {} {} {} {} {} {} {:?} {} {}\", a(&q), b(&p), c(&p), d(&vec![\" d \"]), e(&G { x: \" e \" }), h(&p), "
    "i(&q), j(&q), k(&(name(), 2)), m[1](\" m \"));")


AGREED["closures whose copies of a struct's fields are numbers, 'static or of lifetimes given"] = (
    "struct Wv<'a> { v: Vec<&'a str>, n: Vec<i32> }\nstruct Q { v: Vec<&'static str> }\n// main\n"
    "let a = |w: &Wv| w.n.iter().copied().next();\nlet b = |q: &Q| q.v.iter().copied().next();\n"
    "let c = |w: &Wv<'static>| w.v.iter().copied().next();\nlet d = |w: &Wv| w.v.iter().copied().map(|s| s.len()).max();\n"
    "let w = Wv { v: vec![\"x\"], n: vec![1] };\n"
    "println!(\"{:?} {:?} {:?} {:?}\", a(&w), b(&Q { v: vec![\"q\"] }), c(&w), d(&w));")


AGREED["closures whose Option's, Result's and walks' lenders give values of their own or 'static"] = (
    "let a = |o: Option<&str>| o.map_or(0, |s| s.len());\nlet b = |o: Option<&str>| o.map_or(String::new(), |s| s.to_string());\n"
    "let c = |o: Option<&str>| o.map_or(\"\", |_| \"k\");\nlet d = |o: Option<&str>, e: &str| o.map_or(e.len(), |s| s.len());\n"
    "let e = |r: Result<&str, ()>| r.map_or_else(|_| 0, |s| s.len());\n"
    "let f = |r: Result<&str, i32>| r.err();\nlet g = |r: Result<i32, &str>| r.ok();\nlet h = |o: Option<&str>| o.ok_or(0).err();\n"
    "let i = |r: Result<String, ()>| r.ok();\nlet j = |v: &Vec<i32>| v.iter().copied().next();\n"
    "let k = |v: &Vec<String>| v.iter().cloned().max();\nlet l = |v: &[i32]| v.first().copied();\n"
    "let m = |v: &Vec<&'static str>| v.iter().copied().next();\n"
    "let p = |v: &Vec<&str>| v.iter().copied().map(|s| s.len()).next();\nlet q = |v: Vec<i32>| v.into_iter().next();\n"
    "let r = |v: Vec<&str>| v.into_iter().map(|s| s.len()).max();\nlet t = |v: Vec<&str>| v.into_iter().count();\n"
    "let u = |o: Option<&String>| o.cloned();\nlet w = |s: &i32| Some(s).copied();\n"
    "println!(\"{} {} {} {} {} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {} {:?} {:?}\", a(Some(\"a\")), b(None), "
    "c(Some(\"c\")), d(None, \"dd\"), e(Ok(\"e\")), f(Ok(\"f\")), g(Err(\"g\")), h(None), i(Ok(name())), j(&vec![1]), "
    "k(&vec![name()]), l(&[2]), m(&vec![\"m\"]), p(&vec![\"pp\"]), q(vec![3]), r(vec![\"rrr\"]), t(vec![\"t\"]), "
    "u(Some(&name())), w(&7));")


AGREED["closures whose map's index, Option's map and copied walk give values of their own or 'static"] = (
    "let k = 1;\nlet m = HashMap::from([(1, name())]);\nlet n = HashMap::from([(1, -5i32)]);\n"
    "let q = HashMap::from([(1, vec![2, 3])]);\nlet st: HashMap<i32, &'static str> = HashMap::from([(1, \" s \")]);\n"
    "let a = |m: &HashMap<i32, String>| m[&k].len();\nlet b = |m: &HashMap<i32, String>| m[&k].to_string();\n"
    "let c = |m: &HashMap<i32, String>| m[&k].trim().to_uppercase();\nlet d = |n: &HashMap<i32, i32>| n[&1].abs();\n"
    "let e = |n: &HashMap<i32, i32>| n[&1];\nlet g = |q: &HashMap<i32, Vec<i32>>| q[&1].iter().sum::<i32>();\n"
    "let h = |st: &HashMap<i32, &'static str>| st[&1].trim();\nlet i = |_: &HashMap<i32, String>| m[&k].trim();\n"
    "let j = |o: Option<i32>, d: &str| o.map(|_| d.len());\nlet l = |o: Option<i32>, d: &str| o.map(|_| d.to_string());\n"
    "let p = |o: Option<i32>, _d: &str| o.map(|_| \"k\");\nlet r = |o: Option<&str>, d: &str| o.map(|d| d.len() + 1);\n"
    "let s = |o: Option<i32>, d: &str| o.map(|_| d).is_some();\n"
    "let t = |o: Option<i32>, d: &str| o.map(|_| d).unwrap_or(\"x\").len();\n"
    "let u = |o: Option<i32>, d: &'static str| o.map(|_| d);\nlet w = |d: &str| (0..3).map(|_| d).count();\n"
    "let x = |r: Result<i32, ()>, d: &str| r.and_then(|v| Ok(v + d.len() as i32));\n"
    "let y = |v: Vec<i32>| v.iter().next().copied();\nlet z = |v: &Vec<f64>| v.iter().last().cloned();\n"
    "let aa = |v: Vec<&str>| v.iter().next().copied().map(|s| s.len());\n"
    "let ab = |v: &Vec<String>| v.iter().next().cloned();\nlet ac = |o: &Option<i32>| o.map(|x| x + 1);\n"
    "let ad = |r: Result<&str, ()>| r.map(|s| s.len());\n"
    "println!(\"{} {} {} {} {} {} {} {} {:?} {:?} {:?} {:?} {} {} {:?} {} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", a(&m), b(&m), c(&m), "
    "d(&n), e(&n), g(&q), h(&st), i(&m), j(Some(1), \"dd\"), l(None, \"l\"), p(Some(2), \"p\"), r(Some(\"rr\"), \"r\"), "
    "s(Some(1), \"s\"), t(None, \"tt\"), u(Some(1), \"u\"), w(\"w\"), x(Ok(1), \"xx\"), y(vec![4]), z(&vec![1.5]), "
    "aa(vec![\"aaa\"]), ab(&vec![String::from(\"ab\")]), ac(&Some(1)), ad(Ok(\"ad\")));")


AGREED["closures whose walks' adapters give values of their own, or 'static ones"] = (
    "let a = |v: Vec<i32>, d: &str| v.iter().map(|_| d.len()).collect::<Vec<_>>();\n"
    "let b = |v: Vec<i32>, d: &str| v.into_iter().map(|_| d.to_string()).collect::<Vec<_>>();\n"
    "let c = |v: Vec<i32>, _d: &str| v.iter().map(|_| \"k\").collect::<Vec<_>>();\n"
    "let e = |v: Vec<i32>, d: &str| v.iter().map(|_| d).count();\n"
    "let g = |v: Vec<i32>, d: &str| v.iter().map(|_| d).collect::<String>();\n"
    "let h = |v: &Vec<i32>| v.iter().map(|x| *x).collect::<Vec<_>>();\n"
    "let i = |v: &Vec<String>| v.iter().map(|s| s.trim().to_string()).collect::<Vec<_>>();\n"
    "let j = |s: &str| s.chars().map(|c| c).collect::<Vec<_>>();\n"
    "let k = |v: &Vec<i32>| v.iter().filter(|x| **x > 0).cloned().collect::<Vec<_>>();\n"
    "let l = |n: usize, d: &'static str| (0..n).map(|_| d).collect::<Vec<_>>();\n"
    "let m = |o: Option<i32>, d: &str| o.iter().map(|_| d.len()).sum::<usize>();\n"
    "println!(\"{:?} {:?} {:?} {} {} {:?} {:?} {:?} {:?} {:?} {}\", a(vec![1], \"aa\"), b(vec![2], \"b\"), c(vec![3], \"c\"), "
    "e(vec![4], \"e\"), g(vec![5, 6], \"g\"), h(&vec![7]), i(&vec![name()]), j(\"jj\"), k(&vec![-1, 8]), l(2, \"l\"), "
    "m(Some(1), \"mm\"));")


AGREED["closures whose returns stand where the & parameter's name is bound again"] = (
    "let a = |s: &str| {\n    let s = s.len();\n    return s;\n};\n"
    "let b = |s: &str| {\n    for s in 0..2 {\n        if s > 0 {\n            return s;\n        }\n    }\n    0\n};\n"
    "let c = |s: &str| match s.len() {\n    0 => {\n        return \"e\";\n    }\n    s => {\n"
    "        return if s > 1 { \"a\" } else { \"b\" };\n    }\n};\n"
    "let d = |o: Option<&str>| {\n    if let Some(o) = o.map(|x| x.len()) {\n        return Some(o + 1);\n    }\n"
    "    let o = 3;\n    Some(o)\n};\n"
    "let e = |s: &str| {\n    let s: usize = if s.is_empty() {\n        return 0;\n    } else {\n        1\n    };\n    s\n};\n"
    "println!(\"{} {} {} {:?} {}\", a(\"ab\"), b(\"b\"), c(\"cc\"), d(Some(\"d\")), e(\"\"));")


AGREED["closures whose untyped parameters are told before a method meets them"] = (
    "let v = vec![name()];\nlet r: Vec<usize> = v.iter().map(|s| s.len()).collect();\n"
    "let a = |x| x * 2;\nlet b = |x| {\n    let x = 3u8;\n    x.pow(2)\n};\nlet c = |s| v.contains(&s);\n"
    "let d = |s| format!(\"{}\", s);\nlet e = |s| {\n    let t: &str = s;\n    s.len() + t.len()\n};\n"
    "let g: fn(&str) -> usize = |s| s.len();\nlet h = |s: &str| s.len();\n"
    "println!(\"{:?} {} {} {} {} {} {} {}\", r, a(3), b(1), c(name()), d(1), e(\"ab\"), g(\"abc\"), h(\"a\"));")


# A part of a value that a scope owns is owned too, however the value was made: a tuple that a `Vec::new()` filled
# later is the loop's binding's own, and a borrow of its text dies with it (rustc: E0597), whatever makes the number
# beside the text. Each making of the number, with its items first.
OWN_NUMBERS = {
    "a field of a Copy record": ("", "let p = C { k: 1, f: 0.5 };\nv.push((name(), p.k));"),
    "a float field of a Copy record": ("", "let p = C { k: 1, f: 0.5 };\nv.push((name(), p.f));"),
    "a field of a record, through a &": ("", "let q = P { x: 1, name: name() };\nlet rq = &q;\nv.push((name(), rq.x));"),
    "a field of self": ("", "v.push(C { k: 2, f: 0.0 }.row());"),
    "len": ("", "let t = name();\nv.push((name(), t.len()));"),
    "count of a walk": ("", "let t = vec![1, 2];\nv.push((name(), t.iter().count()));"),
    "abs of a field": ("", "let p = C { k: 1, f: -0.5 };\nv.push((name(), p.f.abs()));"),
    "a sum that names its type": ("", "let t = vec![1usize, 2];\nv.push((name(), t.iter().sum::<usize>()));"),
    "a comparison of a count": ("", "v.push((name(), name().chars().count() > 1));"),
    "a cast of a length, added to": ("", "v.push((name(), name().len() as i32 + 1));"),
    "a function's result": ("fn size() -> usize { 4 }\n", "v.push((name(), size()));"),
    "a constant": ("const N: usize = 3;\n", "v.push((name(), N));"),
    "a position unwrapped": ("", "let t = vec![1, 2];\nv.push((name(), t.iter().position(|x| *x == 2).unwrap()));"),
    "a digit unwrapped": ("", "v.push((name(), '7'.to_digit(10).unwrap()));"),
    "a text's find unwrapped": ("", "let t = name();\nv.push((name(), t.find('d').unwrap()));"),
    "a text's find of a char's closure": ("", "v.push((name(), name().rfind(|c: char| c == 'a').expect(\"x\")));"),
    "a find of a range": ("", "v.push((name(), (1..9u8).find(|x| x % 3 == 0).unwrap()));"),
    "a find of chars": ("", "let t = name();\nv.push((name(), t.chars().find(|c| c.is_alphabetic()).unwrap()));"),
    "the first of a list, copied out": ("", "let t = vec![1, 2];\nv.push((name(), *t.first().unwrap()));"),
    "the last of an array, copied out": ("", "let t = [0.5, 2.0];\nlet x = *t.last().expect(\"x\");\nv.push((name(), x));"),
    "a checked sum unwrapped": ("", "let a = 3u8;\nv.push((name(), a.checked_add(1).expect(\"x\")));"),
    "the max of a number": ("", "let a = 1;\nv.push((name(), a.max(2)));"),
    "a part of a tuple of numbers": ("", "let x = (1, 2);\nv.push((name(), x.0));"),
    "a method's result": ("", "let p = C { k: 1, f: 0.5 };\nv.push((name(), p.get()));"),
    "a loop's binding of a vec!": ("", "for i in vec![1usize, 2] {\n    v.push((name(), i));\n}"),
    "a loop's binding of an array": ("", "for i in [3u8, 4] {\n    v.push((name(), i));\n}"),
    "a loop's binding of copied": ("", "let t = vec![1usize, 2];\nfor i in t.iter().copied() {\n    v.push((name(), i));\n}"),
    "a loop's binding of a & pattern": ("", "let t = vec![1usize, 2];\nfor &i in t.iter().rev() {\n    v.push((name(), i));\n}"),
    "a loop's reference, deref'd": ("", "let t = vec![1usize, 2];\nfor i in t.iter() {\n    v.push((name(), *i));\n}"),
    "the count that enumerate gives": ("", "let t = vec![name()];\nfor (i, s) in t.into_iter().enumerate() {\n    v.push((s, i));\n}"),
    "a text of a vec! walked by into_iter": ("", "for s in vec![name()].into_iter() {\n    v.push((s, 1));\n}"),
}
OWN_NUMBER_ITEMS = """#[derive(Clone, Copy)]
struct C { k: usize, f: f64 }
impl C {
    fn get(&self) -> u8 { 7 }
    fn row(&self) -> (String, usize) { (String::from("r"), self.k) }
}
"""


def owned_parts(items, fill, use):
    return source_of(OWN_NUMBER_ITEMS + items + "// main\nlet mut r = \"\";\n{\n    let mut v = Vec::new();\n"
                     + "".join(f"    {line}\n" for line in fill.splitlines()) + f"    {use}\n}}\nprintln!(\"{{}}\", r);")


@pytest.mark.parametrize("name", OWN_NUMBERS)
def test_a_borrow_of_a_part_that_a_scope_owns_is_refused_whatever_makes_the_number(name, tmp_path):
    items, fill = OWN_NUMBERS[name]
    source = owned_parts(items, fill, "for w in v { r = w.0.as_str(); } // here")
    refused_on_marked_line(source, tmp_path, ("E0597",), "kapsamı bitince")


# A map's values are its own apart from its keys: keys that are `&'static str` literals (or numbers) leave a borrow of
# a value that the map owns ending with the map (rustc: E0597), by an index, a `get` unwrapped or matched.
OWN_VALUES = {
    "an index by a text": "w.insert(\"k\", name());\nr = w[\"k\"].as_str(); // here",
    "an index by a number": "w.insert(1, name());\nr = w[&1].trim(); // here",
    "get unwrapped": "w.insert(\"k\", name());\nr = w.get(\"k\").unwrap().as_str(); // here",
    "get expected": "w.insert(\"k\", name());\nr = w.get(\"k\").expect(\"x\").trim(); // here",
    "get matched": "w.insert(2u8, name());\nif let Some(v) = w.get(&2) { r = v.as_str(); } // here",
}


def in_a_map(fill):
    return source_of("let mut r = \"\";\n{\n    let mut w = HashMap::new();\n"
                     + "".join(f"    {line}\n" for line in fill.splitlines()) + "}\nprintln!(\"{}\", r);")


@pytest.mark.parametrize("name", OWN_VALUES)
def test_a_borrow_of_a_value_that_a_map_owns_is_refused_whatever_its_keys(name, tmp_path):
    source = in_a_map(OWN_VALUES[name])
    refused_on_marked_line(source, tmp_path, ("E0597",), "kapsamı bitince")


# Beside them: its keys kept past it, a value borrowed while it lives or cloned, and values that are references.
AGREED["a map's keys kept past it, its own values borrowed while it lives, and values that are references"] = (
    "let outer = name();\nlet mut k = \"\";\nlet mut out = Vec::new();\nlet mut m = \"\";\nlet mut t = \"\";\n"
    "let mut u = String::new();\nlet mut n = 0;\n{\n    let mut w = HashMap::new();\n    w.insert(\"k\", name());\n"
    "    w.insert(\"j\", name());\n    for (key, _) in &w { k = key; }\n    for key in w.keys() { out.push(*key); }\n"
    "    m = w.keys().max().unwrap();\n    let inside = w[\"k\"].as_str();\n    u = w[\"k\"].clone();\n"
    "    n = w.get(\"j\").unwrap().len();\n    println!(\"{}\", inside.trim());\n    let mut refs = HashMap::new();\n"
    "    refs.insert(1, outer.as_str());\n    t = refs[&1].trim();\n    let mut nums = HashMap::new();\n"
    "    nums.insert(\"a\", 3);\n    n += nums[\"a\"];\n}\nout.sort();\n"
    "println!(\"{} {:?} {} {} {} {}\", k.len(), out, m, t, u, n);")


# And whatever gives the value: a closure other than `|w| w`, whose result a later closure borrows (rustc: E0515), and
# a method of an impl of a generic type, whose type parameter is what the value's is (E0597).
GENERIC_BOX = """struct B<T> { x: T }
impl<T: Clone> B<T> {
    fn get(&self) -> T { self.x.clone() }
    fn opt(&self) -> Option<T> { Some(self.x.clone()) }
    fn both(&self) -> (T, usize) { (self.x.clone(), 1) }
}
struct D<U> { x: U }
impl<V: Clone> D<V> { fn get(&self) -> V { self.x.clone() } }
"""
OWN_RESULTS = {
    "a closure's block that gives its parameter": (
        "E0515", "let v = vec![name()];\nlet r: Vec<&str> = v.into_iter().map(|w| { w }).map(|w| w.as_str()).collect(); // here\n"
                 "println!(\"{:?}\", r);"),
    "a closure's block that binds its parameter again": (
        "E0515", "let v = vec![name()];\nlet r: Vec<&str> = v.into_iter().map(|w| { let x = w; x }).map(|w| w.trim()).collect(); // here\n"
                 "println!(\"{:?}\", r);"),
    "a closure that makes a text": (
        "E0515", "let v = vec![name()];\nlet r: Vec<&str> = v.into_iter().map(|w| w.to_uppercase()).map(|w| w.as_str()).collect(); // here\n"
                 "println!(\"{:?}\", r);"),
    "a closure that formats": (
        "E0515", "let v = vec![1, 2];\nlet r: Vec<&str> = v.into_iter().map(|w| format!(\"{}\", w)).map(|w| w.as_str()).collect(); // here\n"
                 "println!(\"{:?}\", r);"),
    "Some of a generic impl's method": (
        "E0597", GENERIC_BOX + "// main\nlet b = B { x: name() };\nlet mut r = \"\";\n{\n    let o = Some(b.get());\n"
                 "    if let Some(w) = o { r = w.as_str(); } // here\n}\nprintln!(\"{}\", r);"),
    "a generic impl's Option": (
        "E0597", GENERIC_BOX + "// main\nlet b = B { x: name() };\nlet mut r = \"\";\n{\n"
                 "    if let Some(w) = b.opt() { r = w.as_str(); } // here\n}\nprintln!(\"{}\", r);"),
    "a generic impl's tuple": (
        "E0597", GENERIC_BOX + "// main\nlet b = B { x: name() };\nlet mut r = \"\";\n{\n"
                 "    let (w, _) = b.both();\n    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "an impl that names its parameter apart, by a match": (
        "E0597", GENERIC_BOX + "// main\nlet d: D<String> = D { x: name() };\nlet mut r = \"\";\n{\n"
                 "    match Some(d.get()) {\n        Some(w) => r = w.as_str(), // here\n        None => {}\n    }\n}\nprintln!(\"{}\", r);"),
}


@pytest.mark.parametrize("name", OWN_RESULTS)
def test_a_borrow_of_what_a_closure_or_a_generic_method_gives_is_refused(name, tmp_path):
    code, body = OWN_RESULTS[name]
    source = source_of(body)
    refused_on_marked_line(source, tmp_path, (code,), "bırakılıyor")


AGREED["what closures and generic impls' methods give, borrowed where it lives, cloned, or a reference already"] = (
    GENERIC_BOX + "impl<T> B<T> {\n    fn at(&self) -> &T { &self.x }\n}\n// main\nlet b = B { x: name() };\n"
    "let l = B { x: \" lit \" };\nlet mut r = \"\";\nlet mut s = String::new();\nlet mut t = \"\";\nlet mut u = \"\";\n"
    "{\n    let o = Some(b.get());\n    if let Some(w) = o { s = w.clone(); }\n    if let Some(w) = Some(b.at()) { r = w.as_str(); }\n"
    "    if let Some(w) = Some(l.get()) { t = w.trim(); }\n    let (w, _) = l.both();\n    u = w;\n}\n"
    "let v = vec![name(), name()];\n"
    "let a: Vec<usize> = v.clone().into_iter().map(|w| { w }).map(|w| w.len()).collect();\n"
    "let c: Vec<&str> = v.iter().map(|w| { w }).map(|w| w.as_str()).collect();\n"
    "let d: Vec<String> = v.clone().into_iter().map(|w| w.to_uppercase()).map(|w| w).collect();\n"
    "let e: Vec<&str> = v.iter().map(|w| w.trim()).map(|w| w.trim()).collect();\n"
    "let f: Vec<usize> = v.clone().into_iter().map(|w| (w, 1)).map(|(w, n)| w.len() + n).collect();\n"
    "let g: Vec<&str> = vec![\"x \", \" y\"].into_iter().map(|w| { w }).map(|w| w.trim()).collect();\n"
    "println!(\"{} {} {} {} {:?} {:?} {:?} {:?} {:?} {:?}\", r, s, t, u, a, c, d, e, f, g);")


# Beside them: the list kept alive past the borrow, a clone of the text, and the number copied out.
AGREED["tuples of a text and a number however made, borrowed while they live, cloned or copied out"] = (
    OWN_NUMBER_ITEMS + "fn size() -> usize { 4 }\n// main\nlet p = C { k: 1, f: -0.5 };\nlet t = vec![1usize, 2];\n"
    "let mut v = Vec::new();\nv.push((name(), p.k));\nv.push((name(), t.len()));\nv.push((name(), size()));\n"
    "v.push((name(), p.get() as usize));\nv.push(p.row());\nfor &i in t.iter() {\n    v.push((name(), i));\n}\n"
    "for (i, s) in vec![name()].into_iter().enumerate() {\n    v.push((s, i));\n}\n"
    "let mut r = \"\";\nfor w in &v {\n    r = w.0.as_str();\n}\nlet mut kept = String::new();\nlet mut ks = Vec::new();\n"
    "{\n    let mut u = Vec::new();\n    u.push((name(), p.f.abs()));\n    for i in t.iter() {\n        u.push((name(), *i as f64));\n    }\n"
    "    for w in u {\n        kept = w.0.clone();\n        ks.push(w.1);\n    }\n}\n"
    "println!(\"{} {} {:?} {}\", r, kept, ks, v.len());")


# Beside those: a walk's find of references, and an element copied out of a list of texts, are references that
# outlive the tuple, and a borrow of them does not end with it.
AGREED["finds and copied elements that are references, kept past their tuple"] = (
    "let outside = vec![1, 2];\nlet words = vec![\"a\", \"b\"];\nlet mut n = &0;\nlet mut r = \"\";\nlet mut f = 0;\n{\n"
    "    let mut v = Vec::new();\n    v.push((name(), outside.iter().find(|x| **x > 1).unwrap()));\n"
    "    for w in v { n = w.1; }\n    let mut u = Vec::new();\n    u.push((*words.last().unwrap(), name().find(' ').unwrap()));\n"
    "    for w in u { r = w.0; f = w.1; }\n}\nprintln!(\"{} {} {}\", n, r, f);")


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_valid_programs_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs
