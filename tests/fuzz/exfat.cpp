// The exFAT driver. The input is the volume.
#include "fs/exfat/exfat.h"

#include "fs/fat_volume.h"
#include "tests/fuzz/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto driver = fs::exfat::Exfat::mount(fuzz::disk_of(data, size), support::FIXED_CLOCKS.local_time)) {
        fs::FatVolume volume{"exfat", std::move(*driver)};
        fuzz::exercise(volume);
    }
    return 0;
}
