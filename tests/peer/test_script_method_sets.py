"""A method that Rust's type lacks, judged by rustc: a call on a text or a tuple whose type inference knows, of a
method that neither the type (with what it derefs to and the prelude's traits) nor a trait of the program's has, is
refused as rustc refuses it (no method of that name), naming the method, the type and the line, by every door that
makes such a value; the nearest calls that rustc builds must print what rustc's build prints and end alike."""

import re
import subprocess

import pytest

from tests.script_tools import (EDITION, FORJ, RUNNER, RUSTC, compiled, in_main, judged_by_rustc, marked_line,
                                refused_by_both)

PRELUDE = """
use std::cell::RefCell;
use std::rc::Rc;
struct W { name: String }
fn named() -> String { String::from("ab") }
fn pair() -> (u8, char) { (1, 'x') }
"""

# Each program marks with `// here` the line of the call that rustc refuses: the method and the type named.
REFUSED = {
    "a literal's first": ("println!(\"{:?}\", \"abc\".first()); // here", "first", "&str"),
    "a String's iter": ("let s = String::from(\"héllo\");\nprintln!(\"{}\", s.iter().count()); // here", "iter", "String"),
    "a format!'s rev": ("let s = format!(\"{}\", n);\nlet r: Vec<char> = s.rev().collect(); // here\nprintln!(\"{:?}\", r);",
                        "rev", "String"),
    "a parameter's nth": ("fn third(s: &str) -> Option<char> {\n    s.nth(2) // here\n}\n// main\n"
                          "println!(\"{:?}\", third(\"abc\"));", "nth", "&str"),
    "a function's result's last": ("println!(\"{:?}\", named().last()); // here", "last", "String"),
    "a to_string's into_iter": ("let s = n.to_string();\nfor c in s.into_iter() { // here\n    println!(\"{}\", c);\n}",
                                "into_iter", "String"),
    "a closure's parameter": ("let f = |s: &str| s.first(); // here\nprintln!(\"{:?}\", f(\"ab\"));", "first", "&str"),
    "a String that a &str met": ("let s = String::from(\"a\");\nlet mut t = \"b\";\nt = &s;\n"
                                 "println!(\"{:?}\", t.first()); // here", "first", "&str"),
    "a list's element": ("let v = vec![String::from(\"ab\")];\nfor s in &v {\n    println!(\"{}\", s.count()); // here\n}",
                         "count", "String"),
    "a field": ("let w = W { name: named() };\nprintln!(\"{:?}\", w.name.first()); // here", "first", "String"),
    "a machine's own step": ("println!(\"{}\", String::from(\"ça\").char_count()); // here", "char_count", "String"),
    "a list change": ("let mut s = named();\ns.sort(); // here\nprintln!(\"{}\", s);", "sort", "String"),
    "a tuple's len": ("println!(\"{}\", (1, 2).len()); // here", "len", "(i32, i32)"),
    "a returned tuple's iter": ("println!(\"{}\", pair().iter().count()); // here", "iter", "(u8, _)"),
    "a tuple in a local's first": ("let t = (n, 2u8);\nprintln!(\"{:?}\", t.first()); // here", "first", "(usize, u8)"),
    "a tuple's to_string": ("let t = (1u8, 2u8);\nprintln!(\"{}\", t.to_string()); // here", "to_string", "(u8, u8)"),
}


def source_of(body):
    return in_main(body, PRELUDE)


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_names_the_method_the_type_and_the_line(name, tmp_path):
    body, method, type_ = REFUSED[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, ("E0599",))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: {type_} üzerinde '{method}' yöntemi yok" in ours.stderr, ours.stderr


# Beside each refused call, the nearest that rustc builds: Rust's own methods of texts and tuples, those of the
# prelude's traits, and texts behind a `Box`, an `Rc` or a `RefCell`, whose own methods come first.
AGREED = {
    "a text's own": "let s = String::from(\"héllo\");\nprintln!(\"{:?} {} {} {:?}\", \"abc\".chars().next(), s.len(), "
                    "s.chars().count(), s.chars().rev().collect::<String>());\n"
                    "println!(\"{:?} {:?} {:?}\", named().chars().last(), s.char_indices().nth(1), s.split_once('l'));",
    "the prelude's traits on texts": "let s = named();\nlet t: &str = \"ab\";\nlet o: String = t.into();\n"
                                     "println!(\"{} {:?} {} {} {:?}\", s.clone(), s.cmp(&o), s.eq(&o), t.to_owned(), "
                                     "s.as_str().max(\"b\"));\nlet r: &str = s.as_ref();\nprintln!(\"{}\", r);",
    "the prelude's traits on tuples": "let t = (n, 2u8);\nlet u = t.clone();\n"
                                      "println!(\"{:?} {:?} {} {:?} {:?}\", u, t.cmp(&(1, 3)), t.eq(&u), t.max((0, 9)), "
                                      "pair().clamp((0, 'a'), (1, 'b')));\nprintln!(\"{} {}\", t.0, pair().1);",
    "texts behind holders": "let b = Box::new(named());\nlet r = Rc::new(String::from(\"xyz\"));\n"
                            "let c = RefCell::new(String::from(\"q\"));\nc.borrow_mut().push('!');\n"
                            "println!(\"{} {} {} {:?}\", b.len(), r.chars().count(), c.borrow(), c.take());",
    "a tuple's parts and a text's iterators": "let t = (String::from(\"ab\"), vec![1, 2]);\n"
                                              "println!(\"{} {}\", t.0.chars().rev().collect::<String>(), "
                                              "t.1.iter().count());\nfor (i, c) in \"xy\".chars().enumerate() {\n"
                                              "    println!(\"{} {}\", i, c);\n}",
}


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_calls_that_rustc_builds_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# What a library trait brought by `use`, or a trait of the program's for `str`, `String`, a tuple or every type, may
# add is not refused. (The machine looks at no impl for a value of the library's types, which is another matter.)
ADDED = {
    "a library trait by use": "use std::borrow::Borrow;\nuse std::fmt::Write;\nlet mut s = named();\n"
                              "s.write_str(\"!\").unwrap();\nlet b: &str = s.borrow();\nprintln!(\"{}\", b);",
    "a trait of the program's on str": "trait Initial { fn first(&self) -> Option<char>; }\n"
                                       "impl Initial for str { fn first(&self) -> Option<char> { self.chars().last() } }\n"
                                       "// main\nprintln!(\"{:?}\", \"abc\".first());",
    "a trait of the program's on String": "trait Count { fn count(&self) -> usize; }\n"
                                          "impl Count for String { fn count(&self) -> usize { self.len() * 10 } }\n"
                                          "// main\nprintln!(\"{}\", named().count());",
    "a blanket trait of the program's": "trait Show { fn show(&self) -> String; }\n"
                                        "impl<T: std::fmt::Debug> Show for T { fn show(&self) -> String { format!(\"{:?}\", self) } }\n"
                                        "// main\nprintln!(\"{} {}\", \"ab\".show(), (1, 'c').show());",
}


@pytest.mark.parametrize("name", ADDED)
def test_what_a_trait_may_add_is_not_refused(name, tmp_path):
    source = tmp_path / "added.rs"
    source.write_text(source_of(ADDED[name]))
    subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "added", source], check=True, capture_output=True)
    assert subprocess.run([FORJ, "build", source], capture_output=True).returncode == 0


# `str`'s own `as_str` is unstable (E0658), so a `&str` has none, by whatever door it comes; and a range of a list or a
# text is a `[T]` or a `str`, which is not `Clone` (E0599), wherever the list lies.
NOT_THERE = {
    "as_str of a literal": ("println!(\"{}\", \"abc\".as_str()); // here", "E0658"),
    "as_str of a trim": ("let s = named();\nprintln!(\"{}\", s.trim().as_str()); // here", "E0658"),
    "as_str of a parameter": ("fn f(s: &str) -> &str {\n    s.as_str() // here\n}\n// main\nprintln!(\"{}\", f(\"x\"));", "E0658"),
    "as_str of a list's element in a for": ("let v = vec![\"a\"];\nfor s in &v {\n    println!(\"{}\", s.as_str()); // here\n}", "E0658"),
    "as_str in a closure given to map": ("let o: Option<&str> = Some(\"a\");\n"
                                         "println!(\"{:?}\", o.map(|s| s.as_str())); // here", "E0658"),
    "as_str of a walk's next": ("let s = named();\nprintln!(\"{}\", s.split('b').next().unwrap().as_str()); // here", "E0658"),
    "clone of a range of a list's element": ("let v = vec![vec![1, 2, 3]];\nlet w = v[0][0..1].clone(); // here\n"
                                             "println!(\"{:?}\", w);", "E0599"),
    "clone of a whole range of a list": ("let v = vec![1, 2];\nlet w = v[..].clone(); // here\nprintln!(\"{:?}\", w);", "E0599"),
    "clone of a range of a slice parameter": ("fn f(v: &[i32]) -> Vec<i32> {\n    v[1..].clone() // here\n}\n// main\n"
                                              "println!(\"{:?}\", f(&[1, 2]));", "E0599"),
    "clone of a range of a text": ("let s = named();\nlet w = s[0..1].clone(); // here\nprintln!(\"{}\", w);", "E0599"),
    "clone of an inclusive range of a field": ("struct S { v: Vec<u8> }\n// main\nlet s = S { v: vec![1, 2] };\n"
                                               "let w = s.v[..=0].clone(); // here\nprintln!(\"{:?}\", w);", "E0599"),
    "clone of a range held in a binding": ("let v = vec![1, 2];\nlet r = 0..1;\nlet w = v[r].clone(); // here\n"
                                           "println!(\"{:?}\", w);", "E0599"),
    "clone of a text's range held in a binding": ("let s = named();\nlet r = ..1;\nlet w = s[r].clone(); // here\n"
                                                  "println!(\"{}\", w);", "E0599"),
    "clone of a range given as a parameter": ("fn f(v: &Vec<i32>, r: std::ops::Range<usize>) -> Vec<i32> {\n"
                                              "    v[r].clone() // here\n}\n// main\nprintln!(\"{:?}\", f(&vec![1, 2], 0..1));",
                                              "E0599"),
    # A list, a map or an `Option` is `Clone` only where what it holds is: of one that holds what is not, a value
    # or a `&mut` has no `clone`.
    "clone of a list of what is not Clone": ("struct N(i32);\n// main\nlet v = vec![N(1)];\nlet w = v.clone(); // here\n"
                                             "println!(\"{}\", w.len());", "E0599"),
    "clone of an Option of what is not Clone, through &mut": (
        "struct N(i32);\n// main\nlet mut o = Some(N(1));\nlet p = &mut o;\nlet w = p.clone(); // here\n"
        "println!(\"{}\", w.is_some());", "E0599"),
    "clone of an element that is a list of what is not Clone": (
        "struct N(i32);\n// main\nlet v = vec![vec![N(1)]];\nlet w = v[0].clone(); // here\nprintln!(\"{}\", w.len());",
        "E0599"),
    "clone of a &mut of a list of a type parameter": ("fn f<T>(v: &mut Vec<T>) -> usize {\n    v.clone().len() // here\n}\n"
                                                      "// main\nprintln!(\"{}\", f(&mut vec![1]));", "E0599"),
    "clone of an Option of a type parameter bound otherwise": (
        "fn f<T: std::fmt::Debug>(o: Option<T>) -> bool {\n    o.clone().is_some() // here\n}\n// main\n"
        "println!(\"{}\", f(Some(1)));", "E0599"),
    "clone of a map given a value before, its key a literal": (
        "struct N(i32);\n// main\nlet mut m = std::collections::HashMap::new();\nm.insert(1, N(1));\n"
        "println!(\"{}\", m.clone().len()); // here", "E0599"),
    "clone of an element given a value before": (
        "struct N(i32);\n// main\nlet mut vs = vec![Vec::new()];\nvs[0].push(N(1));\nlet c = vs[0].clone(); // here\n"
        "println!(\"{}\", c.len());", "E0599"),
}


@pytest.mark.parametrize("name", NOT_THERE)
def test_as_str_of_a_str_and_clone_of_a_range_are_refused(name, tmp_path):
    body, code = NOT_THERE[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, (code,))
    method = "as_str" if "as_str" in name else "clone"
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: " in ours.stderr, ours.stderr
    assert f"'{method}' yöntemi yok" in ours.stderr, ours.stderr


# Where nothing tells what a collection or an `Option` holds where it is cloned, rustc takes its own `clone`, which
# asks its contents to be `Clone`: a value given it later that is not refuses the clone (E0277), by whatever door the
# clone reaches it.
LATER_UNCLONABLE = {
    "a & of a list": "let mut v = Vec::new();\nlet c = (&v).clone(); // here\nv.push(N(1));\nprintln!(\"{}\", c.len());",
    "the list itself": "let mut v = Vec::new();\nlet c = v.clone(); // here\nv.push(N(1));\nprintln!(\"{}\", c.len());",
    "a binding given a & of it": ("let mut v = Vec::new();\nlet r = &v;\nlet c = r.clone(); // here\nv.push(N(1));\n"
                                  "println!(\"{}\", c.len());"),
    "a &mut of a list": "let mut v = Vec::new();\nlet c = (&mut v).clone(); // here\nv.push(N(1));\nprintln!(\"{}\", c.len());",
    "an Option given a value": ("let mut o = None;\nlet c = (&o).clone(); // here\no = Some(N(1));\n"
                                "println!(\"{}\", c.is_some());"),
    "a map given a value": ("let mut m = std::collections::HashMap::new();\nlet c = (&m).clone(); // here\nm.insert(1, N(1));\n"
                            "println!(\"{}\", c.len());"),
    # A field or an element, the clone bound or not.
    "a tuple's field": "let mut t = (Vec::new(), 1);\nlet c = t.0.clone(); // here\nt.0.push(N(1));\nprintln!(\"{}\", c.len());",
    "a field of a generic record": ("let mut s = S { v: Vec::new() };\nprintln!(\"{}\", s.v.clone().len()); // here\n"
                                    "s.v.push(N(1));"),
    "an element of a list": ("let mut vs = vec![Vec::new()];\nlet c = (&vs[0]).clone(); // here\nvs[0].push(N(1));\n"
                             "println!(\"{}\", c.len());"),
    "a field given a new value": ("let mut t = (None, 1);\nlet c = t.0.clone(); // here\nt.0 = Some(N(1));\n"
                                  "println!(\"{}\", c.is_some());"),
    "an element, its list given a list": ("let mut vs = vec![Vec::new()];\nlet c = vs[0].clone(); // here\n"
                                          "vs.push(vec![N(1)]);\nprintln!(\"{}\", c.len());"),
    "a field of a field, given a key and a value": (
        "let mut s = S { v: vec![(1, std::collections::HashMap::new())] };\nlet c = s.v[0].1.clone(); // here\n"
        "s.v[0].1.insert(1, N(1));\nprintln!(\"{}\", c.len());"),
}


@pytest.mark.parametrize("name", LATER_UNCLONABLE)
def test_a_clone_whose_contents_are_shown_not_clone_later_is_refused(name, tmp_path):
    source = source_of("struct N(i32);\nstruct S<T> {\n    v: Vec<T>,\n}\n// main\n" + LATER_UNCLONABLE[name])
    ours = refused_by_both(source, tmp_path, ("E0277",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: bu 'clone'" in ours.stderr, ours.stderr


def test_clones_of_what_holds_clone_or_references_and_of_held_ranges_agree(tmp_path):
    source = source_of("""struct N(i32);
#[derive(Clone, Debug)]
struct M(i32);
fn part(v: &Vec<i32>, r: std::ops::Range<usize>) -> Vec<i32> {
    v[r.clone()].to_vec()
}
fn same<T>(v: &Vec<T>) -> usize { v.clone().len() }
fn twice<T: Clone>(v: &mut Vec<T>) -> usize { v.clone().len() + same(v) }
// main
let n = N(1);
let mut v = Vec::new();
let c = (&v).clone();
v.push(M(1));
let mut refs = Vec::new();
let d = refs.clone();
refs.push(&n);
let ns = vec![N(2)];
let e = (&ns).clone();
let o = Some(N(3));
let f = o.as_ref().clone();
let g = (&o).clone();
let r = 0..2;
let w = vec![1, 2, 3];
let s = String::from("abc");
let mut t = (Vec::new(), Vec::new());
let h = t.0.clone();
t.0.push(M(5));
let i = t.1.clone();
t.1.push(&n);
let mut vs = vec![Vec::new()];
let j = vs[0].clone().len();
vs[0].push(&n);
let mut u = (None, 1);
let k = u.0.clone();
u.0 = Some(M(6));
let mut ws = vec![Vec::new()];
ws[0].push(N(7));
let l = (&ws[0]).clone().len();
let mut xs = vec![Vec::new()];
xs[0].push(&n);
let x = xs[0].clone().len();
xs.push(vec![&n]);
println!("{:?} {} {} {} {} {} {:?} {:?} {} {}", c, d.len(), refs.len(), e.len(), f.is_some(), g.is_some(),
         part(&w, 1..3), w[r.clone()].to_vec(), &s[r.clone()], twice(&mut vec![M(4)]));
println!("{:?} {} {} {:?} {} {} {}", h, i.len(), j, k, vs[0].len(), l, x);""")
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


def test_as_str_of_a_string_and_copies_of_a_range_agree(tmp_path):
    source = source_of("""fn p(s: &String) -> &str { s.as_str() }
fn q(s: &mut String) -> usize { s.as_str().len() }
// main
let s = String::from("ab");
let v = vec![String::from("x"), String::from("y")];
let w: Vec<&str> = v.iter().map(|s| s.as_str()).collect();
let o = Some(String::from("z"));
let r = Rc::new(String::from("rc"));
let b = Box::new(String::from("bx"));
let mut m = String::from("m");
let mut it = "abc".chars();
it.next();
let f = |s: &String| s.as_str().len();
for t in &v {
    print!("{}", t.as_str());
}
let t = &&s;
println!("{} {} {} {:?} {:?} {} {} {} {} {}", s.as_str(), p(&s), q(&mut m), w, o.as_ref().map(|x| x.as_str()),
         r.as_str(), b.as_str(), it.as_str(), f(&s), t.as_str());
let l = vec![1, 2, 3];
println!("{:?} {:?} {:?} {} {}", l[1..].to_vec(), (&l[..2]).clone(), l[..1].to_owned(), l.clone()[0..1].len(),
         s[..1].to_owned());""")
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# A method of the library on a value of a type parameter is one that a bound gives it (or any type has): of one that
# no bound gives, rustc knows nothing, and the machine would answer it from the text, tuple or list that a caller
# gave. The complaint names the type parameter, the method and the line.
UNBOUNDED = {
    "a text's first": "fn f<T: std::fmt::Debug>(x: T) {\n    println!(\"{:?}\", x.first()); // here\n}\n// main\nf(named());",
    "a text's iter, in a generic impl": "struct H<T> { x: T }\n"
                                        "impl<T> H<T> {\n    fn f(&self) -> usize { self.x.iter().count() } // here\n}\n"
                                        "// main\nprintln!(\"{}\", H { x: named() }.f());",
    "a text's len, in a generic impl": "struct H<T> { x: T }\nimpl<T> H<T> {\n    fn f(&self) -> usize { self.x.len() } // here\n}\n"
                                       "// main\nprintln!(\"{}\", H { x: named() }.f());",
    "a text's windows": "fn f<T>(x: T) -> usize {\n    x.windows(2).count() // here\n}\n// main\nprintln!(\"{}\", f(named()));",
    "a text's sort": "fn f<T>(mut x: T) -> T {\n    x.sort(); // here\n    x\n}\n// main\nprintln!(\"{}\", f(named()));",
    "a list's len, where the bound is Debug": "fn f<T: std::fmt::Debug>(x: T) -> usize {\n    x.len() // here\n}\n// main\n"
                                              "println!(\"{}\", f(vec![1]));",
    "a number's to_string, unbounded": "fn f<T>(x: T) -> String {\n    x.to_string() // here\n}\n// main\n"
                                       "println!(\"{}\", f(n));",
    "a number's method on a clone, where the bound is Clone": "fn f<T: Clone>(x: &T) -> u32 {\n"
                                                               "    x.clone().count_ones() // here\n}\n// main\n"
                                                               "println!(\"{}\", f(&3u8));",
    "a tuple's iter, rev and next": "fn f<T: std::fmt::Debug>(x: &T) {\n    println!(\"{:?}\", x.iter().rev().next()); // here\n}\n"
                                    "// main\nf(&(1, 2));",
    "a tuple's len, where the bounds are PartialOrd and Display": "fn f<T: PartialOrd + std::fmt::Display>(x: T) -> usize {\n"
                                                                  "    x.len() // here\n}\n// main\nprintln!(\"{}\", f(n));",
    "a text's len, where the bound is AsRef<str>": "fn f<T: AsRef<str>>(x: T) -> usize {\n    x.len() // here\n}\n"
                                                   "// main\nprintln!(\"{}\", f(named()));",
    "a tuple's reverse": "fn f<T: std::fmt::Debug>(mut x: T) {\n    x.reverse(); // here\n    println!(\"{:?}\", x);\n}\n// main\n"
                         "f((1, 2));",
}


@pytest.mark.parametrize("name", UNBOUNDED)
def test_a_method_that_no_bound_gives_is_refused(name, tmp_path):
    source = source_of(UNBOUNDED[name])
    ours = refused_by_both(source, tmp_path, ("E0599",))
    method = next(m for m in re.findall(r"\.(\w+)\(", source.splitlines()[marked_line(source) - 1])
                  if m not in ("clone", "f"))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: 'T' türünün sınırları ona" in ours.stderr, ours.stderr
    assert f"'{method}'" in ours.stderr, ours.stderr


# Where a trait of the program's bounds the type parameter, which an impl may give any type, the machine meets the
# text or the tuple only when the call runs: a list's method, which neither Rust's type has, stops there with a panic
# that names it and the kind, rather than answering from a list of characters or parts.
UNTOLD = {
    "a text's windows": ("trait Named { fn name(&self) -> String; }\n"
                         "impl Named for String { fn name(&self) -> String { self.clone() } }\n"
                         "fn f<T: Named>(x: T) -> usize { x.windows(2).count() }\n// main\nprintln!(\"{}\", f(named()));",
                         "String", "windows"),
    "a tuple's len": ("trait Named { fn name(&self) -> String; }\n"
                      "impl Named for (usize, i32) { fn name(&self) -> String { String::new() } }\n"
                      "fn f<T: Named>(x: T) -> usize { x.len() }\n// main\nprintln!(\"{}\", f((n, 2)));", "demet", "len"),
}


@pytest.mark.parametrize("name", UNTOLD)
def test_a_lists_method_on_an_untold_text_or_tuple_stops_naming_it(name, tmp_path):
    body, kind, method = UNTOLD[name]
    source = source_of(body)
    refused_by_both(source, tmp_path, ("E0599",))
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and f"{kind} üzerinde '{method}' yöntemi yok" in ran.stderr, ran.stderr


# Beside them, what the bounds give, and what every type and every `&` has, which rustc builds.
BOUNDED = {
    "the methods that library bounds give": "struct H<T> { x: T }\nimpl<T: Clone> H<T> { fn f(&self) -> T { self.x.clone() } }\n"
        "fn g<T: AsRef<str>>(x: T) -> usize { let s = x.as_ref(); s.len() + x.as_ref().chars().count() }\n"
        "fn h<T: std::fmt::Display + PartialOrd>(a: T, b: T) -> String { if a < b { a.to_string() } else { b.to_string() } }\n"
        "fn k<T: Ord + Copy>(a: T, b: T) -> T { a.max(b).min(a.clamp(a, b)) }\n"
        "fn m<T: Into<String>>(x: T) -> usize { let s: String = x.into(); s.len() }\n"
        "fn d<T: std::ops::Deref<Target = str>>(x: T) -> usize { x.len() }\n"
        "fn e<T>(x: T) -> usize where T: IntoIterator<Item = u8> { x.into_iter().count() }\n"
        "// main\nprintln!(\"{} {} {} {} {} {} {}\", H { x: 3 }.f(), g(\"ab\"), h(1, 2), k(3, 4), m(\"xy\"), "
        "d(String::from(\"q\")), e(vec![1, 2]));",
    "what every type and every & has": "fn f<T>(x: &T) -> &T { x.clone() }\nfn g<T: Clone>(x: &T) -> T { x.clone() }\n"
        "fn c<T>(x: T) -> T { x.into() }\n"
        "// main\nprintln!(\"{} {} {}\", f(&1), g(&2), c(3));",
}


@pytest.mark.parametrize("name", BOUNDED)
def test_what_the_bounds_give_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(BOUNDED[name]), tmp_path)
    assert ours == theirs


# A walk's own methods on a value of a type parameter that no bound makes a walk, and a value that is surely none (a
# text, a number, a collection) given where a bound asks for one: rustc refuses both, where the machine would answer
# from the characters of a text or the parts of a tuple. The complaint names the line.
NO_WALK = {
    "next, where the bound is AsRef<str>": ("fn f<T: AsRef<str>>(mut t: T) -> Option<char> {\n    t.next() // here\n}\n"
                                             "// main\nprintln!(\"{:?}\", f(named()));", "E0599"),
    "nth of a tuple": ("fn f<T: std::fmt::Debug>(x: T) {\n    println!(\"{:?}\", x.nth(0)); // here\n}\n// main\n"
                       "f(pair());", "E0599"),
    "next of a tuple": ("fn f<T>(mut x: T) {\n    println!(\"{:?}\", x.next()); // here\n}\n// main\nf(pair());",
                        "E0599"),
    "count, in a function of that name": ("fn count<T: std::fmt::Display>(t: T) -> usize {\n    t.count() // here\n}\n"
                                          "// main\nprintln!(\"{}\", count(named()));", "E0599"),
    "rev, where the bound is Clone": ("fn f<T: Clone>(t: T) -> String {\n    t.rev().collect() // here\n}\n// main\n"
                                      "println!(\"{}\", f(\"abc\"));", "E0599"),
    "count of a clone, in a generic impl": ("struct H<T> { x: T }\nimpl<T: Clone> H<T> {\n"
                                            "    fn f(&self) -> usize { self.x.clone().count() } // here\n}\n// main\n"
                                            "println!(\"{}\", H { x: named() }.f());", "E0599"),
    "a String given for T: Iterator": ("fn f<T: Iterator<Item = char>>(mut t: T) -> Option<char> { t.next() }\n"
                                       "// main\nprintln!(\"{:?}\", f(named())); // here", "E0277"),
    "a String given where a where bounds": ("fn f<T>(t: T) -> usize where T: Iterator<Item = char> { t.count() }\n"
                                            "// main\nprintln!(\"{}\", f(\"abc\".to_string())); // here", "E0277"),
    "a &str given for impl Iterator": ("fn f(t: impl Iterator<Item = char>) -> usize { t.count() }\n// main\n"
                                       "println!(\"{}\", f(\"abc\")); // here", "E0277"),
    "a Vec given for I: Iterator": ("fn f<I: Iterator<Item = char>>(t: I) -> usize { t.count() }\n// main\n"
                                    "println!(\"{}\", f(vec!['a', 'b'])); // here", "E0277"),
    "a number given for &mut I": ("fn f<I: Iterator<Item = i32>>(t: &mut I) -> Option<i32> { t.next() }\n// main\n"
                                  "let mut k = 5;\nprintln!(\"{:?}\", f(&mut k)); // here", "E0277"),
}


@pytest.mark.parametrize("name", NO_WALK)
def test_a_walks_method_needs_a_walk(name, tmp_path):
    body, code = NO_WALK[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, (code,))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır: " in ours.stderr, ours.stderr
    assert "yürüyüş (Iterator)" in ours.stderr, ours.stderr


# Beside them, what rustc builds: a character's case, which Rust gives as a walk of characters, a text's and a
# tuple's own methods through type parameters, the parts that a tuple pattern's rest leaves, and bytes.
UNTOLD_AGREED = {
    "a character's case as a walk": "println!(\"{:?} {} {:?} {} {:?} {}\", 'A'.to_lowercase().next(), "
                                    "'ß'.to_uppercase().rev().collect::<String>(), 'ß'.to_uppercase().nth(1), "
                                    "'x'.to_uppercase().count(), 'a'.to_uppercase().last(), 'Q'.to_lowercase());",
    "texts and tuples through type parameters": "fn f<T: AsRef<str>>(x: T) -> (usize, Option<char>, bool) {\n"
                                                "    let s = x.as_ref();\n    (s.len(), s.chars().rev().next(), s.contains('b'))\n}\n"
                                                "fn g<T: Ord + Clone>(a: T, b: T) -> T { a.clone().max(b) }\n"
                                                "fn h<T: std::ops::Deref<Target = str>>(x: T) -> Option<char> { x.chars().nth(1) }\n"
                                                "// main\nprintln!(\"{:?} {:?} {:?} {:?}\", f(named()), g((1, 'a'), (1, 'b')), "
                                                "g(named(), String::from(\"b\")), h(named()));",
    "what a tuple pattern's rest leaves": "fn last<T, U: Copy>(t: (T, u8, U)) -> U { let (.., u) = t; u }\n// main\n"
                                          "let (.., z) = (1, 2, 3);\nlet (a, .., b) = (n, 'c', \"d\", 4.5);\n"
                                          "let [h, .., l] = [1, 2, 3];\n"
                                          "let m = match pair() { (0, ..) => 0, (.., 'x') => 1, _ => 2 };\n"
                                          "println!(\"{} {} {} {} {} {} {}\", z, a, b, h, l, m, last((\"q\", 1, 'r')));",
    "bytes": "let s = named();\nprintln!(\"{:?} {:?} {:?}\", b\"abc\".first(), s.as_bytes().iter().rev().next(), "
             "s.bytes().rev().nth(0));",
    "walks given where a bound asks for one": "struct Counter { n: u32 }\nimpl Iterator for Counter {\n"
        "    type Item = u32;\n    fn next(&mut self) -> Option<u32> {\n        self.n += 1;\n"
        "        if self.n < 4 { Some(self.n) } else { None }\n    }\n}\n"
        "fn first<T: Iterator<Item = char>>(mut t: T) -> Option<char> { t.next() }\n"
        "fn words<'a, I: Iterator<Item = &'a str>>(i: I) -> usize { i.count() }\n"
        "fn ints<I>(it: I) -> usize where I: Iterator<Item = i32> { it.count() }\n"
        "fn total<I: Iterator<Item = u32>>(it: I) -> u32 { it.sum() }\n"
        "fn both<T: Iterator<Item = char> + Clone>(t: T) -> usize { t.clone().count() + t.count() }\n"
        "fn back(t: impl DoubleEndedIterator<Item = char>) -> String { t.rev().collect() }\n"
        "fn second<I: Iterator<Item = char>>(it: &mut I) -> Option<char> { it.nth(1) }\n"
        "fn texts<I: Iterator<Item = String>>(i: I) -> usize { i.count() }\n// main\n"
        "let c = 'a';\nlet s = String::from(\"a,b c\");\nlet v = vec!['x', 'y'];\nlet w = vec![3, 4];\n"
        "println!(\"{:?} {:?} {:?} {:?}\", first(c.to_lowercase()), first(s.chars()), first(\"ab\".chars().rev()), "
        "first(v.into_iter()));\n"
        "println!(\"{} {} {} {}\", words(s.split(',')), words(s.split_whitespace()), words(s.lines()), "
        "words(s.split(',').map(|p| p.trim())));\n"
        "println!(\"{} {} {} {}\", ints(0..3), ints(w.iter().map(|x| x * 2)), ints(w.iter().copied().chain(vec![1])), "
        "total(Counter { n: 0 }));\n"
        "println!(\"{} {} {}\", both('ß'.to_uppercase()), back('ß'.to_uppercase()), back(s.chars()));\n"
        "let mut it = s.chars();\n"
        "println!(\"{:?} {:?} {} {}\", second(&mut it), second(&mut 'ﬃ'.to_uppercase()), "
        "texts(s.split(',').map(String::from)), ints(w.chunks(1).map(|c| c[0])));\n"
        "for u in c.to_uppercase() {\n    print!(\"{u}\");\n}\n"
        "println!(\"{:?} {}\", c.to_lowercase().next(), c.to_uppercase().count());",
}


@pytest.mark.parametrize("name", UNTOLD_AGREED)
def test_what_rustc_builds_beside_them_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(UNTOLD_AGREED[name]), tmp_path)
    assert ours == theirs
