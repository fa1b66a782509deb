// Desktop icons: the contents of the user's Desktop folder as a grid on the wallpaper.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/graphics.h"

namespace gui::desk {

struct File {
    std::string name;
    bool is_dir = false;

    bool operator==(const File&) const = default;
};

// The result of a scan. It names its folder because the user may have changed by the time it arrives.
struct Listing {
    std::string folder;
    std::vector<File> files;

    bool operator==(const Listing&) const = default;
};

struct Entry {
    std::string name;
    std::string path;
    Rect rect;
    bool is_dir = false;

    // The cell, and the little that a second line of the label hangs below it.
    Rect footprint() const { return {rect.x, rect.y, rect.w, rect.h + 8}; }
};

// The desktop folder of the user with this home.
std::string folder(std::string_view home);

// Drops hidden files and sorts the rest: directories first, then by name, ignoring case.
std::vector<File> arrange(std::vector<File> files);

// Fills columns from the top, left to right.
std::vector<Entry> layout(const Listing& listing, int32_t screen_h);

std::optional<size_t> at(std::span<const Entry> entries, Point point);

// Everything that drawing the entries can touch.
Rect bounds(std::span<const Entry> entries);

void draw(Canvas& canvas, std::span<const Entry> entries, std::optional<size_t> selected, uint32_t accent);

// The id of the app that opens `path`.
std::string_view opener(std::string_view path, bool is_dir);

} // namespace gui::desk
