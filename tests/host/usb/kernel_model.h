// The rest of the kernel as the USB stack sees it: a clock that the test turns, and drivers that only take notes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "drivers/nic/nic.h"
#include "storage/block_device.h"

namespace model {

using ByteList = std::vector<uint8_t>;

struct Motion {
    int64_t x;
    int64_t y;
    uint32_t max; // 0 for a relative one
    uint8_t buttons;
    int32_t wheel;

    bool operator==(const Motion&) const = default;
};

struct Kernel {
    uint64_t now_ms;
    std::function<void()> each_millisecond; // of a wait for a transfer

    ByteList scan_codes;
    std::vector<Motion> motions;
    std::vector<storage::DeviceHandle> disks;
    std::vector<std::unique_ptr<drivers::nic::Nic>> cards;
    bool usb_output;
};

extern Kernel KERNEL;

// Forgets everything but the time.
void reset();

} // namespace model
