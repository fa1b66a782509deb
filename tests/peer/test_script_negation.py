"""`-x` of a value that the program works out at run time, judged by rustc: the machine negates untyped integers,
i64s, isizes and untyped floats itself and leaves every other number to the general rule, so each type is negated at
its least value, where the negation overflows, and next to it. Each program is built by rustc and by forj, and the
exit status and what is printed must agree."""

import pytest

from tests.script_tools import in_main, judged_by_rustc

# The least value of each type, made of `n` (1) so that rustc cannot work it out while it compiles.
LEAST = {
    "an untyped integer": "let least = -9223372036854775807 - n as i64;",
    "an i64": "let least: i64 = i64::MIN + n as i64 - 1;",
    "an isize": "let least: isize = isize::MIN + n as isize - 1;",
    "an i32": "let least: i32 = i32::MIN + n as i32 - 1;",
    "an i8": "let least: i8 = i8::MIN + n as i8 - 1;",
    "an i128": "let least: i128 = i128::MIN + n as i128 - 1;",
}

CASES = {f"{name} next to its least": f"{make}\nlet next = least + 1;\nprintln!(\"{{}} {{}} {{}}\", -next, -(-next), -(next - next));"
         for name, make in LEAST.items()}
CASES |= {f"{name} at its least": f"{make}\nprintln!(\"{{}}\", -least);" for name, make in LEAST.items()}
CASES["floats"] = ("let z = 0.0 * n as f64;\nlet f: f32 = 1.5 + n as f32;\nlet nan = z / z;\n"
                   "println!(\"{} {:?} {} {} {}\", -z, -(-z), -f, -nan.abs(), -(f64::MAX * n as f64));")


@pytest.mark.parametrize("name", CASES)
def test_what_rustc_makes_of_it(name, tmp_path):
    ours, theirs = judged_by_rustc(in_main(CASES[name]), tmp_path)
    assert ours == theirs
