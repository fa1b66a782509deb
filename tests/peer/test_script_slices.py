"""A change made through a part of a list (`v[a..b]`) reaches the list, judged by rustc: each door that takes a part as
`&mut [T]` (a changing method, an assignment through an index, a `&mut` given to a function, a `let` that binds one),
by each form of range and place, over each kind of element; and the sorts that hand `&mut` halves down to themselves.
What cannot be followed soundly is refused by the compiler, and says what to write."""

import subprocess

import pytest

from tests.script_tools import FORJ, judged_by_rustc

# Each kind of element: its type, the list that `make` gives, a value to store, a change made to an element in place
# through a `&mut` to it, and a number that orders the elements.
KINDS = {
    "numbers": ("i32", "vec![5, 3, 9, 1, 7, 2, 8, 4]", "0", None, "*x"),
    "strings": ("String", '["e", "c", "h", "a", "g", "b", "f", "d"].iter().map(|s| s.to_string()).collect()',
                '"z".to_string()', "x.push('!')", "x.as_bytes()[0] as i32"),
    "records": ("R", "[5, 3, 9, 1, 7, 2, 8, 4].iter().map(|&k| R { k, name: k.to_string() }).collect()",
                'R { k: 0, name: "z".to_string() }', "x.k += 10", "x.k"),
    "Copy records": ("P", "[5, 3, 9, 1, 7, 2, 8, 4].iter().map(|&k| P { k }).collect()", "P { k: 0 }",
                     "x.k += 10", "x.k"),
    "lists": ("Vec<i32>", "[5, 3, 9, 1, 7, 2, 8, 4].iter().map(|&k| vec![k, -k]).collect()", "vec![0]",
              "x.push(0)", "x[0]"),
}

ITEMS = """
#[derive(Debug, Clone, PartialEq, Eq, PartialOrd, Ord)]
struct R { k: i32, name: String }
#[derive(Debug, Clone, Copy, PartialEq, Eq, PartialOrd, Ord)]
struct P { k: i32 }
struct Bag<T> { items: Vec<T> }
fn make() -> Vec<{T}> { {make} }
fn key(x: &{T}) -> i32 { {key} }
fn work<T: Ord>(s: &mut [T]) {
    s.swap(0, 1);
    s[1..].reverse();
    s[..2].sort();
}
"""

# Each form of the part, with what it is part of: a list, a list in a list, a field, a part of a part.
FORMS = ["v[2..6]", "v[2..]", "v[..6]", "v[..]", "v[2..=5]", "g[1][2..6]", "b.items[3..]", "v[1..7][1..]",
         "v[i..i + 3]"]

# Each door through which a part is changed, with `S` for the part.
DOORS = {
    "sort": "S.sort();",
    "sort_by": "S.sort_by(|a, b| key(b).cmp(&key(a)));",
    "sort_by_key": "S.sort_by_key(|x| -key(x));",
    "sort_unstable": "S.sort_unstable();",
    "reverse": "S.reverse();",
    "fill": "S.fill(ONE);",
    "swap": "S.swap(0, 2);",
    "an index assignment": "S[1] = ONE;",
    "a &mut given to a function": "work(&mut S);",
    "a let of a &mut": "let s = &mut S;\n    s.swap(0, 1);\n    s[2] = ONE;\n    s[1..].reverse();",
    "iter_mut": "for x in S.iter_mut() { CHANGE; }",
}


def program(door, kind):
    rust_type, make, one, change, key = KINDS[kind]
    body = ""
    for form in FORMS:
        step = DOORS[door].replace("S", form).replace("ONE", one).replace("CHANGE", change or "")
        body += f"""    let mut v = make();
    let mut g = vec![make(), make()];
    let mut b = Bag {{ items: make() }};
    let i = 2;
    {step}
    println!("{form}: {{:?}} {{:?}} {{:?}}", v, g, b.items);
"""
    return ITEMS.replace("{T}", rust_type).replace("{make}", make).replace("{key}", key) + "fn main() {\n" + body + "}\n"


CASES = [(door, kind) for door in DOORS for kind in KINDS if not (door == "iter_mut" and KINDS[kind][3] is None)]


@pytest.mark.parametrize("door, kind", CASES, ids=[f"{door}, {kind}" for door, kind in CASES])
def test_a_change_through_a_part_reaches_the_list(door, kind, tmp_path):
    ours, theirs = judged_by_rustc(program(door, kind), tmp_path)
    assert ours == theirs


SORTS = """
fn quicksort<T: PartialOrd>(s: &mut [T]) {
    if s.len() <= 1 {
        return;
    }
    let last = s.len() - 1;
    let mut p = 0;
    for j in 0..last {
        if s[j] <= s[last] {
            s.swap(p, j);
            p += 1;
        }
    }
    s.swap(p, last);
    quicksort(&mut s[..p]);
    quicksort(&mut s[p + 1..]);
}

fn merge_sort<T: PartialOrd + Clone>(s: &mut [T]) {
    let n = s.len();
    if n < 2 {
        return;
    }
    let mid = n / 2;
    merge_sort(&mut s[..mid]);
    merge_sort(&mut s[mid..]);
    let mut merged = Vec::with_capacity(n);
    let (mut i, mut j) = (0, mid);
    while i < mid && j < n {
        if s[i] <= s[j] {
            merged.push(s[i].clone());
            i += 1;
        } else {
            merged.push(s[j].clone());
            j += 1;
        }
    }
    merged.extend_from_slice(&s[i..mid]);
    merged.extend_from_slice(&s[j..]);
    for (k, x) in merged.into_iter().enumerate() {
        s[k] = x;
    }
}

#[derive(Debug, Clone, Copy, PartialEq, PartialOrd)]
struct P { x: i64, y: i64 }

fn main() {
    let mut seed: u64 = 17;
    let mut next = || { seed = (seed * 1103515245 + 12345) % 2147483648; (seed / 65536) as i64 % 1000 };
    for n in [0, 1, 2, 3, 10, 200] {
        let numbers: Vec<i64> = (0..n).map(|_| next()).collect();
        let mut a = numbers.clone();
        quicksort(&mut a);
        let mut b = numbers.clone();
        merge_sort(&mut b[..]);
        let mut words: Vec<String> = numbers.iter().map(|k| format!("w{}", k)).collect();
        quicksort(&mut words[..]);
        let mut points: Vec<P> = numbers.iter().map(|&k| P { x: k % 7, y: k }).collect();
        merge_sort(&mut points);
        let mut middle = numbers.clone();
        if n > 2 {
            quicksort(&mut middle[1..n - 1]);
        }
        println!("{} {:?} {:?} {:?} {:?} {:?}", n, a, b, words, points, middle);
    }
}
"""


def test_sorts_that_hand_halves_down(tmp_path):
    ours, theirs = judged_by_rustc(SORTS, tmp_path)
    assert ours == theirs


# A binding of a part lasts as long as it is used: the list can be read once it is not, in the same block or a
# block inside; a part of a part goes back through both; a read-only use of a part changes nothing.
LIFETIMES = """
struct Stack { items: Vec<i32> }
impl Stack {
    fn settle(&mut self, from: usize) -> usize {
        let top = &mut self.items[from..];
        top.sort();
        if top.len() > 3 {
            top[0] = -1;
            return 1;
        }
        top.reverse();
        0
    }
    fn last_two(&mut self) -> i32 {
        let n = self.items.len();
        let s = &mut self.items[n - 2..];
        s.swap(0, 1);
        s[0] + s[1]
    }
}
fn main() {
    let mut v = vec![6, 5, 4, 3, 2, 1];
    let s = &mut v[1..5];
    s[0] = 50;
    {
        s.swap(1, 2);
        println!("{:?}", v);
    }
    let t = &mut v[..];
    let u = &mut t[2..];
    u[0] = 70;
    u.reverse();
    println!("{:?} {} {:?}", v, v[1..3].len(), v[..2].iter().sum::<i32>());
    let mut k = 0;
    while k < 3 {
        let w = &mut v[k..];
        w[0] += 1;
        k += 1;
        if k == 2 {
            println!("{:?}", v);
            break;
        }
    }
    let mut st = Stack { items: vec![4, 9, 1, 8, 2] };
    println!("{} {:?}", st.settle(1), st.items);
    println!("{} {:?}", st.settle(3), st.items);
    println!("{} {:?}", st.last_two(), st.items);
    let copy = v[1..3].to_vec();
    let view = &v[2..];
    println!("{:?} {:?} {:?}", copy, view, v);
}
"""


# Inside a loop that began after the binding, a use only marks the part changed: it must still reach the list by
# every way out of the loop, and before the loop reads the list once the binding is done with.
LOOPS = """
fn first_big(v: &mut Vec<i32>, limit: i32) -> Option<usize> {
    let s = &mut v[1..];
    for i in 0..s.len() {
        s[i] *= 2;
        if s[i] > limit {
            return Some(i);
        }
    }
    None
}
fn parsed(v: &mut Vec<i32>, words: &[&str]) -> Result<i32, std::num::ParseIntError> {
    let s = &mut v[..];
    for (i, w) in words.iter().enumerate() {
        s[i] = 1;
        let n: i32 = w.parse()?;
        s[i] = n;
    }
    Ok(s.iter().sum())
}
fn main() {
    let mut v = vec![1, 2, 3, 4, 5, 6];
    let s = &mut v[2..];
    for i in 0..s.len() {
        s[i] += 10;
    }
    println!("{:?}", v);
    let s = &mut v[..4];
    let mut k = 0;
    loop {
        s[k] = -1;
        k += 1;
        if k == 2 {
            println!("{:?} {}", v, v.len());
            break;
        }
    }
    'outer: for round in 0..3 {
        let s = &mut v[round..];
        let mut j = 0;
        while j < s.len() {
            s[j] += 100;
            j += 1;
            if j == 2 && round == 1 {
                continue 'outer;
            }
            if j == 2 && round == 2 {
                break 'outer;
            }
        }
    }
    println!("{:?}", v);
    let mut w = vec![1, 2, 3, 4];
    println!("{:?} {:?}", first_big(&mut w, 5), w);
    let mut x = vec![0, 0, 0];
    println!("{:?} {:?}", parsed(&mut x, &["7", "8", "9"]), x);
    println!("{} {:?}", parsed(&mut x, &["4", "no", "6"]).is_err(), x);
    let mut big = vec![0u64; 30000];
    let s = &mut big[..];
    for i in 0..s.len() {
        s[i] = (i % 7) as u64;
    }
    println!("{}", big.iter().sum::<u64>());
}
"""


def test_a_binding_used_in_a_loop(tmp_path):
    ours, theirs = judged_by_rustc(LOOPS, tmp_path)
    assert ours == theirs


def test_a_binding_lasts_while_it_is_used(tmp_path):
    ours, theirs = judged_by_rustc(LIFETIMES, tmp_path)
    assert ours == theirs


# The numbers of a part cannot be changed through `iter_mut` any more than those of a whole list: a panic, not a loss.
def test_numbers_through_iter_mut_stop(tmp_path):
    source = "fn main() {\n    let mut v = vec![1, 2, 3];\n    for x in v[1..].iter_mut() { *x *= 10; }\n" \
             "    println!(\"{:?}\", v);\n}\n"
    (ours, _), (theirs, _) = judged_by_rustc(source, tmp_path)
    assert (ours, theirs) == (101, 0)


# A `&mut` of a part that would outlive what the compiler writes back is refused, with what to write instead.
REFUSED = {
    "held by a struct": ("struct W<'a> { s: &'a mut [i32] }\nfn main() {\n    let mut v = vec![1, 2];\n"
                         "    let w = W { s: &mut v[..] };\n    w.s[0] = 5;\n}\n", "yapıda tutulamaz"),
    "returned": ("fn tail(v: &mut Vec<i32>) -> &mut [i32] {\n    &mut v[1..]\n}\nfn main() {\n"
                 "    let mut v = vec![1, 2];\n    tail(&mut v)[0] = 5;\n}\n", "döndürülemez"),
    "in an Option": ("fn main() {\n    let mut v = vec![1, 2];\n    let o = Some(&mut v[..]);\n"
                     "    if let Some(s) = o { s[0] = 5; }\n}\n", "yapıda tutulamaz"),
    "held by a closure": ("fn main() {\n    let mut v = vec![1, 2];\n    let s = &mut v[..];\n"
                          "    let mut f = || s[0] = 5;\n    f();\n}\n", "kapanış"),
    "handed on": ("fn main() {\n    let mut v = vec![1, 2];\n    let s = &mut v[..];\n    let t = s;\n"
                  "    t[0] = 5;\n}\n", "'&mut s[..]' yazın"),
    "the rest of a pattern": ("fn main() {\n    let mut v = vec![3, 2, 1];\n"
                              "    if let [_, rest @ ..] = &mut v[..] { rest.sort(); }\n}\n", "dizinle"),
    "assigned whole": ("fn main() {\n    let mut v = vec![1, 2, 3];\n    let w = vec![7, 8];\n"
                       "    v[1..] = w;\n}\n", "tek tek"),
}


@pytest.mark.parametrize("case", REFUSED)
def test_what_cannot_be_followed_is_refused(case, tmp_path):
    source, said = REFUSED[case]
    path = tmp_path / "script.rs"
    path.write_text(source)
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    assert built.returncode != 0 and said in built.stderr + built.stdout
