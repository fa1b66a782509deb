"""The script sweep: thousands of small programs of the kind a user writes in a first week, made from tables of methods
by arguments by receivers, each built by rustc and by forj and run by both. A program that ours finishes with exit 0
and another output than rustc's, or that ours runs where rustc refuses it, is a silent wrong result; one that ours
stops with a panic or a compile error where rustc runs is only reported as a gap.

    /usr/bin/python3 -m tests.peer.script_sweep [--jobs 6] [--only FAMILY] [--gaps]

It uses the optimised host tools (`make host`). `tests/peer/test_script_sweep.py` holds what it found, with the
neighbours of each case, judged by rustc under the sanitized tools."""

import argparse
import itertools
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from tests.harness import BUILD
from tests.script_tools import EDITION, RUSTC

FORJ = BUILD / "host/forj"
RUNNER = BUILD / "host/kovra-run"

SIGNED = ["i8", "i16", "i32", "i64", "i128", "isize"]
UNSIGNED = ["u8", "u16", "u32", "u64", "u128", "usize"]
INTEGERS = SIGNED + UNSIGNED
FLOATS = ["f32", "f64"]


def edges(kind):
    """Values of an integer type where its arithmetic turns: its ends, zero, one and their neighbours."""
    values = [f"{kind}::MAX", f"{kind}::MAX - 1", "0", "1", "2", "7", "100"]
    if kind in SIGNED:
        values += [f"{kind}::MIN", f"{kind}::MIN + 1", "-1", "-7", "-100"]
    return values


def integer_cases():
    """Each method of integers on each type, at the type's edges, with arguments at edges too."""
    unary = ["abs", "checked_abs", "wrapping_abs", "saturating_abs", "checked_neg", "wrapping_neg", "signum",
             "is_positive", "is_negative", "is_power_of_two", "count_ones", "count_zeros", "leading_zeros",
             "trailing_zeros", "swap_bytes", "reverse_bits", "to_be", "to_le", "leading_ones", "trailing_ones",
             "next_power_of_two", "checked_next_power_of_two", "unsigned_abs", "ilog2", "ilog10", "checked_ilog2",
             "checked_ilog10", "isqrt", "to_string", "overflowing_neg", "saturating_neg"]
    binary = ["checked_add", "checked_sub", "checked_mul", "checked_div", "checked_rem", "wrapping_add",
              "wrapping_sub", "wrapping_mul", "wrapping_div", "wrapping_rem", "saturating_add", "saturating_sub",
              "saturating_mul", "saturating_div", "overflowing_add", "overflowing_sub", "overflowing_mul",
              "rem_euclid", "div_euclid", "checked_rem_euclid", "checked_div_euclid", "wrapping_rem_euclid",
              "wrapping_div_euclid", "min", "max", "cmp", "partial_cmp", "abs_diff", "pow_arg"]
    shifts = ["checked_shl", "checked_shr", "wrapping_shl", "wrapping_shr", "overflowing_shl", "overflowing_shr"]
    pows = ["pow", "checked_pow", "wrapping_pow", "saturating_pow", "overflowing_pow"]
    for kind in INTEGERS:
        values = edges(kind)
        for method in unary:
            if method in ("abs", "checked_abs", "wrapping_abs", "saturating_abs", "checked_neg", "signum",
                          "is_positive", "is_negative", "unsigned_abs", "saturating_neg") and kind in UNSIGNED:
                continue
            if method in ("is_power_of_two", "next_power_of_two", "checked_next_power_of_two") and kind in SIGNED:
                continue
            for v in values:
                yield f"int/{kind}/{method}", f"let a: {kind} = {v};\nprintln!(\"{{:?}}\", a.{method}());"
        for method in binary:
            if method == "pow_arg":
                continue
            for v, w in itertools.product([values[0], values[3], values[5]] + values[7:8] + values[10:11],
                                          ["0", "-1", "7", f"{kind}::MAX", f"{kind}::MIN"]):
                if kind in UNSIGNED and w.startswith("-"):
                    continue
                argument = "&b" if method in ("cmp", "partial_cmp") else "b"
                yield f"int/{kind}/{method}", (f"let a: {kind} = {v};\nlet b: {kind} = {w};\n"
                                               f"println!(\"{{:?}}\", a.{method}({argument}));")
        for method in shifts:
            for v, s in itertools.product(["1", f"{kind}::MAX", "-1" if kind in SIGNED else "5"],
                                          ["1", "7", "8", "31", "32", "64", "128"]):
                yield f"int/{kind}/{method}", f"let a: {kind} = {v};\nprintln!(\"{{:?}}\", a.{method}({s}));"
        for method in pows:
            for v, e in itertools.product(["2", "3", "-2" if kind in SIGNED else "10"],
                                          ["0", "7", "8", "15", "16", "31", "63", "64", "127"]):
                yield f"int/{kind}/{method}", f"let a: {kind} = {v};\nprintln!(\"{{:?}}\", a.{method}({e}));"
        # Operators and their panics, in the declared type.
        for op in ["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"]:
            for v, w in [(f"{kind}::MAX", "1"), ("0", "1"), (f"{kind}::MIN", "-1"), ("7", "-2"), ("-7", "2"),
                         ("-7", "-2"), ("7", "0"), ("5", "3"), ("1", "7"), ("100", "3")]:
                if kind in UNSIGNED and (w.startswith("-") or v.startswith("-")):
                    continue
                right = w if op not in ("<<", ">>") else w.lstrip("-")
                yield f"int/{kind}/op{op}", (f"let a: {kind} = {v};\nlet b: {kind} = {right};\n"
                                             f"println!(\"{{}}\", a {op} b);")
            if op in ("<<", ">>"):
                continue
            # The compound assignments on a variable, a field and an element.
            yield f"int/{kind}/assign{op}", (f"let mut a: {kind} = 100;\na {op}= 3;\nlet mut v: Vec<{kind}> = vec![9];\n"
                                             f"v[0] {op}= 2;\nprintln!(\"{{}} {{}}\", a, v[0]);")
        if kind in SIGNED:
            yield f"int/{kind}/neg", f"let a: {kind} = {kind}::MIN;\nprintln!(\"{{}}\", -a);"
            yield f"int/{kind}/neg", f"let a: {kind} = {kind}::MIN + 1;\nprintln!(\"{{}}\", -a);"
        yield f"int/{kind}/not", f"let a: {kind} = 5;\nprintln!(\"{{}} {{}}\", !a, !(0 as {kind}));"
        yield f"int/{kind}/consts", f"println!(\"{{}} {{}} {{}}\", {kind}::MIN, {kind}::MAX, {kind}::BITS);"
        for text in ["\"12\"", "\"-12\"", "\"+5\"", "\"\"", "\"300\"", "\"1_000\"", "\" 4\"", "\"0x10\"",
                     "\"340282366920938463463374607431768211456\"", "\"-0\"", "\"255\"", "\"256\"", "\"-129\""]:
            yield f"int/{kind}/parse", f"println!(\"{{:?}}\", {text}.parse::<{kind}>().is_ok());"
            yield f"int/{kind}/parse", f"println!(\"{{:?}}\", {text}.parse::<{kind}>().ok());"
        for text, radix in [("\"ff\"", 16), ("\"-ff\"", 16), ("\"777\"", 8), ("\"zz\"", 36), ("\"102\"", 2),
                            ("\"FF\"", 16), ("\"+1\"", 10)]:
            yield f"int/{kind}/from_str_radix", (f"println!(\"{{:?}}\", {kind}::from_str_radix({text}, {radix})"
                                                 f".ok());")
        # Sums, products, min and max of walks in the type.
        for walk in ["v.iter().sum::<{k}>()", "v.iter().product::<{k}>()", "v.iter().max()", "v.iter().min()",
                     "v.iter().copied().fold(0, |a, b| a.wrapping_add(b))", "v.iter().map(|x| x / 2).sum::<{k}>()",
                     "v.iter().rev().skip(1).max()", "v.iter().max_by_key(|x| *x % 3)",
                     "v.iter().min_by_key(|x| *x % 3)", "v.iter().position(|&x| x == 3)",
                     "v.iter().map(|x| x.count_ones()).sum::<u32>()", "v.iter().filter(|&&x| x > 2).count()"]:
            yield f"int/{kind}/walk", (f"let v: Vec<{kind}> = vec![1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];\n"
                                       f"println!(\"{{:?}}\", {walk.format(k=kind)});")
        yield f"int/{kind}/sum_overflow", (f"let v: Vec<{kind}> = vec![{kind}::MAX, 1];\n"
                                           f"println!(\"{{:?}}\", v.iter().sum::<{kind}>());")
        yield f"int/{kind}/product_overflow", (f"let v: Vec<{kind}> = vec![{kind}::MAX, 2];\n"
                                               f"println!(\"{{:?}}\", v.iter().product::<{kind}>());")


def number_result_cases():
    """Methods that yield a number, used where its type decides: an operator that overflows in rustc's type."""
    yield "typed/to_digit", "println!(\"{}\", '7'.to_digit(10).unwrap() - 8);"
    yield "typed/to_digit", "let d = 'f'.to_digit(16).unwrap();\nprintln!(\"{}\", d * 1_000_000_000);"
    yield "typed/len_utf8", "println!(\"{}\", 'a'.len_utf8() - 2);"
    yield "typed/len_utf16", "println!(\"{}\", 'a'.len_utf16() - 2);"
    yield "typed/count_ones", "println!(\"{}\", 7u8.count_ones() - 4);"
    yield "typed/leading_zeros", "println!(\"{}\", 1u8.leading_zeros() - 8);"
    yield "typed/len", "println!(\"{}\", \"ab\".len() - 3);"
    yield "typed/count", "println!(\"{}\", \"ab\".chars().count() - 3);"
    yield "typed/len_of_vec", "let v = vec![1];\nprintln!(\"{}\", v.len() - 2);"
    yield "typed/position", "let v = vec![1, 2];\nprintln!(\"{}\", v.iter().position(|&x| x == 1).unwrap() - 1);"
    yield "typed/find", "println!(\"{}\", \"abc\".find('a').unwrap() - 1);"
    yield "typed/rfind", "println!(\"{}\", \"abc\".rfind('a').unwrap() - 1);"
    yield "typed/char_indices", "let (i, _) = \"ab\".char_indices().next().unwrap();\nprintln!(\"{}\", i - 1);"
    yield "typed/enumerate", "for (i, _) in [1].iter().enumerate() { println!(\"{}\", i - 1); }"
    yield "typed/bytes", "let b = \"a\".bytes().next().unwrap();\nprintln!(\"{}\", b * 3);"
    yield "typed/as_bytes", "let b = \"a\".as_bytes()[0];\nprintln!(\"{}\", b * 3);"
    yield "typed/as_u32", "println!(\"{}\", ('a' as u32) - 98);"
    yield "typed/as_u8", "println!(\"{}\", ('a' as u8) * 3);"
    yield "typed/u32_from", "println!(\"{}\", u32::from('a') - 98);"
    yield "typed/binary_search", "let v = vec![1, 2];\nprintln!(\"{}\", v.binary_search(&1).unwrap() - 1);"
    yield "typed/len_of_map", ("let mut m = std::collections::HashMap::new();\nm.insert(1, 2);\n"
                               "println!(\"{}\", m.len() - 2);")
    yield "typed/len_of_set", ("let mut m = std::collections::BTreeSet::new();\nm.insert(1);\n"
                               "println!(\"{}\", m.len() - 2);")
    yield "typed/matches_count", "println!(\"{}\", \"aXa\".matches('a').count() - 3);"
    yield "typed/capacity", "let s = String::with_capacity(0);\nprintln!(\"{}\", s.len() - 1);"
    yield "typed/ilog2", "println!(\"{}\", 8u64.ilog2() - 4);"
    yield "typed/trailing_zeros", "println!(\"{}\", 8u64.trailing_zeros() - 4);"
    yield "typed/u8_max", "let a = 200u8;\nprintln!(\"{}\", a.max(100) + 100);"
    yield "typed/u8_min", "let a = 200u8;\nprintln!(\"{}\", a.min(250) + 100);"
    yield "typed/u8_clamp", "let a = 200u8;\nprintln!(\"{}\", a.clamp(0, 250) + 100);"
    yield "typed/max_literal", "let a = 200u8;\nprintln!(\"{}\", 100.max(a) + 100);"
    yield "typed/cmp_max", "let a = 200u8;\nprintln!(\"{}\", std::cmp::max(a, 100) + 100);"
    yield "typed/cmp_min", "let a = 200u8;\nprintln!(\"{}\", std::cmp::min(100, a) + 200);"
    yield "typed/abs", "let a = -100i8;\nprintln!(\"{}\", a.abs() + 100);"
    yield "typed/signum", "let a = -100i8;\nprintln!(\"{}\", a.signum() - 127 - 1);"
    yield "typed/pow", "let a = 2u8;\nprintln!(\"{}\", a.pow(7) * 2);"
    yield "typed/rem_euclid", "let a = -7i8;\nprintln!(\"{}\", a.rem_euclid(3) * 100);"
    yield "typed/unwrap_or", "let a: Option<u8> = None;\nprintln!(\"{}\", a.unwrap_or(200) + 100);"
    yield "typed/map_unwrap", "let a: Option<u8> = Some(200);\nprintln!(\"{}\", a.map(|x| x / 2).unwrap() * 3);"
    yield "typed/get_copied", "let v: Vec<u8> = vec![200];\nprintln!(\"{}\", v.get(0).copied().unwrap() + 100);"
    yield "typed/first", "let v: Vec<u8> = vec![200];\nprintln!(\"{}\", *v.first().unwrap() + 100);"
    yield "typed/iter_sum", "let v: Vec<u8> = vec![200, 100];\nlet s: u8 = v.iter().sum();\nprintln!(\"{}\", s);"
    yield "typed/map_get", ("let mut m = std::collections::HashMap::new();\nm.insert(\"a\", 200u8);\n"
                            "println!(\"{}\", m[\"a\"] + 100);")
    yield "typed/entry", ("let mut m = std::collections::HashMap::new();\n*m.entry(\"a\").or_insert(200u8) += 100;\n"
                          "println!(\"{:?}\", m);")
    yield "typed/from_digit", "println!(\"{:?}\", std::char::from_digit(7, 10));"
    yield "typed/char_from_u32", "println!(\"{:?}\", char::from_u32(0x11e));"
    yield "typed/parse_then_op", "let a: u8 = \"200\".parse().unwrap();\nprintln!(\"{}\", a + 100);"
    yield "typed/checked_sub_unwrap", "let a = 5u32;\nprintln!(\"{}\", a.checked_sub(3).unwrap() - 3);"
    yield "typed/wrapping_then_op", "let a = 250u8;\nprintln!(\"{}\", a.wrapping_add(3) + 10);"
    yield "typed/saturating_then_op", "let a = 250u8;\nprintln!(\"{}\", a.saturating_add(3) + 10);"
    yield "typed/abs_diff", "let a = 5u8;\nprintln!(\"{}\", a.abs_diff(250) + 10);"
    yield "typed/str_len_mul", "let s = \"abcd\";\nprintln!(\"{}\", s.len() * usize::MAX);"
    yield "typed/u16_sum", "let v: Vec<u16> = vec![60000, 6000];\nprintln!(\"{}\", v.iter().sum::<u16>());"
    yield "typed/i8_fold", "let v: Vec<i8> = vec![100, 100];\nprintln!(\"{}\", v.iter().fold(0i8, |a, b| a + b));"
    yield "typed/minmax_tuple", "let a: (u8, u8) = (200, 1);\nprintln!(\"{}\", a.0.max(a.1) + 100);"
    yield "typed/digit_sum", "let n: u32 = \"99999\".chars().map(|c| c.to_digit(10).unwrap()).sum();\nprintln!(\"{}\", n);"
    yield "typed/digit_sum_overflow", ("let n: u32 = \"9\".repeat(3).chars().map(|c| c.to_digit(10).unwrap())"
                                       ".product();\nprintln!(\"{}\", n - 730);")
    yield "typed/count_sub", "let n = [1, 2].iter().count();\nprintln!(\"{}\", n - 3);"
    yield "typed/sort_then_sub", "let mut v = vec![3u8, 1];\nv.sort();\nprintln!(\"{}\", v[0] - 2);"
    yield "typed/pop", "let mut v = vec![3u8];\nprintln!(\"{}\", v.pop().unwrap() - 4);"
    yield "typed/remove", "let mut v = vec![3u8];\nprintln!(\"{}\", v.remove(0) - 4);"
    yield "typed/swap_remove", "let mut v = vec![3u8];\nprintln!(\"{}\", v.swap_remove(0) - 4);"
    yield "typed/last", "let v = vec![3u8];\nprintln!(\"{}\", v.last().unwrap() - 4);"
    yield "typed/iter_max", "let v = vec![3u8];\nprintln!(\"{}\", v.iter().max().unwrap() - 4);"
    yield "typed/iter_nth", "let v = vec![3u8];\nprintln!(\"{}\", v.iter().nth(0).unwrap() - 4);"
    yield "typed/deque_pop", ("let mut d = std::collections::VecDeque::new();\nd.push_back(3u8);\n"
                              "println!(\"{}\", d.pop_front().unwrap() - 4);")
    yield "typed/map_remove", ("let mut m = std::collections::BTreeMap::new();\nm.insert(1, 3u8);\n"
                               "println!(\"{}\", m.remove(&1).unwrap() - 4);")
    yield "typed/map_insert", ("let mut m = std::collections::BTreeMap::new();\nm.insert(1, 3u8);\n"
                               "println!(\"{}\", m.insert(1, 5).unwrap() - 4);")
    yield "typed/map_values_sum", ("let mut m = std::collections::BTreeMap::new();\nm.insert(1, 200u8);\n"
                                   "m.insert(2, 100);\nprintln!(\"{}\", m.values().sum::<u8>());")
    yield "typed/first_key", ("let mut m = std::collections::BTreeMap::new();\nm.insert(3u8, 1);\n"
                              "println!(\"{}\", m.keys().next().unwrap() - 4);")
    yield "typed/first_key_value", ("let mut m = std::collections::BTreeMap::new();\nm.insert(3u8, 1);\n"
                                    "println!(\"{}\", m.first_key_value().unwrap().0 - 4);")
    yield "typed/set_first", ("let mut m = std::collections::BTreeSet::new();\nm.insert(3u8);\n"
                              "println!(\"{}\", m.first().unwrap() - 4);")
    yield "typed/set_pop_last", ("let mut m = std::collections::BTreeSet::new();\nm.insert(3u8);\n"
                                 "println!(\"{}\", m.pop_last().unwrap() - 4);")
    yield "typed/take", "let mut o = Some(3u8);\nprintln!(\"{}\", o.take().unwrap() - 4);"
    yield "typed/replace", "let mut o = Some(3u8);\nprintln!(\"{}\", o.replace(1).unwrap() - 4);"
    yield "typed/get_or_insert", "let mut o: Option<u8> = None;\nprintln!(\"{}\", *o.get_or_insert(3) - 4);"
    yield "typed/xor", "let o = Some(3u8);\nprintln!(\"{}\", o.xor(None).unwrap() - 4);"
    yield "typed/zip", "let o = Some(3u8);\nprintln!(\"{}\", o.zip(Some(1)).unwrap().0 - 4);"
    yield "typed/unwrap_or_default", "let o: Option<u8> = None;\nprintln!(\"{}\", o.unwrap_or_default() - 1);"
    yield "typed/ok_or", "let o = Some(3u8);\nprintln!(\"{}\", o.ok_or(\"x\").unwrap() - 4);"
    yield "typed/and_then", "let o = Some(3u8);\nprintln!(\"{}\", o.and_then(|x| x.checked_add(1)).unwrap() - 5);"
    yield "typed/result_unwrap_or", "let r: Result<u8, String> = Err(\"x\".into());\nprintln!(\"{}\", r.unwrap_or(3) - 4);"


def cast_cases():
    """`as` between every pair of number types, characters and bools, at values where the pairs differ."""
    sources = {kind: [f"{kind}::MAX", f"{kind}::MIN", "0", "1", "127", "200"] + (["-1", "-129"] if kind in SIGNED else
                                                                                   ["255", "256", "65536"])
               for kind in INTEGERS}
    sources["f64"] = ["1.9", "-1.9", "1e10", "-1e10", "f64::NAN", "f64::INFINITY", "f64::NEG_INFINITY", "300.5",
                      "-0.0", "1e300", "255.999", "-128.5", "4294967296.0"]
    sources["f32"] = ["1.9f32", "-1.9f32", "1e10f32", "f32::NAN", "f32::INFINITY", "300.5f32", "16777217.0f32",
                      "0.1f32"]
    for source, values in sources.items():
        for target in INTEGERS + FLOATS:
            for v in values:
                if source in FLOATS and target in FLOATS:
                    yield f"cast/{source}->{target}", f"let a: {source} = {v};\nprintln!(\"{{:?}}\", a as {target});"
                else:
                    yield f"cast/{source}->{target}", f"let a: {source} = {v};\nprintln!(\"{{}}\", a as {target});"
        if source in ("u8",):
            for v in ["0", "65", "200", "255"]:
                yield f"cast/{source}->char", f"let a: {source} = {v};\nprintln!(\"{{:?}}\", a as char);"
    for target in INTEGERS:
        for c in ["'a'", "'ğ'", "'\\u{10ffff}'", "'€'"]:
            yield f"cast/char->{target}", f"let c = {c};\nprintln!(\"{{}}\", c as {target});"
        yield f"cast/bool->{target}", f"println!(\"{{}} {{}}\", true as {target}, false as {target});"
    # Casts in expressions, where precedence and the type of literals decide.
    for expr in ["-1i32 as u32", "(-1i32) as u8 as i8", "255u8 as i8 as i32", "300i32 as u8 + 1", "-5i32 as u64 >> 60",
                 "(1u64 << 40) as i32", "(3.7f64 as i32) - 4", "u64::MAX as f64 as u64", "i64::MIN as f64",
                 "(0.1f32 + 0.2f32) as f64", "(0.1 + 0.2) as f32", "2.5f64 as u8", "-2.5f64 as u8",
                 "i128::MAX as f32", "u128::MAX as f64", "(1u128 << 100) as f64", "1e40f64 as f32",
                 "'A' as u8 + 2", "(('a' as u8) + 1) as char", "97u8 as char", "-1i8 as u128", "-1i64 as usize",
                 "usize::MAX as i32", "isize::MIN as i8", "(i32::MAX as i64 + 1) as i32", "65u8 as char as u32"]:
        yield "cast/expr", f"println!(\"{{:?}}\", {expr});"


FLOAT_VALUES = ["0.1 + 0.2", "1e21", "1e-7", "1e16", "1e15", "123456789.0", "0.3", "1.0 / 3.0", "2.0 / 3.0", "-0.0",
                "f64::NAN", "f64::INFINITY", "-f64::INFINITY", "f64::MAX", "f64::MIN_POSITIVE", "f64::EPSILON",
                "5e-324", "1.5", "2.5", "0.125", "100.0", "1e100", "-1.0e-5", "0.0001", "0.00001", "12345.6789",
                "9.999999", "0.05", "0.15", "1e22", "1e23", "f64::MIN", "0.1 * 3.0", "(2.0f64).sqrt()",
                "std::f64::consts::PI", "std::f64::consts::E", "1.0 - 0.9", "4.35 * 100.0", "1e308 * 10.0",
                "0.0 / 0.0", "-(0.0 / 0.0)"]
F32_VALUES = ["0.1f32 + 0.2f32", "1e21f32", "1e-7f32", "1e16f32", "0.3f32", "1.0f32 / 3.0", "-0.0f32", "f32::NAN",
              "f32::INFINITY", "f32::MAX", "f32::MIN_POSITIVE", "f32::EPSILON", "16777216.0f32 + 1.0",
              "0.1f32 * 3.0", "(2.0f32).sqrt()", "std::f32::consts::PI", "1e-45f32", "123456.789f32", "3.4e38f32",
              "1e10f32", "0.1f32 as f64 as f32", "7.0f32 / 9.0", "100.0f32", "1.5e-5f32", "2.5f32", "1e7f32",
              "1.1f32 * 1.1", "(1.0f32 - 0.9)"]
FLOAT_FORMATS = ["{}", "{:?}", "{:.3}", "{:.0}", "{:.1}", "{:10.3}", "{:<10.2}", "{:^12}", "{:+}", "{:+.2}",
                 "{:08.2}", "{:e}", "{:.20}", "{:?}", "{:5}", "{:>8?}", "{:.3?}", "{:+?}", "{:012?}", "{:-^9.1}"]


def float_cases():
    """Float printing by every supported format, f32 and f64 arithmetic and the methods of floats."""
    for value, spec in itertools.product(FLOAT_VALUES + F32_VALUES, FLOAT_FORMATS):
        if value in ("-f64::INFINITY",) and spec == "{:+}":
            continue
        yield f"float/print/{spec}", f"let x = {value};\nprintln!(\"{spec}\", x);"
    methods = ["floor", "ceil", "round", "trunc", "fract", "abs", "signum", "sqrt", "is_nan", "is_finite",
               "is_infinite", "is_sign_negative", "is_sign_positive", "recip", "to_degrees", "to_radians", "exp",
               "ln", "log10", "log2", "cbrt", "is_normal", "round_ties_even"]
    for kind, values in (("f64", ["2.5", "-2.5", "0.5", "-0.5", "1.4999", "-0.0", "f64::NAN", "f64::INFINITY",
                                  "1e300", "3.0", "-7.25", "0.0"]),
                         ("f32", ["2.5", "-2.5", "0.5", "-0.5", "-0.0", "f32::NAN", "3.0", "-7.25", "1e30"])):
        for method, v in itertools.product(methods, values):
            yield f"float/{kind}/{method}", f"let x: {kind} = {v};\nprintln!(\"{{:?}}\", x.{method}());"
        for method, v, w in itertools.product(["max", "min", "powf", "powi_arg", "atan2", "hypot", "copysign",
                                               "rem_euclid", "div_euclid", "%", "total_cmp", "partial_cmp",
                                               "clamp"],
                                              values[:8], ["2.0", "-0.0", f"{kind}::NAN", "0.0", "-3.5"]):
            if method == "%":
                yield f"float/{kind}/rem", f"let x: {kind} = {v};\nlet y: {kind} = {w};\nprintln!(\"{{:?}}\", x % y);"
            elif method == "powi_arg":
                yield f"float/{kind}/powi", f"let x: {kind} = {v};\nprintln!(\"{{:?}}\", x.powi(3));"
            elif method == "total_cmp":
                yield f"float/{kind}/total_cmp", f"let x: {kind} = {v};\nlet y: {kind} = {w};\nprintln!(\"{{:?}}\", x.total_cmp(&y));"
            elif method == "partial_cmp":
                yield f"float/{kind}/partial_cmp", f"let x: {kind} = {v};\nlet y: {kind} = {w};\nprintln!(\"{{:?}}\", x.partial_cmp(&y));"
            elif method == "clamp":
                yield f"float/{kind}/clamp", f"let x: {kind} = {v};\nprintln!(\"{{:?}}\", x.clamp(-1.0, 1.0));"
            else:
                yield f"float/{kind}/{method}", f"let x: {kind} = {v};\nlet y: {kind} = {w};\nprintln!(\"{{:?}}\", x.{method}(y));"
    for text in ["\"1.5\"", "\"-0\"", "\"inf\"", "\"-inf\"", "\"NaN\"", "\"nan\"", "\"1e400\"", "\"1e-400\"", "\".5\"",
                 "\"5.\"", "\"+3\"", "\"1_0\"", "\"0x1p3\"", "\" 1\"", "\"infinity\"", "\"1E5\"", "\"\"", "\".\"",
                 "\"e5\"", "\"0.1\""]:
        for kind in FLOATS:
            yield f"float/parse/{kind}", f"println!(\"{{:?}}\", {text}.parse::<{kind}>().ok());"
    for expr in ["0.1f32 + 0.2", "1.0f32 / 3.0 * 3.0", "16777216.0f32 + 1.0 + 1.0", "(0.1f32).to_string()",
                 "format!(\"{}\", 1.0e15f32)", "[1.5f32, 2.25].iter().sum::<f32>()", "[0.1f32; 10].iter().sum::<f32>()",
                 "[0.1f64; 10].iter().sum::<f64>()", "[0.1f32; 3].iter().product::<f32>()",
                 "(1..=10).map(|x| x as f32 * 0.1).sum::<f32>()", "f32::MAX * 2.0", "f32::MAX + 1.0",
                 "(f32::MAX as f64) * 2.0", "1.0f32.max(f32::NAN)", "f64::NAN.min(3.0)", "(-8.0f64).cbrt()",
                 "(-8.0f64).powf(1.0 / 3.0)", "2.0f64.powi(-2)", "0.0f64.powi(-1)", "(-0.0f64).sqrt()",
                 "(-1.0f64).sqrt()", "1e308f64 + 1e308", "5.0f64 % -3.0", "-5.0f64 % 3.0", "(-5.5f64).rem_euclid(2.0)",
                 "1.0f64 / -0.0", "(0.1f64 + 0.2 == 0.3)", "(0.1f32 + 0.2 == 0.3)", "(2.0f32).powf(0.5)",
                 "f64::NAN == f64::NAN", "f64::NAN < 1.0", "(-0.0f64 == 0.0)", "f64::NAN.max(f64::NAN)",
                 "vec![3.5, 1.25, 2.0].iter().cloned().fold(f64::MIN, f64::max)",
                 "vec![3.5f32, 1.25, 2.0].iter().cloned().fold(f32::NAN, f32::min)", "7.0f64.mul_add(2.0, 1.0)",
                 "(1.0f64).exp_m1()", "(0.5f64).asin()", "(2.0f64).ln_1p()", "1e-320f64 * 1e10",
                 "(1u64 << 53) as f64 + 1.0", "9007199254740993i64 as f64", "0.1f32 as f64",
                 "(0.1f32 as f64) as f32 == 0.1f32", "1.0e-40f32", "f32::MIN_POSITIVE / 2.0",
                 "(100.0f32).ln()", "(3.0f32).sin()", "1.0f32.atan2(2.0)", "(2.0f32).exp()"]:
        yield "float/expr", f"println!(\"{{:?}}\", {expr});"
        yield "float/expr_display", f"println!(\"{{}}\", {expr});"


def format_cases():
    """Format specs of integers, strings, characters, bools and collections."""
    values = ["42", "-42", "0", "255u8", "i64::MIN", "u64::MAX", "i128::MIN", "'ğ'", "'a'", "\"ağaç\"", "\"\"",
              "true", "\"a\\tb\"", "String::from(\"çok\")", "-0i32"]
    specs = ["{}", "{:5}", "{:<5}", "{:^5}", "{:>5}", "{:05}", "{:+}", "{:x}", "{:X}", "{:b}", "{:o}", "{:08b}",
             "{:*^9}", "{:-<6}", "{:?}", "{:6?}", "{:<6?}", "{:.2}", "{:8.2}", "{:+05}", "{:^+7}", "{:_>4}",
             "{:02x}", "{:.0}", "{:3}", "{:#x}", "{:#?}", "{:e}", "{:0>4}", "{:0<4}", "{:1}", "{:10.3?}"]
    for value, spec in itertools.product(values, specs):
        yield f"format/{spec}", f"println!(\"{spec}|\", {value});"
    for expr in ["vec![1, 2]", "Some(\"a\")", "(1, 'c', \"s\")", "[Some(1), None]", "Ok::<i32, String>(3)",
                 "vec![(1, 2.5)]", "Some(Some(-0.0))", "vec![String::from(\"x\\n\")]", "()", "vec![vec![1u8]]",
                 "std::collections::BTreeMap::from([(1, \"a\"), (2, \"b\")])",
                 "std::collections::BTreeSet::from(['b', 'a'])", "vec![1.0, 1e21, f64::NAN]",
                 "vec!['\\'', '\"']", "\"'\\\"\"", "'\\u{7f}'", "\"\\u{301}e\"", "\"\\r\\0\""]:
        for spec in ["{:?}", "{:5?}", "{:#?}"]:
            yield f"format/debug/{spec}", f"println!(\"{spec}\", {expr});"
    yield "format/positional", "println!(\"{0} {1} {0}\", 1, \"a\");"
    yield "format/named", "let x = 5;\nprintln!(\"{x} {x:>3} {x:?}\");"
    yield "format/named_float", "let x = 2.0 / 3.0;\nprintln!(\"{x:.2} {x:8.3} {x:?}\");"
    yield "format/escape", "println!(\"{{}} {{{}}}\", 1);"
    yield "format/width_unicode", "println!(\"[{:>6}] [{:<6}] [{:^6}]\", \"ğüş\", \"İı\", \"e\\u{301}\");"
    yield "format/format_macro", "let s = format!(\"{:>4}-{:<3}|\", 7, 'x');\nprintln!(\"{} {}\", s, s.len());"
    yield "format/print_no_newline", "print!(\"a\");\nprint!(\"{}\\n\", 1);\nprintln!();"
    yield "format/eprintln", "eprintln!(\"x\");\nprintln!(\"y\");"
    yield "format/write", ("use std::fmt::Write;\nlet mut s = String::new();\nwrite!(s, \"{}-{}\", 1, 2).unwrap();\n"
                           "writeln!(s, \"!\").unwrap();\nprint!(\"{}\", s);")


CHARS = ["'a'", "'Z'", "'7'", "' '", "'\\n'", "'ğ'", "'İ'", "'ı'", "'ß'", "'Σ'", "'é'", "'٣'", "'½'", "'\\u{301}'",
         "'日'", "'😀'", "'\\t'", "'_'", "'ǅ'", "'ﬁ'", "'\\u{a0}'", "'Ⅻ'", "'f'"]


def char_cases():
    """The methods of characters on ASCII, Turkish, other scripts, digits of other scripts and marks."""
    unary = ["is_alphabetic", "is_numeric", "is_alphanumeric", "is_whitespace", "is_uppercase", "is_lowercase",
             "is_control", "is_ascii", "is_ascii_alphabetic", "is_ascii_digit", "is_ascii_hexdigit",
             "is_ascii_punctuation", "is_ascii_whitespace", "is_ascii_uppercase", "is_ascii_lowercase",
             "is_ascii_alphanumeric", "is_ascii_graphic", "is_ascii_control", "to_ascii_uppercase",
             "to_ascii_lowercase", "len_utf8", "len_utf16", "escape_default", "escape_debug", "escape_unicode"]
    for c, method in itertools.product(CHARS, unary):
        yield f"char/{method}", f"let c = {c};\nprintln!(\"{{}}\", c.{method}());"
    for c in CHARS:
        yield "char/to_uppercase", f"let c = {c};\nprintln!(\"{{}} {{}}\", c.to_uppercase(), c.to_lowercase());"
        yield "char/to_uppercase_count", f"let c = {c};\nprintln!(\"{{}}\", c.to_uppercase().count());"
        yield "char/to_uppercase_next", f"let c = {c};\nprintln!(\"{{:?}}\", c.to_uppercase().next());"
        yield "char/to_uppercase_collect", f"let c = {c};\nprintln!(\"{{:?}}\", c.to_lowercase().collect::<String>());"
        yield "char/debug", f"let c = {c};\nprintln!(\"{{:?}}\", c);"
        yield "char/to_string", f"let c = {c};\nprintln!(\"{{:?}}\", c.to_string().len());"
        for radix in [10, 16, 36, 2]:
            yield f"char/to_digit/{radix}", f"let c = {c};\nprintln!(\"{{:?}}\", c.to_digit({radix}));"
            yield f"char/is_digit/{radix}", f"let c = {c};\nprintln!(\"{{:?}}\", c.is_digit({radix}));"
        yield "char/eq_ignore_ascii_case", f"let c = {c};\nprintln!(\"{{}}\", c.eq_ignore_ascii_case(&'A'));"
        yield "char/cmp", f"let c = {c};\nprintln!(\"{{:?}} {{}}\", c.cmp(&'m'), c < 'z');"
        yield "char/as_u32", f"let c = {c};\nprintln!(\"{{}}\", c as u32);"
    for n in ["0", "9", "10", "35", "36"]:
        for radix in [10, 16, 36]:
            yield "char/from_digit", f"println!(\"{{:?}}\", char::from_digit({n}, {radix}));"
    for n in ["65", "0x11e", "0xd800", "0x110000", "0x1f600", "0"]:
        yield "char/from_u32", f"println!(\"{{:?}}\", char::from_u32({n}));"
    yield "char/range", "println!(\"{:?}\", ('a'..='e').collect::<String>());"
    yield "char/range_rev", "println!(\"{:?}\", ('a'..'e').rev().collect::<Vec<char>>());"
    yield "char/range_count", "println!(\"{:?}\", ('\\u{d7ff}'..='\\u{e000}').count());"
    yield "char/from", "println!(\"{:?} {:?}\", char::from(65u8), u32::from('ğ'));"
    yield "char/try_from", "println!(\"{:?}\", char::try_from(0xd800u32).is_err());"
    yield "char/max", "println!(\"{:?} {:?}\", char::MAX, 'a'.max('b'));"


TEXTS = ["\"\"", "\"abc\"", "\"Ağaç Ölçü\"", "\"  çok  boş \"", "\"İstanbul ılık\"", "\"a,b,,c\"", "\"ß straße\"",
         "\"日本語\"", "\"e\\u{301}t\"", "\"x😀y\"", "\"line1\\nline2\\r\\nline3\\n\"", "\"ΣΑΣ\"", "\"aaa\"",
         "\"\\t tab\\u{a0}\"", "\"1 2 3\""]


def string_cases():
    """String methods of every argument kind on ASCII and non-ASCII texts."""
    unary = ["len", "is_empty", "to_uppercase", "to_lowercase", "trim", "trim_start", "trim_end", "to_ascii_uppercase",
             "to_ascii_lowercase", "chars().rev().collect::<String>()", "chars().count()", "bytes().count()",
             "char_indices().collect::<Vec<_>>()", "bytes().collect::<Vec<u8>>()", "lines().collect::<Vec<_>>()",
             "split_whitespace().collect::<Vec<_>>()", "split_ascii_whitespace().collect::<Vec<_>>()",
             "chars().last()", "chars().nth(2)", "chars().rev().nth(1)", "chars().max()", "chars().min()",
             "chars().filter(|c| c.is_alphabetic()).count()", "chars().position(|c| c == 'a')",
             "char_indices().rev().next()", "chars().skip(1).take(3).collect::<String>()",
             "split(' ').collect::<Vec<_>>()", "to_string()", "to_owned()", "is_ascii()", "escape_debug().to_string()",
             "escape_default().to_string()", "as_bytes().len()", "chars().map(|c| c.len_utf8()).sum::<usize>()",
             "split_terminator('\\n').collect::<Vec<_>>()", "chars().rev().skip_while(|c| !c.is_whitespace()).count()",
             "encode_utf16().count()", "chars().step_by(2).collect::<String>()", "repeat(2)",
             "chars().flat_map(|c| c.to_uppercase()).collect::<String>()", "bytes().rev().next()",
             "chars().all(char::is_alphanumeric)", "chars().any(|c| c.is_uppercase())", "is_char_boundary(1)",
             "is_char_boundary(2)", "get(0..2)", "get(1..)", "get(..1)", "chars().collect::<Vec<_>>().len()",
             "char_indices().map(|(i, _)| i).last()", "chars().enumerate().last()", "rsplit(' ').next()",
             "split_inclusive(' ').collect::<Vec<_>>()", "trim_matches(' ')", "chars().peekable().peek().copied()"]
    for text, method in itertools.product(TEXTS, unary):
        yield f"str/{method}", f"let s = {text};\nprintln!(\"{{:?}}\", s.{method});"
    patterns = ["'a'", "\"a\"", "\"\"", "' '", "\"ç\"", "'ç'", "\"ab\"", "','", "\",\"", "char::is_whitespace",
                "|c: char| c.is_uppercase()", "['a', 'ç']", "&['b', ' '][..]", "\"l\"", "'\\n'", "\"aa\""]
    with_pattern = ["find({p})", "rfind({p})", "contains({p})", "starts_with({p})", "ends_with({p})",
                    "split({p}).collect::<Vec<_>>()", "rsplit({p}).collect::<Vec<_>>()", "splitn(2, {p}).collect::<Vec<_>>()",
                    "rsplitn(2, {p}).collect::<Vec<_>>()", "split_once({p})", "rsplit_once({p})", "matches({p}).count()",
                    "match_indices({p}).collect::<Vec<_>>()", "rmatch_indices({p}).collect::<Vec<_>>()",
                    "trim_start_matches({p})", "trim_end_matches({p})", "strip_prefix({p})", "strip_suffix({p})",
                    "replace({p}, \"-\")", "replacen({p}, \"+\", 1)", "split_terminator({p}).collect::<Vec<_>>()",
                    "split_inclusive({p}).collect::<Vec<_>>()", "rmatches({p}).collect::<Vec<_>>()",
                    "split({p}).rev().collect::<Vec<_>>()", "split({p}).count()", "split({p}).last()",
                    "trim_matches({p})"]
    for text, method, pattern in itertools.product(TEXTS, with_pattern, patterns):
        yield f"str/{method}", f"let s = {text};\nprintln!(\"{{:?}}\", s.{method.format(p=pattern)});"
    # Methods that change a String, on the variable, on a field, through a `&mut`, and on an element of a list.
    changes = ["push('ğ')", "push_str(\"şü\")", "insert(0, 'x')", "insert(1, 'x')", "insert_str(0, \"ab\")",
               "pop()", "remove(0)", "truncate(1)", "clear()", "retain(|c| c != 'a')", "retain(|c| !c.is_whitespace())",
               "extend(['x', 'y'])", "extend(\"zq\".chars())", "extend(vec![\"s1\", \"s2\"])",
               "extend(vec![String::from(\"o\")])", "make_ascii_uppercase()", "make_ascii_lowercase()",
               "truncate(0)", "drain(..1).count()", "split_off(1)", "replace_range(..1, \"R\")", "reserve(10)",
               "shrink_to_fit()", "insert(2, 'ı')", "retain(|c| c.is_ascii())", "extend(std::iter::repeat('k').take(2))",
               "extend(['a'].iter())", "push_str(&\"ab\".repeat(2))"]
    for text, change in itertools.product(["\"abc\"", "\"Ağaç Ölçü\"", "\"\"", "\"a b a\"", "\"çx\""], changes):
        yield f"string/{change}", f"let mut s = String::from({text});\nlet r = s.{change};\nprintln!(\"{{:?}} {{:?}}\", r, s);"
        yield f"string_field/{change}", ("struct W { s: String }\nlet mut w = W { s: String::from(" + text + ") };\n"
                                         f"w.s.{change};\nprintln!(\"{{:?}}\", w.s);")
        yield f"string_ref/{change}", (f"let mut s = String::from({text});\nlet r = &mut s;\nr.{change};\n"
                                       "println!(\"{:?}\", s);")
        yield f"string_elem/{change}", (f"let mut v = vec![String::from({text})];\nv[0].{change};\n"
                                        "println!(\"{:?}\", v);")
        yield f"string_iter_mut/{change}", (f"let mut v = vec![String::from({text})];\n"
                                            f"for s in v.iter_mut() {{ s.{change}; }}\nprintln!(\"{{:?}}\", v);")
        yield f"string_fn/{change}", (f"fn f(s: &mut String) {{ s.{change}; }}\nlet mut s = String::from({text});\n"
                                      "f(&mut s);\nprintln!(\"{:?}\", s);")
        yield f"string_map/{change}", (f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, String::from({text}));\n"
                                       f"if let Some(s) = m.get_mut(&1) {{ s.{change}; }}\n"
                                       f"m.entry(1).and_modify(|s| {{ s.{change}; }});\nprintln!(\"{{:?}}\", m);")
    # Concatenation and comparison.
    for expr in ["String::from(\"a\") + \"b\" + &String::from(\"c\")", "\"ab\" < \"b\"", "\"Z\" < \"a\"",
                 "\"ç\" > \"z\"", "\"abc\".cmp(\"abd\")", "\"İ\".to_lowercase().len()", "\"ß\".to_uppercase()",
                 "\"ΣΑΣ\".to_lowercase()", "\"ǅ\".to_lowercase()", "\"ﬁ\".to_uppercase()",
                 "\"a\".repeat(0)", "\"ab\".eq_ignore_ascii_case(\"AB\")", "\"ağ\".eq_ignore_ascii_case(\"AĞ\")",
                 "String::from_utf8(vec![195, 167]).unwrap()", "String::from_utf8(vec![255]).is_err()",
                 "String::from_utf8_lossy(&[104, 255, 105])", "std::str::from_utf8(&[240, 159]).is_err()",
                 "\"abc\".as_bytes()[1]", "&\"ağaç\"[1..3]", "\"ağaç\".char_indices().nth(2)",
                 "\"a-b_c\".split(|c| c == '-' || c == '_').collect::<Vec<_>>()", "\"abc\".chars().rev().eq(\"cba\".chars())",
                 "\"3 4 5\".split(' ').map(|x| x.parse::<i32>().unwrap()).sum::<i32>()",
                 "\"a=1;b=2\".split(';').map(|kv| kv.split_once('=').unwrap()).collect::<Vec<_>>()",
                 "\"Hello World\".split_whitespace().map(|w| w.chars().rev().collect::<String>()).collect::<Vec<_>>().join(\" \")",
                 "\"x\".parse::<char>()", "\"xy\".parse::<char>().is_err()", "\"true\".parse::<bool>()",
                 "\"abc\".char_indices().map(|(i, c)| format!(\"{}{}\", i, c)).collect::<String>()",
                 "\"ağaç\".bytes().map(|b| b as u32).sum::<u32>()", "[\"a\", \"b\"].concat()", "[\"a\", \"b\"].join(\"/\")",
                 "vec![\"x\".to_string(), \"y\".to_string()].join(\", \")", "\"abc\".to_string() == \"abc\"",
                 "String::new().is_empty()", "\"ab\".chars().cycle().take(5).collect::<String>()",
                 "\"a\\u{301}\".chars().count()", "\"Ağaç\".to_lowercase() == \"ağaç\"", "\"Iı\".to_lowercase()",
                 "\"iİ\".to_uppercase()", "format!(\"{}{}\", \"a\", 1).len()", "\"abc\".contains(&String::from(\"b\"))",
                 "\"a,b\".split(\",\").map(String::from).collect::<Vec<String>>()",
                 "\"hello\".char_indices().filter(|(_, c)| *c == 'l').map(|(i, _)| i).collect::<Vec<_>>()",
                 "\"abc\".bytes().rev().map(|b| b as char).collect::<String>()", "\"a b\".replace(' ', \"\")",
                 "\"ab\".chars().zip(\"xyz\".chars()).collect::<Vec<_>>()", "\"10\".parse::<u8>().map(|x| x * 2)",
                 "\"  x  \".trim().len()", "\"abc\".find(\"\")", "\"abc\".rfind(\"\")", "\"\".split(',').count()",
                 "\"\".lines().count()", "\"a\\n\\nb\\n\".lines().collect::<Vec<_>>()", "\"\\n\".lines().collect::<Vec<_>>()",
                 "\"a\\r\\n\".lines().collect::<Vec<_>>()", "\"a\\r\".lines().collect::<Vec<_>>()",
                 "\"ab\".char_indices().rev().collect::<Vec<_>>()", "\"aXbXc\".splitn(0, 'X').count()",
                 "\"aaa\".matches(\"aa\").count()", "\"aaa\".replace(\"aa\", \"b\")", "\"ab\".split(\"\").collect::<Vec<_>>()",
                 "\"ağ\".split(\"\").collect::<Vec<_>>()", "\"aaa\".rmatch_indices(\"aa\").collect::<Vec<_>>()",
                 "\"ağaç\".to_uppercase().chars().rev().collect::<String>()", "\"abc\" == String::from(\"abc\")",
                 "\"ab\".to_string().into_bytes()", "\"x\".to_string().as_str().len()", "String::from('c')",
                 "\"ab\".char_indices().count()", "\"İ\".chars().flat_map(char::to_lowercase).count()"]:
        yield "str/expr", f"println!(\"{{:?}}\", {expr});"


def option_cases():
    """The methods of Option and Result on Some and None, Ok and Err, with closures and values."""
    options = ["Some(3)", "None::<i32>", "Some(0)", "Some(-2)"]
    methods = ["map(|x| x * 2)", "and_then(|x| if x > 0 { Some(x - 1) } else { None })", "or(Some(9))",
               "or_else(|| Some(8))", "xor(Some(1))", "xor(None)", "filter(|x| *x > 1)", "unwrap_or(7)",
               "unwrap_or_else(|| 6)", "unwrap_or_default()", "ok_or(\"e\")", "ok_or_else(|| \"f\")", "is_some()",
               "is_none()", "is_some_and(|x| x > 1)", "is_none_or(|x| x > 1)", "zip(Some('z'))", "and(Some(\"s\"))",
               "iter().count()", "iter().next()", "into_iter().sum::<i32>()", "map_or(0, |x| x + 1)",
               "map_or_else(|| -1, |x| x + 1)", "as_ref().map(|x| *x + 1)", "copied()", "cloned()", "expect(\"none\")",
               "unwrap()", "take()", "replace(5)", "insert(4)", "get_or_insert(11)", "get_or_insert_with(|| 12)",
               "unzip_pair()", "max(Some(1))", "min(Some(1))", "cmp(&Some(1))", "eq(&Some(3))", "inspect(|x| println!(\"i{}\", x))",
               "flatten_some()", "iter().map(|x| x + 1).collect::<Vec<_>>()", "filter(|x| x % 2 == 0).map(|x| x / 2)",
               "unwrap_unchecked_none()", "is_some_then()"]
    for option, method in itertools.product(options, methods):
        if method == "copied()" or method == "cloned()":
            body = f"let o = {option};\nlet r = o.as_ref().{method};\nprintln!(\"{{:?}} {{:?}}\", r, o);"
        elif method == "unzip_pair()":
            body = f"let o = {option}.map(|x| (x, x + 1));\nprintln!(\"{{:?}}\", o.unzip());"
        elif method == "flatten_some()":
            body = f"let o = Some({option});\nprintln!(\"{{:?}}\", o.flatten());"
        elif method == "unwrap_unchecked_none()":
            body = f"let o = {option};\nif let Some(x) = o {{ println!(\"{{}}\", x); }} else {{ println!(\"no\"); }}"
        elif method == "is_some_then()":
            body = f"let o = {option};\nprintln!(\"{{:?}}\", o.is_some().then(|| 1).unwrap_or(0) + o.unwrap_or(0));"
        else:
            body = f"let mut o = {option};\nlet r = o.{method};\nprintln!(\"{{:?}} {{:?}}\", r, o);"
        yield f"option/{method}", body
    results = ["Ok::<i32, String>(3)", "Err::<i32, String>(\"bad\".to_string())", "Ok::<i32, String>(-1)"]
    methods = ["map(|x| x * 2)", "map_err(|e| e.len())", "and_then(|x| if x > 0 { Ok(x) } else { Err(\"neg\".to_string()) })",
               "or_else(|e| if e.len() > 1 { Ok::<i32, String>(0) } else { Err(e) })", "unwrap_or(7)",
               "unwrap_or_else(|e| e.len() as i32)", "unwrap_or_default()", "ok()", "err()", "is_ok()", "is_err()",
               "is_ok_and(|x| x > 0)", "is_err_and(|e| e.is_empty())", "as_ref().ok()", "iter().next()",
               "and(Ok::<u8, String>(1))", "or(Ok::<i32, u8>(5))", "map_or(0, |x| x + 1)",
               "map_or_else(|e| e.len() as i32, |x| x + 1)", "unwrap()", "expect(\"boom\")", "unwrap_err()",
               "expect_err(\"ok!\")", "clone().ok().unwrap_or(1)", "copied_ref()", "into_iter().count()",
               "inspect(|x| println!(\"i{}\", x))", "inspect_err(|e| println!(\"e{}\", e))", "eq(&Ok(3))",
               "transpose_opt()"]
    for result, method in itertools.product(results, methods):
        if method == "copied_ref()":
            body = f"let r = {result};\nprintln!(\"{{:?}}\", r.as_ref().map(|x| *x).ok());"
        elif method == "transpose_opt()":
            body = f"let r = {result}.map(Some);\nprintln!(\"{{:?}}\", r.transpose());"
        else:
            body = f"let r = {result};\nlet x = r.clone().{method};\nprintln!(\"{{:?}} {{:?}}\", x, r);"
        yield f"result/{method}", body
    # `?` in Option and Result functions.
    for body in ["fn f(v: &[i32]) -> Option<i32> { let a = v.get(0)?; let b = v.get(1)?; Some(a + b) }\n"
                 "println!(\"{:?} {:?}\", f(&[1, 2]), f(&[1]));",
                 "fn p(s: &str) -> Result<i32, std::num::ParseIntError> { let n: i32 = s.trim().parse()?; Ok(n * 2) }\n"
                 "println!(\"{:?} {:?}\", p(\" 21\"), p(\"x\").is_err());",
                 "fn p(s: &str) -> Result<u8, String> { s.parse::<u8>().map_err(|e| e.to_string()) }\n"
                 "println!(\"{:?} {:?} {:?}\", p(\"300\"), p(\"\"), p(\"-1\"));",
                 "fn p(s: &str) -> Result<i32, String> { s.parse::<i32>().map_err(|e| format!(\"{:?}\", e)) }\n"
                 "println!(\"{:?}\", p(\"q\"));",
                 "println!(\"{:?}\", \"12\".parse::<i32>());", "println!(\"{:?}\", \"x\".parse::<i32>());",
                 "println!(\"{}\", \"x\".parse::<i32>().unwrap_err());", "println!(\"{}\", \"\".parse::<u8>().unwrap_err());",
                 "println!(\"{}\", \"999\".parse::<u8>().unwrap_err());", "println!(\"{}\", \"-9\".parse::<u8>().unwrap_err());",
                 "println!(\"{}\", \"x\".parse::<f64>().unwrap_err());", "println!(\"{}\", \"x\".parse::<bool>().unwrap_err());",
                 "let v: Option<Vec<i32>> = vec![Some(1), Some(2)].into_iter().collect();\nprintln!(\"{:?}\", v);",
                 "let v: Option<Vec<i32>> = vec![Some(1), None].into_iter().collect();\nprintln!(\"{:?}\", v);",
                 "let v: Result<Vec<i32>, String> = vec![Ok(1), Err(\"a\".to_string()), Err(\"b\".to_string())].into_iter().collect();\nprintln!(\"{:?}\", v);",
                 "let v: Result<Vec<i32>, _> = \"1 2 x\".split(' ').map(|s| s.parse::<i32>()).collect();\nprintln!(\"{:?}\", v.is_err());",
                 "let s: Option<i32> = [Some(1), Some(2)].into_iter().sum();\nprintln!(\"{:?}\", s);",
                 "let s: Result<i32, String> = vec![Ok(1), Ok(5)].into_iter().sum();\nprintln!(\"{:?}\", s);",
                 "let s: Option<i32> = [Some(1), None].into_iter().product();\nprintln!(\"{:?}\", s);",
                 "let v = vec![Some(1), None, Some(3)];\nprintln!(\"{:?}\", v.iter().flatten().collect::<Vec<_>>());",
                 "let v = vec![Ok(1), Err(2), Ok(3)];\nprintln!(\"{:?}\", v.iter().filter_map(|r: &Result<i32, i32>| r.ok()).collect::<Vec<_>>());",
                 "let v = vec![Some(1), None, Some(3)];\nprintln!(\"{:?}\", v.iter().map(|o| o.unwrap_or(0)).sum::<i32>());",
                 "println!(\"{:?} {:?}\", Some(1) < None, None::<i32> < Some(0));",
                 "println!(\"{:?}\", Ok::<i32, i32>(1) < Err(0));",
                 "let mut o = Some(2);\nif let Some(x) = o.as_mut() { *x += 5; }\nprintln!(\"{:?}\", o);",
                 "let mut o = Some(vec![1]);\nif let Some(v) = &mut o { v.push(2); }\nprintln!(\"{:?}\", o);",
                 "let mut o = Some(2);\nif let Some(ref mut x) = o { *x *= 10; }\nprintln!(\"{:?}\", o);",
                 "let mut o: Option<i32> = None;\n*o.get_or_insert(1) += 4;\nprintln!(\"{:?}\", o);",
                 "let mut o = Some(String::from(\"a\"));\no.as_mut().unwrap().push('b');\nprintln!(\"{:?}\", o);",
                 "let o = Some(String::from(\"ab\"));\nprintln!(\"{:?} {:?}\", o.as_deref(), o.as_ref().map(|s| s.len()));",
                 "let o: Option<&str> = Some(\"5\");\nprintln!(\"{:?}\", o.and_then(|s| s.parse::<i32>().ok()));"]:
        yield "option/expr", body


def map_cases():
    """The methods of BTreeMap, HashMap, BTreeSet and HashSet, entry above all."""
    setup = {
        "BTreeMap": "let mut m = std::collections::BTreeMap::new();\nm.insert(\"b\", 2);\nm.insert(\"a\", 1);\nm.insert(\"c\", 3);\n",
        "HashMap": "let mut m = std::collections::HashMap::new();\nm.insert(\"b\", 2);\nm.insert(\"a\", 1);\nm.insert(\"c\", 3);\n",
    }
    show = {"BTreeMap": "println!(\"{:?}\", r);\nprintln!(\"{:?}\", m);",
            "HashMap": "println!(\"{:?}\", r);\nlet mut all: Vec<_> = m.iter().collect();\nall.sort();\nprintln!(\"{:?}\", all);"}
    methods = ["insert(\"a\", 10)", "insert(\"z\", 26)", "remove(\"a\")", "remove(\"q\")", "get(\"b\")", "get(\"q\")",
               "get(\"b\").copied()", "contains_key(\"c\")", "contains_key(\"q\")", "len()", "is_empty()",
               "get_key_value(\"a\")", "remove_entry(\"c\")", "entry(\"a\").or_insert(5)", "entry(\"n\").or_insert(5)",
               "entry(\"a\").or_default()", "entry(\"n\").or_default()", "entry(\"n\").or_insert_with(|| 9)",
               "entry(\"a\").and_modify(|v| *v += 1).or_insert(0)", "entry(\"n\").and_modify(|v| *v += 1).or_insert(0)",
               "entry(\"b\").key().len()", "entry(\"n\").or_insert_with_key(|k| k.len() as i32)",
               "get_mut(\"a\").map(|v| { *v *= 7; *v })", "values().sum::<i32>()", "values().max()",
               "keys().map(|k| k.len()).sum::<usize>()", "values_mut().map(|v| { *v += 1; *v }).count()",
               "iter().filter(|(_, &v)| v > 1).count()", "retain(|_, v| *v % 2 == 1)", "retain(|k, _| *k != \"b\")",
               "extend(vec![(\"x\", 0), (\"a\", -1)])", "clear()", "clone().into_keys().count()",
               "clone().into_values().max()", "iter().map(|(k, v)| format!(\"{}{}\", k, v)).count()",
               "contains_key(&\"a\")", "get(&\"a\").is_some()"]
    for kind, method in itertools.product(setup, methods):
        yield f"map/{kind}/{method}", setup[kind] + f"let r = m.{method};\n" + show[kind]
    btree_only = ["first_key_value()", "last_key_value()", "pop_first()", "pop_last()",
                  "range(\"b\"..).collect::<Vec<_>>()", "range(..\"b\").collect::<Vec<_>>()",
                  "range(\"a\"..=\"b\").map(|(_, v)| *v).sum::<i32>()", "iter().next_back()", "keys().rev().next()",
                  "values().rev().collect::<Vec<_>>()", "iter().rev().collect::<Vec<_>>()",
                  "entry(\"a\").or_insert(0).clone()", "split_off(\"b\")", "first_entry().map(|e| *e.get())",
                  "range_mut(\"b\"..).map(|(_, v)| { *v += 100; *v }).count()", "append(&mut std::collections::BTreeMap::new())"]
    for method in btree_only:
        yield f"map/BTreeMap/{method}", setup["BTreeMap"] + f"let r = m.{method};\n" + show["BTreeMap"]
    sets = {
        "BTreeSet": "let mut s: std::collections::BTreeSet<i32> = [3, 1, 2].into_iter().collect();\nlet t: std::collections::BTreeSet<i32> = [2, 3, 4].into_iter().collect();\n",
        "HashSet": "let mut s: std::collections::HashSet<i32> = [3, 1, 2].into_iter().collect();\nlet t: std::collections::HashSet<i32> = [2, 3, 4].into_iter().collect();\n",
    }
    sort = {"BTreeSet": "", "HashSet": ".sorted()"}
    set_methods = ["insert(2)", "insert(9)", "remove(&1)", "remove(&7)", "contains(&3)", "len()", "is_empty()",
                   "union(&t).count()", "intersection(&t).count()", "difference(&t).count()",
                   "symmetric_difference(&t).count()", "is_subset(&t)", "is_superset(&t)", "is_disjoint(&t)",
                   "get(&2)", "take(&2)", "replace(2)", "iter().sum::<i32>()", "iter().max()", "retain(|x| x % 2 == 1)",
                   "extend(vec![7, 1])", "union(&t).copied().max()", "intersection(&t).copied().min()",
                   "difference(&t).copied().sum::<i32>()", "clear()", "iter().filter(|&&x| x > 1).count()",
                   "clone().into_iter().count()"]
    for kind, method in itertools.product(sets, set_methods):
        if kind == "HashSet":
            tail = "let mut all: Vec<_> = s.iter().collect();\nall.sort();\nprintln!(\"{:?} {:?}\", r, all);"
        else:
            tail = "println!(\"{:?} {:?}\", r, s);"
        yield f"set/{kind}/{method}", sets[kind] + f"let r = s.{method};\n" + tail
    for method in ["first()", "last()", "pop_first()", "pop_last()", "range(2..).collect::<Vec<_>>()",
                   "iter().rev().collect::<Vec<_>>()", "union(&t).collect::<Vec<_>>()",
                   "intersection(&t).collect::<Vec<_>>()", "difference(&t).collect::<Vec<_>>()",
                   "symmetric_difference(&t).collect::<Vec<_>>()", "iter().next_back()", "split_off(&2)"]:
        yield f"set/BTreeSet/{method}", sets["BTreeSet"] + f"let r = s.{method};\nprintln!(\"{{:?}} {{:?}}\", r, s);"
    for op in ["&", "|", "-", "^"]:
        yield f"set/BTreeSet/op{op}", sets["BTreeSet"] + f"let r = &s {op} &t;\nprintln!(\"{{:?}}\", r);"
    # Word counts and groupings, the way a first week's program writes them.
    text = "\"the cat the dog a cat the end\""
    for body in [
        f"let mut c = std::collections::BTreeMap::new();\nfor w in {text}.split_whitespace() {{ *c.entry(w).or_insert(0) += 1; }}\nprintln!(\"{{:?}}\", c);",
        f"let mut c: std::collections::BTreeMap<String, usize> = std::collections::BTreeMap::new();\nfor w in {text}.split(' ') {{ *c.entry(w.to_string()).or_default() += 1; }}\nlet mut v: Vec<_> = c.into_iter().collect();\nv.sort_by(|a, b| b.1.cmp(&a.1).then(a.0.cmp(&b.0)));\nprintln!(\"{{:?}}\", v);",
        f"let mut g: std::collections::BTreeMap<usize, Vec<&str>> = std::collections::BTreeMap::new();\nfor w in {text}.split(' ') {{ g.entry(w.len()).or_insert_with(Vec::new).push(w); }}\nprintln!(\"{{:?}}\", g);",
        f"let mut c = std::collections::HashMap::new();\nfor ch in {text}.chars() {{ c.entry(ch).and_modify(|n| *n += 1).or_insert(1); }}\nlet mut v: Vec<_> = c.iter().collect();\nv.sort();\nprintln!(\"{{:?}}\", v);",
        f"let mut c = std::collections::HashMap::new();\nfor w in {text}.split(' ') {{ let n = c.entry(w).or_insert(0u8); *n += 1; }}\nprintln!(\"{{:?}}\", c[\"the\"]);",
        f"let s: std::collections::HashSet<&str> = {text}.split(' ').collect();\nprintln!(\"{{}}\", s.len());",
        f"let s: std::collections::BTreeSet<char> = {text}.chars().filter(|c| c.is_alphabetic()).collect();\nprintln!(\"{{:?}}\", s);",
        "let m: std::collections::BTreeMap<_, _> = vec![(1, 'a'), (1, 'b'), (0, 'c')].into_iter().collect();\nprintln!(\"{:?}\", m);",
        "let m: std::collections::HashMap<_, _> = vec![(1, 'a'), (1, 'b')].into_iter().collect();\nprintln!(\"{:?}\", m);",
        "let mut m = std::collections::BTreeMap::new();\nm.insert(1, vec![1]);\nm.get_mut(&1).unwrap().push(2);\nm.entry(2).or_insert_with(Vec::new).push(3);\nprintln!(\"{:?}\", m);",
        "let mut m = std::collections::BTreeMap::new();\nm.insert(1, 5);\nif let Some(v) = m.get_mut(&1) { *v += 1; }\nfor v in m.values_mut() { *v *= 2; }\nfor (_, v) in m.iter_mut() { *v -= 1; }\nfor (_, v) in &mut m { *v += 100; }\nprintln!(\"{:?}\", m);",
        "let mut m = std::collections::BTreeMap::new();\nm.insert((1, 2), \"a\");\nm.insert((0, 9), \"b\");\nprintln!(\"{:?} {:?}\", m, m.get(&(1, 2)));",
        "let mut m = std::collections::BTreeMap::new();\nm.insert(\"k\", 1);\nlet e = m.entry(\"k\").or_insert(0);\n*e += 1;\n*e *= 3;\nprintln!(\"{:?}\", m);",
        "let mut m = std::collections::BTreeMap::new();\nm.insert(String::from(\"a\"), 1);\nprintln!(\"{:?} {:?}\", m.get(\"a\"), m.contains_key(&\"a\".to_string()));",
        "let mut m = std::collections::BTreeMap::new();\nfor i in 0..5 { m.insert(i % 3, i); }\nprintln!(\"{:?} {:?}\", m, m.len());",
        "let mut m: std::collections::BTreeMap<i32, i32> = (0..5).map(|i| (i, i * i)).collect();\nm.retain(|k, v| { *v += 1; k % 2 == 0 });\nprintln!(\"{:?}\", m);",
        "let mut m: std::collections::BTreeMap<i32, i32> = std::collections::BTreeMap::new();\n*m.entry(1).or_insert(i32::MAX - 1) += 1;\nprintln!(\"{:?}\", m);",
        "let m = std::collections::BTreeMap::from([(\"a\", 1), (\"b\", 2)]);\nlet inv: std::collections::BTreeMap<i32, &str> = m.iter().map(|(k, v)| (*v, *k)).collect();\nprintln!(\"{:?}\", inv);",
        "let m = std::collections::BTreeMap::from([(2, 'x'), (1, 'y')]);\nprintln!(\"{:?} {:?}\", m[&1], m.iter().next());",
        "let a = std::collections::BTreeMap::from([(1, 2)]);\nlet b = std::collections::BTreeMap::from([(1, 2)]);\nprintln!(\"{:?}\", a == b);",
        "let a = std::collections::HashMap::from([(1, 2), (3, 4)]);\nlet b = std::collections::HashMap::from([(3, 4), (1, 2)]);\nprintln!(\"{:?}\", a == b);",
        "let a = std::collections::HashSet::from([1, 2]);\nlet b = std::collections::HashSet::from([2, 1]);\nprintln!(\"{:?}\", a == b);",
        "let mut m = std::collections::BTreeMap::new();\nm.insert(1, 1);\nlet old = m.insert(1, 2);\nprintln!(\"{:?} {:?}\", old, m);",
        "let mut s = std::collections::BTreeSet::new();\nprintln!(\"{} {} {}\", s.insert(1), s.insert(1), s.len());",
        "let mut s = std::collections::HashSet::new();\nprintln!(\"{} {} {}\", s.insert(\"a\"), s.insert(\"a\"), s.remove(\"a\"));",
        "let mut d = std::collections::VecDeque::from(vec![1, 2, 3]);\nd.rotate_left(1);\nprintln!(\"{:?} {:?} {:?}\", d, d.front(), d.back());",
        "let mut d = std::collections::VecDeque::new();\nd.push_front(1);\nd.push_back(2);\nd.push_front(0);\nprintln!(\"{:?}\", d.iter().collect::<Vec<_>>());\nprintln!(\"{:?} {}\", d.pop_back(), d.len());",
        "let mut d: std::collections::VecDeque<i32> = (1..5).collect();\nd.retain(|x| x % 2 == 0);\nprintln!(\"{:?} {:?}\", d, d.contains(&4));",
    ]:
        yield "map/expr", body


def list_cases():
    """The methods of Vec and slices with values and closures, on lists of numbers, strings and tuples."""
    lists = ["vec![3, 1, 4, 1, 5, 9, 2, 6]", "Vec::<i32>::new()", "vec![7]", "vec![-2, -2, 0, 5, 5, 5]"]
    methods = ["push(8)", "pop()", "insert(0, 9)", "insert(1, 9)", "remove(0)", "swap_remove(0)", "truncate(2)",
               "dedup()", "retain(|&x| x > 1)", "sort()", "sort_unstable()", "reverse()", "contains(&1)",
               "binary_search(&4)", "iter().position(|&x| x == 1)", "iter().rposition(|&x| x == 1)",
               "windows(2).count()", "windows(2).map(|w| w[1] - w[0]).collect::<Vec<_>>()", "chunks(3).collect::<Vec<_>>()",
               "chunks_exact(3).collect::<Vec<_>>()", "rchunks(3).collect::<Vec<_>>()", "split_first()", "split_last()",
               "first()", "last()", "first_mut().map(|x| { *x += 10; *x })", "last_mut().map(|x| { *x += 10; *x })",
               "extend_from_slice(&[1, 2])", "resize(3, 0)", "resize(10, -1)", "fill(4)", "swap(0, 0)", "len()",
               "is_empty()", "starts_with(&[3])", "ends_with(&[5])", "iter().rev().collect::<Vec<_>>()",
               "split(|&x| x == 1).collect::<Vec<_>>()", "splitn(2, |&x| x == 1).collect::<Vec<_>>()",
               "repeat(2)", "to_vec()", "clear()", "iter().max_by(|a, b| a.cmp(b))", "iter().min_by_key(|&&x| (x - 3).abs())",
               "iter().max_by_key(|&&x| x % 4)", "dedup_by_key(|x| *x / 2)", "sort_by(|a, b| b.cmp(a))",
               "sort_by_key(|&x| (x % 3, x))", "iter().sum::<i32>()", "iter().product::<i32>()", "get(2)", "get(20)",
               "get(1..3)", "get(5..)", "iter().skip(2).step_by(2).collect::<Vec<_>>()", "concat_pairs()",
               "iter().copied().reduce(|a, b| a * 10 + b)", "iter().fold(String::new(), |s, x| s + &x.to_string())",
               "iter().scan(0, |acc, &x| { *acc += x; Some(*acc) }).collect::<Vec<_>>()",
               "iter().take_while(|&&x| x != 1).count()", "iter().skip_while(|&&x| x != 1).count()",
               "iter().map_while(|&x| if x > 0 { Some(x * 2) } else { None }).collect::<Vec<_>>()",
               "iter().partition::<Vec<i32>, _>(|&&x| x % 2 == 0)", "iter().any(|&x| x > 5)", "iter().all(|&x| x > 0)",
               "iter().find(|&&x| x > 3)", "iter().find_map(|&x| if x > 3 { Some(x * 100) } else { None })",
               "iter().rev().find(|&&x| x < 3)", "iter().last()", "iter().nth(3)", "iter().count()",
               "iter().cloned().cycle().take(10).collect::<Vec<_>>()", "iter().enumerate().filter(|(i, _)| i % 2 == 0).map(|(_, x)| x).collect::<Vec<_>>()",
               "iter().zip(1..).map(|(a, b)| a * b).collect::<Vec<_>>()", "iter().chain([0, 0].iter()).count()",
               "iter().flat_map(|&x| vec![x; 2]).collect::<Vec<_>>()", "iter().inspect(|x| print!(\"{} \", x)).count()",
               "iter().peekable().peek().copied()", "iter().min()", "iter().max()", "iter().copied().min_by(|a, b| a.cmp(b))",
               "iter().map(|x| x * x).filter(|x| x % 2 == 1).sum::<i32>()", "iter().rev().skip(1).step_by(3).collect::<Vec<_>>()",
               "iter().take(3).rev().collect::<Vec<_>>()", "iter().skip(10).next()", "iter().step_by(3).rev().collect::<Vec<_>>()",
               "iter().fuse().next()", "iter().filter(|x| **x > 2).rev().collect::<Vec<_>>()",
               "contains(&-2)", "iter().copied().collect::<std::collections::BTreeSet<_>>()", "iter().copied().unzip_pairs()",
               "sort_unstable_by(|a, b| (a % 3).cmp(&(b % 3)).then(a.cmp(b)))", "rotate_left(1)", "rotate_right(1)",
               "split_at(1)", "iter().sum::<i32>().checked_div(0)", "iter().is_sorted()", "is_sorted()",
               "iter().map(|&x| x as f64).sum::<f64>()", "iter().copied().map(i64::from).sum::<i64>()",
               "iter().rev().enumerate().collect::<Vec<_>>()", "iter().enumerate().rev().collect::<Vec<_>>()",
               "iter().zip(iter_skip()).count()", "drain(..).count()", "split_off(1)", "binary_search_by(|p| p.cmp(&5))",
               "binary_search_by_key(&10, |&x| x * 2)", "partition_point(|&x| x < 4)", "chunks(2).map(|c| c.iter().sum::<i32>()).collect::<Vec<_>>()",
               "iter().copied().filter(|x| x % 2 == 1).last()", "iter().try_fold(0i32, |a, &x| a.checked_add(x))",
               "iter().sum::<i32>() / len_i32()", "swap(0, len_m1())", "select_nth_unstable(0).1.clone()",
               "iter().collect::<Vec<_>>().len()", "extend(vec![1, 1].iter())", "dedup_by(|a, b| a == b)"]
    for lst, method in itertools.product(lists, methods):
        if "concat_pairs" in method:
            body = f"let v: Vec<i32> = {lst};\nprintln!(\"{{:?}}\", v.iter().map(|x| vec![*x, -*x]).collect::<Vec<_>>().concat());"
        elif "unzip_pairs" in method:
            body = f"let v: Vec<i32> = {lst};\nlet (a, b): (Vec<i32>, Vec<i32>) = v.iter().map(|&x| (x, x * 2)).unzip();\nprintln!(\"{{:?}} {{:?}}\", a, b);"
        elif "iter_skip()" in method:
            body = f"let v: Vec<i32> = {lst};\nprintln!(\"{{:?}}\", v.iter().zip(v.iter().skip(1)).map(|(a, b)| b - a).collect::<Vec<_>>());"
        elif "len_i32()" in method:
            body = f"let v: Vec<i32> = {lst};\nprintln!(\"{{:?}}\", v.iter().sum::<i32>() / v.len() as i32);"
        elif "len_m1()" in method:
            body = f"let mut v: Vec<i32> = {lst};\nlet n = v.len();\nv.swap(0, n - 1);\nprintln!(\"{{:?}}\", v);"
        else:
            body = f"let mut v: Vec<i32> = {lst};\nlet r = v.{method};\nprintln!(\"{{:?}} {{:?}}\", r, v);"
        yield f"list/{method}", body
    # Lists of strings and of tuples.
    for method in ["sort()", "join(\"-\")", "concat()", "contains(&\"b\")", "iter().map(|s| s.len()).sum::<usize>()",
                   "iter().max_by_key(|s| s.len())", "iter().min()", "dedup()", "retain(|s| !s.is_empty())",
                   "sort_by_key(|s| s.chars().count())", "sort_by(|a, b| a.to_lowercase().cmp(&b.to_lowercase()))",
                   "iter().rev().cloned().collect::<Vec<_>>().join(\"\")", "binary_search(&\"ç\")",
                   "iter().position(|&s| s == \"Ç\")", "iter().filter(|s| s.starts_with('a')).count()"]:
        yield f"list_str/{method}", ("let mut v = vec![\"b\", \"a\", \"ç\", \"Ç\", \"\", \"ab\", \"b\"];\n"
                                     f"let r = v.{method};\nprintln!(\"{{:?}} {{:?}}\", r, v);")
    for method in ["sort()", "sort_by_key(|p| p.1)", "iter().max()", "iter().map(|&(a, b)| a * b).sum::<i32>()",
                   "iter().min_by_key(|p| p.0)", "sort_by(|a, b| a.1.partial_cmp(&b.1).unwrap())", "dedup()",
                   "iter().map(|p| p.0).collect::<Vec<_>>()", "contains(&(1, 2))", "iter().rev().max_by_key(|p| p.1)",
                   "iter().min_by_key(|p| p.1)", "iter().max_by_key(|p| p.1)"]:
        yield f"list_tuple/{method}", ("let mut v = vec![(2, 1), (1, 2), (1, 2), (0, 3), (3, 1)];\n"
                                       f"let r = v.{method};\nprintln!(\"{{:?}} {{:?}}\", r, v);")
    # Changes through every loop form, over numbers, Copy records and other records.
    records = {
        "copy": "#[derive(Clone, Copy, Debug)]\nstruct P { x: i32 }\nlet mut v = vec![P { x: 1 }, P { x: 2 }];\n",
        "plain": "#[derive(Clone, Debug)]\nstruct P { x: i32 }\nlet mut v = vec![P { x: 1 }, P { x: 2 }];\n",
        "tuple": "let mut v = vec![(1, 'a'), (2, 'b')];\n",
        "array": "let mut v = vec![[1, 0], [2, 0]];\n",
    }
    field = {"copy": "x", "plain": "x", "tuple": "0", "array": "[0]"}
    for kind, make in records.items():
        f = field[kind]
        acc = f"p.{f}" if not f.startswith("[") else f"p{f}"
        for loop in [f"for p in v.iter_mut() {{ {acc} += 10; }}", f"for p in &mut v {{ {acc} += 10; }}",
                     f"for (i, p) in v.iter_mut().enumerate() {{ {acc} += i as i32 * 10; }}",
                     f"if let Some(p) = v.iter_mut().find(|p| true) {{ {acc} += 10; }}",
                     f"v.iter_mut().for_each(|p| {acc} += 10);",
                     f"for i in 0..v.len() {{ let p = &mut v[i]; {acc} += 10; }}",
                     f"if let Some(p) = v.last_mut() {{ {acc} += 10; }}",
                     f"if let Some(p) = v.get_mut(0) {{ {acc} += 10; }}",
                     f"for p in v.iter_mut().rev() {{ {acc} += 10; }}",
                     f"for p in v.iter_mut().skip(1) {{ {acc} += 10; }}",
                     f"for p in v.iter_mut().filter(|p| true) {{ {acc} += 10; }}",
                     f"let mut it = v.iter_mut();\nwhile let Some(p) = it.next() {{ {acc} += 10; }}",
                     f"for p in v.iter_mut() {{ let q = p; q{('.' + f) if not f.startswith('[') else f} += 10; }}",
                     f"fn bump<T>(_: T) {{}}\nfor p in v.iter_mut() {{ {acc} += 1; bump(0); {acc} += 9; }}",
                     f"for p in v.iter_mut() {{ for _ in 0..2 {{ {acc} += 5; }} }}",
                     f"for p in v.iter_mut().take(1) {{ {acc} += 10; }}",
                     f"for (p, q) in v.iter_mut().zip([1, 2]) {{ {acc} += q; }}",
                     f"for p in v.iter_mut().step_by(1) {{ {acc} += 10; }}",
                     f"if let Some(p) = v.first_mut() {{ {acc} += 10; }}",
                     f"v.iter_mut().map(|p| {acc} += 10).count();",
                     f"for p in v.iter_mut().chain(std::iter::empty()) {{ {acc} += 10; }}",
                     f"let w = &mut v;\nfor p in w.iter_mut() {{ {acc} += 10; }}",
                     f"fn go(v: &mut Vec<_>) {{ }}\nfor p in v.iter_mut() {{ {acc} += 10; }}",
                     f"for p in v.iter_mut() {{ let y = &mut *p; y{('.' + f) if not f.startswith('[') else f} += 10; }}",
                     f"if let Some(p) = v.iter_mut().max_by_key(|p| {acc}) {{ {acc} += 10; }}",
                     f"if let Some(p) = v.iter_mut().nth(1) {{ {acc} += 10; }}",
                     f"if let Some(p) = v.iter_mut().last() {{ {acc} += 10; }}",
                     f"if let Some(p) = v.iter_mut().next() {{ {acc} += 10; }}",
                     f"let mut w = vec![v.clone()];\nfor row in w.iter_mut() {{ for p in row.iter_mut() {{ {acc} += 10; }} }}\nv = w[0].clone();",
                     f"for p in v.iter_mut().peekable() {{ {acc} += 10; }}",
                     f"v.iter_mut().enumerate().for_each(|(i, p)| {acc} += i as i32);",
                     f"v.iter_mut().rev().enumerate().for_each(|(i, p)| {acc} += i as i32 + 5);",
                     f"let p = &mut v[1];\n{acc} += 10;", f"v[1]{('.' + f) if not f.startswith('[') else f} += 10;",
                     f"let r = v.iter_mut().min_by_key(|p| {acc});\nif let Some(p) = r {{ {acc} -= 5; }}",
                     f"for p in v.iter_mut().skip_while(|p| {acc} < 2) {{ {acc} += 10; }}",
                     f"for p in v.iter_mut().take_while(|p| {acc} < 2) {{ {acc} += 10; }}",
                     f"let mut m = std::collections::BTreeMap::new();\nm.insert(0, v.clone());\nfor p in m.get_mut(&0).unwrap().iter_mut() {{ {acc} += 10; }}\nv = m[&0].clone();"]:
            if kind in ("tuple", "array") and "max_by_key" in loop:
                continue
            yield f"loop/{kind}", make + loop + "\nprintln!(\"{:?}\", v);"
    for loop in ["for p in v.iter_mut() { *p += 10; }", "for p in &mut v { *p *= 2; }", "v.iter_mut().for_each(|p| *p += 1);",
                 "for (i, p) in v.iter_mut().enumerate() { *p += i as i32; }", "if let Some(p) = v.first_mut() { *p = 0; }",
                 "if let Some(p) = v.get_mut(1) { *p += 5; }", "let p = &mut v[0];\n*p += 1;",
                 "for p in v.iter_mut().rev() { *p -= 1; }"]:
        yield "loop/number", "let mut v = vec![1, 2, 3];\n" + loop + "\nprintln!(\"{:?}\", v);"


def struct_cases():
    """Structs with impls and traits, enums with match, closures: the first week's shapes."""
    yield "shape/trait", """
trait Shape { fn area(&self) -> f64; fn name(&self) -> String { "şekil".to_string() } }
struct Sq(f64);
struct Ci { r: f64 }
impl Shape for Sq { fn area(&self) -> f64 { self.0 * self.0 } fn name(&self) -> String { "kare".into() } }
impl Shape for Ci { fn area(&self) -> f64 { 3.14159 * self.r * self.r } }
let v: Vec<Box<dyn Shape>> = vec![Box::new(Sq(2.0)), Box::new(Ci { r: 1.5 })];
for s in &v { println!("{} {:.3} {}", s.name(), s.area(), s.area()); }
println!("{:.2}", v.iter().map(|s| s.area()).sum::<f64>());"""
    yield "shape/enum_match", """
#[derive(Debug, Clone, PartialEq)]
enum Cmd { Push(i64), Pop, Add, Mul, Neg }
let prog = vec![Cmd::Push(3), Cmd::Push(4), Cmd::Add, Cmd::Push(-2), Cmd::Mul, Cmd::Neg, Cmd::Pop];
let mut st: Vec<i64> = Vec::new();
for c in &prog {
    match c {
        Cmd::Push(n) => st.push(*n),
        Cmd::Pop => { println!("pop {:?}", st.pop()); }
        Cmd::Add => { let b = st.pop().unwrap(); let a = st.pop().unwrap(); st.push(a + b); }
        Cmd::Mul => { let b = st.pop().unwrap(); let a = st.pop().unwrap(); st.push(a * b); }
        Cmd::Neg => { let a = st.pop().unwrap(); st.push(-a); }
    }
}
println!("{:?} {:?} {}", st, prog[0], prog.contains(&Cmd::Pop));"""
    yield "shape/parse_lines", """
let input = "ali 23 4.5\\nveli 31 3.25\\n\\nayşe x 1\\nfatma 40 2";
let mut total = 0u32;
for (n, line) in input.lines().enumerate() {
    let parts: Vec<&str> = line.split_whitespace().collect();
    if parts.len() != 3 { println!("{}: boş", n + 1); continue; }
    match (parts[1].parse::<u32>(), parts[2].parse::<f32>()) {
        (Ok(age), Ok(score)) => { total += age; println!("{:<6}|{:>4}|{:6.2}|{:?}", parts[0], age, score, score * 1.1); }
        (Err(e), _) => println!("{}: {}", n + 1, e),
        (_, Err(e)) => println!("{}: {:?}", n + 1, e.to_string()),
    }
}
println!("{}", total);"""
    yield "shape/ops", """
use std::ops::{Add, Mul, Neg, Sub, AddAssign};
#[derive(Debug, Clone, Copy, PartialEq)]
struct V { x: i32, y: i32 }
impl Add for V { type Output = V; fn add(self, o: V) -> V { V { x: self.x + o.x, y: self.y + o.y } } }
impl Sub for V { type Output = V; fn sub(self, o: V) -> V { V { x: self.x - o.x, y: self.y - o.y } } }
impl Mul<i32> for V { type Output = V; fn mul(self, k: i32) -> V { V { x: self.x * k, y: self.y * k } } }
impl Neg for V { type Output = V; fn neg(self) -> V { V { x: -self.x, y: -self.y } } }
impl AddAssign for V { fn add_assign(&mut self, o: V) { self.x += o.x; self.y += o.y; } }
let a = V { x: 1, y: 2 };
let mut b = a + V { x: 10, y: 20 } * 2 - -a;
b += a;
println!("{:?} {:?} {}", a, b, a == V { x: 1, y: 2 });"""
    yield "shape/display", """
use std::fmt;
struct M { v: Vec<Vec<i32>> }
impl fmt::Display for M {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        for r in &self.v { writeln!(f, "{}", r.iter().map(|x| format!("{:3}", x)).collect::<Vec<_>>().join(""))?; }
        write!(f, "({}x{})", self.v.len(), self.v[0].len())
    }
}
let m = M { v: vec![vec![1, -2], vec![30, 4]] };
println!("{}", m);
let s = m.to_string();
println!("{}", s.len());"""
    yield "shape/closures", """
let mut count = 0;
let mut inc = |by: i32| { count += by; count };
println!("{} {}", inc(2), inc(3));
println!("{}", count);
let add = |a: i32| move |b: i32| a + b;
let add5 = add(5);
println!("{} {}", add5(1), add(10)(-3));
let fs: Vec<Box<dyn Fn(i32) -> i32>> = vec![Box::new(|x| x + 1), Box::new(|x| x * x), Box::new(move |x| x - count)];
println!("{:?}", fs.iter().map(|f| f(7)).collect::<Vec<_>>());
fn apply<F: Fn(i32) -> i32>(f: F, n: i32) -> i32 { f(f(n)) }
println!("{}", apply(|x| x * 3, 2));
let mut v = vec![5, 3, 8];
v.sort_by_key(|&x| std::cmp::Reverse(x));
println!("{:?}", v);"""
    yield "shape/generic", """
fn largest<T: PartialOrd + Copy>(v: &[T]) -> T { let mut m = v[0]; for &x in v { if x > m { m = x; } } m }
println!("{} {} {}", largest(&[1, 5, 2]), largest(&[1.5, -2.0]), largest(&['x', 'ğ', 'a']));
#[derive(Debug, Default, Clone, PartialEq, Eq, Hash, PartialOrd, Ord)]
struct K { a: u8, b: String }
let mut ks = vec![K { a: 2, b: "x".into() }, K::default(), K { a: 2, b: "a".into() }];
ks.sort();
println!("{:?}", ks);
println!("{:?}", ks.iter().max());"""
    yield "shape/state_machine", """
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
enum S { Idle, Run(u8), Done }
impl S { fn step(self) -> S { match self { S::Idle => S::Run(0), S::Run(n) if n >= 2 => S::Done, S::Run(n) => S::Run(n + 1), S::Done => S::Done } } }
let mut s = S::Idle;
let mut trace = vec![];
while s != S::Done { trace.push(s); s = s.step(); }
println!("{:?} {:?}", trace, s);
println!("{}", trace.iter().filter(|t| matches!(t, S::Run(_))).count());"""
    yield "shape/integer_parse_sum", """
let data = "12,-7,300,abc,0x1f,  42 ,\\t9";
let mut ok = Vec::new();
let mut bad = Vec::new();
for part in data.split(',') {
    match part.trim().parse::<i16>() { Ok(n) => ok.push(n), Err(e) => bad.push(format!("{}:{}", part.trim(), e)) }
}
println!("{:?} {:?} {}", ok, bad, ok.iter().map(|&n| n as i32).sum::<i32>());
let b: Vec<u8> = ok.iter().map(|&n| n as u8).collect();
println!("{:?} {:?}", b, b.iter().fold(0u8, |a, &x| a.wrapping_add(x)));"""
    yield "shape/impl_ord", """
use std::cmp::Ordering;
#[derive(Debug, PartialEq, Eq)]
struct T { p: u32, n: &'static str }
impl Ord for T { fn cmp(&self, o: &Self) -> Ordering { o.p.cmp(&self.p).then_with(|| self.n.cmp(o.n)) } }
impl PartialOrd for T { fn partial_cmp(&self, o: &Self) -> Option<Ordering> { Some(self.cmp(o)) } }
let mut v = vec![T { p: 1, n: "b" }, T { p: 3, n: "a" }, T { p: 1, n: "a" }];
v.sort();
println!("{:?}", v.iter().map(|t| t.n).collect::<Vec<_>>());
println!("{:?}", v.iter().max().map(|t| t.p));
let mut h = std::collections::BinaryHeap::new();
for x in [5, 1, 8, 3] { h.push(x); }
println!("{:?} {:?} {}", h.pop(), h.peek(), h.len());
let mut h2 = std::collections::BinaryHeap::new();
for x in [5, 1, 8] { h2.push(std::cmp::Reverse(x)); }
println!("{:?}", h2.pop().map(|r| r.0));"""
    yield "shape/matches", """
for n in [-5i32, 0, 1, 7, 13, 100, i32::MIN] {
    let d = match n { i32::MIN..=-1 => "neg", 0 => "zero", 1 | 2 | 3 => "small", x if x % 2 == 0 => "even", 4..=20 => "mid", _ => "big" };
    println!("{} {}", n, d);
}
let t = (1, "a", Some(2.5));
match t { (1, s, Some(f)) if f > 2.0 => println!("{} {}", s, f), _ => println!("no") }
let arr = [1, 2, 3, 4, 5];
match arr { [first, .., last] => println!("{} {}", first, last) }
if let [a, b, rest @ ..] = &arr[..] { println!("{} {} {:?}", a, b, rest); }"""


def element_cases():
    """The list, Option and map methods again, over elements of every kind: strings, characters, floats, tuples,
    Options, lists and Copy records, where what is handed over by value or by reference decides."""
    kinds = {
        "String": ("vec![String::from(\"b\"), String::from(\"ç\"), String::from(\"a\"), String::from(\"b\")]",
                   "String::from(\"z\")", "x.len()"),
        "char": ("vec!['b', 'ç', 'a', 'b']", "'z'", "x.len_utf8()"),
        "f64": ("vec![2.5, -0.0, 1e21, 2.5]", "0.1", "x.abs() as usize"),
        "f32": ("vec![2.5f32, -0.0, 0.1, 2.5]", "0.2f32", "x.abs() as usize"),
        "tuple": ("vec![(1, 'a'), (0, 'b'), (1, 'a'), (2, 'c')]", "(9, 'z')", "x.0 as usize"),
        "option": ("vec![Some(2), None, Some(-1), Some(2)]", "Some(7)", "x.unwrap_or(0) as usize"),
        "list": ("vec![vec![2, 1], vec![], vec![0], vec![2, 1]]", "vec![5]", "x.len()"),
        "u8": ("vec![200u8, 0, 255, 200]", "1u8", "*x as usize"),
        "i64": ("vec![i64::MAX, -1, i64::MIN, i64::MAX]", "3i64", "x.count_ones() as usize"),
    }
    for kind, (make, one, key) in kinds.items():
        for method in ["push({one})", "pop()", "insert(1, {one})", "remove(1)", "swap_remove(0)", "truncate(2)",
                       "dedup()", "reverse()", "contains(&{one})", "first()", "last()", "first().cloned()",
                       "last().cloned()", "get(1)", "get(9)", "iter().position(|x| *x == {one})", "len()",
                       "split_first()", "split_last()", "iter().rev().collect::<Vec<_>>()", "to_vec()",
                       "iter().cloned().collect::<Vec<_>>()", "clone()", "iter().nth(2)", "iter().last()",
                       "iter().skip(1).next()", "iter().step_by(2).collect::<Vec<_>>()",
                       "windows(2).map(|w| w[0] == w[1]).collect::<Vec<_>>()", "chunks(3).map(|c| c.len()).collect::<Vec<_>>()",
                       "iter().map(|x| {key}).sum::<usize>()", "iter().map(|x| {key}).max()",
                       "iter().max_by_key(|x| {key})", "iter().min_by_key(|x| {key})", "iter().count()",
                       "iter().filter(|x| {key} > 0).count()", "retain(|x| {key} != 1)", "fill({one})",
                       "resize(6, {one})", "extend_from_slice(&[{one}])", "extend(vec![{one}])", "swap(0, 2)",
                       "iter().enumerate().map(|(i, x)| (i, x.clone())).last()", "iter().zip(0..).last()",
                       "iter().cloned().rev().take(2).collect::<Vec<_>>()", "first_mut().map(|x| *x = {one})",
                       "iter_mut().for_each(|x| *x = {one})", "get_mut(0).map(|x| *x = {one})",
                       "last_mut().map(|x| *x = {one})", "iter().take_while(|x| {key} > 0).count()",
                       "iter().find(|x| {key} == 0)", "iter().rposition(|x| {key} == 0)", "is_empty()",
                       "iter().cloned().reduce(|a, b| if {key2} > 0 {{ a }} else {{ b }})", "concat_check()",
                       "into_iter().collect::<Vec<_>>()", "drain_check()", "iter().chain(vec![{one}].iter()).count()",
                       "iter().cycle().take(5).count()", "iter().fold(0, |n, x| n + {key})", "ends_with(&[{one}])",
                       "starts_with(&[])", "repeat(2).len()", "iter().skip_while(|x| {key} > 1).count()",
                       "splice_check()", "iter().map(|x| x.clone()).collect::<Vec<_>>()", "iter().copied_check()",
                       "iter().inspect(|x| print!(\"{{:?}} \", x)).count()"]:
            if method.endswith("_check()"):
                continue
            body = (f"let mut v = {make};\nlet r = v.{method.format(one=one, key=key, key2=key.replace('x', 'a'))};\n"
                    f"println!(\"{{:?}}\", r);\nprintln!(\"{{:?}}\", v);")
            yield f"elem/{kind}/{method}", body
        # Options and maps of that kind.
        for method in ["map(|x| {key})", "as_ref().map(|x| {key})", "clone().unwrap_or({one})", "take()",
                       "replace({one})", "insert({one})", "get_or_insert({one}).clone()", "is_some_and(|x| {key} > 0)",
                       "iter().count()", "as_mut().map(|x| *x = {one})", "filter(|x| {key} > 1)", "xor(None)",
                       "or(Some({one}))", "and(Some(1))", "zip(Some(1))", "clone().into_iter().count()",
                       "cloned_check()", "unwrap_or_default()", "ok_or(0)", "as_ref().unwrap().clone()"]:
            if method.endswith("_check()"):
                continue
            body = (f"let v = {make};\nlet mut o = Some(v[0].clone());\nlet r = o.{method.format(one=one, key=key)};\n"
                    f"println!(\"{{:?}}\", r);\nprintln!(\"{{:?}}\", o);")
            yield f"elem/{kind}/option/{method}", body
        for method in ["insert(1, {one})", "insert(9, {one})", "get(&1).cloned()", "remove(&0)",
                       "entry(1).or_insert({one}).clone()", "entry(7).or_insert_with(|| {one}).clone()",
                       "entry(0).and_modify(|x| *x = {one}).or_insert({one}).clone()", "values().cloned().collect::<Vec<_>>()",
                       "iter().map(|(k, x)| k + {key}).sum::<usize>()", "get_mut(&2).map(|x| *x = {one})",
                       "values_mut().for_each(|x| *x = {one})", "retain(|_, x| {key} > 0)", "len()",
                       "first_key_value().map(|(k, x)| (*k, x.clone()))", "pop_last()", "into_values().last()",
                       "iter().max_by_key(|(_, x)| {key}).map(|(k, _)| *k)", "contains_key(&3)", "clone().into_iter().rev().next()"]:
            body = (f"let mut m: std::collections::BTreeMap<usize, _> = {make}.into_iter().enumerate().collect();\n"
                    f"let r = m.{method.format(one=one, key=key)};\nprintln!(\"{{:?}}\", r);\nprintln!(\"{{:?}}\", m);")
            yield f"elem/{kind}/map/{method}", body


def door_cases():
    """Changes through every door of a map, an Option, a VecDeque, nested lists and records that hold others, to
    Copy records, other records, tuples and numbers: each must reach the value, or stop with a panic."""
    heads = {
        "copy": ("#[derive(Clone, Copy, Debug, PartialEq)]\nstruct P { x: i32 }\n", "P { x: 1 }", "p.x += 10", "p.x"),
        "plain": ("#[derive(Clone, Debug, PartialEq)]\nstruct P { x: i32 }\n", "P { x: 1 }", "p.x += 10", "p.x"),
        "tuple": ("", "(1, 'a')", "p.0 += 10", "p.0"),
        "number": ("", "1", "*p += 10", "*p"),
        "string": ("", "String::from(\"a\")", "p.push('z')", "p.len()"),
    }
    for kind, (types, one, change, read) in heads.items():
        doors = [
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nif let Some(p) = m.get_mut(&1) {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nfor (_, p) in m.iter_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nfor p in m.values_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nfor (_, p) in &mut m {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::HashMap::new();\nm.insert(1, {one});\nif let Some(p) = m.get_mut(&1) {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::HashMap::new();\nm.insert(1, {one});\nfor p in m.values_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nlet p = m.entry(1).or_insert({one});\n{change};\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nm.entry(1).and_modify(|p| {change}).or_insert({one});\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nlet p = m.entry(1).or_insert_with(|| {one});\n{change};\nprintln!(\"{{:?}}\", m);",
            f"let mut m: std::collections::BTreeMap<i32, Vec<_>> = std::collections::BTreeMap::new();\nm.entry(1).or_default().push({one});\nfor p in m.get_mut(&1).unwrap().iter_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", m);",
            f"let mut m = std::collections::BTreeMap::new();\nm.insert(1, {one});\nm.retain(|_, p| {{ {change}; true }});\nprintln!(\"{{:?}}\", m);",
            f"let mut o = Some({one});\nif let Some(p) = o.as_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\nif let Some(p) = &mut o {{ {change}; }}\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\nif let Some(ref mut p) = o {{ {change}; }}\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\nmatch o.as_mut() {{ Some(p) => {{ {change}; }} None => {{}} }}\nprintln!(\"{{:?}}\", o);",
            f"let mut o = None;\nlet p = o.get_or_insert({one});\n{change};\nprintln!(\"{{:?}}\", o);",
            f"let mut o = None;\nlet p = o.get_or_insert_with(|| {one});\n{change};\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\nlet p = o.insert({one});\n{change};\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\no.iter_mut().for_each(|p| {change});\nprintln!(\"{{:?}}\", o);",
            f"let mut o = Some({one});\nfor p in o.iter_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", o);",
            f"let mut v = vec![Some({one}), None];\nfor p in v.iter_mut().flatten() {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![Some({one}), None];\nif let Some(Some(p)) = v.first_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![Some({one})];\nfor o in v.iter_mut() {{ if let Some(p) = o {{ {change}; }} }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![Some({one})];\nfor o in v.iter_mut() {{ if let Some(p) = o.as_mut() {{ {change}; }} }}\nprintln!(\"{{:?}}\", v);",
            f"let mut d = std::collections::VecDeque::new();\nd.push_back({one});\nfor p in d.iter_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", d);",
            f"let mut d = std::collections::VecDeque::new();\nd.push_back({one});\nif let Some(p) = d.front_mut() {{ {change}; }}\nif let Some(p) = d.back_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", d);",
            f"let mut d = std::collections::VecDeque::new();\nd.push_back({one});\nif let Some(p) = d.get_mut(0) {{ {change}; }}\nprintln!(\"{{:?}}\", d);",
            f"let mut g = vec![vec![{one}; 2]; 2];\nfor row in g.iter_mut() {{ for p in row.iter_mut() {{ {change}; }} }}\nprintln!(\"{{:?}}\", g);",
            f"let mut g = vec![vec![{one}; 2]; 2];\nfor row in &mut g {{ for p in row {{ {change}; }} }}\nprintln!(\"{{:?}}\", g);",
            f"let mut g = vec![vec![{one}; 2]; 2];\nlet p = &mut g[1][0];\n{change};\nprintln!(\"{{:?}}\", g);",
            f"let mut g = vec![vec![{one}; 2]; 2];\nif let Some(p) = g.get_mut(1).and_then(|r| r.get_mut(1)) {{ {change}; }}\nprintln!(\"{{:?}}\", g);",
            f"let mut g = [[{one}, {one}], [{one}, {one}]];\nfor row in g.iter_mut() {{ for p in row.iter_mut() {{ {change}; }} }}\nprintln!(\"{{:?}}\", g);",
            f"let mut v = vec![(0, {one})];\nfor (n, p) in v.iter_mut() {{ *n += 1; {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![(0, {one})];\nfor t in v.iter_mut() {{ let p = &mut t.1; {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"#[derive(Debug)]\nstruct H<T> {{ p: T, n: u8 }}\nlet mut v = vec![H {{ p: {one}, n: 0 }}];\nfor h in v.iter_mut() {{ let p = &mut h.p; {change}; h.n += 1; }}\nprintln!(\"{{:?}}\", v);",
            f"#[derive(Debug)]\nstruct H<T> {{ p: T }}\nlet mut h = H {{ p: {one} }};\nlet p = &mut h.p;\n{change};\nprintln!(\"{{:?}}\", h);",
            f"#[derive(Debug)]\nstruct H<T> {{ ps: Vec<T> }}\nlet mut h = H {{ ps: vec![{one}] }};\nfor p in h.ps.iter_mut() {{ {change}; }}\nif let Some(p) = h.ps.last_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", h);",
            f"fn f<T: std::fmt::Debug>(v: &mut Vec<T>, g: impl Fn(&mut T)) {{ for p in v.iter_mut() {{ g(p); }} }}\nlet mut v = vec![{one}];\nf(&mut v, |p| {{ {change}; }});\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nlet (a, b) = v.split_at_mut(1);\nfor p in a.iter_mut().chain(b.iter_mut()) {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nfor p in v[1..].iter_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nv.iter_mut().zip(0..).filter(|(_, i)| *i > 0).for_each(|(p, _)| {change});\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nlet mut it = v.iter_mut();\nit.next();\nif let Some(p) = it.next() {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nv.retain_mut(|p| {{ {change}; true }});\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}, {one}];\nfor p in v.iter_mut().rev().take(1) {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}];\nlet r = &mut v;\nif let Some(p) = r.first_mut() {{ {change}; }}\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}];\nfn touch<T>(p: &mut T, f: impl Fn(&mut T)) {{ f(p) }}\ntouch(&mut v[0], |p| {{ {change}; }});\nprintln!(\"{{:?}}\", v);",
            f"let mut a = {one};\nlet mut b = a.clone();\n{{ let p = &mut b; {change}; }}\nprintln!(\"{{:?}} {{:?}}\", a, b);\na = b.clone();\nprintln!(\"{{:?}}\", a);",
            f"let mut v = vec![{one}];\nlet mut w = v.clone();\nfor p in w.iter_mut() {{ {change}; }}\nprintln!(\"{{:?}} {{:?}}\", v, w);\nv = w;\nprintln!(\"{{:?}}\", v);",
            f"let mut v = vec![{one}];\nlet p = &mut v[0];\n{change};\nlet q = v[0].clone();\nprintln!(\"{{:?}} {{:?}}\", v, q);",
            f"let mut v = vec![{one}];\nstd::mem::swap(&mut v[0], &mut {one});\nprintln!(\"{{:?}}\", v);",
        ]
        for door in doors:
            yield f"door/{kind}", types + door


def argument_cases():
    """String and map methods given each kind of argument that Rust takes for them, on each kind of receiver."""
    receivers = {"&str": "let s = \"ağaç-Ölçü a\";", "String": "let s = String::from(\"ağaç-Ölçü a\");",
                 "&String": "let o = String::from(\"ağaç-Ölçü a\");\nlet s = &o;",
                 "&mut String": "let mut o = String::from(\"ağaç-Ölçü a\");\nlet s = &mut o;",
                 "field": "struct T { s: String }\nlet t = T { s: String::from(\"ağaç-Ölçü a\") };\nlet s = &t.s;",
                 "element": "let v = vec![String::from(\"ağaç-Ölçü a\")];\nlet s = &v[0];",
                 "Rc": "let s = std::rc::Rc::new(String::from(\"ağaç-Ölçü a\"));",
                 "Box<str>": "let s: Box<str> = \"ağaç-Ölçü a\".into();"}
    arguments = {"&str": "\"ç\"", "String ref": "&String::from(\"ç\")", "as_str": "String::from(\"ç\").as_str()",
                 "&&str": "&\"ç\"", "char": "'ç'", "char array": "['ç', '-']", "char slice": "&['ç', '-'][..]",
                 "fn": "char::is_whitespace", "closure": "|c: char| c == 'ç' || c == '-'"}
    methods = ["find({a})", "rfind({a})", "contains({a})", "starts_with({a})", "ends_with({a})",
               "split({a}).collect::<Vec<_>>()", "splitn(2, {a}).collect::<Vec<_>>()", "split_once({a})",
               "matches({a}).count()", "replace({a}, \"_\")", "trim_matches({a})", "trim_start_matches({a})",
               "strip_prefix({a})", "split_terminator({a}).last()", "rsplit_once({a})", "replacen({a}, \"_\", 1)"]
    for (receiver, make), (argument, value), method in itertools.product(receivers.items(), arguments.items(),
                                                                          methods):
        yield f"arg/{receiver}/{argument}/{method}", f"{make}\nprintln!(\"{{:?}}\", s.{method.format(a=value)});"
    keys = {"&str keys": ("\"k\"", ["\"k\"", "&\"k\"", "String::from(\"k\").as_str()"]),
            "String keys": ("String::from(\"k\")", ["\"k\"", "&String::from(\"k\")", "String::from(\"k\").as_str()"]),
            "char keys": ("'k'", ["&'k'"]), "tuple keys": ("(1, 'k')", ["&(1, 'k')"]),
            "u8 keys": ("7u8", ["&7"])}
    for (kind, (key, lookups)), map in itertools.product(keys.items(), ["BTreeMap", "HashMap"]):
        for lookup in lookups:
            for method in ["get({l})", "contains_key({l})", "remove({l})", "get_mut({l}).map(|v| {{ *v += 1; *v }})",
                           "get_key_value({l}).map(|(_, v)| *v)", "remove_entry({l}).map(|(_, v)| v)"]:
                yield f"arg/{map}/{kind}/{method}", (f"let mut m = std::collections::{map}::new();\nm.insert({key}, 1);\n"
                                                     f"let r = m.{method.format(l=lookup)};\nprintln!(\"{{:?}}\", r);\n"
                                                     "println!(\"{:?}\", m.len());")


# Values of each type that the generic, closure and pattern tables run over: three that order differently from how
# they are written, and for integers the end where an operator on them overflows.
ORDERED = {"u8": ("200u8", "7", "255"), "i8": ("-100i8", "127", "0"), "i16": ("300i16", "-32768", "5"),
           "i32": ("7i32", "-2", "2147483647"), "i64": ("-9223372036854775808i64", "3", "1"),
           "i128": ("1i128", "-5", "170141183460469231731687303715884105727"), "isize": ("2isize", "9", "-1"),
           "u16": ("65535u16", "1", "0"), "u32": ("4000000000u32", "5", "9"), "u64": ("18446744073709551615u64", "0", "2"),
           "u128": ("3u128", "340282366920938463463374607431768211455", "1"), "usize": ("4usize", "0", "8"),
           "f32": ("1.5f32", "-0.0", "0.1"), "f64": ("2.5f64", "1e300", "-7.25"), "char": ("'ğ'", "'a'", "'Z'"),
           "&str": ("\"ağaç\"", "\"b\"", "\"\""), "bool": ("true", "false", "true")}
NUMBERS = INTEGERS + FLOATS


def generic_cases():
    """Generic functions and structs with bounds, in the list and in a `where`, through `impl<T> W<T>` and a trait of
    the program's, over every type that the bounds let in: what comes out must keep the caller's type, so that an
    operator on it overflows where Rust's does."""
    for kind, (a, b, c) in ORDERED.items():
        head = f"let (a, b, c): ({kind}, {kind}, {kind}) = ({a}, {b}, {c});\n"
        forms = [
            "fn largest<T: PartialOrd + Copy>(v: &[T]) -> T { let mut m = v[0]; for &x in v { if x > m { m = x; } } m }\n"
            "println!(\"{:?} {:?}\", largest(&[a, b, c]), largest(&[c, b]));",
            "fn smallest<T>(v: &[T]) -> T where T: PartialOrd + Copy { let mut m = v[0]; for x in v.iter() { if *x < m { m = *x; } } m }\n"
            "println!(\"{:?}\", smallest(&vec![a, b, c]));",
            "fn show<T: std::fmt::Display>(x: T) -> String { format!(\"<{}|{:>8}|{:<6}|{:^7}>\", x, x, x, x) }\n"
            "println!(\"{} {}\", show(a), show(b));",
            "fn dbg<T>(x: &T) -> String where T: std::fmt::Debug + ?Sized { format!(\"{:?}/{:>9?}\", x, x) }\n"
            "println!(\"{} {}\", dbg(&a), dbg(&[b, c]));",
            "fn pair<T: Copy, U: std::fmt::Debug>(x: T, y: U) -> (T, U) { (x, y) }\nlet p = pair(a, (b, c));\n"
            "println!(\"{:?} {:?}\", p, pair(p.1, p.0).1);",
            "#[derive(Debug, Clone, Copy)]\nstruct W<T> { v: T }\n"
            "impl<T: Copy + PartialOrd> W<T> { fn new(v: T) -> Self { W { v } } fn bigger(&self, o: T) -> T { if o > self.v { o } else { self.v } } }\n"
            "let w = W::new(a);\nprintln!(\"{:?} {:?} {:?}\", w, w.bigger(b), W { v: c }.bigger(a));",
            "struct P<T> { x: T, y: T }\n"
            "impl<T> P<T> where T: PartialOrd + Copy + std::fmt::Debug { fn max(&self) -> T { if self.x >= self.y { self.x } else { self.y } } fn swap(self) -> P<T> { P { x: self.y, y: self.x } } }\n"
            "let p = P { x: a, y: b }.swap();\nprintln!(\"{:?} {:?} {:?}\", p.x, p.max(), P { x: c, y: c }.max());",
            "use std::fmt;\nstruct Tag<T>(T);\n"
            "impl<T: fmt::Display> fmt::Display for Tag<T> { fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, \"[{}]\", self.0) } }\n"
            "println!(\"{} {:>12} {}\", Tag(a), Tag(b), Tag(Tag(c)).to_string().len());",
            "trait Describe { fn describe(&self) -> String; }\n"
            "impl<T: std::fmt::Debug> Describe for Vec<T> { fn describe(&self) -> String { format!(\"{} öğe: {:?}\", self.len(), self) } }\n"
            "println!(\"{}\", vec![a, b, c].describe());",
            "fn count_above<T: PartialOrd>(v: &[T], x: &T) -> usize { v.iter().filter(|y| *y > x).count() }\n"
            "println!(\"{} {}\", count_above(&[a, b, c], &b), count_above(&[a, b, c], &a) + 0usize);",
            "fn first_or<T: Clone>(v: &[T], d: T) -> T { v.first().cloned().unwrap_or(d) }\n"
            "let e: Vec<" + kind + "> = Vec::new();\nprintln!(\"{:?} {:?}\", first_or(&[b, c], a), first_or(&e, c));",
            "fn sorted<T: PartialOrd + Clone>(v: &[T]) -> Vec<T> { let mut w = v.to_vec(); w.sort_by(|x, y| x.partial_cmp(y).unwrap()); w }\n"
            "println!(\"{:?}\", sorted(&[a, b, c, a]));",
        ]
        if kind in NUMBERS:
            forms += [
                "use std::ops::Add;\nfn sum3<T: Add<Output = T> + Copy>(x: T, y: T, z: T) -> T { x + y + z }\n"
                "println!(\"{:?}\", sum3(b, c, b));\nprintln!(\"{:?}\", sum3(a, a, a));",
                "use std::ops::Mul;\nfn square<T>(x: T) -> T where T: Mul<Output = T> + Copy { x * x }\n"
                "println!(\"{:?}\", square(b));\nprintln!(\"{:?}\", square(a));",
                "#[derive(Debug)]\nstruct Acc<T> { total: T }\n"
                "impl<T: std::ops::AddAssign + Copy> Acc<T> { fn add(&mut self, x: T) { self.total += x; } }\n"
                "let mut s = Acc { total: b };\ns.add(c);\nprintln!(\"{:?}\", s);\ns.add(a);\ns.add(a);\nprintln!(\"{:?}\", s.total);",
                "fn id<T>(x: T) -> T { x }\nlet x = id(a);\nprintln!(\"{:?}\", x);\nprintln!(\"{:?}\", x + id(a));",
                "struct W<T> { v: T }\nimpl<T: Copy> W<T> { fn get(&self) -> T { self.v } }\n"
                "let w = W { v: a };\nprintln!(\"{:?}\", w.get() - w.get());\nprintln!(\"{:?}\", w.get() * w.get());",
            ]
        if kind in INTEGERS:
            forms += [
                "fn dbl<T>(x: T) -> T where T: std::ops::Mul<Output = T> + From<u8> + Copy { x * T::from(2) }\n"
                "println!(\"{:?}\", dbl(c));\nprintln!(\"{:?}\", dbl(a));",
                "fn total<T: std::iter::Sum<T> + Copy>(v: &[T]) -> T { v.iter().copied().sum() }\n"
                "println!(\"{:?}\", total(&[b, c]));\nprintln!(\"{:?}\", total(&[a, a, a]));",
            ]
        for form in forms:
            yield f"generic/{kind}", head + form


def closure_cases():
    """Closures stored in a `let`, passed by `Fn`, `FnMut` and `FnOnce` bounds and by `impl Fn`, boxed as `dyn Fn`,
    returned from functions and capturing by `move`, over each integer type at the value where it overflows."""
    for kind in INTEGERS + ["f64", "f32"]:
        big = f"{kind}::MAX"
        head = f"let big: {kind} = {big};\nlet one: {kind} = 1 as {kind};\n"
        forms = [
            f"let f = |x: {kind}| x + one;\nprintln!(\"{{:?}}\", f(one));\nprintln!(\"{{:?}}\", f(big));",
            f"let f = |x| x * (2 as {kind});\nprintln!(\"{{:?}}\", f(one));\nprintln!(\"{{:?}}\", f(big));",
            f"fn apply<F: Fn({kind}) -> {kind}>(f: F, x: {kind}) -> {kind} {{ f(f(x)) }}\n"
            "println!(\"{:?}\", apply(|x| x + one, one));\nprintln!(\"{:?}\", apply(|x| x + one, big - one));",
            f"fn apply<F>(f: F, x: {kind}) -> {kind} where F: Fn({kind}) -> {kind} {{ f(x) }}\n"
            "let add = |x| x + one;\nprintln!(\"{:?}\", apply(&add, one));\nprintln!(\"{:?}\", apply(add, big));",
            f"fn apply(f: impl Fn({kind}) -> {kind}, x: {kind}) -> {kind} {{ f(x) }}\n"
            "println!(\"{:?}\", apply(move |x| x - one, one));\nprintln!(\"{:?}\", apply(|x| x + big, one));",
            f"let fs: Vec<Box<dyn Fn({kind}) -> {kind}>> = vec![Box::new(|x| x + one), Box::new(move |x| x * one), Box::new(|x| x / (2 as {kind}))];\n"
            "println!(\"{:?}\", fs.iter().map(|f| f(one)).collect::<Vec<_>>());\nprintln!(\"{:?}\", fs[0](big));",
            f"fn adder(n: {kind}) -> impl Fn({kind}) -> {kind} {{ move |x| x + n }}\nlet a = adder(one);\n"
            "println!(\"{:?} {:?}\", a(one), adder(one)(one));\nprintln!(\"{:?}\", a(big));",
            f"fn maker(n: {kind}) -> Box<dyn Fn({kind}) -> {kind}> {{ Box::new(move |x| x * n) }}\n"
            "let m = maker(2 as " + kind + ");\nprintln!(\"{:?}\", m(one));\nprintln!(\"{:?}\", m(big));",
            f"let mut total: {kind} = big - one;\nlet mut add = |x: {kind}| total += x;\nadd(0 as {kind});\nadd(one);\n"
            "println!(\"{:?}\", total);\nlet mut more = |x| total += x;\nmore(one);\nprintln!(\"{:?}\", total);",
            f"fn call_n<F: FnMut()>(mut f: F, n: usize) {{ for _ in 0..n {{ f(); }} }}\nlet mut c: {kind} = big - one;\n"
            "call_n(|| c -= one, 2);\nprintln!(\"{:?}\", c);\ncall_n(|| c += one, 4);\nprintln!(\"{:?}\", c);",
            f"let mut c: {kind} = one;\nlet mut inc = move || {{ c += one; c }};\n"
            "println!(\"{:?} {:?} {:?}\", inc(), inc(), c);\nlet mut d = big;\nlet mut up = move || { d += one; d };\nprintln!(\"{:?}\", d);\nprintln!(\"{:?}\", up());",
            f"fn once<F: FnOnce() -> {kind}>(f: F) -> {kind} {{ f() }}\nlet v = vec![one, big];\n"
            "println!(\"{:?}\", once(move || v[0] + v[0]));\nlet w = vec![big];\nprintln!(\"{:?}\", once(move || w[0] + one));",
            f"let compose = |f: fn({kind}) -> {kind}, g: fn({kind}) -> {kind}| move |x| g(f(x));\n"
            f"fn inc(x: {kind}) -> {kind} {{ x + 1 as {kind} }}\nfn half(x: {kind}) -> {kind} {{ x / 2 as {kind} }}\n"
            "println!(\"{:?}\", compose(inc, half)(one));\nprintln!(\"{:?}\", compose(half, inc)(big));\nprintln!(\"{:?}\", compose(inc, inc)(big));",
            f"let mut v: Vec<{kind}> = vec![one, big, 0 as {kind}];\nlet key = |x: &{kind}| *x;\n"
            "v.sort_by(|a, b| key(b).partial_cmp(&key(a)).unwrap());\nprintln!(\"{:?}\", v);\n"
            "println!(\"{:?}\", v.iter().map(|x| *x + one).collect::<Vec<_>>());",
            f"struct Op {{ f: Box<dyn Fn({kind}, {kind}) -> {kind}> }}\nlet ops = [Op {{ f: Box::new(|a, b| a + b) }}, Op {{ f: Box::new(|a, b| a - b) }}];\n"
            "for o in &ops { println!(\"{:?}\", (o.f)(one, one)); }\nfor o in ops.iter() { println!(\"{:?}\", (o.f)(big, one)); }",
        ]
        for form in forms:
            yield f"closure/{kind}", head + form


def pattern_cases():
    """Enums with data and `match` with guards, `@` bindings, nested patterns and slice patterns, each over the values
    at its edges, and the same on each integer type's ranges."""
    shapes = ("#[derive(Debug, Clone, PartialEq)]\nenum Shape { Circle(f64), Rect { w: u32, h: u32 }, Tri(u8, u8, u8), Empty }\n"
              "fn area(s: &Shape) -> f64 { match s { Shape::Circle(r) if *r < 0.0 => -1.0, Shape::Circle(r) => 3.0 * r * r, "
              "Shape::Rect { w, h: 0 } => *w as f64, Shape::Rect { w, h } => (*w * *h) as f64, Shape::Tri(a, b, c) => (*a + *b + *c) as f64, Shape::Empty => 0.0 } }\n")
    for value in ["Shape::Circle(1.5)", "Shape::Circle(-2.0)", "Shape::Rect { w: 3, h: 0 }", "Shape::Rect { w: 70000, h: 70000 }",
                  "Shape::Rect { w: 2, h: 5 }", "Shape::Tri(100, 100, 55)", "Shape::Tri(100, 100, 56)", "Shape::Empty"]:
        yield "pattern/enum", shapes + f"let s = {value};\nprintln!(\"{{:?}} {{:?}}\", area(&s), s);"
        yield "pattern/enum_ref", shapes + (f"let v = vec![{value}, Shape::Empty];\nfor s in &v {{\n"
                                            "    match s { Shape::Circle(_) | Shape::Empty => println!(\"yuvarlak\"), "
                                            "Shape::Rect { w: w @ 0..=9, .. } => println!(\"dar {}\", w), "
                                            "Shape::Rect { w, .. } => println!(\"geniş {}\", w), t @ Shape::Tri(..) => println!(\"{:?}\", t) }\n}")
    for kind in INTEGERS:
        for v in [f"{kind}::MIN", "0", "1", "9", "10", "99", "100", "127", f"{kind}::MAX"]:
            yield f"pattern/range/{kind}", (f"let x: {kind} = {v};\nlet d = match x {{ 0 => \"sıfır\".to_string(), n @ 1..=9 => format!(\"rakam {{}}\", n), "
                                            "n @ (10 | 20 | 30) => format!(\"onluk {}\", n), n if n % 2 == 0 => format!(\"çift {}\", n / 2), "
                                            "10..=99 => \"iki\".to_string(), _ => format!(\"büyük {}\", x) };\nprintln!(\"{}\", d);")
            yield f"pattern/option/{kind}", (f"let o: Option<Result<{kind}, String>> = Some(Ok({v}));\n"
                                             "match o { Some(Ok(n @ 0..=9)) => println!(\"küçük {}\", n), Some(Ok(n)) if n > 50 => println!(\"büyük {:?}\", n), "
                                             "Some(Ok(n)) => println!(\"{}\", n), Some(Err(ref e)) => println!(\"{}\", e), None => println!(\"yok\") }")
    for c in ["'a'", "'z'", "'A'", "'5'", "'ğ'", "' '", "'_'", "'\\n'"]:
        yield "pattern/char", (f"let c = {c};\nlet k = match c {{ 'a'..='z' => 1, 'A'..='Z' | 'Ç' | 'Ğ' => 2, d @ '0'..='9' => d as i32, "
                               "x if x.is_alphabetic() => 4, ' ' | '\\t' => 5, _ => 6 };\nprintln!(\"{}\", k);")
    slices = {"i32": ["", "1", "1, 2", "1, 2, 3", "4, 5, 6, 7", "-1, 0, -1"],
              "&str": ["", "\"a\"", "\"a\", \"b\"", "\"x\", \"y\", \"z\"", "\"-v\", \"--help\", \"dosya\""]}
    for kind, lists in slices.items():
        for items in lists:
            make = f"let v: Vec<{kind}> = vec![{items}];\n"
            yield f"pattern/slice/{kind}", make + ("match v.as_slice() { [] => println!(\"boş\"), [x] => println!(\"bir {:?}\", x), "
                                                   "[a, b] => println!(\"iki {:?} {:?}\", a, b), [first, .., last] => println!(\"{:?}..{:?}\", first, last) }")
            yield f"pattern/slice/{kind}", make + ("match &v[..] { [first, rest @ ..] => println!(\"{:?} {:?} {}\", first, rest, rest.len()), [] => println!(\"-\") }\n"
                                                   "if let [.., x, y] = v.as_slice() { println!(\"{:?} {:?}\", x, y); } else { println!(\"kısa\"); }")
            yield f"pattern/slice/{kind}", make + ("let mut s = &v[..];\nwhile let [head, tail @ ..] = s { print!(\"{:?};\", head); s = tail; }\nprintln!();\n"
                                                   "match v.len() { 0 => println!(\"0\"), n @ 1..=2 => println!(\"az {}\", n), n => println!(\"çok {}\", n) }")
    nested = [
        "let t = (Some(3), Err::<i32, &str>(\"e\"));\nmatch t { (Some(a @ 1..=5), Err(e)) if !e.is_empty() => println!(\"{} {}\", a, e), (Some(_), _) => println!(\"s\"), (None, _) => println!(\"n\") }",
        "struct P { x: i32, y: i32 }\nlet ps = [P { x: 0, y: 5 }, P { x: 3, y: 0 }, P { x: -1, y: -1 }];\n"
        "for p in &ps { match p { P { x: 0, y } => println!(\"y ekseni {}\", y), P { x, y: 0 } => println!(\"x ekseni {}\", x), P { x: a @ ..=-1, y: b } if a == b => println!(\"köşegen {}\", a), _ => println!(\"başka\") } }",
        "let v = vec![Some((1, 'a')), None, Some((2, 'b'))];\nfor e in &v { if let Some((n, c @ 'a'..='a')) = e { println!(\"{} {}\", n, c); } else if let Some((n, _)) = e { println!(\"diğer {}\", n); } else { println!(\"yok\"); } }",
        "let pair = (2, -2);\nmatch pair { (x, y) if x + y == 0 => println!(\"ters\"), (x, _) if x % 2 == 0 => println!(\"çift\"), _ => println!(\"yok\") }",
        "let m = [[1, 2], [3, 4]];\nlet [[a, _], [_, d]] = m;\nprintln!(\"{} {}\", a, d);\nlet ((p, q), r) = ((1u8, 'x'), \"s\");\nprintln!(\"{} {} {}\", p, q, r);",
        "#[derive(Debug)]\nenum E { A(Box<E>), B(i32) }\nlet e = E::A(Box::new(E::A(Box::new(E::B(7)))));\n"
        "fn depth(e: &E) -> u32 { match e { E::A(inner) => 1 + depth(inner), E::B(n) if *n > 5 => 100, E::B(_) => 0 } }\nprintln!(\"{} {:?}\", depth(&e), e);",
        "let x = 5u8;\nlet msg = match x { n @ (1 | 3 | 5 | 7 | 9) => format!(\"tek {}\", n), n => format!(\"{}\", n) };\nprintln!(\"{}\", msg);",
        "let o: Option<Option<i32>> = Some(None);\nmatch o { Some(Some(n)) => println!(\"{}\", n), Some(None) => println!(\"iç yok\"), None => println!(\"yok\") }",
        "let r: Result<Option<u8>, String> = Ok(Some(200));\nif let Ok(Some(n @ 100..)) = r { println!(\"{}\", n + 55); }\nif let Ok(Some(n)) = r { println!(\"{}\", n + 56); }",
        "let v = [1, 2, 3, 4, 5];\nif let [a, b @ .., c] = v { println!(\"{} {:?} {}\", a, b, c); }\nlet [x, y, ..] = v;\nprintln!(\"{}\", x * y);",
        "let s = String::from(\"evet\");\nmatch s.as_str() { \"evet\" | \"e\" => println!(\"tamam\"), \"hayır\" => println!(\"yok\"), other => println!(\"? {}\", other) }",
        "let n = 42;\nmatch n { x @ 0..=9 | x @ 90..=99 => println!(\"uç {}\", x), x => println!(\"orta {}\", x) }",
        "let refs = vec![&1, &2, &3];\nfor &&x in refs.iter() { print!(\"{}\", x); }\nprintln!();\nlet t = &(1, 2);\nlet &(a, b) = t;\nprintln!(\"{}\", a + b);",
    ]
    for body in nested:
        yield "pattern/nested", body


def control_cases():
    """`while let` with `pop`, `if let ... else`, `let else`, labelled `break` and `continue` with values, and
    shadowing, over each integer type where the step overflows at the end."""
    for kind in INTEGERS:
        head = f"let big: {kind} = {kind}::MAX;\n"
        forms = [
            f"let mut stack: Vec<{kind}> = vec![1, 2, big];\nlet mut sum: {kind} = 0;\nwhile let Some(top) = stack.pop() {{ println!(\"{{}}\", top); sum += top; }}\nprintln!(\"{{}}\", sum);",
            f"let mut stack: Vec<{kind}> = vec![big, 1];\nwhile let Some(top) = stack.pop() {{ if let Some(n) = top.checked_add(1) {{ println!(\"{{}}\", n); }} else {{ println!(\"taştı\"); }} }}",
            f"fn half(s: &str) -> Option<{kind}> {{ let Ok(n) = s.parse::<{kind}>() else {{ return None; }}; Some(n / 2) }}\n"
            "for s in [\"8\", \"x\", \"-4\", \"\", \"255\", \"65536\"] { println!(\"{:?}\", half(s)); }",
            f"let v: Vec<Option<{kind}>> = vec![Some(1), None, Some(big)];\nfor o in &v {{ let Some(n) = o else {{ println!(\"yok\"); continue; }}; println!(\"{{}}\", n); }}\n"
            "for o in &v { let Some(n) = *o else { continue; }; println!(\"{}\", n + 1); }",
            f"let mut found: Option<({kind}, {kind})> = None;\n'outer: for i in 0..10 as {kind} {{ for j in 0..10 as {kind} {{ if i * j == 12 {{ found = Some((i, j)); break 'outer; }} if j > i {{ continue 'outer; }} }} }}\nprintln!(\"{{:?}}\", found);",
            f"let mut n: {kind} = 1;\nlet r = 'done: loop {{ n = match n.checked_mul(3) {{ Some(m) => m, None => break 'done n }}; }};\nprintln!(\"{{}}\", r);\nlet x = loop {{ n -= 1; if n % 7 == 0 {{ break n; }} }};\nprintln!(\"{{}}\", x);",
            f"let x: {kind} = 5;\nlet x = x * 2;\n{{ let x = x + 1; println!(\"{{}}\", x); }}\nlet x = x.to_string();\nlet x = x.len();\nprintln!(\"{{}}\", x);\nlet y = big;\nlet y = y as u8 as {kind};\nprintln!(\"{{}}\", y);",
            f"let x: {kind} = big;\nlet x = x / 2;\nlet x = x + x;\nprintln!(\"{{}}\", x);\nlet x = x + 1;\nprintln!(\"{{}}\", x);\nlet x = x + 1;\nprintln!(\"{{}}\", x);",
            f"let mut count: {kind} = 0;\nlet mut i = 0;\nwhile i < 300 {{ i += 1; if i % 2 == 0 {{ continue; }} count += 1; }}\nprintln!(\"{{}}\", count);",
            f"let v: Vec<{kind}> = vec![3, 1, 2];\nlet m = if let Some(m) = v.iter().max() {{ *m }} else {{ 0 }};\nprintln!(\"{{}}\", m);\n"
            "let e: Vec<" + kind + "> = vec![];\nlet m = if let Some(&m) = e.iter().min() { m } else { big };\nprintln!(\"{}\", m);",
        ]
        for form in forms:
            yield f"control/{kind}", head + form


def overflow_cases():
    """Each operator and compound assignment of every integer type, overflowing inside a loop, a closure, a field and
    an element, where the type comes by a `let`, a suffix, a field or a list: each must panic where Rust's does."""
    for kind in INTEGERS:
        signed = kind in SIGNED
        zero = f"(std::env::args().count() - 1) as {kind}"
        one = f"std::env::args().count() as {kind}"
        # A zero that only the run tells, since rustc refuses a division by a zero that it can see.
        steps = [("+=", f"{kind}::MAX / 4"), ("-=", f"{kind}::MAX / 3"), ("*=", "3"), ("/=", zero), ("%=", zero),
                 ("<<=", "1"), (">>=", "1"), ("&=", "1"), ("|=", "2"), ("^=", "3")]
        for op, step in steps:
            start = "1" if op in ("*=", "<<=", ">>=", "/=", "%=") else "0"
            if op == "-=" and signed:
                start = "0"
            doors = {
                "let": f"let mut a: {kind} = {start};\nfor _ in 0..6 {{ a {op} {step}; println!(\"{{}}\", a); }}",
                "closure": f"let mut a: {kind} = {start};\nlet mut step = |x: {kind}| {{ a {op} x; a }};\nfor _ in 0..6 {{ println!(\"{{}}\", step({step})); }}",
                "field": f"struct S {{ a: {kind} }}\nlet mut s = S {{ a: {start} }};\nfor _ in 0..6 {{ s.a {op} {step}; println!(\"{{}}\", s.a); }}",
                "element": f"let mut v: Vec<{kind}> = vec![{start}; 2];\nfor _ in 0..6 {{ v[1] {op} {step}; println!(\"{{:?}}\", v); }}",
                "inferred": f"let mut a = {start};\nlet b: {kind} = {step};\nfor _ in 0..6 {{ a {op} b; println!(\"{{}}\", a); }}",
                "while": f"let mut a = {start} as {kind};\nlet mut n = 0;\nwhile n < 6 {{ a {op} {step}; n += 1; }}\nprintln!(\"{{}}\", a);",
            }
            if op in ("<<=", ">>="):
                doors["shift"] = f"let mut a: {kind} = 1;\nlet mut s: u32 = 0;\nwhile s <= {kind}::BITS {{ a = 1; a {op} s; println!(\"{{}}\", a); s += {kind}::BITS / 4; }}"
            for door, body in doors.items():
                yield f"overflow/{kind}/{door}/{op}", body
        yield f"overflow/{kind}/neg", (f"let a: {kind} = {kind}::MIN;\nlet f = |x: {kind}| x.wrapping_neg();\nprintln!(\"{{}}\", f(a));\n"
                                       + (f"let g = |x: {kind}| -x;\nprintln!(\"{{}}\", g(a));" if signed else f"println!(\"{{}}\", a - {one});"))
        if not signed:
            # Rust's unsigned integers have no `-` at all, 0 included.
            yield f"overflow/{kind}/neg_unsigned", f"let a: {kind} = 0;\nprintln!(\"{{}}\", -a);"
            yield f"overflow/{kind}/neg_unsigned", f"let f = |x: {kind}| -x;\nprintln!(\"{{}}\", f(0));"
            yield f"overflow/{kind}/neg_unsigned", f"let v: Vec<{kind}> = vec![0, 0];\nprintln!(\"{{:?}}\", v.iter().map(|x| -*x).count());"
        yield f"overflow/{kind}/min_div", (f"let mut a: {kind} = {kind}::MIN;\nlet d: {kind} = {'-' if signed else ''}{one};\nfor _ in 0..2 {{ a %= d; println!(\"{{}}\", a); }}\n"
                                           f"let mut b: {kind} = {kind}::MIN;\nb /= d;\nprintln!(\"{{}}\", b);")
        yield f"overflow/{kind}/fold", (f"let v: Vec<{kind}> = (1..=40).map(|x| x as {kind}).collect();\n"
                                        f"println!(\"{{:?}}\", v.iter().fold(1 as {kind}, |a, &b| a.saturating_mul(b)));\n"
                                        f"println!(\"{{:?}}\", v.iter().fold(0 as {kind}, |a, &b| a + b * b));\n"
                                        f"println!(\"{{:?}}\", v.iter().fold(1 as {kind}, |a, &b| a * b));")
        yield f"overflow/{kind}/pow_loop", (f"let mut p: {kind} = 1;\nfor e in 0..200u32 {{ p = (2 as {kind}).pow(e); if e % 8 == 7 {{ println!(\"{{}}\", p); }} }}")
        yield f"overflow/{kind}/mixed", (f"let a: {kind} = {kind}::MAX;\nlet b = a / 2 + 1;\nlet c = b - 1;\nprintln!(\"{{}} {{}}\", b, c);\nprintln!(\"{{}}\", b + c);\nprintln!(\"{{}}\", b + b);")


def order_cases():
    """`impl Display`, `impl Ord` and `impl PartialOrd` of the program's own types, used by `sort`, `max`, `min`,
    `{}`, `{:>8}` and `to_string`, with each kind of field."""
    fields = {"u8": ("200", "7", "255"), "i64": ("-5", "9", "0"), "f64": ("2.5", "-0.5", "1e21"),
              "String": ("\"ağaç\".to_string()", "\"b\".to_string()", "String::new()"), "char": ("'ğ'", "'a'", "'Z'")}
    for kind, (a, b, c) in fields.items():
        ord_ok = kind != "f64"
        head = f"#[derive(Debug, Clone, PartialEq)]\nstruct T {{ k: {kind}, n: u32 }}\n"
        display = ("impl std::fmt::Display for T { fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result { write!(f, \"{}#{}\", self.k, self.n) } }\n")
        partial = ("impl PartialOrd for T { fn partial_cmp(&self, o: &Self) -> Option<std::cmp::Ordering> { "
                   "o.k.partial_cmp(&self.k).map(|c| c.then(self.n.cmp(&o.n))) } }\n")
        full = ("impl Eq for T {}\nimpl Ord for T { fn cmp(&self, o: &Self) -> std::cmp::Ordering { self.n.cmp(&o.n).then_with(|| o.k.cmp(&self.k)) } }\n"
                "impl PartialOrd for T { fn partial_cmp(&self, o: &Self) -> Option<std::cmp::Ordering> { Some(self.cmp(o)) } }\n")
        make = f"let mut v = vec![T {{ k: {a}, n: 2 }}, T {{ k: {b}, n: 1 }}, T {{ k: {c}, n: 2 }}, T {{ k: {b}, n: 3 }}];\n"
        shows = ["for t in &v { println!(\"[{}] [{:>8}] [{:<12}] [{}]\", t, t, t, t.to_string().len()); }",
                 "let s: Vec<String> = v.iter().map(|t| t.to_string()).collect();\nprintln!(\"{}\", s.join(\", \"));\nprintln!(\"{:>20}|{:^9}|\", format!(\"{}\", v[0]), v[1].to_string());"]
        for show in shows:
            yield f"order/display/{kind}", head + display + make + show
        partial_uses = ["v.sort_by(|x, y| x.partial_cmp(y).unwrap());\nprintln!(\"{:?}\", v);",
                        "println!(\"{} {} {}\", v[0] < v[1], v[1] >= v[2], v[2] > v[3]);",
                        "println!(\"{:?}\", v[0].partial_cmp(&v[1]));\nprintln!(\"{:?}\", v.iter().max_by(|x, y| x.partial_cmp(y).unwrap()));",
                        "let best = v.iter().fold(v[0].clone(), |m, t| if *t > m { t.clone() } else { m });\nprintln!(\"{:?}\", best);"]
        for use in partial_uses:
            yield f"order/partial/{kind}", head + partial + make + use
        if ord_ok:
            ord_uses = ["v.sort();\nprintln!(\"{:?}\", v);", "v.sort_unstable();\nv.dedup();\nprintln!(\"{:?}\", v);",
                        "println!(\"{:?} {:?}\", v.iter().max(), v.iter().min());",
                        "let m = v[0].clone().max(v[1].clone());\nprintln!(\"{:?} {:?}\", m, std::cmp::min(v[2].clone(), v[3].clone()));",
                        "v.sort_by(|a, b| b.cmp(a));\nprintln!(\"{:?}\", v.iter().map(|t| t.n).collect::<Vec<_>>());",
                        "let mut h = std::collections::BinaryHeap::new();\nfor t in v.iter().cloned() { h.push(t); }\nwhile let Some(t) = h.pop() { println!(\"{:?}\", t); }",
                        "let s: std::collections::BTreeSet<T> = v.iter().cloned().collect();\nprintln!(\"{:?}\", s);",
                        "v.sort();\nprintln!(\"{:?}\", v.binary_search(&T { k: " + b + ", n: 1 }).is_ok());\nprintln!(\"{:?}\", v.iter().max_by_key(|t| t.n));",
                        "println!(\"{:?}\", v[0].cmp(&v[2]));\nprintln!(\"{:?}\", v[0].clone().clamp(v[1].clone(), v[3].clone()));"]
            for use in ord_uses:
                yield f"order/ord/{kind}", head + full + make + use
            yield f"order/both/{kind}", head + full + display + make + "v.sort();\nfor t in &v { print!(\"{:>10}|\", t); }\nprintln!();\nprintln!(\"{}\", v.iter().max().unwrap());"


def format_flag_cases():
    """Formatting of every kind of value with width, precision, alignment, sign, `#` and zero flags."""
    values = {f"{k}": [f"{k}::MIN", f"{k}::MAX", f"7 as {k}"] for k in INTEGERS}
    values["f32"] = ["-1.5f32", "0.1f32", "f32::NAN", "-0.0f32"]
    values["f64"] = ["2.0f64 / 3.0", "-1e-7f64", "f64::INFINITY", "1234.5f64"]
    values["char"] = ["'ğ'", "'a'"]
    values["&str"] = ["\"ağaç\"", "\"\""]
    values["String"] = ["String::from(\"çok uzun bir metin\")"]
    values["bool"] = ["false"]
    specs = ["{:>8}", "{:<8}|", "{:^8}|", "{:08}", "{:+}", "{:+08}", "{:<+8}|", "{:^+9.2}|", "{:.3}", "{:10.2}",
             "{:*>10}", "{:#x}", "{:#010x}", "{:#b}", "{:#o}", "{:+.0}", "{:>+12.4}", "{:x}", "{:08.3}", "{:e}"]
    for kind, vals in values.items():
        for v, spec in itertools.product(vals, specs):
            if kind not in INTEGERS and ("x" in spec or "b" in spec or "o" in spec):
                continue
            if kind not in INTEGERS + FLOATS and ("+" in spec or "0" in spec[2:4]):
                continue
            yield f"fmt/{kind}/{spec}", f"let x = {v};\nprintln!(\"[{spec}]\", x);"
    compound = ["Some(5u8)", "(1i8, -2.5f64)", "vec![1u16, 65535]", "[Some('a'), None]", "Ok::<f32, ()>(0.5)",
                "(\"ağ\", 'ş', true)"]
    for v, spec in itertools.product(compound, ["{:?}", "{:>12?}", "{:<10?}|", "{:^14?}|", "{:+?}", "{:08?}", "{:.1?}",
                                                 "{:#?}", "{:5?}"]):
        yield f"fmt/debug/{spec}", f"let x = {v};\nprintln!(\"[{spec}]\", x);"
    yield "fmt/named", "let w = 3.14159f64;\nlet n = -42i16;\nlet s = \"ad\";\nprintln!(\"{w:8.2}|{n:+06}|{s:>5}|{n:x}|{w:e}\");"
    yield "fmt/positional", "println!(\"{0:>5} {1:<5}| {0:^7.1} {1:?}\", 2.55f32, 'ç');"
    yield "fmt/table", ("let rows = vec![(\"elma\", 3u32, 1.25f64), (\"şeftali\", 12, 0.5), (\"üzüm\", 100, 12.75)];\n"
                        "for (ad, n, f) in &rows { println!(\"{:<10}|{:>5}|{:>8.2}|{:+}\", ad, n, f, *n as i64 - 10); }\n"
                        "println!(\"{:-<25}\", \"\");\nprintln!(\"{:<10}|{:>5}|{:>8.2}\", \"toplam\", rows.iter().map(|r| r.1).sum::<u32>(), rows.iter().map(|r| r.2).sum::<f64>());")


def char_method_cases():
    """`char` methods in the expressions a first week writes them in: shifting letters through `as u8`, building them
    back with `from_u32` and `from_digit`, and counting by `is_alphanumeric` and `to_ascii_uppercase`."""
    texts = ["\"Merhaba Dünya 123\"", "\"zZ yY\"", "\"ĞÜŞİÖÇ ğüşıöç\"", "\"\"", "\"a1!\\t\""]
    for text in texts:
        forms = [
            "let k: u8 = 3;\nlet out: String = s.chars().map(|c| if c.is_ascii_lowercase() { (((c as u8 - b'a' + k) % 26) + b'a') as char } else { c }).collect();\nprintln!(\"{}\", out);",
            "let out: String = s.chars().map(|c| (c as u8).wrapping_add(1) as char).collect();\nprintln!(\"{:?}\", out);",
            "for c in s.chars() { print!(\"{}\", c as u8 + 200); }\nprintln!();",
            "let out: Vec<Option<char>> = s.chars().map(|c| char::from_u32(c as u32 + 1)).collect();\nprintln!(\"{:?}\", out);",
            "let d: Vec<Option<u32>> = s.chars().map(|c| c.to_digit(10)).collect();\nprintln!(\"{:?}\", d);\nprintln!(\"{}\", s.chars().filter_map(|c| c.to_digit(10)).sum::<u32>());",
            "println!(\"{} {}\", s.chars().filter(|c| c.is_alphanumeric()).count(), s.chars().filter(char::is_ascii_punctuation).count());",
            "println!(\"{}\", s.chars().map(|c| c.to_ascii_uppercase()).collect::<String>());\nprintln!(\"{}\", s.to_ascii_lowercase());",
            "let mut counts = [0usize; 26];\nfor c in s.chars().filter(|c| c.is_ascii_alphabetic()) { counts[(c.to_ascii_lowercase() as u8 - b'a') as usize] += 1; }\nprintln!(\"{:?}\", counts);",
            "let n: u32 = s.chars().map(|c| c as u32).sum();\nprintln!(\"{}\", n);\nlet b: u8 = s.bytes().fold(0, |a, x| a ^ x);\nprintln!(\"{}\", b);",
            "let out: String = s.chars().rev().map(|c| if c.is_uppercase() { c.to_lowercase().to_string() } else { c.to_uppercase().to_string() }).collect();\nprintln!(\"{}\", out);",
        ]
        for form in forms:
            yield "charm/text", f"let s = {text};\n" + form
    for n, radix in itertools.product(["0", "5", "9", "10", "15", "35", "36", "u32::MAX"], ["2", "10", "16", "36"]):
        yield "charm/from_digit", f"let n: u32 = {n};\nprintln!(\"{{:?}}\", std::char::from_digit(n, {radix}).map(|c| c.to_ascii_uppercase()));"
    for radix in ["0", "1", "37"]:
        yield "charm/bad_radix", f"println!(\"{{:?}}\", std::char::from_digit(1, {radix}));"
        yield "charm/bad_radix", f"println!(\"{{:?}}\", 'z'.to_digit({radix}));"
    for n in ["0x41", "0xdfff", "0x10ffff", "0x110000", "0x130", "u32::MAX"]:
        yield "charm/from_u32", f"let n: u32 = {n};\nlet c = char::from_u32(n);\nprintln!(\"{{:?}} {{:?}}\", c, c.map(|c| c.is_alphanumeric()));"
    for c in ["'a'", "'ğ'", "'€'", "'\\u{ff}'", "'😀'"]:
        yield "charm/as", f"let c = {c};\nprintln!(\"{{}} {{}} {{}} {{}}\", c as u8, c as u16, c as i8, c as u32 as u8 as char);"


def exit_cases():
    """`std::process::exit` and panics inside nested calls, loops and closures: what was printed before them, and the
    exit status. A `main` that gives back an `Err` ends with 1."""
    for code in ["0", "1", "2", "42", "255", "256", "-1", "i32::MAX"]:
        yield "exit/code", (f"fn inner(n: i32) -> i32 {{ if n == 3 {{ println!(\"çıkış\"); std::process::exit({code}); }} n }}\n"
                            "fn outer() -> i32 { let mut s = 0; for i in 0..10 { s += inner(i); } s }\nprintln!(\"başla\");\nprintln!(\"{}\", outer());")
        yield "exit/closure", (f"let v = vec![1, 2, 3];\nlet f = |x: &i32| {{ if *x == 2 {{ std::process::exit({code}); }} *x * 10 }};\n"
                               "for x in &v { println!(\"{}\", f(x)); }\nprintln!(\"son\");")
    panics = {
        "panic": "panic!(\"kötü {}\", n)", "unwrap": "None::<i32>.unwrap()", "expect": "Err::<i32, &str>(\"e\").expect(\"olmadı\")",
        "index": "vec![1, 2][n as usize]", "divide": "10 / (n - n)", "overflow": "(n as u8) * 200",
        "unreachable": "unreachable!()", "assert": "{ assert!(n < 0, \"n büyük: {}\", n); 0 }",
        "assert_eq": "{ assert_eq!(n, 4); 0 }", "parse": "\"x\".parse::<i32>().unwrap()",
        "slice": "\"ağaç\"[0..2].len() as i32", "todo": "todo!()", "char_boundary": "\"ğ\".split_at(1).0.len() as i32",
        "refcell": "{ let c = std::cell::RefCell::new(1); let _a = c.borrow_mut(); let _b = c.borrow_mut(); 0 }",
    }
    for name, expr in panics.items():
        yield f"exit/panic/{name}", (f"fn deep(n: i32) -> i32 {{ if n == 3 {{ return {expr}; }} deep(n + 1) + 1 }}\n"
                                     "fn top() -> i32 { println!(\"önce\"); let r = deep(0); println!(\"sonra\"); r }\nprintln!(\"{}\", top());")
        yield f"exit/panic_closure/{name}", (f"let f = |n: i32| -> i32 {{ if n == 3 {{ return {expr}; }} n }};\n"
                                             "let v: Vec<i32> = (0..5).map(|n| { print!(\"{} \", n); f(n) }).collect();\nprintln!(\"{:?}\", v);")
    yield "exit/main_err", ("fn main() -> Result<(), String> {\n    println!(\"a\");\n    let n: i32 = \"12\".parse().map_err(|e| format!(\"{:?}\", e))?;\n"
                            "    println!(\"{}\", n);\n    let m: i32 = \"x\".parse().map_err(|e| format!(\"{}\", e))?;\n    println!(\"{}\", m);\n    Ok(())\n}")
    yield "exit/main_box", ("fn read(s: &str) -> Result<u8, Box<dyn std::error::Error>> { Ok(s.trim().parse::<u8>()?) }\n"
                            "fn main() -> Result<(), Box<dyn std::error::Error>> {\n    println!(\"{}\", read(\" 7 \")?);\n    println!(\"{}\", read(\"300\")?);\n    Ok(())\n}")
    yield "exit/main_ok", "fn main() -> Result<(), String> {\n    println!(\"tamam\");\n    Ok(())\n}"
    yield "exit/after_print", "print!(\"yarım\");\nstd::process::exit(3);"
    yield "exit/in_match", ("let args: Vec<String> = std::env::args().collect();\nmatch args.len() { 1 => { println!(\"argüman yok\"); std::process::exit(2) } _ => println!(\"var\") }\nprintln!(\"son\");")


def capture_cases():
    """What a closure captures and when: a name shadowed after the closure is made, a loop variable captured by `move`
    in each pass, a `Copy` value changed after a `move` closure took it, a closure that changes what it borrows, and
    shadowing in blocks, loops, arms and closures' parameters."""
    for kind, (a, b, _) in ORDERED.items():
        if kind == "&str" or kind == "bool":
            continue
        head = f"let a: {kind} = {a};\nlet b: {kind} = {b};\n"
        forms = [
            "let x = a;\nlet f = || x;\nlet x = b;\nprintln!(\"{:?} {:?}\", f(), x);",
            "let x = a;\nlet f = move || x;\nlet x = b;\nprintln!(\"{:?} {:?}\", f(), x);",
            "let mut x = a;\nlet f = move || x;\nx = b;\nprintln!(\"{:?} {:?}\", f(), x);",
            "let mut fs: Vec<Box<dyn Fn() -> " + kind + ">> = Vec::new();\nfor x in [a, b, a] { fs.push(Box::new(move || x)); }\nprintln!(\"{:?}\", fs.iter().map(|f| f()).collect::<Vec<_>>());",
            "let mut fs = Vec::new();\nlet mut x = a;\nfor _ in 0..2 { fs.push(move || x); x = b; }\nprintln!(\"{:?} {:?} {:?}\", fs[0](), fs[1](), x);",
            "let mut v = Vec::new();\n{ let mut push = |x| v.push(x); push(a); push(b); }\nv.push(a);\nprintln!(\"{:?}\", v);",
            "let x = a;\nfor _ in 0..2 { let x = b; print!(\"{:?} \", x); }\nprintln!(\"{:?}\", x);",
            "let x = a;\n{ let x = b; println!(\"{:?}\", x); }\nif true { let x = b; let _ = x; }\nprintln!(\"{:?}\", x);",
            "let x = a;\nlet y = match b { x => x };\nprintln!(\"{:?} {:?}\", x, y);",
            "let x = a;\nlet f = |x| x;\nprintln!(\"{:?} {:?}\", f(b), x);",
            "let x = a;\nlet g = |y| { let x = y; x };\nprintln!(\"{:?} {:?}\", g(b), x);",
            "let x = Some(a);\nif let Some(x) = Some(b) { println!(\"{:?}\", x); }\nprintln!(\"{:?}\", x);",
            "let x = a;\nlet v = vec![b, b];\nfor x in &v { let _ = x; }\nprintln!(\"{:?}\", x);\nlet x = (x, x);\nprintln!(\"{:?}\", x);",
            "#[derive(Debug, Clone, Copy)]\nstruct P { v: " + kind + " }\nlet mut p = P { v: a };\nlet f = move || p.v;\np.v = b;\nprintln!(\"{:?} {:?}\", f(), p);",
            "#[derive(Debug, Clone, Copy)]\nstruct P { v: " + kind + " }\nimpl P { fn set(mut self, v: " + kind + ") -> P { self.v = v; self } }\nlet p = P { v: a };\nlet q = p.set(b);\nprintln!(\"{:?} {:?}\", p, q);",
            "#[derive(Debug, Clone, Copy)]\nstruct P { v: " + kind + " }\nlet p = P { v: a };\nlet mut q = p;\nq.v = b;\nlet mut w = [p; 2];\nw[0].v = b;\nprintln!(\"{:?} {:?} {:?}\", p, q, w);",
            "#[derive(Debug, Clone, Copy)]\nstruct P { v: " + kind + " }\nfn change(mut p: P, v: " + kind + ") -> P { p.v = v; p }\nlet p = P { v: a };\nprintln!(\"{:?} {:?}\", change(p, b), p);",
            "let t = (a, b);\nlet mut u = t;\nu.0 = b;\nlet (mut x, _) = t;\nx = b;\nprintln!(\"{:?} {:?} {:?}\", t, u, x);",
            "let arr = [a, b];\nlet mut brr = arr;\nbrr[0] = b;\nlet f = move || arr[0];\nprintln!(\"{:?} {:?} {:?}\", arr, brr, f());",
        ]
        for form in forms:
            yield f"capture/{kind}", head + form


def derived_order_cases():
    """The order that `#[derive(PartialOrd, Ord)]` gives: fields in the order they are declared, variants in the order
    they are written, then their data, through `sort`, `max`, `<` and `cmp`."""
    for first, second in [("u8", "i64"), ("String", "u32"), ("char", "bool"), ("i32", "String")]:
        values = {"u8": ["3", "1", "3"], "i64": ["-1", "5", "2"], "String": ["\"b\".to_string()", "\"a\".to_string()", "\"b\".to_string()"],
                  "u32": ["9", "9", "0"], "char": ["'z'", "'a'", "'ğ'"], "bool": ["true", "false", "false"],
                  "i32": ["0", "-7", "0"]}
        items = ", ".join(f"S {{ z: {values[first][i]}, a: {values[second][i]} }}" for i in range(3))
        head = f"#[derive(Debug, Clone, PartialEq, Eq, PartialOrd, Ord)]\nstruct S {{ z: {first}, a: {second} }}\nlet mut v = vec![{items}];\n"
        for use in ["v.sort();\nprintln!(\"{:?}\", v);", "println!(\"{:?} {:?}\", v.iter().max(), v.iter().min());",
                    "println!(\"{} {} {:?}\", v[0] < v[1], v[1] < v[2], v[0].cmp(&v[2]));",
                    "v.sort_by(|x, y| y.cmp(x));\nv.dedup();\nprintln!(\"{:?}\", v);"]:
            yield f"derived/struct/{first}-{second}", head + use
    enum = ("#[derive(Debug, Clone, Copy, PartialEq, Eq, PartialOrd, Ord)]\nenum L { High, Low(u8), Mid { w: i8 }, Zero }\n"
            "let mut v = vec![L::Zero, L::Low(5), L::High, L::Mid { w: -1 }, L::Low(2), L::Mid { w: -3 }];\n")
    for use in ["v.sort();\nprintln!(\"{:?}\", v);", "println!(\"{:?} {:?}\", v.iter().max(), v.iter().min());",
                "println!(\"{} {} {}\", L::High < L::Zero, L::Low(9) < L::Mid { w: -100 }, L::Low(3) > L::Low(2));",
                "println!(\"{:?}\", v.iter().copied().filter(|l| *l > L::Low(3)).collect::<Vec<_>>());",
                "let s: std::collections::BTreeSet<L> = v.iter().copied().collect();\nprintln!(\"{:?}\", s);",
                "println!(\"{:?}\", v.iter().map(|l| *l as i32).collect::<Vec<_>>());" if False else
                "println!(\"{:?}\", v.iter().max_by_key(|l| **l));"]:
        yield "derived/enum", enum + use
    tuple = ("#[derive(Debug, PartialEq, PartialOrd)]\nstruct T(f64, u8);\n"
             "let v = vec![T(1.5, 2), T(1.5, 1), T(f64::NAN, 0), T(-0.0, 9), T(0.0, 3)];\n")
    for use in ["println!(\"{:?}\", v.windows(2).map(|w| w[0].partial_cmp(&w[1])).collect::<Vec<_>>());",
                "println!(\"{} {} {}\", v[0] > v[1], v[2] < v[0], v[3] == T(0.0, 9));"]:
        yield "derived/tuple", tuple + use


def drop_cases():
    """An own `Drop`, where Rust runs it: at the end of a scope in reverse order, at `drop`, when a variable is
    assigned again, for each element of a list, behind a `Box<dyn ..>`, and while a panic unwinds."""
    head = ("struct D(&'static str);\nimpl Drop for D { fn drop(&mut self) { println!(\"bırak {}\", self.0); } }\n")
    for body in ["fn f() { let _a = D(\"a\"); let _b = D(\"b\"); println!(\"f sonu\"); }\nf();\nprintln!(\"son\");",
                 "let x = D(\"x\");\ndrop(x);\nprintln!(\"son\");",
                 "let mut y = D(\"y1\");\ny = D(\"y2\");\nprintln!(\"son {}\", y.0);",
                 "let v = vec![D(\"1\"), D(\"2\")];\nprintln!(\"{}\", v.len());",
                 "{ let _inner = D(\"iç\"); }\nprintln!(\"dış\");",
                 "let b: Box<D> = Box::new(D(\"kutu\"));\nlet _ = b;\nprintln!(\"son\");",
                 "fn boom(_d: D) { panic!(\"dur\"); }\nboom(D(\"p\"));",
                 "let o = Some(D(\"o\"));\nif let Some(d) = o { println!(\"{}\", d.0); }\nprintln!(\"son\");"]:
        yield "drop/own", head + body


FAMILIES = {"int": integer_cases, "typed": number_result_cases, "cast": cast_cases, "float": float_cases,
            "format": format_cases, "char": char_cases, "str": string_cases, "option": option_cases, "map": map_cases,
            "list": list_cases, "shape": struct_cases, "elem": element_cases, "door": door_cases,
            "arg": argument_cases, "generic": generic_cases, "closure": closure_cases, "pattern": pattern_cases,
            "control": control_cases, "overflow": overflow_cases, "order": order_cases, "fmt": format_flag_cases,
            "charm": char_method_cases, "exit": exit_cases, "capture": capture_cases, "derived": derived_order_cases,
            "drop": drop_cases}


ITEM = ("#[", "struct ", "enum ", "impl ", "impl<", "trait ", "use ", "fn ")


def wrap(body):
    """A body in a main of its own, unless it writes one. The items that it declares (types, impls, functions) stand
    before the main, each to where its brackets close, since only functions may stand inside a block here."""
    if "fn main" in body:
        return body
    items, statements, depth = [], [], 0
    for line in body.splitlines():
        if depth > 0 or line.startswith(ITEM):
            items.append(line)
            depth += line.count("{") - line.count("}")
        else:
            statements.append(line)
    return "\n".join(items) + "\nfn main() {\n" + "\n".join(statements) + "\n}\n"


def run_one(case):
    name, body = case
    source = wrap(body)
    with tempfile.TemporaryDirectory(prefix="sweep") as folder:
        folder = Path(folder)
        (folder / "judged.rs").write_text(source)
        built = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", folder / "judged", folder / "judged.rs"],
                               capture_output=True)
        if built.returncode == 0:
            theirs = subprocess.run([folder / "judged"], capture_output=True, timeout=20)
            theirs = (theirs.returncode, theirs.stdout.decode(errors="replace"))
        else:
            errors = [line for line in built.stderr.decode(errors="replace").splitlines() if line.startswith("error")]
            theirs = ("refused", errors[0] if errors else "")
        (folder / "script.rs").write_text(source)
        made = subprocess.run([FORJ, "build", folder / "script.rs"], capture_output=True)
        if made.returncode != 0:
            ours = ("refused", made.stderr.decode(errors="replace")[-300:])
        else:
            try:
                run = subprocess.run([RUNNER, folder / "script.kovra"], capture_output=True, timeout=20)
                ours = (run.returncode, run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace")[-300:])
            except subprocess.TimeoutExpired:
                ours = ("hang", "")
    if theirs[0] == "refused" and ours[0] == "refused":
        return name, body, "agree", ours, theirs
    if ours[:2] == theirs:
        return name, body, "agree", ours, theirs
    if ours[0] == 0:
        return name, body, "silent", ours, theirs
    return name, body, "gap", ours, theirs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--only", action="append", help="a family, or the start of a case's name")
    parser.add_argument("--gaps", action="store_true", help="list where ours stops and rustc runs, too")
    options = parser.parse_args()
    cases = [case for family in FAMILIES.values() for case in family()]
    if options.only:
        cases = [case for case in cases if any(case[0].startswith(prefix) for prefix in options.only)]
    tally = {"agree": 0, "silent": 0, "gap": 0}
    with ThreadPoolExecutor(options.jobs) as pool:
        for name, body, verdict, ours, theirs in pool.map(run_one, cases):
            tally[verdict] += 1
            if verdict == "silent" or (verdict == "gap" and options.gaps):
                print(f"=== {verdict}: {name}\n{body}\n--- ours {ours[0]}: {ours[1]!r}\n--- rustc {theirs[0]}: "
                      f"{theirs[1]!r}" + (f"\n--- ours says {ours[2]!r}" if len(ours) > 2 and ours[2] else ""),
                      flush=True)
    print(f"{len(cases)} cases: {tally['agree']} agree, {tally['silent']} silent, {tally['gap']} gaps", file=sys.stderr)
    return 1 if tally["silent"] else 0


if __name__ == "__main__":
    sys.exit(main())
