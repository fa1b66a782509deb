// The registers of an AHCI controller, and the structures that it reads from memory.
#pragma once

#include <array>

#include "drivers/registers.h"
#include "storage/ata/protocol.h"

namespace storage::ahci {

using drivers::Register;

inline constexpr unsigned REGISTER_BAR = 5;
inline constexpr uint64_t REGISTER_BYTES = 0x1100;

inline constexpr Register<uint32_t> CAP{0x00};
inline constexpr uint32_t SUPPORTS_QUEUEING = 1u << 30;
constexpr unsigned command_slots(uint32_t capabilities) {
    return (capabilities >> 8 & 0x1F) + 1;
}

inline constexpr Register<uint32_t> GHC{0x04};
inline constexpr uint32_t AHCI_ENABLE = 1u << 31;
inline constexpr uint32_t INTERRUPT_ENABLE = 1u << 1;
inline constexpr Register<uint32_t> IS{0x08}; // one bit for each port whose status asks for attention
inline constexpr Register<uint32_t> PI{0x0C}; // one bit for each implemented port

inline constexpr unsigned MAX_PORTS = 32;
constexpr uint64_t port_offset(unsigned port) {
    return 0x100 + 0x80 * port;
}

// The registers of one port.

inline constexpr Register<uint32_t> PxCLB{0x00};
inline constexpr Register<uint32_t> PxCLBU{0x04};
inline constexpr Register<uint32_t> PxFB{0x08};
inline constexpr Register<uint32_t> PxFBU{0x0C};

inline constexpr Register<uint32_t> PxIS{0x10};
inline constexpr uint32_t TASK_FILE_ERROR = 1 << 30;
inline constexpr Register<uint32_t> PxIE{0x14};
// The answers that end a command (a register FIS, a PIO set-up, a DMA set-up, set device bits) and every error.
inline constexpr uint32_t COMPLETIONS = 0xF;
inline constexpr uint32_t ERRORS = 0x7D000000;

inline constexpr Register<uint32_t> PxCMD{0x18};
inline constexpr uint32_t START = 1 << 0;
inline constexpr uint32_t FIS_RECEIVE_ENABLE = 1 << 4;
inline constexpr uint32_t FIS_RECEIVE_RUNNING = 1 << 14;
inline constexpr uint32_t COMMAND_LIST_RUNNING = 1 << 15;

inline constexpr Register<uint32_t> PxTFD{0x20}; // its low byte is the ATA status

inline constexpr Register<uint32_t> PxSIG{0x24};
inline constexpr uint32_t SATA_DISK = 0x101;
inline constexpr uint32_t NO_SIGNATURE = 0xFFFFFFFF;

inline constexpr Register<uint32_t> PxSSTS{0x28};
inline constexpr Register<uint32_t> PxSCTL{0x2C};
inline constexpr uint32_t DET_MASK = 0xF;
inline constexpr uint32_t DET_RESET_LINK = 1;  // written to PxSCTL
inline constexpr uint32_t DET_ESTABLISHED = 3; // read from PxSSTS

inline constexpr Register<uint32_t> PxSERR{0x30};
inline constexpr Register<uint32_t> PxSACT{0x34}; // the queued commands under way, one bit for each slot
inline constexpr Register<uint32_t> PxCI{0x38};
inline constexpr uint32_t SLOT_0 = 1;
inline constexpr unsigned MAX_SLOTS = 32;

// Written to a status register, it acknowledges everything.
inline constexpr uint32_t ALL_BITS = 0xFFFFFFFF;

// The register FIS, from host to device.
struct CommandFis {
    uint8_t type = 0x27;
    uint8_t flags = 0x80; // a command, not a control write
    ata::Command command;
    uint8_t features = 0;
    std::array<uint8_t, 3> lba_low;
    uint8_t device = ata::LBA_MODE;
    std::array<uint8_t, 3> lba_high;
    uint8_t features_high = 0;
    uint16_t count;
    std::array<uint8_t, 6> reserved{};
};
static_assert(sizeof(CommandFis) == 20);

struct CommandHeader {
    static constexpr uint16_t FIS_LENGTH = sizeof(CommandFis) / sizeof(uint32_t);
    static constexpr uint16_t WRITE = 0x40;

    uint16_t flags;
    uint16_t region_count;
    uint32_t bytes_transferred;
    uint64_t table;
    std::array<uint32_t, 4> reserved{};
};
static_assert(sizeof(CommandHeader) == 32);

// A command table with one physical region. Each slot's starts at a multiple of this in the tables' memory.
inline constexpr size_t COMMAND_TABLE_STRIDE = 0x100;
struct CommandTable {
    CommandFis fis;
    std::array<uint8_t, 0x80 - sizeof(CommandFis)> unused{};
    uint64_t data;
    uint32_t reserved = 0;
    uint32_t last_byte; // the byte count minus one
};
static_assert(sizeof(CommandTable) == 0x90);

// Where the controller stores what the device sends, in the page of the command list.
inline constexpr size_t RECEIVED_FIS_OFFSET = 1024;
inline constexpr size_t REGISTER_FIS_OFFSET = 0x40;    // within that area
inline constexpr size_t DEVICE_BITS_FIS_OFFSET = 0x58; // the answer that ends queued commands

} // namespace storage::ahci
