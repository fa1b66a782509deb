"""What a program keeps of its user's session once he has signed out: the program is tests/guests/leftover.cpp."""

from tests.harness import wait_until
from tests.harness.shell import Shell, add_account


def test_a_program_left_behind_gets_neither_the_next_users_keys_nor_the_clipboard(lab):
    disk = lab.disk("console", guests=["leftover"])
    add_account(disk, "ayse")
    add_account(disk, "veli", admin=False)

    shell = Shell(lab.boot(disk)).sign_in("ayse")
    assert "leftover: copy 0" in shell.run("leftover copy ayşenin-sırrı")
    assert "leftover: left a child behind" in shell.run("leftover stay")

    # The child waits at the login prompt, where it must not take the name and the password as they are typed.
    shell.switch_user("veli")
    assert "leftover: paste 0 []" in shell.run("leftover paste")
    wait_until(lambda: "leftover: after the session: keys -13, clipboard -13, reboot -2" in shell.machine.serial, "the child")

    shell.run("leftover copy velinin")
    assert "leftover: paste 7 [velinin]" in shell.run("leftover paste")
