// IPv4 and Ethernet addresses. Both keep their bytes in the order of the wire.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace net::wire {

struct Ipv4 {
    std::array<uint8_t, 4> bytes{};

    // Four decimal numbers joined by dots.
    static std::optional<Ipv4> parse(std::string_view text);

    // As a number, whose most significant byte is the leftmost of the dotted form.
    static constexpr Ipv4 from_number(uint32_t number) { return std::bit_cast<Ipv4>(std::byteswap(number)); }
    constexpr uint32_t number() const { return std::byteswap(std::bit_cast<uint32_t>(bytes)); }

    std::string to_string() const;

    // Whether a datagram may come from it (RFC 1122 3.2.1.3): not "this network" (0/8), loopback (127/8), a group
    // (224/4) or the reserved addresses with the limited broadcast among them (240/4).
    constexpr bool can_be_a_source() const { return bytes[0] != 0 && bytes[0] != 127 && bytes[0] < 224; }

    constexpr bool operator==(const Ipv4& other) const { return number() == other.number(); }
    constexpr auto operator<=>(const Ipv4& other) const { return number() <=> other.number(); }
};

struct Mac {
    std::array<uint8_t, 6> bytes{};

    // As cards keep it: in the low six bytes of a little-endian number.
    static constexpr Mac from_register(uint64_t value) {
        Mac mac;
        for (uint8_t& byte : mac.bytes)
            byte = std::exchange(value, value >> 8);
        return mac;
    }

    constexpr bool is_multicast() const { return bytes[0] & 1; }

    // "52:54:00:12:34:56"
    std::string to_string() const;

    bool operator==(const Mac&) const = default;
};

constexpr Ipv4 NO_ADDRESS{};
constexpr Ipv4 BROADCAST_ADDRESS{{255, 255, 255, 255}};
constexpr Mac BROADCAST_MAC{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

} // namespace net::wire
