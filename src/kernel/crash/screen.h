// The picture of the crash screen. It needs no heap and no hardware, and is painted band by band.
#pragma once

#include "gfx/canvas.h"
#include "kernel/crash/report.h"

namespace kernel::crash {

struct Screen {
    const Report& report;
    std::string_view saved_path; // empty while the report is not on the disk
    std::string_view log;
    uint64_t uptime_seconds;
    int32_t height;

    // Paints the rows from `top` on. The band is as wide as the screen.
    void paint(gfx::canvas::Canvas band, int32_t top) const;
};

} // namespace kernel::crash
