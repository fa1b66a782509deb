// The first serial port, which carries the kernel log: 115200 baud, 8 data bits, no parity, 1 stop bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "sync/spin_lock.h"

namespace drivers::serial {

// At most this much waits for the transmitter thread, and a writer that cannot wait (interrupts off) sends it before
// its own text with interrupts off: a real port sends 1 KiB in 90 ms; an emulated one 8 KiB in about 16, and needs the
// room, for a thread that waits for room is woken late when the host is busy.
constexpr uint32_t QUEUE_SIZE = 8192;
constexpr uint32_t REAL_PORT_QUEUE = 1024;

// The most that `write_all` hands over at once.
constexpr uint32_t PIECE_SIZE = 512;

class Uart {
public:
    constexpr explicit Uart(uint16_t base) : base_(base) {}

    void configure();

    // Sends what `write_soon` queued before, then the text. Drops the text when the machine has no such port, or its
    // transmitter has stalled.
    void write(std::string_view text);

    // Sends what is queued, as far as the transmitter takes it without waiting; returns how many bytes that was.
    uint32_t send_queued();

    // For a transmitter that has taken nothing for as long as `write` waits.
    void give_up();

    std::optional<uint8_t> read();

private:
    bool send(std::string_view bytes); // false when the rest was dropped
    bool wait_for_transmitter();

    uint16_t base_;
    uint8_t burst_size_ = 0; // what an empty transmitter takes at once; 0 without a port
    uint8_t room_ = 0;
    bool stalled_ = false;
};

extern sync::SpinLock<Uart> COM1_PORT;

void init();

// For a kernel that is going down, after it has broken the port's lock: breaks the queue's too, unless its holder lets
// go within the time.
void break_stuck_queue(uint64_t grace_ns);

// Whether the caller may leave its text to the transmitter thread: it may sleep. The first call starts the thread.
bool may_send_later();

// Queues the text, of at most PIECE_SIZE bytes, for the transmitter thread, and sleeps while the queue has no room.
void send_later(std::string_view text);

// Writes what `produce` gives its sink to COM1, after everything written before, in one piece that no other writer
// splits (when longer than PIECE_SIZE, in pieces of that size). A caller that may sleep leaves the sending to the
// transmitter thread: under emulation each byte given to the port costs microseconds, so a long listing is sent on
// another processor while the next of it is being made.
void write_all(auto produce) {
    if (!may_send_later()) {
        const auto port = COM1_PORT.lock();
        return produce([&](std::string_view piece) { port->write(piece); });
    }

    std::array<char, PIECE_SIZE> buffer;
    size_t length = 0;
    produce([&](std::string_view piece) {
        while (!piece.empty()) {
            if (length == buffer.size())
                send_later({buffer.data(), std::exchange(length, 0)});
            const size_t taken = std::min(piece.size(), buffer.size() - length);
            std::copy_n(piece.begin(), taken, buffer.begin() + length);
            length += taken;
            piece.remove_prefix(taken);
        }
    });
    send_later({buffer.data(), length});
}

} // namespace drivers::serial
