// Names in certificates: whether the leaf names the host, and whether each authority allows the names below it
// (RFC 5280, 4.2.1.10).
#include "base/ascii.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/tls/der.h"
#include "user/src/tls/path.h"
#include "user/src/tls/public_suffix.h"
#include "user/src/tls/strings.h"

namespace kovra::tls::x509 {
namespace {

// Names below an authority times the subtrees it sets. Both fit many times in a chain of 64 KiB.
constexpr size_t MAX_NAME_COMPARISONS = 1 << 20;

constexpr size_t IPV4_SIZE = 4;
constexpr size_t IPV6_SIZE = 16;

std::optional<std::array<uint8_t, IPV4_SIZE>> ipv4(std::string_view text) {
    const auto parts = base::split(text, ".");
    std::array<uint8_t, IPV4_SIZE> address;
    if (parts.size() != address.size())
        return std::nullopt;
    for (size_t index = 0; index < address.size(); ++index) {
        const std::string_view part = parts[index];
        // A leading zero reads as octal to some, so it is no address at all.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            !std::ranges::all_of(part, base::ascii::is_digit))
            return std::nullopt;
        address[index] = TRY(base::parse<uint8_t>(part));
    }
    return address;
}

// Groups of hexadecimal digits between colons, the last of which may be a dotted IPv4 address.
std::optional<std::vector<uint8_t>> ipv6_groups(std::string_view text, bool last) {
    std::vector<uint8_t> bytes;
    if (text.empty())
        return bytes;
    const auto groups = base::split(text, ":");
    for (size_t index = 0; index < groups.size(); ++index) {
        const std::string_view group = groups[index];
        if (last && index + 1 == groups.size() && group.contains('.')) {
            bytes.append_range(TRY(ipv4(group)));
            continue;
        }
        if (group.empty() || group.size() > 4)
            return std::nullopt;
        const uint16_t value = TRY(base::parse<uint16_t>(group, 16));
        bytes.push_back(value >> 8);
        bytes.push_back(value & 0xFF);
    }
    return bytes;
}

// Without brackets: those belong to an address in a URL, not to the host that it names.
std::optional<std::vector<uint8_t>> ipv6(std::string_view text) {
    if (text.contains('+') || text.contains('-'))
        return std::nullopt;
    const size_t gap = text.find("::");
    if (gap == text.npos) {
        auto bytes = TRY(ipv6_groups(text, true));
        return bytes.size() == IPV6_SIZE ? std::optional(std::move(bytes)) : std::nullopt;
    }
    if (text.find("::", gap + 1) != text.npos)
        return std::nullopt;
    std::vector<uint8_t> bytes = TRY(ipv6_groups(text.substr(0, gap), false));
    const std::vector<uint8_t> tail = TRY(ipv6_groups(text.substr(gap + 2), true));
    if (bytes.size() + tail.size() > IPV6_SIZE - 2)
        return std::nullopt;
    bytes.resize(IPV6_SIZE - tail.size());
    bytes.append_range(tail);
    return bytes;
}

bool is_label_character(char code) {
    return base::ascii::is_alphanumeric(code) || code == '-' || code == '_';
}

// A name as DNS writes it (RFC 1034, 3.1; RFC 5280, 4.2.1.6): labels of letters, digits and hyphens, none of them
// empty, and so no final dot. Underscores are let pass, for services are named with them. `wildcard` also allows
// a whole left-most label "*".
bool is_valid_name(std::string_view name, bool wildcard = false) {
    if (name.empty())
        return false;
    const auto labels = base::split(name, ".");
    for (size_t index = 0; index < labels.size(); ++index) {
        const std::string_view label = labels[index];
        if (wildcard && index == 0 && label == "*" && labels.size() > 1)
            continue;
        if (label.empty() || !std::ranges::all_of(label, is_label_character))
            return false;
    }
    return true;
}

bool same_labels(std::span<const std::string_view> left, std::span<const std::string_view> right) {
    return std::ranges::equal(left, right, base::ascii::equals_ignoring_case);
}

bool wildcard_matches(std::string_view name, std::string_view host) {
    const auto rest = base::strip_prefix(name, "*.");
    if (!rest || !is_valid_name(*rest) || is_public_suffix(*rest))
        return false;
    const auto labels = base::split_once(host, ".");
    return labels && !labels->first.empty() && labels->second == *rest;
}

// "example.com" holds that name and those below it; ".example.com" only those below. Names are compared label by
// label, so that no name reaches into a subtree by the way it is spelt.
bool within_domain(std::string_view name, std::string_view subtree) {
    const bool only_below = subtree.starts_with('.');
    if (only_below)
        subtree.remove_prefix(1);
    if (subtree.empty()) // every name is below the empty one, and none below the root alone
        return !only_below;
    const auto names = base::split(name, ".");
    const auto subtrees = base::split(subtree, ".");
    if (subtrees.size() + (only_below ? 1 : 0) > names.size())
        return false;
    return same_labels(std::span(names).last(subtrees.size()), subtrees);
}

// A wildcard may also stand for a name right below what it names: "*.example.com" reaches "bad.example.com".
bool reaches_domain(std::string_view name, std::string_view subtree) {
    if (within_domain(name, subtree))
        return true;
    const auto rest = base::strip_prefix(name, "*.");
    const auto below = base::split_once(subtree, ".");
    return rest && below && !below->first.empty() &&
           same_labels(base::split(below->second, "."), base::split(*rest, "."));
}

bool within_address(base::Bytes address, base::Bytes subtree) {
    if (subtree.size() != 2 * address.size())
        return false;
    for (size_t index = 0; index < address.size(); ++index) {
        const uint8_t mask = subtree[address.size() + index];
        if ((address[index] & mask) != (subtree[index] & mask))
            return false;
    }
    return true;
}

// The value of an attribute as it is compared (RFC 5280, 7.1): a text in any string type as Unicode, prepared; any
// other value as its bytes. The certificate's reader has checked each text against its type.
std::string comparable(const der::Element& value) {
    if (!is_string_type(value.tag))
        return "\1" + std::string(base::as_text(value.whole));
    return "\0" + prepared(string_value(value.tag, value.content).value_or(U""));
}

// Each relative name of a Name, as a set of (type, comparable value): the attributes of one relative name have no
// order, whatever order a writer lists them in. The name has been read once already.
std::vector<std::vector<std::pair<std::string, std::string>>> relative_names(base::Bytes name) {
    std::vector<std::vector<std::pair<std::string, std::string>>> names;
    base::Reader in = der::whole(name).value_or(base::Reader{{}});
    while (auto set = der::enter(in, der::SET)) {
        auto& attributes = names.emplace_back();
        while (auto attribute = der::enter(*set)) {
            const auto type = der::read(*attribute);
            const auto value = der::read(*attribute);
            if (type && value)
                attributes.emplace_back(std::string(base::as_text(type->content)), comparable(*value));
        }
        std::ranges::sort(attributes);
    }
    return names;
}

// A subtree of names holds those that begin with all of its relative names.
bool within_directory(base::Bytes name, base::Bytes subtree) {
    const auto names = relative_names(name);
    const auto prefix = relative_names(subtree);
    return prefix.size() <= names.size() && std::ranges::equal(prefix, std::span(names).first(prefix.size()));
}

// A host as constraints on mail addresses and URIs name it (RFC 5280, 4.2.1.10): "example.com" that host alone,
// ".example.com" every host below it; compared label by label as DNS names are, so that no spelling, a final dot
// among them, reaches into or out of a subtree.
bool within_host(std::string_view host, std::string_view subtree) {
    if (subtree.starts_with('.'))
        return within_domain(host, subtree);
    const auto hosts = base::split(host, ".");
    const auto wanted = base::split(subtree, ".");
    return hosts.size() == wanted.size() && same_labels(hosts, wanted);
}

// "a@example.com" holds one mailbox, "@example.com" every mailbox of that very host, and a host or a domain every
// mailbox there. The mailbox's domain is a DNS name; its local part is compared as it is written.
bool within_mailbox(std::string_view email, std::string_view subtree) {
    const auto [local, domain] = *base::rsplit_once(email, "@");
    if (const auto parts = base::rsplit_once(subtree, "@")) {
        return (parts->first.empty() || local == parts->first) && !parts->second.starts_with('.') &&
               within_host(domain, parts->second);
    }
    return within_host(domain, subtree);
}

// The host of scheme://host:port/path, or nothing where there is none, or where it is an address. A URI whose
// authority holds a user, or ends in a query or a fragment, names a host that readers find in different places
// (some take "user@host" or "host?query" for it), so it cannot be shown to lie inside or outside a subtree.
std::optional<std::string> uri_host(std::string_view uri) {
    const auto [scheme, rest] = TRY(base::split_once(uri, "://"));
    if (scheme.empty())
        return std::nullopt;
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.contains('@') || (end != rest.npos && rest[end] != '/'))
        return std::nullopt;
    authority = authority.substr(0, authority.find(':'));
    if (authority.empty() || authority.starts_with('[') || ipv4(authority))
        return std::nullopt;
    return base::ascii::to_lower(authority);
}

// Where an authority permits names of a kind, every name of that kind must lie in one of them, and none may lie in
// what it excludes.
template <class Name, class Subtree>
bool allowed(const Name& name, const std::vector<Subtree>& permitted, const std::vector<Subtree>& excluded, auto within,
             auto reaches) {
    const auto holds = [&](const Subtree& subtree) { return within(name, subtree); };
    const auto reach = [&](const Subtree& subtree) { return reaches(name, subtree); };
    return (permitted.empty() || std::ranges::any_of(permitted, holds)) && std::ranges::none_of(excluded, reach);
}

template <class Name, class Subtree>
bool allowed(const Name& name, const std::vector<Subtree>& permitted, const std::vector<Subtree>& excluded,
             auto within) {
    return allowed(name, permitted, excluded, within, within);
}

// Whether a common name reads as a DNS name, as readers that still check it under constraints find one: letters,
// digits and underscores, with hyphens and dots inside, no dot beside a dot or a hyphen, and at least one dot. A name
// of one label, or a text of words, is none.
bool reads_as_dns_name(std::string_view name) {
    bool dotted = false;
    for (size_t index = 0; index < name.size(); ++index) {
        const char code = name[index];
        if (base::ascii::is_alphanumeric(code) || code == '_')
            continue;
        const bool inside = index > 0 && index + 1 < name.size();
        if (inside && code == '-')
            continue;
        if (inside && code == '.' && name[index + 1] != '.' && name[index + 1] != '-' && name[index - 1] != '-') {
            dotted = true;
            continue;
        }
        return false;
    }
    return dotted;
}

// A leaf without DNS names was once known by its common name, and some clients still know it so: where a common
// name reads as a DNS name, the subtrees of DNS names hold for it too. A NUL inside one makes a name that readers
// cut in different places.
bool common_names_fit(const Certificate& leaf, const Names& yes, const Names& no) {
    if (!leaf.alt_names.dns.empty())
        return true;
    for (std::string_view name : leaf.subject_common_names) {
        while (name.ends_with('\0'))
            name.remove_suffix(1);
        if (name.contains('\0'))
            return false;
        if (reads_as_dns_name(name) &&
            !allowed(std::string_view(base::ascii::to_lower(name)), yes.dns, no.dns, within_domain))
            return false;
    }
    return true;
}

size_t count(const Names& names) {
    return names.dns.size() + names.addresses.size() + names.emails.size() + names.uris.size() +
           names.directories.size() + 1;
}

// The names of one certificate below the authority. An emailAddress of another type than its own is a name that no
// constraint can read.
bool fits(const Certificate& certificate, bool is_leaf, const Names& yes, const Names& no) {
    if ((yes.others | no.others) & certificate.alt_names.others || certificate.subject_email_of_another_type)
        return false;
    if (is_leaf && !common_names_fit(certificate, yes, no))
        return false;
    const Names& names = certificate.alt_names;
    bool fits = true;
    // A name that is none cannot be shown to lie outside what is excluded.
    const bool dns_constrained = !yes.dns.empty() || !no.dns.empty();
    for (const std::string& name : names.dns) {
        if (dns_constrained && !is_valid_name(name, true))
            return false;
        fits &= allowed(std::string_view(name), yes.dns, no.dns, within_domain, reaches_domain);
    }
    for (const base::Bytes address : names.addresses)
        fits &= allowed(address, yes.addresses, no.addresses, within_address);

    auto directories = names.directories;
    if (base::Reader{certificate.subject}.remaining() > 2)
        directories.push_back(certificate.subject);
    for (const base::Bytes directory : directories)
        fits &= allowed(directory, yes.directories, no.directories, within_directory);

    const bool mail_constrained = !yes.emails.empty() || !no.emails.empty();
    for (const auto* emails : {&names.emails, &certificate.subject_emails}) {
        for (const std::string& email : *emails) {
            if (mail_constrained && (!email.contains('@') || !is_valid_name(base::rsplit_once(email, "@")->second)))
                return false;
            if (mail_constrained)
                fits &= allowed(std::string_view(email), yes.emails, no.emails, within_mailbox);
        }
    }
    for (const std::string& uri : names.uris) {
        if (yes.uris.empty() && no.uris.empty())
            break;
        const auto host = uri_host(uri);
        if (!host || !is_valid_name(*host))
            return false;
        fits &= allowed(std::string_view(*host), yes.uris, no.uris, within_host);
    }
    return fits;
}

} // namespace

std::optional<Host> parse_host(std::string_view text) {
    std::string lower = base::ascii::to_lower(text);
    if (lower.contains(':'))
        return ipv6(lower).transform([&](std::vector<uint8_t> address) { return Host{lower, std::move(address)}; });
    if (std::ranges::all_of(lower, [](char c) { return base::ascii::is_digit(c) || c == '.'; })) {
        const auto address = TRY(ipv4(lower));
        return Host{lower, {address.begin(), address.end()}};
    }
    // The final dot only says that the name is complete, as every name here is; the resolver drops it too.
    if (lower.ends_with('.'))
        lower.pop_back();
    if (!is_valid_name(lower))
        return std::nullopt;
    return Host{std::move(lower), {}};
}

bool names_host(const Certificate& leaf, const Host& host) {
    if (!host.address.empty()) {
        return std::ranges::any_of(leaf.alt_names.addresses,
                                   [&](base::Bytes address) { return base::equal(address, host.address); });
    }
    return std::ranges::any_of(leaf.alt_names.dns, [&](const std::string& name) {
        return (name == host.name && is_valid_name(name)) || wildcard_matches(name, host.name);
    });
}

// Authorities that issued themselves are passed over, though the leaf never is.
std::expected<void, CertError> check_names(const Certificate& authority, Path below, const Host& host) {
    const Names& yes = authority.permitted;
    const Names& no = authority.excluded;
    if (yes.empty() && no.empty())
        return {};
    size_t names = 1;
    for (const Certificate* certificate : below)
        names += count(certificate->alt_names) + certificate->subject_emails.size() +
                 certificate->subject_common_names.size();
    if (names * (count(yes) + count(no)) > MAX_NAME_COMPARISONS)
        return std::unexpected(CertError::TooLong);

    bool fine = host.address.empty() ? allowed(std::string_view(host.name), yes.dns, no.dns, within_domain)
                                     : allowed(base::Bytes(host.address), yes.addresses, no.addresses, within_address);
    for (size_t index = 0; index < below.size(); ++index) {
        if (index == 0 || !below[index]->self_issued())
            fine &= fits(*below[index], index == 0, yes, no);
    }
    if (!fine)
        return std::unexpected(CertError::NameConstraint);
    return {};
}

} // namespace kovra::tls::x509
