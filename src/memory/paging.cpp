// Page tables. `TABLES` guards every change to a table; lookups take no lock, since a table is only ever freed by the
// one thread that uses it.
#include "memory/paging.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/cpuinfo.h"
#include "base/try.h"
#include "boot/boot.h"
#include "memory/image.h"
#include "memory/pmm.h"

namespace memory::paging {

constinit uint64_t KERNEL_ROOT = 0;
constinit std::atomic<bool> PAT_ENABLED{false};

namespace {

namespace cpu = arch::x86_64::cpu;
namespace cpuinfo = arch::x86_64::cpuinfo;

constexpr size_t ENTRIES = 512;
constexpr size_t USER_ENTRIES = 256; // of a root
constexpr uint64_t LARGE = 1 << 7;   // above the last level: the entry is a page, not a table
constexpr uint64_t ADDRESS_BITS = 0x000F'FFFF'FFFF'F000;

// Levels count from the pages upward.
constexpr int PAGE_LEVEL = 0;
constexpr int LARGE_PAGE_LEVEL = 1;
constexpr int ROOT_LEVEL = 3;

constexpr uint64_t EFER_NO_EXECUTE = 1 << 11;
constexpr uint32_t MSR_PAT = 0x277;
constexpr uint64_t PAT_ENTRIES = 0x00'07'01'05'00'07'04'06; // from entry 0: WB, WT, UC-, UC, WP, WC, UC-, UC

constexpr std::string_view OUT_OF_MEMORY = "out of memory for page tables";

constinit sync::SpinLock<> TABLES;
constinit bool HAS_NO_EXECUTE = false;
constinit uint64_t DIRECT_MAP_LIMIT = 0;

constexpr uint64_t span_of(int level) {
    return PAGE_SIZE << 9 * level;
}

std::span<uint64_t, ENTRIES> table_at(uint64_t entry) {
    return std::span<uint64_t, ENTRIES>{direct_map<uint64_t>(entry & ADDRESS_BITS), ENTRIES};
}

uint64_t& entry_for(uint64_t table, int level, uint64_t address) {
    return table_at(table)[address / span_of(level) % ENTRIES];
}

struct Leaf {
    uint64_t* entry;
    int level;

    uint64_t translate(uint64_t address) const {
        const uint64_t offset_bits = span_of(level) - 1;
        return (*entry & ADDRESS_BITS & ~offset_bits) | (address & offset_bits);
    }
};

// The page that holds `address`, when every level on the way grants `rights`.
std::optional<Leaf> find_leaf(uint64_t root, uint64_t address, uint64_t rights = PRESENT) {
    if (address >= USER_END && address < KERNEL_HALF)
        return std::nullopt;

    uint64_t table = root;
    for (int level = ROOT_LEVEL;; --level) {
        uint64_t& entry = entry_for(table, level, address);
        if ((entry & rights) != rights)
            return std::nullopt;
        if (level == PAGE_LEVEL || (entry & LARGE))
            return Leaf{&entry, level};
        table = entry;
    }
}

// Creates the tables down to `target_level`. They grant everything: the last entry alone decides.
Result<uint64_t*> reach_entry(uint64_t root, uint64_t address, int target_level) {
    uint64_t table = root;
    for (int level = ROOT_LEVEL; level > target_level; --level) {
        uint64_t& entry = entry_for(table, level, address);
        if (entry & LARGE)
            return std::unexpected("page is already mapped");

        if (!(entry & PRESENT)) {
            const auto frame = pmm::alloc_zeroed_frame();
            if (!frame)
                return std::unexpected(OUT_OF_MEMORY);
            entry = *frame | PRESENT | WRITABLE | (address < USER_END ? USER : 0);
        }
        table = entry;
    }
    return &entry_for(table, target_level, address);
}

// Processors keep no record of absent pages, so a new mapping needs no invalidation.
Result<void> map_at_level(uint64_t root, uint64_t address, uint64_t frame, uint64_t flags, int level) {
    uint64_t* entry = TRY(reach_entry(root, address, level));
    if (*entry & PRESENT)
        return std::unexpected("page is already mapped");

    if (!HAS_NO_EXECUTE)
        flags &= ~NO_EXECUTE;
    if ((flags & PAT) && !PAT_ENABLED)
        flags = (flags & ~WRITE_COMBINING) | CACHE_DISABLE;

    *entry = (frame & ADDRESS_BITS) | flags | PRESENT | (level == PAGE_LEVEL ? 0 : LARGE);
    return {};
}

Result<void> map_ram(uint64_t start, uint64_t end) {
    constexpr uint64_t LARGE_SIZE = span_of(LARGE_PAGE_LEVEL);
    for (uint64_t frame = start; frame < end;) {
        const int level = frame % LARGE_SIZE == 0 && end - frame >= LARGE_SIZE ? LARGE_PAGE_LEVEL : PAGE_LEVEL;
        TRY(map_at_level(KERNEL_ROOT, HHDM_OFFSET + frame, frame, WRITABLE | NO_EXECUTE, level));
        frame += span_of(level);
    }
    return {};
}

Result<void> build_direct_map() {
    for (const boot::MemoryRegion& region : boot::memory_map()) {
        if (region.kind != boot::MemoryKind::Framebuffer)
            TRY(map_ram(region.base, region.end));
    }
    for (const boot::MemoryRegion& region : boot::memory_map()) {
        if (region.kind == boot::MemoryKind::Framebuffer)
            TRY(map_physical(region.base, region.end - region.base, WRITE_COMBINING));
    }
    return {};
}

Result<void> map_kernel_image() {
    struct Section {
        const char* start;
        const char* end;
        uint64_t flags;
    };

    // The gap before the boot stack is its guard.
    const Section sections[] = {
        {text_start, text_end, 0},
        {rodata_start, rodata_end, NO_EXECUTE},
        {data_start, data_end, WRITABLE | NO_EXECUTE},
        {boot_stack_bottom, boot_stack_top, WRITABLE | NO_EXECUTE},
    };

    for (const auto [start, end, flags] : sections) {
        for (auto page = reinterpret_cast<uint64_t>(start); page < reinterpret_cast<uint64_t>(end); page += PAGE_SIZE)
            TRY(map_page_in(KERNEL_ROOT, page, boot::kernel_physical_base() + (page - KERNEL_IMAGE_BASE), flags));
    }
    return {};
}

// Address spaces copy the root's upper half, so none of its entries may come into being later.
Result<void> fill_upper_half() {
    for (uint64_t address = KERNEL_HALF; address != 0; address += span_of(ROOT_LEVEL))
        TRY(reach_entry(KERNEL_ROOT, address, ROOT_LEVEL - 1));
    return {};
}

uint64_t physical_address_limit() {
    constexpr uint32_t LEAF_ADDRESS_SIZES = 0x8000'0008;
    return uint64_t{1} << (cpu::cpuid(LEAF_ADDRESS_SIZES).eax & 0xFF);
}

std::span<uint64_t> user_entries(uint64_t table, int level) {
    return table_at(table).first(level == ROOT_LEVEL ? USER_ENTRIES : ENTRIES);
}

bool copy_table(uint64_t from, uint64_t to, int level) {
    const auto originals = user_entries(from, level);
    for (size_t index = 0; index < originals.size(); ++index) {
        const uint64_t original = originals[index];
        if (!(original & PRESENT))
            continue;

        const auto frame = !pmm::can_spare(1)    ? std::nullopt
                           : level == PAGE_LEVEL ? pmm::alloc_frame()
                                                 : pmm::alloc_zeroed_frame();
        if (!frame)
            return false;
        table_at(to)[index] = *frame | (original & ~ADDRESS_BITS);

        if (level == PAGE_LEVEL)
            std::memcpy(direct_map(*frame), direct_map(original & ADDRESS_BITS), PAGE_SIZE);
        else if (!copy_table(original, *frame, level - 1))
            return false;
    }
    return true;
}

void free_table(uint64_t table, int level) {
    for (const uint64_t entry : user_entries(table, level)) {
        if (!(entry & PRESENT))
            continue;
        if (level == PAGE_LEVEL)
            pmm::free_frame(entry & ADDRESS_BITS);
        else
            free_table(entry, level - 1);
    }
    pmm::free_frame(table & ADDRESS_BITS);
}

} // namespace

Result<uint64_t> map_physical(uint64_t physical, uint64_t length, uint64_t flags) {
    length = std::max<uint64_t>(length, 1);
    if (physical >= DIRECT_MAP_LIMIT || length > DIRECT_MAP_LIMIT - physical)
        return std::unexpected("physical address out of range");

    for (uint64_t frame = page_floor(physical); frame < physical + length; frame += PAGE_SIZE) {
        const auto held = TABLES.lock();
        if (!find_leaf(KERNEL_ROOT, HHDM_OFFSET + frame))
            TRY(map_at_level(KERNEL_ROOT, HHDM_OFFSET + frame, frame, flags | WRITABLE | NO_EXECUTE, PAGE_LEVEL));
    }
    return HHDM_OFFSET + physical;
}

Result<void> map_page_in(uint64_t root, uint64_t page, uint64_t frame, uint64_t flags) {
    const auto held = TABLES.lock();
    return map_at_level(root, page, frame, flags, PAGE_LEVEL);
}

bool unmap_page_in(uint64_t root, uint64_t page) {
    const auto held = TABLES.lock();
    const auto leaf = find_leaf(root, page);
    if (!leaf || leaf->level != PAGE_LEVEL)
        return false;

    *leaf->entry = 0;
    cpu::invalidate_page(page);
    return true;
}

// Cleared, though nobody reads them before writing: in an emulator that translates code, a frame that once held code
// (the firmware's, a program's) keeps translations that send every later store to its page the slow way until the page
// is overwritten. A heap page of network frames so made each 1,500-byte copy into it last over 1 ms, and a program
// that sent in writes of 16 KiB, 12 segments each, waited 10-20 ms in every write.
bool map_fresh_pages(uint64_t start, uint64_t length) {
    for (uint64_t offset = 0; offset < length; offset += PAGE_SIZE) {
        const auto frame = pmm::alloc_zeroed_frame();
        if (frame && map_page_in(KERNEL_ROOT, start + offset, *frame, WRITABLE | NO_EXECUTE))
            continue;

        if (frame)
            pmm::free_frame(*frame);
        free_pages(KERNEL_ROOT, start, offset);
        return false;
    }
    return true;
}

void free_pages(uint64_t root, uint64_t start, uint64_t length) {
    for (uint64_t page = start; page < start + length; page += PAGE_SIZE) {
        const auto frame = translate_in(root, page);
        if (frame && unmap_page_in(root, page))
            pmm::free_frame(*frame);
    }
}

std::optional<uint64_t> translate_in(uint64_t root, uint64_t address) {
    return find_leaf(root, address).transform([&](Leaf leaf) { return leaf.translate(address); });
}

std::optional<uint64_t> translate_user(uint64_t root, uint64_t address, bool write) {
    if (address >= USER_END)
        return std::nullopt;

    const uint64_t rights = PRESENT | USER | (write ? WRITABLE : 0);
    return find_leaf(root, address, rights).transform([&](Leaf leaf) { return leaf.translate(address); });
}

bool user_accessible(uint64_t address, bool write) {
    return translate_user(cpu::read_cr3(), address, write).has_value();
}

std::optional<uint64_t> create_root() {
    const auto root = pmm::alloc_zeroed_frame();
    if (root)
        std::ranges::copy(table_at(KERNEL_ROOT).subspan(USER_ENTRIES), table_at(*root).begin() + USER_ENTRIES);
    return root;
}

bool copy_user_pages(uint64_t from, uint64_t to) {
    return copy_table(from, to, ROOT_LEVEL);
}

void destroy_root(uint64_t root) {
    free_table(root, ROOT_LEVEL);
}

Result<void> prepare_tables(uint64_t start, uint64_t length) {
    const auto held = TABLES.lock();
    for (uint64_t offset = 0; offset < length; offset += span_of(LARGE_PAGE_LEVEL))
        TRY(reach_entry(KERNEL_ROOT, start + offset, PAGE_LEVEL));
    return {};
}

void activate() {
    if (HAS_NO_EXECUTE)
        cpu::write_msr(cpu::MSR_EFER, cpu::read_msr(cpu::MSR_EFER) | EFER_NO_EXECUTE);
    if (PAT_ENABLED)
        cpu::write_msr(MSR_PAT, PAT_ENTRIES);
    cpu::write_cr3(KERNEL_ROOT);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    if (HHDM_OFFSET < KERNEL_HALF || HHDM_OFFSET >= HEAP_BASE)
        return std::unexpected("the direct map lies in the way of the kernel's windows");

    HAS_NO_EXECUTE = cpuinfo::has("nx");
    PAT_ENABLED = cpuinfo::has("pat");
    DIRECT_MAP_LIMIT = std::min(physical_address_limit(), HEAP_BASE - HHDM_OFFSET);

    KERNEL_ROOT = pmm::alloc_zeroed_frame().value_or(0);
    if (KERNEL_ROOT == 0)
        return std::unexpected(OUT_OF_MEMORY);

    TRY(fill_upper_half());
    TRY(map_kernel_image());
    TRY(build_direct_map());
    activate();

    detail.write("4 levels{}{}", HAS_NO_EXECUTE ? ", NX" : "", PAT_ENABLED ? ", PAT" : "");
    return {};
}

} // namespace memory::paging
