// The frame buffers behind a card's descriptor ring: descriptor i always uses buffer i.
#pragma once

#include "base/try.h"
#include "drivers/dma.h"
#include "drivers/nic/nic.h"
#include "net/wire.h"

namespace drivers::nic {

// How long `send` waits for room in a full ring. A TCP burst outruns the wire, and waiting is cheaper than losing it.
constexpr uint64_t SEND_PATIENCE_MS = 1;

class Buffers {
public:
    static constexpr size_t SIZE = 2048;

    static std::optional<Buffers> alloc(size_t count) { return Buffers{TRY(Dma::alloc_bytes(count * SIZE))}; }

    uint64_t phys(size_t index) const { return memory_.phys() + index * SIZE; }
    base::MutableBytes bytes(size_t index) const { return memory_.bytes().subspan(index * SIZE, SIZE); }

    // Copies a frame in, padded to Ethernet's minimum, and gives that length.
    size_t fill(size_t index, base::Bytes frame) const {
        std::ranges::fill(bytes(index).first(net::wire::MIN_FRAME_SIZE), 0);
        base::copy(bytes(index), frame);
        return std::max(frame.size(), net::wire::MIN_FRAME_SIZE);
    }

    // Copies a frame out. A length that the device made up is cut to the buffer.
    Frame take(size_t index, size_t length, size_t offset = 0) const {
        return {std::from_range, bytes(index).subspan(offset, std::min(length, SIZE - offset))};
    }

private:
    explicit Buffers(Dma memory) : memory_(std::move(memory)) {}

    Dma memory_;
};

// A page of descriptors with their buffers.
template <class Descriptor, size_t COUNT>
struct Ring {
    static std::optional<Ring> alloc() {
        return Ring{TRY(Dma::alloc_bytes(COUNT * sizeof(Descriptor))), TRY(Buffers::alloc(COUNT))};
    }

    volatile Descriptor& operator[](size_t index) const { return descriptors.array<Descriptor>(COUNT)[index]; }
    void advance() { next = (next + 1) % COUNT; }

    Dma descriptors;
    Buffers buffers;
    size_t next = 0; // the descriptor that the driver looks at next
};

} // namespace drivers::nic
