// The memory of one process. Only that process's thread changes it, so it needs no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "base/bytes.h"
#include "memory/layout.h"

namespace memory {

// There is no way to ask for memory that is both writable and executable.
enum class Protection { ReadOnly, ReadWrite, Executable };

class AddressSpace {
public:
    // Each of these fails rather than eat into the kernel's reserve of memory, or into what `ProgramMemory` keeps
    // for others than `owner`, the uid whose programs' pages it charges (memory/program_memory.h).
    static std::optional<AddressSpace> create(uint32_t owner);
    std::optional<AddressSpace> copy() const;

    // Puts zeroed pages at an unused, page-aligned address: all of them, or none.
    [[nodiscard]] bool map(uint64_t start, uint64_t page_count, Protection protection);

    // Maps zeroed, writable pages above the earlier ones and gives their address.
    std::optional<uint64_t> map_anywhere(uint64_t page_count);

    // Fills mapped pages whatever their protection, as a loader must.
    void load(uint64_t address, base::Bytes bytes);

    uint64_t root() const { return root_; }

    AddressSpace(AddressSpace&& other)
        : root_(std::exchange(other.root_, 0)), next_mapping_(other.next_mapping_), owner_(other.owner_),
          charged_(std::exchange(other.charged_, 0)) {}
    AddressSpace& operator=(AddressSpace&& other);

    // No processor may still be using it.
    ~AddressSpace();

private:
    AddressSpace(uint64_t root, uint32_t owner) : root_(root), owner_(owner) {}

    uint64_t root_;
    uint64_t next_mapping_ = USER_MAPPINGS_BASE;
    uint32_t owner_;
    uint64_t charged_ = 0; // frames of the pages it maps, charged to the owner
};

// These act on the active address space with the program's own rights, and go through the direct map: the kernel never
// follows a program's pointer. A copy that fails has changed nothing.
[[nodiscard]] bool user_range_accessible(uint64_t address, uint64_t length, bool write);
[[nodiscard]] bool copy_from_user(base::MutableBytes target, uint64_t address);
[[nodiscard]] bool copy_to_user(uint64_t address, base::Bytes source);

} // namespace memory
