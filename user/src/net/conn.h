// One connection to a web server, encrypted or not.
#pragma once

#include <memory>
#include <variant>

#include "user/src/net/url.h"
#include "user/src/tls/stream.h"

namespace kovra::net {

struct ReadError {
    std::string_view text;

    // The peer ended the connection, if rudely. Otherwise it went silent, or what arrived had been tampered with.
    bool hung_up = false;

    // The peer reset the connection: it closed, without a word that could have been tampered with.
    bool reset = false;
};

class Conn {
public:
    // Resolves the host, connects, and for HTTPS checks whom it has reached, all before the deadline.
    static Outcome<Conn> open(const Url& url, Deadline deadline);

    // For the next request on a connection that is used again.
    void set_deadline(Deadline deadline);

    base::Result<> write(base::Bytes bytes);

    // 0 at the end of the stream.
    std::expected<size_t, ReadError> read(base::MutableBytes buffer);

    // After the end: whether it shows that nothing was cut off. Over TLS only close_notify shows that.
    bool ended_cleanly() const;

    // Whether nothing has arrived that no read has taken yet: not a byte, nor the end of the stream. It waits a
    // moment for them, and takes what came.
    bool is_silent() const;

private:
    using Plain = TcpStream;
    using Tls = std::unique_ptr<tls::TlsStream>;

    explicit Conn(std::variant<Plain, Tls> stream) : stream_(std::move(stream)) {}

    std::variant<Plain, Tls> stream_;
};

} // namespace kovra::net
