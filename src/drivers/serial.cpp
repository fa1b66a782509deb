// A polled 16550 UART.
#include "drivers/serial.h"

#include <algorithm>
#include <atomic>

#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/port.h"
#include "sched/sched.h"
#include "sched/wait.h"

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

// What waits for the transmitter thread, in a ring, under a lock of its own: writers that queue never wait for the port,
// so they never spin while a burst is being sent (under emulation a spinning processor slows every port access).
// Lock order: COM1_PORT, then QUEUE.
class Queue {
public:
    uint32_t size() const { return size_; }
    uint32_t capacity() const { return capacity_; }
    void set_capacity(uint32_t capacity) { capacity_ = std::min(capacity, QUEUE_SIZE); }

    bool push(std::string_view text) {
        if (text.size() > capacity_ - size_)
            return false;
        for (const char byte : text)
            bytes_[(first_ + size_++) % QUEUE_SIZE] = byte;
        return true;
    }

    // The oldest, at most `most` of them.
    uint32_t pop(std::span<char> space) {
        const uint32_t taken = std::min<size_t>(space.size(), size_);
        for (uint32_t index = 0; index < taken; ++index)
            space[index] = bytes_[(first_ + index) % QUEUE_SIZE];
        first_ = (first_ + taken) % QUEUE_SIZE;
        size_ -= taken;
        return taken;
    }

    void clear() { size_ = 0; }

private:
    std::array<char, QUEUE_SIZE> bytes_{};
    uint32_t first_ = 0;
    uint32_t size_ = 0;
    uint32_t capacity_ = REAL_PORT_QUEUE;
};

constinit sync::SpinLock<Queue> QUEUE;

// Where a writer that found no room waits.
constinit sched::wait::WaitQueue ROOM;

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

bool Uart::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (room_ == 0) {
            if (burst_size_ == 0 || !wait_for_transmitter())
                return false;
            room_ = burst_size_;
        }

        const size_t taken = std::min<size_t>(room_, bytes.size());
        arch::x86_64::port::outsb(base_ + DATA, bytes.substr(0, taken));
        room_ -= taken;
        bytes.remove_prefix(taken);
    }
    return true;
}

void Uart::write(std::string_view text) {
    // Only what was queued before this call comes first: writers may go on queueing meanwhile.
    std::array<char, FIFO_SIZE> piece;
    for (uint32_t left = QUEUE.lock()->size(); left > 0;) {
        const uint32_t taken = QUEUE.lock()->pop(std::span{piece}.first(std::min<size_t>(left, piece.size())));
        left = taken == 0 ? 0 : left - taken;
        send({piece.data(), taken});
    }
    // Writers waiting for room are woken by the transmitter thread, which finds the queue empty: this caller may hold
    // any lock, and may not wake a thread.
    send(text);
}

uint32_t Uart::send_queued() {
    if (burst_size_ == 0) {
        QUEUE.lock()->clear();
        return 0;
    }

    constexpr uint32_t MOST_BURSTS = 4; // then the port is let go, for writers that cannot wait
    uint32_t sent = 0;
    for (uint32_t burst = 0; burst < MOST_BURSTS; ++burst) {
        if (room_ == 0) {
            if (!(inb(base_ + LINE_STATUS) & TRANSMITTER_EMPTY))
                break;
            room_ = burst_size_;
            stalled_ = false;
        }

        std::array<char, FIFO_SIZE> piece;
        const uint32_t taken = QUEUE.lock()->pop(std::span{piece}.first(room_));
        arch::x86_64::port::outsb(base_ + DATA, {piece.data(), taken});
        room_ -= taken;
        sent += taken;
        if (room_ != 0)
            break; // nothing more waits
    }
    return sent;
}

void Uart::give_up() {
    QUEUE.lock()->clear();
    stalled_ = true;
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
    if (arch::x86_64::cpuinfo::emulated())
        QUEUE.lock()->set_capacity(QUEUE_SIZE);
}

namespace {

void transmit();

constinit sched::ThreadOnDemand TRANSMITTER{"serial", transmit};
constinit std::atomic<bool> transmitter_awake{false}; // cleared, under the queue's lock, only when it is empty

// As long as `Uart::wait_for_transmitter` waits, in sleeps of a millisecond.
constexpr uint32_t PATIENT_SLEEPS = 2'000;

bool asleep_when_empty() {
    const auto queue = QUEUE.lock();
    if (queue->size() != 0)
        return false;
    transmitter_awake = false;
    return true;
}

void transmit() {
    for (;;) {
        while (!transmitter_awake)
            sched::park();

        for (uint32_t idle_sleeps = 0; !asleep_when_empty();) {
            auto port = COM1_PORT.lock();
            const uint32_t sent = port->send_queued();
            if (sent == 0 && ++idle_sleeps == PATIENT_SLEEPS)
                port->give_up();
            port.unlock();

            if (sent == 0) {
                sched::sleep_ms(1); // a real port is still sending the last burst
                continue;
            }
            idle_sleeps = 0;
            if (const auto queue = QUEUE.lock(); queue->size() > queue->capacity() / 2)
                continue;
            ROOM.wake_all();
        }
        ROOM.wake_all(); // after `give_up` too
    }
}

// Whether the text went into the queue; a writer that has waited for room comes in only once half of it is free, so
// that it is woken once for many lines.
bool queue(std::string_view text, bool only_when_half_empty) {
    bool was_awake = false;
    {
        const auto queue = QUEUE.lock();
        if ((only_when_half_empty && queue->size() > queue->capacity() / 2) || !queue->push(text))
            return false;
        was_awake = transmitter_awake.exchange(true);
    }
    if (!was_awake)
        sched::wake(TRANSMITTER.id());
    return true;
}

} // namespace

void break_stuck_queue(uint64_t grace_ns) {
    if (!QUEUE.try_lock_for(grace_ns))
        QUEUE.force_unlock();
}

bool may_send_later() {
    // With interrupts off the caller may hold any lock, the scheduler's too, so it may neither sleep nor wake a thread.
    return arch::x86_64::interrupts::enabled() && TRANSMITTER.ready();
}

void send_later(std::string_view text) {
    if (!queue(text, false))
        ROOM.wait_until([&] { return queue(text, true); });
}

} // namespace drivers::serial
