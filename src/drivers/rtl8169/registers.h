// The registers and descriptors of Realtek's RTL8169 family.
#pragma once

#include "drivers/registers.h"

namespace drivers::rtl8169 {

constexpr uint64_t REGISTER_BYTES = 256;

constexpr Register<uint8_t> IDR{0x00};        // the six bytes of the address,
constexpr Register<uint32_t> IDR_WORDS{0x00}; // which can only be written as two words
constexpr Register<uint64_t> MAR{0x08};

constexpr Register<uint32_t> DTCCR_LOW{0x10};
constexpr Register<uint32_t> DTCCR_HIGH{0x14};
constexpr uint32_t DUMP_COUNTERS = 1 << 3;

constexpr Register<uint64_t> TNPDS{0x20};
constexpr Register<uint64_t> RDSAR{0xE4};

constexpr Register<uint8_t> CR{0x37};
constexpr uint8_t TRANSMITTER_ON = 1 << 2;
constexpr uint8_t RECEIVER_ON = 1 << 3;
constexpr uint8_t RESET = 1 << 4;

constexpr Register<uint8_t> TPPOLL{0x38};
constexpr uint8_t POLL_NORMAL_QUEUE = 1 << 6;

constexpr Register<uint16_t> IMR{0x3C};
constexpr Register<uint16_t> ISR{0x3E};
constexpr uint16_t RECEIVED = 1 << 0;
constexpr uint16_t LINK_CHANGED = 1 << 5;
constexpr uint16_t RECEIVE_TROUBLE = 1 << 1 | 1 << 4 | 1 << 6; // error, no descriptor, FIFO overflow
constexpr uint16_t WANTED_CAUSES = 0x7F;

constexpr Register<uint32_t> TX_CONFIG{0x40}; // its upper bits tell the chip's revision
constexpr uint32_t TX_SETUP = 0x0300'0700;    // the standard gap between frames, unlimited DMA bursts
constexpr uint32_t AUTO_FIFO = 1 << 7;

constexpr Register<uint32_t> RX_CONFIG{0x44};
constexpr uint32_t RX_SETUP = 0xE70E; // whole frames to our address, multicasts and broadcasts
constexpr uint32_t RX_SETUP_MODERN = 0xCF0E;

constexpr Register<uint8_t> CR9346{0x50};
constexpr uint8_t CONFIG_UNLOCKED = 0xC0;
constexpr uint8_t CONFIG_LOCKED = 0;

constexpr Register<uint8_t> CONFIG2{0x53};
constexpr uint8_t CLOCK_REQUEST = 1 << 7;
constexpr Register<uint8_t> CONFIG5{0x56};
constexpr uint8_t LINK_POWER_SAVING = 1 << 0;

constexpr Register<uint8_t> PHY_STATUS{0x6C};
constexpr uint8_t FULL_DUPLEX = 1 << 0;
constexpr uint8_t LINK_UP = 1 << 1;
constexpr uint8_t SPEED_100 = 1 << 3;
constexpr uint8_t SPEED_1000 = 1 << 4;

constexpr Register<uint8_t> PMCH{0x6F};
constexpr uint8_t PLL_POWER = 0xC0;

// Three ports to further registers. FLAG is set to write and clears when done; it sets when a read is done.
constexpr uint32_t FLAG = 1u << 31;
constexpr Register<uint32_t> PHYAR{0x60};
constexpr Register<uint32_t> GPHY_OCP{0xB8};
constexpr Register<uint32_t> ERIDR{0x70};
constexpr Register<uint32_t> ERIAR{0x74};

constexpr uint32_t OCP_PHY_CONTROL = 0x5200'0000;
constexpr uint32_t PHY_KEPT_BITS = 0xE5FF; // all but power-down, autonegotiation and its restart
constexpr uint32_t PHY_NEGOTIATE = 0x1200;

constexpr uint32_t ERI_TWO_BYTES = 0x3000;
constexpr uint32_t ERI_FOUR_BYTES = 0xF000;
constexpr uint32_t ERI_MAC = 0xE0;

constexpr Register<uint8_t> DLLPR{0xD0};
constexpr Register<uint16_t> RX_MAX_SIZE{0xDA};
constexpr Register<uint16_t> CPLUS_CMD{0xE0};
constexpr Register<uint8_t> MAX_TX_PACKET_SIZE{0xEC};
constexpr uint8_t LARGEST_TX_PACKET = 0x3B;
constexpr Register<uint32_t> MISC{0xF0};
constexpr uint32_t RECEIVE_GATED = 1 << 19;
constexpr Register<uint8_t> MISC_1{0xF2};

struct Descriptor {
    uint32_t opts1;
    uint32_t opts2;
    uint64_t address;
};

// Bits of `opts1`.
constexpr uint32_t OWNED_BY_CHIP = 1u << 31;
constexpr uint32_t END_OF_RING = 1 << 30;
constexpr uint32_t WHOLE_FRAME = 1 << 29 | 1 << 28; // the first segment and the last
constexpr uint32_t RECEIVE_ERROR = 1 << 21;
constexpr uint32_t LENGTH = 0x3FFF;

// The chip's counters as it writes them to memory.
struct Tally {
    uint64_t transmitted;
    uint64_t received;
    uint64_t transmit_errors;
    uint32_t receive_errors;
    uint16_t missed;
    uint16_t misaligned;
    uint32_t single_collisions;
    uint32_t multiple_collisions;
    uint64_t received_unicast;
    uint64_t received_broadcast;
};
static_assert(offsetof(Tally, received_broadcast) == 0x30);

} // namespace drivers::rtl8169
