// Gives the interpreter the kernel's clock, address spaces and drivers. `NOTIFICATIONS` guards the queue of Notify
// events; PCI configuration space, CMOS and the embedded controller have their own drivers' locks.
#include "aml/machine.h"

#include "aml/aml.h"
#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "base/math.h"
#include "base/try.h"
#include "boot/boot.h"
#include "drivers/display_memory.h"
#include "drivers/ec/ec.h"
#include "drivers/pci.h"
#include "drivers/rtc.h"
#include "memory/paging.h"
#include "sched/sched.h"
#include "sync/spin_lock.h"

namespace aml {
namespace {

namespace port = arch::x86_64::port;
namespace tsc = arch::x86_64::tsc;

constexpr size_t MAX_NOTIFICATIONS = 64;

// Left below the interpreter's last check, for copying or printing a nested value, a driver and an interrupt.
constexpr size_t STACK_RESERVE = 24 << 10;

constinit sync::SpinLock<std::vector<Notification>> NOTIFICATIONS;

// One access of the full width, even where the firmware has put a region at an odd address.
template <class Word>
struct [[gnu::packed]] Unaligned {
    volatile Word word;
};

template <class Word>
Unaligned<Word>& at(uint64_t address) {
    return *reinterpret_cast<Unaligned<Word>*>(address);
}

// The one way that AML reaches memory. A table may name any address, but only what the memory map leaves to the
// firmware and to devices is reached: never a byte of the kernel's RAM, which a region there could read or change,
// nor of the memory that a display adapter shows now, whichever mode it is in.
std::optional<uint64_t> map(uint64_t address, size_t width) {
    if (!boot::is_firmware_or_device(address, width) || drivers::display_memory::overlaps(address, width))
        return std::nullopt;
    const auto mapped = memory::paging::map_physical(address, width, memory::paging::CACHE_DISABLE);
    return mapped ? std::optional{*mapped} : std::nullopt;
}

class Machine final : public Platform {
public:
    uint64_t now_ns() override { return tsc::now_ns(); }
    void stall_us(uint64_t microseconds) override { tsc::busy_wait_us(microseconds); }
    void sleep_ms(uint64_t milliseconds) override { sched::sleep_ms(milliseconds); }

    size_t stack_budget() override {
        const size_t left = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - sched::current_stack().bottom;
        return base::saturating_sub(left, STACK_RESERVE);
    }

    void notify(NodeIndex node, uint64_t value) override {
        const auto pending = NOTIFICATIONS.lock();
        if (pending->size() < MAX_NOTIFICATIONS)
            pending->push_back({node, value});
    }

    std::optional<uint64_t> read_memory(uint64_t address, size_t width) override {
        const uint64_t mapped = TRY(map(address, width));
        switch (width) {
        case 1: return uint64_t{at<uint8_t>(mapped).word};
        case 2: return uint64_t{at<uint16_t>(mapped).word};
        case 4: return uint64_t{at<uint32_t>(mapped).word};
        default: return uint64_t{at<uint64_t>(mapped).word};
        }
    }

    bool write_memory(uint64_t address, size_t width, uint64_t value) override {
        const auto mapped = map(address, width);
        if (!mapped)
            return false;
        switch (width) {
        case 1: at<uint8_t>(*mapped).word = value; break;
        case 2: at<uint16_t>(*mapped).word = value; break;
        case 4: at<uint32_t>(*mapped).word = value; break;
        default: at<uint64_t>(*mapped).word = value; break;
        }
        return true;
    }

    uint32_t read_port(uint16_t number, size_t width) override {
        switch (width) {
        case 1: return port::inb(number);
        case 2: return port::inw(number);
        default: return port::inl(number);
        }
    }

    void write_port(uint16_t number, size_t width, uint32_t value) override {
        switch (width) {
        case 1: return port::outb(number, value);
        case 2: return port::outw(number, value);
        default: return port::outl(number, value);
        }
    }

    uint32_t read_pci(PciLocation location, uint8_t offset) override {
        return drivers::pci::read_config(location.bus, location.device, location.function, offset);
    }

    void write_pci(PciLocation location, uint8_t offset, uint32_t value) override {
        drivers::pci::write_config(location.bus, location.device, location.function, offset, value);
    }

    uint8_t read_cmos(uint8_t index) override { return drivers::rtc::read_cmos(index); }
    void write_cmos(uint8_t index, uint8_t value) override { drivers::rtc::write_cmos(index, value); }

    bool has_ec() override { return drivers::ec::is_configured(); }
    void configure_ec(uint16_t data, uint16_t command) override { drivers::ec::configure(data, command); }
    std::optional<uint8_t> read_ec(uint8_t address) override { return drivers::ec::read(address); }
    bool write_ec(uint8_t address, uint8_t value) override { return drivers::ec::write(address, value); }
};

constinit Machine MACHINE;

} // namespace

Platform& machine() {
    return MACHINE;
}

std::vector<Notification> take_notifications() {
    return std::exchange(*NOTIFICATIONS.lock(), {});
}

} // namespace aml
