// The Huffman-coded frequency lines: first pairs of big values, then quadruples of -1, 0 and 1. Each value is raised to
// the power 4/3 and multiplied by its band's gain.
#include <bit>

#include "user/src/mp3/stages.h"
#include "user/src/mp3/standard.h"
#include "user/src/mp3/tables.h"

namespace kovra::mp3 {
namespace {

constexpr uint32_t EXTENDED_VALUE = 15;
constexpr size_t FIRST_EXTENDED_TABLE = 16;

// POWERS starts with the negative results for 0 to 15; the positive ones for 0 to 128 follow.
constexpr uint32_t POSITIVE_POWERS = 16;
constexpr uint32_t LARGEST_TABULATED = 128;

// Indexed by the next 4 bits. With bit 3 set, an entry has the four values in its high half and the code's length in
// bits 2 to 0. Any other leads on to the entry (itself >> 3) + the next (itself & 3) bits.
constexpr uint8_t QUADRUPLE_LOOKUP[2][28] = {
    {130, 162, 193, 209, 44,  28,  76,  140, 9,   9,   9,   9,  9,   9,
     9,   9,   190, 254, 222, 238, 126, 94,  157, 157, 109, 61, 173, 205},
    {252, 236, 220, 204, 188, 172, 156, 140, 124, 108, 92, 76, 60, 44, 28, 12},
};
constexpr uint8_t QUADRUPLE_LEAF = 1 << 3;

// The bits of one `BitReader::peek`, which are enough for the longest code with its extensions and signs.
struct Bits {
    uint64_t word;
    unsigned used = 0;

    uint32_t look(unsigned count) const { return word >> (64 - count); }

    void skip(unsigned count) {
        word <<= count;
        used += count;
    }
};

// Beyond the table: the nearest entry at a 64th of the scale, and a correction of the second order.
float power_4_3(uint32_t value) {
    if (value <= LARGEST_TABULATED)
        return POWERS[POSITIVE_POWERS + value];

    const bool small = value < 1024;
    const int32_t scaled = small ? 8 * value : value;
    const int32_t nearest = (scaled + 32) / 64;
    const float error = float(scaled - 64 * nearest) / float(64 * nearest);
    return POWERS[POSITIVE_POWERS + nearest] * (1 + error * (4.0f / 3 + error * (2.0f / 9))) * (small ? 16 : 256);
}

[[gnu::always_inline]] inline float signed_power(uint32_t value, unsigned linbits, Bits& bits) {
    if (value == EXTENDED_VALUE && linbits > 0) {
        const float power = power_4_3(value + bits.look(linbits));
        bits.skip(linbits);
        const bool negative = bits.look(1);
        bits.skip(1);
        return negative ? -power : power;
    }

    // Signs are a matter of chance, so there is no branch on them. A zero has none.
    const float power = POWERS[POSITIVE_POWERS + value - POSITIVE_POWERS * bits.look(1)];
    bits.skip(value != 0);
    return power;
}

// An entry that is not negative holds the two values in its low nibbles, and above them how many of the bits just
// looked at were the code's. A negative one leads to the sub-table at -(entry >> 3), indexed by (entry & 7) more bits.
void read_pairs(uint8_t table, float gain, BitReader& reader, std::span<float> lines) {
    const int16_t* lookup = &PAIR_LOOKUP[PAIR_LOOKUP_STARTS[table]];
    const unsigned linbits = table >= FIRST_EXTENDED_TABLE ? standard::LINBITS[table - FIRST_EXTENDED_TABLE] : 0;

    BitReader in = reader; // a copy stays in registers
    for (size_t line = 0; line + 1 < lines.size(); line += 2) {
        Bits bits{in.peek()};
        int32_t entry = lookup[bits.look(FIRST_LOOKUP_BITS)];
        for (unsigned looked_at = FIRST_LOOKUP_BITS; entry < 0;) {
            bits.skip(std::exchange(looked_at, entry & 7));
            entry = lookup[bits.look(looked_at) - (entry >> 3)];
        }
        bits.skip(entry >> 8);

        lines[line] = gain * signed_power(entry & 0xF, linbits, bits);
        lines[line + 1] = gain * signed_power(entry >> 4 & 0xF, linbits, bits);
        in.position += bits.used;
    }
    reader = in;
}

void read_big_values(const GranuleInfo& info, const BandGains& gains, BitReader& in, std::span<float> lines) {
    size_t region = 0;
    size_t last_band_of_region = info.region_count[0];
    for (size_t band = 0; !lines.empty(); ++band) {
        if (band > last_band_of_region)
            last_band_of_region += info.region_count[++region] + 1;

        const size_t count = std::min<size_t>(info.band_table[band], lines.size());
        read_pairs(info.table_select[region], gains[band], in, lines.first(count));
        lines = lines.subspan(count);
    }
}

void read_quadruples(const GranuleInfo& info, const BandGains& gains, BitReader in, size_t limit, Spectrum& spectrum) {
    const uint8_t* lookup = QUADRUPLE_LOOKUP[info.count1_table];

    size_t band = 0;
    size_t band_end = info.band_table[0];
    for (size_t line = 2 * info.big_values; line < LINES;) {
        Bits bits{in.peek()};
        uint32_t entry = lookup[bits.look(4)];
        if (!(entry & QUADRUPLE_LEAF))
            entry = lookup[(entry >> 3) + Bits{bits.word << 4}.look(entry & 3)];
        bits.skip(entry & 7);
        // A quadruple whose code or signs run past the granule's end is not one: it is dropped, and so is the rest.
        const auto signs = static_cast<unsigned>(std::popcount(entry >> 4 & 0xF));
        if (in.position + bits.used + signs > limit)
            return;

        for (unsigned bit = 7; bit > 4 && line < LINES; bit -= 2) {
            while (line >= band_end)
                band_end += info.band_table[++band];
            spectrum[line++] = gains[band] * signed_power(entry >> bit & 1, 0, bits);
            spectrum[line++] = gains[band] * signed_power(entry >> (bit - 1) & 1, 0, bits);
        }
        in.position += bits.used;
    }
}

} // namespace

bool read_spectrum(const GranuleInfo& info, const BandGains& gains, BitReader in, size_t limit, Spectrum& spectrum) {
    const size_t big_lines = 2 * info.big_values;
    std::ranges::fill(std::span(spectrum).subspan(big_lines), 0.0f);
    read_big_values(info, gains, in, std::span(spectrum).first(big_lines));
    if (in.position > limit)
        return false;
    read_quadruples(info, gains, in, limit, spectrum);
    return true;
}

} // namespace kovra::mp3
