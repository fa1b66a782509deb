// What a program's window sends to the desktop, and how the desktop's report is read.
#include <gtest/gtest.h>

#include "base/format.h"
#include "tests/support/sandbox.h"
#include "user/src/desktop.h"
#include "user/src/gui.h"

namespace {

using kovra::sys::Call;
using Calls = std::vector<std::string>;

TEST(Window, PresentsOnlyWhatTheDesktopDoesNotHave) {
    const support::Sandbox sandbox;
    Calls calls;
    int64_t result = 0;
    kovra::host::INTERCEPT = [&](Call call, const kovra::sys::Words& words) {
        if (call == Call::WinPresent)
            calls.push_back(base::format("all {}x{}", words[2], words[3]));
        if (call == Call::WinPresentRect)
            calls.push_back(base::format("{:016x} of {:x}", words[3], words[2]));
        return result;
    };

    auto window = kovra::gui::Window::create(32, 16, "test").value();
    window.present();
    window.present();

    window.canvas().fill({9, 2, 1, 1}, 0xFF111111);
    window.canvas().fill({3, 5, 2, 1}, 0xFF222222);
    result = -22;
    window.present();
    result = 0;
    window.present();
    window.present();

    window.resize(16, 32);
    window.present();
    EXPECT_EQ(calls,
              (Calls{"all 32x16", "0003000200070004 of 2000000010", "0003000200070004 of 2000000010", "all 16x32"}));
    EXPECT_EQ(window.surface().pixels[5 * 16 + 4], 0x222222);
}

TEST(Info, KeepsTheLastOfEachKeyUntrimmed) {
    const auto info = kovra::desktop::Info::parse("# a=1\ny=2\r\nx=a=b\nnothing\ny=3\ndark = 0");
    EXPECT_EQ(info.text(), "dark = 0\nx=a=b\ny=3\n");
    EXPECT_EQ(info.get("dark"), std::nullopt);
    EXPECT_FALSE(info.prefs().dark);
}

} // namespace
