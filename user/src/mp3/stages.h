// The stages that a granule goes through, in their order. They are internal to the decoder; each has a source file.
#pragma once

#include "user/src/mp3/side_info.h"

namespace kovra::mp3 {

constexpr size_t MAX_FRAME_SAMPLES = 2304;
using Pcm = std::array<int16_t, MAX_FRAME_SAMPLES>;

// A channel's scale factors as the next granule and intensity stereo need them.
using Positions = std::array<uint8_t, MAX_BANDS>;
constexpr uint8_t ILLEGAL_POSITION = 255;

using BandGains = std::array<float, MAX_BANDS>;

// The independent half of what the last block leaves for the next: 9 rows of a value for each subband.
using Overlap = std::array<std::array<float, SUBBANDS>, LINES_PER_SUBBAND / 2>;

// A row for each subband: the last time slots of the frame before, and then those of this frame.
constexpr size_t HISTORY_SLOTS = 16;
using SynthesisRows = std::array<std::array<float, HISTORY_SLOTS + 2 * LINES_PER_SUBBAND>, SUBBANDS>;

// The gains are half of the standard's, and in a mid/side frame they include its division by the root of 2.
BandGains read_scale_factors(const Header& header, const GranuleInfo& info, size_t channel, BitReader& in,
                             Positions& positions);

// Decodes and requantises the values between the reader's position and the bit `limit`. False when the big values
// alone run past the limit: the side information does not describe the data, and the frame is damaged.
[[nodiscard]] bool read_spectrum(const GranuleInfo& info, const BandGains& gains, BitReader in, size_t limit,
                                 Spectrum& spectrum);

void decode_stereo(const Header& header, const std::array<GranuleInfo, 2>& info, Positions right_positions,
                   Spectrum& left, Spectrum& right);

// Turns frequency lines into 18 time slots of each subband, from `first_slot` of the frame on.
void transform_granule(const Header& header, const GranuleInfo& info, Spectrum& spectrum, Overlap& overlap,
                       SynthesisRows& rows, size_t first_slot);

// Turns the time slots of a frame's first `granules` into one channel of their samples, and keeps the last slots as
// the history.
void synthesize(const Header& header, size_t granules, size_t channel, SynthesisRows& rows, Pcm& pcm);

} // namespace kovra::mp3
