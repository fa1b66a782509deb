"""Makes certificates for tests. Given a folder, it makes there the authority that trusting-* programs believe."""

import subprocess
import sys
from dataclasses import dataclass
from datetime import datetime
from ipaddress import ip_address
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, ed25519, rsa
from cryptography.hazmat.primitives.serialization import Encoding, NoEncryption, PrivateFormat, load_pem_private_key

from tools.root_store import table_entry

# A host given as an address is named by an address, never by a DNS name. A guest sees its host as 10.0.2.2.
LOCAL_NAMES = ("localhost", x509.IPAddress(ip_address("127.0.0.1")), x509.IPAddress(ip_address("10.0.2.2")))
ALWAYS = (datetime(2020, 1, 1), datetime(2099, 1, 1))
LONG_AGO = (datetime(2020, 1, 1), datetime(2021, 1, 1))
KEY_MAKERS = {
    "rsa": lambda: rsa.generate_private_key(65537, 2048),
    "rsa1024": lambda: rsa.generate_private_key(65537, 1024),
    "rsa512": lambda: load_pem_private_key(subprocess.check_output(["openssl", "genrsa", "512"]), None),
    "p256": lambda: ec.generate_private_key(ec.SECP256R1()),
    "p384": lambda: ec.generate_private_key(ec.SECP384R1()),
    "ed25519": ed25519.Ed25519PrivateKey.generate,
}


@dataclass
class Identity:
    certificate: x509.Certificate
    key: object
    issuer: "Identity | None"

    @property
    def der(self):
        return self.certificate.public_bytes(Encoding.DER)

    @property
    def pem(self):
        return self.certificate.public_bytes(Encoding.PEM)

    @property
    def chain(self):
        """What a server sends: itself and its issuers, short of the root."""
        return [self, *self.issuer.chain] if self.issuer else []

    def save(self, path):
        """The chain and the key in one file, as servers take them."""
        key = self.key.private_bytes(Encoding.PEM, PrivateFormat.PKCS8, NoEncryption())
        path.write_bytes(b"".join(link.pem for link in self.chain or [self]) + key)
        return path

    @classmethod
    def load_root(cls, path):
        text = path.read_bytes()
        return cls(x509.load_pem_x509_certificate(text), load_pem_private_key(text, None), None)


def issue(name, issuer=None, *, key="p256", ca=None, path_length=None, names=(), valid=ALWAYS, digest=hashes.SHA256,
          extra=(), critical=True):
    """Without an issuer the certificate signs itself. `ca=None` leaves the basic constraints out. `extra` holds further
    extensions, all of them `critical` or not."""
    private = KEY_MAKERS[key]()
    subject = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, name)])
    builder = x509.CertificateBuilder(issuer.certificate.subject if issuer else subject, subject, private.public_key(),
                                      x509.random_serial_number(), *valid)
    if ca is not None:
        builder = builder.add_extension(x509.BasicConstraints(ca, path_length), critical=True)
    if names:
        general = [name if isinstance(name, x509.GeneralName) else x509.DNSName(name) for name in names]
        builder = builder.add_extension(x509.SubjectAlternativeName(general), critical=False)
    # As every authority writes them: its own key's identifier, and its issuer's.
    builder = builder.add_extension(x509.SubjectKeyIdentifier.from_public_key(private.public_key()), critical=False)
    if issuer:
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer.key.public_key()), critical=False)
    for extension in extra:
        builder = builder.add_extension(extension, critical=critical)
    return Identity(builder.sign(issuer.key if issuer else private, digest()), private, issuer)


def server(issuer, names=LOCAL_NAMES, **options):
    return issue("Test server", issuer, names=names, **options)


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    folder.mkdir(exist_ok=True)
    root = issue("Kovra test root", ca=True)
    server(root).save(folder / "server.pem")
    root.save(folder / "root.pem")
    (folder / "root.inc").write_text(table_entry(root.der))
