// Frames, time and a socket's owner acting on a configured stack with a listener and an open connection. Most steps
// wrap their bytes in good checksums and near-by sequence numbers, so that they reach the protocols behind those.
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

#include "tests/support/log.h"
#include "tests/support/network_model.h"

namespace {

using namespace net::wire;
using namespace support;

constexpr uint16_t LISTENING_PORT = 80;

class Session {
public:
    Session(const uint8_t* data, size_t size) : input_(data, size) {
        network_.receive_arp(ArpOperation::Reply, ROUTER, OUR_ADDRESS);
        listener_ = engine_.listen(LISTENING_PORT).value();
        socket_ = engine_.connect(now(), ROUTER, LISTENING_PORT, NOT_RANDOM).value();
        client_port_ = engine_.connection(socket_)->local_port;
    }

    void run() {
        while (input_.remaining_bytes() > 0) {
            step();

            // Whatever came in, what goes out is well formed.
            for (const Packet& bytes : std::exchange(network_.card.sent, {})) {
                const EthernetFrame frame = parse_ethernet(bytes).value();
                if (!parse_arp(frame.payload) && !parse_ipv4(frame.payload))
                    std::abort();
            }
        }
    }

private:
    template <class T>
    T take() {
        return input_.ConsumeIntegral<T>();
    }

    Packet bytes() { return input_.ConsumeBytes<uint8_t>(take<uint8_t>()); }
    uint64_t now() const { return network_.stack.now(); }

    void step() {
        switch (take<uint8_t>() % 16) {
        case 0: return network_.receive(bytes());
        case 1: return network_.receive(ethernet(OUR_MAC, ROUTER_MAC, EtherType{take<uint16_t>()}, bytes()));
        case 2:
            return network_.receive_arp(ArpOperation{take<uint8_t>()}, Ipv4::from_number(take<uint32_t>()),
                                        OUR_ADDRESS);
        case 3: return receive_checksummed(Protocol::Icmp, 2);
        case 4: return receive_checksummed(Protocol::Tcp, 16);
        case 5: return network_.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Udp, bytes());
        case 6: return network_.wait(uint64_t{1} << take<uint8_t>() % 18);
        case 7: return (void)engine_.send(now(), socket_, Packet(take<uint16_t>()));
        case 8: return (void)engine_.receive(now(), socket_, 1 + take<uint16_t>());
        case 9: return engine_.close(now(), take<uint8_t>() < 16 ? listener_ : socket_);
        case 10: return (void)(socket_ = engine_.accept(listener_).value_or(socket_));
        default: return receive_segment();
        }
    }

    void receive_checksummed(Protocol protocol, size_t checksum_offset) {
        Packet message = bytes();
        message.resize(std::max(message.size(), checksum_offset + 2));

        base::Writer pseudo_header;
        if (protocol == Protocol::Tcp)
            pseudo_header.put(ROUTER.bytes).put(OUR_ADDRESS.bytes).be<uint16_t>(6).be<uint16_t>(message.size());
        base::store_be<uint16_t>(message, checksum_offset, 0);
        base::store_be<uint16_t>(message, checksum_offset, checksum({pseudo_header.bytes(), message}));
        network_.receive_ip(ROUTER, OUR_ADDRESS, protocol, message);
    }

    void receive_segment() {
        const net::tcp::Tcb* tcb = engine_.connection(socket_);
        const auto near = [&](uint32_t number) { return number + take<int8_t>() * (take<bool>() ? 536 : 1); };

        const TcpHeader header{.source_port = LISTENING_PORT,
                               .destination_port = take<bool>() ? LISTENING_PORT : client_port_,
                               .seq = near(tcb ? tcb->rcv_nxt : 0),
                               .ack = near(tcb ? tcb->snd_una : NOT_RANDOM),
                               .flags = take<uint8_t>(),
                               .window = take<uint16_t>(),
                               .wscale = take<uint8_t>()};
        network_.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Tcp,
                            tcp(ROUTER, OUR_ADDRESS, header, Packet(take<uint8_t>())));
    }

    FuzzedDataProvider input_;
    NetworkModel network_;
    net::tcp::Tcp& engine_ = network_.stack.tcp;
    net::tcp::Id listener_;
    net::tcp::Id socket_;
    uint16_t client_port_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session{data, size}.run();
    take_log();
    return 0;
}
