// The crash screen has nobody to report its own faults to, so it must cope with every size and text.
#include <gtest/gtest.h>

#include "kernel/crash/screen.h"

namespace kernel::crash {
namespace {

std::vector<uint32_t> paint(const Screen& screen, int32_t width, int32_t band_height) {
    std::vector<uint32_t> pixels;
    for (int32_t top = 0; top < screen.height; top += band_height) {
        gfx::canvas::Surface band{width, std::min(band_height, screen.height - top)};
        screen.paint(band.canvas(), top);
        pixels.append_range(band.pixels);
    }
    return pixels;
}

TEST(CrashScreen, BandsJoinWithoutSeamsAtEverySize) {
    std::vector<Line> details(40);
    std::string log = "\n\xFF\n";
    for (Line& line : details) {
        line.append("{}", std::string(log.size() % 300, 'W'));
        log += base::format("İğ {}\n", line.view());
    }

    const Report report{"Çekirdek paniği", details, "panic"};
    for (const auto [width, height] : {std::pair{1, 1}, {90, 200}, {320, 240}, {640, 480}, {500, 1300}}) {
        const Screen screen{report, "/boot/boot/crash/crash-boot-1.log", log, 7, height};
        EXPECT_TRUE(paint(screen, width, 17) == paint(screen, width, height)) << width << "x" << height;
    }
}

TEST(CrashScreen, ShowsTheEndOfALongLog) {
    const Report report{"", {}, "panic"};
    const auto picture_of = [&](const std::string& log) { return paint({report, "", log, 0, 480}, 320, 480); };

    const std::string middle(50, '\n');
    EXPECT_TRUE(picture_of("first" + middle + "last\n") == picture_of("other" + middle + "last\n"));
    EXPECT_FALSE(picture_of("first" + middle + "last\n") == picture_of("first" + middle + "other\n"));
}

} // namespace
} // namespace kernel::crash
