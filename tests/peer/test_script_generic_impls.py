"""The methods of the program's own generic types, judged by rustc. At each call the impl's type parameters stand for
what the receiver's do, so a result of `T`, `&T`, `Option<&T>`, `Vec<T>` or `(T, T)` is of the caller's type: an
integer there overflows where Rust's does, a `&` there is not changed through, and a binding that is not `mut` of a
collection there is not changed. Each way in (a method by `.` or by its path, a trait's impl for the generic type, a
generic function, a turbofish, a pattern, a field, a value of its own that meets a reference) is a row, beside the
programs that rustc builds and that must run as its do."""

import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUNNER, RUSTC, compiled

ITEMS = """use std::fmt::Display;

#[derive(Debug, Clone)]
struct W<T> { x: T }

impl<T> W<T> {
    fn new(x: T) -> Self { W { x } }
    fn into_x(self) -> T { self.x }
    fn get(&self) -> &T { &self.x }
    fn get_mut(&mut self) -> &mut T { &mut self.x }
    fn first(&self) -> Option<&T> { Some(&self.x) }
    fn all(self) -> Vec<T> { vec![self.x] }
    fn walk(self) -> std::vec::IntoIter<T> { vec![self.x].into_iter() }
    fn each(self) -> impl Iterator<Item = T> { vec![self.x].into_iter() }
    fn refs(&self) -> impl Iterator<Item = &T> { vec![&self.x].into_iter() }
    fn put(&mut self, x: T) { self.x = x; }
    fn conv<U>(&self, u: U) -> U { u }
}

impl<T: Clone> W<T> {
    fn pair(&self) -> (T, T) { (self.x.clone(), self.x.clone()) }
}

trait Show { fn show(&self) -> String; fn again(self) -> Self; }
impl<T: Display> Show for W<T> {
    fn show(&self) -> String { format!("<{}>", self.x) }
    fn again(self) -> Self { self }
}

trait Inner<T> { fn inner(self) -> T; }
impl<T> Inner<T> for W<T> { fn inner(self) -> T { self.x } }

struct P<A, B>(A, B);
impl<A, B> P<A, B> {
    fn left(self) -> A { self.0 }
    fn right(&self) -> &B { &self.1 }
}

enum Slot<T> { Empty, Full(T), Pair { a: T, b: T } }
impl<T> Slot<T> {
    fn take(self) -> Option<T> {
        match self { Slot::Full(x) => Some(x), Slot::Pair { a, .. } => Some(a), Slot::Empty => None }
    }
}

struct M<K, V> { m: std::collections::HashMap<K, V> }
impl<K, V> M<K, V> { fn into_map(self) -> std::collections::HashMap<K, V> { self.m } }

struct R<T, E> { r: Result<T, E> }
impl<T, E> R<T, E> { fn ok(self) -> Option<T> { self.r.ok() } }

fn unwrap_w<T>(w: W<T>) -> T { w.into_x() }
fn id<T>(x: T) -> T { x }
fn grown(w: W<Vec<i32>>) -> Vec<i32> { let mut x = w.into_x(); x.push(9); x }
fn widened(w: W<u8>) -> u8 { w.into_x() + 100 }
"""


def program(body):
    return ITEMS + "\nfn main() {\n    let n = std::env::args().count() as i32;\n" + body + "\n}\n"


# Programs that rustc builds: each prints what it makes and may stop with the overflow that Rust's makes. `n` is 1,
# so that rustc cannot work a result out while it compiles.
AGREED = {}
for door, made in {
    "by .": "W::new(200u8).into_x()",
    "by its path": "W::into_x(W::new(200u8))",
    "of a struct literal": "W { x: 200u8 }.into_x()",
    "of W::<u8>::new": "W::<u8>::new(200).into_x()",
    "of a turbofish read by its path": "W::into_x(W::<u8>::new(200))",
    "through &T": "*W::new(200u8).get()",
    "through Option<&T>": "*W::new(200u8).first().unwrap()",
    "of Vec<T>": "W::new(200u8).all()[0]",
    "of an iterator of T": "W::new(200u8).walk().next().unwrap()",
    "of an impl Iterator of T": "W::new(200u8).each().next().unwrap()",
    "of an impl Iterator of &T": "*W::new(200u8).refs().next().unwrap()",
    "of (T, T)": "W::new(200u8).pair().1",
    "through a trait's impl": "W::new(200u8).inner()",
    "through a trait's impl that gives Self": "W::new(200u8).again().into_x()",
    "through a generic function": "unwrap_w(W::new(200u8))",
    "of a turbofish on a generic function": "id::<u8>(200)",
    "of a turbofish on a method's own parameter": "W::new(n).conv::<u8>(200)",
    "of a tuple struct": "P(200u8, n).left()",
    "of a variant": "Slot::Full(200u8).take().unwrap()",
    "of a variant with named fields": "Slot::Pair { a: 200u8, b: 1 }.take().unwrap()",
    "of a field": "W::new(200u8).x",
}.items():
    AGREED[f"a u8 {door}"] = f"let a = {made};\nprintln!(\"{{}}\", a as i32 * n);\nprintln!(\"{{}}\", a + 100);"
for door, made in {
    "by .": "W { x: 2_000_000_000 }.into_x()",
    "by its path": "W::into_x(W { x: 2_000_000_000 })",
    "through &T": "*W::new(2_000_000_000).get()",
    "through a trait's impl": "W::new(2_000_000_000).inner()",
    "of a tuple struct's &B": "*P(n, 2_000_000_000).right()",
    "of a pattern": "{ let W { x } = W::new(2_000_000_000); x }",
}.items():
    AGREED[f"an untyped integer {door} is an i32"] = f"let a = {made};\nprintln!(\"{{}}\", a * n);\nprintln!(\"{{}}\", a * 2);"

# A turbofish on one of the library's collections names its elements as one on a type of the program's does.
AGREED["a turbofish on the library's collections"] = (
    "let mut v = Vec::<u8>::new();\nv.push(200);\nlet mut m = std::collections::HashMap::<i32, i64>::new();\n"
    "m.insert(n, 2_000_000_000);\nprintln!(\"{}\", m[&1] * 2);\nprintln!(\"{}\", v[0] + 100);")

# What may change, as rustc lets it: a `mut` binding, a `&mut` that a `T` stands for, a value of its own that meets
# a clone.
AGREED.update({
    "a mut binding of T": "let mut v = W { x: vec![1] }.into_x();\nv.push(2);\nprintln!(\"{:?}\", v);",
    "a mut binding by its path": "let mut v = W::into_x(W::new(vec![n]));\nv.push(2);\nprintln!(\"{:?}\", v);",
    "through get_mut": "let mut w = W::new(vec![1]);\nw.get_mut().push(2);\nlet r = w.get_mut();\nr.push(3);\n"
                       "println!(\"{:?}\", w.x);",
    "a &mut that T stands for": "let mut v = vec![1, 2];\nlet w = W::new(&mut v);\nlet r = w.into_x();\nr.push(3);\n"
                                "println!(\"{:?}\", v);",
    "a clone that T stands for": "let v = vec![1, 2];\nlet w = W::new(v.clone());\nlet mut r = w.into_x();\nr.push(3);\n"
                                 "println!(\"{:?} {:?}\", v, r);",
    "a Vec<T> that a mut binding holds": "let mut v = W::new(String::from(\"a\")).all();\nv.push(String::from(\"b\"));\n"
                                         "println!(\"{:?}\", v);",
    "put through a mut binding": "let mut w = W::new(vec![n]);\nw.put(vec![2, 3]);\nw.x.push(4);\nprintln!(\"{:?}\", w.get());",
    "a field of T moved into a mut binding": "let w = W::new(vec![n]);\nlet mut v = w.x;\nv.push(2);\nprintln!(\"{:?}\", v);",
    "a trait's method on a generic value": "let w = W::new(n * 7);\nprintln!(\"{} {}\", w.show(), w.again().into_x());",
    "a variant without fields": "let s: Slot<u8> = Slot::Empty;\nprintln!(\"{:?}\", s.take());",
    "mut bindings that patterns take": "let W { mut x } = W::new(vec![n]);\nx.push(2);\nlet P(mut a, b) = P(vec![1], 2);\n"
                                       "a.push(b);\nif let Slot::Full(mut y) = Slot::Full(vec![3]) {\n    y.push(4);\n"
                                       "    println!(\"{:?} {:?} {:?}\", x, a, y);\n}",
    "a variant's named pattern in a mut binding": "let s = Slot::Pair { a: vec![n], b: vec![] };\n"
                                                  "if let Slot::Pair { mut a, b } = s {\n    a.push(2);\n    println!(\"{:?} {:?}\", a, b);\n}",
    "a pattern of a &mut": "let mut w = W::new(vec![n]);\nlet W { x } = &mut w;\nx.push(2);\nprintln!(\"{:?}\", w.x);",
    "a temporary of T changed where it stands": "let mut o = W::new(vec![1]).into_x();\nW::new(vec![n]).into_x().push(2);\n"
                                                "o.push(3);\nprintln!(\"{:?}\", o);",
    "a declared parameter of W<Vec<i32>>": "println!(\"{:?}\", grown(W::new(vec![n])));",
    "a declared parameter of W<u8>": "println!(\"{}\", widened(W::new(100 + n as u8)));\nprintln!(\"{}\", widened(W::new(200)));",
    "the items of an iterator of T in mut bindings": "for mut x in W::new(vec![n]).each() {\n    x.push(2);\n"
                                                     "    println!(\"{:?}\", x);\n}\nlet w = W::new(vec![5]);\n"
                                                     "for x in w.refs() {\n    println!(\"{}\", x.len());\n}",
    "a map's V and a Result's T in mut bindings": "let mut h = std::collections::HashMap::new();\nh.insert(1, vec![n]);\n"
                                                  "let mut v = M { m: h }.into_map().remove(&1).unwrap();\nv.push(2);\n"
                                                  "let mut o = R { r: Ok::<Vec<i32>, String>(vec![3]) }.ok().unwrap();\n"
                                                  "o.push(4);\nprintln!(\"{:?} {:?}\", v, o);",
    "a &T read": "let w = W::new(vec![n, 2]);\nlet r = w.get();\nprintln!(\"{} {:?}\", r.len(), w.first());",
})

# What rustc refuses, and the start of the compiler's complaint here: each way of changing, through each door.
NOT_MUT = "mut olarak bildirilmedi: değiştirilemez"
SHARED = "bir & başvurusu: onunla değiştirilemez"
REFUSED = {
    "push to a binding of T by .": ("let x = W { x: vec![1] }.into_x();\nx.push(2);", NOT_MUT),
    "push to a binding of T by its path": ("let x = W::into_x(W::new(vec![1]));\nx.push(2);", NOT_MUT),
    "push to a binding of T through a trait's impl": ("let x = W::new(vec![1]).inner();\nx.push(2);", NOT_MUT),
    "push to a binding of T through a generic function": ("let x = unwrap_w(W::new(vec![1]));\nx.push(2);", NOT_MUT),
    "push to a binding of T named by a turbofish": ("let x = W::<Vec<i32>>::new(vec![]).into_x();\nx.push(2);", NOT_MUT),
    "push to a binding of Vec<T>": ("let x = W::new(1).all();\nx.push(2);", NOT_MUT),
    "push to a binding of a variant's T": ("let x = Slot::Full(vec![1]).take().unwrap();\nx.push(2);", NOT_MUT),
    "push to a binding of a variant's named T": ("let x = Slot::Pair { a: vec![1], b: vec![] }.take().unwrap();\nx.push(2);",
                                                 NOT_MUT),
    "push to a binding of a tuple struct's A": ("let x = P(vec![1], 2).left();\nx.push(2);", NOT_MUT),
    "push to a field of T through a binding": ("let w = W::new(vec![n]);\nlet mut x = w.into_x();\nx.push(1);\n"
                                               "let y = W { x: x }.x;\ny.push(2);", NOT_MUT),
    "push through &T": ("let w = W::new(vec![1]);\nlet x = w.get();\nx.push(2);", SHARED),
    "push through Option<&T>": ("let w = W::new(vec![1]);\nlet x = w.first().unwrap();\nx.push(2);", SHARED),
    "push through a & that T stands for": ("let v = vec![1, 2];\nlet w = W::new(&v);\nlet r = w.into_x();\nr.push(3);",
                                           SHARED),
    "push through a & that T stands for, by its path": ("let v = vec![1];\nlet r = W::into_x(W::new(&v));\nr.push(3);",
                                                        SHARED),
    "push through a tuple struct's &B": ("let p = P(1, vec![1]);\nlet r = p.right();\nr.push(3);", SHARED),
    "assign to a field of T": ("let x = W::new(W::new(1)).into_x();\nx.x = 2;", NOT_MUT),
    "push to a binding that a pattern takes": ("let W { x } = W::new(vec![1]);\nx.push(2);", NOT_MUT),
    "push to a binding that a tuple struct's pattern takes": ("let P(a, _) = P(vec![1], n);\na.push(2);", NOT_MUT),
    "push to a binding that a variant's pattern takes": ("if let Slot::Full(x) = Slot::Full(vec![1]) {\n    x.push(2);\n}",
                                                         NOT_MUT),
    "push to a binding of T from a declared parameter": ("fn f(w: W<Vec<i32>>) {\n    let x = w.into_x();\n    x.push(1);\n}\n"
                                                         "f(W::new(vec![]));", NOT_MUT),
    "push to a binding of T in a closure's typed parameter": ("let f = |w: W<Vec<i32>>| {\n    let x = w.into_x();\n"
                                                              "    x.push(1);\n};\nf(W::new(vec![]));", NOT_MUT),
    "push to a binding of T from a popped element": ("let mut v = vec![W::new(vec![1])];\nlet x = v.pop().unwrap().into_x();\n"
                                                     "x.push(2);", NOT_MUT),
    "push to a binding of T in a for": ("for w in vec![W::new(vec![1])] {\n    let x = w.into_x();\n    x.push(2);\n}", NOT_MUT),
    "push to an item of IntoIter<T>": ("let x = W::new(vec![1]).walk().next().unwrap();\nx.push(2);", NOT_MUT),
    "push to an item of impl Iterator<Item = T>": ("let x = W::new(vec![1]).each().next().unwrap();\nx.push(2);", NOT_MUT),
    "push to an item of impl Iterator<Item = T> in a for": ("for x in W::new(vec![1]).each() {\n    x.push(2);\n}",
                                                            NOT_MUT),
    "push through an item of impl Iterator<Item = &T>": ("let w = W::new(vec![1]);\nlet x = w.refs().next().unwrap();\n"
                                                         "x.push(2);", SHARED),
    "push to a binding of a map's V": ("let mut h = std::collections::HashMap::new();\nh.insert(1, vec![1]);\n"
                                       "let v = M { m: h }.into_map().remove(&1).unwrap();\nv.push(2);", NOT_MUT),
    "push to a binding of a Result's T": ("let r = R { r: Ok::<Vec<i32>, String>(vec![1]) };\nlet v = r.ok().unwrap();\n"
                                          "v.push(2);", NOT_MUT),
    "push through the &T of a temporary": ("W::new(vec![n]).get().push(2);", SHARED),
    "push to a binding that a variant's named pattern takes": ("let s = Slot::Pair { a: vec![1], b: vec![] };\n"
                                                               "if let Slot::Pair { a, .. } = s {\n    a.push(2);\n}", NOT_MUT),
    "push through a pattern of a &": ("let w = W::new(vec![1]);\nlet W { x } = &w;\nx.push(2);", SHARED),
}


def rustc_builds(source, tmp_path):
    """What rustc's program prints and its status, or None where rustc refuses it."""
    rust = tmp_path / "judged.rs"
    rust.write_text(source)
    built = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", rust], capture_output=True)
    if built.returncode != 0:
        return None
    theirs = subprocess.run([tmp_path / "judged"], capture_output=True, text=True)
    return theirs.returncode, theirs.stdout


@pytest.mark.parametrize("name", AGREED)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = program(AGREED[name])
    theirs = rustc_builds(source, tmp_path)
    assert theirs is not None, "rustc refuses it"
    ours = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert (ours.returncode, ours.stdout) == theirs


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_is_refused(name, tmp_path):
    body, complaint = REFUSED[name]
    source = program(body)
    assert rustc_builds(source, tmp_path) is None, "rustc builds it"
    (tmp_path / "script.rs").write_text(source)
    built = subprocess.run([FORJ, "build", tmp_path / "script.rs"], capture_output=True, text=True)
    assert built.returncode != 0 and complaint in built.stderr, built.stderr
