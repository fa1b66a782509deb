// Certificate policies along a path (RFC 5280, 6.1.3 d to f, 6.1.4 a to j, 6.1.5), for a client that asks for no
// policy of its own: a path passes unless an authority requires an explicit policy that the certificates below it do
// not share. The valid policies are kept as a set, which is what the policy tree comes to when no one asks which
// policies they were derived from.
#include "user/src/tls/path.h"

namespace kovra::tls::x509 {
namespace {

using namespace std::string_view_literals;

constexpr auto ANY_POLICY = "\x55\x1D\x20\x00"sv;

bool is_any(base::Bytes policy) {
    return base::as_text(policy) == ANY_POLICY;
}

// Nothing once no policy is left.
struct ValidPolicies {
    std::vector<base::Bytes> policies;
    bool any = true;

    bool holds(base::Bytes policy) const {
        return any || std::ranges::any_of(policies, [&](base::Bytes kept) { return base::equal(kept, policy); });
    }

    bool empty() const { return !any && policies.empty(); }
};

// What a certificate's policies leave of the valid ones.
ValidPolicies narrowed(const ValidPolicies& valid, const std::vector<base::Bytes>& policies, bool any_allowed) {
    ValidPolicies next{.any = false};
    for (const base::Bytes policy : policies) {
        if (!is_any(policy) && valid.holds(policy))
            next.policies.push_back(policy);
    }
    if (any_allowed && std::ranges::any_of(policies, is_any)) {
        next.any = valid.any;
        for (const base::Bytes policy : valid.policies) {
            if (!next.holds(policy))
                next.policies.push_back(policy);
        }
    }
    return next;
}

void map(ValidPolicies& valid, const Certificate& certificate, bool mapping_allowed) {
    std::vector<base::Bytes> mapped;
    for (const auto& [from, to] : certificate.policy_mappings) {
        const bool had = std::ranges::any_of(valid.policies, [&](base::Bytes kept) { return base::equal(kept, from); });
        if (mapping_allowed && (had || valid.any))
            mapped.push_back(to);
    }
    std::erase_if(valid.policies, [&](base::Bytes kept) {
        return std::ranges::any_of(certificate.policy_mappings,
                                   [&](const auto& mapping) { return base::equal(mapping.first, kept); });
    });
    for (const base::Bytes policy : mapped) {
        if (!valid.holds(policy))
            valid.policies.push_back(policy);
    }
}

void lower(uint64_t& counter, std::optional<uint64_t> limit) {
    if (limit)
        counter = std::min(counter, *limit);
}

} // namespace

std::expected<void, CertError> check_policies(Path path) {
    const size_t length = path.size() - 1; // the root is where the path starts, not part of it
    uint64_t explicit_policy = length + 1;
    uint64_t inhibit_any = length + 1;
    uint64_t policy_mapping = length + 1;
    std::optional<ValidPolicies> valid = ValidPolicies{};

    for (size_t step = 1; step <= length; ++step) {
        const Certificate& certificate = *path[length - step];
        const bool last = step == length;
        if (valid && certificate.policies) {
            const bool any_allowed = inhibit_any > 0 || (!last && certificate.self_issued());
            valid = narrowed(*valid, *certificate.policies, any_allowed);
            if (valid->empty())
                valid.reset();
        } else {
            valid.reset();
        }
        if (explicit_policy == 0 && !valid)
            return std::unexpected(CertError::Policy);
        if (last) {
            explicit_policy -= explicit_policy > 0;
            if (certificate.require_explicit_policy == 0)
                explicit_policy = 0;
            break;
        }

        if (valid)
            map(*valid, certificate, policy_mapping > 0);
        if (!certificate.self_issued()) {
            for (uint64_t* counter : {&explicit_policy, &policy_mapping, &inhibit_any})
                *counter -= *counter > 0;
        }
        lower(explicit_policy, certificate.require_explicit_policy);
        lower(policy_mapping, certificate.inhibit_policy_mapping);
        lower(inhibit_any, certificate.inhibit_any_policy);
    }
    if (explicit_policy == 0 && !valid)
        return std::unexpected(CertError::Policy);
    return {};
}

} // namespace kovra::tls::x509
