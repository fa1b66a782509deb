// Reads one certificate (RFC 5280) in its distinguished encoding, and checks one signature. A certificate that is
// written in any other way, or that holds an extension twice, does not parse.
#include "user/src/tls/x509.h"

#include "base/ascii.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/tls/bigint.h"
#include "user/src/tls/der.h"
#include "user/src/tls/strings.h"

namespace kovra::tls::x509 {
namespace {

using namespace std::string_view_literals;

// Tags that have their meaning only at one place in a certificate.
constexpr uint8_t VERSION = 0xA0;
constexpr uint8_t ISSUER_UNIQUE_ID = 0x81;
constexpr uint8_t SUBJECT_UNIQUE_ID = 0x82;
constexpr uint8_t EXTENSIONS = 0xA3;
constexpr uint8_t PERMITTED_SUBTREES = 0xA0;
constexpr uint8_t EXCLUDED_SUBTREES = 0xA1;
constexpr uint8_t REQUIRE_EXPLICIT_POLICY = 0x80;
constexpr uint8_t INHIBIT_POLICY_MAPPING = 0x81;
constexpr uint8_t KEY_IDENTIFIER = 0x80;
constexpr uint8_t AUTHORITY_NAMES = 0xA1;
constexpr uint8_t AUTHORITY_SERIAL = 0x82;

// Versions as they are written: 0 is version 1, 2 is version 3.
constexpr uint8_t V2 = 1;
constexpr uint8_t V3 = 2;

// The kinds of GeneralName, by tag (RFC 5280, 4.2.1.6).
namespace general_name {
constexpr uint8_t OTHER = 0xA0;
constexpr uint8_t EMAIL = 0x81;
constexpr uint8_t DNS = 0x82;
constexpr uint8_t X400 = 0xA3;
constexpr uint8_t DIRECTORY = 0xA4;
constexpr uint8_t EDI_PARTY = 0xA5;
constexpr uint8_t URI = 0x86;
constexpr uint8_t ADDRESS = 0x87;
constexpr uint8_t REGISTERED_ID = 0x88;
constexpr uint8_t NUMBER = 0x1F; // the low bits of the tag
} // namespace general_name

namespace oid {
constexpr auto EC_PUBLIC_KEY = "\x2A\x86\x48\xCE\x3D\x02\x01"sv;
constexpr auto P256 = "\x2A\x86\x48\xCE\x3D\x03\x01\x07"sv;
constexpr auto P384 = "\x2B\x81\x04\x00\x22"sv;
constexpr auto RSA_ENCRYPTION = "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01"sv;
constexpr auto EMAIL_ADDRESS = "\x2A\x86\x48\x86\xF7\x0D\x01\x09\x01"sv;
constexpr auto COMMON_NAME = "\x55\x04\x03"sv;
constexpr auto SUBJECT_KEY_IDENTIFIER = "\x55\x1D\x0E"sv;
constexpr auto KEY_USAGE = "\x55\x1D\x0F"sv;
constexpr auto SUBJECT_ALT_NAME = "\x55\x1D\x11"sv;
constexpr auto BASIC_CONSTRAINTS = "\x55\x1D\x13"sv;
constexpr auto NAME_CONSTRAINTS = "\x55\x1D\x1E"sv;
constexpr auto CERTIFICATE_POLICIES = "\x55\x1D\x20"sv;
constexpr auto POLICY_MAPPINGS = "\x55\x1D\x21"sv;
constexpr auto AUTHORITY_KEY_IDENTIFIER = "\x55\x1D\x23"sv;
constexpr auto POLICY_CONSTRAINTS = "\x55\x1D\x24"sv;
constexpr auto EXTENDED_KEY_USAGE = "\x55\x1D\x25"sv;
constexpr auto INHIBIT_ANY_POLICY = "\x55\x1D\x36"sv;
constexpr auto AUTHORITY_INFO_ACCESS = "\x2B\x06\x01\x05\x05\x07\x01\x01"sv;
constexpr auto SERVER_AUTH = "\x2B\x06\x01\x05\x05\x07\x03\x01"sv;
constexpr auto ANY_POLICY = "\x55\x1D\x20\x00"sv;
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

constexpr auto ENCODED_NULL = "\x05\x00"sv;

const SignatureAlgorithm* find_algorithm(base::Bytes oid) {
    const auto* found = std::ranges::find(SIGNATURE_ALGORITHMS, base::as_text(oid), &SignatureAlgorithm::oid);
    return found == std::end(SIGNATURE_ALGORITHMS) ? nullptr : found;
}

std::vector<uint8_t> owned(base::Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

// A SEQUENCE SIZE (1..MAX) that fills the bytes.
std::optional<base::Reader> list_of_some(base::Bytes bytes) {
    base::Reader list = TRY(der::whole(bytes));
    if (list.empty())
        return std::nullopt;
    return list;
}

std::optional<base::Bytes> read_oid(base::Reader& in) {
    const base::Bytes content = TRY(der::expect(in, der::OBJECT_IDENTIFIER)).content;
    if (content.empty())
        return std::nullopt;
    return content;
}

// An object identifier that has not come before in the same list, which it joins.
std::optional<base::Bytes> read_new_oid(base::Reader& in, std::vector<base::Bytes>& seen) {
    const base::Bytes id = TRY(read_oid(in));
    if (std::ranges::any_of(seen, [&](base::Bytes other) { return base::equal(other, id); }))
        return std::nullopt;
    seen.push_back(id);
    return id;
}

// A count that may not be negative. One too large to count is as good as none.
std::optional<uint64_t> read_count(base::Bytes content) {
    if (!der::is_minimal_integer(content) || content[0] & 0x80)
        return std::nullopt;
    uint64_t value = 0;
    for (const uint8_t byte : content)
        value = std::min<uint64_t>(value << 8 | byte, UINT32_MAX);
    return value;
}

std::optional<std::string> ia5(base::Bytes content) {
    const std::string_view text = base::as_text(content);
    if (!std::ranges::all_of(text, [](char byte) { return static_cast<uint8_t>(byte) < 0x80; }))
        return std::nullopt;
    return std::string(text);
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t code : text)
        base::utf8::append(out, code);
    return out;
}

// A Name: relative names, each a set of at least one attribute with its value. A value is a text in one of the string
// types that names are written in, or a value of its own structure; a text is what its type allows, for one that is
// not would be read as another text by each reader. The types that no reader of names takes (VisibleString,
// GeneralString and the like) and bare values such as numbers make no name. Of a subject, the mail addresses and
// common names are handed out for the name constraints.
std::optional<der::Element> read_name(base::Reader& in, Certificate* subject_of = nullptr) {
    const der::Element name = TRY(der::expect(in, der::SEQUENCE));
    base::Reader relative_names{name.content};
    while (!relative_names.empty()) {
        base::Reader attributes = TRY(der::enter(relative_names, der::SET));
        if (attributes.empty())
            return std::nullopt;
        while (!attributes.empty()) {
            base::Reader attribute = TRY(der::enter(attributes));
            const base::Bytes type = TRY(read_oid(attribute));
            const der::Element value = TRY(der::read(attribute));
            if (!attribute.empty() || !(is_string_type(value.tag) || value.tag & der::CONSTRUCTED))
                return std::nullopt;
            const auto text = is_string_type(value.tag) ? string_value(value.tag, value.content) : std::u32string();
            if (!text)
                return std::nullopt;
            if (!subject_of)
                continue;
            if (base::as_text(type) == oid::EMAIL_ADDRESS && value.tag == der::IA5_STRING)
                subject_of->subject_emails.emplace_back(base::as_text(value.content));
            else if (base::as_text(type) == oid::EMAIL_ADDRESS)
                subject_of->subject_email_of_another_type = true;
            else if (base::as_text(type) == oid::COMMON_NAME && is_string_type(value.tag))
                subject_of->subject_common_names.push_back(utf8(*text));
        }
    }
    return name;
}

// Within a constraint an address carries its mask, whose ones must all come first.
bool is_mask(base::Bytes mask) {
    bool ended = false;
    for (const uint8_t byte : mask) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool one = byte >> bit & 1;
            if (one && ended)
                return false;
            ended |= !one;
        }
    }
    return true;
}

bool add_general_name(const der::Element& name, Names& names, bool in_constraint) {
    base::Reader inner{name.content};
    switch (name.tag) {
    case general_name::EMAIL:
    case general_name::DNS:
    case general_name::URI: {
        auto text = ia5(name.content);
        if (!text)
            return false;
        if (name.tag == general_name::DNS)
            names.dns.push_back(base::ascii::to_lower(*text));
        else
            (name.tag == general_name::EMAIL ? names.emails : names.uris).push_back(std::move(*text));
        return true;
    }
    case general_name::ADDRESS: {
        const size_t size = name.content.size() >> (in_constraint ? 1 : 0);
        if ((size != 4 && size != 16) || name.content.size() % (in_constraint ? 2 : 1) != 0)
            return false;
        if (in_constraint && !is_mask(name.content.subspan(size)))
            return false;
        names.addresses.push_back(name.content);
        return true;
    }
    case general_name::DIRECTORY: {
        const auto directory = read_name(inner);
        if (!directory || !inner.empty())
            return false;
        names.directories.push_back(directory->whole);
        return true;
    }
    case general_name::OTHER:
        if (!read_oid(inner) || !der::expect(inner, 0xA0) || !inner.empty())
            return false;
        [[fallthrough]];
    case general_name::X400:
    case general_name::EDI_PARTY:
    case general_name::REGISTERED_ID: names.others |= 1 << (name.tag & general_name::NUMBER); return true;
    default: return false;
    }
}

// GeneralNames: at least one.
std::optional<Names> read_general_names(base::Reader in) {
    Names names;
    if (in.empty())
        return std::nullopt;
    while (!in.empty()) {
        if (!add_general_name(TRY(der::read(in)), names, false))
            return std::nullopt;
    }
    return names;
}

std::optional<PublicKey> rsa_key(base::Bytes key) {
    base::Reader numbers = TRY(der::whole(key));
    const base::Bytes modulus = TRY(der::expect(numbers, der::INTEGER)).content;
    const base::Bytes exponent = TRY(der::expect(numbers, der::INTEGER)).content;
    if (!numbers.empty() || !der::is_minimal_integer(modulus) || !der::is_minimal_integer(exponent))
        return std::nullopt;
    return PublicKey{PublicKey::Rsa{owned(modulus), owned(exponent)}};
}

std::optional<PublicKey> read_key(base::Reader& in) {
    base::Reader info = TRY(der::enter(in));
    base::Reader algorithm = TRY(der::enter(info));
    const std::string_view kind = base::as_text(TRY(read_oid(algorithm)));

    PublicKey key;
    if (kind == oid::EC_PUBLIC_KEY) {
        // Only named curves; a curve spelt out in parameters is not one of ours.
        const auto curve = der::expect(algorithm, der::OBJECT_IDENTIFIER);
        const base::Bytes point = TRY(der::bit_string(info));
        if (curve && (base::as_text(curve->content) == oid::P256 || base::as_text(curve->content) == oid::P384))
            key = {PublicKey::Ec{owned(point), base::as_text(curve->content) == oid::P256 ? Curve::P256 : Curve::P384}};
    } else if (kind == oid::RSA_ENCRYPTION) {
        if (!algorithm.empty() && base::as_text(algorithm.rest()) != ENCODED_NULL)
            return std::nullopt;
        algorithm = base::Reader{{}};
        key = TRY(rsa_key(TRY(der::bit_string(info))));
    } else {
        TRY(der::expect(info, der::BIT_STRING));
        algorithm = base::Reader{{}};
    }
    if (!info.empty() || (kind == oid::EC_PUBLIC_KEY && !algorithm.empty()))
        return std::nullopt;
    return key;
}

// The readers below take an extension's value, which they must use up.

std::optional<Certificate> with_alt_names(Certificate certificate, base::Bytes value) {
    certificate.alt_names = TRY(read_general_names(TRY(der::whole(value))));
    return certificate;
}

std::optional<Certificate> with_basic_constraints(Certificate certificate, base::Bytes value) {
    base::Reader constraints = TRY(der::whole(value));
    if (const auto flag = der::expect(constraints, der::BOOLEAN)) {
        // cA FALSE is the default, which DER leaves out.
        if (!TRY(der::boolean(flag->content)))
            return std::nullopt;
        certificate.is_ca = true;
    }
    if (const auto length = der::expect(constraints, der::INTEGER))
        certificate.path_length = TRY(read_count(length->content));
    if (!constraints.empty())
        return std::nullopt;
    return certificate;
}

std::optional<Certificate> with_key_usage(Certificate certificate, base::Bytes value) {
    base::Reader in{value};
    base::Reader bits = TRY(der::enter(in, der::BIT_STRING));
    const uint8_t unused = TRY(bits.u8());
    const base::Bytes usage_bytes = bits.rest();
    // DER writes a list of named bits without its trailing zero bits (X.690, 11.2.2), so the last byte ends in the
    // last bit that is set; and a key usage names at least one (RFC 5280, 4.2.1.3).
    if (!in.empty() || usage_bytes.empty() || usage_bytes.back() == 0 || unused != std::countr_zero(usage_bytes.back()))
        return std::nullopt;
    uint16_t usage = 0;
    for (size_t bit = 0; bit < std::min<size_t>(16, usage_bytes.size() * 8); ++bit)
        usage |= (usage_bytes[bit / 8] >> (7 - bit % 8) & 1) << bit;
    certificate.key_usage = usage;
    return certificate;
}

std::optional<Certificate> with_extended_key_usage(Certificate certificate, base::Bytes value) {
    base::Reader purposes = TRY(list_of_some(value));
    certificate.serves_tls = false;
    while (!purposes.empty()) {
        const bool serves = base::as_text(TRY(read_oid(purposes))) == oid::SERVER_AUTH;
        certificate.serves_tls = *certificate.serves_tls || serves;
    }
    return certificate;
}

// A subtree is a name alone: the minimum of 0 and the absent maximum are the only ones allowed, and DER leaves both
// out.
std::optional<Names> read_subtrees(base::Reader in) {
    Names subtrees;
    if (in.empty())
        return std::nullopt;
    while (!in.empty()) {
        base::Reader subtree = TRY(der::enter(in));
        if (!add_general_name(TRY(der::read(subtree)), subtrees, true) || !subtree.empty())
            return std::nullopt;
    }
    return subtrees;
}

std::optional<Certificate> with_name_constraints(Certificate certificate, base::Bytes value) {
    base::Reader constraints = TRY(list_of_some(value));
    if (const auto permitted = der::expect(constraints, PERMITTED_SUBTREES))
        certificate.permitted = TRY(read_subtrees(base::Reader{permitted->content}));
    if (const auto excluded = der::expect(constraints, EXCLUDED_SUBTREES))
        certificate.excluded = TRY(read_subtrees(base::Reader{excluded->content}));
    if (!constraints.empty())
        return std::nullopt;
    return certificate;
}

// Each policy at most once, with qualifiers that are only read for their shape.
std::optional<Certificate> with_policies(Certificate certificate, base::Bytes value) {
    base::Reader in = TRY(list_of_some(value));
    std::vector<base::Bytes> policies;
    while (!in.empty()) {
        base::Reader information = TRY(der::enter(in));
        TRY(read_new_oid(information, policies));
        if (auto qualifiers = der::enter(information)) {
            if (qualifiers->empty())
                return std::nullopt;
            while (!qualifiers->empty()) {
                base::Reader qualifier = TRY(der::enter(*qualifiers));
                TRY(read_oid(qualifier));
                TRY(der::read(qualifier));
                if (!qualifier.empty())
                    return std::nullopt;
            }
        }
        if (!information.empty())
            return std::nullopt;
    }
    certificate.policies = std::move(policies);
    return certificate;
}

// anyPolicy may not be mapped, to or from (RFC 5280, 6.1.4 a).
std::optional<Certificate> with_policy_mappings(Certificate certificate, base::Bytes value) {
    base::Reader in = TRY(list_of_some(value));
    while (!in.empty()) {
        base::Reader mapping = TRY(der::enter(in));
        const base::Bytes from = TRY(read_oid(mapping));
        const base::Bytes to = TRY(read_oid(mapping));
        if (!mapping.empty() || base::as_text(from) == oid::ANY_POLICY || base::as_text(to) == oid::ANY_POLICY)
            return std::nullopt;
        certificate.policy_mappings.emplace_back(from, to);
    }
    return certificate;
}

std::optional<Certificate> with_policy_constraints(Certificate certificate, base::Bytes value) {
    base::Reader in = TRY(list_of_some(value));
    if (const auto require = der::expect(in, REQUIRE_EXPLICIT_POLICY))
        certificate.require_explicit_policy = TRY(read_count(require->content));
    if (const auto inhibit = der::expect(in, INHIBIT_POLICY_MAPPING))
        certificate.inhibit_policy_mapping = TRY(read_count(inhibit->content));
    if (!in.empty())
        return std::nullopt;
    return certificate;
}

std::optional<Certificate> with_inhibit_any_policy(Certificate certificate, base::Bytes value) {
    certificate.inhibit_any_policy = TRY(read_count(TRY(der::whole(value, der::INTEGER)).rest()));
    return certificate;
}

// The extensions below must have their shape; of the key identifiers, what they name is kept.

std::optional<Certificate> with_subject_key_identifier(Certificate certificate, base::Bytes value) {
    certificate.key_id = TRY(der::whole(value, der::OCTET_STRING)).rest();
    return certificate;
}

std::optional<Certificate> with_authority_key_identifier(Certificate certificate, base::Bytes value) {
    base::Reader in = TRY(der::whole(value));
    certificate.has_authority_key_id = true;
    if (const auto identifier = der::expect(in, KEY_IDENTIFIER))
        certificate.issuer_key_id = identifier->content;
    if (const auto names = der::expect(in, AUTHORITY_NAMES)) {
        const Names issuer = TRY(read_general_names(base::Reader{names->content}));
        if (!issuer.directories.empty())
            certificate.issuer_issuer = issuer.directories.front();
        certificate.names_issuer_by_serial = true;
    }
    if (const auto serial = der::expect(in, AUTHORITY_SERIAL)) {
        if (!der::is_minimal_integer(serial->content))
            return std::nullopt;
        certificate.issuer_serial = serial->content;
        certificate.names_issuer_by_serial = true;
    }
    if (!in.empty())
        return std::nullopt;
    return certificate;
}

std::optional<Certificate> with_authority_info_access(Certificate certificate, base::Bytes value) {
    base::Reader in = TRY(list_of_some(value));
    while (!in.empty()) {
        base::Reader description = TRY(der::enter(in));
        TRY(read_oid(description));
        Names location;
        if (!add_general_name(TRY(der::read(description)), location, false) || !description.empty())
            return std::nullopt;
    }
    return certificate;
}

using Reading = std::optional<Certificate> (*)(Certificate, base::Bytes);

// RFC 5280 (4.2.1.1, 4.2.1.2, 4.2.2.1): these must not be critical.
constexpr std::string_view NEVER_CRITICAL[]{oid::SUBJECT_KEY_IDENTIFIER, oid::AUTHORITY_KEY_IDENTIFIER,
                                            oid::AUTHORITY_INFO_ACCESS};

constexpr std::pair<std::string_view, Reading> KNOWN_EXTENSIONS[]{
    {oid::SUBJECT_ALT_NAME, with_alt_names},
    {oid::BASIC_CONSTRAINTS, with_basic_constraints},
    {oid::KEY_USAGE, with_key_usage},
    {oid::EXTENDED_KEY_USAGE, with_extended_key_usage},
    {oid::NAME_CONSTRAINTS, with_name_constraints},
    {oid::CERTIFICATE_POLICIES, with_policies},
    {oid::POLICY_MAPPINGS, with_policy_mappings},
    {oid::POLICY_CONSTRAINTS, with_policy_constraints},
    {oid::INHIBIT_ANY_POLICY, with_inhibit_any_policy},
    {oid::SUBJECT_KEY_IDENTIFIER, with_subject_key_identifier},
    {oid::AUTHORITY_KEY_IDENTIFIER, with_authority_key_identifier},
    {oid::AUTHORITY_INFO_ACCESS, with_authority_info_access},
};

// An extension that is marked critical and not understood makes the certificate unusable, not unreadable. One that
// comes twice makes it unreadable: which of the two would count is anyone's guess.
std::optional<Certificate> with_extensions(Certificate certificate, base::Bytes field) {
    base::Reader extensions = TRY(list_of_some(field));
    std::vector<base::Bytes> seen;
    while (!extensions.empty()) {
        base::Reader extension = TRY(der::enter(extensions));
        const base::Bytes id = TRY(read_new_oid(extension, seen));
        // FALSE is the default, which DER leaves out.
        const auto flag = der::expect(extension, der::BOOLEAN);
        if (flag && !TRY(der::boolean(flag->content)))
            return std::nullopt;
        const bool critical = flag.has_value();
        const base::Bytes value = TRY(der::expect(extension, der::OCTET_STRING)).content;
        if (!extension.empty())
            return std::nullopt;

        const auto* known =
            std::ranges::find(KNOWN_EXTENSIONS, base::as_text(id), &std::pair<std::string_view, Reading>::first);
        if (known != std::end(KNOWN_EXTENSIONS))
            certificate = TRY(known->second(std::move(certificate), value));
        else
            certificate.unknown_critical |= critical;
        if (base::as_text(id) == oid::SUBJECT_ALT_NAME)
            certificate.alt_names_critical = critical;
        if (base::as_text(id) == oid::BASIC_CONSTRAINTS)
            certificate.constraints_critical = critical;
        certificate.critical_where_forbidden |= critical && std::ranges::contains(NEVER_CRITICAL, base::as_text(id));
    }
    return certificate;
}

// The parameters that each known signature algorithm must have: none for ECDSA (RFC 5758), NULL for RSA (RFC 4055),
// which many authorities leave out.
bool has_fitting_parameters(base::Bytes oid, base::Bytes parameters) {
    const auto* algorithm = find_algorithm(oid);
    if (!algorithm)
        return true;
    return parameters.empty() || (!algorithm->is_ecdsa && base::as_text(parameters) == ENCODED_NULL);
}

std::optional<Certificate> parse_signed_fields(base::Reader in, const der::Element& outer_algorithm) {
    uint8_t version = 0;
    if (auto field = der::enter(in, VERSION)) {
        const base::Bytes number = TRY(der::expect(*field, der::INTEGER)).content;
        // Version 1 is the default, which DER leaves out.
        if (!field->empty() || number.size() != 1 || (number[0] != V2 && number[0] != V3))
            return std::nullopt;
        version = number[0];
    }
    Certificate certificate;
    certificate.serial = TRY(der::expect(in, der::INTEGER)).content;
    if (!der::is_minimal_integer(certificate.serial))
        return std::nullopt;
    if (!base::equal(TRY(der::expect(in, der::SEQUENCE)).whole, outer_algorithm.whole))
        return std::nullopt;

    const der::Element issuer = TRY(read_name(in));
    if (issuer.content.empty())
        return std::nullopt;
    certificate.issuer = issuer.whole;
    base::Reader validity = TRY(der::enter(in));
    certificate.not_before = TRY(der::parse_time(TRY(der::read(validity))));
    certificate.not_after = TRY(der::parse_time(TRY(der::read(validity))));
    if (!validity.empty())
        return std::nullopt;
    certificate.subject = TRY(read_name(in, &certificate)).whole;
    certificate.key = TRY(read_key(in));

    if (version >= V2) {
        der::expect(in, ISSUER_UNIQUE_ID);
        der::expect(in, SUBJECT_UNIQUE_ID);
    }
    if (version == V3) {
        if (const auto extensions = der::expect(in, EXTENSIONS))
            certificate = TRY(with_extensions(std::move(certificate), extensions->content));
    }
    if (!in.empty())
        return std::nullopt;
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
    base::Reader parts = TRY(der::whole(bytes));
    const der::Element signed_part = TRY(der::expect(parts, der::SEQUENCE));
    const der::Element algorithm = TRY(der::expect(parts, der::SEQUENCE));
    const base::Bytes signature = TRY(der::bit_string(parts));
    if (!parts.empty())
        return std::nullopt;

    base::Reader identifier{algorithm.content};
    const base::Bytes sig_alg = TRY(read_oid(identifier));
    if (!has_fitting_parameters(sig_alg, identifier.rest()))
        return std::nullopt;

    Certificate certificate = TRY(parse_signed_fields(base::Reader{signed_part.content}, algorithm));
    certificate.tbs = signed_part.whole;
    certificate.sig_alg = sig_alg;
    certificate.signature = signature;
    return certificate;
}

std::expected<void, CertError> Certificate::signed_by(const Certificate& signer) const {
    const auto* algorithm = find_algorithm(sig_alg);
    if (!algorithm || algorithm->is_ecdsa != signer.key.is_ec())
        return std::unexpected(CertError::UnsupportedAlgorithm);
    if (!signer.key.verify(algorithm->hash, digest(algorithm->hash, tbs), signature))
        return std::unexpected(CertError::BadSignature);
    return {};
}

} // namespace kovra::tls::x509
