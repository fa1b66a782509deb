// The JPEG decoder.
#include "user/src/web/jpeg.h"

#include "base/panic.h"

namespace {

// A few bytes can rightly ask for 40 million pixels, which would take the fuzzer's time and show nothing new.
bool may_be_huge(base::Bytes file) {
    constexpr size_t SIZE_AT = 5;
    for (; file.size() >= SIZE_AT + 4; file = file.subspan(1)) {
        const bool is_frame_header = (base::load_be<uint16_t>(file) & ~1) == 0xFFC0;
        const uint64_t height = base::load_be<uint16_t>(file, SIZE_AT);
        const uint64_t pixels = height * base::load_be<uint16_t>(file, SIZE_AT + 2);
        if (is_frame_header && pixels > 100'000 && pixels <= kovra::web::jpeg::MAX_PIXELS)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (may_be_huge({data, size}))
        return -1;
    for (const auto bound : {std::optional<gfx::png::Bound>{}, std::optional(gfx::png::Bound{7, 3})}) {
        if (const auto image = kovra::web::jpeg::decode({data, size}, {.bound = bound}))
            base::ensure(image->pixels.size() == size_t(image->width) * image->height, "wrong number of pixels");
    }
    return 0;
}
