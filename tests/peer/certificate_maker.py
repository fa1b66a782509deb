"""Certificates for the table of chain cases: sound ones made with python3-cryptography, and ones taken apart and put
together again in DER to break one rule at a time, signed anew by their issuer's key."""

import base64
from dataclasses import dataclass, field
from datetime import datetime
from ipaddress import ip_address

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import dsa, ec, ed25519, padding, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

from tests.harness import BUILD

ALWAYS = (datetime(2026, 1, 1), datetime(2030, 1, 1))
LEAF_NAMES = (x509.DNSName("localhost"), x509.IPAddress(ip_address("127.0.0.1")), x509.IPAddress(ip_address("::1")))
ORGANISATION = "Kovra Test"

# Keys take long to make, so they are made once and kept in the build tree.
KEY_FOLDER = BUILD / "test-keys"
KEY_MAKERS = {
    "rsa": lambda: rsa.generate_private_key(65537, 2048),
    "rsa1024": lambda: rsa.generate_private_key(65537, 1024),
    "rsa2052": lambda: rsa.generate_private_key(65537, 2052),
    "rsa_e3": lambda: rsa.generate_private_key(3, 2048),
    "p256": lambda: ec.generate_private_key(ec.SECP256R1()),
    "p384": lambda: ec.generate_private_key(ec.SECP384R1()),
    "p521": lambda: ec.generate_private_key(ec.SECP521R1()),
    "p192": lambda: ec.generate_private_key(ec.SECP192R1()),
    "k256": lambda: ec.generate_private_key(ec.SECP256K1()),
    "dsa": lambda: dsa.generate_private_key(2048),
    "ed25519": ed25519.Ed25519PrivateKey.generate,
}
_keys = {}


def key(kind, number=0):
    """The same key for the same kind and number, in every run."""
    if (kind, number) not in _keys:
        path = KEY_FOLDER / f"{kind}-{number}.pem"
        if path.exists():
            _keys[kind, number] = serialization.load_pem_private_key(path.read_bytes(), None)
        else:
            made = KEY_MAKERS[kind]()
            KEY_FOLDER.mkdir(parents=True, exist_ok=True)
            path.write_bytes(made.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                                serialization.NoEncryption()))
            _keys[kind, number] = made
    return _keys[kind, number]


# DER, as far as certificates need it

def tlv(tag, content):
    size = len(content)
    if size < 0x80:
        return bytes([tag, size]) + content
    length = size.to_bytes((size.bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(length)]) + length + content


def seq(*parts):
    return tlv(0x30, b"".join(parts))


def oid(dotted):
    numbers = [int(part) for part in dotted.split(".")]
    encoded = bytearray([numbers[0] * 40 + numbers[1]])
    for number in numbers[2:]:
        chunk = [number & 0x7F]
        while number := number >> 7:
            chunk.insert(0, 0x80 | number & 0x7F)
        encoded += bytes(chunk)
    return tlv(0x06, bytes(encoded))


def elements(der):
    """The elements that follow one another in `der`, each as (tag, content, whole)."""
    found, at = [], 0
    while at < len(der):
        tag, first = der[at], der[at + 1]
        start, size = at + 2, first
        if first & 0x80:
            count = first & 0x7F
            start, size = at + 2 + count, int.from_bytes(der[at + 2:at + 2 + count], "big")
        found.append((tag, der[start:start + size], der[at:start + size]))
        at = start + size
    return found


def content(der):
    return elements(der)[0][1]


def extension(dotted, value, critical=False):
    return seq(oid(dotted), tlv(0x01, b"\xff") if critical else b"", tlv(0x04, value))


# Certificates

@dataclass
class Made:
    der: bytes
    key: object  # private
    name: x509.Name
    issuer: "Made | None" = None
    extra: list = field(default_factory=list)  # other certificates the server sends after this one

    @property
    def pem(self):
        text = base64.encodebytes(self.der).decode().replace("\n", "")
        lines = [text[at:at + 64] for at in range(0, len(text), 64)]
        return ("-----BEGIN CERTIFICATE-----\n" + "\n".join(lines) + "\n-----END CERTIFICATE-----\n").encode()

    @property
    def chain(self):
        """What a server sends: this one and its issuers short of the root, then the extra ones."""
        issuers = []
        at = self.issuer
        while at and at.issuer:
            issuers.append(at)
            at = at.issuer
        return [self, *issuers, *self.extra]


def name_of(common_name, organisation=ORGANISATION):
    attributes = [x509.NameAttribute(NameOID.ORGANIZATION_NAME, organisation)] if organisation else []
    if common_name:
        attributes.append(x509.NameAttribute(NameOID.COMMON_NAME, common_name))
    return x509.Name(attributes)


def usage(*names):
    bits = ["digital_signature", "content_commitment", "key_encipherment", "data_encipherment", "key_agreement",
            "key_cert_sign", "crl_sign", "encipher_only", "decipher_only"]
    return x509.KeyUsage(**{bit: bit in names for bit in bits})


AUTHORITY_USAGE = usage("key_cert_sign", "crl_sign")
SERVER = x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH])


def make(common_name, issuer=None, *, key_kind="p256", key_number=0, ca=False, path_length=None, names=None,
         valid=ALWAYS, digest=hashes.SHA256, extensions=(), subject=None, identifiers=True, constraints=True,
         key_usage=None, purposes=None, issuer_name=None, signing_key=None):
    """A certificate as an authority of the Web PKI writes it: an authority's with critical basic constraints and a
    key usage for certificates, a leaf's with its names, a key usage for signing and serverAuth. `extensions` holds
    (extension, critical) pairs; a value of None for `key_usage` or `purposes` means the default, False none."""
    private = key(key_kind, key_number)
    name = subject if subject is not None else name_of(common_name)
    signer = signing_key or (issuer.key if issuer else private)
    builder = (x509.CertificateBuilder()
               .subject_name(name)
               .issuer_name(issuer_name or (issuer.name if issuer else name))
               .public_key(private.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(valid[0]).not_valid_after(valid[1]))
    if ca and constraints:
        builder = builder.add_extension(x509.BasicConstraints(True, path_length), critical=True)
    if key_usage is None:
        key_usage = AUTHORITY_USAGE if ca else usage("digital_signature")
    if key_usage:
        builder = builder.add_extension(key_usage, critical=True)
    if purposes is None:
        purposes = False if ca else SERVER
    if purposes:
        builder = builder.add_extension(purposes, critical=False)
    if names is None and not ca:
        names = LEAF_NAMES
    if names:
        general = [n if isinstance(n, x509.GeneralName) else x509.DNSName(n) for n in names]
        builder = builder.add_extension(x509.SubjectAlternativeName(general), critical=False)
    if identifiers:
        builder = builder.add_extension(x509.SubjectKeyIdentifier.from_public_key(private.public_key()), False)
        if issuer or signing_key:
            builder = builder.add_extension(
                x509.AuthorityKeyIdentifier.from_issuer_public_key(signer.public_key()), False)
    for extension_, critical in extensions:
        builder = builder.add_extension(extension_, critical=critical)
    algorithm = None if isinstance(signer, ed25519.Ed25519PrivateKey) else digest()
    der = builder.sign(signer, algorithm).public_bytes(serialization.Encoding.DER)
    return Made(der, private, name, issuer)


def sign(tbs, signer, digest=hashes.SHA256):
    if isinstance(signer, rsa.RSAPrivateKey):
        return signer.sign(tbs, padding.PKCS1v15(), digest())
    return signer.sign(tbs, ec.ECDSA(digest()))


def rebuilt(made, edit_fields=None, *, edit_extensions=None, algorithm=None, outer_algorithm=None, after_tbs=b"",
            after_signature=b"", after_certificate=b"", signature=None, unused_bits=0, digest=hashes.SHA256,
            edit_signature=None):
    """The certificate with its signed part changed and signed again by its issuer. `edit_fields` takes and returns
    the list of the signed part's fields; `edit_extensions` the list of extensions; `edit_signature` the signature's
    bytes as made."""
    tbs, outer, _ = [whole for _, _, whole in elements(content(made.der))]
    fields = [whole for _, _, whole in elements(content(tbs))]
    if edit_extensions:
        at = next(index for index, part in enumerate(fields) if part[0] == 0xA3)
        listed = [whole for _, _, whole in elements(content(content(fields[at])))]
        fields[at] = tlv(0xA3, seq(*edit_extensions(listed)))
    if edit_fields:
        fields = edit_fields(fields)
    if algorithm:
        fields[field_index(fields, "algorithm")] = algorithm
    new_tbs = tlv(0x30, b"".join(fields) + after_tbs)
    signer = made.issuer.key if made.issuer else made.key
    value = signature if signature is not None else sign(new_tbs, signer, digest)
    value = edit_signature(value) if edit_signature else value
    der = seq(new_tbs, outer_algorithm or algorithm or outer, tlv(0x03, bytes([unused_bits]) + value)
              + after_signature) + after_certificate
    return Made(der, made.key, made.name, made.issuer, made.extra)


def field_index(fields, which):
    """Where a field stands: the version is optional, so the serial number is 0 or 1 further on."""
    order = ["serial", "algorithm", "issuer", "validity", "subject", "key"]
    return order.index(which) + (fields[0][0] == 0xA0)


def with_validity(not_before, not_after, tags=(0x17, 0x17)):
    """A validity of two texts as they are written, with their tags."""
    def edit(fields):
        fields[field_index(fields, "validity")] = seq(tlv(tags[0], not_before.encode()),
                                                       tlv(tags[1], not_after.encode()))
        return fields
    return edit




# ECDSA signatures written otherwise than DER writes them

def ecdsa_numbers(signature):
    """The contents of r and s."""
    (_, r, _), (_, s, _) = elements(content(signature))
    return r, s


def padded_r(signature):
    r, s = ecdsa_numbers(signature)
    return seq(tlv(0x02, b"\0" + r), tlv(0x02, s))


def null_after_s(signature):
    r, s = ecdsa_numbers(signature)
    return seq(tlv(0x02, r), tlv(0x02, s), b"\5\0")


def overstated(signature, by=9):
    """The sequence's length told as `by` bytes longer than it is."""
    inner = content(signature)
    return bytes([0x30, len(inner) + by]) + inner
