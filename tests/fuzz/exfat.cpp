// The exFAT driver and its checker. The input is the volume.
#include "fs/exfat/exfat.h"

#include "fs/fat_volume.h"
#include "tests/fuzz/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool repair : {false, true}) {
        const auto disk = fuzz::disk_of(data, size);
        auto driver = fs::exfat::Exfat::mount(disk, support::FIXED_CLOCKS.local_time);
        if (!driver)
            return 0;

        fs::FatVolume volume{"exfat", std::move(*driver), {disk, support::FIXED_CLOCKS}};
        (void)volume.check([](std::string_view) {}, repair);
        if (!repair)
            fuzz::exercise(volume);
    }
    return 0;
}
