"""The chain check on generated certificates, with `openssl verify` as a second opinion."""

import subprocess
from dataclasses import replace
from datetime import datetime, timezone
from ipaddress import ip_address, ip_network

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes

from tests.harness import BUILD
from tests.service.certificates import issue, server

NOW = 1_800_000_000
RELEASED = 1_796_083_200  # no clock that reads earlier can be right
ROOT = issue("Root", key="rsa", ca=True)
MIDDLE = issue("Middle", ROOT, key="p384", ca=True, digest=hashes.SHA384)
EDWARDS = issue("Edwards", ROOT, key="ed25519", ca=True)
EKU = x509.oid.ExtendedKeyUsageOID
UNKNOWN = x509.UnrecognizedExtension(x509.ObjectIdentifier("1.2.3.4"), b"mark")


def during(first, last):
    return [datetime.fromtimestamp(moment, timezone.utc) for moment in (first, last)]


def usage(*names):
    """A key usage with only the named bits."""
    bits = ["digital_signature", "content_commitment", "key_encipherment", "data_encipherment", "key_agreement",
            "key_cert_sign", "crl_sign", "encipher_only", "decipher_only"]
    return x509.KeyUsage(**{bit: bit in names for bit in bits})


def purposes(*oids):
    return x509.ExtendedKeyUsage(list(oids))


def constrained(permitted=None, excluded=None):
    """An authority under the root that may only vouch for some names."""
    return issue("Constrained", ROOT, ca=True, extra=[x509.NameConstraints(permitted, excluded)])


def addresses(*texts):
    return [x509.IPAddress(ip_network(text) if "/" in text else ip_address(text)) for text in texts]


def impostor(identity, key):
    """Has the name of `identity`, and another key."""
    return replace(identity, key=issue("Impostor", key=key).key)


@pytest.fixture
def verdict(tmp_path):
    def check(chain, host="localhost", now=NOW, root=ROOT):
        files = []
        for link in [root, *chain]:
            files.append(tmp_path / f"{len(files)}.der")
            files[-1].write_bytes(link if isinstance(link, bytes) else link.der)
        return subprocess.check_output([BUILD / "host" / "probe", "chain", host, str(now), *files], text=True)

    return check


CHAINS = {
    "directly under the root": (server(ROOT, digest=hashes.SHA512), "Valid"),
    "under two intermediates": (server(issue("Lower", MIDDLE, ca=True, digest=hashes.SHA512), key="rsa"), "Valid"),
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

    "an RSA key of 2048 bits": (server(ROOT, key="rsa"), "Valid"),
    "an RSA key of 512 bits": (server(MIDDLE, key="rsa512"), "WeakKey"),
    "an intermediate's RSA key of 1024 bits": (server(issue("Weak", ROOT, key="rsa1024", ca=True)), "WeakKey"),
    "for servers and clients": (server(MIDDLE, extra=[purposes(EKU.SERVER_AUTH, EKU.CLIENT_AUTH)]), "Valid"),
    "for clients only": (server(MIDDLE, extra=[purposes(EKU.CLIENT_AUTH)]), "WrongPurpose"),
    "a leaf that may sign": (server(MIDDLE, extra=[usage("digital_signature")]), "Valid"),
    "a leaf that may only sign certificates": (server(MIDDLE, extra=[usage("key_cert_sign")]), "KeyUsage"),
    "an authority that may sign certificates": (server(issue("Signer", ROOT, ca=True, extra=[usage("key_cert_sign")])),
                                                "Valid"),
    "an authority that may not": (server(issue("Signer", ROOT, ca=True, extra=[usage("digital_signature")])),
                                  "KeyUsage"),
    "within permitted names": (server(constrained([x509.DNSName("localhost")]), names=["localhost"]), "Valid"),
    "outside permitted names": (server(constrained([x509.DNSName("example.com")])), "NameConstraint"),
    "among excluded names": (server(constrained(None, [x509.DNSName("localhost")])), "NameConstraint"),
    "outside permitted addresses": (server(constrained(addresses("192.168.0.0/16")),
                                           names=["localhost", *addresses("10.0.0.1")]), "NameConstraint"),
    "among excluded addresses": (server(constrained(None, addresses("10.0.0.0/8")),
                                        names=["localhost", *addresses("10.0.0.1")]), "NameConstraint"),
    "within permitted addresses": (server(constrained(addresses("10.0.0.0/8")),
                                          names=["localhost", *addresses("10.0.0.1")]), "Valid"),
    "within a path length": (server(issue("Last", ROOT, ca=True, path_length=0)), "Valid"),
    "beyond an intermediate's path length": (server(issue("Below", issue("Last", ROOT, ca=True, path_length=0),
                                                          ca=True)), "PathLength"),
    "an unknown critical extension": (server(ROOT, extra=[UNKNOWN]), "UnknownCritical"),
}


@pytest.mark.parametrize("name", CHAINS)
def test_chain(name, verdict, tmp_path):
    leaf, expected = CHAINS[name]
    assert verdict(leaf.chain) == expected

    chain = leaf.save(tmp_path / "chain.pem")
    files = ["-CAfile", ROOT.save(tmp_path / "root.pem"), "-untrusted", chain, chain]
    judge = subprocess.run(["openssl", "verify", "-attime", str(NOW), "-verify_hostname", "localhost",
                            "-purpose", "sslserver", "-auth_level", "2", *files])
    assert (judge.returncode == 0) == (expected == "Valid")


def test_names(verdict):
    chain = [server(ROOT, names=["Exact.Test", "*.q.r"])]
    for host in ("exact.test", "P.Q.R"):
        assert verdict(chain, host) == "Valid"
    for host in ("q.r", ".q.r", "s.p.q.r", "p.q.r.s", "p.exact.test", "pq.r"):
        assert verdict(chain, host) == "WrongHost"
    assert verdict([issue("localhost", ROOT)]) == "WrongHost"


def test_dates_always_count_and_a_clock_from_before_the_release_is_wrong(verdict):
    assert verdict([server(ROOT, valid=during(NOW, NOW))]) == "Valid"
    assert verdict([server(ROOT, valid=during(0, 1))], now=RELEASED) == "Expired"
    assert verdict([server(ROOT, valid=during(RELEASED, RELEASED))], now=RELEASED) == "Valid"
    for wrong in (RELEASED - 1, 1_600_000_000, 315_532_800, 0):
        assert verdict([server(ROOT, valid=during(0, 1))], now=wrong) == "WrongClock"


def test_what_else_a_server_sends(verdict):
    leaf = server(MIDDLE)
    assert verdict([leaf, MIDDLE, ROOT, issue("Unrelated")]) == "Valid"
    assert verdict([leaf, MIDDLE, ROOT.der[:-1]]) == "Malformed"
    assert verdict([]) == "Malformed"
    assert verdict([leaf]) == "UntrustedRoot"
    assert verdict([leaf, ROOT, MIDDLE]) == "Valid"

    stranger = issue("Stranger", ca=True)
    assert verdict([server(stranger), stranger]) == "UntrustedRoot"
    assert verdict([server(ROOT, digest=hashes.SHA224)]) == "UnsupportedAlgorithm"


def test_what_a_judge_would_let_pass(verdict):
    """Limits that keep the check cheap, and rules beyond what the judge enforces by itself."""
    leaf = server(ROOT)
    assert verdict([leaf] * 10) == "Valid"
    assert verdict([leaf] * 11) == "TooLong"
    assert verdict([server(MIDDLE, extra=[usage("key_encipherment")])]) == "KeyUsage"

    # An address as the host is held to the constraints on addresses.
    by_address = server(constrained(addresses("192.168.0.0/16")), names=addresses("192.168.1.1"))
    assert verdict(by_address.chain, "192.168.1.1") == "Valid"
    assert verdict(by_address.chain, "192.168.1.2") == "WrongHost"

    # Each name is held against each subtree, so their product is bounded too.
    crowded = constrained([x509.DNSName(f"n{index}.test") for index in range(1100)])
    names = ["localhost", *(f"n{index}.test" for index in range(1000))]
    assert verdict(server(crowded, names=names).chain) == "TooLong"

    # The root's own constraints hold as well, though nothing else about it is checked.
    short = issue("Short root", ca=True, path_length=0)
    assert verdict(server(issue("Middle", short, ca=True)).chain, root=short) == "PathLength"


def test_unknown_extensions_count_only_if_critical(verdict):
    assert verdict([server(ROOT, extra=[UNKNOWN], critical=False)]) == "Valid"
    leaf = server(ROOT, extra=[UNKNOWN])
    assert verdict([leaf]) == "UnknownCritical"
    assert verdict([leaf.der.replace(b"\4\4mark", b"\5\4mark")]) == "Malformed"
