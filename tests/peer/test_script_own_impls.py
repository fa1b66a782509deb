"""The program's own traits on the library's types, judged by rustc: a method that an impl of the program's gives an
integer, a float, a `char`, a `bool`, a text, a list, a tuple, an `Option` or a map runs for a value of that type by
`.`, by the trait's path, by `<T as Trait>::`, by the type's path, through a generic bound, through `&`, `&mut` and
`Box`, and as the trait's default method, while a method that the library type has of its own still comes first;
what the machine cannot tell apart is refused or stops with a panic that names both."""

import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUNNER, RUSTC, compiled, in_main, judged_by_rustc, refused_by_both

PRELUDE = """use std::collections::HashMap;
trait Show {
    fn show(&self) -> String;
    fn twice(&self) -> String { format!("{}{}", self.show(), self.show()) }
}
impl Show for i32 { fn show(&self) -> String { format!("i{}", self) } }
impl Show for i64 { fn show(&self) -> String { format!("L{}", self) } }
impl Show for u8 { fn show(&self) -> String { format!("b{}", self) } }
impl Show for f64 { fn show(&self) -> String { format!("f{}", self) } }
impl Show for char { fn show(&self) -> String { format!("c{}", self) } }
impl Show for bool { fn show(&self) -> String { format!("?{}", self) } }
impl Show for str { fn show(&self) -> String { format!("s{}", self) } }
impl<T: Show> Show for Vec<T> {
    fn show(&self) -> String { self.iter().map(|x| x.show()).collect::<Vec<_>>().join(",") }
}
impl Show for Option<i32> { fn show(&self) -> String { format!("o{:?}", self) } }
impl Show for (i32, char) { fn show(&self) -> String { format!("t{}{}", self.0, self.1) } }
impl Show for HashMap<String, i32> { fn show(&self) -> String { format!("m{}", self.len()) } }
struct P;
impl Show for P { fn show(&self) -> String { "P".to_string() } }
fn all<T: Show + ?Sized>(x: &T) -> String { x.show() }
fn by_type<T: Show>(x: T) -> String { x.twice() }

// A library type's own method comes first; these only share its name.
trait Counted { fn count(&self) -> usize; fn len(&self) -> usize; }
impl Counted for String { fn count(&self) -> usize { 42 } fn len(&self) -> usize { 99 } }
impl Counted for Vec<i32> { fn count(&self) -> usize { 7 } fn len(&self) -> usize { 98 } }
trait Signed { fn abs(&self) -> i32; fn tripled(&self) -> i32; fn abs_twice(&self) -> i32 { self.abs() * 2 } }
impl Signed for i32 { fn abs(&self) -> i32 { -1 } fn tripled(&self) -> i32 { self * 3 } }
fn abs_of<T: Signed>(x: &T) -> i32 { x.abs() }
fn abs_where<T>(x: T) -> i32 where T: Signed { x.abs() }

trait Bump { fn bump(&mut self); fn get(&self) -> i32; }
impl Bump for i32 { fn bump(&mut self) { *self += 1; } fn get(&self) -> i32 { *self * 10 } }
impl Bump for f64 { fn bump(&mut self) { *self += 0.5; } fn get(&self) -> i32 { *self as i32 } }
fn bump_twice(r: &mut i32) { r.bump(); Bump::bump(r); }
fn bump_any<T: Bump>(x: &mut T) { x.bump(); }

trait Grow { fn grow(&mut self); }
impl Grow for String { fn grow(&mut self) { self.push('!'); } }
impl Grow for Vec<i32> { fn grow(&mut self) { self.push(0); } }
"""

CASES = {
    "each receiver by a dot": 'println!("{} {} {} {}", 5.show(), 5i64.show(), 7u8.show(), 2.5.show());\n'
                              'println!("{} {} {}", \'x\'.show(), true.show(), "ab".show());\n'
                              'println!("{} {} {}", vec![1, 2].show(), Some(3).show(), (1, \'q\').show());\n'
                              'let mut m = HashMap::new();\nm.insert(String::from("a"), 1);\nprintln!("{}", m.show());',
    "typed places": 'let x: i64 = n as i64;\nlet y: u8 = 3;\nlet f = 1.5;\nlet s = String::from("q");\n'
                    'println!("{} {} {} {}", x.show(), y.show(), f.show(), s.show());',
    "a default method": 'println!("{} {} {} {}", 4.twice(), "z".twice(), vec![\'a\'].twice(), P.twice());',
    "by the trait's path": 'println!("{} {} {} {}", Show::show(&7), Show::show("w"), Show::twice(&P), '
                           'Show::show(&vec![1u8]));',
    "by <T as Trait>": 'println!("{} {} {}", <i32 as Show>::show(&8), <i64 as Show>::show(&8), '
                       '<P as Show>::twice(&P));',
    "by the type's path": 'println!("{} {} {}", i32::show(&9), str::show("v"), u8::twice(&2));',
    "through a generic bound": 'println!("{} {} {} {}", all(&4), all(&vec![5]), all("q"), all(&Some(1)));\n'
                               'println!("{} {} {}", by_type(6), by_type(\'c\'), by_type(vec![true]));',
    "through references and a box": 'let r = &&4;\nlet b = Box::new(3i64);\nlet s = String::from("k");\n'
                                    'let t = &s;\nprintln!("{} {} {} {}", r.show(), b.show(), t.show(), (&5).show());',
    "the library's own first": 'let s = String::from("abc");\nlet v = vec![1, 2, 3];\n'
                               'println!("{} {} {}", s.len(), Counted::len(&s), <String as Counted>::len(&s));\n'
                               'println!("{} {} {}", s.count(), v.count(), v.len());\n'
                               'println!("{} {} {}", String::len(&s), Counted::len(&v), Vec::len(&v));\n'
                               'println!("{} {} {}", (-4).abs(), Signed::abs(&-4), 5.tripled());\n'
                               'let y: i32 = -4;\nprintln!("{} {} {}", i32::abs(y), <i32 as Signed>::abs(&y), y.tripled());',
    # A value of a type parameter, and `self` in a default method, have only the methods of what bounds them.
    "a bound's method before the type's own": 'let y: i32 = -4;\n'
                                              'println!("{} {} {}", abs_of(&y), abs_where(y), y.abs_twice());',
    "a number changed through &mut self": 'let mut x = 5;\nx.bump();\nBump::bump(&mut x);\n<i32 as Bump>::bump(&mut x);\n'
                                          'bump_twice(&mut x);\nbump_any(&mut x);\nlet r = &mut x;\nr.bump();\n'
                                          'let mut f = 1.0;\nfor _ in 0..3 { f.bump(); }\nlet mut c = || x.bump();\n'
                                          'c();\nprintln!("{} {} {} {}", x, x.get(), f, f.get());\n'
                                          'let mut v = vec![1, 2];\nlet mut t = (1, vec![3]);\nv[0].bump();\n'
                                          'Bump::bump(&mut v[1]);\nt.0.bump();\nt.1[0].bump();\n'
                                          'println!("{:?} {:?}", v, t);',
    "a change through &mut self": 'let mut t = String::from("hi");\nt.grow();\nGrow::grow(&mut t);\n'
                                  'let mut v = vec![1];\nv.grow();\n<Vec<i32> as Grow>::grow(&mut v);\n'
                                  'println!("{} {:?}", t, v);',
}


def program(body):
    return in_main(body, PRELUDE)


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(program(CASES[name]), tmp_path)
    assert ours == theirs


def refused(source, folder):
    path = folder / "refused.rs"
    path.write_text(source)
    return subprocess.run([FORJ, "build", path], capture_output=True, text=True)


# The machine finds a library type's method by the kind of the value, so two impls whose types are of one kind when
# the program runs are refused by name, where rustc tells them apart; so are two traits that give one type methods
# of one name, which rustc refuses where the call is made (E0034). A `String`'s and a `str`'s are the exception.
@pytest.mark.parametrize("impls, call", [
    ("impl S for Vec<i32> { fn s(&self) -> i32 { 1 } }\nimpl S for Vec<char> { fn s(&self) -> i32 { 2 } }",
     "vec![1].s()"),
    ("impl S for (i32, i32) { fn s(&self) -> i32 { 1 } }\nimpl S for (u8, u8, u8) { fn s(&self) -> i32 { 2 } }",
     "(1, 2).s()"),
])
def test_impls_that_no_value_tells_apart_are_refused_by_name(impls, call, tmp_path):
    source = f"trait S {{ fn s(&self) -> i32; }}\n{impls}\nfn main() {{ println!(\"{{}}\", {call}); }}\n"
    built = refused(source, tmp_path)
    assert built.returncode == 1, built.stderr
    assert "'s' yöntemi iki türe tanımlı" in built.stderr or "::s' iki kez tanımlı" in built.stderr, built.stderr


def test_two_traits_of_one_method_name_are_refused(tmp_path):
    source = """trait A { fn f(&self) -> i32; }
trait B { fn f(&self) -> i32; }
impl A for i32 { fn f(&self) -> i32 { 1 } }
impl B for i32 { fn f(&self) -> i32 { 2 } }
fn main() { let x = 3i32; println!("{}", x.f()); }
"""
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", "-"], input=source,
                            capture_output=True, text=True)
    assert theirs.returncode != 0 and "E0034" in theirs.stderr
    built = refused(source, tmp_path)
    assert built.returncode == 1 and "'f' yöntemi i32 türüne hem A hem B trait'inden" in built.stderr, built.stderr


# An integer of no type that impls for two integer types other than `i32` could take: rustc makes it an `i32` and
# finds no impl; the machine stops, naming the method.
def test_an_untyped_integer_between_two_impls_stops(tmp_path):
    source = """trait S { fn s(&self) -> i32; }
impl S for i64 { fn s(&self) -> i32 { 64 } }
impl S for u8 { fn s(&self) -> i32 { 8 } }
fn pick<T: S>(x: T) -> i32 { x.s() }
fn main() { println!("{}", pick(5)); }
"""
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == ""
    assert "s' yöntemi yok" in ran.stderr, ran.stderr


# A call that rustc refuses as ambiguous (E0034): a trait's method of the program's for a library type beside a
# prelude trait's `&self` method of the same name.
@pytest.mark.parametrize("impl, call", [
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }", "5.to_string()"),
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }", "{ let y: i32 = 1; y.to_string() }"),
    ("impl Named for String { fn to_string(&self) -> String { String::new() } }",
     'String::from("a").to_string()'),
    # values whose type only inference follows: a `&` of the type is met at the same step
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }", "{ let y = 5; let r = &y; r.to_string() }"),
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }", "{ let y = 5; (*&y).to_string() }"),
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }", "Some(5).unwrap().to_string()"),
    ("impl Named for i32 { fn to_string(&self) -> String { String::new() } }",
     "vec![1, 2].iter().sum::<i32>().to_string()"),
])
def test_a_prelude_method_beside_the_programs_is_refused_as_rustc_refuses_it(impl, call, tmp_path):
    source = f"trait Named {{ fn to_string(&self) -> String; }}\n{impl}\nfn main() {{ println!(\"{{}}\", {call}); }}\n"
    ours = refused_by_both(source, tmp_path, ("E0034",))
    assert ours.returncode == 1 and "'to_string' hem bir trait'in" in ours.stderr, ours.stderr


# Beside them, what rustc builds: the prelude trait's impl for a `&&` of the number (what `filter` hands its
# closure), and a value of another type, find the library's method, also where inference does not follow what
# gives it; a path finds the program's.
def test_a_prelude_method_of_a_reference_or_another_type_is_the_librarys(tmp_path):
    body = ('let v = vec![1, 2];\nlet w: Vec<&i32> = v.iter().filter(|x| x.to_string() == "1").collect();\n'
            'let y: i64 = 5;\nlet z = 7;\nlet r = &z;\nlet rr = &r;\n'
            'println!("{:?} {} {} {} {}", w, y.to_string(), 2.5.to_string(), rr.to_string(), Named::to_string(&z));\n'
            'let mut s = String::from("ab");\n'
            'println!("{} {} {}", std::cmp::max(1u64, 2).to_string(), Some(5u8).map(|x| x + 1).unwrap().to_string(), '
            'std::cmp::max(\'a\', \'b\').to_string());\n'
            'println!("{} {} {}", v.iter().map(|x| *x as i64).collect::<Vec<_>>()[0].to_string(), '
            'std::mem::take(&mut s).to_string(), Named::to_string(&std::cmp::max(1, 2)));')
    source = in_main(body, "trait Named { fn to_string(&self) -> String; }\n"
                           "impl Named for i32 { fn to_string(&self) -> String { String::from(\"mine\") } }\n")
    ours, theirs = judged_by_rustc(source, tmp_path)
    assert ours == theirs


# Where the compiler does not know what holds the value, or its type at all (what `std::cmp::max`, an `Option`'s
# `map` or `unwrap_or`, an element of a `collect` give), the machine tells the value's type when it runs: one of the
# impl's stops the program, naming the method, where rustc refuses the call (E0034). (Where the compiler follows
# what holds it, it refuses the call as above.)
@pytest.mark.parametrize("call", ["std::cmp::max(1, 2).to_string()", "Some(5).map(|x| x + 1).unwrap().to_string()",
                                  "v.iter().map(|x| x + 1).collect::<Vec<_>>()[0].to_string()",
                                  "v.get(0).copied().unwrap_or(0).to_string()"])
def test_a_prelude_method_on_a_value_not_followed_stops_naming_it(call, tmp_path):
    source = (f'trait Named {{ fn to_string(&self) -> String; }}\n'
              f'impl Named for i32 {{ fn to_string(&self) -> String {{ String::from("mine") }} }}\n'
              f'fn main() {{ let v = vec![1, 2]; println!("{{}}", {call}); }}\n')
    words = "'to_string' hem bir trait'in hem kütüphanenin bir trait'inin yöntemi"
    built = refused_by_both(source, tmp_path, ("E0034",))
    if built.returncode != 0:
        assert built.returncode == 1 and words in built.stderr, built.stderr
        return
    ran = subprocess.run([RUNNER, tmp_path / "refused.kovra"], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "", ran.stdout
    assert words in ran.stderr, ran.stderr


# Which of an integer's own method and a trait's of the same name rustc calls on a local depends on whether it has
# learnt the integer's type by then, which the compiler does not follow: such a call is refused by name, and the
# paths of both still work (above).
@pytest.mark.parametrize("body", ["let x = -4;\nprintln!(\"{}\", x.abs());",
                                  "let v = vec![-3];\nfor x in &v {\n    println!(\"{}\", x.abs());\n}"])
def test_an_integers_own_method_beside_a_traits_is_refused_by_name(body, tmp_path):
    source = in_main(body, "trait Signed { fn abs(&self) -> i32; }\nimpl Signed for i32 { fn abs(&self) -> i32 { -1 } }\n")
    built = refused(source, tmp_path)
    assert built.returncode == 1 and "'abs' hem tamsayının hem bir trait'in yöntemi" in built.stderr, built.stderr


# A `String`'s impl and a `str`'s: the compiler calls the one of the text's type where inference knows it, and the
# machine stops, naming the method, where it does not (a `&` of a `String` in a local, a call by the trait's path).
TEXTS = """trait Show { fn show(&self) -> String; }
impl Show for String { fn show(&self) -> String { format!("S{}", self) } }
impl Show for str { fn show(&self) -> String { format!("s{}", self) } }
"""


def test_a_strings_impl_and_a_strs_by_the_texts_type(tmp_path):
    body = ('let s = String::from("a");\nlet t: &str = "b";\n'
            'println!("{} {} {} {}", s.show(), "lit".show(), t.show(), s.as_str().show());\n'
            'println!("{} {}", <String as Show>::show(&s), <str as Show>::show("q"));')
    ours, theirs = judged_by_rustc(in_main(body, TEXTS), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("call", ["{ let r = &s; r.show() }", "Show::show(&s)"])
def test_a_text_of_a_type_not_known_stops_naming_the_method(call, tmp_path):
    source = in_main(f'let s = String::from("a");\nprintln!("{{}}", {call});', TEXTS)
    ran = subprocess.run([RUNNER, compiled(source, tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "", ran.stdout
    assert "show' yöntemi iki türe tanımlı" in ran.stderr, ran.stderr


# Which of the library's method and a trait's of one name a call finds goes by the steps of the receiver's type
# (`Vec<T>`, then `[T]`; `String`, then `str`; an array, then a slice) and, at each, by value, then `&`, then `&mut`,
# the type's own before the trait's: for each impl type and receiver mode, a name that the trait's wins and one that
# the library's does, on a value, through a `&` and a `&mut`, and by the type's path.
STEPS = {
    "a String's": """trait SV { fn len(self) -> i32; }
impl SV for String { fn len(self) -> i32 { 701 } }
trait SR { fn trim(&self) -> i32; fn push_str(&self) -> i32; fn is_empty(&self) -> i32; }
impl SR for String { fn trim(&self) -> i32 { 703 } fn push_str(&self) -> i32 { 704 } fn is_empty(&self) -> i32 { 705 } }
trait SM { fn chars(&mut self) -> i32; fn pop(&mut self) -> i32; fn as_str(&mut self) -> i32; }
impl SM for String { fn chars(&mut self) -> i32 { 706 } fn pop(&mut self) -> i32 { 707 } fn as_str(&mut self) -> i32 { 708 } }
fn by_ref(s: &String) -> String { format!("{:?} {:?} {:?}", s.trim(), s.is_empty(), s.clone().len()) }
// main
let mut s = String::from(" ab ");
println!("{:?} {:?}", s.clone().len(), (&s).len());
println!("{:?} {:?} {:?} {:?} {:?} {:?}", s.trim(), s.push_str(), s.is_empty(), s.chars(), s.pop(), s.as_str());
println!("{} {:?} {:?}", by_ref(&s), (&s).is_empty(), (&mut s).pop());
println!("{:?} {:?} {:?}", String::trim(&s), String::is_empty(&s), <String as SR>::is_empty(&s));""",
    "a String's through a &str": """trait SR { fn trim(&self) -> i32; fn push(&self) -> i32; }
impl SR for String { fn trim(&self) -> i32 { 703 } fn push(&self) -> i32 { 704 } }
// main
let s = String::from(" ab ");
let t: &str = " cd ";
let r = &s;
println!("{:?} {:?} {:?} {:?} {:?}", s.trim(), t.trim(), r.trim(), s.push(), s.as_str().trim());""",
    "a str's": """trait TR { fn push(&self) -> i32; fn len(&self) -> i32; }
impl TR for str { fn push(&self) -> i32 { 708 } fn len(&self) -> i32 { 709 } }
// main
let t: &str = "cd";
println!("{:?} {:?} {:?}", t.push(), t.len(), str::len(t));""",
    "a Vec's": """trait VV { fn len(self) -> i32; fn clone(self) -> i32; }
impl VV for Vec<i32> { fn len(self) -> i32 { 711 } fn clone(self) -> i32 { 712 } }
trait VR { fn last(&self) -> i32; fn first(&self) -> i32; fn is_empty(&self) -> i32; fn pop(&self) -> i32; }
impl VR for Vec<i32> {
    fn last(&self) -> i32 { 713 } fn first(&self) -> i32 { 714 } fn is_empty(&self) -> i32 { 715 } fn pop(&self) -> i32 { 716 }
}
trait VM { fn iter(&mut self) -> i32; fn clear(&mut self) -> i32; }
impl VM for Vec<i32> { fn iter(&mut self) -> i32 { 717 } fn clear(&mut self) -> i32 { 718 } }
fn by_ref(v: &Vec<i32>) -> String { format!("{:?} {:?} {:?}", v.len(), v.last(), v.is_empty()) }
fn by_mut(v: &mut Vec<i32>) -> String { format!("{:?} {:?}", v.pop(), v.iter()) }
// main
let mut v = vec![1, 2, 3];
println!("{:?} {:?} {:?}", v.to_vec().len(), v.to_vec().clone(), (&v).len());
println!("{:?} {:?} {:?} {:?} {:?}", v.last(), v.first(), v.is_empty(), v.pop(), v.iter());
println!("{} {}", by_ref(&v), by_mut(&mut v));
println!("{:?} {:?} {:?}", Vec::last(&v), Vec::is_empty(&v), v);
println!("{:?} {:?}", v.clear(), v);""",
    "a Vec's through a slice and an array": """trait Pick { fn last(&self) -> i32; fn iter(&mut self) -> i32; }
impl Pick for Vec<i32> { fn last(&self) -> i32 { 99 } fn iter(&mut self) -> i32 { 98 } }
fn tail(s: &[i32]) -> Option<&i32> { s.last() }
// main
let mut v = vec![1, 2];
let s: &[i32] = &v;
let a: [i32; 2] = [5, 6];
println!("{:?} {:?} {:?} {:?}", s.last(), tail(&v), a.last(), a.iter().count());
println!("{:?} {:?}", v.last(), v.iter());""",
    "a Vec's by what made the list": """use std::collections::VecDeque;
trait Pick { fn last(&self) -> i32; fn iter(&mut self) -> i32; fn len(self) -> i32; }
impl Pick for Vec<i32> { fn last(&self) -> i32 { 99 } fn iter(&mut self) -> i32 { 98 } fn len(self) -> i32 { 97 } }
fn give() -> Vec<i32> { vec![4, 5] }
fn part(v: &Vec<i32>) -> &[i32] { &v[1..] }
// main
let mut v = vec![1, 2];
let a = [3, 4];
let r = &a;
let s = &v[..];
let t = v.as_slice();
println!("{:?} {:?} {:?} {:?} {:?}", a.last(), r.last(), s.last(), t.last(), [7, 8].last());
let w = a.to_vec();
let c: Vec<i32> = (1..4).collect();
let d = (1..4).collect::<Vec<i32>>();
let e = (1..4).collect::<VecDeque<i32>>();
let g = give();
let p = part(&v);
println!("{:?} {:?} {:?} {:?} {:?} {:?}", w.last(), c.last(), d.last(), e.back(), g.last(), p.last());
let o = s.to_owned();
let q = s.clone();
println!("{:?} {:?} {:?} {:?}", o.last(), q.last(), v.last(), (&v).last());
println!("{:?} {:?} {:?}", v.iter(), a.iter().count(), w.clone().len());""",
    "a String's through a &mut of a field": """trait SM { fn as_str(&mut self) -> i32; fn is_empty(&mut self) -> i32; }
impl SM for String { fn as_str(&mut self) -> i32 { 708 } fn is_empty(&mut self) -> i32 { 709 } }
fn give(s: &mut String) -> &mut String { s }
fn through(m: &mut String) -> i32 { m.as_str() + m.is_empty() }
struct H { s: String }
// main
let mut h = H { s: String::from("x") };
println!("{}", through(&mut h.s));
let m = &mut h.s;
println!("{:?} {:?}", m.as_str(), m.is_empty());
println!("{:?} {:?} {:?}", (&mut h.s).as_str(), give(&mut h.s).is_empty(), h.s.as_str());
let mut v = vec![String::from("y")];
let e = &mut v[0];
println!("{:?} {:?}", e.as_str(), v.iter_mut().next().unwrap().is_empty());""",
    "a VecDeque's": """use std::collections::VecDeque;
trait DR { fn pop_front(&self) -> i32; fn len(&self) -> i32; }
impl DR for VecDeque<i32> { fn pop_front(&self) -> i32 { 721 } fn len(&self) -> i32 { 722 } }
trait DM { fn windows(&mut self) -> i32; fn pop_back(&mut self) -> i32; }
impl DM for VecDeque<i32> { fn windows(&mut self) -> i32 { 723 } fn pop_back(&mut self) -> i32 { 724 } }
// main
let mut d: VecDeque<i32> = VecDeque::from(vec![4, 5]);
println!("{:?} {:?} {:?} {:?} {:?}", d.pop_front(), d.len(), d.windows(), d.pop_back(), d);""",
    "an array's": """trait AR { fn split_first(&self) -> i32; fn as_slice(&self) -> i32; }
impl AR for [i32; 3] { fn split_first(&self) -> i32 { 731 } fn as_slice(&self) -> i32 { 732 } }
trait AM { fn contains(&mut self) -> i32; }
impl AM for [i32; 3] { fn contains(&mut self) -> i32 { 733 } }
// main
let mut a = [7, 8, 9];
println!("{:?} {:?}", a.split_first(), a.as_slice());
println!("{:?}", a.contains());""",
    "an Option's": """trait OV { fn map(self) -> i32; fn or(self) -> i32; }
impl OV for Option<i32> { fn map(self) -> i32 { 751 } fn or(self) -> i32 { 752 } }
trait OR { fn unwrap_or(&self, d: i32) -> i32; fn take(&self) -> i32; fn show(&self) -> i32; }
impl OR for Option<i32> { fn unwrap_or(&self, d: i32) -> i32 { 753 + d } fn take(&self) -> i32 { 754 } fn show(&self) -> i32 { 755 } }
trait OM { fn is_some(&mut self) -> i32; fn bump(&mut self) -> i32; }
impl OM for Option<i32> { fn is_some(&mut self) -> i32 { 756 } fn bump(&mut self) -> i32 { 757 } }
fn by_ref(o: &Option<i32>) -> String { format!("{:?} {:?} {:?}", o.unwrap_or(1), o.is_some(), o.take()) }
fn by_mut(o: &mut Option<i32>) -> String { format!("{:?} {:?} {:?} {:?}", o.unwrap_or(2), o.is_some(), o.take(), o.show()) }
// main
let mut o = Some(5);
println!("{:?} {:?} {:?} {:?}", o.unwrap_or(0), o.map(|x| x + 1), o.is_some(), o.show());
println!("{:?} {:?} {:?} {:?}", OV::map(o), o.take(), o.bump(), o.or(Some(1)));
println!("{:?} {:?} {:?}", (&o).unwrap_or(3), OR::unwrap_or(&o, 4), <Option<i32> as OM>::is_some(&mut o));
let mut p: Option<i32> = None;
println!("{} {} {:?}", by_ref(&p), by_mut(&mut p), p);""",
    "a Result's": """trait RV { fn ok(self) -> i32; fn map_err(self) -> i32; }
impl RV for Result<i32, String> { fn ok(self) -> i32 { 761 } fn map_err(self) -> i32 { 762 } }
trait RR { fn unwrap_or(&self, d: i32) -> i32; fn is_err(&self) -> i32; }
impl RR for Result<i32, String> { fn unwrap_or(&self, d: i32) -> i32 { 763 + d } fn is_err(&self) -> i32 { 764 } }
trait RM { fn is_ok(&mut self) -> i32; fn bump(&mut self) -> i32; }
impl RM for Result<i32, String> { fn is_ok(&mut self) -> i32 { 765 } fn bump(&mut self) -> i32 { 766 } }
fn by_ref(r: &Result<i32, String>) -> String { format!("{:?} {:?} {:?}", r.unwrap_or(1), r.is_ok(), r.is_err()) }
// main
let mut r: Result<i32, String> = Ok(3);
let e: Result<i32, String> = Err(String::from("x"));
println!("{:?} {:?} {:?} {:?}", r.clone().ok(), e.clone().unwrap_or(0), r.is_ok(), r.bump());
println!("{:?} {:?} {}", RV::ok(e.clone()), (&r).unwrap_or(2), by_ref(&e));""",
    "a slice's": """trait LR { fn push(&self) -> i32; fn len(&self) -> i32; }
impl LR for [i32] { fn push(&self) -> i32 { 741 } fn len(&self) -> i32 { 742 } }
// main
let l: &[i32] = &[3, 4];
println!("{:?} {:?}", l.push(), l.len());""",
}

# A trait's method that an impl gives every type (`impl<T> Firsty for T`) is found at a `Vec`'s, an array's or a
# `String`'s own step, before the slice's or the `str`'s that they deref to, by value, `&` and `&mut`; the type's own
# method of the name (`len`) and a slice's or a `str`'s own through a reference come first.
STEPS |= {
    "an impl for every type's": """trait Firsty { fn first(&self) -> i32; fn len(&self) -> i32 { 50 } fn trim(&self) -> i32 { 3 } }
impl<T> Firsty for T { fn first(&self) -> i32 { 7 } }
trait Size { fn is_empty(self) -> usize; fn last(&mut self) -> i32; fn chars(&mut self) -> i32; }
impl<T> Size for T { fn is_empty(self) -> usize { 99 } fn last(&mut self) -> i32 { 5 } fn chars(&mut self) -> i32 { 6 } }
fn on_slice(r: &[i32]) -> Option<&i32> { r.first() }
fn on_ref(v: &Vec<i32>) -> i32 { v.first() }
// main
let v = vec![1];
let mut w = vec![3, 4];
println!("{:?} {:?} {} {:?} {:?} {:?}", v.first(), v.len(), v.first() + 1, v.clone().is_empty(), w.last(), w.len());
let s = [4, 5];
println!("{:?} {:?} {:?}", s.first(), on_slice(&v), on_ref(&v));
let mut t = String::from(" a ");
println!("{} {:?} {} {}", t.trim(), " b ".trim(), t.len(), t.chars());""",
}


@pytest.mark.parametrize("name", STEPS)
def test_the_step_and_the_receiver_mode_decide(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(STEPS[name]), tmp_path)
    assert ours == theirs


# A list that a loop, a pattern or a closure's parameter binds is of the type that what it is bound to tells: an
# element of a list whose making or declaration tells its elements, a slice of `chunks` or `windows`, a part of an
# `enumerate` or a `zip`, what `Some` holds of `first` or `find`, a field of a declared type, a parameter of a
# closure that a list's or an `Option`'s method hands its elements; and a list of lists, of texts, of records or of
# tuples is of no impl's type whose elements are numbers. Each by `.`, beside `impl Pick for Vec<i32>`, which a
# `&Vec<i32>` finds and a slice and an array pass by.
PICK = """trait Pick { fn last(&self) -> i32; fn first(&mut self) -> i32; }
impl Pick for Vec<i32> { fn last(&self) -> i32 { 99 } fn first(&mut self) -> i32 { 98 } }
fn rows() -> Vec<Vec<i32>> { vec![vec![1, 2], vec![3]] }
"""
BOUND = {
    "by a for": """fn lasts(grid: &[Vec<i32>]) -> Vec<i32> { let mut out = vec![]; for r in grid { out.push(r.last()); } out }
// main
let grid = vec![vec![1, 2], vec![3, 4]];
let v = vec![1, 2, 3, 4, 5];
for row in &grid { println!("a {:?}", row.last()); }
for row in grid.iter().rev() { println!("b {:?}", row.last()); }
for s in v.chunks(2) { println!("c {:?}", s.last()); }
for s in v.windows(4) { println!("d {:?}", s.last()); }
let arr = [[1, 2], [3, 4]];
for row in &arr { println!("e {:?}", row.last()); }
for row in arr { println!("f {:?}", row.last()); }
let sl: Vec<&[i32]> = vec![&v[..2], &v[2..]];
for s in &sl { println!("g {:?}", s.last()); }
for (i, c) in v.chunks(2).enumerate() { println!("h {} {:?}", i, c.last()); }
for (r, c) in rows().iter().zip(v.chunks(3)) { println!("i {} {:?}", r.last(), c.last()); }
let mut g = grid.clone();
for row in g.iter_mut() { println!("j {} {}", row.first(), row.last()); }
for row in &mut g { println!("k {}", row.first()); }
println!("l {:?} {:?}", lasts(&grid), grid.last());""",
    "by a pattern": """struct Sheet { rows: Vec<Vec<i32>>, cuts: Vec<[i32; 2]> }
// main
let grid = rows();
let v = vec![1, 2, 3];
let [a, b] = [vec![1], vec![2]];
let (p, q) = (vec![7], &v[..]);
println!("a {} {} {} {:?}", a.last(), b.last(), p.last(), q.last());
if let Some(r) = grid.first() { println!("b {:?}", r.last()); }
while let Some(x) = Some(&grid[0]) { println!("c {:?}", x.last()); break; }
match v.chunks(2).next() { Some(c) => println!("d {:?}", c.last()), None => {} }
if let [x, y] = &grid[..] { println!("e {} {}", x.last(), y.last()); }
let sheet = Sheet { rows: rows(), cuts: vec![[1, 2], [3, 4]] };
for c in &sheet.cuts { println!("f {:?}", c.last()); }
let Sheet { rows, cuts } = sheet;
println!("g {} {:?} {:?}", rows[0].last(), cuts[1].last(), [[5, 6]][0].last());
let first = grid.first().unwrap();
let cut = v.chunks(2).next().unwrap();
println!("h {} {:?}", first.last(), cut.last());""",
    "by a closure's parameter": """fn tails(parts: &[&[i32]]) -> Vec<Option<i32>> { parts.iter().map(|p| p.last().copied()).collect() }
// main
let grid = rows();
let v = vec![1, 2, 3, 4, 5];
let f = |s: &[i32]| s.last().copied();
println!("a {:?} {:?}", f(&v), tails(&[&v[..2], &v[3..]]));
println!("b {:?}", v.windows(2).map(|w| w.last().copied()).collect::<Vec<_>>());
println!("c {}", v.windows(2).fold(0, |acc, w| acc + w.last().copied().unwrap_or(0)));
grid.iter().for_each(|row| println!("d {:?}", row.last()));
v.chunks(3).for_each(|row| println!("e {:?}", row.last()));
grid.iter().enumerate().for_each(|(i, r)| println!("f {} {}", i, r.last()));
let found = grid.iter().find(|r| r.last() == 99);
println!("g {:?} {:?}", found.map(|r| r.last()), grid.first().map(|r| r.last()));
let total: i32 = grid.iter().map(|r| r.last()).sum();
let mut sorted = v.chunks(2).collect::<Vec<_>>();
sorted.sort_by_key(|c| c.last().copied());
println!("h {} {:?}", total, sorted);
let arr = [[1, 2], [3, 4]];
println!("i {:?}", arr.iter().map(|r| r.last().copied()).collect::<Vec<_>>());""",
    "of elements of another kind": """#[derive(Debug)]
struct Pt { x: i32 }
struct H { names: Vec<String>, nums: Vec<i32> }
fn tail(v: &Vec<String>) -> Option<&String> { v.last() }
// main
let names: Vec<String> = vec![String::from("a"), String::from("b")];
let ps: Vec<Pt> = vec![Pt { x: 1 }];
println!("a {:?} {:?} {:?}", names.last(), tail(&names), ps.last());
let h = H { names: vec![String::from("c")], nums: vec![4] };
println!("b {:?} {:?}", h.names.last(), h.nums.last());
let fs: Vec<f64> = vec![1.5];
let cs = vec!['a', 'b'];
let ts: Vec<(i32, i32)> = vec![(1, 2)];
let words = vec!["x", "y"];
let grid = rows();
println!("c {:?} {:?} {:?} {:?} {:?}", fs.last(), cs.last(), ts.last(), words.last(), grid.last());
let nums = vec![1, 2];
let bytes: Vec<u8> = vec![7];
let wide: &Vec<i64> = &vec![8];
println!("d {:?} {:?} {:?} {:?}", nums.last(), [[1], [2]].last(), bytes.last(), wide.last());
let floats = vec![vec![1.5]];
let texts = vec![vec![String::from("t")]];
let points = vec![vec![Pt { x: 2 }]];
println!("e {:?} {:?} {:?}", floats.first().unwrap().last(), texts.first().unwrap().last(), points.first().unwrap().last());
println!("f {:?} {:?}", vec![vec![(1, 2)]].first().unwrap().last(), rows().first().unwrap().last());""",
}


@pytest.mark.parametrize("name", BOUND)
def test_a_list_bound_by_a_loop_a_pattern_or_a_closure(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(BOUND[name], PICK), tmp_path)
    assert ours == theirs


# A list of integers of another type than the impl's is of no impl's type, by each door that hands one over (a
# `let`, a literal, a loop, a pattern, a closure's parameter, what an `unwrap` gives, a field, a function's result, a
# `push`, a use that fixes the type before the call), whatever tells the type: a suffix on any element, a
# declaration, another use. A list of
# untyped literals where the call stands is the impl's, which makes it one of `i32`s; an array of them is not.
INTEGER_LISTS = """struct H { b: Vec<T> }
fn made() -> Vec<T> { vec![6] }
// main
let v = vec![4T, 5];
println!("let {:?}", v.last());
println!("direct {:?} {:?}", vec![1, 2T].last(), vec![3T; 2].last());
let grid = vec![vec![4T], vec![5]];
for r in &grid { println!("loop {:?}", r.last()); }
let (a, _) = (vec![7T], 0);
println!("pattern {:?}", a.last());
if let Some(r) = grid.first() { println!("if-let {:?}", r.last()); }
println!("closure {:?}", grid.iter().map(|r| format!("{:?}", r.last())).collect::<Vec<_>>());
println!("unwrap {:?} {:?}", grid.first().unwrap().last(), grid.get(1).unwrap().last());
let h = H { b: vec![8] };
println!("field {:?} return {:?}", h.b.last(), made().last());
let w = vec![9];
let x: T = w[0];
println!("fixed before {:?} {}", w.last(), x);
let mut p = Vec::new();
p.push(3T);
let mut m = vec![1T];
println!("push {:?} mut {:?}", p.last(), m.first());
let u = vec![2];
let arr = [1, 2];
println!("untyped {:?} {:?}", u.last(), arr.last());
let y: T = arr[0];
println!("{}", y);"""


@pytest.mark.parametrize("suffix", ["u8", "i8", "u16", "i16", "u32", "i64", "u64", "usize", "isize", "i128", "u128",
                                    "i32"])
def test_a_list_of_integers_of_another_type_finds_the_slices(suffix, tmp_path):
    ours, theirs = judged_by_rustc(in_main(INTEGER_LISTS.replace("T", suffix), PICK), tmp_path)
    assert ours == theirs


# Untyped literals that the impl's method made `i32`s where the call stands, which a later use makes of another type,
# rustc refuses (E0308), by a `let`, a loop and an `unwrap` alike; beside an impl for a list of another integer type, whose method
# makes them of that type, the compiler, which would make them `i32`s, refuses the call by name.
@pytest.mark.parametrize("impl, body", [
    ("i32", "let v = vec![4];\nprintln!(\"{:?}\", v.last());\nlet x: u8 = v[0];\nprintln!(\"{}\", x);"),
    ("i32", "let grid = vec![vec![4]];\nfor r in &grid {\n    println!(\"{:?}\", r.last());\n}\n"
            "let x: u64 = grid[0][0];\nprintln!(\"{}\", x);"),
    ("i32", "let g = vec![vec![4]];\nlet r = g.first().unwrap();\nprintln!(\"{:?}\", r.last());\n"
            "let x: u8 = g[0][0];\nprintln!(\"{}\", x);"),
    ("u8", "let v = vec![4];\nprintln!(\"{:?} {}\", v.last(), v[0] - 5);"),
])
def test_untyped_integers_that_an_impls_method_fixes_are_refused_by_name(impl, body, tmp_path):
    source = in_main(body, f"trait Pick {{ fn last(&self) -> i32; }}\n"
                           f"impl Pick for Vec<{impl}> {{ fn last(&self) -> i32 {{ 99 }} }}\n")
    path = tmp_path / "fixed.rs"
    path.write_text(source)
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "fixed", path], capture_output=True,
                            text=True)
    assert (theirs.returncode != 0 and "E0308" in theirs.stderr) == (impl == "i32"), theirs.stderr
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    assert built.returncode == 1 and f"rustc türü o noktada belli olmayan bu tamsayıları onunla {impl} yapar" in \
        built.stderr, built.stderr


# A receiver whose type is not known where the types it may be would find different methods: a text that may be a
# `String` or a `&str`, and a list bound to what does not tell whether it is an array, a slice or the impl's own
# type (an element of a map's, of a list bound by a loop), where rustc's `&Vec<i32>` finds the trait's.
@pytest.mark.parametrize("impl, body, words", [
    ("trait Cut { fn trim(&self) -> usize; }\nimpl Cut for String { fn trim(&self) -> usize { 77 } }\n",
     'let t: &str = " b ";\nlet u = &t;\nprintln!("{:?}", u.trim());', "'trim' yöntemi bir trait'in String için verdiği"),
    ("trait Pick { fn last(&self) -> i32; }\nimpl Pick for Vec<i32> { fn last(&self) -> i32 { 99 } }\n",
     'let mut m = std::collections::HashMap::new();\nm.insert(1, vec![5]);\n'
     'for x in m.values() {\n    println!("{:?}", x.last());\n}',
     "'last' yöntemi bir trait'in Vec için verdiği ve dilimin kendi yöntemi"),
    ("trait Pick { fn last(&self) -> i32; }\nimpl Pick for Vec<i32> { fn last(&self) -> i32 { 99 } }\n",
     'let deep = vec![vec![vec![1]]];\nfor a in &deep {\n    for b in a {\n        println!("{:?}", b.last());\n    }\n}',
     "'last' yöntemi bir trait'in Vec için verdiği ve dilimin kendi yöntemi"),
])
def test_a_receiver_of_a_type_not_known_stops_naming_the_method(impl, body, words, tmp_path):
    ran = subprocess.run([RUNNER, compiled(in_main(body, impl), tmp_path)], capture_output=True, text=True)
    assert ran.returncode == 101 and ran.stdout == "", ran.stdout
    assert words in ran.stderr, ran.stderr


# The tables of `library_impls.cpp` are what rustc finds today.
def test_the_tables_are_what_rustc_finds():
    from tests.peer import library_steps
    code = (library_steps.SOURCES / "library_impls.cpp").read_text()
    assert library_steps.tables_as_code(library_steps.steps()) in code


# Where the receiver of a method that an impl gives every type may be a slice or a `Vec` (an element of a map's), a
# `String` or a `&str`, or the impl's bounds decide whether it applies, the call is a compile error that names the
# method.
@pytest.mark.parametrize("impl, body", [
    ("impl<T> Firsty for T", 'let mut m = std::collections::HashMap::new();\nm.insert(1, vec![2]);\n'
                             'for (_, l) in &m {\n    println!("{}", l.first());\n}'),
    ("impl<T: std::fmt::Debug> Firsty for T", 'let v = vec![1];\nprintln!("{}", v.first());'),
])
def test_a_method_for_every_type_that_may_be_the_librarys_is_refused_by_name(impl, body, tmp_path):
    items = "trait Firsty { fn first(&self) -> i32; }\n" + impl + " { fn first(&self) -> i32 { 7 } }\n"
    path = tmp_path / "every.rs"
    path.write_text(in_main(body, items))
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    assert built.returncode == 1 and "'first' yöntemi bir trait'in her türe verdiği yöntem (impl<T> Firsty for T)" in built.stderr, \
        built.stderr


# Such a `&mut self` method on a list bound without `mut` is refused, as rustc's E0596.
def test_a_changing_method_for_every_type_needs_a_mutable_receiver(tmp_path):
    items = "trait Size { fn last(&mut self) -> i32; }\nimpl<T> Size for T { fn last(&mut self) -> i32 { 5 } }\n"
    ours = refused_by_both(in_main('let w = vec![3];\nprintln!("{}", w.last());', items), tmp_path, ("E0596",))
    assert ours.returncode == 1, ours.stderr
