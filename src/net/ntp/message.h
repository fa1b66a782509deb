// The two packets of a simple time query (RFC 4330).
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace net::ntp {

constexpr uint16_t PORT = 123;
constexpr size_t PACKET_SIZE = 48;

// Version 4, from a client; no other field is needed.
constexpr std::array<uint8_t, PACKET_SIZE> REQUEST{0x23};

// The server's time to the nearest Unix second; nothing when it does not know the time or will not tell.
std::optional<int64_t> parse(base::Bytes reply);

} // namespace net::ntp
