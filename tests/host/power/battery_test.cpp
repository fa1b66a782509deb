// Decoding of battery packages, and the figures derived from them.
#include <gtest/gtest.h>

#include "aml/value.h"
#include "drivers/battery/record.h"

namespace {

using namespace drivers::battery;
using aml::Value;

constexpr uint64_t UNKNOWN = 0xFFFFFFFF;

aml::Elements integers(std::initializer_list<uint64_t> numbers) {
    aml::Elements elements;
    for (const uint64_t number : numbers)
        elements.push_back(Value::integer(number));
    return elements;
}

TEST(Battery, ReadsBothInformationLayouts) {
    const std::pair<InfoLayout, aml::Elements> layouts[] = {
        {InfoLayout::Bif, integers({0, 5000, 4000, 1, 11100, 0, 0, 0, 0})},
        {InfoLayout::Bix, integers({1, 0, 5000, 4000, 1, 11100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (auto [layout, elements] : layouts) {
        elements.push_back(Value::string(" Model\u00A0"));
        elements.push_back(Value::buffer({'A', 'B', 0, 'C'}));
        elements.push_back(Value::integer(1));

        Battery battery;
        apply_info(battery, elements, layout);
        EXPECT_TRUE(battery.mwh);
        EXPECT_EQ(std::tuple(battery.design_capacity, battery.full_capacity, battery.design_voltage),
                  std::tuple(5000u, 4000u, 11100u));
        EXPECT_EQ(std::tuple(battery.model, battery.serial, battery.kind, battery.oem),
                  std::tuple("Model", "AB", "", ""));
    }
}

TEST(Battery, ShowsFirmwareTextWithItsControlCharactersEscaped) {
    const std::pair<Value, std::string_view> cases[] = {
        {Value::string(" \x1b[2J\x1b[31mCell 3\a "), "\\x1b[2J\\x1b[31mCell 3\\x07"},
        {Value::buffer({0x1B, 'c', 0x9B, '1', 'J', 0, 0x1B}), "\\x1bc\\u{9b}1J"},
    };
    for (const auto& [model, shown] : cases) {
        aml::Elements elements = integers({0, 0, 0, 0, 0, 0, 0, 0, 0});
        elements.push_back(model);
        Battery battery;
        apply_info(battery, elements, InfoLayout::Bif);
        EXPECT_EQ(battery.model, shown);
    }
}

TEST(Battery, DerivesChargeAndTime) {
    struct Case {
        uint64_t design, full;
        aml::Elements state;
        std::optional<uint32_t> percent;
        std::optional<uint64_t> minutes;
        std::string_view word;
    };
    const Case cases[] = {
        {5000, 4000, integers({1, 1000, 3000}), 75, 180, "discharging"},
        {5000, 4000, integers({2, 500, 3000}), 75, 120, "charging"},
        {5000, 4000, integers({2, 500, 4500}), 100, 0, "charging"},
        {5000, UNKNOWN, integers({0, 500, 2500}), 50, {}, "idle/full"},
        {5000, 0, integers({1, 0, 2500}), {}, {}, "discharging"},
        {5000, 4000, integers({1, 1000}), {}, {}, "discharging"},
        {0, 1ull << 63, integers({1, 60, 1ull << 62}), 50, 1ull << 62, "discharging"},
    };
    for (const Case& row : cases) {
        Battery battery;
        apply_info(battery, integers({1, row.design, row.full}), InfoLayout::Bif);
        apply_state(battery, row.state);
        EXPECT_EQ(std::tuple(battery.percent(), battery.minutes_left(), battery.state_word()),
                  std::tuple(row.percent, row.minutes, row.word))
            << "case " << &row - cases;
    }
}

} // namespace
