CONFIGURATION = "09 02 00 00 02 01 00 80 32"
SEEDS = {
    "keyboard": "09 04 00 00 01 03 01 01 00  09 21 11 01 00 01 22 3f 00  07 05 81 03 08 00 0a",
    "ethernet": "09 04 00 00 01 02 06 00 00  0d 24 0f 03 00 00 00 00 ea 05 00 00 00",
    "audio1": """09 04 01 01 01 01 02 00 00  07 24 01 01 00 01 00  0b 24 02 01 02 02 10 01 80 bb 00
                 09 05 01 0d c0 00 01 00 00""",
    "audio2": """09 04 00 00 00 01 01 20 00  08 24 0a 29 03 07 00 00  09 04 01 01 01 01 02 20 00
                 10 24 01 01 00 01 01 00 00 00 02 03 00 00 00 00  06 24 02 01 02 10  07 05 01 05 c8 00 04""",
}


def seeds(folder):
    for name, interfaces in SEEDS.items():
        (folder / name).write_bytes(bytes.fromhex(f"{CONFIGURATION} {interfaces}"))
