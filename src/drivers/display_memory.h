// The physical memory that display adapters scan out of, as it is now: every range that a mode of theirs may put on the
// screen, the whole of it and not just the current picture. Firmware must not reach it, whatever mode is set.
#pragma once

#include <cstdint>

namespace drivers::display_memory {

// Called by an adapter before it shows anything from the range. Ranges are never given back: a range that once held
// the picture is an adapter's for as long as the machine runs.
void claim(uint64_t physical, uint64_t length);

// Whether any byte of the range lies in display memory.
bool overlaps(uint64_t physical, uint64_t length);

} // namespace drivers::display_memory
