#include <gtest/gtest.h>

#include "base/full_field.h"
#include "user/src/ui.h"

namespace {

using namespace kovra::ui;

constexpr Rect FIELD{0, 0, 200, 40};
const gui::theme::Theme THEME = gui::theme::Theme::from({});

struct Sheet {
    gfx::canvas::Surface surface{220, 40};
    Ui<int> ui{{surface.canvas(), surface.canvas().bounds(), Fonts::for_scale(1), 1, THEME}};

    uint32_t at(int32_t x, int32_t y) const { return surface.pixels[y * surface.width + x] | 0xFF000000; }
};

Sheet field(const TextInput& input, FieldState state, std::string_view placeholder = "") {
    Sheet sheet;
    sheet.ui.input_field(FIELD, placeholder, input, state, 0);
    return sheet;
}

bool look_alike(const Sheet& first, const Sheet& second) {
    return first.surface.pixels == second.surface.pixels;
}

TEST(Widgets, CanBeHitAndHoveredWhereTheyShow) {
    Sheet sheet;
    sheet.ui.hover = Rect{170, 0, 50, 40};
    sheet.ui.primary_button({0, 0, 200, 40}, "", 1);
    sheet.ui.primary_button({170, 0, 100, 40}, "", 2);
    sheet.ui.secondary_button({220, 0, 100, 40}, "", 3);

    EXPECT_EQ(sheet.ui.hits.size(), 2);
    EXPECT_EQ(hit_at(sheet.ui.hits, 169, 39)->id, 1);
    EXPECT_EQ(hit_at(sheet.ui.hits, 170, 0)->id, 2);
    EXPECT_FALSE(hit_at(sheet.ui.hits, 220, 0));
    EXPECT_EQ(sheet.at(100, 20), 0xFF5FB4FF);
    EXPECT_EQ(sheet.at(200, 20), 0xFF77BFFE);
}

TEST(Widgets, FieldsMaskTheirTextAndDropThePlaceholderInFocus) {
    EXPECT_TRUE(
        look_alike(field({"aşk", 1, 3}, {.masked = true, .focused = true}), field({"•••", 1, 3}, {.focused = true})));
    EXPECT_FALSE(look_alike(field({"abc", 1, 3}, {.focused = true}), field({"abc", 1}, {.focused = true})));
    EXPECT_TRUE(look_alike(field({"abc", 1, 3}, {}), field({"abc"}, {})));
    EXPECT_FALSE(look_alike(field({}, {}, "hint"), field({}, {})));
    EXPECT_TRUE(look_alike(field({}, {.focused = true}, "hint"), field({}, {.focused = true})));
}

TEST(Widgets, FieldsScrollToTheCaretAndClipTheRest) {
    const std::string tail(40, 'm');
    EXPECT_TRUE(look_alike(field({"one" + tail}, {.focused = true}), field({"another" + tail}, {.focused = true})));

    const Sheet from_start = field({tail, 0}, {.focused = true});
    EXPECT_EQ(from_start.at(14, 20), THEME.accent);
    for (int32_t x = 188; x < 197; ++x)
        EXPECT_EQ(from_start.at(x, 20), THEME.surface);
}

} // namespace

namespace {

// A field that has refused a key rings in the error colour and names its limit at its right end, and its text, scrolled
// to the caret, stops short of that note.
TEST(Widgets, AFieldThatRefusedAKeySaysHowMuchItTakes) {
    const std::string text(40, 'm');
    TextInput full{text};
    full.refused_past = 40;
    const int32_t note_left = FIELD.right() - 14 - Fonts::for_scale(1).small.measure(base::full_field_note(40));

    for (const FieldState state : {FieldState{}, FieldState{.focused = true}, FieldState{.masked = true}}) {
        const Sheet refused = field(full, state);
        EXPECT_EQ(refused.at(0, 20), ERROR_COLOUR);
        EXPECT_FALSE(look_alike(refused, field({text}, state)));
    }

    // The ring is red now, so the only accent left is the caret.
    const Sheet focused = field(full, {.focused = true});
    int32_t caret = -1;
    for (int32_t x = 0; x < FIELD.w; ++x) {
        if (focused.at(x, 20) == THEME.accent)
            caret = x;
    }
    EXPECT_GT(caret, 14);
    EXPECT_LT(caret, note_left);
}

} // namespace
