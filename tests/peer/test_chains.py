"""The chain check on generated certificates, with `openssl verify` as a second opinion."""

import subprocess
from dataclasses import replace
from datetime import datetime, timezone

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes

from tests.harness import BUILD
from tests.service.certificates import issue, server

NOW = 1_800_000_000
DEAD_CLOCK = 1_600_000_000
ROOT = issue("Root", key="rsa", ca=True)
MIDDLE = issue("Middle", ROOT, key="p384", ca=True, digest=hashes.SHA384)
EDWARDS = issue("Edwards", ROOT, key="ed25519", ca=True)


def during(first, last):
    return [datetime.fromtimestamp(moment, timezone.utc) for moment in (first, last)]


def impostor(identity, key):
    """Has the name of `identity`, and another key."""
    return replace(identity, key=issue("Impostor", key=key).key)


@pytest.fixture
def verdict(tmp_path):
    def check(chain, host="localhost", now=NOW):
        files = []
        for link in [ROOT, *chain]:
            files.append(tmp_path / f"{len(files)}.der")
            files[-1].write_bytes(link if isinstance(link, bytes) else link.der)
        return subprocess.check_output([BUILD / "host" / "probe", "chain", host, str(now), *files], text=True)

    return check


CHAINS = {
    "directly under the root": (server(ROOT, digest=hashes.SHA512), "Valid"),
    "under two intermediates": (server(issue("Lower", MIDDLE, ca=True, digest=hashes.SHA512), key="rsa"), "Valid"),
    "with a key of another kind": (server(MIDDLE, key="ed25519"), "Valid"),
    "expired": (server(MIDDLE, valid=during(0, NOW - 1)), "Expired"),
    "not yet valid": (server(MIDDLE, valid=during(NOW + 1, NOW + 2)), "Expired"),
    "expired intermediate": (server(issue("Old", ROOT, ca=True, valid=during(0, NOW - 1))), "Expired"),
    "issuer without constraints": (server(issue("Leaf", ROOT)), "NotCa"),
    "issuer that is no authority": (server(issue("Leaf", ROOT, ca=False)), "NotCa"),
    "unknown root": (server(issue("Stranger", ca=True)), "UntrustedRoot"),
    "forged by the root's namesake": (server(impostor(ROOT, "rsa")), "BadSignature"),
    "forged by the intermediate's namesake": (server(impostor(MIDDLE, "p384")), "BadSignature"),
    "ECDSA signature under an RSA key": (server(impostor(ROOT, "p256")), "UnsupportedAlgorithm"),
    "RSA signature under an EC key": (server(impostor(MIDDLE, "rsa")), "UnsupportedAlgorithm"),
    "RSA signature under an unknown key": (server(impostor(EDWARDS, "rsa")), "BadSignature"),
    "another host": (server(MIDDLE, names=["other"]), "WrongHost"),
}


@pytest.mark.parametrize("name", CHAINS)
def test_chain(name, verdict, tmp_path):
    leaf, expected = CHAINS[name]
    assert verdict(leaf.chain) == expected

    chain = leaf.save(tmp_path / "chain.pem")
    files = ["-CAfile", ROOT.save(tmp_path / "root.pem"), "-untrusted", chain, chain]
    judge = subprocess.run(["openssl", "verify", "-attime", str(NOW), "-verify_hostname", "localhost", *files])
    assert (judge.returncode == 0) == (expected == "Valid")


def test_names(verdict):
    chain = [server(ROOT, names=["Exact.Test", "*.q.r"])]
    for host in ("exact.test", "P.Q.R"):
        assert verdict(chain, host) == "Valid"
    for host in ("q.r", ".q.r", "s.p.q.r", "p.q.r.s", "p.exact.test", "pq.r"):
        assert verdict(chain, host) == "WrongHost"
    assert verdict([issue("localhost", ROOT)]) == "WrongHost"


def test_dates_count_unless_the_clock_is_dead(verdict):
    assert verdict([server(ROOT, valid=during(NOW, NOW))]) == "Valid"
    expired = [server(ROOT, valid=during(0, 1))]
    assert verdict(expired, now=DEAD_CLOCK) == "Valid"
    assert verdict(expired, now=DEAD_CLOCK + 1) == "Expired"


def test_what_else_a_server_sends(verdict):
    leaf = server(MIDDLE)
    assert verdict([leaf, MIDDLE, ROOT, issue("Unrelated")]) == "Valid"
    assert verdict([leaf, MIDDLE, ROOT.der[:-1]]) == "Malformed"
    assert verdict([]) == "Malformed"
    assert verdict([leaf]) == "UntrustedRoot"
    assert verdict([leaf, ROOT, MIDDLE]) == "UntrustedRoot"

    stranger = issue("Stranger", ca=True)
    assert verdict([server(stranger), stranger]) == "UntrustedRoot"
    assert verdict([server(ROOT, digest=hashes.SHA224)]) == "UnsupportedAlgorithm"


def test_unknown_extensions_are_ignored_if_they_are_whole(verdict):
    leaf = server(ROOT, extra=x509.UnrecognizedExtension(x509.ObjectIdentifier("1.2.3.4"), b"mark"))
    assert verdict([leaf]) == "Valid"
    assert verdict([leaf.der.replace(b"\4\4mark", b"\5\4mark")]) == "Malformed"
