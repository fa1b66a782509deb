// The backlight PWM, against a model of the GPU's registers.
#include <array>
#include <gtest/gtest.h>

#include "drivers/backlight/pwm.h"

namespace {

using namespace drivers::backlight;

constexpr uint32_t ON = 0x80000000;

struct Gpu final : drivers::Bus {
    uint64_t read(uint64_t address, size_t width) override { return at(address, width); }
    void write(uint64_t address, size_t width, uint64_t value) override { at(address, width) = value; }

    uint32_t& at(uint64_t address, size_t width) {
        EXPECT_EQ(width, 4u);
        EXPECT_TRUE(address == 0xC8250 || address == 0xC8254 || address == 0xC8258) << address;
        return registers.at((address - 0xC8250) / 4);
    }

    std::array<uint32_t, 3> registers;
};

TEST(Backlight, TellsTheLayoutAndChangesOnlyTheDuty) {
    struct Case {
        std::array<uint32_t, 3> before;
        Layout layout;
        std::optional<uint32_t> percent;
        uint32_t wanted;
        std::array<uint32_t, 3> after;
    };
    const Case cases[] = {
        {{ON, 0x1000, 0x800}, Layout::Separate, 50, 25, {ON, 0x1000, 0x400}},
        {{ON, 0xC8000000, 0x64000000}, Layout::Separate, 50, 75, {ON, 0xC8000000, 0x96000000}},
        {{ON, 0x12C00960, 0}, Layout::Packed, 50, 250, {ON, 0x12C012C0, 0}},
        {{0, 0x1000, 0x800}, Layout::None, {}, 25, {0, 0x1000, 0x800}},
        {{ON, 0, 0}, Layout::None, {}, 25, {ON, 0, 0}},
        {{ON, 0x01000200, 0}, Layout::None, {}, 25, {ON, 0x01000200, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        Gpu gpu;
        gpu.registers = row.before;
        const Pwm pwm{drivers::Window{gpu}, detect_layout(drivers::Window{gpu})};

        EXPECT_EQ(pwm.layout, row.layout);
        EXPECT_EQ(pwm.get(), row.percent);
        EXPECT_EQ(pwm.set(row.wanted), row.layout != Layout::None);
        EXPECT_EQ(gpu.registers, row.after);
    }
}

} // namespace
