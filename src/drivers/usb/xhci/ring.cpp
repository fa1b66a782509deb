#include "drivers/usb/xhci/ring.h"

#include <atomic>

namespace drivers::usb::xhci {

std::optional<Ring> Ring::create() {
    return Ring{TRY(Dma::alloc(1))};
}

void Ring::write(size_t index, Trb trb) {
    // The cycle bit hands the TRB over, so its word goes last.
    auto& place = dma_.at<volatile Trb>(index * sizeof(Trb));
    place.parameter = trb.parameter;
    place.status = trb.status;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    place.control = (trb.control & ~CYCLE) | cycle_;
}

uint64_t Ring::push(Trb trb) {
    const uint64_t address = address_of(index_);
    completions_[index_].reset();
    write(index_, trb);

    if (++index_ == LINK_INDEX) {
        write(LINK_INDEX, Trb::of(TrbType::Link, dma_.phys(), 0, TOGGLE_CYCLE | (trb.control & CHAIN)));
        cycle_ ^= CYCLE;
        index_ = 0;
    }
    return address;
}

void Ring::record(const Trb& event) {
    if (const size_t index = index_of(event.parameter); index < completions_.size())
        completions_[index] = Done::of(event);
}

std::optional<EventRing> EventRing::create() {
    struct Segment {
        uint64_t address;
        uint32_t trbs;
    };

    Dma ring = TRY(Dma::alloc(1));
    Dma table = TRY(Dma::alloc(1));
    table.at<Segment>() = {ring.phys(), RING_TRBS};
    return EventRing{std::move(ring), std::move(table)};
}

std::optional<Trb> EventRing::pop() {
    const auto& place = dma_.at<volatile Trb>(index_ * sizeof(Trb));
    if ((place.control & CYCLE) != cycle_)
        return std::nullopt;

    std::atomic_thread_fence(std::memory_order_acquire);
    const Trb event{place.parameter, place.status, place.control};
    if (++index_ == RING_TRBS) {
        cycle_ ^= CYCLE;
        index_ = 0;
    }
    return event;
}

} // namespace drivers::usb::xhci
