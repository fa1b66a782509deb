// The bulk-only transport: a SCSI command goes out in a wrapper, its data follow, and a status comes back.
#pragma once

#include <variant>

#include "drivers/usb/device.h"

namespace drivers::usb::msc {

// The data stage: a buffer to fill, or bytes to send. It is at most `host::MAX_BULK_LENGTH` long, and may be empty.
using Data = std::variant<base::MutableBytes, base::Bytes>;

struct Outcome {
    bool passed;   // what the device said
    bool complete; // whether all the data moved
};

class BulkOnly {
public:
    // Nothing when the interface is of another sort, or its endpoints cannot be used.
    static std::optional<BulkOnly> open(const Offer& offer);

    // Nothing when the transport failed; it has then been reset for the next command.
    std::optional<Outcome> command(base::Bytes command_block, Data data = {});

    // Once the device has been pulled out; every command then fails at once.
    bool gone() const { return slot_->gone(); }

private:
    BulkOnly() = default;

    std::optional<Outcome> exchange(base::Bytes command_block, Data data);
    bool send_wrapper(base::Bytes command_block, Data data);
    Transfer move_data(Data data);
    std::optional<uint8_t> read_status();
    void reset_recovery();

    // Uses the bounce buffer from `offset` on, and clears the halt if the endpoint stalls.
    Transfer transfer(uint8_t endpoint, size_t offset, size_t length);
    void clear_halt(uint8_t endpoint);

    host::SlotHandle slot_;
    uint8_t interface_ = 0;
    uint8_t ep_in_ = 0;
    uint8_t ep_out_ = 0;
    uint32_t tag_ = 0;

    Dma dma_;
    uint64_t bounce_phys_ = 0;
    base::MutableBytes bounce_; // the data stage, then either wrapper
};

} // namespace drivers::usb::msc
