// Reads one certificate (RFC 5280) and checks one signature.
#include "user/src/tls/x509.h"

#include "base/ascii.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/tls/bigint.h"
#include "user/src/tls/der.h"

namespace kovra::tls::x509 {
namespace {

using namespace std::string_view_literals;

// Tags that have their meaning only at one place in a certificate.
constexpr uint8_t VERSION = 0xA0;
constexpr uint8_t EXTENSIONS = 0xA3;
constexpr uint8_t DNS_NAME = 0x82;
constexpr uint8_t IP_ADDRESS = 0x87;
constexpr uint8_t PERMITTED_SUBTREES = 0xA0;
constexpr uint8_t EXCLUDED_SUBTREES = 0xA1;

namespace oid {
constexpr auto EC_PUBLIC_KEY = "\x2A\x86\x48\xCE\x3D\x02\x01"sv;
constexpr auto P256 = "\x2A\x86\x48\xCE\x3D\x03\x01\x07"sv;
constexpr auto P384 = "\x2B\x81\x04\x00\x22"sv;
constexpr auto RSA_ENCRYPTION = "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01"sv;
constexpr auto SUBJECT_ALT_NAME = "\x55\x1D\x11"sv;
constexpr auto BASIC_CONSTRAINTS = "\x55\x1D\x13"sv;
constexpr auto KEY_USAGE = "\x55\x1D\x0F"sv;
constexpr auto EXTENDED_KEY_USAGE = "\x55\x1D\x25"sv;
constexpr auto NAME_CONSTRAINTS = "\x55\x1D\x1E"sv;
constexpr auto SERVER_AUTH = "\x2B\x06\x01\x05\x05\x07\x03\x01"sv;
} // namespace oid

struct SignatureAlgorithm {
    std::string_view oid;
    Hash hash;
    bool is_ecdsa;
};

constexpr SignatureAlgorithm SIGNATURE_ALGORITHMS[]{
    {"\x2A\x86\x48\xCE\x3D\x04\x03\x02", Hash::Sha256, true},
    {"\x2A\x86\x48\xCE\x3D\x04\x03\x03", Hash::Sha384, true},
    {"\x2A\x86\x48\xCE\x3D\x04\x03\x04", Hash::Sha512, true},
    {"\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0B", Hash::Sha256, false},
    {"\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0C", Hash::Sha384, false},
    {"\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0D", Hash::Sha512, false},
};

std::vector<uint8_t> owned(base::Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

std::optional<std::string_view> read_oid(base::Reader& in) {
    return base::as_text(TRY(der::expect(in, der::OBJECT_IDENTIFIER)).content);
}

std::optional<PublicKey> ec_key(std::string_view curve, base::Bytes point) {
    if (curve != oid::P256 && curve != oid::P384)
        return PublicKey{};
    return PublicKey{PublicKey::Ec{owned(point), curve == oid::P256 ? Curve::P256 : Curve::P384}};
}

std::optional<PublicKey> rsa_key(base::Reader in) {
    base::Reader numbers = TRY(der::enter(in));
    const base::Bytes modulus = TRY(der::expect(numbers, der::INTEGER)).content;
    const base::Bytes exponent = TRY(der::expect(numbers, der::INTEGER)).content;
    return PublicKey{PublicKey::Rsa{owned(modulus), owned(exponent)}};
}

std::optional<PublicKey> read_key(base::Reader& in) {
    base::Reader info = TRY(der::enter(in));
    base::Reader algorithm = TRY(der::enter(info));
    const std::string_view kind = TRY(read_oid(algorithm));

    if (kind == oid::EC_PUBLIC_KEY)
        return ec_key(TRY(read_oid(algorithm)), TRY(der::bit_string(info)));
    if (kind == oid::RSA_ENCRYPTION)
        return rsa_key(base::Reader{TRY(der::bit_string(info))});
    TRY(der::expect(info, der::BIT_STRING));
    return PublicKey{};
}

// Other kinds of names are skipped, and a damaged one ends the list.
void add_names(base::Reader names, Certificate& certificate) {
    while (const auto name = der::read(names)) {
        if (name->tag == DNS_NAME)
            certificate.names.push_back(base::ascii::to_lower(base::utf8::lossy(name->content)));
        else if (name->tag == IP_ADDRESS)
            certificate.addresses.push_back(name->content);
    }
}

// The kinds of names other than DNS names and addresses are not looked at.
std::optional<Subtrees> read_subtrees(base::Reader in) {
    Subtrees subtrees;
    while (!in.empty()) {
        base::Reader subtree = TRY(der::enter(in));
        const der::Element name = TRY(der::read(subtree));
        if (name.tag == DNS_NAME)
            subtrees.dns.push_back(base::ascii::to_lower(base::utf8::lossy(name.content)));
        else if (name.tag == IP_ADDRESS)
            subtrees.ip.push_back(name.content);
    }
    return subtrees;
}

std::optional<Certificate> with_name_constraints(Certificate certificate, base::Reader in) {
    base::Reader constraints = TRY(der::enter(in));
    if (const auto permitted = der::expect(constraints, PERMITTED_SUBTREES))
        certificate.permitted = TRY(read_subtrees(base::Reader{permitted->content}));
    if (const auto excluded = der::expect(constraints, EXCLUDED_SUBTREES))
        certificate.excluded = TRY(read_subtrees(base::Reader{excluded->content}));
    return certificate;
}

std::optional<Certificate> with_basic_constraints(Certificate certificate, base::Reader in) {
    base::Reader constraints = TRY(der::enter(in));
    if (auto flag = der::enter(constraints, der::BOOLEAN))
        certificate.is_ca = flag->u8().value_or(0) != 0;
    if (const auto length = der::expect(constraints, der::INTEGER)) {
        // A length too large to count is as good as none.
        uint64_t value = 0;
        for (const uint8_t byte : length->content)
            value = std::min<uint64_t>(value << 8 | byte, UINT32_MAX);
        certificate.path_length = value;
    }
    return certificate;
}

std::optional<Certificate> with_key_usage(Certificate certificate, base::Reader in) {
    const base::Bytes bits = TRY(der::bit_string(in));
    uint16_t usage = 0;
    for (size_t bit = 0; bit < std::min<size_t>(16, bits.size() * 8); ++bit)
        usage |= (bits[bit / 8] >> (7 - bit % 8) & 1) << bit;
    certificate.key_usage = usage;
    return certificate;
}

std::optional<Certificate> with_extended_key_usage(Certificate certificate, base::Reader in) {
    base::Reader purposes = TRY(der::enter(in));
    certificate.serves_tls = false;
    while (!purposes.empty()) {
        const bool serves = TRY(read_oid(purposes)) == oid::SERVER_AUTH;
        certificate.serves_tls = *certificate.serves_tls || serves;
    }
    return certificate;
}

// An extension that is marked critical and not understood makes the certificate unusable, not unreadable.
std::optional<Certificate> with_extensions(Certificate certificate, base::Reader in) {
    using Reading = std::optional<Certificate> (*)(Certificate, base::Reader);
    constexpr std::pair<std::string_view, Reading> KNOWN[]{
        {oid::SUBJECT_ALT_NAME,
         [](Certificate certificate, base::Reader value) -> std::optional<Certificate> {
             add_names(TRY(der::enter(value)), certificate);
             return certificate;
         }},
        {oid::BASIC_CONSTRAINTS, with_basic_constraints},
        {oid::KEY_USAGE, with_key_usage},
        {oid::EXTENDED_KEY_USAGE, with_extended_key_usage},
        {oid::NAME_CONSTRAINTS, with_name_constraints},
    };

    base::Reader extensions = TRY(der::enter(in));
    while (auto extension = der::enter(extensions)) {
        const std::string_view id = TRY(read_oid(*extension));
        auto flag = der::enter(*extension, der::BOOLEAN);
        const bool critical = flag && flag->u8().value_or(0) != 0;
        const base::Reader value = TRY(der::enter(*extension, der::OCTET_STRING));

        const auto* known = std::ranges::find(KNOWN, id, &std::pair<std::string_view, Reading>::first);
        if (known != std::end(KNOWN))
            certificate = TRY(known->second(std::move(certificate), value));
        else
            certificate.unknown_critical |= critical;
    }
    return certificate;
}

std::optional<Certificate> parse_signed_fields(base::Reader in) {
    der::expect(in, VERSION);
    TRY(der::expect(in, der::INTEGER));  // the serial number
    TRY(der::expect(in, der::SEQUENCE)); // a copy of the signature algorithm

    Certificate certificate;
    certificate.issuer = TRY(der::expect(in, der::SEQUENCE)).whole;
    base::Reader validity = TRY(der::enter(in));
    certificate.not_before = TRY(der::parse_time(TRY(der::read(validity))));
    certificate.not_after = TRY(der::parse_time(TRY(der::read(validity))));
    certificate.subject = TRY(der::expect(in, der::SEQUENCE)).whole;
    certificate.key = TRY(read_key(in));

    while (const auto field = der::read(in)) {
        if (field->tag == EXTENSIONS)
            certificate = TRY(with_extensions(std::move(certificate), base::Reader{field->content}));
    }
    return certificate;
}

} // namespace

bool PublicKey::verify(Hash hash, base::Bytes digest, base::Bytes signature) const {
    if (const auto* rsa = std::get_if<Rsa>(&kind))
        return bigint::rsa_verify(rsa->n, rsa->e, hash, digest, signature);
    if (const auto* ec = std::get_if<Ec>(&kind))
        return ecdsa::verify(ec->curve, ec->point, digest, signature);
    return false;
}

std::optional<Certificate> Certificate::parse(base::Bytes bytes) {
    base::Reader in{bytes};
    base::Reader parts = TRY(der::enter(in));
    const der::Element signed_part = TRY(der::expect(parts, der::SEQUENCE));
    base::Reader algorithm = TRY(der::enter(parts));

    Certificate certificate = TRY(parse_signed_fields(base::Reader{signed_part.content}));
    certificate.tbs = signed_part.whole;
    certificate.sig_alg = TRY(der::expect(algorithm, der::OBJECT_IDENTIFIER)).content;
    certificate.signature = TRY(der::bit_string(parts));
    return certificate;
}

std::expected<void, CertError> Certificate::signed_by(const Certificate& signer) const {
    const auto* algorithm = std::ranges::find(SIGNATURE_ALGORITHMS, base::as_text(sig_alg), &SignatureAlgorithm::oid);
    if (algorithm == std::end(SIGNATURE_ALGORITHMS) || algorithm->is_ecdsa != signer.key.is_ec())
        return std::unexpected(CertError::UnsupportedAlgorithm);
    if (!signer.key.verify(algorithm->hash, digest(algorithm->hash, tbs), signature))
        return std::unexpected(CertError::BadSignature);
    return {};
}

} // namespace kovra::tls::x509
