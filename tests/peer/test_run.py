"""The disk that `make run` boots: a rebuild refreshes the system's files and leaves the user's alone."""

import os
import subprocess
import unicodedata
from pathlib import Path

import pytest

from tools import run as make_run


def test_a_rebuild_keeps_what_the_user_saved(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    make_run.HOME.mkdir()
    tree = make_run.SYSTEM_FILES
    for path, contents in {"boot/boot/kovra.cfg": "timeout=3\ncmdline=\n", "bin/kept": "1", "bin/changed": "old",
                           "bin/dropped": "1", "etc/kovra/version": "0.1.0\n"}.items():
        (tree / path).parent.mkdir(parents=True, exist_ok=True)
        (tree / path).write_text(contents)

    disk = make_run.prepare_disk("console")
    disk.write("/home/ayşe/not.txt", "merhaba", uid=1000)
    disk.write("/etc/users", "ayşe:1000:1000:/home/ayşe:admin\n", 0o600)
    disk.configure(timeout=0)

    (tree / "bin/changed").write_text("new")
    (tree / "bin/dropped").unlink()
    (tree / "bin/added").write_text("1")
    disk = make_run.prepare_disk("")

    assert disk.read("/home/ayşe/not.txt") == "merhaba".encode()
    assert disk.read("/etc/users").startswith("ayşe:".encode())
    assert disk.read("/bin/changed") == b"new" and disk.read("/bin/added") == b"1"
    assert not disk.entry("/bin/dropped")
    settings = disk.read("/boot/boot/kovra.cfg").decode().splitlines()
    assert "timeout=0" in settings and "cmdline=" in settings and "cmdline=console" not in settings
    disk.check()


def machine_with_an_account(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    make_run.HOME.mkdir()
    (make_run.SYSTEM_FILES / "boot/boot").mkdir(parents=True)
    (make_run.SYSTEM_FILES / "boot/boot/kovra.cfg").write_text("timeout=3\ncmdline=\n")
    disk = make_run.prepare_disk("console")
    disk.write("/etc/users", "# accounts\nada:1000:1:/home/ada:x\n", 0o600)
    disk.make_folder("/home/ada", 0o700, 1000)
    return disk


# Names of every awkward kind. An old archive unpacks its names in the code page it was made in: "Şârkı" in
# Windows-1254 is no UTF-8; another system writes names decomposed; FAT forbids some characters that ext2 takes.
COPIED = [b"\xde\xe2rk\xfd.mp3", b"M\xfcz\xfdk/\xc7al.txt", "zz-ayşe.txt".encode(), "Şarkı".encode("utf-8"),
          unicodedata.normalize("NFD", "Müzik/Öğüt.mp3").encode(), b"-dash.txt", b"--", b" lead and trail ",
          b"a:b?c*d<e>f|g\\h\".txt", b"it's $HOME `x` %s.txt", b"tab\there", b"\x1b[2Jclear", b"x" * 255,
          "ş".encode() * 127, b"deep/er/and/deeper/still/-last.txt", b"empty folder/"]


def test_files_brought_in_keep_their_names_as_bytes_and_what_is_left_out_says_why(tmp_path, monkeypatch, capsys):
    disk = machine_with_an_account(tmp_path, monkeypatch)
    brought = tmp_path / "brought"
    # What the machine already holds under a name of another kind.
    disk.write("/home/ada/taken", b"a file", uid=1000)
    disk.make_folder("/home/ada/folder.txt", uid=1000)
    for name in [*COPIED, b"line\nbreak.txt", b"carriage\rreturn.txt", b"unreadable.txt", b"taken/inside.txt",
                 b"folder.txt"]:
        path = brought / os.fsdecode(name)
        if name.endswith(b"/"):
            path.mkdir(parents=True)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(name)
    (brought / "folder link").symlink_to(brought / "deep")
    (brought / "file link").symlink_to(brought / "tab\there")
    (brought / "broken link").symlink_to(brought / "nowhere")
    os.mkfifo(brought / "a pipe")
    real_read = Path.read_bytes

    def read_as_a_stranger(path):  # the tests run as root, who may read anything
        if path.name == "unreadable.txt":
            raise PermissionError(13, "Permission denied")
        return real_read(path)

    monkeypatch.setattr(Path, "read_bytes", read_as_a_stranger)

    make_run.bring_files(disk, brought)
    printed = capsys.readouterr().out
    for name in COPIED:
        target = "/home/ada/" + os.fsdecode(name.rstrip(b"/"))
        assert disk.entry(target) and disk.entry(target).uid == 1000, name
        assert name.endswith(b"/") or disk.read(target) == name, name
    assert disk.read("/home/ada/file link") == b"tab\there"

    not_copied = [line.removeprefix(f"Not copied: {brought}/") for line in printed.splitlines()
                  if line.startswith("Not copied: ")]
    line_break = "the name holds a line break, which debugfs (the tool that writes the disk) cannot take"
    assert sorted(not_copied) == [
        "a pipe: neither a file nor a folder",
        "broken link: a link to something that does not exist",
        f"carriage\\x0dreturn.txt: {line_break}",
        "folder link: a link to a folder, which is not followed",
        "folder.txt: /home/ada/folder.txt is a folder on the machine",
        f"line\\x0abreak.txt: {line_break}",
        "taken: /home/ada/taken is a file on the machine, so neither this folder nor what it holds was copied",
        "unreadable.txt: cannot be read here: Permission denied",
    ]
    assert "\x1b" not in printed and printed.endswith("to /home/ada but for what is named above.\n")
    disk.check()


@pytest.mark.parametrize("files, said", [
    ("-starts-with-a-dash", "-starts-with-a-dash does not exist, so nothing was copied."),
    ("it's a file", "it's a file is not a folder, so nothing was copied."),
])
def test_make_run_names_a_folder_that_it_cannot_bring(tmp_path, files, said):
    """Through the Makefile's own line, whatever the name holds."""
    (tmp_path / "it's a file").write_text("")
    (tmp_path / "Makefile").write_text((Path(__file__).parents[2] / "Makefile").read_text())
    done = subprocess.run(["make", "-s", "-o", "packages-run", "-o", "image", "run", f"FILES={files}"], cwd=tmp_path,
                          capture_output=True, text=True, env={**os.environ, "PYTHONPATH": Path(__file__).parents[2]})
    assert done.returncode != 0 and done.stderr.splitlines()[0] == said, done.stderr
