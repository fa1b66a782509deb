"""Signed updates on the booted system: installed by hand or at boot, refused, and cut off half way."""

import os
import re
import subprocess
import sys

import pytest

from tests.harness import BUILD, ROOT, wait_until
from tests.harness.backups import made_backup
from tests.harness.services import (KERNEL, STATE, UPDATE_KEY, boot_online_shell, kernel_of_version, publish, release,
                                    sign_in_online, stage, trusting_disk)
from tests.harness.media import formatted_disk
from tests.harness.shell import Shell, add_account
from tests.service import Answer, Service
from tools import qemu
from tools.disk import MIB
from tools.volumes import VolumeError
from tools.publish_update import ensure_key, system_files

LOADER = "/boot/EFI/BOOT/BOOTX64.EFI"
MANIFEST = "/verid/system/manifest"
APP = "/apps/yeni/yeni"


def new_kernel_and_app(lab):
    return {
        KERNEL: kernel_of_version("0.9.9"),
        LOADER: (BUILD / f"root{LOADER}").read_bytes() + bytes(512),
        APP: lab.stripped(BUILD / "guests" / "stand_in"),
        "/apps/yeni/beni oku?.txt": b"merhaba",
    }


def test_install_then_boot_the_new_and_the_previous_kernel(lab):
    disk = trusting_disk(lab, "console", guests=["measure"])
    disk.write("/tmp/yeni", "7", 0o666)
    changes = new_kernel_and_app(lab) | {"/lib/firmware/large": os.urandom(9 * MIB)}

    with Service(lab.network) as service:
        publish(service, release(lab, changes), "0.9.9", notes="Daha hızlı", drivers=[("e1000", "Intel kartı")])
        service.files["/mirror"] = service.files[MANIFEST]
        service.scripted[MANIFEST].append(Answer(302, b"", {"Location": "/mirror"}))
        shell = boot_online_shell(lab, disk)
        machine = shell.machine

        output = shell.run("kovra-update")
        assert "Kurulu sürüm: 0.1.0\nYayındaki sürüm: 0.9.9\nNotlar: Daha hızlı\n5 dosya güncellenecek:\n" in output
        assert "exited with 10" in output

        output = shell.sudo("measure /bin/kovra-update install")
        assert f"güncellendi: {KERNEL}\nKovra OS 0.9.9 kuruldu (5 dosya).\nYeni çekirdek" in output
        assert "measure: status 0" in output
        assert int(re.search(r"measure: (\d+) bytes", output)[1]) <= 2 * sum(map(len, changes.values())) + 8 * MIB

        shell.start("reboot")
        machine.wait_for("Kovra OS 0.9.9")
        sign_in_online(machine)
        assert "Kurulu sürüm: 0.9.9" in (output := shell.run("kovra-update check")) and "Sistem güncel." in output
        assert "exited with 7" in shell.run(APP)
        machine.pull_the_plug()

    assert {path: disk.read(path) for path in changes} == changes
    assert disk.read("/etc/kovra/drivers").decode() == "e1000 Intel kartı\n"
    assert set(disk.list(STATE)) == {"installed", "manifest", "manifest.sig", "highest"}
    disk.check()

    disk.configure(timeout=60)
    machine = lab.boot(disk)
    machine.wait_for("nceki s")
    machine.type("4")
    machine.wait_for("Kovra OS 0.1.0")
    machine.wait_for("booted in")


def test_a_bad_update_installs_nothing_and_says_why(lab):
    disk = trusting_disk(lab, "console", size=100 * MIB)
    files = {"/bin/first": b"1", KERNEL: kernel_of_version("0.9.9"), "/bin/last": b"genuine"}
    last = "/verid/system/files/bin/last"
    other_key = lab.folder / "other-key.pem"
    ensure_key(other_key)

    with Service(lab.network) as service:
        shell = boot_online_shell(lab, disk)

        def expect_refusal(reason):
            output = shell.sudo("kovra-update install")
            assert re.search(f"kovra-update: .*{reason}", output) and "exited with 1]" in output, output
            assert "güncellendi" not in output and not disk.entry(f"{STATE}/pending")

        publish(service, files, "2")
        # Anyone may check, and nothing vouches for a manifest until it is in: one announced at 127 MiB is not read.
        service.scripted[MANIFEST].append(Answer(200, b"kovra-system 1\n", {"Content-Length": 127 * MIB}))
        assert "kovra-update: HTTP yanıtı çok büyük" in shell.run("kovra-update check")
        service.scripted[MANIFEST].append(Answer(200, service.files[MANIFEST].replace(b"version 2", b"version 3")))
        expect_refusal("güncelleme imzası geçersiz")

        service.scripted[last].append(Answer(200, b"altered"))
        expect_refusal("/bin/last: sağlama toplamı tutmuyor")

        service.scripted[last].append(Answer(200, b"gen", {"Content-Length": 7, "Connection": "close"}))
        expect_refusal("(geçersiz HTTP yanıtı|bağlantı kapandı)")

        publish(service, files, "2", key=other_key)
        expect_refusal("güncelleme imzası geçersiz")

        publish(service, files, "0.0.9")
        expect_refusal(r"güncelleme reddedildi: sürüm 0\.0\.9 kurulu sürümden \(0\.1\.0\) yeni değil")

        publish(service, files | {"/etc/users": b""}, "2")
        expect_refusal("izin verilmeyen yol: /etc/users")

        # The root has room for this file in the stage, but not for its second copy.
        publish(service, files | {"/bin/large": bytes(18 * MIB)}, "2")
        expect_refusal("/bin/large.new: no space left on device")
        assert "Son uygulama hatası: /bin/large.new" in shell.run("kovra-update status")
        shell.machine.pull_the_plug()

    assert not {"first", "first.new", "last", "large.new"} & set(disk.list("/bin"))
    assert disk.read(KERNEL) == kernel_of_version("0.1.0") and not disk.entry(f"{KERNEL}.new")
    disk.check()


def test_a_stage_is_applied_at_boot_and_only_once(lab):
    disk = trusting_disk(lab, "console")
    add_account(disk)
    stage(disk, new_kernel_and_app(lab), "0.9.9")

    machine = lab.boot(disk)
    machine.wait_for("kovra-update: applying 0.9.9")
    machine.wait_for("update: installed, restarting into the new kernel")
    machine.wait_for("Kovra OS 0.9.9")
    assert "update:" not in machine.read_until("kovra login: ")
    machine.pull_the_plug()
    disk.check()

    stage(disk, {"/bin/kept": b"1", "/bin/lost": b"2"}, "1.0.0")
    disk.remove(f"{STATE}/stage/files/bin/lost")
    machine = lab.boot(disk)
    machine.wait_for("update: failed (exit 1)")
    assert ("Kurulu sürüm: 0.9.9\nBekleyen güncelleme yok.\nSon uygulama hatası: /bin/lost: hazırlanan dosya bozuk\n"
            in Shell(machine).sign_in().run("kovra-update status"))
    assert not disk.entry("/bin/kept")
    machine.pull_the_plug()

    # A genuinely signed older release that waits in the stage is not applied either.
    stage(disk, {"/bin/kept": b"1", KERNEL: kernel_of_version("0.5.0")}, "0.5.0")
    machine = lab.boot(disk)
    machine.wait_for("update: failed (exit 1)")
    assert ("Son uygulama hatası: güncelleme reddedildi: sürüm 0.5.0 kurulu sürümden (0.9.9) yeni değil\n"
            in Shell(machine).sign_in().run("kovra-update status"))
    assert not disk.entry("/bin/kept") and disk.read(KERNEL) == kernel_of_version("0.9.9")


def test_a_restore_of_etc_does_not_let_an_older_release_in(lab):
    disk = trusting_disk(lab, "console")
    add_account(disk)
    spare, volume = formatted_disk(lab, "ext2"), "/media/nvme0n1"

    with Service(lab.network) as service:
        shell = boot_online_shell(lab, disk, *qemu.attach(spare, "nvme", name="spare"))
        machine = shell.machine
        backup = made_backup(shell, f"{volume}/")
        publish(service, release(lab, {APP: b"0.9.9"}), "0.9.9")
        assert "Kovra OS 0.9.9 kuruldu" in shell.sudo("kovra-update install")

        # Restoring is recovery mode's.
        shell.sudo("bootcfg cmdline recovery")
        shell.start("reboot")
        machine.wait_for("recovery: entering recovery mode")
        shell.sign_in()
        shell.start(f"restore {backup}")
        shell.answer("yazın: ", "restore")
        assert "(0 hata)" in shell.finish()
        shell.run("bootcfg cmdline console")
        shell.start("reboot")
        machine.wait_for("Kovra OS 0.1.0")
        sign_in_online(machine)

        assert disk.read("/etc/kovra/version") == b"0.1.0\n"
        assert ("Kurulu sürüm: 0.1.0\nUyarı: /etc/kovra/version 0.1.0 diyor, kurulu bildirim 0.9.9; güncellemeler "
                "yüksek olana göre değerlendirilir.\n") in shell.run("kovra-update status")
        publish(service, release(lab, {APP: b"0.5.0"}), "0.5.0")
        output = shell.sudo("kovra-update install")
        assert "güncelleme reddedildi: sürüm 0.5.0 kurulu sürümden (0.9.9) yeni değil" in output, output
        machine.pull_the_plug()
    assert disk.read(APP) == b"0.9.9"


def cut_when(moment):
    """Waits, on a machine that applies new_kernel_and_app, for a step of the apply."""
    on_disk = {
        "the marker is claimed": f"{STATE}/applying",
        "the release before is being kept": f"{STATE}/undo/files{KERNEL}",
        "the new kernel is beside the old": f"{KERNEL}.new",
    }
    on_screen = {"the loader is in place": LOADER, "the app is in place": APP, "the kernel is in place": KERNEL}

    def seen(disk, path):
        try:
            return disk.entry(path)
        except VolumeError:
            return None  # read in the middle of the machine's writing

    def wait(machine, disk):
        machine.wait_for("kovra-update: applying 0.9.9")
        if moment in on_disk:
            wait_until(lambda: seen(disk, on_disk[moment]), moment)
        else:
            machine.wait_for(f"güncellendi: {on_screen[moment]}")
    return wait


CUT_POINTS = [
    ("the marker is claimed", False),
    ("the release before is being kept", False),
    ("the new kernel is beside the old", False),
    ("the loader is in place", False),
    ("the app is in place", False),
    ("the kernel is in place", False),
    ("the loader is in place", True),
    ("the kernel is in place", True),
]


@pytest.mark.parametrize("moment, stage_spoilt", CUT_POINTS)
def test_an_apply_cut_off_is_finished_or_undone_at_the_next_boot(lab, moment, stage_spoilt):
    disk = trusting_disk(lab, "console")
    add_account(disk)
    release_before = {KERNEL: disk.read(KERNEL), LOADER: disk.read(LOADER)}
    changes = new_kernel_and_app(lab)
    stage(disk, changes, "0.9.9")
    manifest = disk.read(f"{STATE}/stage/manifest")

    # A slow disk holds each moment open for long enough to be hit.
    machine = lab.boot(disk)
    machine.qmp("block_set_io_throttle", device="disk0-file", bps=0, bps_rd=0, bps_wr=0, iops=0, iops_rd=0, iops_wr=30)
    cut_when(moment)(machine, disk)
    machine.process.kill()
    machine.pull_the_plug()
    assert "kuruldu" not in machine.serial, "the cut came too late"
    if stage_spoilt:
        disk.write(f"{STATE}/stage/files/apps/yeni/beni oku?.txt", b"bozuk")

    machine = lab.boot(disk)
    machine.wait_for("update: an update was begun and not finished; resuming it")
    if stage_spoilt:
        reason = "/apps/yeni/beni oku?.txt: hazırlanan dosya bozuk"
        resumed = machine.wait_for(f"update: the interrupted update to 0.9.9 was undone, back to 0.1.0: {reason}")
        report = f"Yarıda kalan güncelleme 0.9.9 açılışta geri alındı, kurulu sürüm 0.1.0: {reason}"
        version, expected = "0.1.0", release_before | {APP: None, "/apps/yeni/beni oku?.txt": None}
    else:
        resumed = machine.wait_for("update: the interrupted update to 0.9.9 was finished from its checked stage")
        report = "Yarıda kalan güncelleme 0.9.9 açılışta tamamlandı."
        version, expected = "0.9.9", changes
    # A file put back or put in place below /boot takes a restart, and the boot after it has nothing left to do.
    def after_it():
        return machine.serial[resumed.end():]
    wait_until(lambda: "restarting to boot them" in after_it() or "kovra login: " in after_it(), "the boot to go on")
    if "restarting to boot them" in after_it():
        machine.wait_for(f"Kovra OS {version}")
    assert re.findall(r"Kovra OS (\d+\.\d+\.\d+)", machine.serial)[-1] == version
    shell = Shell(machine).sign_in()
    status = shell.run("kovra-update status")
    assert f"Kurulu sürüm: {version}\nBekleyen güncelleme yok.\n{report}\n" in status, status
    # Shut down, rather than cut off: what the system still writes after the boot (a slow disk) is to be on the
    # volume that is checked.
    shell.start("shutdown")
    machine.wait_for_power_off()

    # One whole release: its version record, its loader, its kernel and every other file of the update.
    assert disk.read("/etc/kovra/version").decode().strip() == version
    assert {path: disk.read(path) if disk.entry(path) else None for path in expected} == expected
    assert not disk.entry(f"{STATE}/applying") and not disk.entry(f"{KERNEL}.new")
    if not stage_spoilt:
        assert disk.read(f"{STATE}/installed") == manifest
        assert disk.read(f"{KERNEL}.old") == release_before[KERNEL]
    disk.root.check()


def test_the_tool_signs_a_build(tmp_path):
    command = [sys.executable, "-m", "tools.publish_update", "sign", UPDATE_KEY, "2", BUILD / "root", tmp_path]
    subprocess.run(command, cwd=ROOT, check=True)

    system = tmp_path / "system"
    subprocess.run(["openssl", "dgst", "-sha256", "-prverify", UPDATE_KEY, "-signature", system / "manifest.sig",
                    system / "manifest"], check=True)
    listed = re.findall(r"^file \w{64} \d+ (.*)", (system / "manifest").read_text(), re.M)
    assert {KERNEL, LOADER, "/bin/kovra-update"} <= set(listed) and "/boot/boot/kovra.cfg" not in listed
    assert listed == list(system_files(system / "files"))
