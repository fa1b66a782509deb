// The network as the rest of the kernel sees it; sockets.h adds TCP. Everything here takes the stack's sleeping lock.
#pragma once

#include <atomic>

#include "kernel/initcall.h"
#include "net/report.h"

namespace net {

extern std::atomic<bool> PRESENT; // a card has been attached

std::optional<Config> config();

// Waits for a lease that was bound or renewed after that uptime.
bool wait_configured(uint64_t timeout_ms, uint64_t bound_after = 0);

// Nothing without a card.
std::optional<Report> report();

// For the panel: "offline", "eth: link down", "eth: dhcp discover" or "eth: 10.0.2.15".
std::string status_text();

// The round trip in microseconds.
base::Result<uint64_t> ping(wire::Ipv4 destination, uint16_t sequence, uint64_t timeout_ms);

// Only starts the renewal. False without a card.
bool dhcp_renew();
void dhcp_release();

uint32_t random_u32();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace net
