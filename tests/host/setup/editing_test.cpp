// Keys in a text field.
#include <gtest/gtest.h>

#include "abi/window.h"
#include "apps/setup/editing.h"
#include "user/host/host.h"

namespace {

using namespace abi::key;
using base::TextInput;

constexpr uint32_t CTRL_A = 1, CTRL_C = 3, CTRL_V = 22, CTRL_X = 24;

// The text with '|' at the caret, and '^' at the other end of a selection.
std::string picture(const TextInput& input) {
    const auto selected = input.selection().value_or(TextInput::Range{input.caret(), input.caret()});
    const std::string inside{input.slice(selected)};
    const std::string marked = inside.empty()                  ? "|"
                               : input.caret() == selected.end ? '^' + inside + '|'
                                                               : '|' + inside + '^';
    return std::string(input.slice({0, selected.start})) + marked + std::string(input.slice({selected.end, SIZE_MAX}));
}

setup::Field edited(std::string text, std::vector<uint32_t> keys, bool is_secret = false) {
    setup::Field field{12, is_secret, {text}};
    for (const uint32_t key : keys)
        field.edit(key);
    return field;
}

std::string after(std::string text, std::vector<uint32_t> keys, bool is_secret = false) {
    return picture(edited(std::move(text), std::move(keys), is_secret).input);
}

TEST(Editing, MovesSelectsAndDeletes) {
    const std::tuple<std::string, std::vector<uint32_t>, std::string_view> cases[]{
        {"şa", {LEFT, U'ğ'}, "şğ|a"},
        {"ab", {RIGHT, HOME | CTRL, LEFT}, "|ab"},
        {"abcd", {LEFT | SHIFT, LEFT | SHIFT}, "ab|cd^"},
        {"abcd", {LEFT | SHIFT, LEFT | SHIFT, LEFT}, "ab|cd"},
        {"abcd", {LEFT, HOME | SHIFT, RIGHT | CTRL}, "abc|d"},
        {"abcd", {HOME, RIGHT, END | SHIFT, LEFT | SHIFT}, "a^bc|d"},
        {"abcd", {HOME, RIGHT, END | SHIFT, LEFT | SHIFT, 'X'}, "aX|d"},
        {"çay, 3ü  ", {LEFT | CTRL}, "çay, |3ü  "},
        {"çay, 3ü", {LEFT | CTRL, LEFT | CTRL}, "|çay, 3ü"},
        {"çay, 3ü", {HOME, RIGHT | CTRL, RIGHT | CTRL | SHIFT}, "çay^, 3ü|"},
        {"aşb", {LEFT, BACKSPACE}, "a|b"},
        {"aşb", {HOME, BACKSPACE, RIGHT, DELETE}, "a|b"},
        {"ab", {DELETE}, "ab|"},
        {"ab", {CTRL_A, DELETE}, "|"},
        {"ab", {0x7F, 0x9F, 0xD800, UP, FUNCTION + 1, '+' | CTRL, U'😀', 2, U'\u00A0'}, "ab\u00A0|"},
        {"12345678901", {'a', 'b'}, "12345678901a|"},

        // A letter written with its marks is stepped over and deleted whole, and a mark typed after a letter joins
        // it, as a letter that the font lacks is one '?'.
        {"as\u0327b", {LEFT, LEFT}, "a|s\u0327b"},
        {"as\u0327b", {HOME, RIGHT, RIGHT}, "as\u0327|b"},
        {"as\u0327b", {LEFT, BACKSPACE}, "a|b"},
        {"as\u0327b", {HOME, RIGHT, DELETE}, "a|b"},
        {"\u1112\u1161\u11ABx", {LEFT, LEFT, DELETE}, "|x"},
        {"s", {0x327, LEFT, 'x'}, "x|s\u0327"},

        // An empty selection must not come to life with the next edit.
        {"", {CTRL_A, 'a', 'b'}, "ab|"},
        {"abcd", {LEFT, LEFT | SHIFT, RIGHT | SHIFT, BACKSPACE, BACKSPACE}, "a|d"},
    };
    for (const auto& [text, keys, wanted] : cases)
        EXPECT_EQ(after(text, keys), wanted);
}

TEST(Editing, KeepsSecretsOffTheClipboard) {
    std::string clipboard;
    kovra::host::INTERCEPT = [&](kovra::sys::Call, const kovra::sys::Words& words) -> int64_t {
        if (words[0] == std::to_underlying(abi::ClipboardOperation::Get))
            return clipboard.copy(reinterpret_cast<char*>(words[1]), words[2]);
        clipboard = kovra::host::text_at(words, 1);
        return 0;
    };

    EXPECT_EQ(after("aşk", {LEFT, HOME | SHIFT, CTRL_X, END, CTRL_C, CTRL_V, PASTE}), "kaşaş|");
    EXPECT_EQ(after("gizli", {CTRL_A, CTRL_C, CTRL_X}, true), "^gizli|");
    EXPECT_EQ(clipboard, "aş");

    // A paste that does not fit whole is refused, not cut: part of a password is another password.
    clipboard = "a\tb\ncd\r\n";
    EXPECT_EQ(after("12345678", {CTRL_V}, true), "12345678abcd|");
    clipboard = "a\tb\ncde\r\n";
    EXPECT_EQ(after("12345678", {CTRL_V}, true), "12345678|");
    clipboard = "şğüö"; // the field counts characters, not bytes
    EXPECT_EQ(after("12345678", {CTRL_V}), "12345678şğüö|");
    kovra::host::INTERCEPT = nullptr;
}

// A key or a paste that would take a field past its limit is refused whole, and the field says so until its text
// changes. The limit counts characters: twelve Turkish letters, 24 bytes, fill a field of 12.
TEST(Editing, AFullFieldRefusesWhereTheUserSeesIt) {
    const std::string full = "123456789012";
    const std::string turkish = "şşşşşşşşşşş";
    const std::tuple<std::string, std::vector<uint32_t>, std::string_view, bool> cases[]{
        {"12345678901", {'a'}, "12345678901a|", false},
        {"12345678901", {'a', 'b'}, "12345678901a|", true},
        {turkish, {U'ğ'}, "şşşşşşşşşşşğ|", false},
        {turkish, {U'ğ', U'ğ'}, "şşşşşşşşşşşğ|", true},
        {full, {'a', LEFT, 0x7F, UP}, "12345678901|2", true},
        {full, {'a', HOME, BACKSPACE, END, DELETE}, "123456789012|", true},
        {full, {'a', BACKSPACE}, "12345678901|", false},
        {full, {'a', LEFT | SHIFT, 'b'}, "12345678901b|", false},
    };
    for (const auto& [text, keys, wanted, refused] : cases) {
        const setup::Field field = edited(text, keys);
        EXPECT_EQ(picture(field.input), wanted);
        EXPECT_EQ(field.input.refused_past, refused ? std::optional<size_t>(12) : std::nullopt) << wanted;
    }

    std::string clipboard = "çok uzun bir parça";
    kovra::host::INTERCEPT = [&](kovra::sys::Call, const kovra::sys::Words& words) -> int64_t {
        return clipboard.copy(reinterpret_cast<char*>(words[1]), words[2]);
    };
    setup::Field field = edited("parola", {CTRL_V}, true);
    EXPECT_EQ(picture(field.input), "parola|");
    EXPECT_EQ(field.input.refused_past, 12);
    clipboard = "şğüöçı";
    field.edit(PASTE);
    EXPECT_EQ(picture(field.input), "parolaşğüöçı|");
    EXPECT_EQ(field.input.refused_past, std::nullopt);
    kovra::host::INTERCEPT = nullptr;
}

TEST(TextInput, ClampsPositionsPastTheEnd) {
    EXPECT_EQ((TextInput{"hi", {}, 9}.selection()), std::nullopt);
    EXPECT_EQ(picture({"hello", 2, 9}), "he|llo^");

    TextInput input{"şa", 7};
    EXPECT_FALSE(input.insert("x", 1));
    EXPECT_TRUE(input.insert("x", 3));
    EXPECT_EQ(picture(input), "şax|");
}

} // namespace
