"""Backups as an administrator makes them at the console: the passphrase asked twice."""

import re

PASSPHRASE = "yedeğin parolası"


def make_backup(shell, target, passphrase=PASSPHRASE, *, sudo=True):
    """Returns what the backup printed."""
    (shell.start_with_sudo if sudo else shell.start)(f"backup {target}")
    shell.answer("yedek parolası: ", passphrase)
    shell.answer("yedek parolası (tekrar): ", passphrase)
    return shell.finish()


def made_backup(shell, target, **options):
    """The folder of a backup that copied everything."""
    printed = make_backup(shell, target, **options)
    made = re.search(r"backup: \d+ dosya → (\S+) \(0 hata\)", printed)
    assert made, printed
    return made[1]
