// Decides whether a server's certificates are to be believed.
#include "base/ascii.h"
#include "base/math.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/tls/montgomery.h"
#include "user/src/tls/x509.h"
#include "user/src/trust.h"

namespace kovra::tls::x509 {
namespace {

// A clock that reads no later than this, in September 2020, has lost its time, and dates cannot be judged by it.
constexpr int64_t DEAD_CLOCK = 1'600'000'000;

// Each link may cost a signature check, so a server must not send as many as it likes.
constexpr size_t MAX_CHAIN_LENGTH = 10;
constexpr size_t MAX_CHAIN_BYTES = 64 * base::KIB;

// Names below an authority times the subtrees it sets. Both fit many times in a chain of 64 KiB.
constexpr size_t MAX_NAME_COMPARISONS = 1 << 20;

constexpr size_t MIN_RSA_BITS = 2048;

// Bits of the key usage.
constexpr uint16_t SIGNS_DATA = 1 << 0; // here, the key exchange
constexpr uint16_t SIGNS_CERTIFICATES = 1 << 5;

// A wildcard stands for exactly one label, the leftmost.
bool matches(std::string_view name, std::string_view host) {
    const auto labels = base::split_once(host, ".");
    return name == host || (labels && !labels->first.empty() && base::strip_prefix(name, "*.") == labels->second);
}

bool names_host(const Certificate& leaf, std::string_view host) {
    const std::string lower = base::ascii::to_lower(host);
    return std::ranges::any_of(leaf.names, [&](const std::string& name) { return matches(name, lower); });
}

std::optional<Certificate> find_root(base::Bytes subject) {
    for (const std::string_view bytes : ROOTS) {
        auto root = Certificate::parse(base::as_bytes(bytes));
        if (root && base::equal(root->subject, subject))
            return root;
    }
    return std::nullopt;
}

size_t rsa_bits(const PublicKey& key) {
    const auto* rsa = std::get_if<PublicKey::Rsa>(&key.kind);
    const base::Bytes modulus = rsa ? bigint::without_leading_zeros(rsa->n) : base::Bytes{};
    return modulus.empty() ? 0 : modulus.size() * 8 - std::countl_zero(modulus.front());
}

// What a certificate at this place may be used for: the leaf signs the key exchange, the others sign certificates.
std::expected<void, CertError> check_usage(const Certificate& certificate, size_t index) {
    if (certificate.unknown_critical)
        return std::unexpected(CertError::UnknownCritical);
    if (std::holds_alternative<PublicKey::Rsa>(certificate.key.kind) && rsa_bits(certificate.key) < MIN_RSA_BITS)
        return std::unexpected(CertError::WeakKey);
    if (index == 0 && !certificate.serves_tls.value_or(true))
        return std::unexpected(CertError::WrongPurpose);
    if (certificate.key_usage && !(*certificate.key_usage & (index == 0 ? SIGNS_DATA : SIGNS_CERTIFICATES)))
        return std::unexpected(CertError::KeyUsage);
    return {};
}

// A dotted IPv4 address, as the subtrees of addresses hold it.
std::optional<std::array<uint8_t, 4>> address_of(std::string_view host) {
    const auto parts = base::split(host, ".");
    std::array<uint8_t, 4> address;
    if (parts.size() != address.size())
        return std::nullopt;
    for (size_t index = 0; index < address.size(); ++index) {
        if (parts[index].empty() || !std::ranges::all_of(parts[index], base::ascii::is_digit))
            return std::nullopt;
        address[index] = TRY(base::parse<uint8_t>(parts[index]));
    }
    return address;
}

// "example.com" holds that name and those below it; ".example.com" only those below.
bool within(std::string_view name, std::string_view subtree) {
    if (subtree.empty() || subtree.starts_with('.'))
        return name.ends_with(subtree);
    return name == subtree || (name.ends_with(subtree) && name[name.size() - subtree.size() - 1] == '.');
}

bool within(base::Bytes address, base::Bytes subtree) {
    if (subtree.size() != 2 * address.size())
        return false;
    for (size_t index = 0; index < address.size(); ++index) {
        const uint8_t mask = subtree[address.size() + index];
        if ((address[index] & mask) != (subtree[index] & mask))
            return false;
    }
    return true;
}

// Where an authority permits names of a kind, every name of that kind must lie in one of them, and none may lie in
// what it excludes.
template <class Name, class Subtree>
bool allowed(const Name& name, const std::vector<Subtree>& permitted, const std::vector<Subtree>& excluded) {
    const auto holds = [&](const Subtree& subtree) { return within(name, subtree); };
    return (permitted.empty() || std::ranges::any_of(permitted, holds)) && std::ranges::none_of(excluded, holds);
}

// The names of the certificates below an authority, and the host that the leaf stands for, against its subtrees.
// Authorities that issued themselves are passed over.
std::expected<void, CertError> check_names(const Certificate& authority, std::span<const Certificate> below,
                                           std::string_view host) {
    const Subtrees& yes = authority.permitted;
    const Subtrees& no = authority.excluded;
    if (yes.dns.empty() && yes.ip.empty() && no.dns.empty() && no.ip.empty())
        return {};
    size_t names = 1;
    for (const Certificate& certificate : below)
        names += certificate.names.size() + certificate.addresses.size();
    if (names * (yes.dns.size() + yes.ip.size() + no.dns.size() + no.ip.size()) > MAX_NAME_COMPARISONS)
        return std::unexpected(CertError::TooLong);

    bool fits = allowed(std::string_view(host), yes.dns, no.dns);
    if (const auto address = address_of(host))
        fits &= allowed(base::Bytes(*address), yes.ip, no.ip);
    for (size_t index = 0; index < below.size(); ++index) {
        const Certificate& certificate = below[index];
        if (index > 0 && base::equal(certificate.subject, certificate.issuer))
            continue;
        for (const std::string& name : certificate.names)
            fits &= allowed(std::string_view(name), yes.dns, no.dns);
        for (const base::Bytes address : certificate.addresses)
            fits &= allowed(address, yes.ip, no.ip);
    }
    if (!fits)
        return std::unexpected(CertError::NameConstraint);
    return {};
}

// What an authority allows of the chain below it: `below` holds the leaf first.
std::expected<void, CertError> check_constraints(const Certificate& authority, std::span<const Certificate> below,
                                                 std::string_view host) {
    if (authority.path_length) {
        const auto authorities = below.subspan(1);
        const auto issued_themselves = std::ranges::count_if(authorities, [](const Certificate& certificate) {
            return base::equal(certificate.subject, certificate.issuer);
        });
        if (authorities.size() - issued_themselves > *authority.path_length)
            return std::unexpected(CertError::PathLength);
    }
    return check_names(authority, below, base::ascii::to_lower(host));
}

// Follows the issuers from the leaf and stops at the first one that is a root. A root is believed as it is, but the
// limits that it sets on the chain below it are kept.
std::expected<void, CertError> walk_to_root(std::span<const Certificate> chain, std::string_view host, int64_t now) {
    for (size_t index = 0;; ++index) {
        const Certificate& current = chain[index];
        if (now > DEAD_CLOCK && (now < current.not_before || now > current.not_after))
            return std::unexpected(CertError::Expired);
        if (index > 0 && !current.is_ca)
            return std::unexpected(CertError::NotCa);
        TRY(check_usage(current, index));
        if (index > 0)
            TRY(check_constraints(current, chain.first(index), host));

        if (const auto root = find_root(current.issuer)) {
            TRY(check_constraints(*root, chain.first(index + 1), host));
            return current.signed_by(*root);
        }
        if (index + 1 == chain.size() || !base::equal(chain[index + 1].subject, current.issuer))
            return std::unexpected(CertError::UntrustedRoot);
        TRY(current.signed_by(chain[index + 1]));
    }
}

} // namespace

std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now) {
    const size_t total = std::ranges::fold_left(
        chain | std::views::transform([](base::Bytes link) { return link.size(); }), 0uz, std::plus{});
    if (chain.size() > MAX_CHAIN_LENGTH || total > MAX_CHAIN_BYTES)
        return std::unexpected(CertError::TooLong);

    std::vector<Certificate> parsed;
    for (const base::Bytes bytes : chain)
        parsed.push_back(TRY_OR(Certificate::parse(bytes), CertError::Malformed));
    if (parsed.empty())
        return std::unexpected(CertError::Malformed);

    if (!names_host(parsed.front(), host))
        return std::unexpected(CertError::WrongHost);
    TRY(walk_to_root(parsed, host, now));
    return parsed.front().key;
}

} // namespace kovra::tls::x509
