// The registers and transfer request blocks (TRBs) of xHCI.
#pragma once

#include <utility>

#include "base/math.h"
#include "drivers/registers.h"

namespace drivers::usb::xhci {

constexpr uint64_t REGISTERS_LENGTH = 64 * base::KIB;

// Capability registers.
constexpr Register<uint32_t> CAPLENGTH{0x00};  // in bits 0-7
constexpr Register<uint32_t> HCSPARAMS1{0x04}; // slots in bits 0-7, ports in bits 24-31
constexpr Register<uint32_t> HCSPARAMS2{0x08}; // scratchpad pages: high part in bits 21-25, low part in bits 27-31
constexpr Register<uint32_t> HCCPARAMS1{0x10}; // the first extended capability in bits 16-31
constexpr uint32_t LARGE_CONTEXTS = 1 << 2;
constexpr Register<uint32_t> DBOFF{0x14};
constexpr Register<uint32_t> RTSOFF{0x18};

// Extended capabilities.
constexpr Register<uint32_t> CAPABILITY{0x00}; // its id in bits 0-7, the distance to the next in bits 8-15
constexpr uint8_t LEGACY_SUPPORT = 1;
constexpr uint32_t BIOS_OWNED = 1 << 16;
constexpr uint32_t OS_OWNED = 1 << 24;
constexpr Register<uint32_t> LEGACY_CONTROL{0x04};
constexpr uint32_t SMI_EVENTS = 0xE0000000;
constexpr uint8_t SUPPORTED_PROTOCOL = 2;          // the major revision in bits 24-31
constexpr Register<uint32_t> PROTOCOL_PORTS{0x08}; // the first in bits 0-7, their number in bits 8-15

// Operational registers.
constexpr Register<uint32_t> USBCMD{0x00};
constexpr uint32_t RUN = 1 << 0;
constexpr uint32_t RESET = 1 << 1;
constexpr uint32_t INTERRUPTER_ENABLE = 1 << 2;
constexpr Register<uint32_t> USBSTS{0x04};
constexpr uint32_t HALTED = 1 << 0;
constexpr uint32_t EVENT_INTERRUPT = 1 << 3;
constexpr uint32_t NOT_READY = 1 << 11;
constexpr Register<uint64_t> CRCR{0x18};
constexpr Register<uint64_t> DCBAAP{0x30};
constexpr Register<uint32_t> CONFIG{0x38};

constexpr Register<uint32_t> portsc(unsigned port) {
    return {0x400 + 0x10 * (port - 1)};
}
constexpr uint32_t CONNECTED = 1 << 0;
constexpr uint32_t ENABLED = 1 << 1; // writing 1 disables the port
constexpr uint32_t PORT_RESET = 1 << 4;
constexpr uint32_t PORT_POWER = 1 << 9;
constexpr unsigned PORT_SPEED_SHIFT = 10;
constexpr uint32_t LINK_WRITE_STROBE = 1 << 16;
constexpr uint32_t CONNECT_CHANGED = 1 << 17;
constexpr uint32_t RESET_CHANGED = 1 << 21;
constexpr uint32_t PORT_CHANGES = 0x00FE0000; // cleared by writing 1

// What to write to a port so that it stays as it is.
constexpr uint32_t unchanged(uint32_t status) {
    return status & ~(ENABLED | PORT_RESET | LINK_WRITE_STROBE | PORT_CHANGES);
}

// Runtime registers of interrupter 0.
constexpr Register<uint32_t> IMAN{0x20};
constexpr uint32_t INTERRUPT_PENDING = 1 << 0;
constexpr uint32_t INTERRUPT_ENABLE = 1 << 1;
constexpr Register<uint32_t> IMOD{0x24}; // in units of 250 ns
constexpr Register<uint32_t> ERSTSZ{0x28};
constexpr Register<uint64_t> ERSTBA{0x30};
constexpr Register<uint64_t> ERDP{0x38};
constexpr uint64_t HANDLER_BUSY = 1 << 3;

// One for each slot, after the command ring's.
constexpr Register<uint32_t> DOORBELL{0x00};

enum class TrbType : uint8_t {
    Normal = 1,
    SetupStage = 2,
    DataStage = 3,
    StatusStage = 4,
    Isoch = 5,
    Link = 6,
    EnableSlot = 9,
    DisableSlot = 10,
    AddressDevice = 11,
    ConfigureEndpoint = 12,
    EvaluateContext = 13,
    ResetEndpoint = 14,
    StopEndpoint = 15,
    SetDequeuePointer = 16,
    TransferEvent = 32,
    CommandCompletionEvent = 33,
    PortStatusChangeEvent = 34,
};

// A TRB's control word.
constexpr uint32_t CYCLE = 1 << 0;
constexpr uint32_t TOGGLE_CYCLE = 1 << 1;
constexpr uint32_t INTERRUPT_ON_SHORT = 1 << 2;
constexpr uint32_t CHAIN = 1 << 4;
constexpr uint32_t INTERRUPT_ON_COMPLETION = 1 << 5;
constexpr uint32_t IMMEDIATE_DATA = 1 << 6;
constexpr uint32_t STAGE_IN = 1 << 16;
constexpr uint32_t OUT_DATA_FOLLOW = 2 << 16;
constexpr uint32_t IN_DATA_FOLLOW = 3 << 16;
constexpr uint32_t START_AT_ONCE = 1u << 31;

enum class Completion : uint8_t {
    Success = 1,
    Stall = 6,
    ShortPacket = 13,
    RingUnderrun = 14,
    RingOverrun = 15,
};

struct Trb {
    uint64_t parameter;
    uint32_t status;
    uint32_t control;

    static constexpr Trb of(TrbType type, uint64_t parameter = 0, uint32_t status = 0, uint32_t flags = 0) {
        return {parameter, status, uint32_t{std::to_underlying(type)} << 10 | flags};
    }

    static constexpr Trb command(TrbType type, uint8_t slot, uint8_t dci = 0, uint64_t parameter = 0) {
        return of(type, parameter, 0, uint32_t{slot} << 24 | uint32_t{dci} << 16);
    }

    TrbType type() const { return TrbType(base::bits(control, 10, 6)); }

    // The fields of events.
    uint8_t slot() const { return control >> 24; }
    uint8_t dci() const { return base::bits(control, 16, 5); }
    uint8_t port() const { return base::bits(parameter, 24, 8); }
    Completion code() const { return Completion(status >> 24); }
    uint32_t residual() const { return base::bits(status, 0, 24); }
};

} // namespace drivers::usb::xhci
