// Takes one HTTP/1.1 response off a connection.
#pragma once

#include "user/src/net/conn.h"
#include "user/src/net/response.h"

namespace kovra::net {

class ResponseReader {
public:
    explicit ResponseReader(Conn& conn) : conn_(conn) {}

    // The answer to a HEAD request describes a body but has none. A body longer than the limit is refused as soon as
    // it is known to be, and no more of it is read; an error's body is read only as far as the caller shows it. Room
    // for `expected_bytes` is made at once where the answer announces no length.
    base::Result<Response> read(bool head_only, BodyLimit limit, uint64_t expected_bytes = 0);

    // Whether the peer closed the connection before one byte of the answer came: the only failure after which the
    // request may be sent again elsewhere. A tampered record, an alert or silence is an answer of its own.
    bool closed_unheard() const { return closed_unheard_; }

    // After a successful read: whether the connection can take another request. Only one whose answer ended
    // exactly where its framing said can: a byte beyond it would be read as the start of the next answer.
    bool keep_alive() const { return keep_alive_; }

private:
    base::Result<Response> read_final_head();
    base::Result<> read_body(Response& response);
    base::Result<> dechunk(base::Buffer<>& body);
    base::Result<> skip_trailers();
    base::Result<> read_until_closed(base::Buffer<>& body);

    base::Result<> take_exactly(uint64_t count, base::Buffer<>& body);
    base::Result<std::string> take_until(std::string_view separator);
    base::Result<> receive_more();
    std::expected<bool, ReadError> receive();
    std::expected<bool, ReadError> receive_into(base::Buffer<>& body, uint64_t most);

    std::string_view unread() const { return base::as_text(received_).substr(position_); }

    Conn& conn_;
    std::vector<uint8_t> received_;
    size_t position_ = 0;    // in `received_`
    size_t line_budget_ = 0; // what the heads, a chunk's size line or the trailers may still take up
    bool heard_anything_ = false;
    bool closed_unheard_ = false;
    bool ended_ = false;
    bool keep_alive_ = false;
    uint64_t body_room_ = MAX_BODY_BYTES; // the most that the body may hold
    bool cut_at_room_ = false;            // whether a longer body is cut there rather than refused
    bool cut_ = false;                    // whether it was
};

} // namespace kovra::net
