"""The disk drivers under the real kernel. What the machine wrote is judged by the host's tools afterwards."""

import subprocess

import pytest

from tests.harness import BUILD
from tests.harness.media import formatted_disk, large_directory_disk
from tests.harness.shell import PROMPT, boot_shell
from tests.harness.scenarios import expect_pass, scenario_disk
from tools import qemu
from tools.disk import MIB
from tools.volumes import ENVIRONMENT, Fat32, run


def expect_filled(read, folder):
    """The files that `disk_work fill` leaves."""
    for writer in range(2):
        for number in range(6):
            expected = bytes((index + number) % 251 for index in range(number * number * 9001))
            assert read(f"{folder}/writer{writer}/Şarkı numarası {number}.bin") == expected


@pytest.mark.parametrize("bus, board, sector_size, name", [
    ("ide", "pc", 512, "ata0"),
    ("ahci", "q35", 512, "sata0"),
    ("nvme", "q35", 512, "nvme0n1"),
    ("nvme", "q35", 4096, "nvme0n1"),
])
def test_root_disk(lab, bus, board, sector_size, name):
    disk = lab.disk(kernel="test_kernel", guests=["disk_work"], sector_size=sector_size)
    disk.configure(cmdline=f"console root=PARTUUID={disk.root_guid} "
                           "scenario=run:0:/bin/disk_work:fill:/tmp:/boot scenario=shutdown")
    machine = lab.boot(disk, bus=bus, board=board)
    machine.wait_for(f"ext2 'KOVRA' on {name}p2 at /")
    expect_pass(machine)
    machine.wait_for_power_off()

    disk.check()
    expect_filled(disk.read, "/tmp")
    expect_filled(disk.read, "/boot")


def test_other_volumes_are_mounted_as_media(lab):
    fat32, exfat = formatted_disk(lab, "fat32"), formatted_disk(lab, "exfat")
    with_metadata = lab.blank_disk()
    disk = scenario_disk(lab, "run:0:/bin/disk_work:fill:/media/nvme0n2:/media/sata1", guests=["disk_work"])
    machine = lab.boot(
        disk, *qemu.attach(exfat, name="exfat"),
        "-device", "nvme,id=small,serial=small,mdts=3",
        "-drive", f"if=none,id=first,format=raw,file={with_metadata.path}",
        "-device", "nvme-ns,bus=small,drive=first,ms=8",
        "-drive", f"if=none,id=second,format=raw,cache=unsafe,file={fat32.path}",
        "-device", "nvme-ns,bus=small,drive=second",
    )
    expect_pass(machine)
    machine.pull_the_plug()
    assert "max transfer 32 KiB" in machine.serial
    assert "nvme: namespace 1 format 512+8 bytes (unsupported)" in machine.serial
    assert "at / + 2 more" in machine.serial

    volume = Fat32(fat32.path, 0, 64 * MIB)
    volume.check()
    expect_filled(volume.read, "")
    run("fsck.exfat", "-n", exfat.path)
    expect_filled(lambda path: run(BUILD / "host/probe", "fs", exfat.path, "cat", path).stdout, "")
    listed = run(BUILD / "host/probe", "fs", exfat.path, "list").stdout.decode().splitlines()
    assert {"/writer0", "/writer1", "/writer1/Şarkı numarası 5.bin"} <= set(listed)


def test_a_bad_sector_fails_only_its_own_transfers(lab):
    rules = lab.folder / "faults.conf"
    rules.write_text("".join(f'[inject-error]\nevent = "{event}"\nerrno = "5"\nsector = "9000"\n'
                             for event in ("read_aio", "write_aio")))
    devices = []
    for bus in ("ide", "ahci", "nvme"):
        faulty = lab.blank_disk(2048 * MIB)
        faulty.path = f"blkdebug:{rules}:{faulty.path},werror=report"
        devices += qemu.attach(faulty, bus, name=bus)
        if bus == "ide":
            devices[-1] += ",bus=ide.0"

    nodes = ["/dev/ata0", "/dev/sata1", "/dev/nvme0n1"]
    scenarios = [*(f"bad_sector:{node}:9000" for node in nodes), "too_large_to_read:/dev/sata1"]
    machine = lab.boot(scenario_disk(lab, *scenarios), *devices, board="pc")
    for _ in scenarios:
        expect_pass(machine)


def test_an_unreadable_disk_is_left_out_and_the_system_boots_from_the_sound_one(lab):
    rules = lab.folder / "unreadable.conf"
    rules.write_text('[inject-error]\nevent = "read_aio"\nerrno = "5"\n')
    unreadable = lab.blank_disk(1024 * MIB)
    unreadable.path = f"blkdebug:{rules}:{unreadable.path}"
    shell = boot_shell(lab, lab.disk("console"), *qemu.attach(unreadable, "nvme", name="unreadable"))

    serial = shell.machine.serial
    assert "storage: nvme0n1 failed its self-test and is left out" in serial
    assert "ext2 'KOVRA' on sata0p2 at /" in serial
    assert "ada" in shell.run("ls /home")
    assert "nvme0n1" in shell.run("disks") and "/media/nvme0n1" not in shell.run("mount")


# A FAT32 folder holds at most 65,536 slots: "." and "..", and 21,844 of these names of three slots each.
LARGE_FOLDERS = {"ext2": 140_000, "fat32": 21_844, "exfat": 140_000}


def test_the_shell_lists_a_directory_as_large_as_each_file_system_holds(lab):
    devices = [word for number, (kind, count) in enumerate(LARGE_FOLDERS.items(), 1)
               for word in qemu.attach(large_directory_disk(lab, kind, count), name=f"large{number}")]
    shell = boot_shell(lab, lab.disk("console"), *devices)
    for number, (kind, count) in enumerate(LARGE_FOLDERS.items(), 1):
        shell.start(f"ls /media/sata{number}/dizin")
        listed = shell.machine.read_until(PROMPT, timeout=900).splitlines()  # an emulated console scrolls slowly
        assert sum("şarkı.mp3" in line for line in listed) == count, kind
        assert f"{count - 1:06d} şarkı.mp3" in listed[-1], kind
        # Each line whole and in its place: COM1 is fed from a queue while the listing goes on.
        numbers = [line.split()[0] for line in listed if "şarkı.mp3" in line]
        assert numbers == [f"{number:06d}" for number in range(count)], kind
    assert "fsck: temiz" in shell.run("fsck /media/sata1")
    for number, (kind, count) in list(enumerate(LARGE_FOLDERS.items(), 1))[1:]:
        checked = shell.run(f"fsck /media/sata{number}")
        assert f"fsck: 2 dizin, {count} dosya; boş " in checked and "fsck: temiz" in checked, kind


def test_a_stick_from_an_older_system_is_read_whole_and_left_sound(lab):
    """Names that fit 8.3 in the code page get no long name; and FSInfo holds mkfs.fat's count until the kernel writes."""
    stick = formatted_disk(lab, "fat32")
    rc = lab.folder / "mtoolsrc"
    rc.write_text("default_codepage=857\nmtools_skip_check=1\n")

    def mtools(tool, *arguments, stdin=b""):
        return subprocess.run([tool, "-i", stick.path, *arguments], input=stdin, capture_output=True, check=True,
                              env={**ENVIRONMENT, "MTOOLSRC": str(rc)}).stdout

    mtools("mmd", "::klasör_1")
    mtools("mmd", "::klasör_1/alt")
    mtools("mcopy", "-", "::klasör_1/alt/şeker.txt", stdin=b"tatli\n")

    shell = boot_shell(lab, lab.disk("console"), *qemu.attach(stick, name="stick"))
    assert "alt" in shell.run("ls /media/sata1/klasör_1")
    assert "şeker.txt" in shell.run("ls /media/sata1/klasör_1/alt")
    assert "tatli" in shell.run("cat /media/sata1/klasör_1/alt/şeker.txt")
    assert "wrote" in shell.run("write /media/sata1/klasör_1/alt/yeni.txt merhaba")
    shell.machine.pull_the_plug()

    volume = Fat32(stick.path, 0, 64 * MIB)
    volume.check()
    assert mtools("mtype", "::klasör_1/alt/yeni.txt") == b"merhaba\n"


def test_what_one_process_asked_of_a_name_follows_another_processs_change(lab):
    """On ext2, FAT32 and exFAT a second process makes, removes, renames and writes names that the first has asked
    about, and the first sees each change at once."""
    exfat = formatted_disk(lab, "exfat")
    disk = scenario_disk(lab, "run:0:/bin/disk_work:doors:/tmp:moves", "run:0:/bin/disk_work:doors:/boot:keeps",
                         "run:0:/bin/disk_work:doors:/media/sata1:keeps", guests=["disk_work"])
    machine = lab.boot(disk, *qemu.attach(exfat, name="exfat"))
    for _ in range(3):
        expect_pass(machine)
    machine.pull_the_plug()
