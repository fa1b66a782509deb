#include "user/src/net/conn.h"

#include "base/format.h"

namespace kovra::net {
namespace {

ReadError socket_read_error(Errno error) {
    return {error_text(error), error != Errno::WouldBlock && error != Errno::TimedOut, error == Errno::ConnectionReset};
}

ReadError tls_read_error(const tls::TlsError& error) {
    const auto* io = std::get_if<tls::Io>(&error);
    const bool hung_up = io ? socket_read_error(io->error).hung_up : std::holds_alternative<tls::Alert>(error);
    return {tls::error_text(error), hung_up, io && socket_read_error(io->error).reset};
}

} // namespace

Outcome<Conn> Conn::open(const Url& url, Deadline deadline) {
    auto tcp =
        resolve(url.host).and_then([&](Ipv4 address) { return TcpStream::connect(address, url.port, deadline); });
    if (!tcp)
        return std::unexpected(base::format("{}: {}", url.host, error_text(tcp.error())));
    if (!url.https)
        return Conn{std::move(*tcp)};

    auto secured = tls::TlsStream::connect(std::move(*tcp), url.host, sys::unix_time());
    if (!secured)
        return std::unexpected(base::format("{}: TLS: {}", url.host, tls::error_text(secured.error())));
    return Conn{std::move(*secured)};
}

void Conn::set_deadline(Deadline deadline) {
    if (auto* plain = std::get_if<Plain>(&stream_))
        plain->set_deadline(deadline);
    else
        std::get<Tls>(stream_)->set_deadline(deadline);
}

base::Result<> Conn::write(base::Bytes bytes) {
    if (const auto* plain = std::get_if<Plain>(&stream_))
        return plain->write_all(bytes).transform_error(error_text);
    return std::get<Tls>(stream_)
        ->send_record(tls::ContentType::ApplicationData, bytes)
        .transform_error(tls::error_text);
}

std::expected<size_t, ReadError> Conn::read(base::MutableBytes buffer) {
    if (const auto* plain = std::get_if<Plain>(&stream_))
        return plain->receive(buffer).transform_error(socket_read_error);
    return std::get<Tls>(stream_)->read(buffer).transform_error(tls_read_error);
}

bool Conn::ended_cleanly() const {
    const auto* secured = std::get_if<Tls>(&stream_);
    return !secured || (*secured)->closed_cleanly();
}

bool Conn::is_silent() const {
    if (const auto* plain = std::get_if<Plain>(&stream_))
        return plain->is_silent();
    const tls::TlsStream& secured = *std::get<Tls>(stream_);
    return !secured.holds_unread() && secured.tcp().is_silent();
}

} // namespace kovra::net
