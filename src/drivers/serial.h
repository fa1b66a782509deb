// The first serial port, which carries the kernel log: 115200 baud, 8 data bits, no parity, 1 stop bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sync/spin_lock.h"

namespace drivers::serial {

class Uart {
public:
    constexpr explicit Uart(uint16_t base) : base_(base) {}

    void configure();

    // Drops the text when the machine has no such port, or its transmitter has stalled.
    void write(std::string_view text);

    std::optional<uint8_t> read();

private:
    bool wait_for_transmitter();

    uint16_t base_;
    uint8_t burst_size_ = 0; // what an empty transmitter takes at once; 0 without a port
    uint8_t room_ = 0;
    bool stalled_ = false;
};

extern sync::SpinLock<Uart> COM1_PORT;

void init();

} // namespace drivers::serial
