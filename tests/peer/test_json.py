"""The JSON reader and writer beside Python's."""

import json
import random
import subprocess

from tests.harness import BUILD

CHARACTERS = 'ab "\\/\b\f\n\r\t\0\x1f\x7fşİ€\uffff😀'


def random_text(chance):
    return "".join(chance.choices(CHARACTERS, k=chance.randrange(8)))


def random_value(chance, depth):
    makers = [
        lambda: chance.choice([None, True, False]),
        lambda: chance.randrange(-(2**53), 2**53),
        lambda: chance.uniform(-1, 1) * 10.0 ** chance.randrange(-320, 308),
        lambda: random_text(chance),
        lambda: [random_value(chance, depth - 1) for _ in range(chance.randrange(5))],
        lambda: {random_text(chance): random_value(chance, depth - 1) for _ in range(chance.randrange(5))},
    ]
    return chance.choice(makers if depth else makers[:4])()


def reprint(path, text):
    path.write_text(text)
    return subprocess.run([BUILD / "host" / "probe", "json", path], capture_output=True)


def test_values_come_back_the_same(tmp_path):
    chance = random.Random(1)
    values = [random_value(chance, 5) for _ in range(2000)]
    for style in ({}, {"ensure_ascii": False, "indent": "\t"}):
        printed = reprint(tmp_path / "values", json.dumps(values, **style)).stdout
        assert json.loads(printed, parse_int=float) == values


def test_a_broken_text_prints_nothing(tmp_path):
    done = reprint(tmp_path / "broken", '{"a": [1, 2}')
    assert (done.returncode, done.stdout) == (1, b"")

