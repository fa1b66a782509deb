// Certificates, and the check of a server's chain against the built-in roots. docs/https.md lists what is not checked.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "user/src/tls/ecdsa.h"
#include "user/src/tls/hash.h"

namespace kovra::tls::x509 {

using ecdsa::Curve;

struct PublicKey {
    struct Unsupported {};

    struct Rsa {
        std::vector<uint8_t> n;
        std::vector<uint8_t> e;
    };

    struct Ec {
        std::vector<uint8_t> point;
        Curve curve;
    };

    std::variant<Unsupported, Rsa, Ec> kind;

    bool is_ec() const { return std::holds_alternative<Ec>(kind); }

    // False for every kind of bad input, and for an unsupported key.
    bool verify(Hash hash, base::Bytes digest, base::Bytes signature) const;
};

enum class CertError : uint8_t {
    Malformed,
    Expired,
    UntrustedRoot,
    BadSignature,
    NotCa,
    WrongHost,
    UnsupportedAlgorithm,
    TooLong,         // more certificates, bytes or tries than a chain check is given time for
    WeakKey,         // an RSA key below 2048 bits or of an odd length, or a kind of key that is not allowed
    WrongPurpose,    // an extended key usage in the path leaves out serving TLS
    KeyUsage,        // a key's usage forbids signing key exchanges, or certificates for an authority
    NameConstraint,  // an authority may not vouch for a name below it
    PathLength,      // more authorities below one than it allows
    UnknownCritical, // an extension that must be understood, and is not
    LeafIsCa,        // the server's own certificate is an authority's
    AltNames,        // alternative names marked critical beside a subject, or a subject left empty without them
    WrongClock,      // the clock reads a time before this system was made, so no date can be judged by it
    Policy,          // an authority requires a certificate policy that the path below it does not keep
    KeyIdentifier,   // the key identifier that names the issuer, or for an authority its own, is missing
    MarkedCritical,  // an extension that must be read alike by everyone, such as a key identifier, is marked critical
};

// The kinds of names (RFC 5280, 4.2.1.6) that certificates carry and that authorities constrain. In the constraints,
// an address is followed by its mask (8 or 32 bytes in all) and names may begin with "." for "only below".
struct Names {
    std::vector<std::string> dns; // in lower case
    std::vector<base::Bytes> addresses;
    std::vector<std::string> emails; // rfc822Name, and in a subject the emailAddress attributes
    std::vector<std::string> uris;
    std::vector<base::Bytes> directories; // whole DER names
    uint16_t others = 0;                  // a bit for each other kind present, by its tag number

    bool empty() const {
        return dns.empty() && addresses.empty() && emails.empty() && uris.empty() && directories.empty() && !others;
    }
};

// The views point into the bytes that it was parsed from, which must stay where they are.
struct Certificate {
    Names alt_names;
    bool alt_names_critical = false;
    PublicKey key;
    base::Bytes tbs;     // what the issuer signed
    base::Bytes sig_alg; // an object identifier
    base::Bytes signature;
    base::Bytes serial; // the content of the serial number
    base::Bytes issuer; // names are compared as the bytes they are
    base::Bytes subject;
    std::vector<std::string> subject_emails;       // the subject's emailAddress attributes, each an IA5String
    bool subject_email_of_another_type = false;    // an emailAddress that is no IA5String, which no constraint reads
    std::vector<std::string> subject_common_names; // in UTF-8
    int64_t not_before = 0;                        // Unix time; both bounds are inside
    int64_t not_after = 0;
    bool is_ca = false;
    bool constraints_critical = false;   // whether basic constraints are there and marked critical
    std::optional<uint64_t> path_length; // how many authorities may stand between this one and the leaf
    std::optional<uint16_t> key_usage;   // bit i is the usage that the standard numbers i: 0 signatures, 5 certificates
    std::optional<bool> serves_tls;      // whether the extended key usage, where there is one, names serverAuth
    Names permitted;
    Names excluded;
    std::optional<std::vector<base::Bytes>> policies; // object identifiers, where the certificate names any
    std::vector<std::pair<base::Bytes, base::Bytes>> policy_mappings; // the issuer's policy, then the subject's
    std::optional<uint64_t> require_explicit_policy;
    std::optional<uint64_t> inhibit_policy_mapping;
    std::optional<uint64_t> inhibit_any_policy;
    bool unknown_critical = false;
    bool critical_where_forbidden = false; // an extension that RFC 5280 says must not be critical is marked so
    base::Bytes key_id;        // the subject key identifier; empty where there is none, for an empty one names nothing
    base::Bytes issuer_key_id; // the authority key identifier's keyIdentifier, likewise
    bool names_issuer_by_serial = false; // the authority key identifier also names an issuer or a serial number
    base::Bytes issuer_issuer;           // of those, the first directory name, where there is one
    base::Bytes issuer_serial;           // and the serial number's content
    bool has_authority_key_id = false;   // whether the extension is there, whatever it holds

    static std::optional<Certificate> parse(base::Bytes bytes);

    bool self_issued() const { return base::equal(subject, issuer); }
    bool names_its_key() const { return !key_id.empty(); }
    bool names_issuer_key() const { return !issuer_key_id.empty(); }

    std::expected<void, CertError> signed_by(const Certificate& signer) const;
};

// Whether a clock that reads this can be right: none can read a time before this system was made.
bool is_possible_time(int64_t now);

// Returns the key of the leaf, which comes first, when it names the host and the chain leads to one of ROOTS.
// The others may come in any order, and need not all be used.
std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now);

} // namespace kovra::tls::x509
