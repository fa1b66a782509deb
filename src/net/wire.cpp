#include "net/wire.h"

#include <algorithm>
#include <utility>

#include "base/try.h"

namespace net::wire {
namespace {

using base::Bytes;
using base::load_be;
using base::MutableBytes;
using base::store_be;

// The offsets of each header's fields.

namespace ethernet_header {
constexpr size_t DESTINATION = 0, SOURCE = 6, TYPE = 12, SIZE = 14;
}

namespace arp_header {
constexpr size_t OPERATION = 6, SENDER_MAC = 8, SENDER = 14, TARGET_MAC = 18, TARGET = 24, SIZE = 28;

// The kinds and lengths of the two addresses.
constexpr std::array<uint8_t, 6> IPV4_OVER_ETHERNET{0x00, 0x01, 0x08, 0x00, 6, 4};
} // namespace arp_header

namespace ip_header {
constexpr size_t VERSION_AND_WORDS = 0, TOTAL_LENGTH = 2, IDENTIFICATION = 4, FRAGMENT = 6, TIME_TO_LIVE = 8;
constexpr size_t PROTOCOL = 9, CHECKSUM = 10, SOURCE = 12, DESTINATION = 16, SIZE = 20;

constexpr uint8_t VERSION = 4;
constexpr uint8_t HOPS = 64;
constexpr uint16_t DONT_FRAGMENT = 0x4000;
constexpr uint16_t MORE_FRAGMENTS_AND_OFFSET = 0x3FFF;
} // namespace ip_header

namespace pseudo_header {
constexpr size_t SOURCE = 0, DESTINATION = 4, PROTOCOL = 9, LENGTH = 10, SIZE = 12;
}

namespace icmp_header {
constexpr size_t TYPE = 0, CODE = 1, CHECKSUM = 2, IDENTIFIER = 4, SEQUENCE = 6, SIZE = 8;

constexpr uint8_t FRAGMENTATION_NEEDED = 4; // of an unreachable destination
constexpr size_t QUOTED_TRANSPORT_SIZE = 8; // what a router quotes at least of the datagram's payload
} // namespace icmp_header

namespace udp_header {
constexpr size_t SOURCE_PORT = 0, DESTINATION_PORT = 2, LENGTH = 4, CHECKSUM = 6, SIZE = 8;

constexpr uint16_t NO_CHECKSUM = 0;
} // namespace udp_header

namespace tcp_header {
constexpr size_t SOURCE_PORT = 0, DESTINATION_PORT = 2, SEQ = 4, ACKNOWLEDGMENT = 8, WORDS = 12, FLAGS = 13;
constexpr size_t WINDOW = 14, CHECKSUM = 16, SIZE = 20;

constexpr uint8_t KNOWN_FLAGS = 0x3F;
constexpr uint8_t END_OF_OPTIONS = 0, NO_OPERATION = 1, MSS_OPTION = 2, WSCALE_OPTION = 3;
constexpr uint8_t MSS_OPTION_SIZE = 4, WSCALE_OPTION_SIZE = 3;
} // namespace tcp_header

constexpr size_t WORD = 4; // the unit of header lengths

template <class Address>
Address load_address(Bytes bytes, size_t offset) {
    Address address;
    base::copy(address.bytes, bytes.subspan(offset, sizeof address));
    return address;
}

void store_address(MutableBytes bytes, size_t offset, const auto& address) {
    base::copy(bytes.subspan(offset), address.bytes);
}

// A zeroed header with the payload behind it.
Packet behind_header(size_t header_size, Bytes payload) {
    Packet packet;
    packet.reserve(std::max(header_size + payload.size(), MIN_FRAME_SIZE));
    packet.resize(header_size);
    packet.append_range(payload);
    return packet;
}

uint16_t fold(uint64_t sum) {
    while (sum > UINT16_MAX)
        sum = (sum & UINT16_MAX) + (sum >> 16);
    return sum;
}

// The ones' complement sum of little-endian words. Such a sum does not care how wide the words are, and swapping
// its two bytes gives the sum of the big-endian ones.
uint16_t little_endian_sum(Bytes bytes) {
    constexpr size_t BLOCK = 64;

    uint64_t sum = 0;
    for (; bytes.size() >= BLOCK; bytes = bytes.subspan(BLOCK)) {
#pragma unroll
        for (size_t offset = 0; offset < BLOCK; offset += sizeof(uint64_t)) {
            const auto words = base::load_le<uint64_t>(bytes.first(BLOCK), offset);
            sum += (words & UINT32_MAX) + (words >> 32);
        }
    }
    for (; bytes.size() >= sizeof(uint16_t); bytes = bytes.subspan(sizeof(uint16_t)))
        sum += base::load_le<uint16_t>(bytes);
    return fold(bytes.empty() ? sum : sum + bytes[0]);
}

uint16_t transport_checksum(Ipv4 source, Ipv4 destination, Protocol protocol, Bytes message) {
    using namespace pseudo_header;

    std::array<uint8_t, SIZE> header{};
    store_address(header, SOURCE, source);
    store_address(header, DESTINATION, destination);
    header[PROTOCOL] = std::to_underlying(protocol);
    store_be<uint16_t>(header, LENGTH, message.size());
    return checksum({header, message});
}

void write_ethernet_header(MutableBytes frame, Mac destination, Mac source, EtherType type) {
    using namespace ethernet_header;

    store_address(frame, DESTINATION, destination);
    store_address(frame, SOURCE, source);
    store_be<uint16_t>(frame, TYPE, std::to_underlying(type));
}

// All but the checksum.
void write_ipv4_header(MutableBytes packet, Ipv4 source, Ipv4 destination, Protocol protocol, uint16_t identification,
                       size_t total_size) {
    using namespace ip_header;

    packet[VERSION_AND_WORDS] = VERSION << 4 | SIZE / WORD;
    store_be<uint16_t>(packet, TOTAL_LENGTH, total_size);
    store_be<uint16_t>(packet, IDENTIFICATION, identification);
    store_be<uint16_t>(packet, FRAGMENT, DONT_FRAGMENT);
    packet[TIME_TO_LIVE] = HOPS;
    packet[PROTOCOL] = std::to_underlying(protocol);
    store_address(packet, SOURCE, source);
    store_address(packet, DESTINATION, destination);
}

// Whether each IP option that comes before the end of the list has a length that fits it (RFC 1122 3.2.1.8).
bool are_whole_options(Bytes options) {
    constexpr uint8_t END_OF_OPTIONS = 0, NO_OPERATION = 1;

    while (!options.empty() && options[0] != END_OF_OPTIONS) {
        if (options[0] == NO_OPERATION) {
            options = options.subspan(1);
            continue;
        }
        if (options.size() < 2 || options[1] < 2 || options[1] > options.size())
            return false;
        options = options.subspan(options[1]);
    }
    return true;
}

// All but the options and the checksum.
void write_tcp_header(MutableBytes segment, const TcpHeader& header, size_t header_size) {
    using namespace tcp_header;

    store_be<uint16_t>(segment, SOURCE_PORT, header.source_port);
    store_be<uint16_t>(segment, DESTINATION_PORT, header.destination_port);
    store_be<uint32_t>(segment, SEQ, header.seq);
    store_be<uint32_t>(segment, ACKNOWLEDGMENT, header.ack);
    segment[WORDS] = header_size / WORD << 4;
    segment[FLAGS] = header.flags;
    store_be<uint16_t>(segment, WINDOW, header.window);
}

// An option that is cut short ends the list. False only when the segment ends where a length should follow.
bool read_tcp_options(Bytes options, TcpSegment& segment) {
    using namespace tcp_header;

    while (!options.empty() && options[0] != END_OF_OPTIONS) {
        const uint8_t kind = options[0];
        if (kind == NO_OPERATION) {
            options = options.subspan(1);
            continue;
        }
        if (options.size() == 1)
            return !segment.payload.empty();

        const uint8_t size = options[1];
        if (size < 2 || size > options.size())
            break;
        if (kind == MSS_OPTION && size == MSS_OPTION_SIZE)
            segment.mss = load_be<uint16_t>(options, 2);
        if (kind == WSCALE_OPTION && size == WSCALE_OPTION_SIZE)
            segment.wscale = options[2];
        options = options.subspan(size);
    }
    return true;
}

} // namespace

uint16_t checksum(std::initializer_list<Bytes> pieces) {
    uint64_t sum = 0;
    size_t position = 0;
    for (const Bytes piece : pieces) {
        // A piece that starts in the middle of a word has its bytes the other way round already.
        const uint16_t part = little_endian_sum(piece);
        sum += position % 2 == 0 ? std::byteswap(part) : part;
        position += piece.size();
    }
    return ~fold(sum);
}

Packet ethernet(Mac destination, Mac source, EtherType type, Bytes payload) {
    Packet frame = behind_header(ethernet_header::SIZE, payload);
    write_ethernet_header(frame, destination, source, type);
    frame.resize(std::max(frame.size(), MIN_FRAME_SIZE));
    return frame;
}

std::optional<EthernetFrame> parse_ethernet(Bytes bytes) {
    using namespace ethernet_header;

    if (bytes.size() < SIZE)
        return std::nullopt;
    return EthernetFrame{.destination = load_address<Mac>(bytes, DESTINATION),
                         .source = load_address<Mac>(bytes, SOURCE),
                         .type = EtherType{load_be<uint16_t>(bytes, TYPE)},
                         .payload = bytes.subspan(SIZE)};
}

Packet arp(const ArpPacket& packet) {
    using namespace arp_header;

    Packet bytes(SIZE);
    base::copy(bytes, IPV4_OVER_ETHERNET);
    store_be<uint16_t>(bytes, OPERATION, std::to_underlying(packet.operation));
    store_address(bytes, SENDER_MAC, packet.sender_mac);
    store_address(bytes, SENDER, packet.sender);
    store_address(bytes, TARGET_MAC, packet.target_mac);
    store_address(bytes, TARGET, packet.target);
    return bytes;
}

std::optional<ArpPacket> parse_arp(Bytes bytes) {
    using namespace arp_header;

    if (bytes.size() < SIZE || !base::equal(bytes.first(OPERATION), IPV4_OVER_ETHERNET))
        return std::nullopt;
    return ArpPacket{.operation = ArpOperation{load_be<uint16_t>(bytes, OPERATION)},
                     .sender_mac = load_address<Mac>(bytes, SENDER_MAC),
                     .sender = load_address<Ipv4>(bytes, SENDER),
                     .target_mac = load_address<Mac>(bytes, TARGET_MAC),
                     .target = load_address<Ipv4>(bytes, TARGET)};
}

Packet ipv4(Ipv4 source, Ipv4 destination, Protocol protocol, uint16_t identification, Bytes payload) {
    Packet packet = behind_header(ip_header::SIZE, payload);
    write_ipv4_header(packet, source, destination, protocol, identification, packet.size());
    store_be<uint16_t>(packet, ip_header::CHECKSUM, checksum({Bytes{packet}.first(ip_header::SIZE)}));
    return packet;
}

std::optional<Ipv4Packet> parse_ipv4(Bytes bytes) {
    using namespace ip_header;

    if (bytes.size() < SIZE || bytes[VERSION_AND_WORDS] >> 4 != VERSION)
        return std::nullopt;

    const size_t header_size = (bytes[VERSION_AND_WORDS] & 0x0F) * WORD;
    const size_t total_size = load_be<uint16_t>(bytes, TOTAL_LENGTH);
    if (header_size < SIZE || total_size < header_size || total_size > bytes.size())
        return std::nullopt;
    if (checksum({bytes.first(header_size)}) != 0 || load_be<uint16_t>(bytes, FRAGMENT) & MORE_FRAGMENTS_AND_OFFSET ||
        !are_whole_options(bytes.first(header_size).subspan(SIZE)))
        return std::nullopt;

    return Ipv4Packet{.source = load_address<Ipv4>(bytes, SOURCE),
                      .destination = load_address<Ipv4>(bytes, DESTINATION),
                      .protocol = Protocol{bytes[PROTOCOL]},
                      .payload = bytes.first(total_size).subspan(header_size)};
}

Packet icmp_echo(const IcmpMessage& message) {
    using namespace icmp_header;

    Packet bytes = behind_header(SIZE, message.data);
    bytes[TYPE] = std::to_underlying(message.type);
    bytes[CODE] = message.code;
    store_be<uint16_t>(bytes, IDENTIFIER, message.identifier);
    store_be<uint16_t>(bytes, SEQUENCE, message.sequence);
    store_be<uint16_t>(bytes, CHECKSUM, checksum({bytes}));
    return bytes;
}

std::optional<IcmpMessage> parse_icmp(Bytes bytes) {
    using namespace icmp_header;

    if (bytes.size() < SIZE || checksum({bytes}) != 0)
        return std::nullopt;
    return IcmpMessage{.type = IcmpType{bytes[TYPE]},
                       .identifier = load_be<uint16_t>(bytes, IDENTIFIER),
                       .sequence = load_be<uint16_t>(bytes, SEQUENCE),
                       .data = bytes.subspan(SIZE),
                       .code = bytes[CODE]};
}

std::optional<TooBig> parse_too_big(const IcmpMessage& message) {
    using namespace ip_header;

    if (message.type != IcmpType::Unreachable || message.code != icmp_header::FRAGMENTATION_NEEDED)
        return std::nullopt;

    const Bytes quoted = message.data;
    if (quoted.size() < SIZE || quoted[VERSION_AND_WORDS] >> 4 != VERSION)
        return std::nullopt;
    const size_t header_size = (quoted[VERSION_AND_WORDS] & 0x0F) * WORD;
    if (header_size < SIZE || quoted.size() < header_size + icmp_header::QUOTED_TRANSPORT_SIZE)
        return std::nullopt;

    // The second half of an echo's header is where the next hop's MTU stands.
    return TooBig{.source = load_address<Ipv4>(quoted, SOURCE),
                  .destination = load_address<Ipv4>(quoted, DESTINATION),
                  .protocol = Protocol{quoted[PROTOCOL]},
                  .total_size = load_be<uint16_t>(quoted, TOTAL_LENGTH),
                  .next_hop_mtu = message.sequence,
                  .transport = quoted.subspan(header_size)};
}

std::optional<uint16_t> TooBig::path_mtu() const {
    constexpr uint16_t PLATEAUS[] = {32000, 17914, 8166, 4352, 2002, 1492, 1006, 508, 296, 68};

    uint16_t mtu = next_hop_mtu;
    if (mtu == 0) {
        const auto below = std::ranges::find_if(PLATEAUS, [&](uint16_t plateau) { return plateau < total_size; });
        mtu = below == std::end(PLATEAUS) ? 0 : *below;
    }
    if (mtu == 0 || mtu >= total_size)
        return std::nullopt;
    return std::max(mtu, MIN_PATH_MTU);
}

Packet udp(Ipv4 source, Ipv4 destination, const UdpDatagram& datagram) {
    using namespace udp_header;

    Packet bytes = behind_header(SIZE, datagram.payload);
    store_be<uint16_t>(bytes, SOURCE_PORT, datagram.source_port);
    store_be<uint16_t>(bytes, DESTINATION_PORT, datagram.destination_port);
    store_be<uint16_t>(bytes, LENGTH, bytes.size());

    // Ones' complement has two zeros, and the other one is free to mean a sum.
    const uint16_t sum = transport_checksum(source, destination, Protocol::Udp, bytes);
    store_be<uint16_t>(bytes, CHECKSUM, sum == NO_CHECKSUM ? UINT16_MAX : sum);
    return bytes;
}

std::optional<UdpDatagram> parse_udp(Ipv4 source, Ipv4 destination, Bytes bytes) {
    using namespace udp_header;

    if (bytes.size() < SIZE)
        return std::nullopt;

    const Bytes datagram = TRY(base::slice(bytes, 0, load_be<uint16_t>(bytes, LENGTH)));
    if (datagram.size() < SIZE)
        return std::nullopt;
    if (load_be<uint16_t>(datagram, CHECKSUM) != NO_CHECKSUM &&
        transport_checksum(source, destination, Protocol::Udp, datagram) != 0)
        return std::nullopt;

    return UdpDatagram{.source_port = load_be<uint16_t>(datagram, SOURCE_PORT),
                       .destination_port = load_be<uint16_t>(datagram, DESTINATION_PORT),
                       .payload = datagram.subspan(SIZE)};
}

Packet tcp(Ipv4 source, Ipv4 destination, const TcpHeader& header, Bytes payload) {
    using namespace tcp_header;

    base::Writer options;
    if (header.mss)
        options.u8(MSS_OPTION).u8(MSS_OPTION_SIZE).be<uint16_t>(*header.mss);
    if (header.wscale)
        options.u8(NO_OPERATION).u8(WSCALE_OPTION).u8(WSCALE_OPTION_SIZE).u8(*header.wscale);

    Packet segment = behind_header(SIZE + options.size(), payload);
    write_tcp_header(segment, header, SIZE + options.size());
    base::copy(MutableBytes{segment}.subspan(SIZE), options.bytes());
    store_be<uint16_t>(segment, CHECKSUM, transport_checksum(source, destination, Protocol::Tcp, segment));
    return segment;
}

Packet tcp_to_cut(const FrameAddresses& addresses, uint16_t identification, const TcpHeader& header,
                  size_t payload_size) {
    constexpr size_t IP = ETHERNET_HEADER_SIZE, TCP = IP + IPV4_HEADER_SIZE, PAYLOAD = TCP + TCP_HEADER_SIZE;

    Packet frame;
    frame.reserve(PAYLOAD + payload_size);
    frame.resize(PAYLOAD);
    const MutableBytes bytes = frame;
    write_ethernet_header(bytes, addresses.destination_mac, addresses.source_mac, EtherType::Ipv4);
    write_ipv4_header(bytes.subspan(IP), addresses.source, addresses.destination, Protocol::Tcp, identification,
                      PAYLOAD - IP + payload_size);
    write_tcp_header(bytes.subspan(TCP), header, TCP_HEADER_SIZE);

    // What is left to sum is each segment's own: its length, and the bytes of its header and payload.
    const uint16_t partial = ~transport_checksum(addresses.source, addresses.destination, Protocol::Tcp, {});
    store_be<uint16_t>(bytes.subspan(TCP), TCP_CHECKSUM, partial);
    return frame;
}

std::optional<TcpSegment> parse_tcp(Ipv4 source, Ipv4 destination, Bytes bytes) {
    using namespace tcp_header;

    if (bytes.size() < SIZE)
        return std::nullopt;

    const Bytes header = TRY(base::slice(bytes, 0, (bytes[WORDS] >> 4) * WORD));
    if (header.size() < SIZE || transport_checksum(source, destination, Protocol::Tcp, bytes) != 0)
        return std::nullopt;

    TcpSegment segment{{.source_port = load_be<uint16_t>(header, SOURCE_PORT),
                        .destination_port = load_be<uint16_t>(header, DESTINATION_PORT),
                        .seq = load_be<uint32_t>(header, SEQ),
                        .ack = load_be<uint32_t>(header, ACKNOWLEDGMENT),
                        .flags = static_cast<uint8_t>(header[FLAGS] & KNOWN_FLAGS),
                        .window = load_be<uint16_t>(header, WINDOW)},
                       bytes.subspan(header.size())};
    if (!read_tcp_options(header.subspan(SIZE), segment))
        return std::nullopt;
    return segment;
}

bool self_test() {
    constexpr Ipv4 SOURCE{{10, 0, 0, 1}};
    constexpr Ipv4 DESTINATION{{10, 0, 0, 2}};
    constexpr uint8_t COUNTING[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    constexpr uint8_t STREAM[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    constexpr uint8_t KNOWN_HEADER[] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                                        0xB8, 0x61, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8, 0x00, 0xC7};

    const Bytes stream = STREAM;
    const bool sums_hold = checksum({KNOWN_HEADER}) == 0 && checksum({COUNTING}) == 0xDBE1 &&
                           checksum({stream.first(3), {}, stream.subspan(3, 2), stream.last(1)}) == checksum({stream});

    const Bytes payload = Bytes{COUNTING}.first(4);
    const Packet packet = ipv4(SOURCE, DESTINATION, Protocol::Udp, 1, payload);
    const auto parsed = parse_ipv4(packet);
    const bool packet_holds = parsed && packet.size() == ip_header::SIZE + payload.size() &&
                              parsed->destination == DESTINATION && base::equal(parsed->payload, payload);

    return sums_hold && packet_holds && Ipv4::parse("192.168.1.20") == Ipv4{{192, 168, 1, 20}};
}

} // namespace net::wire
