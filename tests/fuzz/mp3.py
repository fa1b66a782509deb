from tests.harness.sound import encode_mp3, hard_music


def seeds(folder):
    for rate in (44100, 24000, 8000):
        for mode in "mj":
            track = encode_mp3(hard_music(2000 / rate, rate), rate, "-t", "-m", mode, "-b", 48)
            (folder / f"{rate}-{mode}.mp3").write_bytes(track)
