#include "drivers/ps2.h"

#include <array>
#include <utility>

#include "arch/x86_64/idt.h"
#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "base/ring.h"
#include "drivers/wait.h"
#include "sync/spin_lock.h"

namespace drivers::ps2 {
namespace {

using namespace arch::x86_64;

constexpr uint16_t DATA_PORT = 0x60;
constexpr uint16_t CONTROL_PORT = 0x64; // status when read, commands when written

constexpr uint8_t OUTPUT_FULL = 1 << 0;
constexpr uint8_t INPUT_FULL = 1 << 1;
constexpr uint8_t FROM_MOUSE = 1 << 5;
constexpr uint8_t NO_CONTROLLER = 0xFF;

constexpr uint8_t WRITE_CONFIGURATION = 0x60;
constexpr uint8_t WRITE_TO_MOUSE = 0xD4;

// Both interrupts on, self-test passed, both clocks running, translation on.
constexpr uint8_t CONFIGURATION = 0b0100'0111;

constexpr uint8_t ACKNOWLEDGE = 0xFA;
constexpr uint8_t RESEND = 0xFE; // also the controller's answer for an empty port

constexpr uint8_t KEYBOARD_LINE = 1;
constexpr uint8_t MOUSE_LINE = 12;

constexpr uint64_t WRITE_TIMEOUT_NS = 20 * tsc::NS_PER_MS;
constexpr uint64_t ANSWER_TIMEOUT_MS = 100;
constexpr size_t LONGEST_BURST = 32;

struct Channel {
    void (*listener)(uint8_t) = nullptr;
    base::Ring<uint8_t, LONGEST_BURST> answers;
};

using Channels = std::array<Channel, 2>;
constinit sync::SpinLock<Channels> CHANNELS;

// The crash screen polls, and interrupts on other processors must leave it the bytes.
constinit std::atomic<bool> POLLED{false};

bool write(uint16_t to, uint8_t byte) {
    if (!tsc::spin_until(WRITE_TIMEOUT_NS, [] { return !(port::inb(CONTROL_PORT) & INPUT_FULL); }))
        return false;
    port::outb(to, byte);
    return true;
}

void drain(Channels& channels) {
    for (size_t count = 0; count < LONGEST_BURST && !POLLED; ++count) {
        const uint8_t status = port::inb(CONTROL_PORT);
        if (!(status & OUTPUT_FULL) || status == NO_CONTROLLER)
            return;
        Channel& channel = channels[std::to_underlying(status & FROM_MOUSE ? Port::Mouse : Port::Keyboard)];
        if (const uint8_t byte = port::inb(DATA_PORT); channel.listener)
            channel.listener(byte);
        else
            channel.answers.push(byte);
    }
}

} // namespace

bool start_controller() {
    const auto channels = CHANNELS.lock();
    return port::inb(CONTROL_PORT) != NO_CONTROLLER && write(CONTROL_PORT, WRITE_CONFIGURATION) &&
           write(DATA_PORT, CONFIGURATION);
}

bool send(Port port, uint8_t byte) {
    auto channels = CHANNELS.lock();
    drain(*channels);
    (*channels)[std::to_underlying(port)].answers.clear();
    if ((port == Port::Mouse && !write(CONTROL_PORT, WRITE_TO_MOUSE)) || !write(DATA_PORT, byte))
        return false;
    channels.unlock();

    // Input that was already on its way may come first.
    for (size_t count = 0; count < LONGEST_BURST; ++count) {
        const uint8_t answer = receive(port).value_or(RESEND);
        if (answer == ACKNOWLEDGE || answer == RESEND)
            return answer == ACKNOWLEDGE;
    }
    return false;
}

std::optional<uint8_t> receive(Port port) {
    std::optional<uint8_t> answer;
    const auto arrived = [&] {
        const auto channels = CHANNELS.lock();
        drain(*channels);
        answer = (*channels)[std::to_underlying(port)].answers.pop();
        return answer.has_value();
    };
    return wait_until(ANSWER_TIMEOUT_MS, arrived) ? answer : std::nullopt;
}

base::Result<> listen(Port port, void (*listener)(uint8_t byte)) {
    constexpr auto serve = [] { drain(*CHANNELS.lock()); };
    (*CHANNELS.lock())[std::to_underlying(port)].listener = listener;
    if (!idt::register_irq(port == Port::Mouse ? MOUSE_LINE : KEYBOARD_LINE, serve))
        return std::unexpected("interrupt line unavailable");

    // The line is edge-triggered: a byte that is already waiting would never be announced.
    serve();
    return {};
}

std::optional<uint8_t> poll_keyboard_unlocked() {
    POLLED = true;
    const uint8_t status = port::inb(CONTROL_PORT);
    if (!(status & OUTPUT_FULL))
        return std::nullopt;
    const uint8_t byte = port::inb(DATA_PORT);
    return status & FROM_MOUSE ? std::nullopt : std::optional(byte);
}

} // namespace drivers::ps2
