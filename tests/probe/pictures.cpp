// probe png FILE, probe jpeg FILE: write "W H\n" and then the red, green, blue and alpha bytes of each pixel.
#include <bit>

#include "base/format.h"
#include "base/try.h"
#include "gfx/png.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "user/src/web/jpeg.h"

namespace {

template <auto DECODE>
probe::Outcome write_picture(probe::Arguments arguments) {
    auto image = TRY_OR(DECODE(TRY(probe::read_input(arguments[0]))), "no image");
    for (uint32_t& pixel : image.pixels)
        pixel = std::byteswap(std::rotl(pixel, 8));

    support::write_stdout(base::as_bytes(base::format("{} {}\n", image.width, image.height)));
    support::write_stdout({reinterpret_cast<const uint8_t*>(image.pixels.data()), 4 * image.pixels.size()});
    return {};
}

const probe::Command PNG{"png", "FILE", 1, write_picture<gfx::png::decode>};
const probe::Command JPEG{"jpeg", "FILE", 1,
                          write_picture<[](base::Bytes file) { return kovra::web::jpeg::decode(file); }>};

} // namespace
