// The byte protocol of the ACPI embedded controller interface, over its two registers.
#pragma once

#include <cstdint>
#include <optional>

namespace drivers::ec {

// Bits of the status register.
constexpr uint8_t OUTPUT_FULL = 1 << 0; // a byte waits in the data register
constexpr uint8_t INPUT_FULL = 1 << 1;  // the controller has not taken the last byte yet
constexpr uint8_t EVENT_PENDING = 1 << 5;

enum class Command : uint8_t { Read = 0x80, Write = 0x81, Query = 0x84 };

class Registers {
public:
    virtual uint8_t status() = 0;
    virtual void write_command(Command command) = 0;
    virtual uint8_t read_data() = 0;
    virtual void write_data(uint8_t byte) = 0;
    virtual uint64_t now_ns() = 0;

protected:
    ~Registers() = default;
};

// Each transaction fails at the first step for which the controller needs more than 50 ms.
class Protocol {
public:
    explicit Protocol(Registers& registers) : registers_(registers) {}

    std::optional<uint8_t> read(uint8_t address);
    bool write(uint8_t address, uint8_t value);
    std::optional<uint8_t> query();

private:
    bool wait(uint8_t bit, bool set);
    bool begin(Command command);
    bool send(uint8_t byte);
    std::optional<uint8_t> receive();

    Registers& registers_;
};

} // namespace drivers::ec
