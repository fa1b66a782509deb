// The text console's characters and cursor, and which of them the screen does not show yet. It starts as all zeros, so
// that it costs nothing in the kernel's file, and takes no text until it is given a size.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/framebuffer.h"

namespace drivers::console {

using framebuffer::Rgb;

constexpr Rgb NORMAL_TEXT{230, 230, 230};
constexpr Rgb BACKGROUND{0x0B, 0x0E, 0x14};

// All zeros is a blank.
struct Cell {
    uint8_t code = 0; // of drivers::font
    Rgb colour;
    bool under_cursor = false;

    constexpr bool operator==(const Cell&) const = default;
};

class TextGrid {
public:
    static constexpr uint32_t MAX_COLUMNS = 256;
    static constexpr uint32_t MAX_ROWS = 128;

    // Of the text written from now on.
    Rgb colour;

    uint32_t columns() const { return columns_; }
    uint32_t rows() const { return rows_; }

    // Takes UTF-8, newline, carriage return, tab, backspace and the escapes for text colours; other escapes and
    // control characters are dropped. A character or an escape may be split between calls.
    void write(std::string_view text);

    // Blanks everything and homes the cursor.
    void clear();

    // Keeps the top left of the text, scrolled up as far as it takes for the cursor's row to remain.
    void resize(uint32_t columns, uint32_t rows);

    void set_cursor(bool shown);

    // By cells in reading order: past the start of a row to the end of the one above, and never off the screen.
    void move_cursor(int64_t delta);

    struct Changes {
        uint32_t first_column = 0;
        std::span<const Cell> cells;
    };

    // The stretch of a row that differs from what earlier calls gave; from now on it counts as shown.
    Changes take_changes(uint32_t row);

    // Tells the grid that the screen has been wiped.
    void forget_shown();

private:
    using Row = std::array<Cell, MAX_COLUMNS>;

    enum class Escape : uint8_t { None, Begun, Parameters };

    void take_byte(char byte);
    void take_character(char32_t character);
    void continue_escape(char32_t character);
    void put(uint8_t code);
    void show(char32_t character);
    void new_line();
    void scroll_up(uint32_t count);

    // The rows are a ring, so that scrolling moves no text: row 0 of the screen is `cells_[top_]`.
    Row& line(uint32_t row) { return cells_[(top_ + row) % rows_]; }
    void unroll();

    std::array<Row, MAX_ROWS> cells_{};
    uint32_t top_ = 0;
    std::array<Row, MAX_ROWS> shown_{};
    std::bitset<MAX_ROWS> dirty_; // the rows in which the two may differ
    uint32_t columns_ = 0;
    uint32_t rows_ = 0;

    uint32_t column_ = 0; // `columns_` when the row is full: it wraps only if more follows
    uint32_t row_ = 0;
    bool cursor_shown_ = false;

    std::array<char, 4> partial_{}; // the bytes so far of a character
    uint8_t partial_length_ = 0;

    // The grapheme cluster that the cell before the cursor shows, so that a mark written after its letter joins it
    // there, as it joins it in the window system's text. A longer one shows as '?'.
    static constexpr size_t CLUSTER_BYTES = 32;
    std::array<char, CLUSTER_BYTES + 4> cluster_{};
    uint8_t cluster_length_ = 0; // 0 when the next character begins a cluster, or when it is `simple_`
    char32_t simple_ = 0;        // a cluster of one character below U+0300, not spelt out yet
    bool cluster_shown_ = false; // a cluster of characters that are not seen takes no cell
    bool cluster_overflow_ = false;

    Escape escape_ = Escape::None;
    uint32_t parameter_ = 0;
    Rgb escape_colour_; // becomes `colour` if the escape turns out to be one for colours
};

} // namespace drivers::console
