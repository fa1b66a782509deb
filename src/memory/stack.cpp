// The window of kernel stacks. `SLOTS` guards which of its slots are in use.
//
// Other processors may still remember the pages of a freed stack. That does no harm until the slot is used again, so
// freed slots are set aside, and one TLB flush cleans them all when the fresh ones run low.
//
// A few freed stacks keep their pages instead, for the next threads: a process's life, which starts and ends a thread,
// then maps and unmaps no page of it. What any processor remembers of those pages stays true.
#include "memory/stack.h"

#include <array>
#include <bitset>

#include "arch/x86_64/smp.h"
#include "memory/image.h"
#include "memory/paging.h"
#include "sync/spin_lock.h"

namespace memory {
namespace {

constexpr uint64_t SLOT_SIZE = KernelStack::GUARD_SIZE + KernelStack::SIZE;
constexpr size_t RECYCLE_THRESHOLD = 256;

using SlotSet = std::bitset<KernelStack::MAX_COUNT>;

struct Slots {
    SlotSet taken; // in use or set aside
    SlotSet set_aside;
};

constinit sync::SpinLock<Slots> SLOTS;

StackBounds bounds_of(size_t slot) {
    const uint64_t top = STACKS_BASE + (slot + 1) * SLOT_SIZE;
    return {top - KernelStack::SIZE, top};
}

constexpr size_t KEPT_COUNT = 4;

struct Kept {
    std::array<size_t, KEPT_COUNT> slots;
    size_t count;
};

// Slots whose pages are still mapped, taken and ready for a new thread.
constinit sync::SpinLock<Kept> KEPT{};

std::optional<size_t> take_kept() {
    const auto kept = KEPT.lock();
    if (kept->count == 0)
        return std::nullopt;
    return kept->slots[--kept->count];
}

bool keep(size_t slot) {
    const auto kept = KEPT.lock();
    if (kept->count == KEPT_COUNT)
        return false;
    kept->slots[kept->count++] = slot;
    return true;
}

std::optional<size_t> take_slot() {
    const auto slots = SLOTS.lock();
    for (size_t slot = 0; slot < slots->taken.size(); ++slot) {
        if (!slots->taken[slot]) {
            slots->taken[slot] = true;
            return slot;
        }
    }
    return std::nullopt;
}

// Recycling starts while fresh slots remain, so that nobody is refused while somebody else waits for the flush.
void recycle_when_due() {
    auto slots = SLOTS.lock();
    const size_t fresh = slots->taken.size() - slots->taken.count();
    if (fresh > RECYCLE_THRESHOLD || slots->set_aside.none())
        return;

    const SlotSet stale = std::exchange(slots->set_aside, {});
    slots.unlock();

    if (arch::x86_64::smp::flush_tlb_others())
        SLOTS.lock()->taken &= ~stale;
    else
        SLOTS.lock()->set_aside |= stale;
}

} // namespace

std::optional<KernelStack> KernelStack::create() {
    if (const auto slot = take_kept())
        return KernelStack{*slot};

    recycle_when_due();
    const auto slot = take_slot();
    if (!slot)
        return std::nullopt;

    if (!paging::map_fresh_pages(bounds_of(*slot).bottom, SIZE)) {
        SLOTS.lock()->set_aside[*slot] = true;
        return std::nullopt;
    }
    return KernelStack{*slot};
}

KernelStack::~KernelStack() {
    if (!slot_ || keep(*slot_))
        return;

    paging::free_pages(paging::KERNEL_ROOT, bounds().bottom, SIZE);
    SLOTS.lock()->set_aside[*slot_] = true;
}

StackBounds KernelStack::bounds() const {
    return bounds_of(*slot_);
}

StackBounds KernelStack::leak() && {
    const StackBounds kept = bounds();
    slot_.reset();
    return kept;
}

bool KernelStack::prepare_window() {
    return paging::prepare_tables(STACKS_BASE, MAX_COUNT * SLOT_SIZE).has_value();
}

StackBounds boot_stack() {
    return {reinterpret_cast<uint64_t>(boot_stack_bottom), reinterpret_cast<uint64_t>(boot_stack_top)};
}

} // namespace memory
