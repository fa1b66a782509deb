#include <gtest/gtest.h>

#include "base/format.h"
#include "base/utf8.h"
#include "drivers/key_event.h"

namespace {

using namespace drivers::keyboard;

// Characters as themselves, other keys as <kind>, each after its Ctrl and Alt marks.
std::string decode(bool us_layout, const std::vector<uint8_t>& bytes) {
    Decoder decoder;
    decoder.us_layout = us_layout;
    std::string text;
    for (const uint8_t byte : bytes) {
        const auto key = decoder.feed(byte);
        if (!key)
            continue;
        base::append(text, "{}{}", key->ctrl ? "C-" : "", key->alt ? "A-" : "");
        if (key->kind == KeyKind::Char)
            base::utf8::append(text, key->character);
        else if (key->kind == KeyKind::Function)
            base::append(text, "<F{}>", key->function);
        else
            base::append(text, "<{}>", std::to_underlying(key->kind));
    }
    return text;
}

TEST(Decoder, FollowsLayoutModifiersAndLocks) {
    const struct {
        std::string_view subject;
        std::vector<uint8_t> bytes;
        std::string_view turkish;
        std::string_view us;
    } CASES[] = {
        {"the two i keys, shifted too", {0x17, 0x28, 0x2A, 0x17, 0x28}, "ıiIİ", "i'I\""},
        {"a repeating Caps Lock, for letters only", {0x3A, 0x3A, 0xBA, 0x28, 0x02, 0x36, 0x1E}, "İ1a", "'1a"},
        {"one Shift let go while the other is held", {0x2A, 0x36, 0xAA, 0x1E, 0xB6, 0x1E}, "Aa", "Aa"},
        {"right Alt", {0xE0, 0x38, 0x10, 0x2C, 0xE0, 0xB8, 0x10}, "@q", "A-qA-zq"},
        {"Ctrl and left Alt", {0x1D, 0x2E, 0x9D, 0x38, 0x0F}, "C-cA-<3>", "C-cA-<3>"},
        {"the false Shift around an arrow", {0xE0, 0x2A, 0xE0, 0x48, 0x1E}, "<5>a", "<5>a"},
        {"Pause is neither Ctrl nor Num Lock", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x47}, "7", "7"},
        {"the keypad without Num Lock", {0x45, 0x47, 0x4A}, "<9>-", "<9>-"},
        {"function keys", {0x3B, 0x44, 0x58}, "<F1><F10><F12>", "<F1><F10><F12>"},
    };
    for (const auto& test : CASES) {
        EXPECT_EQ(decode(false, test.bytes), test.turkish) << test.subject;
        EXPECT_EQ(decode(true, test.bytes), test.us) << test.subject;
    }
}

} // namespace
