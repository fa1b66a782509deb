#include "user/src/net/response_reader.h"

#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"

namespace kovra::net {
namespace {

constexpr std::string_view MALFORMED = "geçersiz HTTP yanıtı";
constexpr std::string_view TOO_LARGE = "HTTP yanıtı çok büyük";
constexpr std::string_view CUT_SHORT = "yanıt yarıda kesildi";

constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr size_t READ_SIZE = 16384;

constexpr uint16_t SWITCHING_PROTOCOLS = 101;
constexpr uint16_t NO_CONTENT = 204;
constexpr uint16_t NOT_MODIFIED = 304;

uint16_t status_of(std::string_view head) {
    const auto words = base::split(head.substr(0, head.find_first_of(LINE_END)), " ");
    return words.size() > 1 ? base::parse<uint16_t>(words[1]).value_or(0) : 0;
}

bool is_interim(uint16_t status) {
    return status / 100 == 1 && status != SWITCHING_PROTOCOLS;
}

bool has_body(uint16_t status) {
    return status != SWITCHING_PROTOCOLS && status != NO_CONTENT && status != NOT_MODIFIED;
}

bool header_mentions(const Response& response, std::string_view name, std::string_view word) {
    return base::ascii::to_lower(response.header(name).value_or("")).contains(word);
}

bool allows_reuse(const Response& response) {
    if (response.status == SWITCHING_PROTOCOLS)
        return false;
    if (response.head.starts_with("HTTP/1.1"))
        return !header_mentions(response, "connection", "close");
    return header_mentions(response, "connection", "keep-alive");
}

// Lengths that differ leave open where this response ends and the next begins, so none of them is believed
// (RFC 9112, 6.3). The same length repeated is one length.
std::optional<std::string_view> content_length(const Response& response) {
    std::optional<std::string_view> length;
    for (const std::string_view line : response.headers("content-length")) {
        for (const std::string_view value : base::split(line, ",")) {
            if (length && *length != base::trim(value))
                return std::nullopt;
            length = base::trim(value);
        }
    }
    return length.value_or("");
}

} // namespace

base::Result<Response> ResponseReader::read(bool head_only, uint64_t expected_bytes) {
    Response response = TRY(read_final_head());
    static_cast<void>(response.body.reserve(std::min(expected_bytes, MAX_BODY_BYTES)));
    if (!head_only && has_body(response.status))
        TRY(read_body(response));
    keep_alive_ = !ended_ && allows_reuse(response);
    return response;
}

base::Result<Response> ResponseReader::read_final_head() {
    line_budget_ = MAX_HEAD_BYTES;
    Response response;
    do {
        response.head = base::utf8::lossy(TRY(take_until(HEAD_END)));
        response.status = status_of(response.head);
    } while (is_interim(response.status));
    return response;
}

base::Result<> ResponseReader::read_body(Response& response) {
    if (header_mentions(response, "transfer-encoding", "chunked"))
        return dechunk(response.body);
    const std::string_view length = TRY_OR(content_length(response), MALFORMED);
    if (const auto count = base::parse<uint64_t>(length))
        return take_exactly(*count, response.body);
    return read_until_closed(response.body);
}

base::Result<> ResponseReader::dechunk(base::Buffer<>& body) {
    for (;;) {
        line_budget_ = MAX_HEAD_BYTES;
        const std::string line = TRY(take_until(LINE_END));
        const std::string_view digits = base::trim(std::string_view(line).substr(0, line.find(';')));
        const uint64_t size = TRY_OR(base::parse<uint64_t>(digits, 16), MALFORMED);
        if (size == 0)
            return skip_trailers();

        TRY(take_exactly(size, body));
        while (unread().size() < LINE_END.size())
            TRY(receive_more());
        if (!unread().starts_with(LINE_END))
            return std::unexpected(MALFORMED);
        position_ += LINE_END.size();
    }
}

// The body is whole by now, so the stream may end here.
base::Result<> ResponseReader::skip_trailers() {
    for (;;) {
        const auto line = take_until(LINE_END);
        if (ended_ || TRY(line).empty())
            return {};
    }
}

base::Result<> ResponseReader::read_until_closed(base::Buffer<>& body) {
    while (!ended_) {
        TRY(take_exactly(unread().size(), body));
        const auto more = receive();
        if (!more && !more.error().hung_up)
            return std::unexpected(more.error().text);
        ended_ = !more.value_or(false);
    }
    if (!conn_.ended_cleanly())
        return std::unexpected(CUT_SHORT);
    return {};
}

// The body grows with what arrives, not with what was announced.
base::Result<> ResponseReader::take_exactly(uint64_t count, base::Buffer<>& body) {
    if (count > MAX_BODY_BYTES - body.size())
        return std::unexpected(TOO_LARGE);

    while (count > 0) {
        if (unread().empty())
            TRY(receive_more());
        const std::string_view piece = unread().substr(0, count);
        if (!body.append(base::as_bytes(piece)))
            return std::unexpected(TOO_LARGE);
        position_ += piece.size();
        count -= piece.size();
    }
    return {};
}

// Returns what stands before the separator, and takes both.
base::Result<std::string> ResponseReader::take_until(std::string_view separator) {
    for (size_t searched = 0;;) {
        const std::string_view allowed = unread().substr(0, line_budget_);
        if (const size_t length = allowed.find(separator, searched); length != allowed.npos) {
            position_ += length + separator.size();
            line_budget_ -= length + separator.size();
            return std::string(allowed.substr(0, length));
        }
        if (allowed.size() == line_budget_)
            return std::unexpected(TOO_LARGE);

        searched = base::saturating_sub(allowed.size(), separator.size());
        TRY(receive_more());
    }
}

// For where the response cannot be over yet.
base::Result<> ResponseReader::receive_more() {
    const auto more = receive();
    if (!more)
        return std::unexpected(more.error().text);
    if (!*more)
        return std::unexpected(MALFORMED);
    return {};
}

// False at the end of the stream.
std::expected<bool, ReadError> ResponseReader::receive() {
    received_.erase(received_.begin(), received_.begin() + std::exchange(position_, 0));

    const size_t filled = received_.size();
    received_.resize(filled + READ_SIZE);
    const auto count = conn_.read(std::span(received_).subspan(filled));
    received_.resize(filled + count.value_or(0));

    ended_ = TRY(count) == 0;
    heard_anything_ |= !ended_;
    return !ended_;
}

} // namespace kovra::net
