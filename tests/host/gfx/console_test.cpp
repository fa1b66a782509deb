// The console's grid, seen as the screen sees it: through the changes that it reports.
#include <gtest/gtest.h>
#include <memory>

#include "base/format.h"
#include "base/text.h"
#include "base/utf8.h"
#include "drivers/font.h"
#include "drivers/text_grid.h"

namespace {

using namespace drivers::console;
using drivers::framebuffer::Framebuffer;
namespace font = drivers::font;

class Console : public testing::Test {
protected:
    Console() {
        grid->colour = NORMAL_TEXT;
        resize(10, 3);
    }

    void resize(uint32_t columns, uint32_t rows) {
        grid->resize(columns, rows);
        grid->forget_shown();
        screen.assign(rows, std::vector<Cell>(columns));
    }

    static char32_t look_of(const Cell& cell) {
        if (cell.under_cursor)
            return '_';
        return cell.code == 0 ? ' ' : cell.code < 128 ? cell.code : font::EXTENDED_CHARACTERS[cell.code - 128];
    }

    // The rows joined by '|', with '_' for the cursor.
    std::string shown() {
        std::vector<std::string> lines;
        for (uint32_t row = 0; row < screen.size(); ++row) {
            const auto [first_column, cells] = grid->take_changes(row);
            std::ranges::copy(cells, screen[row].begin() + first_column);

            std::string line;
            for (const Cell& cell : screen[row])
                base::utf8::append(line, look_of(cell));
            lines.emplace_back(base::trim_end(line));
        }
        return base::join(lines, "|");
    }

    std::unique_ptr<TextGrid> grid = std::make_unique<TextGrid>();
    std::vector<std::vector<Cell>> screen;
};

TEST_F(Console, LaysOutTextHoweverItIsCutUp) {
    const std::pair<std::string_view, std::string_view> CASES[] = {
        {"çÇşŞğĞıİöÖüÜé€", "çÇşŞğĞıİöÖ|üÜé?|"},
        {"0123456789\nnext", "0123456789|next|"},
        {"1\n22\n333\n4\n5", "333|4|5"},
        {"abc\b\bX\n\bY\ta\rZ", "aX|Z       a|"},
        {"a\xC3z\x80\xF0\x9F\x98\x80\a.", "a?z??.||"},
        // A letter and its marks, as some systems write names, are one cell: the composed letter where the font has
        // it, else one '?'. So are Hangul jamo, a Devanagari cluster and a letter with a joiner after it.
        {"S\u0327arkI\u0307 O\u0308g\u0306u\u0308t", "Şarkİ Öğüt||"},
        {"\u1112\u1161\u11AB.\u0915\u093F\u0928\u0940.", "?.??.||"},
        {"q\u0301e\u0301b\u0308\u0308", "?é?||"},
        {"\u0327x\u200Dy", "?xy||"},
        {"012345678o\u0308\u0308", "012345678?||"},
        {"012345678o\u0308\u0323o", "012345678?|o|"},
        {"a\x1B[2;10Hb\x1B[?25lc\x1B"
         "7d\x1B[9\ne",
         "abcd|e|"},
    };
    for (const auto& [text, expected] : CASES) {
        grid->clear();
        grid->write(text);
        EXPECT_EQ(shown(), expected);

        grid->clear();
        for (const char byte : text) {
            grid->write({&byte, 1});
            shown();
        }
        EXPECT_EQ(shown(), expected);
    }
}

TEST_F(Console, FollowsColourEscapes) {
    grid->write("\x1B[96ma\x1B[0mb\x1B[1;91mc\x1B[92Ad\x1B[me");
    ASSERT_EQ(shown(), "abcde||");

    constexpr Rgb CYAN{95, 215, 255};
    constexpr Rgb RED{255, 95, 95};
    for (size_t column = 0; const Rgb colour : {CYAN, NORMAL_TEXT, RED, RED, NORMAL_TEXT})
        EXPECT_EQ(screen[0][column++].colour, colour);
}

TEST_F(Console, WalksTheCursorThroughWrappedRowsAndKeepsItOnTheScreen) {
    grid->set_cursor(true);
    grid->write("ab\ncd");
    EXPECT_EQ(shown(), "ab|cd_|");
    grid->move_cursor(-3);
    EXPECT_EQ(shown(), "ab       _|cd|");
    grid->move_cursor(INT64_MIN);
    EXPECT_EQ(shown(), "_b|cd|");
    grid->move_cursor(INT64_MAX);
    EXPECT_EQ(shown(), "ab|cd|         _");

    // A line longer than a row is edited where the screen wrapped it.
    grid->clear();
    grid->write("0123456789abc");
    grid->move_cursor(-5);
    grid->write("X");
    EXPECT_EQ(shown(), "01234567X_|abc|");
    grid->move_cursor(4);
    grid->write("Y");
    EXPECT_EQ(shown(), "01234567X9|abcY_|");
}

TEST_F(Console, KeepsTheCursorsRowWhenResized) {
    grid->write("first\nsecond\nthird");
    resize(4, 2);
    EXPECT_EQ(shown(), "seco|thir");
    resize(10, 3);
    grid->write("!");
    EXPECT_EQ(shown(), "seco|thir!|");
}

TEST_F(Console, ScrollsFarAndStillResizesAndEdits) {
    for (int line = 1; line <= 7; ++line)
        grid->write(base::format("{}\n", line));
    EXPECT_EQ(shown(), "6|7|");
    grid->write("x\b\by");
    EXPECT_EQ(shown(), "6|7|y");
    resize(4, 2);
    EXPECT_EQ(shown(), "7|y");
    resize(10, 4);
    grid->write("\nz");
    EXPECT_EQ(shown(), "7|y|z|");
    for (int line = 0; line < 1000; ++line)
        grid->write("\n");
    grid->write("son");
    EXPECT_EQ(shown(), "|||son");
}

TEST(Framebuffers, ConvertTheChannelOrderAndStayOnTheScreen) {
    // 3 x 2 pixels with red and blue swapped, and a spare word after each row.
    std::vector<uint32_t> memory(8, 1);
    const Framebuffer screen{reinterpret_cast<uint64_t>(memory.data()), 3, 2, 16, 0, 8, 16};
    const std::vector<uint32_t> row(10, 0x112233);

    screen.write_row(1, 0, row);
    screen.write_row(0, 2, row);
    screen.write_row(3, 1, row);
    screen.fill_rect(2, 1, UINT64_MAX, UINT64_MAX, {0xAA, 0xBB, 0xCC});
    EXPECT_EQ(memory, (std::vector<uint32_t>{1, 0x332211, 0x332211, 1, 1, 1, 0xCCBBAA, 1}));
}

TEST(Framebuffers, ScaleAndClipGlyphs) {
    constexpr uint64_t WIDTH = 14;
    std::vector<uint32_t> memory(WIDTH * 25, 1);
    Framebuffer::packed(reinterpret_cast<uint64_t>(memory.data()), WIDTH, 25)
        .draw_glyph(1, 0, font::code_of(U'Ğ'), {0, 0, 9}, {0, 0, 5}, 2);

    for (size_t index = 0; index < memory.size(); ++index) {
        const size_t x = index % WIDTH;
        const uint8_t bits = font::EXTENDED_GLYPHS[5][index / WIDTH / 2];
        ASSERT_EQ(memory[index], x == 0 ? 1u : bits & 0x80 >> (x - 1) / 2 ? 9u : 5u) << index;
    }
}

} // namespace
