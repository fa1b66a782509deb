"""The reference interpreter's answers, in the form in which the probe prints its own."""

import re
import subprocess


def run(commands, *tables):
    done = subprocess.run(["acpiexec", "-di", "-b", ";".join(commands), *tables], capture_output=True, text=True)
    return done.stdout


def paths(*tables):
    """Every path of the namespace, with four characters to a segment."""
    found, trail = set(), []
    for depth, name in re.findall(r"^ *(\d+) +([A-Z_][A-Z0-9_]{3}) \w+ +0x", run(["namespace"], *tables), re.MULTILINE):
        trail[int(depth) :] = [name]
        found.add("\\" + ".".join(trail))
    return {path for path in found if not path.startswith("\\_TI_")}  # its own test objects


def evaluate(path, *tables):
    output = run([f"evaluate {path}"], *tables)
    assert "returned object" in output, output
    objects = re.split(r"\[(Integer|String|Buffer|Package)\]", output.split("returned object")[1])[1:]
    return _next_value(zip(objects[::2], objects[1::2]))


def _next_value(objects):
    kind, text = next(objects)
    if kind == "Integer":
        content = int(text.split()[1], 16)
    elif kind == "String":
        content = re.search(r'".*"', text)[0]
    elif kind == "Buffer":
        content = list(bytes.fromhex("".join(re.findall(r"[0-9A-F]{4}: ((?:[0-9A-F]{2} )+)", text))))
    else:
        content = f"[{', '.join(_next_value(objects) for _ in range(int(text.split()[1])))}]"
    return f"{kind}({content})"
