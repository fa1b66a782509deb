#include "user/src/tls/public_suffix.h"

#include <algorithm>
#include <string>

namespace kovra::tls {
namespace {

// Sorted. "*.ck" stands for every label below "ck", and "!www.ck" takes one of them out again.
constexpr std::string_view RULES[]{
#include "tls/public_suffixes.inc"
};

bool listed(std::string_view rule) {
    return std::ranges::binary_search(RULES, rule);
}

} // namespace

bool is_public_suffix(std::string_view domain) {
    // A name with an empty label, such as one with a final dot, is no registered name either.
    if (domain.empty() || domain.starts_with('.') || domain.ends_with('.') || domain.contains(".."))
        return true;
    const size_t dot = domain.find('.');
    if (dot == domain.npos)
        return true;
    if (listed(std::string("!").append(domain)))
        return false;
    return listed(domain) || listed(std::string("*").append(domain.substr(dot)));
}

} // namespace kovra::tls
