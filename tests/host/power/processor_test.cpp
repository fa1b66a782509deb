// HWP and the temperature sensors, against models of the processors.
#include <gtest/gtest.h>
#include <map>

#include "drivers/cpupower/processor.h"

namespace {

using namespace drivers::cpupower;

constexpr uint32_t CORE_SENSOR = 0x01;
constexpr uint32_t PACKAGE_SENSOR = 0x41;
constexpr uint32_t HWP_WITH_PREFERENCE = 0x480;

// As on the real chip, touching a register that it lacks is a fault.
struct Chip final : Processor {
    Chip(std::string_view vendor, uint32_t family, uint32_t model, uint32_t features)
        : facts{vendor, family, model, false, features} {}

    Identity identity() override { return facts; }

    uint64_t read_msr(uint32_t number) override {
        EXPECT_TRUE(msrs.contains(number)) << number;
        return msrs[number];
    }

    void write_msr(uint32_t number, uint64_t value) override {
        EXPECT_TRUE(msrs.contains(number)) << number;
        msrs[number] = value;
    }

    uint32_t read_config(uint8_t device, uint8_t function, uint8_t offset) override {
        const bool through_smn = device == 0 && function == 0 && offset == 0x64 && smn_index == 0x59800;
        const bool in_northbridge = device == 0x18 && function == 3 && offset == 0xA4;
        return (facts.family >= 0x17 ? through_smn : in_northbridge) ? amd_sensor : UINT32_MAX;
    }

    void write_config(uint8_t device, uint8_t function, uint8_t offset, uint32_t value) override {
        EXPECT_EQ(std::tuple(device, function, offset), std::tuple(0, 0, 0x60));
        smn_index = value;
    }

    Identity facts;
    std::map<uint32_t, uint64_t> msrs;
    uint32_t smn_index = 0;
    uint32_t amd_sensor = 0;
};

TEST(Profiles, ParseExactWordsInBothLanguages) {
    EXPECT_EQ(parse_profile("performance"), Profile::Performance);
    EXPECT_EQ(parse_profile("dengeli"), Profile::Balanced);
    EXPECT_EQ(parse_profile("tasarruf"), Profile::PowerSave);
    for (const auto word : {"Performance", " balanced", "power save", ""})
        EXPECT_FALSE(parse_profile(word)) << word;
}

TEST(Hwp, NeedsRealIntelHardwareWithAnEnergyPreference) {
    Chip chip{"GenuineIntel", 6, 0x8E, HWP_WITH_PREFERENCE};
    EXPECT_TRUE(supports_hwp(chip));
    chip.facts.under_hypervisor = true;
    EXPECT_FALSE(supports_hwp(chip));

    for (Chip other : {Chip{"GenuineIntel", 6, 0x8E, 0x80}, Chip{"AuthenticAMD", 0x19, 0, HWP_WITH_PREFERENCE}})
        EXPECT_FALSE(supports_hwp(other));
}

TEST(Hwp, RequestsTheWholeRangeWithTheProfilesPreference) {
    const std::pair<Profile, uint64_t> cases[] = {
        {Profile::Performance, 0x00002A01}, {Profile::Balanced, 0x80002A01}, {Profile::PowerSave, 0xFF002A01}};
    for (const auto& [profile, request] : cases) {
        Chip chip{"GenuineIntel", 6, 0x8E, HWP_WITH_PREFERENCE};
        chip.msrs = {{0x770, 0}, {0x771, 0x01081C2A}, {0x774, UINT64_MAX}};
        request_profile(chip, profile);
        EXPECT_EQ(chip.msrs[0x770], 1u);
        EXPECT_EQ(chip.msrs[0x774], request);
    }
}

TEST(Temperature, IntelCountsDownFromTjMax) {
    constexpr uint64_t READOUT_55 = 0x80370000;
    struct Case {
        uint32_t model, features;
        std::map<uint32_t, uint64_t> msrs;
        std::optional<int32_t> degrees;
    };
    const Case cases[] = {
        {0x8E, PACKAGE_SENSOR, {{0x1A2, 105 << 16}, {0x1B1, READOUT_55}}, 50},
        {0x8E, CORE_SENSOR, {{0x1A2, 200 << 16}, {0x19C, READOUT_55}}, 45},
        {0x17, CORE_SENSOR, {{0x19C, READOUT_55}}, 45},
        {0x8E, CORE_SENSOR, {{0x1A2, 0}, {0x19C, 0x00370000}}, {}},
        {0x8E, 0, {}, {}},
    };
    for (const Case& row : cases) {
        Chip chip{"GenuineIntel", 6, row.model, row.features};
        chip.msrs = row.msrs;
        EXPECT_EQ(read_temperature(chip), row.degrees) << "case " << &row - cases;
        chip.facts.under_hypervisor = true;
        EXPECT_FALSE(read_temperature(chip));
    }
}

TEST(Temperature, AmdDependsOnTheFamily) {
    const std::tuple<uint32_t, uint32_t, std::optional<int32_t>> cases[] = {
        {0x19, 0x2D000000, 45}, {0x19, 0x2D080000, -4}, {0x15, 0x2D080000, 45},
        {0x0F, 0x2D000000, {}}, {0x15, UINT32_MAX, {}},
    };
    for (const auto& [family, sensor, degrees] : cases) {
        Chip chip{"AuthenticAMD", family, 0, 0};
        chip.amd_sensor = sensor;
        EXPECT_EQ(read_temperature(chip), degrees) << family << ' ' << sensor;
    }
}

} // namespace
