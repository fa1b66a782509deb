// Addresses and TCP connections.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/math.h"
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

// The uptime in milliseconds by which a piece of work must be done, however a peer paces what it sends.
struct Deadline {
    uint64_t at_ms = UINT64_MAX;

    static Deadline after(uint64_t milliseconds) { return {base::saturating_add(sys::uptime_ms(), milliseconds)}; }

    // At most `longest`; 0 once it has passed.
    uint64_t left_ms(uint64_t longest) const {
        return std::min(longest, base::saturating_sub(at_ms, sys::uptime_ms()));
    }

    bool passed() const { return left_ms(1) == 0; }
};

// A connected socket, which is closed with this object.
class TcpStream {
public:
    static constexpr uint64_t CONNECT_TIMEOUT_MS = 10'000;
    static constexpr uint64_t RECEIVE_TIMEOUT_MS = 30'000;

    // Each call waits no longer than its own time-out, nor past the deadline; there it fails with TimedOut.
    static Result<TcpStream> connect(Ipv4 address, uint16_t port, Deadline deadline = {});

    void set_deadline(Deadline deadline) { deadline_ = deadline; }

    // What has arrived, or 0 at the end of the stream. A silent peer gives WouldBlock.
    Result<size_t> receive(base::MutableBytes buffer) const;

    Result<> write_all(base::Bytes bytes) const;

    // Whether nothing has come that was not read, neither a byte nor the end. It waits `PROBE_MS` for either, and
    // takes what came, so a connection that fails the test is of no further use.
    static constexpr uint64_t PROBE_MS = 1;
    bool is_silent() const;

private:
    TcpStream(uint64_t descriptor, Deadline deadline) : socket_(descriptor), deadline_(deadline) {}

    fs::File socket_;
    Deadline deadline_;
};

// What an error of the calls above means.
std::string_view error_text(Errno error);

} // namespace kovra::net
