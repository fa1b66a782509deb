#include <gtest/gtest.h>

#include "base/bounded.h"
#include "base/format.h"
#include "base/key_value.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace {

using Views = std::vector<std::string_view>;

TEST(Utf8, ReplacesEachMaximalInvalidPartOnce) {
    const std::pair<std::string_view, std::string_view> CASES[] = {
        {"ağ€😀", "ağ€😀"},      {"a\xE2\x82z", "a�z"},        {"\xC0\x80", "��"},
        {"\xED\xA0\x80", "���"}, {"\xF4\x90\x80\x80", "����"}, {"\xF0\x9F\x98", "�"},
    };
    for (const auto& [bytes, mended] : CASES) {
        EXPECT_EQ(base::utf8::lossy(bytes), mended);
        EXPECT_EQ(base::utf8::is_valid(bytes), bytes == mended);
    }
}

TEST(Utf8, CutsAndConvertsByWholeCharacters) {
    EXPECT_EQ(base::utf8::first("çğı", 2), "çğ");
    EXPECT_EQ(base::utf8::to_utf16("ş😀"), u"ş😀");
    EXPECT_EQ(base::utf8::from_utf16(u"ş😀\xD800z"), "ş😀�z");
}

TEST(Unicode, MapsCaseInFull) {
    EXPECT_EQ(base::unicode::to_upper("straße ıi"), "STRASSE II");
    EXPECT_EQ(base::unicode::to_lower("İŞ"), "i\u0307ş");
    EXPECT_EQ(base::unicode::to_lower("ΣΟΦΟΣ. Σ"), "σοφος. σ");
    EXPECT_TRUE(base::unicode::is_alphabetic(U'字') && base::unicode::is_numeric(U'½'));
}

TEST(Text, SplitsAtUnicodeWhiteSpaceAndLineEnds) {
    EXPECT_EQ(base::trim("\u00A0\t a b\u3000"), "a b");
    EXPECT_EQ(base::words(" a\u2003bç  d"), (Views{"a", "bç", "d"}));
    EXPECT_EQ(base::split("a,,b,", ","), (Views{"a", "", "b", ""}));
    EXPECT_EQ(base::lines("a\r\n\nb\r"), (Views{"a", "", "b\r"}));
    EXPECT_EQ(base::find_setting(" #k=0\nnoise\n k = a=b \nk=2", "k"), "a=b");
}

// A settings line is written only if the reader gives back the same key and value, and alone.
TEST(Text, ASettingLineReadsBackAsItselfOrIsRefused) {
    const struct {
        std::string_view key, value;
        bool written;
    } cases[] = {
        {"k", "a=b #c", true},  {"k", "#", true},     {"k", "", true},         {"ş.ç", "ğ", true},
        {"k", "a\nk=2", false}, {"k", "a\r", false},  {"k", "\x1b[2J", false}, {"k", "a\x7f", false},
        {"k", "\u0085", false}, {"k", "\xc3", false}, {"k", " a", false},      {"k", "a\u3000", false},
        {"a=b", "1", false},    {"#k", "1", false},   {"", "1", false},        {" k", "1", false},
        {"k\nj", "1", false},   {"k\t", "1", false},
    };
    for (const auto& [key, value, written] : cases) {
        const auto line = base::setting_line(key, value);
        ASSERT_EQ(line.has_value(), written) << key << "=" << value;
        if (!written)
            continue;
        const auto back = base::settings(*line);
        ASSERT_EQ(back.size(), 1u) << *line;
        EXPECT_EQ(back[0].key, key);
        EXPECT_EQ(back[0].value, value);
    }
}

TEST(Text, PrintableEscapesEveryControlAndStrayByteAndKeepsTheRest) {
    const struct {
        std::string_view text, shown;
    } cases[] = {
        {"şarkı ü.mp3", "şarkı ü.mp3"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nsudo: root", "line\\x0asudo: root"},
        {"\r\t\x7f", "\\x0d\\x09\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u{9b}31m"},
        {"\xff\xfe!", "\\xff\\xfe!"},
        {"\xe2\x82", "\\xe2\\x82"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(base::printable(text), shown) << shown;
}

enum class Colour { Red };

std::string_view to_string(Colour) {
    return "kırmızı";
}

TEST(Format, PadsByCharactersAndTruncatesBetweenThem) {
    EXPECT_EQ(base::format("{:>8}|{:#x}", Colour::Red, 0), " kırmızı|0x0");
    EXPECT_EQ(base::format("{:300}", "").size(), 300u);
}

// Outside text is refused or kept whole, or, where a width forces it, cut between characters with a mark: a value one
// byte over each bound and a character straddling it.
TEST(Bounded, NothingIsCutWithoutTheMark) {
    EXPECT_EQ(base::within("abcd", 4), "abcd");
    EXPECT_EQ(base::within("abcde", 4), std::nullopt);
    EXPECT_EQ(base::within("abcç", 4), std::nullopt);

    const struct {
        std::string_view text;
        size_t bound;
        std::string_view shown;
    } cases[] = {
        {"abcdef", 6, "abcdef"}, {"abcdefg", 6, "abc…"}, {"abçdefg", 6, "ab…"}, {"çç€", 6, "ç…"},
        {"abcdefg", 2, "ab"},    {"😀😀", 7, "😀…"},     {"", 0, ""},
    };
    for (const auto& [text, bound, shown] : cases) {
        EXPECT_EQ(base::cut_visibly(text, bound), shown) << text << " in " << bound;
        EXPECT_LE(base::cut_visibly(text, bound).size(), bound);
    }

    base::FixedText<8> text;
    text.append("abcde{}", "fg");
    EXPECT_TRUE(!text.cut() && text.view() == "abcdefg");
    text.append("{}", "hi");
    text.append("{}", "j");
    EXPECT_TRUE(text.cut());
    EXPECT_EQ(text.view(), "abcde…"); // and nothing after the mark

    base::FixedText<8> straddling;
    straddling.append("abcd{}", "şğü");
    EXPECT_EQ(straddling.view(), "abcd…");
    base::FixedText<2> narrow;
    narrow.append("a{}", "ç");
    EXPECT_EQ(narrow.view(), "a");
}

} // namespace
