#include "storage/init.h"

#include "storage/ahci/ahci.h"
#include "storage/ata/ata.h"
#include "storage/nvme/nvme.h"
#include "storage/registry.h"

namespace storage {

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    ata::probe();
    ahci::probe();
    nvme::probe();
    return publish_boot_disks(detail);
}

} // namespace storage
