#include "drivers/text_grid.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/graphemes.h"
#include "base/normalization.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "drivers/font.h"

namespace drivers::console {
namespace {

constexpr char32_t ESCAPE = 0x1B;
constexpr char32_t DELETE = 0x7F;
constexpr uint32_t TAB_WIDTH = 8;
constexpr uint32_t MAX_PARAMETER = 9999;

// Black, red, green, yellow, blue, magenta, cyan and white, tuned to be read on the console's background.
constexpr std::array<Rgb, 8> PLAIN_COLOURS{{{78, 84, 96},
                                            {215, 75, 75},
                                            {75, 190, 110},
                                            {215, 175, 75},
                                            {85, 135, 230},
                                            {185, 110, 215},
                                            {70, 175, 205},
                                            {192, 196, 202}}};
constexpr std::array<Rgb, 8> BRIGHT_COLOURS{{{128, 134, 144},
                                             {255, 95, 95},
                                             {95, 230, 135},
                                             {255, 215, 95},
                                             {120, 170, 255},
                                             {225, 145, 255},
                                             {95, 215, 255},
                                             {255, 255, 255}}};

// What one parameter of "ESC [ ... m" makes of the text colour.
Rgb apply_parameter(uint32_t parameter, Rgb colour) {
    if (parameter == 0 || parameter == 39)
        return NORMAL_TEXT;
    if (parameter >= 30 && parameter <= 37)
        return PLAIN_COLOURS[parameter - 30];
    if (parameter >= 90 && parameter <= 97)
        return BRIGHT_COLOURS[parameter - 90];
    return colour;
}

} // namespace

void TextGrid::write(std::string_view text) {
    if (rows_ == 0)
        return;

    dirty_.set(row_);
    for (const char byte : text)
        take_byte(byte);
}

void TextGrid::take_byte(char byte) {
    if (partial_length_ != 0 && !base::utf8::is_continuation(byte)) {
        partial_length_ = 0;
        take_character(base::utf8::REPLACEMENT);
    }

    partial_[partial_length_++] = byte;
    const int announced_length = std::countl_one(static_cast<uint8_t>(partial_[0]));
    if (partial_length_ < announced_length && partial_length_ < partial_.size())
        return;
    take_character(base::utf8::decode({partial_.data(), std::exchange(partial_length_, 0)}).code);
}

void TextGrid::take_character(char32_t character) {
    if (escape_ != Escape::None && character >= ' ')
        return continue_escape(character);

    escape_ = character == ESCAPE ? Escape::Begun : Escape::None;
    if (character >= ' ' && character != DELETE)
        return show(character);
    cluster_length_ = 0;
    simple_ = 0;
    switch (character) {
    case '\n': new_line(); break;
    case '\r': column_ = 0; break;
    case '\t': column_ = std::min((column_ / TAB_WIDTH + 1) * TAB_WIDTH, columns_); break;
    case '\b':
        if (column_ > 0)
            line(row_)[--column_] = {};
        break;
    default: break;
    }
}

// A cluster is one cell: its character composed (NFC), or '?' when the font lacks it, when it is more than one
// character that is seen, or when it is too long to keep.
void TextGrid::show(char32_t character) {
    // Most text is characters below U+0300, which join nothing before them: each is its own cell at once, and is
    // spelt out as a cluster only when a mark follows it.
    constexpr char32_t FIRST_MARK = 0x300;
    const auto show_alone = [&] {
        simple_ = character;
        cluster_shown_ = true;
        cluster_overflow_ = false;
        put(font::code_of(character));
    };
    if (character < FIRST_MARK && cluster_length_ == 0)
        return show_alone();
    if (simple_ != 0)
        cluster_length_ = uint8_t(base::utf8::encode_into(std::exchange(simple_, 0), std::span(cluster_).first<4>()));

    std::array<char, 4> bytes;
    const size_t length = base::utf8::encode_into(character, bytes);
    std::ranges::copy(std::span(bytes).first(length), cluster_.begin() + cluster_length_);
    const std::string_view joined{cluster_.data(), cluster_length_ + length};
    if (cluster_length_ == 0 || base::unicode::cluster_length(joined) != joined.size()) {
        cluster_length_ = 0;
        if (character < FIRST_MARK)
            return show_alone();
        std::ranges::copy(std::span(bytes).first(length), cluster_.begin());
        cluster_shown_ = false;
        cluster_overflow_ = false;
    }
    if (cluster_length_ + length <= CLUSTER_BYTES)
        cluster_length_ += uint8_t(length);
    else
        cluster_overflow_ = true;

    std::array<char32_t, 2 * CLUSTER_BYTES> room;
    const auto composed = base::unicode::compose_cluster({cluster_.data(), cluster_length_}, room);
    uint8_t code = '?';
    size_t seen = 0;
    for (const char32_t part : composed.value_or(std::span<const char32_t>{})) {
        if (!base::unicode::is_default_ignorable(part)) {
            code = font::code_of(part);
            ++seen;
        }
    }
    if (composed && seen == 0)
        return; // nothing that is seen, yet
    if (!composed || seen > 1 || cluster_overflow_)
        code = '?';

    if (std::exchange(cluster_shown_, true) && column_ > 0)
        line(row_)[column_ - 1] = code == ' ' ? Cell{} : Cell{code, colour};
    else
        put(code);
}

void TextGrid::continue_escape(char32_t character) {
    if (escape_ == Escape::Begun) {
        escape_ = character == '[' ? Escape::Parameters : Escape::None;
        escape_colour_ = colour;
        parameter_ = 0;
        return;
    }

    if (character >= '0' && character <= '9')
        parameter_ = std::min<uint32_t>(parameter_ * 10 + (character - '0'), MAX_PARAMETER);
    else
        escape_colour_ = apply_parameter(std::exchange(parameter_, 0), escape_colour_);

    if (character == 'm')
        colour = escape_colour_;
    if (character >= '@')
        escape_ = Escape::None;
}

void TextGrid::put(uint8_t code) {
    if (column_ == columns_)
        new_line();
    line(row_)[column_++] = code == ' ' ? Cell{} : Cell{code, colour};
}

void TextGrid::new_line() {
    column_ = 0;
    if (row_ + 1 == rows_)
        scroll_up(1);
    else
        dirty_.set(++row_);
}

void TextGrid::scroll_up(uint32_t count) {
    count = std::min(count, rows_);
    for (uint32_t row = 0; row < count; ++row)
        line(row).fill(Cell{}); // they come back at the bottom
    top_ = (top_ + count) % rows_;
    dirty_.set();
}

void TextGrid::unroll() {
    if (rows_ != 0)
        std::rotate(cells_.begin(), cells_.begin() + top_, cells_.begin() + rows_);
    top_ = 0;
}

void TextGrid::clear() {
    std::ranges::fill(cells_, Row{});
    cluster_length_ = 0;
    simple_ = 0;
    column_ = 0;
    row_ = 0;
    top_ = 0;
    dirty_.set();
}

void TextGrid::resize(uint32_t columns, uint32_t rows) {
    columns = std::clamp(columns, 1u, MAX_COLUMNS);
    rows = std::clamp(rows, 1u, MAX_ROWS);
    if (row_ >= rows) {
        scroll_up(row_ - (rows - 1));
        row_ = rows - 1;
    }

    // What falls outside is blanked now, so that it does not come back when the grid grows.
    for (uint32_t row = 0; row < rows_; ++row)
        std::ranges::fill(std::span(line(row)).subspan(row < rows ? columns : 0), Cell{});
    unroll(); // while the ring still has its old length

    columns_ = columns;
    rows_ = rows;
    cluster_length_ = 0;
    simple_ = 0;
    column_ = std::min(column_, columns);
    dirty_.set();
}

void TextGrid::set_cursor(bool shown) {
    cursor_shown_ = shown;
    dirty_.set(row_);
}

void TextGrid::move_cursor(int64_t delta) {
    if (rows_ == 0 || delta == 0)
        return;

    // Counted in reading order, so that a line that the screen wrapped is walked as one; the end of the last row is
    // as far as it goes.
    const int64_t last = int64_t{rows_} * columns_;
    const int64_t cell = int64_t{row_} * columns_ + column_;
    const int64_t wanted = cell + std::clamp(delta, -cell, last - cell);
    dirty_.set(row_);
    cluster_length_ = 0;
    simple_ = 0;
    row_ = wanted == last ? rows_ - 1 : static_cast<uint32_t>(wanted / columns_);
    column_ = wanted == last ? columns_ : static_cast<uint32_t>(wanted % columns_);
    dirty_.set(row_);
}

TextGrid::Changes TextGrid::take_changes(uint32_t row) {
    if (row >= rows_ || !dirty_[row])
        return {};
    dirty_.reset(row);

    Row wanted = line(row);
    if (cursor_shown_ && row == row_) {
        Cell& cell = wanted[std::min(column_, columns_ - 1)];
        cell = {cell.code, NORMAL_TEXT, true};
    }

    Row& shown = shown_[row];
    uint32_t first = 0;
    uint32_t end = columns_;
    while (first < end && wanted[first] == shown[first])
        ++first;
    while (first < end && wanted[end - 1] == shown[end - 1])
        --end;

    shown = wanted;
    return {first, std::span(shown).subspan(first, end - first)};
}

void TextGrid::forget_shown() {
    std::ranges::fill(shown_, Row{});
    dirty_.set();
}

} // namespace drivers::console
