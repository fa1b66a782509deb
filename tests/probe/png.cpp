// probe png FILE: writes "W H\n" and then the red, green, blue and alpha bytes of each pixel.
#include "gfx/png.h"

#include <bit>

#include "base/format.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

probe::Outcome decode_png(probe::Arguments arguments) {
    const auto image = TRY_OR(gfx::png::decode(support::read_file(arguments[0])), "no image");

    base::Writer output;
    output.put(base::format("{} {}\n", image.width, image.height));
    for (const uint32_t argb : image.pixels)
        output.be<uint32_t>(std::rotl(argb, 8));
    support::write_stdout(output.bytes());
    return {};
}

const probe::Command COMMAND{"png", "FILE", 1, decode_png};

} // namespace
