// The emulator has no NVIDIA GPU, so its configuration space is modelled here.
#include <gtest/gtest.h>
#include <map>

#include "drivers/dgpu_power.h"
#include "tests/support/log.h"

namespace {

using drivers::dgpu::power_down_unused;

constexpr uint8_t COMMAND = 0x04;
constexpr uint8_t POWER_CONTROL = 0x64;

struct Dword {
    uint32_t value = 0;
    uint32_t writable = 0;

    bool operator==(const Dword&) const = default;
};

struct Gpu {
    uint16_t device_id;
    uint16_t vendor_id = 0x10DE;
    uint8_t class_ = 0x03;
    uint8_t bus = 0x1A;
    uint8_t device = 0;
    uint8_t function = 0;
    std::vector<uint8_t> power_capabilities{0x60};

    // 16 MiB at 0xA0000000, 8 GiB at 0x4000000000, and some ports.
    mutable std::map<uint8_t, Dword> space{{COMMAND, {0x0007, 0xFFFF}},  {0x10, {0xA0000000, 0xFF000000}},
                                           {0x14, {0x0000000C, 0}},      {0x18, {0x40, 0xFFFFFFFE}},
                                           {0x24, {0x3001, 0xFFFFFF80}}, {POWER_CONTROL, {0x0108, 0x0103}}};

    uint32_t read(uint8_t offset) const { return space.contains(offset) ? space[offset].value : 0; }

    void write(uint8_t offset, uint32_t value) const {
        EXPECT_FALSE(offset >= 0x10 && offset <= 0x24 && read(COMMAND) & 3) << "a BAR moved while it was decoding";
        Dword& dword = space.at(offset);
        dword.value = (dword.value & ~dword.writable) | (value & dword.writable);
    }

    std::vector<uint8_t> capabilities(uint8_t id) const {
        return id == 1 ? power_capabilities : std::vector<uint8_t>{};
    }
};

TEST(DiscreteGpus, StayOnOnlyWhenTheyHoldTheFramebuffer) {
    const std::pair<std::optional<uint64_t>, bool> CASES[] = {
        {0xA0000000, true},   {0xA0FFFFFF, true},    {0xA1000000, false}, {0x9FFFFFFF, false},  {0x4000000000, true},
        {0x41FFFFFFFF, true}, {0x4200000000, false}, {0x3000, false},     {std::nullopt, false}};

    for (const auto& [framebuffer, stays_on] : CASES) {
        const std::vector<Gpu> gpus{{0x25A2}};
        auto expected = gpus[0].space;
        expected[POWER_CONTROL].value |= stays_on ? 0 : 3;

        support::take_log();
        EXPECT_EQ(power_down_unused(gpus, framebuffer), stays_on ? 0u : 1u);
        EXPECT_EQ(gpus[0].space, expected);
        EXPECT_EQ(support::take_log(),
                  stays_on ? "dgpu: 25a2 drives the display, left on\n" : "dgpu: NVIDIA 25a2 at 1a:00.0 -> D3\n");
    }
}

TEST(DiscreteGpus, CountOnlyWhenTheyReachD3) {
    std::vector<Gpu> gpus{{.device_id = 1, .vendor_id = 0x8086},
                          {.device_id = 2, .class_ = 0x04},
                          {.device_id = 3, .power_capabilities = {}},
                          {.device_id = 4},
                          {.device_id = 5}};
    gpus[3].space[POWER_CONTROL].writable = 0;

    support::take_log();
    EXPECT_EQ(power_down_unused(gpus, 0xC0000000), 1u);
    EXPECT_EQ(support::take_log(), "dgpu: NVIDIA 0004 at 1a:00.0 -> D0\ndgpu: NVIDIA 0005 at 1a:00.0 -> D3\n");
}

} // namespace
