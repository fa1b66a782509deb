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
    TooLong,         // more certificates or bytes than a chain check is given time for
    WeakKey,         // an RSA key below 2048 bits
    WrongPurpose,    // the leaf's extended key usage leaves out serving TLS
    KeyUsage,        // a key's usage forbids signing key exchanges, or certificates for an authority
    NameConstraint,  // an authority may not vouch for a name below it
    PathLength,      // more authorities below one than it allows
    UnknownCritical, // an extension that must be understood, and is not
};

// The names that an authority's certificate allows, or forbids, below it. DNS subtrees are in lower case; an address
// subtree is an address followed by its mask, 8 or 32 bytes.
struct Subtrees {
    std::vector<std::string> dns;
    std::vector<base::Bytes> ip;
};

// The views point into the bytes that it was parsed from, which must stay where they are.
struct Certificate {
    std::vector<std::string> names;     // the DNS names among its alternative names, in lower case
    std::vector<base::Bytes> addresses; // and the IP addresses among them, 4 or 16 bytes
    PublicKey key;
    base::Bytes tbs;     // what the issuer signed
    base::Bytes sig_alg; // an object identifier
    base::Bytes signature;
    base::Bytes issuer; // names are compared as the bytes they are
    base::Bytes subject;
    int64_t not_before = 0; // Unix time; both bounds are inside
    int64_t not_after = 0;
    bool is_ca = false;
    std::optional<uint64_t> path_length; // how many authorities may stand between this one and the leaf
    std::optional<uint16_t> key_usage;   // bit i is the usage that the standard numbers i: 0 signatures, 5 certificates
    std::optional<bool> serves_tls;      // whether the extended key usage, where there is one, names serverAuth
    Subtrees permitted;
    Subtrees excluded;
    bool unknown_critical = false;

    static std::optional<Certificate> parse(base::Bytes bytes);

    std::expected<void, CertError> signed_by(const Certificate& signer) const;
};

// Returns the key of the leaf, which comes first, when it names the host and the chain leads to one of ROOTS.
std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now);

} // namespace kovra::tls::x509
