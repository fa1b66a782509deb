#include "gfx/video_window.h"

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/smp.h"
#include "base/panic.h"
#include "memory/paging.h"

namespace gfx::display {

namespace cpu = arch::x86_64::cpu;
namespace paging = memory::paging;
using memory::PAGE_SIZE;

bool VideoWindow::reserve(uint64_t pages) const {
    return paging::prepare_tables(base_, pages * PAGE_SIZE).has_value();
}

void VideoWindow::point_at(uint64_t first_frame, uint64_t pages) {
    for (uint64_t page = 0; page < mapped_pages_; ++page)
        paging::unmap_page_in(paging::KERNEL_ROOT, base_ + page * PAGE_SIZE);

    const uint64_t flags = paging::WRITABLE | paging::NO_EXECUTE | page_flags_;
    for (uint64_t offset = 0; offset < pages * PAGE_SIZE; offset += PAGE_SIZE) {
        const auto mapped = paging::map_page_in(paging::KERNEL_ROOT, base_ + offset, first_frame + offset, flags);
        base::ensure(mapped.has_value(), "video window not reserved");
    }

    // This thread may have moved between processors on the way, so this one's TLB is emptied like all the others.
    if (mapped_pages_ != 0)
        arch::x86_64::smp::run_on_all([] { cpu::write_cr3(cpu::read_cr3()); });
    mapped_pages_ = pages;
}

} // namespace gfx::display
