// Decides whether a server's certificates are to be believed.
#include "base/ascii.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/tls/x509.h"
#include "user/src/trust.h"

namespace kovra::tls::x509 {
namespace {

// A clock that reads no later than this, in September 2020, has lost its time, and dates cannot be judged by it.
constexpr int64_t DEAD_CLOCK = 1'600'000'000;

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

// Follows the issuers from the leaf and stops at the first one that is a root. A root is believed as it is.
std::expected<void, CertError> walk_to_root(std::span<const Certificate> chain, int64_t now) {
    for (size_t index = 0;; ++index) {
        const Certificate& current = chain[index];
        if (now > DEAD_CLOCK && (now < current.not_before || now > current.not_after))
            return std::unexpected(CertError::Expired);
        if (index > 0 && !current.is_ca)
            return std::unexpected(CertError::NotCa);

        if (const auto root = find_root(current.issuer))
            return current.signed_by(*root);
        if (index + 1 == chain.size() || !base::equal(chain[index + 1].subject, current.issuer))
            return std::unexpected(CertError::UntrustedRoot);
        TRY(current.signed_by(chain[index + 1]));
    }
}

} // namespace

std::expected<PublicKey, CertError> verify_chain(std::span<const base::Bytes> chain, std::string_view host,
                                                 int64_t now) {
    std::vector<Certificate> parsed;
    for (const base::Bytes bytes : chain)
        parsed.push_back(TRY_OR(Certificate::parse(bytes), CertError::Malformed));
    if (parsed.empty())
        return std::unexpected(CertError::Malformed);

    if (!names_host(parsed.front(), host))
        return std::unexpected(CertError::WrongHost);
    TRY(walk_to_root(parsed, now));
    return parsed.front().key;
}

} // namespace kovra::tls::x509
