// Addresses and TCP connections.
#pragma once

#include <string>
#include <string_view>

#include "user/src/fs.h"

namespace kovra::net {

struct Ipv4 {
    uint32_t value = 0; // the first octet is the most significant byte, as in the system calls

    // Dotted decimal.
    std::string to_string() const;
};

// This machine's address, netmask, gateway and name server. It fails while the machine has none.
Result<abi::NetInfo> configuration();

// Takes a name or a dotted address.
Result<Ipv4> resolve(std::string_view host);

// A connected socket, which is closed with this object.
class TcpStream {
public:
    static constexpr uint64_t CONNECT_TIMEOUT_MS = 10'000;
    static constexpr uint64_t RECEIVE_TIMEOUT_MS = 30'000;

    static Result<TcpStream> connect(Ipv4 address, uint16_t port);

    // What has arrived, or 0 at the end of the stream. A silent peer gives WouldBlock.
    Result<size_t> receive(base::MutableBytes buffer) const;

    Result<> write_all(base::Bytes bytes) const;

private:
    explicit TcpStream(uint64_t descriptor) : socket_(descriptor) {}

    fs::File socket_;
};

// What an error of the calls above means.
std::string_view error_text(Errno error);

} // namespace kovra::net
