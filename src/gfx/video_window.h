// A fixed range of kernel addresses through which video memory is reached, and which is pointed at other memory when
// the mode changes. The display's lock guards it.
#pragma once

#include <cstdint>

namespace gfx::display {

class VideoWindow {
public:
    constexpr VideoWindow(uint64_t base, uint64_t page_flags) : base_(base), page_flags_(page_flags) {}

    // Makes sure that `point_at` can map that many pages. It changes no mapping.
    [[nodiscard]] bool reserve(uint64_t pages) const;

    // Replaces the mapping. It cannot fail once the pages are reserved.
    void point_at(uint64_t first_frame, uint64_t pages);

    uint64_t base() const { return base_; }

private:
    uint64_t base_;
    uint64_t page_flags_;
    uint64_t mapped_pages_ = 0;
};

} // namespace gfx::display
