"""forj and kovra-run at the text console. The tests share one machine and build on each other."""

import struct

import pytest

from tests.harness.machine import wait_until
from tests.harness.shell import add_account, boot_shell
from tests.script_tools import SAMPLES
from tools import qemu
from tools.disk import MIB
from tools.volumes import Fat32

# At the depth limit, with a sort and a `fmt` on the native stack at every level, and then the deepest value: a list of
# the program's own enum, 2,000 levels deep, and before that one of 300,000 that is freed. The sort is short enough for
# its calls to be Rust's, which a closure that prints may see; its first compares 1 with 0.
DEEP_CALLS = """use std::fmt::{self, Display, Formatter};

#[derive(Clone, Debug)]
enum L { Nil, Cons(i64, Box<L>) }
struct Level(i64);
impl Display for Level {
    fn fmt(&self, f: &mut Formatter) -> fmt::Result {
        let mut order: Vec<i64> = (0..16).collect();
        order.sort_by(|a, b| { if *a == 1 && *b == 0 { descend(self.0 - 3); } a.cmp(b) });
        write!(f, "{}", order.len())
    }
}
fn chain(length: i64) -> L { (0..length).fold(L::Nil, |rest, n| L::Cons(n, Box::new(rest))) }
fn descend(left: i64) {
    if left > 1 { format!("{}", Level(left)); } else { println!("{}", format!("{:?}", chain(2000).clone()).len()); }
}
fn main() {
    chain(300_000);
    descend(295);
    descend(301);
}
"""

# Within the bound of a list, yet more than the kernel maps for one request: the heap cannot serve it.
TOO_LARGE = """
fn main() {
    let small = vec![1, 2, 3];
    let large = vec![0; 20_000_000];
    println!("{} {}", small.len(), large.len());
}
"""

NESTINGS = {
    "fits": "(" * 250 + "1" + ")" * 250,
    "calls": "[1].map(|x| " * 100 + "1" + ")" * 100,
    "chain": "if false { 0 } else " * 450 + "{ 1 }",
    "brackets": "(" * 100_000,
    "sum": "1+" * 100_000 + "1",
}


def partitioned_stick(lab):
    """As sticks are sold: one FAT32 partition in an MBR, with an app folder on it."""
    stick, first = lab.blank_disk(64 * MIB), 2048
    with open(stick.path, "r+b") as image:
        image.seek(446)  # the first entry: not active, FAT32 with LBA, its first sector and its length
        image.write(struct.pack("<B3xB3xII", 0, 0x0C, first, 64 * MIB // 512 - first))
        image.seek(510)
        image.write(b"\x55\xaa")
    volume = Fat32(stick.path, first * 512, 64 * MIB - first * 512)
    volume.format(512)
    volume.write("/merhaba.app/app.conf", b"name=Merhaba\nbuilder=forj\n")
    volume.write("/merhaba.app/merhaba", b"x" * 1000)
    return stick


@pytest.fixture(scope="module")
def shell(shared_lab):
    disk = shared_lab.disk("console")
    add_account(disk)
    add_account(disk, "can", admin=False)
    files = {source.name: source.read_text() for source in SAMPLES}
    files |= {f"{name}.rs": f"fn main() {{\n{body}; }}" for name, body in NESTINGS.items()}
    files |= {"deep.rs": DEEP_CALLS, "large.rs": TOO_LARGE, "verid.rs": 'fn main() { println!("{:?}", args()); exit(3); }'}
    for name, text in files.items():
        disk.write(f"/tmp/{name}", text)
    disk.write("/boot/not.app/app.conf", "name=Not\nbuilder=forj\n")
    disk.write("/boot/not.app/not", "x" * 200_000)
    return boot_shell(shared_lab, disk, *qemu.attach(partitioned_stick(shared_lab), "usb", name="stick"))


def test_a_new_project_runs_through_its_first_line(shell):
    assert "forj doctor " in shell.run("forj")
    assert "/p oluşturuldu." in shell.sudo("forj new p")
    assert "p: hata yok" in shell.run("forj check p")
    assert "p derlendi → /p/target/p.kovra" in shell.sudo("forj build p")

    shell.start("/p/target/p.kovra")
    shell.answer("Adın ne?", "Çağrı")
    assert "Merhaba, Çağrı!\nKareler: [1, 4, 9, 16, 25] (toplam 55)\n" in shell.finish()


@pytest.mark.parametrize("source", SAMPLES, ids=lambda source: source.stem)
def test_prints_what_rust_prints(shell, source):
    assert f"{source.stem} derlendi → /tmp/{source.stem}.kovra" in shell.run(f"forj build /tmp/{source.name}")
    assert source.with_suffix(".out").read_text() in shell.run(f"/tmp/{source.stem}.kovra")


def test_depth_ends_in_an_error_and_never_in_a_fault(shell):
    for name in ("fits", "calls", "chain"):
        assert f"{name}: hata yok" in shell.run(f"forj check /tmp/{name}.rs")
    for name in ("brackets", "sum"):
        assert f"forj: {name}.rs: 2. satır: ifade çok derin iç içe\n" in shell.run(f"forj check /tmp/{name}.rs")

    output = shell.run("forj run /tmp/deep.rs")
    assert "\n22893\n'Level::fmt' içinde panik (9. satır): yığın taştı (çok derin özyineleme)\n" in output


def test_a_heap_that_cannot_serve_is_a_panic(shell):
    assert "\n'main' içinde panik (4. satır): bellek tükendi\n" in shell.run("forj run /tmp/large.rs")


def test_a_plain_user_makes_builds_and_runs_a_project_in_his_home(shell):
    shell.switch_user("can")
    made = shell.run("forj new selam")
    assert "/home/can/selam oluşturuldu.\n  cd /home/can/selam  &&" in made, made
    assert "selam derlendi → /home/can/selam/target/selam.kovra" in shell.run("forj build /home/can/selam")
    shell.start("forj run /home/can/selam")
    shell.answer("Adın ne?", "Can")
    assert "Merhaba, Can!" in shell.finish()
    shell.switch_user("ada")


def test_the_notes_name_where_a_stick_is(shell):
    """What forj's notes tell a user to type installs from a stick where the system mounts it."""
    wait_until(lambda: "fs: mounted usb0p1 " in shell.machine.serial, "the stick")
    note = next(line for line in shell.run("forj package").splitlines() if "Kovra OS'ta kur:" in line)
    command = note.partition(":")[2].strip().replace("<ad>", "merhaba").removeprefix("sudo ")
    assert command == "forj install /media/usb0p1/merhaba.app"
    assert "merhaba 0.0.0-yerel kuruldu (2 dosya, 2 KiB)" in shell.sudo(command)


def test_installing_and_removing(shell):
    assert "kurulum yönetici yetkisi ister" in shell.run("forj install /boot/not.app")
    assert "not 0.0.0-yerel kuruldu (2 dosya, 196 KiB)" in shell.sudo("forj install /boot/not.app")
    assert f"  {'not':18} {'Not':22} 0.0.0-yerel  forj\n" in shell.run("forj list")
    assert "tür:      masaüstü uygulaması\n" in shell.run("forj info not")
    assert "[HATA] verid paket yöneticisi" in shell.run("forj doctor")

    shell.run("forj build /tmp/verid.rs")
    for source in ("/tmp/verid.kovra", "/bin/verid"):
        assert "Çalıştırmak için: verid" in shell.sudo(f"forj install {source}")
    assert '["/bin/verid", "remove", "not"]\nexit code 3\n' in shell.sudo("forj remove not")

    shell.machine.pull_the_plug()
    disk = shell.machine.disk
    disk.check()
    assert disk.read("/apps/not/not") == b"x" * 200_000
    assert (disk.entry("/apps/not/not").mode, disk.entry("/apps/not/app.conf").mode) == (0o755, 0o644)
    assert disk.read("/var/verid/installed") == b"merhaba 0.0.0-yerel\nnot 0.0.0-yerel\nverid 0.0.0-yerel\n"

