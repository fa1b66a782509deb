"""A change, a move or a use of a binding while a borrow of it is still used later, judged by rustc: the machine
shares a value where Rust borrows it, so such a program would run on with its borrow seeing the change. Each is
refused as rustc refuses it (E0502, E0499, E0506, E0505), by every door that takes a borrow (a reference in a `let`,
a `for` loop's iterator, a method that lends, a function of the program's that gives a reference, a closure) and
along every path to the later use, naming the binding and the three lines that rustc names: the change, the borrow
and the use. Beside them, the nearest programs that rustc builds (two-phase borrows, a borrow last used before the
change, one in another branch, a reborrow, copies) must print what rustc's build prints and end alike."""

import re
import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUSTC, in_main, judged_by_rustc, marked_line, refused_by_both

PRELUDE = """use std::collections::HashMap;
struct Bag { items: Vec<i32>, name: String }
impl Bag {
    fn new() -> Bag { Bag { items: vec![1, 2], name: String::from("b") } }
    fn first(&self) -> &i32 { &self.items[0] }
    fn first_mut(&mut self) -> &mut i32 { &mut self.items[0] }
    fn add(&mut self, x: i32) { self.items.push(x); }
    fn total(&self) -> i32 { self.items.iter().sum() }
}
fn biggest(v: &Vec<i32>) -> &i32 { v.iter().max().unwrap() }
fn pick<'a>(a: &'a str, _b: &str) -> &'a str { a }
fn first_of<T>(v: &[T]) -> &T { &v[0] }
fn biggest_of<T: PartialOrd>(v: &[T]) -> Option<&T> {
    let mut best = v.first()?;
    for x in v { if x > best { best = x; } }
    Some(best)
}
fn same<T>(x: T) -> T { x }
fn keep<F>(f: F) -> F { f }
fn longest<'a>(a: &'a str, b: &'a str) -> &'a str { if a.len() >= b.len() { a } else { b } }
fn pick_a<'a, 'b>(a: &'a [i32], b: &'b [i32]) -> &'a i32 { &a[b.len() % a.len()] }
fn either<'a, 'b: 'a>(a: &'a str, b: &'b str) -> &'a str { if a.len() > 1 { a } else { b } }
fn label<'a>(_s: &'a str) -> &'static str { "etiket" }
fn find_in<'a>(v: &'a [i32], x: i32) -> Option<&'a i32> { v.iter().find(|y| **y == x) }
fn words_of<'a>(s: &'a str) -> Vec<&'a str> { s.split(' ').collect() }
fn evens_of<'a>(v: &'a [i32]) -> impl Iterator<Item = &'a i32> + 'a { v.iter().filter(|x| **x % 2 == 0) }
fn shout(s: &str) -> String { s.to_uppercase() }
struct Wrap<'a> { s: &'a str }
fn wrap<'a>(s: &'a str) -> Wrap<'a> { Wrap { s } }
fn wrap_hidden(s: &str) -> Wrap { Wrap { s } }
fn text_of(w: Wrap) -> &str { w.s }
struct Cursor<'a> { text: &'a str, at: usize }
impl<'a> Cursor<'a> {
    fn new(text: &'a str) -> Self { Cursor { text, at: 0 } }
    fn rest(&self) -> &'a str { &self.text[self.at..] }
    fn again(&self) -> Self { Cursor { text: self.text, at: self.at + 1 } }
    fn step(&mut self) { self.at += 1; }
}
enum Token<'a> { Word(&'a str), End }
fn add_to<'a>(w: &mut Vec<&'a i32>, x: &'a i32) { w.push(x); }
fn add_copy<'a>(w: &mut Vec<i32>, x: &'a i32) { w.push(*x); }
struct Keeper<'a> { kept: Vec<&'a str> }
impl<'a> Keeper<'a> {
    fn keep(&mut self, s: &'a str) { self.kept.push(s); }
    fn count(&mut self, s: &str) -> usize { s.len() + self.kept.len() }
}
fn first_token(s: &str) -> Token { match s.split(' ').next() { Some(w) => Token::Word(w), None => Token::End } }
fn counter(v: &Vec<i32>) -> impl Fn() -> usize + '_ { move || v.len() }
fn boxed_counter<'a>(v: &'a Vec<i32>) -> Box<dyn Fn() -> usize + 'a> { Box::new(move || v.len()) }
struct Stack<T> { items: Vec<T> }
impl<T> Stack<T> {
    fn new() -> Self { Stack { items: Vec::new() } }
    fn peek(&self) -> Option<&T> { self.items.last() }
    fn push(&mut self, x: T) { self.items.push(x); }
}
struct Shelf { items: Vec<String> }
impl Shelf {
    fn get<'a>(&'a self, i: usize) -> &'a str { &self.items[i] }
    fn name(&self) -> &'static str { "raf" }
    fn other<'a>(&self, o: &'a str) -> &'a str { o }
    fn wrapped(&self) -> Wrap { Wrap { s: &self.items[0] } }
}
trait Size { fn size(&self) -> usize; }
impl Size for Vec<i32> { fn size(&self) -> usize { self.len() } }
struct Held<'a> { r: &'a i32, n: i32 }
fn grow_by(r: &i32, v: &mut Vec<i32>) { v.push(*r); }
fn add_len(v: &mut Vec<i32>, n: usize) { v.push(n as i32); }
"""

# Each body with the code that rustc refuses it with.
REFUSED = {
    # A `clone` of a `&` of what is not `Clone` is that `&` itself, which keeps the borrow.
    "a clone of a & of a list of what is not Clone": ("let mut v = vec![Bag::new()];\nlet r = &v;\nlet c = r.clone();\n"
                                                      "v.push(Bag::new());\nprintln!(\"{}\", c.len());", "E0502"),
    "the same written (&o).clone(), of an Option": ("let mut o = Some(Bag::new());\nlet c = (&o).clone();\no = None;\n"
                                                    "println!(\"{}\", c.is_some());", "E0506"),
    "a clone of a & of a struct that is not Clone": ("let mut b = Bag::new();\nlet r = &b;\nlet c = r.clone();\n"
                                                     "b.name = String::new();\nprintln!(\"{}\", c.name);", "E0506"),
    # Whether what a list, a map or an `Option` holds is `Clone` follows from what is put in it, where its `let` does
    # not tell; a slice is never `Clone`, and a `&` of a `&` or a `&mut` clones into that `&` (or a `&` of the `&mut`).
    "(&m).clone() of a map that insert fills with what is not Clone": (
        "let mut m = HashMap::new();\nm.insert(1, Bag::new());\nlet c = (&m).clone();\nm.insert(2, Bag::new());\n"
        "println!(\"{}\", c.len());", "E0502"),
    "(&v).clone() of a list of tuples that push fills": (
        "let mut v = Vec::new();\nv.push((1, Bag::new()));\nlet c = (&v).clone();\nv.clear();\n"
        "println!(\"{}\", c.len());", "E0502"),
    "(&o).clone() of an Option given what is not Clone later": (
        "let mut o = None;\no = Some(Bag::new());\nlet c = (&o).clone();\no = None;\nprintln!(\"{}\", c.is_some());",
        "E0506"),
    "(&a).clone() of an array of what is not Clone": (
        "let mut a = [Bag::new()];\nlet c = (&a).clone();\na = [Bag::new()];\nprintln!(\"{}\", c.len());", "E0506"),
    "a clone of a slice": ("let mut v = vec![1, 2];\nlet s = &v[..];\nlet c = s.clone();\nv.push(3);\n"
                           "println!(\"{}\", c.len());", "E0502"),
    "(&s).clone() of a slice": ("let mut v = vec![1, 2];\nlet s = &v[1..];\nlet c = (&s).clone();\nv.push(3);\n"
                                "println!(\"{}\", c.len());", "E0502"),
    "(&r).clone() of a & of a list": ("let mut v = vec![1, 2];\nlet r = &v;\nlet c = (&r).clone();\nv.push(3);\n"
                                      "println!(\"{}\", c.len());", "E0502"),
    "(&r).clone() of a &mut": ("let mut v = vec![1];\nlet r = &mut v;\nlet c = (&r).clone();\nr.push(2);\n"
                               "println!(\"{}\", c.len());", "E0502"),
    "to_owned of a & of a typed list": ("let mut v: Vec<Bag> = Vec::new();\nlet r = &v;\nlet c = r.to_owned();\n"
                                        "v.clear();\nprintln!(\"{}\", c.len());", "E0502"),
    "a reference in a let": ("let mut v = vec![1, 2, 3];\nlet first = &v[0];\nv.push(4);\n"
                             "println!(\"{}\", first);", "E0502"),
    "a reference to a slice": ("let mut v = vec![1, 2, 3];\nlet tail = &v[1..];\nv.clear();\n"
                               "println!(\"{:?}\", tail);", "E0502"),
    "&mut, then a change of its binding": ("let mut s = String::new();\nlet r = &mut s;\ns.push('a');\nr.push('b');",
                                           "E0499"),
    # A method of the program's called on what is not a binding (a unit struct, a call's result) lends what its
    # signature ties to its result, as one called on a binding does.
    "a &mut that a unit struct's method gives of its argument": (
        "struct G;\nimpl G { fn grab<'a>(&self, v: &'a mut Vec<i32>) -> &'a mut Vec<i32> { v } }\n// main\n"
        "let mut v = vec![1];\nlet r = G.grab(&mut v);\nv.push(2);\nr.push(3);", "E0499"),
    "a & that a method of a call's result gives of its argument": (
        "struct G;\nimpl G { fn grab<'a>(&self, v: &'a Vec<i32>) -> &'a i32 { &v[0] } }\nfn make_g() -> G { G }\n"
        "// main\nlet mut v = vec![1];\nlet r = make_g().grab(&v);\nv.push(2);\nprintln!(\"{r}\");", "E0502"),
    # A formatting macro takes each argument after its format string by `&` (an assertion its two compared values
    # too) and keeps them all until it is done: a later argument may not change or move what an earlier one borrows.
    "a later argument of println that changes what an earlier one borrows": (
        "let mut v = vec![1];\nprintln!(\"{:?} {:?}\", v, add_len(&mut v, 1));", "E0502"),
    "assert_eq's second value changing its first": ("let mut v = vec![1];\nassert_eq!(v, { v.push(2); vec![1, 2] });",
                                                    "E0502"),
    "format's later argument changing what a lender's result borrows": (
        "let mut v = vec![1];\nlet t = format!(\"{:?} {:?}\", v.first(), v.pop());\nprintln!(\"{t}\");", "E0502"),
    "a later argument assigning an earlier one": ("let mut x = 1;\nprintln!(\"{} {}\", x, { x = 2; x });", "E0506"),
    "a later argument moving an earlier one": ("let w = vec![1];\nprintln!(\"{:?} {:?}\", w, drop(w));", "E0505"),
    # A reference given to such a macro keeps what it refers to borrowed the same way, by every door that makes it.
    "a later argument of println changing what a reference given before refers to": (
        "let mut v = vec![1];\nlet r = &v;\nprintln!(\"{:?} {:?}\", r, v.push(1));", "E0502"),
    "format's later argument changing what a copy of a reference refers to": (
        "let mut v = vec![1];\nlet r = &v;\nlet q = r;\nlet t = format!(\"{:?} {:?}\", q, v.push(1));\n"
        "println!(\"{t}\");", "E0502"),
    "write's later argument changing what a text's slice borrows": (
        "use std::fmt::Write;\n// main\nlet mut o = String::new();\nlet mut s = String::from(\"a\");\n"
        "let r = s.as_str();\nwrite!(o, \"{} {:?}\", r, s.push('b')).unwrap();\nprintln!(\"{o}\");", "E0502"),
    "assert_eq's second value changing what an element's reference borrows": (
        "let mut v = vec![1];\nlet r = &v[0];\nassert_eq!(r, &{ v.push(2); 1 });", "E0502"),
    "a later argument assigning what a reference given before refers to": (
        "let mut x = 1;\nlet r = &x;\nprintln!(\"{} {}\", r, { x = 2; x });", "E0506"),
    "a later argument changing what *r given before refers to": (
        "let mut v = vec![1];\nlet r = &v;\nprintln!(\"{:?} {:?}\", *r, v.push(1));", "E0502"),
    "a later argument changing what an index given before borrows": (
        "let mut v = vec![1];\nprintln!(\"{} {:?}\", v[0], v.push(1));", "E0502"),
    "a later argument changing what a walk given before borrows": (
        "let mut v = vec![1];\nlet it = v.iter();\nprintln!(\"{:?} {:?}\", it, v.push(1));", "E0502"),
    "a later argument changing what an Option holding a reference borrows": (
        "let mut v = vec![1];\nlet o = Some(&v);\nprintln!(\"{:?} {:?}\", o, v.push(1));", "E0502"),
    "a later argument reading what a &mut given before refers to": (
        "let mut v = vec![1];\nlet r = &mut v;\nprintln!(\"{:?} {}\", r, v.len());", "E0502"),
    "write's destination, taken &mut when it writes, borrowed by a reference given to it": (
        "use std::fmt::Write;\n// main\nlet mut s = String::from(\"a\");\nlet r = &s;\n"
        "write!(s, \"{} {}\", 1, r).unwrap();",
        "E0502"),
    "write's destination borrowed by a reference named in its format string": (
        "use std::fmt::Write;\n// main\nlet mut s = String::from(\"a\");\nlet r = s.as_str();\n"
        "writeln!(s, \"{r}\").unwrap();", "E0502"),
    "a later argument changing what a &mut parameter's reborrow refers to": (
        "fn f(v: &mut Vec<i32>) {\n    let r = &*v;\n    println!(\"{:?} {:?}\", r, v.push(1));\n}\n// main\n"
        "f(&mut vec![1]);", "E0502"),
    "an argument of writeln changing its destination": (
        "use std::fmt::Write;\n// main\nlet mut s = String::new();\nwriteln!(s, \"{}\", { s.push('x'); 1 }).unwrap();",
        "E0499"),
    "&mut twice": ("let mut v = vec![1];\nlet a = &mut v;\nlet b = &mut v;\na.push(1);\nb.push(2);", "E0499"),
    "&mut, then a read": ("let mut x = 1;\nlet r = &mut x;\nprintln!(\"{}\", x);\n*r += 1;", "E0502"),
    "an assignment": ("let mut x = 1;\nlet r = &x;\nx = 5;\nprintln!(\"{} {}\", r, x);", "E0506"),
    "an assignment to a field": ("let mut b = Bag::new();\nlet n = &b.name;\nb.name = String::new();\n"
                                 "println!(\"{}\", n);", "E0506"),
    "a move": ("let s = String::from(\"a\");\nlet r = &s;\nlet t = s;\nprintln!(\"{} {}\", r, t);", "E0505"),
    "a move into a function": ("let v = vec![1];\nlet r = &v;\ndrop(v);\nprintln!(\"{:?}\", r);", "E0505"),
    "a change of a field": ("let mut b = Bag::new();\nlet n = &b.name;\nb.name.push('x');\nprintln!(\"{}\", n);",
                            "E0502"),
    "a change through a &mut parameter": ("fn grow(v: &mut Vec<i32>) {\n    let first = &v[0];\n    v.push(1);\n"
                                          "    println!(\"{}\", first);\n}\n// main\ngrow(&mut vec![1]);",
                                          "E0502"),
    "a reference held by a copy of it": ("let mut v = vec![1];\nlet r = &v;\nlet q = r;\nv.push(2);\n"
                                         "println!(\"{:?}\", q);", "E0502"),
    # Methods that lend from their receiver.
    "max of iter": ("let mut v = vec![1, 2];\nlet m = v.iter().max().unwrap();\nv.clear();\nprintln!(\"{}\", m);",
                    "E0502"),
    "as_str": ("let mut s = String::from(\"ab\");\nlet f = s.as_str();\ns.clear();\nprintln!(\"{}\", f.len());",
               "E0502"),
    "trim": ("let mut s = String::from(\" ab \");\nlet t = s.trim();\ns.push('x');\nprintln!(\"{}\", t);",
             "E0502"),
    "a map's get": ("let mut map = HashMap::new();\nmap.insert(1, 2);\nlet k = map.get(&1).unwrap();\n"
                    "map.insert(2, 3);\nprintln!(\"{}\", k);", "E0502"),
    "first": ("let mut v = vec![1];\nlet f = v.first();\nv.push(2);\nprintln!(\"{:?}\", f);", "E0502"),
    "reduce of iter": ("let mut v = vec![1, 2];\nlet m = v.iter().reduce(|a, b| if a > b { a } else { b });\n"
                       "v.push(3);\nprintln!(\"{:?}\", m);", "E0502"),
    "next_if of a peekable walk": ("let mut v = vec![1, 2];\nlet f = v.iter().peekable().next_if(|x| **x > 0);\n"
                                   "v.push(3);\nprintln!(\"{:?}\", f);", "E0502"),
    "get_mut": ("let mut v = vec![1];\nlet g = v.get_mut(0).unwrap();\nprintln!(\"{}\", v.len());\n*g = 5;",
                "E0502"),
    "an iterator kept": ("let mut s = String::from(\"a b\");\nlet words = s.split(' ');\ns.push('c');\n"
                         "println!(\"{}\", words.count());", "E0502"),
    "chars kept": ("let mut s = String::from(\"ab\");\nlet c = s.chars().rev();\ns.clear();\n"
                   "println!(\"{}\", c.count());", "E0502"),
    "keys kept": ("let mut m: HashMap<i32, i32> = HashMap::new();\nlet k = m.keys();\nm.insert(1, 1);\n"
                  "println!(\"{}\", k.len());", "E0502"),
    "peek": ("let v = vec![1, 2];\nlet mut it = v.iter().peekable();\nlet p = it.peek();\nit.next();\n"
             "println!(\"{:?}\", p);", "E0499"),
    # Functions of the program's that give a reference.
    "a method of the program's that gives &": ("let mut b = Bag::new();\nlet f = b.first();\nb.items.push(3);\n"
                                               "println!(\"{}\", f);", "E0502"),
    "a method of the program's that gives &mut": ("let mut b = Bag::new();\nlet f = b.first_mut();\n"
                                                  "println!(\"{}\", b.name);\n*f = 3;", "E0502"),
    "a method of the program's that takes &mut self": ("let mut b = Bag::new();\nlet f = &b.items[0];\nb.add(4);\n"
                                                       "println!(\"{}\", f);", "E0502"),
    "a function of the program's that gives &": ("let mut v = vec![1, 5];\nlet m = biggest(&v);\nv.push(9);\n"
                                                 "println!(\"{}\", m);", "E0502"),
    # Closures.
    "a closure that changes, then a read": ("let mut v = vec![1];\nlet mut c = || v.push(1);\nprintln!(\"{:?}\", v);\n"
                                            "c();", "E0502"),
    "a closure that reads, then a change": ("let mut v = vec![1];\nlet c = || v.len();\nv.push(2);\nc();",
                                            "E0502"),
    "two closures that change": ("let mut v = vec![1];\nlet mut a = || v.push(1);\nlet mut b = || v.push(2);\na();\n"
                                 "b();", "E0499"),
    "a closure that assigns": ("let mut x = 1;\nlet mut c = || x = 2;\nprintln!(\"{}\", x);\nc();", "E0502"),
    # Results that a signature ties to its arguments: generic ones, by elision or by the lifetimes it names.
    "a generic function's &T": ("let mut v = vec![1, 2];\nlet f = first_of(&v);\nv.push(3);\nprintln!(\"{}\", f);",
                                "E0502"),
    "a generic function's Option<&T>": ("let mut v = vec![1, 2];\nlet b = biggest_of(&v);\nv.clear();\n"
                                        "println!(\"{:?}\", b);", "E0502"),
    "a generic impl's method": ("let mut s = Stack { items: vec![1] };\nlet p = s.peek();\ns.push(2);\n"
                                "println!(\"{:?}\", p);", "E0502"),
    "a generic impl's method of what its new made": ("let mut s = Stack::new();\ns.push('a');\nlet p = s.peek();\n"
                                                     "s.push('b');\nprintln!(\"{:?}\", p);", "E0502"),
    "a type parameter given a reference": ("let mut v = vec![1];\nlet r = same(&v);\nv.push(2);\n"
                                           "println!(\"{:?}\", r);", "E0502"),
    "a lifetime that two arguments share, the first": ("let mut s = String::from(\"ab\");\nlet t = String::from(\"c\");\n"
                                                       "let l = longest(&s, &t);\ns.push('x');\nprintln!(\"{}\", l);",
                                                       "E0502"),
    "a lifetime that two arguments share, the second": ("let s = String::from(\"ab\");\nlet mut t = String::from(\"c\");\n"
                                                        "let l = longest(&s, &t);\nt.push('x');\nprintln!(\"{}\", l);",
                                                        "E0502"),
    "the argument of the named lifetime": ("let mut v = vec![1, 2];\nlet w = vec![3];\nlet p = pick_a(&v, &w);\n"
                                           "v.push(3);\nprintln!(\"{}\", p);", "E0502"),
    "a lifetime that outlives the result's": ("let s = String::from(\"a\");\nlet mut t = String::from(\"b\");\n"
                                              "let e = either(&s, &t);\nt.push('x');\nprintln!(\"{}\", e);", "E0502"),
    "&'a self": ("let mut b = Shelf { items: vec![String::from(\"x\")] };\nlet g = b.get(0);\n"
                 "b.items.push(String::new());\nprintln!(\"{}\", g);", "E0502"),
    "&'a self called by its path": ("let mut b = Shelf { items: vec![String::from(\"x\")] };\n"
                                    "let g = Shelf::get(&b, 0);\nb.items.clear();\nprintln!(\"{}\", g);", "E0502"),
    "Option<&'a T>": ("let mut v = vec![1];\nlet f = find_in(&v, 1);\nv.push(2);\nprintln!(\"{:?}\", f);", "E0502"),
    "Vec<&'a str>": ("let mut s = String::from(\"a b\");\nlet w = words_of(&s);\ns.push('c');\n"
                     "println!(\"{:?}\", w);", "E0502"),
    "impl Iterator + 'a": ("let mut v = vec![1, 2];\nlet e = evens_of(&v);\nv.push(4);\nprintln!(\"{}\", e.count());",
                           "E0502"),
    "a for over impl Iterator": ("let mut v = vec![1, 2];\nfor x in evens_of(&v) {\n    v.push(*x);\n}", "E0502"),
    "a struct with a lifetime": ("let mut s = String::from(\"a\");\nlet w = wrap(&s);\ns.push('c');\n"
                                 "println!(\"{}\", w.s);", "E0502"),
    # The library's methods of an element lend from the collection.
    "an element's as_str": ("let mut v = vec![String::from(\"a b\"), String::from(\"c\")];\nlet s = v[1].as_str();\n"
                            "v.push(String::new());\nprintln!(\"{}\", s);", "E0502"),
    "an element's iter": ("let mut v = vec![vec![1], vec![2]];\nlet mut it = v[0].iter();\nv.push(vec![]);\n"
                          "println!(\"{:?}\", it.next());", "E0502"),
    # A collection that keeps references holds what `extend` walks.
    "extend of an iter()": ("let mut v = vec![1, 2];\nlet mut w: Vec<&i32> = Vec::new();\nw.extend(v.iter());\n"
                            "v.push(3);\nprintln!(\"{:?}\", w);", "E0502"),
    "extend of &v into a set": ("let mut v = vec![1, 2];\n"
                                "let mut m: std::collections::BTreeSet<&i32> = std::collections::BTreeSet::new();\n"
                                "m.extend(&v);\nv.push(3);\nprintln!(\"{}\", m.len());", "E0502"),
    "extend of split": ("let mut s = String::from(\"a b\");\nlet mut w: Vec<&str> = Vec::new();\n"
                        "w.extend(s.split(' '));\ns.push('c');\nprintln!(\"{:?}\", w);", "E0502"),
    "extend of a Vec of borrows": ("let mut v = vec![1, 2];\nlet mut w: Vec<&i32> = Vec::new();\n"
                                   "let x = vec![&v[0]];\nw.extend(x);\nv.push(3);\nprintln!(\"{:?}\", w);", "E0502"),
    "extend of a filter, the Vec holding one": ("let mut v = vec![1, 2];\nlet a = 5;\nlet mut w = vec![&a];\n"
                                                "w.extend(v.iter().filter(|x| **x > 1));\nv.push(3);\n"
                                                "println!(\"{:?}\", w);", "E0502"),
    # A `&mut` parameter that the signature ties to another keeps what that one lends.
    "a function that fills a Vec": ("let mut v = vec![1, 2];\nlet mut w: Vec<&i32> = Vec::new();\nadd_to(&mut w, &v[0]);\n"
                                    "v.push(3);\nprintln!(\"{:?}\", w);", "E0502"),
    "a &mut self method that keeps": ("let mut s = String::from(\"a\");\nlet mut k = Keeper { kept: vec![] };\n"
                                      "k.keep(&s);\ns.push('b');\nprintln!(\"{}\", k.kept.len());", "E0502"),
    "a &mut self method called by its path": ("let mut s = String::from(\"a\");\nlet mut k = Keeper { kept: vec![] };\n"
                                              "Keeper::keep(&mut k, &s);\ns.push('b');\n"
                                              "println!(\"{}\", k.kept.len());", "E0502"),
    # A value chosen among branches lends what each lends.
    "if of borrows": ("let mut v = vec![1, 2];\nlet c = v.len() > 1;\nlet r = if c { &v[0] } else { &v[1] };\n"
                      "v.push(3);\nprintln!(\"{}\", r);", "E0502"),
    "match of borrows": ("let mut v = vec![1, 2];\nlet r = match v.len() {\n    0 => &v[0],\n    _ => &v[1],\n};\n"
                         "v.push(3);\nprintln!(\"{}\", r);", "E0502"),
    # What a block or an arm gives lends what its value lends there, with the names that it binds in sight.
    "a block with statements": ("let mut v = vec![1, 2];\nlet r = {\n    let i = 0;\n    &v[i]\n};\nv.push(3);\n"
                                "println!(\"{}\", r);", "E0502"),
    "a block's tail through its own reference": ("let mut v = vec![1, 2];\nlet mut r = &v[0];\nprintln!(\"{}\", r);\n"
                                                 "r = {\n    let w = &v;\n    &w[1]\n};\nv.push(3);\n"
                                                 "println!(\"{}\", r);", "E0502"),
    "a block giving an Option": ("let mut v = vec![1, 2];\nlet g = {\n    let i = 1;\n    v.get(i)\n};\nv.push(3);\n"
                                 "println!(\"{:?}\", g);", "E0502"),
    "a block giving a walk": ("let mut v = vec![1, 2];\nlet it = {\n    let n = 1;\n    v.iter().skip(n)\n};\n"
                              "v.push(3);\nprintln!(\"{}\", it.count());", "E0502"),
    "an arm that binds": ("let mut v = vec![1, 2];\nlet o = Some(1);\nlet r = match o {\n    Some(x) => &v[x],\n"
                          "    None => &v[0],\n};\nv.push(3);\nprintln!(\"{}\", r);", "E0502"),
    "an if let that binds": ("let mut v = vec![1, 2];\nlet o = Some(1);\nlet r = if let Some(x) = o {\n    &v[x]\n"
                             "} else {\n    &v[0]\n};\nv.push(3);\nprintln!(\"{}\", r);", "E0502"),
    "an arm's block that binds": ("let mut v = vec![1, 2];\nlet o = Some(1);\nlet r = match o {\n    Some(x) => {\n"
                                  "        let i = x - 1;\n        &v[i]\n    }\n    None => &v[0],\n};\n"
                                  "v.push(3);\nprintln!(\"{}\", r);", "E0502"),
    # A lifetime that a type of the program's hides: elided in the path (`-> Wrap`), or what `Self` stands for.
    "-> Wrap": ("let mut s = String::from(\"a\");\nlet w = wrap_hidden(&s);\ns.push('c');\nprintln!(\"{}\", w.s);",
                "E0502"),
    "a parameter Wrap": ("let mut s = String::from(\"a\");\nlet t = text_of(wrap_hidden(&s));\ns.push('c');\n"
                         "println!(\"{}\", t);", "E0502"),
    "&self -> Wrap": ("let mut b = Shelf { items: vec![String::from(\"x\")] };\nlet w = b.wrapped();\n"
                      "b.items.push(String::new());\nprintln!(\"{}\", w.s);", "E0502"),
    "-> Self of an impl<'a>": ("let mut s = String::from(\"ab\");\nlet c = Cursor::new(&s);\ns.push('c');\n"
                               "println!(\"{}\", c.at);", "E0502"),
    "&self -> &'a of the impl": ("let mut s = String::from(\"ab\");\nlet c = Cursor::new(&s);\nlet r = c.rest();\n"
                                 "s.push('c');\nprintln!(\"{}\", r);", "E0502"),
    "&self -> Self of the impl": ("let mut s = String::from(\"ab\");\nlet c = Cursor::new(&s);\nlet d = c.again();\n"
                                  "s.push('c');\nprintln!(\"{}\", d.at);", "E0502"),
    "an enum -> Token": ("let mut s = String::from(\"a b\");\nlet t = first_token(&s);\ns.push('c');\n"
                         "if let Token::Word(w) = t {\n    println!(\"{}\", w);\n}", "E0502"),
    # Closures: what they capture by reference, by rustc's rules.
    "a closure that calls a method the check does not know": ("let mut v = vec![1, 2, 3];\n"
                                                              "let c = || v.windows(2).count();\nv.push(3);\n"
                                                              "println!(\"{}\", c());", "E0502"),
    "a closure that calls a trait's method of the program's": ("let mut v = vec![1];\nlet c = || v.size();\nv.push(2);\n"
                                                               "println!(\"{}\", c());", "E0502"),
    "a closure that copies a number": ("let mut x = 1;\nlet c = || x + 1;\nx = 5;\nprintln!(\"{}\", c());", "E0506"),
    "a closure that asks a char": ("let mut ch = 'a';\nlet c = || ch.is_alphabetic();\nch = '1';\n"
                                   "println!(\"{} {}\", c(), ch);", "E0506"),
    "a closure that copies a Copy record": ("#[derive(Clone, Copy, Debug)]\nstruct P { x: i32, y: i32 }\n// main\n"
                                            "let mut q = P { x: 2, y: 1 };\nlet d = || { let c = q; c.x };\n"
                                            "q = P { x: 0, y: 0 };\nprintln!(\"{} {:?}\", d(), q);", "E0506"),
    "a move closure of a reference": ("let mut v = vec![1, 2];\nlet r = &v;\nlet c = move || r.len();\nv.push(3);\n"
                                      "println!(\"{}\", c());", "E0502"),
    "a closure handed through a generic function": ("let mut v = vec![1];\nlet c = keep(|| v.len());\nv.push(1);\n"
                                                    "println!(\"{}\", c());", "E0502"),
    "a closure that a function returns": ("let mut v = vec![1];\nlet c = counter(&v);\nv.push(2);\n"
                                          "println!(\"{}\", c());", "E0502"),
    # Paths: in a branch, across a match, in a loop's next pass, an if let's payload.
    "a change in a branch": ("let mut v = vec![1];\nlet first = &v[0];\nif n > 0 {\n    v.push(1);\n}\n"
                             "println!(\"{}\", first);", "E0502"),
    "a change in a match arm": ("let mut v = vec![1];\nlet first = &v[0];\nmatch n {\n    1 => v.clear(),\n"
                                "    _ => {}\n}\nprintln!(\"{}\", first);", "E0502"),
    "a use in the loop's next pass": ("let mut v = vec![1];\nlet r = &v;\nlet mut i = 0;\nwhile i < 2 {\n"
                                      "    println!(\"{}\", r.len());\n    v.push(i);\n    i += 1;\n}", "E0502"),
    "an if let's payload": ("let mut v = vec![1];\nif let Some(x) = v.first() {\n    v.push(2);\n"
                            "    println!(\"{}\", x);\n}", "E0502"),
    # Held in a struct, a tuple, an Option or a collection: any use of the holder uses the borrow, and so does a
    # use of what it is moved into or of a part taken out of it.
    "a struct that holds a reference": ("let mut v = vec![1];\nlet h = Held { r: &v[0], n: 1 };\nv.push(2);\n"
                                        "println!(\"{}\", h.r);", "E0502"),
    "another field of that struct": ("let mut v = vec![1];\nlet h = Held { r: &v[0], n: 1 };\nv.push(2);\n"
                                     "println!(\"{}\", h.n);", "E0502"),
    "a tuple": ("let mut v = vec![1];\nlet t = (&v[0], 1);\nv.clear();\nprintln!(\"{}\", t.1);", "E0502"),
    "vec! of references": ("let mut v = vec![1];\nlet w = vec![&v[0]];\nv.push(1);\nprintln!(\"{}\", w[0]);", "E0502"),
    "collect of iter()": ("let mut v = vec![1];\nlet refs: Vec<&i32> = v.iter().collect();\nv.push(1);\n"
                          "println!(\"{}\", refs.len());", "E0502"),
    "collect::<Vec<_>> of a filter": ("let mut v = vec![1];\n"
                                      "let big = v.iter().filter(|x| **x > 0).collect::<Vec<_>>();\n"
                                      "v.push(1);\nprintln!(\"{:?}\", big);", "E0502"),
    "push of a reference": ("let mut v = vec![1];\nlet mut keep = Vec::new();\nkeep.push(&v[0]);\nv.push(9);\n"
                            "println!(\"{:?}\", keep);", "E0502"),
    "insert into a map": ("let mut v = vec![1];\nlet mut m = HashMap::new();\nm.insert(1, &v[0]);\nv.push(2);\n"
                          "println!(\"{:?}\", m);", "E0502"),
    "push in a loop's next pass": ("let mut v = vec![1];\nlet mut keep = Vec::new();\nfor _ in 0..2 {\n"
                                   "    keep.push(&v[0]);\n    v.push(1);\n}", "E0502"),
    "Some of a reference": ("let mut v = vec![1];\nlet o = Some(&v[0]);\nv.push(2);\nprintln!(\"{:?}\", o);", "E0502"),
    "a field given a reference": ("let mut v = vec![1];\nlet w = vec![5];\nlet mut h = Held { r: &w[0], n: 1 };\n"
                                  "h.r = &v[0];\nv.push(1);\nprintln!(\"{}\", h.r);", "E0502"),
    "a holder moved on": ("let mut v = vec![1];\nlet t = (&v[0], 1);\nlet t2 = t;\nv.push(3);\n"
                          "println!(\"{:?}\", t2);", "E0502"),
    "a reference copied out of a holder": ("let mut v = vec![1];\nlet w = vec![&v[0]];\nlet x = w[0];\nv.push(1);\n"
                                           "println!(\"{}\", x);", "E0502"),
    # Taken apart by a pattern: the binding of the part that holds the borrow.
    "a tuple taken apart": ("let mut v = vec![1, 2];\nlet (a, b) = (&v[0], &v[1]);\nv.push(1);\nprintln!(\"{}\", a);",
                            "E0502"),
    "a tuple held, then taken apart": ("let mut v = vec![1, 2];\nlet t = (&v[0], 1);\nlet (a, b) = t;\nv.push(1);\n"
                                       "println!(\"{}\", a);", "E0502"),
    "a struct taken apart": ("let mut v = vec![1];\nlet h = Held { r: &v[0], n: 3 };\nlet Held { r, n } = h;\n"
                             "v.push(2);\nprintln!(\"{}\", r);", "E0502"),
    "if let of a held Option": ("let mut v = vec![1];\nlet o = Some(&v[0]);\nif let Some(x) = o {\n    v.push(2);\n"
                                "    println!(\"{}\", x);\n}", "E0502"),
    "if let of a tuple in an Option": ("let mut v = vec![1, 2];\nlet t = Some((&v[0], 5));\n"
                                       "if let Some((a, b)) = t {\n    v.push(1);\n    println!(\"{}\", a);\n}",
                                       "E0502"),
    "match of a tuple": ("let mut v = vec![1, 2];\nmatch (&v[0], 1) {\n    (a, _) => {\n        v.push(1);\n"
                         "        println!(\"{}\", a);\n    }\n}", "E0502"),
    # Given to a call beside the change: the borrow is used by the call.
    "a holder given to a call that changes its binding": ("let mut v = vec![1];\nlet r = &v[0];\n"
                                                          "grow_by(r, &mut v);", "E0502"),
    "&mut and a read in one call": ("let mut v = vec![1];\nadd_len(&mut v, v.len());", "E0502"),
    "a borrow of the receiver given to its method": ("let mut s = String::from(\"ab\");\nlet t = s.as_str();\n"
                                                     "s.push_str(t);", "E0502"),
    "a slice of the receiver given to its method": ("let mut v = vec![1];\nv.extend_from_slice(&v[..1]);", "E0502"),
    # What a walk gives is borrowed from what it borrows: a `map`, `filter_map` or `flat_map` to references into its
    # items or into what the closure captures, `zip`, `chain`, `once` and `repeat` of a reference; and `collect`,
    # `next`, `max` and the like of it hold what the walk holds, by every door.
    "collect of a map to as_str": ("let mut v = vec![String::from(\"a\")];\n"
                                   "let refs: Vec<&str> = v.iter().map(|s| s.as_str()).collect();\n"
                                   "v.push(String::from(\"c\"));\nprintln!(\"{:?}\", refs);", "E0502"),
    "collect of a map to a field, by turbofish": ("struct P { name: String }\n// main\n"
                                                  "let mut v = vec![P { name: String::from(\"a\") }];\n"
                                                  "let refs = v.iter().map(|p| &p.name).collect::<Vec<_>>();\n"
                                                  "v.clear();\nprintln!(\"{:?}\", refs);", "E0502"),
    "a map by a method's path": ("let mut v = vec![String::from(\"a\")];\n"
                                 "let refs: Vec<&str> = v.iter().map(String::as_str).collect();\n"
                                 "v.push(String::new());\nprintln!(\"{:?}\", refs);", "E0502"),
    "a map of a range into what it captures": ("let mut v = vec![1, 2];\n"
                                               "let refs: Vec<&i32> = (0..2).map(|i| &v[i]).collect();\nv.push(3);\n"
                                               "println!(\"{:?}\", refs);", "E0502"),
    "a map of a map's pairs": ("let mut m: HashMap<i32, String> = HashMap::new();\nm.insert(1, String::from(\"a\"));\n"
                               "let vs: Vec<&str> = m.iter().map(|(_, v)| v.as_str()).collect();\nm.clear();\n"
                               "println!(\"{:?}\", vs);", "E0502"),
    "a map of enumerate's second": ("let mut v = vec![String::from(\"a\")];\n"
                                    "let refs: Vec<&str> = v.iter().enumerate().map(|(_, s)| s.trim()).collect();\n"
                                    "v.clear();\nprintln!(\"{:?}\", refs);", "E0502"),
    "filter_map of as_deref": ("let mut v: Vec<Option<String>> = vec![Some(String::from(\"a\")), None];\n"
                               "let refs: Vec<&str> = v.iter().filter_map(|o| o.as_deref()).collect();\nv.clear();\n"
                               "println!(\"{:?}\", refs);", "E0502"),
    "flat_map of split": ("let mut v = vec![String::from(\"a b\")];\n"
                          "let w: Vec<&str> = v.iter().flat_map(|s| s.split(' ')).collect();\n"
                          "v.push(String::new());\nprintln!(\"{:?}\", w);", "E0502"),
    "next and max of a map": ("let mut v = vec![String::from(\"a\")];\n"
                              "let f = v.iter().map(|s| { &s[..] }).rev().max();\n"
                              "let g = v.iter().map(|s| s.as_str()).next().unwrap();\nv.clear();\n"
                              "println!(\"{:?} {}\", f, g);", "E0502"),
    "a map's items pushed in a for": ("let mut v = vec![String::from(\"a\")];\nlet mut w = Vec::new();\n"
                                      "for s in v.iter().map(|s| s.as_str()) {\n    w.push(s);\n}\nv.clear();\n"
                                      "println!(\"{:?}\", w);", "E0502"),
    "extend by a map": ("let mut v = vec![String::from(\"a\")];\nlet mut w: Vec<&str> = Vec::new();\n"
                        "w.extend(v.iter().map(|s| s.as_str()));\nv.clear();\nprintln!(\"{:?}\", w);", "E0502"),
    "collect assigned to a declared binding": ("let mut v = vec![String::from(\"a\")];\nlet refs: Vec<&str>;\n"
                                               "refs = v.iter().map(|s| s.as_str()).collect();\nv.clear();\n"
                                               "println!(\"{:?}\", refs);", "E0502"),
    "collect into a struct's field": ("struct K<'a> { w: Vec<&'a str> }\n// main\n"
                                      "let mut v = vec![String::from(\"a\")];\n"
                                      "let k = K { w: v.iter().map(|s| s.as_str()).collect() };\nv.clear();\n"
                                      "println!(\"{:?}\", k.w);", "E0502"),
    "a map's item as a call's argument": ("fn show(s: &str, v: &mut Vec<String>) { v.clear(); println!(\"{}\", s); }\n"
                                          "// main\nlet mut v = vec![String::from(\"a\")];\n"
                                          "show(v.iter().map(|s| s.as_str()).last().unwrap(), &mut v);", "E0502"),
    "a map whose closure chooses among branches": ("let mut v = vec![String::from(\"a\")];\n"
                                                   "let w: Vec<&str> = v.iter().map(|s| if s.len() > 0 { s.as_str() } "
                                                   "else { \"\" }).collect();\n"
                                                   "let x: Vec<&str> = v.iter().map(|s| match s.len() { 0 => \"\", "
                                                   "_ => s.trim() }).collect();\nv.clear();\n"
                                                   "println!(\"{:?} {:?}\", w, x);", "E0502"),
    "find_map": ("let mut v = vec![String::from(\"ab\")];\nlet w = v.iter().find_map(|s| s.strip_prefix(\"a\"));\n"
                 "v.clear();\nprintln!(\"{:?}\", w);", "E0502"),
    "and_then of a payload": ("let mut v: Vec<Option<String>> = vec![Some(String::from(\"a\"))];\n"
                              "let w = v.first().and_then(|o| o.as_deref());\nv.clear();\nprintln!(\"{:?}\", w);",
                              "E0502"),
    "zip": ("let v = vec![1];\nlet mut w = vec![2];\n"
            "let z: Vec<(&i32, &i32)> = v.iter().zip(w.iter()).collect();\nw.push(3);\nprintln!(\"{:?}\", z);",
            "E0502"),
    "chain": ("let v = vec![1];\nlet mut w = vec![2];\nlet z: Vec<&i32> = v.iter().chain(w.iter()).collect();\n"
              "w.push(3);\nprintln!(\"{:?}\", z);", "E0502"),
    "once of a reference": ("let mut v = vec![String::from(\"a\")];\n"
                            "let refs: Vec<&String> = std::iter::once(&v[0]).collect();\n"
                            "v.push(String::from(\"c\"));\nprintln!(\"{:?}\", refs);", "E0502"),
    "repeat of a reference": ("let mut x = 5;\nlet refs: Vec<&i32> = std::iter::repeat(&x).take(2).collect();\n"
                              "x = 6;\nprintln!(\"{:?} {}\", refs, x);", "E0506"),
    # What `as_ref`, `as_deref` and `as_mut` lend of an `Option`, and `unwrap`, `expect` and `unwrap_or` hand on.
    "as_ref of an element, unwrapped": ("let mut v: Vec<Option<String>> = vec![Some(String::from(\"a\"))];\n"
                                        "let r = v[0].as_ref().unwrap();\nv.clear();\nprintln!(\"{}\", r);", "E0502"),
    "as_mut of an element, then a read": ("let mut v: Vec<Option<String>> = vec![Some(String::from(\"a\"))];\n"
                                          "let r = v[0].as_mut().unwrap();\nprintln!(\"{}\", v.len());\n"
                                          "r.push('x');", "E0502"),
    "as_ref of a field": ("struct H { o: Option<String> }\n// main\nlet mut h = H { o: Some(String::from(\"a\")) };\n"
                          "let r = h.o.as_ref().unwrap();\nh.o = None;\nprintln!(\"{}\", r);", "E0506"),
    "as_deref of a binding": ("let mut o = Some(String::from(\"a\"));\nlet r = o.as_deref().expect(\"x\");\n"
                              "o = None;\nprintln!(\"{} {:?}\", r, o);", "E0506"),
    "as_ref in an if let": ("let mut v: Vec<Option<String>> = vec![Some(String::from(\"a\"))];\n"
                            "if let Some(s) = v[0].as_ref() {\n    v.clear();\n    println!(\"{}\", s);\n}", "E0502"),
    "an Option's map to as_str": ("let mut v = vec![String::from(\"a\")];\nlet f = v.first().map(|s| s.as_str());\n"
                                  "v.clear();\nprintln!(\"{:?}\", f);", "E0502"),
    "collect given to a declared parameter": ("fn show(w: Vec<&str>, v: &mut Vec<String>) { v.clear(); println!(\"{:?}\", w); }\n"
                                              "// main\nlet mut v = vec![String::from(\"a\")];\n"
                                              "show(v.iter().map(|s| s.as_str()).collect(), &mut v);", "E0502"),
    "strip_prefix and split_once": ("let mut s = String::from(\"a=b\");\nlet t = s.strip_prefix(\"a\").unwrap();\n"
                                    "let (k, v) = s.split_once('=').unwrap();\ns.clear();\n"
                                    "println!(\"{} {} {}\", t, k, v);", "E0502"),
    "unwrap_or_else's and unwrap_or_default's": ("let v = vec![String::from(\"a\")];\nlet mut w = vec![String::new()];\n"
                                                 "let f = v.first().unwrap_or_else(|| &w[0]);\n"
                                                 "let g = w.first().map(|s| s.as_str()).unwrap_or_default();\n"
                                                 "w.push(String::new());\nprintln!(\"{} {}\", f, g);", "E0502"),
    "unwrap_or's default": ("let v = vec![1];\nlet mut w = vec![2];\nlet f = v.first().unwrap_or(&w[0]);\n"
                            "w.push(3);\nprintln!(\"{}\", f);", "E0502"),
    # A lender called on an element, a field or a tuple part that is itself a `&` borrows what that `&` refers to; on
    # one that owns its text, or through a `&mut`, it borrows the holder.
    "an element's trim, of a list of Strings": ("let mut u: Vec<String> = vec![String::from(\" a \")];\n"
                                               "let x = u[0].trim();\nu.push(String::new());\nprintln!(\"{}\", x);",
                                               "E0502"),
    "an element's trim, of a list of &s of a String": ("let mut s = String::from(\" a \");\nlet u = vec![s.as_str()];\n"
                                                      "let x = u[0].trim();\ns.push('b');\nprintln!(\"{}\", x);",
                                                      "E0502"),
    "an element's as_str, of a list of &mut Strings": ("let mut a = String::from(\"a\");\nlet mut v = vec![&mut a];\n"
                                                      "let x = v[0].as_str();\nv.clear();\nprintln!(\"{}\", x);",
                                                      "E0502"),
    "a field's trim, of a record's &'a str": ("struct P<'a> { name: &'a str }\n// main\nlet mut s = String::from(\" a \");\n"
                                             "let p = P { name: &s };\nlet t = p.name.trim();\ns.clear();\n"
                                             "println!(\"{}\", t);", "E0502"),
    "a field's trim, of a record's String": ("struct P { name: String }\n// main\n"
                                            "let mut p = P { name: String::from(\" a \") };\nlet t = p.name.trim();\n"
                                            "p.name = String::new();\nprintln!(\"{}\", t);", "E0506"),
    "a tuple part's trim, of a & of a String": ("let mut s = String::from(\" a \");\nlet q = (s.as_str(), 1);\n"
                                               "let t = q.0.trim();\ns.clear();\nprintln!(\"{} {}\", t, q.1);", "E0502"),
    "a tuple part's trim, of a String": ("let mut q = (String::from(\" b \"), 1);\nlet r = q.0.trim();\n"
                                        "q.0 = String::new();\nprintln!(\"{}\", r);", "E0506"),
    "a map value's trim, of a & of a String": ("let mut s = String::from(\" a \");\n"
                                              "let mut m: HashMap<i32, &str> = HashMap::new();\nm.insert(1, &s);\n"
                                              "let x = m[&1].trim();\ns.clear();\nprintln!(\"{}\", x);", "E0502"),
    "a map value's trim, of a String": ("let mut m: HashMap<i32, String> = HashMap::new();\n"
                                       "m.insert(1, String::from(\" a \"));\nlet x = m[&1].trim();\n"
                                       "m.insert(2, String::new());\nprintln!(\"{}\", x);", "E0502"),
    "an element's walks, of a list of slices of a Vec": ("let mut a = vec![1, 2];\nlet v: Vec<&[i32]> = vec![&a];\n"
                                                        "let it = v[0].iter();\nlet f = v[0].first();\na.push(3);\n"
                                                        "println!(\"{} {:?}\", it.count(), f);", "E0502"),
    "an array element's split, of a & of a String": ("let mut a = String::from(\"x y\");\nlet v = [a.as_str()];\n"
                                                    "let it = v[0].split(' ');\na.clear();\n"
                                                    "println!(\"{}\", it.count());", "E0502"),
    "an unwrapped first's trim, of a list of Strings": ("let mut u = vec![String::from(\" a \")];\n"
                                                       "let y = u.first().unwrap().trim();\nu.push(String::new());\n"
                                                       "println!(\"{}\", y);", "E0502"),
    "an unwrapped first's trim, of a list of &s of a String": ("let mut s = String::from(\" a \");\n"
                                                              "let u = vec![s.as_str()];\n"
                                                              "let y = u.first().unwrap().trim();\ns.clear();\n"
                                                              "println!(\"{}\", y);", "E0502"),
    "an unwrapped first's as_str, of a list of &mut Strings": ("let mut a = String::from(\"a\");\n"
                                                              "let mut v = vec![&mut a];\n"
                                                              "let x = v.first().unwrap().as_str();\nv.clear();\n"
                                                              "println!(\"{}\", x);", "E0502"),
    "an unwrapped get of a range, walked": ("let mut u = vec![\" a \"];\nlet y = u.get(0..1).unwrap().iter();\n"
                                           "u.push(\"b\");\nprintln!(\"{}\", y.count());", "E0502"),
    # What a function declared in a block gives borrows as a top-level function's result does: before and after its
    # declaration, and two deep.
    "an inner fn's result": ("fn first(v: &Vec<i32>) -> &i32 { &v[0] }\nlet mut v = vec![1, n as i32];\n"
                             "let f = first(&v);\nv.push(3);\nprintln!(\"{}\", f);", "E0502"),
    "an inner fn's result before its declaration, two deep": (
        "fn outer() {\n    let mut s = String::from(\"ab\");\n    let t = head(&s);\n    s.clear();\n"
        "    println!(\"{}\", t);\n    fn head(s: &str) -> &str { &s[..1] }\n}\nouter();", "E0502"),
}

# An `Option`'s methods that take it by `&mut self` change it, or lend into it by `&mut`, where they are called: each
# method at one door, and each door to an `Option` with `take`, whose name a `Cell`'s and a `RefCell`'s `&self` ones
# share.
OPTION_HOLDER = "struct H { o: Option<String>, v: Vec<Option<String>> }\n"
OPTION_METHODS = ["take()", "take_if(|s| s.is_empty())", "replace(String::new())", "insert(String::new())",
                  "get_or_insert(String::new())", "get_or_insert_with(String::new)", "as_mut()", "as_deref_mut()",
                  "iter_mut()"]
OPTION_DOORS = {
    "a binding made by None and given a Some": "let mut o = None;\no = Some(String::from(\"a\"));\n"
                                               "let r = o.as_ref().unwrap();\no.take();\nprintln!(\"{}\", r);",
    "a binding of an Option of a number, borrowed whole": "let mut o = Some(1);\nlet r = &o;\no.take();\n"
                                                          "println!(\"{:?}\", r);",
    "a field": "let mut h = H { o: Some(String::from(\"a\")), v: vec![] };\nlet r = h.o.as_deref();\nh.o.take();\n"
               "println!(\"{:?}\", r);",
    "self.o": "impl H {\n    fn keep(&mut self) {\n        let r = self.o.as_ref().unwrap();\n        self.o.take();\n"
              "        println!(\"{}\", r);\n    }\n}\n// main\nH { o: None, v: vec![] }.keep();",
    "an element of a vec!": "let mut v = vec![Some(String::from(\"a\")), None];\nlet r = v[0].as_ref().unwrap();\n"
                            "v[0].take();\nprintln!(\"{}\", r);",
    "an element of an array": "let mut a = [None, Some(String::from(\"a\"))];\nlet r = a[1].iter().next();\n"
                              "a[0].take();\nprintln!(\"{:?}\", r);",
    "an element of a field": "let mut h = H { o: None, v: vec![Some(String::from(\"a\"))] };\n"
                             "let r = h.v[0].as_ref();\nh.v[0].take();\nprintln!(\"{:?}\", r);",
    "a Box of an Option": "let mut b = Box::new(Some(1));\nlet r = &b;\nb.take();\nprintln!(\"{:?}\", r);",
    "a part of a tuple": "let mut t = (Some(String::from(\"a\")), 1);\nlet r = &t.0;\nt.0.take();\nprintln!(\"{:?}\", r);",
    "a &mut parameter": "fn drain(o: &mut Option<String>) {\n    let r = o.as_deref().unwrap();\n    o.take();\n"
                        "    println!(\"{}\", r);\n}\n// main\ndrain(&mut None);",
    "an element of a &mut slice parameter": "fn clear(v: &mut [Option<String>]) {\n    let r = &v[0];\n    v[1].take();\n"
                                            "    println!(\"{:?}\", r);\n}\n// main\nclear(&mut [None, None]);",
    "a closure that takes it": "let mut o = Some(String::from(\"a\"));\nlet r = o.as_ref().unwrap();\n"
                               "let mut f = || o.take();\nf();\nprintln!(\"{}\", r);",
    "a later pass of a loop": "let mut o = Some(String::from(\"a\"));\nlet mut kept = Vec::new();\nfor _ in 0..2 {\n"
                              "    kept.push(o.as_ref());\n    o.take();\n}\nprintln!(\"{:?}\", kept);",
}
OPTION_CHANGES = {f"{method} of a binding": f"let mut o = Some(String::from(\"a\"));\nlet r = o.as_ref().unwrap();\n"
                                            f"o.{method};\nprintln!(\"{{}}\", r);"
                  for method in OPTION_METHODS} | OPTION_DOORS


@pytest.mark.parametrize("name", OPTION_CHANGES)
def test_a_change_of_an_option_while_it_is_borrowed_is_refused(name, tmp_path):
    body = OPTION_CHANGES[name]
    theirs, place, line, labels, ours = rustc_lines(
        source_of(OPTION_HOLDER + (body if "// main" in body else "// main\n" + body)), tmp_path)
    assert theirs == "E0502", labels
    # rustc names an element of an array or a slice `a[_]`, which is the array (or what a `&mut` refers to) here, and
    # what a `Box` holds `*b`, which is the `Box`.
    named = place.removesuffix("[_]")
    assert ours.returncode == 1 and any(f"{line}. satır: '{each}' " in ours.stderr
                                        for each in (named, f"*{named}", named.removeprefix("*"))), ours.stderr
    used = [at for at, text in labels if "later" in text]
    assert f"ödünç {used[0]}. satırda" in ours.stderr, ours.stderr


# An element of a `Vec` or a `VecDeque` changed in place: `IndexMut` takes `&mut v` before the index is worked out.
INDEXED = {
    "v[v.len() - 1] = 0": "let mut v = vec![1, 2];\nv[v.len() - 1] = 0;",
    "v[v.len() - 1] += 1": "let mut v = vec![1, 2];\nv[v.len() - 1] += 1;",
    "v[v[1]] = 5": "let mut v = vec![1, 0];\nv[v[1]] = 5;",
    "of a VecDeque": "let mut v = std::collections::VecDeque::from(vec![1, 2]);\nv[v.len() - 1] = 0;",
    "of a &mut Vec": "let mut a = vec![1, 2];\nlet v = &mut a;\nv[v.len() - 1] = 0;",
    "of a Vec parameter": "fn zero(mut v: Vec<i32>) {\n    v[v.len() - 1] = 0;\n}\n// main\nzero(vec![1]);",
    "of a field": "let mut b = Bag::new();\nb.items[b.items.len() - 1] = 0;",
    "an inner index": "let mut v = vec![vec![1, 2], vec![3]];\nv[0][v[1].len()] = 7;",
    "a changing method of an element": "let mut v = vec![vec![1], vec![2]];\nv[0].push(v[1][0]);",
    "&mut of an element": "let mut v = vec![1, 2];\nlet r = &mut v[v.len() - 1];\n*r = 5;",
    # A slice's changing method reached from a `Vec` or an array takes `&mut` of it before its arguments too.
    "swap of a Vec": "let mut v = vec![1, 2];\nv.swap(0, v.len() - 1);",
    "swap of an array": "let mut a = [1, 2];\na.swap(0, a.len() - 1);",
    "rotate_left of a &mut Vec": "let mut a = vec![1, 2];\nlet v = &mut a;\nv.rotate_left(v.len() / 2);",
    "fill of a Vec": "let mut v = vec![1, 2];\nv.fill(v[0]);",
    # `x += &y` is the operator's method, which takes `&mut x` before its argument.
    "+= of a borrow of the Vec": "let mut v = vec![String::from(\"a\"), String::from(\"b\")];\nv[0] += &v[1];",
    "+= of a text made of the Vec": "let mut v = vec![String::from(\"a\")];\nv[0] += &format!(\"{}\", v.len());",
    "+= of an element's as_str": "let mut v = vec![String::from(\"a\"), String::from(\"b\")];\nv[0] += v[1].as_str();",
    "+= of an element's trim": "let mut v = vec![String::from(\"a\"), String::from(\"b\")];\nv[0] += v[1].trim();",
    "+= of a borrow made before": "let mut v = vec![String::from(\"a\"), String::from(\"b\")];\nlet r = &v[1];\n"
                                  "v[0] += r;",
    "+= of a number's borrow made before": "let mut w = vec![1, 2];\nlet r = &w[1];\nw[0] += r;",
    "+= of a borrow of itself": "let mut x = 1;\nlet r = &x;\nx += r;",
    "a method of an element given a borrow made before": "let mut v = vec![String::from(\"a\"), String::from(\"b\")];\n"
                                                         "let r = &v[1];\nv[0].push_str(r);",
}


# `insert`, `get_or_insert` and `get_or_insert_with` lend a `&mut` to the payload they leave in the `Option`, as
# `as_mut().unwrap()` does: by every door the `&mut` may go through, the `Option` is not to be read while it is used.
PUT_PAYLOAD = """#[derive(Debug, Clone, Copy)]
struct P { x: i32 }
struct H { slot: Option<P> }
fn show(a: &mut i32, o: &Option<i32>) { println!("{} {:?}", a, o); }
// main
let mut o = Some(3);
let mut h = H { slot: None };
let mut v: Vec<Option<P>> = vec![None];
"""
PUT_LENDS = {
    "insert, let": 'let r = o.insert(4);\nprintln!("{:?} {:?}", r, o);',
    "get_or_insert, let": 'let r = o.get_or_insert(4);\nprintln!("{:?} {:?}", o, r);',
    "get_or_insert_with, let": 'let r = o.get_or_insert_with(|| 4);\nprintln!("{:?} {:?}", o, r);',
    "an argument": "show(o.insert(5), &o);",
    "a field": 'let r = h.slot.insert(P { x: 1 });\nprintln!("{:?}", h.slot.is_some());\nr.x += 1;',
    "a match": 'match o.get_or_insert(2) {\n    r => {\n        println!("{:?}", o);\n        *r += 1;\n    }\n}',
    "through a &mut": 'let m = &mut o;\nlet r = m.insert(1);\nprintln!("{:?} {}", m, r);',
    "an assignment": 'let r: &mut i32;\nr = o.insert(1);\nprintln!("{:?} {}", o, r);',
    "an element": 'let r = v[0].get_or_insert(P { x: 1 });\nprintln!("{}", v.len());\nr.x += 1;',
    "a new value while lent": 'let r = o.insert(1);\no = None;\nprintln!("{} {:?}", r, o);',
}


@pytest.mark.parametrize("name", PUT_LENDS)
def test_what_puts_a_value_into_an_option_lends_it(name, tmp_path):
    built = refused_by_both(source_of(PUT_PAYLOAD + PUT_LENDS[name]), tmp_path, ("E0502", "E0506", "E0499"))
    assert built.returncode == 1 and "ödünç" in built.stderr, built.stderr


def test_what_puts_a_value_into_an_option_agrees_once_its_loan_ends(tmp_path):
    body = PUT_PAYLOAD + """let r = o.insert(4);
println!("{}", r);
println!("{:?}", o);
let p = h.slot.get_or_insert(P { x: 1 });
p.x += 5;
match h.slot.get_or_insert(P { x: 9 }) { q => q.x *= 2 }
if let r = h.slot.insert(P { x: 2 }) { r.x += 1; }
println!("{:?}", h.slot.unwrap().x);
let k = v[0].get_or_insert_with(|| P { x: 4 }).x;
v.push(None);
let mut s = vec![std::collections::HashSet::new()];
let fresh = s[0].insert(2);
s.push(std::collections::HashSet::new());
println!("{} {:?} {} {}", k, v[0], fresh, s.len());"""
    ours, theirs = judged_by_rustc(source_of(body), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("name", INDEXED)
def test_an_index_that_reads_the_vec_it_changes_is_refused(name, tmp_path):
    ours, used = refused_as_rustc(INDEXED[name], "E0502", tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr

# A borrow that a lender of the library's makes through a `&mut` binding borrows what it refers to, `*p`: each
# lender of a list, a text, a map and an `Option` through a `let` of `&mut` of a local, and `first` through each other
# door to a `&mut` (a field, an element, a function's and a closure's parameter, and `&` of a local changed itself).
MUT_LENDERS = {
    "first": ("vec![1, 2]", "first()", "push(3)"), "last": ("vec![1, 2]", "last()", "clear()"),
    "get": ("vec![1, 2]", "get(0)", "push(3)"), "iter": ("vec![1, 2]", "iter()", "push(3)"),
    "as_slice": ("vec![1, 2]", "as_slice()", "truncate(1)"), "an element's &": ("vec![1, 2]", "[0]", "clear()"),
    "iter().max()": ("vec![1, 2]", "iter().max()", "push(3)"),
    "as_str": ("String::from(\"a\")", "as_str()", "push('b')"), "trim": ("String::from(\" a\")", "trim()", "clear()"),
    "chars": ("String::from(\"a\")", "chars()", "push('b')"),
    "map's get": ("HashMap::from([(1, 2)])", "get(&1)", "insert(3, 4)"),
    "keys": ("HashMap::from([(1, 2)])", "keys()", "clear()"),
    "Option's as_ref": ("Some(String::from(\"a\"))", "as_ref()", "take()"),
    "Option's as_deref": ("Some(String::from(\"a\"))", "as_deref()", "insert(String::new())"),
}
MUT_DOORS = {
    f"{name} through a &mut of a local": f"let mut v = {value};\nlet p = &mut v;\n"
                                         f"let f = {'&p' if lender.startswith('[') else 'p.'}{lender};\n"
                                         f"p.{change};\nprintln!(\"{{:?}}\", f);"
    for name, (value, lender, change) in MUT_LENDERS.items()
} | {
    "a &mut of a field": "let mut b = Bag::new();\nlet p = &mut b.items;\nlet f = p.first();\np.push(3);\n"
                         "println!(\"{:?}\", f);",
    "a &mut of an element": "let mut v = vec![vec![1], vec![2]];\nlet p = &mut v[1];\nlet f = p.first();\n"
                            "p.push(3);\nprintln!(\"{:?}\", f);",
    "a &mut of an element of a Vec of texts": "let mut v = vec![String::from(\" a\")];\nlet p = &mut v[0];\n"
                                              "let f = p.trim();\np.clear();\nprintln!(\"{:?}\", f);",
    "a &mut parameter": "fn bump(p: &mut Vec<i32>) {\n    let f = p.first();\n    p.push(3);\n"
                        "    println!(\"{:?}\", f);\n}\n// main\nbump(&mut vec![1]);",
    "a closure's &mut parameter": "let mut v = vec![1];\nlet mut c = |p: &mut Vec<i32>| {\n    let f = p.first();\n"
                                  "    p.push(3);\n    println!(\"{:?}\", f);\n};\nc(&mut v);",
    "a & of a local, the local changed": "let mut v = vec![1, 2];\nlet r = &v;\nlet f = r.first();\nv.push(3);\n"
                                         "println!(\"{:?}\", f);",
}


@pytest.mark.parametrize("name", MUT_DOORS)
def test_a_lenders_borrow_through_a_mut_binding_holds_it(name, tmp_path):
    body = MUT_DOORS[name]
    ours, used = refused_as_rustc(body if "// main" in body else "// main\n" + body, "E0502", tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# An array's element changed by the operator's method is `&mut a[_]`, which rustc tells from no other element; this
# names the array.
ARRAY_ELEMENTS = {
    "+= of an array's element": "let mut a = [String::from(\"a\"), String::from(\"b\")];\na[0] += a[1].as_str();",
    "+= of a borrow of an array made before": "let mut a = [String::from(\"a\"), String::from(\"b\")];\n"
                                              "let r = &a[1];\na[0] += r;",
}


@pytest.mark.parametrize("name", ARRAY_ELEMENTS)
def test_an_arrays_element_changed_by_the_operator_is_refused(name, tmp_path):
    theirs, place, line, labels, ours = rustc_lines(source_of(ARRAY_ELEMENTS[name]), tmp_path)
    assert (theirs, place) == ("E0502", "a[_]"), labels
    assert ours.returncode == 1 and f"{line}. satır: 'a' " in ours.stderr, ours.stderr


# `for` loops: the iterator holds the borrow for the whole body, to its next step at the loop's line.
IN_A_FOR = {
    "for over &v": ("let mut v = vec![1, 2];\nfor x in &v {\n    if *x > 1 {\n        v.push(*x);\n    }\n}",
                    "E0502"),
    "for over iter()": ("let mut v = vec![1, 2];\nfor x in v.iter() {\n    v.push(1);\n}", "E0502"),
    "for over iter_mut()": ("let mut v = vec![1, 2];\nfor x in v.iter_mut() {\n    *x += 1;\n"
                            "    println!(\"{}\", v.len());\n}", "E0502"),
    "for over enumerate()": ("let mut v = vec![1, 2];\nfor (i, x) in v.iter().enumerate() {\n    v[i] = *x + 1;\n}",
                             "E0502"),
    "for over keys()": ("let mut m: HashMap<i32, i32> = HashMap::new();\nm.insert(1, 1);\nfor k in m.keys() {\n"
                        "    m.insert(*k + 1, 0);\n}", "E0502"),
    "for over a reference held": ("let mut v = vec![1, 2];\nlet r = &v;\nfor x in r {\n    v.push(*x);\n}",
                                  "E0502"),
    "for over a collection that holds borrows": ("let mut v = vec![1];\nlet w = vec![&v[0]];\nfor x in w {\n"
                                                 "    v.push(*x);\n}", "E0502"),
    "while let over next()": ("let mut v = vec![1, 2];\nlet mut it = v.iter();\nwhile let Some(x) = it.next() {\n"
                              "    v.push(*x);\n}", "E0502"),
    "while let over a map kept": ("let mut v = vec![String::from(\"a\")];\nlet mut it = v.iter().map(|s| s.as_str());\n"
                                  "while let Some(s) = it.next() {\n    v.push(s.to_string());\n}", "E0502"),
}


def source_of(body):
    return in_main(body, PRELUDE)


def rustc_lines(source, folder):
    """What rustc's first error names: its code, the place touched, its line (the change), and the line of each of its
    labels; with forj's build of the program."""
    path = folder / "refused.rs"
    path.write_text(source)
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", folder / "refused", path],
                            capture_output=True, text=True)
    assert theirs.returncode != 0, "rustc builds it"
    first = theirs.stderr.split("error: aborting")[0].split("\nerror")[0]
    code, place = re.search(r"error\[(E\d+)\]: [^`]*`([^`]+)`", first).groups()
    line = int(re.search(r"--> [^:]+:(\d+):", first).group(1))
    labels, at = [], None
    for text in first.splitlines():
        if numbered := re.match(r"^\s*(\d+)\s+\|", text):
            at = int(numbered.group(1))
        elif at and re.match(r"^\s*\|.*[a-z]", text):
            labels.append((at, text))
    return code, place, line, labels, subprocess.run([FORJ, "build", path], capture_output=True, text=True)


def refused_as_rustc(body, code, tmp_path):
    """forj's complaint, which names the place, the change's line and the borrow's line that rustc names, and the
    line of the later use that rustc names."""
    theirs, place, line, labels, ours = rustc_lines(source_of(body), tmp_path)
    assert theirs == code, (theirs, labels)
    assert ours.returncode == 1 and f"{line}. satır: '{place}' " in ours.stderr, (place, ours.stderr)
    borrowed = [at for at, text in labels
                if "borrow" in text and "later" not in text and "declared" not in text and at != line]
    used = [at for at, text in labels if "later" in text]
    assert f"' {borrowed[0] if borrowed else line}. satırda " in ours.stderr, (labels, ours.stderr)
    return ours, used[0] if used else None


@pytest.mark.parametrize("name", REFUSED)
def test_a_borrow_broken_then_used_is_refused_naming_the_three_lines(name, tmp_path):
    ours, used = refused_as_rustc(*REFUSED[name], tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", IN_A_FOR)
def test_a_change_under_a_loops_iterator_is_refused(name, tmp_path):
    ours, used = refused_as_rustc(*IN_A_FOR[name], tmp_path)
    assert (f"ödünç {used}. satırdaki for döngüsünün sonraki adımında" in ours.stderr or
            f"ödünç {used}. satırda, döngünün sonraki geçişinde" in ours.stderr), ours.stderr


# A binding borrowed while it holds a value of any type: a tuple struct made by its constructor, a unit struct, an
# enum's variant with and without fields, what a function or a method of the program's gives, a tuple, an array.
VALUES = """#[derive(Debug)] struct N(i32);
#[derive(Debug, Clone, Copy)] struct C(i32);
#[derive(Debug)] struct U;
#[derive(Debug)] enum E { A(i32), B }
#[derive(Debug, Clone, Copy)] enum K { P(i32), Q }
impl N {
    fn get(&self) -> &i32 { &self.0 }
    fn set(&mut self, x: i32) { self.0 = x; }
    fn make() -> N { N(7) }
    fn twice(&self) -> N { N(self.0 * 2) }
    fn again(&self) -> Self { N(self.0) }
}
impl std::ops::AddAssign for N { fn add_assign(&mut self, o: N) { self.0 += o.0; } }
fn make() -> N { N(5) }
fn take<T>(_x: T) {}
struct W<'a>(&'a i32);
"""

OF_EVERY_TYPE = {
    "a tuple struct assigned": ("let mut t = N(1);\nlet r = &t;\nt = N(3);\nprintln!(\"{:?} {:?}\", r, t);", "E0506"),
    "a field of it borrowed": ("let mut t = N(1);\nlet r = &t.0;\nt = N(3);\nprintln!(\"{} {:?}\", r, t);", "E0506"),
    "a field of it assigned": ("let mut t = N(1);\nlet r = &t;\nt.0 = 4;\nprintln!(\"{:?}\", r);", "E0506"),
    "+= of AddAssign": ("let mut t = N(1);\nlet r = &t;\nt += N(2);\nprintln!(\"{:?}\", r);", "E0502"),
    "moved into a call": ("let t = N(1);\nlet r = &t;\ntake(t);\nprintln!(\"{:?}\", r);", "E0505"),
    "moved to a binding": ("let t = N(1);\nlet r = &t;\nlet u = t;\nprintln!(\"{:?} {:?}\", r, u);", "E0505"),
    "&mut of it": ("let mut t = N(1);\nlet r = &t;\nlet m = &mut t;\nm.0 = 2;\nprintln!(\"{:?}\", r);", "E0502"),
    "a &mut self method": ("let mut t = N(1);\nlet r = &t;\nt.set(4);\nprintln!(\"{:?}\", r);", "E0502"),
    "a method that lends": ("let mut t = N(1);\nlet r = t.get();\nt = N(3);\nprintln!(\"{} {:?}\", r, t);", "E0506"),
    "under a &mut": ("let mut t = N(1);\nlet m = &mut t;\nt = N(2);\nm.0 = 3;", "E0506"),
    "a Copy tuple struct assigned": ("let mut t = C(1);\nlet r = &t;\nt = C(3);\nprintln!(\"{:?}\", r);", "E0506"),
    "a unit struct assigned": ("let mut t = U;\nlet r = &t;\nt = U;\nprintln!(\"{:?} {:?}\", r, t);", "E0506"),
    "a unit struct moved": ("let t = U;\nlet r = &t;\ntake(t);\nprintln!(\"{:?}\", r);", "E0505"),
    "a variant with a field": ("let mut t = E::A(3);\nlet r = &t;\nt = E::B;\nprintln!(\"{:?}\", r);", "E0506"),
    "a variant without": ("let mut t = E::B;\nlet r = &t;\nt = E::A(1);\nprintln!(\"{:?}\", r);", "E0506"),
    "a variant moved": ("let t = E::A(3);\nlet r = &t;\ntake(t);\nprintln!(\"{:?}\", r);", "E0505"),
    "a variant under &mut": ("let mut t = E::A(3);\nlet r = &t;\nlet m = &mut t;\n*m = E::B;\nprintln!(\"{:?}\", r);",
                             "E0502"),
    "a Copy variant assigned": ("let mut t = K::P(1);\nlet r = &t;\nt = K::Q;\nprintln!(\"{:?}\", r);", "E0506"),
    "Self(..) in an impl": ("impl C {\n    fn reset() {\n        let mut c = Self(1);\n        let r = &c;\n"
                            "        c = Self(3);\n        println!(\"{:?} {:?}\", r, c);\n    }\n}\n// main\nC::reset();",
                            "E0506"),
    "Self::B in an impl": ("impl E {\n    fn reset() {\n        let mut e = Self::B;\n        let r = &e;\n"
                           "        e = Self::A(3);\n        println!(\"{:?}\", r);\n    }\n}\n// main\nE::reset();",
                           "E0506"),
    "what a function gives": ("let mut t = make();\nlet r = &t;\nt = N(3);\nprintln!(\"{:?}\", r);", "E0506"),
    "what an associated function gives": ("let mut t = N::make();\nlet r = &t;\nt = N(3);\nprintln!(\"{:?}\", r);",
                                          "E0506"),
    "what a method gives": ("let a = N(1);\nlet mut t = a.twice();\nlet r = &t;\nt = N(3);\nprintln!(\"{:?}\", r);",
                            "E0506"),
    "what a method gives as Self": ("let a = N(1);\nlet t = a.again();\nlet r = &t;\ntake(t);\nprintln!(\"{:?}\", r);",
                                    "E0505"),
    "a tuple struct that holds a borrow": ("let mut x = 1;\nlet w = W(&x);\nx = 2;\nprintln!(\"{}\", w.0);", "E0506"),
    "a tuple": ("let mut t = (N(1), 2);\nlet r = &t.0;\nt = (N(2), 3);\nprintln!(\"{:?}\", r);", "E0506"),
    "an array": ("let mut t = [1, 2];\nlet r = &t[0];\nt = [3, 4];\nprintln!(\"{:?}\", r);", "E0506"),
    "an Option": ("let mut t = Some(N(1));\nlet r = &t;\nt = None;\nprintln!(\"{:?}\", r);", "E0506"),
    # What an `if`, a `match` or a block gives where each branch gives such a value.
    "an if's": ("let mut t = if n > 0 { N(1) } else { N(2) };\nlet r = &t;\nt = N(3);\nprintln!(\"{:?}\", r);", "E0506"),
    "a match's": ("let mut t = match n {\n    1 => E::A(1),\n    _ => E::B,\n};\nlet r = &t;\nt = E::B;\n"
                  "println!(\"{:?}\", r);", "E0506"),
    "a block's, moved": ("let t = { N(1) };\nlet r = &t;\ntake(t);\nprintln!(\"{:?}\", r);", "E0505"),
    "an if's number": ("let mut t = if n > 0 { 1 } else { 2 };\nlet r = &t;\nt = 3;\nprintln!(\"{}\", r);", "E0506"),
    # `&x` borrows the binding itself, whatever made what it holds, a reference too.
    "what clone gives": ("let x = String::from(\"a\");\nlet mut t = x.clone();\nlet r = &t;\nt = String::new();\n"
                         "println!(\"{}\", r);", "E0506"),
    "an element read out": ("let v = vec![1, 2];\nlet mut t = v[0];\nlet r = &t;\nt = 5;\nprintln!(\"{}\", r);", "E0506"),
    "what unwrap gives": ("let mut v = vec![N(1)];\nlet mut t = v.pop().unwrap();\nlet r = &t;\nt = N(2);\n"
                          "println!(\"{:?}\", r);", "E0506"),
    "a method of a value made in place": ("let mut t = N(1).twice();\nlet r = &t;\nlet m = &mut t;\nm.0 = 2;\n"
                                          "println!(\"{:?}\", r);", "E0502"),
    "a for loop's variable": ("for mut t in 0..2 {\n    let r = &t;\n    t = 5;\n    println!(\"{} {}\", r, t);\n}", "E0506"),
    "a reference assigned": ("let a = 1;\nlet b = 2;\nlet mut t = &a;\nlet r = &t;\nt = &b;\nprintln!(\"{} {}\", r, t);",
                             "E0506"),
    # A pattern's `ref` borrows what it matches, or the field that it binds.
    "ref in a match": ("let mut t = N(1);\nmatch t {\n    ref r => {\n        t = N(2);\n        println!(\"{:?}\", r);\n"
                       "    }\n}", "E0506"),
    "ref of a tuple struct's field": ("let mut t = N(1);\nlet N(ref x) = t;\nt = N(2);\nprintln!(\"{}\", x);", "E0506"),
    "ref after ..": ("struct P(N, i32, String);\n// main\nlet mut p = P(N(1), 2, String::new());\nlet P(.., ref s) = p;\n"
                     "p.2 = String::new();\nprintln!(\"{}\", s);", "E0506"),
    "ref of a named field": ("struct S { x: i32 }\n// main\nlet mut t = S { x: 1 };\nlet S { ref x } = t;\nt.x = 2;\n"
                             "println!(\"{}\", x);", "E0506"),
    "ref mut, then a read": ("let mut t = N(1);\nlet N(ref mut x) = t;\nprintln!(\"{:?}\", t);\n*x = 2;", "E0502"),
    "ref in an if let of a variant": ("let mut t = E::A(1);\nif let E::A(ref x) = t {\n    t = E::B;\n"
                                      "    println!(\"{}\", x);\n}", "E0506"),
    "ref in a while let of an Option": ("let mut t = Some(1);\nwhile let Some(ref x) = t {\n    t = None;\n"
                                        "    println!(\"{}\", x);\n}", "E0506"),
    # A closure that takes what is not `Copy` by value, or changes what it captures, is no `Copy` value: it moves.
    "a move closure of a String moved": ("let s = String::from(\"a\");\nlet c = move || s.len();\nlet r = &c;\n"
                                         "let d = c;\nprintln!(\"{} {}\", r(), d());", "E0505"),
    "an FnMut closure moved into a call": ("let mut k = 0;\nlet c = || k += 1;\nlet r = &c;\ntake(c);\nlet _x = r;", "E0505"),
    "an FnOnce closure moved": ("let s = String::from(\"a\");\nlet c = || drop(s);\nlet r = &c;\nlet d = c;\n"
                                "let _x = r;\nd();", "E0505"),
    # A closure that copies a field out borrows that field.
    "a closure that copies a field out": ("let mut t = N(1);\nlet c = || t.0;\nt = N(2);\nprintln!(\"{}\", c());", "E0506"),
    "the same of a named struct, its field assigned": ("struct S { x: i32, k: C }\n// main\nlet mut t = S { x: 1, k: C(2) };\n"
                                                       "let c = || t.k;\nt.k = C(5);\nprintln!(\"{:?}\", c());", "E0506"),
    "ref in a tuple": ("let mut t = (N(1), 2);\nlet (ref a, _) = t;\nt.0 = N(5);\nprintln!(\"{:?}\", a);", "E0506"),
}


@pytest.mark.parametrize("name", OF_EVERY_TYPE)
def test_a_borrowed_value_of_every_type_is_refused(name, tmp_path):
    body, code = OF_EVERY_TYPE[name]
    items, _, main = body.rpartition("// main\n")
    ours, used = refused_as_rustc(VALUES + items + "// main\n" + main, code, tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: the borrow last used before, a `Copy` value copied out, a new borrow after the
# assignment, shadowing, a borrow that another binding's value holds.
OF_EVERY_TYPE_AGREED = {
    # A function declared in a block that gives a value of its own, or whose borrow ends before the change.
    "an inner fn's own result, and its borrow last used before the change": (
        "fn first(v: &Vec<i32>) -> &i32 { &v[0] }\nfn copied(v: &Vec<i32>) -> i32 { v[0] }\n"
        "let mut v = vec![1, n as i32];\nlet c = copied(&v);\nlet f = first(&v);\nprintln!(\"{}\", f);\nv.push(3);\n"
        "println!(\"{} {:?}\", c, v);"),
    "the borrow not used after": "let mut t = N(1);\nlet r = &t;\nprintln!(\"{:?}\", r);\nt = N(3);\n"
                                 "let mut e = E::A(1);\nlet q = &e;\nprintln!(\"{:?}\", q);\ne = E::B;\n"
                                 "let mut u = U;\nlet p = t.get();\nprintln!(\"{} {:?}\", p, u);\nu = U;\n"
                                 "t = N(4);\nprintln!(\"{:?} {:?} {:?}\", t, e, u);",
    "Copy values copied out": "let mut t = C(1);\nlet c = t;\nt = C(3);\nlet mut k = K::P(1);\nlet j = k;\nk = K::Q;\n"
                              "let mut n1 = N(1);\nlet x = n1.0;\nlet y = *n1.get();\nn1 = N(2);\n"
                              "let l = C(5);\nlet r = &l;\ntake(l);\n"
                              "println!(\"{:?} {:?} {:?} {:?} {} {} {:?} {:?}\", c, t, j, k, x, y, n1, r);",
    "a new borrow after the assignment": "let mut t = N(1);\nlet mut r = &t;\nprintln!(\"{:?}\", r);\nt = N(3);\n"
                                         "r = &t;\nlet a = N(4);\nlet mut g = a.get();\nprintln!(\"{} {:?}\", g, r);\n"
                                         "let b = N(5);\ng = b.get();\nprintln!(\"{}\", g);",
    "shadowing and values of their own": "let t = N(1);\nlet r = &t;\nlet t = N(3);\nlet a = N(2);\n"
                                         "let mut b = a.twice();\nlet q = &b;\nprintln!(\"{:?} {:?} {:?}\", r, t, q);\n"
                                         "b = N::make();\nlet x = 1;\nlet mut w = W(&x);\nlet y = 2;\nw = W(&y);\n"
                                         "println!(\"{:?} {}\", b, w.0);",
    "closures that are Copy, and calls of one that is not": "fn apply<F: Fn() -> usize>(f: F) -> usize { f() }\n"
                                                            "// main\nlet k = 1;\nlet c = move || k as usize + 1;\n"
                                                            "let r = &c;\nlet d = c;\nlet v = vec![1];\n"
                                                            "let e = || v.len();\nlet q = &e;\nlet f = e;\n"
                                                            "let s = String::from(\"a\");\nlet g = move || s.len();\n"
                                                            "let p = &g;\nprintln!(\"{} {}\", g(), apply(&g));\n"
                                                            "let mut m = 0;\nlet mut h = || m += 1;\nh();\nh();\n"
                                                            "println!(\"{} {} {} {} {} {}\", r(), d(), q(), f(), p(), m);",
    "an if's neighbours": "let a = N(1);\nlet b = N(2);\nlet mut r = if n > 0 { &a } else { &b };\nprintln!(\"{:?}\", r);\n"
                          "r = &b;\nlet mut x = if n > 0 { C(1) } else { C(2) };\nlet y = x;\nx = C(3);\n"
                          "let t = if n > 0 { N(1) } else { N(2) };\nlet q = &t;\nlet t = N(3);\n"
                          "println!(\"{:?} {:?} {:?} {:?} {:?}\", r, x, y, q, t);",
    "bindings of unseen making, their borrows ended": "let a = 1;\nlet b = 2;\nlet mut t = &a;\nlet q = &t;\n"
                                                      "println!(\"{}\", q);\nt = &b;\nlet v = vec![1, 2];\n"
                                                      "let mut c = v[0];\nfor i in 0..2 {\n    let r = &c;\n"
                                                      "    println!(\"{}\", r);\n    c = v[i];\n}\n"
                                                      "let x = String::from(\"a\");\nlet mut s = x.clone();\n"
                                                      "s = s.clone() + &s;\nlet p = t;\nt = &a;\n"
                                                      "println!(\"{} {} {} {}\", t, c, s, p);",
    "a closure's neighbours": "struct S { x: i32, k: C, s: String }\n// main\n"
                              "let mut t = S { x: 1, k: C(2), s: String::from(\"a\") };\nlet c = || t.x;\n"
                              "t.s = String::from(\"b\");\nprintln!(\"{} {}\", c(), t.s);\nlet d = || t.s;\nt.x = 3;\n"
                              "println!(\"{} {}\", d(), t.x);\nlet mut u = N(1);\nlet e = move || u.0;\nu = N(2);\n"
                              "let f = || u.0;\nprintln!(\"{} {}\", e(), f());\nu = N(3);\nprintln!(\"{:?}\", u);",
    "a ref's neighbours": "struct P(N, i32, String);\n// main\nlet mut p = P(N(1), 2, String::new());\n"
                          "let P(ref a, ..) = p;\np.1 = 5;\nprintln!(\"{:?} {}\", a, p.1);\n"
                          "let P(.., ref s) = p;\np.1 = 6;\nprintln!(\"{:?} {}\", s, p.1);\n"
                          "let mut t = (N(1), 2);\nlet (ref q, _) = t;\nt.1 = 5;\nprintln!(\"{:?} {}\", q, t.1);\n"
                          "let mut u = N(1);\nmatch u {\n    ref r => {\n        println!(\"{:?}\", r);\n"
                          "        u = N(2);\n    }\n}\nlet mut c = C(1);\nlet C(x) = c;\nc = C(2);\n"
                          "let a1 = N(1);\nlet b1 = N(2);\nlet mut r1 = &a1;\nlet N(ref y) = r1;\nr1 = &b1;\n"
                          "println!(\"{:?} {} {:?} {} {:?}\", u, x, c, y, r1);",
}


@pytest.mark.parametrize("name", OF_EVERY_TYPE_AGREED)
def test_their_neighbours_that_rustc_builds_agree(name, tmp_path):
    items, _, main = OF_EVERY_TYPE_AGREED[name].rpartition("// main\n")
    ours, theirs = judged_by_rustc(in_main(VALUES + items + "// main\n" + main, PRELUDE), tmp_path)
    assert ours == theirs


# A binding whose making does not show plainly whether it holds a value of its own or a reference: what `clone`,
# `unwrap` or `copied` gives, an element read out, a method of a value made in place, a generic function's result, a
# pattern's binding in a `match`, an `if let`, a `for` or a `let`, a parameter of a type parameter. A change through
# it (a part assigned, a changing method) is refused whatever it holds; a new value in it whole or a move of it, where
# inference and the values' making show it to own what it holds.
MADE = """#[derive(Debug, Clone)] struct Rec { a: Vec<i32>, s: String }
#[derive(Debug, Clone, Copy)] struct Pt { a: i32, b: i32 }
struct Maker(i32);
impl Maker {
    fn twice(&self) -> Vec<i32> { vec![self.0, self.0] }
    fn name(&self) -> String { format!("m{}", self.0) }
}
fn rec() -> Rec { Rec { a: vec![1], s: String::from("r") } }
"""

NAMESAKE = ("struct Named(i32);\nimpl Named {\n    fn first(&self) -> i32 { self.0 }\n    fn next(&self) -> i32 { self.0 }\n"
            "    fn max(&self) -> i32 { self.0 }\n}\n// main\n")

OF_ANY_MAKING = {
    "a clone of an element's field, assigned": ("let rs = vec![rec()];\nlet mut x = rs[0].a.clone();\n"
                                                "let f = x.first();\nx = vec![2];\nprintln!(\"{:?}\", f);", "E0506"),
    "a clone of a lent element, moved": ("let ws = vec![String::from(\"a\")];\n"
                                         "let x = ws.iter().next().unwrap().clone();\nlet r = x.as_str();\n"
                                         "let y = x;\nprintln!(\"{} {}\", r, y);", "E0505"),
    "a clone of a lent element, assigned": ("let vv = vec![vec![1]];\nlet mut x = vv.iter().next().unwrap().clone();\n"
                                            "let r = &x[0];\nx = vec![2];\nprintln!(\"{} {:?}\", r, x);", "E0506"),
    "a clone of an element, its text changed": ("let rs = vec![rec()];\nlet mut x = rs[0].clone();\n"
                                                "let t = x.s.as_str();\nx.s.push('k');\nprintln!(\"{}\", t);",
                                                "E0502"),
    "what unwrap gives, a part changed": ("let o = Some(rec());\nlet mut x = o.unwrap();\nlet r = &x.a;\n"
                                          "x.a.push(2);\nprintln!(\"{:?}\", r);", "E0502"),
    "what unwrap gives, assigned": ("let o = Some(vec![1]);\nlet mut x = o.unwrap();\nlet f = x.first();\n"
                                    "x = vec![3];\nprintln!(\"{:?}\", f);", "E0506"),
    "what pop and unwrap give, moved": ("let mut vs = vec![String::from(\"a\")];\nlet x = vs.pop().unwrap();\n"
                                        "let t = x.trim();\ndrop(x);\nprintln!(\"{}\", t);", "E0505"),
    "what copied gives, assigned": ("let v = vec![Pt { a: 1, b: 2 }];\nlet mut x = v.first().copied().unwrap();\n"
                                    "let r = &x.a;\nx = Pt { a: 5, b: 0 };\nprintln!(\"{}\", r);", "E0506"),
    "a copy of a walk's largest, assigned": ("let v = vec![Pt { a: 1, b: 2 }];\n"
                                             "let mut x = v.iter().copied().max_by_key(|p| p.a).unwrap();\n"
                                             "let r = &x;\nx = Pt { a: 5, b: 0 };\nprintln!(\"{:?}\", r);",
                                             "E0506"),
    "an element read out by *, assigned": ("let v = vec![Pt { a: 1, b: 2 }];\nlet mut x = *v.first().unwrap();\n"
                                           "let r = &x.b;\nx = Pt { a: 5, b: 0 };\nprintln!(\"{}\", r);", "E0506"),
    "an element read out, a field changed": ("let v = vec![Pt { a: 1, b: 2 }];\nlet mut x = v[0];\nlet r = &x.a;\n"
                                             "x.a += 1;\nprintln!(\"{}\", r);", "E0506"),
    "a method of a value made in place, changed": ("let mut x = Maker(1).twice();\nlet f = x.first();\nx.push(3);\n"
                                                   "println!(\"{:?}\", f);", "E0502"),
    "a method of a value made in place, moved": ("let x = Maker(1).name();\nlet r = x.as_str();\nlet y = x;\n"
                                                 "println!(\"{} {}\", r, y);", "E0505"),
    "a generic function's result, changed": ("let mut x = same(vec![1]);\nlet f = &x[0];\nx.clear();\n"
                                             "println!(\"{}\", f);", "E0502"),
    "a generic function's result, moved": ("let x = same(String::from(\"a\"));\nlet r = &x;\nlet y = x;\n"
                                           "println!(\"{} {}\", r, y);", "E0505"),
    "a generic function's Copy result, assigned": ("let mut x = same(Pt { a: 1, b: 2 });\nlet r = &x.a;\n"
                                                   "x = Pt { a: 3, b: 4 };\nprintln!(\"{}\", r);", "E0506"),
    "a for loop's variable, changed": ("for mut x in vec![vec![1]] {\n    let f = x.first();\n    x.push(2);\n"
                                       "    println!(\"{:?}\", f);\n}", "E0502"),
    "a for loop's copy, assigned": ("let v = vec![Pt { a: 1, b: 2 }];\nfor mut x in v.iter().copied() {\n"
                                    "    let r = &x.a;\n    x = Pt { a: 5, b: 0 };\n    println!(\"{}\", r);\n}",
                                    "E0506"),
    "a for loop's element, moved": ("let vs = vec![String::from(\"a\")];\nfor x in vs {\n    let t = x.trim();\n"
                                    "    drop(x);\n    println!(\"{}\", t);\n}", "E0505"),
    "a match arm's binding, assigned": ("let o = Some(Pt { a: 1, b: 2 });\nmatch o {\n    Some(mut x) => {\n"
                                        "        let r = &x.a;\n        x = Pt { a: 5, b: 0 };\n"
                                        "        println!(\"{}\", r);\n    }\n    None => {}\n}", "E0506"),
    "an if let's binding, assigned": ("let o = Some(vec![1]);\nif let Some(mut x) = o {\n    let f = x.first();\n"
                                      "    x = vec![4];\n    println!(\"{:?}\", f);\n}", "E0506"),
    "a match arm's binding of a copied element, assigned": (
        "let v = vec![Pt { a: 1, b: 2 }];\nmatch v.first().copied() {\n    Some(mut x) => {\n        let r = &x.a;\n"
        "        x = Pt { a: 5, b: 0 };\n        println!(\"{}\", r);\n    }\n    None => {}\n}", "E0506"),
    "an if let's binding of a walk's copy, assigned": (
        "let v = vec![Pt { a: 1, b: 2 }];\nif let Some(mut x) = v.iter().copied().next() {\n    let r = &x.a;\n"
        "    x = Pt { a: 5, b: 0 };\n    println!(\"{}\", r);\n}", "E0506"),
    "an if let's binding of a cloned element, assigned": (
        "let vv = vec![vec![1]];\nif let Some(mut x) = vv.first().cloned() {\n    let f = x.first();\n"
        "    x = vec![2];\n    println!(\"{:?}\", f);\n}", "E0506"),
    "a clone of a walk's item in Some, moved": (
        "let v = vec![vec![1]];\nlet o = Some(v.iter().next().unwrap().clone());\nlet f = o.as_ref();\nlet p = o;\n"
        "println!(\"{:?} {:?}\", f, p);", "E0505"),
    "a clone of a walk's item in a tuple, assigned": (
        "let v = vec![vec![1]];\nlet (mut x, _k) = (v.iter().next().unwrap().clone(), 1);\nlet f = x.first();\n"
        "x = vec![2];\nprintln!(\"{:?}\", f);", "E0506"),
    "a clone of a walk's largest list, moved": (
        "let vv = vec![vec![1]];\nlet x = vv.iter().max().unwrap().clone();\nlet f = x.first();\nlet y = x;\n"
        "println!(\"{:?} {:?}\", f, y);", "E0505"),
    "a clone of a walk's list, moved": (
        "let vv = vec![vec![1]];\nlet x = vv.iter().next().unwrap().clone();\nlet f = x.first();\nlet y = x;\n"
        "println!(\"{:?} {:?}\", f, y);", "E0505"),
    "a binding given its value after its let, moved": (
        "let x;\nif n > 0 {\n    x = vec![1];\n} else {\n    x = vec![2];\n}\nlet f = x.first();\nlet y = x;\n"
        "println!(\"{:?} {:?}\", f, y);", "E0505"),
    "a clone through a slice's reference, moved": (
        "fn g(refs: &[&Vec<i32>]) {\n    let x = refs[0].clone();\n    let f = x.first();\n    let y = x;\n"
        "    println!(\"{:?} {:?}\", f, y);\n}\n// main\nlet a = vec![1];\ng(&[&a]);", "E0505"),
    "an array declared of Strings, moved": (
        "fn g(arr: [String; 1]) {\n    let f = arr.first();\n    let b = arr;\n    println!(\"{:?} {:?}\", f, b);\n}\n"
        "// main\ng([String::new()]);", "E0505"),
    "a tuple's part, assigned": ("let o = Some(vec![1]);\nlet (mut x, _k) = (o.unwrap(), 1);\nlet f = x.first();\n"
                                 "x = vec![2];\nprintln!(\"{:?}\", f);", "E0506"),
    "a parameter of a value type, assigned": ("fn g(mut x: Rec) {\n    let r = x.a.first();\n    x = rec();\n"
                                              "    println!(\"{:?}\", r);\n}\n// main\ng(rec());", "E0506"),
    "a parameter of a type parameter, moved": ("fn g<T: std::fmt::Debug>(x: T) {\n    let r = &x;\n    let y = x;\n"
                                               "    println!(\"{:?} {:?}\", r, y);\n}\n// main\ng(vec![1]);", "E0505"),
    # A method of the library's whose name a type of the program's has too is still the library's where the
    # receiver's type is the library's.
    "a clone through first, a type of the program's having one, moved": (
        NAMESAKE + "let v = vec![vec![1], vec![2]];\nlet x = v.first().unwrap().clone();\nlet r = &x;\nlet y = x;\n"
        "println!(\"{:?} {:?} {}\", r, y, Named(1).first());", "E0505"),
    "a clone through a walk's next, a type of the program's having one, moved": (
        NAMESAKE + "let v = vec![vec![1], vec![2]];\nlet x = v.iter().next().unwrap().clone();\nlet r = &x;\n"
        "let y = x;\nprintln!(\"{:?} {:?}\", r, y);", "E0505"),
    "a clone through a walk's max, a type of the program's having one, moved": (
        NAMESAKE + "let v = vec![String::from(\"a\")];\nlet x = v.iter().max().unwrap().clone();\nlet r = x.as_str();\n"
        "let y = x;\nprintln!(\"{} {}\", r, y);", "E0505"),
    "a clone of an element, the first value of a binding declared without one, moved": (
        "let vv = vec![vec![1], vec![2]];\nlet x;\nx = vv[0].clone();\nlet r = &x;\nlet y = x;\n"
        "println!(\"{:?} {:?}\", r, y);", "E0505"),
    "a clone through a walk's next, the first value of a binding declared without one, moved": (
        "let vv = vec![vec![1], vec![2]];\nlet x;\nx = vv.iter().next().unwrap().clone();\nlet r = &x;\n"
        "let y = x;\nprintln!(\"{:?} {:?}\", r, y);", "E0505"),
}


@pytest.mark.parametrize("name", OF_ANY_MAKING)
def test_a_borrow_of_a_binding_of_any_making_is_refused(name, tmp_path):
    body, code = OF_ANY_MAKING[name]
    items, _, main = body.rpartition("// main\n")
    ours, used = refused_as_rustc(MADE + items + "// main\n" + main, code, tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: the binding a reference, through which the borrow goes (a clone of a reference
# to a reference, or of what is not `Clone`, is that reference; a map's walk gives pairs of references), the borrow
# last used before the change, a copy taken out, another field changed.
OF_ANY_MAKING_AGREED = {
    "what a type of the program's gives by a method of a library's name, and copies of arrays": (
        NAMESAKE + "let n = Named(3);\nlet mut k = n.first();\nlet r = &n;\nk = n.next() + n.max();\n"
        "let arrs = vec![[1, 2]];\nlet x;\nx = arrs.first().unwrap().clone();\nlet f = &x;\nlet y = x;\n"
        "let z;\nz = arrs[0].clone();\nlet g = &z;\nlet w = z;\n"
        "println!(\"{} {} {:?} {:?} {:?} {:?}\", k, r.0, f, y, g, w);"),
    "references of every making, given a new value and moved": (
        "let vv = vec![vec![1, 2]];\nlet w = vec![7];\nlet o = Some(vec![3]);\n"
        "let mut x = vv.iter().next().unwrap();\nlet f = x.first();\nx = &w;\nlet y = x;\n"
        "let mut a = same(&vv[0]);\nlet g = &a[0];\na = &w;\ndrop(a);\n"
        "let mut b = o.as_ref().unwrap();\nlet h = b.iter();\nb = &w;\n"
        "let vr = vec![&vv[0]];\nlet mut c = vr.iter().next().unwrap().clone();\nlet i = c.first();\nc = &w;\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", f, y, g, h.count(), b, i, c, x);"),
    "references to records, and copies of references": (
        "struct Plain(i32);\n// main\nlet ps = vec![Plain(1)];\nlet mut x = ps.first().unwrap().clone();\n"
        "let r = &x.0;\nlet other = Plain(2);\nx = &other;\nlet pts = vec![Pt { a: 1, b: 2 }];\n"
        "let refs = vec![&pts[0]];\nlet spare = Pt { a: 9, b: 9 };\nlet mut p = refs.first().copied().unwrap();\n"
        "let q = &p.a;\np = &spare;\nlet mut z = *refs.first().unwrap();\nlet k = &z.b;\nz = &spare;\n"
        "println!(\"{} {} {} {:?} {} {:?}\", r, x.0, q, p, k, z);"),
    "a pattern's and a loop's references": (
        "let o = Some(vec![1]);\nlet w = vec![2];\nmatch &o {\n    Some(x) => {\n        let f = x.first();\n"
        "        let y = x;\n        println!(\"{:?} {:?}\", f, y);\n    }\n    None => {}\n}\n"
        "let vv = vec![vec![3]];\nfor mut x in vv.iter() {\n    let f = x.first();\n    x = &w;\n"
        "    println!(\"{:?} {:?}\", f, x);\n}\nif let Some(mut x) = o.as_ref() {\n    let f = &x[0];\n"
        "    x = &w;\n    println!(\"{} {:?}\", f, x);\n}"),
    "what a pattern binds of a copied element, changed apart or after the borrow": (
        "let v = vec![Pt { a: 1, b: 2 }];\nif let Some(mut x) = v.first() {\n    let r = &x.a;\n"
        "    let o = Pt { a: 5, b: 0 };\n    x = &o;\n    println!(\"{} {:?}\", r, x);\n}\n"
        "match v.first().copied() {\n    Some(mut x) => {\n        let r = &x.a;\n        x.b = 7;\n"
        "        println!(\"{} {:?}\", r, x);\n        x = Pt { a: 5, b: 0 };\n        println!(\"{:?}\", x);\n    }\n"
        "    None => {}\n}\nif let Some(mut x) = v.first().copied() {\n    let k = x.a;\n    let r = &x.a;\n"
        "    let y = x;\n    println!(\"{} {}\", k, r);\n    x = Pt { a: 5, b: 0 };\n    println!(\"{:?} {:?}\", x, y);\n}"),
    "a clone of a walk's array is Copy, of a reference to a reference a reference": (
        "let vv = vec![[1, 2]];\nlet x = vv.iter().next().unwrap().clone();\nlet f = x.first();\nlet y = x;\n"
        "let a = vec![1];\nlet refs = vec![&a];\nlet z = refs.iter().next().unwrap().clone();\nlet g = z.first();\n"
        "let u = z;\nlet s = String::from(\"s\");\nlet ss = vec![&s];\nlet t = ss.iter().last().unwrap().clone();\n"
        "let h = t.as_str();\nlet k = t;\nprintln!(\"{:?} {:?} {:?} {:?} {} {}\", f, y, g, u, h, k);"),
    "bindings given a reference or an array after their let": (
        "let w = vec![1];\nlet x;\nx = &w;\nlet f = x.first();\nlet y = x;\nlet a;\na = [1, 2];\nlet g = a.first();\n"
        "let b = a;\nprintln!(\"{:?} {:?} {:?} {:?}\", f, y, g, b);"),
    "arrays declared of references, numbers, Copy records and arrays are Copy": (
        "fn g(arr: [&Vec<i32>; 1]) {\n    let f = arr.first();\n    let b = arr;\n    println!(\"{:?} {:?}\", f, b);\n}\n"
        "fn h(refs: &[&Vec<i32>]) {\n    let x = refs[0];\n    let f = x.first();\n    let y = x;\n"
        "    let z = refs.iter().next().unwrap().clone();\n    println!(\"{:?} {:?} {:?}\", f, y, z);\n}\n// main\n"
        "let a = vec![1];\ng([&a]);\nh(&[&a]);\nlet ns: [i32; 2] = [1, 2];\nlet f = ns.first();\nlet b = ns;\n"
        "let ps: [Pt; 1] = [Pt { a: 1, b: 2 }];\nlet g = &ps[0];\nlet c = ps;\nlet nn: [[u8; 2]; 1] = [[1, 2]];\n"
        "let h = nn.iter();\nlet d = nn;\nprintln!(\"{:?} {:?} {:?} {:?} {} {:?}\", f, b, g, c, h.count(), d);"),
    "a map's walk gives references in a tuple": (
        "let mut m = HashMap::new();\nm.insert(0, vec![1]);\nlet w = vec![7];\n"
        "let mut y = m.iter().next().unwrap().clone();\nlet g = y.1.first();\ny = (&0, &w);\n"
        "println!(\"{:?} {:?}\", g, y);"),
    "borrows ended before, copies taken out, another field": (
        "let o = Some(vec![1]);\nlet mut x = o.unwrap();\nlet f = x.first();\nprintln!(\"{:?}\", f);\n"
        "x = vec![3];\nlet v = vec![Pt { a: 1, b: 2 }];\nlet mut p = v.first().copied().unwrap();\nlet k = p.a;\n"
        "p = Pt { a: 5, b: 0 };\nlet rs = vec![rec()];\nlet mut c = rs[0].a.clone();\nlet n = c[0];\nc.push(n);\n"
        "let mut r = Some(rec()).unwrap();\nlet a = &r.a;\nr.s.push('k');\nprintln!(\"{:?} {:?}\", a, r.s);\n"
        "let y = same(String::from(\"b\"));\nlet t = y.len();\nlet z = y;\nlet mut e = Maker(2).twice();\n"
        "let l = e[0];\ne = vec![l];\nfor mut q in vec![vec![1]] {\n    let g = q.len();\n    q.push(2);\n"
        "    println!(\"{} {:?}\", g, q);\n}\n"
        "println!(\"{:?} {} {:?} {:?} {} {:?} {:?} {}\", x, k, p, c, t, z, e, l);"),
    "arrays, tuples and &strs of any making are Copy, moved while borrowed": (
        "fn words() -> Vec<&'static str> { vec![\"a\", \"b\"] }\n// main\nlet a = [1, 2, 3];\nlet r = &a;\n"
        "let b = a;\nlet arrs = vec![[1, 2]];\nlet mut c = arrs[0];\nlet f = c.first();\nlet d = c;\n"
        "let mut e = same([3, 4]);\nlet g = &e[0];\nlet h = e;\nfor s in words() {\n    let t = s.trim();\n"
        "    let u = s;\n    println!(\"{} {}\", t, u);\n}\nmatch Some([5, 6]) {\n    Some(k) => {\n"
        "        let i = k.iter();\n        let j = k;\n        println!(\"{} {:?}\", i.count(), j);\n    }\n"
        "    None => {}\n}\nlet mut tt = Some((1, \"a\")).unwrap();\nlet q = &tt.1;\nlet tu = tt;\n"
        "let z = same(\"q\");\nlet y = z.trim();\nlet x = z;\n"
        "println!(\"{:?} {:?} {:?} {:?} {} {:?} {} {:?} {} {}\", r, b, f, d, g, h, q, tu, y, x);\n"
        "c = [0, 0];\ne = [9, 9];\ntt = (0, \"z\");\nprintln!(\"{:?} {:?} {:?}\", c, e, tt);"),
    "a parameter of a Copy type parameter, and of a reference": (
        "fn g<T: Copy + std::fmt::Debug>(x: T) {\n    let r = &x;\n    let y = x;\n"
        "    println!(\"{:?} {:?}\", r, y);\n}\nfn h<T: std::fmt::Debug>(x: &T) {\n    let r = &x;\n"
        "    let y = x;\n    println!(\"{:?} {:?}\", r, y);\n}\n// main\ng(1);\nh(&vec![1]);"),
}


@pytest.mark.parametrize("name", OF_ANY_MAKING_AGREED)
def test_the_neighbours_of_any_making_agree(name, tmp_path):
    items, _, main = OF_ANY_MAKING_AGREED[name].rpartition("// main\n")
    ours, theirs = judged_by_rustc(in_main(MADE + items + "// main\n" + main, PRELUDE), tmp_path)
    assert ours == theirs


# A `&mut` is not `Copy`: taken whole by value by any door (a `let`, a pattern, a call, `Some`, `vec!`, a `for`, a
# `move` closure, a block's value, a statement) it is moved on, and a borrow made through it, or through a reborrow
# of it, is broken (E0505). Where a `&mut` is asked for it is reborrowed `&mut`, which breaks it too (E0502).
UNIT = ("struct K;\nimpl K {\n    fn grab(&self, v: &mut Vec<i32>) { v.push(1); }\n"
        "    fn look(&self, v: &Vec<i32>) -> usize { v.len() }\n}\nfn make_k() -> K { K }\n")
THROUGH_MUT = "let mut w = vec![1];\nlet x = &mut w;\nlet f = x.first();\n"
USED = "\nprintln!(\"{:?}\", f);"
GRAB = ("struct K { a: i32 }\nimpl K {\n    fn grab(&self, v: &mut Vec<i32>) -> usize { v.len() }\n"
        "    fn look(&self, v: &Vec<i32>) -> usize { v.len() + self.a as usize }\n"
        "    fn push(&self, v: &Vec<i32>) -> usize { v.len() }\n}\nfn make() -> K { K { a: 1 } }\n")
FIELDS = ("struct A<'a> { s: &'a mut Vec<i32> }\nstruct B<'a> { s: &'a Vec<i32> }\nstruct Tm<'a>(&'a mut Vec<i32>);\n"
          "struct Ts<'a>(&'a Vec<i32>);\nenum E<'a> {\n    V { s: &'a mut Vec<i32> },\n    W(&'a mut Vec<i32>),\n"
          "    R(&'a Vec<i32>),\n    S { s: &'a Vec<i32> },\n}\n")
GENERIC = ("#[derive(Debug)]\nstruct G<T> { s: T }\n#[derive(Debug)]\nstruct Hg<T>(T);\n#[derive(Debug)]\n"
           "struct P<A, B> { a: A, b: B }\n#[derive(Debug)]\nstruct Q<'a, T> { s: &'a mut T, n: i32 }\n"
           "#[derive(Debug)]\nstruct Qs<'a, T> { s: &'a T, n: i32 }\n"
           "fn made<'a>(o: &'a mut Vec<i32>) -> G<&'a mut Vec<i32>> { G { s: o } }\n"
           "fn shown<'a>(o: &'a Vec<i32>) -> G<&'a Vec<i32>> { G { s: o } }\n")
CALLABLES = ("fn widen(v: &mut Vec<i32>) -> usize { v.len() }\nfn peek_len(v: &Vec<i32>) -> usize { v.len() }\n"
             "fn again(v: &mut Vec<i32>) -> usize { v.len() + 1 }\n"
             "fn chosen() -> fn(&mut Vec<i32>) -> usize { widen }\n"
             "fn chosens() -> fn(&Vec<i32>) -> usize { peek_len }\n"
             "fn mk() -> impl Fn(&mut Vec<i32>) -> usize { |t| t.len() }\n"
             "fn mks() -> impl Fn(&Vec<i32>) -> usize { |t| t.len() }\n"
             "fn bx() -> Box<dyn Fn(&mut Vec<i32>) -> usize> { Box::new(|t| t.len()) }\n"
             "fn bxs() -> Box<dyn Fn(&Vec<i32>) -> usize> { Box::new(|t| t.len()) }\nstruct Kc;\nimpl Kc {\n"
             "    fn get(&self) -> fn(&mut Vec<i32>) -> usize { widen }\n"
             "    fn gets(&self) -> fn(&Vec<i32>) -> usize { peek_len }\n}\n// main\n")
MUT_MOVED = {
    "a let": THROUGH_MUT + "let y = x;" + USED,
    "a let of a tuple's part": THROUGH_MUT + "let (mut y, _k) = (x, 1);" + USED,
    "drop": THROUGH_MUT + "drop(x);" + USED,
    "a generic function": "fn id<T>(t: T) -> T { t }\n// main\n" + THROUGH_MUT + "let y = id(x);" + USED,
    "Some": THROUGH_MUT + "let o = Some(x);" + USED,
    "vec!": THROUGH_MUT + "let o = vec![x];" + USED,
    "push": THROUGH_MUT + "let mut vs = Vec::new();\nvs.push(x);" + USED,
    "a for": THROUGH_MUT + "for a in x {\n    *a += 1;\n}" + USED,
    "a move closure": THROUGH_MUT + "let c = move || x.len();" + USED,
    "a closure that gives it": THROUGH_MUT + "let c = || x;" + USED,
    "a match arm's binding": THROUGH_MUT + "match x {\n    y => y.push(1),\n}" + USED,
    "a block's value": THROUGH_MUT + "let y = { x };" + USED,
    "a branch's value": THROUGH_MUT + "let y = if n > 0 { x } else { x };" + USED,
    "a statement": THROUGH_MUT + "x;" + USED,
    "an index lent": "let mut w = vec![1];\nlet x = &mut w;\nlet f = &x[0];\nlet y = x;" + USED,
    "a String's slice": "let mut s = String::from(\"a\");\nlet x = &mut s;\nlet f = x.as_str();\nlet y = x;" + USED,
    "a parameter": "fn g(x: &mut Vec<i32>) {\n    let f = x.first();\n    let y = x;\n    println!(\"{:?}\", f);\n}\n"
                   "// main\ng(&mut vec![1]);",
    "a reborrow": "let mut w = vec![1];\nlet v = &mut w;\nlet p = &mut *v;\nlet f = p.first();\nlet y = p;" + USED,
    "what a reborrow lends from": "let mut w = vec![1];\nlet v = &mut w;\nlet p = &mut *v;\nlet f = p.first();\n"
                                  "let y = v;" + USED,
    "a String matched whole": "let s = String::from(\"a\");\nlet f = s.as_str();\nmatch s {\n    t => drop(t),\n}"
                              + USED,
    "an Option's replace": THROUGH_MUT + "let mut o = None;\no.replace(x);" + USED,
    "an Option's get_or_insert": THROUGH_MUT + "let mut o = None;\no.get_or_insert(x);" + USED,
    "extend": THROUGH_MUT + "let mut o: Vec<&mut i32> = Vec::new();\no.extend(x);" + USED,
    # A closure's parameter whose type is not written, and that nothing tells a reference before the call, takes
    # its argument as it is.
    "a closure's parameter that its body gives back": THROUGH_MUT + "let c = |t| t;\nlet y = c(x);" + USED,
    "a closure's parameter that its body drops": THROUGH_MUT + "let c = |t| drop(t);\nc(x);" + USED,
    "a closure's parameter given to a generic function": "fn id<T>(t: T) -> T { t }\n// main\n" + THROUGH_MUT
                                                         + "let c = |t| id(t);\nc(x);" + USED,
    "a closure's parameter that its body walks": THROUGH_MUT + "let c = |t| {\n    for a in t {\n"
                                                 "        println!(\"{:?}\", a);\n    }\n};\nc(x);" + USED,
}
MUT_REBORROWED = {
    "a typed let": THROUGH_MUT + "let y: &mut Vec<i32> = x;" + USED,
    "a parameter of &mut": "fn look(t: &mut Vec<i32>) -> usize { t.len() }\n// main\n" + THROUGH_MUT +
                           "let k = look(x);" + USED,
    "an assignment": THROUGH_MUT + "let mut other = vec![2];\nlet mut y = &mut other;\ny = x;" + USED,
    "pushed into a Vec of &mut": THROUGH_MUT + "let mut o: Vec<&mut Vec<i32>> = Vec::new();\no.push(x);" + USED,
    # Which method is called, of the program's or the library's, follows from the receiver's type, whatever it is
    # called on; and a field's type from the record named, though another record's field of the name is a `&`.
    "a method of the program's on a literal": GRAB + THROUGH_MUT + "let k = K { a: 1 }.grab(x);" + USED,
    "a method of the program's on a call's value": GRAB + THROUGH_MUT + "let k = make().grab(x);" + USED,
    "a method of the program's on an element": GRAB + "let ks = vec![K { a: 1 }];\n" + THROUGH_MUT
                                                + "let k = ks[0].grab(x);" + USED,
    "a method of the program's on what a walk gives": GRAB + "let ks = vec![K { a: 1 }];\n" + THROUGH_MUT
                                                       + "let k = ks.iter().next().unwrap().grab(x);" + USED,
    "read_line": "let mut s = String::new();\nlet x = &mut s;\nlet f = x.as_str();\n"
                 "std::io::stdin().read_line(x).unwrap();" + USED,
    "a field of a literal": FIELDS + THROUGH_MUT + "let a = A { s: x };" + USED,
    "a field of a variant": FIELDS + THROUGH_MUT + "let a = E::V { s: x };" + USED,
    "a field assigned": FIELDS + "let mut o = vec![2];\nlet mut a = A { s: &mut o };\n" + THROUGH_MUT + "a.s = x;"
                        + USED,
    "a tuple record": FIELDS + THROUGH_MUT + "let a = Tm(x);" + USED,
    "a tuple variant": FIELDS + THROUGH_MUT + "let a = E::W(x);" + USED,
    "a closure's declared parameter": THROUGH_MUT + "let c = |t: &mut Vec<i32>| t.len();\nlet k = c(x);" + USED,
    "a closure's parameter that its body gives where a &mut is declared": (
        "fn g(v: &mut Vec<i32>) -> usize { v.len() }\n// main\n" + THROUGH_MUT + "let c = |t| g(t);\nlet k = c(x);"
        + USED),
    "a closure's parameter that its body's typed let takes": THROUGH_MUT + "let c = |t| {\n"
                                                             "    let u: &mut Vec<i32> = t;\n    u.len()\n};\nc(x);"
                                                             + USED,
    "a closure's parameter pushed into a Vec of &mut": THROUGH_MUT + "let mut o: Vec<&mut Vec<i32>> = Vec::new();\n"
                                                        "let mut c = |t| o.push(t);\nc(x);" + USED,
    "a closure's parameter that mem::take is given": THROUGH_MUT + "let c = |t| std::mem::take(t);\nc(x);" + USED,
    "a closure's parameter that an earlier call gives a &mut": "let mut other = vec![2];\n" + THROUGH_MUT
                                                               + "let c = |t| t;\nc(&mut other);\nc(x);" + USED,
    "a function bound to a name": "fn g(v: &mut Vec<i32>) -> usize { v.len() }\n// main\n" + THROUGH_MUT
                                  + "let h = g;\nlet k = h(x);" + USED,
    "a function pointer": "fn g(v: &mut Vec<i32>) -> usize { v.len() }\n// main\n" + THROUGH_MUT
                          + "let h: fn(&mut Vec<i32>) -> usize = g;\nlet k = h(x);" + USED,
    "a parameter of impl Fn": "fn run(c: impl Fn(&mut Vec<i32>) -> usize, x: &mut Vec<i32>) {\n    let f = x.first();\n"
                              "    c(x);\n    println!(\"{:?}\", f);\n}\n// main\nrun(|t| t.len(), &mut vec![1]);",
    "a parameter of &mut of a unit struct's method": UNIT + "// main\n" + THROUGH_MUT + "K.grab(x);" + USED,
    # What a binding is given tells the callable that it holds: the declared result of the function or the method
    # that gives it, or the function items that an `if` gives.
    "a fn that a function gives": CALLABLES + THROUGH_MUT + "let h = chosen();\nh(x);" + USED,
    "an impl Fn that a function gives": CALLABLES + THROUGH_MUT + "let h = mk();\nh(x);" + USED,
    "a Box<dyn Fn> that a function gives": CALLABLES + THROUGH_MUT + "let h = bx();\nh(x);" + USED,
    "a fn that a method gives, called where it is given": CALLABLES + THROUGH_MUT + "let h = Kc.get();\nh(x);\n"
                                                          "Kc.get()(x);" + USED,
    "function items that an if gives": CALLABLES + THROUGH_MUT + "let h = if n > 0 { widen } else { again };\nh(x);"
                                       + USED,
    # A field declared as its generic record's type parameter is what the record's type argument makes it: by the
    # type that the binding is declared with, or by what its literal gives the fields of that parameter.
    "a generic record's field that its literal makes a &mut": GENERIC + "// main\nlet mut o = vec![2];\n"
                                                              "let mut g = G { s: &mut o };\n" + THROUGH_MUT
                                                              + "g.s = x;" + USED,
    "a generic record's field that a &mut binding in its literal makes one": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet p = &mut o;\nlet mut g = P { a: 1, b: p };\n" + THROUGH_MUT
        + "g.b = x;" + USED),
    "a generic record's field that its declared type makes a &mut": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g: G<&mut Vec<i32>> = G { s: &mut o };\n" + THROUGH_MUT
        + "g.s = x;" + USED),
    "a generic record's field declared a &mut of its type parameter": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = Q { s: &mut o, n: 1 };\n" + THROUGH_MUT + "g.s = x;"
        + USED),
    "a generic record's field that a function's declared result makes a &mut": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = made(&mut o);\n" + THROUGH_MUT + "g.s = x;" + USED),
    # A generic record's field of a field is of the record that the outer field's type argument or literal names;
    # a function or a method of the program's that gives back its type parameter gives back the literal given it;
    # and a field whose type argument nothing of those tells is taken as the `&mut` given it.
    "a generic record's field of a field that its declared type makes a &mut": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g: G<G<&mut Vec<i32>>> = G { s: G { s: &mut o } };\n"
        + THROUGH_MUT + "g.s.s = x;" + USED),
    "a generic record's field of a field that its literal makes a &mut": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = G { s: G { s: &mut o } };\n" + THROUGH_MUT
        + "g.s.s = x;" + USED),
    "a generic record's field that a literal given back by generic functions makes a &mut": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = same(same(G { s: &mut o }));\n" + THROUGH_MUT
        + "g.s = x;" + USED),
    "a generic record's field that a literal given back by a generic method makes a &mut": (
        GENERIC + "struct Kp;\nimpl Kp {\n    fn pass<T>(&self, t: T) -> T { t }\n}\n// main\nlet mut o = vec![2];\n"
        "let mut g = Kp.pass(G { s: G { s: &mut o } });\n" + THROUGH_MUT + "g.s.s = x;" + USED),
    "a generic record's literal given to a field of &mut type": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = G { s: G { s: &mut o } };\n" + THROUGH_MUT
        + "g.s = G { s: x };" + USED),
    "a literal's field of a literal that the let's declared type makes a &mut": (
        GENERIC + "// main\n" + THROUGH_MUT + "let g: G<G<&mut Vec<i32>>> = G { s: G { s: x } };" + USED),
    "a tuple's part that a generic record's field is given": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = G { s: (1, &mut o) };\n" + THROUGH_MUT
        + "g.s.1 = x;" + USED),
    "a generic record's field that a library method's &mut makes one": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = G { s: Some(&mut o).unwrap() };\n" + THROUGH_MUT
        + "g.s = x;" + USED),
    "a tuple's part that a library method's &mut makes one": (
        GENERIC + "// main\nlet mut u = vec![3];\nlet mut h = G { s: (1, Some(&mut u).unwrap()) };\n" + THROUGH_MUT
        + "h.s.1 = x;" + USED),
    "a generic record's field whose type argument nothing tells": (
        GENERIC + "// main\nlet mut o = vec![2];\nlet mut g = G { s: same(&mut o) };\n" + THROUGH_MUT + "g.s = x;"
        + USED),
    "a generic tuple record made with a declared type of &mut": (
        GENERIC + "// main\n" + THROUGH_MUT + "let g: Hg<&mut Vec<i32>> = Hg(x);" + USED),
    "the same of a call's result": UNIT + "// main\n" + THROUGH_MUT + "make_k().grab(x);" + USED,
}


@pytest.mark.parametrize("name", MUT_MOVED)
def test_a_mut_reference_moved_while_a_borrow_through_it_is_used_is_refused(name, tmp_path):
    ours, used = refused_as_rustc(MUT_MOVED[name], "E0505", tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", MUT_REBORROWED)
def test_a_mut_reference_reborrowed_mut_while_a_borrow_through_it_is_used_is_refused(name, tmp_path):
    assert refused_by_both(source_of(MUT_REBORROWED[name]), tmp_path, ("E0502",)).returncode == 1


# Their neighbours that rustc builds: a `&mut` given where a `&` is asked for is reborrowed `&` (a typed `let`, a
# parameter, a field, an assignment, the library's methods), read, borrowed, cloned or compared, moved after the last
# use of the borrow, or matched by parts, `_` or `ref`; a `&` and a number are `Copy`.
MUT_MOVED_AGREED = {
    "reborrowed &": (
        "fn look(t: &Vec<i32>) -> usize { t.len() }\nfn size(t: &[i32]) -> usize { t.len() }\n"
        "struct H<'a> { seen: &'a Vec<i32> }\n// main\n" + THROUGH_MUT +
        "let y: &Vec<i32> = x;\nlet k = look(x) + size(x);\nlet other = vec![2];\nlet mut z: &Vec<i32> = &other;\n"
        "z = x;\nlet h = H { seen: x };\nlet mut o = vec![0];\no.extend_from_slice(x);\nlet _ = x;\n"
        "let same = x == &other;\nlet c = x.clone();\nlet r = &*x;\nlet rr = &x;\nfor a in x.iter() {\n"
        "    println!(\"{}\", a);\n}\nprintln!(\"{:?} {:?} {} {:?} {:?} {:?} {} {:?} {:?} {:?} {}\", f, y, k, z, h.seen, o, "
        "same, c, r, rr, x.len());\nlet mut s = String::from(\"a\");\nlet t = &mut s;\nlet g = t.as_str();\n"
        "let mut u = String::new();\nu.push_str(t);\nprintln!(\"{} {}\", g, u);"),
    "reborrowed & by a closure's parameter that its body or an earlier call makes a &": (
        "fn look(t: &Vec<i32>) -> usize { t.len() }\nfn size(t: &[i32]) -> usize { t.len() }\n"
        "fn grow(t: &mut Vec<i32>) { t.push(5); }\n// main\n" + THROUGH_MUT +
        "let a = |t| look(t);\nlet b = |t| size(t);\nlet c = |t| {\n    let u: &Vec<i32> = t;\n    u.len()\n};\n"
        "let other = vec![2];\nlet d = |t| t;\nd(&other);\nlet e = |t: &_| 1;\n"
        "let k = a(x) + b(x) + c(x) + d(x).len() + e(x);\nlet mut kept: Vec<&Vec<i32>> = Vec::new();\n"
        "let mut keep = |t| kept.push(t);\nkeep(x);\nprintln!(\"{:?} {k}\", f);\nlet g = |t| grow(t);\n"
        "let h = |t| t;\ng(x);\nh(x).push(6);\nprintln!(\"{:?}\", w);"),
    "reborrowed & by callables that functions and methods give": (
        CALLABLES + THROUGH_MUT + "let h = chosens();\nlet a = mks();\nlet b = bxs();\nlet c = Kc.gets();\n"
        "let k = h(x) + a(x) + b(x) + c(x) + Kc.gets()(x);\nprintln!(\"{:?} {}\", f, k);\nlet g = chosen();\ng(x);\n"
        "println!(\"{:?}\", w);"),
    "reborrowed & by generic records' fields that their types or literals make a &": (
        GENERIC + "// main\nlet other = vec![2];\nlet o = &other;\nlet mut a = G { s: &other };\n"
        "let mut b = P { a: 1, b: o };\nlet mut k = shown(&other);\n"
        "let mut c: G<&Vec<i32>> = G { s: &other };\nlet mut d = Qs { s: &other, n: 1 };\n" + THROUGH_MUT +
        "a.s = x;\nb.b = x;\nc.s = x;\nd.s = x;\nk.s = x;\nlet e: G<&Vec<i32>> = G { s: x };\n"
        "let h: Hg<&Vec<i32>> = Hg(x);\n"
        "let i: P<&Vec<i32>, i32> = P { b: 1, a: x };\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", f, a, b, c, d, e, h, i, k);\n"
        "let mut more = vec![3];\nlet mut j = G { s: &mut more };\nprintln!(\"{:?}\", f);\nj.s = x;\nj.s.push(4);\n"
        "println!(\"{:?}\", w);"),
    "reborrowed & by generic records' fields of fields and of literals given back by generic functions": (
        GENERIC + "struct Kp;\nimpl Kp {\n    fn pass<T>(&self, t: T) -> T { t }\n}\n// main\nlet other = vec![2];\n"
        "let mut a = same(G { s: &other });\nlet mut b = G { s: G { s: &other } };\n"
        "let mut c: G<G<&Vec<i32>>> = G { s: G { s: &other } };\nlet mut d = Kp.pass(G { s: &other });\n"
        + THROUGH_MUT + "a.s = x;\nb.s.s = x;\nc.s.s = x;\nd.s = x;\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", f, a, b, c, d);\nlet mut more = vec![3];\n"
        "let mut j = same(G { s: G { s: &mut more } });\nprintln!(\"{:?}\", f);\nj.s.s = x;\nj.s.s.push(4);\n"
        "let mut k = G { s: same(&mut more) };\nk.s = x;\nk.s.push(5);\nprintln!(\"{:?}\", w);"),
    "reborrowed & by literals of generic records whose types or places make the field a &": (
        GENERIC + "// main\nlet other = vec![2];\nlet mut a = G { s: G { s: &other } };\nlet mut b = G { s: (1, &other) };\n"
        "let mut c: G<(i32, &Vec<i32>)> = G { s: (1, &other) };\n" + THROUGH_MUT +
        "let d: G<G<&Vec<i32>>> = G { s: G { s: x } };\na.s = G { s: x };\nb.s.1 = x;\nc.s.1 = x;\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", f, a, b, c, d);\nlet mut more = vec![3];\n"
        "let mut e = G { s: G { s: &mut more } };\ne.s = G { s: x };\ne.s.s.push(4);\nprintln!(\"{:?}\", w);"),
    "reborrowed & by generic records' fields and tuples' parts that a library method's & makes a &": (
        GENERIC + "// main\nlet other = vec![2];\nlet mut a = G { s: Some(&other).unwrap() };\n"
        "let mut b = G { s: (1, Some(&other).unwrap()) };\n" + THROUGH_MUT + "a.s = x;\nb.s.1 = x;\n"
        "println!(\"{:?} {:?} {:?}\", f, a, b);"),
    "reborrowed & by methods of a unit struct and of a call's result": (
        UNIT + "// main\n" + THROUGH_MUT + "let k = K.look(x) + make_k().look(x);\nprintln!(\"{:?} {k}\", f);\n"
        "K.grab(x);\nmake_k().grab(x);\nprintln!(\"{:?}\", w);"),
    "read by closures, given back by a return": (
        "fn look(t: &Vec<i32>) -> usize { t.len() }\nfn g(x: &mut Vec<i32>) -> &mut Vec<i32> {\n"
        "    let f = x.first();\n    if f.is_some() {\n        return x;\n    }\n    println!(\"{:?}\", f);\n    x\n}\n"
        "// main\n" + THROUGH_MUT + "let c = || x.len();\nlet d = || look(x);\nprintln!(\"{:?} {} {}\", f, c(), d());\n"
        "let mut v = vec![2];\ng(&mut v).push(3);\nprintln!(\"{:?}\", v);"),
    "reborrowed & by a branch and a loop": (
        THROUGH_MUT + "let other = vec![2];\nlet y: &Vec<i32> = if n > 0 { x } else { &other };\n"
        "let z: &Vec<i32> = loop {\n    break x;\n};\nlet u: &Vec<i32> = { x };\n"
        "println!(\"{:?} {:?} {:?} {:?}\", f, y, z, u);"),
    "moved after the borrow's last use, matched by parts": (
        THROUGH_MUT + "println!(\"{:?}\", f);\nlet y = x;\ny.push(2);\nlet x = y;\nlet f = x.len();\n"
        "match x {\n    _ => {}\n}\nlet g = x.first().copied();\nmatch x {\n    y => y.push(3),\n}\n"
        "let mut o = Some(vec![1]);\nlet p = &mut o;\nlet k = p.is_some();\nmatch p {\n    Some(q) => q.push(2),\n"
        "    None => {}\n}\nlet s = String::from(\"a\");\nlet r = s.as_str();\nmatch s {\n"
        "    ref t => println!(\"{}\", t),\n}\nlet n = 5;\nlet m = &n;\nmatch n {\n    j => println!(\"{}\", j),\n}\n"
        "let ws = vec![1];\nlet a = &ws;\nlet b = a.first();\nlet c = a;\nmatch a {\n    d => println!(\"{:?}\", d),\n}\n"
        "println!(\"{} {:?} {} {:?} {} {} {:?} {:?}\", f, g, k, o, r, m, b, c);\nprintln!(\"{:?}\", w);"),
}


MUT_MOVED_AGREED["reborrowed & by what the callee declares"] = (
    GRAB + FIELDS + "fn run(c: &dyn Fn(&Vec<i32>) -> usize, x: &mut Vec<i32>) -> usize {\n    let f = x.first();\n"
    "    let k = c(x);\n    println!(\"{:?}\", f);\n    k\n}\n// main\nlet ks = vec![K { a: 2 }];\n" + THROUGH_MUT +
    "let k = K { a: 1 }.look(x) + make().look(x) + ks[0].look(x) + make().push(x)"
    " + ks.iter().next().unwrap().look(x);\nlet b = B { s: x };\nlet u = Ts(x);\nlet r = E::R(x);\n"
    "let t = E::S { s: x };\nlet c = |t: &Vec<i32>| t.len();\nlet other = vec![3];\nlet mut bb = B { s: &other };\n"
    "bb.s = x;\nprintln!(\"{:?} {} {:?} {:?} {} {}\", f, k, b.s, u.0, c(x), bb.s.len());\n"
    "if let (E::R(p), E::S { s: q }) = (r, t) {\n    println!(\"{:?} {:?}\", p, q);\n}\n"
    "let g = make().grab(x);\nlet h = ks[0].grab(x);\nlet mut o = vec![0];\no.extend(x.iter());\n"
    "let y = x.first().copied();\no.append(x);\nlet mut op = Some(vec![1]);\nlet z = op.replace(vec![2]);\n"
    "let mut on: Option<&mut Vec<i32>> = None;\non.replace(x);\n"
    "println!(\"{} {} {} {:?} {:?} {:?} {:?} {:?}\", g, h, run(&|v| v.len(), &mut vec![4]), y, o, op, z, on);")


@pytest.mark.parametrize("name", MUT_MOVED_AGREED)
def test_the_neighbours_of_a_mut_reference_moved_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(MUT_MOVED_AGREED[name]), tmp_path)
    assert ours == theirs


# A value of a type that the function hides behind a trait (`impl Trait`, `Box<dyn Trait>`) may use what it holds
# when it is dropped at the end of its block, as rustc reads it, unless it was handed on by value before.
DROPPED = {
    "impl Fn": "let mut v = vec![1];\nlet c = counter(&v);\nprintln!(\"{}\", c());\nv.push(2);\nprintln!(\"{:?}\", v);",
    "Box<dyn Fn>": "let mut v = vec![1];\nlet c = boxed_counter(&v);\nprintln!(\"{}\", c());\nv.push(2);",
    "impl Iterator stepped in place": "let mut v = vec![1, 2];\nlet mut e = evens_of(&v);\nprintln!(\"{:?}\", e.next());\n"
                                      "v.push(4);",
}


@pytest.mark.parametrize("name", DROPPED)
def test_a_hidden_type_uses_its_borrows_where_it_is_dropped(name, tmp_path):
    theirs, place, line, labels, ours = rustc_lines(source_of(DROPPED[name]), tmp_path)
    assert theirs == "E0502" and any("dropped" in text for _, text in labels), labels
    assert ours.returncode == 1 and f"{line}. satır: '{place}' " in ours.stderr, ours.stderr
    assert "ödünç bloğun sonunda ('" in ours.stderr, ours.stderr


# A value that a scope binds of its own (a `String`, a `Vec`, a struct, a clone, a number) is dropped where the
# scope ends: a borrow of it that leaves the scope (a block's or an arm's value, a `break`'s, a closure's or a
# function's result) is refused as rustc refuses it (E0597, E0515), and so is one that a binding from outside is given
# there and uses later. The line marked is that of the borrow, which rustc names with `w`.
SCOPED = """#[derive(Clone, Copy)]
struct Q { a: i32 }
#[derive(Clone)]
struct Named { name: String }
"""
OUT_OF_SCOPE = {
    "a block's tail: an element of a clone": "let v = vec![1, 2];\nlet r = {\n    let w = v.clone();\n"
                                             "    &w[0] // here\n};\nprintln!(\"{}\", r);",
    "a block's tail: as_str of a String": "let r = {\n    let w = String::from(\"a\");\n    w.as_str() // here\n};\n"
                                          "println!(\"{}\", r);",
    "a block's tail: trim of a clone, taken by a call": "let s = String::from(\" a \");\nprintln!(\"{}\", {\n"
                                                        "    let w = s.clone();\n    w.trim() // here\n});",
    "a block's tail: a field of a clone": "let p = Named { name: String::from(\"p\") };\nlet r = {\n"
                                          "    let w = p.clone();\n    &w.name // here\n};\nprintln!(\"{}\", r);",
    "a block's tail: a walk of a vec!": "let it = {\n    let w = vec![1, 2];\n    w.iter() // here\n};\n"
                                        "println!(\"{}\", it.count());",
    "a block's tail: a number and a Copy struct of its own": "let q = Q { a: 1 };\nlet r = {\n    let w = q;\n"
                                                             "    &w.a // here\n};\nlet k = {\n    let w = 5;\n"
                                                             "    &w\n};\nprintln!(\"{} {}\", r, k);",
    "a block's tail: a part copied or moved out": "let v = vec![1, 2];\nlet p = Named { name: String::from(\"p\") };\n"
                                                  "let r = {\n    let w = v[1];\n    &w // here\n};\nlet t = {\n"
                                                  "    let w = p.name;\n    w.as_str()\n};\nprintln!(\"{} {}\", r, t);",
    "a block's tail: &mut of an element": "let v = vec![1];\nlet r = {\n    let mut w = v.clone();\n"
                                          "    &mut w[0] // here\n};\n*r += 1;",
    "a block's tail: in Some, bound to _": "let _ = {\n    let w = vec![1];\n    Some(&w[0]) // here\n};",
    "an if's branch": "let s = String::from(\" a \");\nlet r = if n > 0 {\n    let w = s.clone();\n"
                      "    w.trim() // here\n} else {\n    \"z\"\n};\nprintln!(\"{}\", r);",
    "a match's arm": "let s = String::from(\" a \");\nlet r = match n {\n    1 => {\n        let w = s.to_uppercase();\n"
                     "        w.trim() // here\n    }\n    _ => \"z\",\n};\nprintln!(\"{}\", r);",
    "an arm's binding of a clone": "let o = Some(String::from(\"a\"));\nlet r = match o.clone() {\n"
                                   "    Some(w) => &w[..], // here\n    None => \"\",\n};\nprintln!(\"{}\", r);",
    "an if let's binding of a value made there": "let r = if let Some(w) = Some(vec![1]) {\n    w.iter() // here\n"
                                                 "} else {\n    [].iter()\n};\nprintln!(\"{}\", r.count());",
    "a block's tail that is a loop": "let s = String::from(\" a \");\nlet r = {\n    let w = s.clone();\n"
                                     "    loop {\n        break w.trim(); // here\n    }\n};\nprintln!(\"{}\", r);",
    "a break of a loop": "let r = loop {\n    let w = vec![1];\n    if w.len() > 5 {\n        continue;\n    }\n"
                         "    break &w[0]; // here\n};\nprintln!(\"{}\", r);",
    "a closure's result": "let f = || -> &str {\n    let w = String::from(\"x\");\n    w.as_str() // here\n};\n"
                          "println!(\"{}\", f());",
    "a function's result": "fn first_copy(v: &Vec<i32>) -> &i32 {\n    let w = v.clone();\n    &w[0] // here\n}\n"
                           "// main\nprintln!(\"{}\", first_copy(&vec![1]));",
    "a function's return": "fn f(v: &Vec<i32>) -> &i32 {\n    let w = v.clone();\n    if w.len() > 0 {\n"
                           "        return &w[0]; // here\n    }\n    &v[0]\n}\n// main\nprintln!(\"{}\", f(&vec![1]));",
    "a function's result by a loop's break": "fn f(v: &Vec<i32>) -> &i32 {\n    loop {\n        let w = v.to_vec();\n"
                                             "        break &w[0]; // here\n    }\n}\n// main\n"
                                             "println!(\"{}\", f(&vec![1]));",
    "an assignment in a block, used after it": "let v = vec![1];\nlet mut r = &v[0];\n{\n    let w = v.clone();\n"
                                                "    r = &w[0]; // here\n}\nprintln!(\"{}\", r);",
    "an assignment in an if": "let s = String::from(\"a\");\nlet mut r = s.as_str();\nif n > 0 {\n"
                              "    let w = format!(\"{}\", n);\n    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);",
    "a push in a block": "let mut out: Vec<&str> = Vec::new();\n{\n    let w = String::from(\" x \");\n"
                         "    out.push(w.trim()); // here\n}\nprintln!(\"{:?}\", out);",
    "an assignment used on the next pass": "let s = String::from(\"a\");\nlet mut r = s.as_str();\nfor k in 0..2 {\n"
                                           "    println!(\"{}\", r);\n    let w = format!(\"{}\", k);\n"
                                           "    r = w.as_str(); // here\n}",
    "an assignment before a break": "let s = String::from(\"a\");\nlet mut r = s.as_str();\nloop {\n"
                                    "    let w = String::from(\"b\");\n    r = w.as_str(); // here\n    break;\n}\n"
                                    "println!(\"{}\", r);",
    "a block's tail: an element of a clone of a &": "let v = vec![1, 2];\nlet r = &v;\nlet x = {\n"
                                                     "    let w = r.clone();\n    &w[0] // here\n};\n"
                                                     "println!(\"{}\", x);",
    "an assignment of a text of a clone of a &": "let s = String::from(\"a\");\nlet r = &s;\nlet mut x = \"\";\n"
                                                 "if n > 0 {\n    let w = r.clone();\n    x = w.as_str(); // here\n}\n"
                                                 "println!(\"{}\", x);",
    "a while let's binding of what a list pops, given to a binding from outside": "let mut st = vec![String::from(\"a\")];\n"
                                                                                  "let mut out = \"\";\n"
                                                                                  "while let Some(w) = st.pop() {\n"
                                                                                  "    out = w.as_str(); // here\n}\n"
                                                                                  "println!(\"{}\", out);",
    "an arm's binding of what a list pops": "let mut st = vec![vec![1]];\nlet r = match st.pop() {\n"
                                            "    Some(w) => &w[0], // here\n    None => &0,\n};\nprintln!(\"{}\", r);",
    # What a pattern binds by value of a walk by value, or of what is taken out of one: the items themselves.
    "a while let's binding of a walk by value, given to a binding from outside": (
        "let v = vec![String::from(\"a\")];\nlet mut it = v.into_iter();\nlet mut out = \"\";\n"
        "while let Some(w) = it.next() {\n    out = w.as_str(); // here\n}\nprintln!(\"{}\", out);"),
    "a while let's binding of what a deque made of a list gives": (
        "let mut d = std::collections::VecDeque::from(vec![String::from(\"a\")]);\nlet mut out = \"\";\n"
        "while let Some(w) = d.pop_front() {\n    out = w.trim(); // here\n}\nprintln!(\"{}\", out);"),
    "a while let's binding of a drain's next": (
        "let mut v = vec![String::from(\"a\")];\nlet mut out = \"\";\nwhile let Some(w) = v.drain(..).next() {\n"
        "    out = w.as_str(); // here\n}\nprintln!(\"{}\", out);"),
    "an if let's binding of the next of a clone's walk": (
        "let v = vec![String::from(\"a\")];\nlet r = if let Some(w) = v.clone().into_iter().next() {\n"
        "    &w[..] // here\n} else {\n    \"\"\n};\nprintln!(\"{}\", r);"),
    "an arm's binding of a walk's next": (
        "let v = vec![String::from(\"a\")];\nlet mut it = v.into_iter();\nlet r = match it.next() {\n"
        "    Some(w) => w.trim(), // here\n    None => \"\",\n};\nprintln!(\"{}\", r);"),
    "a let else's binding of a walk's next": (
        "let v = vec![String::from(\"a\")];\nlet mut it = v.into_iter();\nlet x = {\n"
        "    let Some(w) = it.next() else { return; };\n    w.as_str() // here\n};\nprintln!(\"{}\", x);"),
    "a let's binding of what a walk's next unwraps": (
        "let v = vec![String::from(\"a\")];\nlet r = {\n    let w = v.into_iter().next().unwrap();\n"
        "    &w[..] // here\n};\nprintln!(\"{}\", r);"),
    "a let's tuple pattern of a tuple made there": (
        "let r = {\n    let (w, _) = (String::from(\"a\"), 1);\n    w.as_str() // here\n};\nprintln!(\"{}\", r);"),
    "a for loop's binding of a walk by value": (
        "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\nfor w in v.into_iter() {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a for loop's binding of a drain": (
        "let mut v = vec![String::from(\"a\")];\nlet mut r = \"\";\nfor w in v.drain(..) {\n"
        "    r = w.trim(); // here\n}\nprintln!(\"{}\", r);"),
    "a for loop's pattern of a map by value": (
        "let m = HashMap::from([(1, String::from(\"a\"))]);\nlet mut r = \"\";\nfor (_, w) in m {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a closure's parameter of a walk by value": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .into_iter()\n"
        "    .map(|w| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    # What a `Vec::new()` that `String`s or records of them fill gives, where the move check finds it so.
    "a while let's binding of a walk of a list filled later with Strings": (
        "let mut v = Vec::new();\nv.push(String::from(\"a\"));\nlet mut r = \"\";\nlet mut it = v.into_iter();\n"
        "while let Some(w) = it.next() {\n    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a let's binding of what a list filled later with Strings pops": (
        "let mut v = Vec::new();\nv.push(String::from(\"a\"));\nlet r = {\n    let w = v.pop().unwrap();\n"
        "    w.trim() // here\n};\nprintln!(\"{}\", r);"),
    "an arm's binding of what a list filled later with records pops": (
        "let mut m = Vec::new();\nm.push(Named { name: String::from(\"n\") });\nlet k = match m.pop() {\n"
        "    Some(w) => w.name.as_str(), // here\n    None => \"\",\n};\nprintln!(\"{}\", k);"),
    # Of a variant made of a value of its own that holds references, what its pattern binds owns that value.
    "an arm's binding of an Option of a list of references": (
        "let s = String::from(\"a\");\nlet o = Some(vec![s.as_str()]);\nlet r = match o {\n"
        "    Some(w) => &w[0], // here\n    None => &\"\",\n};\nprintln!(\"{:?}\", r);"),
    "an arm's binding of a declared Result of a list of references": (
        "let s = String::from(\"a\");\nlet e: Result<Vec<&str>, String> = Ok(vec![s.as_str()]);\n"
        "let z = match e {\n    Ok(w) => w.iter(), // here\n    Err(_) => [].iter(),\n};\nprintln!(\"{}\", z.count());"),
    "an if let's binding of a tuple of references made there": (
        "let s = String::from(\"a\");\nlet r = if let Some(w) = Some((s.as_str(), 1)) {\n    &w.0 // here\n"
        "} else {\n    &\"\"\n};\nprintln!(\"{:?}\", r);"),
    "a break of an if let's binding of what a list of lists of references pops": (
        "let s = String::from(\"a\");\nlet mut st = vec![vec![s.as_str()]];\nlet r = loop {\n"
        "    if let Some(w) = st.pop() {\n        break &w[0]; // here\n    }\n};\nprintln!(\"{:?}\", r);"),
    "an arm's binding of what a list of tuples of references pops": (
        "let s = String::from(\"a\");\nlet mut st = vec![(s.as_str(), 1)];\nlet r = match st.pop() {\n"
        "    Some(w) => &w.0, // here\n    None => &\"\",\n};\nprintln!(\"{:?}\", r);"),
    # An element's method of a clone of a `&` of a list of `String`s.
    "a block's tail: an element's text of a clone of a & of a list of Strings": (
        "let v = vec![String::from(\"a\")];\nlet x = &v;\nlet r = {\n    let w = x.clone();\n"
        "    w[0].trim() // here\n};\nprintln!(\"{}\", r);"),
    "a block's tail: an element's text of a clone of (&v)": (
        "let v = vec![String::from(\"a\")];\nlet r = {\n    let w = (&v).clone();\n"
        "    w[0].as_str() // here\n};\nprintln!(\"{}\", r);"),
    # Of a binding that holds references, or is one, a borrow of its own storage, where nothing derefs it on the way.
    "a list of references: an element borrowed": "let s = String::from(\"a\");\nlet r = {\n"
                                                  "    let w = vec![s.as_str()];\n    &w[0] // here\n};\n"
                                                  "println!(\"{}\", r);",
    "a list of references collected for its declared type: a walk": "let s = String::from(\"a b\");\nlet it = {\n"
                                                                    "    let w: Vec<&str> = s.split(' ').collect();\n"
                                                                    "    w.iter() // here\n};\n"
                                                                    "println!(\"{}\", it.count());",
    "a list of references: its first, given to a macro": "let s = String::from(\"a\");\nprintln!(\"{:?}\", {\n"
                                                         "    let w = vec![s.as_str()];\n    w.first() // here\n});",
    "a list filled later: an element borrowed": "let r = {\n    let mut w = Vec::new();\n    w.push(n);\n"
                                                "    &w[0] // here\n};\nprintln!(\"{}\", r);",
    "a map of references: a value borrowed": "let s = String::from(\"a\");\nlet r = {\n"
                                             "    let mut w = HashMap::new();\n    w.insert(1, s.as_str());\n"
                                             "    &w[&1] // here\n};\nprintln!(\"{}\", r);",
    "a tuple that holds a reference: its field borrowed": "let s = String::from(\"a\");\nlet r = {\n"
                                                          "    let w = (s.as_str(), 1);\n    &w.0 // here\n};\n"
                                                          "println!(\"{}\", r);",
    "a record that holds a reference: its field borrowed": "struct Lends<'a> { s: &'a str }\n// main\n"
                                                           "let s = String::from(\"a\");\nlet r = {\n"
                                                           "    let w = Lends { s: &s };\n    &w.s // here\n};\n"
                                                           "println!(\"{}\", r);",
    "a break of a list of references": "let s = String::from(\"a\");\nlet r = loop {\n"
                                       "    let w = vec![s.as_str()];\n    break &w[0]; // here\n};\n"
                                       "println!(\"{}\", r);",
    "&w of a binding that is a reference": "let v = vec![1];\nlet r = {\n    let w = &v;\n    &w // here\n};\n"
                                           "println!(\"{:?}\", r);",
    "&w of a text that a method lends, by an arm": "let s = String::from(\"a\");\nlet r = match n {\n    1 => {\n"
                                                   "        let w = s.as_str();\n        &w // here\n    }\n"
                                                   "    _ => &\"z\",\n};\nprintln!(\"{}\", r);",
    # What an `Option`'s lenders give borrows the `Option`, whatever it holds.
    "a block's tail: as_deref of an Option of a &": "let s = String::from(\"a\");\nlet r = {\n    let w = Some(&s);\n"
                                                    "    w.as_deref() // here\n};\nprintln!(\"{:?}\", r);",
    "a block's tail: iter of an Option of a &str": "let r = {\n    let w = Some(\"a\");\n    w.iter().next() // here\n};\n"
                                                   "println!(\"{:?}\", r);",
    "a function's result: as_ref of a list's first": "fn head(v: &Vec<i32>) -> Option<&&i32> {\n    let w = v.first();\n"
                                                     "    w.as_ref() // here\n}\n// main\n"
                                                     "println!(\"{:?}\", head(&vec![1]));",
    # Every door out of the scope, of a borrow that no deref on the way gets through: a walk, an `Option`, `&w` of a
    # collection, a tuple or a record of its own, or what a binding given its type there takes as it is.
    "given to an outer binding: first of a list of references": "let s = String::from(\"a\");\nlet v = vec![s.as_str()];\n"
                                                                 "let mut r = v.first();\n{\n    let w = vec![s.as_str()];\n"
                                                                 "    r = w.first(); // here\n}\nprintln!(\"{:?}\", r);",
    "given to an outer binding: a walk, used on a later pass": "let s = String::from(\"a\");\nlet mut r = None;\n"
                                                               "for k in 0..2 {\n    println!(\"{:?}\", r);\n"
                                                               "    let w = vec![s.as_str(), \"b\"];\n"
                                                               "    r = w.get(k); // here\n}",
    "given to a binding that its assignment types": "let s = String::from(\"a\");\nlet r;\n{\n"
                                                    "    let w = vec![s.as_str()];\n    r = &w[0]; // here\n}\n"
                                                    "println!(\"{}\", r);",
    "pushed into an untyped list: a reference's own storage": "let v = vec![1];\nlet mut out = Vec::new();\n{\n"
                                                              "    let w = &v;\n    out.push(&w); // here\n}\n"
                                                              "println!(\"{:?}\", out);",
    "pushed into an untyped list: a field of a tuple of references": "let s = String::from(\"a\");\nlet mut out = Vec::new();\n"
                                                                     "{\n    let w = (s.as_str(), 1);\n"
                                                                     "    out.push(&w.0); // here\n}\nprintln!(\"{:?}\", out);",
    "pushed into a typed list: a list of references whole": "let s = String::from(\"a\");\n"
                                                            "let mut out: Vec<&[&str]> = Vec::new();\n{\n"
                                                            "    let w = vec![s.as_str()];\n    out.push(&w); // here\n}\n"
                                                            "println!(\"{:?}\", out);",
    "inserted into a map: first of a list of references": "let s = String::from(\"a\");\nlet mut out = HashMap::new();\n{\n"
                                                          "    let w = vec![s.as_str()];\n"
                                                          "    out.insert(1, w.first()); // here\n}\nprintln!(\"{:?}\", out);",
    "extended with a walk of a list of references": "let s = String::from(\"a\");\nlet mut out: Vec<&&str> = Vec::new();\n{\n"
                                                    "    let w = vec![s.as_str()];\n    out.extend(w.iter()); // here\n}\n"
                                                    "println!(\"{:?}\", out);",
    "a record's field given a walk's first": "struct H<'a> { r: Option<&'a &'a str> }\n// main\n"
                                             "let s = String::from(\"a\");\nlet mut h = H { r: None };\n{\n"
                                             "    let w = vec![s.as_str()];\n    h.r = w.first(); // here\n}\n"
                                             "println!(\"{:?}\", h.r);",
    "a declared slice of a list of references": "let s = String::from(\"a\");\nlet x: &[&str] = {\n"
                                                "    let w = vec![s.as_str()];\n    &w // here\n};\nprintln!(\"{:?}\", x);",
    "a declared reference to an Option of its own": "let s = String::from(\"a\");\nlet x: &Option<&str> = {\n"
                                                    "    let w = Some(s.as_str());\n    &w // here\n};\n"
                                                    "println!(\"{:?}\", x);",
    "a declared tuple holding a list of references whole": "let s = String::from(\"a\");\nlet x: (&[&str], i32) = {\n"
                                                           "    let w = vec![s.as_str()];\n    (&w, 1) // here\n};\n"
                                                           "println!(\"{:?}\", x);",
    "a record literal given out, holding a list whole": "struct H<'a> { r: &'a [&'a str] }\n// main\n"
                                                        "let s = String::from(\"a\");\nlet h = {\n"
                                                        "    let w = vec![s.as_str()];\n    H { r: &w } // here\n};\n"
                                                        "println!(\"{:?}\", h.r);",
    "a function's result that borrows its argument whole": "fn id<'a>(t: &'a [&'a str]) -> &'a [&'a str] { t }\n// main\n"
                                                           "let s = String::from(\"a\");\nlet x = {\n"
                                                           "    let w = vec![s.as_str()];\n    id(&w) // here\n};\n"
                                                           "println!(\"{:?}\", x);",
    "a closure's result: a reference's own storage": "let v = vec![1];\nlet f = || {\n    let w = &v;\n    &w // here\n};\n"
                                                     "println!(\"{:?}\", f());",
    "a closure's result: an element of a list of references": "let s = String::from(\"a\");\nlet f = || {\n"
                                                              "    let w = vec![s.as_str()];\n    &w[0] // here\n};\n"
                                                              "println!(\"{:?}\", f());",
    "a closure's result given to map": "let s = String::from(\"a\");\nlet v = vec![1, 2];\n"
                                       "let x: Vec<&&str> = v.iter().map(|_| {\n    let w = vec![s.as_str()];\n"
                                       "    &w[0] // here\n}).collect();\nprintln!(\"{:?}\", x);",
    "a closure's return": "let s = String::from(\"a\");\nlet f = || {\n    let w = vec![s.as_str()];\n    if n > 5 {\n"
                          "        return w.first(); // here\n    }\n    None\n};\nprintln!(\"{:?}\", f());",
    "what a let without a type binds of it, given on": "let s = String::from(\"a\");\nlet mut r = None;\n{\n"
                                                        "    let w = vec![s.as_str()];\n    let f = w.first(); // here\n"
                                                        "    r = f;\n}\nprintln!(\"{:?}\", r);",
    "a let's walk as the tail": "let s = String::from(\"a\");\nlet r = {\n    let w = vec![s.as_str()];\n"
                                "    let it = w.iter(); // here\n    it\n};\nprintln!(\"{:?}\", r.count());",
    "pushed on each pass of a loop": "let s = String::from(\"a b\");\nlet mut out = Vec::new();\nfor line in s.lines() {\n"
                                     "    let w: Vec<&str> = line.split(' ').collect();\n"
                                     "    out.push(w.first().unwrap()); // here\n}\nprintln!(\"{:?}\", out);",
    "a walk's first in a tuple, given to an outer binding": "let s = String::from(\"a\");\nlet mut r = (None, 0);\n{\n"
                                                             "    let w = vec![s.as_str()];\n"
                                                             "    r = (w.first(), 1); // here\n}\nprintln!(\"{:?}\", r);",
    "a walk's first in a record of a declared type": "struct H<'a> { r: Option<&'a &'a str> }\n// main\n"
                                                     "let s = String::from(\"a\");\nlet h: H = {\n"
                                                     "    let w = vec![s.as_str()];\n    H { r: w.first() } // here\n};\n"
                                                     "println!(\"{:?}\", h.r);",
    "a walk's first in a declared Option": "let s = String::from(\"a\");\nlet x: Option<Option<&&str>> = {\n"
                                           "    let w = vec![s.as_str()];\n    Some(w.first()) // here\n};\n"
                                           "println!(\"{:?}\", x);",
    "a walk through a binding that borrows the list whole": "let s = String::from(\"a\");\nlet r = {\n"
                                                            "    let w = vec![s.as_str()];\n    let x = &w; // here\n"
                                                            "    x.iter()\n};\nprintln!(\"{:?}\", r.count());",
    "given to what a &mut parameter refers to": "fn f(out: &mut Vec<&str>) {\n    let w = String::from(\"a\");\n"
                                                "    out.push(w.as_str()); // here\n}\n// main\nlet mut o = Vec::new();\n"
                                                "f(&mut o);\nprintln!(\"{:?}\", o);",
    "a walk's first given to a field of &mut self": "struct K<'a> { v: Vec<Option<&'a &'a str>> }\nimpl<'a> K<'a> {\n"
                                                    "    fn add(&mut self, s: &'a str) {\n        let w = vec![s];\n"
                                                    "        self.v.push(w.first()); // here\n    }\n}\n// main\n"
                                                    "let mut k = K { v: Vec::new() };\nk.add(\"a\");\n"
                                                    "println!(\"{:?}\", k.v);",
    "dbg! of a list of references": "let s = String::from(\"a\");\nlet x = {\n    let w = vec![s.as_str()];\n"
                                    "    dbg!(&w) // here\n};\nprintln!(\"{:?}\", x);",
    "a walk remade by a closure that gives its items back": "let s = String::from(\"a\");\nlet x = {\n"
                                                            "    let w = vec![s.as_str()];\n"
                                                            "    w.iter().map(|x| x).collect::<Vec<_>>() // here\n};\n"
                                                            "println!(\"{:?}\", x);",
    "an element asked for as its own type, which no deref reaches": "let x: &&str = {\n    let w = vec![\"a\"];\n"
                                                                     "    &w[0] // here\n};\nprintln!(\"{}\", x);",
    "&w of a reference asked for as its own type": "let s = String::from(\"q\");\nlet x: &&str = {\n"
                                                   "    let w = s.as_str();\n    &w // here\n};\nprintln!(\"{}\", x);",
    "a declared tuple's field asked for as its own type": "let s = String::from(\"q\");\nlet x: &&str = {\n"
                                                          "    let w: (&str, i32) = (s.as_str(), 1);\n    &w.0 // here\n};\n"
                                                          "println!(\"{}\", x);",
    "a record's field asked for as its own type": "struct H<'a> { f: &'a str }\n// main\nlet s = String::from(\"q\");\n"
                                                  "let x: &&str = {\n    let w = H { f: s.as_str() };\n    &w.f // here\n};\n"
                                                  "println!(\"{}\", x);",
    "an arm's block asked for its own type": "let x: &&str = match n {\n    _ => {\n        let w = vec![\"m\"];\n"
                                             "        &w[0] // here\n    }\n};\nprintln!(\"{}\", x);",
    "given to a binding made with a borrow of the same type": "let v = vec![\"a\"];\nlet mut r = &v[0];\n{\n"
                                                               "    let w = vec![\"b\"];\n    r = &w[0]; // here\n}\n"
                                                               "println!(\"{}\", r);",
    "given to a binding declared as its own type": "let v = vec![\"a\"];\nlet mut r: &&str = &v[0];\n{\n"
                                                   "    let w = vec![\"b\"];\n    r = &w[0]; // here\n}\nprintln!(\"{}\", r);",
    "pushed where a &mut parameter's elements are its own type": (
        "fn fill<'a>(out: &mut Vec<&'a &'a str>, s: &'a str) {\n    let w = vec![s];\n    out.push(&w[0]); // here\n}\n"
        "// main\nlet mut o = Vec::new();\nfill(&mut o, \"a\");\nprintln!(\"{:?}\", o);"),
    "a walk of (&w) of a list of references": "let s = String::from(\"a\");\nlet x = {\n    let w = vec![s.as_str()];\n"
                                              "    (&w).iter() // here\n};\nprintln!(\"{:?}\", x.count());",
    # Every pattern that binds parts of such a value: a record's fields, alternatives, `@`, a walk's items numbered,
    # filtered or joined with another walk by value's, and a range's numbers.
    "a let's record pattern of a record made there": (
        "let r = {\n    let Named { name: w } = Named { name: String::from(\"a\") };\n    w.as_str() // here\n};\n"
        "println!(\"{}\", r);"),
    "a for loop's record pattern of a list by value": (
        "let v = vec![Named { name: String::from(\"a\") }];\nlet mut r = \"\";\nfor Named { name: w } in v {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "an if let's record pattern in Some": (
        "let o = Some(Named { name: String::from(\"a\") });\nlet r = if let Some(Named { name: w }) = o {\n"
        "    w.trim() // here\n} else {\n    \"\"\n};\nprintln!(\"{}\", r);"),
    "an arm's alternatives": (
        "let o: Result<String, String> = Ok(String::from(\"a\"));\nlet r = match o {\n"
        "    Ok(w) | Err(w) => w.as_str(), // here\n};\nprintln!(\"{}\", r);"),
    "an arm's binding by @": (
        "let o = Some(String::from(\"a\"));\nlet r = match o {\n    w @ Some(_) => w.as_deref(), // here\n"
        "    None => None,\n};\nprintln!(\"{:?}\", r);"),
    "a for loop's pattern of a walk by value numbered": (
        "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\nfor (_, w) in v.into_iter().enumerate() {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a for loop's binding of a range": "let mut r = &0;\nfor w in 0..3 {\n    r = &w; // here\n}\nprintln!(\"{}\", r);",
    "a while let's binding of a peekable walk by value": (
        "let v = vec![String::from(\"a\")];\nlet mut it = v.into_iter().peekable();\nlet mut r = \"\";\n"
        "while let Some(w) = it.next() {\n    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a closure's parameter of enumerate of a walk by value": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .into_iter()\n    .enumerate()\n"
        "    .map(|(_, w)| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a closure's parameter of a walk by value zipped with a list": (
        "let v = vec![String::from(\"a\")];\nlet u = vec![1];\nlet r: Vec<&str> = v\n    .into_iter()\n"
        "    .zip(u)\n    .map(|(w, _)| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a closure's parameter of a walk by value zipped with a range": (
        "let v = vec![String::from(\"a\")];\nlet k = 3;\nlet r: Vec<&str> = v\n    .into_iter()\n    .zip(0..k)\n"
        "    .map(|(w, _)| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a closure's parameter of a chain of walks by value": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .into_iter()\n"
        "    .chain(vec![String::from(\"b\")])\n    .map(|w| w.as_str()) // here\n    .collect();\n"
        "println!(\"{:?}\", r);"),
    "a closure's parameter of a filtered walk by value": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .into_iter()\n    .filter(|x| !x.is_empty())\n"
        "    .step_by(1)\n    .map(|w| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a filter_map's parameter of a numbered walk by value": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .into_iter()\n    .enumerate()\n"
        "    .filter_map(|(_, w)| Some(w.as_str())) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a closure's parameter of copies of a walk's items": (
        "let v = vec![String::from(\"a\")];\nlet r: Vec<&str> = v\n    .iter()\n    .cloned()\n"
        "    .map(|w| w.as_str()) // here\n    .collect();\nprintln!(\"{:?}\", r);"),
    "a closure's parameter of a copy of a list's first": (
        "let v = vec![String::from(\"a\")];\nlet r = v.first().cloned().map(|w| w.as_str()); // here\n"
        "println!(\"{:?}\", r);"),
    "a for loop's binding of copies of a walk's items": (
        "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\nfor w in v.iter().cloned() {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    # A list whose making does not show its elements: what its `push`es put in tells them.
    "a block's tail: an element's text of a list filled later with Strings": (
        "let r = {\n    let mut w = Vec::new();\n    w.push(String::from(\"a\"));\n    w[0].as_str() // here\n};\n"
        "println!(\"{}\", r);"),
    "an element's text of a list filled later with clones, given to an outer binding": (
        "let s = String::from(\" a \");\nlet mut r = \"\";\n{\n    let mut w = Vec::new();\n    w.push(s.clone());\n"
        "    r = w[0].trim(); // here\n}\nprintln!(\"{}\", r);"),
    "a block's tail: an element's text of a list filled later with lists": (
        "let r = {\n    let mut w = Vec::new();\n    w.push(vec![String::from(\"a\")]);\n    w[0][0].as_str() // here\n"
        "};\nprintln!(\"{}\", r);"),
    "a block's tail: an element's as_deref of a list filled later with Options": (
        "let r = {\n    let mut w = Vec::new();\n    w.push(Some(String::from(\"a\")));\n    w[0].as_deref() // here\n"
        "};\nprintln!(\"{:?}\", r);"),
    "a block's tail: an element's text of a deque filled later": (
        "let r = {\n    let mut w = std::collections::VecDeque::new();\n    w.push_back(String::from(\"a\"));\n"
        "    w[0].as_str() // here\n};\nprintln!(\"{}\", r);"),
    "a for loop's list of a list filled later with lists: an element's text": (
        "let mut v = Vec::new();\nv.push(vec![String::from(\"a\")]);\nlet mut r = \"\";\nfor w in v {\n"
        "    r = w[0].as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a function's result: an element's text of a list filled later": (
        "fn f(v: &Vec<String>) -> &str {\n    let mut w = Vec::new();\n    w.push(v[0].clone());\n"
        "    w[0].as_str() // here\n}\n// main\nprintln!(\"{}\", f(&vec![String::from(\"a\")]));"),
    # What a function of the program's gives in a variant, by its declared result.
    "an arm's binding of a function's Option of a list of references": (
        "fn f<'a>(s: &'a str) -> Option<Vec<&'a str>> { Some(vec![s]) }\n// main\nlet s = String::from(\"a\");\n"
        "let r = match f(&s) {\n    Some(w) => w.first(), // here\n    None => None,\n};\nprintln!(\"{:?}\", r);"),
    "an arm's binding of a function's Err": (
        "fn f<'a>(s: &'a str) -> Result<i32, Vec<&'a str>> { Err(vec![s]) }\n// main\nlet s = String::from(\"a\");\n"
        "let r = match f(&s) {\n    Ok(_) => None,\n    Err(w) => w.first(), // here\n};\nprintln!(\"{:?}\", r);"),
    "an arm's binding of a method's Option of a list of references": (
        "struct K { s: String }\nimpl K {\n    fn parts(&self) -> Option<Vec<&str>> { Some(vec![self.s.as_str()]) }\n}\n"
        "// main\nlet k = K { s: String::from(\"a\") };\nlet r = match k.parts() {\n    Some(w) => w.first(), // here\n"
        "    None => None,\n};\nprintln!(\"{:?}\", r);"),
    "a while let's binding of a function's Option, given to an outer binding": (
        "fn f<'a>(s: &'a str, k: usize) -> Option<Vec<&'a str>> {\n    if k < 2 { Some(vec![s]) } else { None }\n}\n"
        "// main\nlet s = String::from(\"a\");\nlet mut r = None;\nlet mut k = 0;\nwhile let Some(w) = f(&s, k) {\n"
        "    r = w.first(); // here\n    k += 1;\n}\nprintln!(\"{:?}\", r);"),
    "a let else's binding of a generic function given a list": (
        "fn g<T>(t: T) -> Option<T> { Some(t) }\n// main\nlet s = String::from(\"a\");\nlet r = {\n"
        "    let Some(w) = g(vec![s.as_str()]) else { return; };\n    w.iter() // here\n};\nprintln!(\"{}\", r.count());"),
    "an arm's binding of a generic function given a binding's list": (
        "fn g<T>(t: T) -> Option<T> { Some(t) }\n// main\nlet s = String::from(\"a\");\nlet v = vec![s.as_str()];\n"
        "let r = match g(v) {\n    Some(w) => w.first(), // here\n    None => None,\n};\nprintln!(\"{:?}\", r);"),
    # A borrow of own storage reached through more than one step: a part of an element, a tuple's part's method.
    "a block's tail: a field's text of an element of a vec!": (
        "let r = {\n    let w = vec![Named { name: String::from(\"a\") }];\n    w[0].name.as_str() // here\n};\n"
        "println!(\"{}\", r);"),
    "a block's tail: a tuple's text of an element, trimmed": (
        "let r = {\n    let w = vec![(String::from(\" a \"), 1)];\n    w[0].0.trim() // here\n};\n"
        "println!(\"{}\", r);"),
    "a block's tail: the first of a tuple's list": (
        "let r = {\n    let w = (vec![1], 2);\n    w.0.first() // here\n};\nprintln!(\"{:?}\", r);"),
    "a block's tail: the first of a declared tuple's list": (
        "let r = {\n    let w: (Vec<i32>, i32) = (vec![1], 2);\n    w.0.iter() // here\n};\n"
        "println!(\"{:?}\", r.count());"),
    "an assignment in a block: an element's field's text": (
        "let mut r = \"\";\n{\n    let w = vec![Named { name: String::from(\"a\") }];\n"
        "    r = w[0].name.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a push in a block: a tuple's text of an element": (
        "let mut out = Vec::new();\n{\n    let w = vec![(String::from(\"a\"), 2.5)];\n"
        "    out.push(w[0].0.as_str()); // here\n}\nprintln!(\"{:?}\", out);"),
    "a function's result: a tuple's text of an element": (
        "fn f(v: &Vec<(String, i32)>) -> &str {\n    let w = v.clone();\n    w[0].0.as_str() // here\n}\n// main\n"
        "println!(\"{}\", f(&vec![(String::from(\"a\"), 1)]));"),
    "a block's tail: the last of an element's list": (
        "let r = {\n    let w = vec![vec![2]];\n    w[0].last() // here\n};\nprintln!(\"{:?}\", r);"),
    "a block's tail: the last of an element's tuple's list": (
        "let r = {\n    let w = vec![(vec![1], 1)];\n    w[0].0.last() // here\n};\nprintln!(\"{:?}\", r);"),
    # An element of a map filled later with values of their own, by keys of their own.
    "a block's tail: an element's text of a map filled later": (
        "let r = {\n    let mut w = HashMap::new();\n    w.insert(1, String::from(\"a\"));\n"
        "    w[&1].as_str() // here\n};\nprintln!(\"{}\", r);"),
    "an assignment in a block: what a map filled later gets, unwrapped": (
        "let mut r = \"\";\n{\n    let mut w = HashMap::new();\n"
        "    w.insert(String::from(\"k\"), String::from(\"a\"));\n    r = w.get(\"k\").unwrap().as_str(); // here\n"
        "}\nprintln!(\"{}\", r);"),
    "a block's tail: a walk of an element of a map filled by its entry": (
        "let r = {\n    let mut w = HashMap::new();\n    w.entry(1).or_insert(vec![2]);\n    w[&1].iter() // here\n"
        "};\nprintln!(\"{:?}\", r.count());"),
    "a for loop's binding of a map's value": (
        "let mut m = HashMap::new();\nm.insert(1, String::from(\"a\"));\nlet mut r = \"\";\nfor (_, w) in m {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    # A closure's parameter of items that a `map` gives back as they are.
    "a map's closure's parameter given back": (
        "let v = vec![String::from(\"a\")];\n"
        "let r: Vec<&str> = v.into_iter().map(|w| w).map(|w| w.as_str()).collect(); // here\nprintln!(\"{:?}\", r);"),
    "a for_each's parameter after such a map, pushed into a captured list": (
        "let v = vec![String::from(\"a\")];\nlet mut r = Vec::new();\n"
        "v.into_iter().map(|w| w).for_each(|w| r.push(w.trim())); // here\nprintln!(\"{:?}\", r);"),
    "a for loop's binding of such a map": (
        "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\nfor w in v.into_iter().map(|w| w) {\n"
        "    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    # What a pattern binds of a list filled later with tuples that hold numbers as well.
    "a for loop's binding of a list filled with tuples holding numbers": (
        "let mut v = Vec::new();\nv.push((String::from(\"a\"), 1));\nlet mut r = \"\";\nfor w in v {\n"
        "    r = w.0.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a for loop's binding of such a list whose numbers are bindings, sums and tests": (
        "let k = 1;\nlet j: u8 = 2;\nlet mut v = Vec::new();\nv.push((String::from(\"a\"), k + 1, j, k > 0));\n"
        "let mut r = \"\";\nfor w in v {\n    r = w.0.trim(); // here\n}\nprintln!(\"{}\", r);"),
    "a for loop's binding of such a list whose numbers are a parameter's": (
        "fn f(k: i32) -> usize {\n    let mut v = Vec::new();\n    v.push((String::from(\"a\"), k));\n"
        "    let mut r = \"\";\n    for w in v {\n        r = w.0.as_str(); // here\n    }\n    r.len()\n}\n// main\n"
        "println!(\"{}\", f(1));"),
    "a for loop's binding of such a list whose numbers a range's loop gives": (
        "let names = vec![String::from(\"a\"), String::from(\"b\")];\nlet mut v = Vec::new();\n"
        "for i in 0..names.len() {\n    v.push((names[i].clone(), i));\n}\nlet mut r = \"\";\nfor w in v {\n"
        "    r = w.0.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "a while let's binding of what such a list pops": (
        "let mut v = Vec::new();\nv.push((String::from(\"a\"), 1, true));\nlet mut r = \"\";\n"
        "while let Some(w) = v.pop() {\n    r = &w.0; // here\n}\nprintln!(\"{}\", r);"),
    "an arm's binding of what such a list pops": (
        "let mut v = Vec::new();\nv.push((-1, 'c', String::from(\"a\")));\nlet r = match v.pop() {\n"
        "    Some(w) => w.2.trim(), // here\n    None => \"\",\n};\nprintln!(\"{}\", r);"),
    "a for_each's parameter of such a list, pushed into a captured list": (
        "let mut v = Vec::new();\nv.push((String::from(\"a\"), 1 as u8));\nlet mut r = Vec::new();\n"
        "v.into_iter().for_each(|w| r.push(w.0.as_str())); // here\nprintln!(\"{:?}\", r);"),
    # A closure that borrows the scope's own value holds that borrow in a `Box` too.
    "a boxed closure given to a binding from outside": (
        "let g: Box<dyn Fn() -> usize>;\n{\n    let w = String::from(\"a\");\n    g = Box::new(|| w.len()); // here\n"
        "}\nprintln!(\"{}\", g());"),
    "a boxed closure as a block's tail": (
        "let g = {\n    let w = String::from(\"a\");\n    Box::new(|| w.len()) // here\n};\nprintln!(\"{}\", g());"),
    "a boxed closure pushed into a list from outside": (
        "let mut fs: Vec<Box<dyn Fn() -> usize>> = Vec::new();\n{\n    let w = String::from(\"a\");\n"
        "    fs.push(Box::new(|| w.len())); // here\n}\nprintln!(\"{}\", fs[0]());"),
    "a boxed closure that a let binds, given to a binding from outside": (
        "let mut g: Box<dyn Fn() -> usize> = Box::new(|| 0);\n{\n    let w = vec![1];\n"
        "    let f = Box::new(|| w.len()); // here\n    g = f;\n}\nprintln!(\"{}\", g());"),
    # A closure's own bindings are dropped as each call returns, while what it captures lives on (rustc: E0597,
    # E0521).
    "a for_each's parameter pushed into a captured list": (
        "let v = vec![String::from(\"a\")];\nlet mut r = Vec::new();\n"
        "v.into_iter().for_each(|w| r.push(w.as_str())); // here\nprintln!(\"{:?}\", r);"),
    "a for_each's parameter numbered, pushed into a captured list": (
        "let v = vec![String::from(\"a\")];\nlet mut r = Vec::new();\n"
        "v.into_iter().enumerate().for_each(|(_, w)| r.push(w.trim())); // here\nprintln!(\"{:?}\", r);"),
    "a closure's own binding pushed into a captured list": (
        "let mut r = Vec::new();\nlet mut f = |k: i32| {\n    let w = format!(\"{}\", k);\n    r.push(w.as_str()); // here\n"
        "};\nf(1);\nprintln!(\"{:?}\", r);"),
}


@pytest.mark.parametrize("name", OUT_OF_SCOPE)
def test_a_borrow_of_what_its_scope_drops_may_not_leave_it(name, tmp_path):
    body = OUT_OF_SCOPE[name]
    source = source_of(body if "// main" in body else SCOPED + "// main\n" + body)
    ours = refused_by_both(source, tmp_path, ("E0597", "E0515"))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: 'w' " in ours.stderr, ours.stderr


# What a closure's own binding lends, given to a binding that it captures, escapes the call (rustc: E0521).
ESCAPES_A_CALL = {
    "a for_each's parameter's first": "let v = vec![vec![1]];\nlet mut r = None;\n"
                                      "v.into_iter().for_each(|w| r = w.first()); // here\nprintln!(\"{:?}\", r);",
    "a for_each's parameter's text, in a block": "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\n"
                                                 "v.into_iter().for_each(|w| {\n    r = w.as_str(); // here\n});\n"
                                                 "println!(\"{}\", r);",
    # A parameter declared as a `&` of a closure that no call types is a new reference on each call.
    "a let's closure's & parameter's text, pushed into a captured list": (
        "let v = vec![String::from(\"a\")];\nlet mut out = Vec::new();\n"
        "let mut f = |w: &String| out.push(w.as_str()); // here\nf(&v[0]);\nprintln!(\"{:?}\", out);"),
    "a let's closure's & parameter's text, given to a captured binding": (
        "let v = vec![String::from(\"a\")];\nlet mut r = \"\";\nlet mut f = |w: &String| r = w.trim(); // here\n"
        "f(&v[0]);\nprintln!(\"{:?}\", r);"),
    "a let's closure's & parameter's first, in a block": (
        "let v = vec![vec![1]];\nlet mut out = Vec::new();\n"
        "let mut f = |w: &Vec<i32>| { out.push(w.first()); }; // here\nf(&v[0]);\nprintln!(\"{:?}\", out);"),
    "a let's closure's second parameter, a &mut, sliced": (
        "let mut v = vec![String::from(\"a\")];\nlet mut out = Vec::new();\n"
        "let mut f = |k: usize, w: &mut String| out.push(&w[k..]); // here\nf(0, &mut v[0]);\n"
        "println!(\"{:?}\", out);"),
}


@pytest.mark.parametrize("name", ESCAPES_A_CALL)
def test_what_a_closure_call_drops_may_not_stay_in_its_captures(name, tmp_path):
    source = source_of(ESCAPES_A_CALL[name])
    ours = refused_by_both(source, tmp_path, ("E0521",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: 'w' " in ours.stderr, ours.stderr


# A scrutinee that is a temporary holding no reference is dropped where the innermost statement around it ends (a
# `while let`'s where each pass ends, and one in an arm, a branch, a loop's body or a function's or a closure's tail
# where that ends): what a `ref` binding or one through a `&` of it lends may not outlive that, by any door (rustc:
# E0716, or E0515 of a result).
TEMPORARIES = "fn make() -> Option<String> { Some(String::from(\" x \")) }\nstruct R { name: String }\n"
OF_A_TEMPORARY = {
    "a while let's ref binding of a walk's next": (
        "let v = vec![String::from(\"a\")];\nlet mut it = v.into_iter();\nlet mut out = \"\";\n"
        "while let Some(ref w) = it.next() {\n    out = w.as_str(); // here\n}\nprintln!(\"{}\", out);"),
    "a while let's binding through a & of what a list pops": (
        "let mut st = vec![String::from(\"a\")];\nlet mut out = Vec::new();\nwhile let Some(w) = &st.pop() {\n"
        "    out.push(w.trim()); // here\n}\nprintln!(\"{:?}\", out);"),
    "a while let's ref binding given whole": (
        "let keep = String::new();\nlet mut out = &keep;\nlet mut it = vec![String::from(\"a\")].into_iter();\n"
        "while let Some(ref w) = it.next() {\n    out = w; // here\n}\nprintln!(\"{}\", out);"),
    "an arm's value given to a let": (
        "let mut it = vec![String::from(\"a\")].into_iter();\n"
        "let t = match it.next() { Some(ref w) => w.as_str(), None => \"\" }; // here\nprintln!(\"{}\", t);"),
    "an arm's value through a & of the temporary": (
        "let t = match &make() { Some(w) => w.trim(), None => \"\" }; // here\nprintln!(\"{}\", t);"),
    "an arm's value in Some": (
        "let t = match make() { Some(ref w) => Some(w.as_str()), None => None }; // here\nprintln!(\"{:?}\", t);"),
    "an arm's ref binding given whole": (
        "let t = match make() { Some(ref w) => w, None => return }; // here\nprintln!(\"{}\", t);"),
    "a ref binding of a record's field": (
        "fn rec() -> R { R { name: String::from(\"r\") } }\n// main\n"
        "let t = match rec() { R { ref w } => w.as_str() }; // here\nprintln!(\"{}\", t);"),
    "an if let's body given to an outer binding": (
        "let mut r = \"\";\nif let Some(ref w) = make() {\n    r = w.as_str(); // here\n}\nprintln!(\"{}\", r);"),
    "an if let's body through a &, pushed": (
        "let mut out = Vec::new();\nif let Some(w) = &make() {\n    out.push(w.trim()); // here\n}\n"
        "println!(\"{:?}\", out);"),
    "an else if let in a loop": (
        "let mut r = \"\";\nfor _ in 0..2 {\n    if n > 5 {\n    } else if let Some(ref w) = make() {\n"
        "        r = w.as_str(); // here\n    }\n}\nprintln!(\"{}\", r);"),
    "a match statement's arm given to an outer binding": (
        "let mut r = \"\";\nmatch make() {\n    Some(ref w) => r = w.as_str(), // here\n    None => {}\n}\n"
        "println!(\"{}\", r);"),
    "an inner match in an arm, which ends its temporary": (
        "let t = match n {\n    1 => match make() { Some(ref w) => w.as_str(), None => \"\" }, // here\n"
        "    _ => \"\",\n};\nprintln!(\"{}\", t);"),
    "an if's branch, which ends its temporary": (
        "let t = if n > 0 {\n    match make() { Some(ref w) => w.as_str(), None => \"\" } // here\n} else {\n"
        "    \"\"\n};\nprintln!(\"{}\", t);"),
    "a break out of a loop's body": (
        "let k = loop {\n    match make() { Some(ref w) => break w.as_str(), None => break \"\" }; // here\n};\n"
        "println!(\"{}\", k);"),
    "a function's tail": (
        "fn f() -> &'static str {\n    match make() { Some(ref w) => w.as_str(), None => \"\" } // here\n}\n// main\n"
        "println!(\"{}\", f());"),
    "a return from a function's tail": (
        "fn f() -> &'static str {\n    match make() { Some(ref w) => return w.as_str(), None => \"\" } // here\n}\n"
        "// main\nprintln!(\"{}\", f());"),
    "a closure's result": (
        "let c = || match make() { Some(ref w) => w.as_str(), None => \"\" }; // here\nprintln!(\"{}\", c());"),
    "a move closure that takes the binding": (
        "let c;\nif let Some(ref w) = make() {\n    c = move || w.len(); // here\n} else {\n    return;\n}\n"
        "println!(\"{}\", c());"),
}


# A `for` loop's iterable that is a temporary holding no reference (`&make()`, `make().iter()`) is dropped where the
# statement around the loop ends: what its items lend may not outlive it (rustc: E0716).
OF_A_WALKED_TEMPORARY = {
    "an item of a & of the temporary, pushed": (
        "let mut out = Vec::new();\nfor x in &make() { // here\n    out.push(x.as_str());\n}\nprintln!(\"{:?}\", out);"),
    "an item of the temporary's iter, given to an outer binding": (
        "let mut r = \"\";\nfor x in vec![String::from(\"a\")].iter() { // here\n    r = x.trim();\n}\n"
        "println!(\"{}\", r);"),
}


@pytest.mark.parametrize("name", OF_A_WALKED_TEMPORARY)
def test_what_a_walked_temporary_lends_may_not_outlive_it(name, tmp_path):
    source = source_of(TEMPORARIES + "// main\n" + OF_A_WALKED_TEMPORARY[name])
    ours = refused_by_both(source, tmp_path, ("E0716",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: for döngüsünün" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", OF_A_TEMPORARY)
def test_what_a_scrutinees_temporary_lends_may_not_outlive_it(name, tmp_path):
    body = OF_A_TEMPORARY[name].replace("R { ref w }", "R { name: ref w }")
    source = source_of(TEMPORARIES + ("" if "// main" in body else "// main\n") + body)
    ours = refused_by_both(source, tmp_path, ("E0716", "E0515"))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: 'w' " in ours.stderr, ours.stderr

# The nearest programs that rustc builds.
AGREED = {
    "an Option changed after its borrows' last use, or with a copy of what it lends; a Cell's take": (
        "struct W { o: Option<i32> }\nimpl W { fn take(&self) -> i32 { self.o.unwrap_or(0) } }\n// main\n"
        "let mut o = Some(String::from(\"a\"));\nlet r = o.as_ref().unwrap();\nprintln!(\"{}\", r);\no.take();\n"
        "let mut p = Some(String::from(\"b\"));\nlet n = p.as_ref().map(|s| s.len());\n"
        "let c = p.as_deref().unwrap().to_string();\nlet t = p.take();\n"
        "let mut q = Some(2);\nlet x = *q.as_ref().unwrap();\nq.take();\n"
        "let mut v = vec![Some(String::from(\"c\")), None];\nlet e = v[0].clone();\nlet f = v[0].take();\n"
        "let cell = std::cell::Cell::new(5);\nlet cr = &cell;\nlet old = cell.take();\nlet older = cell.replace(7);\n"
        "let rc = std::cell::RefCell::new(Some(1));\nlet rr = &rc;\nlet g = rc.take();\nlet gg = rc.replace(Some(9));\n"
        "let w = W { o: Some(3) };\nlet wr = &w;\nlet h = w.take();\n"
        "let mut m = Some(3);\nwhile let Some(k) = m.take() {\n    if k > 0 { m = Some(k - 1); }\n    print!(\"{} \", k);\n}\n"
        "let mut bo = Box::new(Some(4));\nlet bt = bo.take();\n"
        "let mut s = Some(String::from(\"d\"));\nif let Some(u) = s.as_mut() { u.push('!'); }\n"
        "let z = s.as_deref().map(|u| u.len());\ns.take();\n"
        "println!(\"{:?} {:?} {:?} {:?} {} {:?} {:?} {:?} {} {} {} {} {:?} {:?} {:?} {} {} {:?} {:?} {:?} {:?} {:?} {:?}\", o, n, "
        "c, t, x, q, e, f, old, older, cr.get(), cell.get(), g, gg, rr.borrow(), h, wr.o.unwrap(), m, z, s, v, bo, bt);"),
    "what a scope's Option of a & gives of its own, or of what the & refers to": (
        "fn head(v: &Vec<i32>) -> Option<&i32> {\n    let w = v.first();\n    w.as_ref().copied()\n}\n// main\n"
        "let s = String::from(\"a\");\nlet a = {\n    let w = Some(&s);\n    *w.as_ref().unwrap()\n};\n"
        "let b = {\n    let w = Some(\"b\");\n    w.unwrap()\n};\nlet c = {\n    let w = Some(&s);\n    w.as_ref().copied()\n};\n"
        "let d = {\n    let w = Some(&s);\n    w.as_deref().map(|x| x.len())\n};\n"
        "let e = {\n    let w = Some(String::from(\"e\"));\n    w.as_ref().cloned()\n};\n"
        "let mut out = Vec::new();\nfor _ in 0..2 {\n    let w = Some(&s);\n    out.push(w.map(|x| x.as_str()));\n}\n"
        "let t = String::from(\"t\");\nlet mut f = Some(&s);\nlet g = f.unwrap();\nf = Some(&t);\n"
        "let h: &String = {\n    let w = Some(&s);\n    w.as_ref().unwrap()\n};\nlet mut k: &String = &t;\n"
        "{\n    let w = Some(&s);\n    k = w.as_ref().unwrap();\n}\nlet mut kept: Vec<&String> = Vec::new();\n"
        "for _ in 0..2 {\n    let w = Some(&s);\n    kept.push(w.as_ref().unwrap());\n}\n"
        "println!(\"{:?} {} {} {:?} {:?} {:?} {:?} {} {:?} {} {} {:?}\", head(&vec![4]), a, b, c, d, e, out, g, f, h, k, "
        "kept);"),
    "clones of a & that are values of their own, or of what keeps no borrow": "#[derive(Clone)]\n"
                                                                              "struct Copied { n: i32 }\n// main\n"
                                                                              "let b = Bag::new();\n"
                                                                              "let mut v = vec![1];\nlet r = &v;\n"
                                                                              "let c = r.clone();\nv.push(2);\n"
                                                                              "let mut w = vec![&b];\nlet d = (&w).clone();\n"
                                                                              "w.push(&b);\nlet mut o: Option<&Bag> = Some(&b);\n"
                                                                              "let e = (&o).clone();\no = None;\n"
                                                                              "let mut t: Vec<(i32, &Bag)> = vec![(1, &b)];\n"
                                                                              "let q = &t;\nlet f = q.clone();\nt.clear();\n"
                                                                              "let mut p = Copied { n: 1 };\nlet s = &p;\n"
                                                                              "let g = s.clone();\np.n = 2;\n"
                                                                              "println!(\"{:?} {:?} {} {} {} {} {} {} {} {}\", c, v, d.len(), w.len(), "
                                                                              "e.is_some(), o.is_none(), f.len(), t.len(), g.n, p.n);",
    "clones of a & whose contents are Clone, by what fills them, or of a slice kept no longer": (
        "#[derive(Clone, Debug)]\nstruct C { k: i32 }\nfn f(s: &[i32]) -> usize {\n    let t = s.clone();\n    t.len()\n}\n"
        "// main\nlet mut a = [1, 2];\nlet a2 = (&a).clone();\na[0] = 5;\nlet mut v = Vec::new();\nv.push(C { k: 1 });\n"
        "let v2 = (&v).clone();\nv.push(C { k: 2 });\nlet mut o = None;\no = Some(C { k: 3 });\nlet o2 = (&o).clone();\n"
        "o = None;\nlet mut w = vec![1, 2];\nlet r = &w;\nlet r2 = r.clone();\nw.push(3);\nlet mut m = HashMap::new();\n"
        "m.insert(1, Bag::new());\nlet l = (&m).clone().len();\nm.insert(2, Bag::new());\nlet mut x = vec![Bag::new()];\n"
        "let y = (&x).clone();\nlet yl = y.len();\nx.push(Bag::new());\nlet s = &w[..];\nlet s2 = (&s).clone();\n"
        "let mut z = HashMap::new();\nz.insert(1, 2);\nlet z2 = (&z).clone();\nz.insert(3, 4);\n"
        "println!(\"{:?} {} {:?} {:?} {} {} {} {} {} {} {}\", a2, v2.len(), o2, o, r2.len(), l, yl, f(&[1]), s2.len(), "
        "x.len(), z2.len());"),
    "scopes that give what outlives them": SCOPED + (
        "fn trimmed(s: &str) -> &str {\n    let w = s.clone();\n    w.trim()\n}\n"
        "fn head(v: &[i32]) -> &i32 {\n    let w = v.clone();\n    &w[0]\n}\n"
        "fn listed(v: &Vec<i32>) -> Vec<i32> {\n    let w = v.clone();\n    w\n}\n"
        "fn loose<'a>(v: &Vec<&'a str>) -> &'a str {\n    let w = v.clone();\n    w[0]\n}\n// main\n"
        "let v = vec![String::from(\"a\"), String::from(\" b \")];\nlet s = String::from(\" hi \");\n"
        "let nums = vec![3, 1];\nlet q = Q { a: 4 };\n"
        "let a = {\n    let w = &v;\n    &w[0]\n};\nlet b = {\n    let w = v.as_slice();\n    w[1].trim()\n};\n"
        "let c = {\n    let w = nums.clone();\n    w[0]\n};\nlet d = {\n    let w = s.clone();\n    w\n};\n"
        "let e = {\n    let w = s.clone();\n    w.trim().len()\n};\nlet f = {\n    let w = q;\n    w.a\n};\n"
        "let g = {\n    let w = nums.clone();\n    w.iter().max().copied()\n};\n"
        "let h = {\n    let w = nums.clone();\n    w.first().cloned()\n};\n"
        "let i = loop {\n    let w = &s;\n    break w.trim();\n};\nlet j = {\n    let w = &nums;\n    w.iter()\n};\n"
        "let k = {\n    let w = s.clone();\n    move || w.len()\n};\n"
        "println!(\"{} {} {} {} {} {} {:?} {:?} {} {} {}\", a, b, c, d, e, f, g, h, i, j.count(), k());\n"
        "println!(\"{} {} {:?} {}\", trimmed(\" t \"), head(&[5]), listed(&nums), loose(&vec![\"l\"]));"),
    "a scope's value that borrows through the references that it binds": (
        "struct Through<'a> { s: &'a str, v: &'a Vec<i32> }\n"
        "fn through<'a>(s: &'a str, v: &'a Vec<i32>) -> Through<'a> { Through { s, v } }\n// main\n"
        "let s = String::from(\" a \");\nlet v = vec![1, 2];\n"
        "let a = {\n    let w = through(&s, &v);\n    w.s.trim()\n};\n"
        "let b = {\n    let w = Through { s: &s, v: &v };\n    &w.v[1]\n};\n"
        "let c = {\n    let w = through(&s, &v);\n    w.v.iter()\n};\n"
        "let d = {\n    let w = (&s, 1);\n    w.0.trim()\n};\nlet e = {\n    let w = [&s];\n    w[0].as_str()\n};\n"
        "let f = {\n    let w = vec![s.as_str()];\n    w[0].trim()\n};\n"
        "let g = {\n    let w = Some(&s);\n    w.unwrap().trim()\n};\nlet h = {\n    let w = &v;\n    &*w\n};\n"
        "let words = vec![s.as_str()];\nlet i = {\n    let w = words[0];\n    w.trim()\n};\n"
        "let o = Some(s.clone());\nlet j = match &o {\n    Some(w) => w.as_str(),\n    None => \"\",\n};\n"
        "let k = match o {\n    Some(ref w) => w.trim(),\n    None => \"\",\n};\n"
        "let l = if let Some(w) = Some(s.as_str()) { w.trim() } else { \"\" };\n"
        "let m = match o.clone() {\n    Some(w) => w.len(),\n    None => 0,\n};\n"
        "println!(\"{} {} {} {} {} {} {} {:?} {} {} {} {} {}\", a, b, c.count(), d, e, f, g, h, i, j, k, l, m);"),
    "scopes that give what the references in them borrow, or a borrow that a declared type derefs": (
        "struct Lends<'a> { s: &'a str, n: i32 }\n"
        "fn size(v: &Vec<i32>) -> usize { v.len() }\n// main\n"
        "let s = String::from(\" a \");\nlet v = vec![1, 2];\nlet t: Vec<&str> = vec![&s];\n"
        "let a = {\n    let w = vec![s.as_str()];\n    w[0]\n};\n"
        "let b = {\n    let w = vec![s.as_str()];\n    w[0].trim()\n};\n"
        "let c: &str = {\n    let w = vec![s.as_str()];\n    &w[0]\n};\n"
        "let d = {\n    let w: Vec<&str> = s.split(' ').collect();\n    w.first().copied()\n};\n"
        "let e = {\n    let w = t.clone();\n    w.first().unwrap().trim()\n};\n"
        "let f: &str = {\n    let w = t.clone();\n    w.first().unwrap()\n};\n"
        "let g = {\n    let w = vec![s.as_str()];\n    *w.first().unwrap()\n};\n"
        "let h = {\n    let w = vec![s.as_str()];\n    &w[0][1..]\n};\n"
        "let i = {\n    let w = vec![s.as_str()];\n    &*w[0]\n};\n"
        "let j = {\n    let w = vec![s.as_str()];\n    (w[0], w.len())\n};\n"
        "let k: &Vec<i32> = {\n    let w = &v;\n    &w\n};\n"
        "let l = {\n    let w = &v;\n    size(&w)\n};\n"
        "let m = {\n    let w = (s.as_str(), 1);\n    w.0.trim()\n};\n"
        "let o = {\n    let w = Lends { s: &s, n: 2 };\n    w.s\n};\n"
        "let p: &String = {\n    let w = Box::new(&s);\n    &w\n};\n"
        "let q = {\n    let w = vec![s.as_str()];\n    w.iter().copied().collect::<Vec<_>>()\n};\n"
        "let r = {\n    let w = vec![s.as_str()];\n    w.iter().map(|x| x.trim()).collect::<Vec<_>>()\n};\n"
        "let u = {\n    let w = vec![s.as_str()];\n    w.first().map(|x| x.trim())\n};\n"
        "let x = {\n    let w = vec![s.as_str()];\n    w.iter().max().copied()\n};\n"
        "let y = {\n    let mut w = HashMap::new();\n    w.insert(1, s.as_str());\n    (w[&1], w.get(&1).copied())\n};\n"
        "let z = {\n    let w = &v;\n    ((&w).iter().count(), w.iter(), &w[0])\n};\n"
        "let mut out = &v;\n{\n    let w = &v;\n    out = &w;\n}\n"
        "let later = loop {\n    if n > 5 {\n        break \"z\";\n    }\n    let w = vec![s.as_str()];\n    break &w[0];\n};\n"
        "println!(\"{}\", later);\n"
        "let mut st = vec![String::from(\"a\")];\nlet mut popped = String::new();\nwhile let Some(w) = st.pop() {\n"
        "    let t = w.as_str();\n    popped = t.to_string();\n}\nlet mut refs = vec![s.as_str()];\nlet mut kept = \"\";\n"
        "while let Some(w) = refs.pop() {\n    kept = w.trim();\n}\nlet v2 = vec![String::from(\"b\")];\n"
        "let mut lent = vec![&v2[0]];\nlet mut through = \"\";\nwhile let Some(w) = lent.pop() {\n"
        "    through = w.as_str();\n}\nprintln!(\"{} {} {}\", popped, kept, through);\n"
        "let bag = Bag::new();\nlet r = &bag;\nlet lone = {\n    let w = r.clone();\n    &w.name\n};\nlet nums = vec![3];\nlet r = &nums;\nlet nums = 4;\n"
        "let again = {\n    let w = r.clone();\n    w[0] + nums\n};\nprintln!(\"{} {}\", lone, again);\n"
        "println!(\"{} {} {} {:?} {} {} {} {} {} {:?} {:?} {} {} {} {} {:?} {:?} {:?} {:?} {:?} {} {} {:?}\", a, b, c, d, e, "
        "f, g, h, i, j, k, l, m, o, p, q, r, u, x, y, z.0, z.1.count(), z.2);\nprintln!(\"{:?}\", out);"),
    "what patterns bind of a walk of references, through a `&`, of references or by value and kept inside": (
        "let v = vec![String::from(\"a\")];\nlet s = String::from(\"s\");\nlet mut r = \"\";\n"
        "for w in v.iter() {\n    r = w.as_str();\n}\nfor w in &v {\n    r = w.trim();\n}\nlet mut it = v.iter();\n"
        "while let Some(w) = it.next() {\n    r = w.as_str();\n}\n"
        "let x = {\n    let Some(w) = v.iter().next() else { return; };\n    w.as_str()\n};\n"
        "let y = match v.clone().into_iter().next() {\n    Some(w) => w.len(),\n    None => 0,\n};\n"
        "let nums = vec![1, 2];\nlet mut k = &0;\nlet mut ni = nums.iter();\nwhile let Some(&w) = ni.next() {\n"
        "    k = &nums[w - 1];\n}\nlet v2: Vec<&String> = v.iter().collect();\nfor w in v2.into_iter() {\n"
        "    r = w.as_str();\n}\nlet v3 = vec![&s];\nfor w in v3 {\n    r = w.as_str();\n}\n"
        "let v4 = v.iter().collect::<Vec<_>>();\nlet mut i4 = v4.into_iter();\nwhile let Some(w) = i4.next() {\n"
        "    r = w.trim();\n}\nfor w in [\"b\", \"c\"] {\n    r = w;\n}\n"
        "let mut d = std::collections::VecDeque::from(vec![s.as_str()]);\nwhile let Some(w) = d.pop_front() {\n"
        "    r = w.trim();\n}\nlet mut dr = vec![&s];\nwhile let Some(w) = dr.drain(..).next() {\n    r = w.as_str();\n}\n"
        "let o = Some(vec![String::from(\"o\")]);\nlet z = match &o {\n    Some(w) => &w[0],\n    None => \"\",\n};\n"
        "let mut out = Vec::new();\nlet mut iv = v.clone().into_iter();\nwhile let Some(w) = iv.next() {\n"
        "    out.push(w.len());\n    let t = w.as_str();\n    println!(\"{}\", t);\n}\n"
        "let a = {\n    let mut it = vec![String::from(\"i\")].into_iter();\n    it.next()\n};\n"
        "let b = {\n    let mut it = v.clone().into_iter();\n    it.next().unwrap()\n};\n"
        "for w in v.clone() {\n    out.push(w.trim().len());\n}\n"
        "let mut dq = std::collections::VecDeque::from(v.clone());\nlet c = loop {\n    match dq.pop_front() {\n"
        "        Some(w) => break w,\n        None => break String::new(),\n    }\n};\n"
        "println!(\"{} {} {} {} {} {:?} {:?} {} {}\", r, x, y, k, z, out, a, b, c);"),
    "what patterns bind of variants of references, and what they give of the references in them": (
        "let s = String::from(\"a\");\nlet o = Some(vec![s.as_str()]);\nlet r = match o {\n    Some(w) => w[0],\n"
        "    None => \"\",\n};\nlet o = Some(vec![s.as_str()]);\nlet q = if let Some(w) = o { w.iter().count() } else { 0 };\n"
        "let o = Some(vec![s.as_str()]);\nlet t: &str = match o {\n    Some(w) => &w[0],\n    None => \"\",\n};\n"
        "let v = vec![1];\nlet f = v.first();\nlet g = match f {\n    Some(w) => w,\n    None => &0,\n};\n"
        "let p = Some(&s);\nlet h = if let Some(w) = p { w.as_str() } else { \"\" };\n"
        "let e: Result<&str, String> = Ok(s.as_str());\nlet i = match e {\n    Ok(w) => w.trim(),\n    Err(_) => \"\",\n};\n"
        "let mut st = vec![vec![s.as_str()]];\nlet j = loop {\n    if let Some(w) = st.pop() {\n        break w[0];\n    }\n};\n"
        "let mut refs = vec![&s];\nlet k = match refs.pop() {\n    Some(w) => w.as_str(),\n    None => \"\",\n};\n"
        "let mut texts = vec![s.as_str()];\nlet l = if let Some(w) = texts.pop() { &w[..] } else { \"\" };\n"
        "let m = if let Some(w) = Some((s.as_str(), 1)) { w.0 } else { \"\" };\n"
        "let x = &v;\nlet c = {\n    let w = x.clone();\n    w[0]\n};\n"
        "let names = vec![String::from(\"n\")];\nlet y = &names;\nlet d = {\n    let w = y.clone();\n    w[0].len()\n};\n"
        "println!(\"{} {} {} {} {} {} {} {} {} {} {} {}\", r, q, t, g, h, i, j, k, l, m, c, d);"),
    "what patterns bind of lists filled later with references, or with records that hold them": (
        "struct Lends<'a> { s: &'a str }\n"
        "fn f(x: &String) -> &str {\n    let mut v = Vec::new();\n    v.push(x);\n    let mut r = \"\";\n"
        "    for w in v {\n        r = w.as_str();\n    }\n    r\n}\n"
        "fn g(x: &String) -> &str {\n    let mut v = Vec::new();\n    v.push(x);\n"
        "    let r = {\n        let w = v.pop().unwrap();\n        w.as_str()\n    };\n    r\n}\n// main\n"
        "let s = String::from(\"s\");\nlet names = vec![String::from(\"a\")];\nlet mut v = Vec::new();\nv.push(&s);\n"
        "let mut r = \"\";\nfor w in v {\n    r = w.as_str();\n}\nlet mut u = Vec::new();\n"
        "u.push(names.iter().next().unwrap());\nlet mut it = u.into_iter();\nwhile let Some(w) = it.next() {\n"
        "    r = w.trim();\n}\nlet mut l = Vec::new();\nl.push(Lends { s: &s });\n"
        "let q = match l.pop() {\n    Some(w) => w.s,\n    None => \"\",\n};\nlet mut m = Vec::new();\n"
        "m.push(Bag::new());\nlet k = match m.pop() {\n    Some(w) => w.name.len(),\n    None => 0,\n};\n"
        "println!(\"{} {} {} {} {}\", r, q, k, f(&s), g(&s));"),
    "what a while let's temporary lends within its pass, and a ref binding of a place or of references": (
        "let v = vec![String::from(\"a\"), String::from(\"b\")];\nlet s = String::from(\"s\");\n"
        "let mut it = v.clone().into_iter();\nlet mut lens = Vec::new();\nwhile let Some(ref w) = it.next() {\n"
        "    let t = w.as_str();\n    lens.push(t.len());\n}\nlet mut st = v.clone();\nlet mut last = String::new();\n"
        "while let Some(w) = &st.pop() {\n    last = w.clone();\n}\nlet o = Some(String::from(\"o\"));\nlet mut out = \"\";\n"
        "while let Some(ref w) = o {\n    out = w.as_str();\n    break;\n}\nlet mut refs = vec![s.as_str()];\n"
        "let mut kept = \"\";\nwhile let Some(ref w) = refs.pop() {\n    kept = w.trim();\n}\n"
        "println!(\"{:?} {} {} {}\", lens, last, out, kept);"),
    "closures given values of their own, or references, that give what outlives them": (
        "let o = Some(String::from(\"a\"));\nlet r = o.map(|w| w.trim().len()).unwrap_or(0);\n"
        "let v = vec![String::from(\"a\")];\nlet a: Vec<usize> = v.clone().into_iter().map(|w| w.len()).collect();\n"
        "let b: Vec<&str> = v.iter().map(|w| w.as_str()).collect();\n"
        "let c: Vec<String> = v.clone().into_iter().map(|w| w).collect();\n"
        "let d: Vec<char> = v.clone().into_iter().flat_map(|w| w.chars().collect::<Vec<_>>()).collect();\n"
        "let s = String::from(\"s\");\nlet e: Vec<&str> = vec![s.as_str()].into_iter().map(|w| w.trim()).collect();\n"
        "let f: Vec<&str> = v.clone().into_iter().map(|_w| s.as_str()).collect();\n"
        "let q = Some(String::from(\"b\"));\nlet t = q.and_then(|w| w.as_str().chars().next());\n"
        "println!(\"{} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", r, a, b, c, d, e, f, t);"),
    "scopes whose borrows are thrown away or end inside": (
        "let s = String::from(\" a \");\n{\n    let w = s.clone();\n    w.trim()\n};\n"
        "if n > 0 {\n    let w = s.clone();\n    w.trim()\n} else {\n    \"\"\n};\n"
        "match Some(s.clone()) {\n    Some(w) => &w[..],\n    None => \"\",\n};\n"
        "loop {\n    let w = s.clone();\n    break w.trim();\n};\nlet mut r = s.as_str();\nfor k in 0..2 {\n"
        "    let w = format!(\"{}\", k);\n    r = w.as_str();\n    println!(\"{}\", r);\n}\n{\n"
        "    let w = String::from(\"b\");\n    r = w.as_str();\n    println!(\"{}\", r);\n}\nr = s.trim();\n"
        "let mut out: Vec<String> = Vec::new();\n{\n    let w = String::from(\"x\");\n    out.push(w.clone());\n}\n"
        "println!(\"{} {:?}\", r, out);"),
    "elements and fields that are references, texts copied out of elements": (
        "let s = String::from(\"s\");\nlet r = {\n    let w = vec![(\"a\", 1)];\n    w[0].0.trim()\n};\nlet t = {\n"
        "    let w = vec![(s.as_str(), 1)];\n    w[0].0.trim()\n};\nlet u = {\n    let w = vec![Bag::new()];\n"
        "    w[0].name.clone()\n};\nlet k = {\n    let w = (vec![1], 2);\n    *w.0.first().unwrap()\n};\n"
        "let mut out = Vec::new();\nlet mut x = \"\";\n{\n    let w = vec![(s.as_str(), 2)];\n    out.push(w[0].0);\n"
        "    x = w[0].0.trim();\n}\nprintln!(\"{} {} {} {} {:?} {}\", r, t, u, k, out, x);"),
    "a tuple of references, or of numbers, walked and kept": (
        "let s = String::from(\"s\");\nlet mut v = Vec::new();\nv.push((s.as_str(), 1));\nlet mut r = \"\";\n"
        "for w in v {\n    r = w.0;\n}\nlet mut p = Vec::new();\np.push((String::from(\"a\"), 1));\n"
        "let mut q = String::new();\nfor w in p {\n    q = w.0.clone();\n    let y = w.0.as_str();\n"
        "    print!(\"{} \", y);\n}\nlet y = {\n    let w = (s.as_str(), 1);\n    w.0.trim()\n};\n"
        "println!(\"{} {} {}\", r, q, y);"),
    "a tuple of a reference and a number worked out, walked and kept": (
        "let s = String::from(\"s\");\nlet k = 1;\nlet mut v = Vec::new();\nv.push((s.as_str(), k + 1));\n"
        "let mut r = \"\";\nfor w in v {\n    r = w.0;\n}\nlet t = &s;\nlet mut u = Vec::new();\n"
        "u.push((String::from(\"b\"), t));\nlet mut x = &s;\nfor w in u {\n    x = w.1;\n}\n"
        "println!(\"{} {}\", r, x);"),
    "a tuple's part a reference, given whole": (
        "let m = vec![1];\nlet mut y = (0, &m);\nlet g = y.1.first();\ny = (1, &m);\nprintln!(\"{:?} {:?}\", g, y);"),
    "closures' & parameters that a call types, that name their lifetime or are not written, or kept no longer": (
        "let v = vec![String::from(\"a\")];\nlet mut out = Vec::new();\n"
        "v.iter().for_each(|w: &String| out.push(w.as_str()));\nlet mut f = |w| out.push(w);\nf(v[0].as_str());\n"
        "let mut st = Vec::new();\nlet mut g = |w: &'static str| st.push(w.trim());\ng(\"b\");\n"
        "let mut owned = Vec::new();\nlet mut h = |w: &String| {\n    let t = w.as_str();\n"
        "    owned.push(t.to_string());\n    owned.push(w.clone());\n    t.len()\n};\nlet k = h(&v[0]);\n"
        "let lens: Vec<usize> = v.iter().map(|w: &String| w.len()).collect();\n"
        "println!(\"{:?} {:?} {:?} {} {:?}\", out, st, owned, k, lens);"),
    "boxed closures that move what they take, take what outlives them, or are called inside": (
        "let s = String::from(\"a\");\nlet g: Box<dyn Fn() -> usize>;\nlet h: Box<dyn Fn() -> usize>;\n"
        "let mut fs: Vec<Box<dyn Fn() -> usize>> = Vec::new();\n{\n    let w = String::from(\"bc\");\n"
        "    g = Box::new(move || w.len());\n    h = Box::new(|| s.len());\n    let w = vec![1, 2, 3];\n"
        "    let k = Box::new(|| w.len());\n    println!(\"{}\", k());\n    let w = String::from(\"d\");\n"
        "    fs.push(Box::new(move || w.len()));\n}\nprintln!(\"{} {} {}\", g(), h(), fs[0]());"),
    "maps filled with references, or copied out of, and items given back by map as references": (
        "let s = String::from(\"s\");\nlet r = {\n    let mut w = HashMap::new();\n    w.insert(1, s.as_str());\n"
        "    w[&1].trim()\n};\nlet t = {\n    let mut w = HashMap::new();\n    w.insert(2, String::from(\"b\"));\n"
        "    w[&2].clone()\n};\nlet mut u = Vec::new();\n{\n    let mut w = HashMap::new();\n"
        "    w.insert(s.as_str(), 3);\n    for k in w.keys() {\n        u.push(*k);\n    }\n}\n"
        "let v = vec![String::from(\"a\")];\nlet a: Vec<&str> = v.iter().map(|w| w).map(|w| w.as_str()).collect();\n"
        "let b: Vec<usize> = v.clone().into_iter().map(|w| w).map(|w| w.len()).collect();\n"
        "let c: Vec<String> = v.clone().into_iter().map(|w| w).map(|w| w.to_uppercase()).collect();\n"
        "let mut d = Vec::new();\nv.iter().map(|w| w).for_each(|w| d.push(w.as_str()));\n"
        "println!(\"{} {} {:?} {:?} {:?} {:?} {:?}\", r, t, u, a, b, c, d);"),
    "an element's part that is a reference, borrowed through while the list changes": (
        "let s = String::from(\"a\");\nlet mut v = vec![(&s, 1)];\nlet t = v[0].0.as_str();\nv.push((&s, 2));\n"
        "let x = v[1].0.trim();\nprintln!(\"{} {} {:?}\", t, x, v);"),
    "a tuple of a parameter's reference or of a generic value, walked and kept": (
        "fn h(k: &i32) -> i32 {\n    let mut v = Vec::new();\n    v.push((String::from(\"a\"), k));\n"
        "    let mut r = &0;\n    for w in v {\n        r = w.1;\n    }\n    *r\n}\n"
        "fn g<T: Copy + std::fmt::Debug>(k: T) -> String {\n    let mut v = Vec::new();\n"
        "    v.push((String::from(\"b\"), k));\n    let mut r = String::new();\n    for w in v {\n"
        "        r = format!(\"{}{:?}\", w.0, w.1);\n    }\n    r\n}\n// main\nprintln!(\"{} {}\", h(&4), g(5));"),
    "a tuple's part lent by a list's methods while another part changes": (
        "let mut t = (vec![1], 2);\nlet f = t.0.first();\nt.1 = 5;\nprintln!(\"{:?}\", f);\nt.0.push(3);\n"
        "let mut p = (String::from(\"a\"), vec![String::from(\"b\")]);\nlet g = p.1.last();\np.0.push('x');\n"
        "println!(\"{:?} {:?}\", g, p);\nlet mut q = vec![(vec![1], 1)];\nlet h = q[0].0.last().copied();\n"
        "q[0].1 = 4;\nq.push((vec![], 0));\nprintln!(\"{:?} {:?} {:?}\", h, q, t);"),
    "borrows of a scope's own storage that a deref gets through, or that end inside it": (
        "struct H<'a> { r: &'a str }\n"
        "fn call<'a>(f: impl Fn() -> &'a str) -> &'a str { f() }\n"
        "fn g<'a>(t: &Vec<&'a str>) -> &'a str { t[0] }\n"
        "fn size(t: &Vec<&str>) -> usize { t.len() }\n"
        "fn fill<'a>(s: &'a str, out: &mut Vec<&'a str>, own: &mut Vec<String>) {\n    let w = vec![s];\n"
        "    out.push(w[0]);\n    out.push(&w[0]);\n    out.push(*w.first().unwrap());\n    let t = String::from(\"t\");\n"
        "    own.push(t.clone());\n    own.push(t);\n}\n// main\n"
        "let s = String::from(\"a\");\nlet v = vec![1, 2];\n"
        "let mut out = Vec::new();\nout.push(\"z\");\n{\n    let w = vec![s.as_str()];\n    out.push(&w[0]);\n}\n"
        "let mut out2 = Vec::new();\nif n > 5 {\n    out2.push(\"z\");\n} else {\n    let w = vec![s.as_str()];\n"
        "    out2.push(&w[0]);\n}\n"
        "let mut out3: Vec<&str> = Vec::new();\n{\n    let w = vec![s.as_str()];\n    out3.push(&w[0]);\n"
        "    out3.push(*w.first().unwrap());\n    out3.extend(w.iter().copied());\n    out3.extend(w.iter().map(|x| *x));\n}\n"
        "let mut r = \"\";\nlet t: &str;\nlet u;\n{\n    let w = vec![s.as_str()];\n    r = &w[0];\n    t = &w[0];\n    u = w[0];\n}\n"
        "let mut o = None;\n{\n    let w = vec![s.as_str()];\n    o = w.first();\n    println!(\"{:?}\", o);\n}\no = None;\n"
        "let mut m = HashMap::new();\n{\n    let w = vec![s.as_str()];\n    m.insert(1, w.first().map(|x| x.len()));\n"
        "    m.insert(2, w.first().copied().map(|x| x.len()));\n}\n"
        "let mut refs = Vec::new();\nlet mut it = v.iter();\n{\n    let w = &v;\n    refs.push(w.first());\n    it = w.iter();\n}\n"
        "let a: Vec<&str> = v.iter().map(|_| {\n    let w = vec![s.as_str()];\n    w[0]\n}).collect();\n"
        "let b = call(|| {\n    let w = vec![s.as_str()];\n    &w[0]\n});\n"
        "let f = || {\n    let w = &v;\n    &w[0]\n};\nlet fl = || -> &str {\n    let w = vec![s.as_str()];\n    &w[0]\n};\n"
        "let c = {\n    let w = &v;\n    (&w).first()\n};\nlet d = {\n    let w = &v;\n    w.iter().map(|x| x).count()\n};\n"
        "let e: Vec<&i32> = {\n    let w = &v;\n    w.iter().map(|x| x).collect()\n};\n"
        "let h = {\n    let w = vec![s.as_str()];\n    H { r: &w[0] }\n};\n"
        "let i: Option<&str> = {\n    let w = vec![s.as_str()];\n    Some(&w[0])\n};\n"
        "let j = {\n    let w = vec![s.as_str()];\n    (g(&w), size(&w))\n};\n"
        "let k = {\n    let w = vec![s.as_str()];\n    let x = &w[0];\n    (x.trim(), x.len(), &x[0..1])\n};\n"
        "let l = {\n    let w = vec![s.as_str()];\n    let x = w.first().unwrap();\n    x.trim()\n};\n"
        "let mut p = \"\";\n{\n    let w = vec![s.as_str()];\n    for x in &w {\n        p = x.trim();\n    }\n"
        "    if let Some(x) = w.first() {\n        p = x;\n    }\n}\n"
        "let q: &str = {\n    let w = vec![s.as_str()];\n    let f = w.first();\n    f.unwrap()\n};\n"
        "let u = {\n    let w = vec![s.as_str()];\n    let f: &str = &w[0];\n    let g = f;\n    g\n};\n"
        "let mut heads = Vec::new();\nfor line in \"a b\\nc\".lines() {\n    let w: Vec<&str> = line.split(' ').collect();\n"
        "    heads.push(*w.first().unwrap());\n    heads.push(w[1]);\n}\n"
        "let mut y = \"\";\nlet mut pairs = Vec::new();\n{\n    let w = vec![s.as_str()];\n    let t = (w.first(), 1);\n"
        "    y = t.0.unwrap();\n    pairs.push((w.first().copied(), t.1));\n    let os = vec![w.first(), w.last()];\n"
        "    for o in os {\n        pairs.push((Some(*o.unwrap()), 0));\n    }\n}\n"
        "let z: &str = {\n    let w = vec![s.as_str()];\n    let x = &w;\n    &x[0]\n};\n"
        "let zz = {\n    let w = vec![s.as_str()];\n    let x = &w;\n"
        "    (x.first().unwrap().trim(), *x.first().unwrap(), x.iter().copied().collect::<Vec<_>>(), x[0])\n};\n"
        "let mut filled = Vec::new();\nlet mut owned = Vec::new();\nfill(&s, &mut filled, &mut owned);\n"
        "println!(\"{:?} {} {} {} {} {:?} {} {:?} {} {:?} {:?} {:?}\", k, l, p, q, u, heads, y, pairs, z, zz, filled,\n"
        "         owned);\n"
        "println!(\"{:?} {:?} {:?} {} {} {} {:?} {:?} {:?} {:?} {} {:?}\", out, out2, out3, r, t, u, o, m[&1], m[&2], refs,\n"
        "         it.count(), a);\n"
        "println!(\"{} {} {} {:?} {} {:?} {} {:?} {:?}\", b, f(), fl(), c, d, e, h.r, i, j);"),
    "patterns, walks, lists, results and closures whose values hold references, or give values of their own": (
        "struct Pair<'a> { a: &'a str, b: i32 }\nstruct Own { a: String, b: i32 }\nstruct Ref<'a> { s: &'a str }\n"
        "struct K { s: String }\nimpl K {\n    fn part(&self) -> Option<&str> { Some(self.s.as_str()) }\n"
        "    fn parts(&self) -> Option<Vec<&str>> { Some(vec![self.s.as_str()]) }\n}\n"
        "fn g<T>(t: T) -> Option<T> { Some(t) }\nfn lend<'a>(s: &'a str) -> Option<&'a str> { Some(s) }\n"
        "fn words<'a>(s: &'a str) -> Option<Vec<&'a str>> { Some(vec![s]) }\n"
        "fn fail<'a>(s: &'a str) -> Result<i32, &'a str> { Err(s) }\n"
        "fn made<'a>(s: &'a str) -> Result<(Vec<&'a str>, i32), String> { Ok((vec![s], 1)) }\n"
        "fn head(v: &Vec<String>) -> &str {\n    let mut w = Vec::new();\n    w.push(&v[0]);\n    w[0].as_str()\n}\n"
        "// main\nlet s = String::from(\"a\");\nlet t = &s;\n"
        "let mut v = Vec::new();\nv.push((s.as_str(), 1));\nlet mut a = \"\";\nfor (w, _) in v {\n    a = w;\n}\n"
        "let mut u = Vec::new();\nu.push((&s, 1));\nlet mut b = \"\";\nfor (w, _) in u {\n    b = w.as_str();\n}\n"
        "let c = match lend(&s) {\n    Some(w) => w,\n    None => \"\",\n};\n"
        "let d = match words(&s) {\n    Some(w) => w[0],\n    None => \"\",\n};\n"
        "let e = match g(s.as_str()) {\n    Some(w) => w,\n    None => \"\",\n};\n"
        "let f = match g(&s) {\n    Some(w) => w.as_str(),\n    None => \"\",\n};\n"
        "let list = vec![s.as_str()];\nlet h = {\n    let Some(w) = g(&list) else { return; };\n    w.iter()\n};\n"
        "let k = K { s: String::from(\"k\") };\nlet i = match k.part() {\n    Some(w) => w,\n    None => \"\",\n};\n"
        "let j = match k.parts() {\n    Some(w) => w[0],\n    None => \"\",\n};\n"
        "let mut l = None;\nif let Ok(w) = made(&s) {\n    l = w.0.first().copied();\n}\n"
        "let m = match fail(&s) {\n    Ok(_) => \"\",\n    Err(w) => w,\n};\n"
        "let o = {\n    let (w, _) = (s.as_str(), 1);\n    w\n};\n"
        "let p = {\n    let Pair { a: w, b: _ } = Pair { a: &s, b: 1 };\n    w\n};\n"
        "let own = Own { a: String::from(\"o\"), b: 2 };\nlet q = {\n    let Own { ref a, b } = own;\n    a.len() + b as usize\n};\n"
        "let strings = vec![String::from(\"x\")];\n"
        "let x1: Vec<&str> = strings.iter().enumerate().map(|(_, w)| w.as_str()).collect();\n"
        "let x2: Vec<&str> = strings.iter().zip(0..1).map(|(w, _)| w.as_str()).collect();\n"
        "let x3: Vec<&str> = vec![t].into_iter().enumerate().map(|(_, w)| w.as_str()).collect();\n"
        "let x4: Vec<&str> = vec![t].into_iter().chain(vec![t]).map(|w| w.as_str()).collect();\n"
        "let x5: Vec<usize> = strings.clone().into_iter().zip(0..n).map(|(w, _)| w.len()).collect();\n"
        "let x6: Vec<&str> = strings.clone().into_iter().zip(strings.iter()).map(|(_, w)| w.as_str()).collect();\n"
        "let mut y = \"\";\nfor (_, w) in strings.iter().enumerate() {\n    y = w.as_str();\n}\n"
        "let nums = vec![1, 2, 3];\nlet mut z = &0;\nfor w in 0..3 {\n    z = &nums[w];\n}\n"
        "let r1 = {\n    let mut w = Vec::new();\n    w.push(&s);\n    w[0].as_str()\n};\n"
        "let r2 = {\n    let mut w = Vec::new();\n    w.push(s.as_str());\n    w[0].trim()\n};\n"
        "let r3 = {\n    let mut w = Vec::new();\n    w.push(t);\n    w[0].as_str()\n};\n"
        "let r4 = {\n    let mut w = Vec::new();\n    w.push(Ref { s: &s });\n    w[0].s.trim()\n};\n"
        "let r5 = {\n    let mut w = HashMap::new();\n    w.insert(1, s.as_str());\n    w[&1].trim()\n};\n"
        "let r6 = head(&strings);\n"
        "let mut pushed = Vec::new();\nstrings.clone().into_iter().for_each(|w| pushed.push(w));\n"
        "let mut lens = Vec::new();\nstrings.clone().into_iter().for_each(|w| lens.push(w.len()));\n"
        "let mut lent = Vec::new();\nstrings.iter().for_each(|w| lent.push(w.as_str()));\n"
        "let mut texts = Vec::new();\nstrings.clone().into_iter().for_each(|w| texts.push(w.as_str().to_string()));\n"
        "let mut kept = Vec::new();\nlet mut keep = || {\n    let w = &s;\n    kept.push(w.as_str());\n};\nkeep();\n"
        "let mut count = 0;\nstrings.clone().into_iter().for_each(|w| {\n    let mut local = \"\";\n    local = w.as_str();\n"
        "    let mut inner = Vec::new();\n    inner.push(w.as_str());\n    count += local.len() + inner.len();\n});\n"
        "let mut at = \"\";\n(0..1).for_each(|i| at = strings[i].as_str());\n"
        "let mut copied = None;\nvec![vec![1]].into_iter().for_each(|w| copied = w.first().copied());\n"
        "let strs = vec![s.as_str()];\nlet c1: Vec<&str> = strs.iter().copied().map(|w| w.trim()).collect();\n"
        "let c2: Vec<&str> = vec![&s].iter().cloned().map(|w| w.as_str()).collect();\n"
        "let c3: Vec<usize> = strings.iter().cloned().map(|w| w.len()).collect();\n"
        "let mut c4 = \"\";\nfor w in strs.iter().cloned() {\n    c4 = w.trim();\n}\n"
        "let c5 = strs.first().cloned().map(|w| w.trim());\n"
        "println!(\"{} {} {} {} {} {} {} {} {} {:?} {} {} {} {}\", a, b, c, d, e, f, h.count(), i, j, l, m, o, p, q);\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {} {}\", x1, x2, x3, x4, x5, x6, y, z);\n"
        "println!(\"{} {} {} {} {} {}\", r1, r2, r3, r4, r5, r6);\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?} {} {} {:?}\", pushed, lens, lent, texts, kept, count, at, copied);\n"
        "println!(\"{:?} {:?} {:?} {} {:?}\", c1, c2, c3, c4, c5);"),
    "a variant of an associated type, which may be a reference": (
        "trait Source {\n    type Item;\n    fn take_one(&mut self) -> Option<Self::Item>;\n}\nstruct Lits { k: usize }\n"
        "impl Source for Lits {\n    type Item = &'static str;\n"
        "    fn take_one(&mut self) -> Option<Self::Item> {\n        self.k += 1;\n        Some(\" a \")\n    }\n}\n"
        "// main\nlet mut l = Lits { k: 0 };\nlet r = match l.take_one() {\n    Some(w) => w.trim(),\n    None => \"\",\n};\n"
        "let q = if let Some(w) = l.take_one() { w.trim() } else { \"\" };\nprintln!(\"{} {} {}\", r, q, l.k);"),
    "two-phase borrows": "let mut v = vec![1usize];\nv.push(v.len());\nlet last = v.len() - 1;\nv[last] = 0;\n"
                         "let first = &v[0];\nv.push(*first);\nprintln!(\"{:?}\", v);",
    "the last use before the change": "let mut v = vec![1];\nlet first = &v[0];\nprintln!(\"{}\", first);\n"
                                      "v.push(2);\nlet m = v.iter().max().unwrap();\nprintln!(\"{}\", m);\nv.clear();\n"
                                      "println!(\"{:?}\", v);",
    "a use in one branch, the change in the other": "let mut v = vec![1];\nlet first = &v[0];\n"
                                                    "if n > 3 {\n    println!(\"{}\", first);\n} else {\n"
                                                    "    v.push(2);\n}\nmatch n {\n    0 => println!(\"{}\", v[0]),\n"
                                                    "    _ => v.push(3),\n}\nprintln!(\"{:?}\", v);",
    "a use that leaves before the change": "let mut v = vec![1];\nlet r = &v;\nif n > 5 {\n    println!(\"{:?}\", r);\n"
                                           "    return;\n}\nv.push(2);\nprintln!(\"{:?}\", v);",
    "a reborrow": "fn add(v: &mut Vec<i32>) {\n    let r = &mut *v;\n    r.push(1);\n    v.push(2);\n"
                  "    let first = v.first().unwrap();\n    println!(\"{}\", first);\n    v.push(3);\n}\n// main\n"
                  "let mut v = vec![0];\nadd(&mut v);\nadd(&mut v);\nlet r = &mut v;\nr.push(4);\nv.push(5);\n"
                  "println!(\"{:?}\", v);",
    "copies": "let mut v = vec![3, 1, 2];\nlet a = v[0];\nlet b = *v.first().unwrap();\n"
              "let c = v.iter().copied().max();\nlet d = v.get(1).cloned();\nlet e = v.iter().count();\n"
              "let f = v.len();\nlet s = String::from(\" x \");\n"
              "let t = s.trim().to_string();\nv.push(4);\nlet mut s = s;\ns.clear();\n"
              "println!(\"{} {} {:?} {:?} {} {} {} {:?} {}\", a, b, c, d, e, f, t, v, s);",
    "clone first": "let mut v = vec![1, 2];\nlet c = v.clone();\nfor x in c.iter() {\n    v.push(*x);\n}\n"
                   "for i in 0..v.len() {\n    if v[i] > 1 {\n        v.push(0);\n    }\n}\nprintln!(\"{:?}\", v);",
    "a break right after the change": "let mut v = vec![1, 2, 3];\nfor x in v.iter() {\n    if *x == 2 {\n"
                                      "        v.push(5);\n        break;\n    }\n}\nprintln!(\"{:?}\", v);",
    "a fresh borrow in each pass": "let mut v = vec![1];\nfor i in 0..3 {\n    let r = &v;\n"
                                   "    println!(\"{}\", r.len());\n"
                                   "    v.push(i);\n}\nlet mut cur = &v[0];\nfor i in 0..2 {\n    v.push(i);\n"
                                   "    cur = &v[i];\n}\nprintln!(\"{}\", cur);",
    "let _ and a pattern that takes parts": "let v = vec![1];\nlet r = &v;\nlet _ = v;\nprintln!(\"{:?}\", r);\n"
                                             "let b = Bag::new();\nlet n = &b.name;\nlet Bag { items, .. } = b;\n"
                                             "println!(\"{} {:?}\", n, items);",
    "shadowing": "let mut v = vec![1];\nlet r = &v;\nlet r = r.len();\nv.push(2);\nprintln!(\"{} {:?}\", r, v);",
    "disjoint fields": "let mut b = Bag::new();\nlet n = &b.name;\nb.items.push(3);\nb.items[0] += 1;\n"
                       "println!(\"{} {:?}\", n, b.items);",
    "a reference binding given another value": "let mut s: &str = \" ab \";\nlet t = s.trim();\ns = \"cd\";\n"
                                                "let mut a = vec![1];\nlet b = vec![2];\nlet mut r = &a;\n"
                                                "println!(\"{:?}\", r);\nr = &b;\na.push(3);\n"
                                                "println!(\"{} {} {:?} {:?}\", t, s, r, a);",
    "closures called before the change": "let mut v = vec![1];\nlet c = || v.len();\nprintln!(\"{}\", c());\n"
                                         "v.push(2);\nlet mut d = || v.push(3);\nd();\nd();\nprintln!(\"{:?}\", v);\n"
                                         "let mut x = 1;\nlet e = move || x + 1;\nx = 5;\nprintln!(\"{} {}\", e(), x);",
    "methods of the program's that give values": "let mut b = Bag::new();\nlet t = b.total();\nb.add(t);\n"
                                                 "let f = *b.first();\nb.add(f);\nprintln!(\"{:?}\", b.items);",
    "a lifetime that ties the result to the other argument": "let a = String::from(\"a\");\n"
                                                             "let mut s = String::new();\n"
                                                             "let p = pick(&a, &s);\ns.push('x');\n"
                                                             "println!(\"{} {}\", p, s);",
    "results that borrow nothing or another argument": "let a = String::from(\"a\");\nlet mut s = String::from(\"s\");\n"
                                                       "let l = label(&s);\nlet u = shout(&s);\nlet w = Wrap { s: &a };\n"
                                                       "let k = wrap(w.s);\nlet mut v = vec![1, 2];\n"
                                                       "let p = pick_a(&[7, 8], &v);\nlet b = Shelf { items: vec![] };\n"
                                                       "let o = b.other(&a);\nlet m = b.name();\ns.push('x');\n"
                                                       "v.push(3);\nlet b = b;\n"
                                                       "println!(\"{} {} {} {} {} {} {} {:?}\", l, u, k.s, p, o, m, s, v);\n"
                                                       "println!(\"{}\", b.items.len());",
    "a type parameter given a copy or a value": "let mut v = vec![1, 2];\nlet n = same(v[0]);\nlet w = same(v.clone());\n"
                                                "let f = *first_of(&v);\nlet b = biggest_of(&v).copied();\n"
                                                "v.push(3);\nprintln!(\"{} {:?} {} {:?} {:?}\", n, w, f, b, v);",
    "results last used before the change": "let mut s = String::from(\"a b\");\nlet w = words_of(&s);\n"
                                           "println!(\"{:?}\", w);\nlet e = evens_of(&[2, 4]).count();\n"
                                           "let mut v = vec![1, 2];\nlet c = evens_of(&v);\n"
                                           "println!(\"{} {}\", e, c.count());\n{\n    let f = counter(&v);\n"
                                           "    println!(\"{}\", f());\n}\ns.push('c');\nv.push(3);\n"
                                           "let mut st = Stack::new();\nst.push(1);\nlet top = st.peek().copied();\n"
                                           "st.push(2);\nprintln!(\"{} {:?} {:?}\", s, v, top);",
    "closures that take by value or are done": "let v = vec![1, 2];\nlet w = v.clone();\nlet c = move || w.len();\n"
                                               "println!(\"{} {:?}\", c(), v);\nlet mut u = vec![1];\n"
                                               "let d = || u.into_iter().count();\nu = vec![2];\n"
                                               "println!(\"{} {:?}\", d(), u);\nlet mut x = 1;\n"
                                               "let e = || x + 1;\nprintln!(\"{}\", e());\nx = 5;\n"
                                               "let mut t = vec![3];\nlet f = keep(|| t.windows(1).count());\n"
                                               "println!(\"{}\", f());\nt.push(4);\nprintln!(\"{} {:?}\", x, t);\n"
                                               "let mut s = String::from(\"a\");\nlet g = || s + \"b\";\n"
                                               "s = String::new();\nprintln!(\"{} {}\", g(), s);",
    "a closure of one field, a change of another": "#[derive(Clone, Copy, Debug)]\nstruct P { x: i32, y: i32 }\n// main\n"
                                                   "let mut q = P { x: 2, y: 1 };\nlet d = || q.x;\nq.y = 3;\n"
                                                   "println!(\"{} {:?}\", d(), q);",
    "a payload last used before the change": "let mut v = vec![1];\nmatch v.first() {\n"
                                             "    Some(x) => {\n        println!(\"{}\", x);\n        v.push(2);\n"
                                             "    }\n    None => {}\n}\nif let Some(x) = v.last() {\n"
                                             "    let y = *x;\n    v.push(y);\n}\nprintln!(\"{:?}\", v);",
    "RefCell is checked when it runs": "use std::cell::RefCell;\nlet c = RefCell::new(vec![1]);\nlet b = c.borrow();\n"
                                       "let l = b.len();\ndrop(b);\nc.borrow_mut().push(2);\n"
                                       "println!(\"{} {:?}\", l, c);",
    "holders that hold no borrow": "let mut v = vec![1, 2];\nlet b = Bag { items: v.clone(), name: String::new() };\n"
                                   "let h = Held { r: &5, n: v[0] };\nlet c: Vec<i32> = v.iter().copied().collect();\n"
                                   "let w = vec!['a'];\nlet s: String = w.iter().collect();\n"
                                   "let (x, y) = (&v[0], v[1]);\nlet t = (&v[0], 1);\nlet (_p, q) = t;\n"
                                   "let o = Some((&v[0], 5));\nlet mut k = 0;\nif let Some((_a, m)) = o {\n"
                                   "    k = m;\n}\nlet hh = Held { r: &v[1], n: 7 };\nlet Held { r: _, n } = hh;\n"
                                   "println!(\"{}\", x);\nv.push(3);\n"
                                   "println!(\"{:?} {} {:?} {} {} {} {} {} {:?}\", b.items, h.n, c, s, y, q, k, n, v);",
    "a holder last used before the change, or given another value": "let mut v = vec![1];\nlet w = vec![2];\n"
                                                                     "let mut keep = Vec::new();\n"
                                                                     "keep.push(&v[0]);\n"
                                                                     "println!(\"{:?}\", keep);\n"
                                                                     "let mut t = (&v[0], 1);\n"
                                                                     "println!(\"{:?}\", t);\nt = (&w[0], 2);\n"
                                                                     "v.push(9);\nprintln!(\"{:?} {:?}\", t, v);",
    "index forms that rustc builds": "let mut v = vec![1, 2, 3];\nlet mut a = [1, 2, 3];\na[a.len() - 1] = 0;\n"
                                     "a[a.len() - 1] += 1;\nlet s: &mut [i32] = &mut a;\ns[s.len() - 1] = 9;\n"
                                     "let (i, j) = (0, 1);\nv[i] = v[j];\nv[0] += v[1];\nv[1] *= v[2];\n"
                                     "let n = v.len();\nv[n - 1] = 0;\nlet x = v[v.len() - 1];\n"
                                     "let mut t = vec![String::from(\"a\")];\nt[0] += \"b\";\n"
                                     "let mut w = vec![vec![1], vec![2]];\nlet m = w[1].len();\nw[0].push(m as i32);\n"
                                     "let c = w[0].contains(&w[1][0]);\n"
                                     "println!(\"{:?} {:?} {} {:?} {:?} {}\", v, a, x, t, w, c);",
    "a Vec's own methods and a VecDeque's take &mut after their arguments": (
        "let mut v = vec![1, 2, 3];\nv.truncate(v.len() - 1);\nv.insert(v.len(), 5);\nv.remove(v.len() - 1);\n"
        "v.resize(v.len() + 1, 0);\nlet mut d = std::collections::VecDeque::from(vec![1, 2, 3]);\n"
        "d.swap(0, d.len() - 1);\nd.rotate_left(d.len() / 2);\nlet s: &mut [i32] = &mut v;\n"
        "s.swap(0, s.len() - 1);\nlet n = v.len();\nv.swap(0, n - 1);\nv.sort_by_key(|x| n - *x as usize);\n"
        "println!(\"{:?} {:?}\", v, d);"),
    "+= of values and of borrows of others": "let mut v = vec![String::from(\"a\")];\nv[0] += \"x\";\n"
                                             "let n = v.len();\nv[0] += &n.to_string();\nlet mut w = vec![1, 2];\n"
                                             "w[0] += w[1];\nw[1] += &5;\nlet mut s = String::from(\"a\");\n"
                                             "s += &s.clone();\nlet t = String::from(\"t\");\ns += &t;\n"
                                             "println!(\"{:?} {:?} {}\", v, w, s);",
    "calls that rustc builds": "let mut v = vec![1usize];\nlet r = &v;\nv.push(r.len());\nv.push(v[0]);\n"
                               "v.push(*v.first().unwrap());\nv.insert(0, v.iter().sum());\nv.extend(v.clone());\n"
                               "let mut s = String::from(\"ab\");\nlet t = String::from(\"c\");\ns.push_str(&t);\n"
                               "s.push_str(&s.clone());\nlet mut b = Bag::new();\n"
                               "std::mem::swap(&mut b.items, &mut vec![7]);\nlet mut x = 1;\nlet mut y = 2;\n"
                               "std::mem::swap(&mut x, &mut y);\n"
                               "println!(\"{:?} {} {:?} {} {}\", v, s, b.items, x, y);",
    "a peek last used before next": "let v = vec![1, 2];\nlet mut it = v.iter().peekable();\n"
                                    "let p = it.peek().copied();\nlet q = it.peek();\nprintln!(\"{:?}\", q);\n"
                                    "it.next();\nprintln!(\"{:?} {:?}\", p, "
                                    "it.next());",
    "an element's methods, and += of what borrows another": "let mut v = vec![String::from(\"a b\"), String::from(\"c\")];\n"
                                                             "let n = v[0].trim().len();\n"
                                                             "let w: Vec<&str> = v[0].split(' ').collect();\n"
                                                             "println!(\"{:?} {}\", w, n);\nv.push(String::new());\n"
                                                             "let c = v[1].chars().count();\nv[0] += \"x\";\n"
                                                             "let mut a = [String::from(\"a\"), String::from(\"b\")];\n"
                                                             "let t = String::from(\"t\");\nlet i = 1;\n"
                                                             "a[i] += t.as_str();\na[0] += &t;\nlet mut x = 1;\n"
                                                             "x += *&t.len();\nlet mut n = [1, 2];\nn[0] += n[1];\n"
                                                             "n[1] += &n[0].clone();\n"
                                                             "println!(\"{:?} {} {:?} {} {:?}\", v, c, a, x, n);",
    "fillers that keep nothing or are done": "let mut v = vec![1, 2];\nlet mut w: Vec<i32> = Vec::new();\n"
                                             "add_copy(&mut w, &v[0]);\nv.push(3);\nlet mut s = String::from(\"a\");\n"
                                             "let mut k = Keeper { kept: vec![] };\nlet n = k.count(&s);\n"
                                             "k.keep(\"x\");\ns.push('b');\nlet mut u: Vec<&i32> = Vec::new();\n"
                                             "add_to(&mut u, &v[1]);\nprintln!(\"{:?}\", u);\nv.push(4);\n"
                                             "let c = v.len() > 9;\nlet m = if c { v[0] } else { v[1] };\n"
                                             "let l = match m { 1 => v.len(), _ => 0 };\nv.push(5);\n"
                                             "println!(\"{:?} {:?} {} {} {} {} {}\", v, w, n, k.kept.len(), s, m, l);",
    "blocks and arms that bind and give values of their own": "let mut v = vec![1, 2];\nlet o = Some(1);\n"
                                                              "let n = {\n    let i = 0;\n    v[i]\n};\n"
                                                              "let l = {\n    let w = &v;\n    w.len()\n};\n"
                                                              "let m = match o { Some(x) => v[x], None => 0 };\n"
                                                              "let p = if let Some(x) = o { v.len() + x } else { 0 };\n"
                                                              "let r = {\n    let i = 1;\n    &v[i]\n};\n"
                                                              "println!(\"{}\", r);\nv.push(3);\n"
                                                              "let c = {\n    let w = &mut v;\n    w.push(4);\n"
                                                              "    w.len()\n};\n"
                                                              "println!(\"{:?} {} {} {} {} {}\", v, n, l, m, p, c);",
    "extend that copies or remakes the items": "let mut v = vec![1, 2];\nlet mut w: Vec<i32> = Vec::new();\n"
                                                "w.extend(v.iter());\nw.extend(v.iter().map(|x| x + 1));\n"
                                                "let mut t: Vec<&str> = Vec::new();\n"
                                                "t.extend(v.iter().map(|_| \"x\"));\nv.push(3);\n"
                                                "let mut u: Vec<&i32> = Vec::new();\nu.extend(v.iter());\n"
                                                "println!(\"{:?} {:?} {:?}\", w, t, u);\nv.push(4);\n"
                                                "println!(\"{:?}\", v);",
    "hidden lifetimes tied as rustc ties them": "let s = String::from(\"ab\");\nlet mut c = Cursor::new(&s);\n"
                                                 "let d = c.again();\nc.step();\nlet r = c.rest();\nc.step();\n"
                                                 "println!(\"{} {} {} {}\", d.at, r, c.at, text_of(wrap_hidden(&s)));\n"
                                                 "let mut b = Shelf { items: vec![String::from(\"x\")] };\n"
                                                 "let n = b.wrapped().s.len();\nb.items.push(String::new());\n"
                                                 "println!(\"{} {}\", n, b.items.len());",
    "receivers taken by value before the arguments": "let mut v = [3, 4];\nlet w = v.map(|x| { v[0] = 9; x + 1 });\n"
                                                      "let mut s = Stack::new();\ns.push(vec![1]);\n"
                                                      "let mut u = vec![vec![1], vec![2]];\nlet n = u[1][0];\n"
                                                      "u[0].push(n);\nprintln!(\"{:?} {:?} {:?}\", w, v, u);",
    "walks whose closures give values of their own": "let mut v = vec![String::from(\" ab\")];\n"
                                                      "let a: Vec<usize> = v.iter().map(|s| s.len()).collect();\n"
                                                      "let b: Vec<String> = v.iter().map(|s| s.trim().to_string()).collect();\n"
                                                      "let c: Vec<char> = v.iter().map(|s| s.chars().next().unwrap()).collect();\n"
                                                      "let d: Vec<bool> = v.iter().map(|s| s.as_str() == \"x\").collect();\n"
                                                      "let e: Vec<String> = v.iter().cloned().collect();\n"
                                                      "let f: Vec<usize> = v.iter().enumerate().map(|(i, _)| i).collect();\n"
                                                      "let g: usize = v.iter().map(|s| s.as_str()).map(|s| s.len()).sum();\n"
                                                      "let h = v.iter().map(|s| s.as_str()).collect::<Vec<_>>().join(\"-\");\n"
                                                      "let i = v.first().map(|s| s.len());\n"
                                                      "let mut w = vec![1, 2];\nlet j: Vec<i32> = w.iter().copied().collect();\n"
                                                      "let k: Vec<i32> = w.iter().map(|&x| x + 1).collect();\n"
                                                      "let l: Vec<(i32, usize)> = w.iter().zip(0..2).map(|(x, i)| (*x, i)).collect();\n"
                                                      "let m: Vec<i32> = (0..2).map(|i| w[i] * 2).collect();\n"
                                                      "let o: Vec<&str> = w.iter().map(|x| if *x > 1 { \"big\" } else { \"small\" }).collect();\n"
                                                      "let p: Vec<i32> = std::iter::once(w[0]).chain(std::iter::repeat(7).take(2)).collect();\n"
                                                      "v.clear();\nw.push(3);\n"
                                                      "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {} {} {:?}\", a, b, c, d, e, f, g, h, i);\n"
                                                      "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?}\", j, k, l, m, o, p, w);",
    "payloads and walks of references used before the change": "let mut v = vec![String::from(\"a\")];\n"
                                                                "let refs: Vec<&str> = v.iter().map(|s| s.as_str()).collect();\n"
                                                                "println!(\"{:?}\", refs);\nv.push(String::new());\n"
                                                                "let mut o: Vec<Option<String>> = vec![Some(String::from(\"b\"))];\n"
                                                                "let p = o[0].as_ref().unwrap();\nprintln!(\"{}\", p);\no.clear();\n"
                                                                "let mut q = Some(String::from(\"c\"));\n"
                                                                "let n = q.as_ref().map(|s| s.len()).unwrap_or(0);\n"
                                                                "let t = q.as_deref().unwrap_or(\"\").to_string();\n"
                                                                "let l = q.as_ref().unwrap().len();\nq = None;\n"
                                                                "println!(\"{:?} {:?} {} {} {} {:?}\", v, o, n, t, l, q);",
    "parts of a text in an Option, used before the change": "let mut s = String::from(\"a=b\");\n"
                                                             "let (k, v) = s.split_once('=').unwrap();\n"
                                                             "let n = k.len() + v.len();\n"
                                                             "let p = s.strip_prefix(\"a\").map(|t| t.len());\n"
                                                             "let q = s.strip_suffix(\"b\").is_some();\n"
                                                             "let w: Vec<String> = vec![s.clone()].iter()"
                                                             ".filter_map(|x| x.strip_prefix(\"a\")).map(|x| x.to_string()).collect();\n"
                                                             "s.clear();\nprintln!(\"{} {:?} {} {:?} {:?}\", n, p, q, w, s);",
    "defaults that lend nothing": "let v = vec![String::from(\"a\")];\nlet mut w = vec![2];\n"
                                  "let f = v.first().map(|s| s.as_str()).unwrap_or_else(|| \"none\");\n"
                                  "let g = v.first().map(|s| s.as_str()).unwrap_or_default();\n"
                                  "let h = v.first().unwrap_or_else(|| panic!(\"x\"));\nw.push(3);\n"
                                  "println!(\"{} {} {} {:?}\", f, g, h, w);",
    "lenders through a &mut binding, used before the change or copied out": "let mut v = vec![1, 2];\n"
                                                                            "let p = &mut v;\nlet f = p.first();\n"
                                                                            "println!(\"{:?}\", f);\np.push(3);\n"
                                                                            "let n = p.len();\np.push(n as i32);\n"
                                                                            "let c = p[0];\np.clear();\n"
                                                                            "let l = p.last().copied();\np.push(c);\n"
                                                                            "let mut s = String::from(\" a \");\n"
                                                                            "let q = &mut s;\nlet t = q.trim().to_string();\n"
                                                                            "q.push('x');\n"
                                                                            "let mut w = vec![vec![1]];\nlet e = &mut w[0];\n"
                                                                            "let g = e.get(0).cloned();\ne.push(2);\n"
                                                                            "let mut b = Bag::new();\nlet i = &mut b.items;\n"
                                                                            "let k = i.iter().sum::<i32>();\ni.push(k);\n"
                                                                            "let mut h = |x: &mut Vec<i32>| {\n"
                                                                            "    let m = x.first().copied();\n    x.push(1);\n"
                                                                            "    m\n};\nlet z = h(&mut v);\n"
                                                                            "println!(\"{:?} {:?} {} {:?} {:?} {:?} {:?}\", v, l, t, s, g, b.items, z);",
    "items that borrow another binding than the walk": "let w = vec![5];\nlet mut v = vec![1, 2];\n"
                                                        "let a: Vec<&i32> = v.iter().map(|_| &w[0]).collect();\n"
                                                        "let it = v.iter().map(|_| &w[1 - 1]);\nlet b: Vec<&i32> = it.collect();\n"
                                                        "let c: Vec<&i32> = (0..2).map(|_| &w[0]).collect();\n"
                                                        "let s = String::from(\"x\");\nlet r = &s;\n"
                                                        "let d: Vec<usize> = v.iter().map(|s| *s as usize + 1).collect();\n"
                                                        "let e: Vec<&str> = v.iter().map(|_| r.as_str()).collect();\n"
                                                        "fn keep(w: Vec<&i32>) -> usize { w.len() }\n"
                                                        "let k = keep(v.iter().map(|x| x).collect());\n"
                                                        "v.push(3);\nprintln!(\"{:?} {:?} {:?} {:?} {:?} {} {:?}\", a, b, c, d, e, k, v);",
    "macros' arguments that change what is borrowed before the borrow, or after the macro, or not what is borrowed": (
        "use std::fmt::Write;\n// main\nlet mut v = vec![1];\nprintln!(\"{:?} {:?}\", add_len(&mut v, 1), v);\n"
        "println!(\"{v:?} {:?}\", add_len(&mut v, 3));\nprintln!(\"{} {}\", v.len(), { v.push(1); v.len() });\n"
        "let mut s = String::new();\nwrite!(s, \"{}\", s.len()).unwrap();\n"
        "assert!(v.is_empty() || { v.push(1); true }, \"{}\", 1);\nassert_eq!({ v.push(5); v.len() }, 6);\n"
        "let k = 3;\nlet t = format!(\"{} {k} {}\", k, k + 1);\nassert_eq!(v.len(), { v.len() }, \"{:?}\", v);\n"
        "let mut x = 1;\nprintln!(\"{} {}\", { x += 1; x }, x);\nprintln!(\"{:?} {s} {t}\", v);"),
    "references given to macros whose referent a later argument only reads, or changed after the macro": (
        "use std::fmt::Write;\nfn f(v: &mut Vec<i32>) {\n    println!(\"{:?} {:?}\", v, v.len());\n}\n// main\n"
        "let mut v = vec![1];\n"
        "let r = &v;\nprintln!(\"{:?} {}\", r, v.len());\nv.push(2);\nlet r = &v;\nprintln!(\"{:?}\", r);\n"
        "println!(\"{:?} {:?}\", v.push(3), v);\nlet r = &mut v;\nprintln!(\"{:?} {} {:?}\", r, r.len(), r);\n"
        "println!(\"{:?} {:?}\", r.len(), r.push(4));\nlet w = &mut v;\nlet q = &*w;\n"
        "println!(\"{:?} {}\", q, w.len());\n"
        "let x = v.first().copied().unwrap();\nlet y = v[0];\nlet o = v.first().cloned();\nlet k = (&v).len();\n"
        "println!(\"{} {} {:?} {} {:?}\", x, y, o, k, v.push(5));\nf(&mut v);\n"
        "let mut m = HashMap::new();\nm.insert(1, 2);\nlet g = m[&1];\nprintln!(\"{} {:?}\", g, m.insert(3, 4));\n"
        "assert_eq!(*&v, vec![1, 2, 3, 4, 5], \"{}\", v.len());\nlet mut s = String::from(\"a\");\nlet c = s.clone();\n"
        "let mut o = String::new();\nlet r = &s;\nwrite!(o, \"{} {r}\", r).unwrap();\nlet t = s.as_str();\n"
        "let k = t.len();\n"
        "write!(s, \"{} {c} {}\", k, c).unwrap();\nwriteln!(s, \"{}\", s.len()).unwrap();\nprintln!(\"{s} {o}\");"),
    "what methods of a unit struct and of a call's result lend, last used before the change, or of a value of its own": (
        "struct G;\nimpl G {\n    fn grab<'a>(&self, v: &'a mut Vec<i32>) -> &'a mut Vec<i32> { v }\n"
        "    fn size(&self, v: &Vec<i32>) -> usize { v.len() }\n}\nfn make_g() -> G { G }\n// main\n"
        "let mut v = vec![1];\nlet r = G.grab(&mut v);\nr.push(3);\nv.push(2);\nlet q = make_g().grab(&mut v);\n"
        "q.push(4);\nlet s = G.size(&v);\nv.push(5);\nlet g = G;\nlet t = g.grab(&mut v);\nt.push(6);\n"
        "println!(\"{:?} {s}\", v);"),
}


AGREED["a scrutinee's temporary, a place or a copy, borrowed no longer than the statement"] = TEMPORARIES + (
    "fn show(s: &String) -> usize { s.len() }\nfn pair() -> (String, String) { (String::from(\"a\"), String::new()) }\n"
    "fn first<'a>(v: &'a Vec<String>) -> Option<&'a String> { v.first() }\n"
    "fn tail() -> usize { match make() { Some(ref w) => w.as_str(), None => \"\" }.len() }\n"
    "fn inner() -> usize { { match make() { Some(ref w) => w.as_str(), None => \"\" } }.len() }\n// main\n"
    "let mut it = vec![String::from(\"a\"), String::from(\"b\")].into_iter();\n"
    "let a = match it.next() { Some(ref w) => w.len(), None => 0 };\n"
    "let b = match make() { Some(ref w) => w.trim().to_string(), None => String::new() };\n"
    "let c = if let Some(ref w) = make() { w.as_str().len() } else { 0 };\nlet v = vec![String::from(\"q\")];\n"
    "let d = match first(&v) { Some(w) => w.as_str(), None => \"\" };\n"
    "let e = match v.first() { Some(ref w) => w.as_str(), None => \"\" };\nlet o = make();\n"
    "let f = match o { Some(ref w) => w.as_str(), None => \"\" };\nlet g = match &o { Some(w) => w.as_str(), None => \"\" };\n"
    "let h = match Some(\"lit\") { Some(ref w) => *w, None => \"\" };\nlet i = match Some(5) { Some(ref x) => *x, None => 0 };\n"
    "let j = match pair() { (ref p, ref q) => p.len() + q.len() };\n"
    "let unused = match make() { Some(ref w) => w.as_str(), None => \"\" };\n"
    "let k = { match make() { Some(ref w) => w.as_str(), None => \"\" } }.len();\n"
    "let l = match make() { Some(ref w) => w.as_str(), None => \"\" }.to_string();\n"
    "let m = match &make() { Some(w) => { let x = w; let y = w.trim(); show(x) + y.len() } None => 0 };\n"
    "while let Some(ref w) = it.next() {\n    let x = w;\n    let y = w.as_str();\n    print!(\"{} {} {} \", x, y, show(w));\n}\n"
    "let mut r = String::new();\nif let Some(ref w) = make() { r = w.trim().to_string(); }\n"
    "let cl = || match make() { Some(ref w) => w.len(), None => 0 };\nlet mut walked = 0;\n"
    "let mut best = &0;\nfor x in &[1, 2, 3] {\n    best = x;\n}\nlet mut second = &0;\nfor x in [4, 5].iter() {\n"
    "    second = x;\n}\nlet lit = match &Some(5) { Some(x) => x, None => &0 };\nlet mut kept_lit = &0;\n"
    "if let Some(x) = &Some(7) {\n    kept_lit = x;\n}\nlet part = match (1, 2) { (ref p, _) => p };\n"
    "walked += best + second + lit + kept_lit + part;\n"
    "for x in &make() {\n    walked += x.trim().len();\n}\nfor x in vec![String::from(\"ab\")].iter() {\n"
    "    let t = x.as_str();\n    walked += t.len();\n}\nlet mut kept = Vec::new();\nfor c in make().unwrap().chars() {\n"
    "    kept.push(c);\n}\nlet mut boxed: Box<dyn Fn() -> usize> = Box::new(|| 0);\n"
    "if let Some(ref w) = make() {\n    let w2 = w.clone();\n    boxed = Box::new(move || w2.len());\n}\n"
    "let br = if n > 0 { match make() { Some(ref w) => w.as_str(), None => \"\" }.len() } else { 0 };\n"
    "let ar = match n { 1 => match make() { Some(ref w) => w.as_str(), None => \"\" }.len(), _ => 0 };\n"
    "println!(\"{} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {} {}\", a, b, c, d, e, f, g, h, i, j, k, l, m, r, cl(), "
    "tail() + inner() + br + ar + walked + kept.len() + boxed(), match make() { Some(ref w) => w.as_str(), None => \"\" });")


AGREED["borrows of what a scope drops, given where a type is asked that derefs them"] = (
    "#[derive(Debug)]\nstruct H<'a> { f: &'a str }\n"
    "fn fill<'a>(out: &mut Vec<&'a str>, s: &'a str) {\n    let w = vec![s];\n    out.push(&w[0]);\n}\n"
    "fn fill_deeper<'a>(out: &mut Vec<&'a &'a str>, s: &'a &'a str) {\n    let w = vec![s];\n    out.push(&w[0]);\n}\n"
    "// main\nlet s = \"a\";\nlet x: &&str = { let w = vec![&s]; &w[0] };\nlet v = vec![1, 2];\n"
    "let y: &Vec<i32> = { let w = &v; &w };\nlet t = String::from(\"t\");\n"
    "let z: &&str = { let w = vec![&s]; let k = &w[0]; k };\n"
    "let q: &str = { let w: (&str, i32) = (t.as_str(), 1); &w.0 };\nlet vv = vec![\"a\"];\nlet mut r: &str = vv[0];\n"
    "{ let w = vec![\"b\"]; r = &w[0]; }\nlet mut o = Vec::new();\nlet mut p = Vec::new();\nfill(&mut o, t.as_str());\n"
    "let ss = \"q\";\nfill_deeper(&mut p, &ss);\nlet h: &str = { let w = H { f: t.as_str() }; &w.f };\n"
    "let e: &str = { let w = vec![\"e\"]; &w[0] };\nlet f: &str = { let w = t.as_str(); &w };\n"
    "let m = match n { _ => { let w = vec![\"m\"]; let e: &str = &w[0]; e.len() } };\n"
    "println!(\"{} {:?} {} {} {} {:?} {:?} {} {} {} {}\", x, y, z, q, r, o, p, h, e, f, m);")


# A lender of an element, a field, a tuple part or a map's value that is a `&` reborrows through it: the holder may
# change while what it gives is used, and it may leave the scope of the holder.
AGREED["an element's, a field's and a tuple part's lenders, of &s"] = (
    "struct P<'a> { name: &'a str, n: i32 }\n// main\nlet mut u: Vec<&str> = vec![\" a \", \"b c\"];\n"
    "let x = u[0].trim();\nlet w = u[1].split(' ');\nlet c = u[1].chars();\nlet l = u[1].lines();\n"
    "let sp = u[0].strip_prefix(' ');\nlet ws = u[1].split_whitespace();\nu.push(\"d\");\n"
    "let a = [1, 2, 3];\nlet mut v: Vec<&[i32]> = vec![&a[..]];\nlet it = v[0].iter();\nlet f = v[0].first();\n"
    "let g = v[0].get(1);\nlet ch = v[0].chunks(2);\nv.clear();\n"
    "let mut p = P { name: \" x \", n: 1 };\nlet t = p.name.trim();\np.name = \"y\";\np.n += 1;\n"
    "let mut q: (&str, i32) = (\" z \", 2);\nlet s = q.0.trim();\nq.0 = \"w\";\n"
    "let mut m: HashMap<i32, &str> = HashMap::new();\nm.insert(1, \" m \");\nlet k = 1;\n"
    "let mt = m[&k].trim();\nm.insert(2, \"b\");\nlet r = { let o = vec![\" o \"]; o[0].trim() };\n"
    "let st = String::from(\" h \");\nlet mut hv = vec![st.as_str()];\nlet ht = hv[0].trim();\nhv.clear();\n"
    "let mut arr = [\" e \", \"f\"];\nlet at = arr[0].trim();\narr[0] = \"g\";\n"
    "println!(\"{} {} {} {} {:?} {} {} {:?} {:?} {} {} {} {} {} {} {} {} {:?} {:?} {} {}\", x, w.count(), c.count(),\n"
    "         l.count(), sp, ws.count(), it.sum::<i32>(), f, g, ch.count(), t, p.name, p.n, s, q.0, mt, r, u, v, ht,\n"
    "         at);\nprintln!(\"{:?} {:?} {}\", hv, arr, m.len());")


AGREED["what first, last, get or front gives of a list of &s, unwrapped, and its lenders"] = (
    "use std::collections::VecDeque;\n// main\nlet mut u: Vec<&str> = vec![\" a \", \" b \"];\n"
    "let y = u.first().unwrap().trim();\nlet z = u.get(1).expect(\"b\").trim();\n"
    "let l = u.last().unwrap().split(' ');\nu.push(\"c\");\nlet a = vec![1, 2];\n"
    "let mut v: Vec<&[i32]> = vec![&a];\nlet f = v.first().unwrap().first();\nlet it = v.last().unwrap().iter();\n"
    "v.clear();\nlet mut m: HashMap<i32, &str> = HashMap::new();\nm.insert(1, \" m \");\n"
    "let g = m.get(&1).unwrap().trim();\nm.clear();\nlet mut d: VecDeque<&str> = VecDeque::new();\n"
    "d.push_back(\" d \");\nlet h = d.front().unwrap().trim();\nd.push_back(\"e\");\n"
    "let w = vec![\" w \"];\nlet r = { let o = vec![\" o \"]; o.first().unwrap().trim() };\n"
    "println!(\"{} {} {} {:?} {} {} {} {} {:?} {:?} {}\", y, z, l.count(), f, it.count(), g, h, r, u, d, w.len());")

@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_valid_programs_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# A call of a closure that a `let` binds holds what the closure's result may hold: a borrow of what an argument lends
# (its parameter given back whole, in a tuple, a struct or `Some`, by a method that lends, through a `let` of the
# closure's own block, a branch, an arm or a `return`) and of what it captures, made where the closure took it.
BY_A_CLOSURE = {
    # A closure is used by its call after the arguments are made; a parameter whose type is not written has one
    # lifetime for every call, so what is given to it stays borrowed while the closure is used.
    "an argument changing what the closure captures": ("let mut v = vec![1];\nlet c = |_x: ()| v.len();\n"
                                                       "c(v.push(1));", "E0502"),
    "an argument reading what the closure changes": ("let mut v = vec![1];\nlet mut add = |x| v.push(x);\n"
                                                     "add(v.len() as i32);", "E0502"),
    "a borrow given to an untyped parameter, then a change": ("let mut w = vec![1];\nlet c = |t| biggest(t);\n"
                                                              "c(&w);\nw.push(1);\nc(&w);", "E0502"),
    "a &mut given to an untyped parameter twice": ("fn grow(v: &mut Vec<i32>) {\n    v.push(1);\n}\n// main\n"
                                                   "let mut w = vec![1];\nlet c = |t| grow(t);\nc(&mut w);\n"
                                                   "c(&mut w);", "E0499"),
    "the parameter given back": ("let mut x = String::from(\"ab\");\nlet f = |s| s;\nlet p = f(&x);\nx.push('!');\n"
                                 "println!(\"{}\", p);", "E0502"),
    "in a tuple": ("let mut x = String::from(\"ab\");\nlet f: fn(&String) -> (usize, &str) = |s| (s.len(), s.as_str());\n"
                   "let p = f(&x);\nx.push('!');\nprintln!(\"{:?}\", p);", "E0502"),
    "a tuple taken apart": ("let mut x = String::from(\"ab\");\n"
                            "let f: fn(&String) -> (usize, &str) = |s| (s.len(), s.trim());\nlet (n, t) = f(&x);\n"
                            "x.push('!');\nprintln!(\"{} {}\", n, t);", "E0502"),
    "the second parameter": ("let mut x = String::from(\"ab\");\nlet f = |n: usize, s| (n, s);\nlet p = f(1, &x);\n"
                             "x.push('!');\nprintln!(\"{:?}\", p);", "E0502"),
    "in Some": ("let mut x = String::from(\"ab\");\nlet f = |s| Some(s);\nlet p = f(&x);\nx.clear();\n"
                "println!(\"{:?}\", p);", "E0502"),
    "in Ok": ("let mut x = String::from(\"ab\");\nlet f: fn(&String) -> Result<&str, ()> = |s| Ok(s.as_str());\n"
              "let p = f(&x);\nx.clear();\nprintln!(\"{:?}\", p);", "E0502"),
    "in a struct": ("let mut x = String::from(\"ab\");\nlet f: fn(&String) -> Wrap = |s| Wrap { s: s.as_str() };\n"
                    "let w = f(&x);\nx.push('!');\nprintln!(\"{}\", w.s);", "E0502"),
    "after a let of its own": ("let mut x = String::from(\" ab \");\n"
                               "let f: fn(&String) -> &str = |s| {\n    let t = s.trim();\n    t\n};\n"
                               "let p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "from a branch": ("let mut x = String::from(\"ab\");\n"
                      "let f: fn(&String, bool) -> &str = |s, b| if b { s.trim() } else { \"\" };\n"
                      "let p = f(&x, true);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "from an arm": ("let mut x = String::from(\"ab\");\n"
                    "let f: fn(&String) -> &str = |s| match s.len() {\n    0 => \"\",\n    _ => s.as_str(),\n};\n"
                    "let p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "what an if let binds": ("let mut x = String::from(\"ab\");\n"
                             "let f: fn(&String) -> &str = |s| if let Some(t) = s.strip_prefix('a') { t } else { \"\" };\n"
                             "let p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "by a return": ("let mut x = String::from(\"ab\");\n"
                    "let f: fn(&String) -> &str = |s| {\n    if !s.is_empty() {\n        return s.as_str();\n    }\n"
                    "    \"\"\n};\nlet p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "by a return after a let of its own": ("let mut x = String::from(\" ab \");\n"
                                           "let f: fn(&String) -> &str = |s| {\n    let t = s.trim();\n"
                                           "    if !t.is_empty() {\n        return t;\n    }\n    \"\"\n};\n"
                                           "let p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "a &mut given back": ("let mut v = vec![1, 2];\nlet f: fn(&mut Vec<i32>) -> &mut i32 = |w| &mut w[0];\n"
                          "let r = f(&mut v);\nv.push(3);\n*r = 5;", "E0499"),
    "a walk given back": ("let mut v = vec![1, 2];\nlet f = |w| (0, w);\nlet (_, it) = f(v.iter());\nv.push(3);\n"
                          "println!(\"{}\", it.count());", "E0502"),
    "a capture in a tuple": ("let mut x = String::from(\"ab\");\nlet f = || (1, x.as_str());\nlet p = f();\n"
                             "x.push('!');\nprintln!(\"{:?}\", p);", "E0502"),
    "a capture after a let of its own": ("let mut x = String::from(\" ab \");\nlet f = || {\n    let t = x.trim();\n"
                                         "    t\n};\nlet p = f();\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "a binding of its block given it": ("let mut x = String::from(\" ab \");\n"
                                        "let f: fn(&String) -> &str = |s| {\n    let mut t = \"\";\n    t = s.trim();\n"
                                        "    t\n};\nlet p = f(&x);\nx.push('!');\nprintln!(\"{}\", p);", "E0502"),
    "the call's result given to a binding": ("let mut x = String::from(\"ab\");\nlet f = |s| s;\nlet y = String::new();\n"
                                             "let mut p = &y;\nprintln!(\"{}\", p);\np = f(&x);\nx.push('!');\n"
                                             "println!(\"{}\", p);", "E0502"),
    "the call's result matched": ("let mut x = String::from(\"ab\");\nlet f = |s| Some(s);\nmatch f(&x) {\n"
                                  "    Some(t) => {\n        x.push('!');\n        println!(\"{}\", t);\n    }\n"
                                  "    None => {}\n}", "E0502"),
    "the call's result walked": ("let mut v = vec![1, 2];\n"
                                 "let f: fn(&Vec<i32>) -> std::slice::Iter<i32> = |w| w.iter();\nfor x in f(&v) {\n"
                                 "    v.push(*x);\n}", "E0502"),
    "the call's result given to another closure": ("let mut x = String::from(\"ab\");\nlet f = |s| s;\n"
                                                   "let g = |s| (1, s);\nlet p = g(f(&x));\nx.push('!');\n"
                                                   "println!(\"{:?}\", p);", "E0502"),
    "the call's result pushed": ("let mut x = String::from(\"ab\");\nlet f = |s| s;\nlet mut v = Vec::new();\n"
                                 "v.push(f(&x));\nx.push('!');\nprintln!(\"{:?}\", v);", "E0502"),
    "the call's result handed to a function": ("let mut x = String::from(\"ab\");\nlet f = |s| s;\n"
                                               "let n = same(f(&x));\nx.push('!');\nprintln!(\"{}\", n);", "E0502"),
}


@pytest.mark.parametrize("name", BY_A_CLOSURE)
def test_what_a_closures_call_gives_holds_its_borrows(name, tmp_path):
    ours, used = refused_as_rustc(*BY_A_CLOSURE[name], tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: the result used before the change, a value of the closure's own, the part of a
# tuple that holds no borrow, an argument of a value that is not the one changed, a parameter not given back.
BY_A_CLOSURE_AGREED = {
    "parameters of a written type, other places, or a change after the last call": (
        "fn grow(v: &mut Vec<i32>) {\n    v.push(1);\n}\n// main\nlet mut w = vec![1];\nlet mut u = vec![2];\n"
        "let a = |t: &mut Vec<i32>| grow(t);\na(&mut w);\na(&mut w);\nlet b = |t| grow(t);\nb(&mut w);\nb(&mut u);\n"
        "let c = |t: &Vec<i32>| t.len();\nlet k = c(&w);\nw.push(3);\nlet d = |t| biggest(t);\nlet m = *d(&w);\n"
        "w.push(4);\nlet e = |x: usize| x + w.len();\nlet q = e(u.len());\n"
        "println!(\"{:?} {:?} {} {} {}\", w, u, k, m, q);"),
    "used before the change": "let mut x = String::from(\"ab\");\nlet f = |s| (0, s);\nlet p = f(&x);\n"
                              "println!(\"{:?}\", p);\nx.push('!');\nprintln!(\"{}\", x);",
    "values of their own": "let mut x = String::from(\" ab \");\n"
                           "let f = |s: &String| (s.len(), s.clone());\nlet p = f(&x);\n"
                           "let g: fn(&String) -> String = |s| {\n    let t = s.trim().to_string();\n    t\n};\n"
                           "let q = g(&x);\nlet h = |s: &String| match s.len() {\n    0 => 0,\n    n => n + 1,\n};\n"
                           "let n = h(&x);\nlet k = || (1, x.len());\nlet m = k();\nx.push('!');\n"
                           "println!(\"{:?} {} {} {:?} {}\", p, q, n, m, x);",
    "the part that holds none": "let mut x = String::from(\"ab\");\n"
                                "let f: fn(&String) -> (usize, &str) = |s| (s.len(), s.as_str());\n"
                                "let (n, _t) = f(&x);\nx.push('!');\nprintln!(\"{} {}\", n, x);",
    "another argument": "let mut x = String::from(\"ab\");\nlet y = x.clone();\nlet f = |s| (0, s);\nlet p = f(&y);\n"
                        "x.push('!');\nlet g = |_s, t| t;\nlet q = g(&x, \"k\");\nx.push('?');\n"
                        "println!(\"{:?} {} {}\", p, q, x);",
    "a closure that changes what it captures, given another value": "let mut x = vec![1];\nlet mut k = 0;\n"
                                                                    "let mut f = |w: &Vec<i32>| {\n    k += 1;\n    w.len()\n};\n"
                                                                    "let n = f(&x);\nx.push(2);\nprintln!(\"{} {:?}\", n, x);",
    "a tuple parameter's part that holds none": "let mut x = String::from(\"ab\");\n"
                                                "let f = |(n, _s): (usize, &String)| n + 1;\nlet k = f((1, &x));\n"
                                                "let g = |s| {\n    let (a, _b) = (1, s);\n    a\n};\nlet m = g(&x);\n"
                                                "x.push('!');\nprintln!(\"{} {} {}\", k, m, x);",
    "a name of the body like one outside": "let mut x = String::from(\"ab\");\nlet t = &x;\n"
                                           "let f = |s: &String| {\n    let t = s.len();\n    t\n};\nlet n = f(t);\n"
                                           "x.push('!');\nprintln!(\"{} {}\", n, x);",
}


@pytest.mark.parametrize("name", BY_A_CLOSURE_AGREED)
def test_the_neighbours_of_a_closures_call_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(BY_A_CLOSURE_AGREED[name]), tmp_path)
    assert ours == theirs


# A library method called by its path is the method call on its first argument, which the borrow check takes as that
# method takes it: a closure's parameter given to a changing one is a `&mut`, held for every call of the closure.
BY_PATH_AGREED = {
    "the methods of each type, on a place lent, a &mut binding, a parameter and a closure's": 'use std::collections::{HashMap, VecDeque};\ntrait Total { fn total(&self) -> i32; fn len(&self) -> usize; }\nimpl Total for Vec<i32> { fn total(&self) -> i32 { self.iter().sum() } fn len(&self) -> usize { 99 } }\nfn add(v: &mut Vec<i32>) -> usize { Vec::push(v, 5); Vec::len(v) }\nfn main() {\n    let mut v = vec![3, 1];\n    Vec::push(&mut v, 2);\n    Vec::dedup(&mut v);\n    let r = &mut v;\n    Vec::push(r, 7);\n    Vec::truncate(r, 3);\n    let a = add(&mut v);\n    println!("{:?} {} {} {}", v, Vec::total(&v), Vec::is_empty(&v), a);\n    println!("{}", <Vec<i32> as Total>::len(&v));\n    let mut s: String = String::from("ab");\n    String::push_str(&mut s, "cd");\n    println!("{} {} {}", str::to_uppercase(&s), String::len(&s), str::len(&s));\n    let mut m: HashMap<i32, i32> = HashMap::new();\n    HashMap::insert(&mut m, 1, 2);\n    println!("{:?} {}", HashMap::get(&m, &1), HashMap::contains_key(&m, &2));\n    let mut d = VecDeque::new();\n    VecDeque::push_back(&mut d, 1);\n    VecDeque::push_front(&mut d, 0);\n    let o: Option<i32> = Some(3);\n    println!("{:?} {} {}", d, Option::is_some(&o), Option::is_none(&o));\n    let mut w = vec![1];\n    let mut u = vec![];\n    let c = |t| Vec::push(t, 1);\n    c(&mut w);\n    c(&mut u);\n    w.push(2);\n    let k = |t| Vec::len(t);\n    let n = k(&w);\n    w.push(3);\n    println!("{:?} {:?} {}", w, u, n);\n}\n',
    "beside a trait of the program's and what the path does not reach": (
        "trait Twice {\n    fn twice(&self) -> usize;\n}\nimpl Twice for Vec<i32> {\n"
        "    fn twice(&self) -> usize {\n        2 * self.len()\n    }\n}\n// main\nlet mut v = vec![2, 1];\n"
        "let c = |t: &mut Vec<i32>| Vec::push(t, 3);\nc(&mut v);\nlet d = |t| Vec::pop(t);\nlet p = d(&mut v);\n"
        "v.sort();\nprintln!(\"{:?} {:?} {} {}\", v, p, Vec::twice(&v), Vec::len(&v));"),
}


@pytest.mark.parametrize("name", BY_PATH_AGREED)
def test_a_library_method_called_by_its_path_agrees(name, tmp_path):
    source = BY_PATH_AGREED[name]
    ours, theirs = judged_by_rustc(source if "fn main" in source else source_of(source), tmp_path)
    assert ours == theirs


BY_PATH_REFUSED = {
    "a closure's parameter held by its later call": (
        "let mut w = vec![1];\nlet c = |t| Vec::push(t, 1);\nc(&mut w);\nlet k = &w;\nc(&mut w);\n"
        "println!(\"{:?}\", k);", ("E0502",)),
    "two calls of it": ("let mut w = vec![1];\nlet c = |t| String::push_str(t, \"a\");\nlet mut s = String::new();\n"
                        "c(&mut s);\nlet r = &s;\nc(&mut s);\nprintln!(\"{} {:?}\", r, w);\nw.push(2);",
                        ("E0502",)),
    "a &mut of what is not mut": ("let v = vec![1];\nprintln!(\"{}\", Vec::len(&mut v));", ("E0596",)),
}


@pytest.mark.parametrize("name", BY_PATH_REFUSED)
def test_a_library_method_called_by_its_path_is_refused_as_rustc_refuses(name, tmp_path):
    body, codes = BY_PATH_REFUSED[name]
    assert refused_by_both(in_main(body), tmp_path, codes).returncode == 1


# A callable taken from a list or an array whose type its binding declares has that type's parameters: a `&mut`
# binding given whole to one that takes a `&mut` is reborrowed `&mut`, which a `&` made through it may not outlive.
FROM_A_LIST_REFUSED = {
    "a Vec's element bound": "let x = &r[0];\nlet h = hs[0];\nh(r);\nprintln!(\"{}\", x);",
    "a Vec's element called": "let x = &r[0];\nhs[0](r);\nprintln!(\"{}\", x);",
    "an array's element": "let x = &r[0];\nlet h = gs[1];\nh(r);\nprintln!(\"{}\", x);",
    "a slice parameter's element": "fn run(fs: &[fn(&mut Vec<i32>)], v: &mut Vec<i32>) {\n    let x = &v[0];\n"
                                   "    let f = fs[0];\n    f(v);\n    println!(\"{}\", x);\n}\n// main\n"
                                   "run(&hs, r);",
}
FROM_A_LIST = ("fn grow(v: &mut Vec<i32>) {\n    v.push(1);\n}\n", "let hs: Vec<fn(&mut Vec<i32>)> = vec![grow];\n"
               "let gs: [fn(&mut Vec<i32>); 2] = [grow, grow];\nlet mut w = vec![1];\nlet r = &mut w;\n")


@pytest.mark.parametrize("name", FROM_A_LIST_REFUSED)
def test_a_callable_from_a_list_takes_what_its_type_declares(name, tmp_path):
    items, _, body = ("// main\n" + FROM_A_LIST_REFUSED[name]).rpartition("// main\n")
    items = items.removeprefix("// main\n")
    source = in_main(FROM_A_LIST[0] + items + "// main\n" + FROM_A_LIST[1] + body + "\nprintln!(\"{:?}\", gs.len());")
    assert refused_by_both(source, tmp_path, ("E0502",)).returncode == 1


def test_the_neighbours_of_a_callable_from_a_list_agree(tmp_path):
    ours, theirs = judged_by_rustc('fn grow(v: &mut Vec<i32>) { v.push(1); }\nfn size(v: &Vec<i32>) -> usize { v.len() }\nfn run(fs: &[fn(&mut Vec<i32>)], v: &mut Vec<i32>) { let f = fs[0]; f(v); f(v); }\nfn main() {\n    let hs: Vec<fn(&mut Vec<i32>)> = vec![grow, grow];\n    let ks: [fn(&Vec<i32>) -> usize; 1] = [size];\n    let bs: Vec<Box<dyn Fn(&Vec<i32>) -> usize>> = vec![Box::new(|v| v.len() + 1)];\n    let mut w = vec![1];\n    let r = &mut w;\n    let x = &r[0];\n    let k = ks[0];\n    let n = k(r) + bs[0](r);\n    println!("{} {}", x, n);\n    let h = hs[1];\n    h(r);\n    hs[0](r);\n    let y = &r[0];\n    println!("{} {:?}", y, r);\n    run(&hs, r);\n    println!("{:?}", w);\n}\n', tmp_path)
    assert ours == theirs


# A generic record's field of a field is of the type that the outer field's declared type gives it: a `&mut` binding
# given to one of `&mut` type is reborrowed `&mut` there (E0502 beside a `&` through it), and to one of `&` type `&`.
def test_a_generic_field_of_a_field_takes_what_its_type_argument_is(tmp_path):
    assert refused_by_both('struct G<T> { s: T }\nstruct O<\'a> { a: G<&\'a mut Vec<i32>> }\nfn main() {\n    let mut w = vec![1];\n    let mut u = vec![2];\n    let x = &mut u;\n    let y = &x[0];\n    let mut o = O { a: G { s: &mut w } };\n    o.a.s = x;\n    println!("{} {:?}", y, o.a.s);\n}\n', tmp_path, ("E0502",)).returncode == 1
    ours, theirs = judged_by_rustc('struct G<T> { s: T }\nstruct H<\'a, T> { r: &\'a mut T, g: G<T> }\nstruct O<\'a> { a: G<&\'a mut Vec<i32>>, b: G<&\'a Vec<i32>> }\nfn main() {\n    let mut w = vec![1];\n    let v = vec![5];\n    let mut u = vec![2];\n    let mut o = O { a: G { s: &mut w }, b: G { s: &v } };\n    let x = &mut u;\n    let y = &x[0];\n    o.b.s = x;\n    println!("{} {:?}", y, o.b.s);\n    let mut t = vec![6];\n    let z = &mut t;\n    o.a.s = z;\n    o.a.s.push(3);\n    let mut k = 1;\n    let mut m = 2;\n    let mut h = H { r: &mut k, g: G { s: 0 } };\n    h.g.s = 4;\n    *h.r += h.g.s;\n    h.r = &mut m;\n    println!("{:?} {} {}", o.a.s, k, m);\n}\n', tmp_path)
    assert ours == theirs


# A `&mut` binding given whole where a reference is expected is reborrowed, not moved: what is made of it holds the
# binding itself borrowed (`&mut`, or `&` where a `&` is expected) while it is used, whichever door it goes through.
PASSING = ("fn pass<'a>(r: &'a mut Vec<i32>) -> &'a mut Vec<i32> { r }\n"
           "fn passed(r: &mut Vec<i32>) -> &mut Vec<i32> { r }\n"
           "fn keep<'a>(r: &'a mut Vec<i32>) -> Option<&'a mut Vec<i32>> { Some(r) }\n"
           "fn look<'a>(r: &'a Vec<i32>) -> &'a Vec<i32> { r }\n"
           "fn grow(r: &mut Vec<i32>) { r.push(1); }\n"
           "fn grow_by(r: &mut Vec<i32>, n: usize) { r.push(n as i32); }\n"
           "fn pass_by<'a>(r: &'a mut Vec<i32>, _n: usize) -> &'a mut Vec<i32> { r }\n"
           "fn size(r: &mut Vec<i32>) -> usize { r.len() }\n"
           "struct G<'a> { s: &'a mut Vec<i32> }\nstruct H<'a> { s: &'a Vec<i32> }\n"
           "struct K;\nimpl K {\n    fn keep<'a>(&self, r: &'a mut Vec<i32>) -> &'a mut Vec<i32> { r }\n}\n"
           "// main\nlet mut v = vec![1];\nlet x = &mut v;\n")
REBORROWS_HELD = {
    "a typed let": ("let y: &mut Vec<i32> = x;\nx.push(1);\ny.push(2);", "E0499"),
    "a let's later first value": ("let y: &mut Vec<i32>;\ny = x;\nx.push(1);\ny.push(2);", "E0499"),
    "an assignment": ("let mut w = vec![0];\nlet mut y: &mut Vec<i32> = &mut w;\ny.push(0);\ny = x;\nx.push(1);\n"
                      "y.push(2);", "E0499"),
    "a record literal's field": ("let g = G { s: x };\nx.push(1);\ng.s.push(2);", "E0499"),
    "an assignment to a field": ("let mut w = vec![0];\nlet mut g = G { s: &mut w };\ng.s = x;\nx.push(1);\n"
                                 "g.s.push(2);", "E0499"),
    "a call whose result keeps it": ("let y = pass(x);\nx.push(1);\ny.push(2);", "E0499"),
    "a call whose elided lifetime keeps it": ("let y = passed(x);\nx.push(1);\ny.push(2);", "E0499"),
    "a call of a call": ("let y = pass(pass(x));\nx.push(1);\ny.push(2);", "E0499"),
    "a call that gives it in an Option": ("let y = keep(x);\nx.push(1);\ny.unwrap().push(2);", "E0499"),
    "a method's argument": ("let k = K;\nlet y = k.keep(x);\nx.push(1);\ny.push(2);", "E0499"),
    "an Option and a tuple of a declared type": (
        "let o: Option<&mut Vec<i32>> = Some(x);\nlet t: (i32, &mut Vec<i32>) = (1, x);\no.unwrap().push(2);\n"
        "t.1.push(3);", "E0499"),
    "a push into a list of a declared type": (
        "let mut vs: Vec<&mut Vec<i32>> = Vec::new();\nvs.push(x);\nx.push(1);\nvs[0].push(2);", "E0499"),
    "a read while the reborrow lives": ("let y = pass(x);\nprintln!(\"{}\", x.len());\ny.push(2);", "E0502"),
    "a move while the reborrow lives": ("let y: &mut Vec<i32> = x;\nlet z = x;\ny.push(2);\nz.push(3);", "E0505"),
    "a change in a later argument": ("grow_by(x, {\n    x.push(1);\n    1\n});", "E0499"),
    "a shared reborrow by a typed let": ("let y: &Vec<i32> = x;\nx.push(1);\nprintln!(\"{}\", y.len());", "E0502"),
    "a shared reborrow by a call": ("let y = look(x);\nx.push(1);\nprintln!(\"{}\", y.len());", "E0502"),
    "a shared reborrow by a field": ("let h = H { s: x };\nx.push(1);\nprintln!(\"{}\", h.s.len());", "E0502"),
}


@pytest.mark.parametrize("name", REBORROWS_HELD)
def test_a_reborrow_of_a_mut_binding_holds_it_while_it_is_used(name, tmp_path):
    body, code = REBORROWS_HELD[name]
    assert refused_by_both(in_main(PASSING + body), tmp_path, (code,)).returncode == 1


# Their neighbours that rustc builds: the reborrow's last use comes before the binding's next one, it ends in its
# statement, a shared one is read beside the binding, a later argument only reads the binding (a two-phase borrow),
# or what is made of it keeps no borrow.
REBORROWS_ENDED = {
    "last used before": (
        "let y: &mut Vec<i32> = x;\ny.push(2);\nx.push(1);\nlet g = G { s: x };\ng.s.push(3);\nx.push(4);\n"
        "let p = pass(x);\np.push(5);\nlet k = K;\nk.keep(x).push(6);\nlet mut w = vec![0];\n"
        "let mut h = G { s: &mut w };\nh.s = x;\nh.s.push(7);\nx.push(8);\nprintln!(\"{:?}\", v);"),
    "ended in its statement": ("pass(x).push(2);\nx.push(1);\ngrow(x);\ngrow(x);\nlet n = size(x) + size(x);\n"
                               "keep(x).unwrap().push(3);\nx.push(4);\nprintln!(\"{} {:?}\", n, v);"),
    "shared reborrows read beside it": (
        "let y: &Vec<i32> = x;\nlet z = look(x);\nlet r = &*x;\nprintln!(\"{} {} {} {}\", x.len(), y.len(), z.len(), "
        "r.len());\nx.push(1);\nprintln!(\"{:?}\", v);"),
    "read by a later argument": ("grow_by(x, x.len());\nlet y = pass_by(x, x.len());\ny.push(9);\nx.push(1);\n"
                                 "println!(\"{:?}\", v);"),
    "in a loop and passed on": (
        "for i in 0..3 {\n    let y: &mut Vec<i32> = x;\n    y.push(i);\n}\nlet y = pass(x);\nlet y = pass(y);\n"
        "y.push(3);\nx.push(4);\nlet c = |t: &mut Vec<i32>| t.push(5);\nc(x);\nc(x);\nprintln!(\"{:?}\", v);"),
    "a new &mut in the binding reborrowed": (
        "let mut o = vec![5];\nlet mut z = &mut o;\nlet y: &mut Vec<i32> = z;\nz = x;\nz.push(1);\ny.push(2);\n"
        "let mut u = vec![6];\nlet w = &mut *z;\nz = &mut u;\nz.push(3);\nw.push(4);\nprintln!(\"{:?} {:?} {:?}\", o, v, u);"),
}


@pytest.mark.parametrize("name", REBORROWS_ENDED)
def test_the_neighbours_of_a_reborrow_held_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(PASSING + REBORROWS_ENDED[name]), tmp_path)
    assert ours == theirs


# The parts of a literal are made in the order written, and what one lends is kept by the literal while the later
# ones are made: a tuple's, an array's and `vec!`'s elements, a record's and a variant's fields, none taken two-phase
# as a call's arguments are, whether the literal is kept, given on or returned.
RECORDS = ("struct G<'a> { s: &'a mut Vec<i32>, n: usize }\nstruct H<'a> { s: &'a Vec<i32>, n: usize }\n"
           "enum E<'a> { V { s: &'a mut Vec<i32>, n: usize } }\n")
LITERAL_PARTS = {
    "a tuple's &mut, then a read": ("let mut w = vec![1];\nlet t = (&mut w, w.len());\nt.0.push(1);", "E0502"),
    "a tuple's &, then a change": ("let mut w = vec![1];\nlet t = (&w, {\n    w.push(2);\n    1\n});\n"
                                   "println!(\"{:?}\", t);", "E0502"),
    "a tuple's &, then a move": ("let w = vec![1];\nlet t = (&w, w);\nprintln!(\"{:?}\", t);", "E0505"),
    "a tuple's &mut twice": ("let mut w = vec![1];\nlet t = (&mut w, &mut w);\nt.0.push(1);", "E0499"),
    "a walk, then a change": ("let mut w = vec![1];\nlet t = (w.iter(), w.push(1));\nprintln!(\"{:?}\", t.0);",
                              "E0502"),
    "first(), then clear()": ("let mut w = vec![1];\nlet t = (w.first(), w.clear());\nprintln!(\"{:?}\", t.0);", "E0502"),
    "a reference binding copied in": ("let mut w = vec![1];\nlet r = &w;\nlet t = (r, w.push(1));\n"
                                      "println!(\"{:?}\", t.0);", "E0502"),
    "an element's &mut": ("let mut w = vec![1];\nlet t = (&mut w[0], w.len());\n*t.0 = 2;", "E0502"),
    "a field's &mut, then the whole read": ("let mut b = Bag::new();\nlet t = (&mut b.items, b.total());\n"
                                            "t.0.push(1);", "E0502"),
    "a nested tuple and Some": ("let mut w = vec![1];\nlet t = ((&mut w, 1), Some(&mut w));\nt.0.0.push(1);", "E0499"),
    "a closure that captures": ("let mut w = vec![1];\nlet t = (|| w.push(1), w.len());\nprintln!(\"{}\", t.1);",
                                "E0502"),
    "a tuple not kept": ("let mut w = vec![1];\nlet n = (&mut w, w.len()).1;\nprintln!(\"{}\", n);", "E0502"),
    "a tuple given to a call": ("let mut w = vec![1];\nprintln!(\"{:?}\", same((&mut w, w.len())));", "E0502"),
    "a tuple returned": ("fn f(w: &mut Vec<i32>) -> (&mut Vec<i32>, usize) {\n    (&mut *w, w.len())\n}\n// main\n"
                         "let mut w = vec![1];\nf(&mut w);", "E0502"),
    "a declared &mut reborrowed in a typed tuple": ("let mut w = vec![1];\nlet x = &mut w;\n"
                                                    "let t: (&mut Vec<i32>, usize) = (x, x.len());\nt.0.push(1);",
                                                    "E0502"),
    "an array's &mut twice": ("let mut w = vec![1];\nlet a = [&mut w, &mut w];\na[0].push(1);", "E0499"),
    "an array's &, then &mut": ("let mut w = vec![1];\nlet a = [&w, &mut w];\nprintln!(\"{:?}\", a);", "E0502"),
    "vec!'s &, then a change": ("let mut w = vec![1];\nlet a = vec![&w, {\n    w.push(3);\n    &w\n}];\n"
                                "println!(\"{:?}\", a);", "E0502"),
    "a record's &mut, then a read": (RECORDS + "// main\nlet mut w = vec![1];\nlet g = G { s: &mut w, n: w.len() };\n"
                                     "g.s.push(g.n as i32);", "E0502"),
    "a record over lines": (RECORDS + "// main\nlet mut w = vec![1];\nlet g = G {\n    s: &mut w,\n    n: w.len(),\n};\n"
                            "g.s.push(g.n as i32);", "E0502"),
    "a record's declared &mut reborrowed": (RECORDS + "// main\nlet mut w = vec![1];\nlet x = &mut w;\n"
                                            "let g = G { s: x, n: x.len() };\ng.s.push(1);", "E0502"),
    "a record's &, then a change": (RECORDS + "// main\nlet mut w = vec![1];\n"
                                    "let h = H { s: &w, n: {\n    w.push(1);\n    1\n} };\nprintln!(\"{}\", h.n);",
                                    "E0502"),
    "a variant's fields": (RECORDS + "// main\nlet mut w = vec![1];\nlet e = E::V { s: &mut w, n: w.len() };\n"
                           "if let E::V { s, n } = e {\n    s.push(n as i32);\n}", "E0502"),
}

OVER_LINES = {"a tuple's &, then a change", "vec!'s &, then a change", "a record over lines",
              "a record's &, then a change"}


@pytest.mark.parametrize("name", LITERAL_PARTS)
def test_what_a_literals_part_lends_is_held_while_the_later_ones_are_made(name, tmp_path):
    ours, used = refused_as_rustc(*LITERAL_PARTS[name], tmp_path)
    # Of a literal over lines rustc names the line where it ends, forj the line of its last part.
    if used and name not in OVER_LINES:
        assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: a later part that only reads beside a `&`, an earlier one that copies, clones or
# counts, the `&mut` last, fields apart, a tuple record's constructor (a call, whose `&mut` argument is two-phase), a
# `&mut` reborrowed `&` where a field is declared a `&`, a repeat.
LITERAL_PARTS_AGREED = {
    "reads beside a &, and the &mut last": (
        "let mut w = vec![1];\nlet t = (&w, w.len(), w.first(), &w[0]);\nprintln!(\"{:?}\", t);\n"
        "let a = [&w, &w];\nlet v = vec![w.first(), w.last()];\nprintln!(\"{:?} {:?}\", a, v);\n"
        "let u = (w.len(), w.is_empty(), &mut w);\nu.2.push(u.0 as i32);\nprintln!(\"{:?}\", w);"),
    "earlier parts that hold nothing": (
        "let mut w = vec![1];\nlet t = (w.first().copied(), w.push(3), w[0], w.iter().count(), w.clone(), "
        "w.iter().map(|x| x * 2).collect::<Vec<i32>>(), {\n    w.push(4);\n    0\n});\nprintln!(\"{:?} {:?}\", t, w);\n"
        "let g = vec![w.len(), {\n    w.push(2);\n    0\n}];\nprintln!(\"{:?} {:?}\", g, w);"),
    "fields apart": ("let mut b = Bag::new();\nlet t = (&mut b.items, b.name.len(), &b.name);\nt.0.push(t.1 as i32);\n"
                     "println!(\"{}\", t.2);\nprintln!(\"{:?}\", b.items);"),
    "records read first, a & field, a constructor's two-phase argument": (
        RECORDS + "struct T<'a>(&'a mut Vec<i32>, usize);\n// main\nlet mut w = vec![1];\n"
        "let g = G { n: w.len(), s: &mut w };\ng.s.push(g.n as i32);\nlet x = &mut w;\n"
        "let h = H { s: x, n: x.len() };\nprintln!(\"{} {:?}\", h.n, h.s);\nlet t = T(x, x.len());\n"
        "t.0.push(t.1 as i32);\nadd_len(x, x.len());\nlet e = E::V { n: x.len(), s: x };\n"
        "if let E::V { s, n } = e {\n    s.push(n as i32);\n}\nprintln!(\"{:?}\", w);"),
    "a repeat and separate bindings": ("let mut a = vec![1];\nlet mut b = vec![2];\nlet v = vec![&a; 2];\n"
                                       "println!(\"{:?}\", v);\nlet t = (&mut a, &mut b);\nt.0.push(3);\nt.1.push(4);\n"
                                       "println!(\"{:?} {:?}\", a, b);"),
}


@pytest.mark.parametrize("name", LITERAL_PARTS_AGREED)
def test_the_neighbours_of_a_literals_parts_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(LITERAL_PARTS_AGREED[name]), tmp_path)
    assert ours == theirs


# `&x` of a binding that holds a reference borrows the binding itself: a new reference in it while that is used is
# refused (E0506), a `&mut` too, by every door that takes such a borrow.
ITSELF = "let mut a = vec![1];\nlet mut b = vec![2];\nlet mut x = &mut a;\n"
A_REFERENCE_BORROWED = {
    "a & of a &mut binding": (ITSELF + "let y = &x;\nx = &mut b;\nprintln!(\"{:?}\", y);", "E0506"),
    "a &mut of it": (ITSELF + "let y = &mut x;\nx = &mut b;\ny.push(1);", "E0506"),
    "a & of a &mut parameter": ("fn f<'a>(mut x: &'a mut Vec<i32>, b: &'a mut Vec<i32>) {\n    let y = &x;\n    x = b;\n"
                                "    println!(\"{:?} {:?}\", y, x);\n}\n// main\nlet mut a = vec![1];\n"
                                "let mut b = vec![2];\nf(&mut a, &mut b);", "E0506"),
    "in a tuple": (ITSELF + "let t = (&x, 1);\nx = &mut b;\nprintln!(\"{:?}\", t);", "E0506"),
    "given through a function": (ITSELF + "let y = same(&x);\nx = &mut b;\nprintln!(\"{:?}\", y);", "E0506"),
    "an Option of a &mut": ("let mut a = vec![1];\nlet mut b = vec![2];\nlet mut x = Some(&mut a);\nlet y = &x;\n"
                            "x = Some(&mut b);\nprintln!(\"{:?}\", y);", "E0506"),
    "a & binding": ("let a = vec![1];\nlet b = vec![2];\nlet mut x = &a;\nlet y = &x;\nx = &b;\nprintln!(\"{:?}\", y);",
                    "E0506"),
    "a match's ref": (ITSELF + "match x {\n    ref y => {\n        x = &mut b;\n        println!(\"{:?}\", y);\n"
                      "    }\n}", "E0506"),
    "a match's ref mut": (ITSELF + "match x {\n    ref mut y => {\n        x = &mut b;\n        y.push(1);\n    }\n}",
                          "E0506"),
    "a match's ref, then a change through it": (ITSELF + "match x {\n    ref y => {\n        x.push(1);\n"
                                                "        println!(\"{:?}\", y);\n    }\n}", "E0502"),
    "an if let's ref": (ITSELF + "if let ref y = x {\n    x = &mut b;\n    println!(\"{:?}\", y);\n}", "E0506"),
}


@pytest.mark.parametrize("name", A_REFERENCE_BORROWED)
def test_a_new_reference_in_a_borrowed_binding_is_refused(name, tmp_path):
    ours, used = refused_as_rustc(*A_REFERENCE_BORROWED[name], tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: a borrow through the reference (`&*x`, `&x[0]`, `x.first()`), which the new one
# leaves as it was, and a borrow of the binding last used before.
A_REFERENCE_BORROWED_AGREED = {
    "borrows through it": (ITSELF + "let y = &*x;\nlet z = &x[0];\nlet f = x.first();\nx = &mut b;\n"
                           "println!(\"{:?} {} {:?} {:?}\", y, z, f, x);"),
    "a borrow of it last used before": (ITSELF + "let y = &x;\nprintln!(\"{:?}\", y);\nx = &mut b;\nx.push(3);\n"
                                        "let c = |v: &Vec<i32>| v.len();\nprintln!(\"{}\", c(x));\nx = &mut a;\n"
                                        "println!(\"{}\", c(x));\nprintln!(\"{:?} {:?}\", a, b);"),
    "a match's ref last used before": (ITSELF + "match x {\n    ref y => {\n        println!(\"{:?}\", y);\n"
                                       "        x.push(1);\n        x = &mut b;\n        x.push(2);\n    }\n}\n"
                                       "println!(\"{:?} {:?}\", a, b);"),
}


@pytest.mark.parametrize("name", A_REFERENCE_BORROWED_AGREED)
def test_the_neighbours_of_a_reference_borrowed_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(A_REFERENCE_BORROWED_AGREED[name]), tmp_path)
    assert ours == theirs


# A part of a tuple that a function or a method of the program's gives borrows what the lifetimes or the type
# parameters that the part names tie to it, by every door that takes the part out: a `let`'s pattern, a `match`'s
# arm, an `if let`, a field `.0` of the result, a binding of the whole.
PARTS_OF_A_RESULT = """fn pair(v: &Vec<String>) -> (&String, usize) { (&v[0], v.len()) }
fn two<'a, 'b>(a: &'a String, b: &'b String) -> (&'a str, &'b str) { (a.as_str(), b.as_str()) }
fn nested(v: &Vec<String>) -> ((&String, usize), usize) { ((&v[0], 1), 2) }
fn paired<T>(t: T) -> (T, usize) { (t, 1) }
fn counted(v: &Vec<String>) -> (usize, usize) { (v.len(), 1) }
fn found(v: &Vec<String>) -> Option<(&String, usize)> { v.first().map(|s| (s, 1)) }
fn held<'a>(v: &'a Vec<String>) -> (Wrap<'a>, usize) { (Wrap { s: &v[0] }, 1) }
struct Bx { items: Vec<String> }
impl Bx {
    fn head(&self) -> (&String, usize) { (&self.items[0], self.items.len()) }
    fn other<'a>(&self, o: &'a String) -> (usize, &'a String) { (self.items.len(), o) }
}
struct Cut<'a> { t: &'a str }
impl<'a> Cut<'a> {
    fn cut(&self) -> (&'a str, usize) { (self.t, 1) }
}
"""
RESULT = "let mut v = vec![String::from(\"a\")];\nlet mut s = String::from(\"s\");\nlet t = String::from(\"t\");\n"
A_RESULTS_PART = {
    "a let's pattern": ("let (r, _) = pair(&v);\nv.clear();\nprintln!(\"{}\", r);", "E0502"),
    "a binding of the whole, its field used": ("let p = pair(&v);\nv.clear();\nprintln!(\"{}\", p.0);", "E0502"),
    "a field of the result": ("let r = pair(&v).0;\nv.clear();\nprintln!(\"{}\", r);", "E0502"),
    "a match's arm": ("match pair(&v) {\n    (r, _) => {\n        v.clear();\n        println!(\"{}\", r);\n    }\n}",
                      "E0502"),
    "an if let": ("if let (r, 1) = pair(&v) {\n    v.clear();\n    println!(\"{}\", r);\n}", "E0502"),
    "an if let's Some of a tuple": ("if let Some((r, _)) = found(&v) {\n    v.clear();\n    println!(\"{}\", r);\n}",
                                    "E0502"),
    "a match's Some of a tuple": ("match found(&v) {\n    Some((r, _)) => {\n        v.clear();\n"
                                  "        println!(\"{}\", r);\n    }\n    None => {}\n}", "E0502"),
    "a let else's Some of a tuple": ("let Some((r, _)) = found(&v) else {\n    return;\n};\nv.clear();\n"
                                     "println!(\"{}\", r);", "E0502"),
    "the part of a lifetime of two": ("let (x, _) = two(&s, &t);\ns.push('a');\nprintln!(\"{}\", x);", "E0502"),
    "a part that is a tuple": ("let (p, _) = nested(&v);\nv.clear();\nprintln!(\"{:?}\", p);", "E0502"),
    "a type parameter's part": ("let (r, _) = paired(&v);\nv.clear();\nprintln!(\"{:?}\", r);", "E0502"),
    "a record that holds the lifetime": ("let (w, _) = held(&v);\nv.clear();\nprintln!(\"{}\", w.s);", "E0502"),
    "a method's, of &self": ("let mut b = Bx { items: vec![String::from(\"a\")] };\nlet (r, _) = b.head();\n"
                             "b.items.clear();\nprintln!(\"{}\", r);", "E0502"),
    "a method's, of its argument": ("let b = Bx { items: vec![] };\nlet (_, r) = b.other(&s);\ns.push('x');\n"
                                    "println!(\"{}\", r);", "E0502"),
    "a method's, called by its path": ("let b = Bx { items: vec![] };\nlet r = Bx::other(&b, &s).1;\ns.clear();\n"
                                       "println!(\"{}\", r);", "E0502"),
    "a method's, of the impl's lifetime": ("let c = Cut { t: &s };\nlet (r, _) = c.cut();\ns.push('x');\n"
                                           "println!(\"{}\", r);", "E0502"),
}


@pytest.mark.parametrize("name", A_RESULTS_PART)
def test_a_part_of_a_result_borrows_what_its_lifetimes_tie_to_it(name, tmp_path):
    body, code = A_RESULTS_PART[name]
    ours, used = refused_as_rustc(PARTS_OF_A_RESULT + "// main\n" + RESULT + body, code, tmp_path)
    assert f"ödünç {used}. satırda" in ours.stderr, ours.stderr


# Their neighbours that rustc builds: a part that holds no lifetime, or another one's, a number inside a part that is
# a tuple, a result that holds no reference, a borrow last used before the change.
A_RESULTS_PART_AGREED = {
    "parts that hold nothing of it": (
        "let (_, n) = pair(&v);\nlet m = pair(&v).1;\nlet (x, y) = two(&s, &t);\nprintln!(\"{}\", x);\n"
        "let ((_, k), j) = nested(&v);\nlet (a, b) = counted(&v);\nlet (q, e) = paired(&v);\nlet l = q.len();\n"
        "let (_, h) = held(&v);\nif let Some((_, f)) = found(&v) {\n    v.push(String::new());\n    println!(\"{}\", f);\n}\n"
        "v.clear();\ns.push('a');\nprintln!(\"{} {} {} {} {} {} {} {} {} {} {}\", n, m, y, k, "
        "j, a, b, e, l, h, s);"),
    "parts of methods": (
        "let mut b = Bx { items: vec![String::from(\"a\")] };\nlet (n, r) = b.other(&t);\nlet (_, k) = b.head();\n"
        "b.items.clear();\nlet c = Cut { t: &s };\nlet (u, _) = c.cut();\nlet w = u.len();\ndrop(c);\ns.push('x');\n"
        "println!(\"{} {} {} {} {}\", n, r, k, w, s);"),
    "used before the change": ("let (r, n) = pair(&v);\nprintln!(\"{} {}\", r, n);\nmatch pair(&v) {\n"
                               "    (q, _) => println!(\"{}\", q),\n}\nv.clear();\nprintln!(\"{:?}\", v);"),
}


@pytest.mark.parametrize("name", A_RESULTS_PART_AGREED)
def test_the_neighbours_of_a_results_part_agree(name, tmp_path):
    source = source_of(PARTS_OF_A_RESULT + "// main\n" + RESULT + A_RESULTS_PART_AGREED[name])
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# A walk of the values of a map whose values are its own, whatever its keys are (`w.insert("k", s)`), borrows the
# map's own storage: what the values lend may not outlive the map (E0597), by `values()`, `values_mut()` and the
# second part of the pairs of `&w`, `&mut w`, `iter()` and `iter_mut()`, in a block or a loop's body.
OWN_VALUES = "let mut r = \"\";\n{\n    let mut w = HashMap::new();\n    w.insert(\"k\", String::from(\"a\"));\n"
OWN_VALUES_END = "}\nprintln!(\"{}\", r);"
MAP_VALUES_WALKED = {
    "values()": "for v in w.values() { // here\n        r = v.as_str();\n    }\n",
    "values_mut()": "for v in w.values_mut() { // here\n        r = v.trim();\n    }\n",
    "the pairs of &w": "for (_, v) in &w { // here\n        r = v.as_str();\n    }\n",
    "the pairs of &mut w": "for (_, v) in &mut w { // here\n        r = v.as_str();\n    }\n",
    "the pairs of iter()": "for (_, v) in w.iter() { // here\n        r = v;\n    }\n",
    "the pairs of iter_mut()": "for (_, v) in w.iter_mut() { // here\n        r = v.as_str();\n    }\n",
    "a walk that a binding holds": "let it = w.values(); // here\n    for v in it {\n        r = v.as_str();\n    }\n",
    "the first of values()": "r = w.values().next().unwrap().as_str(); // here\n",
}
MAP_VALUES_WALKED = {name: OWN_VALUES + "    " + body + OWN_VALUES_END for name, body in MAP_VALUES_WALKED.items()}
MAP_VALUES_WALKED |= {
    "a loop's map of a list of maps": "let mut ms = Vec::new();\nlet mut m = HashMap::new();\n"
                                      "m.insert(\"k\", String::from(\"a\"));\nms.push(m);\nlet mut r = \"\";\n"
                                      "for w in ms {\n    for (_, v) in &w { // here\n        r = v.as_str();\n    }\n}\n"
                                      "println!(\"{}\", r);",
    "a break's value": "let r = loop {\n    let mut w = HashMap::new();\n    w.insert(\"k\", String::from(\"a\"));\n"
                       "    let x = w.values().next().unwrap().as_str(); // here\n    break x;\n};\nprintln!(\"{}\", r);",
    "a push into a list from outside": "let mut out = Vec::new();\n{\n    let mut w = HashMap::new();\n"
                                       "    w.insert(\"k\", String::from(\"a\"));\n    for v in w.values() { // here\n"
                                       "        out.push(v.as_str());\n    }\n}\nprintln!(\"{:?}\", out);",
}


@pytest.mark.parametrize("name", MAP_VALUES_WALKED)
def test_what_a_maps_own_values_lend_may_not_outlive_it(name, tmp_path):
    source = source_of(MAP_VALUES_WALKED[name])
    ours = refused_by_both(source, tmp_path, ("E0597",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: 'w' " in ours.stderr, ours.stderr


# Their neighbours that rustc builds: the keys, which are `'static` texts, copied out; what the values give of their
# own; borrows that end in the map's block; a map whose values are references; a map of one's own dropped in a loop
# of maps whose values are references.
MAP_VALUES_WALKED_AGREED = {
    "copies and borrows that end inside": (
        "let mut r = \"\";\nlet mut n = 0;\nlet mut c = String::new();\n{\n    let mut w = HashMap::new();\n"
        "    w.insert(\"k\", String::from(\"a\"));\n    for (k, v) in &w {\n        r = *k;\n        n += v.len();\n"
        "        c = v.clone();\n    }\n    for v in w.values() {\n        let t = v.as_str();\n        n += t.len();\n"
        "    }\n    for v in w.values_mut() {\n        v.push('x');\n    }\n    c = c + &w[\"k\"];\n}\n"
        "println!(\"{} {} {}\", r, n, c);"),
    "values that are references": (
        "let s = String::from(\"a\");\nlet mut r = \"\";\n{\n    let mut w = HashMap::new();\n    w.insert(1, s.as_str());\n"
        "    for v in w.values() {\n        r = v;\n    }\n    for (_, v) in &w {\n        r = *v;\n    }\n}\n"
        "let mut ms = Vec::new();\nlet mut m = HashMap::new();\nm.insert(\"k\", s.as_str());\nms.push(m);\n"
        "for w in ms {\n    for v in w.values() {\n        r = v;\n    }\n}\nprintln!(\"{}\", r);"),
}


@pytest.mark.parametrize("name", MAP_VALUES_WALKED_AGREED)
def test_the_neighbours_of_a_maps_own_values_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(MAP_VALUES_WALKED_AGREED[name]), tmp_path)
    assert ours == theirs
