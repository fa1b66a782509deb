#include "drivers/dma.h"

#include <algorithm>

#include "base/try.h"
#include "memory/pmm.h"

namespace drivers {

std::optional<Dma> Dma::alloc(size_t pages) {
    const uint64_t phys = TRY(memory::pmm::alloc_contiguous(pages));
    Dma block{phys, memory::direct_map(phys), pages};
    std::ranges::fill(block.bytes(), 0);
    return block;
}

Dma::~Dma() {
    if (pages_ != 0)
        memory::pmm::free_contiguous(phys_, pages_);
}

} // namespace drivers
