// The PC speaker, which channel 2 of the interval timer drives. The caller sees to it that one tone plays at a time.
#pragma once

#include <cstdint>

namespace drivers::audio::speaker {

void start(uint32_t hertz);
void stop();

} // namespace drivers::audio::speaker
