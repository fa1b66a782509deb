// TCP for threads: the engine's operations with the locking and waiting around them. Without a card they fail with
// `UnknownSocket`. A signal for the calling process ends any wait as if its time were up.
#pragma once

#include <vector>

#include "base/bytes.h"
#include "net/tcp/types.h"

namespace net {

constexpr uint64_t NO_TIMEOUT = UINT64_MAX;

tcp::Result<tcp::Id> tcp_connect(wire::Ipv4 address, uint16_t port, uint64_t timeout_ms);
tcp::Result<tcp::Id> tcp_listen(uint16_t port);

// `WouldBlock` when the time is up, and `UnknownSocket` then when the id is no listener.
tcp::Result<tcp::Id> tcp_accept(tcp::Id listener, uint64_t timeout_ms);

// Up to `max` bytes, which is at least 1; none at the end of the stream. `WouldBlock` when the time is up.
tcp::Result<std::vector<uint8_t>> tcp_receive(tcp::Id id, size_t max, uint64_t timeout_ms);

// Waits until everything is queued. When an error or a signal comes first, what was queued until then counts.
tcp::Result<size_t> tcp_send(tcp::Id id, base::Bytes data);

void tcp_close(tcp::Id id);
void tcp_abort(tcp::Id id);

// Nothing without a card.
std::optional<std::vector<tcp::SocketInfo>> tcp_sockets();

// What socket descriptors share. Closing takes the stack's sleeping lock, so never drop one under a spin lock.
struct TcpHandle {
    explicit TcpHandle(tcp::Id id) : id(id) {}
    TcpHandle(const TcpHandle&) = delete;
    ~TcpHandle() { tcp_close(id); }

    const tcp::Id id;
};

} // namespace net
