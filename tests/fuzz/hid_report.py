MOUSE = """05 01 09 02 a1 01 85 02 09 01 a1 00 05 09 19 01 29 05 15 00 25 01 95 05 75 01 81 02 95 01 75 03 81 01
           a4 05 01 09 30 09 31 16 01 f8 26 ff 07 75 0c 95 02 81 06 b4 0b 38 00 01 00 15 81 25 7f 75 08 81 06 c0 c0"""


def seeds(folder):
    (folder / "mouse").write_bytes(bytes.fromhex(MOUSE))
