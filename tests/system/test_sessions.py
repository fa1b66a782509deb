"""What a program keeps of its user's session once he has signed out: the program is tests/guests/leftover.cpp."""

from tests.harness.shell import Shell, add_account


def test_the_clipboard_is_left_behind_with_the_session(lab):
    disk = lab.disk("console", guests=["leftover"])
    add_account(disk, "ayse")
    add_account(disk, "veli", admin=False)

    shell = Shell(lab.boot(disk)).sign_in("ayse")
    assert "leftover: copy 0" in shell.run("leftover copy ayşenin-sırrı")
    shell.switch_user("veli")
    assert "leftover: paste 0 []" in shell.run("leftover paste")

    shell.run("leftover copy velinin")
    assert "leftover: paste 7 [velinin]" in shell.run("leftover paste")
