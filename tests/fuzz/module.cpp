// Module files. Whatever the loader accepts must be safe to map and to enter.
#include <cstdlib>

#include "kernel/module/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = kernel::module::build_image({data, size}, memory::MODULES_BASE);
    if (!image)
        return 0;

    for (const kernel::elf::Segment& segment : image->layout.segments) {
        if (segment.first_page() >= segment.end_page() || segment.end_page() > image->bytes.size())
            std::abort();
    }
    if (image->layout.entry >= image->bytes.size())
        std::abort();
    return 0;
}
