#include "storage/ata/ata.h"
#include "storage/registry.h"

namespace storage::ata {

void probe() {
    using drivers::Window;
    const Channel primary{Window::ports(0x1F0), Window::ports(0x3F6)};
    const Channel secondary{Window::ports(0x170), Window::ports(0x376)};
    std::ranges::for_each(find_disks(std::array{primary, secondary}), register_disk);
}

} // namespace storage::ata
