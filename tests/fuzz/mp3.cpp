// The frame index and the decoder. Each input is tried as a file, and as one frame of whatever length it has.
#include <memory>

#include "base/panic.h"
#include "user/src/mp3/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kovra::mp3;
    const base::Bytes file{data, size};
    const auto decoder = std::make_unique<Decoder>();
    Pcm pcm;

    if (const std::optional<FrameIndex> index = index_frames(file)) {
        for (const Frame& frame : index->frames)
            base::ensure(decoder->decode_frame(file, frame, pcm).channels > 0, "an indexed frame was refused");
    }
    decoder->decode_frame(file, pcm);
    return 0;
}
