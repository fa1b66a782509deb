#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/utf8.h"
#include "gfx/splash_picture.h"
#include "gfx/text.h"
#include "tests/host/gfx/pictures.h"

namespace {

using namespace gfx::text;
using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using gfx::canvas::Surface;
using Pixels = base::Vector<uint32_t>;

constexpr uint32_t WHITE = 0xFFFFFFFF;

Pixels drawn(auto draw) {
    Surface surface{200, 30};
    Canvas canvas = surface.canvas();
    draw(canvas);
    return surface.pixels;
}

TEST(Fonts, HaveTheirMetricsAndCharacters) {
    constexpr std::string_view TEXT = "AZaz09~ÇçĞğİıÖöŞşÜüÂâÎîÛû«»°±µ×÷–—‘’“”•…€₺←↑→↓≤≥✓";
    const std::tuple<const Font&, int32_t, uint64_t, std::string_view> FONTS[] = {
        {UI13, 18, 137, TEXT},      {UI15, 22, 137, TEXT},      {UI17, 23, 137, TEXT},   {UI20, 28, 137, TEXT},
        {UI15_BOLD, 22, 137, TEXT}, {UI20_BOLD, 28, 137, TEXT}, {HEAD_S, 36, 137, TEXT}, {HEAD_L, 47, 137, TEXT},
        {CLOCK_S, 117, 11, "059:"}, {CLOCK_L, 169, 11, "059:"}, {SPLASH, 339, 1, "K"}};

    for (const auto& [font, line_height, count, characters] : FONTS) {
        EXPECT_EQ(font.line_height(), line_height);
        EXPECT_EQ(font.glyphs, count);
        for (const char32_t character : base::utf8::chars(characters)) {
            const auto glyph = font.glyph(character);
            ASSERT_TRUE(glyph && glyph->height > 0 && glyph->advance > 0) << uint32_t{character} << " at " << font.size;
            EXPECT_GT(std::ranges::max(font.coverage(*glyph, glyph->height - 1)), 0);
        }
    }
}

TEST(Text, KeepsFractionsOfAPixelBetweenGlyphs) {
    // One glyph of 2 x 1 pixels, full and half covered, that advances by two and a half.
    base::Writer blob;
    blob.put("KFNT").le<uint16_t>(1).le<uint16_t>(1).zeros(4).le<uint16_t>(1);
    blob.le<uint32_t>('a').le<int16_t>(160).le<int16_t>(-1).le<int16_t>(1).le<uint16_t>(2).le<uint16_t>(1).zeros(4);
    const Font font{blob.u8(255).u8(128).bytes()};

    Surface surface{10, 1};
    Canvas canvas = surface.canvas();
    EXPECT_EQ(font.draw(canvas, 0, 0, "aa?aa", 0xFF0000FF), 10);
    EXPECT_EQ(surface.pixels, (Pixels{0x7F, 0, 0xFF, 0x7F, 0xFF, 0x7F, 0, 0xFF, 0x7F, 0}));
    EXPECT_EQ(font.measure("aaa"), 8);
    EXPECT_EQ(font.draw(canvas, -1, 0, "", WHITE), -1);

    // Begun left of the canvas, the same text lies the same way, only further left.
    std::ranges::fill(surface.pixels, 0);
    EXPECT_EQ(font.draw(canvas, -4, 0, "aa?aa", 0xFF0000FF), 6);
    EXPECT_EQ(surface.pixels, (Pixels{0xFF, 0x7F, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0}));
}

TEST(Text, ShowsWhatItCannotAsQuestionMarks) {
    EXPECT_EQ(drawn([](Canvas& canvas) { UI15.draw(canvas, 3, 2, "a中\xFFz\xC3", WHITE); }),
              drawn([](Canvas& canvas) { UI15.draw(canvas, 3, 2, "a??z?", WHITE); }));
    EXPECT_EQ(CLOCK_S.measure("1 x2"), CLOCK_S.measure("12"));
}

// One mark for each character (grapheme cluster) that the font lacks, however many code points it is made of, and
// none for those that are not seen. A letter written with combining marks is drawn as the one the font has.
TEST(Text, MarksEachMissingCharacterOnce) {
    const std::pair<std::string_view, std::string_view> CASES[] = {
        {"a\u200Bb\u2060c\uFEFF", "abc"},                                           // zero-width spaces and joiners
        {"\U0001F600", "?"},                                                         // an emoji
        {"\u2764\uFE0F", "?"},                                                       // with its variation selector
        {"\U0001F44D\U0001F3FD", "?"},                                              // with a skin tone
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "?"},                        // a family, joined
        {"\U0001F1F9\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EB", "???"},             // two flags and half of one
        {"e\u0301s\u0327", "?ş"},                                                     // combining marks
        {"S\u0327ark\u0131 O\u0308g\u0306u\u0308t I\u0307c\u0327in", "Şarkı Öğüt İçin"},     // Turkish, decomposed
        {"\u1112\u1161\u11AB", "?"},                                              // a Hangul syllable in jamo
        {"\u0915\u093F\u0924\u0947", "??"},                                         // Devanagari: ki, te
        {"a\u200D\u4E2D\u200Db", "a?b"},                                            // a joiner between letters
        {"a\u0308\u0301", "?"},                                                      // a letter with two marks
        {"\U0001F600 \U0001F600\U0001F600", "? ??"},
    };
    for (const auto& [text, shown] : CASES) {
        EXPECT_EQ(UI15.measure(text), UI15.measure(shown)) << text;
        EXPECT_EQ(drawn([&](Canvas& canvas) { UI15.draw(canvas, 3, 2, text, WHITE); }),
                  drawn([&](Canvas& canvas) { UI15.draw(canvas, 3, 2, shown, WHITE); }))
            << text;
    }
    EXPECT_EQ(UI15.clipped("\U0001F468\u200D\U0001F469 aaaaaaaaaaaaaaaaaaaaaaaaaa", UI15.measure("? a…")), "\U0001F468\u200D\U0001F469 a…");
}

TEST(Text, DrawnInClippedPiecesIsTheSame) {
    const auto line = [](Canvas canvas) { UI20_BOLD.draw(canvas, -4, 1, "Çağrı İşığı öğütüyor…", 0xC080FF40); };
    const auto in_pieces = [&](Canvas& canvas) {
        for (int32_t y = 0; y < canvas.height; y += 4) {
            for (int32_t x = 0; x < canvas.width; x += 7)
                line(canvas.clipped({x, y, 7, 4}));
        }
    };
    EXPECT_EQ(drawn(in_pieces), drawn(line));
}

// Composed or not, the text is cut between whole letters: never between a letter and its mark.
TEST(Text, EndsInAnEllipsisWhenTooWide) {
    constexpr std::string_view TEXT = "Öğle yemeği";
    const std::pair<int32_t, std::string_view> CASES[] = {{UI15.measure(TEXT), TEXT},
                                                          {UI15.measure("Öğ…"), "Öğ…"},
                                                          {UI15.measure("Öğ…") - 1, "Ö…"},
                                                          {1, "…"},
                                                          {INT32_MIN, "…"}};
    for (const std::string_view text : {TEXT, std::string_view{"O\u0308g\u0306le yemeg\u0306i"}}) {
        for (const auto& [width, shown] : CASES) {
            const auto clipped = [&](Canvas& canvas) {
                EXPECT_EQ(UI15.draw_clipped(canvas, 2, 2, text, width, WHITE), 2 + UI15.measure(shown));
            };
            EXPECT_EQ(drawn(clipped), drawn([&](Canvas& canvas) { UI15.draw(canvas, 2, 2, shown, WHITE); })) << shown;
        }
    }
    EXPECT_EQ(UI15.clipped("O\u0308g\u0306le yemeg\u0306i", UI15.measure("Öğ…")), "O\u0308g\u0306…");
    constexpr std::string_view SYLLABLE = "\u1112\u1161\u11AB"; // in jamo, which the fonts lack
    std::string syllables;
    for (int count = 0; count < 8; ++count)
        syllables += SYLLABLE;
    EXPECT_EQ(UI15.clipped(syllables, UI15.measure("??…")), syllables.substr(0, 2 * SYLLABLE.size()) + "…");
}

TEST(Text, WrapsAtSpacesIntoAtMostTheLinesAsked) {
    constexpr std::string_view RULE = "Kullanıcı adı küçük harfle başlamalı; a-z, 0-9, _ ve - kullanılabilir.";
    using Lines = std::vector<std::string_view>;
    const int32_t half = UI13.measure("Kullanıcı adı küçük harfle başlamalı;");
    const struct {
        int32_t width;
        size_t lines;
        Lines expected;
    } CASES[] = {
        {UI13.measure(RULE), 2, {RULE}},
        {half, 2, {"Kullanıcı adı küçük harfle başlamalı;", "a-z, 0-9, _ ve - kullanılabilir."}},
        {half - 1, 2, {"Kullanıcı adı küçük harfle", "başlamalı; a-z, 0-9, _ ve - kullanılabilir."}},
        {half, 1, {RULE}},
        {1, 3, {"Kullanıcı", "adı", "küçük harfle başlamalı; a-z, 0-9, _ ve - kullanılabilir."}},
    };
    for (const auto& [width, lines, expected] : CASES)
        EXPECT_EQ(UI13.wrap(RULE, width, lines), expected) << width << " " << lines;
    EXPECT_EQ(UI13.wrap("", 10, 2), Lines{""});
    EXPECT_EQ(UI13.wrap("tek-uzun-sözcük", 1, 2), Lines{"tek-uzun-sözcük"});
}

TEST(Splash, ScalesFrom1300RowsOn) {
    const auto small = gfx::splash::layout(1920, 1299);
    EXPECT_EQ(small.logo.y + small.logo.h / 2, 649 - 40);
    EXPECT_EQ(small.bar, (Rect{800, small.logo.bottom() + 56, 320, 4}));
    EXPECT_EQ(small.text, (Rect{704, small.bar.y + 24, 512, 16}));

    const auto large = gfx::splash::layout(3840, 1300);
    EXPECT_EQ(large.logo.y + large.logo.h / 2, 650 - 80);
    EXPECT_EQ(large.bar, (Rect{1680, large.logo.bottom() + 112, 480, 8}));
    EXPECT_EQ(large.text, (Rect{1408, large.bar.y + 48, 1024, 32}));
}

TEST(Splash, ShadesTheBarAndTheStep) {
    const auto layout = gfx::splash::layout(1000, 700);
    const auto row = [&](int32_t y, std::string_view step) {
        Pixels pixels(layout.width, 1);
        gfx::splash::shade_row(layout, y, 0, pixels, 250, step);
        return pixels;
    };

    EXPECT_EQ(std::ranges::count(row(layout.bar.y, ""), 0xFFFFFF), 50);
    EXPECT_EQ(std::ranges::count(row(layout.bar.y, ""), 0x262626), 150);

    const int32_t middle = layout.text.y + 7;
    EXPECT_GT(std::ranges::count(row(middle, "ğ"), 0x707070), 0);
    EXPECT_EQ(row(middle, "€"), row(middle, "?"));
    EXPECT_EQ(row(middle, std::string(70, 'x')), row(middle, std::string(64, 'x')));
    EXPECT_EQ(row(middle, "bad \xFF"), Pixels(layout.width));
}

} // namespace
