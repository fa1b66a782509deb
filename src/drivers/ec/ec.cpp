// The embedded controller behind its I/O ports. `LOCK` is held for one whole transaction.
#include "drivers/ec/ec.h"

#include <atomic>

#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "drivers/ec/protocol.h"
#include "log/log.h"
#include "sync/spin_lock.h"

namespace drivers::ec {
namespace {

namespace port = arch::x86_64::port;

struct alignas(uint32_t) Ports {
    uint16_t data;
    uint16_t command; // reads as the status register
};

constinit std::atomic<Ports> PORTS{Ports{0, 0}};
constinit sync::SpinLock<> LOCK;

class PortRegisters final : public Registers {
public:
    uint8_t status() override { return port::inb(ports_.command); }
    void write_command(Command command) override { port::outb(ports_.command, static_cast<uint8_t>(command)); }
    uint8_t read_data() override { return port::inb(ports_.data); }
    void write_data(uint8_t byte) override { port::outb(ports_.data, byte); }
    uint64_t now_ns() override { return arch::x86_64::tsc::now_ns(); }

private:
    const Ports ports_ = PORTS;
};

template <class Answer, class... Arguments>
Answer transact(Answer (Protocol::*transaction)(Arguments...), Arguments... arguments) {
    if (!is_configured())
        return {};
    const auto guard = LOCK.lock();
    PortRegisters registers;
    return (Protocol{registers}.*transaction)(arguments...);
}

} // namespace

void configure(uint16_t data_port, uint16_t command_port) {
    PORTS = {data_port, command_port};
    log::serial("ec: data port {:#x}, command port {:#x}\n", data_port, command_port);
}

bool is_configured() {
    const Ports ports = PORTS;
    return ports.data != 0 || ports.command != 0;
}

std::optional<uint8_t> read(uint8_t address) {
    return transact(&Protocol::read, address);
}

bool write(uint8_t address, uint8_t value) {
    return transact(&Protocol::write, address, value);
}

std::optional<uint8_t> query() {
    return transact(&Protocol::query);
}

} // namespace drivers::ec
