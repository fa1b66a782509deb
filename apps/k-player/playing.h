// The loaded track: its file, decoded frame by frame and resampled for the sound device.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/buffer.h"
#include "gfx/image.h"
#include "user/src/mp3/decoder.h"

namespace k_player {

constexpr uint64_t OUTPUT_RATE = 48'000;
constexpr uint64_t FRAMES_PER_MS = OUTPUT_RATE / 1000;
constexpr int32_t FULL_VOLUME = 100;

// As /dev/dsp takes it.
struct StereoFrame {
    int16_t left;
    int16_t right;

    bool operator==(const StereoFrame&) const = default;
};

class Playing {
public:
    // Nothing when the file holds no Layer III audio. A cover that cannot be decoded is left out.
    static std::optional<Playing> open(size_t track, base::Buffer<> data);

    // The next frames at the output rate; fewer than asked for at the end of the track.
    std::vector<StereoFrame> produce(size_t count, int32_t volume);

    // Goes to the start of the MP3 frame in which that time lies.
    void seek(uint64_t target_ms);

    uint64_t duration_ms() const { return frame_time_ms(index_.frames.size()); }

    // What is being heard while the device still holds `pending` of the frames that were produced.
    uint64_t position_ms(uint64_t pending) const;

    size_t track; // in the library
    std::optional<gfx::png::Image> cover;

private:
    Playing(size_t track, base::Buffer<> data, kovra::mp3::FrameIndex index);

    uint64_t frame_time_ms(size_t frame) const { return frame * index_.samples_per_frame * 1000 / index_.sample_rate; }
    void decode_next_frame();

    base::Buffer<> data_;
    kovra::mp3::FrameIndex index_;
    std::unique_ptr<kovra::mp3::Decoder> decoder_;
    size_t next_frame_ = 0;

    std::vector<StereoFrame> pcm_; // decoded, and still at the track's own rate
    uint64_t position_ = 0;        // in `pcm_`; this and the step have 16 bits of fraction
    uint64_t step_;

    uint64_t produced_ = 0; // since the last seek
    uint64_t base_ms_ = 0;  // where that seek went
};

} // namespace k_player
