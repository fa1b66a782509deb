from tools.publish_update import ALLOWED_FILES, ALLOWED_FOLDERS, manifest


def seeds(folder):
    paths = [*ALLOWED_FILES, *(f"{allowed}./a b" for allowed in ALLOWED_FOLDERS)]
    text = manifest(dict.fromkeys(paths, b"content"), "1.0", "Daha hızlı", [("e1000", "Intel kartı")])
    (folder / "full").write_bytes(text)
    (folder / "crlf").write_bytes(text.replace(b"\n", b"\r\n"))
