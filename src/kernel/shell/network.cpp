// The commands that show and steer the network.
#include <algorithm>

#include "arch/x86_64/pit.h"
#include "base/math.h"
#include "base/number.h"
#include "base/text.h"
#include "kernel/shell/commands.h"
#include "log/log.h"
#include "net/dns/resolver.h"
#include "net/net.h"
#include "net/sockets.h"
#include "sched/sched.h"

namespace kernel::shell {
namespace {

constexpr uint64_t MS_PER_SECOND = 1000;
constexpr uint64_t US_PER_MS = 1000;

constexpr uint16_t DEFAULT_PINGS = 4;
constexpr uint16_t MAX_PINGS = 100;
constexpr uint64_t PING_TIMEOUT_MS = 2000;
constexpr uint64_t PING_INTERVAL_MS = 1000;
constexpr uint64_t ADDRESS_WAIT_MS = 10'000;
constexpr uint64_t RENEWAL_WAIT_MS = 5000;

void print_config(const net::Config& config) {
    const uint64_t elapsed = (arch::x86_64::pit::uptime_ms() - config.bound_at) / MS_PER_SECOND;

    log::print("  inet {}/{}  gateway {}\n", config.address, config.prefix_length(), config.gateway);
    log::print("  dns {}{}\n", config.dns_text(), config.domain.empty() ? "" : "  domain " + config.domain);
    log::print("  DHCP lease from {}: {} s, renews in {} s\n", config.server, config.lease_time,
               base::saturating_sub<uint64_t>(config.lease_time / 2, elapsed));
}

void print_socket_row(const auto&... cells) {
    log::print("  {:<5} {:<13} {:>6}  {:<21} {:>7} {:>7} {:>6} {:>6} {:>7} {:>4}\n", cells...);
}

void ping_repeatedly(net::wire::Ipv4 address, uint16_t count) {
    uint16_t sent = 0;
    uint16_t received = 0;
    uint64_t total_us = 0;

    for (;; sched::sleep_ms(PING_INTERVAL_MS)) {
        if (const auto round_trip = net::ping(address, ++sent, PING_TIMEOUT_MS)) {
            ++received;
            total_us += *round_trip;
            log::print("  reply from {}: seq={} time={}.{:03} ms\n", address, sent, *round_trip / US_PER_MS,
                       *round_trip % US_PER_MS);
        } else {
            log::print("  seq={}: {}\n", sent, round_trip.error());
        }

        if (sent == count || sched::pending_signal())
            break;
    }

    log::print("{} sent, {} received, {}% loss{}\n", sent, received, (sent - received) * 100 / sent,
               received > 0 ? base::format(", avg {} us", total_us / received) : "");
}

// A name of digits and dots alone is an address, since no top-level domain is a number: one that does not read as
// an address is a typing mistake, which a name server would only be asked about in vain.
bool is_usable_host(std::string_view command, std::string_view host) {
    const bool numeric = std::ranges::all_of(host, [](char byte) { return byte == '.' || (byte >= '0' && byte <= '9'); });
    if (!numeric || net::wire::Ipv4::parse(host))
        return true;

    log::print("{}: {}: not an IPv4 address\n", command, host);
    print_usage(command);
    return false;
}

} // namespace

void cmd_net(std::string_view) {
    const auto card = net::report();
    if (!card)
        return log::print("no network interface\n");

    log::print("eth0: {} {}\n", card->model, card->mac);
    if (card->link_up)
        log::print("  link up, {} Mbit/s {} duplex\n", card->link_mbps, card->full_duplex ? "full" : "half");
    else
        log::print("  link down\n");

    if (card->config)
        print_config(*card->config);
    else
        log::print("  no address ({})\n", card->dhcp_state);

    log::print("  rx {} packets / {} KiB, tx {} packets / {} KiB\n", card->rx_packets, card->rx_bytes / base::KIB,
               card->tx_packets, card->tx_bytes / base::KIB);
    log::print("  dropped rx {} tx {}, errors rx {} crc {} missed {}, link changes {}\n", card->rx_dropped,
               card->tx_dropped, card->rx_errors, card->crc_errors, card->missed, card->link_changes);
    for (const net::ArpRow& row : card->arp)
        log::print("  arp {:<15} {}  {} s\n", row.address, row.mac, row.age_ms / MS_PER_SECOND);
}

void cmd_netstat(std::string_view) {
    const auto sockets = net::tcp_sockets();
    if (!sockets || sockets->empty())
        return log::print("no TCP sockets\n");

    print_socket_row("id", "state", "local", "remote", "send-q", "recv-q", "srtt", "rto", "cwnd", "rtx");
    for (const net::tcp::SocketInfo& socket : *sockets) {
        const std::string remote = socket.remote_port ? base::format("{}:{}", socket.remote, socket.remote_port) : "*";
        const std::string srtt = socket.srtt ? base::format("{}ms", *socket.srtt) : "-";
        print_socket_row(socket.id, socket.state, socket.local_port, remote, socket.send_queue, socket.receive_queue,
                         srtt, base::format("{}ms", socket.rto), socket.cwnd, socket.retransmissions);
    }
}

void cmd_ping(std::string_view arguments) {
    const auto words = base::words(arguments);
    const auto count = words.size() > 1 ? base::parse<uint16_t>(words[1]) : std::optional{DEFAULT_PINGS};
    if (words.empty() || !count)
        return print_usage("ping");
    if (*count == 0 || *count > MAX_PINGS) {
        log::print("ping: count {} is not between 1 and {}\n", words[1], MAX_PINGS);
        return print_usage("ping");
    }
    if (!is_usable_host("ping", words[0]))
        return;

    if (net::PRESENT && !net::config()) {
        log::print("waiting for the network to come up...\n");
        net::wait_configured(ADDRESS_WAIT_MS);
    }

    const std::string_view host = words[0];
    const auto addresses = net::dns::resolve(host);
    if (!addresses)
        return log::print("ping: {}: {}\n", host, addresses.error());

    log::print("PING {} ({})\n", host, addresses->front());
    ping_repeatedly(addresses->front(), *count);
}

void cmd_host(std::string_view name) {
    if (name.empty())
        return print_usage("host");
    if (!is_usable_host("host", name))
        return;

    const auto addresses = net::dns::resolve(name);
    if (!addresses)
        return log::print("host: {}: {}\n", name, addresses.error());
    for (const net::wire::Ipv4 address : *addresses)
        log::print("{} has address {}\n", name, address);
}

void cmd_dhcp(std::string_view action) {
    if (action == "renew") {
        const auto old = net::config();
        const bool renewed = net::dhcp_renew() && net::wait_configured(RENEWAL_WAIT_MS, old ? old->bound_at : 0);
        log::print("{}\n", renewed ? "lease renewed" : "no lease yet");
    } else if (action == "release") {
        net::dhcp_release();
        log::print("address released\n");
    } else {
        print_usage("dhcp");
    }
}

} // namespace kernel::shell
