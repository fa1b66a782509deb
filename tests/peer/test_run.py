"""The disk that `make run` boots: a rebuild refreshes the system's files and leaves the user's alone."""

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
