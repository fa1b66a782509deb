// The vocabulary of the bus: speeds, routes, control requests and what can become of a transfer.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>

namespace drivers::usb {

enum class Speed : uint8_t { Low, Full, High, Super, SuperPlus };

constexpr std::string_view to_string(Speed speed) {
    constexpr std::array<std::string_view, 5> RATES{"1.5 Mbit/s", "12 Mbit/s", "480 Mbit/s", "5 Gbit/s", "10 Gbit/s"};
    return RATES[std::to_underlying(speed)];
}

// The packet size of endpoint 0 until the device has told its own.
constexpr uint16_t default_max_packet(Speed speed) {
    return speed >= Speed::Super ? 512 : speed == Speed::High ? 64 : 8;
}

// Where a device hangs on its controller.
struct Route {
    static constexpr unsigned BITS_PER_TIER = 4;

    uint32_t route_string = 0; // the port on each hub on the way, the first hub's in the lowest bits
    uint8_t root_port = 0;     // from 1
    uint8_t depth = 0;         // the number of hubs on the way

    // The high-speed hub and its port whose transaction translator serves a slower device; 0 when there is none.
    uint8_t tt_slot = 0;
    uint8_t tt_port = 0;

    // The route to a port of the hub that this route leads to.
    constexpr Route through(uint8_t hub_port) const {
        return {route_string | uint32_t{hub_port} << BITS_PER_TIER * depth, root_port, uint8_t(depth + 1)};
    }

    // The route to the hub that a device hangs on, and the port it hangs on there. Only for a depth above 0.
    constexpr Route hub() const {
        const uint8_t tiers = depth - 1;
        return {route_string & ((uint32_t{1} << BITS_PER_TIER * tiers) - 1), root_port, tiers};
    }
    constexpr uint8_t hub_port() const { return route_string >> BITS_PER_TIER * (depth - 1) & 0x0F; }

    // Whether `other` ends here or passes through here.
    constexpr bool leads_to(const Route& other) const {
        const uint32_t tiers = (uint32_t{1} << BITS_PER_TIER * depth) - 1;
        return other.root_port == root_port && other.depth >= depth && (other.route_string & tiers) == route_string;
    }
};

// Set in the address of an endpoint, or the type of a request, whose data flow to the host.
constexpr uint8_t DIRECTION_IN = 0x80;

// The other parts of a request's type.
constexpr uint8_t TO_DEVICE = 0x00;
constexpr uint8_t TO_INTERFACE = 0x01;
constexpr uint8_t TO_ENDPOINT = 0x02;
constexpr uint8_t TO_PORT = 0x03;
constexpr uint8_t CLASS_REQUEST = 0x20;

// The standard requests.
constexpr uint8_t GET_STATUS = 0;
constexpr uint8_t CLEAR_FEATURE = 1;
constexpr uint8_t SET_FEATURE = 3;
constexpr uint8_t SET_ADDRESS = 5;
constexpr uint8_t GET_DESCRIPTOR = 6;
constexpr uint8_t SET_CONFIGURATION = 9;
constexpr uint8_t SET_INTERFACE = 11;

constexpr uint16_t ENDPOINT_HALT = 0;

// A setup packet without its length, which is that of the buffer that goes with it.
struct Request {
    uint8_t type;
    uint8_t request;
    uint16_t value = 0;
    uint16_t index = 0;

    constexpr bool is_in() const { return type & DIRECTION_IN; }

    // The eight bytes on the wire, as a little-endian word.
    constexpr uint64_t packet(uint16_t length) const {
        return type | uint64_t{request} << 8 | uint64_t{value} << 16 | uint64_t{index} << 32 | uint64_t{length} << 48;
    }
};

constexpr Request get_descriptor(uint8_t recipient, uint8_t type, uint8_t number = 0, uint16_t index = 0) {
    return {uint8_t(DIRECTION_IN | recipient), GET_DESCRIPTOR, uint16_t(type << 8 | number), index};
}

enum class TransferType : uint8_t { Control, Isochronous, Bulk, Interrupt };

// Why a transfer failed, as one byte. xHCI gives its completion code for errors other than these, so any value may
// come up; the other kinds give only these three.
enum class TransferError : uint8_t {
    NoAnswer = 0, // not started, timed out, or the device has gone
    Failed = 4,   // an error on the wire or in the controller
    Stalled = 6,  // the device refused
};

// The number of bytes moved.
using Transfer = std::expected<size_t, TransferError>;

} // namespace drivers::usb
