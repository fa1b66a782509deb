// The 8259 pair. Callers hold the routing lock of idt.cpp, or run before there is a second processor.
#include "arch/x86_64/pic.h"

#include "arch/x86_64/idt.h"
#include "arch/x86_64/port.h"

namespace arch::x86_64::pic {
namespace {

struct Chip {
    uint16_t command;
    uint16_t data;
};

constexpr Chip PRIMARY{0x20, 0x21};
constexpr Chip SECONDARY{0xA0, 0xA1};
constexpr uint8_t LINES_PER_CHIP = 8;
constexpr uint8_t CASCADE_LINE = 2;

constexpr uint8_t START_INITIALISATION = 0x11;
constexpr uint8_t MODE_8086 = 0x01;
constexpr uint8_t MASK_ALL = 0xFF;
constexpr uint8_t END_OF_INTERRUPT = 0x20;

void initialise(Chip chip, uint8_t first_vector, uint8_t wiring) {
    port::outb(chip.command, START_INITIALISATION);
    for (const uint8_t word : {first_vector, wiring, MODE_8086, MASK_ALL}) {
        port::io_wait();
        port::outb(chip.data, word);
    }
}

void unmask_on(Chip chip, uint8_t line) {
    port::outb(chip.data, port::inb(chip.data) & ~(1 << line));
}

} // namespace

void reset() {
    initialise(PRIMARY, idt::FIRST_LEGACY_VECTOR, 1 << CASCADE_LINE);
    initialise(SECONDARY, idt::FIRST_LEGACY_VECTOR + LINES_PER_CHIP, CASCADE_LINE);
}

void unmask(uint8_t line) {
    if (line < LINES_PER_CHIP)
        return unmask_on(PRIMARY, line);

    unmask_on(SECONDARY, line - LINES_PER_CHIP);
    unmask_on(PRIMARY, CASCADE_LINE);
}

void end_of_interrupt(uint8_t line) {
    if (line >= LINES_PER_CHIP)
        port::outb(SECONDARY.command, END_OF_INTERRUPT);
    port::outb(PRIMARY.command, END_OF_INTERRUPT);
}

} // namespace arch::x86_64::pic
