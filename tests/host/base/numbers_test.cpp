#include <ctime>
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/calendar.h"
#include "base/crc32.h"
#include "base/math.h"
#include "base/number.h"

namespace {

TEST(Parse, TakesOneSignAndRefusesEverythingElse) {
    EXPECT_EQ(base::parse<uint8_t>("+255"), 255);
    EXPECT_EQ(base::parse<int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(base::parse<uint32_t>("fF", 16), 255u);
    for (const char* bad : {"", "+", "++1", "-0", "256", " 1", "1 ", "1a", "0x1", "\xD9\xA1"})
        EXPECT_FALSE(base::parse<uint8_t>(bad)) << bad;
    EXPECT_FALSE(base::parse<int64_t>("9223372036854775808"));
}

TEST(Calendar, AgreesWithTheCLibrary) {
    for (time_t seconds = -4'000'000'000; seconds < 14'000'000'000; seconds += 1'234'567) {
        const tm& peer = *gmtime(&seconds);
        const base::CivilTime time{peer.tm_year + 1900, peer.tm_mon + 1, peer.tm_mday,
                                   peer.tm_hour,        peer.tm_min,     peer.tm_sec};
        ASSERT_EQ(base::from_unix(seconds), time) << seconds;
        ASSERT_EQ(base::to_unix(time), seconds);
        ASSERT_EQ(base::weekday(seconds), peer.tm_wday);
    }
}

TEST(Math, HoldsAtTheEdges) {
    EXPECT_EQ(base::div_ceil(UINT64_MAX, 2), uint64_t{1} << 63);
    EXPECT_EQ(base::bits(UINT64_MAX, 0, 64), UINT64_MAX);
    EXPECT_EQ(base::isqrt(UINT64_MAX), UINT32_MAX);
    EXPECT_EQ(base::isqrt(143), 11u);
    EXPECT_EQ(base::crc32(base::as_bytes("123456789")), 0xCBF43926);
}

// Where a multiplication is least exact: just below each multiple of the divisor, up to the largest dividend, and past
// the range where it gives way to a plain division.
TEST(Math, DivisorsAgreeWithDivision) {
    for (uint32_t divisor = 1; divisor < base::Divisor::EXACT_DIVISORS + 8; ++divisor) {
        const base::Divisor by{divisor};
        for (uint32_t multiple = divisor; multiple < base::Divisor::EXACT_DIVIDENDS + divisor; multiple += divisor) {
            for (const uint32_t dividend : {multiple - 1, multiple})
                ASSERT_EQ(by.divide(dividend), dividend / divisor) << dividend << " / " << divisor;
        }
        for (const uint32_t dividend : {0u, base::Divisor::EXACT_DIVIDENDS, UINT32_MAX})
            ASSERT_EQ(by.divide(dividend), dividend / divisor) << dividend << " / " << divisor;
    }
}

} // namespace
