// The one pointer that all mice and tablets move. Readers take no lock; a spin lock keeps the writers apart.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/initcall.h"

namespace drivers::mouse {

constexpr uint8_t PRIMARY = 1 << 0;
constexpr uint8_t SECONDARY = 1 << 1;
constexpr uint8_t MIDDLE = 1 << 2;

extern std::atomic<int32_t> X, Y; // within 0..MAX_X and 0..MAX_Y
extern std::atomic<int32_t> MAX_X, MAX_Y;
extern std::atomic<uint8_t> BUTTONS;
extern std::atomic<int32_t> WHEEL; // positive is down; the reader exchanges it for 0
extern std::atomic<bool> PRESENT;

extern std::atomic<int32_t> SPEED; // percent
extern std::atomic<bool> LEFT_HANDED;

// For drivers, also in interrupt handlers. Bit 0 of `buttons` is the left one; y grows downwards.
void inject_relative(int32_t dx, int32_t dy, uint8_t buttons, int32_t wheel);
void inject_absolute(int32_t x, uint32_t y, uint32_t max, uint8_t buttons, int32_t wheel);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::mouse
