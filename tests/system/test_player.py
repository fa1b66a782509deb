"""The music player on the desktop, as a listener meets it."""

import unicodedata

import numpy
import pytest

from tests.harness.desktop import area_of
from tests.harness.machine import wait_until
from tests.harness.shell import ADMINISTRATOR, PASSWORD, add_account
from tests.harness.sound import Recording, cover_art, encode_mp3, id3_tag, jpeg_cover, sine, tone_mp3

HOME = f"/home/{ADMINISTRATOR}"
GREEN = (20, 200, 60)
WARNING = (0xFF, 0x8A, 0x80)


def music():
    """In the library's order. The second track changes its pitch every five seconds."""
    steps = b"".join(encode_mp3(sine(hertz, 5, 22050), 22050, "-t") for hertz in (600, 700, 800, 900))
    return {
        "1.mp3": tone_mp3(440, 3, title="Günaydın", artist="Ayşe Yıldız", album="Şafak", cover=jpeg_cover(GREEN)),
        "2.mp3": id3_tag("Merdiven", "Bora Çelik", "Akşamüstü", jpeg_cover(cover_art((640, 480)))) + steps,
        "3.mp3": tone_mp3(1200, 20, 48000, title="Kapağı bozuk, adı da sığmayacak kadar uzun bir parça",
                          artist="Cem", cover=b"\xff\xd8\xff"),
        "4.mp3": id3_tag("Bozuk", "Deniz") + bytes(3000),
    }


def start_player(lab, prefs, *devices, tracks=None, folder="Müzik"):
    tracks = tracks or music()
    disk = lab.disk()
    add_account(disk)
    disk.write("/etc/kovra/desktop.conf", prefs)
    disk.write(f"{HOME}/.config/kovra/welcome", "")
    for name, track in tracks.items():
        disk.write(f"{HOME}/{folder}/{name}", track)

    machine = lab.boot(disk, *devices)
    machine.wait_for("login: waiting")
    machine.type(f"{PASSWORD}\n")
    machine.wait_for("signed in")
    machine.press("meta_l")
    machine.wait_for("gui: launcher opened")
    machine.type("k-player\n")
    machine.wait_for(f"k-player: ready ({len(tracks)} parça)")
    return machine


def cover_side(picture):
    """Of a square with as many pixels as have the first cover's colour."""
    return (numpy.abs(numpy.asarray(picture, "int16") - GREEN).max(axis=2) < 5).sum() ** 0.5


@pytest.fixture(scope="module")
def recording(shared_lab):
    return Recording(shared_lab)


@pytest.fixture(scope="module")
def machine(shared_lab, recording):
    return start_player(shared_lab, "resolution=1280x800\n", *recording.hd_audio)


def test_a_track_plays_with_its_cover_and_the_next_follows(machine, recording):
    machine.type("  ")  # start, and pause for the look at the screen
    machine.wait_for_screen(lambda picture: cover_side(picture) > 270, "the cover")
    machine.type(" ")
    recording.wait_for(600, 0.2)

    assert 2.85 < recording.seconds_of(440) < 3.15
    assert recording.wait_for(440, 0).seconds > 1  # a busy host may cause a gap; a fault in the supply causes many


def test_pause_and_seek(machine, recording):
    machine.type(" ")
    wait_until(lambda: not recording.frames()[-24000:].any(), "silence")
    machine.screenshot("paused")

    machine.press("right")
    machine.press("right")
    machine.type(" ")
    recording.wait_for(900, 0.2)
    assert 4.5 < sum(map(recording.seconds_of, (600, 700, 800))) < 5.5  # of their 15 seconds


def test_a_broken_cover_and_a_broken_track(machine, recording):
    machine.type("nrr")
    recording.wait_for(1200, 0.5)
    machine.screenshot("no-cover")

    machine.type("n")
    machine.wait_for_screen(lambda picture: area_of(picture, WARNING), "the message")
    machine.screenshot("message")
    machine.type("n")
    recording.wait_for(440, 4)


def test_a_large_screen_without_a_sound_card(lab):
    machine = start_player(lab, "resolution=2560x1440\ndark=0\n")
    machine.type("  ")
    machine.wait_for_screen(lambda picture: cover_side(picture) > 465, "the large cover")
    machine.type(" ")
    machine.wait_for_screen(lambda picture: cover_side(picture) < 50, "the next track")
    machine.screenshot("large")


def test_names_written_decomposed(lab):
    """Another system wrote the folder's name and a track's tags decomposed: the folder is found, and the track's row
    in the library shows the same letters as that of a track tagged in composed form."""
    title, artist = "Şarkı Öğüt İçin", "Ayşe"
    tracks = {"1.mp3": tone_mp3(440, 3, title=title, artist=artist),
              "2.mp3": tone_mp3(440, 3, title=unicodedata.normalize("NFD", title),
                                artist=unicodedata.normalize("NFD", artist))}
    machine = start_player(lab, "resolution=1280x800\n", tracks=tracks, folder=unicodedata.normalize("NFD", "Müzik"))
    machine.wait_for_screen(lambda picture: (numpy.asarray(picture)[100:600, 100:1000].max(axis=2) > 60).sum() > 5000,
                            "the player")
    picture = numpy.asarray(machine.screenshot("decomposed"), "int16")[:, 130:380]

    # The rows follow one another a row's height apart; below the header, the first row's letters and the second's.
    first = picture[150:200]
    assert (first.min(axis=2) > 150).sum() > 300
    assert min(numpy.abs(picture[150 + shift : 200 + shift] - first).max() for shift in range(40, 70)) < 40
