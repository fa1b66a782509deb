#include "drivers/audio/speaker.h"

#include "arch/x86_64/port.h"

namespace drivers::audio::speaker {
namespace {

namespace port = arch::x86_64::port;

constexpr uint32_t TIMER_HZ = 1'193'182;
constexpr uint16_t CHANNEL_2 = 0x42;
constexpr uint16_t TIMER_COMMAND = 0x43;
constexpr uint8_t SQUARE_WAVE_ON_CHANNEL_2 = 0xB6;

constexpr uint16_t SYSTEM_CONTROL = 0x61;
constexpr uint8_t GATE_AND_SPEAKER = 0x03;
constexpr uint8_t WRITABLE = 0x0F;

} // namespace

void start(uint32_t hertz) {
    const uint32_t divisor = TIMER_HZ / hertz;
    port::outb(TIMER_COMMAND, SQUARE_WAVE_ON_CHANNEL_2);
    port::outb(CHANNEL_2, uint8_t(divisor));
    port::outb(CHANNEL_2, uint8_t(divisor >> 8));
    port::outb(SYSTEM_CONTROL, (port::inb(SYSTEM_CONTROL) & WRITABLE) | GATE_AND_SPEAKER);
}

void stop() {
    port::outb(SYSTEM_CONTROL, port::inb(SYSTEM_CONTROL) & WRITABLE & ~GATE_AND_SPEAKER);
}

} // namespace drivers::audio::speaker
