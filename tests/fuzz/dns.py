def seeds(folder):
    header = bytes.fromhex("1234 8180 0001 0001 0000 0000")
    question = b"\x07example\x03com\0" + bytes.fromhex("0001 0001")
    (folder / "answer").write_bytes(header + question + bytes.fromhex("c00c 0001 0001 00000e10 0004 c0000201"))
