#include "net/udp_port.h"

#include "arch/x86_64/pit.h"
#include "net/netd.h"

namespace net {

std::optional<UdpPort> UdpPort::bind() {
    return UdpPort{TRY(with_stack([](Stack& stack) { return stack.udp_bind(); }, std::nullopt))};
}

UdpPort::~UdpPort() {
    if (port_)
        with_stack([&](Stack& stack) { stack.udp_unbind(*port_); });
}

bool UdpPort::send(wire::Ipv4 destination, uint16_t destination_port, base::Bytes payload) const {
    const wire::UdpDatagram datagram{*port_, destination_port, payload};
    return with_stack([&](Stack& stack) { return stack.udp_send(destination, datagram); }, false);
}

std::optional<wire::Packet> UdpPort::receive_from(wire::Ipv4 peer, uint16_t peer_port, uint64_t deadline_ms) const {
    for (uint64_t now; (now = arch::x86_64::pit::uptime_ms()) < deadline_ms;) {
        std::optional<Datagram> datagram;
        if (!wait_for([&](Stack& stack) { return (datagram = stack.udp_receive(*port_)).has_value(); },
                      deadline_ms - now))
            break;
        if (datagram->source == peer && datagram->source_port == peer_port)
            return std::move(datagram->payload);
    }
    return std::nullopt;
}

} // namespace net
