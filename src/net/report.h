// A snapshot of the card and the stack, for the shell, the desktop and the hardware report.
#pragma once

#include "net/config.h"

namespace net {

struct Counters {
    uint64_t rx_packets;
    uint64_t tx_packets;
    uint64_t rx_bytes;
    uint64_t tx_bytes;
    uint64_t rx_dropped;
    uint64_t tx_dropped;
    uint64_t arp_requests;
    uint64_t link_changes;
};

struct ArpRow {
    wire::Ipv4 address;
    wire::Mac mac;
    uint64_t age_ms;
};

struct Report : Counters {
    std::string model;
    wire::Mac mac;
    bool link_up;
    uint32_t link_mbps;
    bool full_duplex;
    std::optional<Config> config;
    std::string_view dhcp_state;
    uint64_t rx_errors;
    uint32_t crc_errors;
    uint32_t missed;
    std::vector<ArpRow> arp;
};

} // namespace net
