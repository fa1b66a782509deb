"""Every command of the shell with the lines that people get wrong: no argument, too many words, a long word, a line
longer than the editor takes, and keys that type nothing. One machine serves the whole table, first for the
administrator, then for a plain user."""

import json
import os
import re

import pytest

from tests.harness.shell import PASSWORD, Shell, add_account
from tests.system.shell_answers import ANSWERS

COMMANDS = re.findall(r'^\s*\{"([a-z-]+)",', open("src/kernel/shell/table.cpp").read(), re.M)

# With no argument these end the session, take the screen or stop the machine; the rest of the table covers them.
ACTING = {"logout", "desktop", "reboot", "shutdown"}

WORDS = "bir iki üç dört beş altı yedi sekiz dokuz"
LONG_WORD = "/home/ada/" + "ğ" * 145  # 300 bytes
TYPED_BYTES = 5000
KEPT_BYTES = 4095
FULL_ARGUMENT = "/home/ada/" + "x" * TYPED_BYTES

REFUSED_KEY = "shell: key refused: "
LINE_IS_FULL = REFUSED_KEY + "the line is full (a line holds 4095 bytes)\n"

RECORD = os.environ.get("SHELL_ANSWERS_RECORD")


@pytest.fixture(scope="module")
def shell(shared_lab):
    disk = shared_lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    return Shell(shared_lab.boot(disk))


class Console:
    """Types lines, and keeps the history as the shell does, to know how far back a line lies."""

    def __init__(self, shell, account):
        self.shell = shell
        self.account = account
        self.history = []
        self.answers = {}

    def run(self, keys, line):
        machine = self.shell.machine
        start = len(machine.serial)
        for key in keys:
            machine.press(*key) if isinstance(key, tuple) else machine.type(key)
        machine.type("\n")
        machine.wait_for(f"shell: {line}\n")
        if line.startswith("sudo ") and self.account == "ada":
            self.shell.answer("parolası: ", PASSWORD)
        if line == "passwd":
            self.shell.answer("parola: ", "yanlış")
        if not self.history or self.history[-1] != line:
            self.history = [*self.history, line][-32:]
        return self.shell.finish(), machine.serial[start:]

    def recall(self, line):
        """Brings `line` back from the history with the arrow keys, the cursor at its end."""
        for _ in range(len(self.history) - self.history.index(line)):
            self.shell.machine.press("up")

    def check(self, command, case, output, logged):
        key = f"{self.account} {command} {case}"
        if RECORD:
            self.answers[key] = output
            return
        assert ANSWERS[key] in output, (key, output[:300])
        if case in ("tab", "control"):
            assert REFUSED_KEY in logged, key


@pytest.mark.parametrize("account", ["ada", "can"])
def test_every_command_answers_every_wrong_line(shell, account):
    if account == "ada":
        shell.sign_in()
    else:
        shell.switch_user(account)
    console = Console(shell, account)

    # Of 5,000 typed bytes the editor keeps 4,095 and says that it refused the rest; the command gets what is shown.
    typed = f"echo {FULL_ARGUMENT}"
    full = typed[:KEPT_BYTES]
    output, logged = console.run([typed], full)
    assert output == full.removeprefix("echo ") + "\n"
    assert logged.count(LINE_IS_FULL) == 1

    for command in COMMANDS:
        # The full line again, for this command: recalled, with room made for the name, which replaces the last one.
        previous = full.split(" ")[0]
        console.recall(full)
        for _ in range(max(0, len(command) - len(previous))):
            shell.machine.press("backspace")
        shell.machine.press("home")
        for _ in previous:
            shell.machine.press("delete")
        rest = full[len(previous):]
        full = command + rest[: len(rest) - max(0, len(command) - len(previous))]
        output, logged = console.run([command], full)
        assert REFUSED_KEY not in logged
        console.check(command, "full", output, logged)

        cases = {
            "many": ([f"{command} {WORDS}"], f"{command} {WORDS}"),
            "long": ([f"{command} {LONG_WORD}"], f"{command} {LONG_WORD}"),
            "tab": ([command, ("tab",), f" {WORDS}"], f"{command} {WORDS}"),
            "control": ([command, ("esc",), f" {WORDS}"], f"{command} {WORDS}"),
        }
        if command not in ACTING:
            cases["none"] = ([command], command)
        for case, (keys, line) in cases.items():
            output, logged = console.run(keys, line)
            console.check(command, case, output, logged)

    if RECORD:
        with open(f"{RECORD}.{account}.json", "w") as file:
            json.dump(console.answers, file, ensure_ascii=False, indent=1)
