// The cyclic buffer that the sound chip plays round and round, and the account of how far it is filled.
#pragma once

#include "base/bytes.h"
#include "base/function_ref.h"
#include "drivers/audio/mixer.h"

namespace drivers::audio {

class PlayRing {
public:
    static constexpr size_t BYTES_PER_MS = FRAMES_PER_SECOND / 1000 * FRAME_BYTES;
    static constexpr size_t SIZE = 128 * 1024;

    // How far ahead of the chip the ring is filled, which is how late the next refill may come.
    static constexpr size_t LEAD = 200 * BYTES_PER_MS;

    // The chip may already have fetched this much, so sound that follows a pause starts behind it.
    static constexpr size_t MARGIN = 20 * BYTES_PER_MS;

    // Fills the start of the bytes it is given and says how many that was.
    using Source = base::FunctionRef<size_t(base::MutableBytes)>;

    // Starts out silent, with the chip at the beginning of `memory`.
    explicit PlayRing(base::MutableBytes memory);

    // Notes that the chip has reached the byte `position`, and tops the ring up.
    void refill(size_t position, Source source);

    // How long ago the last sound was played.
    uint64_t silent_ms() const { return played_ > filled_ ? (played_ - filled_) / BYTES_PER_MS : 0; }

private:
    // The bytes from one count to another, or to the end of the memory when that comes first.
    base::MutableBytes stretch(uint64_t from, uint64_t to) const;

    base::MutableBytes memory_;
    uint64_t played_ = 0; // both count bytes since the start
    uint64_t filled_ = 0;
};

} // namespace drivers::audio
