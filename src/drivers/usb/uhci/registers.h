// The registers and descriptors of UHCI.
#pragma once

#include "drivers/registers.h"

namespace drivers::usb::uhci {

// In PCI configuration space.
constexpr Register<uint32_t> LEGSUP{0xC0};
constexpr uint32_t LEGSUP_MASK = 0xFFFF;
constexpr uint32_t LEGSUP_ALL_OFF = 0x8F00; // clears the status bits, and enables no trap and no interrupt

// I/O registers.
constexpr Register<uint16_t> USBCMD{0x00};
constexpr uint16_t RUN = 1 << 0;
constexpr uint16_t RESET = 1 << 1;
constexpr uint16_t GLOBAL_RESET = 1 << 2;
constexpr uint16_t CONFIGURED = 1 << 6;
constexpr uint16_t PACKETS_OF_64 = 1 << 7;
constexpr Register<uint16_t> USBSTS{0x02};
constexpr Register<uint16_t> USBINTR{0x04};
constexpr Register<uint16_t> FRNUM{0x06};
constexpr Register<uint32_t> FRBASEADD{0x08};

constexpr Register<uint16_t> portsc(unsigned port) {
    return {0x10 + 2 * (port - 1)};
}
constexpr uint16_t CONNECTED = 1 << 0;
constexpr uint16_t CONNECT_CHANGED = 1 << 1;
constexpr uint16_t ENABLED = 1 << 2;
constexpr uint16_t PORT_CHANGES = 0x0A; // cleared by writing 1
constexpr uint16_t ALWAYS_ONE = 1 << 7;
constexpr uint16_t LOW_SPEED_DEVICE = 1 << 8;
constexpr uint16_t PORT_RESET = 1 << 9;

constexpr size_t FRAME_LIST_ENTRIES = 1024;

// Links.
constexpr uint32_t TERMINATE = 1 << 0;
constexpr uint32_t TO_QUEUE_HEAD = 1 << 1;
constexpr uint32_t DEPTH_FIRST = 1 << 2;

// A queue head.
struct alignas(16) Qh {
    uint32_t link;
    uint32_t element; // the descriptor whose turn it is
};

// A transfer descriptor, for one packet.
struct alignas(32) Td {
    uint32_t link;
    uint32_t status;
    uint32_t token;
    uint32_t buffer;
};

// Lengths are stored less one, in 11 bits.
constexpr uint32_t LENGTH_MASK = 0x7FF;

// The status. The length moved is in its low bits.
constexpr uint32_t WIRE_ERRORS = 0x36 << 16; // bit stuffing, CRC or time-out, babble, buffer error
constexpr uint32_t STALLED = 1 << 22;
constexpr uint32_t ACTIVE = 1 << 23;
constexpr uint32_t LOW_SPEED = 1 << 26;
constexpr uint32_t THREE_TRIES = 3 << 27;
constexpr uint32_t STOP_ON_SHORT = 1 << 29;

// The token.
constexpr uint32_t PID_SETUP = 0x2D;
constexpr uint32_t PID_IN = 0x69;
constexpr uint32_t PID_OUT = 0xE1;
constexpr unsigned ADDRESS_SHIFT = 8;
constexpr unsigned ENDPOINT_SHIFT = 15;
constexpr uint32_t DATA1 = 1 << 19;
constexpr unsigned LENGTH_SHIFT = 21;

} // namespace drivers::usb::uhci
