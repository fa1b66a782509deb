"""Syntax, patterns and the checks that rustc makes, judged by rustc: each program runs as rustc builds it and as forj
builds it, and both must print the same and end alike. A program that rustc refuses must not run to its end here."""

import subprocess

import pytest

from tests.peer.test_scripts import PRELUDE, RUSTC, run
from tests.script_tools import EDITION, FORJ

# Bodies of `main`; `n` is the number of arguments, 1, so that rustc cannot work a result out while it compiles. Items
# that cannot stand inside a function come first, before MAIN.
MAIN = "// main\n"
AGREED = {}

# `name @ pattern` binds the whole value that the pattern matched, wherever a pattern stands.
AGREED |= {
    "@ with a range in a match": "match n { k @ 1..=5 => println!(\"small {}\", k), k => println!(\"big {}\", k) }\n"
                                 "match n + 9 { k @ 1..=5 => println!(\"small {}\", k), k => println!(\"big {}\", k) }",
    "@ with alternatives": "for i in 0..4 { match n + i { k @ (1 | 3) => print!(\"odd {} \", k), k => print!(\"{} \", k) } }",
    "@ in if let and while let": "if let Some(v @ 1) = Some(n) { println!(\"{}\", v); }\n"
                                 "let mut it = vec![1, 2, 30, 4].into_iter();\n"
                                 "while let Some(v @ 0..=9) = it.next() { print!(\"{} \", v); }",
    "@ in a let and nested": "let whole @ (p, q) = (n, 7);\nlet o = Some((n, 3));\n"
                             "if let Some(t @ (_, 3)) = o { println!(\"{:?} {} {} {:?}\", whole, p, q, t); }",
    "@ in parameters": "fn f(x @ (a, b): (usize, usize)) -> usize { x.0 * 10 + a + b }\n"
                       "let g = |pr @ (a, _): (usize, usize)| pr.1 + a;\nprintln!(\"{} {}\", f((n, 2)), g((3, n)));",
    "@ in a struct and an or-pattern": "let p = P { x: n as i64, y: 5 };\n"
                                       "match p { P { x: v @ (1 | 2), y } | P { y: v @ 0, x: y } => println!(\"{} {}\", v, y),\n"
                                       "    _ => println!(\"none\") }",
    "@ with a slice": "let v = vec![n, 2, 3, 4];\nif let [first @ 1, rest @ ..] = &v[..] { println!(\"{} {:?}\", first, rest); }\n"
                      "if let [a, middle @ .., b] = &v[..] { println!(\"{} {:?} {}\", a, middle, b); }\n"
                      "match &v[3..] { [x, inner @ .., y] => println!(\"{} {:?} {}\", x, inner, y), _ => println!(\"short\") }",
    "mut @": "let mut k @ 1..=9 = n else { return };\nk += 1;\nprintln!(\"{}\", k);",
}

# A tuple of one is written with a comma, in a pattern as in an expression.
AGREED["a tuple of one"] = (
    "let t = (n,);\nlet (x,) = t;\nlet v = vec![(1,), (2,)];\nfor (a,) in &v { print!(\"{} \", a); }\n"
    "match (n + 1,) { (2,) => print!(\"two \"), _ => print!(\"other \") }\n"
    "fn first((a,): (usize,)) -> usize { a }\nprintln!(\"{:?} {} {:?} {}\", t, x, ((n),), first((4,)));")

# An expression statement that begins with a block ends at its brace; only "." and "?" go on from there.
AGREED |= {
    "a block-like statement before an operator": "let mut m = 5;\nlet r = &mut m;\nif n > 0 { }\n*r += 1;\n"
                                                 "while false {}\n-1;\nloop { break }\n!true;\n{ 5 };\n&m;\nprintln!(\"{}\", m);",
    "a block-like statement before a bracket": "let v = vec![10, 20];\nlet mut a = 0;\nmatch n { _ => {} }\n"
                                               "[v[0], v[1]].len();\nfor _ in 0..1 {}\n(a) = 9;\nunsafe {}\n(n, a).1;\n"
                                               "'outer: loop { break 'outer }\n[1][0];\nprintln!(\"{}\", a);",
    "a block-like statement that goes on with . or ?": "fn f(n: usize) -> Option<usize> {\n"
                                                       "    match n { 1 => Some(3), _ => None }?;\n"
                                                       "    let k = match n { 1 => 4, _ => 5 }.to_string().len() + 1;\n"
                                                       "    if n > 0 { \"x\" } else { \"yz\" }.len();\n"
                                                       "    Some(k + { 10 }.max(2))\n}\nprintln!(\"{:?} {:?}\", f(n), f(n + 1));",
    "an arm of a block before a pattern": "for k in [-2, -1, 0, 1] {\n"
                                          "    match k { 0 => {} -1 => { print!(\"minus \"); } _ => print!(\"{} \", k) }\n}",
    "a block-like value inside an expression": "let s = if n > 0 { 1 } else { 2 } + 1;\n"
                                               "let t = match n { _ => 3 } * 2;\nprintln!(\"{} {}\", s, t);",
}

# Several places assigned at once, the whole value taken apart before any of them changes.
AGREED["an assignment to several places"] = (
    "let mut a = n;\nlet mut b = 2;\n(a, b) = (b, a);\nlet mut v = vec![10, 20, 30];\n[v[0], v[2]] = [v[2], v[0]];\n"
    "let mut p = (0, 0);\nloop { break }\n(p.0, p.1) = (a + 1, b + 1);\nlet (mut x, mut y);\n((x, y), a) = ((5, 6), 7);\n"
    "let mut s = String::new();\nfor i in 0..3 { (s, a) = (format!(\"{}{}\", s, i), a + i); }\n"
    "(_, b) = (s.len(), b + 1);\n_ = b;\n"
    "println!(\"{} {:?} {:?} {} {} {}\", b, v, p, x, y, s);")

# `return` and `break` without a value before a comma or a bracket, and types behind two references.
AGREED["return, break and &&str"] = (
    "fn pick(n: usize) { match n { 0 => return, _ => {} }\nprintln!(\"p{}\", n) }\n"
    "fn count(v: &[&&str]) -> usize { v.len() }\n"
    "fn g(n: usize) -> Option<usize> { let r = match n { 1 => return None, k => k };\nSome(r) }\n"
    "let a = \"x\";\nlet b = &a;\npick(n);\npick(0);\n"
    "let r = loop { match n { _ => break, } };\nprintln!(\"{} {:?} {:?} {:?}\", count(&[b, b]), g(n), g(n + 1), r);")

# A byte literal is a u8, a byte string the list of its bytes.
AGREED |= {
    "byte literals": "let a = b'a';\nlet s = b\"ab\\x00\\xff\\\\\\n\";\n"
                     "println!(\"{} {} {:?} {:?} {} {:?}\", a, b'\\n', b'\\x7f', s, s.len(), br\"a\\b\");\n"
                     "for &c in b\"hi\" { print!(\"{} \", c + n as u8); }\nprintln!(\"{}\", b'z' + 5 * n as u8);",
    "a byte literal overflows as a u8": "println!(\"{}\", b'z' * n as u8 + 200);",
}

# Values of one type compare as in Rust, however deep.
AGREED["comparisons of one type"] = (
    "let x = n as f64 / 2.0;\nlet nan = x - x / 0.0;\n"
    "println!(\"{} {} {} {}\", Some(x) < Some(1.0), (n, 'a') < (n, 'b'), vec![n, 2] < vec![n, 2, 0], \"ab\" >= \"b\");\n"
    "println!(\"{} {} {} {}\", None < Some(0.0), Some(nan) == Some(nan), [x; 2] == [0.5, x], P { x: 1, y: 2 }.x as f64 > x);\n"
    "let mut v = vec![2.5, x, -1.0];\nv.sort_by(|a, b| a.partial_cmp(b).unwrap());\n"
    "println!(\"{:?} {} {:?}\", v, v.contains(&x), std::cmp::max(\"a\", \"b\"));")

# Bindings that rustc lets change: declared `mut`, a `let` given its value later, and `&mut`s however they came.
AGREED["what may change"] = (
    "struct C { n: usize }\nimpl C {\n    fn new() -> Self { C { n: 0 } }\n    fn bump(&mut self) { self.n += 1; }\n"
    "    fn get(&self) -> usize { self.n }\n    fn twice(mut self) -> Self { self.bump(); self.bump(); self }\n}\n"
    f"{MAIN}" "fn fill(v: &mut Vec<usize>, c: &mut C) { v.push(c.get()); c.bump(); v[0] += 1; }\n"
    "fn grow(mut v: Vec<usize>) -> Vec<usize> { v.push(7); v }\n"
    "let x;\nif n > 0 { x = 1; } else { x = 2; }\nlet mut v = vec![n];\nlet r = &mut v;\nr.push(2);\nr[0] = 5;\n"
    "let c = C::new();\nlet mut d = c.twice();\nfill(&mut v, &mut d);\n"
    "let mut ps = vec![P { x: 1, y: 2 }];\nfor p in ps.iter_mut() { p.x += 1; }\n"
    "if let Some(last) = ps.iter_mut().last() { last.y = 0; }\nlet mut m = std::collections::HashMap::new();\n"
    "*m.entry(1).or_insert(0) += n;\nlet cell = std::cell::RefCell::new(vec![1]);\ncell.borrow_mut().push(2);\n"
    "let mut count = 0;\nlet mut add = |k: usize| count += k;\nadd(2);\n"
    "println!(\"{} {:?} {} {:?} {:?} {} {:?}\", x, v, d.get(), grow(vec![]), m, count, ps);")

# Matches that cover every value, by every way of writing it.
AGREED["a match that covers every value"] = (
    "enum Dir { Up, Down, Left(usize), Right { far: bool } }\n"
    f"{MAIN}" "for d in [Dir::Up, Dir::Down, Dir::Left(n), Dir::Right { far: true }] {\n"
    "    let a = match d { Dir::Up | Dir::Down => 0, Dir::Left(0) => 1, Dir::Left(k) => k, Dir::Right { far } => far as usize };\n"
    "    let b = match d { Dir::Left(k) if k > 5 => 9, Dir::Up => 1, _ => 2 };\n"
    "    let c = match (a > 0, b) { (true, _) => 'y', (false, _) => 'n' };\n"
    "    let e = match a > 0 { true => 1, false => 0 };\n"
    "    let f = match Some(a) { Some(0) => 0, Some(_) => 1, None => 2 };\n"
    "    let g = match a.cmp(&1) { std::cmp::Ordering::Less => '<', std::cmp::Ordering::Equal => '=', std::cmp::Ordering::Greater => '>' };\n"
    "    let h = match a { 0 => \"zero\", other @ 1..=3 if other > 0 => \"few\", _ => \"many\" };\n"
    "    print!(\"{}{}{}{}{}{}{} \", a, b, c, e, f, g, h);\n}")

# What rustc refuses to build must not run to its end here with an answer of its own. Each names what it says.
NOT_MUT = "mut olarak bildirilmedi: değiştirilemez"
REFUSED = {
    "an integer equal to a float": ("println!(\"{}\", n == 1.0);", "hem usize hem {float}"),
    "a float ordered against an integer": ("let x = n as f64;\nif x < 2 { println!(\"less\"); }", "hem {integer} hem f64"),
    "a string ordered against a number": ("println!(\"{}\", \"x\" <= n);", "hem usize hem String"),
    "lists of integers and floats": ("println!(\"{}\", vec![n as f64] == vec![n]);", "hem f64 hem usize"),
    # Where one side is a type parameter's value, no bound of it offers the comparison with the other.
    "an integer equal to a float through a type parameter": ("fn same<T: Copy>(a: T) -> bool { a == 1.0 }\n" + MAIN +
                                                             "println!(\"{}\", same(n));",
                                                             "'==' işleci T ile {float} arasında yok"),
    "a float ordered against an integer through a type parameter": ("fn less<T: Copy>(a: T) -> bool { a < 2 }\n" + MAIN +
                                                                    "println!(\"{}\", less(n as f64));",
                                                                    "'<' işleci T ile {integer} arasında yok"),
    "an option of a char against one of a string": ("println!(\"{}\", Some('a') != Some(\"a\"));",
                                                    "karakter ile dizge karşılaştırılamaz"),
}

# A value where `()` must stand: a block-like statement without ";", and an `if` without `else`.
REFUSED |= {
    "a valued if as a statement": ("if n > 0 { 1 } else { 2 }\nprintln!(\"x\");", "deyim olarak () vermeli"),
    "a valued match as a statement": ("match n { 1 => \"one\", _ => \"other\" }\nprintln!(\"x\");",
                                      "deyim olarak () vermeli"),
    "a valued if without else": ("let x = if n > 0 { 1 };\nprintln!(\"{:?}\", x);", "else'i olmayan if bir değer veremez"),
}
AGREED["block-like statements of ()"] = (
    "if n > 0 { 1 } else { 2 };\nmatch n { 1 => (), _ => {} }\nif n > 5 { return }\n{ println!(\"a\") }\n"
    "let k = match n { 1 => { 3 } _ => 4 };\nprintln!(\"{}\", k);")

# A match that leaves values out, and a tuple pattern of another length, whatever the value met at run time.
REFUSED |= {
    "a match without a variant": ("enum Dir { Up, Down }\n" f"{MAIN}" "let d = if n > 0 { Dir::Up } else { Dir::Down };\n"
                                  "match d { Dir::Up => println!(\"up\") }", "'Down' kolu yok"),
    "a match without None": ("match Some(n) { Some(k) => println!(\"{}\", k) }", "'None' kolu yok"),
    "a match whose variant has a guard": ("match Some(n) { Some(k) if k > 0 => println!(\"{}\", k), None => {} }",
                                          "'Some' kolu yok"),
    "a match of literals": ("match n { 0 => println!(\"none\"), 1 => println!(\"one\") }", "'_ =>' kolu ekleyin"),
    "a match of one bool": ("match n > 0 { true => println!(\"yes\") }", "'_ =>' kolu ekleyin"),
    "a tuple pattern that is shorter": ("let (a, b) = (n, 2, 3);\nprintln!(\"{} {}\", a, b);",
                                        "2 öğeli demet deseni 3 öğeli değerle eşleşmez"),
    "a tuple pattern that is longer": ("for (a, b, c) in vec![(n, 2)] { println!(\"{} {} {}\", a, b, c); }",
                                       "3 öğeli demet deseni 2 öğeli değerle eşleşmez"),
    "a tuple pattern in a match": ("match (n, 2) { (a, b, _) => println!(\"{} {}\", a, b) }",
                                   "3 öğeli demet deseni 2 öğeli değerle eşleşmez"),
    "a tuple pattern of a closure": ("let f = |(a, b): (usize, usize)| a + b;\nprintln!(\"{}\", f((n, 2, 3)));",
                                     "2 öğeli demet deseni 3 öğeli değerle eşleşmez"),
}

# Functions and closures take the arguments that they declare, however they are called.
AGREED["calls with the declared arguments"] = (
    "struct C { k: usize }\nimpl C { fn add(&self, a: usize, b: usize) -> usize { self.k + a + b } }\n"
    "fn double(x: &usize) -> usize { x * 2 }\nfn apply(f: impl Fn() -> Vec<usize>) -> usize { f().len() }\n"
    f"{MAIN}" "let c = C { k: n };\nlet f = |a: usize, b: usize| a * b;\nlet g = Vec::<usize>::new;\n"
    "let mut m = std::collections::HashMap::new();\nm.entry(n).or_insert_with(Vec::new).push(3);\n"
    "let words: Vec<String> = vec![\"a\", \"b\"].into_iter().map(String::from).collect();\n"
    "let twice: Vec<usize> = [1, 2].iter().map(double).collect();\n"
    "println!(\"{} {} {:?} {:?} {:?} {:?} {}\", c.add(1, 2), f(n, 3), g(), m, words, twice, apply(Vec::new));")

# A call with another number of arguments than its function declares: rustc refuses it, and here it is a panic that
# names the function and the two counts.
REFUSED |= {
    "a closure given too few": ("let f = |a: usize, b: usize| a + b;\nprintln!(\"{}\", f(n));",
                                "kapanış 2 argüman ister, 1 verildi"),
    "a closure given too many": ("let f = |a: usize| a;\nprintln!(\"{}\", f(n, 2));", "kapanış 1 argüman ister, 2 verildi"),
    "a method given too many": ("struct K;\nimpl K { fn get(&self, k: usize) -> usize { k } }\n"
                                f"{MAIN}" "println!(\"{}\", K.get(n, 2));", "'K::get' 1 argüman ister, 2 verildi"),
    "a method given too few": ("struct K;\nimpl K { fn get(&self, k: usize) -> usize { k } }\n"
                               f"{MAIN}" "println!(\"{}\", K.get());", "'K::get' 1 argüman ister, 0 verildi"),
    "a closure that the library calls": ("let v: Vec<usize> = vec![n].into_iter().map(|a, b| a + b).collect();\n"
                                         "println!(\"{:?}\", v);", "kapanış 2 argüman ister, 1 verildi"),
    "a function that the library calls": ("fn two(a: usize, b: usize) -> usize { a + b }\n"
                                          f"{MAIN}" "let v: Vec<usize> = vec![n].into_iter().map(two).collect();\n"
                                          "println!(\"{:?}\", v);", "'two' 2 argüman ister, 1 verildi"),
}

# A change to a binding that is not `mut`, by every door: assignment in each form, `&mut`, a changing method of
# the library's or of the program's own, and through `self`, a parameter, a pattern or a closure.
CHANGES = {
    "an assignment": ("let x = n;\nx = 2;", "'x'"),
    "a second assignment after a later first": ("let x;\nx = 1;\nprintln!(\"{}\", x);\nlet y = 2;\ny += x;", "'y'"),
    "&mut of it": ("let v = vec![n];\nlet r = &mut v;\nr.push(1);", "'v'"),
    "&mut of an element": ("let v = vec![n];\nstd::mem::swap(&mut v[0], &mut 5);", "'v'"),
    "a field": ("let p = P { x: 1, y: 2 };\np.x = 3;", "'p'"),
    "an element": ("let v = vec![n; 3];\nv[1] *= 2;", "'v'"),
    "push": ("let v = Vec::new();\nv.push(n);", "'v'"),
    "sort": ("let v = vec![3, n];\nv.sort();", "'v'"),
    "a String": ("let s = String::new();\ns.push_str(\"a\");", "'s'"),
    "a map": ("let m = std::collections::HashMap::new();\nm.insert(n, 1);", "'m'"),
    "an iterator's next": ("let it = vec![n].into_iter();\nprintln!(\"{:?}\", it.next());", "'it'"),
    "a method of its own": ("struct C(usize);\nimpl C { fn bump(&mut self) { self.0 += 1; } }\n"
                            f"{MAIN}let c = C(n);\nc.bump();", "'c'"),
    "a method of its own through &": ("struct C(usize);\nimpl C { fn bump(&mut self) { self.0 += 1; } }\n"
                                      f"fn f(c: &C) {{ c.bump(); }}\n{MAIN}f(&C(n));", "'c' bir &"),
    "through &self": ("struct C { v: Vec<usize> }\nimpl C { fn add(&self, k: usize) { self.v.push(k); } }\n"
                      f"{MAIN}C {{ v: vec![] }}.add(n);", "'self' bir &"),
    "a field through &self": ("struct C { k: usize }\nimpl C { fn add(&self) { self.k += 1; } }\n"
                              f"{MAIN}C {{ k: n }}.add();", "'self' bir &"),
    "a field through self": ("struct C { k: usize }\nimpl C { fn add(self) -> usize { self.k += 1; self.k } }\n"
                             f"{MAIN}C {{ k: n }}.add();", "'self'"),
    "a parameter": ("fn f(v: Vec<usize>) -> usize { v.push(1); v.len() }\nf(vec![n]);", "'v'"),
    "through a & parameter": ("fn f(v: &Vec<usize>) { v.push(1); }\nf(&vec![n]);", "'v' bir &"),
    "a loop variable": ("for i in 0..n { i += 1; }", "'i'"),
    "a pattern's binding": ("if let Some(k) = Some(n) { k -= 1; }", "'k'"),
    "a closure's parameter": ("let f = |k: usize| { k += 1; k };\nf(n);", "'k'"),
    "a captured binding": ("let total = 0;\nlet mut add = |k: usize| total += k;\nadd(n);", "'total'"),
    "each compound assignment": ("let a = n;\na <<= 1;", "'a'"),
    "an assignment to several places": ("let a = n;\nlet mut b = 0;\n(b, a) = (a, b);", "'a'"),
    "a ref mut in a let": ("let p = P { x: 1, y: 2 };\nlet P { ref mut x, .. } = p;\n*x = 5;", "'p'"),
    "a ref mut in a match": ("let t = (vec![n], 1);\nmatch t { (ref mut v, _) => v.push(1) }", "'t'"),
    "a ref mut in an if let": ("let o = Some(vec![n]);\nif let Some(ref mut v) = o { v.push(1); }", "'o'"),
}
# A `&mut` that a field, a tuple's part or an array's element of a binding holds changes what it refers to, not the
# binding: that needs no `mut`, by a changing method, an assignment or an index through it, however deep it lies.
# What changes the binding itself (the `&mut` in it, a field of its own), a list's index (its `IndexMut` needs the
# list as `&mut`) and a `&mut` behind a `&` still do.
HELD = ("use std::collections::HashMap;\n"
        "struct H<'a> { o: &'a mut Option<i32>, v: &'a mut Vec<i32>, s: &'a mut String, m: &'a mut HashMap<i32, i32>, n: i32 }\n"
        "struct G<'a> { h: H<'a> }\nstruct R<'a, 'b> { r: &'b H<'a> }\n")
MADE = ("let (mut o, mut v, mut s, mut m) = (Some(1), vec![3, 1], String::new(), HashMap::new());\n"
        "let h = H { o: &mut o, v: &mut v, s: &mut s, m: &mut m, n: 0 };\n")
AGREED["changes through a &mut that a binding holds"] = (
    HELD + "fn by_value(h: H) { h.v.push(1); h.o.take(); }\n" + MAIN + MADE +
    "h.v.sort();\nh.s.push_str(\"k\");\nh.m.insert(1, 2);\nlet was = h.o.replace(7);\nh.v[1] += 1;\nh.v[0] = 8;\n"
    "let g = G { h };\ng.h.v.push(9);\nlet taken = g.h.o.take();\nlet n2 = g.h.n;\nby_value(g.h);\n"
    "let (mut a, mut b) = (vec![1], 5);\nlet t = (&mut a, &mut b, 1);\nt.0.push(4);\n*t.1 += 1;\nt.0[0] = 2;\n"
    "let mut w = String::from(\"x\");\nlet arr = [&mut w];\narr[0].push_str(\"y\");\n"
    "let (mut c, mut d) = (1, 2);\nlet refs = [&mut c, &mut d];\n*refs[0] += 10;\n*refs[1] = 0;\n"
    "println!(\"{} {}\", c, d);\n"
    "println!(\"{:?} {:?} {} {:?} {:?} {:?} {:?} {:?} {} {}\", was, taken, n2, o, v, s, m, a, b, w);")
CHANGES |= {
    "a field of its own beside a &mut": (HELD + MAIN + MADE + "h.n = 1;", "'h'"),
    "the &mut that a field holds": (HELD + MAIN + MADE + "let mut q = None;\nh.o = &mut q;", "'h'"),
    "a &mut element of a list": ("let mut w = String::from(\"x\");\nlet l = vec![&mut w];\nl[0].push_str(\"y\");", "'l'"),
    "a &mut behind a &": (HELD + MAIN + MADE + "let r = R { r: &h };\nr.r.v.push(1);", "'r'"),
    "what a list's &mut element refers to": ("let (mut a, mut b) = (1, 2);\nlet l = vec![&mut a, &mut b];\n*l[0] += 10;", "'l'"),
    "what a list parameter's &mut element refers to": ("fn f(l: Vec<&mut i32>) { *l[0] = 1; }\n" + MAIN +
                                                        "let mut a = 1;\nf(vec![&mut a]);", "'l'"),
}
for name, (body, binding) in CHANGES.items():
    complaint = f"{binding} başvurusu: onunla değiştirilemez" if binding.endswith("&") else f"{binding} {NOT_MUT}"
    REFUSED[f"a change to a binding that is not mut: {name}"] = (body, complaint)


# A `let x;` without `mut` takes one value on every path, as rustc allows it: each branch may give it its own, and a
# loop may give it one on the turn that leaves; one that a path may reach a second time is refused.
ONE_VALUE = ("fn die() -> ! { std::process::exit(3) }\n" + MAIN +
             "{ let x; if n > 0 { x = 1; } else { x = 2; } println!(\"{}\", x); }\n"
             "{ let x; if n == 0 { x = 0; } else if n == 1 { x = 1; } else { x = 2; } println!(\"{}\", x); }\n"
             "{ let x; match n { 1 => x = 'a', 2 => { x = 'b'; } _ => x = 'c' } println!(\"{}\", x); }\n"
             "{ let x; loop { if n > 0 { x = n; break; } } println!(\"{}\", x); }\n"
             "{ let x; let mut k = 0; loop { k += 1; if k < 3 { continue; } x = k; break; } println!(\"{}\", x); }\n"
             "{ let x; 'outer: loop { loop { x = n; break 'outer; } } println!(\"{}\", x); }\n"
             "{ let x; let y = loop { x = n; break 7; }; println!(\"{} {}\", x, y); }\n"
             "{ let x; if n == 5 { x = 1; println!(\"{}\", x); return; } x = 2; println!(\"{}\", x); }\n"
             "{ let x; if n == 5 { x = 1; panic!(\"{}\", x); } x = 2; println!(\"{}\", x); }\n"
             "{ let x; if n == 5 { x = 1; die(); } x = 2; println!(\"{}\", x); }\n"
             "{ let x; if n == 5 { x = 1; std::process::exit(x); } x = 2; println!(\"{}\", x); }\n"
             "{ let x; x = 1; let x; x = 2; println!(\"{}\", x); }\n"
             "for i in 0..3 { let x; x = i + n; println!(\"{}\", x); }\n"
             "{ let x; if n > 0 && { x = 1; true } { println!(\"{}\", x); } }\n"
             "{ let x; let Some(y) = Some(n) else { x = 0; println!(\"{}\", x); return; }; x = y; println!(\"{}\", x); }\n"
             "{ let mut x; x = n; x = x + 2; println!(\"{}\", x); }\n"
             "{ let (a, (b, mut c)); a = n; b = 2; c = 3; c += a; println!(\"{} {} {}\", a, b, c); }")
AGREED["a let given its value later"] = ONE_VALUE
TWICE = "mut olarak bildirilmedi: ikinci kez atanamaz"
REFUSED |= {f"a let given its value twice: {name}": (body, f"'x' {TWICE}") for name, body in {
    "in a row": "let x;\nx = n;\nx = 2;\nprintln!(\"{}\", x);",
    "after a branch": "let x;\nif n > 0 { x = 1; }\nx = 2;\nprintln!(\"{}\", x);",
    "after a match": "let x;\nmatch n { 1 => x = 'a', _ => {} }\nx = 'z';\nprintln!(\"{}\", x);",
    "in a for": "let x;\nfor i in 0..n { x = i; }",
    "in a while": "let x;\nlet mut k = 0;\nwhile k < n { x = k; k += 1; }",
    "in a while let": "let x;\nlet mut v = vec![n];\nwhile let Some(e) = v.pop() { x = e; }",
    "before a continue": "let x;\nlet mut k = 0;\nloop { k += 1; x = k; if k < 3 { continue; } break; }",
    "in an inner loop that goes round the outer": "let x;\n'outer: loop { loop { x = n; break; } if n > 0 { break 'outer; } }",
    "after &&": "let x;\nlet _ = n > 0 && { x = 1; true };\nx = 2;",
    "by a compound assignment": "let x;\nx = n;\nx += 1;\nprintln!(\"{}\", x);",
    "named in a tuple pattern": "let (y, x);\ny = n;\nx = 1;\nx = y;\nprintln!(\"{}\", x);",
}.items()}

# What a call returns is a value of its own where its declared result says so (a number, a string, a collection, the
# program's own type, a tuple or array), a `&` or a `&mut` as written, and unknown where it may be a generic parameter;
# the library's iterators and strings made by a method are values of their own.
RESULTS = ("struct S { k: Vec<usize> }\nimpl S {\n    fn new() -> S { S { k: vec![] } }\n"
           "    fn get(&mut self) -> &mut Vec<usize> { &mut self.k }\n    fn map(&mut self) -> &mut Vec<usize> { &mut self.k }\n}\n"
           "fn pick(v: &mut Vec<usize>) -> &mut Vec<usize> { v }\nfn id<T>(x: T) -> T { x }\nfn nothing() {}\n"
           "fn maybe(v: &mut Vec<usize>) -> Option<&mut Vec<usize>> { Some(v) }\n" + MAIN +
           "let mut w = vec![1];\nlet r = pick(&mut w);\nr.push(n);\nlet r = id(&mut w);\nr.push(2);\n"
           "let o = maybe(&mut w);\no.unwrap().push(3);\nlet mut s = S::new();\nlet r = s.get();\nr.push(4);\n"
           "let r = s.map();\nr.push(5);\nlet it = w.iter_mut();\nprintln!(\"{}\", it.count());\n"
           "let (a, b) = (&mut w, n);\na.push(b);\nlet u = nothing();\nprintln!(\"{:?} {:?} {:?}\", w, s.k, u);")
AGREED["what a call returns"] = RESULTS
RESULT_ITEMS = ("struct S { k: usize }\nimpl S { fn bump(&mut self) { self.k += 1; } }\nfn make() -> S { S { k: 1 } }\n"
                "fn list() -> Vec<usize> { vec![1] }\nfn text() -> String { String::new() }\n"
                "fn pair() -> (usize, usize) { (1, 2) }\nfn see(v: &Vec<usize>) -> &Vec<usize> { v }\n" + MAIN)
for name, (body, binding) in {
    "a Vec": ("let v = list();\nv.push(n);", "'v'"),
    "a String": ("let s = text();\ns.push('a');", "'s'"),
    "a struct's field": ("let s = make();\ns.k = n;", "'s'"),
    "a struct's &mut self method": ("let s = make();\ns.bump();", "'s'"),
    "a tuple's part": ("let t = pair();\nt.0 = n;", "'t'"),
    "a &": ("let w = vec![n];\nlet r = see(&w);\nr.push(1);", "'r' bir &"),
    "an iterator's next": ("let v = vec![n];\nlet it = v.iter().map(|x| x + 1);\nprintln!(\"{:?}\", it.next());", "'it'"),
    "iter_mut's next": ("let mut v = vec![n];\nlet it = v.iter_mut();\nit.next();", "'it'"),
    "a joined string": ("let v = vec![\"a\"];\nlet s = v.join(\",\");\ns.push('x');", "'s'"),
    "a tuple's part bound by a pattern": ("let (a, b) = (String::new(), vec![n]);\nb.push(1);", "'b'"),
}.items():
    complaint = f"{binding} başvurusu: onunla değiştirilemez" if binding.endswith("&") else f"{binding} {NOT_MUT}"
    REFUSED[f"a change to what a call returns: {name}"] = (RESULT_ITEMS + body, complaint)

# What a binding holds follows Rust's types by every door that makes one: a `for` over each kind of iterator, a `let`
# of what the library lends, the patterns of `let`, `if let`, `while let` and `match` by the default binding modes
# (a `&` or `&mut` taken apart binds `&`s or `&mut`s, `ref` and `ref mut` too), a parameter's pattern, and the
# parameters of the closures that the library's adapters and consumers call. A change through one that holds a value
# of its own or a `&` is refused, and through a `mut` one that holds a `&`; through a `&mut`, or where the compiler
# cannot see what it holds, it is not.
GRID = "let v = vec![vec![1], vec![n]];\n"
MAP = "let mut m = std::collections::BTreeMap::new();\nm.insert(1, vec![n]);\n"
for door, rows in {
    "a for": {
        "over iter()": ("for x in v.iter() { x.push(1); }", "'x' bir &"),
        "over &v": ("for x in &v { x.push(1); }", "'x' bir &"),
        "over v": ("for x in v { x.push(1); }", "'x'"),
        "over into_iter()": ("for x in v.into_iter() { x.push(1); }", "'x'"),
        "over an array": ("for x in [vec![n]] { x.push(1); }", "'x'"),
        "over enumerate()": ("for (i, x) in v.iter().enumerate() { x.push(i); }", "'x' bir &"),
        "over zip()": ("for (x, y) in v.iter().zip(v.iter()) { x.push(y[0]); }", "'x' bir &"),
        "over rev() and skip()": ("for x in v.iter().rev().skip(1) { x.push(1); }", "'x' bir &"),
        "over cloned()": ("for x in v.iter().cloned() { x.push(1); }", "'x'"),
        "over a map's iter()": (MAP + "for (k, x) in m.iter() { x.push(*k); }", "'x' bir &"),
        "over values()": (MAP + "for x in m.values() { x.push(1); }", "'x' bir &"),
        "over keys()": (MAP + "for k in m.keys() { k.clear(); }", "'k' bir &"),
        "over tuples by reference": ("let t = vec![(1, vec![n])];\nfor (k, x) in t.iter() { x.push(*k); }", "'x' bir &"),
        "over tuples of its own": ("let t = vec![(1, vec![n])];\nfor (k, x) in t { x.push(k); }", "'x'"),
    },
    "a let of what the library lends": {
        "first().unwrap()": ("let t = v.first().unwrap();\nt.push(1);", "'t' bir &"),
        "last().unwrap()": ("let t = v.last().unwrap();\nt.push(1);", "'t' bir &"),
        "get().unwrap()": ("let t = v.get(0).unwrap();\nt.push(1);", "'t' bir &"),
        "&v[0]": ("let t = &v[0];\nt.push(1);", "'t' bir &"),
        "a map's get()": (MAP + "let t = m.get(&1).unwrap();\nt.push(1);", "'t' bir &"),
        "iter().next()": ("let t = v.iter().next().unwrap();\nt.push(1);", "'t' bir &"),
        "find()": ("let t = v.iter().find(|x| x.len() > 0).unwrap();\nt.push(1);", "'t' bir &"),
        "max_by_key()": ("let t = v.iter().max_by_key(|x| x.len()).unwrap();\nt.push(1);", "'t' bir &"),
        "pop().unwrap()": ("let mut w = v.clone();\nlet t = w.pop().unwrap();\nt.push(1);", "'t'"),
        "as_ref().unwrap()": ("let o = Some(vec![n]);\nlet t = o.as_ref().unwrap();\nt.push(1);", "'t' bir &"),
        "unwrap() of an Option of its own": ("let o = Some(vec![n]);\nlet t = o.unwrap();\nt.push(1);", "'t'"),
        "a let x; given a value later": ("let t;\nt = vec![n];\nt.push(1);", "'t'"),
        "a let x; lent as &mut": ("let t;\nt = vec![n];\nlet r = &mut t;\nr.push(1);", "'t'"),
    },
    "a pattern": {
        "if let of a value": ("let o = Some(vec![n]);\nif let Some(x) = o { x.push(1); }", "'x'"),
        "if let of a &": ("let o = Some(vec![n]);\nif let Some(x) = &o { x.push(1); }", "'x' bir &"),
        "if let with ref": ("let o = Some(vec![n]);\nif let Some(ref x) = o { x.push(1); }", "'x' bir &"),
        "if let of as_ref()": ("let o = Some(vec![n]);\nif let Some(x) = o.as_ref() { x.push(1); }", "'x' bir &"),
        "if let of get()": ("if let Some(x) = v.get(1) { x.push(1); }", "'x' bir &"),
        "match of a value": ("let o = Some(vec![n]);\nmatch o { Some(x) => x.push(1), None => {} }", "'x'"),
        "match of a &": ("match &v[..] { [a, ..] => a.push(1), [] => {} }", "'a' bir &"),
        "while let of pop()": ("let mut w = v.clone();\nwhile let Some(x) = w.pop() { x.push(1); }", "'x'"),
        "while let of a tuple": ("let mut w = vec![(0, vec![n])];\nwhile let Some((d, x)) = w.pop() { x.push(d); }",
                                 "'x'"),
        "an option inside a &": ("let w = vec![Some(vec![n])];\nfor o in w.iter() { if let Some(x) = o { x.push(1); } }",
                                 "'x' bir &"),
        "a struct of its own": ("struct S { v: Vec<usize> }\n" + MAIN + "let s = Some(S { v: vec![n] });\n"
                                "if let Some(S { v }) = s { v.push(1); }", "'v'"),
        "a struct with ref": ("struct S { v: Vec<usize> }\n" + MAIN + "let s = S { v: vec![n] };\n"
                              "let S { ref v } = s;\nv.push(1);", "'v' bir &"),
        "a variant of &self": ("enum T { L(Vec<usize>), E }\nimpl T { fn add(&self) { match self { T::L(v) => v.push(1), "
                               "T::E => {} } } }\n" + MAIN + "T::L(vec![n]).add();", "'v' bir &"),
        "a parameter's tuple of its own": ("fn f((a, b): (Vec<usize>, usize)) { a.push(b); }\n" + MAIN + "f((vec![1], n));",
                                           "'a'"),
        "a parameter's tuple behind a &": ("fn f(p: &(Vec<usize>, usize)) { let (a, b) = p; a.push(*b); }\n" + MAIN +
                                           "f(&(vec![1], n));", "'a' bir &"),
    },
    "a let of what a method of the program's own declares": {
        "a &": ("struct S { v: Vec<usize> }\nimpl S { fn v(&self) -> &Vec<usize> { &self.v } }\n" + MAIN +
                "let s = S { v: vec![n] };\nlet r = s.v();\nr.push(1);", "'r' bir &"),
        "a value of its own": ("struct S { v: Vec<usize> }\nimpl S { fn make(&self) -> Vec<usize> { self.v.clone() } }\n" +
                               MAIN + "let s = S { v: vec![n] };\nlet m = s.make();\nm.push(1);", "'m'"),
        "through self": ("struct S { v: Vec<usize> }\nimpl S { fn v(&self) -> &Vec<usize> { &self.v }\n"
                         "    fn go(&mut self) { let r = self.v(); r.push(1); } }\n" + MAIN +
                         "let mut s = S { v: vec![n] };\ns.go();", "'r' bir &"),
        "an Option of a &": ("struct S { v: Option<Vec<usize>> }\n"
                             "impl S { fn slot(&self) -> Option<&Vec<usize>> { self.v.as_ref() } }\n" + MAIN +
                             "let s = S { v: Some(vec![n]) };\nif let Some(x) = s.slot() { x.push(1); }", "'x' bir &"),
    },
    "a mut binding of a &": {
        "let mut r = &v": ("let mut r = &v;\nr.push(vec![1]);", "'r' bir &"),
        "a field through it": ("let p = P { x: 1, y: 2 };\nlet mut r = &p;\nr.x = 3;", "'r' bir &"),
        "given one later": ("let mut r;\nr = &v;\nr.push(vec![1]);", "'r' bir &"),
        "first().unwrap()": ("let mut t = v.first().unwrap();\nt.push(1);", "'t' bir &"),
        "a for over iter()": ("for mut x in v.iter() { x.push(1); }", "'x' bir &"),
        "a parameter": ("fn f(mut w: &Vec<usize>) { w.push(1); }\n" + MAIN + "f(&vec![n]);", "'w' bir &"),
        "a closure's parameter": ("v.iter().for_each(|mut x| x.push(1));", "'x' bir &"),
    },
    "a closure's parameter": {
        "iter().for_each": ("v.iter().for_each(|x| x.push(1));", "'x' bir &"),
        "iter().map": ("let k: Vec<usize> = v.iter().map(|x| { x.push(1); x.len() }).collect();", "'x' bir &"),
        "into_iter().map": ("let k: Vec<Vec<usize>> = v.into_iter().map(|x| { x.push(1); x }).collect();", "'x'"),
        "filter's &&": ("let mut w = v.clone();\nlet k = w.iter_mut().filter(|x| { x.push(1); true }).count();", "'x' bir &"),
        "any": ("let k = v.iter().any(|x| { x.push(1); true });", "'x' bir &"),
        "fold's item": ("let k = v.iter().fold(0, |a, x| { x.push(1); a + x.len() });", "'x' bir &"),
        "retain": ("let mut w = v.clone();\nw.retain(|x| { x.push(1); true });", "'x' bir &"),
        "sort_by": ("let mut w = v.clone();\nw.sort_by(|a, b| { a.push(1); a.len().cmp(&b.len()) });", "'a' bir &"),
        "a declared type": ("let f = |x: Vec<usize>| { x.push(1); x };\nf(vec![n]);", "'x'"),
    },
}.items():
    for name, (body, binding) in rows.items():
        items, _, main = body.rpartition(MAIN)
        complaint = f"{binding} başvurusu: onunla değiştirilemez" if binding.endswith("&") else f"{binding} {NOT_MUT}"
        REFUSED[f"a change through what {door} binds: {name}"] = (items + MAIN + GRID + main, complaint)

# Values whose type follows from what makes them: what `map` hands on (a closure that gives back its parameter or a
# `&` of its own), the adapters and consumers after it, an `Option`'s `map`, the value of a block, an `if`, an
# `if let` or a `match` whose arms agree (one that ends in `return` or a panic says nothing), a generic function's or
# method's result made of its type parameters, and a map's `retain`, which lends each key as a `&`.
GENERIC = ("fn id<T>(x: T) -> T { x }\nfn first<T>(v: &[T]) -> &T { &v[0] }\nfn look<T>(x: &T) -> &T { x }\n"
           "struct S { k: usize }\nimpl S { fn pick<T>(&self, x: T) -> T { x } }\n")
WORDS = "let mut m = std::collections::BTreeMap::new();\nm.insert(String::from(\"a\"), vec![n]);\n"
# What the rest of the library's adapters and consumers hand on, judged alike: what `flat_map`'s closure's items hold,
# the payload of what `filter_map`'s, `find_map`'s and `map_while`'s give back, both sides of a `chain`, a `zip`'s
# pairs, `peek`, `fold`'s value, the `Option` and `Result` adapters, a closure held in a `let` or a named function
# given to `map`, a `&` that meets a `&mut`, a type parameter that no argument tells, a change made where a call's
# result stands once its `map`'s closure is compiled, one through an element, a field or a part that holds a `&`,
# what `collect` makes, a `RefCell`'s `borrow` and `borrow_mut`, and `take`, `swap`, `replace` and `set` through what
# is known to be no cell.
GRIDS = "let g = vec![v.clone()];\n"
ADAPTED = ("fn first(v: &Vec<Vec<usize>>) -> &Vec<usize> { &v[0] }\nfn make<T: Default>() -> T { T::default() }\n"
           "fn fill(v: &mut Vec<usize>) { v.push(1); }\n")
for name, (body, binding) in {
    "map(|x| x) of iter()": ("let w = v.iter().map(|x| x).next().unwrap();\nw.push(1);", "'w' bir &"),
    "map of iter() after filter and rev": (
        "let w = v.iter().filter(|x| x.len() > 0).rev().map(|x| x).last().unwrap();\nw.push(1);", "'w' bir &"),
    "map of into_iter()": ("let w = v.into_iter().map(|x| x).nth(0).unwrap();\nw.push(1);", "'w'"),
    "map to a block's &": ("let w = v.iter().map(|x| { let y = x; y }).max().unwrap();\nw.push(1);", "'w' bir &"),
    "map to a & of its own": ("let w = v.iter().map(|x| &x[..]).next().unwrap();\nlet k = w.len();\n"
                              "let u = v.iter().map(|x| &v[0]).next().unwrap();\nu.push(k);", "'u' bir &"),
    "a for over map": ("for w in v.iter().map(|x| x) { w.push(1); }", "'w' bir &"),
    "for_each after map": ("v.iter().map(|x| x).for_each(|w| w.push(1));", "'w' bir &"),
    "a closure's & through map and filter": (
        "let k = v.iter().map(|x| x).filter(|x| x.len() > 0).map(|w| { w.push(1); w.len() }).count();", "'w' bir &"),
    "a call's result changed where it stands": ("v.iter().next().unwrap().push(1);", "'unwrap' çağrısının değeri bir &"),
    "a call's result behind a &mut and a &": ("let mut w = vec![&v[0]];\nw.iter_mut().next().unwrap().push(1);",
                                              "'unwrap' çağrısının değeri bir &"),
    "an if let of map's next()": ("if let Some(w) = v.iter().map(|x| x).next() { w.push(1); }", "'w' bir &"),
    "enumerate after map": ("let (i, w) = v.iter().map(|x| x).enumerate().next().unwrap();\nw.push(i);", "'w' bir &"),
    "chain, skip, take and peekable after map": (
        "let w = v.iter().map(|x| x).chain(v.iter()).skip(1).take(1).peekable().min().unwrap();\nw.push(1);",
        "'w' bir &"),
    "min_by_key after map": ("let w = v.iter().map(|x| x).min_by_key(|x| x.len()).unwrap();\nw.push(1);", "'w' bir &"),
    "find after map": ("let w = v.iter().map(|x| x).find(|x| x.len() > 0).unwrap();\nw.push(1);", "'w' bir &"),
    "an Option's map": ("let w = v.first().map(|x| x).unwrap();\nw.push(1);", "'w' bir &"),
    "an if of two &s": ("let w = if n > 0 { &v[0] } else { &v[1] };\nw.push(1);", "'w' bir &"),
    "an if whose other arm panics": ("let w = if n > 0 { &v[0] } else { panic!(\"no\") };\nw.push(1);", "'w' bir &"),
    "an if let": ("let w = if let Some(x) = v.first() { x } else { &v[1] };\nw.push(1);", "'w' bir &"),
    "a match whose other arm returns": ("let w = match v.get(0) { Some(x) => x, None => return };\nw.push(1);",
                                        "'w' bir &"),
    "a match of values of its own": ("let w = match n { 1 => vec![1], _ => vec![2] };\nw.push(1);", "'w'"),
    "a block": ("let w = { let y = &v[0]; y };\nw.push(1);", "'w' bir &"),
    "a generic function's &T": (GENERIC + MAIN + "let w = first(&v);\nw.push(1);", "'w' bir &"),
    "a generic function's T of a &": (GENERIC + MAIN + "let w = id(&v[0]);\nw.push(1);", "'w' bir &"),
    "a generic function's T of its own": (GENERIC + MAIN + "let w = id(vec![n]);\nw.push(1);", "'w'"),
    "a generic function's &T of a &mut": (GENERIC + MAIN + "let mut u = vec![n];\nlet w = look(&mut u);\nw.push(1);",
                                          "'w' bir &"),
    "a generic method's T of a &": (GENERIC + MAIN + "let s = S { k: n };\nlet w = s.pick(&v[0]);\nw.push(1);", "'w' bir &"),
    "a map's retain": (WORDS + "m.retain(|k, x| { k.push('b'); x.len() > 0 });", "'k' bir &"),
    "map's result changed where it stands": ("v.iter().map(|x| x).next().unwrap().push(1);",
                                             "'unwrap' çağrısının değeri bir &"),
    "flat_map": (GRIDS + "let w = g.iter().flat_map(|x| x.iter()).next().unwrap();\nw.push(1);", "'w' bir &"),
    "flat_map changed where it stands": (GRIDS + "g.iter().flat_map(|x| x.iter()).last().unwrap().push(1);",
                                         "'unwrap' çağrısının değeri bir &"),
    "filter_map": ("let w = v.iter().filter_map(|x| Some(x)).next().unwrap();\nw.push(1);", "'w' bir &"),
    "find_map with a None": ("let w = v.iter().find_map(|x| if x.len() > 0 { Some(x) } else { None }).unwrap();\n"
                             "w.push(1);", "'w' bir &"),
    "map_while": ("let w = v.iter().map_while(|x| Some(x)).last().unwrap();\nw.push(1);", "'w' bir &"),
    "chain after flat_map": (GRIDS + "let w = g.iter().flat_map(|x| x.iter()).chain(v.iter()).nth(1).unwrap();\n"
                             "w.push(1);", "'w' bir &"),
    "zip's pair": ("let mut u = v.clone();\nlet (a, b) = v.iter().zip(u.iter_mut()).next().unwrap();\nb.push(1);\n"
                   "a.push(1);", "'a' bir &"),
    "peek": ("let mut it = v.iter().peekable();\nlet w = it.peek().unwrap();\nw.push(1);", "'w' bir &"),
    "step_by, take_while and skip_while": (
        "let w = v.iter().step_by(1).take_while(|x| x.len() > 0).skip_while(|x| x.len() > 5).next().unwrap();\n"
        "w.push(1);", "'w' bir &"),
    "cloned's value": ("let w = v.iter().cloned().next().unwrap();\nw.push(1);", "'w'"),
    "min_by": ("let w = v.iter().min_by(|a, b| a.len().cmp(&b.len())).unwrap();\nw.push(1);", "'w' bir &"),
    "reduce": ("let w = v.iter().reduce(|a, b| if a.len() > b.len() { a } else { b }).unwrap();\nw.push(1);",
               "'w' bir &"),
    "fold": ("let w = v.iter().fold(&v[0], |a, x| if x.len() > a.len() { x } else { a });\nw.push(1);", "'w' bir &"),
    "and_then": ("let w = v.first().and_then(|x| Some(x)).unwrap();\nw.push(1);", "'w' bir &"),
    "or and or_else": ("let w = v.get(5).or(v.first()).or_else(|| v.last()).unwrap();\nw.push(1);", "'w' bir &"),
    "an Option's filter": ("let w = v.first().filter(|x| x.len() > 0).unwrap();\nw.push(1);", "'w' bir &"),
    "unwrap_or": ("let w = v.get(5).unwrap_or(&v[0]);\nw.push(1);", "'w' bir &"),
    "unwrap_or_else": ("let w = v.get(5).unwrap_or_else(|| &v[0]);\nw.push(1);", "'w' bir &"),
    "ok and ok_or": ("let r = if n > 0 { Ok(&v[0]) } else { Err(5) };\nlet w = r.ok().ok_or(1).unwrap();\nw.push(1);",
                     "'w' bir &"),
    "as_deref": ("let o = Some(vec![n, 1]);\nlet w = o.as_deref().unwrap();\nw.sort();", "'w' bir &"),
    "a closure held in a let": ("let f = |i: usize| &v[i];\nlet w = (0..2).map(f).next().unwrap();\nw.push(1);",
                                "'w' bir &"),
    "a closure held in a let, its parameter untyped": ("let f = |x| x;\nlet w = v.iter().map(f).next().unwrap();\n"
                                                       "w.push(1);", "'w' bir &"),
    "such a closure called": ("let f = |x| x;\nlet w = f(&v[0]);\nw.push(1);", "'w' bir &"),
    "such a closure given to filter_map": ("let pick = |x| Some(x);\nlet w = v.iter().filter_map(pick).last().unwrap();\n"
                                           "w.push(1);", "'w' bir &"),
    "a RefCell's borrow": ("let c = std::cell::RefCell::new(vec![n]);\nlet b = c.borrow();\nb.push(1);", "'b' bir &"),
    "a RefCell's borrow_mut bound without mut": ("let c = std::cell::RefCell::new(vec![n]);\nlet b = c.borrow_mut();\n"
                                                 "b.push(1);", "'b'"),
    "a named function given to map": (ADAPTED + MAIN + GRIDS + "let w = g.iter().map(first).next().unwrap();\n"
                                      "w.push(1);", "'w' bir &"),
    "an if where a & meets a &mut": ("let mut a = vec![n];\nlet w = if n > 0 { &v[0] } else { &mut a };\nw.push(1);",
                                     "'w' bir &"),
    "a match where a &mut meets a &": ("let mut a = vec![n];\nlet w = match n { 1 => &mut a, _ => &v[0] };\n"
                                       "w.push(1);", "'w' bir &"),
    "a type parameter that no argument tells": (ADAPTED + MAIN + "let d = make();\nlet r = &mut d;\nfill(r);", "'d'"),
    "an element that holds a &": ("let mut w = vec![&v[0]];\nw[0].push(1);", "'w' içindeki değer bir &"),
    "a field that holds a &": ("struct H<'a> { r: &'a Vec<usize> }\n" + MAIN + "let mut h = H { r: &v[0] };\n"
                               "h.r.push(1);", "'h' içindeki değer bir &"),
    "a tuple's part that holds a &": ("let mut t = (&v[0], 1);\nt.0.push(1);", "'t' içindeki değer bir &"),
    "an assignment through an element that holds a &": ("let ps = vec![P { x: 1, y: 2 }];\nlet mut w = vec![&ps[0]];\n"
                                                         "w[0].x = 5;", "'w' içindeki değer bir &"),
    "an element of what collect makes": ("let mut c = v.iter().collect::<Vec<_>>();\nc[0].push(1);",
                                         "'c' içindeki değer bir &"),
    "an element of what collect makes for a declared Vec<_>": ("let mut c: Vec<_> = v.iter().collect();\nc[0].push(1);",
                                                               "'c' içindeki değer bir &"),
    "an element that a push gave a list made empty": ("let mut w = Vec::new();\nw.push(&v[0]);\nw[0].push(1);",
                                                      "'w' içindeki değer bir &"),
    "a value that an insert gave a map made empty": ("let mut m = std::collections::HashMap::new();\nm.insert(1, &v[0]);\n"
                                                     "m.get_mut(&1).unwrap().push(1);", "'unwrap' çağrısının değeri bir &"),
    "a part of a call's result": ("let p = vec![(vec![n], 1)];\np.iter().next().unwrap().0.push(1);",
                                  "'unwrap' çağrısının değeri bir &"),
    "take through a &": ("let o = vec![Some(n)];\nlet r = &o[0];\nr.take();", "'r' bir &"),
    "take where a call's result stands": ("let o = vec![Some(n)];\no.iter().next().unwrap().take();",
                                          "'unwrap' çağrısının değeri bir &"),
    "replace through a &": ("let o = Some(n);\nlet r = &o;\nr.replace(2);", "'r' bir &"),
    "swap through a &": ("let r = &v;\nr.swap(0, 1);", "'r' bir &"),
    "set through a & to a list": ("let r = &v[0];\nr.set(1);", "'r' bir &"),
}.items():
    items, _, main = body.rpartition(MAIN)
    complaint = f"{binding} başvurusu: onunla değiştirilemez" if binding.endswith("&") else f"{binding} {NOT_MUT}"
    REFUSED[f"a change through a value whose type follows: {name}"] = (items + MAIN + GRID + main, complaint)

# Their neighbours that rustc builds: the same doors where they hand out `&mut`s, `mut` bindings of values of their
# own, a `Cell` or `RefCell` reached through a `&`, and values whose kind the compiler cannot see.
AGREED["changes through what each door binds as a &mut"] = (
    "struct S { v: Vec<usize> }\nenum T { L(Vec<usize>), E }\n"
    "impl T { fn add(&mut self) { match self { T::L(v) => v.push(1), T::E => {} } } }\n"
    "fn f(p: (&mut Vec<usize>, usize)) { let (a, b) = p; a.push(b); }\n"
    "fn first<T>(v: &mut Vec<T>) -> &mut T { &mut v[0] }\n" + MAIN + GRID +
    "let mut v = v;\nfor x in v.iter_mut() { x.push(1); }\nfor x in &mut v { x.push(2); }\n"
    "for (i, x) in v.iter_mut().enumerate() { x.push(i); }\nfor x in v.iter_mut().rev().skip(1) { x.push(3); }\n"
    "v.iter_mut().for_each(|x| x.push(4));\nlet k: Vec<usize> = v.iter_mut().map(|x| { x.push(5); x.len() }).collect();\n"
    "let t = v.iter_mut().next().unwrap();\nt.push(6);\nif let Some(x) = v.iter_mut().find(|x| x[0] == 1) { x.push(7); }\n"
    "let t = first(&mut v);\nt.push(8);\nlet r = &mut v[1];\nr.push(9);\nf((&mut v[0], n));\n"
    "if let [x, y] = &mut v[..] { x.push(10); y.push(11); }\n"
    "let mut m = std::collections::BTreeMap::new();\nm.insert(1, vec![n]);\nfor x in m.values_mut() { x.push(1); }\n"
    "for (k, x) in m.iter_mut() { x.push(*k); }\nfor (_, x) in &mut m { x.push(3); }\n"
    "let mut o = Some(vec![n]);\nif let Some(x) = o.as_mut() { x.push(1); }\nlet x = o.as_mut().unwrap();\nx.push(2);\n"
    "if let Some(x) = &mut o { x.push(3); }\nif let Some(ref mut x) = o { x.push(4); }\n"
    "match o { Some(ref mut x) => x.push(5), None => {} }\nmatch &mut o { Some(x) => x.push(6), None => {} }\n"
    "let mut s = S { v: vec![n] };\nlet S { v: sv } = &mut s;\nsv.push(1);\nlet S { ref mut v } = s;\nv.push(2);\n"
    "let mut e = T::L(vec![n]);\ne.add();\nif let T::L(x) = &mut e { x.push(2); }\n"
    "let mut a = vec![1];\nlet mut b = vec![2];\nlet refs = vec![&mut a, &mut b];\nfor x in refs { x.push(n); }\n"
    "let (x, y) = (&mut a, 2);\nx.push(y);\nlet p = Some(&mut b);\nif let Some(x) = p { x.push(n); }\n"
    "let w: &mut Vec<usize>;\nw = &mut a;\nw.push(3);\nlet w;\nw = &mut b;\nw.push(4);\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?} {:?}\", v, k, m, o, a, b);\n"
    "if let T::L(x) = e { println!(\"{:?}\", x); }")
AGREED["changes through values whose type follows, where they are &muts or mut values of their own"] = (
    "use std::cell::RefCell;\n" + GENERIC + "fn first_mut<T>(v: &mut [T]) -> &mut T { &mut v[0] }\n"
    "fn pass<T: Clone>(x: &T) -> T { x.clone() }\n" + MAIN + GRID + WORDS +
    "let mut v = v;\nlet w = v.iter_mut().map(|x| x).next().unwrap();\nw.push(1);\n"
    "v.iter_mut().next().unwrap().push(1);\nv.iter().next().unwrap().clone().push(1);\n"
    "let w = v.iter_mut().rev().map(|x| x).last().unwrap();\nw.push(2);\n"
    "let mut w = v.clone().into_iter().map(|x| x).next().unwrap();\nw.push(3);\n"
    "let mut a = vec![n];\nlet mut b = vec![2];\nlet w = if n > 0 { &mut a } else { &mut b };\nw.push(4);\n"
    "let w = match n { 1 => &mut a, _ => &mut b };\nw.push(5);\nlet mut z = match n { 1 => vec![1], _ => vec![2] };\n"
    "z.push(6);\nlet w = { let y = &mut b; y };\nw.push(7);\nlet w = id(&mut a);\nw.push(8);\n"
    "let w = first_mut(&mut v);\nw.push(9);\nlet mut q = pass(&v[1]);\nq.push(10);\nlet mut p = id(vec![n]);\n"
    "p.push(11);\nlet s = S { k: n };\nlet w = s.pick(&mut a);\nw.push(12);\n"
    "let mut o = Some(vec![n]);\nlet w = o.as_mut().map(|x| x).unwrap();\nw.push(13);\n"
    "let w = if let Some(x) = o.as_mut() { x } else { return };\nw.push(14);\n"
    "let cells = vec![RefCell::new(vec![n])];\nlet c = cells.iter().map(|x| x).next().unwrap();\n"
    "c.borrow_mut().push(15);\nlet t = if n > 0 { &cells[0] } else { &cells[0] }.take();\n"
    "let r = look(&cells[0]);\nr.borrow_mut().push(16);\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}\", v, a, b, z, q, p, o, m, cells);\n"
    "println!(\"{:?}\", t);")
AGREED["what methods of the program's own lend"] = (
    "struct S { v: Vec<usize>, o: Option<Vec<usize>> }\n"
    "impl S {\n    fn v_mut(&mut self) -> &mut Vec<usize> { &mut self.v }\n    fn v(&self) -> &Vec<usize> { &self.v }\n"
    "    fn slot(&mut self) -> Option<&mut Vec<usize>> { self.o.as_mut() }\n"
    "    fn fill(&mut self) { let r = self.v_mut(); r.push(7); }\n}\n"
    "struct W<T> { x: T }\nimpl<T> W<T> { fn get(&mut self) -> &mut T { &mut self.x } }\n" + MAIN +
    "let mut s = S { v: vec![], o: Some(vec![n]) };\nlet r = s.v_mut();\nr.push(n);\ns.fill();\n"
    "if let Some(x) = s.slot() { x.push(1); }\nlet mut w = W { x: vec![n] };\nlet g = w.get();\ng.push(2);\n"
    "println!(\"{:?} {:?} {:?}\", s.v(), s.o, w.x);")
AGREED["mut bindings of &s, and & patterns that take a value out of one"] = (
    "struct N { v: usize, next: Option<Box<N>> }\n" + MAIN + GRID +
    "let w = vec![n];\nlet mut r = &v[0];\nr = &w;\nlet mut x;\nx = &w;\nx = r;\n"
    "for mut e in v.iter() { if e.len() > 1 { e = &w; } print!(\"{:?} \", e); }\n"
    "let pairs = vec![(1, n)];\nfor &(mut a, b) in pairs.iter() { a += b; print!(\"{} \", a); }\n"
    "let ps = vec![P { x: 1, y: 2 }];\nfor &(mut p) in ps.iter() { p.x += n as i64; print!(\"{:?} \", p); }\n"
    "let s: usize = w.iter().filter(|&&k| k > 0).map(|&k| k + 1).sum();\n"
    "let h = N { v: n, next: Some(Box::new(N { v: 2, next: None })) };\nlet mut c = &h;\nlet mut t = 0;\n"
    "loop { t += c.v; match &c.next { Some(b) => c = b, None => break } }\n"
    "let mut a = vec![1];\nlet mut b = vec![2];\nlet mut m = &mut a;\nm.push(n);\nm = &mut b;\nm.push(n);\n"
    "println!(\"{:?} {:?} {} {} {:?} {:?}\", r, x, s, t, a, b);")
AGREED["mut bindings of values of their own, and cells through a &"] = (
    "use std::cell::{Cell, RefCell};\nstruct C { c: Cell<usize> }\n"
    "impl C { fn a(&self) -> usize { self.c.take() } fn b(self) -> usize { self.c.take() } }\n" + MAIN + GRID +
    "for mut x in v.clone() { x.push(1); print!(\"{:?} \", x); }\n"
    "for (k, mut x) in vec![(1, vec![n])] { x.push(k); print!(\"{:?} \", x); }\n"
    "let o = Some(vec![n]);\nif let Some(mut x) = o { x.push(1); print!(\"{:?} \", x); }\n"
    "let mut w = v.clone();\nwhile let Some(mut x) = w.pop() { x.push(2); print!(\"{:?} \", x); }\n"
    "let k: Vec<Vec<usize>> = v.clone().into_iter().map(|mut x| { x.push(3); x }).collect();\n"
    "let all = v.iter().fold(Vec::<usize>::new(), |mut acc, x| { acc.extend(x); acc });\n"
    "for mut c in \"ab\".chars() { c = 'z'; print!(\"{}\", c); }\nfor mut x in v.iter().map(|x| x[0]) { x += 1; print!(\" {}\", x); }\n"
    "let cells = vec![Cell::new(n)];\nfor c in cells.iter() { c.set(c.take() + 1); }\n"
    "let r = vec![RefCell::new(vec![n]), RefCell::new(vec![2])];\nlet f = r.first().unwrap();\nf.swap(&r[1]);\n"
    "for x in r.iter() { x.borrow_mut().push(1); }\nlet t = r.get(0).unwrap().take();\n"
    "let c = C { c: Cell::new(n) };\nprint!(\" {}\", c.a());\nprint!(\" {}\", c.b());\n"
    "println!(\" {:?} {:?} {:?} {:?} {:?}\", k, all, cells[0].get(), r, t);")

AGREED["changes through what the adapters hand on, where they are &muts, cells or not known"] = (
    "use std::cell::{Cell, RefCell};\n" + ADAPTED + MAIN + GRID +
    "let mut v = v;\nlet mut g = vec![v.clone()];\nlet w = g.iter_mut().flat_map(|x| x.iter_mut()).next().unwrap();\n"
    "w.push(1);\ng.iter_mut().flat_map(|x| x.iter_mut()).last().unwrap().push(2);\n"
    "v.iter_mut().filter_map(|x| Some(x)).next().unwrap().push(3);\n"
    "let w = v.iter_mut().find_map(|x| if x.len() > 0 { Some(x) } else { None }).unwrap();\nw.push(4);\n"
    "let w = v.iter_mut().fold(None, |_, x| Some(x)).unwrap();\nw.push(5);\n"
    "let mut a = vec![n];\nlet w = v.iter_mut().next().or(Some(&mut a)).unwrap();\nw.push(6);\n"
    "let w = v.iter_mut().map_while(|x| Some(x)).last().unwrap();\nw.push(7);\n"
    "let mut u = v.clone();\nlet (x, y) = v.iter_mut().zip(u.iter_mut()).next().unwrap();\nx.push(8);\ny.push(8);\n"
    "let w = v.iter().cloned().reduce(|a, b| if a.len() > b.len() { a } else { b }).unwrap();\n"
    "let mut w = w;\nw.push(9);\nlet f = |x| x;\nlet w = u.iter_mut().map(f).next().unwrap();\nw.push(10);\n"
    "let same = |x| x;\nlet w = same(&mut a);\nw.push(10);\n"
    "let mut o = Some(vec![n]);\nlet w = o.as_mut().and_then(|x| Some(x)).unwrap();\nw.push(11);\n"
    "let c = Cell::new(n);\nlet r = &c;\nr.set(5);\nlet old = r.replace(6);\nlet took = r.take();\n"
    "let x = RefCell::new(vec![1]);\nlet y = RefCell::new(vec![2]);\nlet r = &x;\nr.swap(&y);\nr.replace(vec![3]);\n"
    "let b = Box::new(Cell::new(1));\nb.set(2);\nlet cells = std::rc::Rc::new(Cell::new(n));\nlet shared = cells.clone();\n"
    "shared.set(7);\nlet guard = RefCell::new(vec![n]);\nguard.borrow_mut().push(14);\n{ let mut m = guard.borrow_mut(); m.push(15); }\n"
    "let mut p = Some(1);\nlet q = &mut p;\nq.take();\nlet mut e = vec![n];\nlet mut f = vec![&mut e];\nf[0].push(16);\n"
    "let mut k = vec![1];\nlet mut pair = (&mut k, 1);\npair.0.push(17);\nlet held = vec![&c];\nheld[0].set(8);\n"
    "let mut opts = vec![Some(n)];\n"
    "let col: Vec<_> = opts.iter_mut().collect();\nassert_eq!(col.len(), 1);\nlet mut d = v.iter_mut().collect::<Vec<_>>();\n"
    "d[0].push(18);\nlet mut e2 = vec![n];\nlet mut pushed = Vec::new();\npushed.push(&mut e2);\npushed[0].push(19);\nprintln!(\"{:?} {:?} {}\", e, k, c.get());\n"
    "println!(\"{:?} {:?} {:?} {:?} {:?} {} {} {:?} {:?} {} {} {:?} {:?}\", v, g, a, u, o, old, took, x, y, b.get(), "
    "cells.get(), guard, p);")

# An assignment inside a closure to a captured binding: only to one declared `mut` that surely holds a value where
# the closure is written, as rustc allows it.
REFUSED |= {f"an assignment in a closure: {name}": (body, complaint) for name, (body, complaint) in {
    "to a captured binding": ("let x = n;\nlet mut c = || x = 5;\nc();", f"'x' {NOT_MUT}"),
    "by a compound assignment": ("let x = n;\nlet mut c = || x += 1;\nc();", f"'x' {NOT_MUT}"),
    "in a move closure": ("let x = n;\nlet mut c = move || { x = 5; };\nc();", f"'x' {NOT_MUT}"),
    "to a let x; given its value before": ("let x;\nx = n;\nlet mut c = || x = 5;\nc();", f"'x' {NOT_MUT}"),
    "to a let x; without a value": ("let x;\nlet mut c = || x = n;\nc();", "'x' kapanıştan önce her yolda değer almadı"),
    "to a let mut x; without a value": ("let mut x;\nlet mut c = || x = n;\nc();\nprintln!(\"{}\", x);",
                                        "'x' kapanıştan önce her yolda değer almadı"),
    "to a let mut x; given a value on one path": ("let mut x;\nif n > 5 { x = 1; }\nlet mut c = || x = 2;\nc();",
                                                  "'x' kapanıştan önce her yolda değer almadı"),
    "to a let mut x; given a value in a for": ("let mut x;\nfor i in 0..n { x = i; }\nlet mut c = || x = 2;\nc();",
                                               "'x' kapanıştan önce her yolda değer almadı"),
    "in a closure inside a closure": ("let x;\nlet mut c = || { let mut d = || x = 1; d(); };\nc();",
                                      "'x' kapanıştan önce her yolda değer almadı"),
    "to the closure's own let x; twice": ("let c = || { let x; x = n; x = 2; println!(\"{}\", x); };\nc();", f"'x' {TWICE}"),
}.items()}
AGREED["assignments in closures that rustc allows"] = (
    "let mut t = 0;\nlet mut add = |k: usize| t += k;\nadd(n);\nadd(2);\n"
    "let mut x;\nif n > 0 { x = 1; } else { x = 2; }\nlet mut c = || x += 1;\nc();\n"
    "let mut y;\nloop { y = n; break; }\nlet mut d = || y *= 3;\nd();\n"
    "let (a, mut b);\na = vec![n];\nb = vec![];\nlet mut e = || b.push(a[0]);\ne();\n"
    "let z;\nlet f = || { let mut z = 1; z += 1; z };\nz = f();\n"
    "let w;\nlet g = |mut w: usize| { w += 1; w };\nw = g(n);\n"
    "let h = |k: usize| { let q; q = k * 2; q };\n"
    "let mut u = vec![1];\nlet r = &mut u;\nlet mut push = || r.push(n);\npush();\n"
    "println!(\"{} {} {} {:?} {} {} {} {:?}\", t, x, y, b, z, w, h(n), u);")


def judged(body, tmp_path):
    """What rustc's build of the program gives, or None where rustc refuses it, and the source."""
    source = tmp_path / "judged.rs"
    items, _, body = body.rpartition(MAIN)
    source.write_text(PRELUDE + items + "fn main() {\n    let n = std::env::args().count();\n" + body + "\n}\n")
    built = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", source], capture_output=True)
    if built.returncode != 0:
        return None, source
    theirs = subprocess.run([tmp_path / "judged"], capture_output=True)
    return (theirs.returncode, theirs.stdout.decode()), source


def agrees_with_rustc(text, tmp_path):
    """Whether rustc builds the program, and forj's build of it prints what rustc's does, with its status."""
    theirs, source = judged(text, tmp_path)
    assert theirs is not None, "rustc refuses it"
    subprocess.run([FORJ, "build", source], stdout=subprocess.DEVNULL, check=True)
    status, stdout, _ = run(source.with_suffix(".kovra"))
    assert (status, stdout) == theirs


@pytest.mark.parametrize("name", AGREED)
def test_what_rustc_makes_of_it(name, tmp_path):
    agrees_with_rustc(AGREED[name], tmp_path)


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses(name, tmp_path):
    body, complaint = REFUSED[name]
    theirs, source = judged(body, tmp_path)
    assert theirs is None, "rustc builds it"
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    if built.returncode != 0:
        assert complaint in built.stderr
        return
    status, stdout, stderr = run(source.with_suffix(".kovra"))
    assert status == 101 and complaint in stderr, (stdout, stderr)


# Two impls of one generic trait give a type two methods of one name, which rustc tells apart by the trait's
# parameters and a call here cannot: the program is refused by name rather than run with either of them. Two
# definitions of one function or method, which rustc refuses too, are refused alike.
TWO_OF_A_NAME = {
    "two impls of a generic trait": ("trait Conv<T> { fn conv(&self) -> T; }\nstruct Sq(u8);\n"
                                     "impl Conv<u8> for Sq { fn conv(&self) -> u8 { self.0 } }\n"
                                     "impl Conv<i64> for Sq { fn conv(&self) -> i64 { self.0 as i64 * 1_000_000_000 } }\n"
                                     "fn wide<C: Conv<i64>>(c: &C) -> i64 { c.conv() }\n" + MAIN +
                                     "println!(\"{}\", wide(&Sq(4)));", True),
    "a function defined twice": ("fn twice() -> u8 { 1 }\nfn twice() -> u8 { 2 }\n" + MAIN + "println!(\"{}\", twice());",
                                 False),
    # Structs, enums, traits and aliases share one namespace.
    "a trait and a struct": ("trait Kx {}\nstruct Kx { a: i32 }\n" + MAIN + "println!(\"{}\", Kx { a: 1 }.a);", False),
    "a trait and an enum": ("enum Kx { A }\ntrait Kx { fn f(&self) {} }\n" + MAIN + "let _p = Kx::A;", False),
    "two structs": ("struct Kx { a: i32 }\nstruct Kx { b: i32 }\n" + MAIN + "println!(\"{}\", Kx { a: 1 }.a);", False),
    "two enums": ("enum Kx { A }\nenum Kx { B }\n" + MAIN + "let _p = Kx::A;", False),
    "a struct and an enum": ("struct Kx(i32);\nenum Kx { A }\n" + MAIN + "let _p = Kx::A;", False),
    "two traits": ("trait Kx { fn f(&self) -> i32 { 1 } }\ntrait Kx { fn g(&self) -> i32 { 2 } }\nimpl Kx for u8 {}\n" + MAIN
                   + "println!(\"{}\", 1);", False),
    "a struct and an alias": ("struct Kx { a: i32 }\ntype Kx = i32;\n" + MAIN + "println!(\"{}\", Kx { a: 1 }.a);", False),
}


@pytest.mark.parametrize("name", TWO_OF_A_NAME)
def test_two_of_a_name_are_refused_by_name(name, tmp_path):
    body, rustc_builds = TWO_OF_A_NAME[name]
    theirs, source = judged(body, tmp_path)
    assert (theirs is not None) == rustc_builds
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert built.returncode != 0 and "iki kez tanımlı" in built.stderr


# A function and a struct with fields of one name live in two namespaces, which rustc builds.
ONE_NAME_TWICE_BUILT = {
    "a struct and a function": "struct Kx { a: i32 }\n#[allow(non_snake_case)]\nfn Kx() -> i32 { 2 }\n" + MAIN
                               + "println!(\"{} {}\", Kx { a: n as i32 }.a, Kx());",
    "a trait and a function": "trait Kx { fn f(&self) -> i32 { 3 } }\nimpl Kx for u8 {}\n#[allow(non_snake_case)]\n"
                              "fn Kx() -> i32 { 4 }\n" + MAIN + "println!(\"{} {}\", 5u8.f(), Kx());",
}


@pytest.mark.parametrize("name", ONE_NAME_TWICE_BUILT)
def test_one_name_in_two_namespaces_builds(name, tmp_path):
    agrees_with_rustc(ONE_NAME_TWICE_BUILT[name], tmp_path)


# A label names a loop; a labelled block, which rustc builds, is not in the language and is refused by name, whatever
# the block holds (a `break` with a value, a loop that the `break` leaves the block from, nothing at all).
LABELLED_BLOCKS = {
    "giving a value": "let x = 'b: {\n    if n > 0 {\n        break 'b 1;\n    }\n    2\n};\nprintln!(\"{}\", x);",
    "left from a loop inside": "let mut seen = 0;\n'b: {\n    for x in [1, 2, 3] {\n        if x == 2 {\n"
                               "            break 'b;\n        }\n        seen += x;\n    }\n    seen += 100;\n}\n"
                               "println!(\"{}\", seen);",
    "never left": "'b: {\n    println!(\"{}\", n);\n}",
}


@pytest.mark.parametrize("name", LABELLED_BLOCKS)
def test_a_labelled_block_is_refused_by_name(name, tmp_path):
    theirs, source = judged(LABELLED_BLOCKS[name], tmp_path)
    assert theirs is not None, "rustc refuses it"
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert built.returncode != 0 and "etiketli blok yok" in built.stderr


# A `&` in a result whose lifetime elision cannot give, with no `&self` and no lifetime or several among the
# parameters, is refused as rustc's E0106; one lifetime among them, a named one, a value of its own, and a parameter
# whose hidden lifetimes are not known here build.
WRAPS = "struct W<'a> {\n    s: &'a str,\n}\nenum K {\n    A,\n}\n"
SIGNATURES = {
    "fn f() -> &str { \"x\" }": False,
    "fn f(a: &str, b: &str) -> &str { if b.is_empty() { b } else { a } }": False,
    "fn f(a: &&str) -> &str { a }": False,
    "fn f(a: Option<&str>, b: &i32) -> Option<&str> { a.filter(|_| *b > 0) }": False,
    "fn f<T>(a: T) -> &T { loop {} }": False,
    "fn f(a: (&str, &str)) -> &str { a.0 }": False,
    "fn f(w: &W) -> &str { w.s }": False,
    "fn f(w: K) -> &str { match w { K::A => \"a\" } }": False,
    "fn f(a: &str, b: i32) -> &str { if b > 0 { a } else { \"\" } }": True,
    "fn f<T>(a: &T) -> &T { a }": True,
    "fn f(a: [&str; 2]) -> &str { a[1] }": True,
    "fn f<'a>(a: &'a str, b: &str) -> &'a str { if b.is_empty() { a } else { \"\" } }": True,
    "fn f(w: W) -> &str { w.s }": True,
    "fn f(a: std::str::Chars) -> &str { a.as_str() }": True,
    "fn f(v: &Vec<String>, i: usize) -> &String { &v[i] }": True,
    # A type parameter shadows the program's type of its name, whose lifetime it does not hide.
    "fn f<W>(a: &[W]) -> &W { &a[0] }": True,
    "fn f<W>(a: &W, b: W) -> &W { a }": True,
    "struct B<W>(W);\nimpl<W> B<W> {\n    fn f(a: &W, b: W) -> &W { a }\n}": True,
    "struct B<T>(T);\nimpl<T> B<T> {\n    fn f(a: &W) -> &str { a.s }\n}": False,
    # A function declared in a block is held to the same rule.
    "fn g() {\n    fn f(a: &str, b: &str) -> &str { a }\n}": False,
    "fn g() {\n    {\n        fn f() -> &str { \"x\" }\n    }\n}": False,
    "fn g() {\n    fn f(a: &str, b: i32) -> &str { a }\n}": True,
}


@pytest.mark.parametrize("signature", SIGNATURES)
def test_a_result_that_elision_gives_no_lifetime_is_refused(signature, tmp_path):
    theirs, source = judged(WRAPS + signature + "\n" + MAIN + "let _ = n;", tmp_path)
    assert (theirs is not None) == SIGNATURES[signature]
    built = subprocess.run([FORJ, "build", source], capture_output=True, text=True)
    assert (built.returncode == 0) == SIGNATURES[signature], built.stderr
    assert SIGNATURES[signature] or "ömür belirteci eksik" in built.stderr
