"""Durations, instants and floats in scripts, judged by rustc: the same program must print the same and end alike."""

import shutil
import subprocess
from pathlib import Path

import pytest

from tests.script_tools import RUNNER, compiled

RUSTC = shutil.which("rustc") or Path.home() / ".cargo/bin/rustc"


def judged(body, tmp_path, prelude=""):
    """What rustc's build and the script make of `main`; `n` is the number of arguments, 1, so that rustc cannot
    work a result out while it compiles."""
    source = tmp_path / "judged.rs"
    source.write_text(f"#![allow(unused)]\nuse std::time::{{Duration, Instant}};\n{prelude}\nfn main() {{\n"
                      f"    let n = std::env::args().count();\n{body}\n}}\n")
    subprocess.run([RUSTC, "-A", "warnings", "-o", tmp_path / "judged", source], check=True, capture_output=True)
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
