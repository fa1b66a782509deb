from tests.harness import BUILD


def seeds(folder):
    (folder / "program").write_bytes((BUILD / "guests/null_call").read_bytes()[:1024])
    (folder / "script").write_bytes(b"#!/bin/kovra-run -v\nKVR1")
