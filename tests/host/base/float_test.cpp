// The C library's conversions are exact too, so they judge ours.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

#include "base/float.h"
#include "base/text.h"

namespace {

// Random bit patterns, everyday decimals, and each power of two with its neighbours.
std::vector<double> samples() {
    std::mt19937_64 random(1);
    std::vector<double> values;
    for (int round = 0; round < 1500; ++round) {
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(static_cast<double>(random() >> random() % 64) / std::pow(10, random() % 24));
        values.push_back(static_cast<double>(random() % 4096) / 256);
    }
    for (int exponent = -1074; exponent <= 1023; exponent += 3) {
        const double power = std::ldexp(1, exponent);
        values.insert(values.end(), {std::nextafter(power, 0), power, std::nextafter(power, INFINITY)});
    }
    std::erase_if(values, [](double value) { return !std::isfinite(value); });
    return values;
}

template <class... Args>
std::string printed(const char* pattern, Args... args) {
    char text[2048];
    return {text, static_cast<size_t>(std::snprintf(text, sizeof text, pattern, args...))};
}

size_t significant_digits(std::string_view text) {
    return base::trim(base::replace_all(text.substr(0, text.find('e')), ".", ""), "-0").size();
}

TEST(Float, PrintsWithoutExponent) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {3.0, "3"},
        {1e-7, "0.0000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-INFINITY, "-inf"},
        {-12.625, "-12.625"},
        {-NAN, "NaN"},
        {1e23, "100000000000000000000000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(base::float_text(value), text);
}

TEST(Float, ShortestTextReadsBack) {
    for (const double value : samples()) {
        const std::string text = base::float_text(value);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        ASSERT_EQ(base::parse_float(text), value) << text;

        char peer[32];
        const char* end = std::to_chars(peer, std::end(peer), value, std::chars_format::scientific).ptr;
        ASSERT_EQ(significant_digits(text), significant_digits({peer, end})) << text;
    }
}

TEST(Float, FixedPrecisionRoundsTiesToEven) {
    for (size_t index = 0; const double value : samples()) {
        const int precision = ++index % 100 == 0 ? 1200 : index % 20;
        std::string text;
        base::append_fixed(text, value, precision);
        ASSERT_EQ(text, printed("%.*f", precision, value));
    }
}

TEST(Float, ParsingDecidesHalfwayCasesByTheLastDigit) {
    for (size_t index = 0; const double value : samples()) {
        if (++index % 7 != 0)
            continue;
        const long double halfway = (static_cast<long double>(value) + std::nextafter(value, 0)) / 2;
        std::string text = printed("%.800Le", halfway);
        ASSERT_EQ(base::parse_float(text), std::strtod(text.c_str(), nullptr)) << text;
        text.insert(text.find('e'), "1");
        ASSERT_EQ(base::parse_float(text), std::strtod(text.c_str(), nullptr)) << text;
    }
}

// An f32 prints as the fewest digits that read back as that f32, and a text reads as the nearest f32, halfway cases
// included, whatever the double nearest to the text would be.
TEST(Float, SinglePrecision) {
    std::mt19937 random(2);
    std::vector<float> values;
    for (int round = 0; round < 3000; ++round)
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float power = std::ldexp(1.0f, exponent);
        values.insert(values.end(), {std::nextafter(power, 0.0f), power, std::nextafter(power, INFINITY)});
    }
    values.insert(values.end(), {0.0f, -0.0f});
    std::erase_if(values, [](float value) { return !std::isfinite(value); });

    for (const float value : values) {
        std::string text;
        base::append_float32(text, value);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        ASSERT_EQ(base::parse_float32(text), value) << text;
        char peer[64];
        const char* end = std::to_chars(peer, std::end(peer), value, std::chars_format::scientific).ptr;
        ASSERT_EQ(significant_digits(text), significant_digits({peer, end})) << text;

        const double halfway = (static_cast<double>(value) + std::nextafter(value, 0.0f)) / 2;
        text = printed("%.200e", halfway);
        ASSERT_EQ(base::parse_float32(text), std::strtof(text.c_str(), nullptr)) << text;
        text.insert(text.find('e'), "1");
        ASSERT_EQ(base::parse_float32(text), std::strtof(text.c_str(), nullptr)) << text;
    }
    for (const char* text :
         {"3.4028235e38", "3.4028236e38", "3.40282357e38", "1e39", "1e-46", "7.006492e-46", "0.1", "16777217", "-0"})
        EXPECT_EQ(base::parse_float32(text), std::strtof(text, nullptr)) << text;
}

TEST(Float, Syntax) {
    for (const char* text : {"1.", ".5", "+1E+2", "-0.0", "007", "iNf", "-Infinity", "1e309", "1.7976931348623159e308",
                             "2e-324", "3e-324", "0e99999999999999999999", "1e-99999999999999999999"})
        EXPECT_EQ(base::parse_float(text), std::strtod(text, nullptr)) << text;
    for (const char* text : {"", ".", "-", "e5", "1e", "1e+", " 1", "1 ", "+-1", "0x10", "1_0", "infinit"})
        EXPECT_FALSE(base::parse_float(text)) << text;
    EXPECT_TRUE(std::isnan(*base::parse_float("NaN")));
}

} // namespace
