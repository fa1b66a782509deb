"""The operators of a program's own types, judged by rustc: each trait of `std::ops` by each form of its operands (a
`Copy` value, a value that moves, a reference, a number on either side), chained, compounded into a local, a field,
an element and a `&mut`, inside closures and a generic function; `Index` on the program's type; and the forms that
rustc refuses, which stop with a panic that names them."""

import subprocess

import pytest

from tests.peer.test_scripts import RUSTC, run
from tests.script_tools import EDITION, compiled, judged_by_rustc

PRELUDE = """use std::ops::*;

#[derive(Debug, Clone, Copy, PartialEq)]
struct V2 { x: i32, y: i32 }
impl Add for V2 { type Output = V2; fn add(self, o: V2) -> V2 { V2 { x: self.x + o.x, y: self.y + o.y } } }
impl Sub for V2 { type Output = V2; fn sub(self, o: V2) -> V2 { V2 { x: self.x - o.x, y: self.y - o.y } } }
impl Mul<i32> for V2 { type Output = V2; fn mul(self, k: i32) -> V2 { V2 { x: self.x * k, y: self.y * k } } }
impl Mul<V2> for i32 { type Output = V2; fn mul(self, v: V2) -> V2 { V2 { x: self * v.x, y: self * v.y } } }
impl Neg for V2 { type Output = V2; fn neg(self) -> V2 { V2 { x: -self.x, y: -self.y } } }
impl AddAssign for V2 { fn add_assign(&mut self, o: V2) { self.x += o.x; self.y += o.y; } }
impl SubAssign for V2 { fn sub_assign(&mut self, o: V2) { self.x -= o.x; self.y -= o.y; } }
impl MulAssign<i32> for V2 { fn mul_assign(&mut self, k: i32) { self.x *= k; self.y *= k; } }

// Moves rather than copies, and is added by reference.
#[derive(Debug, Clone, PartialEq)]
struct Money { cents: i64, currency: String }
impl<'a> Add<&'a Money> for &'a Money {
    type Output = Money;
    fn add(self, o: &Money) -> Money { Money { cents: self.cents + o.cents, currency: self.currency.clone() } }
}
impl Neg for Money { type Output = Money; fn neg(self) -> Money { Money { cents: -self.cents, currency: self.currency } } }
impl Div<i64> for Money { type Output = Money; fn div(self, k: i64) -> Money { Money { cents: self.cents / k, ..self } } }
impl Rem<i64> for Money { type Output = i64; fn rem(self, k: i64) -> i64 { self.cents % k } }
impl SubAssign<i64> for Money { fn sub_assign(&mut self, k: i64) { self.cents -= k; } }
impl DivAssign<i64> for Money { fn div_assign(&mut self, k: i64) { self.cents /= k; } }
impl RemAssign<i64> for Money { fn rem_assign(&mut self, k: i64) { self.cents %= k; } }

#[derive(Debug, Clone, Copy, PartialEq)]
struct Bits(u8);
impl BitAnd for Bits { type Output = Bits; fn bitand(self, o: Bits) -> Bits { Bits(self.0 & o.0) } }
impl BitOr for Bits { type Output = Bits; fn bitor(self, o: Bits) -> Bits { Bits(self.0 | o.0) } }
impl BitXor for Bits { type Output = Bits; fn bitxor(self, o: Bits) -> Bits { Bits(self.0 ^ o.0) } }
impl Not for Bits { type Output = Bits; fn not(self) -> Bits { Bits(!self.0) } }
impl Shl<u32> for Bits { type Output = Bits; fn shl(self, k: u32) -> Bits { Bits(self.0 << k) } }
impl Shr<u32> for Bits { type Output = Bits; fn shr(self, k: u32) -> Bits { Bits(self.0 >> k) } }
impl BitAndAssign for Bits { fn bitand_assign(&mut self, o: Bits) { self.0 &= o.0; } }
impl BitOrAssign for Bits { fn bitor_assign(&mut self, o: Bits) { self.0 |= o.0; } }
impl BitXorAssign for Bits { fn bitxor_assign(&mut self, o: Bits) { self.0 ^= o.0; } }
impl ShlAssign<u32> for Bits { fn shl_assign(&mut self, k: u32) { self.0 <<= k; } }
impl ShrAssign<u32> for Bits { fn shr_assign(&mut self, k: u32) { self.0 >>= k; } }

#[derive(Debug, Clone, Copy)]
struct F(f64);
impl Div for F { type Output = F; fn div(self, o: F) -> F { F(self.0 / o.0) } }
impl Rem<f64> for F { type Output = F; fn rem(self, o: f64) -> F { F(self.0 % o) } }
impl Mul<F> for f64 { type Output = F; fn mul(self, o: F) -> F { F(self * o.0) } }
impl MulAssign for F { fn mul_assign(&mut self, o: F) { self.0 *= o.0; } }
impl DivAssign<f64> for F { fn div_assign(&mut self, o: f64) { self.0 /= o; } }

// Changes its own `self` and gives it back: what it was given must be a copy.
#[derive(Debug, Clone, Copy)]
struct Step(i64);
impl Add<i64> for Step { type Output = Step; fn add(mut self, k: i64) -> Step { self.0 += k; self } }
impl Sub<i64> for Step { type Output = Step; fn sub(self, k: i64) -> Step { if k == 0 { self } else { Step(self.0 - k) } } }

// Has `Add` and no `AddAssign`, `Neg` or `Not`.
#[derive(Debug, Clone, Copy)]
struct OnlyAdd(i32);
impl Add for OnlyAdd { type Output = OnlyAdd; fn add(self, o: OnlyAdd) -> OnlyAdd { OnlyAdd(self.0 + o.0) } }

struct Grid { w: usize, cells: Vec<i32> }
impl Index<(usize, usize)> for Grid {
    type Output = i32;
    fn index(&self, p: (usize, usize)) -> &i32 { &self.cells[p.1 * self.w + p.0] }
}
impl IndexMut<(usize, usize)> for Grid {
    fn index_mut(&mut self, p: (usize, usize)) -> &mut i32 { &mut self.cells[p.1 * self.w + p.0] }
}

#[derive(Debug, Clone)]
struct Matrix { rows: Vec<Vec<f64>> }
impl Index<usize> for Matrix { type Output = Vec<f64>; fn index(&self, i: usize) -> &Vec<f64> { &self.rows[i] } }
impl IndexMut<usize> for Matrix { fn index_mut(&mut self, i: usize) -> &mut Vec<f64> { &mut self.rows[i] } }
impl Mul for &Matrix {
    type Output = Matrix;
    fn mul(self, o: &Matrix) -> Matrix {
        let n = self.rows.len();
        let mut out = Matrix { rows: vec![vec![0.0; n]; n] };
        for i in 0..n { for j in 0..n { for k in 0..n { out[i][j] += self[i][k] * o[k][j]; } } }
        out
    }
}

struct Points { v: Vec<V2> }
impl Index<usize> for Points { type Output = V2; fn index(&self, i: usize) -> &V2 { &self.v[i] } }

struct Body { pos: V2, vel: V2 }
impl Body { fn step(&mut self) { self.pos += self.vel; } }
fn push(v: &mut V2, by: V2) { *v += by; }

#[derive(Debug, Clone, Copy, PartialEq)]
struct W<T> { v: T }
impl<T: Add<Output = T>> Add for W<T> { type Output = W<T>; fn add(self, o: W<T>) -> W<T> { W { v: self.v + o.v } } }

#[derive(Debug, Clone, Copy, PartialEq)]
enum Side { Left, Right }
impl Not for Side { type Output = Side; fn not(self) -> Side { if self == Side::Left { Side::Right } else { Side::Left } } }

#[derive(Debug, Clone, Copy)]
struct C { re: f64, im: f64 }
impl Add for C { type Output = C; fn add(self, o: C) -> C { C { re: self.re + o.re, im: self.im + o.im } } }
impl Mul for C {
    type Output = C;
    fn mul(self, o: C) -> C { C { re: self.re * o.re - self.im * o.im, im: self.re * o.im + self.im * o.re } }
}
impl Neg for C { type Output = C; fn neg(self) -> C { C { re: -self.re, im: -self.im } } }
impl Sub for C { type Output = C; fn sub(self, o: C) -> C { self + -o } }
// Beside `impl Mul<V2> for i32`: the 2 of `2 * c` is the u8 that takes a C.
impl Mul<C> for u8 { type Output = C; fn mul(self, o: C) -> C { C { re: self as f64 * o.re, im: self as f64 * o.im } } }

fn total<T: Add<Output = T> + Copy>(items: &[T], zero: T) -> T { items.iter().fold(zero, |acc, &x| acc + x) }
fn scaled<T: Mul<i32, Output = T>>(x: T, k: i32) -> T { x * k }
fn flipped<T: Neg<Output = T> + Sub<Output = T> + Copy>(a: T, b: T) -> T { -a - b }
"""

# Bodies of `main`. `n` is the number of arguments, 1, so that rustc cannot work a result out while it compiles.
CASES = {
    "each arithmetic trait of a Copy value":
        "let a = V2 { x: 1, y: 2 };\nlet b = V2 { x: 3 * n as i32, y: 4 };\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", a + b, a - b, a * 3, -a, a == b);",
    "a number on the left": "let a = V2 { x: 1, y: 2 };\nlet k: i32 = 4;\nlet f = F(1.5);\n"
                            "println!(\"{:?} {:?} {:?} {:?}\", 3 * a, k * a, 2.0 * f, 0.5 * f / F(n as f64));",
    "chained, with precedence": "let a = V2 { x: 1, y: 2 };\nlet b = V2 { x: 3, y: n as i32 };\n"
                                "println!(\"{:?} {:?} {:?}\", a + b * 2 - -a, -(a - b) * 2 + 3 * b, a + a + a - b);",
    "bit traits": "let x = Bits(0b1100);\nlet y = Bits(0b1010 + n as u8);\n"
                  "println!(\"{:?} {:?} {:?} {:?} {:?} {:?} {:?}\", x & y, x | y, x ^ y, !x, x << 2, x >> 1, !(x | y) & x);",
    "floats: Div, Rem and a number on the left": "let p = F(7.5);\n"
                                                 "println!(\"{:?} {:?} {:?}\", p / F(2.0 * n as f64), p % 2.0, 2.0 * p % 4.0);",
    "by reference, of a value that moves": "let a = Money { cents: 150, currency: String::from(\"TRY\") };\n"
                                           "let b = Money { cents: 275 * n as i64, currency: String::from(\"TRY\") };\n"
                                           "let c = &a + &b;\nlet d = &c + &a;\n"
                                           "println!(\"{:?} {:?} {:?} {:?}\", a, c, -d.clone(), d.clone() / 4);\n"
                                           "println!(\"{}\", d % 100);",
    "compound into a local": "let mut a = V2 { x: 1, y: 2 };\nlet b = a;\na += V2 { x: n as i32, y: 1 };\na -= b;\n"
                             "a *= 5;\nlet mut m = Money { cents: 1000, currency: String::from(\"EUR\") };\n"
                             "m -= 1;\nm /= 3;\nm %= 100;\nprintln!(\"{:?} {:?} {:?}\", a, b, m);",
    "compound bit traits": "let mut z = Bits(0b0101);\nlet k = z;\nz |= Bits(0b1000);\nz <<= 1;\nz ^= Bits(n as u8);\n"
                           "z >>= 2;\nz &= Bits(0b0110);\nprintln!(\"{:?} {:?}\", z, k);",
    "compound into a field, an element and through &mut":
        "let mut b = Body { pos: V2 { x: 0, y: 0 }, vel: V2 { x: 1, y: n as i32 } };\n"
        "for _ in 0..3 { b.pos += b.vel; }\nlet mut v = vec![F(1.0), F(2.0)];\nv[1] *= F(5.0);\nv[0] /= 4.0;\n"
        "let mut g = V2 { x: 7, y: 7 };\n{ let r = &mut g; *r -= V2 { x: 1, y: 2 }; *r *= 2; }\n"
        "println!(\"{:?} {:?} {:?}\", b.pos, v, g);",
    "compound through a RefCell, a method's &mut self and a &mut parameter":
        "let c = std::cell::RefCell::new(V2 { x: 1, y: 1 });\n*c.borrow_mut() += V2 { x: 5, y: n as i32 };\n"
        "let r = std::rc::Rc::new(std::cell::RefCell::new(Bits(1)));\nlet r2 = std::rc::Rc::clone(&r);\n"
        "*r2.borrow_mut() <<= 3;\nlet mut b = Body { pos: V2 { x: 0, y: 0 }, vel: V2 { x: 3, y: -1 } };\n"
        "b.step();\nb.step();\nlet mut v = V2 { x: 1, y: 2 };\npush(&mut v, V2 { x: 4, y: 4 });\n"
        "println!(\"{:?} {:?} {:?} {:?}\", c.borrow(), r.borrow(), b.pos, v);",
    "inside closures": "let v = vec![V2 { x: 1, y: 2 }, V2 { x: 3, y: 4 }, V2 { x: -5, y: n as i32 }];\n"
                       "let sum = v.iter().fold(V2 { x: 0, y: 0 }, |acc, &p| acc + p);\n"
                       "let lengths: i32 = v.iter().map(|&p| (p * 2 - p).x).sum();\n"
                       "let mut acc = V2 { x: 0, y: 0 };\nv.iter().for_each(|&p| acc += -p);\n"
                       "let bits = [Bits(1), Bits(2), Bits(4)].iter().fold(Bits(0), |a, &b| a | b << 1);\n"
                       "println!(\"{:?} {} {:?} {:?}\", sum, lengths, acc, bits);",
    "in generic functions": "let v = [V2 { x: 1, y: 1 }, V2 { x: 2, y: n as i32 }];\n"
                            "println!(\"{:?} {} {:?} {:?} {}\", total(&v, V2 { x: 0, y: 0 }), total(&[1, 2, 3], 0), "
                            "scaled(v[1], 3), flipped(v[0], v[1]), flipped(2, 5));",
    "operands of a Copy type are copies": "let s = Step(10);\nlet t = s + n as i64;\nlet mut u = s - 0;\nu.0 = 99;\n"
                                          "let mut w = u;\nw = w + 1;\nprintln!(\"{:?} {:?} {:?} {:?}\", s, t, u, w);",
    "overflow inside the method panics as Rust's":
        "let a = V2 { x: i32::MAX, y: 0 };\nprintln!(\"start\");\nprintln!(\"{:?}\", a + V2 { x: n as i32, y: 0 });",
    "a generic struct, an enum and complex numbers":
        "println!(\"{:?} {:?} {:?}\", W { v: 1.5 } + W { v: 2.0 }, W { v: 200u8 } + W { v: 50 + n as u8 }, "
        "!!Side::Right);\nlet mut z = C { re: 0.0, im: 0.0 };\nlet c = C { re: -0.5, im: 0.5 * n as f64 };\n"
        "for _ in 0..10 { z = z * z + c; }\nlet k: u8 = 3;\nprintln!(\"{:?} {:?} {:?} {:?}\", z, z - c, k * c, 2 * c);",
    "overflow inside a generic impl": "let a = W { v: 200u8 };\nprintln!(\"{:?}\", a + W { v: 55 + n as u8 });",
    "Index by a tuple and by a position":
        "let g = Grid { w: 3, cells: (0..6).map(|i| i * 10 + n as i32).collect() };\n"
        "let p = Points { v: vec![V2 { x: 1, y: 2 }, V2 { x: 3, y: 4 }] };\nlet mut q = p[1];\nq.x = 100;\n"
        "println!(\"{} {} {:?} {:?} {:?}\", g[(1, 0)], g[(2, 1)] + g[(0, 1)], p[0] + p[1], q, p.v);",
    "Index of rows, read and written, and a product by reference":
        "let mut m = Matrix { rows: vec![vec![1.0, 2.0], vec![3.0, 4.0 * n as f64]] };\nm[0][1] = 5.0;\n"
        "m[1][0] -= 1.0;\nlet p = &m * &m;\nprintln!(\"{:?} {:?} {} {}\", m, p, p[1][1], m[0].len());",
}

# What rustc does not compile, and the start of the panic that stops it here.
REFUSED_BY_RUSTC = {
    "+= of a type without AddAssign": ("let mut a = OnlyAdd(1);\na += OnlyAdd(2);\nprintln!(\"{:?}\", a);",
                                       "'+=' işleci OnlyAdd türünde 'AddAssign' ister: yalnızca 'Add' var"),
    "-= of a type without SubAssign": ("let mut s = Step(1);\ns -= 1;", "'-=' işleci Step türünde 'SubAssign' ister"),
    "<<= of a type with neither": ("let mut a = OnlyAdd(1);\na <<= 1;", "'<<' işleci bu türlerle kullanılamaz"),
    "- of a type without Sub": ("let a = OnlyAdd(1);\nprintln!(\"{:?}\", a - a);", "'-' işleci bu türlerle kullanılamaz"),
    "unary - of a type without Neg": ("let a = OnlyAdd(1);\nprintln!(\"{:?}\", -a);", "sayı bekleniyordu"),
    "! of a type without Not": ("let a = OnlyAdd(1);\nprintln!(\"{:?}\", !a);", "bool bekleniyordu"),
}


def program(body):
    return PRELUDE + "\nfn main() {\n    let n = std::env::args().count();\n" + body + "\n}\n"


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(program(CASES[name]), tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("name", REFUSED_BY_RUSTC)
def test_what_rustc_refuses_is_a_panic(name, tmp_path):
    body, message = REFUSED_BY_RUSTC[name]
    source = tmp_path / "refused.rs"
    source.write_text(program(body))
    assert subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "refused", source],
                          capture_output=True).returncode != 0
    status, stdout, stderr = run(compiled(source.read_text(), tmp_path))
    assert (status, stdout) == (101, "") and message in stderr


# A `&mut` to an element is no reference here, so `g[i] = x` cannot store through what `index_mut` gives: a panic
# that names it, where Rust changes the element.
@pytest.mark.parametrize("body", ["let mut g = Grid { w: 2, cells: vec![0; 4] };\ng[(1, 1)] = 5;",
                                  "let mut g = Grid { w: 2, cells: vec![0; 4] };\ng[(0, 1)] += 5;"])
def test_an_assignment_through_index_mut_is_a_panic(body, tmp_path):
    status, stdout, stderr = run(compiled(program(body + "\nprintln!(\"{:?}\", g.cells);"), tmp_path))
    assert (status, stdout) == (101, "") and "Grid türünde '[..] =' desteklenmiyor" in stderr
