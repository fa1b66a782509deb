// The ext2 driver and its checker. The input is the volume.
#include "fs/ext2_volume.h"
#include "tests/fuzz/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool repair : {false, true}) {
        const auto disk = fuzz::disk_of(data, size);
        auto driver = fs::ext2::Ext2::mount(disk, support::FIXED_CLOCKS.unix_seconds);
        if (!driver)
            return 0;

        fs::Ext2Volume volume{std::move(*driver), {disk, support::FIXED_CLOCKS}};
        (void)volume.check([](std::string_view) {}, repair);
        if (!repair)
            fuzz::exercise(volume);
    }
    return 0;
}
