from tests.harness.sound import cover_art


def seeds(folder):
    picture = cover_art((21, 18))
    picture.convert("L").save(folder / "grey.jpg", optimize=True)
    for subsampling in range(3):
        picture.save(folder / f"colour{subsampling}.jpg", optimize=True, subsampling=subsampling)

    plain = (folder / "colour0.jpg").read_bytes()
    interval = b"\xff\xdd\0\x04\0\x02"
    (folder / "restarts.jpg").write_bytes(plain[:2] + interval + plain[2:-20] + b"\xff\xd0" + plain[-20:])
