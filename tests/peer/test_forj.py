"""The commands of forj on this machine, with a temporary folder as the root."""

import os
import re
import subprocess
import unicodedata

import pytest

from tests.script_tools import FORJ, RUNNER

REGISTRY = "/var/verid/installed"


class System:
    def __init__(self, root):
        self.root = root
        for folder in ("apps", "bin", "usb"):
            (root / folder).mkdir()

    def __truediv__(self, path):
        return self.root / path.lstrip("/")

    def add(self, files):
        for path, text in files.items():
            (self / path).parent.mkdir(parents=True, exist_ok=True)
            (self / path).write_text(text)
            (self / path).chmod(0o755)

    def files(self, folder):
        """The mode of each file below a folder."""
        found = (path for path in (self / folder).rglob("*") if path.is_file())
        return {str(path.relative_to(self / folder)): path.stat().st_mode & 0o777 for path in found}

    def forj(self, *words, cwd="/usb", admin=True, stdin=""):
        """The status, then both output streams as one text with every time made 0."""
        identity = ["unshare", "--map-root-user" if admin else "--map-user=1000"]
        done = subprocess.run(
            [*identity, FORJ, *words],
            cwd=self / cwd,
            env={**os.environ, "KOVRA_ROOT": str(self.root)},
            input=stdin,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        return done.returncode, re.sub(r"\d+ ms", "0 ms", done.stdout)


@pytest.fixture
def system(tmp_path):
    return System(tmp_path)


def test_a_project_from_new_to_run(system):
    (system / "/bin/kovra-run").symlink_to(RUNNER)
    assert system.forj("new", "--cli", "selam")[1].startswith("/usb/selam oluşturuldu.\n")
    assert system.forj("check", "selam") == (0, "selam: hata yok (0 ms)\n")
    assert set(system.files("/usb/selam")) == {"Kovra.toml", "src/main.rs"}

    assert system.forj("run", cwd="/usb/selam", stdin="Çağrı\n") == (
        0,
        "selam derlendi → /usb/selam/target/selam.kovra (2 KiB, 0 ms)\n"
        "Adın ne?\nMerhaba, Çağrı!\nKareler: [1, 4, 9, 16, 25] (toplam 55)\n",
    )
    assert system.files("/usb/selam/target") == {"selam.kovra": 0o755}

    system.add({"/usb/a.rs.rs": 'fn main() { println!("{:?}", args()); exit(7); }'})
    status, output = system.forj("run", "a.rs.rs", "ignored", "--", "x", "--")
    assert (status, output.splitlines()[1]) == (7, '["/usb/a.kovra", "x", "--"]')


def test_sdk_projects_are_written_but_not_built(system):
    system.forj("new", "pencere", "--sdk")
    system.forj("new", "komut", "--sdk", "--cli")
    assert set(system.files("/usb/komut")) == {"Cargo.toml", ".gitignore", "src/main.rs"}
    assert 'Window::new("pencere", ' in (system / "/usb/pencere/src/main.rs").read_text()
    assert (system / "/usb/pencere/app.conf").read_text().startswith("name=pencere\n")

    assert system.forj("build", cwd="/usb/komut") == system.forj("package")
    assert system.forj("build", "komut")[1].startswith("forj: /usb/komut: bu bir SDK projesi (Cargo.toml); SDK projeleri "
                                                        "bu sistemde derlenmez")


def test_refusals_change_nothing(system):
    system.add({
        "/usb/bad.rs": "fn main() {\n    let x = ;\n}",
        "/usb/escape/Kovra.toml": 'name = "../../x"',
        "/usb/escape/src/main.rs": "fn main() {}",
        "/usb/Big.app/app.conf": "",
        "/usb/Big.app/Big": "",
        "/usb/hollow.app/app.conf": "",
        "/usb/empty/package.ini": "",
        "/usb/sly/package.ini": "",
        "/usb/sly/files/bin/x\n": "",
    })
    before = system.files("/")
    for words, status, message in [
        ("-v", 2, "forj: bilinmeyen komut '-v' (forj help)"),
        ("new --sdk", 2, "kullanım: forj new <ad> [--cli]"),
        ("new -x", 1, "forj: ad küçük harf, rakam ve '-' içermeli (ör. hesap-makinesi)"),
        ("new escape", 1, "forj: /usb/escape zaten var"),
        ("build bad.rs", 1, "forj: bad.rs: 2. satır: ifade bekleniyordu, ';' bulundu"),
        ("build gone.rs", 1, "forj: /usb/gone.rs bulunamadı"),
        ("build escape", 1, "forj: Kovra.toml: geçersiz ad '../../x'"),
        ("check", 1, "forj: /usb: Kovra.toml yok (forj new <ad> ya da forj build dosya.rs)"),
        ("run gone", 1, "forj: 'gone' bulunamadı (forj list --all)"),
        ("run ./Big.app/Big", 127, "forj: /usb/Big.app/Big çalıştırılamadı: not an executable\nexit code 127"),
        ("info gone", 1, "forj: 'gone' bulunamadı"),
        ("install Big.app", 1, "forj: geçersiz ad 'Big'"),
        ("install hollow.app", 1, "forj: /usb/hollow.app: hollow programı yok"),
        ("install empty/", 1, "forj: /usb/empty: files/apps/empty/ ya da files/bin/ yok"),
        ("install escape", 1, "forj: /usb/escape: paket, .app klasörü ya da program değil"),
        ("install sly", 1, "forj: /usb/sly/files/bin: geçersiz dosya adı"),
        ("remove forj", 1, "forj: forj paket olarak kurulu değil (sistem uygulamaları kaldırılamaz)"),
    ]:
        assert system.forj(*words.split()) == (status, message + "\n")

    refusal = "forj: kurulum yönetici yetkisi ister: sudo forj install bad.rs\n"
    assert system.forj("install", "bad.rs", admin=False) == (1, refusal)
    assert system.files("/") == before


def test_installing_each_kind_and_looking_at_the_result(system):
    system.add({
        "/usb/notlar.app/app.conf": "name=Eski\nname = Günlüğüm # son satır geçerli\nbuilder=forj\nsingle=1",
        "/usb/notlar.app/notlar": "x" * 1_572_864,
        "/usb/notlar.app/._notlar": "",
        "/usb/notlar.app/art/.DS_Store": "",
        "/usb/paket/package.ini": "version=",
        "/usb/paket/files/apps/paket/app.conf": "builder=Forj",
        "/usb/paket/files/bin/deep/tool.sh": "",
        "/usb/hesap.kovra": "x" * 1025,
        REGISTRY: "  hesap 1.0 beta\nspaceless\nother 2\n",
    })
    assert system.forj("install", "notlar.app") == (
        0,
        "notlar 0.0.0-yerel kuruldu (2 dosya, 1.5 MiB)\nBaşlatıcıda ve dock'ta görünür; terminalden: forj run notlar\n",
    )
    assert system.forj("install", "paket")[1].startswith("paket 0.1.0 kuruldu (2 dosya, 12 bayt)\n")
    summary = "hesap 0.0.0-yerel kuruldu (1 dosya, 2 KiB)\nÇalıştırmak için: hesap\n"
    for source in ("hesap.kovra", "/bin/hesap"):
        assert system.forj("install", source) == (0, summary)

    assert system.files("/apps") == {"notlar/app.conf": 0o644, "notlar/notlar": 0o755, "paket/app.conf": 0o644}
    assert system.files("/bin") == {"hesap": 0o755, "deep/tool.sh": 0o755}
    assert (system / "/var/verid/files/paket").read_text() == "/apps/paket/app.conf\n/bin/deep/tool.sh\n"
    assert (system / REGISTRY).read_text() == "other 2\nnotlar 0.0.0-yerel\npaket 0.1.0\nhesap 0.0.0-yerel\n"

    ours = f"  {'notlar':18} {'Günlüğüm':22} {'0.0.0-yerel':12} forj\n"
    assert system.forj("ls") == (0, ours)
    assert system.forj("list", "--all") == (0, f"{ours}  {'paket':18} {'paket':22} {'0.1.0':12} \n")
    assert system.forj("info", "notlar")[1].splitlines() == [
        "ad:       notlar",
        "yol:      /apps/notlar/notlar",
        "tür:      masaüstü uygulaması",
        "name:     Günlüğüm",
        "builder:  forj",
        "single:   1",
        "boyut:    1.5 MiB",
        "paket:    0.0.0-yerel (verid remove notlar ile kaldırılır)",
    ]


def test_a_package_replaces_no_file_of_the_system_or_of_another_package(system):
    system.add({
        "/bin/kovra-update": "the system's, started as root",
        "/usb/kovra-update.kovra": "a stranger's",
        "/usb/eski/package.ini": "version=1",
        "/usb/eski/files/bin/ortak": "eski",
        "/usb/yeni/package.ini": "version=1",
        "/usb/yeni/files/bin/kendi": "",
        "/usb/yeni/files/bin/ortak": "yeni",
    })
    refusals = [
        ("kovra-update.kovra", "forj: /bin/kovra-update sistemin dosyası; kovra-update kurulmadı\n"),
        ("eski", None),
        ("yeni", "forj: /bin/ortak eski paketinin dosyası; yeni kurulmadı\n"),
        ("eski", None),  # its own files, again
    ]
    for source, refusal in refusals:
        status, output = system.forj("install", source)
        assert (status, output) == (1, refusal) if refusal else status == 0, output

    assert (system / "/bin/kovra-update").read_text() == "the system's, started as root"
    assert (system / "/bin/ortak").read_text() == "eski" and not (system / "/bin/kendi").exists()
    assert (system / REGISTRY).read_text() == "eski 1\n"


def test_an_unreadable_registry_is_left_alone(system):
    # A file is copied only once it is on a list that the package manager can find, so nothing is installed.
    system.add({"/usb/tool": "", f"{REGISTRY}/kept": ""})
    assert system.forj("install", "tool") == (
        1, f"forj: paket kaydı yazılamadı: {REGISTRY}: is a directory; tool kurulmadı\n")
    assert not (system / "/bin/tool").exists()


def test_an_install_that_stops_half_way_can_be_finished_or_removed(system):
    system.add({
        "/usb/ff/package.ini": "version=1.0",
        "/usb/ff/files/apps/ff/app.conf": "builder=forj",
        "/usb/ff/files/apps/ff/ff": "",
        "/usb/ff/files/bin/ff-tools/ff-check": "",
        "/bin/ff-tools": "a file of the system where the package wants a folder",
    })
    status, output = system.forj("install", "ff")
    assert (status, output) == (1, "forj: /bin/ff-tools: already exists\n")
    listed = ["/apps/ff/app.conf", "/apps/ff/ff", "/bin/ff-tools/ff-check"]
    assert sorted((system / "/var/verid/files/ff").read_text().splitlines()) == listed
    # The package manager is asked to remove what was copied, rather than being told that nothing is installed.
    assert system.forj("remove", "ff") == (
        1, "forj: verid paket yöneticisi kurulu değil (/bin/verid yok); ff kaldırılamadı\n")

    (system / "/bin/ff-tools").unlink()
    assert system.forj("install", "ff")[0] == 0
    assert sorted((system / "/var/verid/files/ff").read_text().splitlines()) == listed
    assert (system / REGISTRY).read_text() == "ff 1.0\n"


def test_an_install_that_fills_the_disk_is_finished_once_there_is_room(system):
    """/apps is a small volume of its own, nearly full: the first file fits, the second does not."""
    system.add({"/usb/ff/package.ini": "version=1.0", "/usb/ff/files/apps/ff/ff": "x" * 75_000,
                "/usb/ff/files/apps/ff/veri.dat": "y" * 75_000})
    apps = system / "/apps"
    script = (f"mount -t tmpfs -o size=256k tmpfs {apps} && head -c 150000 /dev/zero > {apps}/dolu && "
              f"{FORJ} install ff; echo status $?; rm {apps}/dolu; {FORJ} install ff; echo status $?; ls {apps}/ff")
    done = subprocess.run(["unshare", "--map-root-user", "--mount", "sh", "-c", script], cwd=system / "/usb",
                          env={**os.environ, "KOVRA_ROOT": str(system.root)}, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    first, second, listing = done.stdout.split("status ")
    assert first.endswith(": no space left on device\n") and second.startswith("1\n"), done.stdout
    assert listing.splitlines() == ["0", "ff", "veri.dat"], done.stdout
    assert sorted((system / "/var/verid/files/ff").read_text().splitlines()) == ["/apps/ff/ff", "/apps/ff/veri.dat"]


def test_an_upgrade_takes_away_what_the_new_version_does_not_ship(system):
    def version(number, only):
        return {"/usb/ff/package.ini": f"version={number}", "/usb/ff/files/apps/ff/ff": number,
                f"/usb/ff/files/apps/ff/{only}": number}

    for number, only, gone in [("1.0", "old.txt", "new.txt"), ("2.0", "new.txt", "old.txt"),
                               ("1.0", "old.txt", "new.txt")]:
        for path in list((system / "/usb").rglob("*")):
            if path.is_file():
                path.unlink()
        system.add(version(number, only))
        assert system.forj("install", "ff")[0] == 0, number
        assert system.files("/apps/ff") == {"ff": 0o755, only: 0o644}
        listed = sorted((system / "/var/verid/files/ff").read_text().splitlines())
        assert listed == [f"/apps/ff/{name}" for name in sorted(["ff", only])]
        assert not (system / f"/apps/ff/{gone}").exists()
        assert (system / REGISTRY).read_text() == f"ff {number}\n"


def test_names_from_an_app_or_a_project_are_shown_escaped(system):
    system.add({
        "/apps/boya/app.conf": "name=\x1b[2J\x1b]0;sahte\x07Boya\nbuilder=forj\ndescription=\x1b[31mkırmızı",
        "/apps/boya/boya": "",
        "/usb/proje/Kovra.toml": 'name = "a\x1bb"',
        "/usb/proje/src/main.rs": "fn main() {}",
    })
    status, listing = system.forj("list")
    assert status == 0 and "\x1b" not in listing and "\\x1b[2J" in listing
    status, detail = system.forj("info", "boya")
    assert status == 0 and "\x1b" not in detail and "description: \\x1b[31mkırmızı" in detail
    assert system.forj("build", "proje") == (1, "forj: Kovra.toml: geçersiz ad 'a\\x1bb'\n")
    assert not (system / "/usb/proje/target").exists()


def test_a_name_written_decomposed_keeps_the_columns(system):
    """The console shows a letter and its marks in one place, so the list fills each column by what is seen."""
    for folder, name in [("a", "Günlük"), ("b", unicodedata.normalize("NFD", "Günlük"))]:
        system.add({f"/apps/{folder}/app.conf": f"name={name}\nbuilder=forj\n", f"/apps/{folder}/{folder}": ""})
    status, listing = system.forj("list")
    composed, decomposed = listing.splitlines()
    assert status == 0 and unicodedata.normalize("NFC", decomposed) == composed.replace("  a ", "  b ", 1)


def test_a_path_that_leads_nowhere_is_named_so(system):
    assert system.forj("install", "/media/usb0/yok.app") == (
        1, "forj: /media/usb0/yok.app: no such file or directory\n")
    assert "sudo forj install /media/usb0p1/<ad>.app" in system.forj("package")[1]


def test_removal_and_the_doctor_rely_on_the_package_manager(system):
    system.add({REGISTRY: "hesap 1\n", "/etc/verid/sources": "# yorum\n\n  https://depo.test/verid/  \n"})
    assert system.forj("remove", "hesap") == (
        1, "forj: verid paket yöneticisi kurulu değil (/bin/verid yok); hesap kaldırılamadı\n")
    status, report = system.forj("doctor", admin=False)
    assert (status, report.splitlines()[:4], report.splitlines()[-1]) == (
        1,
        [
            "  [ OK ] /apps uygulama klasörü",
            "  [HATA] verid paket yöneticisi",
            "         forj install yine çalışır, depo kurulumu çalışmaz",
            "  [ OK ] depo: https://depo.test/verid/",
        ],
        "  [ OK ] kurma/kaldırma için sudo gerekir",
    )

    system.add({"/bin/verid": '#!/bin/sh\necho "$@"\nkill -9 $$\n'})
    assert system.forj("remove", "hesap") == (256 - 9, "remove hesap\nkilled\n")
