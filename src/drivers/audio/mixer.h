// The queue of samples that wait to be played, and the tone that is mixed over them.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "base/ring.h"

namespace drivers::audio {

constexpr uint32_t FRAMES_PER_SECOND = 48'000;
constexpr size_t FRAME_BYTES = 4;
constexpr uint32_t FULL_VOLUME = 100;

class Mixer {
public:
    static constexpr size_t QUEUE_SAMPLES = 96'000;

    // Takes what fits and says how many bytes that was. A frame may be split between two calls of one `writer`, with
    // others' calls between them: each writer's unfinished frame waits for that writer's next call.
    size_t push(uint64_t writer, base::Bytes bytes);

    void start_tone(uint32_t hertz, uint32_t milliseconds);

    // Fills the start of `out` with whole frames for as long as there is sound, and says how many bytes that was.
    size_t take(base::MutableBytes out, uint32_t volume);

    void clear();

    bool has_room() const { return 2 * queue_.size() < QUEUE_SAMPLES; }
    bool has_tone() const { return tone_frames_ > 0; }
    bool has_sound() const { return !queue_.empty() || has_tone(); }

private:
    struct Frame {
        int16_t left;
        int16_t right;
    };

    int32_t next_tone_sample();

    base::Ring<Frame, QUEUE_SAMPLES / 2> queue_;

    // The start of a frame that a writer has not finished yet. Once more writers have left one than there are
    // places, the piece of the one who wrote longest ago is dropped.
    struct Piece {
        uint64_t writer = 0;
        uint64_t last_use = 0;
        std::array<uint8_t, FRAME_BYTES> bytes{};
        size_t size = 0;
    };
    static constexpr size_t PIECES = 16;

    Piece& piece_of(uint64_t writer);

    std::array<Piece, PIECES> pieces_{};
    uint64_t uses_ = 0;

    uint64_t tone_frames_ = 0;
    uint32_t tone_hertz_ = 0;
    uint32_t tone_phase_ = 0; // a period is FRAMES_PER_SECOND long
};

} // namespace drivers::audio
