// What a web server answered.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/math.h"

namespace kovra::net {

// Names with their values, in order: headers or cookies.
using Fields = std::vector<std::pair<std::string, std::string>>;

// A response is held in memory whole, so a server must not be able to make it any size. These are the client's last
// resort; each caller states a bound of its own (`BodyLimit`).
constexpr size_t MAX_HEAD_BYTES = 64 * base::KIB;
constexpr size_t MAX_BODY_BYTES = 128 * base::MIB;

// How much of a response's body a caller takes: what it can use, not what a server chooses to send.
struct BodyLimit {
    constexpr BodyLimit(uint64_t most, uint64_t error_shown)
        : most(std::min<uint64_t>(most, MAX_BODY_BYTES)), error_shown(std::min(error_shown, this->most)) {}

    // A longer body is refused: before any of it is read when its length is announced, else as soon as it passes.
    uint64_t most;

    // Of an answer from 400 up, the caller shows no more than this. The rest is not read, and the connection closes.
    uint64_t error_shown;
};

// One header line as RFC 9112 (5.1) writes it: a name of token characters, the colon right after it, and the value,
// without the white space around it. Nothing for a line that is no header: a reader that took it for one anyway,
// or for another, would read the response apart from everyone else.
std::optional<std::pair<std::string_view, std::string_view>> header_field(std::string_view line);

// Whether a text may stand in a field's value, or in a chunk's extension: no control character but the tab (RFC 9110,
// 5.5), for a NUL ends a value early for one reader and not for the next, and a lone CR or LF ends a line for some.
bool is_field_text(std::string_view text);

struct Response {
    std::string head;    // the status line and the header lines; bytes that are not UTF-8 are replaced
    base::Buffer<> body; // without the framing of chunks
    std::string url;     // where it came from in the end; only `request` fills this in
    uint16_t status = 0; // 0 when the status line has no number

    // The body is an error's first `BodyLimit::error_shown` bytes, and more followed that was not read.
    bool cut = false;

    // The value of the first header with this name, in any case.
    std::optional<std::string_view> header(std::string_view name) const;

    // The values of every header with this name, in order.
    std::vector<std::string_view> headers(std::string_view name) const;

    // What the Set-Cookie headers set, without attributes.
    Fields cookies() const;

    // Where a status that redirects points.
    std::optional<std::string_view> redirect() const;

    // A status from 400 up, or none at all.
    bool is_error() const { return status == 0 || status >= 400; }

    // The body, which need not be UTF-8.
    std::string_view text() const { return base::as_text(body.span()); }
};

} // namespace kovra::net
