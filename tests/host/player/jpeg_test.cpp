// Exact values and hostile headers. Real pictures are judged by tests/peer/test_jpeg.py.
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

#include "tests/host/player/tracks.h"
#include "user/src/web/fmath.h"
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
    for (const Picture& ink :
         {Picture{.components = 4}, Picture{.components = 4, .before = adobe(0)},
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

// A 4:2:0 picture of random coefficients, coded with every symbol 8 bits long, so that both short and long symbols
// and values occur and stuffed bytes too; and the decoding that the format defines, as plainly as it can be written:
// single-precision sums in the order of their frequencies, a quarter, truncation, repeated chroma and the JFIF
// factors in fixed point. The decoder shares products, takes shortcuts and works 16 pixels at a time, and must give
// these pixels exactly.
class CodedPicture {
public:
    static constexpr size_t WIDTH = 40; // neither a whole number of MCUs nor of 16 pixels
    static constexpr size_t HEIGHT = 24;
    static constexpr size_t MCUS_ACROSS = 3;
    static constexpr size_t MCUS_DOWN = 2;

    using Coefficients = std::array<int32_t, 64>; // as coded, in zig-zag order

    CodedPicture() {
        uint32_t seed = 12345;
        const auto random = [&seed](uint32_t below) {
            return ((seed = seed * 1103515245 + 12345) >> 8 & 0xFFFF) % below;
        };
        for (auto& plane : blocks_) {
            for (Coefficients& block : plane) {
                block[0] = int32_t(random(1600)) - 800;
                for (size_t k = 1; k < 64; ++k) {
                    const uint32_t kind = random(100);
                    block[k] = kind < 60 ? 0 : kind < 90 ? int32_t(random(9)) - 4 : int32_t(random(1500)) - 750;
                }
                const uint32_t shape = random(8); // a flat block, or one with nothing below its first row
                for (size_t k = 1; k < 64; ++k) {
                    if (shape == 0 || (shape == 1 && ZIG_ZAG[k] >= 8))
                        block[k] = 0;
                }
            }
        }
        for (size_t k = 0; k < 64; ++k)
            quantisation_[k] = 1 + k % 3;
    }

    std::string file() const {
        std::string symbols = "\0\xF0"s;
        for (int zeros = 0; zeros < 16; ++zeros) {
            for (int size = 1; size <= 11; ++size)
                symbols += char(zeros << 4 | size);
        }
        const auto table = [](char name, const std::string& values) {
            return name + std::string(7, '\0') + char(values.size()) + std::string(8, '\0') + values;
        };
        std::string sizes;
        for (char size = 0; size <= 12; ++size)
            sizes += size;
        std::string dqt = "\0"s;
        for (uint16_t entry : quantisation_)
            dqt += char(entry);
        return "\xFF\xD8" + tracks::segment('\xDB', dqt) +
               tracks::segment('\xC0', "\x08"s + tracks::number(HEIGHT, 2, 8) + tracks::number(WIDTH, 2, 8) +
                                           "\3\1\x22\0\2\x11\0\3\x11\0"s) +
               tracks::segment('\xC4', table('\0', sizes) + table('\x10', symbols)) +
               tracks::segment('\xDA', "\3\1\0\2\0\3\0\0\x3F\0"s) + scan(symbols) + "\xFF\xD9";
    }

    std::vector<uint32_t> pixels() const {
        std::array<std::vector<uint8_t>, 3> planes;
        for (size_t c = 0; c < 3; ++c) {
            const size_t side = c == 0 ? 2 : 1;
            const size_t stride = MCUS_ACROSS * 8 * side;
            planes[c].resize(stride * MCUS_DOWN * 8 * side);
            for (size_t b = 0; b < blocks_[c].size(); ++b) {
                const size_t mcu = b / (side * side);
                const size_t x = (mcu % MCUS_ACROSS * side + b % side) * 8;
                const size_t y = (mcu / MCUS_ACROSS * side + b % (side * side) / side) * 8;
                transform(dequantised(blocks_[c][b]), &planes[c][y * stride + x], stride);
            }
        }

        std::vector<uint32_t> pixels;
        for (size_t y = 0; y < HEIGHT; ++y) {
            for (size_t x = 0; x < WIDTH; ++x) {
                const int32_t luma = planes[0][y * MCUS_ACROSS * 16 + x];
                const int32_t cb = planes[1][y / 2 * MCUS_ACROSS * 8 + x / 2] - 128;
                const int32_t cr = planes[2][y / 2 * MCUS_ACROSS * 8 + x / 2] - 128;
                const auto level = [](int32_t value) { return uint32_t(std::clamp(value, 0, 255)); };
                pixels.push_back(0xFF000000 | level(luma + (91881 * cr >> 16)) << 16 |
                                 level(luma - ((22554 * cb + 46802 * cr) >> 16)) << 8 |
                                 level(luma + (116130 * cb >> 16)));
            }
        }
        return pixels;
    }

private:
    static constexpr uint8_t ZIG_ZAG[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

    std::array<int32_t, 64> dequantised(const Coefficients& coded) const {
        std::array<int32_t, 64> natural{};
        for (size_t k = 0; k < 64; ++k)
            natural[ZIG_ZAG[k]] = coded[k] * quantisation_[k];
        return natural;
    }

    static void transform(const std::array<int32_t, 64>& f, uint8_t* corner, size_t stride) {
        float cosines[8][8]; // by position, then frequency
        for (size_t x = 0; x < 8; ++x) {
            cosines[x][0] = 0.70710677f;
            for (size_t u = 1; u < 8; ++u)
                cosines[x][u] = float(
                    kovra::web::fmath::sin((2 * x + 1) * u * kovra::web::fmath::PI / 16 + kovra::web::fmath::PI / 2));
        }
        float rows[8][8];
        for (size_t v = 0; v < 8; ++v) {
            for (size_t x = 0; x < 8; ++x) {
                rows[v][x] = 0;
                for (size_t u = 0; u < 8; ++u)
                    rows[v][x] += float(f[v * 8 + u]) * cosines[x][u];
            }
        }
        for (size_t y = 0; y < 8; ++y) {
            for (size_t x = 0; x < 8; ++x) {
                float sum = 0;
                for (size_t v = 0; v < 8; ++v)
                    sum += rows[v][x] * cosines[y][v];
                corner[y * stride + x] = uint8_t(std::clamp(int32_t(sum * 0.25f), -128, 127) + 128);
            }
        }
    }

    // Every code is 8 bits long and is the symbol's place in its table.
    std::string scan(const std::string& symbols) const {
        std::string bytes;
        uint64_t bits = 0;
        unsigned count = 0;
        const auto put = [&](uint32_t value, unsigned size) {
            bits = bits << size | (value & ((1u << size) - 1));
            for (count += size; count >= 8; count -= 8) {
                bytes += char(bits >> (count - 8));
                if (uint8_t(bytes.back()) == 0xFF)
                    bytes += '\0';
            }
        };
        const auto put_value = [&](size_t code, int32_t value) {
            const unsigned size = value == 0 ? 0 : std::bit_width(uint32_t(std::abs(value)));
            put(code + size, 8);
            put(value < 0 ? value + (1 << size) - 1 : value, size);
        };

        std::array<int32_t, 3> predictions{};
        for (size_t mcu = 0; mcu < MCUS_ACROSS * MCUS_DOWN; ++mcu) {
            for (size_t c = 0; c < 3; ++c) {
                const size_t count_in_mcu = c == 0 ? 4 : 1;
                for (size_t b = mcu * count_in_mcu; b < (mcu + 1) * count_in_mcu; ++b) {
                    const Coefficients& block = blocks_[c][b];
                    put_value(0, block[0] - predictions[c]);
                    predictions[c] = block[0];
                    size_t zeros = 0;
                    for (size_t k = 1; k < 64; ++k) {
                        if (block[k] == 0) {
                            ++zeros;
                            continue;
                        }
                        for (; zeros >= 16; zeros -= 16)
                            put(1, 8); // sixteen zeros
                        put_value(symbols.find(char(zeros << 4 | 1)) - 1, block[k]);
                        zeros = 0;
                    }
                    if (zeros > 0)
                        put(0, 8); // the end of the block
                }
            }
        }
        put(0x7F, 7);
        return bytes;
    }

    std::array<std::vector<Coefficients>, 3> blocks_{std::vector<Coefficients>(4 * MCUS_ACROSS * MCUS_DOWN),
                                                     std::vector<Coefficients>(MCUS_ACROSS* MCUS_DOWN),
                                                     std::vector<Coefficients>(MCUS_ACROSS* MCUS_DOWN)};
    std::array<uint16_t, 64> quantisation_{};
};

TEST(Jpeg, PixelsAreThoseOfThePlainArithmetic) {
    const CodedPicture picture;
    const std::string file = picture.file();
    const auto image = kovra::web::jpeg::decode(base::as_bytes(file));
    ASSERT_TRUE(image);
    const std::vector<uint32_t> expected = picture.pixels();
    ASSERT_EQ(image->pixels.size(), expected.size());
    for (size_t at = 0; at < expected.size(); ++at)
        ASSERT_EQ(image->pixels[at], expected[at]) << at % CodedPicture::WIDTH << "," << at / CodedPicture::WIDTH;
}

// A header of a few bytes may declare any size, so the caller's budget counts before anything is allocated.
TEST(Jpeg, TheBudgetHoldsBeforeAnythingIsAllocated) {
    using kovra::web::jpeg::Budget;
    const std::tuple<Picture, Budget, bool> cases[] = {
        {{.width = 800, .height = 500}, {.pixels = 400'000}, true},
        {{.width = 800, .height = 501}, {.pixels = 400'000}, false},
        {{.width = 8000, .height = 5000}, {.pixels = 9'216'000, .bytes = 64 << 20}, false},
        // The pixels, and one row of MCUs of each component's samples.
        {{.width = 256, .height = 256, .components = 3}, {.bytes = 4 * 256 * 256 + 3 * 256 * 8}, true},
        {{.width = 256, .height = 256, .components = 3}, {.bytes = 4 * 256 * 256 + 3 * 256 * 8 - 1}, false},
        // Reduced to its bound, a picture costs the bound's pixels.
        {{.width = 8000, .height = 5000}, {.bytes = 4 * 1200 * 750 + 8000 * 8, .bound = {{1200, 1200}}}, true},
        {{.width = 8000, .height = 5000}, {.bytes = 4 * 1200 * 750 + 8000 * 8 - 1, .bound = {{1200, 1200}}}, false},
        {{.width = 256, .height = 256, .components = 200}, {.pixels = 9'216'000, .bytes = 64 << 20}, false},
    };
    for (const auto& [picture, budget, decodes] : cases) {
        const std::string file = picture.file();
        EXPECT_EQ(kovra::web::jpeg::decode(base::as_bytes(file), budget).has_value(), decodes)
            << &picture - &get<0>(cases[0]);
    }
}

} // namespace
