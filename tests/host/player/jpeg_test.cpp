// Exact values and hostile headers. Real pictures are judged by tests/peer/test_jpeg.py.
#include <gtest/gtest.h>

#include "tests/host/player/tracks.h"
#include "user/src/web/jpeg.h"

namespace {

using namespace std::string_literals;
using tracks::number;

using tracks::segment;

// Every block is flat, with the DC value `step` above the block before.
struct Picture {
    size_t width = 8;
    size_t height = 8;
    size_t components = 1;
    size_t step = 16;
    char dc_size = 1;
    char tables = 0;
    std::string before;

    std::string file() const { return tracks::jpeg(width, height, components, step, dc_size, tables, before); }

    std::optional<uint32_t> first_pixel() const {
        const std::string bytes = file();
        return kovra::web::jpeg::decode(base::as_bytes(bytes)).transform([](auto image) { return image.pixels[0]; });
    }
};

TEST(Jpeg, TheTransformTruncatesAndSaturates) {
    EXPECT_EQ(Picture{.step = 8}.first_pixel(), 0xFF808080);
    EXPECT_EQ(Picture{.step = 16}.first_pixel(), 0xFF818181);
    EXPECT_EQ(Picture{.step = 65535}.first_pixel(), 0xFFFFFFFF);
    EXPECT_EQ((Picture{.components = 3, .step = 328}.first_pixel()), 0xFFE07EEE); // 168 in each
}

// Adobe's segment: "Adobe", version, two flag words, and the transform that says what the components are.
std::string adobe(char transform) {
    return segment('\xEE', "Adobe\0\x64\0\0\0\0"s + transform);
}

TEST(Jpeg, TheAdobeTransformChoosesTheColoursOrNone) {
    EXPECT_EQ((Picture{.components = 3, .step = 328, .before = adobe(0)}.first_pixel()), 0xFFA8A8A8);
    EXPECT_EQ((Picture{.components = 3, .step = 328, .before = adobe(1)}.first_pixel()), 0xFFE07EEE);
    EXPECT_EQ((Picture{.components = 1, .step = 328, .before = adobe(2)}.first_pixel()), 0xFFA8A8A8);
    for (const Picture& ink : {Picture{.components = 4}, Picture{.components = 4, .before = adobe(0)},
                               Picture{.components = 4, .before = adobe(2)}, Picture{.components = 3, .before = adobe(2)},
                               Picture{.components = 3, .before = adobe(7)}})
        EXPECT_FALSE(ink.first_pixel()) << ink.components << " " << ink.before.size();
}

TEST(Jpeg, HostileHeadersGiveNoImage) {
    const Picture cases[] = {
        {.width = 0},
        {.width = 8000, .height = 5001},
        {.components = 0},
        {.components = 5},
        {.dc_size = 17},
        {.tables = 0x50},
        {.tables = 0x01}, // never defined
        {.before = "\xFF\xD9"},
        {.before = "\xFF\xFE\0\1"s},
        {.before = segment('\xC0', "\x08\0\x08\0\x08\4"s + tracks::repeated("\1\xFF\0"s, 4))},
    };
    for (const Picture& picture : cases)
        EXPECT_FALSE(picture.first_pixel()) << &picture - cases;

    EXPECT_TRUE(Picture{.before = "junk\xFF\xFF" + segment('\xE1', "\xFF\xD9") + "\xFF\xD0"}.first_pixel());
    const std::string file = Picture{}.file();
    for (size_t length = 0; length < file.size() - 2; ++length)
        EXPECT_FALSE(kovra::web::jpeg::decode(base::as_bytes(file).first(length))) << length;
}

// A header of a few bytes may declare any size, so the caller's budget counts before anything is allocated.
TEST(Jpeg, TheBudgetHoldsBeforeAnythingIsAllocated) {
    using kovra::web::jpeg::Budget;
    const std::tuple<Picture, Budget, bool> cases[] = {
        {{.width = 800, .height = 500}, {.pixels = 400'000}, true},
        {{.width = 800, .height = 501}, {.pixels = 400'000}, false},
        {{.width = 8000, .height = 5000}, {.pixels = 9'216'000, .bytes = 64 << 20}, false},
        {{.width = 256, .height = 256, .components = 3}, {.bytes = 7 * 256 * 256}, true},
        {{.width = 256, .height = 256, .components = 3}, {.bytes = 7 * 256 * 256 - 1}, false},
        {{.width = 256, .height = 256, .components = 200}, {.pixels = 9'216'000, .bytes = 64 << 20}, false},
    };
    for (const auto& [picture, budget, decodes] : cases) {
        const std::string file = picture.file();
        EXPECT_EQ(kovra::web::jpeg::decode(base::as_bytes(file), budget).has_value(), decodes)
            << &picture - &get<0>(cases[0]);
    }
}

} // namespace
