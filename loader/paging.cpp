#include "loader/paging.h"

#include <cpuid.h>

#include "loader/firmware.h"

namespace loader {
namespace {

constexpr uint64_t PRESENT = 1 << 0;
constexpr uint64_t WRITABLE = 1 << 1;
constexpr uint64_t WRITE_COMBINING = 1 << 3 | 1 << 7; // attribute entry 5, as a small page selects it
constexpr uint64_t LARGE = 1 << 7;
constexpr uint64_t NO_EXECUTE = uint64_t{1} << 63;
constexpr uint64_t ADDRESS_BITS = 0x000F'FFFF'FFFF'F000;

constexpr size_t ENTRIES = 512;
constexpr uint64_t LARGE_PAGE_SIZE = ENTRIES * PAGE_SIZE;

constexpr int TOP_LEVEL = 3;

size_t index_at(uint64_t address, int level) {
    return (address >> (12 + 9 * level)) % ENTRIES;
}

} // namespace

bool has_no_execute() {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(0x8000'0001, &eax, &ebx, &ecx, &edx) && (edx & 1 << 20);
}

PageTables::PageTables() : root_(firmware::allocate<uint64_t>(ENTRIES)) {}

uint64_t& PageTables::entry_for(uint64_t address, int level) {
    uint64_t* table = root_;
    for (int above = TOP_LEVEL; above > level; --above) {
        uint64_t& entry = table[index_at(address, above)];
        if (entry & LARGE)
            return entry;
        if (!(entry & PRESENT))
            entry = reinterpret_cast<uint64_t>(firmware::allocate<uint64_t>(ENTRIES)) | PRESENT | WRITABLE;
        table = reinterpret_cast<uint64_t*>(entry & ADDRESS_BITS);
    }
    return table[index_at(address, level)];
}

void PageTables::map(uint64_t address, uint64_t physical, uint64_t size, Access access) {
    const uint64_t flags = PRESENT | (access.writable ? WRITABLE : 0) | (access.write_combining ? WRITE_COMBINING : 0) |
                           (!access.executable && has_no_execute() ? NO_EXECUTE : 0);
    const uint64_t end = page_ceil(physical + size);
    address = page_floor(address);

    for (physical = page_floor(physical); physical < end;) {
        const bool large = !access.write_combining && (address | physical) % LARGE_PAGE_SIZE == 0 &&
                           end - physical >= LARGE_PAGE_SIZE && entry_for(address, 1) == 0;
        uint64_t& entry = entry_for(address, large ? 1 : 0);
        if (entry & PRESENT)
            entry = (entry | (flags & WRITABLE)) & (flags | ~NO_EXECUTE);
        else
            entry = physical | flags | (large ? LARGE : 0);

        address += large ? LARGE_PAGE_SIZE : PAGE_SIZE;
        physical += large ? LARGE_PAGE_SIZE : PAGE_SIZE;
    }
}

uint64_t PageTables::make_transition_root() const {
    auto* transition = firmware::allocate<uint64_t>(ENTRIES);
    __builtin_memcpy(transition, root_, PAGE_SIZE);
    transition[0] = root_[index_at(DIRECT_MAP, TOP_LEVEL)];
    return reinterpret_cast<uint64_t>(transition);
}

} // namespace loader
