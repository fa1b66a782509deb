// The handshakes. They poll, since the caller holds a spin lock.
#include "drivers/ec/protocol.h"

namespace drivers::ec {
namespace {

constexpr uint64_t STEP_TIMEOUT_NS = 50'000'000;

} // namespace

std::optional<uint8_t> Protocol::read(uint8_t address) {
    if (!begin(Command::Read) || !send(address))
        return std::nullopt;
    return receive();
}

bool Protocol::write(uint8_t address, uint8_t value) {
    // The next transaction's first wait covers the last byte.
    return begin(Command::Write) && send(address) && send(value);
}

std::optional<uint8_t> Protocol::query() {
    if (!(registers_.status() & EVENT_PENDING) || !begin(Command::Query))
        return std::nullopt;
    const auto event = receive();
    return event == 0 ? std::nullopt : event;
}

bool Protocol::wait(uint8_t bit, bool set) {
    const uint64_t deadline = registers_.now_ns() + STEP_TIMEOUT_NS;
    while (((registers_.status() & bit) != 0) != set) {
        if (registers_.now_ns() > deadline)
            return false;
        __builtin_ia32_pause();
    }
    return true;
}

bool Protocol::begin(Command command) {
    if (!wait(INPUT_FULL, false))
        return false;

    // The late answer to a transaction that timed out must not pass for the answer to this one.
    if (registers_.status() & OUTPUT_FULL)
        registers_.read_data();
    registers_.write_command(command);
    return true;
}

bool Protocol::send(uint8_t byte) {
    if (!wait(INPUT_FULL, false))
        return false;
    registers_.write_data(byte);
    return true;
}

std::optional<uint8_t> Protocol::receive() {
    if (!wait(OUTPUT_FULL, true))
        return std::nullopt;
    return registers_.read_data();
}

} // namespace drivers::ec
