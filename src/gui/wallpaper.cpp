// From a choice of wallpaper to the desktop's background and the blurred backdrop of its glass.
#include "gui/wallpaper.h"

#include "base/format.h"
#include "base/math.h"
#include "base/try.h"
#include "gui/desktop.h"
#include "gui/wallpaper_art.h"

namespace gui {
namespace wallpaper {

constexpr int32_t BAND_ROWS = 32;
constexpr size_t PARALLEL_ABOVE_PIXELS = 200'000;

void generate(Image& image, System* workers, PixelFunction pixel) {
    const Canvas canvas = Canvas::over(image);
    const auto paint_band = [&](uint64_t band) {
        const auto top = static_cast<int32_t>(band) * BAND_ROWS;
        for (int32_t y = top; y < std::min(top + BAND_ROWS, image.height); ++y) {
            for (int32_t x = 0; uint32_t& painted : canvas.span(y, 0, image.width))
                painted = pixel(x++, y);
        }
    };

    const int32_t bands = base::div_ceil(image.height, BAND_ROWS);
    if (workers && image.pixels.size() > PARALLEL_ABOVE_PIXELS)
        return workers->for_each(bands, paint_band);

    for (int32_t band = 0; band < bands; ++band)
        paint_band(band);
}

void dim(Image& image, uint8_t percent) {
    if (percent == 0)
        return;

    for (uint32_t& pixel : image.pixels)
        pixel = mix(pixel, BLACK, percent * 256 / 100);
}

// Decoding holds the picture reduced to the size that covers the screen, and the screen's pixels.
constexpr uint64_t PEAK_BYTES_PER_PIXEL = 8;
// Scaled down to cover the screen, a picture with more than this many screens' worth of pixels shows no more detail,
// and reading it only costs time.
constexpr uint64_t SCREENS_WORTH = 16;
// Any screen may have a picture of this size, as cameras take them.
constexpr uint64_t ALWAYS_ALLOWED_PIXELS = 4096 * 4096;

// The smallest size, keeping the picture's aspect, that still covers the screen: what it is drawn at.
gfx::png::Bound covering(Size picture, Size screen) {
    const uint64_t width = std::max(picture.w, 1);
    const uint64_t height = std::max(picture.h, 1);
    const uint64_t screen_width = std::max(screen.w, 1);
    const uint64_t screen_height = std::max(screen.h, 1);
    if (width * screen_height >= height * screen_width)
        return {uint32_t(base::div_ceil(width * screen_height, height)), uint32_t(screen_height)};
    return {uint32_t(screen_width), uint32_t(base::div_ceil(height * screen_width, width))};
}

std::expected<Image, std::string> from_file(std::span<const uint8_t> file, Size screen, uint8_t dim_percent,
                                            uint64_t free_bytes) {
    const std::optional<Size> declared = wallpaper_art::declared_size(file);
    if (!declared)
        return std::unexpected("not a picture that can be read");

    const uint64_t pixels = uint64_t(declared->w) * uint64_t(declared->h);
    const uint64_t screen_pixels = uint64_t(std::max(screen.w, 1)) * uint64_t(std::max(screen.h, 1));
    if (pixels > std::max(SCREENS_WORTH * screen_pixels, ALWAYS_ALLOWED_PIXELS))
        return std::unexpected(
            base::format("{}x{} is far larger than the {}x{} screen", declared->w, declared->h, screen.w, screen.h));

    const gfx::png::Bound bound = covering(*declared, screen);
    const gfx::png::Bound held = gfx::png::fitted(declared->w, declared->h, bound);
    const uint64_t peak = std::max<uint64_t>(uint64_t{held.width} * held.height, screen_pixels) * PEAK_BYTES_PER_PIXEL;
    if (peak > free_bytes / 2)
        return std::unexpected(base::format("{}x{} needs {} MiB to decode, and {} MiB are free", declared->w,
                                            declared->h, peak >> 20, free_bytes >> 20));

    const Image picture = TRY_OR(wallpaper_art::decode(file, bound), "cannot decode");
    Image image = TRY_OR(try_image(screen.w, screen.h), "out of memory");
    generate(image, nullptr, wallpaper_art::cover_sampler{picture, screen.w, screen.h});
    dim(image, dim_percent);
    return image;
}

} // namespace wallpaper

void Desktop::reload_wallpaper() {
    const theme::Prefs shown = seen();
    const auto* picture = std::get_if<theme::Image>(&shown.wallpaper);
    if (picture) {
        system.start_wallpaper_load(picture->path, shown.wallpaper_uid.value_or(0), screen, shown.wallpaper_dim);

        // What is shown stays until the picture arrives, unless it does not fit the screen: then preset 0 stands in.
        if (Size{wallpaper.width, wallpaper.height} == screen)
            return;
    }

    // Painting over the old wallpaper needs no memory, of which programs may have left little.
    if (Size{wallpaper.width, wallpaper.height} != screen) {
        wallpaper = {};
        wallpaper = Surface{screen.w, screen.h};
    }

    const auto* solid = std::get_if<theme::Solid>(&shown.wallpaper);
    const auto* preset = std::get_if<theme::Preset>(&shown.wallpaper);
    wallpaper::generate(wallpaper, &system, [&](int32_t x, int32_t y) {
        if (solid)
            return wallpaper_art::solid_pixel(solid->colour, y, screen.h);
        return wallpaper_art::pixel(preset ? preset->style : 0, x, y, screen.w, screen.h);
    });

    if (!picture)
        wallpaper::dim(wallpaper, prefs().wallpaper_dim);
    wallpaper_changed();
}

void Desktop::install_loaded_wallpaper() {
    std::optional<LoadedWallpaper> loaded = system.take_wallpaper();
    if (!loaded || loaded->choice != seen().wallpaper || Size{loaded->image.width, loaded->image.height} != screen)
        return;

    wallpaper = std::move(loaded->image);
    wallpaper_changed();
}

void Desktop::wallpaper_changed() {
    constexpr int32_t BLUR_RADIUS = 56;

    backdrop = {};
    backdrop = gfx::glass::backdrop(wallpaper, BLUR_RADIUS);
    ++backdrop_generation;
    appearance_changed();
}

} // namespace gui
