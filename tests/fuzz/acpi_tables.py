import struct


def table(signature, body):
    return (signature + struct.pack("<I", 36 + len(body))).ljust(36, b"\0") + body


def seeds(folder):
    """One table every 256 bytes: the root, FADT, MADT, ECDT and DSDT."""
    pointer = bytearray(b"RSD PTR \0KOVRA \0" + struct.pack("<I", 0x100))
    pointer[8] = -sum(pointer) % 256
    parts = [
        pointer,
        table(b"RSDT", struct.pack("<3I", 0x200, 0x300, 0x400)),
        table(b"FACP", struct.pack("<2I", 0, 0x500).ljust(208, b"\1")),
        table(b"APIC", bytes(8) + bytes([0, 8, 0, 0, 1, 0, 0, 0, 1, 12, *[0] * 10, 2, 10, *[0] * 8])),
        table(b"ECDT", struct.pack("<IQIQ", 1, 0x66, 1, 0x62)),
        table(b"DSDT", b"\x08_S5_\x12\x06\x04\x0a\x05\x00"),
    ]
    (folder / "machine").write_bytes(b"".join(part.ljust(0x100, b"\0") for part in parts))
