// The rings that carry TRBs to and from the controller. Each is one page, guarded by its owner's lock.
#pragma once

#include <optional>
#include <vector>

#include "drivers/dma.h"
#include "drivers/usb/xhci/registers.h"

namespace drivers::usb::xhci {

constexpr size_t RING_TRBS = Dma::PAGE_SIZE / sizeof(Trb);

// What the controller reported about a TRB.
struct Done {
    uint32_t residual; // bytes not moved
    Completion code;
    uint8_t slot;

    static Done of(const Trb& event) { return {event.residual(), event.code(), event.slot()}; }

    bool succeeded() const { return code == Completion::Success || code == Completion::ShortPacket; }
    size_t moved(size_t asked) const { return base::saturating_sub<size_t>(asked, residual); }
};

// Commands or transfers for the controller, with what became of them. It never checks for room: its users keep at
// most half of it outstanding.
class Ring {
public:
    static std::optional<Ring> create();

    // Returns the TRB's physical address, by which events refer to it.
    uint64_t push(Trb trb);

    // Where the next TRB will go, with the cycle state in bit 0, as the controller wants to be told.
    uint64_t position() const { return address_of(index_) | cycle_; }

    // Keeps a completion until the TRB's place is used again. One that points outside the ring is dropped.
    void record(const Trb& event);
    std::optional<Done> completion(uint64_t trb) const { return completions_[index_of(trb)]; }

private:
    static constexpr size_t LINK_INDEX = RING_TRBS - 1;

    explicit Ring(Dma dma) : dma_(std::move(dma)), completions_(LINK_INDEX) {}

    uint64_t address_of(size_t index) const { return dma_.phys() + index * sizeof(Trb); }
    size_t index_of(uint64_t address) const { return (address - dma_.phys()) / sizeof(Trb); }
    void write(size_t index, Trb trb);

    Dma dma_;
    std::vector<std::optional<Done>> completions_;
    size_t index_ = 0;
    uint32_t cycle_ = CYCLE;
};

// Events from the controller, in a single segment.
class EventRing {
public:
    static std::optional<EventRing> create();

    std::optional<Trb> pop();

    uint64_t position() const { return dma_.phys() + index_ * sizeof(Trb); }
    uint64_t segment_table() const { return segment_table_.phys(); }

private:
    EventRing(Dma dma, Dma segment_table) : dma_(std::move(dma)), segment_table_(std::move(segment_table)) {}

    Dma dma_;
    Dma segment_table_;
    size_t index_ = 0;
    uint32_t cycle_ = CYCLE;
};

} // namespace drivers::usb::xhci
