// The FAT32 driver. The input is the volume.
#include "fs/fat32/fat32.h"

#include "fs/fat_volume.h"
#include "tests/fuzz/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto disk = fuzz::disk_of(data, size);
    if (auto driver = fs::fat32::Fat32::mount(disk, support::FIXED_CLOCKS.local_time)) {
        fs::FatVolume volume{"fat32", std::move(*driver), {disk, support::FIXED_CLOCKS}};
        fuzz::exercise(volume);
    }
    return 0;
}
