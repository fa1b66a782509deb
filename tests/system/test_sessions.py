"""What a program keeps of its user's session once he has signed out: the program is tests/guests/leftover.cpp."""

from tests.harness import wait_until
from tests.harness.shell import Shell, add_two_accounts


def test_a_program_left_behind_ends_with_its_users_session(lab):
    disk = lab.disk("console", guests=["leftover"])
    add_two_accounts(disk)

    shell = Shell(lab.boot(disk)).sign_in("veli")
    assert "leftover: copy 0" in shell.run("leftover copy velinin-sırrı")
    assert "leftover: left a child behind" in shell.run("leftover stay")
    assert "leftover" in shell.run("ps")

    # The child waits for the session to end, and would then take the next user's name and password as they are
    # typed, and change his keyboard's layout, his screen, his sound and his stick.
    shell.switch_user("ayse")
    assert "program(s) of uid 1001 ended with the session" in shell.machine.serial
    wait_until(lambda: "leftover" not in shell.run("ps"), "the child to end")
    assert "leftover: after the session" not in shell.machine.serial
    assert "leftover: paste 0 []" in shell.run("leftover paste")

    shell.run("leftover copy ayse123")
    assert "leftover: paste 7 [ayse123]" in shell.run("leftover paste")


def test_a_program_that_breeds_ends_whole_with_its_users_session(lab):
    """The breeder forks and spawns without stopping, so that children are always on their way into the table as the
    session ends; none may get in and outlive it."""
    disk = lab.disk("console", guests=["leftover"])
    add_two_accounts(disk)
    shell = Shell(lab.boot(disk)).sign_in("veli")

    for run in range(20):
        shell.run("leftover breed &")
        assert "leftover" in shell.run("ps"), run
        shell.switch_user("ayse")
        assert "leftover" not in shell.run("ps"), run
        shell.switch_user("veli")

    shell.switch_user("ayse")
    assert "leftover" not in shell.run("ps")
    assert "after the session" not in shell.machine.serial
