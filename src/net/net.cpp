#include "net/net.h"

#include "arch/x86_64/tsc.h"
#include "kernel/random.h"
#include "net/netd.h"

namespace net {

std::optional<Config> config() {
    return with_stack([](Stack& stack) { return stack.config(); }, std::nullopt);
}

bool wait_configured(uint64_t timeout_ms, uint64_t bound_after) {
    return wait_for([&](Stack& stack) { return stack.config() && stack.config()->bound_at > bound_after; }, timeout_ms);
}

std::optional<Report> report() {
    return with_stack([](Stack& stack) { return std::optional(stack.report()); }, std::nullopt);
}

std::string status_text() {
    return with_stack([](Stack& stack) { return stack.status_text(); }, "offline");
}

base::Result<uint64_t> ping(wire::Ipv4 destination, uint16_t sequence, uint64_t timeout_ms) {
    const Stack::PingKey key{destination, sequence};
    if (!PRESENT)
        return std::unexpected("no network interface");
    if (!with_stack([&](Stack& stack) { return stack.start_ping(key); }, false))
        return std::unexpected("cannot send (no route or link down)");

    std::optional<uint64_t> round_trip;
    wait_for([&](Stack& stack) { return (round_trip = stack.ping_round_trip_ns(key)).has_value(); }, timeout_ms);
    with_stack([&](Stack& stack) { stack.forget_ping(key); });
    return TRY_OR(round_trip, "timeout") / arch::x86_64::tsc::NS_PER_US;
}

bool dhcp_renew() {
    return with_stack([](Stack& stack) { stack.dhcp_renew(); });
}

void dhcp_release() {
    with_stack([](Stack& stack) { stack.dhcp_release(); });
}

uint32_t random_u32() {
    return kernel::random::next<uint32_t>();
}

} // namespace net
