// The registers and legacy descriptors of Intel's 8254x family, which its successors kept.
#pragma once

#include "drivers/registers.h"

namespace drivers::e1000 {

constexpr uint64_t REGISTER_BYTES = 0x20000;

constexpr Register<uint32_t> CTRL{0x0000};
constexpr uint32_t AUTO_SPEED = 1 << 5;
constexpr uint32_t SET_LINK_UP = 1 << 6;
constexpr uint32_t RESET = 1 << 26;

constexpr Register<uint32_t> STATUS{0x0008};
constexpr uint32_t FULL_DUPLEX = 1 << 0;
constexpr uint32_t LINK_UP = 1 << 1;
constexpr unsigned SPEED_SHIFT = 6;
constexpr uint32_t SPEEDS_MBPS[] = {10, 100, 1000, 1000};

constexpr Register<uint32_t> EERD{0x0014};
constexpr uint32_t START_READ = 1 << 0;
constexpr unsigned EEPROM_DATA_SHIFT = 16;

// Older and newer chips lay EERD out differently.
struct EepromForm {
    unsigned address_shift;
    uint32_t done;
};
constexpr EepromForm EEPROM_FORMS[] = {{8, 1 << 4}, {2, 1 << 1}};

constexpr Register<uint32_t> ICR{0x00C0}; // reading acknowledges
constexpr Register<uint32_t> IMS{0x00D0};
constexpr Register<uint32_t> IMC{0x00D8};
constexpr uint32_t LINK_CHANGED = 1 << 2;
constexpr uint32_t RECEIVE_CAUSES = 1 << 4 | 1 << 6 | 1 << 7; // few descriptors left, overrun, timer
constexpr uint32_t ALL_CAUSES = UINT32_MAX;

constexpr Register<uint32_t> RCTL{0x0100};
constexpr uint32_t RECEIVE_SETUP = 1 << 1 | 1 << 15 | 1 << 26; // on, with broadcasts, without the CRC

constexpr Register<uint32_t> TCTL{0x0400};
constexpr uint32_t TRANSMIT_SETUP = 1 << 1 | 1 << 3 | 0x10 << 4 | 0x40 << 12; // on, padding, collision limits

constexpr Register<uint32_t> TIPG{0x0410};
constexpr uint32_t STANDARD_GAP = 0x0060'200A;

// Each ring has a block of registers: RDBAL to RDT, and TDBAL to TDT.
constexpr uint64_t RECEIVE_RING = 0x2800;
constexpr uint64_t TRANSMIT_RING = 0x3800;
constexpr Register<uint64_t> RING_BASE{0x00};
constexpr Register<uint32_t> RING_LENGTH{0x08};
constexpr Register<uint32_t> RING_HEAD{0x10};
constexpr Register<uint32_t> RING_TAIL{0x18};

// Reading clears these two.
constexpr Register<uint32_t> CRCERRS{0x4000};
constexpr Register<uint32_t> MPC{0x4010};

constexpr Register<uint32_t> MULTICAST_TABLE{0x5200};
constexpr size_t MULTICAST_ENTRIES = 128;

constexpr Register<uint64_t> RECEIVE_ADDRESS{0x5400}; // RAL0 and RAH0
constexpr uint64_t ADDRESS_VALID = uint64_t{1} << 63;

struct RxDescriptor {
    uint64_t address;
    uint16_t length;
    uint16_t checksum;
    uint8_t status;
    uint8_t errors;
    uint16_t special;
};

struct TxDescriptor {
    uint64_t address;
    uint16_t length;
    uint8_t checksum_offset;
    uint8_t command;
    uint8_t status;
    uint8_t checksum_start;
    uint16_t special;
};

// Describes how the data descriptors that follow cut one TCP segment over IPv4 into many. Offsets count from the
// start of the frame, and an end is the last byte summed (0: the end of the frame).
struct ContextDescriptor {
    uint8_t ip_start;
    uint8_t ip_checksum;
    uint16_t ip_end;
    uint8_t tcp_start;
    uint8_t tcp_checksum;
    uint16_t tcp_end;
    uint32_t payload_and_command; // the payload's length in bits 0 to 19, the command in bits 24 to 31
    uint8_t status;
    uint8_t header_size;
    uint16_t mss;
};
static_assert(sizeof(ContextDescriptor) == sizeof(TxDescriptor));

constexpr unsigned CONTEXT_COMMAND_SHIFT = 24;
constexpr uint8_t CONTEXT_TCP = 1 << 0;
constexpr uint8_t CONTEXT_IPV4 = 1 << 1;

// A data descriptor is a `TxDescriptor` whose `checksum_offset` holds this kind (and the length's bits 16 to 19), and
// whose `checksum_start` says which checksums to insert.
constexpr uint8_t DATA_KIND = 1 << 4;
constexpr uint8_t INSERT_IP_CHECKSUM = 1 << 0;
constexpr uint8_t INSERT_TCP_CHECKSUM = 1 << 1;

// Bits of a descriptor's status.
constexpr uint8_t DONE = 1 << 0;
constexpr uint8_t END_OF_PACKET = 1 << 1;

constexpr uint8_t END_OF_FRAME = 1 << 0;
constexpr uint8_t SEND_COMMAND = END_OF_FRAME | 1 << 1 | 1 << 3; // append the CRC, report when done

// Marks context and data descriptors, and in both the cutting of segments.
constexpr uint8_t EXTENDED = 1 << 5;
constexpr uint8_t SEGMENTATION = 1 << 2;
constexpr uint8_t CUT_COMMAND = EXTENDED | SEGMENTATION | 1 << 3;                // report when done
constexpr uint8_t CUT_DATA_COMMAND = EXTENDED | SEGMENTATION | 1 << 1 | 1 << 3; // append the CRC, report

} // namespace drivers::e1000
