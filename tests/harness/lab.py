"""Everything one test sets up: disks, machines and their network."""

import itertools
import shutil
import subprocess
from functools import cached_property
from pathlib import Path

from tests.harness.machine import Machine
from tests.harness.network import Network
from tools import qemu
from tools.disk import MIB, Disk
from tools.make_image import IMAGE_SIZE, install

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"


class Lab:
    """Works in build/runs/NAME, where serial logs and pictures stay afterwards."""

    def __init__(self, name):
        self.folder = BUILD / "runs" / name
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        self.machines = []
        self._disk_numbers = itertools.count(1)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for machine in self.machines:
            machine.pull_the_plug()
        if "network" in vars(self):
            self.network.close()
        for bulky in [*self.folder.rglob("*.img"), *self.folder.rglob("*.fd")]:
            bulky.unlink()

    @cached_property
    def network(self):
        return Network()

    def disk(self, cmdline="", *, kernel=None, guests=(), image="kovra.img", size=IMAGE_SIZE, sector_size=512):
        """A copy of the shipped disk that boots without the menu.

        `kernel` names another kernel in build/, and `guests` programs of build/guests/ to put in /bin.
        """
        if (size, sector_size) == (IMAGE_SIZE, 512):
            disk = Disk(self._disk_path())
            subprocess.run(["cp", "--sparse=always", BUILD / image, disk.path], check=True)
        else:
            disk = Disk.create(self._disk_path(), BUILD / "root", size, sector_size)

        disk.configure(timeout=0, cmdline=cmdline)
        if kernel:
            disk.write("/boot/boot/kovra_os", self.stripped(BUILD / kernel))
        for name in guests:
            disk.write(f"/bin/{name}", self.stripped(BUILD / "guests" / name), 0o755)
        return disk

    def blank_disk(self, size=64 * MIB, sector_size=512):
        return Disk.blank(self._disk_path(), size, sector_size)

    def stripped(self, program):
        """A built file's bytes as they would be shipped."""
        copy = self.folder / "stripped.img"
        install(program, copy)
        return copy.read_bytes()

    def boot(self, disk=None, *devices, bus="ahci", vga="std", cpus=2, **hardware):
        """Switches a machine on. `devices` are further arguments for QEMU; `hardware` goes to tools.qemu.machine."""
        disk = disk or self.disk()
        folder = self.folder / f"machine{len(self.machines) + 1}"
        folder.mkdir()
        command = [*qemu.machine(folder, cpus=cpus, **hardware), *qemu.attach(disk, bus, boot=True), "-vga", vga]
        self.machines.append(Machine([*command, *devices], folder, self.network, disk))
        return self.machines[-1]

    def _disk_path(self):
        return self.folder / f"disk{next(self._disk_numbers)}.img"
