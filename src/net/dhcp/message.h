// The bytes of DHCP messages (RFC 2131 and 2132).
#pragma once

#include <string>

#include "net/wire.h"

namespace net::dhcp {

constexpr uint16_t SERVER_PORT = 67;
constexpr uint16_t CLIENT_PORT = 68;

enum class Type : uint8_t {
    None = 0,
    Discover = 1,
    Offer = 2,
    Request = 3,
    Decline = 4,
    Ack = 5,
    Nak = 6,
    Release = 7
};

struct Lease {
    wire::Ipv4 address;
    wire::Ipv4 netmask;
    wire::Ipv4 router;
    wire::Ipv4 server;
    std::vector<wire::Ipv4> dns;
    std::string domain;

    // In seconds: when it ends, when to renew it with its server, and when to ask any server.
    uint32_t lease_time;
    uint32_t t1;
    uint32_t t2;
};

// What the client says.
struct Message {
    Type type;
    wire::Ipv4 ciaddr; // the address that it already uses
    std::optional<wire::Ipv4> requested;
    std::optional<wire::Ipv4> server;
    uint32_t xid;
    uint16_t seconds; // since the exchange began
    wire::Mac mac;
};

// What a server says.
struct Reply {
    Type message_type;
    uint32_t xid;
    wire::Mac chaddr;
    Lease lease;
};

wire::Packet build(const Message& message);

// Fills in what the server left out, and mends times that contradict each other.
std::optional<Reply> parse(base::Bytes bytes);

bool self_test();

} // namespace net::dhcp
