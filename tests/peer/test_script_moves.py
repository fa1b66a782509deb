"""A use after a move, judged by rustc: the machine shares a value where Rust moves it, so a program that uses a
binding after its value has left it is refused as rustc refuses it (E0382), naming the binding, the line of the use
and the line of the move, by every door that moves a value and along every path that reaches the use; a move out of
a list by index is refused as E0507. Beside each, the nearest programs that rustc builds must print what rustc's
build prints and end alike: nothing that is sure to be valid may be refused."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, refused_by_both

PRELUDE = """use std::collections::HashMap;
#[derive(Debug, Clone)]
struct P { name: String, age: u32 }
#[derive(Debug, Clone, Copy)]
struct C { x: i32 }
#[derive(Debug)]
enum E { One(String), Two }
struct W { s: String }
impl P {
    fn new(name: &str) -> Self { P { name: name.to_string(), age: 1 } }
    fn into_name(self) -> String { self.name }
    fn show(&self) -> String { format!("{}:{}", self.name, self.age) }
}
fn take(s: String) -> usize { s.len() }
fn take_p(p: Option<P>) -> bool { p.is_some() }
fn make() -> Vec<u8> { vec![1, 2] }
fn make_all(v: Vec<String>) -> usize { v.len() }
#[derive(Debug)]
struct U;
#[derive(Debug, Default)]
struct D { v: Vec<u8> }
"""

WORDS = "let v = vec![String::from(\"a\"), String::from(\"b\")];\n"
RESULTS = """fn read(n: usize) -> Result<String, String> {
    if n > 0 { Ok(format!("r{n}")) } else { Err(String::from("e")) }
}
fn code(n: usize) -> Result<i32, String> {
    if n > 0 { Ok(1) } else { Err(String::from("e")) }
}
fn pair(n: usize) -> Result<i32, i32> {
    if n > 0 { Ok(1) } else { Err(2) }
}
fn take_r(r: Result<u8, String>) -> bool { r.is_ok() }
// main
"""
# Each body marks the line of the move with `// moved` and the line of the use that rustc refuses with `// here`;
# the binding named is the value's.
EAT = "trait Eat {\n    fn eat(self) -> usize;\n}\n"
COUNTER = """struct Counter {
    n: u32,
}
impl Iterator for Counter {
    type Item = String;
    fn next(&mut self) -> Option<Self::Item> {
        self.n += 1;
        if self.n < 3 { Some(format!("{}", self.n)) } else { None }
    }
}
"""
MAKE = "trait Make {\n    type Out;\n    fn make(&self) -> Self::Out;\n}\n"
GENERIC = """fn largest<T: PartialOrd + Clone>(list: &[T]) -> T {
    let mut best = list[0].clone();
    for item in list {
        if *item > best {
            best = item.clone();
        }
    }
    best
}
fn first<T: Clone>(v: &Vec<T>) -> Option<T> {
    v.first().cloned()
}
fn last<T>(mut v: Vec<T>) -> T {
    v.pop().unwrap()
}
fn left<T, U>(pair: (T, U)) -> T {
    pair.0
}
fn unbox<T>(b: Box<T>) -> T {
    *b
}
fn twice<T: Clone>(x: &T) -> Vec<T> {
    vec![x.clone(), x.clone()]
}
"""
# Functions of the program whose declared results are walks or collections, whose items inference alone would type.
WALKS = """fn words() -> impl Iterator<Item = String> {
    vec![String::from("a")].into_iter()
}
fn lists() -> impl Iterator<Item = Vec<u8>> {
    vec![vec![1]].into_iter()
}
fn names() -> Vec<String> {
    vec![String::from("n")]
}
fn nums() -> impl Iterator<Item = u8> {
    vec![1].into_iter()
}
fn refs(v: &Vec<String>) -> impl Iterator<Item = &String> {
    v.iter()
}
fn counts() -> HashMap<u8, u8> {
    HashMap::from([(1, 2)])
}
// main
"""
INFERRED = "fn id<T>(x: T) -> T {\n    x\n}\nfn fresh<T: Default>() -> T {\n    T::default()\n}\n// main\n"
GENERIC_RECORDS = """#[derive(Debug)]
struct G<T> { v: T }
#[derive(Debug)]
struct G2<T>(T);
#[derive(Debug)]
enum Ge<T> { One(T), Named { v: T }, No }
struct Gl<T> { items: Vec<T> }
struct Go<T> { o: Option<T> }
struct Gp<A, B> { a: A, b: B }
fn take_all(v: Vec<i32>) -> usize { v.len() }
#[derive(Debug, Clone, Copy)]
struct K<T> { v: T }
#[derive(Debug, Clone, Copy)]
enum Ke<T> { One(T), No }
fn take_k(k: K<String>) -> usize { k.v.len() }
fn take_c(k: K<u8>) -> u8 { k.v }
// main
"""
REFUSED = {
    # What a function declared in a block gives is a value of its own as a top-level one's is: before and after its
    # declaration, generic, and two deep.
    "what an inner fn gives": ("fn mk() -> String { String::from(\"a\") }\nlet a = mk();\nlet b = a; // moved\n"
                               "println!(\"{} {}\", a, b); // here", "a"),
    "an Option that an inner fn gives before its declaration": (
        "let o = mk(n);\nlet p = o; // moved\nprintln!(\"{:?} {:?}\", o, p); // here\n"
        "fn mk(x: usize) -> Option<String> { if x > 0 { Some(String::from(\"a\")) } else { None } }", "o"),
    "what a generic inner fn two deep gives": (
        "fn outer() {\n    fn same<T>(x: T) -> T { x }\n    let a = same(vec![1]);\n    let b = a; // moved\n"
        "    println!(\"{:?} {:?}\", a, b); // here\n}\nouter();", "a"),
    # What a method gives where the value it is called on is generic or `Copy`: its declared type, read in what the
    # value's type parameters stand for.
    "what a method of a generic impl gives of the value's type parameter": (
        "struct Kg<T> { v: T }\nimpl<T: Clone> Kg<T> {\n    fn get(&self) -> T { self.v.clone() }\n}\n// main\n"
        "let k = Kg { v: String::from(\"k\") };\nlet a = k.get();\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what a method of a Copy record gives": (
        "#[derive(Clone, Copy)]\nstruct Pt { x: u8 }\nimpl Pt {\n    fn label(&self) -> String { format!(\"{}\", self.x) }\n}\n"
        "// main\nlet p = Pt { x: 1 };\nlet a = p.label();\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    # `take` is also a function of the program's, which a call by `.` never reaches.
    "an item of an adapter named like a function": (
        "let v = vec![String::from(\"a\"), String::from(\"b\")];\nfor s in v.into_iter().take(2) {\n"
        "    let t = s; // moved\n    println!(\"{} {}\", s, t); // here\n}", "s"),
    "an item of such an adapter given to a closure": (
        "let v = vec![String::from(\"a\")];\nlet w: Vec<usize> = v.into_iter().take(1).map(|s| {\n"
        "    let t = s; // moved\n    s.len() + t.len() // here\n}).collect();\nprintln!(\"{:?}\", w);", "s"),
    "a let": ("let a = String::from(\"x\");\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "the list of the measured case": ("let mut a = vec![1, 2];\nlet b = a; // moved\na.push(3); // here\n"
                                      "println!(\"{:?} {:?}\", a, b);", "a"),
    "an assignment": ("let a = vec![1];\nlet mut b = vec![2];\nprintln!(\"{:?}\", b);\nb = a; // moved\n"
                      "println!(\"{:?}\", a); // here", "a"),
    "an assignment to a field": ("let a = String::new();\nlet mut w = W { s: String::new() };\nw.s = a; // moved\n"
                                 "println!(\"{} {}\", a, w.s); // here", "a"),
    "a function's argument": ("let a = String::new();\ntake(a); // moved\nprintln!(\"{}\", a); // here", "a"),
    "a method's argument": ("let a = String::new();\nlet mut v = Vec::new();\nv.push(a); // moved\n"
                            "println!(\"{} {:?}\", a, v); // here", "a"),
    "a map's insert": ("let a = String::new();\nlet mut m = HashMap::new();\nm.insert(1, a); // moved\n"
                       "println!(\"{}\", a.len()); // here\nprintln!(\"{:?}\", m);", "a"),
    "a closure's argument": ("let a = String::new();\nlet f = |s: String| s.len();\nf(a); // moved\n"
                             "println!(\"{}\", a); // here", "a"),
    "into_iter": ("let a = vec![1];\nlet s: i32 = a.into_iter().sum(); // moved\nprintln!(\"{} {:?}\", s, a); // here",
                  "a"),
    "unwrap": ("let a = Some(String::new());\nlet s = a.unwrap(); // moved\nprintln!(\"{} {:?}\", s, a); // here", "a"),
    "into_bytes": ("let a = String::from(\"x\");\nlet b = a.into_bytes(); // moved\nprintln!(\"{:?} {}\", b, a); // here",
                   "a"),
    "into_keys": ("let mut m: HashMap<i32, i32> = HashMap::new();\nm.insert(1, 2);\n"
                  "let k: Vec<i32> = m.into_keys().collect(); // moved\nprintln!(\"{:?} {}\", k, m.len()); // here",
                  "m"),
    "into": ("let a = String::new();\nlet b: Box<str> = a.into(); // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "a method of the program's that takes self": ("let p = P::new(\"x\");\nlet n = p.into_name(); // moved\n"
                                                  "println!(\"{} {}\", n, p.age); // here", "p.age"),
    "a for": ("let a = vec![1];\nfor x in a { // moved\n    println!(\"{}\", x);\n}\nprintln!(\"{:?}\", a); // here",
              "a"),
    "a block's value": ("let a = String::new();\nlet b = { a }; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "an if's value": ("let a = String::new();\nlet b = if n > 0 { a } else { String::new() }; // moved\n"
                      "println!(\"{} {}\", a, b); // here", "a"),
    "a struct literal": ("let a = String::new();\nlet w = W { s: a }; // moved\nprintln!(\"{} {}\", a, w.s); // here",
                         "a"),
    "a field shorthand": ("let s = String::new();\nlet w = W { s }; // moved\nprintln!(\"{} {}\", s, w.s); // here",
                          "s"),
    "a tuple": ("let a = String::new();\nlet t = (a, 1); // moved\nprintln!(\"{} {:?}\", a, t); // here", "a"),
    "an array": ("let a = String::new();\nlet t = [a]; // moved\nprintln!(\"{} {:?}\", a, t); // here", "a"),
    "vec!": ("let a = String::new();\nlet t = vec![a]; // moved\nprintln!(\"{} {:?}\", a, t); // here", "a"),
    "Some": ("let a = String::new();\nlet t = Some(a); // moved\nprintln!(\"{} {:?}\", a, t); // here", "a"),
    "a variant": ("let a = String::new();\nlet e = E::One(a); // moved\nprintln!(\"{} {:?}\", a, e); // here", "a"),
    "a move closure": ("let a = String::new();\nlet f = move || a.len(); // moved\n"
                       "println!(\"{} {}\", a, f()); // here", "a"),
    "a closure whose body moves": ("let a = String::new();\nlet f = || drop(a); // moved\nf();\n"
                                   "println!(\"{}\", a); // here", "a"),
    "a match that binds by value": ("let a = Some(String::new());\nmatch a { // moved\n"
                                    "    Some(s) => println!(\"{}\", s),\n    None => {}\n}\n"
                                    "println!(\"{:?}\", a); // here", "a"),
    "an if let that binds by value": ("let a = Some(String::new());\nif let Some(s) = a { // moved\n"
                                      "    println!(\"{}\", s);\n}\nprintln!(\"{:?}\", a); // here", "a"),
    "a + of a String": ("let a = String::from(\"x\");\nlet b = a + \"y\"; // moved\nprintln!(\"{} {}\", a, b); // here",
                        "a"),
    "a statement": ("let a = String::new();\na; // moved\nprintln!(\"{}\", a); // here", "a"),
    "dbg!": ("let a = String::new();\nlet b = dbg!(a); // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "a name in a format string": ("let a = String::new();\nlet b = a; // moved\nprintln!(\"{a} {b}\"); // here", "a"),
    "a Box": ("let a = Box::new(5);\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "an Rc": ("let a = std::rc::Rc::new(5);\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "a value of the program's enum": ("let a = E::Two;\nlet b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here",
                                      "a"),
    "a function's result": ("let a = make();\nlet b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here", "a"),
    "a name that a tuple pattern binds": ("let (name, age) = (String::from(\"a\"), 3);\nlet m = name; // moved\n"
                                          "println!(\"{} {} {}\", name, age, m); // here", "name"),
    "a variant's payload that a match binds": ("let e = E::One(String::new());\nmatch e { // moved\n"
                                               "    E::One(s) => println!(\"{}\", s),\n    E::Two => {}\n}\n"
                                               "println!(\"{:?}\", e); // here", "e"),
    "an element popped": ("let mut v = vec![String::from(\"a\")];\nlet top = v.pop().unwrap();\n"
                          "let t = top; // moved\nprintln!(\"{} {} {:?}\", t, top, v); // here", "top"),
    "a text made by a method": ("let u = \"abc\".to_uppercase();\nlet w = u; // moved\n"
                                "println!(\"{} {}\", u, w); // here", "u"),
    "an array of Strings": ("let a = [String::new(), String::new()];\nlet b = a; // moved\n"
                            "println!(\"{:?} {:?}\", a, b); // here", "a"),
    "a closure that took a String": ("let s = String::from(\"a\");\nlet f = move || s.len();\nlet g = f; // moved\n"
                                     "println!(\"{} {}\", g(), f()); // here", "f"),
    "a closure that moves out what it took, called twice": ("let s = String::from(\"a\");\nlet f = || drop(s);\n"
                                                            "f(); // moved\nf(); // here", "f"),
    "a declared type": ("let a: Vec<u8> = Vec::new();\nlet b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here",
                        "a"),
    "a parameter": ("fn twice(s: String) -> String {\n    let t = s; // moved\n    s + &t // here\n}\n// main\n"
                    "println!(\"{}\", twice(String::new()));", "s"),
    "self by value": ("impl W {\n    fn both(self) -> (W, W) {\n        let a = self; // moved\n"
                      "        (a, self) // here\n    }\n}\n// main\nlet (x, y) = W { s: String::new() }.both();\n"
                      "println!(\"{} {}\", x.s, y.s);", "self"),
    # Values that only inference types, where their making says they are values of their own.
    "a collected list": ("let v = \"a b\".split(' ').collect();\nlet w: Vec<&str> = v; // moved\n"
                         "println!(\"{:?} {:?}\", v, w); // here", "v"),
    "a collected String": ("let s = \"ab\".chars().rev().collect();\nlet t: String = s; // moved\n"
                           "println!(\"{} {}\", s, t); // here", "s"),
    "a joined text": ("let parts = vec![\"a\", \"b\"];\nlet j = parts.join(\"-\");\nlet k = j; // moved\n"
                      "println!(\"{} {}\", j, k); // here", "j"),
    "a text made by a method of a text that inference found": ("let line = String::from(\" a \");\n"
                                                               "let u = line.trim().to_uppercase();\n"
                                                               "let w = u; // moved\nprintln!(\"{} {}\", u, w); // here",
                                                               "u"),
    "a list copied out of a slice": ("fn both(v: &[String]) -> usize {\n    let c = v.to_vec();\n"
                                     "    let d = c; // moved\n    c.len() + d.len() // here\n}\n// main\n"
                                     "println!(\"{}\", both(&[String::new()]));", "c"),
    "a list split off through a &mut": ("fn halves(v: &mut Vec<String>) -> usize {\n    let tail = v.split_off(1);\n"
                                        "    let t = tail; // moved\n    tail.len() + t.len() // here\n}\n// main\n"
                                        "println!(\"{}\", halves(&mut vec![String::new(), String::new()]));", "tail"),
    "a String cloned through a reference": ("fn twice(a: &String) -> String {\n    let s = a.clone();\n"
                                            "    let t = s; // moved\n    s + &t // here\n}\n// main\n"
                                            "println!(\"{}\", twice(&String::new()));", "s"),
    "a value removed from a map": ("let mut m: HashMap<i32, String> = HashMap::new();\n"
                                   "m.insert(1, String::from(\"a\"));\nlet x = m.remove(&1).unwrap();\n"
                                   "let y = x; // moved\nprintln!(\"{} {}\", x, y); // here", "x"),
    "an element popped through a &mut": ("fn top(v: &mut Vec<String>) -> String {\n    let t = v.pop().unwrap();\n"
                                          "    let u = t; // moved\n    t + &u // here\n}\n// main\n"
                                          "println!(\"{}\", top(&mut vec![String::new()]));", "t"),
    "an element of into_iter": ("let v = vec![String::from(\"a\")];\nfor s in v.into_iter() {\n"
                                "    let t = s; // moved\n    println!(\"{} {}\", s, t); // here\n}", "s"),
    "an element drained": ("let mut v = vec![String::from(\"a\")];\nfor s in v.drain(..) {\n"
                           "    let t = s; // moved\n    println!(\"{} {}\", s, t); // here\n}", "s"),
    # What a Box holds moves out with the box; a trait's method that takes self, however it is called; the fields
    # that `..base` takes.
    "a Box's value moved out of it": ("let b = Box::new(String::from(\"a\"));\nlet s = *b; // moved\n"
                                      "println!(\"{} {}\", b, s); // here", "b"),
    "a Box's value given to a function": ("let b = Box::new(vec![String::new()]);\nlet n = make_all(*b); // moved\n"
                                          "println!(\"{} {:?}\", n, b); // here", "b"),
    "a trait's method that takes self, of a String": (EAT + "impl Eat for String {\n    fn eat(self) -> usize { "
                                                       "self.len() }\n}\n// main\nlet x = String::from(\"a\");\n"
                                                       "x.eat(); // moved\nx.eat(); // here", "x"),
    "a trait's method that takes self, of a Vec": (EAT + "impl Eat for Vec<i32> {\n    fn eat(self) -> usize { "
                                                    "self.len() }\n}\n// main\nlet x = vec![1];\n"
                                                    "let n = x.eat(); // moved\nprintln!(\"{} {:?}\", n, x); // here",
                                                    "x"),
    "a trait's method that takes self, of the program's struct": (EAT + "impl Eat for W {\n    fn eat(self) -> usize "
                                                                   "{ self.s.len() }\n}\n// main\n"
                                                                   "let x = W { s: String::new() };\nx.eat(); // moved\n"
                                                                   "println!(\"{}\", x.s); // here", "x.s"),
    "a trait's method that takes self, by the trait's path": (EAT + "impl Eat for String {\n    fn eat(self) -> usize "
                                                               "{ self.len() }\n}\n// main\n"
                                                               "let x = String::from(\"a\");\nEat::eat(x); // moved\n"
                                                               "println!(\"{}\", x); // here", "x"),
    "a trait's default method that takes self": ("trait Eat {\n    fn eat(self) -> usize where Self: Sized { 1 }\n}\n"
                                                 "impl Eat for String {}\nimpl Eat for W {}\n// main\n"
                                                 "let x = String::from(\"a\");\nlet y = W { s: String::new() };\n"
                                                 "y.eat();\nx.eat(); // moved\nx.eat(); // here", "x"),
    "a struct update, the field taken used": ("let base = P::new(\"b\");\nlet q = P { age: 2, ..base }; // moved\n"
                                              "println!(\"{} {}\", base.name, q.age); // here", "base.name"),
    "a struct update, the whole used": ("let base = P::new(\"b\");\nlet q = P { age: 2, ..base }; // moved\n"
                                        "println!(\"{:?} {}\", base, q.age); // here", "base"),
    # Values that only inference types, where their making says they are values of their own: what a closure or a
    # generic function gives that is known to be one, a method of the program's that declares one, `take` of an
    # Option, a default, and the elements of a list collected from a list's.
    "a closure's result": ("let f = || String::from(\"a\");\nlet s = f();\nlet t = s; // moved\n"
                           "println!(\"{} {}\", s, t); // here", "s"),
    "a closure's result, of a block": ("let f = |n: usize| {\n    let x = \"a\".repeat(n);\n    x\n};\nlet s = f(2);\n"
                                       "let t = s; // moved\nprintln!(\"{} {}\", s, t); // here", "s"),
    "a closure's declared result": ("let f = |n: usize| -> Vec<usize> { vec![n] };\nlet s = f(2);\n"
                                    "let t = s; // moved\nprintln!(\"{:?} {:?}\", s, t); // here", "s"),
    "a generic function's result": ("fn id<T>(x: T) -> T {\n    x\n}\n// main\nlet s = id(String::from(\"a\"));\n"
                                    "let t = s; // moved\nprintln!(\"{} {}\", s, t); // here", "s"),
    "a generic function's result named by a turbofish": ("fn made<T: Default>() -> T {\n    T::default()\n}\n// main\n"
                                                         "let s = made::<Vec<u8>>();\nlet t = s; // moved\n"
                                                         "println!(\"{:?} {:?}\", s, t); // here", "s"),
    "a method of the program's that declares its result": ("let s = P::new(\"a\").show();\nlet t = s; // moved\n"
                                                           "println!(\"{} {}\", s, t); // here", "s"),
    "take of an Option": ("let mut o = Some(String::from(\"a\"));\nlet s = o.take();\nlet t = s; // moved\n"
                          "println!(\"{:?} {:?} {:?}\", s, t, o); // here", "s"),
    "a default taken out of a list": ("let mut v = vec![String::from(\"a\")];\nlet s = std::mem::take(&mut v[0]);\n"
                                      "let t = s; // moved\nprintln!(\"{} {}\", s, t); // here", "s"),
    "unwrap_or_default": ("let v = vec![String::from(\"a\")];\nlet s = v.get(0).cloned().unwrap_or_default();\n"
                          "let t = s; // moved\nprintln!(\"{} {}\", s, t); // here", "s"),
    "a clone of an element, and of a map's value": ("let v = vec![vec![1]];\nlet o = Some(v[0].clone());\n"
                                                    "let mut m: HashMap<i32, String> = HashMap::new();\n"
                                                    "m.insert(1, String::from(\"a\"));\nlet s = m[&1].clone();\n"
                                                    "let t = s;\nlet r = o.map(|x| x.len()); // moved\n"
                                                    "println!(\"{:?} {:?} {}\", r, o, t); // here", "o"),
    "an element of a list collected from clones": ("let v = vec![String::from(\"a\")];\n"
                                                   "let c = v.iter().cloned().collect::<Vec<_>>();\nfor s in c {\n"
                                                   "    let t = s; // moved\n    println!(\"{} {}\", s, t); // here\n}",
                                                   "s"),
    # Paths: a move on one branch or arm reaches the use after it.
    "a move on one branch": ("let a = String::new();\nif n > 0 {\n    take(a); // moved\n}\nprintln!(\"{}\", a); // here",
                             "a"),
    "a move on one arm": ("let a = String::new();\nmatch n {\n    1 => { take(a); } // moved\n    _ => {}\n}\n"
                          "println!(\"{}\", a); // here", "a"),
    "a move after && ": ("let a = String::new();\nif n > 5 && take(a) > 0 { // moved\n    println!(\"x\");\n}\n"
                         "println!(\"{}\", a); // here", "a"),
    "a move in a loop that may end": ("let a = String::new();\nlet mut i = 0;\nwhile i < n {\n"
                                      "    i += 1;\n    if i == 1 { take(a); break; } // moved\n}\n"
                                      "println!(\"{}\", a); // here", "a"),
    "a move before a break": ("let a = String::new();\nloop {\n    take(a); // moved\n    break;\n}\n"
                              "println!(\"{}\", a); // here", "a"),
    # A part moved out of a value: the value whole, or the part, may not be used after.
    "a field moved, the whole used": ("let p = P::new(\"x\");\nlet name = p.name; // moved\n"
                                      "println!(\"{} {:?}\", name, p); // here", "p"),
    "a field moved, the field used": ("let p = P::new(\"x\");\nlet name = p.name; // moved\n"
                                      "println!(\"{} {}\", name, p.name); // here", "p.name"),
    "a tuple's part moved": ("let t = (String::new(), 1);\nlet s = t.0; // moved\nprintln!(\"{} {:?}\", s, t); // here",
                             "t"),
    "the whole moved, a field assigned": ("let mut p = P::new(\"x\");\nlet q = p; // moved\n"
                                          "p.name = String::new(); // here\nprintln!(\"{:?}\", q);", "p"),
    # What a trait's impl gives, in the associated types that it declares; an operator's `Output`; a unit struct; a
    # default of a known type, and one of a type parameter bounded by `Default` that inference finds a text.
    "an item of the program's iterator": (COUNTER + "// main\nlet mut c = Counter { n: 0 };\n"
                                          "let s = c.next().unwrap();\nlet t = s; // moved\n"
                                          "println!(\"{} {}\", s, t); // here", "s"),
    "an item of the program's iterator, by while let": (COUNTER + "// main\nlet mut c = Counter { n: 0 };\n"
                                                        "while let Some(s) = c.next() {\n    let t = s; // moved\n"
                                                        "    println!(\"{} {}\", s, t); // here\n}", "s"),
    "an associated type named through its trait": (MAKE + "impl Make for U {\n    type Out = String;\n"
                                                   "    fn make(&self) -> <U as Make>::Out { String::from(\"m\") }\n}\n"
                                                   "// main\nlet a = U.make();\nlet b = a; // moved\n"
                                                   "println!(\"{} {}\", a, b); // here", "a"),
    "a trait's method by the trait's path": (MAKE + "impl Make for U {\n    type Out = Vec<u8>;\n"
                                             "    fn make(&self) -> Self::Out { vec![1] }\n}\n// main\n"
                                             "let a = Make::make(&U);\nlet b = a; // moved\n"
                                             "println!(\"{:?} {:?}\", a, b); // here", "a"),
    "an operator's Output": ("impl std::ops::Add for W {\n    type Output = W;\n"
                             "    fn add(self, o: W) -> Self::Output { W { s: self.s + &o.s } }\n}\n// main\n"
                             "let c = W { s: String::new() } + W { s: String::new() };\nlet d = c; // moved\n"
                             "println!(\"{} {}\", c.s, d.s); // here", "c.s"),
    "a unit struct": ("let u = U;\nlet v = u; // moved\nlet w = u; // here", "u"),
    "a default of a library type": ("let v = Vec::<String>::default();\nlet w = v; // moved\n"
                                    "println!(\"{:?} {:?}\", v, w); // here", "v"),
    "a default that a struct derives": ("let d = D::default();\nlet e = d; // moved\n"
                                        "println!(\"{:?} {:?}\", d, e); // here", "d"),
    "a type parameter's default that inference finds a text": ("fn fresh<T: Default>() -> T {\n    T::default()\n}\n"
                                                               "// main\nlet s = fresh();\nlet t = s; // moved\n"
                                                               "let u: String = t;\nprintln!(\"{} {}\", s, u); // here",
                                                               "s"),
    "an if's value, a value of its own in each branch": ("let b = if n > 3 { vec![1] } else if n > 2 { Vec::new() } "
                                                        "else { vec![2] };\nlet c = b; // moved\n"
                                                        "println!(\"{:?} {:?}\", b, c); // here", "b"),
    # Patterns by every door: a function's and a closure's parameter, and what a Box holds, taken apart.
    "a function's parameter pattern": ("fn both((a, b): (String, i32)) -> String {\n    let c = a; // moved\n"
                                       "    format!(\"{} {} {}\", a, b, c) // here\n}\n// main\n"
                                       "println!(\"{}\", both((String::new(), 1)));", "a"),
    "a closure's parameter pattern": ("let f = |P { name, age }: P| {\n    let c = name; // moved\n"
                                      "    format!(\"{} {} {}\", name, age, c) // here\n};\n"
                                      "println!(\"{}\", f(P::new(\"p\")));", "name"),
    "a Box taken apart by a let": ("let pair = Box::new((String::from(\"a\"), String::from(\"b\")));\n"
                                   "let (a, _) = *pair; // moved\nprintln!(\"{} {:?}\", a, pair); // here", "pair"),
    "a Box taken apart, the part used": ("let pair = Box::new((String::from(\"a\"), 1));\n"
                                         "let (a, _) = *pair; // moved\nprintln!(\"{} {}\", a, pair.0); // here",
                                         "pair.0"),
    "a match on a Box": ("let b = Box::new(Some(String::from(\"a\")));\nmatch *b { // moved\n"
                         "    Some(s) => println!(\"{}\", s),\n    None => {}\n}\nprintln!(\"{:?}\", b); // here", "b"),
    "an if let on a Box": ("let b = Box::new(E::One(String::from(\"a\")));\n"
                           "if let E::One(s) = *b { // moved\n    println!(\"{}\", s);\n}\n"
                           "println!(\"{:?}\", b); // here", "b"),
    # A closure that changes what it took holds a `&mut` of it, and is not `Copy`.
    "a closure that changes what it took": ("let mut x = 0;\nlet mut c = || x += 1;\nlet mut d = c; // moved\n"
                                            "c(); // here\nd();", "c"),
    "a closure that changes what it took by a method": ("let mut v = vec![1];\nlet mut c = || v.push(2);\n"
                                                        "let mut d = c; // moved\nc(); // here\nd();", "c"),
    "a closure that changes a field, given to a function": ("fn run<F: FnMut()>(mut f: F) {\n    f();\n}\n// main\n"
                                                            "let mut p = P::new(\"p\");\nlet mut c = || p.age += 1;\n"
                                                            "run(c); // moved\nc(); // here", "c"),
    # A collection that its making leaves open (`Vec::new()`, `HashMap::new()`) holds what a value of its own put
    # into it is, by every door that puts one in, and through a `&mut` of it too.
    "a list that push shows": ("let mut v = Vec::new();\nv.push(String::from(\"a\"));\nfor s in v {\n"
                               "    let t = s; // moved\n    println!(\"{} {}\", s, t); // here\n}", "s"),
    "a deque that push_front shows": ("let mut q = std::collections::VecDeque::new();\nq.push_front(vec![1]);\n"
                                      "let a = q.pop_back().unwrap();\nlet b = a; // moved\n"
                                      "println!(\"{:?} {:?}\", a, b); // here", "a"),
    "a list that insert shows": ("let mut v = vec![];\nv.insert(0, P::new(\"a\"));\nlet p = v.swap_remove(0);\n"
                                 "let q = p; // moved\nprintln!(\"{:?} {:?}\", p, q); // here", "p"),
    "a map that insert shows": ("let mut m = HashMap::new();\nm.insert(1, String::from(\"a\"));\n"
                                "let s = m.remove(&1).unwrap();\ntake(s); // moved\nprintln!(\"{}\", s); // here", "s"),
    "a map that or_insert shows": ("let mut m = HashMap::new();\nm.entry(\"k\").or_insert(vec![String::new()]);\n"
                                   "for (_, v) in m {\n    make_all(v); // moved\n    println!(\"{:?}\", v); // here\n}",
                                   "v"),
    "a list shown through a &mut of it": ("let mut v = Vec::with_capacity(2);\nlet r = &mut v;\n"
                                          "r.push(String::from(\"a\"));\nlet s = r.pop().unwrap();\n"
                                          "take(s); // moved\nprintln!(\"{}\", s); // here", "s"),
    "a list that a closure's push shows": ("let mut v = Vec::new();\nlet mut add = |s: String| v.push(s);\n"
                                           "add(String::new());\nwhile let Some(s) = v.pop() {\n"
                                           "    take(s); // moved\n    println!(\"{}\", s); // here\n}", "s"),
    # A map's values, by a `for` over it, its `into_iter`, `into_values` or `drain`.
    "a value that a for over a map binds": ("let m: HashMap<i32, String> = HashMap::new();\nfor (_, s) in m {\n"
                                           "    take(s); // moved\n    println!(\"{}\", s); // here\n}", "s"),
    "a pair that into_iter of a map gives": ("let mut m = HashMap::new();\nm.insert(1, vec![1]);\n"
                                             "for pair in m.into_iter() {\n    let p = pair; // moved\n"
                                             "    println!(\"{:?} {:?}\", pair, p); // here\n}", "pair"),
    "a value that into_values gives": ("let mut m = HashMap::new();\nm.insert(1, P::new(\"a\"));\n"
                                       "for p in m.into_values() {\n    let q = p; // moved\n"
                                       "    println!(\"{:?} {:?}\", p, q); // here\n}", "p"),
    "a value that drain of a map gives": ("let mut m: HashMap<u8, Vec<String>> = HashMap::new();\n"
                                          "for (_, v) in m.drain() {\n    make_all(v); // moved\n"
                                          "    println!(\"{:?}\", v); // here\n}", "v"),
    # What a walk's `map` gives, where its closure makes a value of its own: walked by a `for`, or collected.
    "a for over a map of texts": ("for w in \"a b\".split(' ').map(|w| w.to_uppercase()) {\n    let x = w; // moved\n"
                                  "    println!(\"{} {}\", w, x); // here\n}", "w"),
    "a list collected from a map of texts": ("let words: Vec<_> = \"a b\".split(' ').map(|w| w.to_string()).collect();\n"
                                             "for w in words {\n    take(w); // moved\n    println!(\"{}\", w); // here\n}",
                                             "w"),
    "a list collected by turbofish from a map of lists": ("let v = vec![1u8, 2];\n"
                                                          "let w = v.iter().map(|n| -> Vec<u8> { vec![*n] }).collect::<Vec<_>>();\n"
                                                          "for l in w {\n    let k = l; // moved\n"
                                                          "    println!(\"{:?} {:?}\", l, k); // here\n}", "l"),
    # A generic function's result, as its arguments show its type parameter, through what holds it.
    "a generic result that a slice argument shows": (GENERIC + "// main\nlet names = vec![String::from(\"ab\")];\n"
                                                    "let l = largest(&names);\nlet m = l; // moved\n"
                                                    "println!(\"{} {}\", l, m); // here", "l"),
    "a generic Option that a &Vec argument shows": (GENERIC + "// main\nlet names = vec![vec![1]];\n"
                                                   "let f = first(&names).unwrap();\nlet g = f; // moved\n"
                                                   "println!(\"{:?} {:?}\", f, g); // here", "f"),
    "a generic result that a Vec shows": (GENERIC + "// main\nlet a = last(vec![P::new(\"a\")]);\n"
                                         "let d = a; // moved\nprintln!(\"{:?} {:?}\", d, a); // here", "a"),
    "a generic result that a tuple shows": (GENERIC + "// main\nlet b = left((String::new(), 1));\n"
                                           "let d = b; // moved\nprintln!(\"{:?} {:?}\", d, b); // here", "b"),
    "a generic result that a Box shows": (GENERIC + "// main\nlet c = unbox(Box::new(vec![1]));\n"
                                         "let d = c; // moved\nprintln!(\"{:?} {:?}\", d, c); // here", "c"),
    "a generic Vec that a reference shows": (GENERIC + "// main\nlet t = twice(&String::new());\n"
                                            "for s in t {\n    take(s); // moved\n    println!(\"{}\", s); // here\n}",
                                            "s"),
    # What a walk whose items are values of their own gives: the program's arguments, adapters that hand them on,
    # `cloned` of references, `map(String::from)`, and the consumers that give one of them.
    "an argument that nth gives": ("let first = std::env::args().nth(0).unwrap();\nlet f = first; // moved\n"
                                   "println!(\"{} {}\", first, f); // here", "first"),
    "the arguments that a for over skip takes": ("for a in std::env::args().skip(1) {\n    take(a); // moved\n"
                                                 "    println!(\"{}\", a); // here\n}", "a"),
    "what max_by_key of cloned gives": ("let v = vec![String::from(\"a\"), String::from(\"bb\")];\n"
                                        "let longest = v.iter().cloned().max_by_key(|s| s.len()).unwrap();\n"
                                        "let l = longest; // moved\nprintln!(\"{} {}\", longest, l); // here",
                                        "longest"),
    "what next of into_iter gives": ("let v = vec![vec![1]];\nlet a = v.into_iter().next().unwrap();\n"
                                     "let b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here", "a"),
    "texts of map(String::from), handed on by rev and filter": ("let words: Vec<_> = \"a b\".split(' ').map(String::from).collect();\n"
                                                                 "for w in words.into_iter().rev().filter(|w| !w.is_empty()) {\n"
                                                                 "    let x = w; // moved\n    println!(\"{} {}\", w, x); // here\n}",
                                                                 "w"),
    # An `Option` first given a bare `None`, shown by what is put into it.
    "an Option that an assignment in a loop shows": ("let v = vec![String::from(\"a\"), String::from(\"bb\")];\n"
                                                     "let mut best = None;\nfor s in v {\n    if s.len() > 1 {\n"
                                                     "        best = Some(s);\n    }\n}\nlet b = best.unwrap();\n"
                                                     "let c = b; // moved\nprintln!(\"{} {}\", b, c); // here", "b"),
    "an Option that replace shows": ("let mut slot = None;\nslot.replace(vec![1]);\nlet a = slot; // moved\n"
                                     "println!(\"{:?} {:?}\", a, slot); // here", "slot"),
    "an Option that get_or_insert shows": ("let mut slot = None;\nslot.get_or_insert(P::new(\"p\"));\n"
                                           "take_p(slot); // moved\nprintln!(\"{:?}\", slot); // here", "slot"),
    "an Option that another one shows": ("fn fresh() -> Option<String> {\n    Some(String::new())\n}\n// main\n"
                                         "let mut o = None;\nlet mut i = 0;\nwhile i < 2 {\n    i += 1;\n"
                                         "    if let Some(t) = o {\n        take(t); // moved\n"
                                         "        println!(\"{}\", t); // here\n    }\n    o = fresh();\n}", "t"),
    "a pop at the top of a loop whose end pushes": ("let mut stack = Vec::new();\nfor i in 0..3 {\n"
                                                    "    if let Some(top) = stack.pop() {\n        let t = top; // moved\n"
                                                    "        println!(\"{} {}\", top, t); // here\n    }\n"
                                                    "    stack.push(format!(\"{}\", i));\n}", "top"),
} | {
    # A field of a generic record whose declared type names a type parameter that nothing writes: the value that
    # made it shows that parameter, by a struct literal, a tuple record, a variant, through a binding and nested.
    f"a field of a generic record {how}": (GENERIC_RECORDS + body, binding) for how, body, binding in (
        ("that a literal makes", "let s = String::from(\"x\");\nlet w = G { v: s };\nlet a = w.v; // moved\n"
                                 "println!(\"{} {}\", a, w.v); // here", "w.v"),
        ("that a literal of a shorthand field makes", "let v = vec![1];\nlet w = G { v };\ntake_all(w.v); // moved\n"
                                                      "println!(\"{:?}\", w.v); // here", "w.v"),
        ("that a tuple record makes", "let t = G2(vec![1]);\nlet a = t.0; // moved\n"
                                      "println!(\"{:?} {:?}\", a, t.0); // here", "t.0"),
        ("that a variant makes, bound by a match", "let e = Ge::One(String::new());\nmatch e {\n"
                                                   "    Ge::One(x) => {\n        let y = x; // moved\n"
                                                   "        println!(\"{} {}\", x, y); // here\n    }\n"
                                                   "    _ => {}\n}", "x"),
        ("that a variant with named fields makes", "let e = Ge::Named { v: vec![1] };\nif let Ge::Named { v } = e {\n"
                                                   "    let y = v; // moved\n    println!(\"{:?} {:?}\", v, y); // here\n}",
         "v"),
        ("of a list of the parameter", "let b = Gl { items: vec![String::new()] };\nlet mut it = b.items;\n"
                                       "let x = it.pop().unwrap();\nlet y = x; // moved\n"
                                       "println!(\"{} {}\", x, y); // here", "x"),
        ("of an Option of the parameter", "let w = Go { o: Some(vec![1]) };\nlet a = w.o; // moved\n"
                                          "println!(\"{:?} {:?}\", a, w.o); // here", "w.o"),
        ("moved to another binding", "let w = G { v: String::new() };\nlet w2 = w;\nlet a = w2.v; // moved\n"
                                     "println!(\"{} {}\", a, w2.v); // here", "w2.v"),
        ("of the second of two parameters", "let w = Gp { a: 1, b: String::new() };\nlet a = w.b; // moved\n"
                                            "println!(\"{} {}\", a, w.b); // here", "w.b"),
        ("nested in another", "let w = G { v: G { v: String::new() } };\nlet a = w.v.v; // moved\n"
                              "println!(\"{} {}\", a, w.v.v); // here", "w.v.v"),
        ("of a tuple", "let w = G { v: (String::new(), 1) };\nlet a = w.v; // moved\n"
                       "println!(\"{:?} {:?}\", a, w.v); // here", "w.v"),
        ("that derives Copy, of a parameter that is not", "let w = K { v: String::new() };\nlet a = w; // moved\n"
                                                          "println!(\"{:?} {:?}\", a, w); // here", "w"),
        ("that derives Copy, of a declared type", "let w: K<String> = K { v: String::new() };\n"
                                                  "let k = take_k(w); // moved\nprintln!(\"{:?} {}\", w, k); // here",
         "w"),
        ("that derives Copy, a variant", "let e = Ke::One(vec![1]);\nlet f = e; // moved\n"
                                         "println!(\"{:?} {:?}\", e, f); // here", "e"),
    )
} | {
    # What a walk that a binding holds gives, by each way of taking it out, and the walk itself, which is not `Copy`.
    f"{how} of a walk that a binding holds": (WORDS + body, binding) for how, body, binding in (
        ("next", "let mut it = v.into_iter();\nlet a = it.next().unwrap();\nlet b = a; // moved\n"
                 "println!(\"{a} {b}\"); // here", "a"),
        ("next_back", "let mut it = v.into_iter().rev();\nlet a = it.next_back().expect(\"a\");\ntake(a); // moved\n"
                      "println!(\"{a}\"); // here", "a"),
        ("nth", "let mut it = v.into_iter().skip(1);\nif let Some(a) = it.nth(0) {\n    let b = a; // moved\n"
                "    println!(\"{a} {b}\"); // here\n}", "a"),
        ("last", "let it = v.into_iter().peekable();\nlet a = it.last();\nlet b = a; // moved\n"
                 "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("a for", "let it = v.into_iter();\nfor a in it {\n    take(a); // moved\n    println!(\"{a}\"); // here\n}",
         "a"),
        ("a for over &mut", "let mut it = v.into_iter();\nfor a in &mut it {\n    let b = a; // moved\n"
                            "    println!(\"{a} {b}\"); // here\n}", "a"),
        ("by_ref", "let mut it = v.into_iter();\nfor a in it.by_ref().skip(0) {\n    let b = a; // moved\n"
                   "    println!(\"{a} {b}\"); // here\n}", "a"),
        ("while let", "let mut it = v.into_iter();\nwhile let Some(a) = it.next() {\n    let b = a; // moved\n"
                      "    println!(\"{a} {b}\"); // here\n}", "a"),
        ("a match", "let mut it = v.iter().map(|w| w.to_string());\nmatch it.next() {\n"
                    "    Some(a) => {\n        take(a); // moved\n        println!(\"{a}\"); // here\n    }\n"
                    "    None => {}\n}", "a"),
        ("drain", "let mut w = v;\nlet mut it = w.drain(..);\nlet a = it.next().unwrap();\nlet b = a; // moved\n"
                  "println!(\"{a} {b}\"); // here", "a"),
        ("into_values", "let mut m = HashMap::new();\nm.insert(1, v);\nlet mut it = m.into_values();\n"
                        "let a = it.next().unwrap();\nmake_all(a); // moved\nprintln!(\"{:?}\", a); // here", "a"),
        ("env::args", "let mut it = std::env::args();\nlet a = it.next().unwrap();\ntake(a); // moved\n"
                      "println!(\"{a}\"); // here", "a"),
        ("a let", "let mut it = v.iter();\nlet other = it; // moved\nprintln!(\"{:?}\", it.next()); // here", "it"),
        ("count", "let it = v.iter();\nlet k = it.count(); // moved\nfor s in it { // here\n    println!(\"{s} {k}\");\n}",
         "it"),
    )
} | {
    # What a collection, or an `Option` first given `None`, is shown to hold by a put that comes after the use.
    f"what {how} takes out before the first put": (body, binding) for how, body, binding in (
        ("pop", "let mut v = Vec::new();\nif let Some(s) = v.pop() {\n    let t = s; // moved\n"
                "    println!(\"{s} {t}\"); // here\n}\nv.push(String::from(\"y\"));", "s"),
        ("a for over a clone", "let mut v = Vec::new();\nfor s in v.clone() {\n    take(s); // moved\n"
                               "    println!(\"{s}\"); // here\n}\nif n > 5 {\n    v.push(String::new());\n}", "s"),
        ("a map's remove", "let mut m = HashMap::new();\nif let Some(s) = m.remove(&1) {\n    take(s); // moved\n"
                           "    println!(\"{s}\"); // here\n}\nm.insert(1, String::from(\"y\"));", "s"),
        ("an Option's take", "let mut slot = None;\nif let Some(s) = slot.take() {\n    take(s); // moved\n"
                             "    println!(\"{s}\"); // here\n}\nslot = Some(String::from(\"x\"));\n"
                             "println!(\"{:?}\", slot);", "s"),
    )
} | {
    # A walk or an associated type that a type parameter's bound or an `impl Iterator` shows.
    f"{how}": (body + "// main\nlet v = vec![String::from(\"a\")];\nprintln!(\"{}\", f(v.into_iter()));", binding)
    for how, body, binding in (
        ("a parameter bounded by Iterator<Item = String>",
         "fn f<I: Iterator<Item = String>>(mut it: I) -> usize {\n    let a = it.next().unwrap();\n"
         "    let b = a; // moved\n    a.len() + b.len() // here\n}\n", "a"),
        ("a parameter bounded so by where, taken by a for",
         "fn f<I>(it: I) -> usize\nwhere\n    I: Iterator<Item = String>,\n{\n    let mut k = 0;\n"
         "    for a in it {\n        take(a); // moved\n        k += a.len(); // here\n    }\n    k\n}\n", "a"),
        ("such a parameter itself", "fn f<I: DoubleEndedIterator<Item = String>>(it: I) -> usize {\n"
                                    "    let k = it.count(); // moved\n    for _ in it {} // here\n    k\n}\n", "it"),
        ("impl Iterator<Item = String>", "fn f(mut it: impl Iterator<Item = String>) -> usize {\n"
                                         "    let a = it.next().unwrap();\n    take(a); // moved\n"
                                         "    a.len() // here\n}\n", "a"),
        ("I::Item", "fn f<I: Iterator<Item = String>>(mut it: I) -> usize {\n    let a: I::Item = it.next().unwrap();\n"
                    "    let b = a; // moved\n    a.len() + b.len() // here\n}\n", "a"),
        ("another trait's associated type", MAKE + "fn g<T: Make<Out = String>>(t: T) -> usize {\n"
                                                   "    let a: T::Out = t.make();\n    let b = a; // moved\n"
                                                   "    a.len() + b.len() // here\n}\n"
                                                   "fn f(it: std::vec::IntoIter<String>) -> usize {\n    it.count()\n}\n",
         "a"),
    )
} | {
    # A value that inference types and a door of the library shows to be one of its own: taken out of a collection,
    # cloned through a reference that the library lends, or given to the closure of a walk's method.
    f"a value {how}": (body, binding) for how, body, binding in (
        ("that a list's remove gives", "let mut v = Vec::new();\nv.push(String::from(\"a\"));\nlet x = v.remove(0);\n"
                                       "let y = x; // moved\nprintln!(\"{x} {y}\"); // here", "x"),
        ("that a VecDeque's remove gives", "let mut q = std::collections::VecDeque::new();\nq.push_back(vec![1]);\n"
                                           "let x = q.remove(0);\nlet y = x; // moved\nprintln!(\"{:?}\", x); // here",
         "x"),
        ("cloned out of first", "let v = vec![P::new(\"a\")];\nlet x = v.first().unwrap().clone();\n"
                                "let y = x; // moved\nprintln!(\"{:?} {:?}\", x, y); // here", "x"),
        ("cloned out of last, a list", "let v = vec![vec![1]];\nlet x = v.last().unwrap().clone();\n"
                                       "let y = x; // moved\nprintln!(\"{:?} {:?}\", x, y); // here", "x"),
        ("cloned out of a map's get", "let mut m = HashMap::new();\nm.insert(1, vec![String::new()]);\n"
                                      "let x = m.get(&1).unwrap().clone();\nlet y = x; // moved\n"
                                      "println!(\"{:?}\", x); // here", "x"),
        ("that get and cloned give", "let v = vec![String::from(\"a\")];\nlet x = v.get(0).cloned();\n"
                                     "let y = x; // moved\nprintln!(\"{:?}\", x); // here", "x"),
        ("cloned through a for's reference", "let v = vec![String::from(\"a\")];\nfor s in &v {\n"
                                             "    let c = s.clone();\n    take(c); // moved\n"
                                             "    println!(\"{c}\"); // here\n}", "c"),
        ("that a walk's closure takes", "let v = vec![String::from(\"a\")];\nv.into_iter().for_each(|s| {\n"
                                        "    let t = s; // moved\n    println!(\"{s} {t}\"); // here\n});", "s"),
        ("that a walk's closure clones", "let v = vec![vec![1], vec![2]];\n"
                                         "let w = v.iter().map(|x| x.clone()).collect::<Vec<_>>();\n"
                                         "let mut it = w.into_iter();\nlet a = it.next().unwrap();\n"
                                         "let b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here", "a"),
    )
} | {
    # A `Result` that holds a value that is not `Copy`, on either side, by each door that makes or takes one.
    f"a Result {how}": (RESULTS + body, binding) for how, body, binding in (
        ("made by Ok", "let r: Result<String, u8> = Ok(String::from(\"x\"));\nlet q = r; // moved\n"
                       "println!(\"{:?} {:?}\", r, q); // here", "r"),
        ("made by Err", "let r = Err::<u8, String>(String::new());\ntake_r(r); // moved\nprintln!(\"{:?}\", r); // here",
         "r"),
        ("that a function declares", "let r = read(n);\nlet f = move || r.is_ok(); // moved\n"
                                     "println!(\"{} {:?}\", f(), r); // here", "r"),
        ("whose Err alone is not Copy", "let r = code(n);\nlet q = r; // moved\nprintln!(\"{:?} {:?}\", r, q); // here",
         "r"),
        ("taken by unwrap", "let r = read(n);\nlet s = r.unwrap(); // moved\nprintln!(\"{:?} {}\", r, s); // here", "r"),
        ("whose unwrap gives its value", "let s = read(n).unwrap();\nlet t = s; // moved\nprintln!(\"{s} {t}\"); // here",
         "s"),
        ("whose unwrap_err gives its value", "let s = read(0).unwrap_err();\ntake(s); // moved\n"
                                             "println!(\"{s}\"); // here", "s"),
        ("whose ok gives its value", "let s = read(n).ok();\nlet t = s; // moved\nprintln!(\"{:?} {:?}\", s, t); // here",
         "s"),
        ("taken by map", "let r = read(n);\nlet l = r.map(|s| s.len()); // moved\n"
                         "println!(\"{:?} {:?}\", r, l); // here", "r"),
        ("that map_err makes", "let r = pair(n).map_err(|e| format!(\"{e}\"));\nlet q = r; // moved\n"
                               "println!(\"{:?} {:?}\", r, q); // here", "r"),
        ("that ok_or makes", "let r = Some(1).ok_or(String::new());\nlet q = r; // moved\n"
                             "println!(\"{:?} {:?}\", r, q); // here", "r"),
        ("taken by ?", "fn go(n: usize) -> Result<usize, String> {\n    let r = read(n);\n    let s = r?; // moved\n"
                       "    println!(\"{:?}\", r); // here\n    Ok(s.len())\n}\n// main\nprintln!(\"{:?}\", go(n));", "r"),
        ("whose ? gives its value", "fn go(n: usize) -> Result<usize, String> {\n    let s = read(n)?;\n"
                                    "    let t = s; // moved\n    Ok(s.len() + t.len()) // here\n}\n// main\n"
                                    "println!(\"{:?}\", go(n));", "s"),
        ("taken by a match", "let r = read(n);\nmatch r { // moved\n    Ok(s) => println!(\"{s}\"),\n"
                             "    Err(e) => println!(\"{e}\"),\n}\nprintln!(\"{:?}\", r); // here", "r"),
        ("whose Err a match binds", "match read(0) {\n    Ok(_) => {}\n    Err(e) => {\n        take(e); // moved\n"
                                    "        println!(\"{e}\"); // here\n    }\n}", "e"),
        ("returned", "fn give(r: Result<String, String>) -> Result<String, String> {\n    let q = r; // moved\n"
                     "    r // here\n}\n// main\nprintln!(\"{:?}\", give(read(n)));", "r"),
    )
} | {
    # A value of its own whose type only inference tells: what a closure gives back of what it is handed, a
    # default that a later value or a parameter types, what a generic function gives of either, and a clone through
    # a reference to a list whose elements inference finds `Clone`.
    f"a value {how}": (INFERRED + body, binding) for how, body, binding in (
        ("that a closure hands back", "let v = vec![1];\nlet f = |s| s;\nlet a = f(v);\nlet b = a; // moved\n"
                                      "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("that a closure hands back in a tuple", "let f = |s, t| (t, s);\nlet a = f(1, String::new());\n"
                                                 "let b = a; // moved\nprintln!(\"{:?}\", a); // here", "a"),
        ("that a closure hands back after statements", "let f = |s| {\n    println!(\"in\");\n    s\n};\n"
                                                       "let a = f(vec![1]);\nlet b = a; // moved\n"
                                                       "println!(\"{:?}\", a); // here", "a"),
        ("that a closure hands back through a let", "let f = |s| {\n    let t = s;\n    t\n};\n"
                                                    "let a = f(String::new());\nlet b = a; // moved\n"
                                                    "println!(\"{} {}\", a, b); // here", "a"),
        ("that a closure hands back through lets that take a tuple apart", "let f = |s, k: usize| {\n"
                                                                            "    let (t, u) = (s, k);\n"
                                                                            "    let w = t;\n    println!(\"{u}\");\n"
                                                                            "    w\n};\nlet a = f(vec![String::new()], 2);\n"
                                                                            "make_all(a); // moved\n"
                                                                            "println!(\"{:?}\", a); // here", "a"),
        ("that a closure hands back from an if", "let f = |s, c: bool| if c { s } else { { s } };\n"
                                                 "let a = f(vec![1], n > 5);\nlet b = a; // moved\n"
                                                 "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("that a closure hands back from a match", "let f = |s, c: bool| match c {\n    true => s,\n"
                                                   "    false => s,\n};\nlet a = f(String::new(), n > 5);\n"
                                                   "take(a); // moved\nprintln!(\"{}\", a); // here", "a"),
        ("that a closure gives back only by a return", "let f = |s| {\n    return s;\n};\n"
                                                        "let a = f(String::new());\nlet b = a; // moved\n"
                                                        "println!(\"{} {}\", a, b); // here", "a"),
        ("that a closure gives back by a return in an if, or its value", "let f = |s, c: bool| {\n"
                                                                        "    if c {\n        return s;\n    }\n    s\n};\n"
                                                                        "let a = f(vec![1], n > 5);\nlet b = a; // moved\n"
                                                                        "println!(\"{:?}\", a); // here", "a"),
        ("that a closure gives back by a return in a match's arm", "let f = |s, k: usize| {\n    match k {\n"
                                                                  "        0 => return s,\n        _ => {}\n    }\n"
                                                                  "    s\n};\nlet a = f(String::new(), n);\n"
                                                                  "take(a); // moved\nprintln!(\"{}\", a); // here", "a"),
        ("that a closure of a typed parameter returns through a let", "let g = |s: String| {\n    let t = s;\n"
                                                                     "    return t;\n};\nlet a = g(String::new());\n"
                                                                     "let b = a; // moved\nprintln!(\"{}\", a); // here",
         "a"),
        ("that a closure returns from a for", "let f = |v: Vec<String>| {\n    for s in v {\n        return s;\n"
                                              "    }\n    String::new()\n};\nlet a = f(vec![String::new()]);\n"
                                              "let b = a; // moved\nprintln!(\"{}\", a); // here", "a"),
        ("that a closure's match gives by an arm that binds the whole", "let f = |o| match o {\n    t => t,\n};\n"
                                                                       "let a = f(String::new());\nlet b = a; // moved\n"
                                                                       "println!(\"{}\", a); // here", "a"),
        ("that a closure's match gives by arms that bind names", "let f = |o: Option<String>| match o {\n"
                                                                "    Some(s) => s,\n    None => String::new(),\n};\n"
                                                                "let a = f(None);\nlet b = a; // moved\n"
                                                                "println!(\"{}\", a); // here", "a"),
        ("that a closure's match gives by an arm that binds a number", "let f = |k: usize| match k {\n"
                                                                      "    0 => String::new(),\n    m => m.to_string(),\n};\n"
                                                                      "let a = f(n);\nlet b = a; // moved\n"
                                                                      "println!(\"{}\", a); // here", "a"),
        ("that a closure's match gives by an arm of a tuple, through a let", "let f = |p| match p {\n"
                                                                            "    (a, b) => {\n        let _ = b;\n        a\n    }\n};\n"
                                                                            "let a = f((String::new(), 2));\n"
                                                                            "let b = a; // moved\n"
                                                                            "println!(\"{}\", a); // here", "a"),
        ("that a closure's if let gives", "let f = |o: Option<String>| {\n    if let Some(s) = o { s } else { String::new() }\n};\n"
                                          "let a = f(None);\nlet b = a; // moved\nprintln!(\"{}\", a); // here", "a"),
        ("that a loop's break gives", "let s = String::from(\"x\");\nlet a = loop {\n    break s;\n};\n"
                                     "let b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
        ("that a labelled break gives to the outer loop", "let s = String::from(\"x\");\nlet a = 'outer: loop {\n"
                                                         "    loop {\n        break 'outer s;\n    }\n};\n"
                                                         "let b = a; // moved\nprintln!(\"{} {}\", a, b); // here",
         "a"),
        ("that a loop's break gives after a test", "let v = vec![String::new()];\nlet mut i = 0;\nlet a = loop {\n"
                                                  "    i += 1;\n    if i > n {\n        break v.clone();\n    }\n};\n"
                                                  "let b = a; // moved\nprintln!(\"{:?}\", a); // here", "a"),
        ("that a closure gives by a loop's break", "let f = |s: String| loop {\n    break s;\n};\n"
                                                  "let a = f(String::new());\nlet b = a; // moved\n"
                                                  "println!(\"{} {}\", a, b); // here", "a"),
        ("that an Option's map makes by a closure", "let o = Some(n).map(|k| vec![k]);\nlet a = o; // moved\n"
                                                    "println!(\"{:?} {:?}\", a, o); // here", "o"),
        ("that an Option's map makes by a closure of a text", "let x: Option<usize> = Some(n);\n"
                                                              "let o = x.map(|k| k.to_string());\n"
                                                              "let a = o; // moved\n"
                                                              "println!(\"{:?} {:?}\", a, o); // here", "o"),
        ("that an Option's and_then makes by a closure", "let x: Option<usize> = Some(n);\n"
                                                         "let o = x.and_then(|k| Some(vec![k]));\nlet a = o; // moved\n"
                                                         "println!(\"{:?} {:?}\", a, o); // here", "o"),
        ("that a closure hands back through a let, of the parameter before it is declared again",
         "let v = vec![1];\nlet f = |a, b| {\n    let t = a;\n    let a = b;\n    (t, a)\n};\n"
         "let x = f(&v, String::new());\nlet y = x; // moved\nprintln!(\"{:?} {:?}\", x, y); // here", "x"),
        ("that a closure hands back in Some", "let f = |s| Some(s);\nlet a = f(vec![1]);\nlet b = a; // moved\n"
                                              "println!(\"{:?}\", a); // here", "a"),
        ("that a closure hands back, of a walk's item", "let w = vec![vec![String::new()]];\nlet f = |s| { s };\n"
                                                        "for x in w {\n    let a = f(x);\n    make_all(a); // moved\n"
                                                        "    println!(\"{:?}\", a); // here\n}", "a"),
        ("that a closure hands back, through a generic function", "let f = |s| s;\nlet a = id(f(String::new()));\n"
                                                                  "let g = move || a.len(); // moved\n"
                                                                  "println!(\"{} {}\", g(), a); // here", "a"),
        ("that a default makes and a later list types", "let mut a = Default::default();\nif n > 5 {\n"
                                                        "    a = vec![1];\n}\nlet b = a; // moved\n"
                                                        "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("that a default makes and a declared binding types", "let a = Default::default();\n"
                                                              "let b: [Vec<i32>; 1] = a; // moved\n"
                                                              "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("that a default makes and a parameter types", "let a = Default::default();\nmake_all(a); // moved\n"
                                                       "println!(\"{:?}\", a); // here", "a"),
        ("that a generic function gives of a default, an array", "let mut a = id(Default::default());\n"
                                                                 "if n > 5 {\n    a = [String::new()];\n}\n"
                                                                 "let b = a; // moved\nprintln!(\"{:?}\", a); // here",
         "a"),
        ("that a function's defaulted type parameter makes", "let mut a = fresh();\nif n > 5 {\n"
                                                             "    a = vec![String::new()];\n}\nlet b = a; // moved\n"
                                                             "println!(\"{:?} {:?}\", a, b); // here", "a"),
        ("that a for takes out of a list that extend fills", "let o = vec![vec![1]];\nlet mut w = Vec::new();\n"
                                                             "w.extend(o);\nfor x in w {\n    let y = x; // moved\n"
                                                             "    println!(\"{:?} {:?}\", x, y); // here\n}", "x"),
        ("that pop takes out of a list that extend fills by a walk", "let o = vec![String::new()];\n"
                                                                     "let mut w = Vec::new();\n"
                                                                     "w.extend(o.into_iter().rev());\n"
                                                                     "let x = w.pop().unwrap();\ntake(x); // moved\n"
                                                                     "println!(\"{x}\"); // here", "x"),
        ("that pop takes out of a list that extend fills from a function's walk",
         WALKS + "let mut w = Vec::new();\nw.extend(words());\nlet x = w.pop().unwrap();\ntake(x); // moved\n"
                 "println!(\"{x}\"); // here", "x"),
        ("that a for takes out of a list that extend fills from an adapter of a function's walk",
         WALKS + "let mut w = Vec::new();\nw.extend(lists().map(|mut l| {\n    l.push(2);\n    l\n}));\n"
                 "for x in w {\n    let y = x; // moved\n    println!(\"{:?} {:?}\", x, y); // here\n}", "x"),
        ("that a for takes out of a list that extend fills from a once", "let s = String::from(\"x\");\n"
                                                                        "let mut v = Vec::new();\n"
                                                                        "v.extend(std::iter::once(s));\nfor x in v {\n"
                                                                        "    let y = x; // moved\n"
                                                                        "    println!(\"{} {}\", x, y); // here\n}", "x"),
        ("that pop takes out of a list that extend fills from a repeat_n", "let mut v = Vec::new();\n"
                                                                          "v.extend(std::iter::repeat_n(vec![1], 2));\n"
                                                                          "let a = v.pop().unwrap();\n"
                                                                          "make_all(vec![String::new()]);\n"
                                                                          "let b = a; // moved\n"
                                                                          "println!(\"{:?}\", a); // here", "a"),
        ("that pop takes out of a list that extend fills from a chain", "let mut v = Vec::new();\n"
                                                                       "v.extend(std::iter::once(String::new())"
                                                                       ".chain(std::iter::once(String::new())));\n"
                                                                       "let a = v.pop().unwrap();\ntake(a); // moved\n"
                                                                       "println!(\"{}\", a); // here", "a"),
        ("that pop takes out of a list that extend fills from a chain whose first side tells nothing",
         "let mut v = Vec::new();\nv.extend(std::iter::empty().chain(std::iter::once(String::new())));\n"
         "let a = v.pop().unwrap();\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
        ("that next takes out of a once that a binding holds", "let mut it = std::iter::once(String::new());\n"
                                                              "let a = it.next().unwrap();\nlet b = a; // moved\n"
                                                              "println!(\"{} {}\", a, b); // here", "a"),
        ("that a for takes out of what collect makes of a repeat", "let s = String::from(\"x\");\n"
                                                                  "let w: Vec<String> = std::iter::repeat(s).take(n).collect();\n"
                                                                  "for x in w {\n    let y = x; // moved\n"
                                                                  "    println!(\"{} {}\", x, y); // here\n}", "x"),
        ("that a for takes out of a function's walk", WALKS + "for x in words() {\n    take(x); // moved\n"
                                                              "    println!(\"{x}\"); // here\n}", "x"),
        ("that a for takes out of a list that a function gives", WALKS + "for x in names() {\n    take(x); // moved\n"
                                                                         "    println!(\"{x}\"); // here\n}", "x"),
        ("that extend takes from a method's walk", "struct Bag {\n    v: Vec<String>,\n}\nimpl Bag {\n"
                                                   "    fn words(&self) -> impl Iterator<Item = String> + '_ {\n"
                                                   "        self.v.iter().cloned()\n    }\n}\n// main\n"
                                                   "let b = Bag { v: vec![String::new()] };\nlet mut w = Vec::new();\n"
                                                   "w.extend(b.words());\nlet x = w.pop().unwrap();\n"
                                                   "take(x); // moved\nprintln!(\"{x}\"); // here", "x"),
        ("that a for takes out of what collect makes of a function's walk",
         WALKS + "let w: Vec<_> = words().collect();\nfor x in w {\n    take(x); // moved\n"
                 "    println!(\"{x}\"); // here\n}", "x"),
        ("cloned through a walk's reference, the first value of a let without one",
         "let vv = vec![vec![1], vec![2]];\nlet x;\nx = vv.iter().next().unwrap().clone();\nlet y = x; // moved\n"
         "println!(\"{:?} {:?}\", x, y); // here", "x"),
        ("cloned through what a reference to a reference refers to", "let s = String::from(\"x\");\nlet r = &&s;\n"
                                                                     "let c = (*r).clone();\nlet d = c; // moved\n"
                                                                     "println!(\"{} {}\", c, d); // here", "c"),
        ("cloned through both references of a reference to a reference", "let s = String::from(\"x\");\n"
                                                                         "let r = &&s;\nlet c = (**r).clone();\n"
                                                                         "take(c); // moved\nprintln!(\"{}\", c); // here",
         "c"),
        ("made by to_owned through what a reference to a reference refers to",
         "let s = String::from(\"x\");\nlet r = &&s;\nlet c = (*r).to_owned();\nlet d = c; // moved\n"
         "println!(\"{} {}\", c, d); // here", "c"),
        ("cloned through what a walk's reference to a reference refers to", "let s = String::from(\"x\");\n"
                                                                           "let v = vec![&s];\nfor x in v.iter() {\n"
                                                                           "    let c = (*x).clone();\n"
                                                                           "    let d = c; // moved\n"
                                                                           "    println!(\"{} {}\", c, d); // here\n}",
         "c"),
        ("cloned through what a parameter of a reference to a reference refers to",
         "fn f(r: &&String) -> usize {\n    let c = (*r).clone();\n    let d = c; // moved\n"
         "    c.len() + d.len() // here\n}\n// main\nprintln!(\"{}\", f(&&String::new()));", "c"),
        ("cloned through a reference to a list of lists", "let a = vec![vec![1]];\nlet r = &a;\nlet c = r.clone();\n"
                                                          "let d = c; // moved\nprintln!(\"{:?} {:?}\", c, d); // here",
         "c"),
        ("cloned through a reference to an array of lists", "let a = [vec![1], vec![2]];\nlet c = (&a).clone();\n"
                                                            "let d = c; // moved\nprintln!(\"{:?}\", c); // here", "c"),
        ("cloned through a reference to a list of slices", "let s = [1, 2];\nlet w = vec![&s[..]];\nlet r = &w;\n"
                                                           "let c = r.clone();\nlet d = c; // moved\n"
                                                           "println!(\"{:?} {:?}\", c, d); // here", "c"),
    )
} | {
    # A value of a type parameter inside its own function moves whatever the type is at a call, since rustc checks
    # the body once; only a bound that makes it `Copy` copies (see the neighbours that agree). By every door: a let,
    # a call, a return, a closure, an operator, a push, a typed let, a closure's parameter, through what holds it.
    f"a value of a type parameter, {how}": (body, binding) for how, body, binding in (
        ("by a let", "fn f<T: std::fmt::Debug>(x: T) {\n    let a = x; // moved\n"
                     "    println!(\"{:?} {:?}\", a, x); // here\n}\n// main\nf(1);", "x"),
        ("bounded by Clone, given to a function", "fn g<T>(_x: T) -> usize {\n    1\n}\n"
                                                  "fn f<T: Clone>(x: T) -> usize {\n    let a = g(x); // moved\n"
                                                  "    a + g(x) // here\n}\n// main\nprintln!(\"{}\", f(1));", "x"),
        ("returned after a move", "fn f<T>(x: T) -> T {\n    let a = x; // moved\n    drop(a);\n    x // here\n}\n"
                                  "// main\nprintln!(\"{}\", f(1));", "x"),
        ("taken by a move closure", "fn f<T: std::fmt::Debug>(x: T) {\n"
                                    "    let c = move || println!(\"{:?}\", x); // moved\n    c();\n"
                                    "    println!(\"{:?}\", x); // here\n}\n// main\nf(1);", "x"),
        ("that T::default() makes", "fn f<T: Default + std::fmt::Debug>() {\n    let d = T::default();\n"
                                    "    let e = d; // moved\n    println!(\"{:?} {:?}\", d, e); // here\n}\n"
                                    "// main\nf::<i32>();", "d"),
        ("in an Option", "fn f<T>(o: Option<T>) -> bool {\n    let a = o; // moved\n"
                         "    a.is_some() && o.is_some() // here\n}\n// main\nprintln!(\"{}\", f(Some(1)));", "o"),
        ("in a tuple", "fn f<T>(o: (T, i32)) -> i32 {\n    let a = o; // moved\n    a.1 + o.1 // here\n}\n"
                       "// main\nprintln!(\"{}\", f((1, 2)));", "o"),
        ("of the impl's type parameter", "struct Bag<T> {\n    items: Vec<T>,\n}\nimpl<T> Bag<T> {\n"
                                         "    fn put(&mut self, x: T) {\n        self.items.push(x); // moved\n"
                                         "        self.items.push(x); // here\n    }\n}\n// main\n"
                                         "Bag { items: vec![1] }.put(2);", "x"),
        ("bounded by a trait of the program's", "trait Named {\n    fn name(&self) -> String;\n}\n"
                                                "fn f<T: Named>(x: T, v: &mut Vec<T>) -> String {\n"
                                                "    v.push(x); // moved\n    x.name() // here\n}\n// main\n", "x"),
        ("bounded by a trait whose supertrait is Clone", "trait Shown: Clone {}\nfn f<T: Shown>(x: T) -> (T, T) {\n"
                                                         "    let a = x; // moved\n    (a, x) // here\n}\n// main\n", "x"),
        ("given to an operator", "fn f<T: std::ops::Add<Output = T>>(x: T, y: T) -> T {\n"
                                 "    let s = x + y; // moved\n    s + x // here\n}\n// main\n"
                                 "println!(\"{}\", f(1, 2));", "x"),
        ("cloned through a reference", "fn f<T: Clone>(r: &T) -> Vec<T> {\n    let c = r.clone();\n"
                                       "    let d = c; // moved\n    vec![c, d] // here\n}\n// main\n"
                                       "println!(\"{:?}\", f(&1));", "c"),
        ("of a typed let", "fn f<T>(x: T) -> T {\n    let a: T = x;\n    let b = a; // moved\n    drop(b);\n"
                           "    a // here\n}\n// main\nprintln!(\"{}\", f(1));", "a"),
        ("of a closure's typed parameter", "fn f<T>(x: T) {\n    let h = |y: T| {\n        let a = y; // moved\n"
                                           "        let b = y; // here\n    };\n    h(x);\n}\n// main\nf(1);", "y"),
        ("in a field of Self", "struct Wrap<T> {\n    v: T,\n    o: Option<T>,\n}\nimpl<T> Wrap<T> {\n"
                               "    fn both(self) -> (T, Option<T>, T) {\n        let a = self.v; // moved\n"
                               "        (a, self.o, self.v) // here\n    }\n}\n// main\n"
                               "println!(\"{:?}\", Wrap { v: 1, o: None }.both());", "self.v"),
        ("in a field of Self, of an impl that writes its type", "struct Wrap<T> {\n    v: T,\n}\n"
                                                                "impl Wrap<String> {\n    fn twice(self) -> usize {\n"
                                                                "        let a = self.v; // moved\n"
                                                                "        a.len() + self.v.len() // here\n    }\n}\n"
                                                                "// main\n"
                                                                "println!(\"{}\", Wrap { v: String::new() }.twice());",
         "self.v"),
        ("in a field of a parameter whose type writes it", "struct Wrap<T> {\n    v: T,\n}\n"
                                                           "fn both<T>(o: Wrap<T>) -> (T, T) {\n"
                                                           "    let a = o.v; // moved\n    (a, o.v) // here\n}\n"
                                                           "// main\nprintln!(\"{:?}\", both(Wrap { v: 1 }));",
         "o.v"),
        ("in a field of a let whose type writes it", "struct Wrap<T> {\n    v: T,\n}\n// main\n"
                                                     "let w: Wrap<Vec<u8>> = Wrap { v: vec![1] };\n"
                                                     "let a = w.v; // moved\nprintln!(\"{:?} {:?}\", a, w.v); // here",
         "w.v"),
        ("in a variant of Self", "enum Either<T> {\n    One(T),\n    No,\n}\nimpl<T> Either<T> {\n"
                                 "    fn all(self) -> Vec<T> {\n        match self {\n"
                                 "            Either::One(x) => {\n                let y = x; // moved\n"
                                 "                vec![x, y] // here\n            }\n"
                                 "            Either::No => Vec::new(),\n        }\n    }\n}\n// main\n"
                                 "println!(\"{:?}\", Either::One(1).all());", "x"),
        ("written impl Trait", "fn f(x: impl std::fmt::Debug) {\n    let a = x; // moved\n"
                               "    println!(\"{:?} {:?}\", a, x); // here\n}\n// main\nf(1);", "x"),
        ("written impl Into, taken by into", "fn f(s: impl Into<String>) -> String {\n"
                                             "    let a: String = s.into(); // moved\n"
                                             "    let b: String = s.into(); // here\n    a + &b\n}\n// main\n"
                                             "println!(\"{}\", f(\"x\"));", "s"),
        ("that a pattern takes out of an Option", "fn f<T>(o: Option<T>) -> Vec<T> {\n    match o {\n"
                                                  "        Some(y) => {\n            let a = y; // moved\n"
                                                  "            vec![a, y] // here\n        }\n"
                                                  "        None => Vec::new(),\n    }\n}", "y"),
    )
}

FROM_FN = ("let mut k = 0;\nlet mut next = || {\n    k += 1;\n"
           "    if k < 3 { Some(format!(\"{k}\")) } else { None }\n};\n")
SUCCESSORS = ("let grow = |s: &String| if s.len() < 3 { Some(format!(\"{s}a\")) } else { None };\n")

# What a repeat of a value gives, taken by `take`, which the table's functions above would make a name of the
# program's: its items are that value, and the walk itself is not `Copy`, whatever it gives.
REPEATED = {
    "what pop takes out of a list that extend fills from a repeat": (
        "let s = String::from(\"x\");\nlet mut v = Vec::new();\nv.extend(std::iter::repeat(s).take(2));\n"
        "let a = v.pop().unwrap();\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what a for takes out of a repeat": (
        "let s = String::from(\"x\");\nfor x in std::iter::repeat(s).take(1) {\n    let y = x; // moved\n"
        "    println!(\"{} {}\", x, y); // here\n}", "x"),
    "a repeat of numbers, a walk": (
        "let it = std::iter::repeat(1).take(2);\nlet a = it; // moved\n"
        "println!(\"{} {}\", it.count(), a.count()); // here", "it"),
    # The walks that a closure makes give what it gives: `repeat_with` as it is, `from_fn` in a `Some`, and
    # `successors` what its first `Option` holds or what the closure gives in a `Some`; by every door that takes an
    # item out, the maker's name alone too.
    "what a for takes out of a from_fn": (
        FROM_FN + "for x in std::iter::from_fn(next) {\n    let y = x; // moved\n"
        "    println!(\"{} {}\", x, y); // here\n}", "x"),
    "what next takes out of a from_fn that a binding holds": (
        "let mut k = 0;\nlet mut w = std::iter::from_fn(|| {\n    k += 1;\n"
        "    if k > 2 { return None; }\n    Some(vec![k])\n});\nlet x = w.next().unwrap();\nlet y = x; // moved\n"
        "println!(\"{:?} {:?}\", x, y); // here", "x"),
    "what pop takes out of a list that extend fills from a from_fn": (
        FROM_FN + "let mut v = Vec::new();\nv.extend(std::iter::from_fn(next));\nlet a = v.pop().unwrap();\n"
        "let b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what remove takes out of what collect makes of a from_fn by its name alone": (
        "use std::iter::from_fn;\n// main\n" + FROM_FN + "let mut v: Vec<_> = from_fn(next).collect();\n"
        "let a = v.remove(0);\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what a tuple's part that a for binds takes out of a from_fn": (
        "let mut k = 0;\nfor (i, x) in std::iter::from_fn(|| {\n    k += 1;\n"
        "    if k < 3 { Some((k, String::new())) } else { None }\n}) {\n    let y = x; // moved\n"
        "    println!(\"{} {} {}\", i, x, y); // here\n}", "x"),
    "what last takes out of a successors": (
        SUCCESSORS + "let a = std::iter::successors(Some(String::from(\"a\")), grow).last().unwrap();\n"
        "let b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what nth takes out of a successors whose first value is None": (
        "let a = std::iter::successors(None, |s: &String| Some(format!(\"{s}a\"))).nth(0).unwrap_or_default();\n"
        "let b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what find takes out of an adapter of a successors": (
        SUCCESSORS + "let a = std::iter::successors(Some(String::from(\"a\")), grow).skip(1).find(|s| s.len() > 1)"
        ".unwrap();\nlet b = a; // moved\nprintln!(\"{} {}\", a, b); // here", "a"),
    "what a for takes out of a list that extend fills from a repeat_with": (
        "let s = String::from(\"x\");\nlet mut v = Vec::new();\nv.extend(std::iter::repeat_with(|| s.clone()).take(n));\n"
        "for x in v {\n    let y = x; // moved\n    println!(\"{} {}\", x, y); // here\n}", "x"),
}


@pytest.mark.parametrize("name", REPEATED)
def test_a_use_after_a_move_of_a_repeat_or_what_it_gives_is_refused(name, tmp_path):
    body, binding = REPEATED[name]
    refused_as_moved(in_main(body), tmp_path, binding)


REPEATED_AGREED = {
    # What a list that extend fills from the library's walks of a value gives, where that value is Copy or a
    # reference; a clone of such a walk.
    "what extend takes from a repeat, a once or a chain, where it is Copy or a reference":
        "let s = String::from(\"x\");\nlet mut v = Vec::new();\nv.extend(std::iter::repeat(1).take(2));\n"
        "let a = v.pop().unwrap();\nlet a2 = a;\nlet mut r = Vec::new();\nr.extend(std::iter::once(&s));\n"
        "let b = r.pop().unwrap();\nlet b2 = b;\nlet mut c = Vec::new();\nc.extend(std::iter::repeat('c').take(2));\n"
        "let c1 = c.pop().unwrap();\nlet c2 = c1;\nlet mut d = Vec::new();\n"
        "d.extend(std::iter::once(&s).chain(std::iter::repeat(&s).take(n)));\nlet d1 = d.pop().unwrap();\nlet d2 = d1;\n"
        "for x in std::iter::repeat(&s).take(2) {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
        "for x in std::iter::once(3u8).chain(std::iter::once(4)) {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
        "let it = std::iter::repeat(1).take(2);\nlet it2 = it.clone();\nlet mut e = Vec::new();\n"
        "e.extend(std::iter::repeat(s.clone()).take(2));\nlet e1 = e.pop().unwrap();\nlet e2 = e1.clone();\n"
        "println!(\"{} {} {} {} {} {} {} {} {} {} {} {}\", a, a2, b, b2, c1, c2, d1, d2, it.count(), it2.count(), e1, e2);",
}


REPEATED_AGREED.update({
    # What the walks that a closure makes give, where it is Copy (numbers, a Copy record), a reference, a `&str`,
    # or cloned before the second use.
    "what a from_fn gives, where it is Copy, a reference or cloned":
        "#[derive(Debug, Clone, Copy)]\nstruct C {\n    x: i32,\n}\n// main\nlet s = String::from(\"x\");\n"
        "let mut k = 0;\nfor x in std::iter::from_fn(|| { k += 1; if k < 3 { Some(k) } else { None } }) {\n"
        "    let y = x;\n    println!(\"{} {}\", x, y);\n}\nlet mut j = 0;\n"
        "let mut w = std::iter::from_fn(|| { j += 1; if j < 3 { Some(C { x: j }) } else { None } });\n"
        "let c = w.next().unwrap();\nlet d = c;\nlet mut i = 0;\nlet mut v = Vec::new();\n"
        "v.extend(std::iter::from_fn(|| { i += 1; if i < 3 { Some(&s) } else { None } }));\n"
        "let r = v.pop().unwrap();\nlet q = r;\nlet mut h = 0;\n"
        "let t: Vec<_> = std::iter::from_fn(|| { h += 1; if h < 3 { Some(\"ab\") } else { None } }).collect();\n"
        "let e = t[0];\nlet f = e;\nlet mut g = 0;\n"
        "let a = std::iter::from_fn(|| { g += 1; if g < 3 { Some(g.to_string()) } else { None } }).last().unwrap();\n"
        "let b = a.clone();\nprintln!(\"{:?} {:?} {} {} {} {} {} {}\", c, d, r, q, e, f, a, b);",
    "what a successors gives, where it is Copy, a reference or cloned":
        "#[derive(Debug, Clone, Copy)]\nstruct C {\n    x: i32,\n}\n// main\n"
        "for x in std::iter::successors(Some(1), |k| if *k < 3 { Some(k + 1) } else { None }) {\n"
        "    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
        "let c = std::iter::successors(Some(C { x: 1 }), |c| if c.x < 3 { Some(C { x: c.x + 1 }) } else { None })"
        ".last().unwrap();\nlet d = c;\n"
        "let mut v: Vec<_> = std::iter::successors(Some(\"abc\"), |t| if t.len() > 1 { Some(&t[1..]) } else { None })"
        ".collect();\nlet e = v.pop().unwrap();\nlet f = e;\n"
        "let a = std::iter::successors(Some(String::from(\"a\")), |s| if s.len() < 3 { Some(format!(\"{s}a\")) } "
        "else { None }).nth(1).unwrap();\nlet b = a.clone();\nprintln!(\"{:?} {:?} {} {} {} {}\", c, d, e, f, a, b);",
})


@pytest.mark.parametrize("name", REPEATED_AGREED)
def test_what_a_repeat_gives_agrees_where_it_is_copy_or_a_reference(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(REPEATED_AGREED[name]), tmp_path)
    assert ours == theirs


# Methods of the program's that have the names of the library's adapters and consumers of a walk: a call by `.` on
# what is surely a walk of the library's, or on a list, is the library's, by every door that takes an item out.
BESIDE_OWN = """struct Q(Vec<i32>);
impl Q {
    fn take(self) -> i32 { 1 }
    fn map(&self) -> i32 { 2 }
    fn extend(&mut self, n: i32) { self.0.push(n); }
    fn last(&self) -> i32 { 3 }
    fn into_iter(self) -> i32 { 4 }
    fn cloned(&self) -> i32 { 5 }
    fn skip(self, n: usize) -> usize { n }
}
trait Tr {
    fn filter(&self) -> i32;
    fn for_each(&self) -> i32;
}
impl Tr for Q {
    fn filter(&self) -> i32 { 6 }
    fn for_each(&self) -> i32 { 7 }
}
// main
let mut q = Q(vec![]);
q.extend(1);
println!("{} {} {} {} {} {}", q.map(), q.last(), q.cloned(), q.filter(), q.for_each(), Q(vec![]).skip(2));
let v = vec![String::from("a"), String::from("b")];
"""
BESIDE_OWN_REFUSED = {
    "a for over take": ("for x in v.into_iter().take(1) {\n    let y = x; // moved\n"
                        "    println!(\"{} {}\", x, y); // here\n}", "x"),
    "pop of what extend takes from skip": ("let mut u = Vec::new();\nu.extend(v.into_iter().skip(1));\n"
                                           "let a = u.pop().unwrap();\nlet b = a; // moved\n"
                                           "println!(\"{} {}\", a, b); // here", "a"),
    "next of a filter that a binding holds": ("let mut w = v.into_iter().filter(|s| s.len() > 0);\n"
                                              "let a = w.next().unwrap();\nlet b = a; // moved\n"
                                              "println!(\"{} {}\", a, b); // here", "a"),
    "what collect makes of map and of cloned": ("let mut u: Vec<_> = v.iter().cloned().map(|s| s).collect();\n"
                                                "let a = u.pop().unwrap();\nlet b = a; // moved\n"
                                                "println!(\"{} {}\", a, b); // here", "a"),
    "last of take": ("let a = v.into_iter().take(2).last().unwrap();\nlet b = a; // moved\n"
                     "println!(\"{} {}\", a, b); // here", "a"),
    "what for_each's closure is given": ("v.into_iter().for_each(|s| {\n    let t = s; // moved\n"
                                         "    println!(\"{} {}\", s, t); // here\n});", "s"),
    "a walk that take makes, moved": ("let w = v.into_iter().take(1);\nlet z = w; // moved\n"
                                      "println!(\"{}\", w.count() + z.count()); // here", "w"),
    "a for over a from_fn's take": ("let mut k = 0;\nfor x in std::iter::from_fn(|| {\n    k += 1;\n"
                                    "    if k < 3 { Some(String::new()) } else { None }\n}).take(2) {\n"
                                    "    let y = x; // moved\n    println!(\"{} {}\", x, y); // here\n}", "x"),
}


@pytest.mark.parametrize("name", BESIDE_OWN_REFUSED)
def test_a_use_after_a_move_out_of_an_adapter_named_as_a_method_of_the_programs_is_refused(name, tmp_path):
    body, binding = BESIDE_OWN_REFUSED[name]
    refused_as_moved(in_main(BESIDE_OWN + body), tmp_path, binding)


def test_what_adapters_named_as_methods_of_the_programs_give_agrees_where_it_is_copy_or_a_reference(tmp_path):
    body = ("for x in vec![1, 2].into_iter().take(1).skip(0) {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
            "for x in v.iter().take(1) {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
            "let mut u = Vec::new();\nu.extend(vec![\"s\"].into_iter().skip(0));\nlet a = u.pop().unwrap();\n"
            "let b = a;\nlet c = v.iter().cloned().map(|s| s).last().unwrap();\nlet d = c.clone();\n"
            "let n: Vec<usize> = v.iter().map(|s| {\n    let t = s;\n    s.len() + t.len()\n}).collect();\n"
            "let w = v.into_iter().take(1);\nlet z = w.clone();\n"
            "println!(\"{} {} {} {} {:?} {} {:?}\", a, b, c, d, n, z.count(), q.0);")
    ours, theirs = judged_by_rustc(in_main(BESIDE_OWN + body), tmp_path)
    assert ours == theirs


# A default whose type only inference tells, where that is a list that it does not tell from a slice, is of one type
# with a value of its own that it meets: another element of its `vec!` or array, another branch of its `if`, the place
# it is assigned to, the list it is pushed into, another argument that a generic function of the program's takes as
# the same type parameter (a method's, an impl's that the value it is called on stands for); a bare `None` beside an
# `Option` is of its type. Beside each, the neighbours where what it meets is a number, a Copy record, a `&str` or a
# slice.
MET = ("#[derive(Debug, Default, Clone, Copy)]\nstruct C {\n    x: i32,\n}\nfn same<T>(a: T, b: T) -> T {\n    b\n}\n"
       "struct K;\nimpl K {\n    fn pick<T>(&self, a: T, b: T) -> T {\n        a\n    }\n"
       "    fn both<T>(a: T, b: T) -> T {\n        b\n    }\n}\nstruct H<T> {\n    t: T,\n}\n"
       "impl<T> H<T> {\n    fn put(&self, a: T) -> usize {\n        1\n    }\n}\nstruct P<T>(T, T);\n"
       "struct Q<T> {\n    a: T,\n    b: T,\n}\n"
       "enum E<T> {\n    Two(T, T),\n}\n// main\nlet v = vec![1, 2];\n")
MET_REFUSED = {
    "another element of its vec!": ("let d = Default::default();\nlet w = vec![d, vec![1]]; // moved\n"
                                    "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another element of its array, by the binding it was given to": (
        "let d = Default::default();\nlet e = d; // moved\nlet w = [vec![1], e];\n"
        "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another branch of its if": ("let d = Default::default();\n"
                                 "let w = if n > 5 { vec![1] } else if n > 3 { d } else { vec![2] }; // moved\n"
                                 "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "the list it is pushed into": ("let mut w = vec![vec![1]];\nlet d = Default::default();\nw.push(d); // moved\n"
                                   "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another arm of its match": ("let d = Default::default();\nlet w = match n {\n    1 => vec![1],\n"
                                 "    _ => d, // moved\n};\nprintln!(\"{:?} {:?}\", w, d); // here", "d"),
    "the list it is inserted into": ("let mut w = vec![vec![1]];\nlet d = Default::default();\n"
                                     "w.insert(0, d); // moved\nprintln!(\"{:?} {:?}\", w, d); // here", "d"),
    "a part of a tuple beside another": ("let d = Default::default();\nlet w = vec![(d, 1), (vec![1], 2)]; // moved\n"
                                         "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "the payload of a Some beside another": ("let d = Default::default();\n"
                                             "let w = [Some(d), Some(vec![1])]; // moved\n"
                                             "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "a branch's value after the branch's statements": ("let d = Default::default();\n"
                                                        "let w = if n > 5 { vec![1] } else {\n    let x = 1;\n"
                                                        "    println!(\"{}\", x);\n    d // moved\n};\n"
                                                        "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "the value of a map it is inserted into": ("let mut m = std::collections::HashMap::new();\nm.insert(1, vec![1]);\n"
                                               "let d = Default::default();\nm.insert(2, d); // moved\n"
                                               "println!(\"{:?} {:?}\", m.len(), d); // here", "d"),
    "what another break of its loop gives": ("let d = Default::default();\nlet w = loop {\n"
                                             "    if n > 5 {\n        break vec![1];\n    }\n    break d; // moved\n};\n"
                                             "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "the place it is swapped with": ("let mut w = vec![1];\nlet mut d = Default::default();\n"
                                     "std::mem::swap(&mut w, &mut d);\nlet e = d; // moved\n"
                                     "println!(\"{:?} {:?} {:?}\", w, d, e); // here", "d"),
    "the place whose value it replaces": ("let mut w = vec![1];\nlet d = Default::default();\n"
                                          "let old = std::mem::replace(&mut w, d); // moved\n"
                                          "println!(\"{:?} {:?} {:?}\", w, d, old); // here", "d"),
    "the place it is assigned to": ("let mut w = vec![1];\nlet d = Default::default();\nw = d; // moved\n"
                                    "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "what unwrap_or_default takes out of an if's Some or None": (
        "let o = if n > 5 { None } else if n > 3 { None } else { Some(vec![1]) };\n"
        "let a = o.unwrap_or_default();\nlet b = a; // moved\nprintln!(\"{:?} {:?}\", a, b); // here", "a"),
    "an if's Some or None": ("let s = String::new();\nlet o = if n > 5 { Some(s) } else { None };\n"
                             "let a = o; // moved\nprintln!(\"{:?} {:?}\", o, a); // here", "o"),
    "another argument of a generic function": ("let d = Default::default();\nlet w = same(vec![1], d); // moved\n"
                                               "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another argument after it": ("let d = Default::default();\nlet w = same(d, vec![1]); // moved\n"
                                  "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another argument of a generic method": ("let d = Default::default();\nlet w = K.pick(vec![1], d); // moved\n"
                                             "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another argument of an associated function": ("let d = Default::default();\n"
                                                   "let w = K::both(vec![1], d); // moved\n"
                                                   "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "another argument of a function in a block": ("fn twin<T>(a: T, b: T) -> T {\n    a\n}\n"
                                                  "let d = Default::default();\nlet w = twin(vec![1], d); // moved\n"
                                                  "println!(\"{:?} {:?}\", w, d); // here", "d"),
    "what an impl's type parameter stands for": ("let h = H { t: vec![1] };\nlet d = Default::default();\n"
                                                 "let k = h.put(d); // moved\nprintln!(\"{:?} {:?}\", k, d); // here",
                                                 "d"),
    "another field of its generic struct": ("let d = Default::default();\nlet p = P(vec![1], d); // moved\n"
                                            "println!(\"{:?} {:?}\", p.0, d); // here", "d"),
    "another field of its generic variant": ("let d = Default::default();\nlet e = E::Two(d, vec![1]); // moved\n"
                                             "println!(\"{:?}\", d); // here", "d"),
    "another named field of its generic struct": ("let d = Default::default();\n"
                                                  "let q = Q { b: d, a: vec![1] }; // moved\n"
                                                  "println!(\"{:?} {:?}\", q.a, d); // here", "d"),
}


@pytest.mark.parametrize("name", MET_REFUSED)
def test_a_use_after_a_move_of_a_default_that_a_value_of_its_own_types_is_refused(name, tmp_path):
    body, binding = MET_REFUSED[name]
    refused_as_moved(in_main(MET + body), tmp_path, binding)


def test_a_default_that_meets_a_copy_value_or_a_reference_agrees(tmp_path):
    body = ("let s = String::from(\"s\");\nlet d = Default::default();\nlet w = vec![d, 1];\nlet e = d;\n"
            "let d2 = Default::default();\nlet w2 = [d2, C { x: 1 }];\nlet e2 = d2;\n"
            "let d3 = Default::default();\nlet w3 = [d3, &v[..]];\nlet e3 = d3;\n"
            "let d4 = Default::default();\nlet w4 = if n > 5 { d4 } else { &v[1..] };\nlet e4 = d4;\n"
            "let mut t = \"a\";\nlet d5 = Default::default();\nt = d5;\nlet e5 = d5;\n"
            "let mut r: Vec<&[i32]> = Vec::new();\nlet d6 = Default::default();\nr.push(d6);\nlet e6 = d6;\n"
            "let d7 = Default::default();\nlet w7 = vec![d7, vec![1]];\n"
            "let d8 = Default::default();\nlet w8 = match n {\n    1 => &v[..1],\n    _ => d8,\n};\nlet e8 = d8;\n"
            "let d9 = vec![2];\nlet w9 = match Some(vec![3]) {\n    Some(d9) => d9,\n    None => vec![1],\n};\n"
            "let d10 = Default::default();\nlet w10 = vec![(d10, 1), (&v[..], 2)];\nlet e10 = d10;\n"
            "let d11 = Default::default();\nlet w11 = [Some(d11), Some(1)];\nlet e11 = d11;\n"
            "let d12 = Default::default();\nlet w12 = if n > 5 { &v[..] } else {\n    let d12 = &v[1..];\n    d12\n};\n"
            "let e12 = d12;\nlet _: &[i32] = d12;\n"
            "let d13 = Default::default();\nlet w13 = loop {\n    let d13 = vec![1];\n    if n > 5 {\n"
            "        break vec![2];\n    }\n    break d13;\n};\nlet e13 = d13;\nlet _: &str = d13;\n"
            "println!(\"{:?} {:?} {:?}\", w13, d13, e13);\n"
            "let mut w14 = &v[..];\nlet mut d14 = Default::default();\nstd::mem::swap(&mut w14, &mut d14);\n"
            "let e14 = d14;\nlet mut w15 = 3;\nlet d15 = Default::default();\n"
            "let old15 = std::mem::replace(&mut w15, d15);\nlet e15 = d15;\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?}\", w14, d14, e14, w15, d15, old15, e15);\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", d10, w10, e10, d11, w11, e11, w12, e12);\n"
            "let o = if n > 5 { Some(1) } else { None };\nlet a = o;\n"
            "let p = if n > 5 { Some(&s) } else { None };\nlet b = p;\n"
            "let q = if n > 5 { None } else { Some(s.clone()) };\nlet c = q.clone();\n"
            "let u = if n > 5 { None } else if n > 3 { Some(C { x: 1 }) } else { None };\nlet f = u;\n"
            "let g = if n > 5 { Some(&v[..]) } else { None }.unwrap_or_default();\nlet h = g;\n"
            "let d16 = Default::default();\nlet w16 = same(1u8, d16);\nlet e16 = d16;\n"
            "let d17 = Default::default();\nlet w17 = K.pick(&v[..], d17);\nlet e17 = d17;\n"
            "let d18 = Default::default();\nlet w18 = K::both(\"a\", d18);\nlet e18 = d18;\n"
            "let d19 = Default::default();\nlet w19 = H { t: C { x: 2 } }.put(d19);\nlet e19 = d19;\n"
            "let d20 = Default::default();\nlet w20 = same(&v, &d20).len();\nlet e20 = &d20;\n"
            "let d21 = Default::default();\nlet w21 = P(C { x: 3 }, d21);\nlet e21 = d21;\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", w16, e16, w17, e17, w18, e18, w19, e19);\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?}\", w20, e20, d16, w21.1, e21);\n"
            "println!(\"{} {:?} {} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", d, w, e, d2, w2, e2, d3, w3, e3, d4, w4, e4);\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", t, e5, d5, r, d6, e6, w7, w8, d8, e8, d9, w9);\n"
            "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", o, a, p, b, q, c, u, f, g, h);")
    ours, theirs = judged_by_rustc(in_main(MET + body), tmp_path)
    assert ours == theirs


# A move in one pass of a loop, used in the next: the complaint says it was the earlier pass (on the line of the use
# where no `// moved` marks another).
IN_A_LOOP = {
    "for": ("let a = String::new();\nfor _ in 0..2 {\n    take(a); // here\n}", "a"),
    "while": ("let a = String::new();\nlet mut i = 0;\nwhile i < 2 {\n    i += 1;\n    let b = a; // here\n"
              "    println!(\"{}\", b);\n}", "a"),
    "loop with continue": ("let mut a = String::new();\nlet mut i = 0;\nloop {\n    i += 1;\n    if i > 3 { break; }\n"
                           "    if i > 1 { println!(\"{}\", a); } // here\n    take(a); // moved\n    if i == 1 { continue; }\n"
                           "    a = String::new();\n}", "a"),
    "while let": ("let a = Some(String::new());\nlet mut i = 0;\nwhile let Some(s) = a { // here\n"
                  "    i += 1;\n    if i > 2 { break; }\n    println!(\"{}\", s);\n}", "a"),
    "a for over a walk that a binding holds": (WORDS + "let mut it = v.iter();\nfor _ in 0..2 {\n"
                                               "    for s in it { // here\n        println!(\"{s}\");\n    }\n}", "it"),
    "a Result": (RESULTS + "let r = read(n);\nfor _ in 0..2 {\n    let q = r; // here\n    println!(\"{:?}\", q);\n}",
                 "r"),
    "a value of a type parameter": ("fn f<T>(x: T) -> Vec<T> {\n    let mut v = Vec::new();\n"
                                    "    for _ in 0..2 {\n        v.push(x); // here\n    }\n    v\n}\n// main\n"
                                    "println!(\"{:?}\", f(1));", "x"),
    "a move closure in a loop": ("let a = String::new();\nfor _ in 0..2 {\n    let f = move || a.len(); // here\n"
                                 "    println!(\"{}\", f());\n}", "a"),
}


def source_of(body):
    return in_main(body, PRELUDE)


def line_marked(text, mark):
    return next(at for at, line in enumerate(text.splitlines(), 1) if line.rstrip().endswith(mark))


def refused_as_moved(source, folder, binding=None):
    """forj's refusal of a use after a move, which rustc refuses too (E0382): it names the line of the use, marked
    `// here`, the line of the move, marked `// moved`, and the binding where one is given."""
    ours = refused_by_both(source, folder, ("E0382",))
    assert ours.returncode == 1
    assert f"{line_marked(source, '// here')}. satır: " in ours.stderr, ours.stderr
    assert f"{line_marked(source, '// moved')}. satırda" in ours.stderr, ours.stderr
    assert binding is None or f"'{binding}'" in ours.stderr, ours.stderr
    return ours


@pytest.mark.parametrize("name", REFUSED)
def test_a_use_after_a_move_is_refused_naming_both_lines(name, tmp_path):
    body, binding = REFUSED[name]
    ours = refused_as_moved(source_of(body), tmp_path, binding)
    assert "taşınmış değer" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", IN_A_LOOP)
def test_a_move_in_an_earlier_pass_of_a_loop_is_refused(name, tmp_path):
    body, binding = IN_A_LOOP[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, ("E0382",))
    line = line_marked(source, "// here")
    moved = line_marked(source, "// moved") if "// moved" in source else line
    assert f"{line}. satır: " in ours.stderr and f"'{binding}'" in ours.stderr, ours.stderr
    assert f"{moved}. satırda, döngünün önceki geçişinde taşındı" in ours.stderr, ours.stderr


# A move out of a list by index, or out from behind a reference (rustc's E0507): each with what the complaint
# names.
OUT_OF_PLACE = {
    "an index of what an inner fn gives": ("fn mk() -> Vec<String> { vec![String::from(\"a\")] }\nlet v = mk();\n"
                                           "let s = v[0]; // here\nprintln!(\"{}\", s);",
                                           "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "an index": ("let v = vec![String::from(\"a\")];\nlet s = v[0]; // here\nprintln!(\"{}\", s);",
                 "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "an index given to a function": ("let v = vec![vec![1]];\ntake_list(v[0]); // here",
                                     "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "an index behind a reference": ("fn first(v: &Vec<String>) -> String {\n    v[0] // here\n}\n// main\n"
                                    "println!(\"{}\", first(&vec![String::new()]));",
                                    "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "a field of &self": ("impl W {\n    fn text(&self) -> String {\n        self.s // here\n    }\n}\n// main\n"
                         "println!(\"{}\", W { s: String::new() }.text());", "'self.s' bir başvurunun (&) ardında"),
    "into_iter of a field of &self": ("impl R {\n    fn total(&self) -> i32 {\n"
                                      "        self.items.into_iter().sum() // here\n    }\n}\n// main\n"
                                      "println!(\"{}\", R { items: vec![1] }.total());",
                                      "'self.items' bir başvurunun (&) ardında"),
    "unwrap of a field of &mut self": ("impl O {\n    fn get(&mut self) -> String {\n"
                                       "        self.o.unwrap() // here\n    }\n}\n// main\n"
                                       "println!(\"{}\", O { o: None }.get());", "'self.o' bir başvurunun (&) ardında"),
    "a field of an element of a borrowed list": ("let people = vec![P::new(\"a\")];\nfor p in &people {\n"
                                                 "    let name = p.name; // here\n    println!(\"{}\", name);\n}",
                                                 "'p.name' bir başvurunun (&) ardında"),
    "a field of a parameter": ("fn name(p: &P) -> String {\n    let n = p.name; // here\n    n\n}\n// main\n"
                               "println!(\"{}\", name(&P::new(\"a\")));", "'p.name' bir başvurunun (&) ardında"),
    "a dereference": ("fn own(s: &String) -> String {\n    *s // here\n}\n// main\n"
                      "println!(\"{}\", own(&String::new()));", "'*s' bir başvurunun (&) ardında"),
    "an Rc's value": ("let rc = std::rc::Rc::new(String::from(\"a\"));\nlet s = *rc; // here\nprintln!(\"{}\", s);",
                      "'*rc' bir Rc'nin (ya da Arc'ın) ardında"),
    "an Arc's value": ("let rc = std::sync::Arc::new(vec![1]);\ntake_list(*rc); // here",
                       "'*rc' bir Rc'nin (ya da Arc'ın) ardında"),
    "a map's index": ("let mut m: HashMap<&str, String> = HashMap::new();\nm.insert(\"k\", String::from(\"v\"));\n"
                      "let s = m[\"k\"]; // here\nprintln!(\"{}\", s);", "dizinle erişilen öğe 'm' içinden taşınamaz"),
    "a tree map's index by a reference": ("let mut m: std::collections::BTreeMap<String, Vec<i32>> = "
                                          "std::collections::BTreeMap::new();\nlet k = String::from(\"k\");\n"
                                          "m.insert(k.clone(), vec![1]);\ntake_list(m[&k]); // here",
                                          "dizinle erişilen öğe 'm' içinden taşınamaz"),
    "an element that first lends": ("let v = vec![String::from(\"a\")];\nlet s = *v.first().unwrap(); // here\n"
                                    "println!(\"{}\", s);", "'*v.first().unwrap()' bir başvurunun (&) ardında"),
    "a map's value that get lends": ("let mut m: HashMap<i32, Vec<i32>> = HashMap::new();\nm.insert(1, vec![1]);\n"
                                     "take_list(*m.get(&1).expect(\"var\")); // here",
                                     "'*m.get(…).expect(…)' bir başvurunun (&) ardında"),
    "a field that ..base takes from behind a reference": ("struct Outer {\n    inner: P,\n}\nimpl Outer {\n"
                                                          "    fn copy(&self) -> P {\n"
                                                          "        P { age: 2, ..self.inner } // here\n    }\n}\n"
                                                          "// main\nlet o = Outer { inner: P::new(\"a\") };\n"
                                                          "println!(\"{:?}\", o.copy());",
                                                          "'self.inner.name' bir başvurunun (&) ardında"),
    "a pattern that binds by value behind a reference": ("impl O {\n    fn show(&self) {\n"
                                                         "        if let Some(s) = self.o { // here\n"
                                                         "            println!(\"{}\", s);\n        }\n    }\n}\n"
                                                         "// main\nO { o: None }.show();",
                                                         "'self.o' bir başvurunun (&) ardında"),
    "a let that takes apart what a reference points to": ("fn second(r: &(String, i32)) -> i32 {\n"
                                                          "    let (_a, b) = *r; // here\n    b\n}\n// main\n"
                                                          "println!(\"{}\", second(&(String::new(), 1)));",
                                                          "'*r' bir başvurunun (&) ardında"),
    "a match on what a reference points to": ("fn size(r: &Option<String>) -> usize {\n"
                                              "    match *r { // here\n        Some(s) => s.len(),\n"
                                              "        None => 0,\n    }\n}\n// main\n"
                                              "println!(\"{}\", size(&None));", "'*r' bir başvurunun (&) ardında"),
    "an if let on *self": ("impl O {\n    fn size(&self) -> usize {\n        if let O { o: Some(s) } = *self { // here\n"
                           "            s.len()\n        } else {\n            0\n        }\n    }\n}\n// main\n"
                           "println!(\"{}\", O { o: None }.size());", "'*self' bir başvurunun (&) ardında"),
    "what a reference to a type parameter refers to": ("fn own<T>(r: &T) -> T {\n    *r // here\n}\n// main\n"
                                                       "println!(\"{}\", own(&1));", "'*r' bir başvurunun (&) ardında"),
    "an element of a list of a type parameter": ("fn first<T>(v: Vec<T>) -> T {\n    v[0] // here\n}\n// main\n"
                                                 "println!(\"{}\", first(vec![1]));",
                                                 "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "a field of &self of the impl's type parameter": ("struct Wrap<T> {\n    v: T,\n}\nimpl<T> Wrap<T> {\n"
                                                      "    fn get(&self) -> T {\n        self.v // here\n    }\n}\n"
                                                      "// main\nprintln!(\"{}\", Wrap { v: 1 }.get());",
                                                      "'self.v' bir başvurunun (&) ardında"),
    "an index of a list that resize shows": ("let mut v = Vec::new();\nv.resize(2, String::new());\n"
                                             "let s = v[1]; // here\nprintln!(\"{}\", s);",
                                             "dizinle erişilen öğe 'v' içinden taşınamaz"),
    "an index of a list that an element's assignment shows": ("let mut v: Vec<_> = (0..2).map(|_| Vec::new()).collect();\n"
                                                              "v[0] = vec![1];\ntake_list(v[1]); // here",
                                                              "dizinle erişilen öğe 'v' içinden taşınamaz"),
}
OUT_OF_PLACE_ITEMS = """fn take_list(v: Vec<i32>) -> usize { v.len() }
struct R { items: Vec<i32> }
struct O { o: Option<String> }
"""


@pytest.mark.parametrize("name", OUT_OF_PLACE)
def test_a_move_out_of_an_index_or_from_behind_a_reference_is_refused(name, tmp_path):
    body, complaint = OUT_OF_PLACE[name]
    source = source_of(OUT_OF_PLACE_ITEMS + body if "// main" in body else OUT_OF_PLACE_ITEMS + "// main\n" + body)
    ours = refused_by_both(source, tmp_path, ("E0507",))
    assert f"{line_marked(source, '// here')}. satır: {complaint}" in ours.stderr, ours.stderr


# The nearest programs that rustc builds: a copy, a new value, a borrow, a Copy type, a move on a path that leaves,
# a loop that leaves after the move, a fresh binding in each pass, a pattern that binds by reference or nothing.
AGREED = {
    "what inner fns give that is Copy or a reference, or cloned": (
        "fn count() -> usize { 3 }\nfn first(v: &Vec<String>) -> &String { &v[0] }\nfn same<T>(x: T) -> T { x }\n"
        "fn mk() -> String { String::from(\"m\") }\nlet v = vec![String::from(\"a\")];\nlet a = count();\nlet b = a;\n"
        "let c = first(&v);\nlet d = c;\nlet e = same(7u8);\nlet f = e;\nlet g = mk();\nlet h = g.clone();\n"
        "let i = same(&g);\nlet j = i;\nprintln!(\"{} {} {} {} {} {} {} {} {} {} {}\", a, b, c, d, e, f, g, h, i, j, n);"),
    "what a method of a generic impl gives where the value's type parameter is Copy or a reference": (
        "struct Kg<T> { v: T }\nimpl<T: Clone> Kg<T> {\n    fn get(&self) -> T { self.v.clone() }\n    fn pair(&self) -> (T, u8) { (self.v.clone(), 1) }\n}\n"
        "// main\nlet k = Kg { v: 3u8 };\nlet a = k.get();\nlet b = a;\nlet l = Kg { v: \"l\" };\nlet c = l.get();\nlet d = c;\n"
        "let (e, f) = l.pair();\nlet g = e;\nlet s = Kg { v: String::from(\"s\") };\nlet h = s.get().clone();\nlet i = h.clone();\n"
        "println!(\"{} {} {} {} {} {} {} {} {}\", a, b, c, d, e, f, g, h, i);"),
    "items of an adapter named like a function": (
        "let v = vec![String::from(\"a\"), String::from(\"b\")];\nfor s in v.iter().take(2) {\n    let t = s;\n"
        "    println!(\"{} {}\", s, t);\n}\nfor s in v.clone().into_iter().take(2) {\n    let t = s.clone();\n"
        "    println!(\"{} {} {}\", s, t, take(s.clone()));\n}"),
    "a clone": "let a = String::from(\"x\");\nlet b = a.clone();\nprintln!(\"{} {}\", a, b);",
    "a new value after the move": "let mut a = vec![1, 2];\nlet b = a;\na = vec![9];\na.push(3);\n"
                                  "println!(\"{:?} {:?}\", a, b);",
    "a new value in each pass": "let mut s = String::from(\"s\");\nfor i in 0..3 {\n    let x = s;\n"
                                "    s = format!(\"{}{}\", x, i);\n}\nprintln!(\"{}\", s);\n"
                                "let mut acc = String::new();\nfor _ in 0..2 { acc = acc + \"a\"; }\nprintln!(\"{}\", acc);",
    "a borrow": "let a = String::from(\"e\");\nlet r = &a;\nlet l = take(a.clone());\nprintln!(\"{} {} {}\", r, a, l);",
    "Copy types": "let k = C { x: 1 };\nlet k2 = k;\nlet o = Some(k);\nlet o2 = o;\nlet t = (1, 'c');\nlet t2 = t;\n"
                  "let r = &String::new();\nlet r2 = r;\nprintln!(\"{:?} {:?} {:?} {:?} {:?} {:?} {} {}\", "
                  "k, k2, o, o2, t, t2, r, r2);",
    "a move on a path that returns": "let a = String::from(\"a\");\nif n > 5 {\n    take(a);\n    return;\n}\n"
                                     "match n {\n    9 => { drop(a); std::process::exit(1); }\n    8 => panic!(\"no\"),\n"
                                     "    _ => {}\n}\nprintln!(\"{}\", a);",
    "a loop that leaves after the move": "let w = vec![1, 2];\nloop {\n    let w2 = w;\n    println!(\"{:?}\", w2);\n"
                                         "    break;\n}\nlet outer = String::from(\"o\");\n"
                                         "'l: for i in 0..3 {\n    for j in 0..3 {\n"
                                         "        if i + j == 2 {\n            let moved = outer;\n"
                                         "            println!(\"{} {} {}\", i, j, moved);\n            break 'l;\n"
                                         "        }\n    }\n}",
    "a move in a fresh binding of each pass": "for i in 0..2 {\n    let s = format!(\"{}\", i);\n    let t = s;\n"
                                              "    println!(\"{}\", t);\n}",
    "patterns that bind nothing or by reference": "let o = Some(String::from(\"o\"));\n"
                                                  "if let Some(ref x) = o { println!(\"{}\", x); }\n"
                                                  "match &o { Some(x) => println!(\"{}\", x), None => {} }\n"
                                                  "match o { Some(_) => {}, None => {} }\nlet _ = o;\n"
                                                  "println!(\"{:?} {}\", o, o.is_some());\nlet p = P::new(\"p\");\n"
                                                  "let P { name: ref nn, .. } = p;\nlet P { age, .. } = p;\n"
                                                  "println!(\"{} {} {:?}\", nn, age, p);",
    "methods that borrow": "let mut o = Some(String::from(\"q\"));\nprintln!(\"{}\", o.as_ref().unwrap());\n"
                           "let taken = o.take();\nlet p = P::new(\"x\");\nlet st = p.show();\n"
                           "println!(\"{:?} {:?} {} {}\", taken, o, st, p.into_name());",
    "a field moved, another used, the field given back": "let mut p = P::new(\"x\");\nlet name = p.name;\n"
                                                         "println!(\"{} {}\", name, p.age);\np.name = String::from(\"y\");\n"
                                                         "println!(\"{:?}\", p);",
    "closures that borrow": "let a = String::from(\"a\");\nlet f = || println!(\"{}\", a);\nf();\n"
                            "let g = move || a.len();\nprintln!(\"{}\", g());\nlet v = vec![1];\n"
                            "let h = || v.len();\nprintln!(\"{} {:?}\", h(), v);",
    "a move closure that takes one field": "let p = P::new(\"m\");\nlet f = move || p.name.len();\n"
                                           "println!(\"{} {}\", f(), p.age);",
    "a while let that gives a new value": "let mut a = Some(String::from(\"w\"));\nwhile let Some(s) = a {\n"
                                          "    println!(\"{}\", s);\n    a = if s.len() < 3 { Some(s + \"w\") } else "
                                          "{ None };\n}",
    "an assignment that takes tuples apart": "let mut s = String::new();\nlet mut a = 0;\n"
                                             "for i in 0..3 { (s, a) = (format!(\"{}{}\", s, i), a + i); }\n"
                                             "println!(\"{} {}\", s, a);",
    "Copy arrays, and names bound by reference": "let a = [1, 2];\nlet b = a;\nlet o = Some(String::from(\"x\"));\n"
                                                 "if let Some(s) = &o { println!(\"{}\", s); }\n"
                                                 "let e = E::One(String::from(\"e\"));\n"
                                                 "match &e { E::One(s) => println!(\"{}\", s), E::Two => {} }\n"
                                                 "let mut v = vec![String::from(\"p\")];\n"
                                                 "while let Some(top) = v.pop() { println!(\"{}\", top); }\n"
                                                 "println!(\"{:?} {:?} {:?} {:?} {:?}\", a, b, o, e, v);",
    "what is behind a reference, borrowed or copied": "impl W {\n    fn text(&self) -> &str { &self.s }\n"
                                                       "    fn owned(&self) -> String { self.s.clone() }\n"
                                                       "    fn taken(&mut self) -> String { std::mem::take(&mut self.s) }\n"
                                                       "}\nfn name(p: &P) -> u32 { let P { name, age } = p; "
                                                       "name.len() as u32 + age }\n// main\n"
                                                       "let mut w = W { s: String::from(\"w\") };\n"
                                                       "let people = vec![P::new(\"a\")];\nlet mut ages = 0;\n"
                                                       "for p in &people { ages += p.age; let n = &p.name; "
                                                       "println!(\"{}\", n); }\nlet r = &people;\nlet r2 = r;\n"
                                                       "println!(\"{} {}\", w.text(), w.owned());\nlet t = w.taken();\n"
                                                       "println!(\"{} {} {} {}\", t, name(&people[0]), ages, "
                                                       "r2.len() + r.len());",
    "closures that are Copy, or called as often as they may be": "let s = String::from(\"a\");\n"
                                                                  "let t = String::from(\"b\");\nlet f = || s.len();\n"
                                                                  "let g = f;\nprintln!(\"{} {}\", f(), g());\n"
                                                                  "let h = move || t.len();\n"
                                                                  "println!(\"{} {}\", h(), h());\nlet m = 5;\n"
                                                                  "let k = move || m + 1;\nlet k2 = k;\n"
                                                                  "println!(\"{} {}\", k(), k2());\nlet v = vec![1];\n"
                                                                  "let once = move || v;\nprintln!(\"{:?}\", once());",
    # Inference gives a reference the type of what it refers to: what a collection of references yields, a clone of
    # a reference to a reference, or elements by reference are Copy, and may be used after they are given on.
    "references that inference types as what they refer to": "let v = vec![String::from(\"a\"), String::from(\"b\")];\n"
                                                             "let mut refs: Vec<&String> = v.iter().collect();\n"
                                                             "let top = refs.pop().unwrap();\nlet again = top;\n"
                                                             "let most = v.iter().max().unwrap();\nlet m2 = most;\n"
                                                             "let pair = &refs[0];\nlet c = pair.clone();\n"
                                                             "let c2 = c;\nfor s in refs.clone().into_iter() {\n"
                                                             "    let t = s;\n    println!(\"{} {}\", s, t);\n}\n"
                                                             "let mut byref: HashMap<i32, &String> = HashMap::new();\n"
                                                             "byref.insert(1, &v[0]);\n"
                                                             "let got = byref.remove(&1).unwrap();\nlet g2 = got;\n"
                                                             "let firsts = v.iter().map(|s| s).collect::<Vec<_>>();\n"
                                                             "let f = firsts[0];\nlet f2 = f;\n"
                                                             "let words = vec![\"w\"];\nlet low = words.iter().next().unwrap().to_owned();\n"
                                                             "let l2 = low;\n"
                                                             "println!(\"{} {} {} {} {} {} {} {} {} {} {}\", top, again, "
                                                             "most, m2, c, c2, got, g2, f, f2, low.len() + l2.len());",
    "a collected value, joined text or popped element used once": "let v = vec![String::from(\"x\")];\n"
                                                                  "let w: Vec<String> = v.iter().cloned().collect();\n"
                                                                  "let j = w.join(\",\");\nlet k = j.clone();\n"
                                                                  "let mut q = w.clone();\nlet p = q.pop().unwrap();\n"
                                                                  "let counts = w.iter().map(|s| s.len()).collect::<Vec<_>>();\n"
                                                                  "let c2 = counts.clone();\n"
                                                                  "for s in w.clone().into_iter() { let t = s.clone(); "
                                                                  "println!(\"{} {}\", s, t); }\n"
                                                                  "println!(\"{:?} {} {} {} {:?} {:?} {:?}\", w, j, k, p, "
                                                                  "counts, c2, q);",
    "what a Box, an Rc or a map's index holds, borrowed or copied": "let b = Box::new(String::from(\"b\"));\n"
                                                                    "let r = &*b;\nprintln!(\"{} {} {}\", r, b.as_ref(), b.len());\n"
                                                                    "let bn = Box::new(5);\nlet x = *bn + 1;\n"
                                                                    "let bc = Box::new(C { x: 3 });\nlet c = *bc;\n"
                                                                    "println!(\"{} {} {:?} {:?}\", x, bn, c, bc);\n"
                                                                    "let rc = std::rc::Rc::new(String::from(\"r\"));\n"
                                                                    "let r2 = std::rc::Rc::clone(&rc);\nlet rr = &*rc;\n"
                                                                    "let seven = *std::rc::Rc::new(7);\n"
                                                                    "println!(\"{} {} {} {} {}\", rr, r2, rc.len(), "
                                                                    "*rc == \"r\", seven);\n"
                                                                    "let mut m: HashMap<&str, String> = HashMap::new();\n"
                                                                    "m.insert(\"k\", String::from(\"v\"));\n"
                                                                    "let s = m[\"k\"].clone();\nlet l = m[\"k\"].len();\n"
                                                                    "let rf = &m[\"k\"];\nlet eq = m[\"k\"] == \"v\";\n"
                                                                    "let mut counts: HashMap<String, i32> = HashMap::new();\n"
                                                                    "counts.insert(String::from(\"a\"), 1);\n"
                                                                    "let one = counts[\"a\"] + 1;\n"
                                                                    "let v = vec![String::from(\"a\")];\n"
                                                                    "let f = v.first().unwrap().clone();\n"
                                                                    "let g = &*v.last().unwrap();\nlet nums = vec![4];\n"
                                                                    "let n0 = *nums.first().unwrap();\n"
                                                                    "println!(\"{} {} {} {} {} {} {} {} {}\", s, l, rf, eq, "
                                                                    "one, f, g, n0, m[\"k\"]);",
    "a trait's methods that borrow, and calls of one that takes self on a copy": "trait Look {\n"
                                                                                  "    fn eat(self) -> usize;\n"
                                                                                  "    fn look(&self) -> usize;\n"
                                                                                  "    fn twice(&self) -> usize { "
                                                                                  "self.look() * 2 }\n}\n"
                                                                                  "impl Look for String {\n"
                                                                                  "    fn eat(self) -> usize { self.len() }\n"
                                                                                  "    fn look(&self) -> usize { self.len() }\n"
                                                                                  "}\nimpl Look for W {\n"
                                                                                  "    fn eat(self) -> usize { 0 }\n"
                                                                                  "    fn look(&self) -> usize { self.s.len() }\n"
                                                                                  "}\n// main\n"
                                                                                  "let s = String::from(\"ab\");\n"
                                                                                  "let w = W { s: s.clone() };\n"
                                                                                  "println!(\"{} {} {} {} {}\", s.look(), "
                                                                                  "s.twice(), w.look(), Look::look(&s), "
                                                                                  "s.clone().eat());\n"
                                                                                  "println!(\"{} {}\", s, w.eat());",
    "a trait's method that takes self, of an impl for a reference": "trait Eat {\n    fn eat(self) -> usize;\n}\n"
                                                                    "impl Eat for &String {\n"
                                                                    "    fn eat(self) -> usize { self.len() }\n}\n"
                                                                    "impl Eat for &Vec<i32> {\n"
                                                                    "    fn eat(self) -> usize { self.len() }\n}\n"
                                                                    "impl Eat for &W {\n"
                                                                    "    fn eat(self) -> usize { self.s.len() }\n}\n"
                                                                    "// main\nlet x = String::from(\"ab\");\n"
                                                                    "let v = vec![1];\nlet w = W { s: x.clone() };\n"
                                                                    "println!(\"{} {} {} {} {} {}\", x.eat(), x.eat(), "
                                                                    "v.eat(), v.eat(), w.eat(), w.eat());\n"
                                                                    "println!(\"{} {:?} {}\", x, v, w.s);",
    "a struct update that takes Copy fields, or leaves the field used": "let base = P::new(\"b\");\n"
                                                                        "let q = P { name: String::from(\"q\"), ..base };\n"
                                                                        "println!(\"{:?} {:?}\", base, q);\n"
                                                                        "let base2 = P::new(\"c\");\n"
                                                                        "let r = P { age: 3, ..base2 };\n"
                                                                        "println!(\"{} {:?}\", base2.age, r);\n"
                                                                        "let mut base3 = P::new(\"d\");\n"
                                                                        "let n = base3.name;\n"
                                                                        "let t = P { name: n, ..base3 };\n"
                                                                        "base3.name = String::from(\"e\");\n"
                                                                        "println!(\"{:?} {:?}\", t, base3);",
    "what a closure, a generic function or a method gives, where it is a reference or Copy": "fn id<T>(x: T) -> T {\n"
                                                                                             "    x\n}\n// main\n"
                                                                                             "let v = vec![String::from(\"a\")];\n"
                                                                                             "let t = id(5);\nlet t2 = t;\n"
                                                                                             "let rs = id(&v[0]);\nlet rs2 = rs;\n"
                                                                                             "let refer = |i: usize| &v[i];\n"
                                                                                             "let q = refer(0);\nlet q2 = q;\n"
                                                                                             "let mk = || 5;\nlet a = mk();\n"
                                                                                             "let a2 = a;\nlet p = P::new(\"p\");\n"
                                                                                             "let st = p.show();\n"
                                                                                             "let st2 = st.clone();\n"
                                                                                             "let mut os: Option<&String> = "
                                                                                             "Some(&v[0]);\nlet ts = os.take();\n"
                                                                                             "let ts2 = ts;\n"
                                                                                             "let strs = vec![\"w\"];\n"
                                                                                             "let d = strs.first().copied()."
                                                                                             "unwrap_or_default();\nlet d2 = d;\n"
                                                                                             "let c = v.iter().cloned()."
                                                                                             "collect::<Vec<_>>();\n"
                                                                                             "let first = &c[0];\n"
                                                                                             "println!(\"{} {} {} {} {} {} {} {} "
                                                                                             "{} {} {:?} {:?} {} {} {} {:?}\", t, t2, "
                                                                                             "rs, rs2, q, q2, a, a2, st, st2, ts, "
                                                                                             "ts2, d, d2, first, os);",
    "a match on a borrow, by ref, or binding nothing": "let opt = Some(String::from(\"o\"));\n"
                                                       "match &opt { Some(s) => println!(\"{}\", s), None => {} }\n"
                                                       "if let Some(ref s) = opt { println!(\"{}\", s); }\n"
                                                       "match opt { Some(_) => println!(\"some\"), None => {} }\n"
                                                       "match opt { None => println!(\"none\"), _ => {} }\n"
                                                       "println!(\"{}\", opt.is_some());",
    # Patterns that take only Copy parts, or by `ref`, of a Box, behind a reference or as parameters; a Box whole
    # again after a new value.
    "patterns that take Copy parts or borrow": "#[derive(Debug)]\nenum Sh {\n    Round(f64),\n    Named(String),\n}\n"
                                               "impl Sh {\n    fn k(&self) -> f64 {\n        match *self {\n"
                                               "            Sh::Round(r) => r,\n"
                                               "            Sh::Named(ref s) => s.len() as f64,\n        }\n    }\n}\n"
                                               "fn size(&(ref a, b): &(String, i32)) -> usize { a.len() + b as usize }\n"
                                               "fn both((a, b): (String, i32)) -> String { format!(\"{}{}\", a, b) }\n"
                                               "// main\nlet b = Box::new((String::from(\"a\"), 1));\n"
                                               "let (ref s, k) = *b;\nprintln!(\"{} {} {:?}\", s, k, b);\n"
                                               "let (taken, _) = *b;\nprintln!(\"{} {}\", taken, b.1);\n"
                                               "let c = Box::new((1, 2));\nlet (x, y) = *c;\n"
                                               "let mut d = Box::new((String::from(\"p\"), String::from(\"q\")));\n"
                                               "let (p, q) = *d;\nd = Box::new((q, p));\n"
                                               "let v = vec![(String::from(\"v\"), 1)];\n"
                                               "let lens: Vec<usize> = v.iter().map(|(s, k)| s.len() + *k as usize).collect();\n"
                                               "let f = |&(ref s, k): &(String, i32)| s.len() + k as usize;\n"
                                               "let t = (String::from(\"t\"), 2);\n"
                                               "println!(\"{} {} {:?} {:?} {} {} {} {}\", x, y, c, d, f(&v[0]), size(&t), "
                                               "both(t), Sh::Round(1.5).k() + Sh::Named(String::from(\"ab\")).k());\n"
                                               "println!(\"{:?} {:?}\", lens, v);",
    "closures that change what they took, called in place or lent": "fn run<F: FnMut()>(f: &mut F) {\n    f();\n}\n"
                                                                    "// main\nlet mut x = 0;\nlet mut c = || x += 1;\n"
                                                                    "c();\nc();\n{\n    let d = &mut c;\n    d();\n}\n"
                                                                    "run(&mut c);\nlet k = 3;\n"
                                                                    "let g = || {\n    let mut y = k;\n    y += 1;\n"
                                                                    "    y\n};\nlet h = g;\n"
                                                                    "println!(\"{} {} {}\", x, g(), h());",
    "what a trait's impl, an operator or a default gives, where it is Copy or a reference": (
        COUNTER + MAKE + "impl Make for U {\n    type Out = String;\n"
        "    fn make(&self) -> <U as Make>::Out { String::from(\"m\") }\n}\n"
        "trait Lend {\n    type Out;\n    fn lend(&self) -> &Self::Out;\n}\n"
        "impl Lend for W {\n    type Out = String;\n    fn lend(&self) -> &Self::Out { &self.s }\n}\n"
        "impl std::ops::Add for C {\n    type Output = C;\n    fn add(self, o: C) -> C { C { x: self.x + o.x } }\n}\n"
        "impl std::ops::Sub for W {\n    type Output = usize;\n"
        "    fn sub(self, o: W) -> usize { self.s.len() - o.s.len() }\n}\n"
        "fn pick<T: Default + Clone>(x: &T) -> T { x.clone() }\nfn eat(x: &[i32]) -> usize { x.len() }\n// main\n"
        "let mut it = Counter { n: 0 };\nwhile let Some(s) = it.next() {\n    let t = &s;\n"
        "    println!(\"{} {}\", s, t);\n}\nlet a = U.make();\nlet b = a.clone();\n"
        "let w = W { s: String::from(\"w\") };\nlet l = w.lend();\nlet l2 = l;\n"
        "let c = C { x: 1 } + C { x: 2 };\nlet c2 = c;\n"
        "let n = W { s: String::from(\"ab\") } - W { s: String::from(\"a\") };\nlet n2 = n;\n"
        "let d = D::default();\nlet e = d.v.len();\nlet text = String::from(\"p\");\nlet p = pick(&&text[..]);\n"
        "let p2 = p;\nlet sl = Default::default();\nlet sl2 = sl;\nlet st = Default::default();\nlet st2 = st;\n"
        "let st3: &str = st;\n"
        "println!(\"{} {} {} {} {:?} {:?} {} {} {:?} {} {} {} {} {} {} {} {}\", a, b, l, l2, c, c2, n, n2, d, e, p, p2, "
        "eat(sl), eat(sl2), st, st2, st3);"),
    "what an if gives where a branch lends, declares what it gives, or is Copy": "let a = String::from(\"a\");\n"
                                                                               "let z = String::from(\"z\");\n"
                                                                               "let r = if n > 0 { &a } else { &z };\n"
                                                                               "let r2 = r;\n"
                                                                               "let k = if n > 0 { let a = 5; a } else { 6 };\n"
                                                                               "let k2 = k;\n"
                                                                               "let o = Some(String::from(\"o\"));\n"
                                                                               "let c = if let Some(x) = &o { x } else { &a };\n"
                                                                               "let c2 = c;\n"
                                                                               "println!(\"{} {} {} {} {} {} {}\", r, r2, k, k2, "
                                                                               "c, c2, a);",
    # Collections shown by what is put in: what lends or copies an element stays valid, and one of references, of
    # numbers or of Copy parts holds Copy values.
    "collections shown by what is put in, used by lending or copying": "let s = String::from(\"s\");\n"
        "let mut v = Vec::new();\nv.push(s.clone());\nv.push(String::from(\"t\"));\n"
        "for x in &v {\n    println!(\"{}\", x);\n}\nfor x in v.iter() {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\n"
        "let a = &v[0];\nlet b = v[0].clone();\nprintln!(\"{} {} {}\", a, b, v.len());\n"
        "let mut r = Vec::new();\nr.push(&s);\nr.push(&s);\nlet c = r[0];\nlet d = c;\n"
        "let mut k = Vec::new();\nk.push((1, 'a'));\nk.push((2, 'b'));\nlet e = k[0];\nlet f = e;\n"
        "let mut cs = Vec::new();\ncs.push(C { x: 1 });\nlet g = cs[0];\nlet h = g;\n"
        "println!(\"{} {} {:?} {:?} {:?} {:?}\", c, d, e, f, g, h);\n"
        "let mut m = std::collections::BTreeMap::new();\nm.insert(\"j\", vec![1]);\n"
        "*m.entry(\"k\").or_insert(vec![]) = vec![2];\n"
        "for (key, val) in &m {\n    let w = val;\n    println!(\"{} {:?} {:?}\", key, val, w);\n}\n"
        "let taken = m.remove(\"j\").unwrap();\nprintln!(\"{:?} {:?}\", taken, m.get(\"k\"));\n"
        "let mut q = std::collections::VecDeque::new();\nq.push_back(String::from(\"q\"));\n"
        "q.push_front(String::from(\"p\"));\nwhile let Some(z) = q.pop_front() {\n    println!(\"{}\", z);\n}\n"
        "let mut stack = Vec::new();\nfor i in 0..3 {\n    if let Some(top) = stack.pop() {\n"
        "        let t = &top;\n        println!(\"{} {}\", top, t);\n    }\n    stack.push(i.to_string());\n}\n"
        "let mut filled = Vec::new();\nfilled.resize(2, String::new());\nfilled[0] = String::from(\"f\");\n"
        "let first = filled[0].len();\nlet second = std::mem::take(&mut filled[1]);\n"
        "println!(\"{} {:?} {}\", first, filled, second);",
    "a map's values lent by a for, its keys and Copy values taken": "let mut m = std::collections::BTreeMap::new();\n"
        "m.insert(String::from(\"a\"), String::from(\"x\"));\nm.insert(String::from(\"b\"), String::from(\"y\"));\n"
        "for (k, v) in &m {\n    let w = v;\n    println!(\"{} {} {}\", k, v, w);\n}\n"
        "for (k, v) in m.iter_mut() {\n    v.push_str(k);\n}\nfor v in m.values() {\n    let w = v;\n"
        "    println!(\"{} {}\", v, w);\n}\nlet mut counts = HashMap::new();\ncounts.insert(1, 2);\n"
        "for (k, c) in counts {\n    let d = c;\n    println!(\"{} {} {}\", k, c, d);\n}\n"
        "for (k, v) in m {\n    let w = v;\n    println!(\"{} {}\", k, w);\n}",
    "what map gives where it lends or is Copy": "let names = vec![String::from(\"ab\"), String::from(\"c\")];\n"
        "let views: Vec<_> = names.iter().map(|s| s.as_str()).collect();\n"
        "let cut: Vec<_> = names.iter().map(|s| &s[..1]).collect();\n"
        "let lens = names.iter().map(|s| s.len()).collect::<Vec<_>>();\n"
        "let words = vec![\"x\", \"y\"];\nlet same: Vec<_> = words.iter().map(|w| w.clone()).collect();\n"
        "for v in views {\n    let u = v;\n    println!(\"{} {}\", v, u);\n}\n"
        "for c in cut.iter().map(|c| *c) {\n    let d = c;\n    println!(\"{} {}\", c, d);\n}\n"
        "for w in same {\n    let x = w;\n    println!(\"{} {}\", w, x);\n}\n"
        "for n in names.iter().map(|s| s.len() * 2) {\n    let m = n;\n    println!(\"{} {}\", n, m);\n}\n"
        "for t in names.iter().map(|s| s.to_uppercase()) {\n    let r = &t;\n    println!(\"{} {}\", t, r);\n}\n"
        "println!(\"{:?}\", lens);",
    "generic results of Copy values and of references": GENERIC + "// main\n"
        "let a = largest(&[3, 1]);\nlet b = a;\nlet words = vec![\"x\", \"y\"];\nlet c = largest(&words);\n"
        "let d = c;\nlet e = first(&vec![C { x: 1 }]).unwrap();\nlet f = e;\nlet s = String::from(\"s\");\n"
        "let g = left((&s, 1));\nlet h = g;\nlet i = unbox(Box::new(&s));\nlet j = i;\nlet k = twice(&'k');\n"
        "let names = vec![String::from(\"n\")];\nlet l = largest(&names);\nlet m = l.clone();\n"
        "println!(\"{} {} {} {} {:?} {:?} {} {} {} {} {:?} {} {}\", a, b, c, d, e, f, g, h, i, j, k, l, m);",
    "what walks give where it lends or is Copy": "let v = vec![String::from(\"a\"), String::from(\"bb\")];\n"
        "let l = v.iter().max_by_key(|s| s.len()).unwrap();\nlet l2 = l;\nlet r = v.iter().rev().next().unwrap();\n"
        "let r2 = r;\nlet n = v.iter().cloned().filter(|s| s.len() > 1).count();\n"
        "let big = vec![3, 9, 4].into_iter().max().unwrap();\nlet big2 = big;\nlet text = String::from(\" ab \");\n"
        "let at = text.trim().find('b');\nlet at2 = at;\nlet most = v.iter().map(|w| w.len()).max();\n"
        "let last = \"a b\".split(' ').last().unwrap();\nlet last2 = last;\n"
        "let c = v.iter().cloned().next().unwrap();\nlet c2 = c.clone();\n"
        "let args = std::env::args().skip(1).count();\n"
        "println!(\"{} {} {} {} {} {} {} {:?} {:?} {:?} {} {} {} {} {}\", l, l2, r, r2, n, big, big2, at, at2, most, "
        "last, last2, c, c2, args);",
    "Options first None, shown by references, numbers or clones": "let v = vec![String::from(\"a\"), String::from(\"bb\")];\n"
        "let mut longest = None;\nfor s in &v {\n    if s.len() > 1 {\n        longest = Some(s);\n    }\n}\n"
        "let l = longest.unwrap();\nlet l2 = l;\nlet mut count = None;\ncount = Some(3);\nlet k = count;\n"
        "let mut copy = None;\nfor s in &v {\n    copy = Some(s.clone());\n}\nif let Some(c) = &copy {\n"
        "    println!(\"{}\", c);\n}\nlet taken = copy.take();\nlet mut slot = None;\n"
        "slot = Some(String::from(\"x\"));\nlet r = slot.clone();\n"
        "println!(\"{} {} {:?} {:?} {:?} {:?} {:?} {:?}\", l, l2, count, k, copy, taken, r, slot);",
    "walks that a binding holds, of references, Copy items or clones, and a peek that lends": WORDS +
        "let mut it = v.iter().skip(0);\nlet a = it.next().unwrap();\nlet b = a;\nfor x in it.by_ref() {\n"
        "    let y = x;\n    println!(\"{x} {y}\");\n}\nlet mut nums = vec![1, 2, 3].into_iter();\n"
        "let c = nums.next().unwrap();\nlet d = c;\nlet mut cl = v.iter().cloned();\nlet e = cl.next().unwrap();\n"
        "let f = e.clone();\nlet mut p = v.clone().into_iter().peekable();\nlet g = p.peek().unwrap();\nlet h = g;\n"
        "println!(\"{h} {g}\");\nlet first: Vec<String> = p.by_ref().take(1).collect();\nlet k = p.clone().count();\n"
        "let rest: Vec<String> = p.collect();\nlet mut w = v.iter();\nlet m = w.len();\nlet s = w.count();\n"
        "w = v.iter();\nlet mut t = v.clone().into_iter();\nlet mut next = || t.next();\nlet o = next();\nlet q = next();\n"
        "println!(\"{a} {b} {c} {d} {e} {f} {:?} {k} {:?} {m} {s} {:?} {:?} {:?}\", first, rest, w.next(), o, q);",
    "what is taken out before the first put of a Copy value or a reference":
        "let mut v = Vec::new();\nif let Some(s) = v.pop() {\n    let t = s;\n    println!(\"{t}\");\n}\n"
        "v.push(String::from(\"y\"));\nlet mut w: Vec<i32> = Vec::new();\nlet k = w.pop();\nlet k2 = k;\nw.push(3);\n"
        "let s = String::new();\nlet mut r = Vec::new();\nlet q = r.pop();\nlet q2 = q;\nr.push(&s);\n"
        "for x in v.clone() {\n    let y = x.clone();\n    println!(\"{x} {y}\");\n}\nlet mut slot = None;\n"
        "let a = slot;\nlet b = a;\nslot = Some(3);\nlet mut lent = None;\nif let Some(x) = lent.take() {\n"
        "    println!(\"{}\", x);\n}\nlent = Some(&s);\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", v, w, k, k2, q, q2, a, b, slot, lent);",
    "walks of bounded parameters, of references, Copy, lent or cloned":
        "#[derive(Clone, Copy)]\nstruct Z(u8);\nimpl Iterator for Z {\n    type Item = u8;\n"
        "    fn next(&mut self) -> Option<u8> {\n        self.0 += 1;\n        if self.0 > 3 { None } else { Some(self.0) }\n"
        "    }\n}\nfn copied<I: Iterator<Item = u8> + Copy>(it: I) -> usize {\n    let b = it;\n    let c = it;\n"
        "    b.count() + c.count()\n}\nfn lent<'a, I: Iterator<Item = &'a String>>(mut it: I) -> usize {\n"
        "    let a = it.next().unwrap();\n    let b = a;\n    a.len() + b.len()\n}\n"
        "fn cloned<I: Iterator<Item = String> + Clone>(mut it: I) -> usize {\n    let a = it.next().unwrap();\n"
        "    let b = a.clone();\n    let again = it.clone();\n    let mut k = a.len() + b.len() + again.count();\n"
        "    for x in it.by_ref() {\n        k += x.len();\n    }\n    k + it.count()\n}\n"
        "fn through(it: &mut impl Iterator<Item = String>) -> usize {\n    let r = it;\n    let s = r.next().unwrap();\n"
        "    let t = s.clone();\n    s.len() + t.len() + r.count()\n}\n"
        "fn boxed(mut it: Box<dyn Iterator<Item = String>>) -> usize {\n    let a = it.next().unwrap();\n"
        "    let b = a.clone();\n    a.len() + b.len()\n}\n" + MAKE +
        "impl Make for C {\n    type Out = i32;\n    fn make(&self) -> i32 {\n        self.x\n    }\n}\n"
        "fn made<T: Make<Out = i32>>(t: T) -> i32 {\n    let a: T::Out = t.make();\n    let b = a;\n    a + b\n}\n// main\n"
        "let v = vec![String::from(\"a\"), String::from(\"bb\")];\nlet mut w = v.clone().into_iter();\n"
        "println!(\"{} {} {} {}\", copied(Z(0)), lent(v.iter()), cloned(v.clone().into_iter()), through(&mut w));\n"
        "println!(\"{:?} {} {}\", w.next(), boxed(Box::new(v.into_iter())), made(C { x: 4 }));",
    "Results of Copy values, of references, and Results lent or cloned": RESULTS +
        "fn go(n: usize) -> Result<i32, String> {\n    let a = code(n)?;\n    let b = a;\n    Ok(a + b)\n}\n// main\n"
        "let r = pair(n);\nlet q = r;\nlet x = code(n).unwrap();\nlet y = x;\nlet c = code(n);\n"
        "if let Ok(v) = c {\n    println!(\"{v}\");\n}\nmatch c {\n    Ok(v) => println!(\"{v}\"),\n    Err(_) => {}\n}\n"
        "let s = read(n);\nmatch &s {\n    Ok(t) => println!(\"{t}\"),\n    Err(e) => println!(\"{e}\"),\n}\n"
        "if let Ok(ref t) = s {\n    println!(\"{t}\");\n}\nif let Ok(_) = s {\n    println!(\"ok\");\n}\n"
        "let l = s.as_ref().map(|t| t.len());\nlet u = s.as_ref().unwrap();\nlet u2 = u;\nlet cl = s.clone();\n"
        "let w = String::from(\"w\");\nlet lent: Result<&String, u8> = Ok(&w);\nlet lent2 = lent;\n"
        "let e = pair(n).map_err(|e| e + 1);\nlet e2 = e;\nlet o = Some(3).ok_or(&w);\nlet o2 = o;\n"
        "let mut again = read(n);\nlet moved = again;\nagain = read(n + 1);\n"
        "println!(\"{:?} {:?} {x} {y} {:?} {:?} {u} {u2} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", r, q, c, "
        "s, l, cl, lent, lent2, e, e2, o, o2, go(n), moved, again);",
    "references that the library lends, and clones of them that stay references": "#[derive(Debug)]\n"
        "struct N { s: String }\n// main\nlet v = vec![String::from(\"a\"), String::from(\"bb\")];\n"
        "let r = v.first().unwrap();\nlet r2 = r;\nlet l = v.last().unwrap();\nlet l2 = l;\n"
        "let w: Vec<&String> = v.iter().collect();\nlet c = w.first().unwrap().clone();\nlet c2 = c;\n"
        "let s: &[String] = &v;\nlet sc = s.clone();\nlet sc2 = sc;\n"
        "let ns = vec![N { s: String::from(\"n\") }];\nlet nr = ns.first().unwrap().clone();\nlet nr2 = nr;\n"
        "let k = v.iter().filter(|s| {\n    let t = s.clone();\n    let u = t;\n    t.len() + u.len() > 2\n}).count();\n"
        "println!(\"{r} {r2} {l} {l2} {c} {c2} {:?} {:?} {:?} {:?} {k}\", sc, sc2, nr, nr2.s);",
    "Copy values that the library takes out or clones": "let mut v = Vec::new();\nv.push([1, 2]);\n"
        "let x = v.remove(0);\nlet y = x;\nlet mut cs = vec![C { x: 1 }];\nlet c = cs.remove(0);\nlet c2 = c;\n"
        "cs.push(c);\nlet d = cs.first().unwrap().clone();\nlet d2 = d;\nlet e = cs.get(0).cloned();\nlet e2 = e;\n"
        "let mut q = std::collections::VecDeque::new();\nq.push_back(String::from(\"q\"));\nq.push_back(String::new());\n"
        "let o = q.remove(0);\nlet o2 = o.clone();\nif let Some(t) = q.remove(0) {\n    let t2 = t;\n"
        "    println!(\"{t2}\");\n}\nlet lens: Vec<usize> = cs.iter().map(|c| {\n    let a = c;\n    let b = c;\n"
        "    (a.x + b.x) as usize\n}).collect();\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", x, y, c, c2, d, d2, e, e2, o, o2, lens);",
    # What a closure hands back is a reference where it was handed one, or `Copy`; a default may be a `&str` or a
    # slice; a generic function gives a reference of a reference; a clone of a reference to what is `Copy`, or to a
    # slice, is a copy or the reference; each may be used after it is given on.
    "values that inference types, which are references or Copy": INFERRED +
        "fn eat(x: &[i32]) -> usize {\n    x.len()\n}\n// main\nlet v = vec![1, 2];\nlet w = vec![vec![3]];\n"
        "let f = |s| s;\nlet a = f(&v);\nlet a2 = a;\nlet g = |s, t| (t, s);\nlet b = g(&v, 2);\nlet b2 = b;\n"
        "let h = |&s| s;\nlet c = h(&7);\nlet c2 = c;\nlet so = |s| Some(s);\nlet o = so(&v);\nlet o2 = o;\n"
        "let k = |s| { s };\nlet t = k(\"t\");\nlet t2 = t;\nlet sh = |s| {\n    let s = &v;\n    s\n};\n"
        "let q = sh(vec![0]);\nlet q2 = q;\nprintln!(\"{:?} {:?}\", q, q2);\n"
        "let m = |s| s;\nfor x in &w {\n    let e = m(x);\n    let e2 = e;\n    println!(\"{:?} {:?}\", e, e2);\n}\n"
        "let i = id(&w);\nlet i2 = i;\nfor x in w.iter() {\n    let j = id(x);\n    let j2 = j;\n"
        "    println!(\"{:?} {:?}\", j, j2);\n}\nlet mut st = Default::default();\nif n > 5 {\n    st = \"q\";\n}\n"
        "let st2 = st;\nlet mut sl = Default::default();\nif n > 5 {\n    sl = &v[..];\n}\nlet sl2 = sl;\n"
        "let eq = sl == v;\nlet fed = Default::default();\nlet fed2 = fed;\nlet ds = Default::default();\n"
        "let ds2: &[i32] = ds;\nlet dt = Default::default();\nlet dt2: &str = dt;\nlet dv = Default::default();\n"
        "println!(\"{:?} {:?} {:?} {dt} {dt2} {:?}\", ds, ds2, dv, dt.len());\nlet dv2: Vec<u8> = dv;\n"
        "let arr = [[1], [2]];\n"
        "let ac = (&arr).clone();\nlet ac2 = ac;\nlet sc = (&w[..]).clone();\nlet sc2 = sc;\n"
        "let text = String::from(\"x\");\nlet rr = & &text;\nlet rc = rr.clone();\nlet rc2 = rc;\n"
        "let rr = &&text;\nlet rd = rr.clone();\nlet rd2 = rd;\nlet ints = [1, 2];\n"
        "let mut ex: Vec<i32> = Vec::new();\n"
        "ex.extend(&ints);\nlet mut er = Vec::new();\ner.extend(w.iter());\nfor x in er {\n    let y = x;\n"
        "    println!(\"{:?} {:?} {rd} {rd2}\", x, y);\n}\nlet e1 = ex.pop().unwrap();\nlet e2 = e1;\n"
        "println!(\"{e1} {e2}\");\n"
        "println!(\"{:?} {:?} {:?} {:?} {c} {c2} {t} {t2} {:?} {:?} {st} {st2} {:?} {:?} {eq} {} {} {:?} {:?} {:?} "
        "{:?} {rc} {rc2} {:?} {:?}\", a, a2, b, b2, i, i2, sl, sl2, eat(fed), eat(fed2), ac, ac2, sc, sc2, o, o2);",
    # A type parameter that a bound makes `Copy` (`T: Copy`, a `where`, a supertrait at any depth, the impl's
    # bound) copies; a reference to any copies; what a clone through a reference gives of one that no bound makes
    # `Clone` is the reference; one that is only borrowed, compared or shown may be used again.
    "values of type parameters that a bound makes Copy, and references to them": """trait Unit: Copy {}
trait Tick: Unit {
    fn n(&self) -> i32;
}
#[derive(Clone, Copy, Debug)]
struct K(i32);
impl Unit for K {}
impl Tick for K {
    fn n(&self) -> i32 { self.0 }
}
struct Hold<T>(T);
impl<T: Copy> Hold<T> {
    fn two(x: T) -> (T, T) { (x, x) }
}
impl<T> Hold<T> where T: Copy {
    fn three(x: T) -> [T; 3] { [x, x, x] }
}
struct Pair<T> {
    v: T,
    n: i32,
}
impl<T: Copy> Pair<T> {
    fn two(&self) -> (T, T) { (self.v, self.v) }
}
impl Pair<u8> {
    fn bytes(&self) -> (u8, u8) { (self.v, self.v) }
}
impl<T> Pair<T> {
    fn other(&self, o: Pair<u8>) -> (u8, u8, i32, i32) { (o.v, o.v, self.n, self.n) }
    fn lent(&self) -> (&T, &T) { (&self.v, &self.v) }
}
fn pair_copied<T: Copy>(o: Pair<T>) -> (T, T) { (o.v, o.v) }
fn pair_lent<'a>(o: Pair<&'a str>) -> (&'a str, &'a str) { (o.v, o.v) }
fn copied<T: Copy>(x: T) -> (T, T) { let a = x; (a, x) }
fn opaque(x: impl std::fmt::Debug + Copy, r: &impl std::fmt::Debug, f: impl Fn(u8) -> u8) -> String {
    let a = x;
    let b = r;
    format!("{:?} {:?} {:?} {:?} {} {}", a, x, b, r, f(1), f(2))
}
fn opaque_unit(x: impl Unit) -> usize { let a = x; let b = x; 2 }
fn as_text(x: impl AsRef<str>) -> usize { let a = x.as_ref().len(); a + x.as_ref().len() }
fn copied_where<T>(x: T) -> (T, T) where T: Copy + std::fmt::Debug { let a = x; (a, x) }
fn ticks<T: Tick>(x: T) -> i32 { let a = x; a.n() + x.n() }
fn lent<T>(r: &T) -> (&T, &T) { let a = r; (a, r) }
fn ref_clone<T>(r: &T) -> (&T, &T) { let c = r.clone(); let d = c; (c, d) }
fn looked<T: std::fmt::Debug + PartialEq + Clone>(x: T, y: T) -> String {
    let same = x == y && x == y;
    let c = x.clone();
    let r = &x;
    format!("{:?} {:?} {:?} {:?} {}", x, x, c, r, same)
}
fn given_back<T>(x: T, y: T, first: bool) -> T {
    let mut a = x;
    let b = a;
    a = y;
    if first { b } else { a }
}
fn at_most_once<T>(x: T, n: usize) -> Option<T> {
    if n > 5 {
        return Some(x);
    }
    for _ in 0..3 {
        let y = x;
        return Some(y);
    }
    None
}
// main
println!("{:?} {:?} {:?} {:?} {}", Hold::two(1), Hold::three('c'), copied(2.5), copied_where("s"),
         ticks(K(4)));
println!("{} {}", opaque('o', &[1], |b| b + 1), as_text("ab"));
let p = Pair { v: 1u8, n: 2 };
println!("{:?} {:?} {:?} {:?}", p.two(), p.bytes(), p.other(Pair { v: 3, n: 0 }), p.lent());
let q: Pair<&str> = Pair { v: "q", n: 1 };
let q2 = q.v;
let qn = q.n;
println!("{:?} {:?} {} {}", pair_copied(Pair { v: 'c', n: 0 }), pair_lent(q), q2, qn);
let s = String::from("s");
println!("{:?} {:?} {} {} {:?}", lent(&s), ref_clone(&s), looked(vec![1], vec![1]), given_back(s.clone(), String::new(), n > 5),
         at_most_once(vec![n], n));""",
    # What a closure hands back through a `let` of its body is of the type of what that `let` is given: a reference,
    # a number, what a typed `let` declares, a name declared again from something else, the other parameter.
    "what a closure hands back through a let, where it is a reference or Copy": "let v = vec![1];\n"
        "let w = String::from(\"w\");\nlet f = |s| {\n    let t = s;\n    t\n};\nlet a = f(&v);\nlet a2 = a;\n"
        "let f2 = |s| {\n    let t = s;\n    t\n};\nlet b = f2(5);\nlet b2 = b;\nlet g = |a, b| {\n    let t = a;\n    let a = b;\n    drop(a);\n    t\n};\n"
        "let c = g(&v, String::new());\nlet c2 = c;\nlet h = |s| {\n    let s = &v;\n    s\n};\n"
        "let d = h(vec![0]);\nlet d2 = d;\nlet k = |s| {\n    let t: &str = s;\n    t\n};\nlet e = k(&w);\n"
        "let e2 = e;\nlet m = |s, n: i32| {\n    let (t, u) = (n, s);\n    drop(u);\n    t\n};\n"
        "let o = m(String::new(), 3);\nlet o2 = o;\nlet p = |s, c: bool| if c { s } else { { s } };\n"
        "let x: Option<usize> = Some(n);\nlet om = x.map(|k| k + 1);\nlet om2 = om;\n"
        "let ol = x.map(|k| &v[k - 1]);\nlet ol2 = ol;\nlet oa = x.and_then(|k| v.get(k));\nlet oa2 = oa;\n"
        "let am = [1, 2].map(|k| k * 2);\nlet am2 = am;\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", om, om2, ol, ol2, oa, oa2, am, am2);\n"
        "let q = p(&w, n > 5);\nlet q2 = q;\nlet r = |s, c: bool| match c {\n    true => s,\n    _ => s,\n};\n"
        "let t = r(&w, n > 5);\nlet t2 = t;\nprintln!(\"{q} {q2} {t} {t2}\");\n"
        "println!(\"{:?} {:?} {b} {b2} {:?} {:?} {:?} {:?} {e} {e2} {o} {o2}\", a, a2, c, c2, d, d2);",
    # What a function's walk or collection gives, where it is Copy or a reference.
    "what a function's walk or collection gives, where it is Copy or a reference": WALKS +
        "let v = vec![String::from(\"v\")];\nlet mut w = Vec::new();\nw.extend(nums());\nlet x = w.pop().unwrap();\n"
        "let x2 = x;\nlet mut r = Vec::new();\nr.extend(refs(&v));\nlet y = r.pop().unwrap();\nlet y2 = y;\n"
        "for z in refs(&v) {\n    let z2 = z;\n    println!(\"{z} {z2}\");\n}\nfor z in nums() {\n    let z2 = z;\n"
        "    println!(\"{z} {z2}\");\n}\nfor (k, c) in counts() {\n    let c2 = c;\n    println!(\"{k} {c} {c2}\");\n}\n"
        "let all: Vec<_> = refs(&v).collect();\nfor a in all {\n    let a2 = a;\n    println!(\"{a} {a2}\");\n}\n"
        "println!(\"{x} {x2} {y} {y2}\");",
    # What a closure gives back by a `return` or a `match`'s arms, where it is a reference or `Copy`.
    "what a closure gives back by a return or by arms that bind names, where it is a reference or Copy":
        "let v = vec![1];\nlet w = String::from(\"w\");\nlet e = String::from(\"e\");\n"
        "let f = |s| {\n    return s;\n};\nlet a = f(&v);\nlet a2 = a;\n"
        "let g = |s| {\n    if n > 5 {\n        return s;\n    }\n    s\n};\nlet b = g(5);\nlet b2 = b;\n"
        "let h = |s| {\n    return s;\n};\nlet c = h(&w);\nlet c2 = c;\n"
        "let k = |m: usize| match m {\n    0 => \"a\",\n    _ => \"b\",\n};\nlet d = k(n);\nlet d2 = d;\n"
        "let o = Some(String::from(\"o\"));\nlet l = |o| match o {\n    Some(s) => s,\n    None => &e,\n};\n"
        "let q = l(o.as_ref());\nlet q2 = q;\nlet cc = |c: C| {\n    return c;\n};\nlet r = cc(C { x: 1 });\n"
        "let r2 = r;\nlet t = |p: (u8, String)| match p {\n    (a, _) => a,\n};\nlet u = t((3, String::new()));\n"
        "let u2 = u;\nlet pr = (String::from(\"p\"), 1u8);\nlet tr = |p| match p {\n    (a, _) => a,\n};\n"
        "let x = tr((&pr.0, pr.1));\nlet x2 = x;\nlet tu = |p| match p {\n    (a, b) => {\n        let _ = b;\n"
        "        a\n    }\n};\nlet y = tu((&w, 1));\nlet y2 = y;\nlet vs = vec![String::from(\"s\")];\n"
        "let fv = |v: &Vec<String>| {\n    for s in v {\n        return s.len();\n    }\n    e.len()\n};\n"
        "let z = fv(&vs);\nlet z2 = z;\nlet nest = |s: String| {\n    let g = || {\n        return 1;\n    };\n"
        "    g() + s.len()\n};\nlet m = nest(String::new());\nlet m2 = m;\n"
        "let sh = |s| {\n    let s = &w;\n    return s;\n};\nlet i = sh(vec![0]);\nlet i2 = i;\n"
        "let ar = |s, c: bool| match c {\n    true => return s,\n    false => s,\n};\nlet k1 = ar(&w, n > 5);\n"
        "let k2 = k1;\nlet il = |o| {\n    if let Some(s) = o { s } else { &e }\n};\nlet p1 = il(o.as_ref());\n"
        "let p2 = p1;\nprintln!(\"{:?} {:?} {} {} {} {} {} {} {} {} {:?} {:?} {} {} {} {} {} {}\", a, a2, b, b2, c, c2, d, d2, q, q2,"
        " r, r2, u, u2, x, x2, y, y2);\nprintln!(\"{} {} {} {} {:?} {:?} {} {} {} {}\", z, z2, m, m2, i, i2, k1, k2, p1, p2);",
    # A field of a generic record whose literal gives its type parameter a reference or a `Copy` value.
    "a field of a generic record that a literal makes a reference or Copy": GENERIC_RECORDS +
        "let s = String::from(\"s\");\nlet v = vec![1];\nlet w = G { v: 5 };\nlet a = w.v;\nlet wr = G { v: &s };\n"
        "let b = wr.v;\nlet wc = G { v: C { x: 1 } };\nlet c = wc.v;\nlet p = Gp { a: 1, b: String::new() };\n"
        "let d = p.a;\nlet wl = G { v: s.len() };\nlet e = wl.v;\nlet t = G2(&v);\nlet f = t.0;\n"
        "let ei = Ge::One(3);\nmatch ei {\n    Ge::One(x) => {\n        let y = x;\n        println!(\"{} {}\", x, y);\n"
        "    }\n    _ => {}\n}\nlet bi = Gl { items: vec![&s] };\nlet mut it = bi.items;\nlet g = it.pop().unwrap();\n"
        "let g2 = g;\nlet o = Go { o: Some(1) };\nlet h = o.o;\nlet sv = Ge::Named { v: C { x: 2 } };\n"
        "if let Ge::Named { v } = sv {\n    let y = v;\n    println!(\"{:?} {:?}\", v, y);\n}\n"
        "let ww = G { v: G { v: 2u8 } };\nlet i = ww.v.v;\nlet wt = G { v: (1, &s) };\nlet j = wt.v;\n"
        "let wn: G<Option<String>> = G { v: None };\nlet k = &wn.v;\nlet ka = K { v: 1 };\nlet kb = ka;\n"
        "let kc = K { v: &s };\nlet kd = kc;\nlet ke = Ke::One(C { x: 1 });\nlet kf = ke;\nlet kg: K<u8> = K { v: 2 };\n"
        "let kh = take_c(kg);\nlet ki: Ke<&str> = Ke::No;\nlet kj = ki;\nlet kk = K { v: K { v: 'c' } };\nlet kl = kk;\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {} {:?} {:?} {:?} {:?}\", ka, kb, kc, kd, ke, kf, kg, kh, ki, kj, kk, kl);\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", a, w.v, b, wr.v, c,"
        " wc.v, d, p.a, e, wl.v, f, t.0, g, g2, h, o.o);\nprintln!(\"{:?} {:?} {:?} {:?} {}\", i, ww.v.v, j, wt.v, k.is_none() && n > 0);",
    # A binding declared without a value whose first value is a clone through a reference: of an array it is a copy,
    # of a reference to a reference that reference, of a number a number; each may be used after it is given on.
    "a let without a value, given a clone through a reference to what is Copy or a reference":
        "let va = vec![[1, 2]];\nlet x;\nx = va.iter().next().unwrap().clone();\nlet x2 = x;\nlet s = String::from(\"s\");\n"
        "let vr = vec![&s];\nlet y;\ny = vr.iter().next().unwrap().clone();\nlet y2 = y;\nlet vn = vec![n];\nlet z;\n"
        "if n > 5 {\n    z = vn.iter().next().unwrap().clone();\n} else {\n    z = 3;\n}\nlet z2 = z;\n"
        "println!(\"{:?} {:?} {} {} {} {}\", x, x2, y, y2, z, z2);",
    # A reference to a reference: its clone is a copy of the reference it refers to, and so is what `*` reads,
    # matches or takes apart of it; a clone of what it refers to that is `Copy` is a copy.
    "copies through a reference to a reference":
        "let s = String::from(\"x\");\nlet v = vec![1];\nlet o = Some(String::from(\"o\"));\nlet r = &&s;\n"
        "let c = r.clone();\nlet c2 = c;\nlet x = *r;\nlet x2 = x;\nlet k = &&5;\nlet e = (*k).clone();\nlet e2 = e;\n"
        "let rv: &&Vec<i32> = &&v;\nlet f = rv.clone();\nlet f2 = f;\nlet refs = vec![&s];\nfor y in refs.iter() {\n"
        "    let z = y.clone();\n    let z2 = z;\n    let w = *y;\n    let w2 = w;\n    println!(\"{} {} {} {}\", z, z2, w, w2);\n}\n"
        "let ow = r.to_owned();\nlet ow2 = ow;\nlet l = (*r).len() + (**r).len();\nlet ro = &&o;\nmatch *r {\n"
        "    t => {\n        let t2 = t;\n        println!(\"{} {}\", t, t2);\n    }\n}\nif let Some(q) = *ro {\n"
        "    let q2 = q;\n    println!(\"{} {}\", q, q2);\n}\nlet pair = (&s, 1);\nlet rp = &&pair;\nlet (a, b) = **rp;\n"
        "let a2 = a;\nlet first = refs.iter().next().unwrap();\nlet g2 = *first;\nlet g3 = *first;\n"
        "println!(\"{} {} {} {} {} {} {:?} {:?} {} {} {}\", c, c2, x, x2, e, e2, f, f2, ow, ow2, l + n);\n"
        "println!(\"{} {} {} {} {}\", a, a2, b, g2, g3);",
    # What a loop's break gives, where it is Copy or a reference, and the breaks of the loops inside it, which give
    # their own loop's value or none.
    "what a loop's break gives, where it is Copy or a reference":
        "let s = String::from(\"x\");\nlet a = loop {\n    break 5;\n};\nlet a2 = a;\nlet b = loop {\n    break &s;\n};\n"
        "let b2 = b;\nlet c = 'outer: loop {\n    let inner = loop {\n        break String::new();\n    };\n    drop(inner);\n"
        "    while n > 10 {\n        break;\n    }\n    for _ in 0..2 {\n        if n > 0 {\n            break;\n        }\n    }\n"
        "    break 'outer n;\n};\nlet c2 = c;\nlet f = |k: usize| loop {\n    if k > 0 {\n        break k;\n    }\n};\n"
        "let d = f(n);\nlet d2 = d;\nlet g = |t| loop {\n    break t;\n};\nlet e = g(&s);\nlet e2 = e;\nlet h = loop {\n"
        "    let inner = loop {\n        break 3;\n    };\n    break String::from(\"h\").len() + inner;\n};\nlet h2 = h;\n"
        "println!(\"{} {} {} {} {} {} {} {} {} {} {} {}\", a, a2, b, b2, c, c2, d, d2, e, e2, h, h2);",
    "a borrow of an element": "let list = vec![vec![1], vec![2]];\nlet first = &list[0];\nlet cl = list[1].clone();\n"
                              "println!(\"{:?} {:?} {:?}\", first, cl, list);",
}


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_valid_programs_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# A `&mut` is not `Copy`: rustc reborrows a `&mut` binding only where it is coerced to a `&mut` that is expected there
# (a declared parameter, a `let`'s type, what a closure's body or first call types), and moves it wherever no type
# is expected, so that a use after is refused (E0382). The doors that give it where none is expected, and the types
# it may have (a `&mut` of a list, of a number, a parameter, a `let` that declares it).
MUT_PRELUDE = """#[derive(Debug)]
struct G<T> { s: T }
#[derive(Debug)]
struct Tw<X>(X);
#[derive(Debug)]
struct M<'a> { s: &'a mut Vec<i32> }
struct K;
impl K {
    fn keep<T>(&self, t: T) -> usize { let _ = t; 1 }
    fn grow(&self, t: &mut Vec<i32>) { t.push(7); }
}
struct Keep<T> { items: Vec<T> }
impl<T> Keep<T> {
    fn put(&mut self, t: T) { self.items.push(t); }
}
fn id<T>(x: T) -> T { x }
fn show(x: impl std::fmt::Debug) { println!("{:?}", x); }
fn grow(t: &mut Vec<i32>) { t.push(9); }
fn pair(t: (&mut Vec<i32>, i32)) { t.0.push(t.1); }
fn pick<'a>(t: &'a mut Vec<i32>) -> &'a mut Vec<i32> { t }
struct Ks { items: Vec<Vec<i32>> }
impl Ks {
    fn top(&mut self) -> &mut Vec<i32> { let n = self.items.len(); &mut self.items[n - 1] }
}
"""

MUT = "let mut v = vec![1];\nlet mut w = vec![2];\nlet r = &mut v;\n"

MUT_MOVED = {
    "a let": MUT + "let r2 = r; // moved\nr.push(1); // here\nprintln!(\"{:?}\", r2);",
    "a let of a let": MUT + "let r2 = r;\nlet r3 = r2; // moved\nr2.push(1); // here\nr3.push(2);",
    "a generic function": MUT + "id(r); // moved\nr.push(1); // here",
    "impl Trait": MUT + "show(r); // moved\nr.push(1); // here",
    "drop": MUT + "drop(r); // moved\nr.push(1); // here",
    "Some": MUT + "let o = Some(r); // moved\nr.push(1); // here\nprintln!(\"{:?}\", o);",
    "Box::new": MUT + "let o = Box::new(r); // moved\nr.push(1); // here\nprintln!(\"{:?}\", o);",
    "a tuple": MUT + "let t = (r, 1); // moved\nr.push(1); // here\nprintln!(\"{:?}\", t);",
    "an array": MUT + "let a = [r]; // moved\nr.push(1); // here\nprintln!(\"{:?}\", a);",
    "vec!": MUT + "let a = vec![r]; // moved\nr.push(1); // here\nprintln!(\"{:?}\", a);",
    "a block's value": MUT + "let y = { r }; // moved\ny.push(2);\nr.push(1); // here",
    "a branch": MUT + "let y = if n > 0 { &mut w } else { r }; // moved\ny.push(2);\nr.push(1); // here",
    "an arm": MUT + "let y = match n { 0 => r, _ => &mut w }; // moved\ny.push(2);\nr.push(1); // here",
    "an arm's block": MUT + "let y = match n {\n    0 => { &mut w }\n    _ => { r } // moved\n};\ny.push(2);\n"
                      "r.push(1); // here",
    "a match that binds it": MUT + "match r { // moved\n    x => x.push(2),\n}\nr.push(1); // here",
    "an if let that binds it": MUT + "if let x = r { // moved\n    x.push(2);\n}\nr.push(1); // here",
    "what a match binds of it": MUT + "match r {\n    x => {\n        let y = x; // moved\n        x.push(1); // here\n"
                                  "        y.push(2);\n    }\n}",
    "a match of Some of it": MUT + "match Some(r) { // moved\n    Some(x) => x.push(2),\n    None => {}\n}\n"
                               "r.push(1); // here",
    "a for": MUT + "for x in r { // moved\n    *x += 1;\n}\nr.push(1); // here",
    "a statement": MUT + "r; // moved\nr.push(1); // here",
    "an untyped closure that gives it back": MUT + "let c = |t| t;\nc(r); // moved\nr.push(1); // here",
    "an untyped closure made before it": "let c = |t| t;\n" + MUT + "c(r); // moved\nr.push(1); // here",
    "an untyped closure that drops it": MUT + "let c = |t| drop(t);\nc(r); // moved\nr.push(1); // here",
    "an untyped closure that binds it": MUT + "let c = |t| {\n    let u = t;\n    u\n};\nc(r); // moved\n"
                                         "r.push(1); // here",
    "a move closure": MUT + "let c = move || r.len(); // moved\nr.push(1); // here\nprintln!(\"{}\", c());",
    "a closure that moves it": MUT + "let c = || {\n    let u = r; // moved\n    u.len()\n};\nr.push(1); // here\n"
                                  "println!(\"{}\", c());",
    "a generic record": MUT + "let g = G { s: r }; // moved\nr.push(1); // here\nprintln!(\"{:?}\", g);",
    "a generic tuple record": MUT + "let g = Tw(r); // moved\nr.push(1); // here\nprintln!(\"{:?}\", g);",
    "a generic method": MUT + "K.keep(r); // moved\nr.push(1); // here",
    "a binding declared without a value": MUT + "let t;\nt = r; // moved\nt.push(1);\nr.push(2); // here",
    "the first push into a new list": MUT + "let mut vs = Vec::new();\nvs.push(r); // moved\nr.push(1); // here\n"
                                        "println!(\"{:?}\", vs);",
    "the first push_back into a new VecDeque": MUT + "let mut vs = std::collections::VecDeque::with_capacity(2);\n"
                                                 "vs.push_back(r); // moved\nr.push(1); // here\nprintln!(\"{:?}\", vs);",
    "a &mut of a number": "let mut a = 1;\nlet r = &mut a;\nlet r2 = r; // moved\n*r2 += 1;\n*r += 1; // here",
    "a &mut declared": "let mut v = vec![1];\nlet r: &mut Vec<i32> = &mut v;\nlet r2 = r; // moved\nr2.push(3);\n"
                       "println!(\"{:?}\", r); // here",
    "a parameter": "fn f(r: &mut Vec<i32>) -> usize {\n    let a = r; // moved\n    a.push(1);\n    r.len() // here\n}\n"
                   "// main\nprintln!(\"{}\", f(&mut vec![1]));",
    "a closure's declared parameter": "let c = |t: &mut Vec<i32>| {\n    let u = t; // moved\n    t.push(1); // here\n"
                                      "    u.len()\n};\nprintln!(\"{}\", c(&mut vec![1]));",
    "a branch of the flow": MUT + "if n > 0 {\n    let y = r; // moved\n    y.push(2);\n}\nr.push(1); // here",
    # A library method whose element, key or payload is not known yet takes it whole.
    "an insert into a new list": MUT + "let mut vs = Vec::new();\nvs.insert(0, r); // moved\nr.push(1); // here\n"
                                    "println!(\"{:?}\", vs);",
    "an insert into a new map": MUT + "let mut m = std::collections::HashMap::new();\nm.insert(1, r); // moved\n"
                                   "r.push(1); // here\nprintln!(\"{:?}\", m);",
    "an Option's insert": MUT + "let mut o = None;\no.insert(r); // moved\nr.push(1); // here\nprintln!(\"{:?}\", o);",
    "an Option's replace": MUT + "let mut o = None;\no.replace(r); // moved\nr.push(1); // here\n"
                                "println!(\"{:?}\", o);",
    "an Option's get_or_insert": MUT + "let mut o = None;\no.get_or_insert(r); // moved\nr.push(1); // here\n"
                                      "println!(\"{:?}\", o);",
    "Some assigned to a None": MUT + "let mut o = None;\no = Some(r); // moved\nr.push(1); // here\n"
                                    "println!(\"{:?}\", o);",
    # A query of its own state, or showing it, tells nothing of the element, key or payload that it may hold.
    "a push into a new list asked whether it is empty": MUT + "let mut vs = Vec::new();\nif vs.is_empty() {\n"
                                                         "    vs.push(r); // moved\n}\nprintln!(\"{}\", vs.len());\n"
                                                         "r.push(1); // here",
    "a push into an empty vec! shown before": MUT + "let mut vs = vec![];\nprintln!(\"{:?} {}\", vs, vs.capacity());\n"
                                              "vs.push(r); // moved\nprintln!(\"{:?}\", vs);\nr.push(1); // here",
    "a push_back into a VecDeque cleared and cut": MUT + "let mut vs = std::collections::VecDeque::new();\n"
                                                   "vs.clear();\nvs.truncate(0);\nvs.reserve(2);\n"
                                                   "vs.push_back(r); // moved\nprintln!(\"{:?}\", vs);\n"
                                                   "r.push(1); // here",
    "an insert into a default map asked its length": MUT + "let mut m = std::collections::BTreeMap::default();\n"
                                                     "assert_eq!(m.len(), 0, \"{:?}\", m);\nm.insert(1, r); // moved\n"
                                                     "println!(\"{:?}\", m);\nr.push(1); // here",
    "Some assigned to a None asked and shown": MUT + "let mut o = None;\nprintln!(\"{o:?}\");\nif o.is_none() {\n"
                                               "    o = Some(r); // moved\n}\nprintln!(\"{:?}\", o.is_some());\n"
                                               "r.push(1); // here",
    "an Option's insert after it was asked": MUT + "let mut o = None;\nif !o.is_some() {\n    o.insert(r); // moved\n"
                                             "}\nr.push(1); // here",
    # A `&mut` that a pattern binds of a part, or that a call gives, is one too.
    "what Some binds of an Option of one": MUT + "let o = Some(r);\nif let Some(x) = o {\n    let y = x; // moved\n"
                                                "    x.push(1); // here\n    y.push(2);\n}",
    "what Some binds of a declared Option": "fn f(o: Option<&mut Vec<i32>>) {\n    match o {\n        Some(x) => {\n"
                                           "            let y = x; // moved\n            x.push(1); // here\n"
                                           "            y.push(2);\n        }\n        None => {}\n    }\n}\n// main\n"
                                           "f(Some(&mut vec![1]));",
    "an Option's unwrap": MUT + "let o: Option<&mut Vec<i32>> = Some(&mut w);\nlet x = o.unwrap();\n"
                               "let y = x; // moved\nx.push(1); // here\ny.push(2);",
    "what the program's function gives": "let mut w = vec![2];\nlet x = pick(&mut w);\nlet y = x; // moved\n"
                                         "x.push(1); // here\ny.push(2);",
    "what the program's method gives": "let mut k = Ks { items: vec![vec![1]] };\nlet x = k.top();\n"
                                       "let y = x; // moved\nx.push(1); // here\ny.push(2);",
    "what a while let's Some binds of an Option of one": MUT + "let mut o = Some(r);\nwhile let Some(x) = o {\n"
                                                              "    drop(x); // moved\n    x.push(1); // here\n"
                                                              "    o = None;\n}",
    "an item of iter_mut": "let mut vv = vec![vec![1]];\nfor x in vv.iter_mut() {\n    let y = x; // moved\n"
                           "    x.push(1); // here\n    y.push(2);\n}",
    "an item of a walk of &mut v": "let mut vv = vec![vec![1]];\nfor x in &mut vv {\n    drop(x); // moved\n"
                                   "    x.push(1); // here\n}",
    "an item of iter_mut().enumerate()": "let mut vv = vec![vec![1]];\nfor (i, x) in vv.iter_mut().enumerate() {\n"
                                         "    let y = x; // moved\n    x.push(i as i32); // here\n    y.push(2);\n}",
    "last_mut().unwrap()": "let mut w = vec![2];\nlet x = w.last_mut().unwrap();\nlet y = x; // moved\n"
                           "*x += 1; // here\n*y += 1;",
    "first_mut().expect()": "let mut w = vec![2];\nlet x = w.first_mut().expect(\"e\");\nlet y = Some(x); // moved\n"
                            "*x += 1; // here\nprintln!(\"{:?}\", y);",
    "iter_mut().next().unwrap()": "let mut w = vec![2];\nlet x = w.iter_mut().next().unwrap();\nlet y = x; // moved\n"
                                  "*x += 1; // here\n*y += 1;",
    "a map's get_mut().unwrap()": "let mut m = std::collections::HashMap::new();\nm.insert(1, vec![1]);\n"
                                  "let x = m.get_mut(&1).unwrap();\nlet y = x; // moved\nx.push(1); // here\n"
                                  "y.push(2);",
    # What a list of `&mut`s gives up, and what a walk of them gives, is one too, whichever way the list was made.
    "pop().unwrap() of a vec! of them": MUT + "let mut vs = vec![r, &mut w];\nlet x = vs.pop().unwrap();\n"
                                        "let y = x; // moved\nx.push(1); // here\ny.push(2);",
    "what if let Some binds of a pop": MUT + "let mut vs = vec![r];\nif let Some(x) = vs.pop() {\n"
                                       "    let y = x; // moved\n    x.push(1); // here\n    y.push(2);\n}",
    "what while let Some binds of a pop of a declared list": MUT + "let mut vs: Vec<&mut Vec<i32>> = vec![r, &mut w];\n"
                                                             "while let Some(x) = vs.pop() {\n"
                                                             "    let y = x; // moved\n    x.push(1); // here\n"
                                                             "    y.push(2);\n}",
    "remove of a list that the first push typed": MUT + "let mut vs = Vec::new();\nvs.push(&mut w);\nvs.push(r);\n"
                                                  "let x = vs.remove(0);\nlet y = x; // moved\nx.push(1); // here\n"
                                                  "y.push(2);",
    "swap_remove of a declared list": MUT + "let mut vs: Vec<&mut Vec<i32>> = vec![r, &mut w].into_iter().collect();\n"
                                      "let x = vs.swap_remove(0);\nlet y = x; // moved\nx.push(1); // here\n"
                                      "y.push(2);",
    "an item of a walk of an array of them": MUT + "let a: [&mut Vec<i32>; 2] = [r, &mut w];\nfor x in a {\n"
                                             "    let y = x; // moved\n    x.push(1); // here\n    y.push(2);\n}",
    "a deque's remove and pop_front": MUT + "let mut vs: std::collections::VecDeque<&mut Vec<i32>> = "
                                      "std::collections::VecDeque::new();\nvs.push_back(r);\nvs.push_back(&mut w);\n"
                                      "let x = vs.remove(1).unwrap();\nlet z = vs.pop_front().unwrap();\n"
                                      "z.push(3);\nlet y = x; // moved\nx.push(1); // here\ny.push(2);",
    "a parameter's list of them": "fn f(vs: &mut Vec<&mut Vec<i32>>) {\n    let x = vs.pop().unwrap();\n"
                                  "    let y = x; // moved\n    x.push(1); // here\n    y.push(2);\n}\n// main\n"
                                  "let mut w = vec![2];\nf(&mut vec![&mut w]);",
    "an item of a walk by value of a list of them": MUT + "let vs = vec![r, &mut w];\nfor x in vs.into_iter().rev() {\n"
                                                    "    drop(x); // moved\n    x.push(1); // here\n}",
    "an item of a map's values_mut": "let mut m = std::collections::HashMap::new();\nm.insert(1, vec![1]);\n"
                                     "for x in m.values_mut() {\n    let y = x; // moved\n    x.push(1); // here\n"
                                     "    y.push(2);\n}",
    "what a held walk's next gives": "let mut vv = vec![vec![1]];\nlet mut it = vv.iter_mut();\n"
                                     "while let Some(x) = it.next() {\n    let y = x; // moved\n"
                                     "    x.push(1); // here\n    y.push(2);\n}",
    "what a held walk gives by next().unwrap() and for": "let mut vv = vec![vec![1], vec![2]];\n"
                                                         "let mut it = vv.iter_mut().skip(0);\n"
                                                         "let x = it.next().unwrap();\nfor z in &mut it {\n"
                                                         "    z.push(3);\n}\nlet y = x; // moved\n"
                                                         "x.push(1); // here\ny.push(2);",
    "pop of a list that a collect of iter_mut made": "let mut vv = vec![vec![1], vec![2]];\n"
                                                     "let mut vs: Vec<_> = vv.iter_mut().collect();\n"
                                                     "let x = vs.pop().unwrap();\nlet y = x; // moved\n"
                                                     "x.push(1); // here\ny.push(2);",
    "remove of a turbofish collect of a filter": "let mut vv = vec![vec![1], vec![2]];\n"
                                                 "let mut vs = vv.iter_mut().filter(|x| x.len() > 0)"
                                                 ".collect::<Vec<_>>();\nlet x = vs.remove(0);\n"
                                                 "let y = x; // moved\nx.push(1); // here\ny.push(2);",
    "remove of a map that its first insert made of them": MUT + "let mut m = std::collections::HashMap::new();\n"
                                                          "m.insert(1, r);\nlet x = m.remove(&1).unwrap();\n"
                                                          "let y = x; // moved\nx.push(1); // here\ny.push(2);",
    "into_values of a declared map of them": MUT + "let mut m: std::collections::BTreeMap<i32, &mut Vec<i32>> = "
                                             "std::collections::BTreeMap::new();\nm.insert(1, r);\n"
                                             "for x in m.into_values() {\n    let y = x; // moved\n"
                                             "    x.push(1); // here\n    y.push(2);\n}",
    # An `Option` that holds one is not `Copy`: given on, unwrapped, or its `&mut` taken out by `Some(x)`.
    "an Option of one given to a let": MUT + "let o = Some(r);\nlet o2 = o; // moved\nprintln!(\"{:?}\", o2);\n"
                                       "println!(\"{:?}\", o); // here",
    "an Option of one whose Some an if let took": MUT + "let o = Some(r);\nif let Some(x) = o { // moved\n"
                                                  "    x.push(1);\n}\nprintln!(\"{:?}\", o); // here",
    "a declared Option of one whose Some a match took": MUT + "let o: Option<&mut Vec<i32>> = Some(r);\n"
                                                        "match o { // moved\n    Some(x) => x.push(1),\n"
                                                        "    None => {}\n}\nprintln!(\"{}\", o.is_some()); // here",
    "an Option of one unwrapped": MUT + "let o = Some(r);\no.unwrap().push(1); // moved\n"
                                  "println!(\"{}\", o.is_some()); // here",
    "an Option that the first Some made one of": MUT + "let mut o = None;\no = Some(&mut w);\n"
                                                 "if let Some(x) = o { // moved\n    x.push(1);\n}\n"
                                                 "println!(\"{:?}\", o); // here",
    "an Option of a parameter given to drop": "fn f(o: Option<&mut Vec<i32>>) {\n    drop(o); // moved\n"
                                             "    println!(\"{:?}\", o); // here\n}\n// main\nf(None);",
}


@pytest.mark.parametrize("name", MUT_MOVED)
def test_a_mut_reference_moved_where_no_type_is_expected_is_refused_after(name, tmp_path):
    ours = refused_as_moved(in_main(MUT_MOVED[name], MUT_PRELUDE), tmp_path)
    assert "satırda taşındı" in ours.stderr and "&mut" in ours.stderr, ours.stderr


def test_a_mut_reference_moved_in_an_earlier_pass_is_refused(tmp_path):
    source = in_main(MUT + "loop {\n    let y = r; // here\n    y.push(1);\n    if y.len() > 3 {\n        break;\n"
                     "    }\n}", MUT_PRELUDE)
    ours = refused_by_both(source, tmp_path, ("E0382",))
    line = line_marked(source, "// here")
    assert f"{line}. satırda, döngünün önceki geçişinde taşındı" in ours.stderr, ours.stderr


# An element of a list or a map of `&mut`s by its index is not `Copy`: given where no `&mut` is expected, it would be
# moved out of the list (E0507; an array's, E0508), by every door a plain `&mut` binding is moved by.
TWO = "let mut v = vec![1];\nlet mut w = vec![2];\n"
LISTED = "let mut vs = vec![&mut v, &mut w];\n"
HELD = "struct Held<'a> {\n    v: Vec<&'a mut Vec<i32>>,\n}\n"
MUT_INDEXED = {
    "a let": LISTED + "let x = vs[0]; // here\nx.push(1);",
    "a let of a list typed by its first push": "let mut vs = Vec::new();\nvs.push(&mut v);\nlet x = vs[0]; // here\n"
                                               "x.push(1);",
    "a let of a declared list of &mut Strings": "let mut s = String::new();\nlet mut vs: Vec<&mut String> = vec![&mut s];\n"
                                               "let x = vs[0]; // here\nx.push('a');",
    "an array's element": "let mut s = String::new();\nlet mut t = String::new();\nlet mut vs = [&mut s, &mut t];\n"
                          "let x = vs[1]; // here\nx.push('a');",
    "a map's value": "let mut m: std::collections::HashMap<i32, &mut Vec<i32>> = std::collections::HashMap::new();\n"
                     "m.insert(1, &mut v);\nlet x = m[&1]; // here\nx.push(1);",
    "the first value of a binding declared without one": LISTED + "let x;\nx = vs[0]; // here\nx.push(1);",
    "a statement of its own": LISTED + "vs[0]; // here",
    "the first push into a list made empty": LISTED + "let mut ws = Vec::new();\nws.push(vs[0]); // here\n"
                                               "println!(\"{:?}\", ws);",
    "a generic function's argument": LISTED + "id(vs[0]); // here",
    "impl Trait": LISTED + "show(vs[0]); // here",
    "drop": LISTED + "drop(vs[1]); // here",
    "Some": LISTED + "let o = Some(vs[0]); // here\nprintln!(\"{:?}\", o);",
    "a tuple": LISTED + "let t = (vs[0], 1); // here\nprintln!(\"{:?}\", t);",
    "vec!": LISTED + "let a = vec![vs[0]]; // here\nprintln!(\"{:?}\", a);",
    "a block's value and a branch": LISTED + "let x = if n > 0 { vs[0] } else { vs[1] }; // here\nx.push(1);",
    "a match arm": LISTED + "let x = match n {\n    _ => vs[0], // here\n};\nx.push(1);",
    "a closure's let": LISTED + "let mut c = || {\n    let x = vs[0]; // here\n    x.push(1);\n};\nc();",
    "a &mut of the list": LISTED + "let r = &mut vs;\nlet x = r[1]; // here\nx.push(1);",
    "a record's declared list of them, by &mut self and by a binding": (
        HELD + "impl<'a> Held<'a> {\n    fn first(&mut self) -> usize {\n        let x = self.v[0]; // here\n"
        "        x.len()\n    }\n}\n// main\nlet mut v = vec![1];\nlet mut h = Held { v: vec![&mut v] };\n"
        "println!(\"{}\", h.first());"),
    "a record's declared list of them given to Some": HELD + "// main\nlet mut v = vec![1];\n"
                                                     "let h = Held { v: vec![&mut v] };\nlet o = Some(h.v[0]); // here\n"
                                                     "println!(\"{:?}\", o);",
    "a & of the list": LISTED + "let r = &vs;\nlet x = r[0]; // here\nprintln!(\"{:?}\", x);",
    "a & parameter's slice": "fn second(vs: &[&mut Vec<i32>]) -> usize {\n    let x = vs[1]; // here\n    x.len()\n}\n"
                             "// main\nlet mut v = vec![1];\nlet mut w = vec![2];\n"
                             "println!(\"{}\", second(&vec![&mut v, &mut w]));",
    "a parameter's list": "fn first(vs: &mut Vec<&mut Vec<i32>>) -> usize {\n    let x = vs[0]; // here\n"
                          "    x.len()\n}\n// main\nlet mut v = vec![1];\nprintln!(\"{}\", first(&mut vec![&mut v]));",
}


@pytest.mark.parametrize("name", MUT_INDEXED)
def test_a_mut_reference_moved_out_of_a_list_by_index_is_refused(name, tmp_path):
    body = MUT_INDEXED[name]
    source = in_main(body if "// main" in body else TWO + body, MUT_PRELUDE)
    ours = refused_by_both(source, tmp_path, ("E0507", "E0508"))
    assert f"{line_marked(source, '// here')}. satır: dizinle erişilen öğe" in ours.stderr, ours.stderr


# Where a `&mut` is expected it is reborrowed and the binding may be used after; a `&` is `Copy`; a new reference
# makes the binding whole again.
MUT_REBORROWED = {
    "given to a declared &mut": MUT + "grow(r);\nK.grow(r);\nlet t = &mut *r;\nt.push(3);\nlet u: &mut Vec<i32> = r;\n"
                                "u.push(4);\nr.push(1);\nprintln!(\"{:?}\", v);",
    "wrapped where the type is declared": MUT + "{\n    let o: Option<&mut Vec<i32>> = Some(r);\n"
                                          "    o.unwrap().push(2);\n}\n{\n    let y = match n { 0 => &mut w, _ => r };\n    y.push(2);\n}\n{\n    let t: (&mut Vec<i32>, i32) = (r, 1);\n"
                                          "    t.0.push(t.1);\n}\npair((r, 5));\n{\n    let a: [&mut Vec<i32>; 1] = [r];\n"
                                          "    a[0].push(6);\n}\n{\n    let a: Vec<&mut Vec<i32>> = vec![r];\n"
                                          "    println!(\"{:?}\", a);\n}\nlet y: &mut Vec<i32> = id(r);\ny.push(8);\n"
                                          "r.push(1);\nprintln!(\"{:?}\", v);",
    "a record's declared &mut field and a declared element": MUT + "{\n    let g = M { s: r };\n    g.s.push(2);\n}\n"
                                                            "{\n    let mut k: Keep<&mut Vec<i32>> = Keep { items: "
                                                            "Vec::new() };\n    k.put(r);\n    "
                                                            "println!(\"{}\", k.items.len());\n}\n{\n"
                                                            "    let mut vs: Vec<&mut Vec<i32>> = Vec::new();\n"
                                                            "    vs.push(r);\n}\nr.push(1);\nprintln!(\"{:?}\", v);",
    "closures whose parameter is typed": MUT + "let c = |t: &mut Vec<i32>| t.push(2);\nc(r);\nc(r);\n"
                                         "let d = |t| grow(t);\nd(r);\nr.push(1);\nlet e = |t| Vec::push(t, 3);\ne(r);\n"
                                         "r.push(1);\nlet f = |t| {\n    let u: &mut Vec<i32> = t;\n    u.push(4);\n};\n"
                                         "f(r);\nr.push(1);\nlet g = |t| t;\ng(&mut w);\ng(r);\nr.push(1);\n"
                                         "println!(\"{:?} {:?}\", v, w);",
    "a match that does not bind it, a walk of a reborrow": MUT + "match r {\n    _ => {}\n}\nfor x in &*r {\n"
                                                           "    print!(\"{x} \");\n}\nfor x in r.iter() {\n"
                                                           "    print!(\"{x} \");\n}\nr.push(1);\n"
                                                           "println!(\"{:?}\", v);",
    "used only before the move, or given a new reference": "let mut v = vec![1];\nlet mut w = vec![2];\n"
                                                           "let mut r = &mut v;\nr.push(0);\nlet r2 = r;\nr2.push(3);\n"
                                                           "r = &mut w;\nr.push(1);\nlet r3 = r;\nr3.push(4);\n"
                                                           "println!(\"{:?} {:?}\", v, w);",
    "a & is Copy": "let v = vec![1];\nlet s = &v;\nlet s2 = s;\nlet o = Some(s);\nid(s);\ndrop(s);\n"
                   "let c = |t| t;\nc(s);\nprintln!(\"{:?} {:?} {:?} {:?}\", s, s2, o, c(s));",
    "a new reference in each pass": "let mut v = vec![1];\nfor _ in 0..3 {\n    let r = &mut v;\n    let y = r;\n"
                                    "    y.push(1);\n}\nprintln!(\"{:?}\", v);",
    # An element of a list of `&mut`s by its index, where a `&mut` is expected, through it, or borrowed.
    "an element of a list of them where one is expected": (
        TWO + "let mut vs = vec![&mut v, &mut w];\nlet x: &mut Vec<i32> = vs[0];\nx.push(3);\ngrow(vs[1]);\n"
        "K.grow(vs[0]);\nlet o: Option<&mut Vec<i32>> = Some(vs[1]);\no.unwrap().push(4);\n"
        "let t: (&mut Vec<i32>, i32) = (vs[0], 5);\nt.0.push(t.1);\npair((vs[1], 6));\n"
        "let y: &mut Vec<i32> = if n > 0 { vs[0] } else { vs[1] };\ny.push(7);\nlet mut z = &mut vec![0];\n"
        "z = vs[1];\nz.push(8);\nlet u = &mut *vs[0];\nu.push(9);\nlet r = &mut vs;\nr[0].push(10);\n"
        "let e: &mut Vec<i32> = r[1];\ne.push(11);\nlet f: &mut Vec<i32> = id(vs[0]);\nf.push(12);\n"
        "let mut ws: Vec<&mut Vec<i32>> = Vec::new();\nws.push(vs[1]);\nws[0].push(13);\nlet c = vs[1].clone();\n"
        "println!(\"{:?} {:?}\", c, vs);\nprintln!(\"{:?} {:?}\", v, w);"),
    "an element of a list of them changed, read or lent": (
        TWO + "let mut s = String::from(\"s\");\nlet mut t = String::from(\"t\");\nlet mut vs = vec![&mut s, &mut t];\n"
        "vs[0].push('!');\n*vs[1] += \"?\";\nlet l = vs[0].len();\nlet r = &vs[1];\nprintln!(\"{} {}\", l, r);\n"
        "for x in vs[0..].iter_mut() {\n    x.push('.');\n}\nfor x in &vs[1..] {\n    print!(\"{} \", x);\n}\n"
        "let mut m = std::collections::HashMap::new();\nm.insert(1, &mut v);\nm.get_mut(&1).unwrap().push(2);\n"
        "println!(\"{}\", m[&1].len());\nlet k: &mut Vec<i32> = m.get_mut(&1).unwrap();\nk.push(4);\n"
        "println!(\"{:?} {:?}\", vs, m);"),
    "an element of a record's declared list of them": (
        HELD.replace("Held", "Hd") + "impl<'a> Hd<'a> {\n    fn bump(&mut self) {\n        self.v[0].push(1);\n"
        "        let y: &mut Vec<i32> = self.v[1];\n        y.push(2);\n        grow(self.v[0]);\n    }\n"
        "    fn size(&self) -> usize {\n        self.v[0].len() + self.v.len()\n    }\n}\n// main\n"
        "let mut v = vec![1];\nlet mut w = vec![2];\nlet mut h = Hd { v: vec![&mut v, &mut w] };\nh.bump();\n"
        "h.v[1].push(3);\nprintln!(\"{} {:?}\", h.size(), h.v);"),
    "an element of a & of a list of them lent, or the & walked or given on": (
        "fn total(vs: &[&mut Vec<i32>]) -> usize {\n    let x = &vs[0];\n    let w = vs;\n"
        "    x.len() + w[1].len() + vs.len()\n}\n// main\n" + TWO + LISTED + "let r = &vs;\nlet x = &r[0];\n"
        "println!(\"{:?} {:?}\", x, r[1]);\nfor y in r {\n    let z = y;\n    println!(\"{:?} {:?}\", y, z);\n}\n"
        "let q = r;\nprintln!(\"{:?} {:?} {}\", q, r, total(&vs));"),
    "an element of a list of &s": (
        TWO + "let vs = vec![&v, &w];\nlet x = vs[0];\nlet o = Some(vs[1]);\nid(vs[0]);\ndrop(vs[1]);\n"
        "let t = (vs[0], 1);\nprintln!(\"{:?} {:?} {:?} {:?}\", x, o, t, vs);"),
}


@pytest.mark.parametrize("name", MUT_REBORROWED)
def test_a_mut_reference_reborrowed_where_a_mut_is_expected_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(MUT_REBORROWED[name], MUT_PRELUDE), tmp_path)
    assert ours == theirs


# A closure's parameter whose type is not written has one lifetime for every call: a `&mut` binding reborrowed there
# stays borrowed while the closure is used, so a second call with it, or a use of it between two calls, is refused
# (E0499). A `&mut` that the first call gives makes the parameter a `&mut`, to which a later `&` is not coerced (E0308).
MUT_KEPT = {
    "given twice to a closure whose body types it": (MUT + "let c = |t| Vec::push(t, 3);\nc(r);\nc(r);", ("E0499",)),
    "given after the first call typed it": (MUT + "let c = |t| t;\nc(&mut w);\nc(r);\nc(r);", ("E0499",)),
    "used between two calls": (MUT + "let d = |t| grow(t);\nd(r);\nr.push(1);\nd(r);", ("E0499",)),
    "given in each pass of a loop": (MUT + "let d = |t| grow(t);\nfor _ in 0..2 {\n    d(r);\n}", ("E0499",)),
    "a & after a &mut": (MUT + "let u = vec![3];\nlet c = |t| t;\nc(&mut w);\nc(&u);", ("E0308",)),
    "a & after a &mut binding": (MUT + "let c = |t| t;\nc(r);\nc(&w);", ("E0308",)),
    "a & to one that its body gives to a declared &mut": ("let w = vec![2];\nlet c = |t| grow(t);\nc(&w);", ("E0308",)),
    "a & to one that its body declares a &mut": ("let w = vec![2];\nlet c = |t| {\n    let u: &mut Vec<i32> = t;\n"
                                                 "    u.push(1);\n};\nc(&w);", ("E0308",)),
    "a & to one that its body gives to a method's &mut": ("let w = vec![2];\nlet c = |t| K.grow(t);\nc(&w);",
                                                          ("E0308",)),
    "a & after a &mut, through a let of its body": (MUT + "let u = vec![3];\nlet c = |t| {\n    let s = t;\n    s\n};\n"
                                                    "c(&mut w);\nc(&u);", ("E0308",)),
    "a & to one that its body gives to a library method by path that changes it":
        ("let w = vec![2];\nlet c = |t| Vec::push(t, 1);\nc(&w);", ("E0308",)),
    "a value to one that its body gives to a library method by path": ("let w = vec![2];\nlet c = |t| Vec::len(t);\n"
                                                                       "println!(\"{}\", c(w));", ("E0308",)),
    "a value to one that its body gives to a library method by path that changes it":
        ("let mut w = vec![2];\nlet c = |t| Vec::push(t, 1);\nc(w);", ("E0308",)),
    "a value to one that its body gives to a declared &mut": ("let w = vec![2];\nlet c = |t| grow(t);\nc(w);",
                                                              ("E0308",)),
    "a value after a &mut": (MUT + "let c = |t| t;\nc(&mut w);\nlet u = vec![3];\nc(u);", ("E0308",)),
    "a text to one that its body gives to str's method": ("let s = String::from(\"ab\");\nlet c = |t| str::len(t);\n"
                                                          "println!(\"{}\", c(s));", ("E0308",)),
}


@pytest.mark.parametrize("name", MUT_KEPT)
def test_a_mut_reference_kept_by_a_closure_or_mistyped_by_its_first_call_is_refused(name, tmp_path):
    body, codes = MUT_KEPT[name]
    ours = refused_by_both(in_main(body, MUT_PRELUDE), tmp_path, codes)
    assert ours.returncode == 1 and ("uyumsuz türler" in ours.stderr) == (codes == ("E0308",)), ours.stderr


MUT_REBORROWED["a closure given it once, then another"] = (
    MUT + "let d = |t| grow(t);\nd(r);\nd(&mut w);\nr.push(1);\nlet u = vec![3];\nlet c = |t| t;\nc(&u);\n"
    "println!(\"{:?}\", c(&mut w));\nr.push(2);\nprintln!(\"{:?} {:?}\", v, w);")
MUT_REBORROWED["pushed into a list whose element is known"] = (
    MUT + "{\n    let mut vs = Vec::new();\n    vs.push(&mut w);\n    vs.push(r);\n    println!(\"{:?}\", vs);\n}\n"
    "{\n    let mut us = Vec::new();\n    println!(\"{}\", us.len());\n    us.push(4);\n}\nr.push(1);\n"
    "println!(\"{:?}\", v);")
MUT_REBORROWED["assigned to a binding of its type"] = (
    MUT + "let t: &mut Vec<i32>;\nt = r;\nt.push(1);\nlet mut u = &mut w;\nu.push(0);\nu = r;\nu.push(3);\nlet x;\n"
    "if n > 5 {\n    x = &mut w;\n} else {\n    x = r;\n}\nx.push(4);\nr.push(2);\nprintln!(\"{:?} {:?}\", v, w);")
MUT_REBORROWED["put where the element's type is declared, or reborrowed"] = (
    MUT + "{\n    let mut o: Option<&mut Vec<i32>> = None;\n    o.replace(r);\n}\n{\n    let mut o = None;\n"
    "    o = Some(&mut *r);\n    o.unwrap().push(5);\n}\n{\n"
    "    let mut m: std::collections::HashMap<i32, &mut Vec<i32>> = std::collections::HashMap::new();\n"
    "    m.insert(1, r);\n}\n{\n    let mut vs = Vec::new();\n    vs.insert(0, &mut *r);\n}\n{\n"
    "    let mut o = None;\n    o.replace(3);\n    println!(\"{:?}\", o);\n}\nr.push(1);\n"
    "println!(\"{:?}\", v);")
MUT_REBORROWED["put after a query where the element is told, declared, a reborrow or a &"] = (
    MUT + "{\n    let mut vs = Vec::new();\n    println!(\"{:?} {}\", vs, vs.len());\n    vs.push(&mut w);\n"
    "    vs.push(r);\n    println!(\"{:?}\", vs);\n}\nr.push(1);\n{\n    let mut vs = vec![];\n    vs.clear();\n"
    "    vs.push(&mut *r);\n    println!(\"{:?}\", vs);\n}\nr.push(2);\n{\n"
    "    let mut vs: Vec<&mut Vec<i32>> = Vec::new();\n    vs.truncate(0);\n    vs.push(r);\n}\nr.push(3);\n{\n"
    "    let mut o = None;\n    if o.is_none() {\n        o = Some(&mut *r);\n    }\n    println!(\"{:?}\", o);\n}\n"
    "r.push(4);\nlet s = &w;\nlet mut ss = Vec::new();\nif ss.is_empty() {\n    ss.push(s);\n}\n"
    "println!(\"{:?} {:?} {:?}\", ss, s, v);")
MUT_REBORROWED["what a list of them gives, reborrowed, lent or of &s"] = (
    MUT + "let mut vs = vec![r, &mut w];\nprintln!(\"{:?} {:?}\", vs.first(), vs.last());\nfor x in vs.iter() {\n"
    "    let y = x;\n    println!(\"{:?} {:?}\", x, y);\n}\nfor x in vs.iter_mut() {\n    x.push(5);\n}\n"
    "let x = vs.remove(0);\nlet y: &mut Vec<i32> = x;\ny.push(1);\ngrow(x);\nx.push(2);\n"
    "while let Some(x) = vs.pop() {\n    grow(x);\n    let y = &mut *x;\n    y.push(3);\n    x.push(4);\n}\n"
    "let s = vec![1];\nlet mut ss = vec![&s, &s];\nlet a = ss.pop().unwrap();\nlet b = a;\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?}\", a, b, ss, v, w);")
MUT_REBORROWED["what a map or a collected list of them lends or gives, reborrowed"] = (
    MUT + "let mut m = std::collections::HashMap::new();\nm.insert(1, r);\nlet a = m.get(&1);\nlet b = a;\n"
    "println!(\"{:?} {:?}\", a, b);\nfor (_, x) in m.iter_mut() {\n    x.push(3);\n}\n"
    "let x = m.remove(&1).unwrap();\ngrow(x);\nx.push(4);\nlet vv = vec![vec![1]];\n"
    "let vs: Vec<_> = vv.iter().collect();\nlet p = vs[0];\nlet q = p;\nprintln!(\"{:?} {:?} {:?}\", p, q, v);")
MUT_REBORROWED["what a walk of them gives, reborrowed"] = (
    "let mut vv = vec![vec![1], vec![2]];\nlet mut it = vv.iter_mut();\nwhile let Some(x) = it.next() {\n"
    "    grow(x);\n    x.push(1);\n}\nlet mut m = std::collections::HashMap::new();\nm.insert(1, vec![1]);\n"
    "for x in m.values_mut() {\n    K.grow(x);\n    x.push(2);\n}\nfor x in m.values() {\n    let y = x;\n"
    "    println!(\"{:?} {:?}\", x, y);\n}\nprintln!(\"{:?} {:?}\", vv, m);")
MUT_REBORROWED["an Option of one lent, not taken"] = (
    MUT + "let mut o = Some(r);\nif let Some(x) = &mut o {\n    x.push(1);\n}\nif let Some(ref mut x) = o {\n"
    "    x.push(2);\n}\nif let Some(x) = o.as_mut() {\n    x.push(3);\n}\nmatch o {\n    Some(_) => {}\n"
    "    None => {}\n}\nif o.is_some() {\n    o.as_mut().unwrap().push(5);\n}\nlet t = o.take();\n"
    "println!(\"{:?} {:?}\", o, t);\nlet mut p: Option<&mut Vec<i32>> = Some(&mut w);\nwhile let Some(x) = p {\n"
    "    x.push(6);\n    p = None;\n}\nprintln!(\"{:?}\", p);\nlet q = Some(&w);\nif let Some(x) = q {\n"
    "    println!(\"{:?}\", x);\n}\nprintln!(\"{:?} {:?}\", q, v);")
MUT_REBORROWED["a lent element given where a &mut is declared, or used before it is moved"] = (
    MUT + "let mut vv = vec![vec![1]];\nfor x in vv.iter_mut() {\n    grow(x);\n    let y = &mut *x;\n    y.push(2);\n"
    "    x.push(3);\n}\nfor (i, x) in (&mut vv).iter_mut().enumerate() {\n    x.push(i as i32);\n    let y = x;\n"
    "    y.push(0);\n}\nfor x in &mut vv {\n    K.grow(x);\n    x.push(4);\n}\n{\n"
    "    let x = vv.iter_mut().next().unwrap();\n    let y: &mut Vec<i32> = x;\n    y.push(1);\n    x.push(2);\n"
    "}\nlet mut m = std::collections::HashMap::new();\nm.insert(1, vec![1]);\n{\n    let x = m.get_mut(&1).unwrap();\n"
    "    grow(x);\n    x.push(5);\n    let y = x;\n    y.push(6);\n}\n{\n"
    "    let o = Some(r);\n    if let Some(x) = o {\n        grow(x);\n        x.push(8);\n    }\n}\n{\n"
    "    let mut o = Some(&mut w);\n    while let Some(x) = o {\n        grow(x);\n        x.push(3);\n        o = None;\n"
    "    }\n}\n{\n    let x = pick(&mut w);\n    grow(x);\n    let y = &mut *x;\n    y.push(4);\n    let z = x;\n"
    "    z.push(5);\n}\nlet mut k = Ks { items: vec![vec![1]] };\n{\n    let x = k.top();\n    K.grow(x);\n"
    "    x.push(6);\n    let z = x;\n    z.push(7);\n}\nprintln!(\"{:?}\", k.items);\n"
    "println!(\"{:?} {:?} {:?} {:?}\", v, w, vv, m);")
MUT_REBORROWED["references to one that its body gives to a library method by path"] = (
    "let mut w = vec![2];\nlet s = String::from(\"ab\");\nlet c = |t| Vec::len(t);\nprintln!(\"{} {}\", c(&w), c(&w));\n"
    "let c2 = |t| Vec::len(t);\nprintln!(\"{}\", c2(&mut w));\nlet d = |t| Vec::push(t, 1);\nd(&mut w);\n"
    "let b = &mut w;\nlet d2 = |t| Vec::push(t, 1);\nd2(b);\nlet e = |t| str::len(t);\n"
    "println!(\"{} {}\", e(&s), e(\"xy\"));\nlet f = |t| String::len(t);\nprintln!(\"{}\", f(&s));\n"
    "let ws = vec![vec![1]];\nlet g = |t| Vec::len(t);\nprintln!(\"{} {:?}\", g(&ws[0]), w);")
MUT_REBORROWED["a & where a closure's parameter is a &"] = (
    "fn look(t: &Vec<i32>) -> usize {\n    t.len()\n}\n// main\nlet mut v = vec![1];\nlet w = vec![2];\n"
    "let c = |t| look(t);\nc(&mut v);\nprintln!(\"{}\", c(&w));\nlet d = |t| t;\nd(&w);\n"
    "println!(\"{:?}\", d(&mut v));")


# The items of a type of the program's own `Iterator` are what its `type Item` (or its `next`) declares: a value that
# is not `Copy`, or a `&mut`, given on by value is moved, whichever way the walk hands it out.
OWN_WALKS = """struct Words { n: i32 }
impl Iterator for Words {
    type Item = String;
    fn next(&mut self) -> Option<String> {
        if self.n == 0 { return None; }
        self.n -= 1;
        Some(format!("w{}", self.n))
    }
}
struct Pick<'a> { v: Vec<&'a mut Vec<i32>> }
impl<'a> Iterator for Pick<'a> {
    type Item = &'a mut Vec<i32>;
    fn next(&mut self) -> Option<Self::Item> {
        self.v.pop()
    }
}
fn grow(t: &mut Vec<i32>) { t.push(9); }
"""

PICK = "let mut a = vec![1];\nlet mut b = vec![2];\nlet mut p = Pick { v: vec![&mut a, &mut b] };\n"

OWN_WALK_MOVED = {
    "a text that for gives": "for s in (Words { n: 2 }) {\n    let t = s; // moved\n    println!(\"{} {}\", t, s); // here\n}",
    "a text that for gives of &mut it": "let mut ws = Words { n: 2 };\nfor s in &mut ws {\n    drop(s); // moved\n"
                                        "    println!(\"{}\", s); // here\n}",
    "a text that last gives": "let ws = Words { n: 2 };\nlet a = ws.last().unwrap();\nlet b = a; // moved\n"
                              "println!(\"{} {}\", a, b); // here",
    "a &mut that for gives": PICK + "for x in p {\n    let y = x; // moved\n    x.push(1); // here\n    y.push(2);\n}",
    "a &mut that while let gives of next": PICK + "while let Some(x) = p.next() {\n    let y = x; // moved\n"
                                           "    x.push(1); // here\n    y.push(2);\n}",
    "a &mut that next().unwrap() gives": PICK + "let x = p.next().unwrap();\nlet y = Some(x); // moved\n"
                                         "x.push(1); // here\nprintln!(\"{:?}\", y);",
}


@pytest.mark.parametrize("name", OWN_WALK_MOVED)
def test_a_use_after_a_move_of_an_item_of_an_own_iterator_is_refused(name, tmp_path):
    refused_as_moved(in_main(OWN_WALK_MOVED[name], OWN_WALKS), tmp_path)


def test_the_items_of_own_iterators_that_are_copy_references_or_reborrowed_agree(tmp_path):
    items = OWN_WALKS + """struct Count { n: u32 }
impl Iterator for Count {
    type Item = u32;
    fn next(&mut self) -> Option<u32> {
        if self.n == 0 { return None; }
        self.n -= 1;
        Some(self.n)
    }
}
#[derive(Clone, Copy)]
struct Steps { n: i32 }
impl Iterator for Steps {
    type Item = i32;
    fn next(&mut self) -> Option<Self::Item> {
        if self.n > 2 { None } else { self.n += 1; Some(self.n) }
    }
}
struct Look<'a> { v: &'a Vec<i32>, at: usize }
impl<'a> Iterator for Look<'a> {
    type Item = &'a Vec<i32>;
    fn next(&mut self) -> Option<&'a Vec<i32>> {
        if self.at > 1 { return None; }
        self.at += 1;
        Some(self.v)
    }
}
struct Rep<T> { t: T, n: usize }
impl<T: Clone> Iterator for Rep<T> {
    type Item = T;
    fn next(&mut self) -> Option<T> {
        if self.n == 0 { return None; }
        self.n -= 1;
        Some(self.t.clone())
    }
}
"""
    body = ("for x in (Count { n: 2 }) {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\nlet s = Steps { n: 0 };\n"
            "for x in s {\n    let y = x;\n    println!(\"{} {}\", x, y);\n}\nlet mut t = s;\n"
            "println!(\"{:?} {}\", t.next(), s.n);\nlet v = vec![1];\nfor x in (Look { v: &v, at: 0 }) {\n"
            "    let y = x;\n    println!(\"{:?} {:?}\", x, y);\n}\n" + PICK +
            "let z = p.next().unwrap();\ngrow(z);\nz.push(3);\nfor x in &mut p {\n    grow(x);\n    let y = &mut *x;\n"
            "    y.push(1);\n    x.push(2);\n}\nfor x in (Rep { t: 5, n: 2 }) {\n    let y = x;\n"
            "    println!(\"{} {}\", x, y);\n}\nfor s in (Words { n: 2 }) {\n    let t = &s;\n    println!(\"{} {}\", t, s);\n}\n"
            "println!(\"{:?} {:?}\", a, b);")
    ours, theirs = judged_by_rustc(in_main(body, items), tmp_path)
    assert ours == theirs


# A parameter that is a `&mut`, reborrowed where a `&mut` is expected, is held borrowed while what is made of it is
# used, though nothing else in the function is borrowed yet: a list of `&mut`s that it is pushed into, a declared
# `let`, an `Option` of a declared type.
PARAMETER_HELD = {
    "pushed into a declared list of &muts": ("fn f(x: &mut Vec<i32>) {\n    let mut vs: Vec<&mut Vec<i32>> = Vec::new();\n"
                                             "    vs.push(x);\n    x.push(1);\n    println!(\"{:?}\", vs);\n}",
                                             ("E0499",)),
    "pushed after another parameter into a new list": ("fn f(x: &mut Vec<i32>) {\n    let mut b = vec![2];\n"
                                                       "    h(x, &mut b);\n}\nfn h(x: &mut Vec<i32>, w: &mut Vec<i32>) {\n"
                                                       "    let mut vs = Vec::new();\n    vs.push(w);\n    vs.push(x);\n"
                                                       "    x.push(1);\n    println!(\"{:?}\", vs);\n}",
                                                       ("E0499",)),
    "reborrowed by a declared let, then changed": ("fn f(x: &mut Vec<i32>) {\n    let y: &mut Vec<i32> = x;\n"
                                                   "    x.push(1);\n    y.push(2);\n}", ("E0499",)),
    "reborrowed by a declared let, then read": ("fn f(x: &mut Vec<i32>) {\n    let y: &mut Vec<i32> = x;\n"
                                                "    println!(\"{}\", x.len());\n    y.push(2);\n}", ("E0502",)),
    "put in a declared Option, then changed": ("fn f(x: &mut Vec<i32>) {\n    let o: Option<&mut Vec<i32>> = Some(x);\n"
                                               "    x.push(1);\n    o.unwrap().push(2);\n}", ("E0499",)),
}


@pytest.mark.parametrize("name", PARAMETER_HELD)
def test_a_parameter_reborrowed_where_a_mut_is_expected_is_held(name, tmp_path):
    items, codes = PARAMETER_HELD[name]
    ours = refused_by_both(in_main("let mut a = vec![1];\nf(&mut a);", items + "\n"), tmp_path, codes)
    assert ours.returncode == 1 and "ödünç alınmışken" in ours.stderr, ours.stderr


def test_a_parameter_reborrowed_and_used_after_agrees(tmp_path):
    items = """fn grow(t: &mut Vec<i32>) { t.push(9); }
fn f(x: &mut Vec<i32>) {
    let y: &mut Vec<i32> = x;
    y.push(2);
    x.push(1);
    grow(x);
    let mut vs: Vec<&mut Vec<i32>> = Vec::new();
    vs.push(x);
    println!("{:?}", vs);
    x.push(3);
    let o: Option<&mut Vec<i32>> = Some(x);
    o.unwrap().push(4);
    x.push(5);
}
fn g(x: &mut Vec<i32>) -> usize {
    let s: &Vec<i32> = x;
    let n = s.len();
    x.push(1);
    n + x.len()
}
"""
    ours, theirs = judged_by_rustc(in_main("let mut a = vec![1];\nf(&mut a);\nprintln!(\"{} {:?}\", g(&mut a), a);",
                                           items), tmp_path)
    assert ours == theirs
