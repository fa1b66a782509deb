// The polyphase filter bank, which turns each time slot of the 32 subbands into 32 samples. The lanes hold four
// successive slots, so every step reads straight along a row.
#include "user/src/lanes.h"
#include "user/src/mp3/stages.h"
#include "user/src/mp3/standard.h"
#include "user/src/mp3/tables.h"

namespace kovra::mp3 {
namespace {

using lanes::Floats;

constexpr size_t TAPS = 16; // the slots that each sample depends on
constexpr size_t MIDDLE = SUBBANDS / 2;

// The DCT-II by Lee's recursion: sums give the even results, weighted differences the odd ones.
template <size_t SIZE>
[[gnu::always_inline]] inline std::array<Floats, SIZE> dct2(const std::array<Floats, SIZE>& in) {
    constexpr size_t HALF = SIZE / 2;

    std::array<Floats, HALF> even;
    std::array<Floats, HALF> odd;
#pragma unroll
    for (size_t index = 0; index < HALF; ++index) {
        even[index] = in[index] + in[SIZE - 1 - index];
        odd[index] = (in[index] - in[SIZE - 1 - index]) * DCT_FACTORS[HALF + index];
    }
    if constexpr (HALF > 1) {
        even = dct2(even);
        odd = dct2(odd);
    }

    std::array<Floats, SIZE> out;
#pragma unroll
    for (size_t index = 0; index < HALF; ++index) {
        out[2 * index] = even[index];
        out[2 * index + 1] = index + 1 < HALF ? odd[index] + odd[index + 1] : odd[index];
    }
    return out;
}

void transform_slots(SynthesisRows& rows, size_t column) {
    std::array<Floats, SUBBANDS> values;
#pragma unroll
    for (size_t row = 0; row < SUBBANDS; ++row)
        values[row] = lanes::load(&rows[row][column]);

    values = dct2(values);
#pragma unroll
    for (size_t row = 0; row < SUBBANDS; ++row)
        lanes::store(&rows[row][column], values[row]);
}

// The samples at the positions p and 32 - p of a slot draw on the same two rows of the DCT's results: 16 + p for even
// taps and 16 - p for odd ones. The standard's 64 values are these rows with signs, which go into the weights.
struct Weights {
    Floats position;
    Floats mirror;
};

constexpr auto WEIGHTS = [] {
    std::array<std::array<Weights, TAPS>, MIDDLE + 1> weights{};
    for (size_t position = 0; position <= MIDDLE; ++position) {
        for (size_t tap = 0; tap < TAPS; ++tap) {
            const auto window = [&](size_t at) { return float(standard::SYNTHESIS_WINDOW[SUBBANDS * tap + at]); };
            const float even_sign = position == MIDDLE ? 0 : 1; // row 32 would be all zeros
            weights[position][tap] = {lanes::splat(window(position) * (tap % 2 == 0 ? even_sign : -1)),
                                      lanes::splat(-window((SUBBANDS - position) % SUBBANDS))};
        }
    }
    return weights;
}();

// Halves go away from zero, except that all between -1.5 and 0.5 becomes 0.
void store_samples(Floats values, int16_t* out, size_t stride) {
    const lanes::Integers truncated = lanes::truncate_within(values + 0.5f, -INT16_MAX, INT16_MAX);
    const lanes::Integers samples = truncated + (truncated >> 31);
    for (size_t lane = 0; lane < lanes::COUNT; ++lane)
        out[lane * stride] = int16_t(samples[lane]);
}

// One position and its mirror image in every slot. The positions 0 and 16 have no mirror image.
void synth_pair(const SynthesisRows& rows, size_t slots, size_t position, int16_t* out, size_t channels) {
    const float* even_row = &rows[(MIDDLE + position) % SUBBANDS][HISTORY_SLOTS];
    const float* odd_row = &rows[MIDDLE - position][HISTORY_SLOTS];
    const std::array<Weights, TAPS>& weights = WEIGHTS[position];
    const size_t stride = SUBBANDS * channels;

    for (size_t slot = 0; slot < slots; slot += lanes::COUNT) {
        Floats sum{};
        Floats mirror_sum{};
#pragma unroll
        for (size_t tap = 0; tap < TAPS; ++tap) {
            const Floats values = lanes::load((tap % 2 == 0 ? even_row : odd_row) + slot - tap);
            sum += values * weights[tap].position;
            mirror_sum += values * weights[tap].mirror;
        }

        store_samples(sum, out + slot * stride + position * channels, stride);
        if (position % MIDDLE != 0)
            store_samples(mirror_sum, out + slot * stride + (SUBBANDS - position) * channels, stride);
    }
}

} // namespace

// A frame of 18 slots leaves two lanes over. Their samples land behind the frame's own, where `pcm` has room.
void synthesize(const Header& header, size_t granules, size_t channel, SynthesisRows& rows, Pcm& pcm) {
    const size_t slots = granules * LINES_PER_SUBBAND;
    for (size_t slot = 0; slot < slots; slot += lanes::COUNT)
        transform_slots(rows, HISTORY_SLOTS + slot);
    for (size_t position = 0; position <= MIDDLE; ++position)
        synth_pair(rows, slots, position, &pcm[channel], header.channels());

    for (auto& row : rows)
        std::copy_n(&row[slots], HISTORY_SLOTS, row.begin());
}

} // namespace kovra::mp3
