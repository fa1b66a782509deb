// probe png FILE [W H], probe jpeg FILE [W H]: write "W H\n" and then the red, green, blue and alpha bytes of each
// pixel; with W and H, of the picture reduced to fit them.
#include <bit>

#include "base/format.h"
#include "base/number.h"
#include "base/try.h"
#include "gfx/png.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "user/src/web/jpeg.h"

namespace {

template <auto DECODE, auto DECODE_WITHIN>
probe::Outcome write_picture(probe::Arguments arguments) {
    const auto file = TRY(probe::read_input(arguments[0]));
    std::optional<gfx::png::Image> decoded;
    if (arguments.size() >= 3) {
        const auto width = TRY_OR(base::parse<uint32_t>(arguments[1]), "bad width");
        const auto height = TRY_OR(base::parse<uint32_t>(arguments[2]), "bad height");
        decoded = DECODE_WITHIN(file, gfx::png::Bound{width, height});
    } else {
        decoded = DECODE(file);
    }
    auto image = TRY_OR(std::move(decoded), "no image");
    for (uint32_t& pixel : image.pixels)
        pixel = std::byteswap(std::rotl(pixel, 8));

    support::write_stdout(base::as_bytes(base::format("{} {}\n", image.width, image.height)));
    support::write_stdout({reinterpret_cast<const uint8_t*>(image.pixels.data()), 4 * image.pixels.size()});
    return {};
}

const probe::Command PNG{
    "png", "FILE [W H]", 1,
    write_picture<[](base::Bytes file) { return gfx::png::decode(file, gfx::png::WHOLE); },
                  [](base::Bytes file, gfx::png::Bound bound) { return gfx::png::decode(file, bound); }>};
const probe::Command JPEG{"jpeg", "FILE [W H]", 1,
                          write_picture<[](base::Bytes file) { return kovra::web::jpeg::decode(file); },
                                        [](base::Bytes file, gfx::png::Bound bound) {
                                            return kovra::web::jpeg::decode(file, {.bound = bound});
                                        }>};

} // namespace
