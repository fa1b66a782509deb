"""The emulator's command line, shared by `make run`, the tests and the benchmarks."""

import shutil
from pathlib import Path

FIRMWARE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
FIRMWARE_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")


def machine(folder, *, accel="tcg", board="q35", cpu="max", cpus=4, memory=512):
    """A UEFI PC without disks. The firmware's variables are kept in `folder`."""
    variables = Path(folder) / "firmware-variables.fd"
    shutil.copyfile(FIRMWARE_VARIABLES, variables)
    return [
        "qemu-system-x86_64", "-nodefaults", "-accel", accel, "-M", board,
        "-cpu", cpu, "-smp", str(cpus), "-m", str(memory),
        "-drive", f"if=pflash,format=raw,readonly=on,file={FIRMWARE}",
        "-drive", f"if=pflash,format=raw,file={variables}",
    ]


def attach(disk, bus="ahci", *, name="disk0", boot=False, cache="unsafe"):
    """A disk on a controller of its own; "ide" is the board's, which is the legacy one on the board "pc"."""
    blocks = f"logical_block_size={disk.sector_size},physical_block_size={disk.sector_size}"
    controller, device = {
        "ide": (None, "ide-hd"),
        "ahci": ("ahci", f"ide-hd,bus={name}-host.0"),
        "nvme": (None, f"nvme,serial={name},{blocks}"),
        "usb": ("qemu-xhci", f"usb-storage,bus={name}-host.0,removable=on"),
    }[bus]
    return [
        "-drive", f"if=none,id={name}-file,format=raw,cache={cache},file={disk.path}",
        *(["-device", f"{controller},id={name}-host"] if controller else []),
        "-device", f"{device},id={name},drive={name}-file" + (",bootindex=0" if boot else ""),
    ]
