"""A machine that believes the stand-in service (tests/service), and updates that are signed for it.

    disk = trusting_disk(lab, "console")
    with Service(lab.network) as service:
        publish(service, release(lab, {KERNEL: kernel_of_version("0.9.9")}), "0.9.9")
        shell = boot_online_shell(lab, disk)
        shell.sudo("kovra-update install")
"""

from urllib.parse import quote

from tests.harness.lab import BUILD
from tests.harness.machine import wait_until
from tests.harness.shell import ACCOUNTS, ADMINISTRATOR, FIRST_UID, Shell, add_account
from tests.service import PORT
from tools.publish_update import repository, system_files

UPDATE_KEY = BUILD / "test-ca" / "update-key.pem"
KERNEL = "/boot/boot/kovra_os"
STATE = "/var/verid/system"
NETWORK_CARD = ("-nic", "user,model=virtio-net-pci")

SHIPPED_VERSION = "0.1.0"
ONLINE_PROGRAMS = ("/bin/kovra-update", "/bin/kovra-crash", "/bin/kovra-agent", "/apps/setup/setup")


def trusting_programs(lab):
    """By path, the programs that go online, linked again to believe the tests' root certificate and update key."""
    return {path: lab.stripped(BUILD / "guests" / f"trusting-{path.split('/')[-1]}") for path in ONLINE_PROGRAMS}


def trusting_disk(lab, cmdline="", **options):
    """Like lab.disk, but its online service and its repository are the stand-in."""
    disk = lab.disk(cmdline, **options)
    for path, program in trusting_programs(lab).items():
        disk.write(path, program, 0o755)
    disk.write("/etc/verid/sources", f"https://@gateway:{PORT}/verid\n")
    return disk


def boot_online_shell(lab, disk, *devices, **hardware):
    """Like boot_shell, with a network card that has its address by the time this returns."""
    if not disk.entry(ACCOUNTS):
        add_account(disk)
    return sign_in_online(lab.boot(disk, *NETWORK_CARD, *devices, **hardware))


def sign_in_online(machine):
    """For each boot of a machine with NETWORK_CARD."""
    shell = Shell(machine).sign_in()
    wait_until(lambda: "net: configured" in machine.serial.rpartition("Kovra OS 0.")[2], "an address")
    return shell


def give_session(disk, service, name=ADMINISTRATOR, uid=FIRST_UID):
    """As if the user had signed in to the online service."""
    disk.write(f"/home/{name}/.config/kovra/session", f"kovra_session={service.new_session()}\n", 0o600, uid)


def kernel_of_version(version):
    """The shipped kernel, but its first line is "Kovra OS {version}"."""
    assert len(version) == len(SHIPPED_VERSION)
    return (BUILD / f"root{KERNEL}").read_bytes().replace(SHIPPED_VERSION.encode(), version.encode())


def release(lab, changes):
    """All system files of a trusting disk, with these changed or added."""
    return system_files(BUILD / "root") | trusting_programs(lab) | changes


def publish(service, files, version, key=UPDATE_KEY, **details):
    """Signs the files and has the stand-in serve them below /verid/."""
    contents = repository(files, key, version, **details)
    service.files = {quote(f"/verid/{path}"): content for path, content in contents.items()}


def stage(disk, files, version):
    """Leaves a signed update waiting for the next boot."""
    for path, content in repository(files, UPDATE_KEY, version).items():
        disk.write(f"{STATE}/stage/{path.removeprefix('system/')}", content)
    disk.write(f"{STATE}/pending", f"{version}\n")
