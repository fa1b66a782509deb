// Program files. Whatever the loader accepts must be safe to map as it stands.
#include <cstdlib>

#include "kernel/elf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kernel::elf;

    // Only the head is looked at, so the file may as well be longer than the input.
    constexpr uint64_t FILE_SIZE = 1 << 20;
    const base::Bytes head{data, std::min(size, HEAD_SIZE)};

    if (is_script(head))
        interpreter_command(head);

    const auto layout = parse(head, FILE_SIZE);
    if (!layout)
        return 0;

    uint64_t free_from = memory::USER_IMAGE_BASE;
    for (const Segment& segment : layout->segments) {
        const bool in_memory = free_from <= segment.first_page() && segment.first_page() < segment.end_page() &&
                               segment.end_page() <= memory::USER_MAPPINGS_BASE;
        const bool in_file =
            segment.file_size == 0 || __uint128_t{segment.file_offset} + segment.file_size <= FILE_SIZE;
        if (!in_memory || !in_file || segment.file_size > segment.end_page() - segment.address)
            std::abort();
        free_from = segment.end_page();
    }

    if (layout->entry >= free_from)
        std::abort();
    return 0;
}
