"""The disk that `make run` boots: a rebuild refreshes the system's files and leaves the user's alone."""

import os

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


def test_files_brought_in_keep_names_that_are_no_utf8(tmp_path, monkeypatch, capsys):
    """An old archive unpacks its names in the code page it was made in: "Şârkı" in Windows-1254 is no UTF-8."""
    monkeypatch.chdir(tmp_path)
    make_run.HOME.mkdir()
    (make_run.SYSTEM_FILES / "boot/boot").mkdir(parents=True)
    (make_run.SYSTEM_FILES / "boot/boot/kovra.cfg").write_text("timeout=3\ncmdline=\n")
    disk = make_run.prepare_disk("console")
    disk.write("/etc/users", "# accounts\nada:1000:1:/home/ada:x\n", 0o600)
    disk.make_folder("/home/ada", 0o700, 1000)

    brought = tmp_path / "brought"
    names = [b"\xde\xe2rk\xfd.mp3", b"M\xfcz\xfdk/\xc7al.txt", "zz-ayşe.txt".encode(), b"line\nbreak.txt", b"zzz.txt"]
    for name in names:
        path = brought / os.fsdecode(name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(name)

    make_run.bring_files(disk, brought)
    printed = capsys.readouterr().out
    for name in names:
        if b"\n" in name:
            assert "Not copied: " in printed and "line\nbreak.txt" not in disk.list("/home/ada")
            continue
        target = "/home/ada/" + os.fsdecode(name)
        assert disk.read(target) == name and disk.entry(target).uid == 1000, name
    assert "Copied the contents of" in printed
    disk.check()
