// Offsets and numbers are those of the UEFI specification.
#include "drivers/power/efi_reset.h"

#include <algorithm>

#include "arch/x86_64/cpu.h"
#include "base/bytes.h"
#include "base/try.h"
#include "boot/boot.h"
#include "log/log.h"
#include "memory/paging.h"

namespace drivers::power {
namespace {

namespace paging = memory::paging;
using memory::PAGE_SIZE;

constexpr uint64_t RUNTIME_SERVICES_OFFSET = 0x58; // in the system table
constexpr uint64_t RESET_SYSTEM_OFFSET = 0x68;     // in the runtime services table

constexpr uint32_t MEMORY_MAPPED_IO = 11;
constexpr uint32_t MEMORY_MAPPED_IO_PORT_SPACE = 12;
constexpr uint64_t ATTRIBUTE_RUNTIME = uint64_t{1} << 63;
constexpr uint64_t MAX_RUNTIME_PAGES = 1 << 20;

struct MemoryDescriptor {
    static constexpr size_t SIZE = 40;

    explicit MemoryDescriptor(base::Bytes bytes)
        : type(base::load_le<uint32_t>(bytes, 0)), start(base::load_le<uint64_t>(bytes, 8)),
          pages(base::load_le<uint64_t>(bytes, 24)), attributes(base::load_le<uint64_t>(bytes, 32)) {}

    uint64_t page_flags() const {
        const bool is_device = type == MEMORY_MAPPED_IO || type == MEMORY_MAPPED_IO_PORT_SPACE;
        return paging::WRITABLE | (is_device ? paging::CACHE_DISABLE | paging::NO_EXECUTE : 0);
    }

    uint32_t type;
    uint64_t start;
    uint64_t pages;
    uint64_t attributes;
};

// The loader gives some addresses in the direct map.
uint64_t physical(uint64_t address) {
    return address >= memory::HHDM_OFFSET ? address - memory::HHDM_OFFSET : address;
}

std::optional<base::Bytes> firmware_bytes(uint64_t address, size_t size) {
    const auto mapped = paging::map_physical(physical(address), size, 0);
    if (!mapped)
        return std::nullopt;
    return base::Bytes{reinterpret_cast<const uint8_t*>(*mapped), size};
}

// The pointer at `offset` in a firmware table, unless one of the two is null.
std::optional<uint64_t> pointer_in(uint64_t table, uint64_t offset) {
    if (table == 0)
        return std::nullopt;
    const auto pointer = base::load_le<uint64_t>(TRY(firmware_bytes(table + offset, sizeof(uint64_t))));
    return pointer != 0 ? std::optional{physical(pointer)} : std::nullopt;
}

void map_runtime_regions(uint64_t root, base::Bytes memory_map, size_t descriptor_size) {
    uint64_t budget = MAX_RUNTIME_PAGES;
    base::Reader in{memory_map};
    while (const auto bytes = in.take(descriptor_size)) {
        const MemoryDescriptor region{*bytes};
        if (!(region.attributes & ATTRIBUTE_RUNTIME) || region.start >= memory::USER_END)
            continue;

        const uint64_t pages = std::min({region.pages, budget, (memory::USER_END - region.start) / PAGE_SIZE});
        budget -= pages;
        for (uint64_t i = 0; i < pages; ++i) {
            const uint64_t page = memory::page_floor(region.start) + i * PAGE_SIZE;
            std::ignore = paging::map_page_in(root, page, page, region.page_flags()); // regions may overlap
        }
    }
}

} // namespace

std::optional<EfiReset> EfiReset::prepare() {
    const boot::EfiMemoryMap map = TRY(boot::EFI_MEMMAP);
    if (map.address == 0 || map.descriptor_size < MemoryDescriptor::SIZE)
        return std::nullopt;

    const uint64_t runtime_services = TRY(pointer_in(TRY(boot::EFI_SYSTEM_TABLE), RUNTIME_SERVICES_OFFSET));
    const uint64_t reset_system = TRY(pointer_in(runtime_services, RESET_SYSTEM_OFFSET));

    const uint64_t root = TRY(paging::create_root());
    map_runtime_regions(root, TRY(firmware_bytes(map.address, map.size)), map.descriptor_size);
    if (paging::translate_in(root, reset_system) != reset_system) {
        log::serial("power: EFI ResetSystem {:#x} outside runtime regions\n", reset_system);
        return std::nullopt;
    }
    return EfiReset{root, reset_system};
}

void EfiReset::call(Type type) const {
    using ResetSystem = void(__attribute__((ms_abi))*)(Type type, uint64_t status, uint64_t size, const void* data);
    namespace cpu = arch::x86_64::cpu;

    const uint64_t previous_root = cpu::read_cr3();
    cpu::write_cr3(root);
    reinterpret_cast<ResetSystem>(reset_system)(type, 0, 0, nullptr);
    cpu::write_cr3(previous_root);
}

} // namespace drivers::power
