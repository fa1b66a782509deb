// A submission queue and its completion queue, polled, with one command outstanding at a time.
#pragma once

#include "drivers/dma.h"
#include "storage/nvme/registers.h"

namespace storage::nvme {

// The status field of a command that failed.
using Status = uint16_t;
inline constexpr Status TIMED_OUT = 0xFFFF;

class Queue {
public:
    static std::optional<Queue> create(drivers::Window registers, uint16_t id, uint16_t size, uint64_t stride);

    uint16_t size() const { return size_; }
    uint64_t submission_address() const { return submissions_.phys(); }
    uint64_t completion_address() const { return completions_.phys(); }

    // Empties the queue. The controller must be disabled.
    void reset();

    // Returns the command's result.
    std::expected<uint32_t, Status> submit(Submission command);

private:
    drivers::Window registers_;
    Register<uint32_t> submission_doorbell_;
    Register<uint32_t> completion_doorbell_;
    drivers::Dma submissions_;
    drivers::Dma completions_;
    uint16_t size_ = 0;
    uint16_t tail_ = 0;
    uint16_t head_ = 0;
    bool phase_ = true; // The phase bit of a completion that is new.
    uint16_t last_id_ = 0;
};

} // namespace storage::nvme
