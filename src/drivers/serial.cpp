// A polled 16550 UART.
#include "drivers/serial.h"

#include "arch/x86_64/port.h"

namespace drivers::serial {

constinit sync::SpinLock<Uart> COM1_PORT{Uart{0x3F8}};

namespace {

using arch::x86_64::port::inb;
using arch::x86_64::port::outb;

constexpr uint16_t DATA = 0;
constexpr uint16_t INTERRUPT_ENABLE = 1;
constexpr uint16_t DIVISOR_LOW = 0;
constexpr uint16_t DIVISOR_HIGH = 1;
constexpr uint16_t FIFO_CONTROL = 2; // written
constexpr uint16_t FIFO_STATUS = 2;  // read
constexpr uint16_t LINE_CONTROL = 3;
constexpr uint16_t MODEM_CONTROL = 4;
constexpr uint16_t LINE_STATUS = 5;

constexpr uint8_t DIVISOR_ACCESS = 0x80;
constexpr uint8_t DIVISOR_FOR_115200 = 1;
constexpr uint8_t EIGHT_BITS_NO_PARITY = 0x03;
constexpr uint8_t ENABLE_AND_CLEAR_FIFOS = 0xC7;
constexpr uint8_t FIFOS_WORK = 0xC0;
constexpr uint8_t TERMINAL_READY = 0x03;
constexpr uint8_t DATA_READY = 0x01;
constexpr uint8_t TRANSMITTER_EMPTY = 0x20;

constexpr uint8_t FIFO_SIZE = 16;

// Counted in status reads of about a microsecond, because the log starts before any clock does.
constexpr int PATIENCE = 2'000'000;

} // namespace

void Uart::configure() {
    outb(base_ + LINE_CONTROL, DIVISOR_ACCESS);
    outb(base_ + DIVISOR_LOW, DIVISOR_FOR_115200);
    outb(base_ + DIVISOR_HIGH, 0);
    outb(base_ + LINE_CONTROL, EIGHT_BITS_NO_PARITY);
    outb(base_ + INTERRUPT_ENABLE, 0);
    outb(base_ + FIFO_CONTROL, ENABLE_AND_CLEAR_FIFOS);
    outb(base_ + MODEM_CONTROL, TERMINAL_READY);

    if (inb(base_ + LINE_CONTROL) == EIGHT_BITS_NO_PARITY)
        burst_size_ = (inb(base_ + FIFO_STATUS) & FIFOS_WORK) == FIFOS_WORK ? FIFO_SIZE : 1;
}

void Uart::write(std::string_view text) {
    for (const char byte : text) {
        if (room_ == 0) {
            if (burst_size_ == 0 || !wait_for_transmitter())
                return;
            room_ = burst_size_;
        }

        outb(base_ + DATA, byte);
        --room_;
    }
}

std::optional<uint8_t> Uart::read() {
    if (burst_size_ == 0 || !(inb(base_ + LINE_STATUS) & DATA_READY))
        return std::nullopt;
    return inb(base_ + DATA);
}

// A stalled transmitter is waited for once, not again for every line.
bool Uart::wait_for_transmitter() {
    for (int attempts_left = stalled_ ? 1 : PATIENCE; attempts_left > 0; --attempts_left) {
        stalled_ = !(inb(base_ + LINE_STATUS) & TRANSMITTER_EMPTY);
        if (!stalled_)
            return true;
    }
    return false;
}

void init() {
    COM1_PORT.lock()->configure();
}

} // namespace drivers::serial
