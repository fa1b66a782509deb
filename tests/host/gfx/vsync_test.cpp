// The emulator has no vertical blank worth the name, so it is looked for in a model of the display engine.
#include <gtest/gtest.h>
#include <map>

#include "drivers/gpu/mode.h"
#include "drivers/gpu/vsync.h"
#include "drivers/gpu/vsync_signals.h"
#include "tests/support/log.h"

namespace {

using namespace drivers::gpu;

// Time passes only when the clock is read.
struct Engine final : vsync::Signals {
    static constexpr uint64_t TOTAL_LINES = 1125;

    uint64_t now = 0;
    uint64_t period_ns = 16'666'667;
    uint64_t first_blank_line = 1080;
    bool has_vga = true;
    std::map<uint32_t, uint32_t> intel;   // registers that stand still; empty: no Intel GPU
    uint32_t counting_register = 0x72000; // pipe C's scan line

    uint32_t line() const { return now % period_ns * TOTAL_LINES / period_ns; }

    uint64_t now_ns() override { return now += 5000; }
    std::optional<uint16_t> intel_device() override { return intel.empty() ? std::nullopt : std::optional(0x46A6); }
    uint32_t read_intel(uint32_t offset) override { return offset == counting_register ? line() : intel[offset]; }
    uint8_t read_vga_status() override { return !has_vga ? 0xFF : line() >= first_blank_line ? 0x09 : 0x01; }
};

std::string detect(Engine& engine) {
    support::take_log();
    vsync::choose_source(engine, 1000);
    return support::take_log();
}

TEST(Vsync, PrefersAnIntelPipeThatCounts) {
    Engine engine;
    engine.intel = {{0x70008, 0xFFFFFFFF}, {0x71008, 1u << 31}, {0x72008, 1u << 31}, {0x6F00C, 1124 << 16 | 1079}};
    EXPECT_EQ(detect(engine), "vsync: Intel pipe 1 scanline counter not usable\n"
                              "vsync: Intel 46a6 pipe C, 1080 active lines, 60 Hz\n");
    EXPECT_EQ(vsync::SOURCE, vsync::INTEL_SCAN_LINE);
    EXPECT_NEAR(vsync::PERIOD_US, 16'666, 5);

    vsync::wait_for_blank(engine);
    EXPECT_GE(engine.line(), 1080u);

    engine.intel[0x6F00C] = 0xFFFFFFFF;
    EXPECT_TRUE(detect(engine).contains("pipe C, 1000 active lines"));
}

TEST(Vsync, TakesTheVgaBitOnlyIfItLooksLikeADisplay) {
    constexpr std::string_view NONE = "vsync: no vertical blank source, presenting without vsync\n";
    const std::tuple<uint64_t, uint64_t, std::string_view> CASES[] = {
        {13'333'333, 1080, "vsync: VGA retrace bit, 75 Hz\n"},
        {41'666'667, 1080, NONE}, // too slow
        {2'000'000, 1080, NONE},  // too fast
        {16'666'667, 700, NONE},  // blank for too long
    };
    for (const auto& [period_ns, first_blank_line, logged] : CASES) {
        Engine engine;
        engine.period_ns = period_ns;
        engine.first_blank_line = first_blank_line;
        EXPECT_EQ(detect(engine), logged);
    }

    Engine engine;
    EXPECT_FALSE(vsync::measure(engine, [&] { return engine.now % 20'000'000 % 12'000'000 < 100'000; })) << "uneven";
    engine.has_vga = false;
    EXPECT_EQ(detect(engine), NONE);
}

TEST(Vsync, GivesUpAfterEightTimeOutsInARow) {
    Engine engine;
    detect(engine);
    const auto wait = [&](int times, bool signal_alive) {
        engine.first_blank_line = signal_alive ? 1080 : Engine::TOTAL_LINES;
        const uint64_t start = engine.now;
        while (times-- > 0)
            vsync::wait_for_blank(engine);
        return engine.now - start;
    };

    EXPECT_NEAR(wait(7, false), 7 * 25'000'000, 200'000);
    wait(1, true);
    wait(7, false);
    vsync::ENABLED = false;
    EXPECT_EQ(wait(1, false), 0u);
    vsync::ENABLED = true;
    EXPECT_EQ(vsync::SOURCE, vsync::VGA_RETRACE);

    wait(1, false);
    EXPECT_EQ(support::take_log(), "vsync: no vertical blank for 8 frames, disabled\n");
    EXPECT_EQ(wait(1, true), 0u);
}

TEST(Modes, SkipWhatDoesNotParse) {
    EXPECT_EQ(parse_modes("1920x1080,oops,+800x600,800X600,800x,x600,800x600x,-1x1,4294967296x1, 1x1,"),
              (std::vector<Mode>{{1920, 1080}, {800, 600}}));
}

} // namespace
