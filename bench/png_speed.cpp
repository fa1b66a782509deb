// png_speed FILE: the best of several decodings in microseconds, first by our decoder and then by libpng.
#include <chrono>
#include <memory>
#include <png.h>

#include "base/panic.h"
#include "gfx/png.h"
#include "tests/support/files.h"

namespace {

constexpr int ROUNDS = 9;

bool decode_with_libpng(base::Bytes file) {
    png_image image{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;

    image.format = PNG_FORMAT_BGRA; // the same words as ours
    const auto pixels = std::make_unique<uint8_t[]>(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
}

int64_t microseconds(auto decode) {
    const auto start = std::chrono::steady_clock::now();
    base::ensure(decode(), "the file does not decode");
    return (std::chrono::steady_clock::now() - start) / std::chrono::microseconds{1};
}

} // namespace

int main(int count, char** arguments) {
    base::ensure(count == 2, "usage: png_speed FILE");
    const auto file = support::read_file(arguments[1]);

    int64_t ours = INT64_MAX;
    int64_t theirs = INT64_MAX;
    for (int round = 0; round < ROUNDS; ++round) {
        ours = std::min(ours, microseconds([&] { return gfx::png::decode(file, gfx::png::WHOLE).has_value(); }));
        theirs = std::min(theirs, microseconds([&] { return decode_with_libpng(file); }));
    }
    support::write_stdout(base::format("{} {}\n", ours, theirs));
}
