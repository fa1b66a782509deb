from PIL import Image


def seeds(folder):
    picture = Image.effect_noise((5, 3), 80)
    picture.convert("RGB").save(folder / "24.bmp")
    picture.convert("RGBA").save(folder / "32.bmp")
    (folder / "commented.ppm").write_bytes(b"P6\n# comment\n5 3\n255\n" + picture.convert("RGB").tobytes())
