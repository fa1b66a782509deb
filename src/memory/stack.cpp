// The window of kernel stacks. `SLOTS` guards which of its slots are in use.
//
// Other processors may still remember the pages of a freed stack. That does no harm until the slot is used again, so
// freed slots are set aside, and one TLB flush cleans them all when the fresh ones run low.
#include "memory/stack.h"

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
    recycle_when_due();
    const auto slot = take_slot();
    if (!slot)
        return std::nullopt;

    KernelStack stack{*slot};
    if (!paging::map_fresh_pages(stack.bounds().bottom, SIZE))
        return std::nullopt;
    return stack;
}

KernelStack::~KernelStack() {
    if (!slot_)
        return;

    paging::free_pages(paging::KERNEL_ROOT, bounds().bottom, SIZE);
    SLOTS.lock()->set_aside[*slot_] = true;
}

StackBounds KernelStack::bounds() const {
    const uint64_t top = STACKS_BASE + (*slot_ + 1) * SLOT_SIZE;
    return {top - SIZE, top};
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
