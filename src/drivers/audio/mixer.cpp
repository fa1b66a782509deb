#include "drivers/audio/mixer.h"

#include <algorithm>

namespace drivers::audio {
namespace {

constexpr int32_t TONE_AMPLITUDE = 6000;

void store_sample(base::MutableBytes out, int32_t sample, uint32_t volume) {
    const int32_t scaled = std::clamp(sample, INT16_MIN, INT16_MAX) * int32_t(volume) / int32_t{FULL_VOLUME};
    out[0] = uint8_t(scaled);
    out[1] = uint8_t(scaled >> 8);
}

} // namespace

Mixer::Piece& Mixer::piece_of(uint64_t writer) {
    const auto own =
        std::ranges::find_if(pieces_, [&](const Piece& piece) { return piece.size != 0 && piece.writer == writer; });
    Piece& piece = own != pieces_.end() ? *own : *std::ranges::min_element(pieces_, {}, [](const Piece& piece) {
        return piece.size != 0 ? piece.last_use : 0;
    });
    if (own == pieces_.end())
        piece = {.writer = writer};
    piece.last_use = ++uses_;
    return piece;
}

size_t Mixer::push(uint64_t writer, base::Bytes bytes) {
    Piece& piece = piece_of(writer);
    size_t taken = 0;
    while (taken < bytes.size() && has_room()) {
        piece.bytes[piece.size++] = bytes[taken++];
        if (piece.size < FRAME_BYTES)
            continue;

        const auto& frame = piece.bytes;
        queue_.push({int16_t(frame[0] | frame[1] << 8), int16_t(frame[2] | frame[3] << 8)});
        piece.size = 0;
    }
    return taken;
}

void Mixer::start_tone(uint32_t hertz, uint32_t milliseconds) {
    tone_frames_ = uint64_t{milliseconds} * FRAMES_PER_SECOND / 1000;
    tone_hertz_ = hertz;
    tone_phase_ = 0;
}

int32_t Mixer::next_tone_sample() {
    if (!has_tone())
        return 0;

    const bool high = tone_phase_ < FRAMES_PER_SECOND / 2;
    tone_phase_ = (tone_phase_ + tone_hertz_) % FRAMES_PER_SECOND;
    --tone_frames_;
    return high ? TONE_AMPLITUDE : -TONE_AMPLITUDE;
}

size_t Mixer::take(base::MutableBytes out, uint32_t volume) {
    size_t filled = 0;
    for (; filled + FRAME_BYTES <= out.size() && has_sound(); filled += FRAME_BYTES) {
        const Frame frame = queue_.pop().value_or(Frame{});
        const int32_t tone = next_tone_sample();
        store_sample(out.subspan(filled), frame.left + tone, volume);
        store_sample(out.subspan(filled + sizeof(int16_t)), frame.right + tone, volume);
    }
    return filled;
}

void Mixer::clear() {
    queue_.clear();
    pieces_ = {};
    tone_frames_ = 0;
}

} // namespace drivers::audio
