// Drawing an app's icon, and turning the drawing into a bitmap with alpha.
#include "gui/app_icons.h"

namespace gui::apps {
namespace {

constexpr int32_t PICTURE_PERCENT = 84;

// The picture, scaled to fit well inside a tile of this width.
const Image& fitted(ImageIcon& icon, int32_t tile_width) {
    const Image& picture = icon.picture;
    const int32_t box = std::max(tile_width * PICTURE_PERCENT / 100, 1);
    const int32_t longer_side = std::max(picture.width, picture.height);
    const int32_t width = std::max(box * picture.width / longer_side, 1);
    const int32_t height = std::max(box * picture.height / longer_side, 1);

    if (icon.scaled.width != width || icon.scaled.height != height)
        icon.scaled = {picture.scaled(width, height), width, height};
    return icon.scaled;
}

// Works out a pixel's own colour and alpha from how it came out over black and over white.
uint32_t unblend(uint32_t over_black, uint32_t over_white) {
    const int32_t showing_through = static_cast<int32_t>(over_white & 0xFF) - static_cast<int32_t>(over_black & 0xFF);
    const uint32_t alpha = 255 - std::max(showing_through, 0);
    if (alpha == 0)
        return 0;

    uint32_t pixel = alpha << 24;
    for (const int shift : {16, 8, 0})
        pixel |= std::min((over_black >> shift & 0xFF) * 255 / alpha, 255u) << shift;
    return pixel;
}

Image render(const App& app, int32_t size, const Font& font) {
    const auto draw_over = [&](uint32_t background) {
        Surface image{size, size};
        Canvas canvas = image.canvas();
        canvas.fill(canvas.bounds(), background);
        draw_icon(canvas, {0, 0, size, size}, &app, app.name, font);
        return image;
    };

    Image bitmap = draw_over(BLACK);
    const Image over_white = draw_over(WHITE);
    std::ranges::transform(bitmap.pixels, over_white.pixels, bitmap.pixels.begin(), unblend);
    return bitmap;
}

} // namespace

void draw_icon(Canvas& canvas, const Rect& rect, const App* app, std::string_view name, const Font& font) {
    if (app && app->image)
        icons::image(canvas, rect, fitted(*app->image, rect.w));
    else if (app && app->icon)
        icons::draw(canvas, rect, *app->icon);
    else
        icons::letter(canvas, rect, name, font);
}

IconBitmap IconCache::icon_layer(const App& app, int32_t size, const Font& font) {
    for (const Entry& entry : entries_) {
        if (entry.bitmap->width == size && entry.app == app.id)
            return entry.bitmap;
    }

    if (entries_.size() >= CAPACITY)
        entries_.pop_front();
    return entries_.emplace_back(app.id, std::make_shared<const Image>(render(app, size, font))).bitmap;
}

} // namespace gui::apps
