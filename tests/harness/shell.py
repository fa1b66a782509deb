"""A person at the text console: accounts, signing in, and commands with their output."""

import hashlib
import os
import re

PASSWORD = "gizli"
ADMINISTRATOR = "ada"
FIRST_UID = 1000
ACCOUNTS = "/etc/users"

PROMPT = re.compile(r"[a-z][\w-]*@(kovra|kurtarma)[>#] ")


def add_account(disk, name=ADMINISTRATOR, *, admin=True, password=PASSWORD):
    """Puts an account and its home on a disk, and returns its uid."""
    lines = disk.read(ACCOUNTS).decode().splitlines() if disk.entry(ACCOUNTS) else []
    uid = FIRST_UID + sum(not line.startswith("#") for line in lines)

    iterations, salt = 10, os.urandom(16)  # few, since an emulated processor hashes slowly
    key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations)
    lines.append(f"{name}:{uid}:{admin:d}:/home/{name}:pbkdf2-sha256${iterations}${salt.hex()}${key.hex()}")

    disk.write(ACCOUNTS, "\n".join([*lines, ""]), 0o600)
    disk.make_folder(f"/home/{name}", 0o700, uid)
    return uid


def add_two_accounts(disk, administrator="ayse", user="veli"):
    """An administrator (uid 1000) and a plain user (uid 1001): the two sides of every test where what one user does
    must not reach the other."""
    add_account(disk, administrator)
    add_account(disk, user, admin=False)


def boot_shell(lab, disk=None, *devices, **hardware):
    """Like lab.boot, but goes on until the administrator is signed in. A disk needs the flag "console" or "recovery"."""
    disk = disk or lab.disk("console")
    if not disk.entry(ACCOUNTS):
        add_account(disk)
    return Shell(lab.boot(disk, *devices, **hardware)).sign_in()


class Shell:
    """Output is read from COM1, so it includes whatever the kernel logs at the same time."""

    def __init__(self, machine):
        self.machine = machine
        self.password = PASSWORD

    def sign_in(self, name=ADMINISTRATOR, password=PASSWORD):
        self.answer("kovra login: ", name)
        self.answer("parola: ", password)
        self.password = password
        self.finish()
        return self

    def switch_user(self, name, password=PASSWORD):
        self.start("logout")
        self.sign_in(name, password)

    def run(self, command):
        """Returns what the command printed."""
        self.start(command)
        return self.finish()

    def sudo(self, command):
        self.start_with_sudo(command)
        return self.finish()

    def start(self, command, logged_as=None):
        """For a command that asks questions, takes its time or never returns."""
        self.machine.type(command + "\n")
        self.machine.wait_for(f"shell: {logged_as or command.strip()}\n")

    def start_with_sudo(self, command):
        self.start(f"sudo {command}")
        self.answer("parolası: ", self.password)
        self.machine.wait_for(f"shell: {command}\n")

    def answer(self, question, text):
        self.machine.wait_for(question)
        self.machine.type(text + "\n")

    def finish(self):
        """Waits for the next prompt, and returns what was printed before it."""
        return self.machine.read_until(PROMPT)
