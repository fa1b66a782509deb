"""The borrows of a RefCell, judged by rustc: every way to hold one, and every way that one ends. A program that holds
two borrows that Rust forbids together must stop as Rust's does, with its message and status 101, and one that lets go
of them in time must run to the same output."""

import re
import subprocess

import pytest

from tests.script_tools import EDITION, RUNNER, RUSTC, compiled

PRELUDE = """use std::cell::{Cell, Ref, RefCell, RefMut};
use std::collections::HashMap;
use std::rc::Rc;

fn total(v: &Vec<i64>) -> i64 {
    v.iter().sum()
}
"""

# Bodies of `main`, and the items they need. `n` is the number of arguments, 1, so that rustc cannot work a result out
# while it compiles. `c` is a RefCell of a list, and `d` one of a number.
CASES = {}


def judged(name, body, items=""):
    CASES[name] = (items, body)


# Held by a binding until its block ends, or by a temporary until its statement ends.
for name, body in {
    "a binding, then borrow_mut": "let g = c.borrow();\nprintln!(\"{:?}\", g);\nc.borrow_mut().push(2);",
    "a mutable binding, then borrow": "let mut g = c.borrow_mut();\ng.push(2);\nprintln!(\"{}\", c.borrow().len());",
    "two shared bindings": "let a = c.borrow();\nlet b = c.borrow();\nprintln!(\"{} {}\", a.len(), b[0]);",
    "a binding shadowed is still held": "let g = c.borrow_mut();\nlet g = 5;\nprintln!(\"{} {}\", g, c.borrow().len());",
    "a binding given a new guard lets go of the old":
        "let e = RefCell::new(vec![7]);\nlet mut g = c.borrow_mut();\ng.push(2);\ng = e.borrow_mut();\ng.push(8);\n"
        "c.borrow_mut().push(3);\ndrop(g);\nprintln!(\"{:?} {:?}\", c, e);",
    "temporaries of two statements": "c.borrow_mut().push(2);\nc.borrow_mut().push(3);\n"
                                     "let k = c.borrow().len();\n*d.borrow_mut() += k as i64;\nprintln!(\"{:?} {}\", c, d.borrow());",
    "two temporaries of one statement": "let k = c.borrow().len() + c.borrow_mut().len();\nprintln!(\"{}\", k);",
    "two shared temporaries of one statement": "let k = c.borrow().len() + c.borrow()[0] as usize;\nprintln!(\"{}\", k);",
    "a temporary and an argument": "c.borrow_mut().push(c.borrow().len() as i64);",
    "a temporary in a format's arguments": "println!(\"{} {:?}\", n, c.borrow());\nc.borrow_mut().push(4);\n"
                                           "println!(\"{:?} {}\", c.borrow(), c.borrow().len());\nprintln!(\"{:?}\", c);",
    "a let that borrows the place": "let first = &c.borrow()[0];\nprintln!(\"{}\", first);\nc.borrow_mut().push(2);",
    "a let that borrows the whole": "let all = &*c.borrow();\nprintln!(\"{:?}\", all);\nc.borrow_mut().push(2);",
    "a let that borrows what a method gives": "let k = &c.borrow().len();\nc.borrow_mut().push(2);\nprintln!(\"{} {:?}\", k, c);",
    "let _ lets go at once": "let _ = c.borrow_mut();\nc.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "let _g keeps it": "let _g = c.borrow_mut();\nc.borrow_mut().push(2);",
    "a guard of a number": "let mut g = d.borrow_mut();\n*g += 5;\n*g = *g * 2;\nlet v = *g;\ndrop(g);\n"
                           "println!(\"{} {} {}\", v, d.borrow(), *d.borrow() == 12);",
}.items():
    judged(f"held: {name}", body)

# A scrutinee's temporaries live for the whole `match`, `if let` or `while let`; a condition's end with it.
for name, body in {
    "match": "match c.borrow().len() {\n    0 => println!(\"empty\"),\n    _ => c.borrow_mut().push(2),\n};",
    "match on a copy": "let k = c.borrow().len();\nmatch k {\n    0 => println!(\"empty\"),\n    _ => c.borrow_mut().push(2),\n}\n"
                       "println!(\"{:?}\", c);",
    "if let": "if let Some(x) = c.borrow().first().copied() {\n    c.borrow_mut().push(x);\n};",
    "if let on a copy": "let first = c.borrow().first().copied();\nif let Some(x) = first {\n    c.borrow_mut().push(x);\n}\n"
                        "println!(\"{:?}\", c);",
    "while let": "while let Some(x) = c.borrow_mut().pop() {\n    if x > 0 {\n        c.borrow_mut().push(x - 1);\n    }\n}",
    "while let that lets go first": "loop {\n    let top = c.borrow_mut().pop();\n    let Some(x) = top else { break };\n"
                                    "    println!(\"{}\", x);\n    if x > 0 {\n        c.borrow_mut().push(x - 1);\n    }\n}",
    "if let's else": "if let Some(x) = c.borrow_mut().pop() {\n    println!(\"{}\", x);\n} else {\n    println!(\"none\");\n}\n"
                     "if let Some(x) = c.borrow_mut().pop() {\n    println!(\"{}\", x);\n} else {\n    c.borrow_mut().push(1);\n};",
    "a for loop's iterable": "for x in c.borrow().clone() {\n    c.borrow_mut().push(x);\n}\nprintln!(\"{:?}\", c);\n"
                             "for x in c.borrow().iter() {\n    println!(\"{}\", x);\n}\nfor x in c.borrow().iter() {\n"
                             "    c.borrow_mut().push(*x);\n}",
    "if condition": "if c.borrow().len() < 3 {\n    c.borrow_mut().push(5);\n} else {\n    c.borrow_mut().clear();\n}\n"
                    "println!(\"{:?}\", c);",
    "while condition": "while c.borrow().len() < 4 {\n    let k = c.borrow().len() as i64;\n    c.borrow_mut().push(k);\n}\n"
                       "println!(\"{:?}\", c);",
    "a match arm's temporary": "for i in 0..3 {\n    match i % 2 {\n        0 => c.borrow_mut().push(i),\n"
                               "        _ => {\n            let k = *d.borrow() + c.borrow().len() as i64;\n            d.replace(k);\n        }\n"
                               "    }\n}\nprintln!(\"{:?} {:?}\", c, d);",
    "an argument's temporary": "d.replace(*d.borrow() + 1);",
    "a guard of an arm": "match n {\n    1 => {\n        let mut g = c.borrow_mut();\n        g.push(2);\n    }\n    _ => {}\n}\n"
                         "c.borrow_mut().push(3);\nprintln!(\"{:?}\", c);",
    "the second of && and ||": "let full = c.borrow().len() > 0 && { c.borrow_mut().push(1); true };\nprintln!(\"{}\", full);",
}.items():
    judged(f"scrutinee: {name}", body)

# What ends a binding's guard: the end of its block, however it is left, and `drop`.
LEAVERS = """fn first(c: &RefCell<Vec<i64>>) -> i64 {
    let g = c.borrow();
    if g.is_empty() {
        return -1;
    }
    g[0]
}

fn get(c: &RefCell<Vec<i64>>, i: usize) -> Option<i64> {
    let g = c.borrow();
    let x = g.get(i)?;
    Some(*x)
}
"""
for name, body in {
    "a block": "{\n    let mut g = c.borrow_mut();\n    g.push(2);\n}\nc.borrow_mut().push(3);\nprintln!(\"{:?}\", c);",
    "drop": "let g = c.borrow_mut();\ndrop(g);\nc.borrow_mut().push(3);\nlet h = c.borrow();\nstd::mem::drop(h);\n"
            "c.borrow_mut().push(4);\nprintln!(\"{:?}\", c);",
    "a binding kept past another's drop": "let g = c.borrow();\nlet h = c.borrow();\ndrop(g);\nprintln!(\"{}\", h.len());\n"
                                         "c.borrow_mut().push(3);",
    "break": "loop {\n    let mut g = c.borrow_mut();\n    g.push(0);\n    if g.len() >= 3 {\n        break;\n    }\n}\n"
             "c.borrow_mut().push(9);\nprintln!(\"{:?}\", c);",
    "a labelled break": "'outer: for i in 0..3 {\n    let g = c.borrow();\n    for j in 0..3 {\n        let h = d.borrow_mut();\n"
                        "        if i + j == 2 {\n            break 'outer;\n        }\n    }\n}\n"
                        "c.borrow_mut().push(1);\n*d.borrow_mut() += 1;\nprintln!(\"{:?} {:?}\", c, d);",
    "a break with a guard": "let g = loop {\n    break c.borrow_mut();\n};\nprintln!(\"{}\", g.len());\ndrop(g);\n"
                            "c.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "continue": "for i in 0..5 {\n    let mut g = c.borrow_mut();\n    if i % 2 == 0 {\n        continue;\n    }\n    g.push(i);\n}\n"
                "println!(\"{:?}\", c);",
    "a labelled continue": "'outer: for i in 0..3 {\n    let g = c.borrow_mut();\n    for j in 0..3 {\n        if j == i {\n"
                           "            continue 'outer;\n        }\n        *d.borrow_mut() += g[0] + j as i64;\n    }\n}\n"
                           "println!(\"{:?}\", d);",
    "continue in a while": "let mut i = 0;\nwhile i < 4 {\n    i += 1;\n    let g = c.borrow();\n    if g.len() > 0 {\n"
                           "        continue;\n    }\n}\nc.borrow_mut().push(i);\nprintln!(\"{:?}\", c);",
    "return": "println!(\"{}\", first(&c));\nc.borrow_mut().clear();\nprintln!(\"{}\", first(&c));\n"
              "c.borrow_mut().push(5);\nprintln!(\"{:?}\", c);",
    "?": "println!(\"{:?} {:?}\", get(&c, 0), get(&c, 4));\nc.borrow_mut().push(5);\nprintln!(\"{:?}\", c);",
    "each pass of a loop": "for i in 0..3 {\n    let mut g = c.borrow_mut();\n    g.push(i);\n}\n"
                           "let mut k = 0;\nwhile k < 2 {\n    let mut g = c.borrow_mut();\n    g.push(k);\n    k += 1;\n}\n"
                           "println!(\"{:?}\", c);",
    "held across passes": "let mut kept = Vec::new();\nfor _ in 0..2 {\n    kept.push(c.borrow_mut());\n}",
    "a for over guards": "let e = RefCell::new(vec![2]);\nfor g in vec![c.borrow(), e.borrow()] {\n    println!(\"{:?}\", g);\n}\n"
                         "c.borrow_mut().push(3);\ne.borrow_mut().push(4);\nprintln!(\"{:?} {:?}\", c, e);",
}.items():
    judged(f"ends: {name}", body, LEAVERS)

# A guard handed on lives as long as what holds it.
HOLDERS = """struct Holding<'a> {
    guard: RefMut<'a, Vec<i64>>,
}

fn longest<'a>(c: &'a RefCell<Vec<i64>>) -> Ref<'a, Vec<i64>> {
    c.borrow()
}

fn grow(mut g: RefMut<Vec<i64>>, x: i64) {
    g.push(x);
}

fn hand_on(g: RefMut<Vec<i64>>, c: &RefCell<Vec<i64>>) -> usize {
    let mut kept = g;
    kept.push(1);
    drop(kept);
    println!("{:?}", c);
    c.borrow().len()
}
"""
for name, body in {
    "passed by reference": "let g = c.borrow();\nprintln!(\"{} {}\", total(&g), total(&*g));\ndrop(g);\nc.borrow_mut().push(2);\n"
                           "println!(\"{:?}\", c);",
    "passed on as a temporary": "grow(c.borrow_mut(), 2);\ngrow(c.borrow_mut(), 3);\nprintln!(\"{:?}\", c);",
    "returned": "{\n    let g = longest(&c);\n    println!(\"{}\", g.len());\n}\nc.borrow_mut().push(2);\n"
                "let h = longest(&c);\nc.borrow_mut().push(3);",
    "in a struct": "{\n    let mut h = Holding { guard: c.borrow_mut() };\n    h.guard.push(2);\n}\nc.borrow_mut().push(3);\n"
                   "let h = Holding { guard: c.borrow_mut() };\nprintln!(\"{}\", h.guard.len());\nc.borrow();",
    "in a list": "let e = Rc::new(RefCell::new(vec![5]));\nlet mut gs = Vec::new();\ngs.push(e.borrow());\ngs.push(e.borrow());\n"
                 "println!(\"{}\", gs.len());\ngs.clear();\ne.borrow_mut().push(6);\ngs.push(e.borrow());\n"
                 "println!(\"{:?}\", gs);\ne.borrow_mut().push(7);",
    "in a closure": "{\n    let g = c.borrow();\n    let f = move || g.len();\n    println!(\"{}\", f());\n}\n"
                    "c.borrow_mut().push(2);\nlet g = c.borrow();\nlet f = move || g.len();\nprintln!(\"{}\", f());\n"
                    "c.borrow_mut().push(3);",
    "moved into a call": "let g = c.borrow_mut();\ngrow(g, 2);\nprintln!(\"{:?}\", c);\nlet h = c.borrow_mut();\n"
                         "let k = h;\ngrow(k, 3);\nprintln!(\"{:?}\", c);",
    "returned, then moved": "let g = longest(&c);\nlet list = vec![1];\nlet pair = (g, list);\ndrop(pair);\n"
                            "c.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "a parameter moved on and dropped": "println!(\"{}\", hand_on(c.borrow_mut(), &c));\nlet g = c.borrow_mut();\n"
                                        "println!(\"{}\", hand_on(g, &c));\nlet e = RefCell::new(vec![0]);\n"
                                        "let add = |g: RefMut<Vec<i64>>| drop(g);\nadd(e.borrow_mut());\ne.borrow_mut().push(1);\n"
                                        "let h = e.borrow_mut();\nadd(h);\nprintln!(\"{:?}\", e);",
    "moved into a struct, then dropped": "let g = c.borrow_mut();\nlet h = Holding { guard: g };\nprintln!(\"{:?}\", c);\n"
                                         "drop(h);\nprintln!(\"{:?}\", c);",
    "moved into a tuple and a list": "let g = c.borrow();\nlet pair = (g, 1);\nlet h = c.borrow();\nlet list = [h];\n"
                                     "let i = c.borrow();\nlet v = vec![i];\nprintln!(\"{:?} {:?} {:?}\", pair, list, v);\n"
                                     "drop(pair);\ndrop(list);\ndrop(v);\nc.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "moved by assignment": "let g = c.borrow_mut();\nlet other;\nother = g;\nprintln!(\"{}\", other.len());\ndrop(other);\n"
                           "c.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "moved into a move closure": "let g = c.borrow();\nlet f = move || g.len();\nprintln!(\"{}\", f());\ndrop(f);\n"
                                 "c.borrow_mut().push(2);\nprintln!(\"{:?}\", c);",
    "a closure that borrows": "let add = |x: i64| c.borrow_mut().push(x);\nadd(2);\nadd(3);\nlet g = c.borrow();\n"
                              "println!(\"{:?}\", g);\nadd(4);",
}.items():
    judged(f"handed on: {name}", body, HOLDERS)

# Shared by the clones of an Rc, nested, and in the methods of a type that holds one.
SHARED = """#[derive(Debug)]
struct Node {
    value: i64,
    children: Vec<Rc<RefCell<Node>>>,
}

struct Bank {
    accounts: RefCell<Vec<i64>>,
    calls: Cell<u32>,
}

impl Bank {
    fn sum(&self) -> i64 {
        self.calls.set(self.calls.get() + 1);
        self.accounts.borrow().iter().sum()
    }

    fn deposit(&self, i: usize, x: i64) {
        self.accounts.borrow_mut()[i] += x;
        println!("{}", self.sum());
    }

    fn deposit_holding(&self, i: usize, x: i64) {
        let mut accounts = self.accounts.borrow_mut();
        accounts[i] += x;
        println!("{}", self.sum());
    }
}

fn sum_tree(node: &Rc<RefCell<Node>>) -> i64 {
    let n = node.borrow();
    n.value + n.children.iter().map(sum_tree).sum::<i64>()
}
"""
for name, body in {
    "clones of an Rc": "let a = Rc::new(RefCell::new(vec![1]));\nlet b = a.clone();\nb.borrow_mut().push(2);\n"
                       "let g = a.borrow();\nprintln!(\"{:?} {:?}\", g, b);\nb.borrow_mut().push(3);",
    "clones of an Rc, in turn": "let a = Rc::new(RefCell::new(vec![1]));\nlet b = Rc::clone(&a);\n{\n    let mut g = b.borrow_mut();\n"
                                "    g.push(2);\n    println!(\"{:?}\", a);\n}\nprintln!(\"{:?}\", a);",
    "nested RefCells": "let outer = RefCell::new(vec![RefCell::new(1), RefCell::new(2)]);\n{\n    let o = outer.borrow();\n"
                       "    *o[0].borrow_mut() += 10;\n    let x = o[1].borrow();\n    println!(\"{} {}\", o[0].borrow(), x);\n}\n"
                       "outer.borrow_mut().push(RefCell::new(3));\nprintln!(\"{:?}\", outer);\nlet o = outer.borrow();\n"
                       "let x = o[0].borrow();\nlet y = o[0].borrow_mut();",
    "a tree": "let leaf = Rc::new(RefCell::new(Node { value: 3, children: vec![] }));\n"
              "let root = Rc::new(RefCell::new(Node { value: 1, children: vec![leaf.clone()] }));\n"
              "leaf.borrow_mut().value += 1;\nprintln!(\"{}\", sum_tree(&root));\nroot.borrow_mut().children.push(leaf.clone());\n"
              "println!(\"{}\", sum_tree(&root));\nlet held = leaf.borrow_mut();\nprintln!(\"{}\", sum_tree(&root));",
    "a method that borrows while a temporary is held": "let bank = Bank { accounts: RefCell::new(vec![1, 2]), calls: Cell::new(0) };\n"
                                                      "bank.deposit(0, 5);\nprintln!(\"{}\", bank.calls.get());",
    "a method that borrows while the caller holds one": "let bank = Bank { accounts: RefCell::new(vec![1, 2]), calls: Cell::new(0) };\n"
                                                        "println!(\"{}\", bank.sum());\nbank.deposit_holding(1, 5);",
    "a map in a RefCell": "let m = RefCell::new(HashMap::new());\nm.borrow_mut().insert(\"a\", 1);\n"
                          "*m.borrow_mut().entry(\"a\").or_insert(0) += n as i64;\nlet v = m.borrow()[\"a\"];\n"
                          "println!(\"{} {:?}\", v, m.borrow().get(\"b\"));",
    "RefCell's own methods while it is borrowed": "let g = c.borrow();\nlet e = c.clone();\nprintln!(\"{:?} {:?}\", e, g);\n"
                                                   "drop(g);\nlet h = c.borrow_mut();\nlet f = c.clone();",
    "replace while borrowed": "let g = c.borrow();\nc.replace(vec![]);",
    "take while borrowed": "let g = c.borrow();\nc.take();",
    "swap with one that is borrowed": "let e = RefCell::new(vec![2]);\nc.swap(&e);\nprintln!(\"{:?} {:?}\", c, e);\n"
                                      "let g = e.borrow();\nc.swap(&e);",
    "Debug while borrowed": "let g = c.borrow();\nprintln!(\"{:?}\", c);\ndrop(g);\nlet h = c.borrow_mut();\nprintln!(\"{:?} {:?}\", c, h);",
}.items():
    judged(f"shared: {name}", body, SHARED)


def program(items, body):
    return (PRELUDE + items + "\nfn main() {\n    let n = std::env::args().count() as i64;\n"
            "    let c = RefCell::new(vec![n]);\n    let d = RefCell::new(n);\n" + body + "\n}\n")


def panic_message(stderr):
    """The message of Rust's panic, on the line after the place it names."""
    found = re.search(r"panicked at [^\n]*:\n([^\n]*)", stderr)
    return found and found.group(1)


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = tmp_path / "judged.rs"
    source.write_text(program(*CASES[name]))
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", source], check=True, capture_output=True)
    theirs = subprocess.run([tmp_path / "judged"], capture_output=True, text=True)
    ours = subprocess.run([RUNNER, compiled(source.read_text(), tmp_path)], capture_output=True, text=True)
    assert (ours.returncode, ours.stdout) == (theirs.returncode, theirs.stdout)
    if theirs.returncode == 101:
        assert panic_message(theirs.stderr) in ours.stderr
