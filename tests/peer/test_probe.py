"""What every command of the probe does with a file that is not there."""

import subprocess

from tests.harness import BUILD


def test_every_command_ends_with_1_when_its_file_is_missing(tmp_path):
    missing = tmp_path / "missing"
    for words in (["json"], ["png"], ["jpeg"], ["mp3"], ["hid"], ["aml"], ["fs", "list"], ["get", "https://a/"]):
        command, *rest = words
        arguments = [*rest, missing] if command == "get" else [missing, *rest]
        done = subprocess.run([BUILD / "host" / "probe", command, *arguments], capture_output=True, text=True)
        assert (done.returncode, done.stdout) == (1, ""), words
        assert done.stderr == f"cannot open {missing}\n", words
