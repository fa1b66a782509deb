// Who may open one more window: the user's programs, however many, leave the system's part.
#include <gtest/gtest.h>

#include "gui/window_pool.h"

namespace gui {
namespace {

constexpr uint64_t PIXELS = 64'000'000;
constexpr WindowPool POOL{PIXELS};
constexpr uint64_t SMALL = 240 * 120;

// Opens windows of `pixels` for programs of one owner, each program as many as it may, until the pool refuses a
// new program; says how many were opened.
size_t fill(bool system, WindowLoad& mine, WindowLoad& others, uint64_t pixels) {
    size_t opened = 0;
    for (size_t program = 0; program < 1000; ++program) {
        size_t of_program = 0;
        while (system ? POOL.admits(true, of_program, mine, others, pixels)
                      : POOL.admits(false, of_program, others, mine, pixels)) {
            ++of_program;
            ++mine.windows;
            mine.pixels += pixels;
        }
        if (of_program == 0)
            return opened;
        opened += of_program;
    }
    return opened;
}

// A user who fills the desktop with small windows, or with large ones, from many programs, leaves root's programs
// their eighth of the windows and of the pixels; root's take what else is free, and each program is bounded.
TEST(WindowPool, TheUsersProgramsLeaveTheSystemsPart) {
    for (const uint64_t pixels : {SMALL, uint64_t{1920 * 1200}}) {
        SCOPED_TRACE(pixels);
        WindowLoad system, users;
        fill(false, users, system, pixels);
        EXPECT_LE(users.windows, WindowPool::WINDOWS - POOL.system_windows());
        EXPECT_LE(users.pixels, PIXELS - POOL.system_pixels());

        EXPECT_FALSE(POOL.admits(false, 0, system, users, pixels));
        EXPECT_TRUE(POOL.admits(true, 0, system, users, SMALL));
        const size_t systems = fill(true, system, users, SMALL);
        EXPECT_GE(systems, POOL.system_windows() - 1);
        EXPECT_LE(users.windows + system.windows, WindowPool::WINDOWS);
        EXPECT_LE(users.pixels + system.pixels, PIXELS);
    }

    EXPECT_FALSE(POOL.admits(true, WindowPool::WINDOWS_OF_A_PROGRAM, {}, {}, SMALL));
    EXPECT_TRUE(POOL.admits(false, WindowPool::WINDOWS_OF_A_PROGRAM - 1, {}, {}, SMALL));
    EXPECT_FALSE(POOL.admits(false, 0, {}, {}, PIXELS));
    EXPECT_FALSE(POOL.admits(true, 0, {}, {}, PIXELS + 1));
}

} // namespace
} // namespace gui
