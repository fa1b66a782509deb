// The decoder for MPEG-1, MPEG-2 and MPEG-2.5 audio Layer III. It is too large for the stack, and allocates nothing.
#pragma once

#include "user/src/mp3/frames.h"
#include "user/src/mp3/stages.h"

namespace kovra::mp3 {

struct Decoded {
    // Of each channel. A frame that is damaged, or that refers to data that was not kept, gives silence of its length.
    size_t samples;
    size_t channels; // 0, and no samples, when the bytes are no Layer III frame at all

    bool operator==(const Decoded&) const = default;
};

class Decoder {
public:
    // Takes exactly one frame. Two channels are interleaved. A protected frame whose CRC fails is silence.
    Decoded decode_frame(base::Bytes frame, Pcm& pcm);

    // A frame of the file's index. One that does not begin where the frame before it ended comes after lost sync:
    // the reservoir holds bytes of another stretch of the stream then, and is dropped.
    Decoded decode_frame(base::Bytes file, Frame frame, Pcm& pcm);

    // Forgets the frames before, as a jump within a track requires.
    void reset();

private:
    static constexpr size_t MAX_RESERVOIR = 511;
    static constexpr size_t MAX_OWN_DATA = 2304;

    static Decoded silence(const Header& header, Pcm& pcm);
    base::Bytes assemble_main_data(size_t main_data_begin, base::Bytes own_data);
    void keep_in_reservoir(base::Bytes unused);
    // False for a granule whose data does not fit its side information.
    bool decode_granule(const Header& header, const SideInfo& side, size_t granule, BitReader& in);

    // For each channel.
    alignas(16) std::array<Spectrum, 2> spectrum_{};
    alignas(16) std::array<Overlap, 2> imdct_overlap_{};
    alignas(16) std::array<SynthesisRows, 2> synth_work_{};
    std::array<Positions, 2> stereo_pos_{};

    // A frame's main data may begin in the space that earlier frames left unused.
    std::array<uint8_t, MAX_RESERVOIR + MAX_OWN_DATA> main_data_{};
    std::array<uint8_t, MAX_RESERVOIR> reservoir_{};
    size_t reservoir_len_ = 0;
    std::optional<size_t> next_offset_; // where the frame after the last one of an index would begin
};

} // namespace kovra::mp3
