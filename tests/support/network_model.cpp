#include "tests/support/network_model.h"

#include "base/panic.h"

namespace support {
namespace {

using namespace net::wire;

uint64_t clock_ns = 0;

} // namespace

Packet dhcp_reply(net::dhcp::Type type, const std::vector<uint8_t>& more_options) {
    constexpr uint8_t REPLY_OVER_ETHERNET[] = {2, 1, 6, 0};
    constexpr uint8_t MAGIC_COOKIE[] = {99, 130, 83, 99};
    constexpr uint8_t MESSAGE_TYPE = 53;

    base::Writer out;
    out.put(REPLY_OVER_ETHERNET).be<uint32_t>(NOT_RANDOM).zeros(8).put(OUR_ADDRESS.bytes).put(ROUTER.bytes).zeros(4);
    out.put(OUR_MAC.bytes).zeros(202).put(MAGIC_COOKIE);
    return out.u8(MESSAGE_TYPE).u8(1).u8(std::to_underlying(type)).put(more_options).finish();
}

bool ModelCard::send(base::Bytes frame) {
    sent.emplace_back(std::from_range, frame);
    return true;
}

// The card copies the headers in front of each piece of the payload and puts in what differs from one segment to
// the next. It adds the segment's length to the sum that the frame left in the TCP checksum and sums the segment
// over that, as the IPv4 header over the 0 in its checksum.
bool ModelCard::send_segments(base::Bytes frame, uint16_t mss) {
    constexpr size_t IP = ETHERNET_HEADER_SIZE, TCP = IP + IPV4_HEADER_SIZE, HEADERS = TCP + TCP_HEADER_SIZE;
    constexpr size_t TOTAL_LENGTH = 2, IDENTIFICATION = 4, SEQ = 4, FLAGS = 13;

    const base::Bytes payload = frame.subspan(HEADERS);
    for (size_t offset = 0, index = 0; offset < payload.size(); offset += mss, ++index) {
        drivers::nic::Frame segment{std::from_range, frame.first(HEADERS)};
        segment.append_range(payload.subspan(offset, std::min<size_t>(mss, payload.size() - offset)));
        const base::MutableBytes ip = base::MutableBytes{segment}.subspan(IP);
        const base::MutableBytes tcp = base::MutableBytes{segment}.subspan(TCP);

        base::store_be<uint16_t>(ip, TOTAL_LENGTH, segment.size() - IP);
        base::store_be<uint16_t>(ip, IDENTIFICATION, base::load_be<uint16_t>(ip, IDENTIFICATION) + index);
        base::store_be<uint16_t>(ip, IPV4_CHECKSUM, checksum({ip.first(IPV4_HEADER_SIZE)}));

        base::store_be<uint32_t>(tcp, SEQ, base::load_be<uint32_t>(tcp, SEQ) + offset);
        if (offset + mss < payload.size())
            tcp[FLAGS] &= ~(PSH | FIN);
        const uint32_t partial = base::load_be<uint16_t>(tcp, TCP_CHECKSUM) + tcp.size();
        base::store_be<uint16_t>(tcp, TCP_CHECKSUM, (partial & UINT16_MAX) + (partial >> 16));
        base::store_be<uint16_t>(tcp, TCP_CHECKSUM, checksum({tcp}));

        segment.resize(std::max(segment.size(), MIN_FRAME_SIZE));
        sent.push_back(std::move(segment));
    }
    ++frames_cut;
    return true;
}

std::optional<drivers::nic::Frame> ModelCard::receive() {
    if (arriving.empty())
        return std::nullopt;

    auto frame = std::move(arriving.front());
    arriving.pop_front();
    return frame;
}

NetworkModel::NetworkModel(bool with_gateway, net::Random random, std::vector<uint8_t> lease_options)
    : stack(std::unique_ptr<ModelCard>{&card}, [] { return clock_ns; }, random) {
    using namespace net::dhcp;

    clock_ns = 0;
    wait(0);
    const auto options = !lease_options.empty() ? lease_options : with_gateway ? Packet{3, 4, 10, 0, 0, 1} : Packet{};
    for (const Type type : {Type::Offer, Type::Ack}) {
        const Packet reply = dhcp_reply(type, options);
        receive_ip(ROUTER, OUR_ADDRESS, Protocol::Udp, udp(ROUTER, OUR_ADDRESS, {SERVER_PORT, CLIENT_PORT, reply}));
    }

    wait(1000);
    base::ensure(stack.config().has_value(), "the model's lease was not taken");
    card.sent.clear();
}

void NetworkModel::wait(uint64_t milliseconds) {
    clock_ns += milliseconds * 1'000'000;
    stack.run_pass();
}

void NetworkModel::receive(Packet frame) {
    card.arriving.push_back(std::move(frame));
    stack.run_pass();
}

void NetworkModel::receive_ip(Ipv4 source, Ipv4 destination, Protocol protocol, base::Bytes payload) {
    receive(ethernet(OUR_MAC, ROUTER_MAC, EtherType::Ipv4, ipv4(source, destination, protocol, 0, payload)));
}

void NetworkModel::receive_arp(ArpOperation operation, Ipv4 sender, Ipv4 target) {
    receive(ethernet(BROADCAST_MAC, ROUTER_MAC, EtherType::Arp, arp({operation, ROUTER_MAC, sender, {}, target})));
}

} // namespace support
