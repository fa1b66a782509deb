"""The traits that the library asks of a value, judged by rustc: where rustc refuses a program because a float is not
`Ord`, `Hash` or `Eq`, a `&str` has no `+`, or `cmp` is given a number by value, forj refuses it too, naming the
method or operator and the type on the line of the use; the nearest forms that rustc builds print what rustc's build
prints and end alike."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, marked_line, refused_by_both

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
    ours = refused_by_both(source, tmp_path, ("E0277", "E0369", "E0308", "E0599"))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: " in ours.stderr and "rustc bunu derlemez" in ours.stderr, ours.stderr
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
}


@pytest.mark.parametrize("name", UNBOUND)
def test_a_type_without_an_impl_of_the_programs_trait_is_refused(name, tmp_path):
    items, body, word = UNBOUND[name]
    source = in_main(OWN_TRAIT + items + "// main\n" + body)
    ours = refused_by_both(source, tmp_path, ("E0277",))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: " in ours.stderr and "E0277" in ours.stderr, ours.stderr
    assert word in ours.stderr and "'Unit'" in ours.stderr, ours.stderr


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
    "impls for records and enums": "impl Unit for Q { fn u(&self) -> i32 { self.a } }\nimpl Unit for E {}\n"
                                   "fn h<T>(x: T) -> i32 where T: Unit { x.u() }\n"
                                   "impl S { fn take(&self, x: &dyn Unit) -> i32 { x.u() } }\n"
                                   "fn make() -> Box<dyn Unit> { Box::new(E::A) }\n"
                                   "// main\nlet mut v: Vec<Box<dyn Unit>> = vec![Box::new(S)];\n"
                                   "v.push(Box::new(Q { a: 3 }));\nlet b: Box<dyn Unit> = Box::new(E::A);\n"
                                   "println!(\"{} {} {} {} {}\", h(Q { a: 2 }), S.take(&E::A), v[1].u(), b.u(), "
                                   "make().u());",
    "an impl for a reference": "impl Unit for &Q { fn u(&self) -> i32 { self.a } }\n"
                               "fn h<T: Unit>(x: T) -> i32 { x.u() }\n"
                               "// main\nlet q = Q { a: 5 };\nprintln!(\"{} {:?}\", h(&q), q);",
    "a blanket impl": "trait Other { fn o(&self) -> i32 { 2 } }\nimpl<T> Other for T {}\n"
                      "trait Shown { fn s(&self) -> String; }\nimpl<T: std::fmt::Debug> Shown for T {\n"
                      "    fn s(&self) -> String { format!(\"<{:?}>\", self) }\n}\n"
                      "fn h<T: Other>(_x: T) -> i32 { 1 }\nfn k(_x: &dyn Shown) -> i32 { 3 }\n"
                      "// main\nprintln!(\"{} {} {}\", h(5u8), h(String::new()), k(&Q { a: n as i32 }));",
}


@pytest.mark.parametrize("name", BOUNDED)
def test_what_rustc_builds_with_the_programs_trait_agrees(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(OWN_TRAIT + BOUNDED[name]), tmp_path)
    assert ours == theirs
