"""The library's methods that first programs reach for, judged by rustc: each program is built by rustc and by forj,
and the exit status and what is printed must agree; and the methods that only a `String` has, which a `&str` lacks,
refused on a `&str` as rustc refuses them, beside the nearest calls that rustc builds."""

import subprocess

import pytest

from tests.script_tools import FORJ, RUNNER, compiled, in_main, judged_by_rustc, marked_line, refused_by_both

PRELUDE = """
fn named() -> String { String::from("ab") }
"""

# A method that only a `String` has, called on what inference knows to be a `&str`, by each door that makes one: a
# literal, a declared `&str`, a parameter, `as_str`, what `trim`, `lines` and `split` give, an element of a list of literals.
# Each marks with `// here` the line that rustc refuses.
ON_STR = {
    "a literal in a local": ('let mut t = "abc";\nt.push_str("d"); // here\nprintln!("{}", t);', "push_str"),
    "a declared &str": ('let t: &str = "abc";\nt.truncate(1); // here', "truncate"),
    "a parameter": ('fn f(t: &str) -> String {\n    let mut t2 = t;\n    t2.push(\'a\'); // here\n    t2.to_string()\n}\n'
                    '// main\nprintln!("{}", f("x"));', "push"),
    "a String's as_str": ('let s = named();\nlet t = s.as_str();\nprintln!("{}", t.capacity()); // here', "capacity"),
    "what trim gives": ('let mut w = " a ".trim();\nlet c = w.pop(); // here\nprintln!("{:?}", c);', "pop"),
    "what lines binds": ('let s = named();\nfor l in s.lines() {\n    l.push_str("b"); // here\n}', "push_str"),
    "a piece of split": ('let mut p = "a b".split(\' \').next().unwrap();\np.clear(); // here', "clear"),
    "an element of a list of literals": ('let v = vec!["ab", "cd"];\nfor w in v.iter() {\n'
                                         '    println!("{}", w.capacity()); // here\n}', "capacity"),
    "a literal's retain": ('let mut t = "abc";\nt.retain(|c| c != \'b\'); // here', "retain"),
    "a literal's remove": ('let mut t = "abc";\nt.remove(0); // here', "remove"),
    "a literal's drain": ('let mut t = "abc";\nlet d: String = t.drain(..1).collect(); // here', "drain"),
    "a literal's split_off": ('let mut t = "abc";\nlet u = t.split_off(1); // here', "split_off"),
    "a literal's extend": ('let mut t = "abc";\nt.extend([\'x\']); // here', "extend"),
}


@pytest.mark.parametrize("name", ON_STR)
def test_a_method_only_a_string_has_is_refused_on_a_str(name, tmp_path):
    body, method = ON_STR[name]
    source = in_main(body, PRELUDE)
    ours = refused_by_both(source, tmp_path, ("E0599",))
    assert ours.returncode == 1
    assert f"{marked_line(source)}. satır: &str üzerinde '{method}' yöntemi yok" in ours.stderr, ours.stderr


# The nearest that rustc builds: a `String` however it is made from a `&str` (each of `to_owned`, `to_string`,
# `String::from`, `format!`, `into`, `repeat`, a `collect`, `to_uppercase`, `replace`, `concat`, `join`), reached by
# `&mut String` and `&String` and through a field, an element, an `Option` and a map, keeps every method of a `String`.
AGREED = {
    "a String made from a &str": """
let t: &str = "abc";
let mut o = t.to_owned(); o.push('x');
let mut p = t.to_string(); p.pop();
let mut q = String::from(t); q.clear();
let mut f = format!("{}", t); f.insert(0, '-');
let mut r: String = t.into(); r.remove(0);
let mut u = t.repeat(2); u.truncate(4);
let mut c: String = t.chars().rev().collect(); c.retain(|x| x != 'b');
let mut up = t.to_uppercase(); up.insert_str(1, "__");
let mut rp = t.replace("a", "z"); rp.extend(['!']);
let texts = ["a", "b"];
let mut joined = texts.join("-"); joined.push('.');
let mut cat = texts.concat(); cat.push_str("!");
println!("{} {} {:?} {} {} {} {} {} {} {} {}", o, p, q, f, r, u, c, up, rp, joined, cat);""",
    "a String behind a reference": """
fn grow(s: &mut String) { s.push_str("!"); s.truncate(3); }
fn size(s: &String) -> usize { s.len() }
// main
let mut s = String::from("ab");
grow(&mut s);
let r: &mut String = &mut s;
r.insert(0, '>');
let t = s.as_str();
println!("{} {} {}", t, t.len(), size(&s));""",
    "a String in a field, a list, an Option and a map": """
struct W { s: String }
// main
let mut w = W { s: "a".into() };
w.s.push_str("b");
let mut o: Option<String> = Some("q".to_string());
if let Some(x) = o.as_mut() { x.push('!'); }
let mut m = std::collections::HashMap::new();
m.insert(1, String::new());
m.get_mut(&1).unwrap().push('z');
m.entry(2).or_insert_with(String::new).push_str("y");
let mut words: Vec<String> = "a b".split(' ').map(String::from).collect();
words[1].push('#');
for e in words.iter_mut() { e.insert(0, '<'); }
println!("{} {:?} {:?} {:?}", w.s, o, m.get(&1), words);""",
    "a &str that is only read": """
let mut s = "abc";
s = &s[1..];
println!("{} {:?} {:?} {}", s, s.get(1..), s.get(5..), s.to_uppercase());""",
}


@pytest.mark.parametrize("name", AGREED)
def test_the_nearest_calls_that_rustc_builds_agree(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(AGREED[name], PRELUDE), tmp_path)
    assert ours == theirs and theirs[0] == 0


# A text is sliced by a range only: `get` with a position, which rustc refuses where it sees the types, is a panic
# that names the method where inference does not follow the text.
def test_a_text_got_at_a_position_is_a_panic(tmp_path):
    source = in_main('let c = std::cell::RefCell::new(String::from("abc"));\nprintln!("{:?}", c.borrow().get(1));')
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "" and "'get'" in ran.stderr, ran.stderr
