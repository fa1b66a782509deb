// The colour conversion of the JPEG decoder.
#include "user/src/web/jpeg_colour.h"

#include <array>
#include <emmintrin.h>

#include "base/try.h"
#include "gfx/pixel.h"

namespace kovra::web::jpeg {
namespace {

// Three rows of 16 bytes become 16 pixels 0xAARRGGBB, in memory blue, green, red and alpha. The alpha goes in last:
// unpacked with the rest, it made the compiler shuffle the red bytes about.
void store_pixels(uint32_t* pixels, __m128i red, __m128i green, __m128i blue) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(gfx::pixel::ALPHA_MASK));
    const __m128i blue_green[] = {_mm_unpacklo_epi8(blue, green), _mm_unpackhi_epi8(blue, green)};
    const __m128i red_zero[] = {_mm_unpacklo_epi8(red, zero), _mm_unpackhi_epi8(red, zero)};
    for (size_t half = 0; half < 2; ++half) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 8 * half),
                         _mm_or_si128(_mm_unpacklo_epi16(blue_green[half], red_zero[half]), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 8 * half + 4),
                         _mm_or_si128(_mm_unpackhi_epi16(blue_green[half], red_zero[half]), alpha));
    }
}

__m128i load(const uint8_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

void store_terms(int16_t* to, __m128i terms) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), terms);
}

__m128i load_terms(const int16_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

} // namespace

std::optional<ChromaTerms> ChromaTerms::create(size_t count) {
    ChromaTerms terms;
    terms.terms_ = TRY(base::Buffer<int16_t>::create(COLOURS * count));
    return terms;
}

void ChromaTerms::compute(const uint8_t* cb, const uint8_t* cr, size_t count, bool halved) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mid_level = _mm_set1_epi16(128);
    const __m128i green_factors = _mm_set1_epi32(int32_t(uint32_t(uint16_t(-18734)) << 16 | 22554));
    const auto terms_of = [&](__m128i blue, __m128i red) {
        blue = _mm_sub_epi16(blue, mid_level);
        red = _mm_sub_epi16(red, mid_level);
        const __m128i green_low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(blue, red), green_factors), 16);
        const __m128i green_high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(blue, red), green_factors), 16);
        return std::array{_mm_add_epi16(red, _mm_mulhi_epi16(red, _mm_set1_epi16(26345))),
                          _mm_add_epi16(red, _mm_packs_epi32(green_low, green_high)),
                          _mm_add_epi16(_mm_add_epi16(blue, blue), _mm_mulhi_epi16(blue, _mm_set1_epi16(-14942)))};
    };
    // Eight pixels' terms go together, colour by colour.
    const auto store_eight = [&](size_t x, const std::array<__m128i, COLOURS>& terms) {
        for (size_t colour = 0; colour < COLOURS; ++colour)
            store_terms(&terms_[(x / LANES * COLOURS + colour) * LANES], terms[colour]);
    };

    const size_t step = halved ? 2 * GROUP : GROUP;
    for (size_t x = 0; x < count; x += step) {
        const __m128i cb_bytes = load(cb + x / (step / GROUP));
        const __m128i cr_bytes = load(cr + x / (step / GROUP));
        const auto low = terms_of(_mm_unpacklo_epi8(cb_bytes, zero), _mm_unpacklo_epi8(cr_bytes, zero));
        const auto high = terms_of(_mm_unpackhi_epi8(cb_bytes, zero), _mm_unpackhi_epi8(cr_bytes, zero));
        if (!halved) {
            store_eight(x, low);
            store_eight(x + LANES, high);
            continue;
        }
        const auto doubled = [](const std::array<__m128i, COLOURS>& terms, auto unpack) {
            return std::array{unpack(terms[0], terms[0]), unpack(terms[1], terms[1]), unpack(terms[2], terms[2])};
        };
        store_eight(x, doubled(low, [](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }));
        store_eight(x + LANES, doubled(low, [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }));
        store_eight(x + 2 * LANES, doubled(high, [](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }));
        store_eight(x + 3 * LANES, doubled(high, [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }));
    }
}

void ChromaTerms::to_pixels(const uint8_t* luma, uint32_t* pixels, size_t count) const {
    const __m128i zero = _mm_setzero_si128();
    const int16_t* terms = terms_.data();
    for (size_t x = 0; x < count; x += GROUP, terms += COLOURS * GROUP) {
        const __m128i luma_bytes = load(luma + x);
        const __m128i low = _mm_unpacklo_epi8(luma_bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(luma_bytes, zero);
        const auto term = [&](size_t colour, size_t half) {
            return load_terms(terms + (COLOURS * half + colour) * LANES);
        };
        store_pixels(pixels + x, _mm_packus_epi16(_mm_add_epi16(low, term(0, 0)), _mm_add_epi16(high, term(0, 1))),
                     _mm_packus_epi16(_mm_sub_epi16(low, term(1, 0)), _mm_sub_epi16(high, term(1, 1))),
                     _mm_packus_epi16(_mm_add_epi16(low, term(2, 0)), _mm_add_epi16(high, term(2, 1))));
    }
}

void rgb_to_pixels(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint32_t* pixels, size_t count) {
    for (size_t x = 0; x < count; x += GROUP)
        store_pixels(pixels + x, load(red + x), load(green + x), load(blue + x));
}

void grey_to_pixels(const uint8_t* luma, uint32_t* pixels, size_t count) {
    for (size_t x = 0; x < count; x += GROUP)
        store_pixels(pixels + x, load(luma + x), load(luma + x), load(luma + x));
}

} // namespace kovra::web::jpeg
