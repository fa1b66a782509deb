"""forj and kovra-run on this machine, under sanitizers."""

import shutil
import subprocess
from pathlib import Path

from tests.harness import BUILD

FORJ = BUILD / "check/forj"
RUNNER = BUILD / "check/kovra-run"

# Programs that are Rust too. Beside each lies what it prints when rustc builds it.
SAMPLES = sorted(Path(__file__).with_name("scripts").glob("*.rs"))


def compiled(text, folder):
    """The path of the program that forj makes of a source text."""
    source = folder / "script.rs"
    source.write_text(text)
    subprocess.run([FORJ, "build", source], stdout=subprocess.DEVNULL, check=True)
    return source.with_suffix(".kovra")


# rustc, the judge of what a program prints: Debian's, or one installed for the user.
RUSTC = shutil.which("rustc") or Path.home() / ".cargo/bin/rustc"
# The Rust that scripts are written in: that of 2021, where an array's `into_iter` gives its elements by value.
EDITION = ("--edition", "2021")


def judged_by_rustc(source, folder):
    """What a program prints and its exit status, as the runner makes it and as rustc's debug build (overflow checks
    on) makes it: the pair of (status, stdout) for each."""
    rust = folder / "judged.rs"
    rust.write_text(source)
    subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", folder / "judged", rust], check=True, capture_output=True)
    theirs = subprocess.run([folder / "judged"], capture_output=True)
    # A debug build is some megabytes, and thousands of tests judge by one: keep none once it has run.
    (folder / "judged").unlink()
    ours = subprocess.run([RUNNER, compiled(source, folder)], capture_output=True)
    return (ours.returncode, ours.stdout.decode()), (theirs.returncode, theirs.stdout.decode())


def agrees_with_rustc(source, folder):
    """The runner prints what rustc's debug build prints, and both end with exit 0."""
    ours, theirs = judged_by_rustc(source, folder)
    assert ours == theirs and theirs[0] == 0


def mismatched(source, folder, one, other):
    """Whether forj refuses the program as rustc refuses mismatched types: one value that must be of both types,
    which its complaint names."""
    path = folder / "mismatched.rs"
    path.write_text(source)
    built = subprocess.run([FORJ, "build", path], capture_output=True, text=True)
    return built.returncode == 1 and "uyumsuz türler" in built.stderr and (
        f"hem {one} hem {other}" in built.stderr or f"hem {other} hem {one}" in built.stderr)


def in_main(body, prelude=""):
    """A program of a table's body: what stands before a `// main` line are items, the rest is `main`'s, which has an
    `n` that the compiler cannot know (1)."""
    items, _, main = body.rpartition("// main\n")
    return prelude + items + "fn main() {\n    let n = std::env::args().count();\n" + main + "\n}\n"


def marked_line(text):
    """The number of the line that a program marks with `// here`, which a complaint is to name."""
    return next(at for at, line in enumerate(text.splitlines(), 1) if "// here" in line)


def refused_by_both(source, folder, codes):
    """forj's build of a program that rustc refuses with one of the error `codes` (the test fails where rustc does
    not): its completed process, with the complaint in `stderr`."""
    path = folder / "refused.rs"
    path.write_text(source)
    theirs = subprocess.run([RUSTC, *EDITION, "-A", "warnings", "-o", folder / "refused", path],
                            capture_output=True, text=True)
    assert theirs.returncode != 0 and any(code in theirs.stderr for code in codes), theirs.stderr
    return subprocess.run([FORJ, "build", path], capture_output=True, text=True)


def refused_on_marked_line(source, folder, codes, words):
    """forj's compile error for a program that rustc refuses with one of the error `codes`: exit 1, naming the line
    that the program marks with `// here` and saying `words`."""
    ours = refused_by_both(source, folder, codes)
    assert ours.returncode == 1, ours.stderr
    assert f"{marked_line(source)}. satır:" in ours.stderr and words in ours.stderr, ours.stderr
    return ours
