// Exact values and hostile headers. Real pictures are judged by tests/peer/test_jpeg.py.
#include <gtest/gtest.h>

#include "tests/host/player/tracks.h"
#include "user/src/web/jpeg.h"

namespace {

using namespace std::string_literals;
using tracks::number;

std::string segment(char marker, const std::string& payload) {
    return "\xFF"s + marker + number(payload.size() + 2, 2, 8) + payload;
}

// Every block is flat, with the DC value `step` above the block before.
struct Picture {
    size_t width = 8;
    size_t height = 8;
    size_t components = 1;
    size_t step = 16;
    char dc_size = 1;
    char tables = 0;
    std::string before;

    std::string file() const {
        const std::string one_code = "\1" + std::string(15, '\0');
        return "\xFF\xD8" + before + segment('\xDB', "\x10" + tracks::repeated(number(step, 2, 8), 64)) +
               segment('\xC0', "\x08" + number(height, 2, 8) + number(width, 2, 8) + char(components) +
                                   tracks::repeated("\1\x11\0"s, components)) +
               segment('\xC4', "\0"s + one_code + dc_size + "\x10" + one_code + '\0') +
               segment('\xDA', "\1\1"s + tables) + "\x49\x24";
    }

    std::optional<uint32_t> first_pixel() const {
        const std::string bytes = file();
        return kovra::web::jpeg::decode(base::as_bytes(bytes)).transform([](auto image) { return image.pixels[0]; });
    }
};

TEST(Jpeg, TheTransformTruncatesAndSaturates) {
    EXPECT_EQ(Picture{.step = 8}.first_pixel(), 0xFF808080);
    EXPECT_EQ(Picture{.step = 16}.first_pixel(), 0xFF818181);
    EXPECT_EQ(Picture{.step = 65535}.first_pixel(), 0xFFFFFFFF);
    EXPECT_EQ((Picture{.components = 4, .step = 328}.first_pixel()), 0xFFE07EEE); // 168 in each; the fourth is ignored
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

} // namespace
