// The kernel has no vector registers, so these loops treat a 64-bit word as two pixels, or four 16-bit lanes.
#include "gfx/fast.h"

#include <algorithm>
#include <array>

#include "gfx/pixel.h"

namespace gfx::fast {
namespace {

// Two neighbouring pixels, wherever they lie.
struct [[gnu::packed, gnu::may_alias]] Pair {
    uint64_t bits;
};

constexpr uint64_t LOW_BYTES = 0x00FF00FF00FF00FF;

Pair* as_pairs(uint32_t* pixels) {
    return reinterpret_cast<Pair*>(pixels);
}
const Pair* as_pairs(const uint32_t* pixels) {
    return reinterpret_cast<const Pair*>(pixels);
}
constexpr uint64_t twice(uint32_t word) {
    return uint64_t{word} << 32 | word;
}

// The eight bytes of a pair, each times a weight in a 16-bit lane of its own.
struct Weighted {
    uint64_t red_blue;
    uint64_t alpha_green;

    constexpr Weighted(uint64_t pair, uint64_t weight)
        : red_blue((pair & LOW_BYTES) * weight), alpha_green((pair >> 8 & LOW_BYTES) * weight) {}

    // Adds lane by lane and divides by 256, which gives a pair again.
    constexpr uint64_t plus(const Weighted& other) const {
        return ((red_blue + other.red_blue) >> 8 & LOW_BYTES) | ((alpha_green + other.alpha_green) & ~LOW_BYTES);
    }
};

} // namespace

void store(std::span<uint32_t> run, uint32_t word) {
    Pair* pairs = as_pairs(run.data());
#pragma clang loop unroll_count(8)
    for (size_t i = 0; i < run.size() / 2; ++i)
        pairs[i].bits = twice(word);

    if (run.size() % 2 != 0)
        run.back() = word;
}

void copy(std::span<uint32_t> run, std::span<const uint32_t> source) {
    if (const size_t count = std::min(run.size(), source.size()); count != 0)
        __builtin_memcpy(run.data(), source.data(), count * sizeof(uint32_t));
}

void blend_const(std::span<uint32_t> run, uint32_t colour) {
    const uint32_t alpha = pixel::alpha(colour);
    if (alpha == 0)
        return;
    if (alpha == pixel::OPAQUE)
        return store(run, colour & pixel::RGB_MASK);

    const Weighted over{twice(colour & pixel::RGB_MASK), alpha};
    Pair* pairs = as_pairs(run.data());
#pragma clang loop unroll_count(2)
    for (size_t i = 0; i < run.size() / 2; ++i)
        pairs[i].bits = Weighted{pairs[i].bits, pixel::OPAQUE - alpha}.plus(over);

    if (run.size() % 2 != 0)
        run.back() = pixel::blend(run.back(), colour, alpha);
}

void blend_coverage(std::span<uint32_t> run, std::span<const uint8_t> coverage, uint32_t colour, uint32_t alpha) {
    uint32_t* target = run.data();
    const std::span<const uint8_t> covering = coverage.first(std::min(run.size(), coverage.size()));

    // A shadow: opaque black only darkens, by the coverage itself.
    if (alpha == pixel::OPAQUE && (colour & pixel::RGB_MASK) == 0) {
        for (const uint8_t covered : covering) {
            if (covered == pixel::OPAQUE)
                *target = 0;
            else if (covered != 0)
                *target = pixel::weigh(*target, pixel::OPAQUE - covered, 0, 0);
            ++target;
        }
        return;
    }

    for (const uint8_t covered : covering) {
        if (covered != 0)
            *target = pixel::blend(*target, colour, alpha * covered / 255);
        ++target;
    }
}

void cover(std::span<uint32_t> run, std::span<const uint32_t> source) {
    constexpr uint64_t BOTH_OPAQUE = 0xFF000000FF000000;
    const size_t count = std::min(run.size(), source.size());
    const auto one = [](uint32_t under, uint32_t colour) {
        const uint32_t coverage = pixel::alpha(colour);
        return coverage == pixel::OPAQUE ? colour & pixel::RGB_MASK : pixel::mix(under, colour, coverage);
    };

    // Most of a layer covers whole, two pixels at a time.
    Pair* pairs = as_pairs(run.data());
    const Pair* sources = as_pairs(source.data());
    for (size_t i = 0; i < count / 2; ++i) {
        const uint64_t both = sources[i].bits;
        if ((both & BOTH_OPAQUE) == BOTH_OPAQUE) {
            pairs[i].bits = both & ~BOTH_OPAQUE;
        } else {
            run[2 * i] = one(run[2 * i], source[2 * i]);
            run[2 * i + 1] = one(run[2 * i + 1], source[2 * i + 1]);
        }
    }
    if (count % 2 != 0)
        run[count - 1] = one(run[count - 1], source[count - 1]);
}

void blend_opacity(std::span<uint32_t> run, std::span<const uint32_t> source, uint8_t opacity) {
    if (opacity == 0)
        return;
    if (opacity == pixel::OPAQUE)
        return copy(run, source);

    const size_t count = std::min(run.size(), source.size());
    const uint32_t weight = opacity + 1;
    Pair* under = as_pairs(run.data());
    const Pair* over = as_pairs(source.data());
    for (size_t i = 0; i < count / 2; ++i)
        under[i].bits = Weighted{under[i].bits, 256 - weight}.plus({over[i].bits, weight}) & twice(pixel::RGB_MASK);

    if (count % 2 != 0)
        run[count - 1] = pixel::mix(run[count - 1], source[count - 1], weight);
}

bool self_test() {
    constexpr std::array<uint32_t, 4> COLOURS{0x80FF8040, 0x100000FF, 0xFE123456, 0x0100FF00};
    constexpr std::array<uint32_t, 11> PIXELS{0x000000, 0xFFFFFF, 0x123456, 0x808080, 0xFF0000, 0x00FF00,
                                              0x0000FF, 0x010203, 0xFEFDFC, 0x55AA55, 0xAA55AA};

    return std::ranges::all_of(COLOURS, [&](uint32_t colour) {
        auto run = PIXELS;
        blend_const(run, colour);
        return std::ranges::equal(PIXELS, run, [&](uint32_t before, uint32_t after) {
            return after == pixel::blend(before, colour, pixel::alpha(colour));
        });
    });
}

} // namespace gfx::fast
