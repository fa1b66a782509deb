"""What an `Rc`, a `RefCell` or a `Cell` holds, judged by rustc: the checks that work on a value of a known type work
on it through every holder and every door that reaches one (a local, a field, a parameter, a function's result):
a method that Rust's type lacks, a missing trait, two types for one value and a change through a `borrow()` are
refused as rustc refuses them, naming the line; the nearest programs that rustc builds print what rustc's build
prints and end alike, and so does a zip over what was cloned out of a cell."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, marked_line, refused_by_both

PRELUDE = """
use std::cell::{Cell, RefCell};
use std::collections::HashMap;
use std::rc::Rc;
struct Held { names: Rc<RefCell<Vec<String>>>, count: Cell<u8>, title: RefCell<String> }
fn shared() -> Rc<RefCell<Vec<i32>>> { Rc::new(RefCell::new(vec![3, 1, 2])) }
fn held() -> Held {
    Held { names: Rc::new(RefCell::new(vec![String::from("ayşe")])), count: Cell::new(1), title: RefCell::new(String::from("t")) }
}
"""

# Each program marks with `// here` the line that rustc refuses, with the error codes it may give and the words that
# forj's complaint holds.
REFUSED = {
    # a method that Rust's type lacks
    "a RefCell's text": ("let c = RefCell::new(String::from(\"abc\"));\nprintln!(\"{:?}\", c.borrow().first()); // here",
                         ("E0599",), "String", "'first'"),
    "an Rc of a RefCell's text": ("let c = Rc::new(RefCell::new(String::from(\"abc\")));\n"
                                  "println!(\"{:?}\", c.borrow().first()); // here", ("E0599",), "String", "'first'"),
    "an Rc's text": ("let r = Rc::new(String::from(\"ab\"));\nprintln!(\"{}\", r.iter().count()); // here", ("E0599",),
                     "String", "'iter'"),
    "what a Cell's take gives": ("let c = Cell::new(String::from(\"ab\"));\nlet s = c.take();\n"
                                 "println!(\"{:?}\", s.last()); // here", ("E0599",), "String", "'last'"),
    "a clone out of a shared cell": ("let a = Rc::new(RefCell::new(String::from(\"x\")));\nlet b = Rc::clone(&a);\n"
                                     "let t = b.borrow().clone();\nprintln!(\"{:?}\", t.nth(0)); // here", ("E0599",),
                                     "String", "'nth'"),
    "a RefCell's tuple": ("let c = RefCell::new((1, 2));\nprintln!(\"{}\", c.borrow().len()); // here", ("E0599",),
                          "(i32, i32)", "'len'"),
    "an element of a field's list": ("let h = held();\nprintln!(\"{:?}\", h.names.borrow()[0].first()); // here",
                                     ("E0599",), "String", "'first'"),
    "a field's text": ("let h = held();\nh.title.borrow_mut().reverse(); // here", ("E0599",), "String", "'reverse'"),
    "a parameter's text": ("fn last(c: &RefCell<String>) -> Option<char> {\n    c.borrow().last() // here\n}\n// main\n"
                           "println!(\"{:?}\", last(&RefCell::new(String::from(\"ab\"))));", ("E0599",), "String",
                           "'last'"),
    "a method of what a RefCell holds on the RefCell": ("let c = RefCell::new(String::from(\"ab\"));\n"
                                                       "println!(\"{}\", c.len()); // here", ("E0599",),
                                                       "RefCell<String>", "'len'"),
    "a method of what a Cell holds on the Cell": ("let c = Rc::new(Cell::new(vec![1u8]));\n"
                                                  "println!(\"{}\", c.iter().count()); // here", ("E0599",),
                                                  "Cell<", "'iter'"),
    # a missing trait
    "a sort of floats in a RefCell": ("let c = RefCell::new(vec![1.5, 0.5]);\nc.borrow_mut().sort(); // here",
                                      ("E0277",), "'sort'", "Ord"),
    "a sort of floats in an Rc of a RefCell": ("let c: Rc<RefCell<Vec<f64>>> = Rc::new(RefCell::new(Vec::new()));\n"
                                               "c.borrow_mut().push(n as f64);\nc.borrow_mut().sort(); // here",
                                               ("E0277",), "'sort'", "f64"),
    "a float key in a RefCell's map": ("let c = RefCell::new(HashMap::new());\n"
                                       "c.borrow_mut().insert(1.5, 2); // here", ("E0277",), "HashMap", "{float}"),
    "max of floats through an Rc": ("let r = Rc::new(vec![2.0, 1.0]);\nprintln!(\"{:?}\", r.iter().max()); // here",
                                    ("E0277",), "'max'", "Ord"),
    # two types for one value
    "a String pushed into a RefCell's i32s": ("let c: RefCell<Vec<i32>> = RefCell::new(Vec::new());\n"
                                              "c.borrow_mut().push(String::from(\"x\")); // here", ("E0308",), "i32",
                                              "String"),
    "a String pushed into a function's cell": ("let c = shared();\nc.borrow_mut().push(String::new()); // here",
                                               ("E0308",), "i32", "String"),
    "a text set into a field's Cell": ("let h = held();\nh.count.set(String::from(\"9\")); // here", ("E0308",), "u8",
                                       "String"),
    "a float given to an integer's cell": ("let c = Rc::new(Cell::new(5u8));\nc.set(1.5); // here", ("E0308",), "u8",
                                           "{float}"),
    # a change through what rustc lends as a `&`
    "a push through a borrow": ("let c = RefCell::new(vec![1]);\nc.borrow().push(2); // here", ("E0596",), "'borrow'"),
    "a push through a bound guard": ("let c = RefCell::new(vec![1]);\nlet b = c.borrow();\nb.push(2); // here",
                                     ("E0596",), "'b'"),
    "a field set through an Rc's borrow": ("struct P { x: i32 }\n// main\nlet c = Rc::new(RefCell::new(P { x: 0 }));\n"
                                           "c.borrow().x += 5; // here", ("E0594",), "'borrow'"),
    "a push through an Rc": ("let r = Rc::new(vec![1]);\nr.push(2); // here", ("E0596",), "'r'"),
    # an `Rc` lends only `&`s of what it holds, however its binding is declared, by every door that changes it
    "a push through an Rc bound with mut": ("let mut r = Rc::new(vec![1]);\nr.push(2); // here", ("E0596",),
                                            "'push'", "Rc"),
    "a sort through an Arc": ("let mut r = std::sync::Arc::new(vec![2, 1]);\nr.sort(); // here", ("E0596",),
                              "'sort'", "Arc"),
    "iter_mut through an Rc": ("let mut r = Rc::new(vec![1]);\nfor x in r.iter_mut() { // here\n    *x += 1;\n}",
                               ("E0596",), "'iter_mut'"),
    "an element assigned through an Rc": ("let mut r = Rc::new(vec![1]);\nr[0] += 5; // here", ("E0596",), "Rc"),
    "a field assigned through an Rc": ("struct P { x: i32 }\n// main\nlet mut r = Rc::new(P { x: 0 });\n"
                                       "r.x = 1; // here", ("E0594",), "Rc"),
    "an assignment through a deref of an Rc": ("let mut r = Rc::new(5);\n*r = 6; // here", ("E0594",), "Rc"),
    "a &mut of what an Rc holds": ("let mut r = Rc::new(vec![1]);\nlet m = &mut *r; // here\nm.push(2);",
                                   ("E0596",), "Rc"),
    "a program's &mut self method through an Rc": ("struct P { x: i32 }\nimpl P { fn bump(&mut self) { self.x += 1; } }"
                                                   "\n// main\nlet mut r = Rc::new(P { x: 0 });\nr.bump(); // here",
                                                   ("E0596",), "'bump'", "Rc"),
    "a trait's &mut self method for a Vec through an Rc": ("trait Grow { fn grow(&mut self); }\n"
                                                           "impl Grow for Vec<i32> { fn grow(&mut self) { self.push(0); } }"
                                                           "\n// main\nlet mut r = Rc::new(vec![1]);\nr.grow(); // here",
                                                           ("E0596",), "'grow'"),
    "a push_str through an Rc of a String": ("let mut r = Rc::new(String::from(\"a\"));\nr.push_str(\"b\"); // here",
                                             ("E0596",), "'push_str'"),
    "a push through an Rc in a field": ("struct H { r: Rc<Vec<i32>> }\n// main\nlet mut h = H { r: Rc::new(vec![1]) };\n"
                                        "h.r.push(2); // here", ("E0596",), "'push'"),
    "a push through an Rc parameter": ("fn add(mut r: Rc<Vec<i32>>) {\n    r.push(1); // here\n}\n// main\n"
                                       "add(Rc::new(vec![]));", ("E0596",), "'push'"),
    "a push through an Rc's clone": ("let a = Rc::new(vec![1]);\nlet mut b = Rc::clone(&a);\nlet mut c = a.clone();\n"
                                     "b.push(2); // here\nc.push(3);", ("E0596",), "'push'"),
    "a push into an element through an Rc": ("let mut r = Rc::new(vec![vec![1]]);\nr[0].push(2); // here",
                                             ("E0596",), "'push'"),
    "a &mut of an Rc given for a &mut of what it holds": ("fn add(v: &mut Vec<i32>) {\n    v.push(2);\n}\n// main\n"
                                                          "let mut r = Rc::new(vec![1]);\nadd(&mut r); // here",
                                                          ("E0596",), "Rc"),
    "a RefCell's get_mut through an Rc": ("let mut r = Rc::new(RefCell::new(vec![1]));\nr.get_mut().push(2); // here",
                                          ("E0596",), "'get_mut'"),
}


def source_of(body):
    return in_main(body, PRELUDE)


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_through_a_holder_is_refused(name, tmp_path):
    body, codes, *words = REFUSED[name]
    source = source_of(body)
    ours = refused_by_both(source, tmp_path, codes)
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır:" in ours.stderr, ours.stderr
    for word in words:
        assert word in ours.stderr, ours.stderr


# Beside the refused ones, the nearest programs that rustc builds, through the same holders and doors.
AGREED = {
    "a RefCell's text": "let c = RefCell::new(String::from(\"abc\"));\nc.borrow_mut().push_str(\"déf\");\n"
                        "println!(\"{} {:?} {} {:?}\", c.borrow().len(), c.borrow().chars().next(), "
                        "c.borrow().to_uppercase(), c.borrow().find('d'));\nlet t = c.replace(String::new());\n"
                        "println!(\"{} [{}]\", t, c.borrow());\nprintln!(\"{}\", c.into_inner().is_empty());",
    "an Rc's text": "let r = Rc::new(String::from(\"héllo\"));\nlet s = Rc::clone(&r);\n"
                    "println!(\"{} {} {} {}\", r.len(), s.to_uppercase(), r.chars().rev().collect::<String>(), "
                    "*r == \"héllo\");",
    "a Cell's number": "let c = Cell::new(250u8);\nlet old = c.replace(1);\nc.swap(&Cell::new(2));\n"
                       "c.set(c.get() * 100);\nprintln!(\"{} {} {}\", old, c.get(), c.take());",
    "a RefCell's number overflows in its type": "let c = RefCell::new(5u8);\n*c.borrow_mut() += 200;\n"
                                                "let k = *c.borrow() + 100;\nprintln!(\"{}\", k);",
    "a Cell's number overflows in its type": "let c = Rc::new(Cell::new(5u8));\nlet d = c.clone();\n"
                                             "d.set(d.get() + 200);\nprintln!(\"{}\", c.get());\nc.set(c.get() + 100);",
    "a RefCell's list": "let c = RefCell::new(vec![3, 1, 2]);\nc.borrow_mut().sort();\nc.borrow_mut().push(9);\n"
                        "let w = c.borrow().clone();\nlet x: i32 = *c.borrow().last().unwrap();\n"
                        "println!(\"{:?} {:?} {} {} {:?}\", w, c.borrow().first(), c.borrow().iter().sum::<i32>(), x, "
                        "c.take());",
    "floats sorted by partial_cmp in a RefCell": "let c = RefCell::new(vec![1.5f64, 0.5]);\n"
                                                 "c.borrow_mut().sort_by(|a, b| a.partial_cmp(b).unwrap());\n"
                                                 "println!(\"{:?}\", c.borrow());",
    "a map in a RefCell": "let c = RefCell::new(HashMap::new());\nc.borrow_mut().insert(\"a\", 1);\n"
                          "*c.borrow_mut().entry(\"a\").or_insert(0) += 5;\nprintln!(\"{:?}\", c.borrow().get(\"a\"));",
    "a RefCell's tuple": "let c = RefCell::new((1, String::from(\"p\")));\nc.borrow_mut().0 += 1;\n"
                         "c.borrow_mut().1.push('q');\nprintln!(\"{} {} {:?}\", c.borrow().0, c.borrow().1.len(), "
                         "c.borrow().clone().max((0, String::new())));",
    "fields of holders": "let h = held();\nh.names.borrow_mut().push(\"ali\".to_string());\nh.count.set(h.count.get() + 1);\n"
                         "h.title.borrow_mut().push('!');\nlet first = h.names.borrow()[0].clone();\n"
                         "println!(\"{} {} {} {} {:?}\", first.len(), h.names.borrow().len(), h.count.get(), h.title.borrow(), "
                         "h.names.borrow().iter().map(|s| s.chars().count()).collect::<Vec<_>>());",
    "parameters and results": "fn add(v: &RefCell<Vec<i32>>, x: i32) { v.borrow_mut().push(x); }\n"
                              "fn last(c: &RefCell<String>) -> Option<char> { c.borrow().chars().last() }\n// main\n"
                              "let v = shared();\nadd(&v, 7);\nprintln!(\"{:?} {:?}\", v.borrow(), "
                              "last(&RefCell::new(String::from(\"ab\"))));",
    "a tree of shared nodes": "struct Node { value: i32, children: Vec<Rc<RefCell<Node>>> }\n"
                              "fn total(n: &Rc<RefCell<Node>>) -> i32 {\n    let node = n.borrow();\n"
                              "    node.value + node.children.iter().map(|c| total(c)).sum::<i32>()\n}\n// main\n"
                              "let leaf = Rc::new(RefCell::new(Node { value: 3, children: vec![] }));\n"
                              "let root = Rc::new(RefCell::new(Node { value: 1, children: vec![Rc::clone(&leaf)] }));\n"
                              "leaf.borrow_mut().value += 10;\nroot.borrow_mut().children.push(Rc::new(RefCell::new("
                              "Node { value: 5, children: Vec::new() })));\nprintln!(\"{}\", total(&root));",
    "a counter shared with a closure": "let count = Rc::new(Cell::new(0u8));\nlet c2 = count.clone();\n"
                                       "let bump = move || c2.set(c2.get() + 1);\nbump();\nbump();\n"
                                       "println!(\"{}\", count.get());",
    "the methods of a cell's traits": "let c = RefCell::new(vec![1, 2]);\nlet d = c.clone();\nd.borrow_mut().push(3);\n"
                                      "let a = Cell::new(3);\nlet b = a.clone();\nb.set(4);\n"
                                      "println!(\"{} {:?} {:?} {} {}\", c.eq(&d), d, c.partial_cmp(&d), a < b, "
                                      "a.get() + b.into_inner());",
    "Ord of cells gives a cell": "let a = Cell::new(3);\nlet x = RefCell::new(n as i32);\n"
                                 "println!(\"{:?} {:?} {:?}\", a.to_owned(), Cell::new(3).max(Cell::new(4)), "
                                 "Cell::new(3).clamp(Cell::new(5), Cell::new(9)));\nprintln!(\"{:?} {:?} {:?}\", "
                                 "x.to_owned(), x.min(RefCell::new(2)), std::cmp::max(RefCell::new(1), RefCell::new(0)));",
    "a clone of what an Rc holds, beside one of the Rc": "fn share(r: &Rc<Vec<i32>>) -> Rc<Vec<i32>> {\n    (*r).clone()\n}\n"
                                                         "// main\nlet r = Rc::new(vec![1]);\nlet mut v = (*r).clone();\n"
                                                         "v.push(2);\nlet a = Rc::new(RefCell::new(vec![1]));\n"
                                                         "let b = (*a).clone();\nb.borrow_mut().push(2);\n"
                                                         "let nodes = vec![Rc::new(RefCell::new(1))];\n"
                                                         "for n in nodes.iter() {\n    let m = (*n).clone();\n"
                                                         "    *m.borrow_mut() += 1;\n}\nlet s = share(&r);\n"
                                                         "println!(\"{:?} {:?} {:?} {:?} {:?} {}\", r, v, a, b, nodes, "
                                                         "Rc::ptr_eq(&r, &s));",
    "a list of cells": "let cells = vec![Cell::new(1), Cell::new(2)];\nfor c in &cells {\n    c.set(c.get() * 10);\n}\n"
                       "println!(\"{:?}\", cells.iter().map(|c| c.get()).collect::<Vec<_>>());",
    "a change through borrow_mut and a mut binding": "let c = RefCell::new(vec![1]);\n"
                                                     "let mut g = c.borrow_mut();\ng.push(2);\ndrop(g);\n"
                                                     "let r = Rc::new(RefCell::new(vec![0]));\nr.borrow_mut().push(n as i32);\n"
                                                     "let mut b = Box::new(vec![1]);\nb.push(2);\n"
                                                     "println!(\"{:?} {:?} {:?}\", c.borrow(), r.borrow(), b);",
    "an Rc bound with mut is given another, and read": "let mut r = Rc::new(vec![3, 1]);\n"
                                                       "let n = r.len() + r.iter().count();\nr = Rc::new(vec![n as i32]);\n"
                                                       "let mut a = std::sync::Arc::new(String::from(\"x\"));\n"
                                                       "a = std::sync::Arc::new(a.to_uppercase());\n"
                                                       "println!(\"{:?} {} {}\", r, r[0], a);",
    "an Rc itself changed through a &mut of it": "fn reset(r: &mut Rc<Vec<i32>>) {\n    *r = Rc::new(vec![9]);\n}\n"
                                                 "fn show<T: std::fmt::Debug>(x: &mut T) -> String {\n"
                                                 "    format!(\"{:?}\", x)\n}\n// main\nlet mut r = Rc::new(vec![1]);\n"
                                                 "reset(&mut r);\nlet s = show(&mut r);\n"
                                                 "let m: &mut Rc<Vec<i32>> = &mut r;\n*m = Rc::new(vec![4]);\n"
                                                 "println!(\"{} {:?}\", s, r);",
    "what an Rc holds changed through a cell or a copy": "struct P { x: i32 }\n"
                                                         "impl P { fn bump(&mut self) { self.x += 1; } }\n// main\n"
                                                         "let mut r = Rc::new(RefCell::new(P { x: 1 }));\n"
                                                         "r.borrow_mut().x = 5;\nr.borrow_mut().bump();\n"
                                                         "let c = Rc::new(vec![Cell::new(1)]);\nc[0].set(3);\n"
                                                         "let mut w = c.to_vec();\nw.push(Cell::new(4));\n"
                                                         "let mut k = Rc::new(vec![1]);\nlet mut v = (*k).clone();\n"
                                                         "v.push(2);\nk = Rc::new(v);\n"
                                                         "println!(\"{} {} {} {:?}\", r.borrow().x, c[0].get(), w.len(), k);",
}


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_programs_that_rustc_builds_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# The temporaries of a block's tail are dropped after the block's own bindings, so a guard that the tail makes of a
# `RefCell` that the block owns outlives it (E0597): by each place where the tail keeps its temporaries, and each
# kind of block. Beside them, the forms that rustc builds: a `;` or a statement after it, the guard moved on or ended
# by an `if`'s condition, an arm or a loop, and a cell that the block does not own.
TAIL_PRELUDE = """fn g(n: usize) -> usize { n }
fn drop_it(r: std::cell::Ref<Vec<i32>>) -> usize { r.len() }
fn pick<'a>(c: &'a RefCell<Vec<i32>>) -> &'a RefCell<Vec<i32>> { c }
struct Cells { c: RefCell<Vec<i32>> }
impl Cells { fn cell(&self) -> &RefCell<Vec<i32>> { &self.c } }
struct Lent<'a> { r: &'a RefCell<Vec<i32>> }
struct Plain(i32);
"""
TAIL_GUARDS = {
    "an if let's scrutinee": "let c = RefCell::new(vec![1, 2]);\nif let Some(x) = c.borrow().first() { // here\n"
                             "    println!(\"{x}\");\n}",
    "a match's scrutinee": "let c = RefCell::new(vec![1, 2]);\nmatch c.borrow().first() { // here\n"
                           "    Some(x) => println!(\"{x}\"),\n    None => {}\n}",
    "a method of the guard as a result": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n"
                                         "    c.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f());",
    "a deref of the guard": "fn f() -> i32 {\n    let c = RefCell::new(3);\n    *c.borrow() // here\n}\n"
                            "// main\nprintln!(\"{}\", f());",
    "an operand and borrow_mut": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n"
                                 "    c.borrow_mut().len() + 1 // here\n}\n// main\nprintln!(\"{}\", f());",
    "a call's argument": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n    g(c.borrow().len()) // here\n}\n"
                         "// main\nprintln!(\"{}\", f());",
    "an Rc of a RefCell": "fn f() -> usize {\n    let c = Rc::new(RefCell::new(vec![1]));\n"
                          "    c.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f());",
    "an inner block's tail": "let k = {\n    let d = RefCell::new(3);\n    *d.borrow() // here\n};\nprintln!(\"{k}\");",
    "a tail of a tail": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n    { c.borrow().len() } // here\n}\n"
                        "// main\nprintln!(\"{}\", f());",
    "a closure's body": "let f = || {\n    let c = RefCell::new(3);\n    *c.borrow() // here\n};\nprintln!(\"{}\", f());",
    "a loop's body": "for _ in 0..1 {\n    let c = RefCell::new(vec![1]);\n"
                     "    if let Some(x) = c.borrow().first() { // here\n        println!(\"{x}\");\n    }\n}",
    # every door by which the cell is reached: a reference to it (shadowing, of a reference, given by a function, a
    # method, an `if`, a pattern, an assignment, a field), an element or an `Option` of its own, and a clone of an
    # `Rc` or of a `RefCell`, which is a new owner of the cell, dropped with the block
    "a shadowing reference": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n    let c = &c;\n"
                             "    c.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f());",
    "a reference to a reference": "let k = {\n    let c = RefCell::new(vec![1]);\n    let r = &c;\n    let q = &r;\n"
                                  "    q.borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a reference that a function gives": "let k = {\n    let c = RefCell::new(vec![1]);\n    let r = pick(&c);\n"
                                         "    r.borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a function's result as the receiver": "let k = {\n    let c = RefCell::new(vec![1]);\n"
                                           "    pick(&c).borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a method that lends the cell": "let k = {\n    let h = Cells { c: RefCell::new(vec![1]) };\n"
                                    "    h.cell().borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a field through a reference": "let k = {\n    let h = Cells { c: RefCell::new(vec![1]) };\n    let r = &h;\n"
                                   "    r.c.borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a reference field to a cell of the block": "let k = {\n    let c = RefCell::new(vec![1]);\n"
                                                "    let h = Lent { r: &c };\n    h.r.borrow().len() // here\n};\n"
                                                "println!(\"{k}\");",
    "a reference chosen by an if": "let k = {\n    let c = RefCell::new(vec![1]);\n"
                                   "    let r = if n > 0 { &c } else { &c };\n    r.borrow().len() // here\n};\n"
                                   "println!(\"{k}\");",
    "a reference a tuple pattern takes": "let k = {\n    let c = RefCell::new(vec![1]);\n    let (r, _m) = (&c, 2);\n"
                                         "    r.borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a reference given anew": "let c = RefCell::new(vec![1]);\nlet k = {\n    let d = RefCell::new(vec![2]);\n"
                              "    let mut r = &c;\n    println!(\"{}\", r.borrow().len());\n    r = &d;\n"
                              "    r.borrow().len() // here\n};\nprintln!(\"{k}\");",
    "an element of a list of its own": "let k = {\n    let v = vec![RefCell::new(vec![1])];\n"
                                       "    v[0].borrow().len() // here\n};\nprintln!(\"{k}\");",
    "an Option of its own": "let k = {\n    let o = Some(RefCell::new(vec![1]));\n"
                            "    o.as_ref().unwrap().borrow().len() // here\n};\nprintln!(\"{k}\");",
    "a clone of an Rc given by reference": "fn f(c: &Rc<RefCell<Vec<i32>>>) -> usize {\n    let d = c.clone();\n"
                                           "    d.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f(&shared()));",
    "Rc::clone and a deref": "fn f() -> i32 {\n    let c = Rc::new(RefCell::new(3));\n    let d = Rc::clone(&c);\n"
                             "    *d.borrow() // here\n}\n// main\nprintln!(\"{}\", f());",
    "a clone of an Rc in a closure": "let c = shared();\nlet f = |x: &Rc<RefCell<Vec<i32>>>| {\n    let y = x.clone();\n"
                                     "    y.borrow().len() // here\n};\nprintln!(\"{}\", f(&c));",
    "a clone of a RefCell": "fn f(c: &RefCell<Vec<i32>>) -> usize {\n    let d = c.clone();\n"
                            "    d.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f(&RefCell::new(vec![1])));",
    "a clone of a RefCell through a & whose type is not written": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n"
                                                                  "    let d = &c;\n    let e = d.clone();\n"
                                                                  "    e.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f());",
    "a &mut of the cell": "fn f() -> usize {\n    let mut c = RefCell::new(vec![1]);\n    let r = &mut c;\n"
                          "    r.borrow().len() // here\n}\n// main\nprintln!(\"{}\", f());",
    "a &mut of the cell, borrow_mut in an inner block": "let k = {\n    let mut c = RefCell::new(3);\n    let r = &mut c;\n"
                                                         "    *r.borrow_mut() // here\n};\nprintln!(\"{k}\");",
}
TAIL_AGREED = {
    "a &mut of a cell and a clone through a &, used before the tail or of a cell from outside": (
        "fn len_of(r: &mut RefCell<Vec<i32>>) -> usize {\n    r.borrow().len()\n}\n"
        "fn through(c: &mut RefCell<Vec<i32>>) -> usize {\n    let r = &mut *c;\n    r.borrow().len()\n}\n"
        "fn kept() -> usize {\n    let mut c = RefCell::new(vec![1]);\n    let r = &mut c;\n"
        "    let n = r.borrow().len();\n    n\n}\n"
        "fn cloned() -> usize {\n    let c = RefCell::new(vec![1, 2]);\n    let d = &c;\n    let e = d.clone();\n"
        "    let n = e.borrow().len();\n    n\n}\n"
        "fn outside(c: &RefCell<Vec<i32>>) -> usize {\n    let d = c;\n    let e = &d;\n    e.borrow().len()\n}\n"
        "// main\nlet mut c = RefCell::new(vec![1]);\nlet r = &mut c;\nr.borrow_mut().push(3);\nr.get_mut().push(4);\n"
        "let m = r.borrow().len() as i32;\n*r = RefCell::new(vec![m]);\nlet a = len_of(&mut c);\nlet b = through(&mut c);\n"
        "println!(\"{:?} {a} {b} {} {} {}\", c, kept(), cloned(), outside(&c));\nlet mut k = Cell::new(1);\nlet q = &mut k;\n"
        "q.set(2);\n*q.get_mut() += 1;\nlet mut rc = Rc::new(RefCell::new(1));\nlet p = &mut rc;\n*p.borrow_mut() += 1;\n"
        "println!(\"{} {:?}\", k.get(), rc);"),
    "a ; or a statement after it": "let c = RefCell::new(vec![1, 2]);\nif let Some(x) = c.borrow().first() {\n"
                                   "    println!(\"{x}\");\n};\nlet k = {\n    let d = RefCell::new(3);\n"
                                   "    let k = *d.borrow();\n    k\n};\nmatch c.borrow().first() {\n"
                                   "    Some(x) => println!(\"{x} {k}\"),\n    None => {}\n}\nprintln!(\"end\");",
    "ended or moved on in the tail": "fn f() -> usize {\n    let c = RefCell::new(vec![1]);\n    drop_it(c.borrow())\n}\n"
                                     "fn h() -> usize {\n    let c = RefCell::new(vec![1]);\n"
                                     "    if c.borrow().len() > 0 { 1 } else { 0 }\n}\n"
                                     "fn m() -> usize {\n    let c = RefCell::new(vec![1]);\n"
                                     "    match 1 { _ => c.borrow().len() }\n}\n"
                                     "fn l() -> usize {\n    let c = RefCell::new(vec![2]);\n    let mut t = 0;\n"
                                     "    for x in c.borrow().iter() { t += *x as usize; }\n    t\n}\n"
                                     "// main\nprintln!(\"{} {} {} {}\", f(), h(), m(), l());\n"
                                     "let c = RefCell::new(vec![1, 2]);\nprintln!(\"{}\", c.borrow().len())",
    "a cell that the block does not own": "fn p(c: RefCell<Vec<i32>>) -> usize {\n    c.borrow().len()\n}\n"
                                          "fn q(c: &RefCell<Vec<i32>>) -> usize {\n    c.borrow().len()\n}\n"
                                          "// main\nlet c = RefCell::new(vec![1, 2]);\nlet k = { c.borrow().len() };\n"
                                          "let j = {\n    let r = &c;\n    r.borrow().len()\n};\n"
                                          "println!(\"{} {} {} {}\", k, j, q(&c), p(c));",
    "references to a cell from outside": "fn pair(q: &&Rc<RefCell<Vec<i32>>>) -> usize {\n    let d = q.clone();\n"
                                         "    d.borrow().len()\n}\n"
                                         "fn plain(c: &RefCell<Plain>) -> i32 {\n    let d = c.clone();\n    d.borrow().0\n}\n"
                                         "// main\nlet c = RefCell::new(vec![1, 2]);\nlet s = shared();\n"
                                         "let a = {\n    let h = Lent { r: &c };\n    h.r.borrow().len()\n};\n"
                                         "let b = {\n    let t = (&c, 1);\n    t.0.borrow().len()\n};\n"
                                         "let d = {\n    let r = &c;\n    let q = &r;\n    q.borrow().len()\n};\n"
                                         "let e = {\n    pick(&c).borrow().len()\n};\n"
                                         "let f = {\n    let o = Some(&c);\n    o.unwrap().borrow().len()\n};\n"
                                         "let g = {\n    let r = if n > 0 { &c } else { &c };\n    r.borrow().len()\n};\n"
                                         "let h = {\n    let (r, _m) = (&c, 2);\n    r.borrow().len()\n};\n"
                                         "let i = {\n    let v = vec![&c];\n    v[0].borrow().len()\n};\n"
                                         "let j = {\n    let c = &s;\n    c.borrow().len()\n};\n"
                                         "let k = {\n    s.clone().borrow().len()\n};\n"
                                         "let l = (|| {\n    let r = &s;\n    r.borrow().len()\n})();\n"
                                         "let m = (|x: &RefCell<Vec<i32>>| {\n    let y = x;\n    y.borrow().len()\n})(&c);\n"
                                         "let cells = Cells { c: RefCell::new(vec![4]) };\n"
                                         "let o = {\n    cells.cell().borrow().len()\n};\n"
                                         "let mut t = 0;\nfor x in &vec![RefCell::new(vec![5])] {\n"
                                         "    t += {\n        let d = x;\n        d.borrow().len()\n    };\n}\n"
                                         "println!(\"{a} {b} {d} {e} {f} {g} {h} {i} {j} {k} {l} {m} {o} {t}\");\n"
                                         "println!(\"{} {}\", pair(&&s), plain(&RefCell::new(Plain(3))));",
}


@pytest.mark.parametrize("name", TAIL_GUARDS)
def test_a_guard_that_a_tail_keeps_past_its_cell_is_refused(name, tmp_path):
    source = in_main(TAIL_GUARDS[name], PRELUDE + TAIL_PRELUDE)
    ours = refused_by_both(source, tmp_path, ("E0597",))
    assert ours.returncode == 1 and f"{marked_line(source)}. satır:" in ours.stderr, ours.stderr


@pytest.mark.parametrize("name", TAIL_AGREED)
def test_the_tails_that_rustc_builds_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(TAIL_AGREED[name], PRELUDE + TAIL_PRELUDE), tmp_path)
    assert ours == theirs


# A fold over a zip of `skip` of the `into_iter` of `String`s that were cloned out of a cell, by each holder and door:
# Rust counts on both lengths there, so the other side is pulled once more than the pairs it gives.
ZIPPED = {
    "a RefCell": "let c = RefCell::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                 "let v = c.borrow().clone();",
    "an Rc of a RefCell": "let c = Rc::new(RefCell::new(vec![\"a\".to_string(), \"b\".to_string(), \"c\".to_string()]));\n"
                          "let v = c.borrow().clone();",
    "a deref of a borrow": "let c = RefCell::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                           "let v = (*c.borrow()).clone();",
    "a field": "let h = held();\nh.names.borrow_mut().push(String::from(\"b\"));\n"
               "h.names.borrow_mut().push(String::from(\"c\"));\nlet v = h.names.borrow().clone();",
    "a Box": "let c = Box::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\nlet v = (*c).clone();",
    "a RefCell's into_inner": "let c = RefCell::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                              "let v = c.into_inner();",
    "a RefCell's replace": "let c = RefCell::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                           "let v = c.replace(Vec::new());",
    "a Cell's take": "let c = Cell::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                     "let v = c.take();",
    "an Rc's to_vec": "let c = Rc::new(vec![String::from(\"a\"), String::from(\"b\"), String::from(\"c\")]);\n"
                      "let v = c.to_vec();",
    "a function's result": "fn names() -> Rc<RefCell<Vec<String>>> {\n    Rc::new(RefCell::new(vec![String::from(\"a\"), "
                           "String::from(\"b\"), String::from(\"c\")]))\n}\n// main\nlet v = names().borrow().clone();",
    "a list of Rcs": "let v = vec![Rc::new(String::from(\"a\")), Rc::new(String::from(\"b\")), Rc::new(\"c\".to_string())];",
    "references in a RefCell": "let x = String::from(\"a\");\nlet c = RefCell::new(vec![&x, &x, &x]);\n"
                               "let v = c.borrow().clone();",
}


@pytest.mark.parametrize("name", ZIPPED)
def test_a_zip_over_what_a_cell_held_pulls_as_rust_does(name, tmp_path):
    body = (ZIPPED[name] + "\nlet n = (0..5).map(|x| { println!(\"pull {}\", x); x })"
            ".zip(v.into_iter().skip(1)).fold(0, |a, (x, s)| a + s.len() + x);\nprintln!(\"{}\", n);")
    ours, theirs = judged_by_rustc(source_of(body), tmp_path)
    assert ours == theirs
