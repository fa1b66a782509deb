// DMA memory and hardware waits for drivers that run on the host against a model of their chip.
// No time passes: `drivers::wait_until` polls a few times and then reports a time-out, and so does a `Signal`'s wait,
// which sleeps for nothing.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace support {

// What a device finds at a physical address. Reaching outside every live `drivers::Dma` block is a panic.
base::MutableBytes dma_bytes(uint64_t physical, size_t length);

template <class T>
T& dma_at(uint64_t physical) {
    return *reinterpret_cast<T*>(dma_bytes(physical, sizeof(T)).data());
}

} // namespace support
