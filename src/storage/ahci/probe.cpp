#include "drivers/pci.h"
#include "storage/ahci/ahci.h"
#include "storage/ahci/registers.h"
#include "storage/registry.h"

namespace storage::ahci {
namespace {

constexpr uint8_t MASS_STORAGE = 0x01;
constexpr uint8_t SATA = 0x06;
constexpr uint8_t AHCI_INTERFACE = 0x01;

} // namespace

void probe() {
    uint64_t registered = 0;
    for (const drivers::pci::Device& function : drivers::pci::find_all(MASS_STORAGE, SATA)) {
        if (function.prog_if != AHCI_INTERFACE || !function.is_endpoint())
            continue;

        function.enable();
        if (const auto controller = function.map_bar(REGISTER_BAR, REGISTER_BYTES)) {
            const std::vector<DeviceHandle> disks = find_disks(*controller, registered);
            std::ranges::for_each(disks, register_disk);
            registered += disks.size();
        }
    }
}

} // namespace storage::ahci
