#include "user/src/net/response_reader.h"

#include "base/ascii.h"
#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"

namespace kovra::net {
namespace {

constexpr std::string_view MALFORMED = "geçersiz HTTP yanıtı";
constexpr std::string_view TOO_LARGE = "HTTP yanıtı çok büyük";
constexpr std::string_view CUT_SHORT = "yanıt yarıda kesildi";
constexpr std::string_view BAD_STATUS_LINE = "HTTP yanıtının durum satırı geçersiz";
constexpr std::string_view FOLDED = "HTTP yanıtında katlanmış başlık satırı var";
constexpr std::string_view BAD_HEADER = "HTTP yanıtında geçersiz başlık satırı var";
constexpr std::string_view BAD_LENGTH = "HTTP yanıtının Content-Length değeri geçersiz";
constexpr std::string_view BAD_CODING = "HTTP yanıtının aktarım kodlaması desteklenmiyor";
constexpr std::string_view BAD_CHUNK_SIZE = "HTTP yanıtında geçersiz parça boyu";

constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr size_t READ_SIZE = 16384;

constexpr uint16_t SWITCHING_PROTOCOLS = 101;
constexpr uint16_t NO_CONTENT = 204;
constexpr uint16_t NOT_MODIFIED = 304;

constexpr std::string_view OPTIONAL_WHITESPACE = " \t";

bool all_of(std::string_view text, auto is_wanted) {
    return !text.empty() && std::ranges::all_of(text, is_wanted);
}

bool is_hex_digit(char code) {
    return base::ascii::digit_value(code, 16).has_value();
}

// "HTTP/1.x NNN", then a reason phrase after a space or nothing (RFC 9112, 4), which holds no control character but
// the tab, as a field's value does not. Whatever else a server sends there, it is not a response that anything here
// can be sure to read as meant.
base::Result<uint16_t> status_of(std::string_view head) {
    const std::string_view first = head.substr(0, head.find('\n'));
    const std::string_view line = base::strip_suffix(first, "\r").value_or(first); // as the header lines are cut
    constexpr std::string_view VERSION = "HTTP/1.";
    const auto code = line.substr(std::min(line.size(), VERSION.size() + 2), 3);
    if (!line.starts_with(VERSION) || line.size() < VERSION.size() + 5 ||
        !base::ascii::is_digit(line[VERSION.size()]) || line[VERSION.size() + 1] != ' ' ||
        !all_of(code, base::ascii::is_digit) || code[0] < '1' || code[0] > '5' ||
        (line.size() > VERSION.size() + 5 && line[VERSION.size() + 5] != ' ') ||
        !is_field_text(line.substr(VERSION.size() + 5)))
        return std::unexpected(BAD_STATUS_LINE);
    return *base::parse<uint16_t>(code);
}

// A line that begins with white space continues the one before it (RFC 9112, 5.2), and one without a colon, or with
// white space before it, is no header at all (5.1). Two readers of such a head may take it for two different
// responses, so it is refused.
base::Result<> check_header_lines(std::string_view head) {
    for (const std::string_view line : base::lines(head) | std::views::drop(1)) {
        if (line.starts_with(' ') || line.starts_with('\t'))
            return std::unexpected(FOLDED);
        if (!header_field(line))
            return std::unexpected(BAD_HEADER);
    }
    return {};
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

// An answer of HTTP/1.0 with a Transfer-Encoding may have come through a reader that did not know the coding, and
// left part of it on the connection (RFC 9112, 6.1), so the connection is not used again.
bool allows_reuse(const Response& response) {
    if (response.status == SWITCHING_PROTOCOLS)
        return false;
    if (response.head.starts_with("HTTP/1.1"))
        return !header_mentions(response, "connection", "close");
    return header_mentions(response, "connection", "keep-alive") && response.headers("transfer-encoding").empty();
}

// Lengths that differ leave open where this response ends and the next begins, so none of them is believed
// (RFC 9110, 8.6). The same length repeated is one length. A length is digits and nothing else: a sign, a space or a
// letter in it is a length that two readers may read apart.
base::Result<std::optional<uint64_t>> content_length(const Response& response) {
    std::optional<uint64_t> length;
    for (const std::string_view line : response.headers("content-length")) {
        for (const std::string_view item : base::split(line, ",")) {
            const std::string_view value = base::trim(item, OPTIONAL_WHITESPACE);
            if (!all_of(value, base::ascii::is_digit))
                return std::unexpected(BAD_LENGTH);
            const uint64_t count = TRY_OR(base::parse<uint64_t>(value), BAD_LENGTH);
            if (length && *length != count)
                return std::unexpected(BAD_LENGTH);
            length = count;
        }
    }
    return length;
}

enum class Coding { None, Chunked, UntilClosed };

// How the codings frame the body. They form one list over all Transfer-Encoding lines (RFC 9112, 6.1), and chunked is
// the only one decoded here, so the list must be that coding alone: a body in any other has no end that this client
// could find, or would be handed on still coded as if it were the content. A Transfer-Encoding that names no coding
// is there all the same, and a length beside it counts for nothing: such a body ends with the connection (6.3), as
// curl reads it.
base::Result<Coding> coding_of(const Response& response) {
    const std::vector<std::string_view> lines = response.headers("transfer-encoding");
    std::vector<std::string> codings;
    for (const std::string_view line : lines) {
        for (const std::string_view item : base::split(line, ",")) {
            if (const std::string_view coding = base::trim(item, OPTIONAL_WHITESPACE); !coding.empty())
                codings.push_back(base::ascii::to_lower(coding));
        }
    }
    if (lines.empty())
        return Coding::None;
    if (codings.empty())
        return Coding::UntilClosed;
    if (codings.size() != 1 || codings.front() != "chunked")
        return std::unexpected(BAD_CODING);
    return Coding::Chunked;
}

// A chunk's size line: hexadecimal digits, then nothing or an extension after ";" (RFC 9112, 7.1), with no sign and
// no white space in or before the number. Readers hold a size in 64 bits, and some count its digits rather than its
// value, so a size of more digits than 64 bits take is refused as one that overflows. The extension holds no control
// character: a lone LF in it ends the line for some readers, whose chunk then begins there.
base::Result<uint64_t> chunk_size(std::string_view line) {
    constexpr size_t MOST_DIGITS = 16;
    const size_t extension = line.find(';');
    const std::string_view digits =
        extension == line.npos ? line : base::trim_end(line.substr(0, extension), OPTIONAL_WHITESPACE);
    if (!all_of(digits, is_hex_digit) || digits.size() > MOST_DIGITS ||
        (extension != line.npos && !is_field_text(line.substr(extension))))
        return std::unexpected(BAD_CHUNK_SIZE);
    return TRY_OR(base::parse<uint64_t>(digits, 16), BAD_CHUNK_SIZE);
}

} // namespace

base::Result<Response> ResponseReader::read(bool head_only, BodyLimit limit, uint64_t expected_bytes) {
    Response response = TRY(read_final_head());
    body_room_ = response.is_error() ? limit.error_shown : limit.most;
    cut_at_room_ = response.is_error();
    static_cast<void>(response.body.reserve(std::min(expected_bytes, body_room_)));
    if (!head_only && has_body(response.status))
        TRY(read_body(response));
    response.cut = cut_;
    keep_alive_ = !ended_ && !cut_ && unread().empty() && allows_reuse(response) && conn_.is_silent();
    return response;
}

base::Result<Response> ResponseReader::read_final_head() {
    line_budget_ = MAX_HEAD_BYTES;
    Response response;
    do {
        response.head = base::utf8::lossy(TRY(take_until(HEAD_END)));
        response.status = TRY(status_of(response.head));
        TRY(check_header_lines(response.head));
    } while (is_interim(response.status));
    return response;
}

base::Result<> ResponseReader::read_body(Response& response) {
    switch (TRY(coding_of(response))) {
    case Coding::Chunked: return dechunk(response.body);
    case Coding::UntilClosed: return read_until_closed(response.body);
    case Coding::None: break;
    }
    if (const auto length = TRY(content_length(response))) {
        // Known in advance, the body is read into one buffer of its size rather than one that grows.
        static_cast<void>(response.body.reserve(std::min(*length, body_room_)));
        return take_exactly(*length, response.body);
    }
    return read_until_closed(response.body);
}

base::Result<> ResponseReader::dechunk(base::Buffer<>& body) {
    for (;;) {
        line_budget_ = MAX_HEAD_BYTES;
        const std::string line = TRY(take_until(LINE_END));
        const uint64_t size = TRY(chunk_size(line));
        if (size == 0)
            return skip_trailers();

        TRY(take_exactly(size, body));
        if (cut_)
            return {};
        while (unread().size() < LINE_END.size())
            TRY(receive_more());
        if (!unread().starts_with(LINE_END))
            return std::unexpected(MALFORMED);
        position_ += LINE_END.size();
    }
}

// The body is whole by now, so the stream may end here. A trailer line is a header line and is read as one: what is
// none would be read apart by the next reader.
base::Result<> ResponseReader::skip_trailers() {
    for (;;) {
        const auto line = take_until(LINE_END);
        if (ended_ || TRY(line).empty())
            return {};
        if (!header_field(*line))
            return std::unexpected(BAD_HEADER);
    }
}

base::Result<> ResponseReader::read_until_closed(base::Buffer<>& body) {
    TRY(take_exactly(unread().size(), body));
    while (!ended_ && !cut_) {
        // One byte past the room tells whether the body is longer than the caller takes.
        const uint64_t room = body_room_ - body.size();
        if (room == 0 && cut_at_room_) {
            cut_ = true;
            break;
        }
        const auto more = receive_into(body, room + 1);
        if (!more && !more.error().hung_up)
            return std::unexpected(more.error().text);
        ended_ = !more.value_or(false);
        if (body.size() > body_room_) {
            if (!cut_at_room_)
                return std::unexpected(TOO_LARGE);
            body.truncate(body_room_);
            cut_ = true;
        }
    }
    if (ended_ && !conn_.ended_cleanly())
        return std::unexpected(CUT_SHORT);
    return {};
}

// The body grows with what arrives, not with what was announced, and never past what the caller can take. An error's
// body is cut there instead, and nothing after the cut is read. What the head's reads brought is taken first; the
// rest is read straight into the body.
base::Result<> ResponseReader::take_exactly(uint64_t count, base::Buffer<>& body) {
    if (const uint64_t room = body_room_ - body.size(); count > room) {
        if (!cut_at_room_)
            return std::unexpected(TOO_LARGE);
        cut_ = true;
        count = room;
    }

    const std::string_view piece = unread().substr(0, count);
    if (!body.append(base::as_bytes(piece)))
        return std::unexpected(TOO_LARGE);
    position_ += piece.size();
    count -= piece.size();

    while (count > 0) {
        const size_t before = body.size();
        const auto more = receive_into(body, count);
        if (!more)
            return std::unexpected(more.error().text);
        if (!*more)
            return std::unexpected(MALFORMED);
        count -= body.size() - before;
    }
    return {};
}

// Reads once, into the body's room, at most `most` bytes. False at the end of the stream.
std::expected<bool, ReadError> ResponseReader::receive_into(base::Buffer<>& body, uint64_t most) {
    if (!body.make_room(std::min<uint64_t>(most, READ_SIZE)))
        return std::unexpected(ReadError{TOO_LARGE});
    const auto count = conn_.read(body.spare().first(std::min<uint64_t>(most, body.spare().size())));
    body.extend(count.value_or(0));
    ended_ = TRY(count) == 0;
    return !ended_;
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

    if (!count && !heard_anything_)
        closed_unheard_ = count.error().reset;
    ended_ = TRY(count) == 0;
    closed_unheard_ |= ended_ && !heard_anything_;
    heard_anything_ |= !ended_;
    return !ended_;
}

} // namespace kovra::net
