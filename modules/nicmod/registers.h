// The registers of the Realtek 8139, by the names of its data sheet.
#pragma once

#include "modules/kovra_kmod/mmio.h"

namespace nicmod {

using kovra_kmod::Register;

constexpr uint8_t REGISTER_BAR = 1;
constexpr uint64_t REGISTER_BYTES = 256;

constexpr Register<uint8_t> IDR{0x00};

// Four of each. Writing a frame's size to TSD sends it.
constexpr Register<uint32_t> TSD{0x10};
constexpr Register<uint32_t> TSAD{0x20};
constexpr uint32_t OWN = 1 << 13; // the chip has read the buffer

constexpr Register<uint32_t> RBSTART{0x30};

constexpr Register<uint8_t> CR{0x37};
constexpr uint8_t BUFE = 1 << 0; // the receive ring is empty
constexpr uint8_t TE = 1 << 2;
constexpr uint8_t RE = 1 << 3;
constexpr uint8_t RST = 1 << 4;

constexpr Register<uint16_t> CAPR{0x38};
constexpr uint16_t CAPR_LAG = 16; // it is written this much behind the read offset

constexpr Register<uint16_t> IMR{0x3C};
constexpr Register<uint16_t> ISR{0x3E};
constexpr uint16_t ROK = 1 << 0; // also in the status of a ring entry
constexpr uint16_t TOK = 1 << 2;
constexpr uint16_t RXOVW = 1 << 4;
constexpr uint16_t LINK_CHANGE = 1 << 5;
constexpr uint16_t FOVW = 1 << 6;

constexpr Register<uint32_t> TCR{0x40};
constexpr uint32_t TRANSMIT_SETUP = 0b110 << 8; // DMA bursts of 1024 bytes

constexpr Register<uint32_t> RCR{0x44};
constexpr uint32_t ACCEPT_OWN_MULTICAST_BROADCAST = 0b1110;
constexpr uint32_t WRAP = 1 << 7; // a frame runs on past the ring's end instead of being split
constexpr uint32_t UNLIMITED_BURSTS = 0b111 << 8;
constexpr uint32_t RECEIVE_SETUP = ACCEPT_OWN_MULTICAST_BROADCAST | WRAP | UNLIMITED_BURSTS;

constexpr Register<uint8_t> CONFIG1{0x52};
constexpr uint8_t POWER_ON = 0;

constexpr Register<uint8_t> MSR{0x58};
constexpr uint8_t LINKB = 1 << 2; // the link is down
constexpr uint8_t SPEED_10 = 1 << 3;

} // namespace nicmod
