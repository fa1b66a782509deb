// The registers and descriptors of EHCI.
#pragma once

#include "drivers/registers.h"

namespace drivers::usb::ehci {

// Capability registers.
constexpr Register<uint8_t> CAPLENGTH{0x00};
constexpr Register<uint32_t> HCSPARAMS{0x04}; // ports in bits 0-3
constexpr uint32_t PORT_POWER_CONTROL = 1 << 4;
constexpr Register<uint32_t> HCCPARAMS{0x08}; // the first extended capability in bits 8-15
constexpr uint32_t WIDE_ADDRESSES = 1 << 0;

// The extended capability for the hand-over, in PCI configuration space.
constexpr uint8_t LEGACY_SUPPORT = 1;
constexpr Register<uint32_t> USBLEGSUP{0x00};
constexpr uint32_t BIOS_OWNED = 1 << 16;
constexpr uint32_t OS_OWNED = 1 << 24;
constexpr Register<uint32_t> USBLEGCTLSTS{0x04};

// Operational registers.
constexpr Register<uint32_t> USBCMD{0x00};
constexpr uint32_t RUN = 1 << 0;
constexpr uint32_t RESET = 1 << 1;
constexpr uint32_t PERIODIC_ENABLE = 1 << 4;
constexpr uint32_t ASYNC_ENABLE = 1 << 5;
constexpr uint32_t ASYNC_ADVANCE_DOORBELL = 1 << 6;
constexpr uint32_t THRESHOLD_ONE_FRAME = 8 << 16;
constexpr Register<uint32_t> USBSTS{0x04};
constexpr uint32_t ASYNC_ADVANCED = 1 << 5;
constexpr uint32_t CONTROLLER_HALTED = 1 << 12;
constexpr Register<uint32_t> USBINTR{0x08};
constexpr Register<uint32_t> CTRLDSSEGMENT{0x10};
constexpr Register<uint32_t> PERIODICLISTBASE{0x14};
constexpr Register<uint32_t> ASYNCLISTADDR{0x18};
constexpr Register<uint32_t> CONFIGFLAG{0x40};
constexpr uint32_t OWN_ALL_PORTS = 1 << 0;

constexpr Register<uint32_t> portsc(unsigned port) {
    return {0x44 + 4 * (port - 1)};
}
constexpr uint32_t CONNECTED = 1 << 0;
constexpr uint32_t CONNECT_CHANGED = 1 << 1;
constexpr uint32_t ENABLED = 1 << 2;
constexpr uint32_t PORT_CHANGES = 0x2A; // cleared by writing 1
constexpr uint32_t PORT_RESET = 1 << 8;
constexpr uint32_t LINE_STATUS = 3 << 10;
constexpr uint32_t K_STATE = 1 << 10; // how a low-speed device idles
constexpr uint32_t PORT_POWER = 1 << 12;
constexpr uint32_t COMPANION_OWNS = 1 << 13;

constexpr size_t FRAME_LIST_ENTRIES = 1024;

// Links.
constexpr uint32_t TERMINATE = 1 << 0;
constexpr uint32_t TO_QUEUE_HEAD = 1 << 1;

// A queue element transfer descriptor, in the layout for 64-bit addresses.
struct Qtd {
    uint32_t next;
    uint32_t alternate; // followed after a short packet
    uint32_t token;
    uint32_t pages[5];
    uint32_t pages_high[5];
};

// The token.
constexpr uint32_t WIRE_ERRORS = 0x3C; // missed microframe, transaction error, babble, buffer error
constexpr uint32_t HALTED = 1 << 6;
constexpr uint32_t ACTIVE = 1 << 7;
constexpr unsigned PID_SHIFT = 8;
constexpr uint32_t THREE_TRIES = 3 << 10;
constexpr uint32_t INTERRUPT_ON_COMPLETION = 1 << 15;
constexpr unsigned LENGTH_SHIFT = 16;
constexpr unsigned LENGTH_BITS = 15;
constexpr uint32_t DATA1 = 1u << 31;

// A queue head.
struct alignas(128) Qh {
    uint32_t link;
    uint32_t characteristics;
    uint32_t capabilities;
    uint32_t current;
    Qtd overlay; // the controller's working copy of the current descriptor
};

// The characteristics. The device's address is in bits 0-6.
constexpr unsigned ENDPOINT_SHIFT = 8;
constexpr uint32_t FULL_SPEED = 0 << 12;
constexpr uint32_t LOW_SPEED = 1 << 12;
constexpr uint32_t HIGH_SPEED = 2 << 12;
constexpr uint32_t TOGGLE_FROM_QTD = 1 << 14;
constexpr uint32_t HEAD_OF_LIST = 1 << 15;
constexpr unsigned MAX_PACKET_SHIFT = 16;
constexpr uint32_t SLOW_CONTROL_ENDPOINT = 1 << 27;
constexpr uint32_t FOUR_NAKS = 4u << 28;

// The capabilities.
constexpr uint32_t START_IN_MICROFRAME_0 = 0x01;
constexpr uint32_t COMPLETE_IN_MICROFRAMES_2_TO_4 = 0x1C << 8;
constexpr unsigned HUB_ADDRESS_SHIFT = 16;
constexpr unsigned HUB_PORT_SHIFT = 23;
constexpr uint32_t ONE_PER_MICROFRAME = 1 << 30;

} // namespace drivers::usb::ehci
