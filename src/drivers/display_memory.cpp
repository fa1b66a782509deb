// `RANGES` guards the ranges; there are as many as adapters, one or two.
#include "drivers/display_memory.h"

#include <algorithm>
#include <vector>

#include "sync/spin_lock.h"

namespace drivers::display_memory {
namespace {

struct Range {
    uint64_t base;
    uint64_t end;

    bool operator==(const Range&) const = default;
};

constinit sync::SpinLock<std::vector<Range>> RANGES;

Range range_of(uint64_t physical, uint64_t length) {
    return {physical, length > UINT64_MAX - physical ? UINT64_MAX : physical + length};
}

} // namespace

void claim(uint64_t physical, uint64_t length) {
    const Range range = range_of(physical, length);
    const auto ranges = RANGES.lock();
    if (!std::ranges::contains(*ranges, range))
        ranges->push_back(range);
}

bool overlaps(uint64_t physical, uint64_t length) {
    const Range asked = range_of(physical, length);
    const auto ranges = RANGES.lock();
    return std::ranges::any_of(*ranges, [&](const Range& held) { return asked.base < held.end && held.base < asked.end; });
}

} // namespace drivers::display_memory
