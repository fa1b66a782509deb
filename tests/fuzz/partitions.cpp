// The partition-table reader, on a disk of each native block size. No partition may reach outside the disk.
#include "storage/partition_table.h"
#include "tests/support/memory_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const uint64_t block_size : {512, 4096}) {
        support::MemoryDisk disk{{data, data + size}, {.block_size = block_size}};
        for (const auto& entry : storage::read_partition_table(disk).value_or(std::vector<storage::TableEntry>{}))
            base::ensure(entry.length > 0 && storage::fits(entry.start, entry.length, disk.sectors()),
                         "outside the disk");
    }
    return 0;
}
