"""The traits that the library asks of a value, judged by rustc: where rustc refuses a program because a float is not
`Ord`, `Hash` or `Eq`, a `&str` has no `+`, or `cmp` is given a number by value, forj refuses it too, naming the
method or operator and the type on the line of the use; the nearest forms that rustc builds print what rustc's build
prints and end alike."""

import subprocess

import pytest

from tests.script_tools import FORJ, in_main, judged_by_rustc, marked_line, refused_on_marked_line

PRELUDE = "use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};\n"

# Each program marks with `// here` the line that forj names, with the words that its complaint holds.
REFUSED = {
    "a sort of floats": ("let mut v = vec![2.0, 1.0];\nv.sort(); // here\nprintln!(\"{:?}\", v);", "'sort'", "Ord"),
    "an unstable sort of f32s": ("let mut v: Vec<f32> = vec![2.0];\nv.sort_unstable(); // here", "'sort_unstable'", "f32"),
    "a binary search of floats": ("let v = vec![1.0, n as f64];\nprintln!(\"{:?}\", v.binary_search(&1.0)); // here",
                                  "'binary_search'", "Ord"),
    "max of an iterator of floats": ("let v = vec![2.0, 1.0];\nprintln!(\"{:?}\", v.iter().max()); // here", "'max'", "Ord"),
    "min of mapped floats": ("let v = vec![2, 1];\nprintln!(\"{:?}\", v.iter().map(|x| *x as f64).min()); // here",
                             "'min'", "f64"),
    "a sort of tuples with a float": ("let mut v = vec![(1.5, 2), (0.5, n)];\nv.sort(); // here", "'sort'", "{float}"),
    "max of Options of floats": ("let v = vec![Some(1.0), None];\nprintln!(\"{:?}\", v.iter().max()); // here",
                                 "'max'", "Ord"),
    "a sort by a float key": ("let mut v = vec![1.5, 0.5];\nv.sort_by_key(|x| *x); // here", "'sort_by_key'", "Ord"),
    "max_by_key of a float key": ("let v = vec![(1, 2.5)];\nprintln!(\"{:?}\", v.iter().max_by_key(|p| p.1)); // here",
                                  "'max_by_key'", "Ord"),
    "cmp::max of floats": ("println!(\"{}\", std::cmp::max(1.0, n as f64)); // here", "'cmp::max'", "Ord"),
    "cmp of floats": ("let a = 1.5f64;\nprintln!(\"{:?}\", a.cmp(&2.5)); // here", "'cmp'", "Ord"),
    "a HashSet of floats": ("let mut s = HashSet::new();\ns.insert(1.5 * n as f64); // here\nprintln!(\"{}\", s.len());",
                            "HashSet", "f64"),
    "a HashMap keyed by floats": ("let mut m = HashMap::new();\nm.insert(0.5, \"a\"); // here", "Hash ve Eq", "{float}"),
    "a BTreeMap keyed by f64": ("let mut m: BTreeMap<f64, i32> = BTreeMap::new();\nm.insert(2.0, 1); // here",
                                "BTreeMap", "Ord"),
    "a BTreeSet of f32 collected": ("let s: BTreeSet<f32> = vec![1.0f32].into_iter().collect(); // here\n"
                                    "println!(\"{:?}\", s);", "'collect'", "f32"),
    "a HashSet keyed by a tuple with a float": ("let mut s = HashSet::new();\ns.insert((1, 2.5)); // here", "HashSet",
                                                "Hash"),
    "two &strs added": ("let s = \"a\" + \"b\"; // here\nprintln!(\"{}\", s);", "'+'", "&str"),
    "a &str and a String added": ("let b = String::from(\"b\");\nlet s = \"a\" + &b; // here", "'+'", "&str"),
    "cmp of a literal by value": ("let x = 5;\nprintln!(\"{:?}\", x.cmp(3)); // here", "'cmp'", "&x"),
    "partial_cmp of a sum by value": ("let x = 5u8;\nprintln!(\"{:?}\", x.partial_cmp(x + 1)); // here", "'partial_cmp'",
                                      "&x"),
    "an index of an i32": ("let v = vec![1, 2];\nlet i: i32 = 1;\nprintln!(\"{}\", v[i]); // here", "i32", "usize"),
    "a range of u32s as an index": ("let v = vec![1, 2];\nlet i = 1u32;\nprintln!(\"{:?}\", &v[..i]); // here", "u32",
                                    "usize"),
    "a struct that derives Ord with an f64": ("#[derive(PartialEq, PartialOrd, Eq, Ord)]\nstruct S { k: i32, x: f64 } // here\n"
                                              "// main\nlet mut v = vec![S { k: 1, x: 0.5 }];\nv.sort();", "'S'", "Eq"),
    "an enum that derives Hash with an Option<f32>": ("#[derive(PartialEq, Hash)]\nenum E { A(Option<f32>), B } // here\n"
                                                      "// main\nlet e = E::B;", "'E'", "Hash", "f32"),
}


def source_of(body):
    return in_main(body, PRELUDE)


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_for_a_missing_trait_is_refused(name, tmp_path):
    body, *words = REFUSED[name]
    source = source_of(body)
    ours = refused_on_marked_line(source, tmp_path, ("E0277", "E0369", "E0308", "E0599"), "rustc bunu derlemez")
    for word in words:
        assert word in ours.stderr, ours.stderr


# The neighbours that rustc builds: what orders floats by `partial_cmp` or `f64::max`, what asks only `PartialEq`
# (`dedup`, `contains`), floats as values of a map, integers sorted and hashed, a map only made and measured, texts
# added to a `String`, and `cmp` given references.
AGREED = {
    "floats ordered by partial_cmp": "let mut v = vec![2.5, 1.0, n as f64];\nv.sort_by(|a, b| a.partial_cmp(b).unwrap());\n"
                                     "v.dedup();\nlet m = v.iter().cloned().fold(f64::MIN, |a, b| a.max(b));\n"
                                     "println!(\"{:?} {} {} {}\", v, m, 1.5f64.min(0.5), v.contains(&1.0));",
    "floats by total_cmp and max_by": "let mut v = vec![2.5f32, -1.0];\nv.sort_unstable_by(|a, b| a.total_cmp(b));\n"
                                      "println!(\"{:?} {:?}\", v, v.iter().max_by(|a, b| a.total_cmp(b)));",
    "floats as a map's values": "let mut m = HashMap::new();\nm.insert(\"a\", 1.5);\nlet mut b = BTreeMap::new();\n"
                                "b.insert(2, 0.5 * n as f64);\nprintln!(\"{:?} {:?}\", m.get(\"a\"), b);",
    "integers and tuples of them sorted and hashed": "let mut v = vec![(2, 'b'), (1, 'a')];\nv.sort();\n"
                                                     "let s: HashSet<i32> = vec![1, 2, 2].into_iter().collect();\n"
                                                     "println!(\"{:?} {} {:?} {:?}\", v, s.len(), v.iter().max(), std::cmp::max(3, n));",
    "a sort by an integer key": "let mut v = vec![(1.5, 2), (0.5, 1)];\nv.sort_by_key(|p| p.1);\n"
                                "println!(\"{:?} {:?}\", v, v.iter().min_by_key(|p| p.1));",
    "a map of floats only made": "let m: HashMap<f64, i32> = HashMap::new();\nlet s: BTreeSet<f32> = BTreeSet::new();\n"
                                 "println!(\"{} {}\", m.len(), s.is_empty());",
    "texts added to a String": "let b = String::from(\"b\");\nlet s = \"a\".to_string() + \"b\" + &b;\n"
                               "let t = String::from(\"x\") + \"y\";\nprintln!(\"{} {} {}\", s, t, 1 + n);",
    "derives that floats allow": "#[derive(Debug, Clone, Copy, PartialEq, PartialOrd)]\nstruct S { x: f64 }\n"
                                 "#[derive(Debug, Clone, PartialEq, Eq, Hash, PartialOrd, Ord)]\nstruct K { k: i32, s: String }\n"
                                 "// main\nlet mut v = vec![K { k: 2, s: \"b\".into() }, K { k: 1, s: \"a\".into() }];\n"
                                 "v.sort();\nlet s: HashSet<K> = v.iter().cloned().collect();\n"
                                 "println!(\"{:?} {} {:?}\", v, s.len(), S { x: 0.5 } < S { x: n as f64 });",
    "cmp given references": "let x = 5;\nlet y = 3;\nlet mut v = vec![3, 1];\nv.sort_by(|a, b| b.cmp(a));\n"
                            "println!(\"{:?} {:?} {:?} {:?}\", x.cmp(&y), x.cmp(&4), 1.5.partial_cmp(&2.5), v);",
}


@pytest.mark.parametrize("name", AGREED)
def test_what_rustc_builds_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(AGREED[name]), tmp_path)
    assert ours == theirs


# A value of a sure type given where a trait of the program's is asked, which the program implements for other types
# only: rustc refuses it (E0277) at every door, a bound, `impl Unit`, `&dyn Unit`, a `where`, a method's parameter, a
# `Box<dyn Unit>` declared for a `let`, a list, a parameter, a result or a field; forj names the type and the trait.
OWN_TRAIT = ("trait Unit { fn u(&self) -> i32 { 4 } }\nstruct S;\n#[derive(Debug)]\nstruct Q { a: i32 }\n"
             "#[derive(Debug)]\nenum E { A }\nimpl Unit for S {}\n")
BOUND = "fn h<T: Unit>(_x: T) -> i32 { 1 }\n"
UNBOUND = {
    "a u8 for a bound": (BOUND, "println!(\"{}\", h(5u8)); // here", "u8"),
    "a typed i32 for a bound": (BOUND, "let x: u32 = 7;\nprintln!(\"{}\", h(x + n as u32)); // here", "u32"),
    "a String for impl Unit": ("fn h(_x: impl Unit) -> i32 { 1 }\n",
                               "println!(\"{}\", h(String::from(\"a\"))); // here", "String"),
    "a list for &impl Unit": ("fn h(_x: &impl Unit) -> i32 { 1 }\n", "println!(\"{}\", h(&vec![1u8])); // here", "Vec"),
    "a u8 for &dyn Unit": ("fn h(_x: &dyn Unit) -> i32 { 1 }\n", "println!(\"{}\", h(&5u8)); // here", "u8"),
    "a float for a where": ("fn h<T>(_x: T) -> i32 where T: Unit { 1 }\n", "println!(\"{}\", h(2.5f64)); // here", "f64"),
    "a record for a method's parameter": ("impl S { fn take(&self, _x: impl Unit) -> i32 { 1 } }\n",
                                          "println!(\"{}\", S.take(Q { a: 1 })); // here", "'Q'"),
    "a record for a method's bound": ("impl S { fn put<T: Unit>(&self, _x: T) -> i32 { 1 } }\n",
                                      "println!(\"{}\", S.put(Q { a: 1 })); // here", "'Q'"),
    "an enum in a let's Box<dyn Unit>": ("", "let b: Box<dyn Unit> = Box::new(E::A); // here\nprintln!(\"{}\", b.u());",
                                         "'E'"),
    "a number pushed to a list of Box<dyn Unit>": (
        "", "let mut v: Vec<Box<dyn Unit>> = vec![Box::new(S)];\nv.push(Box::new(5i64)); // here\n"
            "println!(\"{}\", v.len());", "i64"),
    "a text for a Box<dyn Unit> parameter": ("fn h(_x: Box<dyn Unit>) -> i32 { 1 }\n",
                                             "println!(\"{}\", h(Box::new(\"x\"))); // here", "Unit"),
    "a number for a Box<dyn Unit> result": ("fn make() -> Box<dyn Unit> {\n    Box::new(1u16) // here\n}\n",
                                            "println!(\"{}\", make().u());", "u16"),
    "an Option for a bound": (BOUND, "println!(\"{}\", h(Some(1u8))); // here", "Option"),
    # An untyped literal may be of any integer (or float) type, where the program implements the trait for none.
    "an untyped integer for a bound": (BOUND, "println!(\"{}\", h(5)); // here", "{integer}"),
    "an untyped float for &dyn Unit": ("impl Unit for u16 {}\nfn h(_x: &dyn Unit) -> i32 { 1 }\n",
                                       "let x = 2.5;\nprintln!(\"{}\", h(&x)); // here", "{float}"),
    # Of a text, a list, a generic record, an Option, a tuple or a map, the impl must be for its own type: a `String`
    # and a `&str` are two, and so are two element types, two type arguments and a `Vec` and a `VecDeque`.
    "a &str for an impl for String": ("impl Unit for String {}\n" + BOUND, "println!(\"{}\", h(\"a\")); // here",
                                      "&str"),
    "a String for an impl for &str": ("impl Unit for &str {}\n" + BOUND,
                                      "let s = String::from(\"a\");\nprintln!(\"{}\", h(s.clone())); // here",
                                      "String"),
    "a Vec<i32> for an impl for Vec<u8>": ("impl Unit for Vec<u8> {}\nfn k(_x: &impl Unit) -> i32 { 1 }\n",
                                           "println!(\"{}\", k(&vec![1i32, n as i32])); // here", "Vec<i32>"),
    "a collected Vec<usize> for an impl for Vec<i64>": (
        "impl Unit for Vec<i64> {}\nfn k(_x: &impl Unit) -> i32 { 1 }\n",
        "let v: Vec<_> = (0..n).collect();\nprintln!(\"{}\", k(&v)); // here", "Vec<usize>"),
    "a list of Strings for an impl for Vec<&str>": (
        "impl Unit for Vec<&str> {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
        "let v = vec![\"a\".to_string()];\nprintln!(\"{}\", d(&v)); // here", "Vec<String>"),
    "a VecDeque for an impl for Vec": (
        "use std::collections::VecDeque;\nimpl Unit for Vec<u8> {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
        "let v: VecDeque<u8> = VecDeque::new();\nprintln!(\"{}\", d(&v)); // here", "VecDeque<u8>"),
    "a generic record of another type argument": (
        "struct W<T>(T);\nimpl Unit for W<u8> {}\n" + BOUND, "let w: W<i64> = W(1);\nprintln!(\"{}\", h(w)); // here",
        "W<i64>"),
    "an Option of another type": ("impl Unit for Option<u8> {}\nfn k(_x: &impl Unit) -> i32 { 1 }\n",
                                  "println!(\"{}\", k(&Some(1i32))); // here", "Option<i32>"),
    "a tuple of other types": ("impl Unit for (i32, String) {}\n" + BOUND, "println!(\"{}\", h((1, 2))); // here",
                               "({integer}, {integer})"),
    "a map of other keys": ("use std::collections::HashMap;\nimpl Unit for HashMap<i32, i32> {}\n"
                            "fn d(_x: &dyn Unit) -> i32 { 1 }\n",
                            "let m: HashMap<u8, i32> = HashMap::new();\nprintln!(\"{}\", d(&m)); // here",
                            "HashMap<u8, i32>"),
    "a &str among a list's Box<dyn Unit>s": ("impl Unit for String {}\n",
                                             "let v: Vec<Box<dyn Unit>> = vec![Box::new(\"x\"), Box::new(S)]; // here\n"
                                             "println!(\"{}\", v.len());", "&str"),
    "a list of &strs for an impl Unit result": (
        "impl Unit for Vec<String> {}\nfn mk() -> impl Unit {\n    vec![\"a\"] // here\n}\n",
        "println!(\"{}\", mk().u());", "Vec<&str>"),
    # A character and a bool, literal or declared, are told apart.
    "a bool for an impl for char": ("impl Unit for char {}\n" + BOUND, "println!(\"{}\", h(true)); // here", "bool"),
    "a declared char for &dyn Unit of an impl for bool": (
        "impl Unit for bool {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\nfn g(c: char) -> i32 {\n    d(&c) // here\n}\n",
        "println!(\"{}\", g('z'));", "char"),
    "a tuple with a char for (u8, bool)": ("impl Unit for (u8, bool) {}\n" + BOUND,
                                           "println!(\"{}\", h((1, 'a'))); // here", "({integer}, char)"),
    # What a comparison, a logical operator or a library method gives is a bool or a character of its own type.
    "a comparison for a bound of an impl for char": ("impl Unit for char {}\n" + BOUND,
                                                     "println!(\"{}\", h(n > 0)); // here", "bool"),
    "an && in a Box<dyn Unit>": ("impl Unit for char {}\n",
                                 "let b: Box<dyn Unit> = Box::new(n > 0 && n < 9); // here\nprintln!(\"{}\", b.u());",
                                 "bool"),
    "a negated test cast to &dyn Unit": ("impl Unit for char {}\n", "let b = !(n == 2);\n"
                                         "println!(\"{}\", (&b as &dyn Unit).u()); // here", "bool"),
    "a text's is_empty for &dyn Unit": ("impl Unit for char {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
                                        "let s = String::new();\nprintln!(\"{}\", d(&s.is_empty())); // here", "bool"),
    "a list's contains for impl Unit": ("impl Unit for char {}\nfn k(_x: impl Unit) -> i32 { 1 }\n",
                                        "let v = vec![1, 2];\nprintln!(\"{}\", k(v.contains(&2))); // here", "bool"),
    "a set's insert for a bound": ("use std::collections::HashSet;\nimpl Unit for char {}\n" + BOUND,
                                   "let mut t = HashSet::new();\nprintln!(\"{}\", h(t.insert(n))); // here", "bool"),
    "an Option's is_some for a bound": ("impl Unit for char {}\n" + BOUND,
                                        "let v = vec![1];\nprintln!(\"{}\", h(v.first().is_some())); // here", "bool"),
    "an any for a bound": ("impl Unit for char {}\n" + BOUND,
                           "let v = vec![1, 2];\nprintln!(\"{}\", h(v.iter().any(|x| *x > 1))); // here", "bool"),
    "a closure's comparison for a bound": ("impl Unit for char {}\n" + BOUND,
                                           "let f = |x: usize| x > 1;\nprintln!(\"{}\", h(f(n))); // here", "bool"),
    "a character of chars for a bound of an impl for bool": (
        "impl Unit for bool {}\n" + BOUND, "let s = String::from(\"ab\");\n"
        "println!(\"{}\", h(s.chars().next().unwrap())); // here", "char"),
    "a character's case in a list's Box<dyn Unit>": (
        "impl Unit for bool {}\n", "let c = 'q';\nlet v: Vec<Box<dyn Unit>> = vec![Box::new(S), "
        "Box::new(c.to_ascii_uppercase())]; // here\nprintln!(\"{}\", v.len());", "char"),
    "a cast to char for a result": ("impl Unit for bool {}\nfn mk(b: u8) -> Box<dyn Unit> {\n"
                                    "    Box::new(b as char) // here\n}\n", "println!(\"{}\", mk(65).u());", "char"),
    "a found character for &dyn Unit": ("impl Unit for bool {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
                                        "let s = String::from(\"ab\");\n"
                                        "println!(\"{}\", d(&s.chars().find(|c| c.is_alphabetic()).unwrap())); // here",
                                        "char"),
    # A record or a number made in the call is no reference, which an impl for a reference is not for.
    "a record made for a bound of an impl for &Q": ("impl Unit for &Q {}\n" + BOUND,
                                                    "println!(\"{}\", h(Q { a: 1 })); // here", "'Q'"),
    "a unit record for impl Unit of an impl for &U": ("struct U;\nimpl Unit for &U {}\nfn k(_x: impl Unit) -> i32 { 1 }\n",
                                                     "println!(\"{}\", k(U)); // here", "'U'"),
    "a number for a bound of a generic impl for references": ("impl<T: Unit> Unit for &T {}\nimpl Unit for u8 {}\n" + BOUND,
                                                              "println!(\"{}\", h(5i64)); // here", "i64"),
    "a bool for a bound of an impl for &bool": ("impl Unit for &bool {}\n" + BOUND, "println!(\"{}\", h(true)); // here",
                                                "bool"),
    # A record or a number of a name, a parameter or a result is no reference either, and a `&` of one is a
    # reference, which an impl for what it refers to is not for: at a bound by value, `impl Unit`, a `&T` and a result.
    "a record of a name for a bound of an impl for &Q": ("impl Unit for &Q {}\n" + BOUND,
                                                         "let q = Q { a: 1 };\nlet p = q;\nprintln!(\"{}\", h(p)); // here",
                                                         "'Q'"),
    "a & of a record for a bound of an impl for S": (BOUND, "let s = S;\nprintln!(\"{}\", h(&s)); // here", "'&S'"),
    "a & of a record for impl Unit of an impl for S": ("fn k(_x: impl Unit) -> i32 { 1 }\n",
                                                       "let s = S;\nprintln!(\"{}\", k(&s)); // here", "'&S'"),
    "a reference parameter handed to a bound": ("fn g(s: &S) -> i32 {\n    h(s) // here\n}\n" + BOUND,
                                                "println!(\"{}\", g(&S));", "'&S'"),
    "a & given for &T of an impl for &Q": ("impl Unit for &Q {}\nfn r<T: Unit>(_x: &T) -> i32 { 1 }\n",
                                           "let q = Q { a: 1 };\nprintln!(\"{}\", r(&q)); // here", "'Q'"),
    "a record returned for impl Unit of an impl for &Q": ("impl Unit for &Q {}\nfn g() -> impl Unit {\n    Q { a: 1 } // here\n}\n",
                                                          "println!(\"{}\", g().u());", "'Q'"),
    "a record of a name for a method's bound of an impl for &Q": (
        "impl Unit for &Q {}\nimpl S { fn put<T: Unit>(&self, _x: T) -> i32 { 1 } }\n",
        "let q = Q { a: 1 };\nprintln!(\"{}\", S.put(q)); // here", "'Q'"),
    "a & of a record for a method's impl Unit of an impl for S": (
        "impl S { fn take(&self, _x: impl Unit) -> i32 { 1 } }\n", "let s = S;\nprintln!(\"{}\", S.take(&s)); // here",
        "'&S'"),
    "a & of a record for &dyn Unit of an impl for &Q": ("impl Unit for &Q {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
                                                         "let q = Q { a: 1 };\nprintln!(\"{}\", d(&q)); // here", "'Q'"),
    "a & of a record in a let's &dyn Unit of an impl for &Q": (
        "impl Unit for &Q {}\n", "let q = Q { a: 1 };\nlet x: &dyn Unit = &q; // here\nprintln!(\"{}\", x.u());", "'Q'"),
    "a record of a name in a let's Box<dyn Unit> of an impl for &Q": (
        "impl Unit for &Q {}\n", "let q = Q { a: 1 };\nlet b: Box<dyn Unit> = Box::new(q); // here\nprintln!(\"{}\", b.u());",
        "'Q'"),
    # A list of a name that met a slice too is what its `let` made it, and what a `*` of a `Vec` reaches a slice.
    "an array given for &[u8] too, for &dyn Unit of an impl for Vec<u8>": (
        "impl Unit for Vec<u8> {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\nfn s(x: &[u8]) -> usize { x.len() }\n",
        "let a = [1u8, n as u8];\nprintln!(\"{}\", s(&a));\nprintln!(\"{}\", d(&a)); // here", "[u8; _]"),
    "an array given for &[u8] too, for a bound of an impl for Vec<u8>": (
        "impl Unit for Vec<u8> {}\n" + BOUND + "fn s(x: &[u8]) -> usize { x.len() }\n",
        "let a = [1u8, n as u8];\nprintln!(\"{}\", s(&a));\nprintln!(\"{}\", h(a)); // here", "[u8; _]"),
    "what a * of a Vec reaches for &dyn Unit of an impl for Vec<u8>": (
        "impl Unit for Vec<u8> {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
        "let v = vec![1u8, n as u8];\nprintln!(\"{}\", d(&*v)); // here", "[u8]"),
    # An impl for `()` is for the unit only.
    "a number for a bound of an impl for ()": ("impl Unit for () {}\n" + BOUND, "println!(\"{}\", h(5i64)); // here",
                                               "i64"),
    # A `Vec`, an array and a slice are three types, where the value is surely one of them.
    "an array for &dyn Unit of an impl for Vec<u8>": ("impl Unit for Vec<u8> {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
                                                      "let a = [1u8, n as u8];\nprintln!(\"{}\", d(&a)); // here",
                                                      "[u8; _]"),
    "an array cast to &dyn Unit of an impl for Vec<u8>": ("impl Unit for Vec<u8> {}\n",
                                                          "println!(\"{}\", (&[0u8; 2] as &dyn Unit).u()); // here",
                                                          "[u8; _]"),
    "a Vec for an impl for arrays": ("impl<const N: usize> Unit for [u8; N] {}\n" + BOUND,
                                     "println!(\"{}\", h(vec![1u8])); // here", "Vec<u8>"),
    "a slice's to_vec in a Box<dyn Unit> of an impl for arrays": (
        "impl<const N: usize> Unit for [u8; N] {}\n",
        "let a = [1u8, 2];\nlet b: Box<dyn Unit> = Box::new(a[..1].to_vec()); // here\nprintln!(\"{}\", b.u());",
        "Vec<u8>"),
    "a Vec behind ?Sized of an impl for a slice": ("impl Unit for [u8] {}\nfn q<T: Unit + ?Sized>(_x: &T) -> i32 { 1 }\n",
                                                   "let v = vec![1u8];\nprintln!(\"{}\", q(&v)); // here", "Vec<u8>"),
    "an array behind ?Sized of an impl for a slice": ("impl Unit for [u8] {}\nfn q<T: Unit + ?Sized>(_x: &T) -> i32 { 1 }\n",
                                                      "let a = [1u8; 3];\nprintln!(\"{}\", q(&a)); // here", "[u8; _]"),
    "a slice behind ?Sized of an impl for Vec<u8>": ("impl Unit for Vec<u8> {}\nfn q<T: Unit + ?Sized>(_x: &T) -> i32 { 1 }\n",
                                                     "let v = vec![1u8, 2];\nprintln!(\"{}\", q(&v[1..])); // here",
                                                     "[u8]"),
    # A generic impl holds only where what its type parameter takes meets the parameter's bound.
    "a list of lists of what lacks the bound": ("impl<T: Unit> Unit for Vec<T> {}\n" + BOUND,
                                                "let v: Vec<Vec<u8>> = vec![vec![n as u8]];\n"
                                                "println!(\"{}\", h(v)); // here", "Vec<Vec<u8>>"),
    "a list of what lacks the bound of a generic impl": (
        "impl<T: Unit> Unit for Vec<T> {}\n" + BOUND, "println!(\"{}\", h(vec![1u8])); // here", "u8"),
    "a list of records that do not derive the bound": (
        "impl<T: Clone> Unit for Vec<T> {}\nfn k(_x: &impl Unit) -> i32 { 1 }\n",
        "println!(\"{}\", k(&vec![Q { a: 1 }])); // here", "Vec<Q>"),
    "a generic record whose parameter lacks its derive": (
        "#[derive(Clone)]\nstruct W<T>(T);\nimpl<T: Clone> Unit for Option<T> {}\n" + BOUND,
        "println!(\"{}\", h(Some(W(S)))); // here", "Option<W"),
    # An `impl Unit` and a `dyn Unit` are of a sized type, which an impl for `str` or a slice is not.
    "a &str for &impl Unit of an impl for str": ("impl Unit for str {}\nfn k(_x: &impl Unit) -> i32 { 1 }\n",
                                                 "println!(\"{}\", k(\"a\")); // here", "&str"),
    "a &str for a bound by value of an impl for str": ("impl Unit for str {}\n" + BOUND,
                                                       "println!(\"{}\", h(\"a\")); // here", "boyutu"),
    "a slice for &dyn Unit of an impl for [u8]": ("impl Unit for [u8] {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n",
                                                  "let v = vec![1u8, n as u8];\nprintln!(\"{}\", d(&v[..])); // here",
                                                  "boyutu"),
    # A cast to a trait object asks the impl as a `let` of that type does, whatever the trait object holds.
    "a record cast to &dyn Unit": ("", "let q = Q { a: 1 };\nlet d = &q as &dyn Unit; // here\nprintln!(\"{}\", d.u());",
                                   "'Q'"),
    "a record cast to &mut dyn Unit": ("", "let mut q = Q { a: 1 };\nlet d = &mut q as &mut dyn Unit; // here\n"
                                           "println!(\"{}\", d.u());", "'Q'"),
    "a boxed enum cast to Box<dyn Unit>": ("", "let b = Box::new(E::A) as Box<dyn Unit>; // here\nprintln!(\"{}\", b.u());",
                                           "'E'"),
    "a number cast among a list's trait objects": (
        "", "let x = 7i64;\nlet v = vec![&S as &dyn Unit, &x as &dyn Unit]; // here\nprintln!(\"{}\", v[1].u());", "i64"),
    "a text cast in a result": ("fn mk(s: &String) -> &dyn Unit {\n    s as &dyn Unit // here\n}\n",
                                "println!(\"{}\", mk(&String::new()).u());", "String"),
    # An untyped literal takes no type from the impls through a cast, but is an i32 (or an f64) there.
    "an untyped literal cast to &dyn Unit of an impl for u16": (
        "impl Unit for u16 {}\n", "let x = 5;\nprintln!(\"{}\", (&x as &dyn Unit).u()); // here", "i32"),
    "an untyped literal boxed and cast of an impl for f32": (
        "impl Unit for f32 {}\n", "let b = Box::new(0.5) as Box<dyn Unit>; // here\nprintln!(\"{}\", b.u());", "f64"),
    "an Rc cast to Rc<dyn Unit>": ("use std::rc::Rc;\n",
                                   "let r = Rc::new(Q { a: 2 }) as Rc<dyn Unit>; // here\nprintln!(\"{}\", r.u());", "'Q'"),
    # Each trait of `impl Unit + Other` is asked.
    "a record without the derive of a further bound": ("fn h<T: Unit + Clone>(_x: T) -> i32 { 1 }\n",
                                                       "println!(\"{}\", h(S)); // here", "'S'", "'Clone'"),
    "a record without the derive of impl Unit + Debug": ("fn h(_x: &(impl Unit + std::fmt::Debug)) -> i32 { 1 }\n"
                                                         "fn k(_x: impl Unit + Copy) -> i32 { 1 }\n",
                                                         "println!(\"{}\", k(S)); // here", "'S'", "'Copy'"),
    "a record with the first of two traits": ("trait Other {}\nimpl Other for Q {}\nfn h(_x: impl Other + Unit) -> i32 { 1 }\n",
                                              "println!(\"{}\", h(Q { a: 1 })); // here", "'Q'"),
    "a record with the first of two traits in parentheses": (
        "trait Other {}\nimpl Other for Q {}\nfn h(_x: &(impl Other + Unit)) -> i32 { 1 }\n",
        "println!(\"{}\", h(&Q { a: 1 })); // here", "'Q'"),
    # A function declared in a block has its bounds checked as a top-level one has: called after its declaration or
    # before it, from a block, a loop, a closure or a method, two deep, and where it hides a top-level one.
    "a u8 for an inner fn's bound": ("", "fn h<T: Unit>(_x: T) -> i32 { 1 }\nprintln!(\"{}\", h(5u8)); // here", "u8"),
    "a record for an inner fn called before its declaration": (
        "", "println!(\"{}\", h(Q { a: 1 })); // here\nfn h(_x: impl Unit) -> i32 { 1 }", "'Q'"),
    "a float for an inner fn's where, in a loop": (
        "", "for _ in 0..n {\n    fn h<T>(_x: &T) -> i32 where T: Unit { 1 }\n    println!(\"{}\", h(&2.5)); // here\n}",
        "{float}"),
    "a text for an inner fn in a closure": (
        "", "let f = || {\n    fn h<T: Unit>(_x: T) -> i32 { 1 }\n    h(\"a\") // here\n};\nprintln!(\"{}\", f());",
        "&str"),
    "an enum for an inner fn two deep": (
        "fn outer() -> i32 {\n    fn middle() -> i32 {\n        fn h(_x: &dyn Unit) -> i32 { 1 }\n"
        "        h(&E::A) // here\n    }\n    middle()\n}\n", "println!(\"{}\", outer());", "'E'"),
    "a number for an inner fn of a method": (
        "impl S {\n    fn m(&self) -> i32 {\n        fn h<T: Unit>(_x: T) -> i32 { 1 }\n        h(7i64) // here\n    }\n}\n",
        "println!(\"{}\", S.m());", "i64"),
    "a record for an inner fn that hides a top-level one": (
        "trait Other {}\nimpl Other for Q {}\nfn h<T: Other>(_x: T) -> i32 { 1 }\n",
        "{\n    fn h<T: Unit>(_x: T) -> i32 { 2 }\n    println!(\"{}\", h(Q { a: 1 })); // here\n}", "'Q'"),
}


@pytest.mark.parametrize("name", UNBOUND)
def test_a_type_without_an_impl_of_the_programs_trait_is_refused(name, tmp_path):
    items, body, word, *trait = UNBOUND[name]
    source = in_main(OWN_TRAIT + items + "// main\n" + body)
    ours = refused_on_marked_line(source, tmp_path, ("E0277",), "E0277")
    assert word in ours.stderr and (trait or ["'Unit'"])[0] in ours.stderr, ours.stderr


# The neighbours that rustc builds: impls for numbers, texts, lists, records and enums, an impl for a reference, a
# blanket impl with or without bounds, and untyped literals, whose type rustc picks from the impls.
BOUNDED = {
    "impls for numbers": "impl Unit for u8 {}\nimpl Unit for f64 { fn u(&self) -> i32 { 6 } }\n" + BOUND
                         + "fn d(x: &dyn Unit) -> i32 { x.u() }\n"
                         "// main\nprintln!(\"{} {} {} {}\", h(5u8), h(2.5), d(&7u8), d(&1.5f64));",
    "an untyped literal picked by the one impl": "impl Unit for u8 { fn u(&self) -> i32 { 9 } }\n"
                                                "fn k(x: impl Unit) -> i32 { x.u() }\n"
                                                "impl Unit for f32 {}\nfn d(_x: &dyn Unit) -> i32 { 1 }\n"
                                                "// main\nlet x = 2.5;\nprintln!(\"{} {} {}\", k(200), k(n as u8), d(&x));",
    "impls for texts and lists": "impl Unit for String { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                 "impl Unit for Vec<u8> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                 "fn k(x: &impl Unit) -> i32 { x.u() }\n"
                                 "// main\nlet a: Box<dyn Unit> = Box::new(String::from(\"abc\"));\n"
                                 "let mut v: Vec<Box<dyn Unit>> = Vec::new();\nv.push(Box::new(vec![1u8, 2]));\n"
                                 "println!(\"{} {} {} {}\", k(&String::from(\"ab\")), k(&vec![n as u8]), a.u(), "
                                 "v[0].u());",
    # A cast to a trait object leaves the value as it is: a float stays one, and runs its own impl.
    "casts to trait objects": "impl Unit for u8 { fn u(&self) -> i32 { 8 } }\n"
                              "impl Unit for f64 { fn u(&self) -> i32 { (*self * 10.0) as i32 } }\n"
                              "impl Unit for String { fn u(&self) -> i32 { self.len() as i32 } }\n"
                              "fn g<T: Unit>(x: &T) -> i32 { (x as &dyn Unit).u() }\n"
                              "fn mk(s: &S) -> &dyn Unit { s as &dyn Unit }\n"
                              "// main\nlet s = S;\nlet mut m = S;\nlet a = &s as &dyn Unit;\n"
                              "let b = Box::new(S) as Box<dyn Unit>;\nlet c = &mut m as &mut dyn Unit;\n"
                              "let x = 5;\nlet v = vec![&s as &dyn Unit, &5u8 as &dyn Unit, &x as &dyn Unit];\n"
                              "let y: u8 = x;\nlet t = String::from(\"abc\");\n"
                              "println!(\"{} {} {} {} {} {}\", a.u(), b.u(), c.u(), v[1].u(), v[2].u(), y);\n"
                              "println!(\"{} {} {} {}\", (&t as &dyn Unit).u(), g(&s), (b as Box<dyn Unit>).u(), mk(&s).u());\n"
                              "let f = 2.5;\nlet w = vec![Box::new(5u8) as Box<dyn Unit>, Box::new(S)];\n"
                              "println!(\"{} {} {}\", (&f as &dyn Unit).u(), (Box::new(0.5) as Box<dyn Unit>).u(), w[1].u());",
    "untyped literals cast to trait objects": "impl Unit for i32 { fn u(&self) -> i32 { *self + 1 } }\n"
                                              "trait Small { fn s(&self) -> i32; }\n"
                                              "impl Small for u8 { fn s(&self) -> i32 { *self as i32 * 3 } }\n"
                                              "fn take(x: u8) -> u8 { x }\n"
                                              "// main\nlet x = 5;\nlet y = 7;\n"
                                              "let v = vec![&x as &dyn Unit, &3 as &dyn Unit, &-2];\n"
                                              "let b = Box::new(9) as Box<dyn Unit>;\nlet s = &y as &dyn Small;\n"
                                              "println!(\"{} {} {} {} {} {} {}\", v[0].u(), v[1].u(), v[2].u(), b.u(), "
                                              "s.s(), take(y), n);",
    "impls for records and enums": "impl Unit for Q { fn u(&self) -> i32 { self.a } }\nimpl Unit for E {}\n"
                                   "fn h<T>(x: T) -> i32 where T: Unit { x.u() }\n"
                                   "impl S { fn take(&self, x: &dyn Unit) -> i32 { x.u() } }\n"
                                   "fn make() -> Box<dyn Unit> { Box::new(E::A) }\n"
                                   "// main\nlet mut v: Vec<Box<dyn Unit>> = vec![Box::new(S)];\n"
                                   "v.push(Box::new(Q { a: 3 }));\nlet b: Box<dyn Unit> = Box::new(E::A);\n"
                                   "println!(\"{} {} {} {} {}\", h(Q { a: 2 }), S.take(&E::A), v[1].u(), b.u(), "
                                   "make().u());",
    "an impl for a reference": "impl Unit for &Q { fn u(&self) -> i32 { self.a } }\n"
                               "fn h<T: Unit>(x: T) -> i32 { x.u() }\nfn k(x: impl Unit) -> i32 { x.u() }\n"
                               "impl<T: Unit> Unit for &T {}\nimpl Unit for u8 { fn u(&self) -> i32 { 8 } }\n"
                               "// main\nlet q = Q { a: 5 };\n"
                               "println!(\"{} {:?} {} {} {}\", h(&q), q, k(&Q { a: 6 }), h(&Q { a: 7 }), h(5u8));",
    "impls for texts told apart": "impl Unit for &str { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                  "trait Owned { fn o(&self) -> usize; }\nimpl Owned for String { fn o(&self) -> usize { self.len() } }\n"
                                  + BOUND + "fn k(x: &impl Owned) -> usize { x.o() }\n"
                                  "// main\nlet s = String::from(\" abc\");\nlet v = vec![s.clone()];\n"
                                  "println!(\"{} {} {} {}\", h(\"a\"), h(s.as_str()), h(&s[1..]), h(s.trim()));\n"
                                  "println!(\"{} {} {}\", k(&s), k(&format!(\"{}\", n)), k(&v[0]));",
    "impls for lists by their elements": "impl Unit for Vec<u8> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                         "trait Part { fn p(&self) -> i32; }\n"
                                         "impl Part for [i64] { fn p(&self) -> i32 { self[0] as i32 } }\n"
                                         "fn k(x: &impl Unit) -> i32 { x.u() }\n"
                                         "fn q<T: Part + ?Sized>(x: &T) -> i32 { x.p() }\n"
                                         "// main\nlet a = [7i64, 8];\nlet w: Vec<i64> = vec![9];\n"
                                         "let c: Vec<u8> = (0..n as u8).collect();\n"
                                         "println!(\"{} {} {} {}\", k(&vec![1, 2]), k(&[1u8, 2].to_vec()), "
                                         "k(&vec![3u8; n]), k(&c));\n"
                                         "println!(\"{} {} {}\", q(&a[..]), q(&a[1..]), q(w.as_slice()));",
    "generic impls for lists, records and Options": "struct W<T>(T);\nimpl Unit for W<u8> {}\nstruct P<T>(T);\n"
                                                    "impl<T> Unit for P<Vec<T>> { fn u(&self) -> i32 { 6 } }\n"
                                                    "impl<T: Unit> Unit for Vec<T> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                                    "impl<T: Unit> Unit for Option<T> {}\nimpl Unit for u8 {}\n"
                                                    + BOUND + "fn k(x: &impl Unit) -> i32 { x.u() }\n"
                                                    "// main\nlet w: W<u8> = W(1);\n"
                                                    "println!(\"{} {} {} {}\", k(&w), k(&W(2u8)), k(&P(vec![\"a\"])), "
                                                    "k(&vec![S, S]));\n"
                                                    "println!(\"{} {} {}\", h(vec![vec![1u8]]), h(Some(S)), h(Some(n as u8)));",
    "impls for tuples and maps": "use std::collections::HashMap;\nimpl Unit for (i32, String) {}\n"
                                 "impl Unit for HashMap<i32, i32> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                 "impl Unit for Option<u8> {}\n" + BOUND + "fn d(x: &dyn Unit) -> i32 { x.u() }\n"
                                 "// main\nlet mut m = HashMap::new();\nm.insert(1, n as i32);\n"
                                 "println!(\"{} {} {} {}\", h((1, String::new())), d(&m), h(Some(1)), d(&Some(2u8)));",
    "impls met by boxes and results": "impl Unit for String { fn u(&self) -> i32 { 5 } }\n"
                                      "impl Unit for Vec<String> {}\nfn mk() -> impl Unit { vec![String::new()] }\n"
                                      "// main\nlet v: Vec<Box<dyn Unit>> = vec![Box::new(String::new()), Box::new(S)];\n"
                                      "println!(\"{} {} {} {}\", v.len(), v[0].u(), mk().u(), n);",
    "impls for chars and bools": "impl Unit for char { fn u(&self) -> i32 { 7 } }\nimpl Unit for bool {}\n"
                                 "impl Unit for (u8, bool) {}\nimpl Unit for Option<char> {}\n" + BOUND
                                 + "fn d(x: &dyn Unit) -> i32 { x.u() }\nfn g(c: char) -> i32 { d(&c) }\n"
                                 "// main\nlet s = String::from(\"ab\");\n"
                                 "println!(\"{} {} {} {} {}\", h('x'), d(&true), g('z'), h(s.chars().next().unwrap()), "
                                 "h(s.is_empty()));\nprintln!(\"{} {} {}\", h((1, n > 0)), h(s.chars().last()), h(Some('a')));",
    "bools of tests and characters of texts": "impl Unit for bool { fn u(&self) -> i32 { *self as i32 } }\n"
                                              "impl Unit for char { fn u(&self) -> i32 { *self as i32 } }\n"
                                              + BOUND + "fn d(x: &dyn Unit) -> i32 { x.u() }\n"
                                              "use std::collections::{HashMap, HashSet};\n"
                                              "// main\nlet s = String::from(\"ab\");\nlet v = vec![1, 2];\n"
                                              "let mut t = HashSet::new();\nlet m: HashMap<i32, i32> = HashMap::new();\n"
                                              "println!(\"{} {} {} {} {}\", h(n > 0), h(n > 0 && n < 9), d(&!(n == 2)), "
                                              "h(s.is_empty()), h(v.contains(&2)));\n"
                                              "println!(\"{} {} {} {} {}\", h((0..5).contains(&n)), h(t.insert(n)), "
                                              "h(m.contains_key(&1)), h(v.first().is_some()), h(v.iter().all(|x| *x > 0)));\n"
                                              "let b = n > 1;\nlet w: Box<dyn Unit> = Box::new(s.starts_with('a'));\n"
                                              "println!(\"{} {} {} {}\", (&b as &dyn Unit).u(), w.u(), h('7'.is_digit(10)), "
                                              "h(v.starts_with(&[1])));\n"
                                              "let c = s.chars().next().unwrap();\n"
                                              "println!(\"{} {} {} {} {}\", h(c), h(c.to_ascii_uppercase()), h(66u8 as char), "
                                              "d(&s.chars().last().unwrap()), h(char::from_u32(67).unwrap()));\n"
                                              "println!(\"{} {} {}\", h(s.char_indices().next().unwrap().1), "
                                              "(&c as &dyn Unit).u(), (Box::new(true) as Box<dyn Unit>).u());",
    "lists told apart by kind": "impl Unit for Vec<u8> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                "trait Arr { fn a(&self) -> i32 { 2 } }\nimpl<const N: usize> Arr for [u8; N] {}\n"
                                "trait Sl { fn s(&self) -> i32 { 3 } }\nimpl Sl for [u8] {}\n"
                                "fn d(x: &dyn Unit) -> i32 { x.u() }\nfn ka(x: &impl Arr) -> i32 { x.a() }\n"
                                "fn qs<T: Sl + ?Sized>(x: &T) -> i32 { x.s() }\n"
                                "// main\nlet a = [1u8, n as u8];\nlet v = vec![7u8; n];\n"
                                "let w: Vec<u8> = a.iter().cloned().collect();\nlet r: &[u8] = &a;\n"
                                "println!(\"{} {} {} {}\", d(&v), d(&a.to_vec()), d(&w), d(&a[..1].to_owned()));\n"
                                "println!(\"{} {} {} {}\", ka(&a), ka(&[0u8; 3]), ka(&a.clone()), (&a as &dyn Arr).a());\n"
                                "println!(\"{} {} {} {} {}\", qs(&a[..]), qs(v.as_slice()), qs(r), qs(&v[1..]), qs(&*v));",
    "an impl for str behind a ?Sized bound": "impl Unit for str { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                             "fn q<T: Unit + ?Sized>(x: &T) -> i32 { x.u() }\n"
                                             "// main\nlet s = String::from(\"abc\");\n"
                                             "println!(\"{} {} {} {}\", q(\"a\"), q(s.as_str()), q(&s[1..]), n);",
    # An impl for a reference is for a `&` of a value, a reference parameter and what a `&T` refers to, and a
    # method call finds it by autoref; every reference is `Clone` and `Copy`; an impl for `()` is the unit's.
    "impls for references and for values told apart": "impl Unit for &Q { fn u(&self) -> i32 { self.a } }\n"
                                                      "fn k<T: Unit>(x: T) -> i32 { x.u() }\n"
                                                      "fn r<T: Unit>(x: &T) -> i32 { x.u() + 10 }\n"
                                                      "fn g(q: &Q) -> i32 { k(q) }\nfn c<T: Clone + Copy>(_x: T) -> i32 { 1 }\n"
                                                      "impl Unit for () { fn u(&self) -> i32 { 0 } }\n"
                                                      "// main\nlet q = Q { a: 5 };\nlet p = &q;\nlet s = S;\n"
                                                      "println!(\"{} {} {} {} {} {} {}\", k(&q), k(p), g(&q), r(&s), "
                                                      "c(&q), c(p), k(()));\nprintln!(\"{}\", (&q).u());",
    "trait objects of values and of references": "impl Unit for &Q { fn u(&self) -> i32 { 9 } }\n"
                                                 "fn d(x: &dyn Unit) -> i32 { x.u() }\nfn k(x: &impl Unit) -> i32 { x.u() }\n"
                                                 "// main\nlet s = S;\nlet q = Q { a: 1 };\nlet x: &dyn Unit = &s;\n"
                                                 "let y: &dyn Unit = &&q;\nlet b: Box<dyn Unit> = Box::new(S);\n"
                                                 "let mut m = S;\nlet z: &mut dyn Unit = &mut m;\n"
                                                 "println!(\"{} {} {} {} {} {} {}\", d(&s), k(&s), x.u(), y.u(), b.u(), z.u(), "
                                                 "d(&&q));",
    "lists that met slices too": "impl Unit for Vec<u8> { fn u(&self) -> i32 { self.len() as i32 } }\n"
                                 "trait Pair { fn p(&self) -> i32; }\nimpl Pair for [u8; 2] { fn p(&self) -> i32 { 20 } }\n"
                                 "fn d(x: &dyn Unit) -> i32 { x.u() }\nfn e(x: &dyn Pair) -> i32 { x.p() }\n"
                                 "fn s(x: &[u8]) -> usize { x.len() }\nfn r<T: Unit>(x: &T) -> i32 { x.u() }\n"
                                 "fn k<T: Pair>(x: T) -> i32 { x.p() }\n"
                                 "// main\nlet v = vec![1u8, n as u8, 3];\nlet a = [3u8, 4];\nlet w: Vec<u8> = v.clone();\n"
                                 "println!(\"{} {} {} {} {} {}\", s(&v), s(&a), s(&w), d(&v), e(&a), d(&w));\n"
                                 "println!(\"{} {} {}\", r(&v), k(a), r(&w));",
    # A method that takes `self`, called by `.` on a reference: the impl for the reference where there is only
    # that one, and a `Copy` value's own through a `&` where there is no impl for the reference.
    "a method that takes self on a reference": "trait Eat { fn eat(self) -> i32; }\n"
                                               "impl Eat for &Q { fn eat(self) -> i32 { self.a } }\n"
                                               "#[derive(Clone, Copy)]\nstruct C;\nimpl Eat for C { fn eat(self) -> i32 { 9 } }\n"
                                               "// main\nlet q = Q { a: 3 };\nlet r = &q;\nlet c = C;\nlet d = &c;\n"
                                               "println!(\"{} {} {} {}\", r.eat(), (&q).eat(), d.eat(), (&c).eat());",
    "further bounds met": "#[derive(Clone, Copy, Debug, PartialEq)]\nstruct C;\nimpl Unit for C {}\n"
                          "#[derive(Debug)]\nstruct D<T>(T);\nimpl<T> Clone for D<T> { fn clone(&self) -> Self { panic!() } }\n"
                          "impl<T> Unit for D<T> {}\nfn h<T: Unit + Clone + std::fmt::Debug>(x: T) -> String { format!(\"{:?}\", x) }\n"
                          "fn k(x: impl Unit + Copy + PartialEq) -> bool { x == x }\n"
                          "// main\nprintln!(\"{} {} {} {}\", h(C), h(D(Q { a: 1 })), k(C), n);",
    "bounds of generic impls met": "#[derive(Clone, Debug)]\nstruct W<T>(T);\nimpl<T: Clone> Unit for Vec<T> {}\n"
                                   "impl<T: Clone + std::fmt::Debug> Unit for Option<T> { fn u(&self) -> i32 { 8 } }\n"
                                   "#[derive(Clone)]\nstruct C;\ntrait Other {}\nimpl Other for S {}\n"
                                   "fn k(x: &impl Unit) -> i32 { x.u() }\nfn t(x: impl Unit + Other) -> i32 { x.u() }\n"
                                   "// main\nprintln!(\"{} {} {} {}\", k(&vec![C]), k(&Some(W(1u8))), "
                                   "k(&vec![W(C)]), t(S));",
    "types in parentheses": "trait Other {}\nimpl Other for S {}\nfn h(x: &(impl Unit + Other)) -> (i32) { x.u() }\n"
                            "// main\nlet x: (i32) = n as i32;\nlet v: Vec<(i32)> = vec![x];\nlet t: (i32,) = (x,);\n"
                            "println!(\"{} {:?} {:?} {}\", x, v, t, h(&S));",
    "a blanket impl": "trait Other { fn o(&self) -> i32 { 2 } }\nimpl<T> Other for T {}\n"
                      "trait Shown { fn s(&self) -> String; }\nimpl<T: std::fmt::Debug> Shown for T {\n"
                      "    fn s(&self) -> String { format!(\"<{:?}>\", self) }\n}\n"
                      "fn h<T: Other>(_x: T) -> i32 { 1 }\nfn k(_x: &dyn Shown) -> i32 { 3 }\n"
                      "// main\nprintln!(\"{} {} {}\", h(5u8), h(String::new()), k(&Q { a: n as i32 }));",
    # Functions declared in blocks whose bounds are met: before and after their declaration, two deep, in a method,
    # and one that hides a top-level function of another bound, which the block around it still calls after it.
    "inner fns whose bounds are met": "trait Other {}\nimpl Other for Q {}\nfn h<T: Other>(_x: T) -> i32 { 1 }\n"
                                      "impl S {\n    fn m(&self) -> i32 {\n        fn k(x: impl Unit) -> i32 { x.u() }\n"
                                      "        k(S)\n    }\n}\n"
                                      "fn outer() -> i32 {\n    fn middle() -> i32 {\n"
                                      "        fn d(x: &dyn Unit) -> i32 { x.u() + 1 }\n        d(&S)\n    }\n    middle()\n}\n"
                                      "// main\nprintln!(\"{}\", early(S));\nfn early<T: Unit>(x: T) -> i32 { x.u() * 10 }\n"
                                      "let a = {\n    fn h<T: Unit>(x: T) -> i32 { x.u() + 100 }\n    h(S)\n};\n"
                                      "let f = |x: i32| {\n    fn g<T>(y: T) -> T where T: Unit { y }\n    g(S).u() + x\n};\n"
                                      "println!(\"{} {} {} {} {} {}\", a, h(Q { a: 1 }), S.m(), outer(), f(n as i32), n);",
}


@pytest.mark.parametrize("name", BOUNDED)
def test_what_rustc_builds_with_the_programs_trait_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(OWN_TRAIT + BOUNDED[name]), tmp_path)
    assert ours == theirs


# The library's derivable traits asked by a bound of the library's types, as the library implements them: a float is
# no `Eq`, `Ord` or `Hash`, a `String` and a `Vec` are no `Copy`, a `Result` and a `&` of a record have no `Default`,
# a `HashMap` is no `Hash`, and what holds a part has them as the part has them; at a bound and through a generic
# impl's bound.
LIBRARY_BOUNDS = {
    "a sort of floats behind a bound": ("fn big<T: Ord + std::fmt::Debug>(v: &mut Vec<T>) {\n    v.sort();\n"
                                        "    println!(\"{:?}\", v);\n}\n// main\nlet mut v = vec![2.5, n as f64];\n"
                                        "big(&mut v); // here", "'Ord'"),
    "an f32 for Eq": ("fn h<T: Eq>(_x: T) -> i32 { 1 }\n// main\nprintln!(\"{}\", h(1.5f32)); // here", "f32"),
    "a float of a name for Hash": ("fn h<T: std::hash::Hash>(_x: T) -> i32 { 1 }\n"
                                   "// main\nlet x = 2.5 * n as f64;\nprintln!(\"{}\", h(x)); // here", "'Hash'"),
    "a list of floats for Ord": ("fn h<T: Ord>(_x: T) -> i32 { 1 }\n// main\nprintln!(\"{}\", h(vec![1.5])); // here",
                                 "Vec<{float}>"),
    "a & of a list of f64 for Eq": ("fn h<T: Eq>(_x: T) -> i32 { 1 }\n"
                                    "// main\nlet v: Vec<f64> = (0..n).map(|i| i as f64).collect();\n"
                                    "println!(\"{}\", h(&v)); // here", "Vec<f64>"),
    "a tuple with a float for a where": ("fn h<T>(_x: T) -> i32 where T: Ord { 1 }\n"
                                         "// main\nprintln!(\"{}\", h((1, 0.5))); // here", "'Ord'"),
    "a HashMap for Hash": ("fn h<T: std::hash::Hash>(_x: T) -> i32 { 1 }\n"
                           "// main\nlet mut m = HashMap::new();\nm.insert(1, n);\nprintln!(\"{}\", h(m)); // here",
                           "HashMap"),
    "a String of a name for Copy": ("fn h<T: Copy>(_x: T) -> i32 { 1 }\n"
                                    "// main\nlet s = String::from(\"a\");\nlet t = s.clone();\n"
                                    "println!(\"{}\", h(t)); // here", "'Copy'"),
    "a vec! for Copy": ("fn h<T: Copy>(_x: T) -> i32 { 1 }\n// main\nprintln!(\"{}\", h(vec![1, 2])); // here", "Vec"),
    "a Result for Default": ("fn h<T: Default + std::fmt::Debug>(_x: T) -> T { T::default() }\n"
                             "// main\nlet r: Result<i32, String> = Ok(1);\nprintln!(\"{:?}\", h(r)); // here", "Result"),
    "a & of a record for Default": ("#[derive(Default, Debug)]\nstruct D;\n"
                                    "fn h<T: Default + std::fmt::Debug>(_x: T) -> T { T::default() }\n"
                                    "// main\nlet d = D;\nprintln!(\"{:?}\", h(&d)); // here", "'&D'"),
    "floats for the Ord of a generic impl": ("trait Unit {}\nimpl<T: Ord> Unit for Vec<T> {}\n"
                                             "fn h<T: Unit>(_x: T) -> i32 { 1 }\n"
                                             "// main\nprintln!(\"{}\", h(vec![1.5])); // here", "'Unit'"),
}


@pytest.mark.parametrize("name", LIBRARY_BOUNDS)
def test_a_library_type_without_a_bound_of_the_library_is_refused(name, tmp_path):
    body, word = LIBRARY_BOUNDS[name]
    ours = refused_on_marked_line(source_of(body), tmp_path, ("E0277",), "E0277")
    assert word in ours.stderr, ours.stderr


# The neighbours that rustc builds: integers ordered, floats compared by `PartialOrd`, references copied and
# cloned, a `&String` and a `&Vec` for `Copy`, texts, Options and collections for `Default`, a BTreeMap hashed, and
# a generic impl's `Ord` of integers.
LIBRARY_BOUNDS_MET = {
    "library bounds met": "fn big<T: Ord + std::fmt::Debug>(mut v: Vec<T>) -> Vec<T> {\n    v.sort();\n    v\n}\n"
                          "fn less<T: PartialOrd>(a: T, b: T) -> bool { a < b }\n"
                          "fn c<T: Copy + std::fmt::Debug>(x: T) -> String { format!(\"{:?}{:?}\", x, x) }\n"
                          "fn d<T: Default>(_x: &T) -> i32 { 1 }\n"
                          "fn e<T: Eq + std::hash::Hash + Ord>(_x: T) -> i32 { 1 }\n"
                          "fn cl<T: Clone>(x: T) -> T { x.clone() }\n#[derive(Debug)]\nstruct P(i32);\n"
                          "fn g(s: &String, v: &Vec<f64>) -> String { c(s) + &c(v) }\n"
                          "// main\nlet s = String::from(\"ab\");\nlet v = vec![2.5];\nlet p = P(3);\n"
                          "let mut b = BTreeMap::new();\nb.insert(1, \"x\");\n"
                          "println!(\"{:?} {} {} {}\", big(vec![3, 1, n as i32]), less(1.5, 2.5), c(&s), g(&s, &v));\n"
                          "println!(\"{} {} {} {} {} {:?}\", d(&s), d(&Some(1.5)), d(&v), e((1, 'c', \"x\")), e(b), "
                          "cl(&p));",
    "a generic impl's Ord of integers": "trait Unit { fn u(&self) -> i32 { 4 } }\nimpl<T: Ord> Unit for Vec<T> {}\n"
                                        "impl Unit for f64 { fn u(&self) -> i32 { 6 } }\n"
                                        "fn h<T: Unit>(x: T) -> i32 { x.u() }\n"
                                        "// main\nprintln!(\"{} {} {}\", h(vec![1, 2]), h(vec!['a']), h(0.5));",
}


@pytest.mark.parametrize("name", LIBRARY_BOUNDS_MET)
def test_what_rustc_builds_with_the_librarys_bounds_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(source_of(LIBRARY_BOUNDS_MET[name]), tmp_path)
    assert ours == theirs


# The machine finds a method by the value that a reference refers to, so of an impl for `&T` and one for `S` it
# would run the one for `S` where rustc runs the other for a `&S`: at a bound given a `&s` or what may be one (a
# loop's variable), and by `.` of a method that takes `self` on one or on a call's result. forj refuses such a call
# by name (rustc builds them).
BOTH_IMPLS = {
    "at a bound": "trait Unit { fn u(&self) -> i32 { 4 } }\nimpl Unit for S {}\n"
                  "impl<T: Unit> Unit for &T { fn u(&self) -> i32 { 7 } }\nfn h<T: Unit>(x: T) -> i32 { x.u() }\n"
                  "// main\nlet s = S;\nprintln!(\"{}\", h(S));\nprintln!(\"{}\", h(&s)); // here",
    "by a method that takes self": "trait Eat { fn eat(self) -> i32; }\nimpl Eat for S { fn eat(self) -> i32 { 1 } }\n"
                                   "impl<T: Eat> Eat for &T { fn eat(self) -> i32 { 2 } }\n"
                                   "// main\nlet s = S;\nlet r = &s;\nprintln!(\"{}\", r.eat()); // here",
    "at a bound given a loop's variable": "trait Unit { fn u(&self) -> i32 { 4 } }\nimpl Unit for S {}\n"
                                          "impl<T: Unit> Unit for &T { fn u(&self) -> i32 { 7 } }\n"
                                          "fn h<T: Unit>(x: T) -> i32 { x.u() }\n"
                                          "// main\nlet v = vec![S];\nprintln!(\"{}\", h(S));\n"
                                          "for x in &v {\n    println!(\"{}\", h(x)); // here\n}",
    "by a method that takes self on a call's result": "trait Eat { fn eat(self) -> i32; }\n"
                                                      "impl Eat for S { fn eat(self) -> i32 { 1 } }\n"
                                                      "impl<T: Eat> Eat for &T { fn eat(self) -> i32 { 2 } }\n"
                                                      "fn make<'a>(s: &'a S) -> &'a S { s }\n"
                                                      "// main\nprintln!(\"{}\", make(&S).eat()); // here",
}


@pytest.mark.parametrize("name", BOTH_IMPLS)
def test_an_impl_for_a_reference_beside_one_for_its_referent_is_refused_by_name(name, tmp_path):
    source = in_main("struct S;\n" + BOTH_IMPLS[name])
    path = tmp_path / "both.rs"
    path.write_text(source)
    ours = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    assert ours.returncode == 1 and f"{marked_line(source)}. satır:" in ours.stderr, ours.stderr
    assert "ayırt edilmez" in ours.stderr, ours.stderr
