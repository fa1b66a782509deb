"""The table of chain cases: each rule of RFC 5280's path validation that a server's path can meet, RFC 6125's
name matching and the CA/Browser Forum's rules for certificates, one case or a few for each, with the answer that
the chain check must give. Every row also goes to `openssl verify -x509_strict -purpose sslserver`; where the judge
answers otherwise, the row says why, and a difference that no row explains fails the test as surely as a wrong
answer of our own. The whole table is written to build/certificate-table.txt."""

import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from datetime import datetime, timezone
from functools import cache
from ipaddress import ip_address, ip_network

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.x509.oid import ExtendedKeyUsageOID as EKU
from cryptography.x509.name import _ASN1Type
from cryptography.x509.oid import NameOID

from tests.harness import BUILD
from tests.peer.certificate_maker import (
    LEAF_NAMES, Made, content, elements, extension, field_index, key, make, name_of, null_after_s, oid, overstated,
    padded_r, rebuilt, seq, tlv, usage, with_validity)

NOW = 1_800_000_000  # 15 January 2027
RELEASED = 1_796_083_200  # 1 December 2026: no clock that reads earlier can be right
TABLE = BUILD / "certificate-table.txt"


@dataclass
class Row:
    chain: list  # of Made or DER bytes, as the server sends them, leaf first
    root: Made
    host: str = "localhost"
    now: int = NOW


def sent(leaf, *more, root=None, host="localhost", now=NOW):
    """The leaf with its issuers short of the root, and `more` after them."""
    top = leaf
    while top.issuer:
        top = top.issuer
    return Row([*leaf.chain, *more], root or top, host, now)


def alone(*chain, root, host="localhost", now=NOW):
    return Row(list(chain), root, host, now)


# The authorities that most rows share

@cache
def ROOT():
    return make("Root", key_kind="rsa", ca=True)


@cache
def MIDDLE():
    return make("Middle", ROOT(), key_kind="p384", ca=True)


def leaf(issuer=None, **options):
    return make("Server", issuer or MIDDLE(), **options)


def middle(name="Other middle", issuer=None, **options):
    return make(name, issuer or ROOT(), ca=True, key_kind=options.pop("key_kind", "p256"),
                key_number=options.pop("key_number", 1), **options)


def constrained(permitted=None, excluded=None, **options):
    return middle("Constrained", extensions=[(x509.NameConstraints(permitted, excluded), True)], **options)


def utc(moment):
    """A Unix time as the naive UTC time that certificates are made with."""
    return datetime.fromtimestamp(moment, timezone.utc).replace(tzinfo=None)


def addresses(*texts):
    return [x509.IPAddress(ip_network(text) if "/" in text else ip_address(text)) for text in texts]


def dns(*names):
    return [x509.DNSName(name) for name in names]


def directory(*organisations):
    return [x509.DirectoryName(name_of(None, organisation)) for organisation in organisations]


def common_name(tag, value, issuer=None):
    """A leaf whose subject is one common name, written in the string type `tag` as these bytes."""
    subject = seq(tlv(0x31, seq(oid("2.5.4.3"), tlv(tag, value))))
    return sent(rebuilt(leaf(issuer), set_field("subject", subject)))


DOTTED_HOST = ("a host with a final dot is no DNS name (RFC 5280, 4.2.1.10), and cannot be shown to lie outside the "
               "excluded subtree; openssl compares it as text")
EVIL = [x509.DirectoryName(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Evil Corp")]))]
BMP, UNIVERSAL = 0x1E, 0x1C


def purposes(*oids):
    return [(x509.ExtendedKeyUsage(list(oids)), False)]


def policies(*dotted, critical=False):
    infos = [x509.PolicyInformation(x509.ObjectIdentifier(number), None) for number in dotted]
    return [(x509.CertificatePolicies(infos), critical)]


def explicit(require=None, inhibit_mapping=None):
    return [(x509.PolicyConstraints(require, inhibit_mapping), True)]


OLD_CLOCK = (datetime(1979, 1, 1), datetime(2030, 1, 1))
P1, P2, ANY_POLICY = "1.3.6.1.4.1.55555.1", "1.3.6.1.4.1.55555.2", "2.5.29.32.0"
MAPPING = [(x509.UnrecognizedExtension(x509.ObjectIdentifier("2.5.29.33"), seq(seq(oid(P1), oid(P2)))), True)]
UNKNOWN = x509.UnrecognizedExtension(x509.ObjectIdentifier("1.3.6.1.4.1.55555.9"), b"\x05\x00")
OTHER_NAME = x509.OtherName(x509.ObjectIdentifier("1.3.6.1.4.1.311.20.2.3"), tlv(0x0C, b"a@example.test"))


# Edits of the DER

def extra_extension(der_extension):
    return lambda listed: [*listed, der_extension]


def replaced_extension(dotted, value, critical=False):
    wanted = oid(dotted)

    def edit(listed):
        return [extension(dotted, value, critical) if part.startswith(b"\x30", 0) and wanted in part[:len(wanted) + 4]
                else part for part in listed]
    return edit


def dropped_extension(dotted):
    wanted = oid(dotted)
    return lambda listed: [part for part in listed if content(part)[:len(wanted)] != wanted]


def marked_critical(dotted):
    """The extension as it is, but marked critical."""
    wanted = oid(dotted)
    return lambda listed: [seq(wanted, tlv(0x01, b"\xff"), elements(content(part))[-1][2])
                           if content(part)[:len(wanted)] == wanted else part for part in listed]


def set_field(which, value):
    def edit(fields):
        fields[field_index(fields, which)] = value
        return fields
    return edit


def version(number):
    """The version field as written: None for none, else the number inside [0]."""
    def edit(fields):
        if fields[0][0] == 0xA0:
            fields = fields[1:]
        return fields if number is None else [tlv(0xA0, tlv(0x02, bytes([number]))), *fields]
    return edit


def without_extensions(fields):
    return [part for part in fields if part[0] != 0xA3]


def long_lengths(fields):
    """The serial number with a length in the long form, where the short one fits."""
    at = field_index(fields, "serial")
    serial = content(fields[at])
    fields[at] = bytes([0x02, 0x81, len(serial)]) + serial
    return fields


def padded_serial(fields):
    fields[field_index(fields, "serial")] = tlv(0x02, b"\x00\x01")
    return fields


def ec_key_compressed(fields):
    at = field_index(fields, "key")
    algorithm, bits = [whole for _, _, whole in elements(content(fields[at]))]
    point = content(bits)[1:]
    x, y = point[1:33], point[33:]
    fields[at] = seq(algorithm, tlv(0x03, b"\x00" + bytes([2 + (y[-1] & 1)]) + x))
    return fields


def rsa_exponent(exponent):
    def edit(fields):
        at = field_index(fields, "key")
        algorithm, bits = [whole for _, _, whole in elements(content(fields[at]))]
        modulus = elements(content(content(bits)[1:]))[0][2]
        value = exponent.to_bytes((exponent.bit_length() + 8) // 8, "big")
        fields[at] = seq(algorithm, tlv(0x03, b"\x00" + seq(modulus, tlv(0x02, value))))
        return fields
    return edit


ECDSA_SHA256 = seq(oid("1.2.840.10045.4.3.2"))
RSA_SHA256 = seq(oid("1.2.840.113549.1.1.11"), b"\x05\x00")
RSA_PSS = seq(oid("1.2.840.113549.1.1.10"), seq())
AIA = "1.3.6.1.5.5.7.1.1"
SKI, AKI, BASIC_CONSTRAINTS, KEY_USAGE = "2.5.29.14", "2.5.29.35", "2.5.29.19", "2.5.29.15"
AIA_UNREAD = "openssl does not read the authority information when it verifies"
OCSP_AT = tlv(0x86, b"http://ocsp.example.test")
SAN = "2.5.29.17"


def leaf_with(edit=None, issuer=None, **options):
    made = leaf(issuer, **options)
    return rebuilt(made, edit) if edit else made


def leaf_extensions(edit, issuer=None, **options):
    return rebuilt(leaf(issuer, **options), edit_extensions=edit)


@cache
def ROLLOVER():
    """The root's new key, vouched for by its old one under the same name."""
    return make("Root", ROOT(), key_kind="rsa", key_number=1, ca=True, subject=ROOT().name)


@cache
def STRANGER():
    return make("Stranger", key_kind="rsa", key_number=2, ca=True)


def namesake(of, key_number=3, **options):
    """A certificate with the name of `of` and a key of its own."""
    return make(None, of.issuer, subject=of.name, ca=True, key_kind="p256", key_number=key_number, **options)


def own_key_id(number):
    return tlv(0x80, x509.SubjectKeyIdentifier.from_public_key(key("rsa", number).public_key()).digest)


def root_naming(number, *fields):
    """A root of this key whose authority key identifier holds these fields, with a leaf under it."""
    root = make("Named root", key_kind="rsa", key_number=number, ca=True, extensions=[(x509.UnrecognizedExtension(
        x509.ObjectIdentifier(AKI), seq(*fields)), False)])
    return sent(leaf(root), root=root)


def v1_root():
    made = make("Old root", key_kind="rsa", key_number=4, ca=True)
    return rebuilt(made, lambda fields: version(None)(without_extensions(fields)))


# What openssl says otherwise, and why
WHOLE_BYTES = "the CA/Browser Forum's rules (6.1.5) ask for a modulus of whole bytes; openssl takes any length"
ODD = "the CA/Browser Forum's rules (6.1.6) ask for an odd exponent of at least 3; openssl does not look"
BELIEVES_ROOTS = "a root is believed as it is: only the limits it sets count, not its dates or flags"
OPENSSL_STRICT = ("openssl's -x509_strict also asks for what the CA/Browser Forum leaves to authorities; "
                  "a browser takes it")
NO_KEY = "Kovra cannot use this kind of key, and the CA/Browser Forum does not allow it"
CLOCK = "openssl has no notion of a clock that cannot be right: it judges the dates by the time it is given"
BOUNDS = "a chain check is bounded in certificates and tries; openssl searches further"
SUFFIX = "openssl knows no public suffixes: it only asks for two labels after a wildcard"
DER_ONLY = "RFC 5280 asks for DER; openssl reads BER here"
FIRST_ISSUER = "openssl takes the first issuer that fits by name and key, and tries no other when that one fails"
UNASKED = "openssl checks policies only when it is asked to (-policy_check); RFC 5280 (6.1) always does"
FINAL_DOT = ("a host's final dot only says that its name is complete, and is dropped before any comparison as the "
             "resolver drops it; openssl compares the host as it is written")
DOTTED_NAME = "a DNS name with a final dot is none (RFC 5280, 4.2.1.6); openssl matches it to a host written alike"
NO_NAME = "a name of letters, digits and hyphens in labels that are not empty is a DNS name; openssl takes any text"
LEAF_PURPOSE = "the leaf signs the key exchange: keyEncipherment alone cannot, though openssl's purpose allows it"


# Names written byte by byte, for what python3-cryptography would not write

CN, O, OU, EMAIL = "2.5.4.3", "2.5.4.10", "2.5.4.11", "1.2.840.113549.1.9.1"
UTF8, NUMERIC, PRINTABLE, TELETEX, IA5 = 0x0C, 0x12, 0x13, 0x14, 0x16
STRING_TYPES = {"PrintableString": (PRINTABLE, "ascii"), "TeletexString": (TELETEX, "latin-1"),
                "IA5String": (IA5, "ascii"), "UTF8String": (UTF8, "utf-8"), "BMPString": (BMP, "utf-16-be"),
                "UniversalString": (UNIVERSAL, "utf-32-be")}
NO_NAME_TYPES = {"VideotexString": 0x15, "GraphicString": 0x19, "VisibleString": 0x1A, "GeneralString": 0x1B,
                 "INTEGER": 0x02, "OCTET STRING": 0x04}


def attribute(dotted, tag, value):
    return seq(oid(dotted), tlv(tag, value))


def relative(*attributes):
    """A relative name of these attributes, in the order given."""
    return tlv(0x31, b"".join(attributes))


KOVRA = relative(attribute(O, UTF8, b"Kovra Test"))


def named(*relatives):
    """A directory name for a subtree, as it is written."""
    return tlv(0xA4, seq(*relatives))


def subtrees(permitted=(), excluded=(), issuer=None):
    """An intermediate with name constraints as they are written: each subtree the DER of a GeneralName."""
    fields = [tlv(tag, b"".join(seq(name) for name in names))
              for tag, names in ((0xA0, permitted), (0xA1, excluded)) if names]
    return middle("Constrained", issuer, extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.NAME_CONSTRAINTS, seq(*fields)), True)])


def subject(*relatives, issuer=None, host="localhost", **options):
    """A leaf whose subject is these relative names, as they are written."""
    return sent(rebuilt(leaf(issuer, **options), set_field("subject", seq(*relatives))), host=host)


def by_address(*relatives, issuer):
    """A leaf known by its address alone, with no DNS name to stand for its common names."""
    return subject(*relatives, issuer=issuer, host="127.0.0.1", names=addresses("127.0.0.1"))


def narrow_root(*excluded):
    return make("Narrow root", key_kind="rsa", key_number=9, ca=True, extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.NAME_CONSTRAINTS, seq(tlv(0xA1, b"".join(seq(name) for name in excluded)))), True)])


def mail(subtree, mailbox, excluded=True):
    where = {"excluded" if excluded else "permitted": [tlv(0x81, subtree)]}
    return lambda: sent(leaf(subtrees(**where), names=[*LEAF_NAMES, x509.RFC822Name(mailbox)]))


def uri(subtree, address, excluded=True):
    where = {"excluded" if excluded else "permitted": [tlv(0x86, subtree)]}
    return lambda: sent(leaf(subtrees(**where), names=[*LEAF_NAMES, x509.UniformResourceIdentifier(address)]))


def ip(subtree, address, excluded=True):
    where = {"excluded" if excluded else "permitted": [tlv(0x87, bytes(subtree))]}
    return lambda: sent(leaf(subtrees(**where), names=["localhost", *addresses(address)]))


def dns_cn(name, excluded=True):
    """A leaf known by its address, whose common name is `name`, below a subtree of DNS names."""
    where = {"excluded": [tlv(0x82, b"example.test")]} if excluded else {
        "permitted": [tlv(0x82, b"example.test"), tlv(0x87, bytes([127, 0, 0, 0, 255, 0, 0, 0]))]}
    return lambda: by_address(KOVRA, relative(attribute(CN, UTF8, name)), issuer=subtrees(**where))


def key_identifier(*fields):
    """The authority key identifier of these fields."""
    return replaced_extension(AKI, seq(*fields))


EVIL_NAME = named(KOVRA, relative(attribute(CN, UTF8, b"Evil Corp")))
OPENSSL_ASCII_CASE = "RFC 4518 (2.3) folds the case of every letter; openssl folds only ASCII's"
OPENSSL_ASCII_SPACE = "RFC 4518 (2.2) maps every space to one; openssl maps only ASCII's"
OPENSSL_NUMERIC = ("a text is compared as Unicode whichever string type holds it (RFC 5280, 7.1); openssl compares a "
                   "NumericString as bytes of its own type")
OPENSSL_USER = ("the host of a URI follows its user (RFC 3986, 3.2); openssl takes \"user@host\" for the host, so "
                "a URI with a user cannot be shown to lie outside the subtree")
OPENSSL_QUERY = ("the host of a URI ends before its query (RFC 3986, 3.2); openssl takes \"host?query\" for the host, "
                 "so such a URI cannot be shown to lie outside the subtree")
URI_ADDRESS = ("a URI that names an address names no host that a subtree of hosts could hold or leave out; openssl "
               "compares the address as a name")
BYTE_FOR_BYTE = ("the CA/Browser Forum's rules (7.1.4.1) ask for an issuer written byte for byte as its authority's "
                 "subject; openssl compares the two as RFC 5280 (7.1) prepares them")

# One step aside from each rule of names: every string type and attribute, sets and orders of attributes, every
# kind of name in permitted and excluded subtrees, of an intermediate and of the root, and the key identifiers.
NAME_CORNERS = {
    **{f"an excluded organisation written as a {kind}": (
        lambda tag=tag, encoding=encoding: subject(relative(attribute(O, tag, "Kovra Test".encode(encoding))),
                                                   relative(attribute(CN, UTF8, b"Server")),
                                                   issuer=subtrees(excluded=[named(KOVRA)])), "NameConstraint")
       for kind, (tag, encoding) in STRING_TYPES.items()},
    **{f"a permitted common name in other case and spaces as a {kind}": (
        lambda tag=tag, encoding=encoding: subject(KOVRA, relative(attribute(CN, tag, " EVIL  corp".encode(encoding))),
                                                   issuer=subtrees([EVIL_NAME])), "Valid")
       for kind, (tag, encoding) in STRING_TYPES.items()},
    **{f"a name written as a {kind}": (lambda tag=tag: subject(KOVRA, relative(attribute(CN, tag, b"1234")),
                                                               issuer=MIDDLE()), "Malformed")
       for kind, tag in NO_NAME_TYPES.items()},
    "a name of its own structure": (lambda: subject(KOVRA, relative(attribute(CN, 0x30, tlv(UTF8, b"x"))),
                                                    issuer=MIDDLE()), "Valid"),
    "an excluded PrintableString as a NumericString": (lambda: subject(relative(attribute(O, NUMERIC, b"123")),
        issuer=subtrees(excluded=[named(relative(attribute(O, PRINTABLE, b"123")))])), "NameConstraint",
        OPENSSL_NUMERIC),
    "an excluded directory in other letter case beyond ASCII": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, "ÇÖĞ".encode())),
        issuer=subtrees(excluded=[named(KOVRA, relative(attribute(CN, UTF8, "çöğ".encode())))])), "NameConstraint",
        OPENSSL_ASCII_CASE),
    "an excluded directory with a no-break space": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, "Evil\u00a0Corp".encode())), issuer=subtrees(excluded=[EVIL_NAME])),
        "NameConstraint", OPENSSL_ASCII_SPACE),
    "an excluded directory with a tab": (lambda: subject(KOVRA, relative(attribute(CN, UTF8, b"Evil\tCorp")),
                                                         issuer=subtrees(excluded=[EVIL_NAME])), "NameConstraint"),
    "an excluded TeletexString beside a UTF8String": (lambda: subject(
        KOVRA, relative(attribute(CN, TELETEX, "Évil".encode("latin-1"))),
        issuer=subtrees(excluded=[named(KOVRA, relative(attribute(CN, UTF8, "Évil".encode())))])), "NameConstraint"),
    "an excluded set of attributes written in the other order": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, b"Evil Corp"), attribute(OU, UTF8, b"A")),
        issuer=subtrees(excluded=[named(KOVRA, relative(attribute(OU, UTF8, b"A"), attribute(CN, UTF8, b"Evil Corp")))])),
        "NameConstraint"),
    "a permitted set of attributes written in the other order": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, b"Evil Corp"), attribute(OU, UTF8, b"A")),
        issuer=subtrees([named(KOVRA, relative(attribute(OU, UTF8, b"A"), attribute(CN, UTF8, b"Evil Corp")))])),
        "Valid"),
    "a set of attributes that holds more than the excluded one": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, b"Evil Corp"), attribute(OU, UTF8, b"A")),
        issuer=subtrees(excluded=[EVIL_NAME])), "Valid"),
    "an excluded directory's relative names in another order": (lambda: subject(
        relative(attribute(CN, UTF8, b"Evil Corp")), KOVRA, issuer=subtrees(excluded=[EVIL_NAME])), "Valid"),
    "a name shorter than the excluded directory": (lambda: subject(KOVRA, issuer=subtrees(excluded=[EVIL_NAME]),
                                                                   names=LEAF_NAMES), "Valid"),
    "a name longer than the excluded directory": (lambda: subject(
        KOVRA, relative(attribute(CN, UTF8, b"Evil Corp")), relative(attribute(OU, UTF8, b"A")),
        issuer=subtrees(excluded=[EVIL_NAME])), "NameConstraint"),
    "a root that excludes a directory written as a BMPString": (lambda: (lambda root: sent(rebuilt(leaf(root), set_field(
        "subject", seq(KOVRA, relative(attribute(CN, BMP, "Evil Corp".encode("utf-16-be")))))), root=root))(
        narrow_root(EVIL_NAME)), "NameConstraint"),
    "a root that excludes an intermediate's UniversalString": (lambda: (lambda root: sent(leaf(make(
        None, root, ca=True, key_number=2, subject=x509.Name([
            x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Kovra Test"),
            x509.NameAttribute(NameOID.COMMON_NAME, "Evil Corp", _ASN1Type.UniversalString)]))), root=root))(
        narrow_root(EVIL_NAME)), "NameConstraint"),

    **{f"a common name in a {kind}": (lambda tag=tag, value=value: subject(
        KOVRA, relative(attribute(CN, tag, value)), issuer=MIDDLE()), verdict, *why)
       for kind, tag, value, verdict, *why in [
           ("UniversalString with a surrogate", UNIVERSAL, b"\0\0\xd8\0", "Malformed"),
           ("UTF8String beyond U+10FFFF", UTF8, b"\xf4\x90\x80\x80", "Malformed"),
           ("UTF8String of a five-byte form", UTF8, b"\xf8\x88\x80\x80\x80", "Malformed"),
           ("UTF8String cut inside a character", UTF8, b"ab\xc3", "Malformed"),
           ("UTF8String with an overlong NUL", UTF8, b"\xc0\x80", "Malformed"),
           ("UTF8String with an overlong form of three bytes", UTF8, b"\xe0\x80\xaf", "Malformed"),
           ("UTF8String with a noncharacter", UTF8, "\ufffe".encode(), "Valid"),
           ("BMPString with a noncharacter", BMP, b"\xff\xfe", "Valid"),
           ("NumericString with letters", NUMERIC, b"abc", "Valid"),
           ("TeletexString of any bytes", TELETEX, b"\x80\xff", "Valid"),
           ("IA5String beyond ASCII", IA5, b"Evil\xe9", "Malformed",
            "an IA5String is ASCII (X.680, 41.4); openssl takes any bytes"),
       ]},

    "a root that excludes a host of mailboxes written after an @": (lambda: (lambda root: sent(leaf(
        root, names=[*LEAF_NAMES, x509.RFC822Name("a@example.test")]), root=root))(narrow_root(tlv(
            0x81, b"@example.test"))), "NameConstraint"),
    "a root that excludes a URI host after a user": (lambda: (lambda root: sent(leaf(
        root, names=[*LEAF_NAMES, x509.UniformResourceIdentifier("https://u@example.test/")]), root=root))(
        narrow_root(tlv(0x86, b".test"))), "NameConstraint"),
    "a root that excludes an address range": (lambda: (lambda root: sent(leaf(root), root=root))(narrow_root(tlv(
        0x87, bytes([127, 0, 0, 0, 255, 0, 0, 0])))), "NameConstraint"),
    "a root that excludes a leaf's common name": (lambda: (lambda root: sent(leaf(
        root, subject=name_of("evil.example.test"), names=addresses("127.0.0.1")), host="127.0.0.1", root=root))(
        narrow_root(tlv(0x82, b"example.test"))), "NameConstraint"),

    # Texts in the other fields that hold them
    "an issuer in a BMPString of an odd length": (lambda: sent(leaf_with(set_field("issuer", seq(relative(
        attribute(O, BMP, b"\0K\0")))))), "Malformed"),
    "an issuer in a UTF8String that is not UTF-8": (lambda: sent(leaf_with(set_field("issuer", seq(relative(
        attribute(O, UTF8, b"K\xff")))))), "Malformed"),
    "a directory name among the alternative names with an overlong form": (lambda: sent(leaf_extensions(
        replaced_extension(SAN, seq(tlv(0x82, b"localhost"), named(relative(attribute(O, UTF8, b"K\xc0\xaf"))))))),
        "Malformed"),
    "a NUL inside a UTF8String": (lambda: subject(KOVRA, relative(attribute(CN, UTF8, b"Evil\0Corp")),
                                                  issuer=MIDDLE()), "Valid"),
    "a NUL inside a BMPString": (lambda: subject(KOVRA, relative(attribute(CN, BMP, "Evil\0".encode("utf-16-be"))),
                                                 issuer=MIDDLE()), "Valid"),
    "a PrintableString with a character of IA5String's": (lambda: subject(
        KOVRA, relative(attribute(CN, PRINTABLE, b"Evil@Corp")), issuer=MIDDLE()), "Valid"),
    "a policy's notice that is not UTF-8, which nothing reads": (lambda: sent(leaf(extensions=[(
        x509.UnrecognizedExtension(x509.oid.ExtensionOID.CERTIFICATE_POLICIES, seq(seq(oid(P1), seq(seq(
            oid("1.3.6.1.5.5.7.2.2"), seq(tlv(UTF8, b"bad\xff"))))))), False)])), "Valid"),

    # Mail addresses
    "an excluded host of mailboxes written after an @": (mail(b"@example.test", "a@example.test"), "NameConstraint"),
    "a permitted host of mailboxes written after an @": (mail(b"@example.test", "a@example.test", False), "Valid"),
    "a mailbox below a host written after an @": (mail(b"@.example.test", "a@b.example.test"), "Valid"),
    "an excluded mailbox in other letter case before the @": (mail(b"a@example.test", "A@example.test"), "Valid"),
    "an excluded mailbox in other letter case after the @": (mail(b"a@example.test", "a@EXAMPLE.test"),
                                                             "NameConstraint"),
    "a mailbox below an excluded host": (mail(b"example.test", "a@b.example.test"), "Valid"),
    "a mailbox below an excluded domain": (mail(b".example.test", "a@b.example.test"), "NameConstraint"),
    "a mail name without an @": (mail(b"example.test", "example.test"), "NameConstraint"),
    "an emailAddress in a UTF8String under constraints": (lambda: subject(
        KOVRA, relative(attribute(EMAIL, UTF8, b"a@other.test")), issuer=subtrees(excluded=[tlv(0x82, b"x.test")])),
        "NameConstraint"),
    "an emailAddress in a UTF8String beyond ASCII": (lambda: subject(
        KOVRA, relative(attribute(EMAIL, UTF8, "ö@other.test".encode())), issuer=MIDDLE()), "Valid"),
    "an excluded emailAddress of an intermediate": (lambda: sent(leaf(make(
        "Lower", subtrees(excluded=[tlv(0x81, b"example.test")]), ca=True, key_number=2, subject=x509.Name([
            x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Kovra Test"),
            x509.NameAttribute(NameOID.EMAIL_ADDRESS, "a@example.test")])))), "NameConstraint"),

    # A common name where no DNS name stands for it
    "an excluded common name of the leaf": (dns_cn(b"evil.example.test"), "NameConstraint"),
    "a common name outside permitted names": (dns_cn(b"evil.other.test", excluded=False), "NameConstraint"),
    "an excluded common name in capitals": (dns_cn(b"EVIL.Example.Test"), "NameConstraint"),
    "a common name of one label": (dns_cn(b"evil", excluded=False), "Valid"),
    "a common name of words": (dns_cn(b"Evil Corp"), "Valid"),
    "a common name with a final dot": (dns_cn(b"evil.example.test."), "Valid"),
    "a common name with a wildcard": (dns_cn(b"*.example.test"), "Valid"),
    "a common name with a NUL inside": (dns_cn(b"a.b\0.c"), "NameConstraint"),
    "an excluded common name with a NUL after it": (dns_cn(b"evil.example.test\0"), "NameConstraint"),
    "a common name with a NUL inside under constraints of addresses": (lambda: by_address(KOVRA, relative(
        attribute(CN, UTF8, b"a\0b")), issuer=subtrees(excluded=[tlv(0x87, bytes([10, 0, 0, 0, 255, 0, 0, 0]))])),
        "NameConstraint"),
    "an excluded common name with a hyphen beside a dot": (dns_cn(b"a-.example.test"), "Valid"),
    "an excluded common name that begins with a hyphen": (dns_cn(b"-a.example.test"), "Valid"),
    "an excluded common name that begins with an underscore": (dns_cn(b"_a.example.test"), "NameConstraint"),
    "an excluded common name as a BMPString": (lambda: by_address(KOVRA, relative(attribute(
        CN, BMP, "evil.example.test".encode("utf-16-be"))), issuer=subtrees(excluded=[tlv(0x82, b"example.test")])),
        "NameConstraint"),
    "an excluded second common name": (lambda: by_address(KOVRA, relative(attribute(CN, UTF8, b"Server")), relative(
        attribute(CN, UTF8, b"evil.example.test")), issuer=subtrees(excluded=[tlv(0x82, b"example.test")])),
        "NameConstraint"),
    "an excluded common name beside a URI alone": (lambda: sent(leaf(subtrees(excluded=[tlv(0x82, b"example.test")]),
        subject=name_of("evil.example.test"), names=[*addresses("127.0.0.1"),
                                                     x509.UniformResourceIdentifier("https://x.test/")]),
        host="127.0.0.1"), "NameConstraint"),
    "an excluded common name beside a DNS name": (lambda: sent(leaf(subtrees(excluded=[tlv(0x82, b"example.test")]),
                                                                    subject=name_of("evil.example.test"))), "Valid"),
    "an excluded common name of an intermediate": (lambda: sent(leaf(make("a.example.test", subtrees(
        excluded=[tlv(0x82, b"example.test")]), ca=True, key_number=2))), "Valid"),

    # URIs
    "an excluded URI host after a user": (uri(b"evil.example.test", "https://user@evil.example.test/"),
                                          "NameConstraint", OPENSSL_USER),
    "a permitted URI host after a user": (uri(b"evil.example.test", "https://user@evil.example.test/", False),
                                          "NameConstraint"),
    "a URI host after a user below an excluded domain": (uri(b".example.test", "https://u@evil.example.test/"),
                                                         "NameConstraint"),
    "an excluded URI host before a port": (uri(b"evil.example.test", "https://evil.example.test:8443/"),
                                           "NameConstraint"),
    "a permitted URI host before a port": (uri(b"evil.example.test", "https://evil.example.test:8443/", False),
                                           "Valid"),
    "an excluded URI host before a query": (uri(b"evil.example.test", "https://evil.example.test?x"),
                                            "NameConstraint", OPENSSL_QUERY),
    "a permitted URI host before a query": (uri(b"evil.example.test", "https://evil.example.test?x", False),
                                            "NameConstraint"),
    "an excluded URI host in capitals": (uri(b"evil.example.test", "https://EVIL.example.test/"), "NameConstraint"),
    "an excluded URI host without a path": (uri(b"evil.example.test", "https://evil.example.test"),
                                            "NameConstraint"),
    "a URI without a host under constraints": (uri(b"evil.example.test", "urn:x:evil.example.test"),
                                               "NameConstraint"),
    "a URI below a permitted host": (uri(b"example.test", "https://a.example.test/", False), "NameConstraint"),
    "a permitted URI host with a final dot": (uri(b"example.test", "https://example.test./", False),
                                              "NameConstraint"),
    "a URI of an IPv4 address under excluded hosts": (uri(b".example.test", "https://127.0.0.1/"), "NameConstraint",
                                                      URI_ADDRESS),
    "a URI of an IPv6 address under excluded hosts": (uri(b".example.test", "https://[::1]/"), "NameConstraint",
                                                      URI_ADDRESS),
    "a URI of an address under permitted hosts": (uri(b".example.test", "https://127.0.0.1/", False),
                                                  "NameConstraint"),

    # Addresses and their masks
    "an address in an excluded /16": (ip([127, 0, 0, 0, 255, 255, 0, 0], "127.0.0.1"), "NameConstraint"),
    "an address in an excluded /0": (ip([0] * 8, "127.0.0.1"), "NameConstraint"),
    "an address beside an excluded /32": (ip([127, 0, 0, 2, *[255] * 4], "127.0.0.1"), "Valid"),
    "an IPv6 address in a permitted /128": (ip([0] * 15 + [1] + [255] * 16, "::1", False), "Valid"),
    "an IPv6 address in an excluded /0": (ip([0] * 32, "::1"), "NameConstraint"),
    "an IPv4 address as IPv6 beside an excluded IPv4 range": (ip([127, 0, 0, 0, 255, 0, 0, 0], "::ffff:127.0.0.1"),
                                                              "Valid"),
    "an IPv6 address under permitted IPv4 ranges": (ip([127, 0, 0, 0, 255, 0, 0, 0], "::1", False),
                                                    "NameConstraint"),

    # DNS subtrees
    "an excluded DNS name with a final dot": (lambda: sent(leaf(subtrees(excluded=[tlv(0x82, b"localhost.")]))),
                                              "Valid"),
    "the host under a permitted domain of names below it": (lambda: sent(leaf(subtrees([tlv(0x82, b".localhost")]))),
                                                            "NameConstraint"),
    "an empty excluded DNS name": (lambda: sent(leaf(subtrees(excluded=[tlv(0x82, b"")]))), "NameConstraint"),

    # Key identifiers and issuers
    "a leaf whose key identifier names another key": (lambda: sent(leaf_extensions(key_identifier(own_key_id(2)))),
                                                      "KeyIdentifier"),
    "an intermediate whose key identifier names another key": (lambda: sent(leaf(rebuilt(
        middle(), edit_extensions=key_identifier(own_key_id(2))))), "KeyIdentifier"),
    "an intermediate whose key identifier names only a serial number": (lambda: sent(leaf(rebuilt(
        middle(), edit_extensions=key_identifier(tlv(0x82, b"\7"))))), "KeyIdentifier"),
    "a leaf whose key identifier names another issuer and serial": (lambda: sent(leaf_extensions(key_identifier(
        tlv(0x80, x509.SubjectKeyIdentifier.from_public_key(MIDDLE().key.public_key()).digest),
        tlv(0xA1, tlv(0xA4, name_of("Root").public_bytes())), tlv(0x82, b"\7")))), "KeyIdentifier"),
    "an issuer written in another string type than its authority's subject": (lambda: sent(leaf_with(set_field(
        "issuer", seq(relative(attribute(O, PRINTABLE, b"Kovra Test")), relative(attribute(CN, PRINTABLE, b"Middle")))))),
        "UntrustedRoot", BYTE_FOR_BYTE),
    "an issuer written in other letter case than its authority's subject": (lambda: sent(leaf_with(set_field(
        "issuer", seq(relative(attribute(O, UTF8, b"KOVRA TEST")), relative(attribute(CN, UTF8, b"Middle")))))),
        "UntrustedRoot", BYTE_FOR_BYTE),
}

CASES = {
    # Sound paths
    "leaf under the root": (lambda: sent(leaf(ROOT())), "Valid"),
    "leaf under an intermediate": (lambda: sent(leaf()), "Valid"),
    "under two intermediates": (lambda: sent(leaf(middle("Lower", MIDDLE(), key_kind="rsa"))), "Valid"),
    "RSA leaf": (lambda: sent(leaf(key_kind="rsa")), "Valid"),
    "P-384 leaf": (lambda: sent(leaf(key_kind="p384")), "Valid"),
    "RSA key with exponent 3": (lambda: sent(leaf(key_kind="rsa_e3")), "Valid"),
    "SHA-384 signature under RSA": (lambda: sent(leaf(ROOT(), digest=hashes.SHA384)), "Valid"),
    "SHA-512 signature under RSA": (lambda: sent(leaf(ROOT(), digest=hashes.SHA512)), "Valid"),
    "ECDSA with SHA-384": (lambda: sent(leaf(digest=hashes.SHA384)), "Valid"),
    "ECDSA with SHA-512": (lambda: sent(leaf(digest=hashes.SHA512)), "Valid"),
    "the root sent along": (lambda: sent(leaf(), ROOT()), "Valid"),
    "an unrelated certificate sent along": (lambda: sent(leaf(), STRANGER()), "Valid"),
    "an intermediate sent twice": (lambda: sent(leaf(), MIDDLE()), "Valid"),
    "intermediates out of order": (lambda: (lambda lower: alone(leaf(lower), ROOT(), MIDDLE(), lower,
                                                                 root=ROOT()))(middle("Lower", MIDDLE())), "Valid"),
    "leaf for servers and clients": (lambda: sent(leaf(purposes=x509.ExtendedKeyUsage(
        [EKU.SERVER_AUTH, EKU.CLIENT_AUTH]))), "Valid"),
    "leaf without key usage and purposes": (lambda: sent(leaf(key_usage=False, purposes=False)), "Valid"),
    "leaf marked as no authority": (lambda: sent(leaf(extensions=[(x509.BasicConstraints(False, None), True)])),
                                    "Valid"),
    "leaf without a subject, alternative names critical": (lambda: sent(rebuilt(
        leaf(subject=x509.Name([])), edit_extensions=replaced_extension(
            SAN, x509.SubjectAlternativeName(list(LEAF_NAMES)).public_bytes(), critical=True))), "Valid"),
    "a serial number of 20 bytes": (lambda: sent(leaf_with(set_field("serial", tlv(0x02, b"\x7f" * 20)))), "Valid"),
    "RSA signature without NULL parameters": (lambda: sent(rebuilt(leaf(ROOT()), algorithm=seq(
        oid("1.2.840.113549.1.1.11")))), "Valid"),
    "a time after 2049 as GeneralizedTime": (lambda: sent(leaf(valid=(datetime(2026, 1, 1),
                                                                       datetime(2051, 1, 1)))), "Valid"),
    "valid from this very second": (lambda: sent(leaf(valid=(utc(NOW), utc(NOW + 9))), now=NOW), "Valid"),
    "valid to this very second": (lambda: sent(leaf(valid=(utc(NOW - 9), utc(NOW))), now=NOW), "Valid",
                                  "RFC 5280 (4.1.2.5) counts both ends into the validity; openssl counts the last out"),
    "authority information access": (lambda: sent(leaf_extensions(extra_extension(extension(
        AIA, seq(seq(oid("1.3.6.1.5.5.7.48.1"), OCSP_AT)))))), "Valid"),
    "an unknown extension that is not critical": (lambda: sent(leaf(extensions=[(UNKNOWN, False)])), "Valid"),
    "policies on the leaf": (lambda: sent(leaf(extensions=policies(P1))), "Valid"),
    "policies marked critical on the leaf": (lambda: sent(leaf(extensions=policies(P1, critical=True))), "Valid"),
    "policies marked critical on an intermediate": (lambda: sent(leaf(middle(extensions=policies(
        ANY_POLICY, critical=True)))), "Valid"),
    "a version 1 root": (lambda: (lambda old: sent(leaf(old), root=old))(v1_root()), "NotCa"),
    "an expired root": (lambda: (lambda old: sent(leaf(old), root=old))(make(
        "Expired root", key_kind="rsa", key_number=5, ca=True, valid=(datetime(2016, 1, 1), datetime(2026, 1, 1)))),
        "Valid", BELIEVES_ROOTS),
    "a private suffix under a wildcard": (lambda: sent(leaf(names=["*.github.io"]), host="kovra.github.io"), "Valid"),

    # Validity
    "expired leaf": (lambda: sent(leaf(valid=(utc(NOW - 99), utc(NOW - 1)))), "Expired"),
    "leaf not yet valid": (lambda: sent(leaf(valid=(utc(NOW + 1), utc(NOW + 99)))), "Expired"),
    "expired intermediate": (lambda: sent(leaf(middle(valid=(utc(NOW - 99), utc(NOW - 1))))), "Expired"),
    "intermediate not yet valid": (lambda: sent(leaf(middle(valid=(utc(NOW + 1), utc(NOW + 99))))),
                                   "Expired"),
    "leaf that ends before it begins": (lambda: sent(leaf_with(with_validity("270201000000Z", "270101000000Z"))),
                                        "Expired"),
    "a clock in 1980": (lambda: (lambda old: sent(leaf(old, valid=OLD_CLOCK), root=old, now=315_532_800))(make(
        "Clock root", key_kind="rsa", key_number=3, ca=True, valid=OLD_CLOCK)), "WrongClock", CLOCK),
    "a clock a second before the release": (lambda: sent(leaf(), now=RELEASED - 1), "WrongClock", CLOCK),

    # Names
    "another host": (lambda: sent(leaf(names=["other.test"])), "WrongHost"),
    "the host only in the common name": (lambda: sent(make("localhost", MIDDLE(), names=[])), "WrongHost",
                                         "openssl falls back to the common name where there is no DNS name; RFC 6125 "
                                         "leaves that to the past, and the CA/Browser Forum's rules never ask for it"),
    "upper case in the certificate": (lambda: sent(leaf(names=["LocalHost"])), "Valid"),
    "upper case in the host": (lambda: sent(leaf(), host="LOCALHOST"), "Valid"),
    "a wildcard for one label": (lambda: sent(leaf(names=["*.example.test"]), host="a.example.test"), "Valid"),
    "a wildcard for two labels": (lambda: sent(leaf(names=["*.example.test"]), host="a.b.example.test"),
                                  "WrongHost"),
    "a wildcard for none": (lambda: sent(leaf(names=["*.example.test"]), host="example.test"), "WrongHost"),
    "a wildcard inside a label": (lambda: sent(leaf(names=["f*.example.test"]), host="foo.example.test"),
                                  "WrongHost", "the CA/Browser Forum allows a wildcard only as the whole left-most "
                                               "label; openssl also takes one inside a label"),
    "a wildcard as a whole name": (lambda: sent(leaf(names=["*"]), host="test"), "WrongHost"),
    "a wildcard below the left-most label": (lambda: sent(leaf(names=["a.*.example.test"]),
                                                          host="a.b.example.test"), "WrongHost"),
    "two wildcards": (lambda: sent(leaf(names=["*.*.example.test"]), host="a.b.example.test"), "WrongHost"),
    "a wildcard over .com": (lambda: sent(leaf(names=["*.com"]), host="a.com"), "WrongHost"),
    "a wildcard over .co.uk": (lambda: sent(leaf(names=["*.co.uk"]), host="a.co.uk"), "WrongHost", SUFFIX),
    "a wildcard over .xn--p1ai": (lambda: sent(leaf(names=["*.xn--p1ai"]), host="a.xn--p1ai"), "WrongHost"),
    "a wildcard over a whole unlisted top-level name": (lambda: sent(leaf(names=["*.internal"]), host="a.internal"),
                                                        "WrongHost"),
    "a wildcard over a suffix that a list wildcard makes": (lambda: sent(leaf(names=["*.kovra.ck"]),
                                                                         host="a.kovra.ck"), "WrongHost", SUFFIX),
    "a wildcard over an exception to a list wildcard": (lambda: sent(leaf(names=["*.www.ck"]), host="a.www.ck"),
                                                        "Valid"),
    "a wildcard over a registered name": (lambda: sent(leaf(names=["*.kovra.co.uk"]), host="a.kovra.co.uk"),
                                          "Valid"),
    "a wildcard over an IDN name": (lambda: sent(leaf(names=["*.xn--80ak6aa92e.com"]), host="a.xn--80ak6aa92e.com"),
                                    "Valid"),
    "a wildcard as the host": (lambda: sent(leaf(names=["*.example.test"]), host="*.example.test"), "WrongHost",
                                 "a '*' makes no host name; openssl compares it as text with the certificate's"),
    "a final dot on the host": (lambda: sent(leaf(), host="localhost."), "Valid", FINAL_DOT),
    "a final dot on the host and the name": (lambda: sent(leaf(names=["localhost."]), host="localhost."), "WrongHost",
                                             DOTTED_NAME),
    "a final dot on the name": (lambda: sent(leaf(names=["localhost."])), "WrongHost"),
    "a final dot on the host and a wildcard over .com": (lambda: sent(leaf(names=["*.com."]), host="google.com."),
                                                         "WrongHost"),
    "a final dot on the host and a wildcard over .co.uk": (lambda: sent(leaf(names=["*.co.uk."]), host="bank.co.uk."),
                                                           "WrongHost"),
    "a wildcard with a final dot": (lambda: sent(leaf(names=["*.example.test."]), host="a.example.test."),
                                    "WrongHost"),
    "two dots in a row": (lambda: sent(leaf(names=["a..example.test"]), host="a..example.test"), "WrongHost",
                          NO_NAME),
    "a space in a name": (lambda: sent(leaf(names=["ex ample.test"]), host="ex ample.test"), "WrongHost", NO_NAME),
    "an IPv6 host in brackets": (lambda: sent(leaf(), host="[::1]"), "WrongHost"),
    "an IPv4 host in an address name": (lambda: sent(leaf(), host="127.0.0.1"), "Valid"),
    "an IPv6 host in an address name": (lambda: sent(leaf(), host="::1"), "Valid"),
    "an IPv4 host spelt in a DNS name": (lambda: sent(leaf(names=["localhost", "127.0.0.1"]), host="127.0.0.1"),
                                         "WrongHost"),
    "an IPv6 host spelt in a DNS name": (lambda: sent(leaf(names=["::1"]), host="::1"), "WrongHost"),
    "another address": (lambda: sent(leaf(), host="127.0.0.2"), "WrongHost"),
    "a name host with only an address name": (lambda: sent(leaf(names=addresses("127.0.0.1"))), "WrongHost"),
    "an IPv4 host and only its IPv6 form": (lambda: sent(leaf(names=addresses("::ffff:127.0.0.1")),
                                                         host="127.0.0.1"), "WrongHost"),

    # Basic constraints and path length
    "intermediate without basic constraints": (lambda: sent(leaf(middle(constraints=False))), "NotCa"),
    "intermediate that is no authority": (lambda: sent(leaf(middle(constraints=False, extensions=[
        (x509.BasicConstraints(False, None), True)]))), "NotCa"),
    "leaf that is an authority": (lambda: sent(make("Server", MIDDLE(), ca=True, names=LEAF_NAMES,
                                                    key_usage=usage("digital_signature", "key_cert_sign"),
                                                    purposes=x509.ExtendedKeyUsage([EKU.SERVER_AUTH]))), "LeafIsCa",
                                  "the CA/Browser Forum's rules (7.1.2.7) make a server's certificate no authority; "
                                  "openssl takes one"),
    "within a path length of 0": (lambda: sent(leaf(middle(path_length=0))), "Valid"),
    "beyond a path length of 0": (lambda: sent(leaf(middle("Below", middle(path_length=0), key_number=2))),
                                  "PathLength"),
    "within a path length of 1": (lambda: sent(leaf(middle("Below", middle(path_length=1), key_number=2))), "Valid"),
    "beyond a path length of 1": (lambda: sent(leaf(middle("Lowest", middle("Below", middle(path_length=1),
                                                                              key_number=2), key_number=3))),
                                  "PathLength"),
    "beyond the root's path length": (lambda: (lambda short: sent(leaf(middle(issuer=short)), root=short))(make(
        "Short root", key_kind="rsa", key_number=6, ca=True, path_length=0)), "PathLength"),
    "a self-issued intermediate under a path length of 0": (lambda: (lambda upper: sent(leaf(make(
        "Upper", upper, ca=True, key_number=2, subject=upper.name))))(middle("Upper", path_length=0)), "Valid"),

    # Key usage
    "leaf that may only encipher keys": (lambda: sent(leaf(key_kind="rsa", key_usage=usage("key_encipherment"))),
                                         "KeyUsage", LEAF_PURPOSE),
    "leaf that may only sign certificates": (lambda: sent(leaf(key_usage=usage("key_cert_sign"))), "KeyUsage"),
    "intermediate that may not sign certificates": (lambda: sent(leaf(middle(key_usage=usage("digital_signature")))),
                                                    "KeyUsage"),
    "intermediate without key usage": (lambda: sent(leaf(middle(key_usage=False))), "Valid", OPENSSL_STRICT),
    "root that may not sign certificates": (lambda: (lambda weak: sent(leaf(weak), root=weak))(make(
        "Signing root", key_kind="rsa", key_number=7, ca=True, key_usage=usage("digital_signature", "crl_sign"))),
        "KeyUsage"),

    # Extended key usage
    "leaf for clients only": (lambda: sent(leaf(purposes=x509.ExtendedKeyUsage([EKU.CLIENT_AUTH]))), "WrongPurpose"),
    "leaf for mail only": (lambda: sent(leaf(purposes=x509.ExtendedKeyUsage([EKU.EMAIL_PROTECTION]))),
                           "WrongPurpose"),
    "leaf for any purpose but named none": (lambda: sent(leaf(purposes=x509.ExtendedKeyUsage(
        [EKU.ANY_EXTENDED_KEY_USAGE]))), "WrongPurpose"),
    "intermediate for servers": (lambda: sent(leaf(middle(purposes=x509.ExtendedKeyUsage([EKU.SERVER_AUTH])))),
                                 "Valid"),
    "intermediate for any purpose": (lambda: sent(leaf(middle(purposes=x509.ExtendedKeyUsage(
        [EKU.ANY_EXTENDED_KEY_USAGE])))), "WrongPurpose"),
    "intermediate for clients only": (lambda: sent(leaf(middle(purposes=x509.ExtendedKeyUsage([EKU.CLIENT_AUTH])))),
                                      "WrongPurpose"),
    "upper intermediate for clients only": (lambda: sent(leaf(middle("Lower", middle(
        purposes=x509.ExtendedKeyUsage([EKU.CLIENT_AUTH])), key_number=2))), "WrongPurpose"),
    "intermediate for code only": (lambda: sent(leaf(middle(purposes=x509.ExtendedKeyUsage([EKU.CODE_SIGNING])))),
                                   "WrongPurpose"),
    "root for clients only": (lambda: (lambda client: sent(leaf(client), root=client))(make(
        "Client root", key_kind="rsa", key_number=8, ca=True, purposes=x509.ExtendedKeyUsage([EKU.CLIENT_AUTH]))),
        "WrongPurpose"),

    # Name constraints
    "within permitted names": (lambda: sent(leaf(constrained(dns("localhost")), names=["localhost"])), "Valid"),
    "outside permitted names": (lambda: sent(leaf(constrained(dns("example.test")))), "NameConstraint"),
    "among excluded names": (lambda: sent(leaf(constrained(None, dns("localhost")))), "NameConstraint"),
    "a host below an excluded name": (lambda: sent(leaf(constrained(None, dns("example.test")),
                                                        names=["a.example.test"]), host="a.example.test"),
                                      "NameConstraint"),
    "a host below an excluded name, with a final dot": (lambda: sent(leaf(constrained(None, dns("example.test")),
                                                                           names=["evil.example.test"]),
                                                                      host="evil.example.test."), "NameConstraint"),
    "a dotted name below an excluded name, for the dotted host": (lambda: sent(leaf(constrained(
        None, dns("example.test")), names=["evil.example.test."]), host="evil.example.test."), "WrongHost",
        DOTTED_NAME),
    "a dotted name below an excluded name, beside the host's": (lambda: sent(leaf(constrained(
        None, dns("example.test")), names=["localhost", "evil.example.test."])), "NameConstraint",
        "a DNS name with a final dot is none (RFC 5280, 4.2.1.10), and cannot be shown to lie outside the excluded "
        "subtree; openssl compares it as text"),
    "a dotted wildcard below an excluded name": (lambda: sent(leaf(constrained(None, dns("example.test")),
                                                                   names=["*.example.test."]), host="a.example.test."),
                                                 "WrongHost"),
    "an excluded name that ends another's label": (lambda: sent(leaf(constrained(None, dns("ample.test")),
                                                                      names=["example.test"]), host="example.test"),
                                                   "Valid"),
    "a wildcard that reaches an excluded name": (lambda: sent(leaf(constrained(None, dns("bad.example.test")),
                                                                   names=["*.example.test"]),
                                                              host="good.example.test"), "NameConstraint",
                                                 "an excluded subtree holds against every name a wildcard can stand "
                                                 "for; openssl compares the wildcard as it is written"),
    "a wildcard within permitted names": (lambda: sent(leaf(constrained(dns("example.test")),
                                                            names=["*.example.test"]), host="a.example.test"),
                                          "Valid"),
    "within permitted addresses": (lambda: sent(leaf(constrained(addresses("127.0.0.0/8", "::1/128")),
                                                     names=addresses("127.0.0.1", "::1")), host="127.0.0.1"),
                                   "Valid"),
    "outside permitted addresses": (lambda: sent(leaf(constrained(addresses("10.0.0.0/8")),
                                                      names=addresses("127.0.0.1")), host="127.0.0.1"),
                                    "NameConstraint"),
    "among excluded addresses": (lambda: sent(leaf(constrained(None, addresses("127.0.0.0/8")),
                                                   names=addresses("127.0.0.1")), host="127.0.0.1"), "NameConstraint"),
    "among excluded IPv6 addresses": (lambda: sent(leaf(constrained(None, addresses("::/64")),
                                                        names=addresses("::1")), host="::1"), "NameConstraint"),
    "names of a kind that is not constrained": (lambda: sent(leaf(constrained(addresses("10.0.0.0/8")),
                                                                  names=["localhost"])), "Valid"),
    "within a permitted directory": (lambda: sent(leaf(constrained(directory("Kovra Test")))), "Valid"),
    "outside a permitted directory": (lambda: sent(leaf(constrained(directory("Other")))), "NameConstraint"),
    "in an excluded directory": (lambda: sent(leaf(constrained(None, directory("Kovra Test")))), "NameConstraint"),
    "an intermediate outside a permitted directory": (lambda: sent(leaf(make(
        "Lower", constrained(directory("Kovra Test")), ca=True, key_number=2, subject=name_of("Lower", "Other")))),
        "NameConstraint"),
    "an excluded directory in other letter case": (lambda: sent(leaf(constrained(None, directory("KOVRA TEST")))),
                                                   "NameConstraint"),
    "a directory name among the alternative names": (lambda: sent(leaf(constrained(None, directory("Evil")),
                                                                       names=[*LEAF_NAMES, *directory("Evil")])),
                                                     "NameConstraint"),
    "an excluded directory written as a BMPString": (lambda: common_name(
        BMP, "Evil Corp".encode("utf-16-be"), constrained(None, EVIL)), "NameConstraint"),
    "an excluded directory written as a UniversalString": (lambda: common_name(
        UNIVERSAL, "Evil Corp".encode("utf-32-be"), constrained(None, EVIL)), "NameConstraint"),
    "an excluded directory with other spaces": (lambda: common_name(
        0x0C, b"  evil   CORP ", constrained(None, EVIL)), "NameConstraint"),
    "a permitted directory written as a BMPString": (lambda: sent(leaf(constrained([x509.DirectoryName(x509.Name([
        x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Kovra Test", _ASN1Type.BMPString)]))]))), "Valid"),
    "a BMPString of an odd length": (lambda: common_name(BMP, b"\0E\0v\0"), "Malformed"),
    "a BMPString with a surrogate": (lambda: common_name(BMP, b"\xd8\x00\xdc\x00"), "Malformed"),
    "a UniversalString of three bytes": (lambda: common_name(UNIVERSAL, b"\0\0E"), "Malformed"),
    "a UniversalString beyond Unicode": (lambda: common_name(UNIVERSAL, b"\0\x11\0\0"), "Malformed"),
    "a UTF8String that is not UTF-8": (lambda: common_name(0x0C, b"Evil\xff"), "Malformed"),
    "a UTF8String with an overlong form": (lambda: common_name(0x0C, b"Evil\xc0\xaf"), "Malformed"),
    "a UTF8String with a surrogate": (lambda: common_name(0x0C, b"Evil\xed\xa0\x80"), "Malformed"),
    "a PrintableString with a byte beyond ASCII": (lambda: common_name(0x13, b"Evil\xe9"), "Malformed",
                                                    "a PrintableString is ASCII (X.680, 41.4); openssl takes any "
                                                    "bytes"),
    "within permitted mail domains": (lambda: sent(leaf(constrained([x509.RFC822Name("example.test")]),
                                                        names=[*LEAF_NAMES, x509.RFC822Name("a@example.test")])),
                                      "Valid"),
    "outside permitted mail domains": (lambda: sent(leaf(constrained([x509.RFC822Name("example.test")]),
                                                         names=[*LEAF_NAMES, x509.RFC822Name("a@other.test")])),
                                       "NameConstraint"),
    "an excluded mailbox": (lambda: sent(leaf(constrained(None, [x509.RFC822Name("a@example.test")]),
                                              names=[*LEAF_NAMES, x509.RFC822Name("a@example.test")])),
                            "NameConstraint"),
    "a mail address in the subject outside permitted ones": (lambda: sent(leaf(constrained(
        [x509.RFC822Name("example.test")]), subject=x509.Name([
            x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Kovra Test"),
            x509.NameAttribute(NameOID.EMAIL_ADDRESS, "a@other.test")]))), "NameConstraint"),
    "outside permitted URI hosts": (lambda: sent(leaf(constrained([x509.UniformResourceIdentifier(".example.test")]),
                                                      names=[*LEAF_NAMES, x509.UniformResourceIdentifier(
                                                          "https://other.test/")])), "NameConstraint"),
    "an excluded mail domain written with a final dot": (lambda: sent(leaf(constrained(
        None, [x509.RFC822Name("example.test")]), names=[*LEAF_NAMES, x509.RFC822Name("a@example.test.")])),
        "NameConstraint", DOTTED_HOST),
    "an excluded URI host written with a final dot": (lambda: sent(leaf(constrained(
        None, [x509.UniformResourceIdentifier("example.test")]),
        names=[*LEAF_NAMES, x509.UniformResourceIdentifier("https://example.test./")])), "NameConstraint",
        DOTTED_HOST),
    "a permitted URI host that ends another's label": (lambda: sent(leaf(constrained(
        [x509.UniformResourceIdentifier(".ample.test")]),
        names=[*LEAF_NAMES, x509.UniformResourceIdentifier("https://a.example.test/")])), "NameConstraint"),
    "within permitted URI hosts": (lambda: sent(leaf(constrained([x509.UniformResourceIdentifier(".example.test")]),
                                                     names=[*LEAF_NAMES, x509.UniformResourceIdentifier(
                                                         "https://a.example.test/")])), "Valid"),
    "an other name under constraints on other names": (lambda: sent(leaf(constrained([OTHER_NAME]),
                                                                         names=[*LEAF_NAMES, OTHER_NAME])),
                                                       "NameConstraint"),
    "constraints of the root": (lambda: (lambda narrow: sent(leaf(narrow), root=narrow))(make(
        "Narrow root", key_kind="rsa", key_number=9, ca=True,
        extensions=[(x509.NameConstraints(dns("example.test"), None), True)])), "NameConstraint"),
    "constraints not marked critical": (lambda: sent(leaf(middle(extensions=[(x509.NameConstraints(
        dns("localhost"), None), False)]), names=["localhost"])), "Valid"),
    "constraints with a minimum": (lambda: sent(leaf(middle(extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.NAME_CONSTRAINTS, seq(tlv(0xA0, seq(tlv(0x82, b"localhost"), tlv(0x80, b"\x01"))))),
        True)]))), "Malformed"),
    "constraints that are empty": (lambda: sent(leaf(middle(extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.NAME_CONSTRAINTS, seq()), True)]))), "Malformed",
        "RFC 5280 (4.2.1.10) forbids an empty one; openssl reads it as no constraint"),
    "an address constraint whose mask has gaps": (lambda: sent(leaf(middle(extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.NAME_CONSTRAINTS, seq(tlv(0xA0, seq(tlv(0x87, bytes([127, 0, 0, 0, 255, 0, 255, 0])))))),
        True)]))), "Malformed"),

    # Policies
    "an explicit policy kept": (lambda: sent(leaf(middle(extensions=[*policies(P1), *explicit(0)]),
                                                  extensions=policies(P1))), "Valid"),
    "an explicit policy that the leaf leaves out": (lambda: sent(leaf(middle(extensions=[*policies(P1),
                                                                                         *explicit(0)]))), "Policy", UNASKED),
    "an explicit policy that the leaf changes": (lambda: sent(leaf(middle(extensions=[*policies(P1), *explicit(0)]),
                                                                   extensions=policies(P2))), "Policy", UNASKED),
    "an explicit policy under anyPolicy": (lambda: sent(leaf(middle(extensions=[*policies(ANY_POLICY),
                                                                                *explicit(0)]),
                                                             extensions=policies(P2))), "Valid"),
    "anyPolicy inhibited": (lambda: sent(leaf(middle(extensions=[*policies(ANY_POLICY), *explicit(0), (
        x509.InhibitAnyPolicy(0), True)]), extensions=policies(ANY_POLICY))), "Policy", UNASKED),
    "a policy named under an inhibited anyPolicy": (lambda: sent(leaf(middle(extensions=[
        *policies(ANY_POLICY), *explicit(0), (x509.InhibitAnyPolicy(0), True)]), extensions=policies(P2))), "Valid"),
    "an explicit policy required one step down": (lambda: sent(leaf(middle("Lower", middle(extensions=[
        *policies(P1), *explicit(1)]), key_number=2, extensions=policies(P1)))), "Policy", UNASKED),
    "a policy mapped on the way": (lambda: sent(leaf(middle("Lower", middle(extensions=[*policies(P1), *explicit(0)]),
                                                            key_number=2, extensions=[*policies(P1), *MAPPING]),
                                                     extensions=policies(P2))), "Valid"),
    "a mapping that is inhibited": (lambda: sent(leaf(middle("Lower", middle(extensions=[*policies(P1), *explicit(
        0, 0)]), key_number=2, extensions=[*policies(P1), *MAPPING]), extensions=policies(P2))), "Policy", UNASKED),
    "a policy named twice": (lambda: sent(leaf(extensions=[(x509.UnrecognizedExtension(
        x509.oid.ExtensionOID.CERTIFICATE_POLICIES, seq(seq(oid(P1)), seq(oid(P1)))), False)])), "Malformed",
        "RFC 5280 (4.2.1.4) names each policy at most once; openssl does not count them"),

    # Critical extensions
    "an unknown critical extension on the leaf": (lambda: sent(leaf(extensions=[(UNKNOWN, True)])),
                                                  "UnknownCritical"),
    "an unknown critical extension on an intermediate": (lambda: sent(leaf(middle(extensions=[(UNKNOWN, True)]))),
                                                         "UnknownCritical"),
    "an unknown critical extension on the root": (lambda: (lambda marked: sent(leaf(marked), root=marked))(make(
        "Marked root", key_kind="rsa", key_number=10, ca=True, extensions=[(UNKNOWN, True)])), "UnknownCritical"),

    # Algorithms and keys
    "SHA-1 with RSA": (lambda: sent(leaf(ROOT(), digest=hashes.SHA1)), "UnsupportedAlgorithm"),
    "SHA-224 with RSA": (lambda: sent(leaf(ROOT(), digest=hashes.SHA224)), "UnsupportedAlgorithm",
                         "the CA/Browser Forum allows SHA-256, SHA-384 and SHA-512 only"),
    "ECDSA with SHA-1": (lambda: sent(leaf(digest=hashes.SHA1)), "UnsupportedAlgorithm"),
    "RSA-PSS with SHA-1 by default": (lambda: sent(rebuilt(leaf(ROOT()), algorithm=RSA_PSS)),
                                      "UnsupportedAlgorithm"),
    "ECDSA signature under an RSA key": (lambda: sent(rebuilt(leaf(ROOT()), algorithm=ECDSA_SHA256)),
                                         "UnsupportedAlgorithm"),
    "RSA signature under an EC key": (lambda: sent(rebuilt(leaf(), algorithm=RSA_SHA256)), "UnsupportedAlgorithm"),
    "a broken signature": (lambda: sent(rebuilt(leaf(), signature=bytes(72))), "BadSignature"),
    "an ECDSA signature with a needless zero before r": (lambda: sent(rebuilt(leaf(), edit_signature=padded_r)),
                                                         "BadSignature"),
    "an ECDSA signature with a NULL after s": (lambda: sent(rebuilt(leaf(), edit_signature=null_after_s)),
                                               "BadSignature"),
    "an ECDSA signature whose length is overstated": (lambda: sent(rebuilt(leaf(), edit_signature=overstated)),
                                                      "BadSignature"),
    "forged by the intermediate's namesake": (lambda: alone(leaf(namesake(MIDDLE())), MIDDLE(), root=ROOT()),
                                              "BadSignature"),
    "RSA leaf of 1024 bits": (lambda: sent(leaf(key_kind="rsa1024")), "WeakKey"),
    "RSA intermediate of 1024 bits": (lambda: sent(leaf(middle(key_kind="rsa1024"))), "WeakKey"),
    "RSA root of 1024 bits": (lambda: (lambda weak: sent(leaf(weak), root=weak))(make(
        "Weak root", key_kind="rsa1024", ca=True)), "WeakKey"),
    "RSA leaf of 2052 bits": (lambda: sent(leaf(key_kind="rsa2052")), "WeakKey", WHOLE_BYTES),
    "RSA root of 2052 bits": (lambda: (lambda odd: sent(leaf(odd), root=odd))(make(
        "Odd root", key_kind="rsa2052", ca=True)), "WeakKey", WHOLE_BYTES),
    "RSA exponent that is even": (lambda: sent(leaf_with(rsa_exponent(65536), key_kind="rsa")), "WeakKey", ODD),
    "RSA exponent of 1": (lambda: sent(leaf_with(rsa_exponent(1), key_kind="rsa")), "WeakKey", ODD),
    "P-192 leaf": (lambda: sent(leaf(key_kind="p192")), "WeakKey"),
    "P-521 leaf": (lambda: sent(leaf(key_kind="p521")), "WeakKey", NO_KEY),
    "secp256k1 leaf": (lambda: sent(leaf(key_kind="k256")), "WeakKey", NO_KEY),
    "DSA leaf": (lambda: sent(leaf(key_kind="dsa")), "WeakKey", NO_KEY),
    "Ed25519 leaf": (lambda: sent(leaf(key_kind="ed25519")), "WeakKey", NO_KEY),
    "Ed25519 intermediate": (lambda: sent(leaf(middle(key_kind="ed25519"))), "UnsupportedAlgorithm", NO_KEY),
    "a compressed P-256 point": (lambda: sent(leaf_with(ec_key_compressed)), "WeakKey", NO_KEY),

    # DER that is not DER
    "month 13": (lambda: sent(leaf_with(with_validity("260101000000Z", "291301000000Z"))), "Malformed"),
    "day 32": (lambda: sent(leaf_with(with_validity("260101000000Z", "290132000000Z"))), "Malformed"),
    "29 February of a common year": (lambda: sent(leaf_with(with_validity("260101000000Z", "290229000000Z"))),
                                     "Malformed"),
    "hour 25": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101250000Z"))), "Malformed"),
    "minute 60": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101006000Z"))), "Malformed"),
    "second 60": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101000060Z"))), "Malformed"),
    "a time with an offset": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101000000+0100"))),
                              "Malformed"),
    "a time with a fraction": (lambda: sent(leaf_with(with_validity("20260101000000Z", "20290101000000.5Z",
                                                                    (0x18, 0x18)))), "Malformed"),
    "a time without Z": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101000000"))), "Malformed"),
    "a time without seconds": (lambda: sent(leaf_with(with_validity("2601010000Z", "2901010000Z"))), "Malformed"),
    "a time of another type": (lambda: sent(leaf_with(with_validity("260101000000Z", "290101000000Z",
                                                                    (0x17, 0x13)))), "Malformed"),
    "bytes after the signature": (lambda: sent(rebuilt(leaf(), after_signature=b"\x05\x00")), "Malformed"),
    "bytes after the extensions": (lambda: sent(rebuilt(leaf(), after_tbs=b"\x05\x00")), "Malformed"),
    "bytes after the certificate": (lambda: sent(rebuilt(leaf(), after_certificate=b"\x05\x00")), "Malformed",
                                    "a certificate entry holds one certificate and nothing more; openssl reads the "
                                    "certificate and drops the rest"),
    "bytes after a key usage": (lambda: sent(leaf_extensions(replaced_extension(
        "2.5.29.15", tlv(0x03, b"\x07\x80") + b"\x00", critical=True))), "Malformed",
        "an extension's value is one element; openssl drops what follows it"),
    "three times in the validity": (lambda: sent(leaf_with(lambda fields: set_field("validity", seq(
        *[tlv(0x17, b"260101000000Z")] * 3))(fields))), "Malformed"),
    "a length in the long form where the short fits": (lambda: sent(leaf_with(long_lengths)), "Malformed",
                                                         DER_ONLY),
    "a serial number with a needless zero": (lambda: sent(leaf_with(padded_serial)), "Malformed"),
    "the signature algorithm differs inside": (lambda: sent(rebuilt(leaf(ROOT()), algorithm=seq(
        oid("1.2.840.113549.1.1.11")), outer_algorithm=RSA_SHA256)), "Malformed"),
    "the signature algorithm differs outside": (lambda: sent(rebuilt(leaf(ROOT()), outer_algorithm=seq(
        oid("1.2.840.113549.1.1.12"), b"\x05\x00"))), "Malformed"),
    "ECDSA with NULL parameters": (lambda: sent(rebuilt(leaf(), algorithm=seq(oid("1.2.840.10045.4.3.2"),
                                                                               b"\x05\x00"))), "Malformed",
                                   "RFC 5758 (3.2) leaves the parameters of ECDSA out; openssl takes a NULL"),
    "a signature with unused bits": (lambda: sent(rebuilt(leaf(), unused_bits=1)), "Malformed"),
    "version 1 with extensions": (lambda: sent(leaf_with(version(None))), "Malformed"),
    "version 1 written out": (lambda: sent(leaf_with(lambda fields: version(0)(without_extensions(fields)))),
                              "Malformed"),
    "version 2 with extensions": (lambda: sent(leaf_with(version(1))), "Malformed"),
    "version 4": (lambda: sent(leaf_with(version(3))), "Malformed", "RFC 5280 knows versions 1 to 3 only"),
    "an empty issuer": (lambda: sent(leaf_with(set_field("issuer", seq()))), "Malformed"),
    "a critical flag that is not 0xFF": (lambda: sent(leaf_extensions(lambda listed: [
        part.replace(b"\x01\x01\xff", b"\x01\x01\x01", 1) for part in listed])), "Malformed", DER_ONLY),
    "alternative names that are empty": (lambda: sent(leaf_extensions(replaced_extension(SAN, seq()))),
                                         "Malformed"),
    "an address name of 5 bytes": (lambda: sent(leaf_extensions(replaced_extension(SAN, seq(
        tlv(0x82, b"localhost"), tlv(0x87, b"\x7f\x00\x00\x01\x00"))))), "Malformed",
        "RFC 5280 (4.2.1.6) allows 4 or 16 bytes; openssl looks at an address only to match one"),
    "a DNS name that is not ASCII": (lambda: sent(leaf_extensions(replaced_extension(SAN, seq(
        tlv(0x82, b"localhost"), tlv(0x82, "yerel.örnek".encode()))))), "Malformed",
        "a DNS name is an IA5String, which is ASCII; openssl takes any bytes"),
    "an empty extended key usage": (lambda: sent(leaf_extensions(replaced_extension("2.5.29.37", seq()))),
                                    "Malformed"),
    "a key usage with 8 unused bits": (lambda: sent(leaf_extensions(replaced_extension(
        "2.5.29.15", tlv(0x03, b"\x08\x80"), critical=True))), "Malformed"),
    "basic constraints with more after them": (lambda: sent(leaf(rebuilt(middle(), edit_extensions=replaced_extension(
        "2.5.29.19", seq(tlv(0x01, b"\xff"), tlv(0x02, b"\x00"), tlv(0x05, b"")), critical=True)))), "Malformed"),
    "authority information that is not a list": (lambda: sent(leaf_extensions(extra_extension(extension(
        AIA, tlv(0x04, b"http://ocsp.example.test"))))), "Malformed", AIA_UNREAD),
    "authority information without a place": (lambda: sent(leaf_extensions(extra_extension(extension(
        AIA, seq(seq(oid("1.3.6.1.5.5.7.48.1"))))))), "Malformed", AIA_UNREAD),
    "authority information with a broken place": (lambda: sent(leaf_extensions(extra_extension(extension(
        AIA, seq(seq(oid("1.3.6.1.5.5.7.48.1"), tlv(0x89, b"x"))))))), "Malformed", AIA_UNREAD),

    # Extensions twice
    "basic constraints twice, no authority and then one": (lambda: sent(leaf(rebuilt(
        middle(constraints=False, extensions=[(x509.BasicConstraints(False, None), True)]),
        edit_extensions=lambda listed: [*listed, extension("2.5.29.19", seq(tlv(0x01, b"\xff")), True)]))),
        "Malformed"),
    "alternative names twice": (lambda: sent(leaf_extensions(extra_extension(extension(SAN, seq(
        tlv(0x82, b"other.test")))))), "Malformed"),
    "name constraints twice": (lambda: sent(leaf(rebuilt(constrained(dns("localhost")), edit_extensions=extra_extension(
        extension("2.5.29.30", seq(tlv(0xA0, seq(tlv(0x82, b"example.test")))), True))))), "Malformed"),
    "key usage twice": (lambda: sent(leaf_extensions(extra_extension(extension("2.5.29.15", tlv(0x03, b"\x07\x80"),
                                                                                 True)))), "Malformed"),
    "an unknown extension twice": (lambda: sent(leaf_extensions(lambda listed: [*listed, *[extension(
        "1.3.6.1.4.1.55555.9", b"\x05\x00")] * 2])), "Malformed",
        "RFC 5280 (4.2) allows each extension once; openssl counts only those it knows"),

    # What RFC 5280 asks of every certificate, and openssl's -x509_strict of every one it is given
    "keyCertSign on a leaf": (lambda: sent(leaf(key_usage=usage("digital_signature", "key_cert_sign"))), "KeyUsage"),
    "a path length without cA": (lambda: sent(leaf(extensions=[(x509.UnrecognizedExtension(
        x509.ObjectIdentifier(BASIC_CONSTRAINTS), seq(tlv(0x02, b"\x00"))), True)])), "PathLength"),
    "cA FALSE written out": (lambda: sent(leaf(extensions=[(x509.UnrecognizedExtension(
        x509.ObjectIdentifier(BASIC_CONSTRAINTS), seq(tlv(0x01, b"\x00"))), True)])), "Malformed", DER_ONLY),
    "critical FALSE written out": (lambda: sent(leaf_extensions(lambda listed: [
        seq(oid(SAN), tlv(0x01, b"\x00"), elements(content(part))[-1][2]) if content(part).startswith(oid(SAN))
        else part for part in listed])), "Malformed", DER_ONLY),
    "a key usage with a trailing zero bit": (lambda: sent(leaf_extensions(replaced_extension(
        KEY_USAGE, tlv(0x03, b"\x06\x80"), critical=True))), "Malformed", DER_ONLY),
    "a key usage with a set unused bit": (lambda: sent(leaf_extensions(replaced_extension(
        KEY_USAGE, tlv(0x03, b"\x07\x81"), critical=True))), "Malformed", DER_ONLY),
    "a key usage with a trailing zero byte": (lambda: sent(leaf_extensions(replaced_extension(
        KEY_USAGE, tlv(0x03, b"\x00\x80\x00"), critical=True))), "Malformed", DER_ONLY),
    "a key usage that names nothing": (lambda: sent(leaf_extensions(replaced_extension(
        KEY_USAGE, tlv(0x03, b"\x00"), critical=True))), "Malformed"),
    "a leaf without an authority key identifier": (lambda: sent(leaf_extensions(dropped_extension(AKI))),
                                                   "KeyIdentifier"),
    "an intermediate without an authority key identifier": (lambda: sent(leaf(rebuilt(
        middle(), edit_extensions=dropped_extension(AKI)))), "KeyIdentifier"),
    "an intermediate without a subject key identifier": (lambda: sent(leaf(rebuilt(
        middle(), edit_extensions=dropped_extension(SKI)))), "KeyIdentifier"),
    "a root without a subject key identifier": (lambda: (lambda bare: sent(leaf(bare), root=bare))(make(
        "Bare root", key_kind="rsa", key_number=11, ca=True, identifiers=False)), "KeyIdentifier"),
    "an empty subject key identifier": (lambda: sent(leaf(rebuilt(middle(), edit_extensions=replaced_extension(
        SKI, tlv(0x04, b""))))), "KeyIdentifier"),
    "an authority key identifier with an empty key identifier": (lambda: sent(leaf_extensions(replaced_extension(
        AKI, seq(tlv(0x80, b""))))), "KeyIdentifier"),
    "a root whose key identifier names an issuer": (lambda: root_naming(30, own_key_id(30), tlv(0xA1, tlv(
        0xA4, name_of("Elsewhere").public_bytes()))), "KeyIdentifier"),
    "a root whose key identifier names a serial number": (lambda: root_naming(30, own_key_id(30), tlv(0x82, b"\7")),
                                                          "KeyIdentifier"),
    "a root whose key identifier names all three": (lambda: root_naming(30, own_key_id(30), tlv(0xA1, tlv(
        0xA4, name_of("Elsewhere").public_bytes())), tlv(0x82, b"\7")), "KeyIdentifier"),
    "a root whose key identifier is not its own": (lambda: root_naming(30, own_key_id(2)), "KeyIdentifier"),
    "a root whose key identifier is its own": (lambda: root_naming(30, own_key_id(30)), "Valid"),
    "a root whose authority key identifier names no key": (lambda: root_naming(30), "KeyIdentifier",
                                                           "the CA/Browser Forum's rules (7.1.2.1.3) ask a root's "
                                                           "authority key identifier for its own key's; openssl "
                                                           "does not look"),
    "a cross-signed root without an authority key identifier": (lambda: (lambda cross: sent(leaf(cross), root=cross))(
        rebuilt(make("Cross root", make("Other root", key_kind="rsa", key_number=31, ca=True), key_kind="rsa",
                     key_number=30, ca=True), edit_extensions=dropped_extension(AKI))), "KeyIdentifier"),
    "a critical authority key identifier": (lambda: sent(leaf_extensions(marked_critical(AKI))), "MarkedCritical"),
    "a critical subject key identifier": (lambda: sent(leaf(rebuilt(
        middle(), edit_extensions=marked_critical(SKI)))), "MarkedCritical"),
    "critical authority information access": (lambda: sent(leaf_extensions(extra_extension(extension(
        AIA, seq(seq(oid("1.3.6.1.5.5.7.48.1"), OCSP_AT)), critical=True)))), "MarkedCritical"),
    "a root whose basic constraints are not critical": (lambda: (lambda loose: sent(leaf(loose), root=loose))(make(
        "Loose root", key_kind="rsa", key_number=12, ca=True, constraints=False,
        extensions=[(x509.BasicConstraints(True, None), False)])), "NotCa"),
    "a root without basic constraints": (lambda: (lambda plain: sent(leaf(plain), root=plain))(make(
        "Plain root", key_kind="rsa", key_number=13, ca=True, constraints=False)), "NotCa"),

    # Alternative names beside the subject
    "critical alternative names beside a subject": (lambda: sent(leaf_extensions(replaced_extension(
        SAN, x509.SubjectAlternativeName(list(LEAF_NAMES)).public_bytes(), critical=True))), "AltNames",
        "the CA/Browser Forum's rules (7.1.2.7.12) mark the names critical only beside an empty subject; openssl "
        "takes them so"),
    "an empty subject beside names not marked critical": (lambda: sent(leaf(subject=x509.Name([]))), "AltNames"),

    # Paths
    "without the intermediate": (lambda: alone(leaf(), root=ROOT()), "UntrustedRoot"),
    "under an unknown root": (lambda: sent(leaf(STRANGER()), root=ROOT()), "UntrustedRoot"),
    "an unknown root sent along": (lambda: alone(leaf(STRANGER()), STRANGER(), root=ROOT()), "UntrustedRoot"),
    "a namesake before the true intermediate": (lambda: alone(leaf(), namesake(MIDDLE()), MIDDLE(), root=ROOT()),
                                                "Valid"),
    "an expired twin before the sound one": (lambda: alone(leaf(), make(
        None, ROOT(), subject=MIDDLE().name, ca=True, key_kind="p384", valid=(utc(NOW - 99), utc(NOW - 1))),
        MIDDLE(), root=ROOT()), "Valid"),
    "a twin for clients before the one for servers": (lambda: alone(leaf(), make(
        None, ROOT(), subject=MIDDLE().name, ca=True, key_kind="p384",
        purposes=x509.ExtendedKeyUsage([EKU.CLIENT_AUTH])), MIDDLE(), root=ROOT()), "Valid", FIRST_ISSUER),
    "cross-signed by a stranger and by the root": (lambda: alone(leaf(), make(
        None, STRANGER(), subject=MIDDLE().name, ca=True, key_kind="p384"), MIDDLE(), root=ROOT()), "Valid",
        FIRST_ISSUER),
    "a key rollover": (lambda: sent(leaf(ROLLOVER())), "Valid"),
    "a key rollover sent with the old root": (lambda: sent(leaf(ROLLOVER()), ROOT()), "Valid"),
    "an expired key rollover": (lambda: sent(leaf(make("Root", ROOT(), key_kind="rsa", key_number=1, ca=True,
                                                       subject=ROOT().name, valid=(utc(NOW - 99),
                                                                                         utc(NOW - 1))))),
                                "Expired"),
    "two authorities that issued each other": (lambda: (lambda a, b: alone(leaf(a), a, b, root=ROOT()))(
        make("A", ca=True, key_number=4, issuer_name=name_of("B"), signing_key=key("p256", 5)),
        make("B", ca=True, key_number=5, issuer_name=name_of("A"), signing_key=key("p256", 4))), "UntrustedRoot"),
    "ten certificates": (lambda: (lambda top: sent(leaf(top)))(chain_of(9)), "Valid"),
    "eleven certificates": (lambda: (lambda top: sent(leaf(top)))(chain_of(10)), "TooLong", BOUNDS),
    "the leaf ten times": (lambda: (lambda one: alone(*[one] * 10, root=ROOT()))(leaf(ROOT())), "Valid"),
    "nine authorities of one name and key, and no root": (lambda: (lambda twins: alone(leaf(twins[0]), *twins,
                                                                                      root=ROOT()))(
        [make(None, subject=name_of("Twin"), ca=True, key_number=7, signing_key=key("p256", 7)) for _ in range(9)]),
        "TooLong"),
    "nine namesakes, none the issuer": (lambda: alone(leaf(), *[namesake(MIDDLE(), key_number=10 + n)
                                                                for n in range(9)], root=ROOT()), "BadSignature"),
}


CASES |= NAME_CORNERS


def chain_of(length):
    """Intermediates one below the other."""
    top = ROOT()
    for number in range(length):
        top = make(f"Level {number}", top, ca=True, key_number=20 + number)
    return top


@dataclass
class Verdicts:
    kovra: str
    openssl: str  # "OK", or openssl's own complaint


def files(folder, name, row):
    place = folder / name.replace(" ", "_").replace("/", "_")
    place.mkdir()
    ders = [link.der if isinstance(link, Made) else link for link in row.chain]
    (place / "root.der").write_bytes(row.root.der)
    (place / "root.pem").write_bytes(row.root.pem)
    paths = []
    for number, der in enumerate(ders):
        paths.append(place / f"{number}.der")
        paths[-1].write_bytes(der)
        (place / f"{number}.pem").write_bytes(Made(der, None, None).pem)
    (place / "sent.pem").write_bytes(b"".join(Made(der, None, None).pem for der in ders))
    return place, paths


def judge(folder, name, row):
    place, paths = files(folder, name, row)
    ours = subprocess.run([BUILD / "host" / "probe", "chain", row.host, str(row.now), place / "root.der", *paths],
                          capture_output=True, text=True)
    is_address = ":" in row.host or row.host.replace(".", "").isdigit()
    command = ["openssl", "verify", "-x509_strict", "-purpose", "sslserver", "-auth_level", "2",
               "-attime", str(row.now), "-verify_ip" if is_address else "-verify_hostname", row.host,
               "-CAfile", place / "root.pem", "-untrusted", place / "sent.pem", place / "0.pem"]
    theirs = subprocess.run(command, capture_output=True, text=True)
    complaint = next((line for line in (theirs.stdout + theirs.stderr).splitlines() if "error" in line.lower()),
                     (theirs.stdout + theirs.stderr).strip().splitlines()[-1:] or ["?"])
    complaint = complaint if isinstance(complaint, str) else complaint[0]
    return Verdicts(ours.stdout.strip() or ours.stderr.strip(), "OK" if theirs.returncode == 0 else complaint)


def test_the_table(tmp_path):
    rows = {name: (build, expected, *why) for name, (build, expected, *why) in CASES.items()}
    made = {name: build() for name, (build, *_) in rows.items()}
    with ThreadPoolExecutor(3) as pool:
        verdicts = dict(zip(made, pool.map(lambda item: judge(tmp_path, *item), made.items())))

    wrong, unexplained, lines = [], [], []
    differences = 0
    for name, (_, expected, *why) in rows.items():
        verdict = verdicts[name]
        judge_agrees = (verdict.openssl == "OK") == (expected == "Valid")
        differences += not judge_agrees
        if verdict.kovra != expected:
            wrong.append(f"{name}: Kovra says {verdict.kovra}, not {expected}")
        if judge_agrees == bool(why):
            unexplained.append(f"{name}: openssl says {verdict.openssl} for {expected}" +
                               (f" (the row expects it to differ: {why[0]})" if why else ""))
        lines.append(f"{name:<58} {expected:<20} {verdict.kovra:<20} {verdict.openssl}"
                     + (f"\n{'':<58} differs: {why[0]}" if why and not judge_agrees else ""))
    valid = sum(expected == "Valid" for _, expected, *_ in rows.values())
    TABLE.write_text(f"{len(rows)} cases, {valid} valid and {len(rows) - valid} refused; openssl differs on "
                     f"{differences}\n\n{'case':<58} {'expected':<20} {'Kovra':<20} openssl\n" + "\n".join(lines) + "\n")
    assert not wrong and not unexplained, "\n".join(wrong + unexplained)
