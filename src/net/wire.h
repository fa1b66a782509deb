// Building and checking the bytes of packets. Nothing here keeps state; what a parser returns points into its input.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "net/address.h"

namespace net::wire {

using Packet = std::vector<uint8_t>;

// The Internet checksum of the pieces taken as one stream. It is 0 over a message that holds its own right checksum.
uint16_t checksum(std::initializer_list<base::Bytes> pieces);

// Ethernet II

constexpr size_t MIN_FRAME_SIZE = 60;

enum class EtherType : uint16_t { Ipv4 = 0x0800, Arp = 0x0806 };

struct EthernetFrame {
    Mac destination;
    Mac source;
    EtherType type;
    base::Bytes payload;
};

Packet ethernet(Mac destination, Mac source, EtherType type, base::Bytes payload);
std::optional<EthernetFrame> parse_ethernet(base::Bytes bytes);

// ARP

enum class ArpOperation : uint16_t { Request = 1, Reply = 2 };

struct ArpPacket {
    ArpOperation operation;
    Mac sender_mac;
    Ipv4 sender;
    Mac target_mac;
    Ipv4 target;
};

Packet arp(const ArpPacket& packet);
std::optional<ArpPacket> parse_arp(base::Bytes bytes);

// IPv4

enum class Protocol : uint8_t { Icmp = 1, Tcp = 6, Udp = 17 };

struct Ipv4Packet {
    Ipv4 source;
    Ipv4 destination;
    Protocol protocol;
    base::Bytes payload;
};

Packet ipv4(Ipv4 source, Ipv4 destination, Protocol protocol, uint16_t identification, base::Bytes payload);

// Nothing for a fragment, too, and for options that run past their place.
std::optional<Ipv4Packet> parse_ipv4(base::Bytes bytes);

// ICMP

enum class IcmpType : uint8_t { EchoReply = 0, Unreachable = 3, EchoRequest = 8 };

// Only an echo has an identifier and a sequence number; in other types these bytes mean something else.
struct IcmpMessage {
    IcmpType type;
    uint16_t identifier;
    uint16_t sequence;
    base::Bytes data;
    uint8_t code = 0;
};

// Also any other message whose header has the shape of an echo's.
Packet icmp_echo(const IcmpMessage& message);
std::optional<IcmpMessage> parse_icmp(base::Bytes bytes);

// A router's word that a datagram did not fit the next link and carried DF (RFC 1191), with the start of that
// datagram as the router quotes it. Anyone can send one, so it says only what the sender claims.
struct TooBig {
    Ipv4 source; // of the quoted datagram: ours, if it is about us
    Ipv4 destination;
    Protocol protocol;
    uint16_t total_size;   // of the quoted datagram
    uint16_t next_hop_mtu; // 0 from routers older than RFC 1191
    base::Bytes transport; // the first bytes of its payload: at least 8

    // The largest datagram that the message says crosses, no less than MIN_PATH_MTU; nothing when the claim cannot be
    // true, since the quoted datagram is no larger than it. A router that names no size is taken to have the plateau
    // of RFC 1191 below the quoted datagram's size.
    std::optional<uint16_t> path_mtu() const;
};

// Below this a claimed MTU is taken for this (RFC 5927 7.2): a forged claim of 68 would otherwise cut each segment to
// 28 bytes.
constexpr uint16_t MIN_PATH_MTU = 552;

std::optional<TooBig> parse_too_big(const IcmpMessage& message);

// UDP

struct UdpDatagram {
    uint16_t source_port;
    uint16_t destination_port;
    base::Bytes payload;
};

Packet udp(Ipv4 source, Ipv4 destination, const UdpDatagram& datagram);
std::optional<UdpDatagram> parse_udp(Ipv4 source, Ipv4 destination, base::Bytes bytes);

// TCP

constexpr uint8_t FIN = 0x01;
constexpr uint8_t SYN = 0x02;
constexpr uint8_t RST = 0x04;
constexpr uint8_t PSH = 0x08;
constexpr uint8_t ACK = 0x10;

struct TcpHeader {
    uint16_t source_port;
    uint16_t destination_port;
    uint32_t seq;
    uint32_t ack;
    uint8_t flags;
    uint16_t window;
    std::optional<uint16_t> mss;
    std::optional<uint8_t> wscale;

    bool has(uint8_t flag) const { return flags & flag; }
    bool operator==(const TcpHeader&) const = default;
};

struct TcpSegment : TcpHeader {
    base::Bytes payload;

    // How many sequence numbers it takes up.
    uint32_t length() const { return payload.size() + has(SYN) + has(FIN); }
};

Packet tcp(Ipv4 source, Ipv4 destination, const TcpHeader& header, base::Bytes payload);

// The headers of a TCP segment over IPv4 in a frame, without options, and where their checksums lie.
constexpr size_t ETHERNET_HEADER_SIZE = 14;
constexpr size_t IPV4_HEADER_SIZE = 20, IPV4_CHECKSUM = 10;
constexpr size_t TCP_HEADER_SIZE = 20, TCP_CHECKSUM = 16;

struct FrameAddresses {
    Mac destination_mac;
    Mac source_mac;
    Ipv4 source;
    Ipv4 destination;
};

// The headers of a frame for a card to cut into segments (`drivers::nic::Nic::send_segments`), before a payload of
// `payload_size` bytes that the caller appends. The header's options are left out.
Packet tcp_to_cut(const FrameAddresses& addresses, uint16_t identification, const TcpHeader& header,
                  size_t payload_size);
std::optional<TcpSegment> parse_tcp(Ipv4 source, Ipv4 destination, base::Bytes bytes);

bool self_test();

} // namespace net::wire
