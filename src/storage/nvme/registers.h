// The registers of an NVMe controller, its queue entries and the parts of its identify data that matter here.
#pragma once

#include <array>

#include "base/field.h"
#include "base/math.h"
#include "drivers/registers.h"

namespace storage::nvme {

using drivers::Register;

// 64-bit registers are reached as two halves, the low one first.
inline constexpr Register<uint32_t> CAP{0x00};
inline constexpr Register<uint32_t> VS{0x08};
inline constexpr Register<uint32_t> INTMS{0x0C};
inline constexpr Register<uint32_t> CC{0x14};
inline constexpr Register<uint32_t> CSTS{0x1C};
inline constexpr Register<uint32_t> AQA{0x24};
inline constexpr Register<uint32_t> ASQ{0x28};
inline constexpr Register<uint32_t> ACQ{0x30};
inline constexpr Register<uint32_t> DOORBELLS{0x1000}; // for each queue pair: submission tail, completion head

// Every access is a dword; a 64-bit register is written as its low half, then its high half.
inline uint32_t r32(const drivers::Window& registers, Register<uint32_t> which) {
    return registers.read(which);
}

inline void w64(const drivers::Window& registers, Register<uint32_t> low, uint64_t value) {
    registers.write(low, static_cast<uint32_t>(value));
    registers.write(low.at(1), static_cast<uint32_t>(value >> 32));
}

// Bits of CC.
inline constexpr uint32_t ENABLE = 1 << 0;
inline constexpr uint32_t SHUTDOWN_MASK = 3 << 14;
inline constexpr uint32_t SHUTDOWN_NORMAL = 1 << 14;
inline constexpr uint32_t ENTRY_SIZES = 6 << 16 | 4 << 20; // 64 and 16 bytes

// Bits of CSTS.
inline constexpr uint32_t READY = 1 << 0;
inline constexpr uint32_t FATAL = 1 << 1;
inline constexpr uint32_t SHUTDOWN_STATUS_MASK = 3 << 2;
inline constexpr uint32_t SHUTDOWN_COMPLETE = 2 << 2;

struct Capabilities {
    uint64_t value;

    static Capabilities read(const drivers::Window& registers) {
        const uint64_t low = r32(registers, CAP);
        return {uint64_t{r32(registers, CAP.at(1))} << 32 | low};
    }

    uint32_t max_queue_entries() const { return base::bits(value, 0, 16) + 1; }
    uint64_t ready_timeout_ms() const { return std::max<uint64_t>(base::bits(value, 24, 8), 1) * 500; }
    uint64_t doorbell_stride() const { return uint64_t{4} << base::bits(value, 32, 4); }
    bool has_nvm_commands() const { return base::bits(value, 37, 1); }
    bool has_4k_pages() const { return base::bits(value, 48, 4) == 0; }

    // Up to and including the doorbells of the admin queue and one I/O queue.
    uint64_t register_bytes() const { return DOORBELLS.offset + 4 * doorbell_stride(); }
};

namespace opcode {
// On the admin queue.
inline constexpr uint8_t CREATE_SUBMISSION_QUEUE = 0x01;
inline constexpr uint8_t CREATE_COMPLETION_QUEUE = 0x05;
inline constexpr uint8_t IDENTIFY = 0x06;
inline constexpr uint8_t SET_FEATURES = 0x09;

// On an I/O queue.
inline constexpr uint8_t FLUSH = 0x00;
inline constexpr uint8_t WRITE = 0x01;
inline constexpr uint8_t READ = 0x02;
} // namespace opcode

inline constexpr uint32_t IDENTIFY_NAMESPACE = 0;
inline constexpr uint32_t IDENTIFY_CONTROLLER = 1;
inline constexpr uint32_t FEATURE_HOST_MEMORY = 0x0D;
inline constexpr uint32_t HOST_MEMORY_ENABLE = 1;
inline constexpr uint32_t QUEUE_CONTIGUOUS = 1;

struct Submission {
    uint8_t opcode;
    uint8_t flags = 0;
    uint16_t id = 0;
    uint32_t namespace_id = 0;
    std::array<uint64_t, 2> unused{};
    uint64_t prp1 = 0;
    uint64_t prp2 = 0;
    std::array<uint32_t, 6> dwords{}; // command dwords 10 to 15
};
static_assert(sizeof(Submission) == 64);

struct Completion {
    uint32_t result;
    std::array<uint32_t, 2> unused;
    uint32_t outcome; // the command's id in bits 0 to 15, the phase in bit 16, and the status above it
};
static_assert(sizeof(Completion) == 16);

struct HostMemoryDescriptor {
    uint64_t address;
    uint32_t pages;
    uint32_t reserved = 0;
};

namespace controller_data {
inline constexpr size_t SERIAL_OFFSET = 4;
inline constexpr size_t SERIAL_SIZE = 20;
inline constexpr size_t MODEL_OFFSET = 24;
inline constexpr size_t MODEL_SIZE = 40;
inline constexpr base::Field<uint8_t> MDTS{77};    // the largest transfer, as a power of two of pages
inline constexpr base::Field<uint32_t> HMPRE{272}; // the pages of host memory it would like
inline constexpr base::Field<uint32_t> HMMIN{276}; // and the fewest it can use
inline constexpr base::Field<uint32_t> NN{516};    // the number of namespaces
} // namespace controller_data

namespace namespace_data {
inline constexpr base::Field<uint64_t> NSZE{0};
inline constexpr base::Field<uint8_t> FLBAS{26}; // its low four bits choose the format

// The metadata size in bits 0 to 15, and the block size as a power of two in bits 16 to 23.
constexpr base::Field<uint32_t> lba_format(size_t index) {
    return {128 + index * sizeof(uint32_t)};
}
} // namespace namespace_data

} // namespace storage::nvme
