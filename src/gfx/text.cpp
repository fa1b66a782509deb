#include "gfx/text.h"

#include <algorithm>
#include <array>

#include "base/graphemes.h"
#include "base/normalization.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "gfx/fast.h"
#include "gfx/pixel.h"

namespace gfx::text {
namespace {

using canvas::Canvas;
using canvas::Rect;

constexpr size_t HEADER_SIZE = 14;
constexpr size_t RECORD_SIZE = 18;
constexpr std::string_view ELLIPSIS = "…";

// The pen moves in 1/64 pixel, so that rounding does not add up along a line.
constexpr int64_t PEN_UNITS = 64;

// Rounded to the nearest pixel the same way on both sides of 0, so that text that starts left of the canvas (a window
// dragged partly off the screen) keeps the spacing it has elsewhere.
int32_t to_pixels(int64_t pen) {
    const int64_t shifted = pen + PEN_UNITS / 2;
    return static_cast<int32_t>(shifted / PEN_UNITS - (shifted % PEN_UNITS < 0));
}

Glyph parse_record(std::span<const uint8_t> record) {
    return {.offset = u32_at(record, 14),
            .advance = static_cast<int16_t>(u16_at(record, 4)),
            .bearing_x = static_cast<int16_t>(u16_at(record, 6)),
            .bearing_y = static_cast<int16_t>(u16_at(record, 8)),
            .width = u16_at(record, 10),
            .height = u16_at(record, 12)};
}

// What each grapheme cluster of a text draws, composed (NFC) first: the glyphs of its characters, those that are not
// seen left out; else, when the font lacks one of them, that of '?' once for the whole cluster; else nothing.
class Cluster {
public:
    Cluster(const Font& font, std::string_view cluster) {
        // Most clusters are one character that composes with nothing.
        if (const auto single = base::utf8::decode(cluster); single.length == cluster.size() && single.code < 0x300) {
            if (!take(font, single.code))
                refuse(font);
            return;
        }
        // Longer clusters (a letter under a pile of marks) are more than any font of ours draws.
        constexpr size_t MOST_CHARACTERS = 32;
        std::array<char32_t, MOST_CHARACTERS> room;
        const auto codes = base::unicode::compose_cluster(cluster, room);
        if (!codes || !std::ranges::all_of(*codes, [&](char32_t code) { return take(font, code); }))
            refuse(font);
    }

    std::span<const Glyph> glyphs() const { return std::span(glyphs_).first(count_); }

    int64_t advance() const {
        int64_t sum = 0;
        for (const Glyph& glyph : glyphs())
            sum += glyph.advance;
        return sum;
    }

private:
    static constexpr size_t MOST_GLYPHS = 8;

    // False for a character that would show, but that the font lacks.
    bool take(const Font& font, char32_t code) {
        const auto glyph = font.glyph(code);
        if (!glyph)
            return base::unicode::is_default_ignorable(code);
        if (count_ == MOST_GLYPHS)
            return false;
        glyphs_[count_++] = *glyph;
        return true;
    }

    void refuse(const Font& font) {
        const auto unknown = font.glyph('?');
        count_ = unknown ? 1 : 0;
        if (unknown)
            glyphs_[0] = *unknown;
    }

    std::array<Glyph, MOST_GLYPHS> glyphs_;
    size_t count_ = 0;
};

void draw_glyph(const Font& font, const Glyph& glyph, Canvas& canvas, int32_t x, int32_t baseline, uint32_t colour) {
    const Rect box{x + glyph.bearing_x, baseline - glyph.bearing_y, static_cast<int32_t>(glyph.width),
                   static_cast<int32_t>(glyph.height)};
    const Rect visible = box.intersect(canvas.clip);
    if (visible.empty())
        return;

    for (int32_t y = visible.y; y < visible.bottom(); ++y) {
        const auto coverage = font.coverage(glyph, y - box.y).subspan(visible.x - box.x);
        fast::blend_coverage(canvas.span(y, visible.x, visible.right()), coverage, colour, pixel::alpha(colour));
    }
}

// The longest start of a text, in whole clusters, that is no wider than `room`, but never all of it.
std::string_view shorten(const Font& font, std::string_view text, int64_t room) {
    size_t length = 0;
    int64_t pen = 0;
    for (const std::string_view cluster : base::unicode::clusters(text)) {
        pen += Cluster(font, cluster).advance();
        if (to_pixels(pen) > room || length + cluster.size() == text.size())
            break;
        length += cluster.size();
    }
    return text.substr(0, length);
}

} // namespace

std::optional<Glyph> Font::glyph(char32_t code_point) const {
    for (size_t low = 0, high = glyphs; low < high;) {
        const size_t middle = (low + high) / 2;
        const auto record = data.subspan(HEADER_SIZE + RECORD_SIZE * middle, RECORD_SIZE);
        const char32_t found = u32_at(record, 0);
        if (code_point == found)
            return parse_record(record);

        if (code_point < found)
            high = middle;
        else
            low = middle + 1;
    }
    return std::nullopt;
}

std::span<const uint8_t> Font::coverage(const Glyph& glyph, uint32_t row) const {
    return data.subspan(HEADER_SIZE + RECORD_SIZE * glyphs + glyph.offset + row * glyph.width, glyph.width);
}

int32_t Font::measure(std::string_view text) const {
    int64_t pen = 0;
    for (const std::string_view cluster : base::unicode::clusters(text))
        pen += Cluster(*this, cluster).advance();
    return to_pixels(pen);
}

std::vector<std::string_view> Font::wrap(std::string_view text, int32_t max_width, size_t max_lines) const {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() + 1 < max_lines && measure(text) > max_width) {
        // The last space that still lets the line fit, else the first one there is.
        size_t cut = text.find(' ');
        for (size_t space = cut; space != std::string_view::npos && measure(text.substr(0, space)) <= max_width;
             space = text.find(' ', space + 1))
            cut = space;
        if (cut == std::string_view::npos)
            break;
        lines.push_back(text.substr(0, cut));
        const size_t next = text.find_first_not_of(' ', cut);
        text = next == std::string_view::npos ? std::string_view{} : text.substr(next);
    }
    if (!text.empty() || lines.empty())
        lines.push_back(text);
    return lines;
}

int32_t Font::draw(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour) const {
    int64_t pen = x * PEN_UNITS;
    for (const std::string_view cluster : base::unicode::clusters(text)) {
        for (const Glyph& glyph : Cluster(*this, cluster).glyphs()) {
            draw_glyph(*this, glyph, canvas, to_pixels(pen), y + ascent, colour);
            pen += glyph.advance;
        }
    }
    return to_pixels(pen);
}

std::string Font::clipped(std::string_view text, int32_t max_width) const {
    if (measure(text) <= max_width)
        return std::string{text};
    return std::string{shorten(*this, text, int64_t{max_width} - measure(ELLIPSIS))}.append(ELLIPSIS);
}

// Allocates nothing: the crash screen draws with it while the heap may be locked.
int32_t Font::draw_clipped(Canvas& canvas, int32_t x, int32_t y, std::string_view text, int32_t max_width,
                           uint32_t colour) const {
    if (measure(text) <= max_width)
        return draw(canvas, x, y, text, colour);

    const std::string_view start = shorten(*this, text, int64_t{max_width} - measure(ELLIPSIS));
    return draw(canvas, draw(canvas, x, y, start, colour), y, ELLIPSIS, colour);
}

} // namespace gfx::text
