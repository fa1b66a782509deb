"""Booting the live image from a USB stick and answering the installer's questions."""

from tests.harness.shell import Shell


def boot_live_console(lab, *devices, stick=None, **hardware):
    """Goes through the loader's menu as a person would, and returns the live account's shell."""
    stick = stick or lab.disk("live", image="kovra-live.img")
    stick.configure(timeout=600)
    machine = lab.boot(stick, *devices, bus="usb", **hardware)
    machine.wait_for("Metin konsolu")
    machine.type("2")

    shell = Shell(machine)
    shell.password = ""
    shell.finish()
    return shell


def start_installer(shell, number="1", confirm=True):
    """Answers both questions; the installer is left running. With `confirm` None only the first is answered, for a
    disk that the installer refuses before it asks for its name."""
    shell.start_with_sudo("kovra-install")
    shell.answer("Kurulacak disk numarası (iptal: boş bırak): ", number)
    if number == "1" and confirm is not None:
        shell.machine.wait_for("Onaylamak için disk adını yaz (")
        name = shell.machine.read_until("): ")
        shell.machine.type((name if confirm else name.upper()) + "\n")
