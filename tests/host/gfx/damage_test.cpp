#include <gtest/gtest.h>

#include "gfx/damage.h"
#include "tests/host/gfx/pictures.h"

namespace {

using gfx::canvas::Damage;
using gfx::canvas::Rect;
using gfx::canvas::split_bands;
using Rects = std::vector<Rect>;

Rects after_adding(const Rects& rects) {
    Damage damage;
    for (const Rect& rect : rects)
        damage.add(rect);
    return damage.take();
}

TEST(Damage, MergesIntoTheFirstRectangleThatWastesLittle) {
    EXPECT_EQ(after_adding({{0, 0, 0, 10}, {5, 5, 10, -1}}), Rects{});
    EXPECT_EQ(after_adding({{0, 0, 10, 10}, {15, 0, 10, 10}}), (Rects{{0, 0, 25, 10}}));
    EXPECT_EQ(after_adding({{0, 0, 10, 10}, {16, 0, 10, 10}}), (Rects{{0, 0, 10, 10}, {16, 0, 10, 10}}));
    EXPECT_EQ(after_adding({{0, 0, 10, 10}, {20, 0, 10, 10}, {14, 0, 10, 10}}),
              (Rects{{0, 0, 24, 10}, {20, 0, 10, 10}}));
}

TEST(Damage, CollapsesAtTheSeventeenthRectangle) {
    Rects scattered;
    for (int32_t i = 0; i < 16; ++i)
        scattered.push_back({100 * i, 0, 10, 10});
    EXPECT_EQ(after_adding(scattered), scattered);

    scattered.push_back({0, 500, 10, 10});
    EXPECT_EQ(after_adding(scattered), (Rects{{0, 0, 1510, 510}}));
}

TEST(Bands, StartAtTheTopmostRowAndJoinWhatTouches) {
    EXPECT_EQ(split_bands({}), Rects{});
    EXPECT_EQ(split_bands(Rects{{5, 5, 10, 130}}), (Rects{{5, 5, 10, 64}, {5, 69, 10, 64}, {5, 133, 10, 2}}));
    EXPECT_EQ(split_bands(Rects{{10, 20, 10, 10}, {0, 0, 10, 10}}), (Rects{{0, 0, 20, 30}}));
    EXPECT_EQ(split_bands(Rects{{11, 0, 10, 10}, {0, 0, 10, 10}}), (Rects{{0, 0, 10, 10}, {11, 0, 10, 10}}));
}

TEST(Bands, CoverAllDamageAndNoPixelTwice) {
    Dice dice;
    for (int round = 0; round < 100; ++round) {
        Rects added(dice.between(1, 24));
        std::ranges::generate(added, [&] { return dice.rect().intersect(dice.rect()); });
        const Rects pieces = split_bands(after_adding(added), 16);

        for (int32_t y = -20; y < 120; y += 3) {
            for (int32_t x = -20; x < 120; x += 3) {
                const auto holds = [&](const Rect& rect) { return rect.contains(x, y); };
                ASSERT_LE(std::ranges::count_if(pieces, holds), 1);
                ASSERT_GE(std::ranges::count_if(pieces, holds), std::ranges::any_of(added, holds));
            }
        }
    }
}

} // namespace
