// The addresses that HTTP requests go to.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kovra::net {

// The error is a finished text for the user.
template <class T = void>
using Outcome = std::expected<T, std::string>;

struct Url {
    std::string host;
    std::string path; // from the first '/', with the query
    uint16_t port = 0;
    bool https = false;

    // An address without a scheme is plain HTTP.
    static Outcome<Url> parse(std::string_view url);

    bool same_origin(const Url& other) const;

    // The address that a Location header in the answer to this one means.
    std::string redirected_to(std::string_view location) const;
};

std::unexpected<std::string> invalid_address(std::string_view url);

// Escapes a text so that it stays one segment of a path, whatever it holds.
std::string path_segment(std::string_view text);

} // namespace kovra::net
