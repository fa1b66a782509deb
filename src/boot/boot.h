// What the boot loader handed over. It is copied out at entry, because the loader's memory is reused later.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "abi/boot_protocol.h"

namespace boot {

constexpr size_t MAX_CMDLINE_BYTES = 4096;

// The command line; empty when there is none, or it is not UTF-8 or longer than `MAX_CMDLINE_BYTES`.
std::string_view cmdline();

// The length of a command line that was not taken, or 0.
size_t refused_cmdline_bytes();

// Whether the command line holds exactly this word.
bool has_flag(std::string_view word);

// The rest of the first word that starts with `prefix`, such as "root=PARTUUID=".
std::optional<std::string_view> value_of(std::string_view prefix);

using abi::boot::EfiMemoryMap;
using abi::boot::Framebuffer;

extern std::optional<Framebuffer> FRAMEBUFFER;   // the first RGB framebuffer with 32 bits a pixel
extern std::optional<uint64_t> RSDP;             // physical
extern std::optional<uint64_t> EFI_SYSTEM_TABLE; // physical
extern std::optional<EfiMemoryMap> EFI_MEMMAP;   // the map itself is never reclaimed

enum class MemoryKind { Usable, LoaderReclaimable, Framebuffer };

struct MemoryRegion {
    uint64_t base;
    uint64_t end;
    MemoryKind kind;
};

// The regions that the kernel has a use for: whole pages, sorted by address, with neighbours of one kind joined.
std::span<const MemoryRegion> memory_map();

// Whether no byte of the physical range is memory that the map gives to the kernel (RAM, the kernel's image, the
// loader's memory, the framebuffer or bad memory). What remains is the firmware's (reserved memory, the ACPI tables
// and their storage) or lies outside the map, where devices answer.
bool is_firmware_or_device(uint64_t physical, uint64_t length);

// Where the first byte of the kernel image lies in physical memory.
uint64_t kernel_physical_base();

// The processors that wait in the loader. Valid only until the loader's memory is reclaimed.
size_t parked_cpu_count();

// Sends `count` of them to `entry`, each on a stack of the loader's.
void release_cpus(size_t count, void (*entry)());

// Reads the loader's answers. False when it speaks another protocol revision or left out an essential one.
[[nodiscard]] bool accept_handover();

} // namespace boot
