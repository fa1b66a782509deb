// Tiles and plain shapes of the icon painter. The drawings of the built-in icons are in icon_art.cpp.
#include "gui/icons.h"

#include "base/graphemes.h"
#include "base/normalization.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace gui::icons {
namespace {

constexpr int64_t TILE_RADIUS = 230;
constexpr int64_t LOGO_RADIUS = 260;
constexpr int32_t GLOSS_ALPHA = 40;

rounded square_tile(const Ctx& ctx, int64_t radius) {
    return {ctx.ox, ctx.side, ctx.oy, ctx.side, ctx.len(radius)};
}

} // namespace

int64_t angle(int64_t dx, int64_t dy) {
    if (dx == 0 && dy == 0)
        return 0;

    // A quadratic approximation of the arctangent in the first eighth of a turn; the rest follows by symmetry.
    const int64_t across = magnitude(dx);
    const int64_t down = magnitude(dy);
    const int64_t slope = std::min(across, down) * 1024 / std::max(across, down);
    int64_t turn = slope * (524288 + 178 * (1024 - slope)) >> 20;
    if (across <= down)
        turn = FULL_TURN / 4 - turn;

    if (dx >= 0)
        return dy >= 0 ? turn : (FULL_TURN - turn) % FULL_TURN;
    return dy >= 0 ? FULL_TURN / 2 - turn : FULL_TURN / 2 + turn;
}

TileCoverage TileCoverage::of(Size size) {
    TileCoverage known{size, {}};
    const Rect rect{0, 0, size.w, size.h};
    const rounded tile = square_tile(Ctx{rect}, TILE_RADIUS);
    known.coverage.reserve(rect.area());
    for (int32_t row = 0; row < size.h; ++row) {
        for (int32_t column = 0; column < size.w; ++column)
            known.coverage.push_back(static_cast<uint8_t>(std::clamp<int64_t>(
                HALF_PIXEL - tile(column * SUBPIXELS + HALF_PIXEL, row * SUBPIXELS + HALF_PIXEL), 0, SUBPIXELS)));
    }
    return known;
}

namespace {

// What `paint` does with the tile's shape, from the coverage worked out before.
void paint_known(Canvas& canvas, const Rect& bounds, const Rect& tile, const TileCoverage& known, auto fill) {
    const Rect area = bounds.intersect(canvas.clip);
    if (area.empty())
        return;

    for (int32_t row = area.y; row < area.bottom(); ++row) {
        const uint32_t colour = fill(row);
        const std::span<const uint8_t> coverages =
            std::span(known.coverage)
                .subspan(static_cast<size_t>(row - tile.y) * tile.w + (area.x - tile.x), static_cast<size_t>(area.w));
        const uint8_t* coverage = coverages.data();
        for (uint32_t& pixel : canvas.span(row, area.x, area.right())) {
            if (const uint32_t covered = *coverage++; covered > 0)
                pixel = gfx::pixel::blend(pixel, colour, covered * gfx::pixel::alpha(colour) / SUBPIXELS);
        }
    }
}

} // namespace

void base(Canvas& canvas, const Ctx& ctx, uint32_t top, uint32_t bottom, const TileCoverage* known) {
    const Rect& rect = ctx.rect;
    const int32_t height = std::max(rect.h, 1);
    const rounded tile = square_tile(ctx, TILE_RADIUS);
    const bool from_known = known && known->size == Size{rect.w, rect.h};

    const auto shade = [&](int32_t row) { return with_alpha(mix(top, bottom, (row - rect.y) * 256 / height), 0xFF); };
    const auto gloss = [&](int32_t row) {
        return with_alpha(WHITE, std::max(GLOSS_ALPHA - (row - rect.y) * 2 * GLOSS_ALPHA / height, 0));
    };
    const Rect upper{rect.x, rect.y, rect.w, rect.h / 2};
    if (from_known) {
        paint_known(canvas, rect, rect, *known, shade);
        paint_known(canvas, upper, rect, *known, gloss);
    } else {
        paint(canvas, rect, shade, tile);
        paint(canvas, upper, gloss, tile);
    }
}

// The first letter with its marks, as one character where Unicode has one, and whole where it has none: a mark is
// never dropped from it, so a letter that the font lacks shows as '?', not as another letter.
std::string initial(std::string_view name) {
    const std::string composed = base::unicode::to_nfc(name);
    return base::unicode::to_upper(std::string_view{composed}.substr(0, base::unicode::cluster_length(composed)));
}

void letter(Canvas& canvas, const Rect& rect, std::string_view name, const Font& font, const TileCoverage* known) {
    base(canvas, Ctx{rect}, 0xFF7A8496, 0xFF454D5E, known);
    draw_centred(canvas, font, rect, initial(name), WHITE);
}

void image(Canvas& canvas, const Rect& rect, const Image& picture) {
    base(canvas, Ctx{rect}, WHITE, 0xFFE6E9EE);
    canvas.blend_image(picture, rect.x + rect.w / 2 - picture.width / 2, rect.y + rect.h / 2 - picture.height / 2);
}

void logo(Canvas& canvas, const Rect& rect, const Font& font, uint32_t tile_colour, uint32_t letter_colour) {
    paint(canvas, rect, solid{tile_colour}, square_tile(Ctx{rect}, LOGO_RADIUS));
    draw_centred(canvas, font, rect, "K", letter_colour);
}

void disc(Canvas& canvas, int32_t cx, int32_t cy, int32_t radius, uint32_t colour) {
    const Rect bounds = Rect{cx, cy, 0, 0}.inset(-radius - 1);
    paint(canvas, bounds, solid{colour}, circle{cx * SUBPIXELS, cy * SUBPIXELS, radius * SUBPIXELS});
}

void circle_outline(Canvas& canvas, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, uint32_t colour) {
    const Rect bounds = Rect{cx, cy, 0, 0}.inset(-radius - thickness);
    paint(canvas, bounds, solid{colour},
          ring{cx * SUBPIXELS, cy * SUBPIXELS, radius * SUBPIXELS, thickness * HALF_PIXEL});
}

void rounded_rect(Canvas& canvas, const Rect& rect, int32_t radius, uint32_t colour) {
    const rounded shape{rect.x * SUBPIXELS, rect.w * SUBPIXELS, rect.y * SUBPIXELS, rect.h * SUBPIXELS,
                        radius * SUBPIXELS};

    // Between the corners every pixel is covered in full, which a plain fill does much faster.
    const int32_t corner_rows = radius + 1;
    if (radius < 0 || std::min(rect.w, rect.h) <= 2 * corner_rows) {
        paint(canvas, rect, solid{colour}, shape);
        return;
    }
    paint(canvas, {rect.x, rect.y, rect.w, corner_rows}, solid{colour}, shape);
    canvas.fill({rect.x, rect.y + corner_rows, rect.w, rect.h - 2 * corner_rows}, colour);
    paint(canvas, {rect.x, rect.y + rect.h - corner_rows, rect.w, corner_rows}, solid{colour}, shape);
}

} // namespace gui::icons
