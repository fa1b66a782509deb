// Joint stereo. Mid/side sends the channels' sum and difference. Intensity stereo sends the upper bands only once, in
// the left channel, and the right channel's scale factors say where each of them stands.
#include <numbers>

#include "user/src/lanes.h"
#include "user/src/mp3/stages.h"
#include "user/src/mp3/tables.h"

namespace kovra::mp3 {
namespace {

constexpr uint8_t LOW_RATE_POSITIONS = 64;

// For each window; -1 when there is none.
using LastBands = std::array<int, WINDOWS>;

struct Shares {
    float left;
    float right;
};

template <class T>
void mid_side(Spectrum& left, Spectrum& right, size_t first, size_t end) {
    for (size_t line = first; line < end; line += sizeof(T) / sizeof(float)) {
        const T mid = lanes::load<T>(&left[line]);
        const T side = lanes::load<T>(&right[line]);
        lanes::store(&left[line], mid + side);
        lanes::store(&right[line], mid - side);
    }
}

LastBands last_sounding_bands(const GranuleInfo& info, std::span<const float> lines) {
    LastBands last{-1, -1, -1};
    for (int band = 0; const uint8_t width : info.band_table) {
        if (std::ranges::any_of(lines.first(width), [](float line) { return line != 0; }))
            last[band % WINDOWS] = band;
        lines = lines.subspan(width);
        ++band;
    }

    if (info.long_bands > 0)
        last.fill(std::ranges::max(last));
    return last;
}

// The top band has no scale factor. It stands where the band below it does, whether or not that band is an intensity
// band itself.
void place_top_bands(const GranuleInfo& info, Positions& positions) {
    const int windows = info.short_bands > 0 ? WINDOWS : 1;
    for (int window = 0; window < windows; ++window) {
        const int top = info.long_bands + info.short_bands - windows + window;
        const int below = top - windows;
        positions[top] = positions[below];
    }
}

// Nothing for an illegal position.
std::optional<Shares> shares_at(const Header& header, uint8_t position, unsigned intensity_scale) {
    if (position >= (header.is_mpeg1() ? INTENSITY_SHARES.size() : LOW_RATE_POSITIONS))
        return std::nullopt;
    if (header.is_mpeg1())
        return Shares{INTENSITY_SHARES[position], INTENSITY_SHARES[INTENSITY_SHARES.size() - 1 - position]};

    const float weaker = attenuation((position + 1) / 2 << intensity_scale);
    return position % 2 == 0 ? Shares{1, weaker} : Shares{weaker, 1};
}

} // namespace

void decode_stereo(const Header& header, const std::array<GranuleInfo, 2>& info, Positions right_positions,
                   Spectrum& left, Spectrum& right) {
    if (!header.intensity_bit) {
        if (header.is_mid_side())
            mid_side<lanes::Floats>(left, right, 0, LINES);
        return;
    }

    const LastBands last = last_sounding_bands(info[0], right);
    place_top_bands(info[0], right_positions);

    // The gains have the division by the root of 2 in them, which only the mid/side bands want.
    const float factor = header.mid_side_bit ? std::numbers::sqrt2_v<float> : 1;

    size_t first = 0;
    for (int band = 0; band < std::ssize(info[0].band_table); ++band) {
        const size_t end = first + info[0].band_table[band];
        const std::optional<Shares> shares = shares_at(header, right_positions[band], info[1].scalefac_compress & 1);

        if (shares && band > last[band % WINDOWS]) {
            for (size_t line = first; line < end; ++line) {
                right[line] = left[line] * (shares->right * factor);
                left[line] *= shares->left * factor;
            }
        } else if (header.mid_side_bit) {
            mid_side<float>(left, right, first, end);
        }
        first = end;
    }
}

} // namespace kovra::mp3
