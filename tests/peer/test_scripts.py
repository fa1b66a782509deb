"""kovra-run on this machine."""

import subprocess

import pytest

from tests.script_tools import RUNNER, SAMPLES, compiled

FILTER = """
fn main() {
    let mut first = String::new();
    let length = std::io::stdin().read_line(&mut first).unwrap();
    let rest: Vec<String> = std::io::stdin().lock().lines().map(|line| line.unwrap()).collect();
    let path = std::env::args().nth(1).unwrap();
    std::fs::write(&path, rest.join("|")).unwrap();
    println!("{length} {first:?} {}", std::fs::read_to_string(&path).unwrap().len());
    eprintln!("{:?}", std::fs::write("/no/such/folder", ""));
    rest.iter().for_each(|_| std::process::exit(3));
}
"""


def run(*arguments, stdin=b""):
    done = subprocess.run([RUNNER, *arguments], input=stdin, capture_output=True)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


@pytest.mark.parametrize("source", SAMPLES, ids=lambda source: source.stem)
def test_prints_what_rust_prints(source, tmp_path):
    assert run(compiled(source.read_text(), tmp_path)) == (0, source.with_suffix(".out").read_text(), "")


def test_a_filter_reads_any_input(tmp_path):
    stdin = b"ab\r\r\n\xff\xe2\x82\n" + "ş".encode() * 400 + b"\n\nlast\r"
    expected = ("\ufffd\ufffd|" + "ş" * 400 + "||last\r").encode()

    outcome = run(compiled(FILTER, tmp_path), tmp_path / "out", stdin=stdin)
    assert outcome == (3, f'3 "ab\\n" {len(expected)}\n', 'Err("no such file or directory")\n')
    assert (tmp_path / "out").read_bytes() == expected


def test_what_it_cannot_run():
    assert run() == (2, "", "kullanım: kovra-run <program.kovra> [argüman...]\n")
    assert run("/nowhere") == (1, "", "kovra-run: /nowhere: no such file or directory\n")
    assert run(__file__) == (1, "", f"kovra-run: {__file__} bir .kovra programı değil (forj build ile derleyin)\n")
