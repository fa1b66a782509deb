"""A program's own `impl Iterator` is an iterator wherever the library's are: a `for`, each adapter and consumer, either
side of a `zip` or a `chain`. Its `next` prints each call, so rustc judges both what comes out and when, and how often,
the machine calls it; and what a `by_ref` or a `for` over `&mut` leaves of it."""

import subprocess

import pytest

from tests.script_tools import compiled, judged_by_rustc, RUNNER

TYPES = """
// Counts up to `end`, saying each time it is asked.
struct Loud { n: u32, end: u32 }
impl Iterator for Loud {
    type Item = u32;
    fn next(&mut self) -> Option<u32> {
        println!("next {}", self.n);
        if self.n < self.end { self.n += 1; Some(self.n) } else { None }
    }
}

// Never ends.
#[derive(Clone, Copy)]
struct Naturals { n: u8 }
impl Iterator for Naturals {
    type Item = u8;
    fn next(&mut self) -> Option<u8> { self.n += 1; println!("nat {}", self.n); Some(self.n) }
}

#[derive(Debug, Clone, Copy, PartialEq)]
struct Point { x: i32, y: i32 }
struct Grid { at: i32 }
impl Iterator for Grid {
    type Item = Point;
    fn next(&mut self) -> Option<Self::Item> {
        self.at += 1;
        if self.at > 3 { None } else { Some(Point { x: self.at, y: -self.at }) }
    }
}

struct Walk<T> { items: Vec<T>, at: usize }
impl<T: Clone> Iterator for Walk<T> {
    type Item = T;
    fn next(&mut self) -> Option<T> {
        let got = self.items.get(self.at).cloned();
        self.at += 1;
        got
    }
}

// Walked from both ends.
struct Span { lo: u32, hi: u32 }
impl Iterator for Span {
    type Item = u32;
    fn next(&mut self) -> Option<u32> {
        println!("front {}", self.lo);
        if self.lo < self.hi { self.lo += 1; Some(self.lo - 1) } else { None }
    }
}
impl DoubleEndedIterator for Span {
    fn next_back(&mut self) -> Option<u32> {
        println!("back {}", self.hi);
        if self.lo < self.hi { self.hi -= 1; Some(self.hi) } else { None }
    }
}

// Writes its own `nth`, which Rust's adapters call in place of many `next`s.
struct Jump { n: u32, end: u32 }
impl Iterator for Jump {
    type Item = u32;
    fn next(&mut self) -> Option<u32> {
        println!("next {}", self.n);
        if self.n < self.end { self.n += 1; Some(self.n) } else { None }
    }
    fn nth(&mut self, k: usize) -> Option<u32> {
        println!("nth {} at {}", k, self.n);
        self.n += k as u32;
        self.next()
    }
}
fn j() -> Jump { Jump { n: 0, end: 9 } }

// A collection walked through the iterator that its `into_iter` makes.
struct Counts;
impl IntoIterator for Counts {
    type Item = u32;
    type IntoIter = Loud;
    fn into_iter(self) -> Loud { Loud { n: 0, end: 2 } }
}
struct Deck { cards: Vec<String> }
impl<'a> IntoIterator for &'a Deck {
    type Item = &'a String;
    type IntoIter = std::slice::Iter<'a, String>;
    fn into_iter(self) -> Self::IntoIter { self.cards.iter() }
}
"""

L = "(Loud { n: 0, end: 3 })"

FORMS = {
    "for by value": f"for x in {L} {{ println!(\"x {{}}\", x); }}",
    "for that breaks, over &mut": "let mut it = Loud { n: 0, end: 4 };\n"
                                  "for x in &mut it { println!(\"x {}\", x); if x == 2 { break; } }\n"
                                  "println!(\"rest {:?} {}\", it.next(), it.n);",
    "while let": "let mut it = Loud { n: 0, end: 2 };\nwhile let Some(x) = it.next() { println!(\"x {}\", x); }",
    "by_ref and take": "let mut it = Loud { n: 0, end: 4 };\nlet got: Vec<u32> = it.by_ref().take(2).collect();\n"
                       "println!(\"{:?} {}\", got, it.n);\nprintln!(\"{:?}\", it.collect::<Vec<_>>());",
    "map and sum": f"let s: u32 = {L}.map(|x| {{ println!(\"map {{}}\", x); x * 10 }}).sum();\nprintln!(\"{{}}\", s);",
    "filter and collect": f"let v: Vec<u32> = {L}.filter(|x| x % 2 == 1).collect();\nprintln!(\"{{:?}}\", v);",
    "zip, each side": "let a: Vec<(u32, u32)> = Loud { n: 0, end: 3 }.zip(Loud { n: 10, end: 12 }).collect();\n"
                      "let b: Vec<(i32, u32)> = [7, 8].iter().map(|x| *x).zip(Loud { n: 0, end: 5 }).collect();\n"
                      "let c: u32 = Loud { n: 0, end: 2 }.zip(Loud { n: 5, end: 9 }).map(|(p, q)| p * q).sum();\n"
                      "println!(\"{:?} {:?} {}\", a, b, c);",
    "enumerate and last": f"println!(\"{{:?}}\", {L}.enumerate().last());",
    "skip and nth": f"println!(\"{{:?}}\", {L}.skip(1).nth(0));\nprintln!(\"{{:?}}\", {L}.nth(5));",
    "chain, each side": f"let v: Vec<u32> = {L}.chain(vec![9, 8]).chain(Loud {{ n: 5, end: 6 }}).collect();\n"
                        "println!(\"{:?}\", v);",
    "peekable": f"let mut p = {L}.peekable();\nprintln!(\"{{:?}}\", p.peek());\nprintln!(\"{{:?}}\", p.next());\n"
                "println!(\"{:?}\", p.peek());",
    "count, max, min, fold": f"println!(\"{{}}\", {L}.count());\nprintln!(\"{{:?}}\", {L}.max());\n"
                             f"println!(\"{{:?}}\", {L}.min());\nprintln!(\"{{}}\", {L}.fold(1, |a, x| a * x));",
    "find and position stop early": f"println!(\"{{:?}}\", {L}.find(|x| *x == 2));\n"
                                    f"println!(\"{{:?}}\", {L}.position(|x| x == 1));",
    "extend a Vec": f"let mut v = vec![0u32];\nv.extend({L});\nprintln!(\"{{:?}}\", v);",
    "endless, ended by take": "let v: Vec<u8> = Naturals { n: 0 }.take(3).collect();\n"
                              "let w: Vec<u32> = Naturals { n: 250 }.skip(2).take(2).map(|x| x as u32 * 2).collect();\n"
                              "println!(\"{:?} {:?}\", v, w);\n"
                              "println!(\"{:?}\", Naturals { n: 0 }.find(|x| x % 4 == 0));",
    "a Copy iterator is walked as a copy": "let t = Naturals { n: 0 };\nlet c = t;\n"
                                           "for x in c { if x == 2 { break; } }\nprintln!(\"{}\", t.n);\n"
                                           "let mut u = Naturals { n: 0 };\nlet two: Vec<u8> = u.by_ref().take(2).collect();\n"
                                           "println!(\"{:?} {}\", two, u.n);",
    "one that yields records": "let mut sum = 0;\nfor p in (Grid { at: 0 }) { sum += p.x * 10 + p.y; }\n"
                               "println!(\"{}\", sum);\nprintln!(\"{:?}\", Grid { at: 0 }.max_by_key(|p| p.x));\n"
                               "let v: Vec<Point> = Grid { at: 0 }.filter(|p| p.x != 2).collect();\nprintln!(\"{:?}\", v);",
    "a generic one": "let w = Walk { items: vec![\"a\".to_string(), \"b\".to_string()], at: 0 };\n"
                     "let v: Vec<String> = w.map(|s| s + \"!\").collect();\nprintln!(\"{:?}\", v);\n"
                     "let total: f64 = Walk { items: vec![1.5, 2.5], at: 0 }.sum();\nprintln!(\"{}\", total);\n"
                     "for x in (Walk { items: vec![3u8, 4], at: 0 }) { println!(\"{}\", x); }",
    "rev of a DoubleEndedIterator": "let v: Vec<u32> = Span { lo: 0, hi: 4 }.map(|x| x * 10).rev().take(2).collect();\n"
                                    "println!(\"{:?}\", v);\nprintln!(\"{:?}\", Span { lo: 0, hi: 3 }.rev().last());",
    "into_iter of a collection": "for x in Counts { println!(\"c {}\", x); }\n"
                                 "let s: u32 = Counts.into_iter().map(|x| x * 2).sum();\nprintln!(\"{}\", s);\n"
                                 "let d = Deck { cards: vec![\"a\".to_string(), \"b\".to_string()] };\n"
                                 "for c in &d { println!(\"{}\", c); }",
    "skip, step_by and nth call a program's own nth": "\n".join(f"println!(\"{{:?}}\", {chain});" for chain in [
        "j().skip(2).collect::<Vec<_>>()", "j().skip(2).nth(1)", "j().step_by(3).collect::<Vec<_>>()",
        "j().enumerate().nth(2)", "j().take(4).nth(1)", "j().take(2).nth(5)", "j().fuse().nth(3)",
        "vec![1u32, 2].into_iter().chain(j()).nth(4)", "j().chain(j()).nth(12)", "j().map(|x| x * 2).nth(1)",
        "j().skip(1).sum::<u32>()", "j().skip(3).count()", "j().skip(2).filter(|x| x % 2 == 0).collect::<Vec<_>>()",
        "j().skip(2).max()", "j().skip(1).find(|x| *x == 4)", "j().skip(2).last()", "j().by_ref().nth(1)"]) +
        "\nlet mut p = j().peekable();\nprintln!(\"{:?}\", p.peek());\nprintln!(\"{:?}\", p.nth(2));\n"
        "for x in j().skip(6) { println!(\"f {}\", x); }\n"
        "let mut fl = j().skip(2).filter(|x| x % 2 == 1);\nprintln!(\"{:?}\", fl.next());\nprintln!(\"{:?}\", fl.next());\n"
        "let mut sw = j().skip(3).skip_while(|x| *x < 6);\nprintln!(\"{:?}\", sw.next());\n"
        "for x in j().skip(5).filter(|x| x % 2 == 0) { println!(\"ff {}\", x); }",
    # The item's type reaches the values that only meet it: a `u32` that goes below zero panics as rustc's does.
    "the item's type": "let mut best = 0;\nfor x in (Loud { n: 5, end: 3 }) { if x > best { best = x; } }\n"
                       "let low = Loud { n: 0, end: 2 }.map(|x| x).min().unwrap_or(0);\n"
                       "println!(\"{} {}\", low, best.wrapping_sub(1));\nprintln!(\"{}\", best - 1);",
}


@pytest.mark.parametrize("form", FORMS)
def test_each_form_agrees_with_rustc(form, tmp_path):
    body = "\n".join("    " + line for line in FORMS[form].splitlines())
    ours, theirs = judged_by_rustc(TYPES + "\nfn main() {\n" + body + "\n}\n", tmp_path)
    assert ours == theirs


def test_rev_without_next_back_is_refused_by_name(tmp_path):
    """rustc refuses it, for the type is no DoubleEndedIterator: the machine stops there, and says so."""
    source = TYPES + "fn main() {\n    println!(\"{:?}\", Loud { n: 0, end: 2 }.rev().next());\n}\n"
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True)
    assert ran.returncode == 101
    assert "'Loud' sondan okunamaz: DoubleEndedIterator değil" in ran.stderr.decode()


# Rust's adapters and consumers call a type's own `fold` or `try_fold` in place of its `next`, which the library here
# does not: such a type is walked by a `for` and its own methods as in Rust, and stops by name wherever the library
# would take its elements.
OWN_FOLD = """
struct Folds { n: u32 }
impl Iterator for Folds {
    type Item = u32;
    fn next(&mut self) -> Option<u32> { if self.n < 3 { self.n += 1; Some(self.n) } else { None } }
    fn fold<B, F: FnMut(B, u32) -> B>(mut self, init: B, mut f: F) -> B {
        println!("own fold");
        let mut acc = init;
        while let Some(x) = self.next() { acc = f(acc, x); }
        acc
    }
}
fn main() {
    for x in (Folds { n: 0 }) { print!("{} ", x); }
    println!("{}", Folds { n: 1 }.fold(0, |a, x| a + x));
    DOOR;
}
"""


@pytest.mark.parametrize("door", ["let s: u32 = Folds { n: 0 }.sum()", "let _ = Folds { n: 0 }.map(|x| x * 2).count()",
                                  "let mut v = vec![0]; v.extend(Folds { n: 0 })",
                                  "let _ = (0..2).zip(Folds { n: 0 }).last()"])
def test_a_type_with_its_own_fold_is_refused_where_the_library_would_walk_it(door, tmp_path):
    source = OWN_FOLD.replace("DOOR", door)
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True)
    assert (ran.returncode, ran.stdout.decode()) == (101, "1 2 3 own fold\n5\n")
    assert "'Folds' kendi 'fold' yöntemini yazıyor" in ran.stderr.decode()
