"""USB controllers and devices for a machine. The controller is called "usb", so its bus is "usb.0"."""

CONTROLLERS = {"xHCI": "qemu-xhci", "EHCI": "usb-ehci", "UHCI": "piix3-usb-uhci", "OHCI": "pci-ohci"}

# For Machine.key_pause: the emulated keyboard holds 16 changes, and the slower controllers fetch one every 8 ms.
KEY_PAUSE = 0.025


def controller(kind):
    return ["-device", f"{CONTROLLERS[kind]},id=usb"]


def stick(disk, port=1, *, file=None, drive="", device=""):
    """A disk that is there at power-on. `drive` and `device` are further options, each after a comma."""
    blocks = f"logical_block_size={disk.sector_size},physical_block_size={disk.sector_size}"
    return ["-drive", f"if=none,id=stick-file,format=raw,cache=unsafe,file={file or disk.path}{drive}",
            "-device", f"usb-storage,id=stick,bus=usb.0,port={port},drive=stick-file,{blocks}{device}"]


def plug(machine, driver, name, port, **properties):
    machine.qmp("device_add", driver=driver, id=name, bus="usb.0", port=str(port), **properties)


def plug_stick(machine, disk, name, port):
    """The drive goes away with the device."""
    drive = f"drive_add 0 if=none,id={name}-file,format=raw,cache=unsafe,file={disk.path}"
    machine.qmp("human-monitor-command", **{"command-line": drive})
    plug(machine, "usb-storage", name, port, drive=f"{name}-file")


def throttle(machine, name, bytes_per_second):
    """Slows a stick down; 0 lifts the limit."""
    machine.qmp("block_set_io_throttle", device=f"{name}-file", bps=bytes_per_second, bps_rd=0, bps_wr=0,
                iops=0, iops_rd=0, iops_wr=0)


def unplug(machine, name):
    machine.qmp("device_del", id=name)


def tree(mice, hubs_below=16):
    """Two hubs on the root ports, `hubs_below` hubs shared between their ports and, on the ports of those, `mice`
    mice: 2 + 16 hubs and 108 mice fill a controller's 127 addresses but one. Arguments for QEMU."""
    top = ["1", "2"]
    below = [f"{top[index % 2]}.{index // 2 + 1}" for index in range(hubs_below)]
    ports = [f"{hub}.{port}" for port in range(1, 9) for hub in below][:mice]
    assert len(ports) == mice, "more mice than ports"
    return [argument for port in [*top, *below] for argument in ("-device", f"usb-hub,bus=usb.0,port={port}")] + [
        argument for port in ports for argument in ("-device", f"usb-mouse,bus=usb.0,port={port}")]
