// From frequency lines to the time slots of each subband: reordering, alias reduction, the inverse MDCT with its
// overlap, and the inversion of odd subbands. `T` is four neighbouring subbands in lanes, or a float for a single one.
#include "user/src/lanes.h"
#include "user/src/mp3/stages.h"
#include "user/src/mp3/tables.h"

namespace kovra::mp3 {
namespace {

using lanes::Floats;

constexpr size_t HALF = LINES_PER_SUBBAND / 2;
constexpr size_t SHORT_LINES = LINES_PER_SUBBAND / WINDOWS;

template <class T>
using Block = std::array<T, LINES_PER_SUBBAND>;

template <class T>
using Half = std::array<T, HALF>;

// The rising half of a window. Mirrored, it is also the falling half of the block before.
using Window = std::array<float, LINES_PER_SUBBAND>;

// Short blocks come window by window within each band; the transform wants the windows line by line.
void reorder(base::Bytes short_table, std::span<float> lines) {
    Spectrum reordered;
    size_t first = 0;
    for (size_t band = 0; band < short_table.size(); band += WINDOWS) {
        // The bands of a mixed block at 8 kHz reach past the end.
        const size_t width = std::min<size_t>(short_table[band], (lines.size() - first) / WINDOWS);
        for (size_t line = 0; line < width; ++line) {
            for (size_t window = 0; window < WINDOWS; ++window)
                reordered[first + WINDOWS * line + window] = lines[first + window * width + line];
        }
        first += WINDOWS * width;
    }
    std::copy_n(reordered.begin(), first, lines.begin());
}

Floats reversed(Floats values) {
    return __builtin_shufflevector(values, values, 3, 2, 1, 0);
}

// Works on the borders between the first `subbands` subbands.
void reduce_aliasing(Spectrum& spectrum, size_t subbands) {
    for (size_t subband = 1; subband < subbands; ++subband) {
        float* border = &spectrum[subband * LINES_PER_SUBBAND];
        for (size_t distance = 0; distance < ALIAS_CROSS.size(); distance += lanes::COUNT) {
            const Floats straight = lanes::load(&ALIAS_STRAIGHT[distance]);
            const Floats cross = lanes::load(&ALIAS_CROSS[distance]);
            const Floats above = lanes::load(border + distance);
            const Floats below = reversed(lanes::load(border - distance - lanes::COUNT));

            lanes::store(border + distance, above * straight + below * cross);
            lanes::store(border - distance - lanes::COUNT, reversed(below * straight - above * cross));
        }
    }
}

// out[i] is the sum of in[k] cos(k (2i + 1) 10°). It saves products by cos 20° = cos 40° + cos 80° and
// cos 10° = cos 50° + cos 70°.
template <class T>
[[gnu::always_inline]] inline Half<T> dct3(const Half<T>& in) {
    constexpr float COS_10 = 0.98480775f;
    constexpr float COS_20 = 0.93969262f;
    constexpr float COS_30 = 0.86602540f;
    constexpr float COS_40 = 0.76604444f;
    constexpr float COS_50 = 0.64278761f;
    constexpr float COS_70 = 0.34202014f;
    constexpr float COS_80 = 0.17364818f;

    const T common = in[0] + in[6] * 0.5f;
    const T by_20 = (in[2] + in[4]) * COS_20;
    const T by_40 = (in[2] + in[8]) * COS_40;
    const T by_80 = (in[4] - in[8]) * COS_80;
    const T outer = in[0] - in[6];
    const T inner = in[4] + in[8] - in[2];
    const T even[] = {common + by_20 - by_80, outer - inner * 0.5f, common + by_40 - by_20, common + by_80 - by_40};

    const T by_10 = (in[1] + in[5]) * COS_10;
    const T by_30 = in[3] * COS_30;
    const T by_50 = (in[1] + in[7]) * COS_50;
    const T by_70 = (in[5] - in[7]) * COS_70;
    const T odd[] = {by_10 - by_70 + by_30, (in[1] - in[5] - in[7]) * COS_30, by_50 - by_70 - by_30,
                     by_10 - by_50 - by_30};

    return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3], outer + inner,
            even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
}

// Both halves of the 36 results are symmetric, so two transforms of 9 points and a rotation give them all. The second
// half waits unwindowed in `overlap`, since the next block's window says how it falls.
template <class T>
[[gnu::always_inline]] inline Block<T> imdct36(const Block<T>& lines, Half<T>& overlap, const Window& window) {
    Half<T> cosines{-lines[0]};
    Half<T> sines{lines[17]};
#pragma unroll
    for (size_t step = 0; step < 4; ++step) {
        cosines[1 + 2 * step] = lines[4 * step + 1] + lines[4 * step + 2];
        cosines[2 + 2 * step] = -(lines[4 * step + 3] + lines[4 * step + 4]);
        sines[8 - 2 * step] = lines[4 * step + 1] - lines[4 * step + 2];
        sines[7 - 2 * step] = lines[4 * step + 4] - lines[4 * step + 3];
    }
    cosines = dct3(cosines);
    sines = dct3(sines);

    Block<T> slots;
#pragma unroll
    for (size_t slot = 0; slot < HALF; ++slot) {
        const size_t mirror = LINES_PER_SUBBAND - 1 - slot;
        const float twiddle_cos = NORMAL_WINDOW[HALF + slot];
        const float twiddle_sin = NORMAL_WINDOW[HALF - 1 - slot];
        const T sine = slot % 2 == 0 ? sines[slot] : -sines[slot];
        const T mirrored = cosines[slot] * twiddle_sin + sine * twiddle_cos;

        slots[slot] = overlap[slot] * window[mirror] - mirrored * window[slot];
        slots[mirror] = overlap[slot] * window[slot] + mirrored * window[mirror];
        overlap[slot] = cosines[slot] * twiddle_cos - sine * twiddle_sin;
    }
    return slots;
}

// One short window. `tail` is the unwindowed second half of the window before it, and then of this one.
template <class T>
void imdct12(const Block<T>& lines, size_t window, std::span<T> tail, std::span<T> slots) {
    const auto result = [&](size_t row) {
        T sum{};
        for (size_t line = 0; line < SHORT_LINES; ++line)
            sum += lines[WINDOWS * line + window] * SHORT_COSINES[row * SHORT_LINES + line];
        return sum;
    };

    for (size_t slot = 0; slot < SHORT_LINES / 2; ++slot) {
        const size_t mirror = SHORT_LINES - 1 - slot;
        const T head = result(slot);
        slots[slot] = tail[slot] * SHORT_WINDOW[mirror] + head * SHORT_WINDOW[slot];
        slots[mirror] = tail[slot] * SHORT_WINDOW[slot] - head * SHORT_WINDOW[mirror];
        tail[slot] = result(SHORT_LINES / 2 + slot);
    }
}

// The windows start a third into the block, so the last one ends up in the overlap.
template <class T>
Block<T> imdct_short(const Block<T>& lines, Half<T>& overlap) {
    const std::span<T> tail = std::span(overlap).subspan(SHORT_LINES);

    Block<T> slots;
    std::copy_n(overlap.begin(), SHORT_LINES, slots.begin());
    imdct12<T>(lines, 0, tail, std::span(slots).subspan(SHORT_LINES));
    imdct12<T>(lines, 1, tail, std::span(slots).subspan(2 * SHORT_LINES));
    imdct12<T>(lines, 2, tail, overlap);
    return slots;
}

// Moves subbands between the decoder's rows and the lanes.
struct Transformer {
    const Spectrum& spectrum;
    Overlap& overlap;
    SynthesisRows& rows;
    size_t first_column;

    void run(size_t first, size_t end, BlockType type) const {
        for (; first + lanes::COUNT <= end; first += lanes::COUNT)
            transform<Floats>(first, type);
        for (; first < end; ++first)
            transform<float>(first, type);
    }

    template <class T>
    void transform(size_t subband, BlockType type) const {
        using PerLane = std::array<float, sizeof(T) / sizeof(float)>;

        const float* source = &spectrum[subband * LINES_PER_SUBBAND];
        Block<T> lines;
#pragma unroll
        for (size_t line = 0; line < LINES_PER_SUBBAND; ++line) {
            PerLane values;
            for (size_t lane = 0; lane < values.size(); ++lane)
                values[lane] = source[lane * LINES_PER_SUBBAND + line];
            lines[line] = std::bit_cast<T>(values);
        }

        Half<T> carried;
        for (size_t row = 0; row < HALF; ++row)
            carried[row] = lanes::load<T>(&overlap[row][subband]);
        const Block<T> slots = type == BlockType::Short
                                   ? imdct_short(lines, carried)
                                   : imdct36(lines, carried, type == BlockType::Stop ? STOP_WINDOW : NORMAL_WINDOW);
        for (size_t row = 0; row < HALF; ++row)
            lanes::store(&overlap[row][subband], carried[row]);

        // The filter bank mirrors the frequencies of every odd subband; negating its odd slots makes up for that.
        static constexpr float ODD_SLOT_SIGNS[] = {1, -1, 1, -1, 1};
        const T signs = lanes::load<T>(&ODD_SLOT_SIGNS[subband % 2]);
        auto* target = &rows[subband];
#pragma unroll
        for (size_t slot = 0; slot < LINES_PER_SUBBAND; ++slot) {
            const auto values = std::bit_cast<PerLane>(slot % 2 == 0 ? slots[slot] : slots[slot] * signs);
            for (size_t lane = 0; lane < values.size(); ++lane)
                target[lane].data()[first_column + slot] = values[lane];
        }
    }
};

} // namespace

void transform_granule(const Header& header, const GranuleInfo& info, Spectrum& spectrum, Overlap& overlap,
                       SynthesisRows& rows, size_t first_slot) {
    const size_t mixed_subbands = header.sample_rate() == 8000 ? 4 : 2;
    const size_t long_subbands = info.mixed_block ? mixed_subbands : 0;

    if (info.block_type == BlockType::Short)
        reorder(info.band_table.subspan(info.long_bands),
                std::span(spectrum).subspan(long_subbands * LINES_PER_SUBBAND));
    reduce_aliasing(spectrum, info.block_type == BlockType::Short ? long_subbands : SUBBANDS);

    const Transformer transformer{spectrum, overlap, rows, HISTORY_SLOTS + first_slot};
    transformer.run(0, long_subbands, BlockType::Normal);
    transformer.run(long_subbands, SUBBANDS, info.block_type);
}

} // namespace kovra::mp3
