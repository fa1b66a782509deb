"""The value model of scripts, judged by rustc: sharing and copies, defaults, `take`, standard input, the kinds that
methods take, what Debug shows and when format arguments are worked out. Each program is built by rustc and by forj
and run on the same input; the exit status and what is printed must agree."""

import re
import subprocess

import pytest

from tests.peer.test_scripts import RUSTC, run
from tests.script_tools import EDITION, FORJ, compiled, judged_by_rustc

PRELUDE = """use std::cell::{Cell, RefCell};
use std::collections::{BTreeMap, HashMap, HashSet, VecDeque};
use std::fmt;
use std::rc::Rc;

#[derive(Clone, Copy, Debug, PartialEq)]
struct P { x: i64, y: i64 }
"""

# Bodies of `main`, with the input they read. `n` is the number of arguments, 1, so that rustc cannot work a result
# out while it compiles.
CASES = {}
INPUTS = {}


def judged(name, body, stdin=b"", items=""):
    CASES[name] = (items, body)
    INPUTS[name] = stdin


# `read_line` keeps the line's end as it came, and counts the bytes read; `lines` drops "\n" and a "\r" before it.
READER = ("let mut total = 0;\nloop {\n    let mut s = String::new();\n"
          "    let k = std::io::stdin().read_line(&mut s).unwrap();\n    total += k;\n"
          "    println!(\"{} {:?} {}\", k, s, s.trim_end().len());\n    if k == 0 { break; }\n}\nprintln!(\"{}\", total + n);")
for name, stdin in {"a last line without an end": b"ab\nc", "CR LF": b"x\r\ny\r\n", "no input": b"",
                    "empty lines": b"\n\n\nz", "a lone CR": b"a\rb\r"}.items():
    judged(f"read_line: {name}", READER, stdin)
judged("read_line appends", "let mut s = String::from(\"<\");\nlet a = std::io::stdin().read_line(&mut s).unwrap();\n"
       "let b = std::io::stdin().read_line(&mut s).unwrap();\nprintln!(\"{} {} {:?}\", a, b, s);", b"12\r\n34")
judged("lines", "let v: Vec<String> = std::io::stdin().lines().map(|l| l.unwrap()).collect();\nprintln!(\"{:?}\", v);",
       b"a\r\nb\r\r\n\nc\r")

# Input that is not UTF-8 is an `Err` of its line, as Rust's: `read_line` leaves the buffer as it was, and `lines`
# goes on with the next line.
judged("read_line of bytes that are not UTF-8", "let mut s = String::new();\nlet r = std::io::stdin().read_line(&mut s);\n"
       "println!(\"{} {:?}\", r.is_err(), s);\nlet k = std::io::stdin().read_line(&mut s).unwrap();\n"
       "println!(\"{} {:?} {}\", k, s, n);", b"a\xff\nok\n")
judged("lines of bytes that are not UTF-8", "for l in std::io::stdin().lines() {\n    match l {\n"
       "        Ok(t) => println!(\"{}\", t),\n        Err(e) => println!(\"error: {}\", e),\n    }\n}", b"x\n\xfe\ny")

# `push` takes a character and `push_str` a string; the other way round rustc refuses, and here it is a panic.
judged("push and push_str", "let mut s = String::new();\ns.push('a');\ns.push_str(\"bc\");\ns.insert(0, 'z');\n"
       "s.insert_str(1, \"yx\");\nlet c: char = 'ş';\ns.push(c);\ns.push_str(&c.to_string());\nprintln!(\"{} {}\", s, s.len());")

# Indexing a map reads an existing key; assigning through it does not compile, and here it is a panic.
judged("a map read by index", "let mut m = HashMap::new();\nm.insert(\"a\", n);\nm.insert(\"b\", 2);\n"
       "*m.entry(\"a\").or_insert(0) += 10;\n*m.entry(\"c\").or_insert(0) += 3;\nprintln!(\"{} {} {}\", m[\"a\"], m[&\"b\"], m[\"c\"]);")

# `take` leaves `None` where it took from, and an index that calls something is worked out once; `mem::take` leaves
# the default of the value's type and `mem::replace` what it is given.
judged("take from an element whose index calls", "let mut c = 0;\nlet mut v = vec![Some(1), Some(2), Some(3)];\n"
       "let a = v[f(&mut c)].take();\nlet mut s = S { v: vec![Some(5), None], w: vec![vec![Some(1), Some(2)], vec![Some(3)]] };\n"
       "let b = s.v[f(&mut c) - 1].take();\nlet d = s.w[f(&mut c) - 2][f(&mut c) - 3].take();\n"
       "let mut o = Some(n);\nlet r = &mut o;\nlet e = r.take();\n"
       "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {}\", a, v, b, d, e, o, s.v, s.w, c);",
       items="fn f(c: &mut usize) -> usize {\n    *c += 1;\n    *c - 1\n}\n"
             "struct S { v: Vec<Option<i32>>, w: Vec<Vec<Option<i32>>> }\n")
judged("mem::take and mem::replace", "let mut b = true;\nlet mut i = 7u8;\nlet mut o = Some(n);\nlet mut s = String::from(\"ab\");\n"
       "let mut v = vec![n];\nlet mut t = (1, 'x', 2.5);\nlet mut words = vec![String::from(\"a\"), String::from(\"b\")];\n"
       "let taken = (std::mem::take(&mut b), std::mem::take(&mut i), std::mem::take(&mut o), std::mem::take(&mut s), "
       "std::mem::take(&mut v), std::mem::take(&mut t));\n"
       "let w = std::mem::take(&mut words[n]);\nlet r = std::mem::replace(&mut words[0], String::from(\"z\"));\n"
       "let q = std::mem::replace(&mut o, Some(9));\n"
       "println!(\"{:?} {} {} {:?} {:?} {:?} {:?} {:?} {:?} {} {} {:?} {:?}\", taken, b, i, o, s, v, t, words, w, r, i.wrapping_sub(1), q, o);")

# An array or tuple whose parts are Copy is Copy: read by value it is a copy, reached through `&mut` it is itself.
for name, body in {
    "a row of a grid": "let grid = [[0; 3]; 2];\nlet mut row = grid[0];\nrow[0] = 5;\nlet mut g2 = grid;\ng2[1][2] = 7 + n as i32;\n"
                       "let r2 = &mut g2[0];\nr2[1] = -1;\nprintln!(\"{:?} {:?} {:?}\", grid, row, g2);",
    "an array passed by value and by &mut": "fn bump(mut a: [i32; 3]) -> [i32; 3] { a[0] += 100; a }\n"
                                            "fn change(a: &mut [i32; 3]) { a[1] = -1; }\nlet mut a = [1, 2, n as i32];\n"
                                            "let b = bump(a);\nchange(&mut a);\nprintln!(\"{:?} {:?}\", a, b);",
    "a tuple": "let t = (1, 2.5, 'c', [n; 2], \"s\");\nlet mut u = t;\nu.0 = 9;\nu.3[0] = 8;\nu.4 = \"t\";\n"
               "let mut best = (\"\", 0);\nlet prev = best;\nbest.1 = 5;\nprintln!(\"{:?} {:?} {:?} {:?}\", t, u, prev, best);",
    "arrays in a Vec": "let mut v = vec![[0u8; 2]; 2];\nlet mut r = v[1];\nr[0] = 3;\nv[0][1] = 4;\n"
                       "for mut e in v.clone() { e[1] = 99; }\nfor e in v.iter_mut() { e[0] += n as u8; }\n"
                       "for e in &mut v { e[1] += 1; }\nprintln!(\"{:?} {:?}\", v, r);",
    "records in arrays and tuples": "let ps = [P { x: 1, y: 2 }; 2];\nlet mut qs = ps;\nqs[0].x = 50;\n"
                                    "let pair = (P { x: 3, y: 4 }, 5);\nlet mut pair2 = pair;\npair2.0.y = 40;\n"
                                    "println!(\"{:?} {:?} {:?} {:?}\", ps, qs, pair, pair2);",
    "tuples in a Vec and an array": "let mut ts = vec![(1, 2), (3, 4)];\nlet mut first = ts[0];\nfirst.0 = 100;\nts[1].1 = 40;\n"
                                    "for t in ts.iter_mut() { t.0 += n; }\nlet mut m = [(0, 0); 2];\nm[0].1 = 6;\nlet mm = m;\n"
                                    "m[1].0 = 7;\nprintln!(\"{:?} {:?} {:?} {:?}\", ts, first, m, mm);",
    "an array of strings": "let words = [\"a\", \"b\"];\nlet mut w2 = words;\nw2[0] = \"z\";\n"
                           "let mut owned = vec![String::from(\"q\")];\nlet o2 = owned.clone();\nowned[0].push('r');\n"
                           "println!(\"{:?} {:?} {:?} {:?}\", words, w2, owned, o2);",
    # A tuple written as what a match, if let or while let tests is a copy too when a name binds it whole.
    "a matched tuple bound whole": "match (n, 2) { mut t => { let u = t; t.0 = 9; println!(\"{:?} {:?}\", t, u); } }\n"
                                   "match (n, P { x: 1, y: 1 }) { (0, _) => {}\n    mut t => { let u = t; t.1.x = 9; println!(\"{:?} {:?}\", t, u); } }\n"
                                   "let r = match (n, 4) { t => t };\nlet mut r2 = r;\nr2.0 = 100;\nprintln!(\"{:?} {:?}\", r, r2);",
    "a tuple bound whole by if let and while let": "if let mut t @ (1, _) = (n, 2) { let u = t; t.1 = 5; println!(\"{:?} {:?}\", t, u); }\n"
                                                   "match (n, [1, 2]) { mut t @ (2, _) | mut t => { let u = t; t.1[0] = 7; println!(\"{:?} {:?}\", t, u); } }\n"
                                                   "let mut k = 0;\nwhile let mut t = (n, k) {\n    let u = t;\n    t.1 = 50;\n"
                                                   "    println!(\"{:?} {:?}\", t, u);\n    k += 1;\n    if k == 2 { break; }\n}",
}.items():
    judged(f"Copy arrays and tuples: {name}", body)

# A `move` closure copies each Copy value that it takes (a record, an array, a tuple, a number), whether it reads it or
# changes it, and a `&mut` that it takes still reaches what it points at.
judged("a move closure copies what is Copy", "let mut p = P { x: 1, y: 2 };\nlet c = move || p.x * 10;\np.x = 5;\n"
       "let mut arr = [1, 2, n];\nlet e = move || arr[0];\narr[0] = 100;\nlet mut t = (1, n);\nlet f = move || t.0;\nt.0 = 50;\n"
       "let mut q = P { x: 7, y: 0 };\nlet mut g = move || { q.x += 1; q.x };\nlet (g1, g2) = (g(), g());\nq.x = 0;\n"
       "let r = &mut p;\nlet mut d = move || r.y += 100;\nd();\nlet mut w = vec![P { x: 3, y: 3 }];\n"
       "for e in w.iter_mut() { let mut h = move || e.x = 0; h(); }\n"
       "println!(\"{} {:?} {} {:?} {} {:?} {} {} {} {:?} {:?}\", c(), p, e(), arr, f(), t, g1, g2, g(), q, w);")

# A Copy value that the program takes by value is its own, wherever the library hands it over: an adapter, a slice's
# copy, a consumer, an Option's or a map's value, a binding after `&`. What a `&mut` reaches stays the element. Each
# door is tried with each kind of Copy value; `C(place)` is the change that the kind takes.
COPY_KINDS = {
    "a Copy struct": ("P", "P { x: 1, y: n as i64 }", "P { x: 3, y: 4 }", "{}.x = 100"),
    "a Copy tuple": ("(i64, char)", "(1, 'a')", "(3, 'b')", "{}.1 = 'z'"),
    "an array of Copy structs": ("[P; 2]", "[P { x: 1, y: 2 }; 2]", "[P { x: 3, y: n as i64 }; 2]", "{}[1].y = 100"),
    "a Copy struct in a tuple": ("(P, u8)", "(P { x: 1, y: 2 }, 5)", "(P { x: 3, y: 4 }, 6)", "{}.0.y = 100"),
    "a nested array": ("[[i32; 2]; 2]", "[[1, 2], [3, 4]]", "[[5, 6], [7, n as i32]]", "{}[1][0] = 100"),
    "an Option of a Copy struct": ("Option<P>", "Some(P { x: 1, y: 2 })", "Some(P { x: n as i64, y: 4 })",
                                   "{}.as_mut().unwrap().x = 100"),
    "an Option of a tuple of an Option": ("Option<(u8, Option<P>)>", "Some((1, Some(P { x: 1, y: 2 })))",
                                          "Some((n as u8, Some(P { x: 3, y: 4 })))",
                                          "{}.as_mut().unwrap().1.as_mut().unwrap().x = 100"),
    "a Result of an array of Options": ("Result<[Option<P>; 2], u8>", "Ok([Some(P { x: 1, y: 2 }), None])",
                                        "Ok([Some(P { x: n as i64, y: 4 }), Some(P { x: 5, y: 6 })])",
                                        "{}.as_mut().unwrap()[0].as_mut().unwrap().y = 100"),
}
COPY_DOORS = {
    "adapters": """let mut w: Vec<T> = v.iter().copied().collect();
C(w[0]);
let mut c: Vec<T> = v.iter().cloned().rev().collect();
C(c[1]);
let mut h: Vec<T> = v.iter().map(|&p| p).collect();
C(h[0]);
let y: Vec<T> = v.iter().map(|&(mut p)| { C(p); p }).collect();
let z: Vec<T> = v.iter().copied().map(|mut p| { C(p); p }).collect();
let f = |mut p: T| { C(p); p };
let t: Vec<T> = v.iter().copied().map(f).collect();
let u: Vec<T> = v.iter().copied().map(change).collect();
let mut s: Vec<T> = v.iter().copied().skip(1).chain(v.iter().copied()).collect();
C(s[1]);
println!("{:?}\\n{:?} {:?} {:?}\\n{:?} {:?} {:?} {:?} {:?}", v, w, c, h, y, z, t, u, s);""",
    "slices and lists": """let mut a = v.to_vec();
C(a[0]);
let mut b = v.to_owned();
C(b[1]);
let mut c = v.clone();
C(c[0]);
let mut d: Vec<T> = Vec::new();
d.extend_from_slice(&v);
d.extend(v.iter());
d.extend(v.iter().copied());
d.extend(&v);
C(d[0]);
C(d[3]);
C(d[5]);
C(d[6]);
let mut e = [&v[..], &v[1..]].concat();
C(e[0]);
C(e[2]);
let mut g = vec![v[0]; 3];
C(g[1]);
let mut r = [v[1]; 2];
C(r[0]);
let arr = [v[0], v[1]];
let mapped = arr.map(|mut p| { C(p); p });
let mut arr2 = mapped;
C(arr2[1]);
println!("{:?}\\n{:?} {:?} {:?}\\n{:?}\\n{:?} {:?} {:?}\\n{:?} {:?} {:?}", v, a, b, c, d, e, g, r, arr, mapped, arr2);""",
    "consumers": """let mut a = v.iter().copied().next().unwrap();
C(a);
let mut b = v.iter().copied().last().unwrap();
C(b);
let mut c = v.iter().copied().nth(1).unwrap();
C(c);
let mut d = v.iter().copied().max_by_key(|_| 0).unwrap();
C(d);
let mut e = v.iter().copied().min_by(|_, _| std::cmp::Ordering::Equal).unwrap();
C(e);
let mut f = v.iter().copied().find(|_| true).unwrap();
C(f);
let mut g = v.iter().copied().reduce(|p, _| p).unwrap();
C(g);
let mut h = v.iter().copied().rev().next().unwrap();
C(h);
let mut i = v.iter().fold(v[0], |_, &p| p);
C(i);
let j = v.iter().fold(v[1], |mut acc, _| { C(acc); acc });
let mut k = v.iter().copied().fold(v[0], |acc, _| acc);
C(k);
let mut it = v.iter().copied();
it.next();
let mut l = it.next().unwrap();
C(l);
println!("{:?}\\n{:?} {:?} {:?} {:?} {:?} {:?}\\n{:?} {:?} {:?} {:?} {:?} {:?}", v, a, b, c, d, e, f, g, h, i, j, k, l);""",
    "options and maps": """let mut a = v.first().copied().unwrap();
C(a);
let mut b = v.last().copied().unwrap();
C(b);
let mut c = v.get(1).cloned().unwrap();
C(c);
let mut d = v.iter().max_by_key(|_| 1).copied().unwrap();
C(d);
let mut e = v.iter().find(|_| true).copied().unwrap();
C(e);
let mut f = v.get(9).copied().unwrap_or(v[1]);
C(f);
let mut g = *v.last().unwrap();
C(g);
let r: Result<&T, ()> = Ok(&v[0]);
let mut h = r.copied().unwrap();
C(h);
let mut m: BTreeMap<u8, T> = BTreeMap::new();
m.insert(1, v[0]);
let mut i = m.get(&1).copied().unwrap();
C(i);
let mut j: Vec<T> = m.values().copied().collect();
C(j[0]);
let mut k = *m.entry(2).or_insert(v[1]);
C(k);
let o = m.entry(3).or_insert(v[0]);
C(o);
println!("{:?}\\n{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\\n{:?} {:?} {:?} {:?}", v, a, b, c, d, e, f, g, h, i, j, k, m);""",
    "bindings": """for &p in v.iter() { let mut q = p; C(q); }
for &(mut p) in v.iter() { C(p); }
for mut p in v.iter().copied() { C(p); }
let arr = [v[0], v[1]];
for mut p in arr { C(p); }
if let Some(&(mut p)) = v.first() { C(p); }
let mut it = v.iter();
while let Some(&(mut p)) = it.next() { C(p); }
match v.get(1) { Some(&p) => { let mut q = p; C(q); } None => {} }
let mut w = v.clone();
for &mut (mut p) in w.iter_mut() { C(p); }
if let Some(&mut (mut p)) = w.iter_mut().next() { C(p); }
let moved = change(v[0]);
v.iter().for_each(|&(mut p)| C(p));
let q: Vec<(usize, T)> = v.iter().copied().enumerate().map(|(i, mut p)| { C(p); (i, p) }).collect();
v.iter().enumerate().for_each(|(_, &(mut p))| { C(p); });
let mut w2 = v.clone();
w2.iter_mut().for_each(|&mut (mut p)| { C(p); });
let own = |(_, mut p): (usize, T)| { C(p); p };
let q2: Vec<T> = v.iter().copied().enumerate().map(own).collect();
println!("{:?} {:?} {:?}", q, w2, q2);
println!("{:?}\\n{:?} {:?} {:?}", v, arr, w, moved);""",
    "lending": """let mut w = v.clone();
for p in w.iter_mut() { C(p); }
let mut a = v.clone();
for p in &mut a { C(p); }
let mut b = v.clone();
b.iter_mut().for_each(|p| C(p));
let mut c = v.clone();
c.iter_mut().for_each(|mut p| C(p));
let mut d = v.clone();
if let Some(p) = d.iter_mut().find(|_| true) { C(p); }
let mut e = v.clone();
for (i, p) in e.iter_mut().enumerate() { if i == 1 { C(p); } }
let mut f = v.clone();
let r = &mut f[1];
C(r);
let mut g = [v[0], v[1]];
for p in g.iter_mut().rev() { C(p); }
let mut m: BTreeMap<u8, T> = BTreeMap::new();
m.insert(1, v[0]);
m.insert(2, v[1]);
if let Some(p) = m.get_mut(&1) { C(p); }
for p in m.values_mut() { C(p); }
let mut h = v.clone();
if let Some(p) = h.iter_mut().last() { C(p); }
let mut k = v.clone();
k.iter_mut().enumerate().for_each(|(i, p)| if i == 0 { C(p); });
let mut z = v.clone();
z.iter_mut().zip([1, 2].iter()).for_each(|(p, _)| { C(p); });
let mut bm: BTreeMap<u8, T> = BTreeMap::new();
bm.insert(1, v[1]);
bm.iter_mut().for_each(|(_, p)| { C(p); });
let mut typed = v.clone();
let lend = |(_, p): (usize, &mut T)| { C(p); };
typed.iter_mut().enumerate().for_each(lend);
println!("{:?} {:?} {:?} {:?}", k, z, bm, typed);
println!("{:?}\\n{:?} {:?} {:?}\\n{:?} {:?} {:?}\\n{:?} {:?} {:?} {:?}", v, w, a, b, c, d, e, f, g, m, h);""",
}

# What the library hands over by value as an Option or a Result: bound a second time, it is a copy, and a change
# through `as_mut` of one does not reach the other. What a walk of `iter_mut` or `values_mut` gives is the element.
HANDED_OVER = ["v.iter().copied().next()", "v.iter().copied().next_back()", "v.iter().copied().last()",
               "v.iter().copied().nth(1)", "v.iter().copied().find(|_| true)", "v.iter().copied().max_by_key(|_| 0)",
               "v.iter().copied().min_by(|_, _| std::cmp::Ordering::Equal)", "v.iter().copied().reduce(|p, _| p)",
               "v.iter().find_map(|&p| Some(p))",
               "v.iter().map(|&p| p).rev().skip(1).next()", "v.iter().copied().filter(|_| true).last()",
               "v.clone().into_iter().last()", "[v[0], v[1]].into_iter().next()", "v.iter().copied().peekable().next()",
               "v.first().copied()", "v.get(1).cloned()", "w.pop()", "q.pop_front()", "q.pop_back()", "o.take()",
               "r.ok()", "e.err()", "m.insert(1, v[1])", "m.get(&1).copied()", "m.remove(&1)",
               "m.values().copied().next()", "Ok: r.map(|p| p)", "Ok: o2.ok_or(0u8)"]
COPY_DOORS["Options that the library hands over"] = (
    "let mut w = v.clone();\nlet mut q: VecDeque<T> = v.iter().copied().collect();\nlet mut o = Some(v[1]);\n"
    "let o2 = Some(v[0]);\nlet r: Result<T, u8> = Ok(v[0]);\nlet e: Result<u8, T> = Err(v[1]);\n"
    "let mut m: BTreeMap<u8, T> = BTreeMap::new();\nm.insert(1, v[0]);\n" +
    "".join(f"let mut a{at} = {made.removeprefix('Ok: ')};\nlet b{at} = a{at};\n"
            f"if let {'Ok' if made.startswith('Ok: ') else 'Some'}(p) = a{at}.as_mut() {{ C(p); }}\n"
            f"println!(\"{at} {{:?}} {{:?}}\", a{at}, b{at});\n" for at, made in enumerate(HANDED_OVER)) +
    "let mut lent = v.clone();\nif let Some(p) = lent.iter_mut().next() { C(p); }\n"
    "let p = lent.iter_mut().last().unwrap();\nC(p);\nlent.iter_mut().rev().nth(0).map(|p| C(p));\n"
    "m.insert(2, v[0]);\nlet p = m.values_mut().next().unwrap();\nC(p);\n"
    "println!(\"{:?}\\n{:?} {:?} {:?} {:?}\", v, lent, w, q, m);")


def with_change(text, change):
    return re.sub(r"C\(([^;]*?)\)(;|\))", lambda found: change.format(found.group(1)) + found.group(2), text)


for kind, (type_name, first, second, change) in COPY_KINDS.items():
    for door, body in COPY_DOORS.items():
        typed = lambda text: re.sub(r"\bT\b", type_name, text)
        judged(f"Copy values taken by value: {door}, {kind}",
               typed(f"let v: Vec<T> = vec![{first}, {second}];\n" + with_change(body, change)),
               items=typed(f"fn change(mut p: T) -> T {{ {change.format('p')}; p }}\n"))

# However deeply Options nest in a Copy value, each level is copied with it, whether a `None` at the bottom or an
# `Err` where `Ok` stood above shows less of the type than the level above it.
judged("Copy values with Options nested in them",
       "let mut a = Some((1, Some((2u8, Some(P { x: 1, y: n as i64 })))));\nlet b = a;\n"
       "a.as_mut().unwrap().1.as_mut().unwrap().1.as_mut().unwrap().x = 5;\n"
       "let mut c = Some(Some(Some([P { x: 1, y: 1 }; 2])));\nlet d = c;\nc.unwrap();\n"
       "c.as_mut().unwrap().as_mut().unwrap().as_mut().unwrap()[1].y = 6;\n"
       "let mut e: Option<(i64, Option<(i64, Option<P>)>)> = Some((1, Some((2, Some(P { x: 3, y: 3 })))));\n"
       "let f = e;\nif let Some((_, Some((_, Some(q))))) = e.as_mut() { q.x = 7; }\n"
       "let mut g: Result<(P, Result<(u8, P), u8>), u8> = Ok((P { x: 1, y: 1 }, Err(2)));\nlet h = g;\n"
       "if let Ok((q, _)) = g.as_mut() { q.x = 8; }\n"
       "let mut t = ([Some((P { x: 1, y: 2 }, Some(3)))], n);\nlet u = t;\nt.0[0].as_mut().unwrap().0.x = 9;\n"
       "let mut w = vec![a, Some((3, None))];\nlet x = w[0];\n"
       "for o in w.iter_mut() { if let Some((_, Some((_, Some(q))))) = o { q.y += 10; } }\nlet mut y = w.clone();\n"
       "y[0].as_mut().unwrap().1.as_mut().unwrap().1.as_mut().unwrap().x = 11;\n"
       "let mut z: Option<(i8, Option<(i8, Option<(i8, Option<(i8, Option<P>)>)>)>)> =\n"
       "    Some((1, Some((2, Some((3, Some((4, None))))))));\nlet z2 = z;\n"
       "z.as_mut().unwrap().1.as_mut().unwrap().1.as_mut().unwrap().1.as_mut().unwrap().1 = Some(P { x: 4, y: 4 });\n"
       "let mut s = (1, Some(3), Some(Some('a')), [Ok::<u8, u8>(1); 2]);\nlet s2 = s;\n"
       "s.1 = None;\ns.2 = Some(None);\ns.3[1] = Err(9);\n"
       "println!(\"{:?} {:?}\\n{:?} {:?}\", z, z2, s, s2);\n"
       "println!(\"{:?}\\n{:?}\\n{:?}\\n{:?}\\n{:?} {:?}\", a, b, c, d, e, f);\n"
       "println!(\"{:?} {:?}\\n{:?} {:?}\\n{:?}\\n{:?}\\n{:?}\", g, h, t, u, w, x, y);")

# Six levels of one shape whose deepest is `None` are a type that a program writes, not a chain: each level is copied
# with the value, by value and after a change through `as_mut`.
SIX, SIX_VALUE = "Option<P>", "None"
for level in range(6, 0, -1):
    SIX, SIX_VALUE = f"Option<(i8, {SIX})>", f"Some(({level}, {SIX_VALUE}))"
DOWN = ".as_mut().unwrap().1" * 5 + ".as_mut().unwrap()"
judged("six levels of one shape", f"let mut z: {SIX} = {SIX_VALUE};\nlet z2 = z;\nlet mut z3 = z;\n"
       f"z{DOWN}.0 = 60;\nz{DOWN}.1 = Some(P {{ x: 7, y: n as i64 }});\nz3.as_mut().unwrap().0 = 10;\n"
       f"let mut t = (z, [z2; 2]);\nlet t2 = t;\nt.1[0] = None;\nt.1[1]{DOWN}.0 = 9;\nlet mut u = z;\n"
       f"if let Some(p) = u{DOWN}.1.as_mut() {{ p.x = 70; }}\n"
       "println!(\"{:?}\\n{:?}\\n{:?}\\n{:?}\\n{:?}\\n{:?}\", z, z2, z3, t, t2, u);")

judged("Copy values taken by value: one program", "let v = vec![P { x: 5, y: n as i64 }, P { x: 6, y: 0 }];\n"
       "let mut w: Vec<P> = v.iter().copied().collect(); w[0].x = 1;\n"
       "let mut c: Vec<P> = v.iter().cloned().collect(); c[1].x = 2;\n"
       "let mut h: Vec<P> = v.iter().map(|&p| p).collect(); h[1].x = 9;\nlet mut g = v.to_vec(); g[1].x = 8;\n"
       "let mut k = Vec::new(); k.extend(v.iter().copied()); k[0].x = 10;\n"
       "let mut o = vec![v[0]; 2]; o[0].x = 12;\n"
       "let w2: Vec<P> = v.iter().copied().map(|mut p| { p.x *= 10; p }).collect();\n"
       "let y: Vec<P> = v.iter().map(|&(mut p)| { p.x += 2; p }).collect();\n"
       "let arr = [P { x: 1, y: 1 }; 2];\nlet arr2 = arr.map(|mut p| { p.x = 9; p });\n"
       "for mut e in arr { e.x = 0; }\nlet mut last = v.last().copied().unwrap(); last.x = 14;\n"
       "println!(\"{:?} {:?}\", v, last);\n"
       "let mut fd = v.iter().find(|p| p.x == 5).copied().unwrap(); fd.x = 16;\n"
       "let fo = v.iter().fold(P { x: 0, y: 0 }, |mut acc, p| { acc.x += p.x; acc });\n"
       "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", v, w, c, h, g, k, o, w2, y, arr);\n"
       "println!(\"{:?} {:?} {:?} {:?}\", arr2, last, fd, fo);")

# An Option or a Result of a Copy value is Copy: read by value it is a copy, and what `as_mut`, `&mut` or `iter_mut`
# lends of it is its payload itself.
judged("an Option of a Copy struct", "let mut o = Some(P { x: 1, y: n as i64 });\no.as_mut().unwrap().x = 2;\nprintln!(\"1 {:?}\", o);\n"
       "if let Some(p) = &mut o { p.x = 3; }\nprintln!(\"2 {:?}\", o);\no.as_mut().map(|p| p.x = 4);\n"
       "println!(\"3 {:?}\", o);\nmatch o.as_mut() { Some(p) => p.x = 5, None => {} }\n"
       "println!(\"4 {:?}\", o);\nfor p in o.iter_mut() { p.x = 6; }\nprintln!(\"5 {:?}\", o);\n"
       "bump(&mut o);\nprintln!(\"6 {:?}\", o);\nlet r = o.as_ref().unwrap();\n"
       "println!(\"7 {:?} {:?}\", r, o.as_ref().map(|p| p.x));\n"
       "let mut v = vec![Some(P { x: 1, y: 1 }), None];\nv[0].as_mut().unwrap().x = 7;\n"
       "if let Some(p) = v[0].as_mut() { p.x += 1; }\n"
       "for e in v.iter_mut() { if let Some(p) = e { p.x += 10; } }\n"
       "for e in v.iter_mut() { if let Some(p) = e.as_mut() { p.x += 10; } }\nlet mut w = v.clone();\n"
       "w[0].as_mut().unwrap().x = 0;\nlet u = v[0];\nlet mut u2 = u;\nu2.as_mut().unwrap().x = -1;\n"
       "println!(\"8 {:?} {:?} {:?} {:?}\", v, w, u, u2);\nlet mut s = Some((1, P { x: 1, y: 1 }));\n"
       "if let Some((_, p)) = s.as_mut() { p.x = 9; }\nlet t = s;\ns.as_mut().unwrap().1.x = 10;\n"
       "println!(\"9 {:?} {:?}\", s, t);\nlet res: Result<P, ()> = Ok(P { x: 1, y: 1 });\n"
       "let mut res2 = res;\nres2.as_mut().unwrap().x = 11;\nlet mut q = res.unwrap();\nq.x = 12;\n"
       "println!(\"10 {:?} {:?} {:?}\", res, res2, q);",
       items="fn bump(o: &mut Option<P>) { if let Some(p) = o { p.x += 100; } }\n")

# A `&mut` that an `Option` holds, or that a function is declared to give, is the element itself when a pattern
# binds it.
judged("a &mut in an Option bound by a pattern", "let mut v = vec![P { x: 0, y: 0 }, P { x: 0, y: n as i64 }];\nlet o = Some(&mut v[0]);\n"
       "if let Some(p) = o { p.x = 1; }\nprintln!(\"1 {:?}\", v);\n"
       "if let Some(p) = first(&mut v) { p.x = 2; }\nprintln!(\"2 {:?}\", v);\nlet p = get(&mut v);\n"
       "p.x = 3;\nprintln!(\"3 {:?}\", v);\nget(&mut v).x = 4;\nprintln!(\"4 {:?}\", v);\n"
       "let q = first(&mut v).unwrap();\nq.x = 5;\nprintln!(\"5 {:?}\", v);\n"
       "match first(&mut v) { Some(p) => p.x = 6, None => {} }\nprintln!(\"6 {:?}\", v);",
       items="fn first(v: &mut Vec<P>) -> Option<&mut P> { v.iter_mut().next() }\n"
             "fn get(v: &mut Vec<P>) -> &mut P { &mut v[0] }\n")

# A method that takes `mut self` of a Copy type changes its own copy, however it is called.
judged("a method's mut self is a copy", "let p = P { x: 1, y: n as i64 };\nlet q = p.bumped();\nlet r = P::bumped(p);\n"
       "let t = T(1, 2);\nlet u = t.swap();\nlet mut w = p;\nw = w.bumped().bumped();\n"
       "println!(\"{:?} {:?} {:?} {:?} {:?} {:?}\", p, q, r, t, u, w);",
       items="#[derive(Debug, Clone, Copy)]\nstruct T(i32, i32);\n"
             "impl P { fn bumped(mut self) -> P { self.x += 1; self } }\n"
             "impl T { fn swap(mut self) -> T { let a = self.0; self.0 = self.1; self.1 = a; self } }\n")

# An Option of a Copy value that `pop` takes out or `map` makes is Copy too: bound again, it is a copy.
judged("an Option that pop or map makes is Copy", "let mut v = vec![P { x: 1, y: 1 }, P { x: 2, y: n as i64 }];\n"
       "let mut c = v.pop();\nlet d = c;\nc.as_mut().unwrap().x = 7;\nlet mut q: std::collections::VecDeque<P> = v.iter().copied().collect();\n"
       "let mut f = q.pop_front();\nlet g = f;\nf.as_mut().unwrap().y = 8;\nlet mut m = Some(P { x: 3, y: 3 }).map(|p| p);\n"
       "let h = m;\nm.as_mut().unwrap().x = 11;\nlet mut r: Result<P, u8> = Ok(P { x: 4, y: 4 }).map(|mut p| { p.y += 1; p });\n"
       "let s = r;\nr.as_mut().unwrap().x = 12;\nprintln!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", c, d, f, g, m, h, r, s, v);")

# A `ref mut` binding is a `&mut` to what it matches and a `ref` one a `&`: never a copy, however the pattern is
# reached, so a change through it reaches the Copy record, the tuple or the element that it took apart.
for name, body in {
    "in a match and an if let": "let mut o = Some(P { x: 1, y: 1 });\nmatch o { Some(ref mut p) => p.x = 2, None => {} }\n"
                                "if let Some(ref mut p) = o { p.y += n as i64; }\n"
                                "match o { Some(ref p) if p.x == 2 => println!(\"{:?}\", p), _ => {} }\nprintln!(\"{:?}\", o);",
    "in a while let": "let mut w = Some(P { x: 0, y: 0 });\nwhile let Some(ref mut q) = w { q.x += 1; if q.x > 2 { break; } }\n"
                      "println!(\"{:?}\", w);",
    "in tuples, structs and slices": "let mut t = (P { x: 0, y: 0 }, n);\n"
                                     "let (ref mut a, _) = t;\na.x = 14;\nmatch t { (ref mut a, ref b) => a.y = 3 + *b as i64 }\n"
                                     "let mut q = Q { p: P { x: 0, y: 0 }, k: 1 };\nlet Q { ref mut p, .. } = q;\np.y = 3;\n"
                                     "match q { Q { ref mut p, k: _ } => p.x = 4 }\nlet mut arr = [P { x: 0, y: 0 }; 2];\n"
                                     "if let [ref mut first, ..] = arr { first.x = 6; }\nlet r = &mut q;\n"
                                     "let Q { ref mut p, .. } = *r;\np.x += 8;\nprintln!(\"{:?} {:?} {:?}\", t, q, arr);",
    "in an enum's variant": "let mut e = E::A(P { x: 0, y: 0 });\n"
                            "if let E::A(ref mut p) = e { p.x = 5; }\nlet mut f = E::B { p: P { x: 1, y: 1 } };\n"
                            "match f { E::B { ref mut p } => p.y = 9, _ => {} }\nprintln!(\"{:?} {:?}\", e, f);",
    "in a loop over &mut": "let mut v = vec![(P { x: 0, y: 0 }, 1); 2];\nfor (p, k) in v.iter_mut() { p.x += *k; }\n"
                           "for &mut (ref mut p, _) in v.iter_mut() { p.y = 2; }\nprintln!(\"{:?}\", v);",
}.items():
    judged(f"ref bindings: {name}", body,
           items="#[derive(Debug, Clone, Copy)]\nstruct Q { p: P, k: i64 }\n#[derive(Debug)]\nenum E { A(P), B { p: P } }\n")

# A type's own Debug shows it wherever it stands: inside a derived Debug, a list, an Option, a tuple, a map, an enum;
# its own Display shows it in `{}`.
OWN_FMT = """struct Secret(u32);
impl fmt::Debug for Secret {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, "Secret(***{})", self.0 % 10) }
}
struct Both { v: i64 }
impl fmt::Display for Both {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, "<{}>", self.v) }
}
impl fmt::Debug for Both {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result { write!(f, "Both#{:?}", self.v) }
}
#[derive(Debug)]
struct Outer { s: Secret, b: Both, list: Vec<Secret> }
#[derive(Debug)]
enum E { A(Secret), B { b: Both } }
"""
judged("a type's own Debug", "let o = Outer { s: Secret(1234), b: Both { v: n as i64 }, list: vec![Secret(7), Secret(18)] };\n"
       "println!(\"{:?}\", o);\nprintln!(\"{} {:?} {:>6}|\", o.b, o.b, o.b);\n"
       "println!(\"{:?} {:?}\", Some(Secret(3)), (Secret(4), Both { v: 1 }));\nlet mut m = BTreeMap::new();\n"
       "m.insert(1, Secret(9));\nprintln!(\"{:?} {:?} {:?}\", m, E::A(Secret(2)), E::B { b: Both { v: 2 } });\n"
       "let s = format!(\"{:?}\", vec![Both { v: 3 }]);\nprintln!(\"{} {}\", s, o.b.to_string());\n"
       "let r = Rc::new(RefCell::new(Secret(5)));\nprintln!(\"{:?}\", r);\nassert_eq!(format!(\"{:?}\", o.s), \"Secret(***4)\");",
       items=OWN_FMT)

# A default is that of the type the compiler sees: a `let` type, a field's declared type, a path, a derived Default.
DEFAULTS = """#[derive(Default, Debug)]
struct S { a: i32, b: String, c: Vec<u8>, d: Option<i32>, e: bool, f: f64, g: char, h: (u8, String), i: T, j: HashMap<i32, i32> }
#[derive(Debug)]
struct T { x: u8 }
impl Default for T { fn default() -> Self { T { x: 7 } } }
#[derive(Debug, Default)]
struct W(u8, Vec<i64>);
#[derive(Debug)]
struct U { name: String, level: u8, tags: Vec<String> }
"""
judged("defaults", "let s: S = Default::default();\nprintln!(\"{:?}\", s);\nlet t = T::default();\nlet w = W::default();\n"
       "let u: String = Default::default();\nlet f = f64::default();\nlet z: u8 = Default::default();\n"
       "let v = U { name: String::from(\"a\"), level: Default::default(), tags: Default::default() };\n"
       "let s2 = S { a: 5, ..Default::default() };\n"
       "println!(\"{:?} {:?} {:?} {:?} {:?} {} {:?} {:?} {:?}\", t, w, u, f, bool::default(), i32::default(), v, s2.a, s2.h);\n"
       "println!(\"{}\", z.wrapping_sub(n as u8));", items=DEFAULTS)

judged("unwrap_or_default and or_default",
       "fn name(o: Option<String>) -> String { o.unwrap_or_default() }\nlet o: Option<String> = None;\n"
       "let s: String = o.unwrap_or_default();\nlet v: Vec<i32> = None.unwrap_or_default();\n"
       "let k: u8 = \"x\".parse().unwrap_or_default();\nlet st: S = None.unwrap_or_default();\n"
       "let t: T = Some(T { x: 1 }).unwrap_or_default();\nlet t2: T = None.unwrap_or_default();\n"
       "println!(\"{:?} {:?} {} {:?} {} {} {:?}\", s, v, k.wrapping_sub(n as u8), st.h, t.x, t2.x, name(None));\n"
       "let mut m: HashMap<&str, Vec<i32>> = HashMap::new();\nm.insert(\"x\", vec![1]);\nm.entry(\"a\").or_default().push(1);\n"
       "let mut c: HashMap<char, String> = HashMap::new();\nc.insert('q', String::from(\"z\"));\n"
       "c.entry('b').or_default().push_str(\"hi\");\nlet mut w: HashMap<&str, u64> = HashMap::new();\n"
       "for x in [\"a\", \"b\", \"a\"] { *w.entry(x).or_default() += 1; }\nprintln!(\"{:?} {:?} {}\", m[\"a\"], c[&'b'], w[\"a\"]);",
       items=DEFAULTS.replace("T { x: 7 } }", "println!(\"made\"); T { x: 7 } }"))

judged("the default of a declared tuple",
       "let d: (i32, char, bool, String) = Default::default();\nlet e: ((u8, bool), Vec<char>) = Default::default();\n"
       "let f: (u8, char) = None.unwrap_or_default();\nprintln!(\"{:?} {:?} {:?}\", d, e, f);\n"
       "println!(\"{}\", d.0 + n as i32);")
# An array of a written length has a default of its element's, each a value of its own.
judged("the default of a declared array",
       "let a: [i32; 2] = Default::default();\nlet t: ([String; 2], u8) = Default::default();\n"
       "let mut b: [Vec<i32>; 3] = Default::default();\nb[0].push(n as i32);\nlet e: [bool; 0] = Default::default();\n"
       "let c: [char; 2] = Default::default();\nlet mut m = a;\nm[1] = 5;\nlet o: Option<[u16; 2]> = None;\n"
       "let q = Arr { s: String::from(\"x\"), ..Default::default() };\n"
       "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", a, t, b, e, c, m, o.unwrap_or_default(), Arr::default(), q);",
       items="#[derive(Default, Debug)]\nstruct Arr { a: [u8; 3], s: String }\n")
judged("the default of what a typed parse gives",
       "let c = \"ab\".parse::<char>().unwrap_or_default();\nlet b = \"maybe\".parse::<bool>().ok().unwrap_or_default();\n"
       "let k = \"x\".parse::<char>().map_err(|e| e.to_string()).unwrap_or_default();\nprintln!(\"{:?} {} {:?}\", c, b, k);")

# A default whose type only a later use tells is made of the type that inference finds there: a tuple's parts, an
# Option's None, a record's own default, a number, a text.
judged("the default of what inference alone types",
       "let mut a = Default::default();\nlet mut o = Default::default();\nlet mut p = Default::default();\n"
       "let mut s = Default::default();\nlet mut k = Default::default();\nlet mut q = Default::default();\n"
       "println!(\"{:?} {:?} {:?} [{}] {} {:?}\", a, o, p, s, k, q);\n"
       "a = (n, 2u8);\no = Some(\"x\");\np = T { x: 1 };\ns = String::from(\"k\");\nk = 3u64;\nq = ((1, String::new()), None::<u8>);\n"
       "println!(\"{:?} {:?} {:?} {} {} {:?}\", a, o, p, s, k, q);\n"
       "let mut l = Default::default();\nprintln!(\"{:?}\", l);\nl = vec![\"a\"];\nprintln!(\"{:?}\", l);\n"
       "let pairs: Vec<(i32, u8)> = Vec::new();\nlet ts = vec![T { x: 1 }];\nlet ls = vec![vec![1]];\n"
       "println!(\"{:?} {:?} {:?}\", pairs.first().copied().unwrap_or_default(), ts.get(3).map(|t| t.x).unwrap_or_default(),\n"
       "         ls.get(2).cloned().unwrap_or_default());\n"
       "println!(\"{:?}\", ts.iter().map(|t| Some(t.x)).nth(5).unwrap_or_default());\n"
       "let mut m = HashMap::new();\nm.entry(1).or_default();\nm.insert(2, (1, 2u8));\n"
       "let mut r = HashMap::new();\nr.entry(5).or_default();\nr.insert(6, Some('x'));\nprintln!(\"{:?} {:?}\", m[&1], r[&5]);",
       items=DEFAULTS)

# A character or a bool whose type inference does not follow: its default, which the machine cannot tell from a
# number's 0, stops with a panic that says so, where the value is needed; a present value is handed on.
UNTOLD_DEFAULTS = {
    "of a bool in a list": "let v = vec![true, false];\nprintln!(\"{}\", v.get(n - 1).copied().unwrap_or_default());\n"
                           "println!(\"{}\", v.get(5).copied().unwrap_or_default());",
    "of a char in a list": "let v = vec!['a', 'b'];\nprintln!(\"{:?}\", v.get(n).copied().unwrap_or_default());\n"
                           "println!(\"{:?}\", v.get(5).copied().unwrap_or_default());",
    "of a filtered char": "let o = \"7\".chars().next().filter(|c| c.is_numeric());\nprintln!(\"{:?}\", o.unwrap_or_default());\n"
                          "let p = \"x\".chars().next().filter(|c| c.is_numeric());\nprintln!(\"{:?}\", p.unwrap_or_default());",
    "of a map's entry": "let mut m = BTreeMap::new();\nm.insert(1, 'a');\nm.entry(2).or_default();\nprintln!(\"{:?}\", m);\n"
                        "let mut f = BTreeMap::new();\nf.entry(1).or_default();\nf.insert(2, 'z');\nprintln!(\"{:?}\", f);",
    # A list that inference cannot tell to be a `Vec` or an array, whose defaults differ.
    "of an array given later": "println!(\"{}\", n);\nlet mut r = Default::default();\nprintln!(\"{:?}\", r);\n"
                               "r = [1, 2];\nprintln!(\"{:?}\", r);",
    "of an array declared later": "println!(\"{}\", n);\nlet r = None.unwrap_or_default();\nprintln!(\"{:?}\", r);\n"
                                  "let a: [u8; 2] = r;\nprintln!(\"{:?}\", a);",
    "of what a closure gives": "let b = \"a1\".chars().map(|c| c.is_numeric()).nth(n);\nprintln!(\"{:?}\", b.unwrap_or_default());\n"
                               "let c = \"a1\".chars().map(|c| c.is_numeric()).nth(9);\nprintln!(\"{}\", c.unwrap_or_default());",
}


@pytest.mark.parametrize("name", UNTOLD_DEFAULTS)
def test_an_untold_default_is_a_panic(name, tmp_path):
    source = program("", UNTOLD_DEFAULTS[name])
    (status, stdout), (their_status, theirs) = judged_by_rustc(source, tmp_path)
    assert (status, their_status) == (101, 0) and theirs.startswith(stdout) and stdout.count("\n") == 1
    found = subprocess.run([FORJ.with_name("kovra-run"), tmp_path / "script.kovra"], capture_output=True, text=True)
    assert "varsayılan değerin türü bilinmiyor" in found.stderr


# An Rc is shared by its clones, however it is cloned or handed on; a RefCell or Cell is changed through any of them.
# A Box wraps nothing, and its clone is deep.
SHARED = """#[derive(Debug)]
struct Node { val: i64, next: Option<Rc<RefCell<Node>>> }
#[derive(Clone, Debug)]
struct Holder { shared: Rc<RefCell<Vec<i64>>>, own: Vec<i64> }
fn add(h: &Holder, x: i64) { h.shared.borrow_mut().push(x); }
"""
for name, body in {
    "two handles of a list": "let a = Rc::new(RefCell::new(vec![n]));\nlet b = Rc::clone(&a);\nlet c = a.clone();\n"
                             "b.borrow_mut().push(3);\nc.borrow_mut().push(4);\nlet d = Rc::new(RefCell::new(vec![1, 3, 4]));\n"
                             "println!(\"{:?} {} {} {} {}\", a.borrow(), a.borrow().len(), Rc::ptr_eq(&a, &b), Rc::ptr_eq(&a, &d), "
                             "*a.borrow() == *d.borrow());",
    "a counter": "let counter = Rc::new(RefCell::new(0));\nlet k = counter.clone();\n*k.borrow_mut() += 5;\n"
                 "*counter.borrow_mut() += n;\nprintln!(\"{} {:?} {:?}\", counter.borrow(), k, *k.borrow());",
    "a linked list": "let third = Rc::new(RefCell::new(Node { val: 3, next: None }));\n"
                     "let second = Rc::new(RefCell::new(Node { val: 2, next: Some(third.clone()) }));\n"
                     "let first = Rc::new(RefCell::new(Node { val: n as i64, next: Some(Rc::clone(&second)) }));\n"
                     "third.borrow_mut().val = 30;\nlet mut cur = Some(first.clone());\nlet mut sum = 0;\n"
                     "while let Some(node) = cur {\n    sum += node.borrow().val;\n    cur = node.borrow().next.clone();\n}\n"
                     "second.borrow_mut().next = None;\nprintln!(\"{} {:?}\", sum, first);",
    "a field of a cloned struct": "let h = Holder { shared: Rc::new(RefCell::new(vec![])), own: vec![1] };\n"
                                  "let mut h2 = h.clone();\nh2.own.push(2);\nadd(&h2, 5);\nadd(&h, 6);\n"
                                  "let mut list = vec![h.clone(), h2.clone()];\nlist[0].shared.borrow_mut().push(7);\n"
                                  "println!(\"{:?} {:?} {:?}\", h, h2.own, list[1].shared.borrow());",
    "a clone of what a RefCell holds": "let a = Rc::new(RefCell::new(vec![n]));\nlet inner: Vec<usize> = a.borrow().clone();\n"
                                       "a.borrow_mut().clear();\nprintln!(\"{:?} {:?}\", inner, a);",
    "a Cell": "let cell = Cell::new(3);\ncell.set(cell.get() + 1);\nlet c = Rc::new(Cell::new(0));\nlet c2 = c.clone();\n"
              "let inc = move || c2.set(c2.get() + 1);\ninc();\ninc();\nlet p = Cell::new(P { x: 1, y: 2 });\n"
              "let mut q = p.get();\nq.x = 5;\nprintln!(\"{} {:?} {} {:?} {:?} {}\", cell.get(), cell, c.get(), p, q, "
              "p.replace(q).x);",
    "RefCell's own methods": "let r = RefCell::new(String::from(\"x\"));\nr.borrow_mut().push_str(\"yz\");\n"
                             "let old = r.replace(String::from(\"new\"));\nprintln!(\"{} {:?} {:?}\", old, r, r.take());\n"
                             "let o = RefCell::new(Some(n));\nprintln!(\"{:?} {:?}\", o.take(), o);\n"
                             "let r1 = RefCell::new(1);\nlet r2 = RefCell::new(2);\nr1.swap(&r2);\nlet r3 = r1.clone();\n"
                             "*r3.borrow_mut() += 10;\nprintln!(\"{:?} {:?} {:?} {:>4?}\", r1, r2, r3, r2);\n"
                             "println!(\"{}\", r3.into_inner());",
    "through a borrow": "let c = Rc::new(RefCell::new(Some(n)));\nlet got = c.borrow_mut().take();\n"
                        "let items = RefCell::new(vec![1, 2]);\nitems.borrow_mut().push(3);\nlet p = items.borrow_mut().pop();\n"
                        "let a = RefCell::new(vec![1]);\nlet b = RefCell::new(vec![2, 3]);\n"
                        "std::mem::swap(&mut *a.borrow_mut(), &mut *b.borrow_mut());\n"
                        "let old = std::mem::replace(&mut *a.borrow_mut(), vec![9]);\n"
                        "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?}\", got, c, p, items, a, b, old);",
    "a Box": "let b = Box::new(vec![n]);\nlet mut b2 = b.clone();\nb2.push(2);\nlet s = Box::new(P { x: 1, y: 1 });\n"
             "println!(\"{:?} {:?} {} {:?}\", b, b2, s.x, s);",
    "an Rc assigned again": "let mut a = Rc::new(RefCell::new(n));\nlet keep = a.clone();\nlet mut bump = || *a.borrow_mut() += 1;\n"
                            "bump();\na = Rc::new(RefCell::new(100));\n*a.borrow_mut() += 1;\nprintln!(\"{:?} {:?}\", keep, a);",
}.items():
    judged(f"shared: {name}", body, items=SHARED)

# A clone of a `move` closure copies what it keeps of its own, as Rust's does; a closure that only reads is shared.
judged("a clone of a closure that keeps state", "let mut m = n;\nlet mut inc = move || { m += 1; m };\n"
       "let mut inc2 = inc.clone();\nprintln!(\"{} {} {} {}\", inc(), inc(), inc2(), m);\n"
       "let boxed: Vec<Box<dyn Fn() -> usize>> = vec![Box::new(move || m + 1)];\nlet v = vec![1, 2];\n"
       "let q = || v.len() + boxed[0]();\nlet q2 = q;\nprintln!(\"{} {}\", q(), q2());")

# A clone calls the program's own `impl Clone` for each part of that type, at any depth and by every door that
# clones, as Rust's derived and library clones do; a type that derives `Clone` is copied, and an `Rc` shared.
OWN_CLONE = """#[derive(Debug)]
struct M(i32);
impl Clone for M { fn clone(&self) -> M { M(self.0 + 10) } }
#[derive(Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
struct K(i32);
impl Clone for K { fn clone(&self) -> K { K(self.0 + 100) } }
#[derive(Debug, Clone)]
struct W { m: M, k: i32 }
#[derive(Debug, Clone)]
enum E { A(M), B }
#[derive(Debug, Clone)]
struct G<T> { t: T }
#[derive(Debug)]
struct Loud(i32);
impl Clone for Loud { fn clone(&self) -> Loud { println!("clone {}", self.0); Loud(self.0 + 1) } }
#[derive(Debug)]
struct N { inner: Vec<M>, c: i32 }
impl Clone for N { fn clone(&self) -> N { N { inner: self.inner.clone(), c: self.c + 1 } } }
#[derive(Debug, Clone)]
struct D { v: Vec<i64>, p: P }
#[derive(Debug)]
struct H<T> { t: T }
impl<T: Clone> Clone for H<T> { fn clone(&self) -> H<T> { H { t: self.t.clone() } } }
fn dup<T: Clone>(x: &T) -> T { x.clone() }
fn all<T: Clone>(v: &[T]) -> Vec<T> { v.to_vec() }
fn back(w: &W) -> W { w.clone() }
"""
for name, body in {
    "a Vec, an Option, a struct that derives, a tuple":
        "let v = vec![M(1)];\nprintln!(\"{:?} {:?} {:?} {:?} {:?}\", v.clone(), Some(M(2)).clone(), "
        "W { m: M(3), k: 0 }.clone(), (M(4), n).clone(), M(0).clone());",
    "an array, a Box, a Result, an enum":
        "let r: Result<M, i32> = Ok(M(5));\nlet e: Result<i32, M> = Err(M(6));\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", [M(1), M(2)].clone(), Box::new(M(3)).clone(), r.clone(), e.clone(), "
        "vec![E::A(M(7)), E::B].clone());",
    "a map's values and keys, a set, a VecDeque":
        "let mut h = HashMap::new();\nh.insert(K(1), M(n as i32));\nlet mut b = BTreeMap::new();\nb.insert(K(2), M(3));\n"
        "let s: HashSet<K> = [K(4)].into_iter().collect();\nlet d: VecDeque<M> = VecDeque::from(vec![M(5)]);\n"
        "println!(\"{:?} {:?} {:?} {:?}\", h.clone(), b.clone(), s.clone(), d.clone());",
    "nested":
        "let v = vec![Some(M(1)), None];\nlet g = vec![vec![M(2)], vec![]];\nlet o = Some(Box::new(W { m: M(3), k: 1 }));\n"
        "let t = ((M(4), vec![M(5)]), [Some(M(6))]);\nprintln!(\"{:?} {:?} {:?} {:?}\", v.clone(), g.clone(), o.clone(), t.clone());",
    "the other doors":
        "let v = vec![M(1), M(2)];\nlet c: Vec<M> = v.iter().cloned().collect();\nlet mut x = vec![M(0)];\n"
        "x.extend_from_slice(&v);\nlet mut y = vec![M(0)];\ny.resize(3, M(5));\nlet mut f = vec![M(0), M(0)];\nf.fill(M(3));\n"
        "let r: Vec<M> = std::iter::repeat(M(4)).take(2).collect();\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", v.to_vec(), v[..1].to_owned(), c, v.first().cloned(), v.get(1).cloned());\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", x, vec![M(1); 3], y, f, r);\n"
        "let o: Option<&Vec<M>> = Some(&v);\nprintln!(\"{:?} {:?} {:?} {:?}\", [vec![M(1)], vec![M(2)]].concat(), "
        "[vec![M(3)], vec![M(4)]].join(&M(0)), (&M(5)).to_owned(), o.cloned());",
    "how often and in what order":
        "let v = vec![Loud(1), Loud(2)];\nlet w = v.clone();\nprintln!(\"-\");\nlet r = vec![Loud(5); 3];\nprintln!(\"-\");\n"
        "let mut x = Vec::new();\nx.extend_from_slice(&w);\nx.resize(4, Loud(9));\nprintln!(\"{:?} {:?}\", r, x);",
    "through a type parameter, a closure, a loop and a return":
        "let v = vec![M(1)];\nlet f = |w: &W| w.clone();\nlet ws = vec![W { m: M(2), k: 0 }];\nlet mut out = Vec::new();\n"
        "for w in ws.iter() {\n    out.push(w.clone());\n}\nlet g = G { t: M(3) };\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", dup(&v), dup(&M(4)), all(&v), g.clone(), dup(&g));\n"
        "println!(\"{:?} {:?} {:?}\", f(&ws[0]), out, back(&ws[0]));",
    "a closure's capture, a map's values, an impl of a generic type":
        "let m = M(3);\nlet c = move || m.0;\nlet c2 = c.clone();\nlet mut h = HashMap::new();\nh.insert(1, M(2));\n"
        "let vs: Vec<M> = h.values().cloned().collect();\n"
        "println!(\"{} {:?} {:?} {:?} {:?}\", c2(), vs, h.get(&1).cloned(), H { t: vec![M(4)] }.clone(), "
        "vec![H { t: M(5) }].clone());",
    "an impl that clones inside":
        "let a = N { inner: vec![M(1)], c: 0 };\nlet b = vec![a.clone()].clone();\nprintln!(\"{:?} {:?}\", a.clone().clone(), b);",
    "neighbours: derived clones, Copy values, Rc and RefCell":
        "let d = D { v: vec![1], p: P { x: 1, y: 2 } };\nlet mut e = d.clone();\ne.v.push(2);\ne.p.x = 9;\n"
        "let rc = Rc::new(RefCell::new(M(1)));\nlet r2 = rc.clone();\nlet r3 = Rc::clone(&rc);\nr2.borrow_mut().0 += 1;\n"
        "let held = Rc::new(M(5));\nlet cell = RefCell::new(M(7));\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", d, e, vec![P { x: 3, y: 4 }].clone(), rc, r3);\n"
        "println!(\"{:?} {:?} {:?} {:?}\", held.clone(), (*held).clone(), cell.clone().into_inner(), rc.borrow().clone());",
}.items():
    judged(f"own clone: {name}", body, items=OWN_CLONE)

# Every formatting macro works out each argument once, left to right, before it shows any.
COUNTER = "fn f(c: &mut i32) -> i32 {\n    *c += 1;\n    *c\n}\n"
for name, line in {
    "println, reordered": "println!(\"{1} {0} {1} {x}\", f(&mut c), f(&mut c));",
    "println, one twice": "println!(\"{0} {0:>3} {x}\", f(&mut c));",
    "print, numbered and automatic": "print!(\"{} {2} {} {}\\n\", f(&mut c), f(&mut c), f(&mut c));",
    "format, backwards": "let s = format!(\"{2}{1}{0}\", f(&mut c), f(&mut c), f(&mut c));\nprintln!(\"{}\", s);",
    "write, reordered": "use std::fmt::Write;\nlet mut s = String::new();\n"
                        "write!(s, \"{1}-{0}\", f(&mut c), f(&mut c)).unwrap();\nwriteln!(s, \"{0}{0}\", f(&mut c)).unwrap();\n"
                        "print!(\"{}\", s);",
    "eprintln, reordered": "eprintln!(\"{1} {0}\", f(&mut c), f(&mut c));",
    "an iterator's next": "let mut it = vec![1, 2, 3].into_iter();\nprintln!(\"{1:?} {0:?}\", it.next(), it.next());",
    "assert with a message": "assert!(c < 10, \"{1} {0}\", f(&mut c), f(&mut c));",
    "assert_eq": "assert_eq!(f(&mut c), 1);\nassert_ne!(f(&mut c), 1);",
    "a failed assert_eq": "assert_eq!(f(&mut c) + 5, f(&mut c));",
    "panic, reordered": "panic!(\"{1} {0}\", f(&mut c), f(&mut c));",
}.items():
    judged(f"format arguments: {name}", f"let mut c = 0;\nlet x = 7;\n{line}\nprintln!(\"{{}} {{}}\", c, x + n);",
           items=COUNTER)

REFUSED_BY_RUSTC = {  # what rustc does not compile, and the start of the panic that stops it here
    "push of a string": ("let mut s = String::new();\ns.push(\"ab\");", "karakter bekleniyordu: 'push'"),
    "push_str of a character": ("let mut s = String::new();\ns.push_str('a');", "dizge bekleniyordu: 'push_str'"),
    "insert of a string": ("let mut s = String::new();\ns.insert(0, \"ab\");", "karakter bekleniyordu: 'insert'"),
    "assignment to a map's element": ("let mut m = HashMap::new();\nm.insert(1, 2);\nm[&1] = 3;\nprintln!(\"{:?}\", m);",
                                      "eşlemede dizinle atama yok"),
    "assignment to a map's new element": ("let mut m: HashMap<i32, i32> = HashMap::new();\nm[&1] = 3;",
                                          "eşlemede dizinle atama yok"),
    "compound assignment to a map's element": ("let mut m = BTreeMap::new();\nm.insert(1, 2);\nm[&1] += 3;",
                                               "eşlemede dizinle atama yok"),
}


def program(items, body):
    return PRELUDE + items + "\nfn main() {\n    let n = std::env::args().count();\n" + body + "\n}\n"


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    source = tmp_path / "judged.rs"
    source.write_text(program(*CASES[name]))
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", source], check=True, capture_output=True)
    theirs = subprocess.run([tmp_path / "judged"], input=INPUTS[name], capture_output=True)
    status, stdout, _ = run(compiled(source.read_text(), tmp_path), stdin=INPUTS[name])
    assert (status, stdout) == (theirs.returncode, theirs.stdout.decode())


@pytest.mark.parametrize("name", REFUSED_BY_RUSTC)
def test_what_rustc_refuses_is_a_panic(name, tmp_path):
    body, message = REFUSED_BY_RUSTC[name]
    source = tmp_path / "refused.rs"
    source.write_text(program("", body))
    assert subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "refused", source],
                          capture_output=True).returncode != 0
    status, stdout, stderr = run(compiled(source.read_text(), tmp_path))
    assert (status, stdout) == (101, "") and message in stderr


# A list that a program chains step by step, as a fold builds it, is an enum of its own behind a `Box` in Rust: a
# deep value that each walk, match and free must take without running out of the native stack, and that no read copies
# whole. rustc's own build overflows its stack when it frees the deeper one, so there the figures are checked.
CHAINS = """#[derive(Clone, Debug)]
enum L { Nil, Cons(i64, Box<L>) }
#[derive(Clone, Debug)]
enum Q { End, Link(P, [Box<Q>; 1]) }
fn main() {
    let c = (0..DEPTH).fold(L::Nil, |rest, n| L::Cons(n, Box::new(rest)));
    let d = c;
    let e = L::Cons(-1, Box::new(d));
    let (mut sum, mut count) = (0, 0);
    let mut at = &e;
    while let L::Cons(n, rest) = at { sum += n; count += 1; at = rest; }
    let mut cur = e;
    while let L::Cons(_, rest) = cur { cur = *rest; count += 1; }
    let p = (0..DEPTH).fold(Q::End, |rest, n| Q::Link(P { x: n, y: 1 }, [Box::new(rest)]));
    let mut lengths = 0;
    let mut at = &p;
    while let Q::Link(q, [rest]) = at { lengths += q.y; at = rest; }
    println!("{} {} {}", sum, count, lengths);
}
"""


@pytest.mark.parametrize("depth", [10_000, 100_000])
def test_a_deep_chain(depth, tmp_path):
    source = PRELUDE + CHAINS.replace("DEPTH", f"{depth}i64")
    ours = run(compiled(source, tmp_path))
    assert ours == (0, f"{depth * (depth - 1) // 2 - 1} {2 * depth + 2} {depth}\n", "")
    if depth <= 10_000:
        assert ours[:2] == judged_by_rustc(source, tmp_path)[1]


# A value that would hold itself through Options, Results, tuples, arrays or lists has a type of infinite size,
# which rustc refuses; so does the compiler, naming the line where it is made. Through a type of the program's own
# behind a `Box` it is a list that Rust allows.
HOLDING_ITSELF = {
    "a fold of Options": "let c = (0..3i64).fold(None, |rest, n| Some((n, rest)));",
    "a loop that wraps the last": "let mut c = None;\nfor n in 0..3 { c = Some((n, c)); }",
    "through an array": "let p = (0..3i64).fold(None, |rest, n| Some((P { x: n, y: 1 }, [rest])));",
    "through a Result and a Vec": "let r = (0..3).fold(Err(0u8), |rest, n| Ok::<_, u8>(vec![(n, rest)]));",
    "a Vec of itself": "let mut v = Vec::new();\nfor _ in 0..3 { v = vec![v]; }",
    "an Option of itself": "let c = (0..3).fold(None, |rest, _| Some(rest));",
    "a tuple": "let t = (0..3).fold((0, None), |rest, n| (n, Some(rest)));",
}


@pytest.mark.parametrize("name", HOLDING_ITSELF)
def test_a_value_that_holds_itself_is_refused(name, tmp_path):
    source = tmp_path / "refused.rs"
    source.write_text(program("", "let k = 1;\n" + HOLDING_ITSELF[name] + "\nprintln!(\"{}\", k + n);"))
    assert subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "refused", source],
                          capture_output=True).returncode != 0
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    line = program("", "").splitlines().index("    let n = std::env::args().count();") + 3  # after `let k`
    assert built.returncode != 0 and f"refused.rs: {line}. satır: bu değerin türü kendini tutuyor" in built.stderr


def test_a_list_behind_a_box_is_not_refused(tmp_path):
    source = PRELUDE + """#[derive(Debug)]
struct Node { v: i64, next: Option<Box<Node>> }
#[derive(Debug)]
enum Tree { Leaf(i64), Two(Box<Tree>, Box<Tree>) }
fn main() {
    let list = (0..3).fold(None, |next, v| Some(Box::new(Node { v, next })));
    let tree = (0..3).fold(Tree::Leaf(0), |t, v| Tree::Two(Box::new(t), Box::new(Tree::Leaf(v))));
    let mut o: Option<(i64, Option<(i64, Option<(i64, Option<i64>)>)>)> = None;
    for n in 0..3 { o = Some((n, Some((n, Some((n, None)))))); }
    println!("{:?}\n{:?}\n{:?}", list, tree, o);
}
"""
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs and ours[0] == 0


# Rust's clone of a list copies a `Copy` value where its other clones call the type's own `clone`, and its clone of a
# walk clones what a walk by value has left but copies the references of one by reference: where a clone meets a
# `Copy` type with its own `clone`, or a walk over values with one, it stops with a panic that names them. A `Copy`
# type's own `clone`, its copies and `[x; n]` run as they do in Rust.
OWN_COPY = ("#[derive(Debug, Copy)]\nstruct C(i32);\nimpl Clone for C { fn clone(&self) -> C { C(self.0 + 1) } }\n"
            "#[derive(Debug)]\nstruct M(i32);\nimpl Clone for M { fn clone(&self) -> M { M(self.0 + 10) } }\n")


def test_a_copy_type_with_its_own_clone_runs_as_in_rust(tmp_path):
    ours, theirs = judged_by_rustc(program(OWN_COPY, "let c = C(1);\nlet d = c;\nlet a = [c; 3];\n"
                                           "println!(\"{:?} {:?} {:?} {:?}\", c.clone(), d, a, a.len());"), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("body, message", [
    ("let v = vec![C(1)];\nprintln!(\"{:?}\", v.clone());", "'C' hem Copy hem kendi 'clone'"),
    ("println!(\"{:?}\", Some(C(2)).clone());", "'C' hem Copy hem kendi 'clone'"),
    ("let it = vec![M(1)].into_iter();\nprintln!(\"{:?}\", it.clone().count());", "'M' türünden"),
    ("let v = vec![Some(M(1))];\nlet it = v.iter();\nprintln!(\"{:?}\", it.clone().count());", "'M' türünden"),
])
def test_a_clone_that_rust_makes_two_ways_stops_naming_the_type(body, message, tmp_path):
    source = tmp_path / "two_ways.rs"
    source.write_text(program(OWN_COPY, body))
    assert subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "two_ways", source],
                          capture_output=True).returncode == 0
    status, stdout, stderr = run(compiled(source.read_text(), tmp_path))
    assert (status, stdout) == (101, "") and message in stderr and "clone" in stderr
