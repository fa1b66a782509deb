"""Durations, instants and floats in scripts, judged by rustc: the same program must print the same and end alike."""

import collections
import struct
import subprocess

import pytest

from tests.script_tools import EDITION, FORJ, RUNNER, RUSTC, compiled



def judged(body, tmp_path, prelude=""):
    """What rustc's build and the script make of `main`; `n` is the number of arguments, 1, so that rustc cannot
    work a result out while it compiles."""
    source = tmp_path / "judged.rs"
    source.write_text(f"#![allow(unused)]\nuse std::time::{{Duration, Instant}};\n{prelude}\nfn main() {{\n"
                      f"    let n = std::env::args().count();\n{body}\n}}\n")
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "judged", source], check=True, capture_output=True)
    theirs = subprocess.run([tmp_path / "judged"], capture_output=True)
    ours = subprocess.run([RUNNER, compiled(source.read_text(), tmp_path)], capture_output=True)
    return (ours.returncode, ours.stdout.decode()), (theirs.returncode, theirs.stdout.decode())


DURATIONS = {
    "made and shown": "let k = n as u64;\n"
                      "println!(\"{:?} {:?} {:?} {:?} {:?}\", Duration::from_secs(k), Duration::from_millis(1500 * k), "
                      "Duration::from_micros(2 * k), Duration::from_nanos(k - 1), Duration::from_nanos(1_000_000_001 * k));\n"
                      "println!(\"{:?} {:?} {:?}\", Duration::from_millis(2), Duration::from_nanos(1500), "
                      "Duration::new(5, 1_500_000_000 * n as u32));",
    "from float seconds, rounded to even": "for x in [5e-10, 1.5e-9, 2.5e-9, 1.0000000005, 123.456789012, 0.3, 4.2e9, 1.0 / 3.0] {\n"
                                           "    print!(\"{:?} \", Duration::from_secs_f64(x * n as f64));\n}\n"
                                           "println!(\"{:?}\", Duration::from_millis(1500).mul_f64(1.5));",
    "read back": "let d = Duration::from_millis(1500 * n as u64);\nlet e = Duration::new(1, 2);\n"
                 "println!(\"{} {} {} {} {} {} {}\", d.as_secs(), d.as_millis(), d.as_micros(), d.as_nanos(), "
                 "d.subsec_millis(), d.subsec_micros(), d.subsec_nanos());\n"
                 "println!(\"{} {} {}\", d.as_secs_f64(), e.as_secs_f64(), e.is_zero());\n"
                 "println!(\"{}\", d.subsec_millis() - 501);",
    "operators": "let a = Duration::from_secs(n as u64);\nlet b = Duration::from_millis(1500);\n"
                 "println!(\"{:?} {:?} {:?} {:?} {:?} {:?}\", a + b, b - a, b * 3, 3 * b, b / 7, Duration::new(1, 2) / 3);\n"
                 "let mut t = Duration::from_secs(0);\nfor i in 0..5u32 { t += Duration::from_millis(100) * i; }\n"
                 "t -= Duration::from_millis(1);\nprintln!(\"{:?}\", t);",
    "compared": "let a = Duration::from_secs(n as u64);\nlet b = Duration::from_millis(1000);\n"
                "println!(\"{} {} {:?} {:?} {:?}\", a < b, a == b, a.cmp(&b), a.max(Duration::from_nanos(5)), "
                "Duration::from_nanos(9).clamp(a, a * 2));\n"
                "let mut v = vec![b * 3, Duration::from_nanos(1), a];\nv.sort();\nprintln!(\"{:?}\", v);\n"
                "println!(\"{:?} {:?} {:?}\", a.checked_sub(b * 2), (b * 2).checked_sub(a), a.saturating_sub(b * 2));",
    "a precision and a width": "let k = n as u64;\n"
                               "println!(\"{:.3?} {:.1?} {:.0?} {:.2?} {:.2?}\", Duration::from_nanos(999_999_600 * k), "
                               "Duration::from_nanos(1_950 * k), Duration::from_nanos(1_500_000_000 * k), Duration::from_nanos(7), "
                               "Duration::from_millis(1500));\n"
                               "println!(\"[{:>10?}] [{:<10?}] [{:^10?}] [{:10?}]\", Duration::from_millis(15 * k), "
                               "Duration::from_millis(15), Duration::from_millis(15), Duration::from_nanos(3));",
    "subtracting past zero": "println!(\"{:?}\", Duration::from_secs(n as u64) - Duration::from_millis(1500));",
    "dividing by zero": "println!(\"{:?}\", Duration::from_secs(1) / (n as u32 - 1));",
    "adding past the largest": "println!(\"{:?}\", Duration::from_secs(u64::MAX - 1 + n as u64) + Duration::from_secs(1));",
    "negative float seconds": "println!(\"{:?}\", Duration::from_secs_f64(-(n as f64)));",
    "NaN seconds": "println!(\"{:?}\", Duration::from_secs_f64(0.0 / (n as f64 - 1.0)));",
    # Only what does not depend on the clock is printed.
    "instants": "let start = Instant::now();\nstd::thread::sleep(Duration::from_millis(20 * n as u64));\n"
                "let slept = start.elapsed();\nlet later = Instant::now();\n"
                "println!(\"{} {} {}\", slept >= Duration::from_millis(20), later - start >= slept, later > start);\n"
                "println!(\"{:?} {:?}\", start.duration_since(later), later.checked_duration_since(start).is_some());\n"
                "println!(\"{}\", (later + Duration::from_secs(1)) - later == Duration::from_secs(1));",
}


@pytest.mark.parametrize("name", DURATIONS)
def test_durations_as_rust(name, tmp_path):
    ours, theirs = judged(DURATIONS[name], tmp_path)
    assert ours == theirs


# An f32 rounds at every step and prints as the fewest digits that read back as that f32, whichever way it was made.
F32 = {
    "literals and lets": "let a = 0.1f32 * n as f32;\nlet b: f32 = 0.2;\nlet c = a + b;\n"
                         "println!(\"{} {:?} {} {:?} {}\", a, a, c, c, c as f64);\n"
                         "println!(\"{:?} {:?} {:?} {:?}\", 1e16f32, 1.5e-7f32, 1e-4f32, 16777217.0f32);\n"
                         "println!(\"{:?} {:?} {} {}\", 303579620.0f32, 2.5f32 * 2.5 * 2.5 / 7.0, 1e-45f32 / 2.0, 1e38f32 * 10.0);",
    "parameters, results and casts": "fn half(x: f32) -> f32 { x / 2.0 }\nfn area(r: f32) -> f32 { std::f32::consts::PI * r * r }\n"
                                     "println!(\"{:?} {:?} {:?}\", half(0.3), area(2.0 * n as f32), (1.0f32 / 3.0) as f64);\n"
                                     "println!(\"{} {} {} {}\", 16777217i32 as f32, u64::MAX as f32, 3.9f32 as i32, -1.5e10f32 as i32);\n"
                                     "let mut acc = 0.0f32;\nfor i in 0..10 { acc += 0.1 * i as f32; }\nprintln!(\"{:?} {:.3} {:8.2}|\", acc, acc, acc);",
    "parsed and summed": "println!(\"{:?} {:?} {:?}\", \"3.14159\".parse::<f32>(), \"1e40\".parse::<f32>(), \"16777217\".parse::<f32>());\n"
                         "let x: f32 = \"0.1\".parse().unwrap();\nlet v = vec![x, x * 2.0, x * 3.0, 1e-5 * x];\n"
                         "println!(\"{:?} {} {}\", v, v.iter().sum::<f32>(), v.iter().product::<f32>());\n"
                         "let e: Vec<f64> = vec![1.0; n - 1];\nprintln!(\"{:?} {:?}\", e.iter().sum::<f64>(), e.iter().product::<f64>());",
    "constants": "println!(\"{:?} {:?} {:?} {:?} {:?}\", f32::MAX, f32::MIN, f32::MIN_POSITIVE, f32::EPSILON, f32::NAN);\n"
                 "println!(\"{:?} {:?} {:?} {:?}\", f64::MAX, f64::MIN, f64::MIN_POSITIVE, f64::NEG_INFINITY);\n"
                 "println!(\"{:?} {:?} {:?} {:?}\", std::f32::consts::E, std::f32::consts::FRAC_1_SQRT_2, "
                 "std::f64::consts::TAU, std::f32::consts::LN_10);",
    "methods keep the type": "let x = 2.0f32 * n as f32;\n"
                             "println!(\"{:?} {:?} {:?} {:?} {:?}\", x.sqrt(), x.sin(), x.powi(10), x.powf(0.5), x.ln());\n"
                             "println!(\"{:?} {:?} {:?} {:?}\", x.to_degrees(), x.to_radians(), x.hypot(3.0), x.atan2(0.5));\n"
                             "println!(\"{:?} {:?} {:?} {:?}\", x.mul_add_free(), 0.1f32.max(0.2), (-x).clamp(-1.0, 1.0), x.recip());",
    "compared and matched": "let a = 1.1f32;\nlet b = a as f64;\nprintln!(\"{} {} {}\", b, (b as f32) == a, (0.1f32 + 0.2f32) == 0.3f32);\n"
                            "match a { 1.1f32 => println!(\"eleven\"), _ => println!(\"other\") }\n"
                            "let mut v = vec![3.5f32, -0.0, 1e-3, 2.0];\nv.sort_by(|p, q| p.partial_cmp(q).unwrap());\n"
                            "println!(\"{:?} {:?}\", v, (1.5f32, 2.0f64));",
    "an untyped float meets an f32 as the f32 nearest to it": "let x = 0.1f32 * n as f32;\n"
        "println!(\"{} {} {} {}\", x == 0.1, x < 0.1, x > 0.1, x >= 0.1);\n"
        "println!(\"{:?} {:?} {:?} {:?} {:?}\", x + 0.2, 0.7 - x, x.max(0.1), x.min(0.3), 2.25f32 * 0.1);\n"
        "let v: Vec<f32> = vec![0.1, 0.7];\nprintln!(\"{} {}\", v.contains(&0.1), v.iter().any(|&y| y == 0.7));",
    "an f32 made an f64": "let a = 1.5f32;\nlet b = 2.0f64 * n as f64;\nprintln!(\"{}\", a as f64 * b);\n"
                                          "let c: f64 = a.into();\nprintln!(\"{}\", c);",
}
F32["methods keep the type"] = F32["methods keep the type"].replace("x.mul_add_free(), ", "x.cbrt(), ")

# Floats that Rust types by where they go: into a `let` of a type with f32s inside, a declared field, or a place that
# already holds an f32.
F32_PLACES = {
    "a let of a list, an array, a tuple and an option": "let v: Vec<f32> = vec![0.1, 0.2, 0.3];\n"
                                                         "let a: [f32; 2] = [1.1, 2.2];\nlet t: (f32, u8) = (0.3, 1);\n"
                                                         "let o: Option<f32> = Some(0.6);\n"
                                                         "println!(\"{:?} {:?} {:?} {:?}\", v, v[0] * 3.0, a[0] + a[1], t.0 * 3.0);\n"
                                                         "println!(\"{:?} {:?}\", o.map(|x| x / 7.0), v.iter().sum::<f32>());",
    "elements stored later": "let mut w: Vec<f32> = vec![0.0; 3 * n];\nw[1] = 0.7;\nw[2] += 0.1;\nprintln!(\"{:?} {:?}\", w, w[1] / 3.0);",
    "declared fields": "let p = P32 { x: 0.1, y: 0.2 * n as f32, w: vec![0.3, 0.4] };\nlet q = Q32(0.1, 0.1);\n"
                       "let mut r = P32 { x: 0.5, ..p.clone() };\nr.y = 0.1;\n"
                       "println!(\"{:?} {:?} {:?} {:?} {:?}\", p, p.x * 3.0, p.w[0] / 7.0, q, q.0 * 3.0);\n"
                       "println!(\"{:?} {:?}\", r.x / 3.0, r.y * 3.0);",
    # Only where the type puts its f32s: its f64s, also of an untyped float given there, stay f64s.
    "a type with f64s beside its f32s": "let x = 0.7 * n as f64;\nlet t: (f32, f64) = (0.1, x);\n"
                                         "let u: (f64, (u8, f32)) = (0.1, (1, 0.7));\n"
                                         "let v: Vec<(f64, f32)> = vec![(0.7, 0.7); n];\n"
                                         "let o: Option<(f64, [f32; 2])> = Some((0.1, [0.1, 0.7]));\n"
                                         "let m: HashMap<u8, (f32, f64)> = [(1, (0.1, 0.7))].into_iter().collect();\n"
                                         "let (a, b) = o.unwrap();\n"
                                         "println!(\"{} {} {} {} {} {}\", t.0 + 0.2, t.1 + 0.2, u.0 + 0.2, (u.1).1 + 0.2, x + 0.2, "
                                         "v[0].0 + 0.2);\nprintln!(\"{} {} {} {} {} {}\", v[0].1 + 0.2, a + 0.2, b[0] + 0.2, "
                                         "b[1] + 0.2, m[&1].0 + 0.2, m[&1].1 + 0.2);\n"
                                         "println!(\"{}\", mixed((0.1, 0.7)));",
}
F32_TYPES = "use std::collections::HashMap;\nfn mixed(t: (f32, f64)) -> f64 { t.0 as f64 + t.1 + 0.2 }\n#[derive(Debug, Clone)]\nstruct P32 { x: f32, y: f32, w: Vec<f32> }\n#[derive(Debug, Clone, Copy)]\nstruct Q32(f32, f64);\n"


@pytest.mark.parametrize("name", F32_PLACES)
def test_f32_places_as_rust(name, tmp_path):
    ours, theirs = judged(F32_PLACES[name], tmp_path, F32_TYPES)
    assert ours == theirs


# What rustc refuses to compile, a script refuses to run.
REFUSED = {
    "an f32 times an f64": "let a = 1.5f32;\nlet b = 2.0f64 * n as f64;\nprintln!(\"{}\", a * b);",
    "an f64 given for an f32": "fn f(x: f32) -> f32 { x }\nprintln!(\"{}\", f(0.5f64 * n as f64));",
    "an f32 compared with an f64": "println!(\"{}\", 0.5f32 == 0.5f64 * n as f64);",
    "a Duration shown with {}": "println!(\"{}\", Duration::from_secs(n as u64));",
}


@pytest.mark.parametrize("name", F32)
def test_f32_as_rust(name, tmp_path):
    ours, theirs = judged(F32[name], tmp_path)
    assert ours == theirs


@pytest.mark.parametrize("name", REFUSED)
def test_what_rustc_refuses_stops(name, tmp_path):
    source = tmp_path / "refused.rs"
    source.write_text(f"use std::time::Duration;\nfn main() {{\n    let n = std::env::args().count();\n{REFUSED[name]}\n}}\n")
    assert subprocess.run([RUSTC, *EDITION, "-o", tmp_path / "refused", source], capture_output=True).returncode != 0
    # Refused when it is compiled, where the compiler sees the two types meet, or else a panic before any output.
    if subprocess.run([FORJ, "build", source], capture_output=True).returncode != 0:
        return
    ours = subprocess.run([RUNNER, source.with_suffix(".kovra")], capture_output=True)
    assert (ours.returncode, ours.stdout) == (101, b"")


# Each function on some thousands of arguments: edge values, subnormals, huge and tiny ones, large angles, NaN and
# the infinities. The script's result is the exact one rounded once. Rust's is the C library's, which is that one on
# nearly every argument, but not on all (least of all for sinh, cosh, tanh, exp_m1, ln_1p and log10), so where the two
# differ the script's must be the correctly rounded one.
ONE_ARGUMENT = ["sin", "cos", "tan", "exp", "exp2", "ln", "log10", "log2", "sqrt", "cbrt", "atan", "asin", "acos",
                "sinh", "cosh", "tanh", "exp_m1", "ln_1p"]
TWO_ARGUMENTS = ["powf", "hypot", "atan2", "log"]


def math_program(float_type, per_scale=150):
    lines = [
        "fn next(s: &mut u64) -> u64 {",
        "    *s = s.wrapping_mul(6364136223846793005).wrapping_add(1442695040888963407);",
        "    *s >> 11",
        "}",
        f"fn inputs(seed: u64) -> Vec<{float_type}> {{",
        "    let mut s = seed;",
        "    let specials = [0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 10.0, 3.0, 1e-300, 5e-324, 1e-40, 1e-45, f64::MAX,",
        f"        {float_type}::MAX as f64, {float_type}::MIN_POSITIVE as f64, f64::INFINITY, f64::NEG_INFINITY, 0.0 / 0.0,",
        f"        std::{float_type}::consts::PI as f64, std::{float_type}::consts::FRAC_PI_2 as f64, 1e22, 1e300, -1e300,",
        "        709.0, 710.0, -745.0, 88.0, 89.0, -104.0, 6381956970095103.0 * 1048576.0];",
        f"    let mut v: Vec<{float_type}> = Vec::new();",
        f"    for x in specials {{ v.push(x as {float_type}); }}",
        "    for a in [1e-300, 1e-40, 1e-20, 1e-8, 1e-3, 0.5, 1.0, 2.0, 10.0, 100.0, 700.0, 1e5, 1e10, 1e22, 1e100, 1e300] {",
        f"        for _ in 0..{per_scale} {{",
        "            let u = next(&mut s) as f64 / 9007199254740992.0;",
        f"            v.push(((2.0 * u - 1.0) * a) as {float_type});",
        "        }",
        "    }",
        f"    for _ in 0..{per_scale * 4} {{",
        "        let u = next(&mut s) as f64 / 9007199254740992.0;",
        f"        v.push((1.0 + u) as {float_type});",
        f"        v.push((4.0 * u - 2.0) as {float_type});",
        "    }",
        "    v",
        "}",
        "fn main() {",
        "    let xs = inputs(1);",
        "    let ys = inputs(2);",
    ]
    for name in ONE_ARGUMENT:
        lines.append(f'    for x in xs.iter() {{ println!("{name} {{:?}} {{:?}}", x, x.{name}()); }}')
    for name in TWO_ARGUMENTS:
        lines.append(f'    for (x, y) in xs.iter().zip(ys.iter()) {{ println!("{name} {{:?}} {{:?}} {{:?}}", x, y, x.{name}(*y)); }}')
    lines.append('    for x in xs.iter() { for k in [7, -3, 30] { println!("powi {:?} {} {:?}", x, k, x.powi(k)); } }')
    return "\n".join(lines + ["}"]) + "\n"


def correctly_rounded(name, arguments, single):
    import mpmath
    mpmath.mp.prec = 400
    exact = {
        "sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan, "exp": mpmath.exp, "exp2": lambda x: mpmath.power(2, x),
        "ln": mpmath.log, "log10": mpmath.log10, "log2": lambda x: mpmath.log(x, 2), "cbrt": mpmath.cbrt,
        "atan": mpmath.atan, "asin": mpmath.asin, "acos": mpmath.acos, "sinh": mpmath.sinh, "cosh": mpmath.cosh,
        "tanh": mpmath.tanh, "exp_m1": mpmath.expm1, "ln_1p": mpmath.log1p, "powf": mpmath.power,
        "hypot": mpmath.hypot, "atan2": mpmath.atan2,
    }[name](*(mpmath.mpf(argument) for argument in arguments))
    if isinstance(exact, mpmath.mpc) or mpmath.isnan(exact):
        return float("nan")
    bits, lowest = (24, -149) if single else (53, -1074)
    if exact != 0 and abs(exact) < mpmath.mpf(2) ** (lowest + bits - 1):  # subnormal: round to the last place
        return float(mpmath.nint(exact * mpmath.mpf(2) ** -lowest) * mpmath.mpf(2) ** lowest)
    with mpmath.workprec(bits):
        return float(+exact)


def number(text, single):
    value = float(text.replace("NaN", "nan"))
    return struct.unpack("f", struct.pack("f", value))[0] if single and abs(value) <= 3.5e38 else value


def same(a, b):
    return a == b or (a != a and b != b)


@pytest.mark.parametrize("float_type", ["f64", "f32"])
def test_math_functions_round_once(float_type, tmp_path):
    source = tmp_path / "math.rs"
    source.write_text(math_program(float_type))
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", tmp_path / "math", source], check=True, capture_output=True)
    theirs = subprocess.run([tmp_path / "math"], capture_output=True, check=True).stdout.decode().splitlines()
    ours = subprocess.run([RUNNER, compiled(source.read_text(), tmp_path)], capture_output=True, check=True)
    ours = ours.stdout.decode().splitlines()
    assert len(ours) == len(theirs)

    single = float_type == "f32"
    differing, wrong = collections.Counter(), []
    for their_line, our_line in zip(theirs, ours):
        if their_line == our_line:
            continue
        name, *written, result = our_line.split()
        assert their_line.split()[:-1] == [name, *written]
        arguments = [number(argument, single) for argument in written]
        if name == "log":  # Rust's is the ratio of two rounded logarithms
            ratio = correctly_rounded("ln", arguments[:1], single) / correctly_rounded("ln", arguments[1:], single)
            expected = number(repr(ratio), single)
        else:
            expected = correctly_rounded(name, arguments, single)
        differing[name] += 1
        if not same(number(result, single), expected):
            wrong.append((our_line, their_line, expected))
    print(f"{float_type}: where Rust's C library does not round correctly:", dict(differing))
    assert wrong == []
    assert sum(differing.values()) < len(ours) / 20  # the two disagree in the last digit only now and then
