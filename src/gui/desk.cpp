// Sorting, laying out and drawing the desktop icons.
#include "gui/desk.h"

#include <array>
#include <map>

#include "base/normalization.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "gui/metrics.h"

namespace gui::desk {
namespace {

constexpr size_t LABEL_LINES = 2;

void draw_folder(Canvas& canvas, const Rect& glyph, uint32_t accent) {
    const int32_t side = glyph.w;
    canvas.fill_rounded({glyph.x, glyph.y, side * 2 / 5, side / 4}, scaled(4), with_alpha(accent, 0xC8));
    canvas.fill_rounded({glyph.x, glyph.y + side / 7, side, side * 6 / 7}, scaled(6), with_alpha(accent, 0xEB));
    canvas.fill_rounded({glyph.x, glyph.y + side / 3, side, side * 2 / 3}, scaled(6), accent);
}

void draw_page(Canvas& canvas, const Rect& glyph) {
    const Rect page{glyph.x + glyph.w / 8, glyph.y, scaled(39), glyph.h};
    canvas.fill_rounded(page, scaled(5), 0xFFF4F6FA);
    for (int32_t line = 0; line < 4; ++line)
        canvas.fill(scaled({8, 14 + 8 * line, line % 2 == 0 ? 23 : 13, 2}).offset(page.x, page.y), 0xFFB8C0CC);
}

// The longest start of `text` that fits, but at least one character.
std::string_view fitting_start(std::string_view text, const Font& font, int32_t max_width) {
    size_t end = base::utf8::decode(text).length;
    while (end < text.size()) {
        const size_t next = end + base::utf8::decode(text.substr(end)).length;
        if (font.measure(text.substr(0, next)) > max_width)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// A name that needs more lines than there are ends its last line in "…", so that it is not taken for a shorter one.
void draw_label(Canvas& canvas, const Entry& entry, int32_t top) {
    const Font& font = fonts().small;
    const int32_t max_width = entry.rect.w - scaled(8);
    std::string_view rest = entry.name;

    for (size_t count = 0; count < LABEL_LINES && !rest.empty(); ++count) {
        const bool last = count + 1 == LABEL_LINES;
        const std::string_view start = fitting_start(rest, font, max_width);
        const std::string line = last ? font.clipped(rest, max_width) : std::string{start};
        const int32_t left = entry.rect.x + (entry.rect.w - font.measure(line)) / 2;
        font.draw(canvas, left + scaled(1), top + scaled(1), line, 0xA0000000);
        font.draw(canvas, left, top, line, WHITE);

        rest.remove_prefix(start.size());
        top += font.line_height();
    }
}

} // namespace

std::string folder(std::string_view home) {
    return std::string{home} + "/Desktop";
}

std::vector<File> arrange(std::vector<File> files) {
    // Equal keys keep the order in which they went in.
    std::multimap<std::pair<bool, std::string>, File> sorted;
    for (File& file : files) {
        if (!file.name.starts_with('.'))
            sorted.emplace(std::pair{!file.is_dir, base::unicode::to_lower(base::unicode::to_nfc(file.name))},
                           std::move(file));
    }

    files.clear();
    for (auto& [key, file] : sorted)
        files.push_back(std::move(file));
    return files;
}

std::vector<Entry> layout(const Listing& listing, int32_t screen_h) {
    const Rect first{scaled(14), panel_height() + scaled(14), scaled(96), scaled(100)};
    const int32_t kept_for_dock = scaled(130);
    const int32_t rows = std::max((screen_h - first.y - kept_for_dock) / first.h, 1);

    std::vector<Entry> entries;
    for (const File& file : listing.files) {
        const auto index = static_cast<int32_t>(entries.size());
        const Rect cell = first.offset(index / rows * first.w, index % rows * first.h);
        entries.push_back({file.name, listing.folder + "/" + file.name, cell, file.is_dir});
    }
    return entries;
}

std::optional<size_t> at(std::span<const Entry> entries, Point point) {
    for (size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].rect.contains(point.x, point.y))
            return index;
    }
    return std::nullopt;
}

Rect bounds(std::span<const Entry> entries) {
    Rect all{};
    for (const Entry& entry : entries)
        all = all.union_(entry.footprint());
    return all;
}

void draw(Canvas& canvas, std::span<const Entry> entries, std::optional<size_t> selected, uint32_t accent) {
    for (size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        Canvas cell = canvas.clipped(entry.footprint());
        if (cell.clip.empty())
            continue;

        if (selected == index)
            cell.fill_rounded(entry.rect.inset(scaled(3)), scaled(10), 0x28FFFFFF);

        const int32_t side = scaled(52);
        const Rect glyph{entry.rect.x + (entry.rect.w - side) / 2, entry.rect.y + scaled(8), side, side};
        if (entry.is_dir)
            draw_folder(cell, glyph, accent);
        else
            draw_page(cell, glyph);
        draw_label(cell, entry, glyph.y + side + scaled(6));
    }
}

std::string_view opener(std::string_view path, bool is_dir) {
    static constexpr std::array PICTURE_ENDINGS{".png", ".jpg", ".jpeg", ".bmp", ".ppm"};

    if (is_dir)
        return "files";

    const std::string lowered = base::unicode::to_lower(path);
    const bool is_picture =
        std::ranges::any_of(PICTURE_ENDINGS, [&](const char* end) { return lowered.ends_with(end); });
    return is_picture ? "viewer" : "notes";
}

} // namespace gui::desk
