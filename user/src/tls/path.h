// The parts of the chain check that judge names and policies along a path, leaf first and root last.
#pragma once

#include <optional>

#include "user/src/tls/x509.h"

namespace kovra::tls::x509 {

using Path = std::span<const Certificate* const>;

// The host that a program asked for: a name in lower case, or an address of 4 or 16 bytes.
struct Host {
    std::string name;
    std::vector<uint8_t> address; // empty for a name
};

// Nothing for a text that names no host, such as one with a '*' in it.
std::optional<Host> parse_host(std::string_view text);

// RFC 6125: an address only by the addresses among the alternative names, a name only by the DNS names, where a
// wildcard stands for one whole label on the left and never for a name right under a public suffix.
bool names_host(const Certificate& leaf, const Host& host);

// What an authority allows of the certificates below it (`below` holds the leaf first) and of the host.
std::expected<void, CertError> check_names(const Certificate& authority, Path below, const Host& host);

// RFC 5280, 6.1: the policies that the path keeps, where an authority requires one. The root sets none.
std::expected<void, CertError> check_policies(Path path);

} // namespace kovra::tls::x509
