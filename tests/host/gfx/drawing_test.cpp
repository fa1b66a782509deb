// The primitives work on runs, tables and two pixels at once. Here each is held against a model that knows none of
// that and decides every pixel by itself, channel by channel, for random shapes under random clips.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "drivers/font.h"
#include "gfx/fast.h"
#include "gfx/glass.h"
#include "tests/host/gfx/pictures.h"

namespace {

using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using gfx::canvas::ShadowShape;
using gfx::canvas::Surface;
using gfx::glass::GlassStyle;
using gfx::png::Image;

constexpr int ROUNDS = 400;
constexpr int32_t WIDTH = 61;
constexpr int32_t HEIGHT = 57;

int32_t channel(uint32_t colour, int shift) {
    return colour >> shift & 0xFF;
}

uint32_t per_channel(auto compute) {
    return compute(16) << 16 | compute(8) << 8 | compute(0);
}

uint32_t weigh(uint32_t first, int32_t first_weight, uint32_t second, int32_t second_weight) {
    return per_channel([&](int shift) {
        return (channel(first, shift) * first_weight + channel(second, shift) * second_weight) >> 8;
    });
}

uint32_t mix(uint32_t from, uint32_t to, int32_t weight) {
    return weigh(from, 256 - weight, to, weight);
}

uint32_t blend(uint32_t under, uint32_t colour) {
    const int32_t alpha = channel(colour, 24);
    return alpha == 0 ? under : alpha == 255 ? colour & 0xFFFFFF : weigh(under, 255 - alpha, colour, alpha);
}

uint32_t at(const Image& image, int32_t x, int32_t y) {
    return image.pixels[std::clamp(y, 0, image.height - 1) * image.width + std::clamp(x, 0, image.width - 1)];
}

int32_t root(int32_t value) {
    return static_cast<int32_t>(std::sqrt(value));
}

bool in_rounded(const Rect& rect, int32_t top_radius, int32_t bottom_radius, int32_t x, int32_t y) {
    const bool at_top = y - rect.y < top_radius;
    const int32_t radius = at_top ? top_radius : bottom_radius;
    const int32_t depth = at_top ? radius - 1 - (y - rect.y) : y - (rect.bottom() - radius);

    int32_t inset = 0;
    while (depth >= 0 && inset < radius && (radius - inset) * (radius - inset) + depth * depth > radius * radius)
        ++inset;
    return rect.contains(x, y) && x >= rect.x + inset && x < rect.right() - inset;
}

class Drawing : public testing::Test {
protected:
    // `model` gives the pixel at (x, y) from the one that was there.
    void compare(std::function<void(Canvas&)> draw, std::function<uint32_t(int32_t, int32_t, uint32_t)> model) {
        const Surface before = dice.noise(WIDTH, HEIGHT);
        Surface after = before;
        Canvas canvas = dice.between(0, 1) ? after.canvas() : after.canvas().clipped(dice.rect());
        draw(canvas);

        for (int32_t y = 0; y < HEIGHT && !HasFailure(); ++y) {
            for (int32_t x = 0; x < WIDTH; ++x) {
                const uint32_t expected = canvas.clip.contains(x, y) ? model(x, y, at(before, x, y)) : at(before, x, y);
                ASSERT_EQ(at(after, x, y), expected) << "at " << x << ", " << y;
            }
        }
    }

    Dice dice;
};

TEST_F(Drawing, FillsAndGradients) {
    for (int round = 0; round < ROUNDS; ++round) {
        const Rect rect = dice.rect();
        const uint32_t colour = dice.colour();
        const uint32_t other = dice.colour();
        const int32_t wanted_radius = dice.between(-2, 40);
        const int32_t radius = std::max(0, std::min({wanted_radius, rect.w / 2, rect.h / 2}));

        compare([&](Canvas& canvas) { canvas.fill(rect, colour); },
                [&](int32_t x, int32_t y, uint32_t old) { return rect.contains(x, y) ? blend(old, colour) : old; });
        compare([&](Canvas& canvas) { canvas.fill_rounded(rect, wanted_radius, colour); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    return in_rounded(rect, radius, radius, x, y) ? blend(old, colour) : old;
                });
        compare([&](Canvas& canvas) { canvas.gradient_v(rect, colour, other); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    return rect.contains(x, y) ? mix(colour, other, (y - rect.y) * 256 / rect.h) : old;
                });
    }
}

TEST_F(Drawing, Images) {
    for (int round = 0; round < ROUNDS; ++round) {
        const Rect place{dice.between(-20, 50), dice.between(-20, 50), dice.between(1, 50), dice.between(1, 50)};
        Surface image = dice.noise(place.w, place.h);
        const auto source = [&](int32_t x, int32_t y) { return at(image, x - place.x, y - place.y); };
        const Rect part = dice.rect().intersect(image.canvas().bounds());
        const int32_t radius = dice.between(0, 30);
        const uint8_t opacity = dice.colour() >> 24;

        compare([&](Canvas& canvas) { canvas.blit(image, part, place.x + part.x, place.y + part.y); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    return part.contains(x - place.x, y - place.y) ? source(x, y) : old;
                });
        compare([&](Canvas& canvas) { canvas.blit_round_bottom(image, place.x, place.y, radius); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    return in_rounded(place, 0, std::min({radius, place.w / 2, place.h}), x, y) ? source(x, y) : old;
                });
        compare([&](Canvas& canvas) { canvas.blit_masked(image, place.x, place.y, radius, opacity); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    const int32_t fitted = std::min({radius, place.w / 2, place.h / 2});
                    const bool drawn = opacity != 0 && in_rounded(place, fitted, fitted, x, y);
                    return drawn ? mix(old, source(x, y), opacity + 1) : old;
                });

        std::ranges::generate(image.pixels, [&] { return dice.colour(); });
        compare(
            [&](Canvas& canvas) { canvas.blend_image(image, place.x, place.y); },
            [&](int32_t x, int32_t y, uint32_t old) { return place.contains(x, y) ? blend(old, source(x, y)) : old; });
        // An alpha of coverage: 0xFF is all of the pixel, anything less is 256ths of it.
        compare([&](Canvas& canvas) { canvas.cover_image(image, place.x, place.y); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    if (!place.contains(x, y))
                        return old;
                    const uint32_t coverage = source(x, y) >> 24;
                    return coverage == 0xFF ? source(x, y) & 0xFFFFFF : mix(old, source(x, y), coverage);
                });
    }
}

TEST_F(Drawing, ConsoleGlyphs) {
    namespace font = drivers::font;
    for (int code = 0; code < 256; ++code) {
        const font::Glyph& glyph = code < 128   ? font::GLYPHS[code]
                                   : code < 141 ? font::EXTENDED_GLYPHS[code - 128]
                                                : font::GLYPHS['?'];
        const int32_t scale = dice.between(0, 3);
        const int32_t size = std::max(scale, 1);
        const Rect box{dice.between(-10, 55), dice.between(-10, 50), 8 * size, 16 * size};
        const uint32_t colour = dice.colour();

        compare([&](Canvas& canvas) { canvas.glyph_scaled(box.x, box.y, code, colour, scale); },
                [&](int32_t x, int32_t y, uint32_t old) {
                    const bool lit = box.contains(x, y) && glyph[(y - box.y) / size] >> (7 - (x - box.x) / size) & 1;
                    return lit ? blend(old, colour) : old;
                });
    }
}

uint32_t shadow_alpha(const Rect& rect, int32_t radius, int32_t size, int32_t strength, int32_t x, int32_t y) {
    const auto outside = [&](int32_t position, int32_t start, int32_t length) {
        return std::max({start + radius - position, position - (start + length - radius - 1), 0});
    };
    const int32_t dx = outside(x, rect.x, rect.w);
    const int32_t dy = outside(y, rect.y + size / 3, rect.h);
    const int32_t window_dy = outside(y, rect.y, rect.h);
    const int32_t distance = root(256 * (dx * dx + dy * dy));
    const int32_t left = 16 * size - std::max(0, distance - 16 * radius);

    const bool in_window = rect.contains(x, y) && dx * dx + window_dy * window_dy <= radius * radius;
    if (rect.empty() || left <= 0 || (distance <= 16 * radius && in_window))
        return 0;
    return left * (left * strength / (16 * size)) / (16 * size) / 2;
}

TEST_F(Drawing, Shadows) {
    for (int round = 0; round < ROUNDS; ++round) {
        const Rect rect = dice.rect();
        const int32_t radius = dice.between(0, 20);
        const int32_t size = dice.between(0, round % 4 == 0 ? 90 : 20);
        const uint8_t strength = dice.colour() >> 24;

        const auto expected = [&](int32_t x, int32_t y, uint32_t old) {
            return blend(old, shadow_alpha(rect, rect.fit_radius(radius), size, strength, x, y) << 24);
        };
        compare([&](Canvas& canvas) { canvas.shadow(rect, radius, size, strength); }, expected);
        // Worked out once for every rectangle of that radius, it must look the same on each of them.
        const ShadowShape shape = ShadowShape::make(radius, size, strength);
        compare([&](Canvas& canvas) { canvas.shadow(rect, shape); }, expected);
    }
}

struct GlassModel {
    Rect rect;
    int32_t radius;
    const Image& backdrop;
    GlassStyle style;
    bool layer_mode;

    struct Edge {
        int32_t depth;
        int32_t nx;
        int32_t ny;
    };

    bool is_interior(int32_t x, int32_t y) const {
        const int32_t margin = std::max(style.edge, 3) + 1;
        const int32_t from_edge = std::min(y - rect.y, rect.bottom() - 1 - y);
        const int32_t inset = from_edge < radius ? std::max(margin, radius) : margin;
        return from_edge >= margin && x >= rect.x + inset && x < rect.right() - inset;
    }

    Edge edge(int32_t x, int32_t y) const {
        const int32_t cx = 16 * x + 8;
        const int32_t cy = 16 * y + 8;
        const int32_t dx = cx - std::clamp(cx, 16 * (rect.x + radius), 16 * (rect.right() - radius));
        const int32_t dy = cy - std::clamp(cy, 16 * (rect.y + radius), 16 * (rect.bottom() - radius));
        if (const int32_t length = root(dx * dx + dy * dy); dx != 0 && dy != 0)
            return {16 * radius - length, 256 * dx / length, 256 * dy / length};

        const int32_t depth =
            std::min({cx - 16 * rect.x, 16 * rect.right() - cx, cy - 16 * rect.y, 16 * rect.bottom() - cy});
        if (depth == cy - 16 * rect.y)
            return {depth, 0, -256};
        if (depth == 16 * rect.bottom() - cy)
            return {depth, 0, 256};
        return {depth, depth == cx - 16 * rect.x ? -256 : 256, 0};
    }

    uint32_t operator()(int32_t x, int32_t y, uint32_t old) const {
        if (!rect.contains(x, y))
            return old;

        const int32_t sheen_height = std::max(1, 2 * rect.h / 5);
        const uint32_t sheen = std::max(0, sheen_height - (y - rect.y)) * style.sheen / sheen_height;
        if (is_interior(x, y))
            return blend(blend(at(backdrop, x, y), style.tint), sheen << 24 | 0xFFFFFF) | (layer_mode ? 0xFF000000 : 0);

        const auto [depth, nx, ny] = edge(x, y);
        if (depth < -7)
            return layer_mode ? 0 : old;

        const int32_t inside = std::max(depth, 0);
        const int32_t band = std::max(16 * style.edge, 16);
        const int32_t nearness = std::max(0, band - inside) * 256 / band;
        const int32_t shift = (nearness * nearness * style.refraction) >> 16;
        uint32_t colour = at(backdrop, x + nx * shift / 256, y + ny * shift / 256);
        colour = mix(mix(colour, style.tint, style.tint >> 24), 0xFFFFFF, sheen);
        if (depth < 40) {
            const int32_t light = ((std::max(0, -3 * ny - nx) >> 2) + std::max(0, nx + ny) / 6) * style.rim >> 8;
            colour = mix(colour, 0xFFFFFF, std::min(255, (((10240 - 256 * inside) * 3277) >> 17) * light >> 8));
        }

        if (layer_mode)
            return colour | uint32_t(std::min(255, 16 * (depth + 8))) << 24;
        return depth > 7 ? colour : mix(old, colour, 128 + 16 * depth);
    }
};

TEST_F(Drawing, Glass) {
    const Surface backdrop = dice.noise(50, 45); // smaller than the canvas, so that reads have to be clamped
    for (int round = 0; round < ROUNDS; ++round) {
        const Rect rect = dice.rect();
        const int32_t radius = dice.between(0, 25);
        const GlassStyle style{dice.colour(), dice.between(0, 20), dice.between(0, 12), uint8_t(dice.colour() >> 24),
                               uint8_t(dice.colour() >> 24)};
        GlassModel model{rect, rect.fit_radius(radius), backdrop, style, false};
        compare([&](Canvas& canvas) { canvas.glass(rect, radius, backdrop, style); }, model);

        model.layer_mode = true;
        const Image layer = gfx::glass::layer(rect, radius, backdrop, style);
        ASSERT_EQ(std::ssize(layer.pixels), rect.area());
        for (int32_t index = 0; index < rect.area(); ++index)
            ASSERT_EQ(layer.pixels[index], model(rect.x + index % rect.w, rect.y + index / rect.w, 0));
    }
}

Image compute(int32_t width, int32_t height, auto pixel) {
    Surface image{width, height};
    for (int32_t index = 0; index < width * height; ++index)
        image.pixels[index] = pixel(index % width, index / width);
    return image;
}

Image mean_along(const Image& image, int32_t dx, int32_t dy, int32_t radius) {
    return compute(image.width, image.height, [&](int32_t x, int32_t y) {
        return per_channel([&](int shift) {
            int32_t sum = 0;
            for (int32_t step = -radius; step <= radius; ++step)
                sum += channel(at(image, x + step * dx, y + step * dy), shift);
            return sum / (2 * radius + 1);
        });
    });
}

TEST_F(Drawing, Backdrops) {
    for (const auto [width, height, radius] :
         {std::array{1, 1, 56}, {4, 4, 7}, {61, 38, 16}, {40, 83, 56}, {0, 5, 8}}) {
        const Surface source = dice.noise(width, height);
        const Image result = gfx::glass::backdrop(source, radius);
        ASSERT_EQ(result.pixels.size(), source.pixels.size());
        if (source.pixels.empty())
            continue;

        Image small = compute(width / 4 + 1, height / 4 + 1, [&](int x, int y) { return at(source, 4 * x, 4 * y); });
        for (int pass = 0; pass < 3; ++pass)
            small = mean_along(mean_along(small, 1, 0, std::max(1, radius / 8)), 0, 1, std::max(1, radius / 8));
        for (uint32_t& pixel : small.pixels) {
            const int32_t grey = (77 * channel(pixel, 16) + 150 * channel(pixel, 8) + 29 * channel(pixel, 0)) >> 8;
            pixel = per_channel(
                [&](int shift) { return std::clamp(grey + (channel(pixel, shift) - grey) * 3 / 2, 0, 255); });
        }

        const Image expected = compute(width, height, [&](int32_t x, int32_t y) {
            const auto across = [&](int32_t row) {
                return mix(at(small, x / 4, row), at(small, x / 4 + 1, row), x % 4 * 64);
            };
            return mix(across(y / 4), across(y / 4 + 1), y % 4 * 64);
        });
        EXPECT_EQ(result.pixels, expected.pixels) << width << " x " << height;
    }
}

TEST(Blending, DividesBy256AndPassesItsSelfTest) {
    EXPECT_EQ(gfx::pixel::blend(0xFFFFFF, 0xFFFFFF, 0x80), 0xFEFEFEu);
    EXPECT_EQ(gfx::pixel::blend(0x000000, 0xFFFFFF, 0xFE), 0xFDFDFDu);
    EXPECT_TRUE(gfx::fast::self_test());
}

TEST(Rects, IntersectTamesEdgesThatOverflow) {
    const Rect screen{0, 0, 640, 480};
    EXPECT_EQ(screen.intersect({10, 20, INT32_MAX, INT32_MAX}), (Rect{10, 20, 630, 460}));
    EXPECT_TRUE(screen.intersect({INT32_MIN, INT32_MIN, INT32_MIN, -1}).empty());
    EXPECT_TRUE(screen.intersect({INT32_MAX, 0, INT32_MAX, 10}).empty());
}

TEST(Scaling, AveragesByAlphaAndRepeatsWhenEnlarging) {
    const Image image{{0xFF300000, 0xFF006000, 0xFF000090, 0x00FFFFFF}, 2, 2};
    EXPECT_EQ(image.scaled(1, 1), (base::Vector<uint32_t>{0xBF102030}));
    EXPECT_EQ(image.scaled(2, 2), (base::Vector<uint32_t>{0xFF300000, 0xFF006000, 0xFF000090, 0}));
    EXPECT_EQ(image.scaled(3, 1), (base::Vector<uint32_t>{0xFF180048, 0xFF180048, 0x7F006000}));
    EXPECT_EQ(Image{}.scaled(2, 1), (base::Vector<uint32_t>{0, 0}));
}

} // namespace
