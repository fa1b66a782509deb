#include "user/src/net/tcp.h"

#include "base/format.h"

namespace kovra::net {

std::string Ipv4::to_string() const {
    return base::format("{}.{}.{}.{}", value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
}

Result<abi::NetInfo> configuration() {
    abi::NetInfo record{};
    TRY(sys::call(sys::Call::NetInfo, &record));
    return record;
}

Result<Ipv4> resolve(std::string_view host) {
    return Ipv4{static_cast<uint32_t>(TRY(sys::call(sys::Call::Resolve, host)))};
}

// A time-out of 0 would mean the kernel's default, or waiting for ever.
Result<TcpStream> TcpStream::connect(Ipv4 address, uint16_t port, Deadline deadline) {
    const uint64_t timeout = deadline.left_ms(CONNECT_TIMEOUT_MS);
    if (timeout == 0)
        return std::unexpected(Errno::TimedOut);
    return TcpStream{TRY(sys::call(sys::Call::Connect, address.value, port, timeout)), deadline};
}

Result<size_t> TcpStream::receive(base::MutableBytes buffer) const {
    const uint64_t timeout = deadline_.left_ms(RECEIVE_TIMEOUT_MS);
    if (timeout == 0)
        return std::unexpected(Errno::TimedOut);
    const auto count = sys::call(sys::Call::Recv, socket_.descriptor(), buffer, timeout);
    if (!count && count.error() == Errno::WouldBlock && deadline_.left_ms(1) == 0)
        return std::unexpected(Errno::TimedOut);
    return count;
}

bool TcpStream::is_silent() const {
    std::array<uint8_t, 1> byte;
    const auto count = sys::call(sys::Call::Recv, socket_.descriptor(), base::MutableBytes(byte), PROBE_MS);
    return !count && count.error() == Errno::WouldBlock;
}

Result<> TcpStream::write_all(base::Bytes bytes) const {
    while (!bytes.empty()) {
        const size_t count = TRY(socket_.write(bytes));
        if (count == 0)
            return std::unexpected(Errno::NotConnected);
        bytes = bytes.subspan(count);
    }
    return {};
}

std::string_view error_text(Errno error) {
    switch (error) {
    case Errno::ConnectionRefused: return "connection refused";
    case Errno::TimedOut: return "connection timed out";
    case Errno::NotConnected: return "not connected";
    case Errno::ConnectionReset: return "connection reset by peer";
    case Errno::NetworkUnreachable: return "network unreachable";
    case Errno::AddressInUse: return "address in use";
    case Errno::WouldBlock: return "timed out (no data)";
    case Errno::BadDescriptor: return "bad socket";
    case Errno::Interrupted: return "interrupted";
    case Errno::NotFound: return "host not found";
    default: return "network error";
    }
}

} // namespace kovra::net
