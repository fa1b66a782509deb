// Four-level page tables. A table is named by the physical address of its top level, its root.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "kernel/initcall.h"
#include "memory/layout.h"

namespace memory::paging {

constexpr uint64_t PRESENT = 1 << 0;
constexpr uint64_t WRITABLE = 1 << 1;
constexpr uint64_t USER = 1 << 2;
constexpr uint64_t WRITE_THROUGH = 1 << 3;
constexpr uint64_t CACHE_DISABLE = 1 << 4; // for device registers
constexpr uint64_t PAT = 1 << 7;
constexpr uint64_t NO_EXECUTE = uint64_t{1} << 63;
constexpr uint64_t WRITE_COMBINING = PAT | WRITE_THROUGH; // attribute entry 5; uncached on a processor without PAT

extern uint64_t KERNEL_ROOT;
extern std::atomic<bool> PAT_ENABLED;

template <typename T>
using Result = std::expected<T, std::string_view>;

// Maps what is not mapped yet of a physical range into the direct map (writable, not executable, plus `flags`) and
// gives the virtual address of `physical`. Nothing is ever unmapped there.
Result<uint64_t> map_physical(uint64_t physical, uint64_t length, uint64_t flags);

// Maps one page; fails when it is mapped already.
Result<void> map_page_in(uint64_t root, uint64_t page, uint64_t frame, uint64_t flags);

// Says whether there was a mapping. Only this processor forgets it: see `smp::flush_tlb_others`.
bool unmap_page_in(uint64_t root, uint64_t page);

// Backs an unmapped kernel range with writable, cleared frames: all of it, or none.
[[nodiscard]] bool map_fresh_pages(uint64_t start, uint64_t length);

// Unmaps what is mapped of a range, as `unmap_page_in` does, and frees the frames.
void free_pages(uint64_t root, uint64_t start, uint64_t length);

std::optional<uint64_t> translate_in(uint64_t root, uint64_t address);

// The physical address behind a program's address, when the program itself may read (or write) it.
std::optional<uint64_t> translate_user(uint64_t root, uint64_t address, bool write);

// The same question about the active address space.
bool user_accessible(uint64_t address, bool write);

// A new table with the kernel's upper half and an empty lower half.
std::optional<uint64_t> create_root();

// Fills the empty lower half of `to` with copies of the pages of `from`. False when memory ran out on the way.
[[nodiscard]] bool copy_user_pages(uint64_t from, uint64_t to);

// Frees a table that no processor uses, with every page of its lower half.
void destroy_root(uint64_t root);

// Creates the tables for a kernel range ahead of time, so that mapping pages there cannot fail.
Result<void> prepare_tables(uint64_t start, uint64_t length);

// Moves the calling processor onto the kernel's tables and memory attributes.
void activate();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace memory::paging
