#include "apps/k-player/playing.h"

#include "abi/window.h"
#include "base/math.h"
#include "base/try.h"
#include "gfx/png.h"
#include "user/src/io.h"
#include "user/src/mp3/tags.h"
#include "user/src/web/jpeg.h"

namespace k_player {
namespace {

namespace mp3 = kovra::mp3;

constexpr unsigned FRACTION_BITS = 16;
constexpr uint64_t FRACTION_MASK = (1 << FRACTION_BITS) - 1;

// A cover is drawn as a square no larger than the largest window's height, and the background made from it is coarse,
// so a larger picture is reduced to fit this as it is read. The program's heap keeps what it was given, so a decode
// may never take more than COVER_BYTES either.
constexpr gfx::png::Bound COVER_BOUND{abi::MAX_WINDOW_HEIGHT, abi::MAX_WINDOW_HEIGHT};
constexpr uint64_t COVER_BYTES = 64 * base::MIB;

// Each decoder knows its own signature, and tags often name the wrong kind. A picture that cannot be read, or would
// take more than its bound, is no cover, and says so.
std::optional<gfx::png::Image> cover_of(base::Bytes file) {
    const base::Bytes picture = TRY(mp3::tags(file, true).picture);
    auto cover = gfx::png::declared_size(picture)
                     ? gfx::png::decode(picture, COVER_BOUND)
                     : kovra::web::jpeg::decode(picture, {.bytes = COVER_BYTES, .bound = COVER_BOUND});
    if (!cover)
        kovra::io::print_err("k-player: kapak resmi okunamadı ({} bayt)\n", picture.size());
    return cover;
}

int16_t interpolate(int64_t from, int64_t to, int64_t fraction, int32_t volume) {
    return int16_t((from + ((to - from) * fraction >> FRACTION_BITS)) * volume / FULL_VOLUME);
}

} // namespace

std::optional<Playing> Playing::open(size_t track, base::Buffer<> data) {
    mp3::FrameIndex index = TRY(mp3::index_frames(data.span()));
    Playing playing{track, std::move(data), std::move(index)};
    playing.cover = cover_of(playing.data_.span());
    return playing;
}

Playing::Playing(size_t track, base::Buffer<> data, mp3::FrameIndex index)
    : track(track), data_(std::move(data)), index_(std::move(index)), decoder_(std::make_unique<mp3::Decoder>()),
      step_((uint64_t{index_.sample_rate} << FRACTION_BITS) / OUTPUT_RATE) {}

void Playing::decode_next_frame() {
    const size_t used = std::min(position_ >> FRACTION_BITS, pcm_.size());
    pcm_.erase(pcm_.begin(), pcm_.begin() + used);
    position_ &= FRACTION_MASK;

    mp3::Pcm decoded;
    const auto [samples, channels] = decoder_->decode_frame(data_.span(), index_.frames[next_frame_++], decoded);
    for (size_t first = 0; first < samples * channels; first += channels)
        pcm_.push_back({decoded[first], decoded[first + channels - 1]});
}

std::vector<StereoFrame> Playing::produce(size_t count, int32_t volume) {
    std::vector<StereoFrame> frames;
    frames.reserve(count);

    while (frames.size() < count) {
        const size_t at = position_ >> FRACTION_BITS;
        if (at + 1 < pcm_.size()) {
            const int64_t fraction = position_ & FRACTION_MASK;
            frames.push_back({interpolate(pcm_[at].left, pcm_[at + 1].left, fraction, volume),
                              interpolate(pcm_[at].right, pcm_[at + 1].right, fraction, volume)});
            position_ += step_;
        } else if (next_frame_ < index_.frames.size()) {
            decode_next_frame();
        } else {
            break;
        }
    }

    produced_ += frames.size();
    return frames;
}

void Playing::seek(uint64_t target_ms) {
    next_frame_ = std::min(target_ms * index_.sample_rate / (index_.samples_per_frame * 1000), index_.frames.size());
    decoder_->reset();
    pcm_.clear();
    position_ = 0;
    produced_ = 0;
    base_ms_ = frame_time_ms(next_frame_);
}

uint64_t Playing::position_ms(uint64_t pending) const {
    return base_ms_ + base::saturating_sub(produced_, pending) / FRAMES_PER_MS;
}

} // namespace k_player
