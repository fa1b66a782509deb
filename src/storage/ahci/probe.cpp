// The controllers on the PCI bus, and their interrupt. `CONTROLLERS` is filled by the boot thread before any interrupt
// is hooked and never changes after, so the handler reads it without a lock.
#include <atomic>

#include "drivers/pci.h"
#include "log/log.h"
#include "storage/ahci/ahci.h"
#include "storage/ahci/registers.h"
#include "storage/registry.h"

namespace storage::ahci {
namespace {

constexpr uint8_t MASS_STORAGE = 0x01;
constexpr uint8_t SATA = 0x06;
constexpr uint8_t AHCI_INTERFACE = 0x01;

// More controllers than this are polled.
constexpr size_t MAX_CONTROLLERS = 8;

constinit std::array<Controller, MAX_CONTROLLERS> CONTROLLERS{};
constinit std::atomic<size_t> HOOKED{0};

// One handler for all of them: a pin may be shared, and asking a controller with nothing to say costs one read.
void on_interrupt() {
    const size_t hooked = HOOKED.load(std::memory_order_acquire);
    for (size_t index = 0; index < hooked; ++index)
        take_interrupts(CONTROLLERS[index]);
}

} // namespace

void probe() {
    uint64_t registered = 0;
    for (const drivers::pci::Device& function : drivers::pci::find_all(MASS_STORAGE, SATA)) {
        if (function.prog_if != AHCI_INTERFACE || !function.is_endpoint())
            continue;

        function.enable();
        if (const auto controller = function.map_bar(REGISTER_BAR, REGISTER_BYTES)) {
            const size_t slot = HOOKED.load(std::memory_order_relaxed);
            Controller found;
            const std::vector<DeviceHandle> disks = find_disks(*controller, registered, &found);
            if (!disks.empty() && slot < MAX_CONTROLLERS) {
                CONTROLLERS[slot] = found;
                HOOKED.store(slot + 1, std::memory_order_release);
                if (function.enable_interrupt(on_interrupt))
                    use_interrupts(CONTROLLERS[slot]);
                else
                    log::serial("ahci: {} is polled\n", function);
            }
            std::ranges::for_each(disks, register_disk);
            registered += disks.size();
        }
    }
}

} // namespace storage::ahci
