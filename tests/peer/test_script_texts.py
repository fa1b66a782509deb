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
fn fill_owned(v: &mut Vec<String>) { v.push(String::from("q")); }
fn id<T>(x: T) -> T { x }
fn wrap<T>(x: T) -> Option<T> { Some(x) }
fn pair<A, B>(a: A, b: B) -> (A, B) { (a, b) }
fn show<T: std::fmt::Display>(x: T) -> String { format!("{}", x) }
fn longest<'a>(a: &'a str, b: &'a str) -> &'a str { if a.len() > b.len() { a } else { b } }
fn copied<T: Clone>(x: &T) -> T { x.clone() }
struct Wrap<T> { x: T }
impl<T> Wrap<T> {
    fn new(x: T) -> Self { Wrap { x } }
    fn name(&self) -> String { String::from("w") }
    fn pick<U>(&self, u: U) -> U { u }
}
impl<T: Clone> Wrap<T> { fn get(&self) -> T { self.x.clone() } }
trait Speak { fn speak(&self) -> String; }
struct Dog;
impl Speak for Dog { fn speak(&self) -> String { String::from("woof") } }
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
    # A list made without a written type is of what it is first given that is sure, whichever use comes first.
    "element of a list filled later": ('let mut v = Vec::new();\nif n > 5 { let s: &str = v[0]; println!("{}", s); }\n'
                                       'v.push(String::from("a"));\nprintln!("{:?}", v);', "&str", "String"),
    "element of a list filled with a literal": ('let mut v = Vec::new();\nv.push("a");\nlet s: String = v[0];\n'
                                                'println!("{}", s);', "String", "&str"),
    "element of a list filled with a reference": (
        'let a = String::from("a");\nlet mut v = Vec::new();\nv.push(&a);\nlet s: String = v[0];\nprintln!("{}", s);',
        "String", "&String"),
    "element of a list filled by insert": ('let mut v = Vec::with_capacity(2);\nv.insert(0, "a");\n'
                                           'println!("{}", owns(v[0]));', "String", "&str"),
    "element of a VecDeque filled by push_back": (
        'let mut v = std::collections::VecDeque::new();\nv.push_back("a");\nlet s: String = v[0];\nprintln!("{}", s);',
        "String", "&str"),
    "second push of the other kind": ('let mut v = vec![];\nv.push(String::new());\nv.push("a");\nprintln!("{:?}", v);',
                                      "String", "&str"),
    "remove of a list filled": ('let mut v = Vec::new();\nv.push(n.to_string());\nlet s: &str = v.remove(0);\n'
                                'println!("{}", s);', "&str", "String"),
    "pop of a list filled": ('let mut v = Vec::new();\nv.push("a");\nlet o: Option<String> = v.pop();\n'
                             'println!("{:?}", o);', "Option<String>", "Option<&str>"),
    "list filled by the parameter it goes to": ('let mut v = Vec::new();\nfill_owned(&mut v);\nlet s: &str = v[0];\n'
                                                'println!("{}", s);', "&str", "String"),
    "element of a list filled with tuples": ('let mut v = Vec::new();\nv.push(("a", 1));\nlet t: (String, i32) = v[0];\n'
                                             'println!("{:?}", t);', "(String, i32)", "(&str, _)"),
    "tuple of a reference bound by a let": ('let a = String::from("a");\nlet p = (&a, 1);\nlet q: (&str, i32) = p;\n'
                                            'println!("{:?}", q);', "(&str, i32)", "(&String, _)"),
    "element of a vec! of literals": ('let v = vec!["a", "b"];\nlet s: String = v[0];\nprintln!("{}", s);',
                                      "String", "&str"),
    "element of a repeated vec!": ('let v = vec!["a"; 3];\nlet s: String = v[2];\nprintln!("{}", s);', "String", "&str"),
    "element of an array bound by a let": ('let a = ["x", "y"];\nprintln!("{}", owns(a[1]));', "String", "&str"),
    # An element taken out otherwise than by an index is of the list's element type, by every door out.
    "first of a list for an Option<&str>": ('let v = vec![String::from("a")];\nlet o: Option<&str> = v.first();\n'
                                            'println!("{:?}", o);', "Option<&str>", "Option<&String>"),
    "first of a list, unwrapped for a String": ('let v = vec![String::from("a")];\nlet s: String = v.first().unwrap();\n'
                                               'println!("{}", s);', "String", "&String"),
    "last of a list, through a *": ('let v = vec!["a"];\nlet s: String = *v.last().unwrap();\nprintln!("{}", s);',
                                    "String", "&str"),
    "get of a list, copied": ('let v = vec!["a"];\nlet s: String = v.get(0).copied().unwrap();\nprintln!("{}", s);',
                              "String", "&str"),
    "front of a VecDeque": ('let mut v = std::collections::VecDeque::new();\nv.push_back("a");\n'
                            'println!("{}", owns(*v.front().unwrap()));', "String", "&str"),
    "first of a parameter's list": ('fn head(v: &Vec<String>) -> Option<&str> { v.first() }\n// main\n'
                                    'println!("{:?}", head(&vec![String::new()]));', "Option<&str>", "Option<&String>"),
    "first of a field's list": ('let s = Shelf { items: vec![String::new()] };\nlet o: Option<&str> = s.items.first();\n'
                                'println!("{:?}", o);', "Option<&str>", "Option<&String>"),
    "next of a walk": ('let v = vec!["a"];\nlet s: String = *v.iter().next().unwrap();\nprintln!("{}", s);',
                       "String", "&str"),
    "next of into_iter": ('let v = vec![String::from("a")];\nlet s: &str = v.into_iter().next().unwrap();\n'
                          'println!("{}", s);', "&str", "String"),
    "last of a walk": ('let v = vec!["a"];\nlet s: String = *v.iter().last().unwrap();\nprintln!("{}", s);',
                       "String", "&str"),
    "nth of a walk, reversed": ('let v = vec!["a", "b"];\nlet s: String = *v.iter().rev().nth(1).unwrap();\n'
                                'println!("{}", s);', "String", "&str"),
    "find of a walk": ('let v = vec!["a"];\nlet o: Option<String> = v.into_iter().find(|s| s.len() == 1);\n'
                       'println!("{:?}", o);', "Option<String>", "Option<&str>"),
    "next of a walk, returned": ('fn head(v: Vec<&str>) -> String { v.into_iter().next().unwrap() }\n// main\n'
                                 'println!("{}", head(vec!["a"]));', "String", "&str"),
    "element that a ? takes out": ('fn head(v: &Vec<&str>) -> Option<String> { let s: String = *v.first()?; Some(s) }\n'
                                   '// main\nprintln!("{:?}", head(&vec!["a"]));', "String", "&str"),
    "element that a ? takes out of a walk": (
        'fn head(v: Vec<String>) -> Option<usize> { let s: &str = v.into_iter().next()?; Some(s.len()) }\n// main\n'
        'println!("{:?}", head(vec![String::new()]));', "&str", "String"),
    "element that an if let takes out": ('let v = vec!["a"];\nif let Some(x) = v.first() { let s: String = *x; '
                                         'println!("{}", s); }', "String", "&str"),
    "element that a match takes out, a reference": (
        'let v = vec!["a"];\nmatch v.first() { Some(x) => { let s: &String = x; println!("{}", s); } None => {} }',
        "&String", "&&str"),
    "element that a while let takes out": ('let mut v = vec!["a"];\nwhile let Some(x) = v.pop() { let s: String = x; '
                                           'println!("{}", s); }', "String", "&str"),
    "element that a for takes out": ('let v = vec![String::from("a")];\nfor x in v { let s: &str = x; '
                                     'println!("{}", s); }', "&str", "String"),
    "element that a for over a reference takes out": (
        'let v = vec![String::from("a")];\nfor x in &v { let s: String = x; println!("{}", s); }', "String", "&String"),
    "element that a for over a parameter's slice takes out": (
        'fn total(v: &[&str]) -> usize { let mut n = 0; for x in v.iter() { let s: String = x; n += s.len(); } n }\n'
        '// main\nprintln!("{}", total(&["a"]));', "String", "&&str"),
    "element of a declared array that a for takes out": (
        'let a: [String; 1] = [String::from("a")];\nfor x in a { println!("{}", takes(x)); }', "&str", "String"),
    "element that a for over enumerate takes out": (
        'let v = vec!["a"];\nfor (i, x) in v.iter().enumerate() { let s: String = *x; println!("{} {}", i, s); }',
        "String", "&str"),
    "part of a tuple that a for takes out": ('let p = vec![("a", String::from("b"))];\nfor (x, y) in p { '
                                             'let s: String = x; println!("{} {}", s, y); }', "String", "&str"),
    "part of a tuple taken out through a reference": (
        'let p = vec![("a", 1)];\nif let Some((x, _)) = p.first() { let s: String = x; println!("{}", s); }',
        "String", "&&str"),
    # A list made empty is of what an `extend`, `append` or `extend_from_slice` adds to it, or what a closure gives.
    "element of a list filled by extend from an array": ('let mut v = Vec::new();\nv.extend(["a", "b"]);\n'
                                                         'let s: String = v[0];\nprintln!("{}", s);', "String", "&str"),
    "element of a list filled by extend from a vec!": ('let mut v = Vec::new();\nv.extend(vec![String::from("a")]);\n'
                                                       'let s: &str = v.remove(0);\nprintln!("{}", s);', "&str", "String"),
    "element of a list filled by extend from into_iter": (
        'let w = vec![String::from("a")];\nlet mut v = Vec::new();\nv.extend(w.into_iter());\n'
        'let s: &str = v.pop().unwrap();\nprintln!("{}", s);', "&str", "String"),
    "element of a list filled by extend of a closure's results": (
        'let mut v = Vec::new();\nv.extend(["a"].iter().map(|x| x.to_string()));\nlet s: &str = v.pop().unwrap();\n'
        'println!("{}", s);', "&str", "String"),
    "element of a list filled by append": ('let mut w = vec![String::from("a")];\nlet mut v = Vec::new();\n'
                                           'v.append(&mut w);\nlet s: &str = v.remove(0);\nprintln!("{}", s);',
                                           "&str", "String"),
    "element of a list filled by extend_from_slice": ('let mut v = Vec::new();\nv.extend_from_slice(&["a"]);\n'
                                                      'let s: String = v[0];\nprintln!("{}", s);', "String", "&str"),
    "element that a for takes out of a list filled by extend": (
        'let mut v = Vec::new();\nv.extend(vec!["a"]);\nfor x in v { let s: String = x; println!("{}", s); }',
        "String", "&str"),
    "element of a list filled by extend of references to Strings": (
        'let w = vec![String::from("a")];\nlet mut v = Vec::new();\nv.extend(w.iter());\nlet s: String = v.remove(0);\n'
        'println!("{}", s);', "String", "&String"),
    "element of a list filled inside a closure": ('let mut v = Vec::new();\nlet mut add = || v.extend(["a"]);\nadd();\n'
                                                  'let s: String = v.remove(0);\nprintln!("{}", s);', "String", "&str"),
    "element of a list filled with what a closure gives": (
        'let make = || String::from("a");\nlet mut v = Vec::new();\nv.push(make());\nlet s: &str = v.remove(0);\n'
        'println!("{}", s);', "&str", "String"),
    "what a closure gives": ('let g = || "g";\nlet s: String = g();\nprintln!("{}", s);', "String", "&str"),
    "append to a declared Vec<&str>": ('let mut v: Vec<&str> = Vec::new();\nv.append(&mut vec![String::from("a")]);\n'
                                       'println!("{:?}", v);', "&str", "String"),
    "vec! of references for a Vec<&str>": ('let a = String::from("a");\nlet v = vec![&a];\nlet w: Vec<&str> = v;\n'
                                           'println!("{:?}", w);', "Vec<&str>", "Vec<&String>"),
    # What a generic function gives, once what it is given tells its type parameters.
    "generic function giving back a String": ('let s: &str = id(String::from("a"));\nprintln!("{}", s);',
                                              "&str", "String"),
    "generic function giving back a literal": ('let s: String = id("a");\nprintln!("{}", s);', "String", "&str"),
    "generic function named by a turbofish": ('let s: &str = id::<String>(String::new());\nprintln!("{}", s);',
                                              "&str", "String"),
    "generic function giving an Option": ('let o: Option<String> = wrap("a");\nprintln!("{:?}", o);',
                                          "Option<String>", "Option<&str>"),
    "generic function of two parameters": ('let p: (&str, usize) = pair(String::new(), 3);\nprintln!("{:?}", p);',
                                           "(&str, usize)", "(String, _)"),
    "generic function giving a String": ('let s: &str = show(n);\nprintln!("{}", s);', "&str", "String"),
    "function of lifetimes giving a &str": ('let s: String = longest("a", "b");\nprintln!("{}", s);', "String", "&str"),
    "method of a generic impl": ('let w = Wrap { x: 1 };\nlet s: &str = w.name();\nprintln!("{}", s);',
                                 "&str", "String"),
    "method of a generic impl giving its parameter": (
        'let w = Wrap { x: String::from("a") };\nlet s: &str = w.get();\nprintln!("{}", s);', "&str", "String"),
    "method of a generic impl of a declared type": (
        'fn shown(w: &Wrap<&str>) -> String { w.get() }\n// main\nprintln!("{}", shown(&Wrap { x: "a" }));',
        "String", "&str"),
    "field of a generic struct that new makes": ('let w = Wrap::new(String::new());\nlet s: &str = w.x;\n'
                                                 'println!("{}", s);', "&str", "String"),
    "generic method": ('let w = Wrap { x: 1 };\nlet s: &str = w.pick(String::new());\nprintln!("{}", s);',
                       "&str", "String"),
    "method of a trait on a type parameter": (
        'fn talk<T: Speak>(x: &T) -> usize { let s: &str = x.speak(); s.len() }\n// main\nprintln!("{}", talk(&Dog));',
        "&str", "String"),
    "field of one of two structs that declare it": (
        'struct Tag { name: &\'static str }\n// main\nlet p = Named { name: String::from("x") };\nlet s: &str = p.name;\n'
        'println!("{}", s);', "&str", "String"),
    "field of a parameter, of one of two structs": (
        'struct Tag { name: &\'static str }\nfn shown(t: &Tag) -> String { t.name }\n// main\n'
        'println!("{}", shown(&Tag { name: "x" }));', "String", "&str"),
    "parameter of an impl Trait type": ('fn shown(x: impl std::fmt::Display) -> String { x }\n// main\n'
                                        'println!("{}", shown(n));', "String", "impl Display"),
    # Doors whose asked type is not written where the value is given.
    "break of a loop": ('let s: &str = loop { break String::from("a"); };\nprintln!("{}", s);', "&str", "String"),
    "break to a label": ('let s: String = \'o: loop { loop { break \'o "a"; } };\nprintln!("{}", s);', "String", "&str"),
    "break of a loop given to a function": ('println!("{}", takes(loop { break n.to_string(); }));', "&str", "String"),
    "argument of a closure a bound types": (
        'fn run<F: Fn(&str) -> usize>(f: F) -> usize { f(String::from("ab")) }\n// main\n'
        'println!("{}", run(|s| s.len()));', "&str", "String"),
    "argument of a closure a where clause types": (
        'fn run<F>(f: F) -> usize where F: Fn(String) -> usize { f("ab") }\n// main\n'
        'println!("{}", run(|s| s.len()));', "String", "&str"),
    "argument of an impl Fn": ('fn run(f: impl Fn(&str) -> usize) -> usize { f(String::new()) }\n// main\n'
                               'println!("{}", run(|s| s.len()));', "&str", "String"),
    "argument of a boxed closure": ('fn run(f: Box<dyn Fn(&str) -> usize>) -> usize { f(String::new()) }\n// main\n'
                                    'println!("{}", run(Box::new(|s| s.len())));', "&str", "String"),
    "argument of a &dyn Fn": ('fn run(f: &dyn Fn(String) -> usize) -> usize { f("x") }\n// main\n'
                              'println!("{}", run(&|s| s.len()));', "String", "&str"),
}


def refused_as_the_other_kind(case, tmp_path, before=""):
    """Both refuse the program as a mismatch, and ours names the type asked for and the one given."""
    body, asked, given = case
    built = refused_by_both(in_main(before + body, ITEMS), tmp_path, ("E0308",))
    assert built.returncode == 1 and "uyumsuz türler" in built.stderr, built.stderr
    assert f"hem {asked} hem {given}" in built.stderr, built.stderr


@pytest.mark.parametrize("name", REFUSED)
def test_a_text_of_the_other_kind_is_refused(name, tmp_path):
    refused_as_the_other_kind(REFUSED[name], tmp_path)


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
    "texts whose kind inference finds": """
let a = String::from("ab");
let mut v = Vec::new();
v.push(&a);
let s: &str = v[0];
let mut w = Vec::new();
w.push(a.clone());
let t: &str = &w[0];
let u: String = w[0].clone();
let x: &str = w[0].as_str();
let mut l = Vec::new();
if n > 5 { let o: Option<&str> = l.pop(); println!("{:?}", o); }
l.push(&a);
let later: Option<&str> = l.pop();
let mut filled = Vec::new();
fill_owned(&mut filled);
let q: &str = &filled[0];
let k = vec![&a, "x"];
let arr = ["x", "y"];
let y: &str = arr[1];
let mut pairs = Vec::new();
pairs.push(("p", 1));
let pair: (&str, i32) = pairs[0];
let made = (&a, 2);
let coerced: (&str, i32) = (&a, 3);
println!("{:?} {:?} {:?}", pair, made, coerced);
println!("{} {} {} {} {:?} {:?} {} {:?} {}", s, t, u, x, l, later, q, k, y);
""",
    "what generic functions give": """
fn talk<T: Speak>(x: &T) -> usize { let s: String = x.speak(); let t: &str = &x.speak(); s.len() + t.len() }
fn run(f: impl Fn(&str) -> usize, g: &dyn Fn(String) -> usize) -> usize { let s = String::new(); f(&s) + f("a") + g(s) }
// main
let a = String::from("ab");
let d: &str = id(&a);
let e: &str = id("e");
let f: String = id(a.clone());
let g: Option<&str> = wrap(&a);
let h: (&str, usize) = pair(&a, 3);
let i: &str = longest(&a, "b");
let j: String = show(5);
let k: &str = &show(6);
let c: String = copied(&a);
let w = Wrap { x: 1 };
let m: &str = w.pick(&a);
let o: &str = &w.name();
let p: &str = id::<&str>("p");
let wg = Wrap { x: a.clone() };
let gs: String = wg.get();
let gr: &str = &wg.get();
let wr = Wrap { x: &a };
let rr: &String = wr.get();
let made = Wrap::new("m");
let ms: &str = made.x;
println!("{} {} {} {}", gs, gr, rr, ms);
println!("{} {} {} {:?} {:?} {} {} {} {} {} {} {}", d, e, f, g, h, i, j, k, c, m, o, p);
println!("{} {}", talk(&Dog), run(|s| s.len(), &|s| s.len()));
""",
    "fields of two structs that declare one name": """
struct Tag { name: &'static str }
fn shown(x: impl std::fmt::Display) -> String { x.to_string() }
// main
let p = Named { name: String::from("x") };
let t = Tag { name: "t" };
let s: &str = &p.name;
let u: &str = t.name;
let w: String = t.name.to_string();
let o: String = p.name.clone();
println!("{} {} {} {} {}", s, u, w, o, shown(n));
""",
    "values of loops": """
let a = String::from("ab");
let q: &str = loop { break &a; };
let r: String = 'o: loop { loop { break 'o a.clone(); } };
let s: String = loop { let t: &str = loop { break "a"; }; break t.to_string(); };
let u: String = loop { let f = || loop { break "a"; }; break f().to_string(); };
println!("{} {} {} {}", q, r, s, u);
""",
    "elements taken out of a list of Strings": """
let a = String::from("ab");
let v = vec![a.clone(), String::from("cd")];
let f: &str = v.first().unwrap();
let l: &String = v.last().unwrap();
let g: &str = v.get(1).unwrap();
let o: Option<&String> = v.first();
let c: Option<String> = v.last().cloned();
let n: &str = v.iter().next().unwrap();
let m: String = v.iter().last().unwrap().clone();
let k: Option<&String> = v.iter().find(|s| s.len() == 2);
let t: String = v.clone().into_iter().next().unwrap();
let d: &str = &*v.first().unwrap();
let r: String = v.iter().rev().next().unwrap().to_string();
let h: Option<String> = v.iter().cloned().next();
if let Some(x) = v.first() { let y: &str = x; let z: &String = x; println!("{} {}", y, z); }
match v.get(0) { Some(x) => { let y: &str = x; println!("{}", y); } None => {} }
for x in &v { let y: &str = x; let z: &String = x; println!("{} {}", y, z); }
for x in v.iter() { let y: &str = x; println!("{}", y); }
for x in v.clone() { let y: String = x; println!("{}", y); }
for (i, x) in v.iter().enumerate() { let y: &str = x; println!("{} {}", i, y); }
let mut w = v.clone();
for x in w.iter_mut() { x.push('!'); let y: &str = x; println!("{}", y); }
for x in &mut w { let y: &mut String = x; y.push('?'); }
while let Some(x) = w.pop() { let y: String = x; println!("{}", y); }
println!("{} {} {} {:?} {:?} {} {} {:?} {} {} {} {:?}", f, l, g, o, c, n, m, k, t, d, r, h);
""",
    "elements taken out of a list of &strs": """
let v = vec!["a", "b"];
let f: &str = v.first().unwrap();
let ff: &str = *v.first().unwrap();
let l: &&str = v.last().unwrap();
let c: Option<&str> = v.first().copied();
let n: &str = v.iter().next().unwrap();
let i: &str = v.clone().into_iter().next().unwrap();
let s: String = v.first().unwrap().to_string();
let t: String = v.iter().copied().next().unwrap().to_owned();
let mut w = v.clone();
let p: Option<&str> = w.pop();
let q: &str = w.remove(0);
if let Some(&x) = v.first() { let y: &str = x; println!("{}", y); }
if let Some(x) = v.first() { let y: &str = x; println!("{}", y); }
for x in v.iter().copied() { let y: &str = x; println!("{}", y); }
for &x in &v { let y: &str = x; println!("{}", y); }
for x in v.clone() { let y: &str = x; println!("{}", y); }
match v.first() { Some(&"a") => println!("A"), Some(x) => println!("{}", x), None => {} }
println!("{} {} {} {:?} {} {} {} {} {:?} {}", f, ff, l, c, n, i, s, t, p, q);
""",
    "lists filled by extend, append and extend_from_slice": """
let words = vec!["a", "b"];
let mut v = Vec::new();
v.extend(words.iter().map(|w| w.to_string()));
let s: &str = &v[0];
let mut e = Vec::new();
e.extend(vec![String::from("x")]);
let t: String = e.remove(0);
let mut arr = Vec::new();
arr.extend(["p", "q"]);
let u: &str = arr[0];
let mut ap = Vec::new();
let mut src = vec![String::from("m")];
ap.append(&mut src);
let x: String = ap.pop().unwrap();
let mut sl = Vec::new();
sl.extend_from_slice(&["k".to_string()]);
let y: &str = &sl[0];
let mut refs = Vec::new();
let owned = vec![String::from("r")];
refs.extend(owned.iter());
let z: &String = refs[0];
let mut decl: Vec<&str> = Vec::new();
decl.extend(["d"]);
decl.extend(words.iter());
decl.extend(words.iter().copied());
let mut strs: Vec<String> = Vec::new();
strs.extend(owned.iter().cloned());
strs.extend_from_slice(&owned);
strs.append(&mut vec![String::new()]);
let mut it = Vec::new();
it.extend(owned.clone().into_iter());
let w: String = it.remove(0);
println!("{} {} {} {} {} {} {} {:?} {:?} {}", s, t, u, x, y, z, w, decl, strs, n);
""",
    "elements of parameters' slices and lists": """
fn firsts(v: &[String], w: &Vec<&str>) -> (String, String) {
    let a: &str = v.first().unwrap();
    let b: &str = w.first().unwrap();
    let c: &String = v.iter().next().unwrap();
    let mut out = Vec::new();
    for x in v { let y: &str = x; out.push(y.to_string()); }
    for x in w { let y: &str = x; out.push(y.to_string()); }
    (a.to_string() + c, b.to_string() + &out.concat())
}
// main
let v = vec![String::from("a")];
let w = vec!["b"];
println!("{:?}", firsts(&v, &w));
""",
    "parts that patterns take out of elements": """
let v = vec![Some("a"), None];
let o: Option<&str> = *v.first().unwrap();
let p = vec![("a", String::from("b"))];
for (x, y) in p.clone() { let a: &str = x; let b: String = y; println!("{} {}", a, b); }
for (x, y) in &p { let a: &str = x; let b: &str = y; println!("{} {}", a, b); }
if let Some((x, y)) = p.first() { let a: &str = x; let b: &String = y; println!("{} {}", a, b); }
let q: Vec<Result<String, &str>> = vec![Ok(String::new()), Err("e")];
for r in q { match r { Ok(s) => { let t: String = s; println!("{}", t); } Err(e) => { let f: &str = e; println!("{}", f); } } }
println!("{:?}", o);
""",
    "what a ? takes out": """
fn head(v: &Vec<&str>) -> Option<String> { let s: &str = v.first()?; let t: String = v.last()?.to_string(); Some(s.to_string() + &t) }
fn tail(v: Vec<String>) -> Option<usize> { let s: String = v.into_iter().next()?; Some(s.len()) }
fn parsed(s: &str) -> Result<i32, std::num::ParseIntError> { let x: i32 = s.parse::<i32>()?; Ok(x) }
fn given(o: Option<&str>) -> Result<String, &str> { let s: &str = o.ok_or("none")?; Ok(s.to_string()) }
// main
println!("{:?} {:?} {:?} {:?}", head(&vec!["a"]), tail(vec![String::new()]), parsed("5"), given(Some("q")));
""",
    "references to Strings that extend adds": """
let w = vec![String::from("a")];
let mut v = Vec::new();
v.extend(w.iter());
let s: &str = v[0];
let t: &String = v.remove(0);
let c = vec!["c"];
let mut u = Vec::new();
u.extend(c.iter());
u.push("d");
let d: &str = u[0];
println!("{} {} {}", s, t, d);
""",
    "what closures give, and maps walked": """
use std::collections::HashMap;
// main
let mut m: HashMap<String, String> = HashMap::new();
m.insert("a".to_string(), "b".to_string());
for (k, v) in &m { let a: &str = k; let b: &String = v; println!("{} {}", a, b); }
let f = |x: &str| x.to_string();
let g = || -> &str { "g" };
let mut v = Vec::new();
v.push(f("a"));
let s: &str = &v[0];
let t: &str = g();
let mut w = Vec::new();
w.extend(["p"].iter().map(|x| x.len()));
let o = String::from("o");
let k = || { if o.is_empty() { return "e"; } o.as_str() };
let u: &str = k();
let q: &str = k();
let mut r = Vec::new();
r.extend(v.iter().map(|x| x.as_str()));
let z: &str = r[0];
println!("{} {} {:?} {} {} {}", s, t, w, u, q, z);
""",
    "elements of declared arrays": """
fn f(a: [&str; 2], b: &[String; 1]) -> usize { let s: &str = a.first().unwrap(); let mut n = s.len(); for x in a { let t: &str = x; n += t.len(); } for y in b { let u: &str = y; n += u.len(); } n }
// main
let a: [String; 2] = [String::from("a"), String::from("b")];
let f0: &String = a.first().unwrap();
for x in a.clone() { let s: String = x; println!("{}", s); }
println!("{} {}", f(["a", "b"], &[String::new()]), f0);
""",
    "loop bindings shadowed": """
let v = vec!["a"];
let w = vec![String::from("b")];
for x in &v { let x = x.to_string(); let s: String = x; println!("{}", s); }
for x in w.iter() { let x: &str = x; let s: &str = x; println!("{}", s); }
let x = String::from("c");
for x in v.iter() { println!("{}", x); }
let y: String = x;
println!("{}", y);
""",
    "texts taken out of maps and sets": """
use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};
// main
let mut m = HashMap::new();
m.insert(String::from("a"), String::from("x"));
{
    let s: &str = m.get("a").unwrap();
    let t: &str = &m["a"];
    let k = String::from("a");
    let u: &String = m.get(&k).unwrap();
    let c: Option<String> = m.get("a").cloned();
    let vals: Vec<String> = m.values().cloned().collect::<Vec<String>>();
    println!("{} {} {} {:?} {:?}", s, t, u, c, vals);
}
for (key, val) in &m { let a: &str = key; let b: &String = val; println!("{} {}", a, b); }
for (key, val) in m.iter_mut() { val.push_str(key); }
let e: &mut String = m.entry(String::from("b")).or_insert(String::from("y"));
e.push('!');
let mut w = HashMap::new();
w.insert("a", 1);
let x: Option<i32> = w.get("a").copied();
let k = String::from("k2");
let mut r: BTreeMap<&str, &str> = BTreeMap::new();
r.insert("k", "v");
r.insert(&k, &k);
let (fk, fv) = r.iter().next().unwrap();
let f1: &str = fk;
let f2: &str = fv;
let mut set = BTreeSet::new();
set.insert(k.clone());
{
    let first: &String = set.iter().next().unwrap();
    let st: &str = set.iter().next().unwrap();
    println!("{} {}", first, st);
}
let taken: String = set.take("k2").unwrap();
let mut counts: HashMap<&str, usize> = HashMap::new();
*counts.entry(&k).or_insert(0) += n;
*counts.entry("z").or_default() += 1;
let mut words = HashMap::new();
words.entry("w").or_insert(Vec::new()).push(String::from("q"));
let ws: &Vec<String> = &words["w"];
let removed: Option<String> = m.remove("a");
println!("{:?} {} {} {} {:?} {:?} {}", x, f1, f2, taken, counts.get("z"), ws, takes(&k));
println!("{:?} {:?}", removed, m);
let mut hs = HashSet::new();
hs.insert("a");
let h: Option<&&str> = hs.get("a");
let hv: &str = hs.iter().next().unwrap();
let hc: String = hs.iter().next().unwrap().to_string();
for v in &hs { let q: &str = v; println!("{}", q); }
for v in hs.clone() { let q: &str = v; println!("{}", q); }
for (kk, vv) in r.clone() { let q: &str = kk; let p: &str = vv; println!("{} {}", q, p); }
let ks: Vec<&&str> = r.keys().collect();
let vs: Vec<&str> = r.values().copied().collect();
let owned: String = m.get("b").unwrap().clone();
let mut e2 = HashMap::new();
e2.entry(String::from("a")).and_modify(|v: &mut String| v.push('x')).or_insert(String::from("z"));
let last: &str = e2.values().last().unwrap();
let mut later = BTreeMap::new();
if n > 5 { let s: &str = later["a"]; println!("{}", s); }
later.insert("a", "b");
println!("{:?} {} {} {:?} {:?} {} {} {:?}", h, hv, hc, ks, vs, owned, last, later);
let mut em: HashMap<&str, i32> = HashMap::new();
em.extend(vec![(k.as_str(), 1)]);
let mut es: HashSet<i32> = HashSet::new();
es.extend(&[1]);
let mut ew = HashMap::new();
ew.extend(vec![(String::from("k"), "v")]);
let ev: &str = ew["k"];
let mut eb: BTreeSet<String> = BTreeSet::new();
eb.extend(vec![String::from("x")].iter().cloned());
println!("{:?} {:?} {} {:?}", em, es, ev, eb);
let fm = HashMap::from([("a", String::from("x"))]);
let fs: &str = &fm["a"];
let fb = BTreeSet::from(["a", "b"]);
let ft: &str = fb.iter().next().unwrap();
let fd = std::collections::VecDeque::from([String::from("r")]);
let fw: &String = &fd[0];
let fr = BTreeMap::from([(k.as_str(), 1)]);
let fz: Vec<&str> = fr.keys().copied().collect();
println!("{} {} {} {:?}", fs, ft, fw, fz);
""",
    "patterns behind a reference and closures' parameters": """
use std::collections::HashMap;
// main
let v = vec!["a", "bb"];
let w = vec![String::from("c"), String::from("dd")];
for &x in &v { let s: &str = x; println!("{}", s); }
for &x in v.iter() { println!("{}", takes(x) + n); }
if let Some(&x) = v.first() { let s: &str = x; println!("{}", s); }
if let Some(&ref x) = w.first() { let s: &str = x; println!("{}", s); }
let pairs = vec![("a", 1), ("b", 2)];
for &(a, b) in &pairs { let s: &str = a; println!("{} {}", s, b); }
for (i, &x) in v.iter().enumerate() { let s: &str = x; println!("{} {}", i, s); }
for (a, b) in pairs.iter() { let s: &str = a; let t: &&str = a; println!("{} {} {}", s, t, b); }
v.iter().for_each(|x| { let s: &str = x; println!("{}", s); });
w.iter().for_each(|x| { let s: &str = x; let t: &String = x; println!("{} {}", s, t); });
let lens: Vec<usize> = w.iter().map(|x| { let s: &str = x; s.len() }).collect();
let owned: Vec<String> = w.iter().map(|x| { let s: String = x.clone(); s }).collect();
let kept: Vec<&String> = w.iter().filter(|x| { let s: &str = x; !s.is_empty() }).collect();
let found = v.iter().find(|&&x| { let s: &str = x; s == "a" });
let total = w.iter().fold(n, |acc, x| { let s: &str = x; acc + s.len() });
let longest = w.iter().max_by_key(|x| { let s: &str = x; s.len() });
let mut sorted = w.clone();
sorted.sort_by(|a, b| { let s: &str = a; s.cmp(b) });
sorted.sort_by_key(|a| { let s: String = a.to_string(); s });
sorted.retain(|x| { let s: &str = x; !s.is_empty() });
let any = w.iter().any(|x| { let s: &String = x; s.is_empty() });
let by_value: Vec<usize> = w.clone().into_iter().map(|x| { let s: String = x; s.len() }).collect();
let paired: Vec<usize> = pairs.iter().map(|(a, b)| { let s: &str = a; s.len() + *b as usize }).collect();
let paired2: Vec<usize> = pairs.iter().map(|&(a, b)| { let s: &str = a; s.len() + b as usize }).collect();
let red = v.iter().copied().reduce(|a, b| { let s: &str = a; if s.len() > b.len() { a } else { b } });
let o: Option<&str> = Some("q");
let m1 = o.map(|x| { let s: &str = x; s.len() });
let f1 = o.filter(|x| { let s: &str = x; !s.is_empty() });
let mut m = HashMap::new();
m.insert("k", String::from("v"));
m.values().for_each(|x| { let s: &str = x; println!("{}", s); });
m.iter().for_each(|(k, x)| { let s: &str = k; let t: &String = x; println!("{} {}", s, t); });
m.retain(|k, x| { let s: &str = k; let t: &str = x; s.len() + t.len() > 0 });
let pos = v.iter().position(|x| { let s: &str = x; s == "bb" });
let arr = ["x", "y"];
let up = arr.map(|x| { let s: &str = x; s.to_uppercase() });
println!("{:?} {:?} {:?} {:?} {} {:?} {:?} {} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", lens, owned, kept, found, total, longest, sorted, any, by_value, paired, paired2, red, m1, f1, pos, up, m);
""",
    "lists filled through functions given by name": """
fn up(x: &&str) -> String { x.to_uppercase() }
// main
let xs = vec!["a"];
let ys = vec![String::from("b")];
let f = |x: &&str| x.to_string();
let mut v = Vec::new();
v.extend(xs.iter().map(f));
let s: &str = &v[0];
let mut w = Vec::new();
w.extend(xs.iter().map(up));
let t: String = w[0].clone();
let mut u = Vec::new();
u.extend(ys.clone().into_iter().map(id));
let q: &String = &u[0];
let mut z = Vec::new();
z.extend(xs.iter().copied().map(String::from));
let r: &str = &z[0];
let mut c = Vec::new();
c.extend(xs.iter().map(id));
let d: &str = c[0];
println!("{} {} {} {} {}", s, t, q, r, d);
""",
    "collections collected": """
use std::collections::{BTreeMap, HashMap, HashSet, VecDeque};
fn count(m: &HashMap<&str, usize>) -> usize { m.len() }
// main
let xs = vec!["a", "bb"];
let ys = vec![String::from("c")];
let v: Vec<String> = xs.iter().map(|s| s.to_string()).collect();
let w: Vec<&str> = xs.iter().copied().collect();
let r: Vec<&String> = ys.iter().collect();
let m: BTreeMap<&str, usize> = xs.iter().map(|s| (*s, s.len())).collect();
let b: BTreeMap<String, usize> = ys.iter().map(|s| (s.clone(), s.len())).collect();
let h: HashSet<&str> = ys.iter().map(|s| s.as_str()).collect();
let t = xs.iter().map(|s| s.to_string()).collect::<Vec<_>>();
let first: &str = &t[0];
let u = xs.iter().map(|s| (*s, 1)).collect::<BTreeMap<_, _>>();
let k: &str = u.keys().next().unwrap();
let q: VecDeque<&str> = xs.iter().copied().collect();
let d: Vec<_> = xs.iter().map(|s| s.to_string()).collect();
let e: &str = &d[0];
let bm: BTreeMap<_, _> = xs.iter().map(|s| (*s, s.len())).collect();
let bk: &str = bm.keys().next().unwrap();
println!("{:?} {} {:?} {}", d, e, bm, bk);
let mut filled = HashMap::new();
filled.insert("k", 1);
println!("{:?} {:?} {:?} {:?} {:?} {:?} {} {:?} {} {:?} {}", v, w, r, m, b, h, first, u, k, q, count(&filled));
""",
    "Options that a let binds": """
fn given(o: Option<&str>) -> usize { o.map_or(0, |s| s.len()) }
// main
let s = String::from("ab");
let o = Some("a");
let t = o.map(|x| { let y: &str = x; y.len() });
let p = Some(&s);
let q: Option<&String> = p;
let r: Option<&str> = Some(&s);
let u = given(Some(&s)) + given(Some("x")) + given(o);
let v: Vec<Option<&str>> = vec![Some(&s), Some("x"), None];
let w = Some(s.clone());
let x: String = w.unwrap();
let mut l = Vec::new();
l.push(Some("k"));
let z: Option<&str> = l[0];
println!("{:?} {:?} {:?} {} {:?} {} {:?}", t, q, r, u, v, x, z);
""",
}


@pytest.mark.parametrize("name", BUILDS)
def test_the_kind_asked_for_builds(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(BUILDS[name], ITEMS), tmp_path)
    assert ours == theirs


# A `&str` bound by a `let` from a slice of a `String` has no `as_str` (`str`'s own is not stable: E0658), as one
# that a literal or a `trim` makes has none, nor an element of a list filled with them.
@pytest.mark.parametrize("made", ["let t = &a[..];\nprintln!(\"{}\", t.as_str());",
                                  "let t = &a[1..];\nprintln!(\"{}\", t.as_str());",
                                  "let t = a.trim();\nprintln!(\"{}\", t.as_str());",
                                  "let mut v = Vec::new();\nv.push(&a[..]);\nprintln!(\"{}\", v[0].as_str());",
                                  "let v = vec![a.trim()];\nprintln!(\"{}\", v[0].as_str());"])
def test_as_str_of_a_slice_bound_by_a_let_is_refused(made, tmp_path):
    body = f'let a = String::from("ab");\n{made}'
    built = refused_by_both(in_main(body, ITEMS), tmp_path, ("E0658",))
    assert built.returncode == 1 and "'as_str' yöntemi yok" in built.stderr, built.stderr


# An `extend` of a declared list by texts of the other kind: rustc finds no `Extend` of them (E0271, E0277).
@pytest.mark.parametrize("made", ['let mut v: Vec<String> = Vec::new();\nv.extend(["a"]);',
                                  'let mut v: Vec<&str> = Vec::new();\nv.extend(vec![String::from("a")]);',
                                  'let mut v: Vec<String> = Vec::new();\nv.extend_from_slice(&["a"]);',
                                  'let mut v: std::collections::HashMap<String, i32> = std::collections::HashMap::new();\n'
                                  'v.extend(vec![("a", 1)]);',
                                  'let mut v: std::collections::BTreeSet<&str> = std::collections::BTreeSet::new();\n'
                                  'v.extend(vec![String::from("a")]);'])
def test_an_extend_by_the_other_kind_is_refused(made, tmp_path):
    built = refused_by_both(in_main(made + '\nprintln!("{:?}", v);', ITEMS), tmp_path, ("E0271", "E0277", "E0308"))
    assert built.returncode == 1 and "uyumsuz türler" in built.stderr, built.stderr


# An element of a map or a set has the collection's key or value type by every door that takes one out, and the
# collection's type is learnt from what is put in first (a declared type, `insert`, `entry`, `or_insert`), used
# before or after; a text of the other kind there is refused as rustc refuses it (E0308).
KEYED = "use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet};\n// main\n"
STRS = 'let mut m: HashMap<&str, &str> = HashMap::new();\nm.insert("a", "x");\n'
FILLED = 'let mut m = BTreeMap::new();\nm.insert("a", "x");\n'
OWNED = 'let mut m = HashMap::new();\nm.insert(String::from("a"), String::from("x"));\n'
KEYED_REFUSED = {
    "get of a declared map": (STRS + 'let s: &String = m.get("a").unwrap();', "&String", "&&str"),
    "index of a declared map": (STRS + 'let s: String = m["a"];', "String", "&str"),
    "get and copied of a filled map": (FILLED + 'let s: String = m.get("a").copied().unwrap();', "String", "&str"),
    "get_mut of a filled map": (FILLED + 'let s: String = *m.get_mut("a").unwrap();', "String", "&str"),
    "if let of a get": (FILLED + 'if let Some(v) = m.get("a") { let s: String = *v; println!("{}", s); }',
                        "String", "&str"),
    "remove": (FILLED + 'let s: String = m.remove("a").unwrap();', "String", "&str"),
    "remove of a map of Strings": (OWNED + 'let s: &str = m.remove("a").unwrap();', "&str", "String"),
    "values": (FILLED + 'for v in m.values() { let s: &String = v; println!("{}", s); }', "&String", "&&str"),
    "values_mut": (FILLED + 'for v in m.values_mut() { let s: String = *v; println!("{}", s); }', "String", "&str"),
    "keys": (OWNED + 'for k in m.keys() { let s: String = k; println!("{}", s); }', "String", "&String"),
    "iter": (FILLED + 'for (_, v) in m.iter() { let s: String = *v; println!("{}", s); }', "String", "&str"),
    "for over a reference to it": (FILLED + 'for (k, _) in &m { let s: String = *k; println!("{}", s); }',
                                   "String", "&str"),
    "for over it": (FILLED + 'for (_, v) in m { let s: String = v; println!("{}", s); }', "String", "&str"),
    "into_iter of Strings": (OWNED + 'for (k, _) in m.into_iter() { let s: &str = k; println!("{}", s); }',
                             "&str", "String"),
    "what or_insert gives": (FILLED + 'let s: String = *m.entry("b").or_insert("y");', "String", "&str"),
    "a map filled by entry": ('let mut m = HashMap::new();\n*m.entry("w").or_insert(0) += 1;\n'
                              'let s: String = m.keys().next().unwrap().clone();', "String", "&str"),
    "a use before the map is filled": ('let mut m = BTreeMap::new();\n'
                                       'if n > 5 { let s: String = m["a"]; println!("{}", s); }\nm.insert("a", "x");',
                                       "String", "&str"),
    "insert after the map is filled": (OWNED + 'm.insert(String::from("b"), "y");', "String", "&str"),
    "entry of a declared map": ('let mut m: HashMap<String, usize> = HashMap::new();\n*m.entry("a").or_insert(0) += 1;',
                                "String", "&str"),
    "or_insert of a declared map": ('let mut m: HashMap<&str, String> = HashMap::new();\nm.entry("a").or_insert("x");',
                                    "String", "&str"),
    "iter of a set": ('let mut s = HashSet::new();\ns.insert("a");\nlet t: String = s.iter().next().unwrap().clone();',
                      "String", "&str"),
    "for over a set": ('let mut s = BTreeSet::new();\ns.insert(String::from("a"));\n'
                       'for x in s { let t: &str = x; println!("{}", t); }', "&str", "String"),
    "take of a set": ('let mut s = HashSet::new();\ns.insert(String::from("a"));\nlet t: &str = s.take("a").unwrap();',
                      "&str", "String"),
    "a map made from an array": ('let m = HashMap::from([("a", String::from("x"))]);\nlet s: &str = m["a"];',
                                 "&str", "String"),
    "a set made from an array": ('let m = BTreeSet::from(["a", "b"]);\nlet s: String = *m.iter().next().unwrap();',
                                 "String", "&str"),
    "a set filled by extend": ('let mut s = HashSet::new();\ns.extend(vec!["a"]);\n'
                               'let t: String = s.into_iter().next().unwrap();', "String", "&str"),
    "get of a declared set": ('let mut s: HashSet<&str> = HashSet::new();\ns.insert("a");\n'
                              'let t: &String = s.get("a").unwrap();', "&String", "&&str"),
}


@pytest.mark.parametrize("name", KEYED_REFUSED)
def test_a_text_taken_out_of_a_map_or_a_set_is_of_its_kind(name, tmp_path):
    refused_as_the_other_kind(KEYED_REFUSED[name], tmp_path, KEYED)


# What a pattern behind a `&` (`for &x in &v`, `Some(&x)`, `&(a, b)`) and a closure's parameter that an adapter of a
# walk gives its items to (`for_each(|x| ..)`, `map(|(a, b)| ..)`, `filter(|x| ..)`, `fold`, `sort_by`) bind is of the
# item's type, with the references taken off that the pattern takes off.
BOUND_REFUSED = {
    "for over a reference behind &": ('let v = vec!["a"];\nfor &x in &v { let s: String = x; println!("{}", s); }',
                                      "String", "&str"),
    "Some behind &": ('let v = vec!["a"];\nif let Some(&x) = v.first() { let s: String = x; println!("{}", s); }',
                      "String", "&str"),
    "a tuple behind &": ('let v = vec![("a", 1)];\nfor &(a, b) in &v { let s: String = a; println!("{} {}", s, b); }',
                         "String", "&str"),
    "& inside a tuple": ('let v = vec!["a"];\n'
                         'for (i, &x) in v.iter().enumerate() { let s: String = x; println!("{} {}", i, s); }',
                         "String", "&str"),
    "for_each": ('let v = vec!["a"];\nv.iter().for_each(|x| { let s: String = *x; println!("{}", s); });',
                 "String", "&str"),
    "map of pairs": ('let v = vec![("a", String::new())];\n'
                     'let w: Vec<usize> = v.iter().map(|(a, b)| { let s: String = *a; s.len() + b.len() }).collect();\n'
                     'println!("{:?}", w);', "String", "&str"),
    "filter": ('let v = vec!["a"];\n'
               'let w: Vec<&&str> = v.iter().filter(|x| { let s: &String = **x; s.is_empty() }).collect();\n'
               'println!("{:?}", w);', "&String", "&str"),
    "values of a map": ('let mut m = std::collections::HashMap::new();\nm.insert("a", "x");\n'
                        'm.values().for_each(|v| { let s: String = *v; println!("{}", s); });', "String", "&str"),
    "fold": ('let v = vec!["a"];\nlet t = v.iter().fold(0, |acc, x| { let s: String = *x; acc + s.len() });\n'
             'println!("{}", t);', "String", "&str"),
    "sort_by": ('let mut v = vec!["b", "a"];\nv.sort_by(|a, b| { let s: &String = a; s.cmp(b) });\n'
                'println!("{:?}", v);', "&String", "&&str"),
    # A list filled by an extend through a function or a closure given by name is of what that gives.
    "extend through a closure given by name": (
        'let xs = vec!["a"];\nlet f = |x: &&str| x.to_string();\nlet mut v = Vec::new();\nv.extend(xs.iter().map(f));\n'
        'let s: &str = v[0];\nprintln!("{}", s);', "&str", "String"),
    "extend through a function given by name": (
        'fn up(x: &&str) -> String { x.to_uppercase() }\n// main\nlet xs = vec!["a"];\nlet mut v = Vec::new();\n'
        'v.extend(xs.iter().map(up));\nlet s: &str = v[0];\nprintln!("{}", s);', "&str", "String"),
    "extend through a generic function": (
        'let xs = vec![String::from("a")];\nlet mut v = Vec::new();\nv.extend(xs.into_iter().map(id));\n'
        'let s: &str = v[0];\nprintln!("{}", s);', "&str", "String"),
    "map of an Option a let binds": ('let o = Some("a");\nlet t = o.map(|x| { let s: String = x; s });\n'
                                     'println!("{:?}", t);', "String", "&str"),
    "an Option of a reference to a String": ('let s = String::from("a");\nlet o = Some(&s);\n'
                                             'let p: Option<&str> = o;\nprintln!("{:?}", p);', "Option<&str>",
                                             "Option<&String>"),
    "map of a declared Option": ('let o: Option<&str> = Some("a");\nlet t = o.map(|x| { let s: String = x; s });\n'
                                 'println!("{:?}", t);', "String", "&str"),
}


@pytest.mark.parametrize("name", BOUND_REFUSED)
def test_what_a_reference_pattern_or_a_closure_parameter_binds_is_of_the_item(name, tmp_path):
    refused_as_the_other_kind(BOUND_REFUSED[name], tmp_path)


# A `collect` makes a collection of its items' own type, which rustc coerces nowhere (E0277), whether the type is
# declared where it goes or written in its turbofish and the elements taken out after (E0308).
@pytest.mark.parametrize("made", ['let v: Vec<String> = ["a"].iter().map(|s| *s).collect();',
                                  'let v: std::collections::HashMap<String, usize> = ["a"].iter().map(|s| (*s, 1)).collect();',
                                  'let w = vec![String::from("a")];\nlet v: Vec<&str> = w.iter().collect();',
                                  'let w = vec![String::from("a")];\nlet v = w.iter().collect::<Vec<&String>>();\n'
                                  'let s: String = v[0];',
                                  'let v = ["a"].iter().map(|s| s.to_string()).collect::<Vec<_>>();\nlet s: &str = v[0];',
                                  'let v: Vec<_> = ["a"].iter().map(|s| s.to_string()).collect();\nlet s: &str = v[0];',
                                  'let v = ["a"].iter().map(|s| (*s, 1)).collect::<std::collections::BTreeMap<_, _>>();\n'
                                  'let s: String = *v.keys().next().unwrap();'])
def test_a_collect_into_the_other_kind_is_refused(made, tmp_path):
    built = refused_by_both(in_main(made + '\nprintln!("{:?}", v);', ITEMS), tmp_path, ("E0277", "E0308"))
    assert built.returncode == 1 and "uyumsuz türler" in built.stderr, built.stderr
