#include "drivers/audio/play_ring.h"

#include <algorithm>

namespace drivers::audio {

PlayRing::PlayRing(base::MutableBytes memory) : memory_(memory.first(SIZE)) {
    std::ranges::fill(memory_, 0);
}

base::MutableBytes PlayRing::stretch(uint64_t from, uint64_t to) const {
    const size_t offset = from % SIZE;
    return memory_.subspan(offset, std::min(to - from, SIZE - offset));
}

void PlayRing::refill(size_t position, Source source) {
    // What has been played is wiped, so that a late refill is heard as a gap and not as an echo.
    const uint64_t reached = played_ + (position / FRAME_BYTES * FRAME_BYTES - played_) % SIZE;
    while (played_ < reached) {
        const base::MutableBytes heard = stretch(played_, reached);
        std::ranges::fill(heard, 0);
        played_ += heard.size();
    }

    uint64_t next = filled_ > played_ ? filled_ : played_ + MARGIN;
    while (next < played_ + LEAD) {
        const size_t count = source(stretch(next, played_ + LEAD));
        if (count == 0)
            break;
        next += count;
        filled_ = next;
    }
}

} // namespace drivers::audio
