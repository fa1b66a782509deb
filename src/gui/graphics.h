// The drawing library's types under their short names, and the few geometry and text helpers that all of gui uses.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/buffer.h"
#include "gfx/canvas.h"
#include "gfx/pixel.h"
#include "gfx/png.h"
#include "gfx/text.h"

namespace gui {

using gfx::canvas::Canvas;
using gfx::canvas::Point;
using gfx::canvas::Rect;
using gfx::canvas::Surface;
using gfx::pixel::mix;
using gfx::pixel::with_alpha;
using gfx::png::Image;
using gfx::text::Font;

struct Size {
    int32_t w = 0;
    int32_t h = 0;

    bool operator==(const Size&) const = default;
};

constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// A black image, or nothing when there is no memory for it. For sizes that a program or a file chose.
inline std::optional<Image> try_image(int32_t width, int32_t height) {
    Image image{{}, width, height};
    if (!base::try_resize(image.pixels, Rect{0, 0, width, height}.area()))
        return std::nullopt;
    return image;
}

// Like std::clamp, but a range that is too narrow is allowed: then `low` wins.
constexpr int32_t keep_within(int32_t value, int32_t low, int32_t high) {
    return std::max(low, std::min(value, high));
}

inline bool overlaps(const Rect& first, const Rect& second) {
    return !first.intersect(second).empty();
}

inline bool encloses(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// Everything that a shadow of this size can darken around `caster`, and the caster itself.
inline Rect shadow_reach(const Rect& caster, int32_t size) {
    const Rect around = caster.inset(-size);
    return {around.x, around.y, around.w, around.h + size / 3};
}

inline int32_t text_height(const Font& font) {
    return font.ascent + font.descent;
}

// The top of a line of text that is centred vertically in `box`.
inline int32_t centred_top(const Font& font, const Rect& box) {
    return box.y + (box.h - text_height(font)) / 2;
}

inline void draw_centred(Canvas& canvas, const Font& font, int32_t centre_x, int32_t top, std::string_view text,
                         uint32_t colour) {
    font.draw(canvas, centre_x - font.measure(text) / 2, top, text, colour);
}

// Draws `text` in the middle of `box`.
inline void draw_centred(Canvas& canvas, const Font& font, const Rect& box, std::string_view text, uint32_t colour) {
    draw_centred(canvas, font, box.x + box.w / 2, centred_top(font, box), text, colour);
}

// Draws `text` around `centre_x`, cut with an ellipsis when it is wider than `max_width`.
inline void draw_centred_clipped(Canvas& canvas, const Font& font, int32_t centre_x, int32_t top, std::string_view text,
                                 uint32_t colour, int32_t max_width) {
    const int32_t width = std::min(font.measure(text), max_width);
    font.draw_clipped(canvas, centre_x - width / 2, top, text, max_width, colour);
}

} // namespace gui
