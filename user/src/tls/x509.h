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
};

// The views point into the bytes that it was parsed from, which must stay where they are.
struct Certificate {
    std::vector<std::string> names; // the DNS names among its alternative names, in lower case
    PublicKey key;
    base::Bytes tbs;     // what the issuer signed
    base::Bytes sig_alg; // an object identifier
    base::Bytes signature;
    base::Bytes issuer; // names are compared as the bytes they are
    base::Bytes subject;
    int64_t not_before = 0; // Unix time; both bounds are inside
    int64_t not_after = 0;
    bool is_ca = false;

    static std::optional<Certificate> parse(base::Bytes bytes);

    std::expected<void, CertError> signed_by(const Certificate& signer) const;
};

// Returns the key of the leaf, which comes first, when it names the host and the chain leads to one of ROOTS.
std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now);

} // namespace kovra::tls::x509
