// Decides whether a server's certificates are to be believed: builds a path from the leaf through the certificates
// that the server sent, in whatever order, to one of the roots, and takes the first path that passes every rule.
#include "base/math.h"
#include "base/release.h"
#include "base/try.h"
#include "user/src/tls/montgomery.h"
#include "user/src/tls/path.h"
#include "user/src/trust.h"

namespace kovra::tls::x509 {
namespace {

// Each link may cost a signature check, so a server must not send as many as it likes, nor make the search for a
// path try every order of them.
constexpr size_t MAX_CHAIN_LENGTH = 10;
constexpr size_t MAX_CHAIN_BYTES = 64 * base::KIB;
constexpr size_t MAX_PATH_LENGTH = MAX_CHAIN_LENGTH + 1; // the root too
constexpr size_t MAX_SIGNATURE_CHECKS = 32;
constexpr size_t MAX_STEPS = 256;

constexpr size_t MIN_RSA_BITS = 2048;

// Bits of the key usage.
constexpr uint16_t SIGNS_DATA = 1 << 0; // here, the key exchange
constexpr uint16_t SIGNS_CERTIFICATES = 1 << 5;

size_t rsa_bits(const PublicKey::Rsa& rsa) {
    const base::Bytes modulus = bigint::without_leading_zeros(rsa.n);
    return modulus.empty() ? 0 : modulus.size() * 8 - std::countl_zero(modulus.front());
}

// The keys that the CA/Browser Forum's rules allow, and that this client can use: RSA of whole bytes and at least
// 2048 bits with an odd exponent above 1, and P-256 or P-384 points in full.
bool is_allowed_key(const PublicKey& key) {
    if (const auto* rsa = std::get_if<PublicKey::Rsa>(&key.kind)) {
        const size_t bits = rsa_bits(*rsa);
        const base::Bytes exponent = bigint::without_leading_zeros(rsa->e);
        return bits >= MIN_RSA_BITS && bits % 8 == 0 && !exponent.empty() && exponent.back() & 1 &&
               (exponent.size() > 1 || exponent.back() > 1) && rsa->n.front() < 0x80;
    }
    if (const auto* ec = std::get_if<PublicKey::Ec>(&key.kind)) {
        const size_t coordinate = ec->curve == Curve::P256 ? 32 : 48;
        return ec->point.size() == 1 + 2 * coordinate && ec->point.front() == 0x04;
    }
    return false;
}

bool is_empty_name(base::Bytes name) {
    return name.size() == 2;
}

// What every certificate must be, wherever it stands. RFC 5280 gives certificates signing and path lengths only
// together with the cA flag (4.2.1.3, 4.2.1.9), and an authority an identifier of its key (4.2.1.2).
std::expected<void, CertError> check_any(const Certificate& certificate) {
    if (certificate.unknown_critical)
        return std::unexpected(CertError::UnknownCritical);
    if (certificate.critical_where_forbidden)
        return std::unexpected(CertError::MarkedCritical);
    if (!certificate.is_ca && certificate.key_usage && *certificate.key_usage & SIGNS_CERTIFICATES)
        return std::unexpected(CertError::KeyUsage);
    if (!certificate.is_ca && certificate.path_length)
        return std::unexpected(CertError::PathLength);
    if (certificate.is_ca && !certificate.names_its_key())
        return std::unexpected(CertError::KeyIdentifier);
    if (!is_allowed_key(certificate.key))
        return std::unexpected(CertError::WeakKey);
    // RFC 5280, 4.2.1.6: a certificate without a subject is known by its alternative names alone.
    if (is_empty_name(certificate.subject) && (certificate.alt_names.empty() || !certificate.alt_names_critical))
        return std::unexpected(CertError::AltNames);
    return {};
}

std::expected<void, CertError> check_dates(const Certificate& certificate, int64_t now) {
    if (now < certificate.not_before || now > certificate.not_after)
        return std::unexpected(CertError::Expired);
    return {};
}

// The leaf signs the key exchange, and is no authority (the CA/Browser Forum's rules, 7.1.2.7).
std::expected<void, CertError> check_leaf(const Certificate& leaf, int64_t now) {
    TRY(check_dates(leaf, now));
    TRY(check_any(leaf));
    if (!leaf.names_issuer_key())
        return std::unexpected(CertError::KeyIdentifier);
    if (leaf.is_ca)
        return std::unexpected(CertError::LeafIsCa);
    if (leaf.alt_names_critical && !is_empty_name(leaf.subject))
        return std::unexpected(CertError::AltNames);
    if (!leaf.serves_tls.value_or(true))
        return std::unexpected(CertError::WrongPurpose);
    if (leaf.key_usage && !(*leaf.key_usage & SIGNS_DATA))
        return std::unexpected(CertError::KeyUsage);
    return {};
}

// A root's authority key identifier, where it has one, names its own key, and by nothing else (the CA/Browser Forum's
// rules, 7.1.2.1.3): one that points elsewhere says it was issued by someone else, and is no root at all, and one
// that names no key says nothing of whose it is.
bool names_only_itself(const Certificate& root) {
    return !root.has_authority_key_id ||
           (!root.names_issuer_by_serial && root.names_issuer_key() && base::equal(root.issuer_key_id, root.key_id));
}

// A certificate's authority key identifier names the key of its issuer, and may name that issuer's own issuer and
// serial number too (RFC 5280, 4.2.1.1): an authority that is named otherwise did not issue it, whatever its name and
// signature say.
bool is_named_issuer(const Certificate& child, const Certificate& issuer) {
    return (child.issuer_key_id.empty() || issuer.key_id.empty() || base::equal(child.issuer_key_id, issuer.key_id)) &&
           (child.issuer_serial.empty() || base::equal(child.issuer_serial, issuer.serial)) &&
           (child.issuer_issuer.empty() || base::equal(child.issuer_issuer, issuer.issuer));
}

// An authority signs certificates, and where it names purposes, serving TLS is among them: anyExtendedKeyUsage
// alone does not do, for the CA/Browser Forum's rules forbid it to authorities that issue for servers. Each names
// the key that signed it (RFC 5280, 4.2.1.1), unless it signed itself. A root is believed within its dates or not,
// but it is an authority by critical basic constraints as every root of the store is (4.2.1.9), and the limits it
// sets hold.
std::expected<void, CertError> check_authority(const Certificate& authority, bool is_root, int64_t now) {
    if (is_root && !(authority.is_ca && authority.constraints_critical))
        return std::unexpected(CertError::NotCa);
    if (is_root && !names_only_itself(authority))
        return std::unexpected(CertError::KeyIdentifier);
    if (!is_root) {
        TRY(check_dates(authority, now));
        if (!authority.is_ca)
            return std::unexpected(CertError::NotCa);
    }
    if (!authority.names_issuer_key() && !authority.self_issued())
        return std::unexpected(CertError::KeyIdentifier);
    TRY(check_any(authority));
    if (!authority.serves_tls.value_or(true))
        return std::unexpected(CertError::WrongPurpose);
    if (authority.key_usage && !(*authority.key_usage & SIGNS_CERTIFICATES))
        return std::unexpected(CertError::KeyUsage);
    return {};
}

// What each authority in a whole path allows of the path below it.
std::expected<void, CertError> check_limits(Path path, const Host& host) {
    for (size_t index = 1; index < path.size(); ++index) {
        const Certificate& authority = *path[index];
        const Path below = path.first(index);
        if (authority.path_length) {
            const auto authorities = std::ranges::count_if(
                below.subspan(1), [](const Certificate* certificate) { return !certificate->self_issued(); });
            if (static_cast<uint64_t>(authorities) > *authority.path_length)
                return std::unexpected(CertError::PathLength);
        }
        TRY(check_names(authority, below, host));
    }
    return check_policies(path);
}

// How telling an error is, when several paths fail: a wrong issuer says least.
int weight(CertError error) {
    switch (error) {
    case CertError::UntrustedRoot: return 0;
    case CertError::BadSignature:
    case CertError::UnsupportedAlgorithm: return 1;
    default: return 2;
    }
}

// A search for a path from the leaf, trying the roots before the certificates that the server sent.
class PathBuilder {
public:
    PathBuilder(std::span<const Certificate> sent, std::span<const Certificate> roots, const Host& host, int64_t now)
        : sent_(sent), roots_(roots), host_(host), now_(now) {}

    std::expected<void, CertError> build() {
        path_.push_back(&sent_.front());
        return extend();
    }

private:
    std::expected<void, CertError> extend() {
        if (++steps_ > MAX_STEPS)
            return std::unexpected(CertError::TooLong);
        const Certificate& child = *path_.back();
        std::optional<CertError> failure;
        const auto attempt = [&](const Certificate& issuer, bool is_root) -> std::expected<bool, CertError> {
            if (!base::equal(issuer.subject, child.issuer) || std::ranges::contains(path_, &issuer))
                return false;
            const auto result = with_issuer(issuer, is_root);
            if (result)
                return true;
            if (result.error() == CertError::TooLong)
                return std::unexpected(CertError::TooLong);
            if (!failure || weight(result.error()) > weight(*failure))
                failure = result.error();
            return false;
        };

        for (const Certificate& root : roots_) {
            if (TRY(attempt(root, true)))
                return {};
        }
        if (path_.size() + 1 < MAX_PATH_LENGTH) {
            for (const Certificate& certificate : sent_) {
                if (TRY(attempt(certificate, false)))
                    return {};
            }
        }
        return std::unexpected(failure.value_or(CertError::UntrustedRoot));
    }

    std::expected<void, CertError> with_issuer(const Certificate& issuer, bool is_root) {
        TRY(signature(*path_.back(), issuer));
        if (!is_named_issuer(*path_.back(), issuer))
            return std::unexpected(CertError::KeyIdentifier);
        TRY(check_authority(issuer, is_root, now_));
        path_.push_back(&issuer);
        const auto result = is_root ? check_limits(path_, host_) : extend();
        path_.pop_back();
        return result;
    }

    // Each pair is checked once, however many paths it lies on.
    std::expected<void, CertError> signature(const Certificate& child, const Certificate& issuer) {
        for (const auto& [pair, result] : signatures_) {
            if (pair.first == &child && pair.second == &issuer)
                return result;
        }
        if (signatures_.size() >= MAX_SIGNATURE_CHECKS)
            return std::unexpected(CertError::TooLong);
        const auto result = child.signed_by(issuer);
        signatures_.push_back({{&child, &issuer}, result});
        return result;
    }

    std::span<const Certificate> sent_;
    std::span<const Certificate> roots_;
    const Host& host_;
    int64_t now_;
    std::vector<const Certificate*> path_;
    std::vector<std::pair<std::pair<const Certificate*, const Certificate*>, std::expected<void, CertError>>>
        signatures_;
    size_t steps_ = 0;
};

} // namespace

// A clock that reads before this release is wrong, and no date can be judged by it; the kernel's clock keeps the same
// rule.
bool is_possible_time(int64_t now) {
    return base::clock_can_be_right(now);
}

std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now) {
    if (!is_possible_time(now))
        return std::unexpected(CertError::WrongClock);
    const size_t total = std::ranges::fold_left(
        chain | std::views::transform([](base::Bytes link) { return link.size(); }), 0uz, std::plus{});
    if (chain.size() > MAX_CHAIN_LENGTH || total > MAX_CHAIN_BYTES)
        return std::unexpected(CertError::TooLong);

    std::vector<Certificate> sent;
    for (const base::Bytes bytes : chain)
        sent.push_back(TRY_OR(Certificate::parse(bytes), CertError::Malformed));
    if (sent.empty())
        return std::unexpected(CertError::Malformed);

    const auto wanted = parse_host(host);
    if (!wanted || !names_host(sent.front(), *wanted))
        return std::unexpected(CertError::WrongHost);
    TRY(check_leaf(sent.front(), now));

    std::vector<Certificate> roots;
    for (const std::string_view bytes : ROOTS) {
        if (auto root = Certificate::parse(base::as_bytes(bytes)))
            roots.push_back(std::move(*root));
    }
    TRY(PathBuilder(sent, roots, *wanted, now).build());
    return sent.front().key;
}

} // namespace kovra::tls::x509
