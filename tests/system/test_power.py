"""The firmware's AML on QEMU's two boards, interrupt routing, powering off and restarting, and a made-up laptop."""

import re
import subprocess

import pytest

from tests.asl import acpiexec, compile_table, source_of, with_oem_id
from tests.harness import BUILD
from tests.harness.machine import wait_until
from tests.harness.scenarios import expect_pass, scenario_disk
from tests.harness.shell import Shell, add_account

# The bits of the laptop's wire; see laptop.asl.
LID_SHUT, PLUGGED_IN, KEY_UP, KEY_DOWN = 1, 2, 4, 8


def extra_table(lab, name):
    return "-acpitable", f"file={compile_table(source_of(name), lab.folder / f'{name}.aml')}"


def boot_laptop(lab, *scenarios, disk=None):
    hardware = [
        "-chardev", "null,id=wire", "-device", "isa-serial,index=1,chardev=wire",
        "-chardev", "null,id=ec-data", "-device", "isa-debugcon,iobase=0x62,readback=0x42,chardev=ec-data",
        "-chardev", "null,id=ec-status", "-device", "isa-debugcon,iobase=0x66,readback=0x21,chardev=ec-status",
    ]
    return lab.boot(disk or scenario_disk(lab, *scenarios), *hardware, *extra_table(lab, "laptop"))


def monitor(machine, command):
    return machine.qmp("human-monitor-command", **{"command-line": command})


def set_wire(machine, bits):
    monitor(machine, f"o /b 0x2ff {bits}")


def expect_panel(machine, level):
    assert machine.wait_for(re.compile(r'Debug = String\("(.*)"\)'))[1] == f"panel {level}"


def expect_acpi_power_off(machine):
    machine.wait_for("power: shutting down")
    machine.wait_for_power_off()
    assert "did not power off" not in machine.serial  # the fallbacks would end QEMU too


def dump_dsdt(machine):
    address, length = map(int, machine.wait_for(re.compile(r"DSDT at (\d+) length (\d+)")).groups())
    table = machine.folder / "dsdt.aml"
    machine.qmp("pmemsave", val=address, size=length, filename=str(table))
    return table


@pytest.mark.parametrize("board, lines", [("q35", ["20", "21", "23"]), ("pc", ["11", "10", "11"])], ids=["q35", "pc"])
def test_board_loads_routes_interrupts_and_powers_off(lab, board, lines):
    # The bridge rotates the last one's pin, from INTA to INTB.
    devices = [
        "-device", "edu,addr=8",
        "-device", "edu,addr=9",
        "-device", "pci-bridge,id=bridge,chassis_nr=1,addr=a", "-device", "edu,bus=bridge,addr=1",
    ]
    disk = scenario_disk(lab, "locate_dsdt", "interrupt_pins", flags="console nomsi")
    machine = lab.boot(disk, *devices, board=board)

    boot_log = machine.read_until("booted in")
    assert re.search(r"aml: probe evaluated [1-9]\d+ methods, 0 failed", boot_log)
    assert not re.search(r"aml: (load error|unresolved|\S+ failed)", boot_log)
    reset = "ACPI reset" if board == "q35" else "CF9/8042"
    assert f"shutdown: ACPI S5, reboot: {reset} + UEFI, power button\n" in boot_log
    assert "no battery (AC powered)" in boot_log

    dsdt = dump_dsdt(machine)
    paths = subprocess.run([BUILD / "host/probe", "aml", dsdt], capture_output=True, text=True, check=True).stdout
    assert set(paths.split()) - {"\\"} == acpiexec.paths(dsdt)

    expect_pass(machine)
    assert re.findall(r"INTx through _PRT, interrupt (\d+)", expect_pass(machine)) == lines

    machine.qmp("system_powerdown")
    machine.wait_for("power: power button pressed")
    expect_acpi_power_off(machine)


@pytest.mark.parametrize("board, way", [("q35", "reboot"), ("pc", "reboot"), ("pc", "reboot_after_crash")])
def test_restarts(lab, board, way):
    tracing = ["-d", "cpu_reset", "-trace", "pci_nvme_mmio_shutdown_set"]
    machine = lab.boot(scenario_disk(lab, way), "-no-reboot", *tracing, board=board, bus="nvme")
    machine.wait_for("power: rebooting")
    machine.wait_for_power_off()
    assert not re.search("outside runtime regions|KERNEL", machine.serial)

    trace = (machine.folder / "qemu.log").read_text()
    assert "pci_nvme_mmio_shutdown_set" in trace and "Triple fault" not in trace


def test_laptop(lab):
    machine = boot_laptop(lab, "polling_keeps_the_heap_flat", "set_brightness:33:34:250:70", "await_mains", "shutdown")
    boot_log = machine.read_until("booted in")
    for line in [
        "ec: data port 0x62, command port 0x66",
        "EC found",
        "lid, backlight",
        "battery: \\_SB_.BAT0 present=true 75% discharging remaining=Some(6600) full=Some(8800) rate=Some(3300) "
        "model='Cell 3'",
        "battery: \\_SB_.BAT1 present=false -1% idle/full remaining=None",
        "battery: AC adapter Some(false)",
        "BAT0 75%, discharging",
    ]:
        assert line in boot_log

    expect_pass(machine)
    for level in (20, 60, 100, 100):
        expect_panel(machine, level)
    expect_pass(machine)

    for key, percent, level in [(KEY_DOWN, 60, 60), (KEY_UP, 70, 100), (KEY_DOWN, 60, 60)]:
        set_wire(machine, key)
        expect_panel(machine, level)
        machine.wait_for(f"power: brightness {percent}%")

    for wire, message, level in [(LID_SHUT, "closed", 5), (0, "opened", 60)]:
        set_wire(machine, wire)
        machine.wait_for(f"power: lid {message}")
        expect_panel(machine, level)

    set_wire(machine, PLUGGED_IN)
    expect_pass(machine)
    expect_acpi_power_off(machine)
    assert '"_PTS 5"' in machine.serial


def test_the_shell_reports_on_a_laptop(lab):
    disk = lab.disk("console")
    add_account(disk)
    shell = Shell(boot_laptop(lab, disk=disk)).sign_in()

    report = shell.run("battery")
    assert "BAT0: 75% discharging\n  remaining 6600 / full 8800 / design " in report
    assert "  2h 00m left\n" in report and "BAT1: not inserted\nAC adapter: offline\n" in report

    assert "brightness: 70%" in shell.run("brightness 70")
    assert "battery:    75% discharging\nlid:        open\nbrightness: 70%\n" in shell.run("power")


def test_a_battery_whose_methods_fill_their_package_argument(lab):
    disk = lab.disk("console")
    add_account(disk)
    shell = Shell(lab.boot(disk, *extra_table(lab, "filled_battery"))).sign_in()
    assert "BAT2: 50% discharging\n  remaining 2000 / full 4000 / design 4000 mAh" in shell.run("battery")


def test_a_method_slow_once_costs_only_that_call(lab):
    """The embedded controller is busy at boot, so the first _BST and _LID run out of time; later ones answer."""
    disk = lab.disk("console")
    add_account(disk)
    machine = lab.boot(disk, "-chardev", "null,id=wire", "-device", "isa-serial,index=1,chardev=wire",
                       *extra_table(lab, "busy"))
    shell = Shell(machine).sign_in()
    assert "battery: \\_SB_.BAT0._BST failed: Timeout" in machine.serial and ", lid" in machine.serial

    wait_until(lambda: "BAT0: 75% discharging\n" in shell.run("battery"), "the battery after its rest", interval=0.5)
    wait_until(lambda: "lid:        open\n" in shell.run("power"), "the lid after its rest", interval=0.5)
    set_wire(machine, LID_SHUT)
    machine.wait_for("power: lid closed")
    assert sorted(re.findall(r"aml: (\S+) ran out of its 2000 ms", machine.serial)) == [
        "\\_SB_.BAT0._BST", "\\_SB_.LID0._LID"]


def test_firmware_text_is_shown_escaped(lab):
    disk = lab.disk("console")
    add_account(disk)
    table = with_oem_id(compile_table(source_of("raw_text"), lab.folder / "raw_text.aml"), b"\x1b[2J")
    shell = Shell(lab.boot(disk, "-acpitable", f"file={table}")).sign_in()
    battery, acpi = shell.run("battery"), shell.run("acpi")

    assert "model='\\x1b[2J\\x1b[31mCell 3'" in shell.machine.serial
    assert "  \\x1bc\\u{9b}2J \\x1b[2J\\x1b[31mCell 3 (LION) serial 42\\x07\n" in battery
    assert "OEM '\\x1b[2J'" in acpi
    kernel = shell.machine.serial[shell.machine.serial.index("Kovra OS") :]
    assert not re.search(r"[\x00-\x08\x0b-\x1f\x7f\x9b]", kernel.replace("\r\n", "\n"))


def test_firmware_methods_are_the_administrators_and_never_reach_the_kernels_ram(lab):
    disk = lab.disk("console")
    add_account(disk)
    add_account(disk, "misafir", admin=False)
    shell = Shell(lab.boot(disk, *extra_table(lab, "memory_reach"))).sign_in("misafir")
    refused = "aml: ürün yazılımının yöntemlerini yalnızca yönetici çalıştırır (sudo)\n"
    assert shell.run("aml eval \\RHPT") == refused
    assert "\\_SB" in shell.run("aml devices")

    shell.switch_user("ada")
    hpet = re.fullmatch(r"Integer\((\d+)\)\n", shell.run("aml eval \\RHPT"))
    assert hpet and int(hpet[1]) >> 16 == 0x8086, "a device's registers are reached"
    assert shell.run("aml eval \\RRAM") == "aml: \\RRAM değerlendirilemedi (unmappable region)\n"


def test_firmware_never_reaches_display_memory_whatever_the_mode(lab):
    """The loader left a smaller picture; the adapter now shows 1920x1080, and any mode may use the whole BAR."""
    disk = lab.disk("console")
    add_account(disk)
    shell = Shell(lab.boot(disk, *extra_table(lab, "display_reach"))).sign_in()
    assert "gpu: Bochs/QEMU VGA 1920x1080" in shell.machine.serial
    base = re.fullmatch(r"Integer\((\d+)\)\n", shell.run("aml eval \\VBAR"))
    assert base and int(base[1]) != 0, "the adapter's BAR is read"
    for offset in ("04", "06", "08", "12"):
        assert shell.run(f"aml eval \\PK{offset}") == f"aml: \\PK{offset} değerlendirilemedi (unmappable region)\n"


def test_firmware_never_reaches_an_adapters_memory_beyond_16_mib(lab):
    """An adapter of 64 MiB: the whole BAR is claimed, as the device reports its size, not the most that a mode takes."""
    disk = lab.disk("console")
    add_account(disk)
    shell = Shell(lab.boot(disk, "-global", "VGA.vgamem_mb=64", *extra_table(lab, "display_reach"))).sign_in()
    for offset in ("04", "16", "32", "60"):
        assert shell.run(f"aml eval \\PK{offset}") == f"aml: \\PK{offset} değerlendirilemedi (unmappable region)\n"


def test_button_can_be_ignored_and_the_lid_can_shut_down(lab):
    machine = boot_laptop(lab, "power_actions:2:1")
    expect_pass(machine)
    for _ in range(2):
        machine.qmp("system_powerdown")
        machine.wait_for("power: power button pressed")

    set_wire(machine, LID_SHUT)
    machine.wait_for("power: lid closed")
    expect_acpi_power_off(machine)


def test_overheating_powers_off(lab):
    northbridge = ["-device", "pci-testdev,addr=18.0,multifunction=on", "-device", "pci-testdev,addr=18.3"]
    processor = "max,vendor=AuthenticAMD,family=16,hypervisor=off"
    machine = lab.boot(scenario_disk(lab, "heat_to:100"), *northbridge, cpu=processor)
    machine.wait_for("frequency managed by firmware, 0 °C")
    machine.wait_for("power: CPU at 100 C, shutting down to protect the hardware")
    expect_acpi_power_off(machine)


def test_hostile_firmware_cannot_stop_the_boot(lab):
    machine = lab.boot(scenario_disk(lab, "aml_evaluate:FITS"), *extra_table(lab, "hostile"))
    boot_log = machine.read_until("booted in")
    assert dict(re.findall(r"aml: \\_SB_\.(\S+) failed: (.*)", boot_log)) == {
        "DEEP._INI": "TooDeep",
        "DEEP._UID": "TooDeep",
        "HOGS._INI": 'Type("out of AML memory")',
        "VAST._INI": 'Type("buffer too large")',
    }
    assert re.findall(r"aml: (\S+) ran out of its 2000 ms", boot_log) == ["\\_SB_.ZZZZ._UID"]
    assert "FITS = Integer(47)" in expect_pass(machine)


def test_a_slow_method_costs_no_other_device_its_start(lab):
    edu = ["-device", "edu,addr=8", "-device", "edu,addr=9"]
    summary = re.compile(r"aml: (\d+) tables, \d+ objects, (\d+) present devices, (\d+) _INI ran")

    def boot(*tables):
        machine = lab.boot(scenario_disk(lab, "interrupt_pins", flags="console nomsi"), *edu, *tables)
        boot_log = machine.read_until("booted in")
        routes = re.findall(r"INTx through _PRT, interrupt (\d+)", expect_pass(machine))
        machine.qmp("quit")
        return boot_log, [int(count) for count in summary.search(boot_log).groups()], routes

    sound_log, (tables, present, initialised), sound_routes = boot()
    boot_log, counts, routes = boot(*extra_table(lab, "stalling"))

    assert counts == [tables + 1, present + 3, initialised], "all but the waiting device, and no _INI of theirs"
    assert routes == sound_routes == ["20", "21"]
    assert sorted(re.findall(r"aml: (\S+) ran out of its 2000 ms", boot_log)) == [
        "\\_SB_.LOOP._INI", "\\_SB_.NAPS._STA", "\\_SB_.STRM._INI"]
    assert re.findall(r"aml: \\_SB_\.(\S+) failed: (\S+)", boot_log) == [("RECR._INI", "TooDeep")]
    assert boot_log.count("aml: Notify(\\_SB_.STRM, 0x80)\n") == 5
    assert re.search(r"aml: Notify\(\\_SB_.STRM, 0x80\)\nlast message repeated \d+ times\n", boot_log)
