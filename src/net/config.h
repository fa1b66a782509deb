// The machine's IPv4 configuration, as a DHCP server leased it.
#pragma once

#include <bit>
#include <string>
#include <vector>

#include "net/address.h"

namespace net {

struct Config {
    wire::Ipv4 address;
    wire::Ipv4 netmask;
    wire::Ipv4 gateway; // `NO_ADDRESS` when there is none
    wire::Ipv4 server;
    std::vector<wire::Ipv4> dns;
    std::string domain;
    uint32_t lease_time; // seconds
    uint64_t bound_at;   // uptime in milliseconds

    int prefix_length() const { return std::popcount(netmask.number()); }
    bool is_on_link(wire::Ipv4 other) const { return ((address.number() ^ other.number()) & netmask.number()) == 0; }

    // The address of every host on the link. A /31 has none, for both of its addresses are hosts', and on a /32 it would
    // be our own (RFC 3021).
    bool is_directed_broadcast(wire::Ipv4 other) const {
        return prefix_length() < 31 && other.number() == (address.number() | ~netmask.number());
    }

    // "[10.0.2.3, 1.1.1.1]"
    std::string dns_text() const {
        std::string list;
        for (const wire::Ipv4 resolver : dns)
            list += (list.empty() ? "" : ", ") + resolver.to_string();
        return '[' + list + ']';
    }
};

} // namespace net
