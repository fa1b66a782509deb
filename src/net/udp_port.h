// A UDP port for the kernel's own clients, bound for as long as this object lives.
#pragma once

#include <optional>
#include <utility>

#include "net/wire.h"

namespace net {

class UdpPort {
public:
    // Nothing without a card or a free port.
    static std::optional<UdpPort> bind();

    UdpPort(UdpPort&& other) : port_(std::exchange(other.port_, std::nullopt)) {}
    ~UdpPort();

    bool send(wire::Ipv4 destination, uint16_t destination_port, base::Bytes payload) const;

    // The next datagram from that peer; those of others are dropped. Nothing once the uptime reaches the deadline.
    std::optional<wire::Packet> receive_from(wire::Ipv4 peer, uint16_t peer_port, uint64_t deadline_ms) const;

private:
    explicit UdpPort(uint16_t port) : port_(port) {}

    std::optional<uint16_t> port_;
};

} // namespace net
