"""The two kinds of text, judged by rustc: a `String` given where a `&str` is asked, or a `&str` (or any reference)
where a `String` is, is refused as rustc refuses it (E0308), by every door a value goes through to a place of a
declared type; the forms that rustc builds there (a `&String` that it derefs, `as_str`, `to_string`) print what
rustc's build prints."""

import pytest

from tests.script_tools import in_main, judged_by_rustc, refused_by_both

ITEMS = """
struct Named { name: String }
struct Label<'a> { text: &'a str }
struct Owned(String);
enum Part { Word(&'static str), Text(String) }
struct Shelf { items: Vec<String> }
impl Shelf {
    fn put(&mut self, item: String) { self.items.push(item); }
    fn has(&self, item: &str) -> bool { self.items.iter().any(|each| each == item) }
    fn first(&self) -> &str { &self.items[0] }
}
fn takes(s: &str) -> usize { s.len() }
fn owns(s: String) -> usize { s.len() }
fn title() -> String { String::from("title") }
fn word() -> &'static str { "word" }
fn shadowed(s: &str) -> String { let s = s.to_string(); s }
fn inner(a: String) -> usize { let b: &str = { let a = "x"; a }; b.len() + a.len() }
"""

# What each door refuses, and the two types that rustc names: the one asked for, the one given.
REFUSED = {
    "let of a String as a &str": ('let s: &str = String::from("x");\nprintln!("{}", s);', "&str", "String"),
    "let of a literal as a String": ('let s: String = "x";\nprintln!("{}", s);', "String", "&str"),
    "let of a name bound to a String": ('let a = format!("{}", n);\nlet b: &str = a;\nprintln!("{}", b);',
                                        "&str", "String"),
    "let of a slice bound by a let": ('let a = String::from("ab");\nlet t = &a[..];\nlet u: String = t;\n'
                                      'println!("{}", u);', "String", "&str"),
    "let of a reference to a String": ('let a = String::from("ab");\nlet u: String = &a;\nprintln!("{}", u);',
                                       "String", "&String"),
    "let of what a function gives": ('let s: &str = title();\nprintln!("{}", s);', "&str", "String"),
    "let of a trim": ('let a = String::from(" a ");\nlet s: String = a.trim();\nprintln!("{}", s);',
                      "String", "&str"),
    "let of a field": ('let p = Named { name: String::from("x") };\nlet s: &str = p.name;\nprintln!("{}", s);',
                       "&str", "String"),
    "result of a method, a field": ('impl Named { fn shown(&self) -> &str { self.name } }\n// main\n'
                                    'println!("{}", Named { name: String::new() }.shown());', "&str", "String"),
    "let of an element": ('let v: Vec<String> = vec![String::from("x")];\nlet s: &str = v[0];\nprintln!("{}", s);',
                          "&str", "String"),
    "argument of an element of an array": ('let a = ["x", "y"];\nlet b: [&str; 2] = a;\nprintln!("{}", owns(b[1]));',
                                           "String", "&str"),
    "let of what a method of the program's gives": (
        'let s = Shelf { items: vec![String::from("x")] };\nlet first: String = s.first();\nprintln!("{}", first);',
        "String", "&str"),
    "assignment to an element": ('let mut v: Vec<String> = vec![String::new()];\nv[0] = "x";\nprintln!("{:?}", v);',
                                 "String", "&str"),
    "assignment to a String": ('let mut s = String::new();\ns = "x";\nprintln!("{}", s);', "String", "&str"),
    "assignment to a &str": ('let mut t = "a";\nprintln!("{}", t);\nt = "b".repeat(n);\nprintln!("{}", t);',
                             "&str", "String"),
    "assignment to a declared &str": ('let a = String::from("a");\nlet mut t: &str = "b";\nprintln!("{}", t);\n'
                                      't = a.clone();\nprintln!("{}", t);', "&str", "String"),
    "argument of a function asking a &str": ('println!("{}", takes(n.to_string()));', "&str", "String"),
    "argument of a function asking a String": ('println!("{}", owns("x"));', "String", "&str"),
    "argument of a function asking a String, as_str": (
        'let a = String::from("ab");\nprintln!("{}", owns(a.as_str()));', "String", "&str"),
    "argument of a method asking a String": (
        'let mut s = Shelf { items: Vec::new() };\ns.put("x");\nprintln!("{}", s.items.len());', "String", "&str"),
    "argument of a method asking a &str": (
        'let s = Shelf { items: Vec::new() };\nprintln!("{}", s.has(String::from("x")));', "&str", "String"),
    "argument of a closure asking a String": ('let f = |s: String| s.len();\nprintln!("{}", f("x"));',
                                              "String", "&str"),
    "argument of a closure asking a &str": ('let f = |s: &str| s.len();\nprintln!("{}", f(n.to_string()));',
                                            "&str", "String"),
    "assignment to a field": ('let mut p = Named { name: String::new() };\np.name = "x";\nprintln!("{}", p.name);',
                              "String", "&str"),
    "unwrap_or of an Option<String>": ('let o: Option<String> = None;\nprintln!("{}", o.unwrap_or("x"));',
                                       "String", "&str"),
    "clone of a &str": ('let t = "a";\nlet s: String = t.clone();\nprintln!("{}", s);', "String", "&str"),
    "field asking a String": ('let p = Named { name: "x" };\nprintln!("{}", p.name);', "String", "&str"),
    "field asking a &str": ('let p = Label { text: "x".to_uppercase() };\nprintln!("{}", p.text);',
                            "&str", "String"),
    "tuple struct asking a String": ('let o = Owned("x");\nprintln!("{}", o.0);', "String", "&str"),
    "variant asking a &str": ('let p = Part::Word(String::new());\nif let Part::Word(w) = p { println!("{}", w); }',
                              "&str", "String"),
    "variant asking a String": ('let p = Part::Text("x");\nif let Part::Text(w) = p { println!("{}", w); }',
                                "String", "&str"),
    "tail of a function": ('fn make() -> String { "x" }\n// main\nprintln!("{}", make());', "String", "&str"),
    "return of a function": ('fn make(n: usize) -> &\'static str { if n > 5 { return String::new(); } "x" }\n'
                             '// main\nprintln!("{}", make(n));', "&str", "String"),
    "result of a closure": ('let f = || -> String { "x" };\nprintln!("{}", f());', "String", "&str"),
    "Some for an Option<&str>": ('let o: Option<&str> = Some(String::new());\nprintln!("{:?}", o);',
                                 "&str", "String"),
    "Some for an Option<String>": ('let o: Option<String> = Some("x");\nprintln!("{:?}", o);', "String", "&str"),
    "Err for a Result<String, String>": ('let r: Result<String, String> = Err("bad");\nprintln!("{:?}", r);',
                                         "String", "&str"),
    "tuple": ('let t: (&str, String) = ("a", "b");\nprintln!("{:?}", t);', "String", "&str"),
    "array": ('let a: [String; 1] = ["x"];\nprintln!("{:?}", a);', "String", "&str"),
    "vec!": ('let a = String::from("x");\nlet v: Vec<&str> = vec![a.clone()];\nprintln!("{:?}", v);',
             "&str", "String"),
    "branches of an if": ('let s: String = if n > 5 { "a" } else { "b" };\nprintln!("{}", s);', "String", "&str"),
    "push into a Vec<&str>": ('let mut v: Vec<&str> = Vec::new();\nv.push(String::from("x"));\nprintln!("{:?}", v);',
                              "&str", "String"),
    "push of a name into a Vec<&str>": (
        'let s = String::from("q");\nlet mut v: Vec<&str> = Vec::new();\nv.push(s);\nprintln!("{:?}", v);',
        "&str", "String"),
    "push into a Vec<String>": ('let mut v: Vec<String> = Vec::new();\nv.push("x");\nprintln!("{:?}", v);',
                                "String", "&str"),
    "push into a Vec<&str> handed in": (
        'fn fill(out: &mut Vec<&str>) { out.push(format!("x")); }\n// main\nlet mut v = Vec::new();\n'
        'fill(&mut v);\nprintln!("{:?}", v);', "&str", "String"),
    "insert into a map": ('let mut m: std::collections::HashMap<String, usize> = std::collections::HashMap::new();\n'
                          'm.insert("k", 1);\nprintln!("{:?}", m);', "String", "&str"),
    "ok_or of a literal for a Result<_, String>": (
        'fn need(o: Option<usize>) -> Result<usize, String> { o.ok_or("missing") }\n// main\n'
        'println!("{:?}", need(None));', "Result<usize, String>", "Result<_, &str>"),
    "a character where a String is asked": ('let c: String = \'c\';\nprintln!("{}", c);', "String", "char"),
    "a character assigned to a String": ('let mut s = String::new();\ns = \'c\';\nprintln!("{}", s);',
                                        "String", "char"),
    "a text where a character is asked": ('let c: char = "c";\nprintln!("{}", c);', "char", "&str"),
    "as_deref of an Option<&String>, given back": (
        'fn first(o: Option<&String>) -> Option<&str> { o.as_deref() }\n// main\nlet a = String::from("a");\n'
        'println!("{:?}", first(Some(&a)));', "Option<&str>", "Option<&String>"),
    "as_deref of an Option<&String>, unwrap_or": (
        'let a = String::from("a");\nlet o: Option<&String> = Some(&a);\nprintln!("{}", o.as_deref().unwrap_or(""));',
        "&String", "&str"),
}


@pytest.mark.parametrize("name", REFUSED)
def test_a_text_of_the_other_kind_is_refused(name, tmp_path):
    body, asked, given = REFUSED[name]
    built = refused_by_both(in_main(body, ITEMS), tmp_path, ("E0308",))
    assert built.returncode == 1 and "uyumsuz türler" in built.stderr, built.stderr
    assert f"hem {asked} hem {given}" in built.stderr, built.stderr


# Their neighbours that rustc builds: where it derefs a `&String` to a `&str` (also inside a constructor, a tuple
# or a `vec!`, whose parts are coerced to the type asked), and the calls that make the kind asked for.
BUILDS = {
    "references where a &str is asked": """
let a = String::from("ab");
let r = &a;
let s: &str = &a;
let t: &str = &*a;
let u: &str = a.as_str();
let w: &str = a.as_ref();
let x: &str = r;
let y: &str = if n > 5 { &a } else { "b" };
println!("{} {} {} {} {} {} {}", s, t, u, w, x, y, takes(&a) + takes(r) + takes(&r));
let mut shelf = Shelf { items: Vec::new() };
shelf.put(a.clone());
println!("{}", shelf.has(&a));
let l = Label { text: &a };
let held = Named { name: a.clone() };
let v: Vec<String> = vec![a.clone()];
let first: &str = &v[0];
let name: &str = &held.name;
let mut w: Vec<String> = v.clone();
w[0] = "z".to_string();
let shelf = Shelf { items: w };
let from_shelf: &str = shelf.first();
println!("{} {} {} {}", first, name, takes(&v[0]) + takes(&held.name), from_shelf);
let f = |s: &str| s.len();
let mut named = Named { name: String::new() };
named.name = a.to_string();
println!("{} {} {}", l.text, f(&a) + f(r), named.name);
""",
    "references inside constructors": """
let a = String::from("ab");
let o: Option<&str> = Some(&a);
let t: (&str, usize) = (&a, 1);
let v: Vec<&str> = vec![&a, "y"];
let k: [&str; 2] = [&a, "z"];
let r: Result<&str, ()> = Ok(&a);
let mut m: Vec<&str> = Vec::new();
m.push(&a);
m.push(a.trim());
println!("{:?} {:?} {:?} {:?} {:?} {:?}", o, t, v, k, r, m);
""",
    "owned texts where a String is asked": """
let a = "ab";
let owned = String::from("cd");
let r = &owned;
let s: String = a.to_string();
let t: String = a.to_owned();
let u: String = r.clone();
let w: String = owned.clone() + "x";
let x: String = format!("{}{}", a, n);
let mut y = String::new();
y = y + a;
let named = Named { name: a.to_uppercase() };
let p = Part::Text(a.repeat(2));
let o: Option<String> = Some(a.into());
println!("{} {} {} {} {} {} {} {:?} {}", s, t, u, w, x, y, named.name, o, owns(title()) + takes(word()));
if let Part::Text(text) = p { println!("{}", text); }
""",
    "names bound again inside a block": """
let a = String::from("ab");
let s: &str = match n { 1 => { let a = "one"; a } _ => "many" };
let t: String = if n > 5 { a.clone() } else { let a = "x"; a.to_string() };
let f = |a: &str| -> usize { let a = a.to_string(); a.len() };
println!("{} {} {} {} {}", s, t, shadowed(&a), inner(a.clone()), f(&a));
""",
    "characters beside texts": """
let mut s = String::new();
let c: char = 'x';
s.push(c);
let v: Vec<char> = vec!['a', c];
let t: String = c.to_string();
let l: &str = match c { 'x' => "ex", _ => "other" };
let first: char = l.chars().next().unwrap();
println!("{} {:?} {} {} {}", s, v, t, l, first);
""",
    "Options of texts": """
let a = String::from("ab");
let o: Option<&String> = Some(&a);
let owned: Option<String> = Some(a.clone());
let s: &str = o.map(|s| s.as_str()).unwrap_or("");
let t: &str = owned.as_deref().unwrap_or("");
let u: &String = o.unwrap();
let missing: Result<usize, &str> = None.ok_or("missing");
let named: Result<usize, String> = None.ok_or("named".to_string());
println!("{} {} {} {:?} {:?}", s, t, u, missing, named);
""",
}


@pytest.mark.parametrize("name", BUILDS)
def test_the_kind_asked_for_builds(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(BUILDS[name], ITEMS), tmp_path)
    assert ours == theirs


# A `&str` bound by a `let` from a slice of a `String` has no `as_str` (`str`'s own is not stable: E0658), as one
# that a literal or a `trim` makes has none.
@pytest.mark.parametrize("made", ["&a[..]", "&a[1..]", "a.trim()"])
def test_as_str_of_a_slice_bound_by_a_let_is_refused(made, tmp_path):
    body = f'let a = String::from("ab");\nlet t = {made};\nprintln!("{{}}", t.as_str());'
    built = refused_by_both(in_main(body, ITEMS), tmp_path, ("E0658",))
    assert built.returncode == 1 and "'as_str' yöntemi yok" in built.stderr, built.stderr
