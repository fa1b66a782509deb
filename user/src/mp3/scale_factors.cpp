// Scale factors, and the gain of each band that follows from them.
#include "user/src/mp3/stages.h"
#include "user/src/mp3/standard.h"
#include "user/src/mp3/tables.h"

namespace kovra::mp3 {
namespace {

using standard::PerGroup;
using Factors = std::array<uint8_t, MAX_BANDS>;

struct Groups {
    PerGroup counts;
    PerGroup lengths;
};

// The column of `standard::GroupCounts`: long, short or mixed.
size_t block_kind(const GranuleInfo& info) {
    if (info.short_bands == 0)
        return 0;
    return info.long_bands == 0 ? 1 : 2;
}

Groups mpeg1_groups(const GranuleInfo& info) {
    const uint8_t first = standard::MPEG1_FIRST_LENGTH[info.scalefac_compress];
    const uint8_t second = standard::MPEG1_SECOND_LENGTH[info.scalefac_compress];
    return {standard::MPEG1_COUNTS[block_kind(info)], {first, first, second, second}};
}

// The three rows of radices together cover all the values that the field can have.
Groups low_rate_groups(const GranuleInfo& info, bool carries_positions) {
    uint32_t code = info.scalefac_compress >> carries_positions;
    for (size_t row = carries_positions ? standard::FIRST_INTENSITY_ROW : 0;; ++row) {
        const PerGroup& radices = standard::LOW_RATE_RADICES[row];
        const uint32_t codes_in_row = radices[0] * radices[1] * radices[2] * radices[3];
        if (code >= codes_in_row) {
            code -= codes_in_row;
            continue;
        }

        Groups groups{.counts = standard::LOW_RATE_COUNTS[row][block_kind(info)]};
        for (size_t group = radices.size(); group-- > 0; code /= radices[group])
            groups.lengths[group] = code % radices[group];
        return groups;
    }
}

Factors read_factors(const Header& header, const GranuleInfo& info, const Groups& groups, BitReader& in,
                     Positions& positions) {
    Factors factors{};
    size_t band = 0;
    for (size_t group = 0; group < groups.counts.size(); ++group) {
        const bool reused = info.scfsi & 8 >> group;
        const unsigned length = groups.lengths[group];
        const bool marks_illegal = !header.is_mpeg1() && length > 0;

        for (const size_t end = band + groups.counts[group]; band < end; ++band) {
            factors[band] = reused ? positions[band] : in.read(length);
            positions[band] = marks_illegal && factors[band] == (1 << length) - 1 ? ILLEGAL_POSITION : factors[band];
        }
    }
    return factors;
}

} // namespace

BandGains read_scale_factors(const Header& header, const GranuleInfo& info, size_t channel, BitReader& in,
                             Positions& positions) {
    // All attenuations are in quarter powers of 2.
    constexpr float FULL_GAIN = 2048;
    constexpr uint32_t FULL_GLOBAL_GAIN = 258;
    constexpr uint32_t SUBBLOCK_STEP = 8;

    const Groups groups =
        header.is_mpeg1() ? mpeg1_groups(info) : low_rate_groups(info, channel == 1 && header.intensity_bit);
    const Factors factors = read_factors(header, info, groups, in, positions);

    const uint32_t factor_step = 2 << info.scalefac_scale;
    const float overall = FULL_GAIN * attenuation(FULL_GLOBAL_GAIN + 2 * header.is_mid_side() - info.global_gain);

    BandGains gains{};
    for (size_t band = 0; band < size_t{info.long_bands} + info.short_bands; ++band) {
        uint32_t quarters = factors[band] * factor_step;
        if (band >= info.long_bands)
            quarters += info.subblock_gain[(band - info.long_bands) % WINDOWS] * SUBBLOCK_STEP;
        else if (info.preflag && info.short_bands == 0)
            quarters += standard::PRE_EMPHASIS[band] * factor_step;
        gains[band] = overall * attenuation(quarters);
    }
    return gains;
}

} // namespace kovra::mp3
