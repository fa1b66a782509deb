#include "user/src/net/url.h"

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"

namespace kovra::net {
namespace {

constexpr uint16_t HTTP_PORT = 80;
constexpr uint16_t HTTPS_PORT = 443;

std::string_view scheme(bool https) {
    return https ? "https://" : "http://";
}

} // namespace

Outcome<Url> Url::parse(std::string_view url) {
    const bool https = url.starts_with(scheme(true));
    const std::string_view rest = base::strip_prefix(url, scheme(https)).value_or(url);
    const auto [authority, path] = base::split_once(rest, "/").value_or(base::TextPair{rest, ""});

    const auto host_and_port = base::rsplit_once(authority, ":");
    const std::string_view host = host_and_port ? host_and_port->first : authority;
    const auto port = host_and_port ? base::parse<uint16_t>(host_and_port->second) : https ? HTTPS_PORT : HTTP_PORT;
    if (host.empty() || !port)
        return invalid_address(url);
    return Url{std::string(host), base::format("/{}", path), *port, https};
}

bool Url::same_origin(const Url& other) const {
    return https == other.https && port == other.port && base::ascii::equals_ignoring_case(host, other.host);
}

std::string Url::redirected_to(std::string_view location) const {
    if (location.starts_with("http"))
        return std::string(location);
    return base::format("{}{}:{}{}", scheme(https), host, port, location);
}

std::unexpected<std::string> invalid_address(std::string_view url) {
    return std::unexpected(base::format("geçersiz adres: {}", url));
}

std::string path_segment(std::string_view text) {
    // Dots are harmless except on their own, where they name a folder.
    const std::string_view unreserved = text == "." || text == ".." ? "" : "-._~";

    std::string segment;
    for (const char byte : text) {
        if (base::ascii::is_alphanumeric(byte) || unreserved.contains(byte))
            segment += byte;
        else
            base::append(segment, "%{:02X}", static_cast<uint8_t>(byte));
    }
    return segment;
}

} // namespace kovra::net
