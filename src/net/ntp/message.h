// The two packets of a simple time query (RFC 4330).
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace net::ntp {

constexpr uint16_t PORT = 123;
constexpr size_t PACKET_SIZE = 48;

using Packet = std::array<uint8_t, PACKET_SIZE>;

// Version 4, from a client. The server hands `nonce` back as the time the request left (RFC 5905), which shows that
// the reply answers this request: a reply forged by someone who cannot see the request has to guess it.
Packet request(uint64_t nonce);

// The server's time to the nearest Unix second; nothing when it does not know the time or will not tell, when the
// reply is not to the request with `nonce`, or when the time is one that no clock can be right to read
// (`base::clock_can_be_right`).
std::optional<int64_t> parse(base::Bytes reply, uint64_t nonce);

} // namespace net::ntp
