from tests.harness.sound import id3_tag


def seeds(folder):
    (folder / "v2.3").write_bytes(id3_tag("Şarkı", "Sanatçı", "Albüm", b"\xff\xd8"))
    (folder / "v2.2").write_bytes(b"ID3\x02\0\0\0\0\0\x18TT2\0\0\x02\0aPIC\0\0\x0a\0JPG\x03d\0pic")
    (folder / "v1").write_bytes(b"TAG" + b"title".ljust(125, b"\0"))
