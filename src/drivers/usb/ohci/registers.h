// The registers and descriptors of OHCI.
#pragma once

#include "drivers/registers.h"

namespace drivers::usb::ohci {

constexpr Register<uint32_t> CONTROL{0x04};
constexpr uint32_t FOUR_CONTROL_PER_BULK = 3 << 0;
constexpr uint32_t PERIODIC_ENABLE = 1 << 2;
constexpr uint32_t CONTROL_ENABLE = 1 << 4;
constexpr uint32_t BULK_ENABLE = 1 << 5;
constexpr uint32_t STATE_RESET = 0 << 6;
constexpr uint32_t STATE_OPERATIONAL = 2 << 6;
constexpr uint32_t FIRMWARE_OWNED = 1 << 8;

constexpr Register<uint32_t> COMMAND_STATUS{0x08};
constexpr uint32_t RESET = 1 << 0;
constexpr uint32_t CONTROL_LIST_FILLED = 1 << 1;
constexpr uint32_t BULK_LIST_FILLED = 1 << 2;
constexpr uint32_t REQUEST_OWNERSHIP = 1 << 3;

constexpr Register<uint32_t> INTERRUPT_STATUS{0x0C};
constexpr Register<uint32_t> INTERRUPT_DISABLE{0x14};
constexpr uint32_t ALL_INTERRUPTS = 0x8000007F;

constexpr Register<uint32_t> HCCA{0x18};
constexpr Register<uint32_t> CONTROL_HEAD_ED{0x20};
constexpr Register<uint32_t> CONTROL_CURRENT_ED{0x24};
constexpr Register<uint32_t> BULK_HEAD_ED{0x28};
constexpr Register<uint32_t> BULK_CURRENT_ED{0x2C};

constexpr Register<uint32_t> FM_INTERVAL{0x34}; // the bit times of a frame in bits 0-13
constexpr unsigned LARGEST_PACKET_SHIFT = 16;
constexpr uint32_t INTERVAL_TOGGLE = 1u << 31;
constexpr Register<uint32_t> FM_NUMBER{0x3C};
constexpr Register<uint32_t> PERIODIC_START{0x40};

constexpr Register<uint32_t> RH_DESCRIPTOR_A{0x48}; // ports in bits 0-7, their power-on time in bits 24-31
constexpr Register<uint32_t> RH_STATUS{0x50};
constexpr uint32_t SET_GLOBAL_POWER = 1 << 16;

// Writing 0 to any bit does nothing.
constexpr Register<uint32_t> port_status(unsigned port) {
    return {0x54 + 4 * (port - 1)};
}
constexpr uint32_t CONNECTED = 1 << 0;
constexpr uint32_t ENABLED = 1 << 1;
constexpr uint32_t PORT_RESET = 1 << 4;
constexpr uint32_t PORT_POWER = 1 << 8;
constexpr uint32_t LOW_SPEED_DEVICE = 1 << 9;
constexpr uint32_t CONNECT_CHANGED = 1 << 16;
constexpr uint32_t RESET_CHANGED = 1 << 20;
constexpr uint32_t PORT_CHANGES = 0x1F0000;

// An endpoint descriptor. The controller works from `head` up to, but not including, `tail`.
struct alignas(16) Ed {
    uint32_t control;
    uint32_t tail;
    uint32_t head;
    uint32_t next;
};

// Its control word. The device's address is in bits 0-6.
constexpr unsigned ENDPOINT_SHIFT = 7;
constexpr uint32_t LOW_SPEED = 1 << 13;
constexpr uint32_t SKIP = 1 << 14;
constexpr unsigned MAX_PACKET_SHIFT = 16;

// The low bits of its head.
constexpr uint32_t HALTED = 1 << 0;
constexpr uint32_t TOGGLE_CARRY = 1 << 1;
constexpr uint32_t POINTER_MASK = ~0xFu;

// A general transfer descriptor.
struct alignas(16) Td {
    uint32_t control;
    uint32_t position; // 0 once all has moved
    uint32_t next;
    uint32_t last_byte;
};

// Its control word.
constexpr uint32_t ALLOW_SHORT = 1 << 18;
constexpr uint32_t PID_SETUP = 0 << 19;
constexpr uint32_t PID_OUT = 1 << 19;
constexpr uint32_t PID_IN = 2 << 19;
constexpr uint32_t NO_INTERRUPT = 7 << 21;
constexpr uint32_t DATA0 = 2 << 24;
constexpr uint32_t DATA1 = 3 << 24;
constexpr unsigned CONDITION_SHIFT = 28;

// Condition codes.
constexpr uint32_t NO_ERROR = 0;
constexpr uint32_t STALL = 4;
constexpr uint32_t DATA_UNDERRUN = 9;
constexpr uint32_t NOT_ACCESSED = 15;

// The communications area.
struct alignas(256) Hcca {
    uint32_t interrupt_table[32];
};

} // namespace drivers::usb::ohci
