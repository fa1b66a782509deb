// The IPv4 stack on one card: ARP, routing, ICMP echo and UDP ports, with the TCP engine and the DHCP client inside.
// It neither locks nor sleeps; netd.h holds the kernel's one instance. stack_input.cpp handles what arrives.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "drivers/nic/nic.h"
#include "net/dhcp/client.h"
#include "net/report.h"
#include "net/tcp/tcp.h"

namespace net {

struct Datagram {
    wire::Ipv4 source;
    uint16_t source_port;
    wire::Packet payload;
};

struct Pass {
    size_t frames;
    bool progress; // something happened that a thread may be waiting for
    bool sending;  // TCP waits for acknowledgments
};

class Stack {
public:
    static constexpr size_t FRAMES_PER_PASS = 64;
    static constexpr size_t MAX_ARP_ENTRIES = 512;
    // What one neighbour's card may make the table hold beyond the addresses the system uses: a host has one address,
    // a router or a host with several a few more.
    static constexpr size_t ARP_ENTRIES_OF_A_PEER = 16;

    // TCP's buffers draw on a pool of `memory`'s size.
    Stack(std::unique_ptr<drivers::nic::Nic> nic, Clock clock, Random random,
          tcp::BufferLimits memory = tcp::BufferPool::DEFAULT);

    // Whether the card is a USB adapter that has been pulled out.
    bool card_is_unplugged();
    void replace_card(std::unique_ptr<drivers::nic::Nic> nic);

    // Looks at the link, takes a batch of frames and runs the timers.
    Pass run_pass();

    // Sends what the engine has queued. Call it after each use of `tcp`.
    void flush_tcp();

    // A free port chosen at random.
    std::optional<uint16_t> udp_bind();
    void udp_unbind(uint16_t port) { udp_.erase(port); }
    bool udp_send(wire::Ipv4 destination, const wire::UdpDatagram& datagram);
    std::optional<Datagram> udp_receive(uint16_t port);

    // A ping is known by its peer and sequence number from `start_ping` until `forget_ping`.
    using PingKey = std::pair<wire::Ipv4, uint16_t>;
    bool start_ping(PingKey key);
    std::optional<uint64_t> ping_round_trip_ns(PingKey key) const;
    void forget_ping(PingKey key) { pings_.erase(key); }

    void dhcp_renew() { dhcp_.renew(now()); }
    void dhcp_release();

    uint64_t now() const { return clock_() / 1'000'000; }
    const std::optional<Config>& config() const { return config_; }
    std::string status_text() const;
    Report report();

    tcp::Tcp tcp;

private:
    static constexpr uint16_t PING_IDENTIFIER = 0x4B56;

    struct ArpEntry {
        wire::Mac mac;
        uint64_t learned_ms;
    };

    // A packet that waits for the answer to an ARP request.
    struct Pending {
        wire::Packet packet;
        wire::Ipv4 next_hop;
        uint64_t created_ms;
        uint64_t last_request_ms;
    };

    struct Ping {
        uint64_t sent_ns;
        std::optional<uint64_t> answered_ns;
    };

    wire::Ipv4 own_address() const { return config_ ? config_->address : wire::NO_ADDRESS; }
    std::optional<wire::Ipv4> next_hop(wire::Ipv4 destination) const;

    // True when the packet was sent, or waits for ARP.
    bool send_ip(wire::Ipv4 destination, wire::Protocol protocol, base::Bytes payload);
    bool queue_for_arp(wire::Packet packet, wire::Ipv4 hop);
    void send_arp_request(wire::Ipv4 target);
    void broadcast_arp(wire::Ipv4 sender, wire::Ipv4 target);
    static size_t segments_to_join(std::span<const tcp::Outgoing> queue, size_t limit);
    size_t send_to_cut(std::span<const tcp::Outgoing> queue);
    bool send_frame(wire::Mac destination, wire::EtherType type, base::Bytes payload);
    bool transmit(base::Bytes frame);
    bool refuse_to_send();

    // For the life of one, a burst of frames: the card's doorbell rings once for all of them at the end.
    class HeldDoorbell {
    public:
        explicit HeldDoorbell(Stack& stack);
        HeldDoorbell(const HeldDoorbell&) = delete;
        HeldDoorbell& operator=(const HeldDoorbell&) = delete;
        ~HeldDoorbell();

    private:
        Stack& stack_;
    };

    void watch_link(uint64_t now);
    bool timers(uint64_t now);
    void arp_timers(uint64_t now);

    void apply_dhcp(const dhcp::Outcome& outcome);
    void configure(const Config& config);
    void unconfigure(std::string_view reason);

    void receive_frame(uint64_t now, base::Bytes bytes);
    void receive_arp(uint64_t now, const wire::ArpPacket& packet);
    void learn(uint64_t now, wire::Ipv4 address, wire::Mac mac);
    std::vector<wire::Ipv4> addresses_in_use() const;

    void flush_pending(wire::Ipv4 hop, wire::Mac mac);
    bool is_for_us(const wire::Ipv4Packet& packet) const;
    void receive_ipv4(uint64_t now, const wire::Ipv4Packet& packet, bool to_every_card);
    void receive_icmp(uint64_t now, const wire::Ipv4Packet& packet);
    void receive_udp(uint64_t now, const wire::Ipv4Packet& packet);
    void receive_tcp(uint64_t now, const wire::Ipv4Packet& packet);

    Clock clock_;
    Random random_;
    std::unique_ptr<drivers::nic::Nic> nic_;
    wire::Mac mac_;
    drivers::nic::Link link_{};
    dhcp::Client dhcp_;
    std::optional<Config> config_;
    std::map<wire::Ipv4, ArpEntry> arp_;
    std::vector<Pending> pending_;
    std::map<uint16_t, std::deque<Datagram>> udp_;
    std::map<PingKey, Ping> pings_;
    uint16_t ip_id_;
    Counters counters_{};
    size_t doorbell_holds_ = 0;
};

} // namespace net
