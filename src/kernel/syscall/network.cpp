#include "kernel/syscall/network.h"

#include "arch/x86_64/pit.h"
#include "base/math.h"
#include "net/dns/resolver.h"
#include "net/net.h"
#include "net/sockets.h"

namespace net::tcp {

// Lets TRY pass a connection's error out of a handler. A signal ends a wait as if its time were up.
static abi::Errno convert_error(Error error, base::As<abi::Errno>) {
    using abi::Errno;

    switch (error) {
    case Error::Refused: return Errno::ConnectionRefused;
    case Error::Reset: return Errno::ConnectionReset;
    case Error::TimedOut: return sched::pending_signal() ? Errno::Interrupted : Errno::TimedOut;
    case Error::NotConnected: return Errno::NotConnected;
    case Error::UnknownSocket: return Errno::BadDescriptor;
    case Error::AddressInUse: return Errno::AddressInUse;
    case Error::WouldBlock: return sched::pending_signal() ? Errno::Interrupted : Errno::WouldBlock;
    }
    std::unreachable();
}

} // namespace net::tcp

namespace kernel::syscall {
namespace {

using sched::process::Socket;

constexpr uint64_t DEFAULT_CONNECT_MS = 10'000;
constexpr uint64_t LONGEST_CONNECT_MS = 120'000;
constexpr uint64_t MAX_NAME_BYTES = 255;
constexpr uint64_t ACCEPT_SLICE_MS = 500;

using arch::x86_64::pit::uptime_ms;

uint64_t zero_means_forever(uint64_t timeout_ms) {
    return timeout_ms == 0 ? net::NO_TIMEOUT : timeout_ms;
}

Result<void> require_card() {
    if (!net::PRESENT)
        return std::unexpected(Errno::NetworkUnreachable);
    return {};
}

// The table is asked first, so that a call that cannot succeed neither opens a connection nor takes one from a
// listener's queue: a peer would see it opened and closed at once.
Result<void> require_free_descriptor() {
    if (current().descriptors.is_full())
        return std::unexpected(Errno::TooManyDescriptors);
    return {};
}

// What `open` gives, once there is a free number for it.
SysResult install_socket(std::invocable auto open) {
    TRY(require_free_descriptor());
    return install(std::make_shared<net::TcpHandle>(TRY(open())));
}

Result<Socket> socket_of(uint64_t number) {
    const auto descriptor = TRY(descriptor_of(number));
    if (const auto* socket = std::get_if<Socket>(&descriptor))
        return *socket;
    return std::unexpected(Errno::BadDescriptor);
}

} // namespace

SysResult sys_connect(uint32_t address, uint16_t port, uint64_t timeout_ms) {
    TRY(require_card());
    timeout_ms = timeout_ms == 0 ? DEFAULT_CONNECT_MS : std::min(timeout_ms, LONGEST_CONNECT_MS);
    return install_socket([&] { return net::tcp_connect(net::wire::Ipv4::from_number(address), port, timeout_ms); });
}

SysResult sys_listen(uint16_t port) {
    TRY(require_card());
    return install_socket([&] { return net::tcp_listen(port); });
}

// In slices, so that a socket that is no listener is answered after one of them and not at the end of the time.
SysResult sys_accept(uint64_t number, uint64_t timeout_ms) {
    const Socket listener = TRY(socket_of(number));
    const uint64_t deadline = base::saturating_add(uptime_ms(), zero_means_forever(timeout_ms));
    return install_socket([&] {
        for (;;) {
            const uint64_t remaining = base::saturating_sub(deadline, uptime_ms());
            const auto accepted = net::tcp_accept(listener->id, std::min(remaining, ACCEPT_SLICE_MS));
            if (!net::tcp::would_block(accepted) || remaining <= ACCEPT_SLICE_MS || sched::pending_signal())
                return accepted;
        }
    });
}

SysResult sys_recv(uint64_t number, UserBuffer buffer, uint64_t timeout_ms) {
    const Socket socket = TRY(socket_of(number));
    buffer.length = std::min(buffer.length, abi::MAX_TRANSFER_BYTES);
    if (buffer.length == 0)
        return 0;

    TRY(buffer.check());
    return read_from(socket, buffer, timeout_ms);
}

SysResult sys_resolve(UserText name) {
    if (name.length == 0)
        return std::unexpected(Errno::Invalid);

    const auto addresses = net::dns::resolve(TRY(name.read(MAX_NAME_BYTES)));
    if (!addresses)
        return std::unexpected(sched::pending_signal() ? Errno::Interrupted : Errno::NotFound);
    return addresses->front().number();
}

SysResult sys_netinfo(UserOut<abi::NetInfo> out) {
    const net::Config config = TRY_OR(net::config(), Errno::NetworkUnreachable);
    return out.write({.address = config.address.number(),
                      .netmask = config.netmask.number(),
                      .gateway = config.gateway.number(),
                      .dns = config.dns.empty() ? 0 : config.dns.front().number()});
}

SysResult read_from(const Socket& socket, UserBuffer buffer, uint64_t timeout_ms) {
    return buffer.write(TRY(net::tcp_receive(socket->id, buffer.length, zero_means_forever(timeout_ms))));
}

SysResult write_to(const Socket& socket, base::Bytes bytes) {
    return TRY(net::tcp_send(socket->id, bytes));
}

} // namespace kernel::syscall
