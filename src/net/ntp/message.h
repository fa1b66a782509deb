// The two packets of a simple time query (RFC 4330).
#pragma once

#include <array>
#include <expected>
#include <string_view>

#include "base/bytes.h"

namespace net::ntp {

constexpr uint16_t PORT = 123;
constexpr size_t PACKET_SIZE = 48;

using Packet = std::array<uint8_t, PACKET_SIZE>;

// Version 4, from a client. The server hands `nonce` back as the time the request left (RFC 5905), which shows that
// the reply answers this request: a reply forged by someone who cannot see the request has to guess it.
Packet request(uint64_t nonce);

// The server's time to the nearest Unix second, or why it is not taken, in words for the log: the reply is not a
// server's, it is not to the request with `nonce`, the server says that its own clock is not synchronized (leap
// indicator 3, or stratum 16 and above, RFC 5905 7.3) or sends no time, or the time is one that no clock can be right
// to read (`base::clock_can_be_right`).
std::expected<int64_t, std::string_view> parse(base::Bytes reply, uint64_t nonce);

} // namespace net::ntp
