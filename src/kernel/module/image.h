// From a module's file to the bytes that will run. Nothing here touches a page table, so it also runs on the host.
#pragma once

#include "base/buffer.h"
#include "base/try.h"
#include "kernel/elf_format.h"

namespace kernel::module {

constexpr uint64_t MAX_IMAGE_BYTES = 16 * 1024 * 1024;

struct Image {
    elf::Layout layout;   // its addresses are offsets into `bytes`
    base::Buffer<> bytes; // whole pages
};

// Lays the segments out and relocates them to run at `address`.
base::Result<Image> build_image(base::Bytes file, uint64_t address);

} // namespace kernel::module
