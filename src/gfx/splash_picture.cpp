#include "gfx/splash_picture.h"

#include "base/utf8.h"
#include "drivers/font.h"
#include "gfx/canvas.h"
#include "gfx/fast.h"
#include "gfx/pixel.h"
#include "gfx/text.h"

namespace gfx::splash {
namespace {

using canvas::Canvas;
using canvas::Rect;
namespace font = drivers::font;

constexpr char32_t LOGO = 'K';
constexpr int32_t MAX_STEP_CHARACTERS = 64;

constexpr uint32_t BACKGROUND = 0x000000;
constexpr uint32_t STEP_COLOUR = 0xFF707070;
constexpr uint32_t BAR_FILLED = 0xFFFFFFFF;
constexpr uint32_t BAR_EMPTY = 0xFF262626;

text::Glyph logo_glyph() {
    return text::SPLASH.glyph(LOGO).value_or(text::Glyph{});
}

// The three below draw into a canvas of one row, with their rectangles moved to match.

void shade_logo(Canvas& row, const Rect& logo) {
    const Rect visible = logo.intersect(row.clip);
    if (visible.empty())
        return;

    const auto coverage = text::SPLASH.coverage(logo_glyph(), -logo.y).subspan(visible.x - logo.x, visible.w);
    std::ranges::transform(coverage, row.span(0, visible.x, visible.right()).begin(), pixel::grey);
}

void shade_step(Canvas& row, const Rect& band, int32_t scale, std::string_view step) {
    if (band.intersect(row.clip).empty() || !base::utf8::is_valid(step))
        return;

    step = base::utf8::first(step, MAX_STEP_CHARACTERS);
    const int32_t advance = font::WIDTH * scale;
    int32_t x = band.x + band.w / 2 - static_cast<int32_t>(base::utf8::count(step)) * advance / 2;
    for (const char32_t character : base::utf8::chars(step)) {
        row.glyph_scaled(x, band.y, font::code_of(character), STEP_COLOUR, scale);
        x += advance;
    }
}

void shade_bar(Canvas& row, const Rect& bar, uint32_t permille) {
    row.fill(bar, BAR_EMPTY);
    row.fill({bar.x, bar.y, static_cast<int32_t>(bar.w * permille / COMPLETE), bar.h}, BAR_FILLED);
}

} // namespace

Layout layout(int32_t width, int32_t height) {
    const int32_t scale = font::scale_for(height);
    const auto centred = [&](int32_t y, int32_t w, int32_t h) { return Rect{width / 2 - w / 2, y, w, h}; };

    const text::Glyph glyph = logo_glyph();
    const auto logo_height = static_cast<int32_t>(glyph.height);
    const Rect logo = centred(height / 2 - logo_height / 2 - 40 * scale, glyph.width, logo_height);
    const Rect bar = centred(logo.bottom() + 56 * scale, std::clamp(width / 6, 200, 480), 4 * scale);
    const Rect text =
        centred(bar.bottom() + 20 * scale, MAX_STEP_CHARACTERS * font::WIDTH * scale, font::HEIGHT * scale);
    return {logo, bar, text, width, height, scale};
}

void shade_row(const Layout& layout, int32_t y, int32_t x0, std::span<uint32_t> row, uint32_t permille,
               std::string_view step) {
    fast::store(row, BACKGROUND);

    Canvas canvas = Canvas::over(row, row.size(), 1);
    shade_logo(canvas, layout.logo.offset(-x0, -y));
    shade_step(canvas, layout.text.offset(-x0, -y), layout.scale, step);
    shade_bar(canvas, layout.bar.offset(-x0, -y), permille);
}

} // namespace gfx::splash
