#include "drivers/registers.h"

#include <atomic>

#include "arch/x86_64/port.h"
#include "memory/paging.h"

namespace drivers {
namespace {

using namespace arch::x86_64;

// A 64-bit register is reached as two halves, low first: many controllers refuse wider accesses.
class HalvingBus : public Bus {
public:
    uint64_t read(uint64_t address, size_t width) final {
        if (width < 8)
            return read_narrow(address, width);
        const uint64_t low = read_narrow(address, 4);
        return low | uint64_t{read_narrow(address + 4, 4)} << 32;
    }

    void write(uint64_t address, size_t width, uint64_t value) final {
        write_narrow(address, width, static_cast<uint32_t>(value));
        if (width == 8)
            write_narrow(address + 4, width, static_cast<uint32_t>(value >> 32));
    }

private:
    virtual uint32_t read_narrow(uint64_t address, size_t width) = 0;
    virtual void write_narrow(uint64_t address, size_t width, uint32_t value) = 0;
};

class MemoryBus final : public HalvingBus {
    template <class T>
    static volatile T& cell(uint64_t address) {
        return *reinterpret_cast<volatile T*>(address);
    }

    uint32_t read_narrow(uint64_t address, size_t width) override {
        const uint32_t value = width == 1   ? cell<uint8_t>(address)
                               : width == 2 ? cell<uint16_t>(address)
                                            : cell<uint32_t>(address);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return value;
    }

    void write_narrow(uint64_t address, size_t width, uint32_t value) override {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        switch (width) {
        case 1: cell<uint8_t>(address) = value; break;
        case 2: cell<uint16_t>(address) = value; break;
        default: cell<uint32_t>(address) = value;
        }
    }
};

class PortBus final : public HalvingBus {
    uint32_t read_narrow(uint64_t address, size_t width) override {
        return width == 1 ? port::inb(address) : width == 2 ? port::inw(address) : port::inl(address);
    }

    void write_narrow(uint64_t address, size_t width, uint32_t value) override {
        switch (width) {
        case 1: return port::outb(address, value);
        case 2: return port::outw(address, value);
        default: return port::outl(address, value);
        }
    }
};

constinit MemoryBus MEMORY;
constinit PortBus PORTS;

} // namespace

base::Result<Window> Window::map(uint64_t physical, uint64_t length) {
    return Window{MEMORY, TRY(memory::paging::map_physical(physical, length, memory::paging::CACHE_DISABLE))};
}

Window Window::ports(uint16_t first) {
    return Window{PORTS, first};
}

} // namespace drivers
