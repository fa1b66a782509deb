// The desktop's art, as binary PPM pictures on standard output.
#include "base/format.h"
#include "base/number.h"
#include "base/try.h"
#include "gui/icons.h"
#include "gui/wallpaper.h"
#include "gui/wallpaper_art.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

using namespace gui;

int32_t number(std::string_view text) {
    return base::parse<int32_t>(text).value_or(0);
}

probe::Outcome write_ppm(const Image& image) {
    base::Writer output;
    output.put(base::format("P6 {} {} 255\n", image.width, image.height));
    for (const uint32_t pixel : image.pixels)
        output.u8(gfx::pixel::red(pixel)).u8(gfx::pixel::green(pixel)).u8(gfx::pixel::blue(pixel));
    support::write_stdout(output.bytes());
    return {};
}

probe::Outcome draw_icon(probe::Arguments arguments) {
    Surface image{number(arguments[1]), number(arguments[1])};
    Canvas canvas = image.canvas();
    icons::draw(canvas, canvas.bounds(), TRY_OR(icons::from_name(arguments[0]), "no such icon"));
    return write_ppm(image);
}

probe::Outcome paint_preset(probe::Arguments arguments) {
    Surface image{number(arguments[1]), number(arguments[2])};
    wallpaper::generate(image, nullptr, [&](int32_t x, int32_t y) {
        return wallpaper_art::pixel(number(arguments[0]), x, y, image.width, image.height);
    });
    return write_ppm(image);
}

probe::Outcome load_picture(probe::Arguments arguments) {
    const Size screen{number(arguments[1]), number(arguments[2])};
    // The host has memory to spare; the screen's own bound still holds.
    const auto image = wallpaper::from_file(TRY(probe::read_input(arguments[0])), screen, 0, UINT64_MAX);
    if (!image)
        return std::unexpected(image.error());
    return write_ppm(*image);
}

const probe::Command ICON{"icon", "NAME SIZE", 2, draw_icon};
const probe::Command PRESET{"preset", "STYLE WIDTH HEIGHT", 3, paint_preset};
const probe::Command WALLPAPER{"wallpaper", "FILE WIDTH HEIGHT", 3, load_picture};

} // namespace
