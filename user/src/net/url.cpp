#include "user/src/net/url.h"

#include "base/ascii.h"
#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"

namespace kovra::net {
namespace {

constexpr uint16_t HTTP_PORT = 80;
constexpr uint16_t HTTPS_PORT = 443;

// A reference split as RFC 3986 (3) writes it; the parts that it lacks are absent, not empty.
struct Reference {
    std::optional<std::string_view> scheme, authority, query;
    std::string_view path;
};

bool is_scheme(std::string_view text) {
    return !text.empty() && base::ascii::is_alpha(text.front()) && std::ranges::all_of(text, [](char code) {
        return base::ascii::is_alphanumeric(code) || code == '+' || code == '-' || code == '.';
    });
}

Reference split_reference(std::string_view text) {
    text = text.substr(0, text.find('#'));
    Reference reference;
    if (const size_t colon = text.find(':'); colon != text.npos && is_scheme(text.substr(0, colon))) {
        reference.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const size_t end = std::min(text.find_first_of("/?"), text.size());
        reference.authority = text.substr(0, end);
        text.remove_prefix(end);
    }
    if (const size_t question = text.find('?'); question != text.npos) {
        reference.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    reference.path = text;
    return reference;
}

// "." and ".." as RFC 3986 (5.2.4) takes them out: segment by segment, ".." dropping the one before it.
std::string without_dot_segments(std::string_view path) {
    std::vector<std::string_view> kept;
    const auto segments = base::split(path, "/");
    for (size_t index = 0; index < segments.size(); ++index) {
        const std::string_view segment = segments[index];
        const bool last = index + 1 == segments.size();
        if (segment == "." || segment == "..") {
            if (segment == ".." && kept.size() > 1)
                kept.pop_back();
            if (last)
                kept.emplace_back();
            continue;
        }
        kept.push_back(segment);
    }
    std::string joined;
    for (size_t index = 0; index < kept.size(); ++index)
        joined.append(index ? "/" : "").append(kept[index]);
    return joined.starts_with('/') || joined.empty() ? joined : "/" + joined;
}

// What a server may put in a Location raw: bytes that no address holds are written as %XX, as a browser sends them.
std::string percent_encoded(std::string_view text) {
    std::string encoded;
    for (const char byte : text) {
        const auto code = static_cast<uint8_t>(byte);
        if (code <= ' ' || code >= 0x7F || std::string_view("\"<>\\^`{|}").contains(byte))
            base::append(encoded, "%{:02X}", code);
        else
            encoded += byte;
    }
    return encoded;
}

// A path with its query as it goes into the request line: without a fragment, which is the client's own (RFC 3986,
// 3.5), without dot segments, and with the bytes that no address holds written as %XX. The first address and every
// redirect go through here, so that a server reads each as the same path.
std::string request_path(std::string_view reference) {
    reference = reference.substr(0, reference.find('#'));
    const size_t question = std::min(reference.find('?'), reference.size());
    std::string path = without_dot_segments(reference.substr(0, question));
    if (path.empty())
        path = "/";
    return percent_encoded(path + std::string(reference.substr(question)));
}

// The host and the port of an authority: an IPv6 address in its brackets (RFC 3986, 3.2.2), and a port read as every
// number is, or the scheme's where none is written. A user before the host is refused: RFC 9110 (4.2.4) counts it an
// error, for "bank.example@elsewhere" names the server after the "@", not the one that it seems to.
std::optional<std::pair<std::string_view, uint16_t>> host_and_port(std::string_view authority, bool https) {
    if (authority.contains('@'))
        return std::nullopt;
    const size_t host_end = authority.starts_with('[') ? authority.find(']') + 1 : authority.rfind(':');
    const std::string_view host = authority.substr(0, host_end);
    const std::string_view rest = authority.substr(host.size());
    if (host.empty() || (!rest.empty() && !rest.starts_with(':')))
        return std::nullopt;
    if (rest.empty())
        return std::pair{host, https ? HTTPS_PORT : HTTP_PORT};
    return std::pair{host, TRY(base::parse<uint16_t>(rest.substr(1)))};
}

} // namespace

Outcome<Url> Url::parse(std::string_view url) {
    // The scheme in any letter case (RFC 3986, 3.1), as a redirect's is read.
    std::string_view rest = url;
    bool https = false;
    if (const auto parts = base::split_once(url, "://"); parts && is_scheme(parts->first)) {
        const std::string named = base::ascii::to_lower(parts->first);
        if (named != "http" && named != "https")
            return invalid_address(url);
        https = named == "https";
        rest = parts->second;
    }
    // The authority ends where the path, the query or the fragment begins (RFC 3986, 3.2).
    const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view path = rest.substr(end);
    const auto [host, port] = TRY_OR(host_and_port(rest.substr(0, end), https), invalid_address(url));
    return Url{std::string(host), request_path(path.starts_with('/') ? std::string(path) : "/" + std::string(path)),
               port, https};
}

bool Url::same_origin(const Url& other) const {
    return https == other.https && port == other.port && base::ascii::equals_ignoring_case(host, other.host);
}

// RFC 3986, 5.2: the reference resolved against this address, the base.
std::string Url::redirected_to(std::string_view location) const {
    const Reference reference = split_reference(location);
    const std::string_view base_path = std::string_view(path).substr(0, path.find('?'));
    const auto base_query =
        path.contains('?') ? std::optional(std::string_view(path).substr(path.find('?') + 1)) : std::nullopt;

    std::string scheme_text = base::ascii::to_lower(reference.scheme.value_or(https ? "https" : "http"));
    // Another scheme without a server of its own is no address here; it stays as it is, to be refused as one.
    if (reference.scheme && !reference.authority)
        return base::format("{}:{}", scheme_text, percent_encoded(location.substr(reference.scheme->size() + 1)));
    std::string authority = reference.authority ? std::string(*reference.authority) : base::format("{}:{}", host, port);
    std::string resolved;
    std::optional<std::string_view> query = reference.query;
    if (reference.scheme || reference.authority) {
        resolved = without_dot_segments(reference.path);
    } else if (reference.path.empty()) {
        resolved = base_path;
        if (!query)
            query = base_query;
    } else if (reference.path.starts_with('/')) {
        resolved = without_dot_segments(reference.path);
    } else {
        const std::string_view directory = base_path.substr(0, base_path.rfind('/') + 1);
        resolved = without_dot_segments(base::format("{}{}", directory, reference.path));
    }
    if (query)
        resolved += base::format("?{}", *query);
    return base::format("{}://{}{}", scheme_text, authority, request_path(resolved));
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
