from tests.service.certificates import issue


def seeds(folder):
    for key in ("rsa", "p256", "p384"):
        (folder / key).write_bytes(issue("Seed", key=key, ca=True, names=["other.test", "*.host.test"]).der)
