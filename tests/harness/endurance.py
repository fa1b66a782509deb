"""Two ordeals, which the tests take briefly and the benchmarks at length."""

import random
import re
import socket
import threading
import time
from contextlib import suppress

from tests.harness.desktop import create_account, desktop_disk
from tests.harness.shell import boot_shell

ECHO_PORT = 7007
ROUND = re.compile(r"soak: round (\w+), (\d+) bytes free")
TROUBLE = re.compile(r"KERNEL (PANIC|EXCEPTION)|panic: .*\n.*|crash: .*")


def serve_echo(network):
    listener = network.socket()
    listener.bind(("127.0.0.1", ECHO_PORT))
    listener.listen()

    def serve():
        while True:
            with listener.accept()[0] as peer, suppress(OSError):
                peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                while data := peer.recv(65536):
                    peer.sendall(data)

    threading.Thread(target=serve, daemon=True).start()


def plug_and_unplug(machine, stick):
    machine.qmp("blockdev-add", **{"driver": "file", "node-name": "stick-file", "filename": str(stick.path)})
    machine.qmp("device_add", driver="usb-storage", id="stick", drive="stick-file", removable=True)
    machine.qmp("device_add", driver="usb-mouse", id="mouse")
    time.sleep(random.uniform(0.1, 2))  # the plug is pulled at any stage of the set-up
    for device in ("stick", "mouse"):
        machine.qmp("device_del", id=device)
    time.sleep(0.5)
    machine.qmp("blockdev-del", **{"node-name": "stick-file"})


def soak(lab, seconds, rounds):
    """Runs tests/guests/soak.cpp on 4 processors while USB devices come and go. Returns the free bytes after each round."""
    disk = desktop_disk(lab, "watchdog", guests=["soak"])
    # The desktop starts the app called "terminal" at sign-in.
    disk.write("/apps/terminal/app.conf", "exec=/bin/soak\n")
    disk.write("/etc/soak", f"{seconds} {rounds} {ECHO_PORT}\n")
    stick = lab.disk()
    serve_echo(lab.network)

    machine = lab.boot(disk, "-nic", "user,model=virtio-net-pci", "-device", "qemu-xhci",
                       "-audiodev", "none,id=sound", "-device", "intel-hda", "-device", "hda-output,audiodev=sound", cpus=4)
    create_account(machine)

    deadline = time.monotonic() + seconds * rounds + 300
    while len(results := ROUND.findall(machine.serial)) < rounds:
        trouble = TROUBLE.search(machine.serial)
        assert not trouble and time.monotonic() < deadline, machine.serial[-3000:]
        plug_and_unplug(machine, stick)
    machine.pull_the_plug()

    assert all(verdict == "passed" for verdict, _ in results)
    disk.check()
    return [int(free) for _, free in results]


def cut_power(lab, times, seed=1):
    """Stops a machine in the middle of its writes, again and again. Returns how many closed files were checked."""
    chance = random.Random(seed)
    disk = lab.disk("console", guests=["scribbler"])
    shell = boot_shell(lab, disk)
    checked = 0

    for cut in range(times):
        folder = f"/tmp/cut{cut}"
        shell.start(f"scribbler {folder}")
        shell.machine.wait_for(f"scribbler: closed {chance.randrange(3, 30)}")
        time.sleep(chance.uniform(0, 0.05))
        shell.machine.process.kill()
        shell.machine.process.wait()
        closed = [int(number) for number in re.findall(r"scribbler: closed (\d+)\n", shell.machine.serial)]

        shell = boot_shell(lab, disk)
        assert "inode; boş" in shell.run("fsck -y")
        disk.root.check()  # the machine is idle, and everything it wrote is on the disk
        for number in closed:
            expected = bytes((number + offset) % 256 for offset in range(number * 4099 % 150_000))
            assert disk.read(f"{folder}/{number}") == expected, f"{folder}/{number}"
        checked += len(closed)

    shell.machine.pull_the_plug()
    return checked
