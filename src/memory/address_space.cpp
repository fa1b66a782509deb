// Building, copying and reaching into the lower half.
#include "memory/address_space.h"

#include <algorithm>
#include <array>
#include <vector>

#include "arch/x86_64/cpu.h"
#include "base/try.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "memory/program_memory.h"
#include "sync/spin_lock.h"

namespace memory {
namespace {

using arch::x86_64::cpu::read_cr3;

// The frames that each uid's programs hold: every page that an address space maps is charged to its owner.
constinit sync::SpinLock<std::vector<ProgramMemory::Holding>> HOLDINGS;

// Charges `frames` to `uid` where `ProgramMemory` lets him have them.
bool take(uint32_t uid, uint64_t frames) {
    const auto [total_frames, free_frames] = pmm::usage();
    const uint64_t reserve = pmm::kernel_reserve(total_frames);
    const ProgramMemory pool{total_frames - reserve};
    const uint64_t spare = free_frames > reserve ? free_frames - reserve : 0;

    auto holdings = HOLDINGS.lock();
    if (!pool.admits(uid, frames, spare, *holdings))
        return false;
    const auto held = std::ranges::find(*holdings, uid, &ProgramMemory::Holding::uid);
    if (held != holdings->end())
        held->frames += frames;
    else
        holdings->push_back({uid, frames});
    return true;
}

void give_back(uint32_t uid, uint64_t frames) {
    if (frames == 0)
        return;
    auto holdings = HOLDINGS.lock();
    const auto held = std::ranges::find(*holdings, uid, &ProgramMemory::Holding::uid);
    if (held == holdings->end())
        return;
    held->frames -= std::min(frames, held->frames);
    if (held->frames == 0)
        holdings->erase(held);
}

uint64_t flags_for(Protection protection) {
    switch (protection) {
    case Protection::ReadOnly: return paging::USER | paging::NO_EXECUTE;
    case Protection::ReadWrite: return paging::USER | paging::NO_EXECUTE | paging::WRITABLE;
    case Protection::Executable: return paging::USER;
    }
    std::unreachable();
}

bool map_zeroed_page(uint64_t root, uint64_t page, uint64_t flags) {
    const auto frame = pmm::can_spare(1) ? pmm::alloc_zeroed_frame() : std::nullopt;
    if (frame && paging::map_page_in(root, page, *frame, flags))
        return true;

    if (frame)
        pmm::free_frame(*frame);
    return false;
}

// Calls `visit(offset, bytes)` for the part in each page of a mapped range.
template <typename Visit>
void for_each_piece(uint64_t root, uint64_t address, uint64_t length, Visit visit) {
    for (uint64_t offset = 0; offset < length;) {
        const uint64_t physical = *paging::translate_in(root, address + offset);
        const uint64_t size = std::min(length - offset, PAGE_SIZE - physical % PAGE_SIZE);
        visit(offset, base::MutableBytes{direct_map(physical), size});
        offset += size;
    }
}

void store(uint64_t root, uint64_t address, base::Bytes source) {
    for_each_piece(root, address, source.size(), [&](uint64_t offset, base::MutableBytes piece) {
        base::copy(piece, source.subspan(offset, piece.size()));
    });
}

// As `for_each_piece` on the active address space, once every page of the range grants the program `write` or
// reading; false, having visited nothing, when one does not. A range on one or two pages (a path, a record) is checked
// and translated in the same walk of the tables; a longer one is checked whole first.
template <typename Visit>
bool for_each_user_piece(uint64_t address, uint64_t length, bool write, Visit visit) {
    constexpr uint64_t FEW = 2;
    if (length == 0)
        return true;
    if (address >= USER_END || length > USER_END - address)
        return false;

    const uint64_t root = read_cr3();
    const uint64_t first = page_floor(address);
    if (page_floor(address + length - 1) - first >= FEW * PAGE_SIZE) {
        if (!user_range_accessible(address, length, write))
            return false;
        for_each_piece(root, address, length, visit);
        return true;
    }

    std::array<uint64_t, FEW> frames{};
    size_t pages = 0;
    for (uint64_t page = first; page < address + length; page += PAGE_SIZE) {
        const auto frame = paging::translate_user(root, page, write);
        if (!frame)
            return false;
        frames[pages++] = *frame;
    }
    for (uint64_t offset = 0, index = 0; index < pages; ++index) {
        const uint64_t within = (address + offset) % PAGE_SIZE;
        const uint64_t size = std::min(length - offset, PAGE_SIZE - within);
        visit(offset, base::MutableBytes{direct_map(frames[index] + within), size});
        offset += size;
    }
    return true;
}

} // namespace

std::optional<AddressSpace> AddressSpace::create(uint32_t owner) {
    if (!pmm::can_spare(1))
        return std::nullopt;
    return AddressSpace{TRY(paging::create_root()), owner};
}

std::optional<AddressSpace> AddressSpace::copy() const {
    AddressSpace twin = TRY(create(owner_));
    if (!take(owner_, charged_))
        return std::nullopt;
    twin.charged_ = charged_;
    twin.next_mapping_ = next_mapping_;
    if (!paging::copy_user_pages(root_, twin.root_))
        return std::nullopt;
    return twin;
}

bool AddressSpace::map(uint64_t start, uint64_t page_count, Protection protection) {
    if (!pmm::can_spare(page_count) || !take(owner_, page_count))
        return false;

    for (uint64_t offset = 0; offset < page_count * PAGE_SIZE; offset += PAGE_SIZE) {
        if (!map_zeroed_page(root_, start + offset, flags_for(protection))) {
            paging::free_pages(root_, start, offset);
            give_back(owner_, page_count);
            return false;
        }
    }
    charged_ += page_count;
    return true;
}

std::optional<uint64_t> AddressSpace::map_anywhere(uint64_t page_count) {
    if (page_count > (USER_MAPPINGS_END - next_mapping_) / PAGE_SIZE ||
        !map(next_mapping_, page_count, Protection::ReadWrite))
        return std::nullopt;
    return std::exchange(next_mapping_, next_mapping_ + page_count * PAGE_SIZE);
}

void AddressSpace::load(uint64_t address, base::Bytes bytes) {
    store(root_, address, bytes);
}

AddressSpace& AddressSpace::operator=(AddressSpace&& other) {
    std::swap(root_, other.root_);
    std::swap(next_mapping_, other.next_mapping_);
    std::swap(owner_, other.owner_);
    std::swap(charged_, other.charged_);
    return *this;
}

AddressSpace::~AddressSpace() {
    if (root_ != 0)
        paging::destroy_root(root_);
    give_back(owner_, charged_);
}

bool user_range_accessible(uint64_t address, uint64_t length, bool write) {
    if (length == 0)
        return true;
    if (address >= USER_END || length > USER_END - address)
        return false;

    for (uint64_t page = page_floor(address); page < address + length; page += PAGE_SIZE) {
        if (!paging::user_accessible(page, write))
            return false;
    }
    return true;
}

bool copy_from_user(base::MutableBytes target, uint64_t address) {
    return for_each_user_piece(address, target.size(), false,
                               [&](uint64_t offset, base::Bytes piece) { base::copy(target.subspan(offset), piece); });
}

bool copy_to_user(uint64_t address, base::Bytes source) {
    return for_each_user_piece(address, source.size(), true, [&](uint64_t offset, base::MutableBytes piece) {
        base::copy(piece, source.subspan(offset, piece.size()));
    });
}

} // namespace memory
