#include "drivers/key_event.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/unicode.h"

namespace drivers::keyboard {
namespace {

constexpr uint8_t EXTENDED_PREFIX = 0xE0;
constexpr uint8_t PAUSE_PREFIX = 0xE1; // two more bytes follow
constexpr uint8_t RELEASE = 0x80;

// A key is its make code, plus EXTENDED when it comes with the prefix.
constexpr uint16_t EXTENDED = 0x100;
constexpr uint16_t LEFT_SHIFT = 0x2A;
constexpr uint16_t RIGHT_SHIFT = 0x36;
constexpr uint16_t LEFT_CTRL = 0x1D;
constexpr uint16_t RIGHT_CTRL = EXTENDED | LEFT_CTRL;
constexpr uint16_t LEFT_ALT = 0x38;
constexpr uint16_t RIGHT_ALT = EXTENDED | LEFT_ALT;
constexpr uint16_t CAPS_LOCK = 0x3A;
constexpr uint16_t NUM_LOCK = 0x45;
constexpr uint16_t F1 = 0x3B;
constexpr uint16_t F11 = 0x57;
constexpr uint16_t KEYPAD_7 = 0x47;
constexpr uint16_t KEYPAD_POINT = 0x53;

constexpr std::pair<uint16_t, KeyKind> NAMED_KEYS[] = {
    {0x01, KeyKind::Escape},
    {0x0E, KeyKind::Backspace},
    {0x0F, KeyKind::Tab},
    {0x1C, KeyKind::Enter},
    {EXTENDED | 0x1C, KeyKind::Enter},
    {EXTENDED | 0x47, KeyKind::Home},
    {EXTENDED | 0x48, KeyKind::Up},
    {EXTENDED | 0x49, KeyKind::PageUp},
    {EXTENDED | 0x4B, KeyKind::Left},
    {EXTENDED | 0x4D, KeyKind::Right},
    {EXTENDED | 0x4F, KeyKind::End},
    {EXTENDED | 0x50, KeyKind::Down},
    {EXTENDED | 0x51, KeyKind::PageDown},
    {EXTENDED | 0x52, KeyKind::Insert},
    {EXTENDED | 0x53, KeyKind::Delete},
    {EXTENDED | 0x5B, KeyKind::Super},
    {EXTENDED | 0x5C, KeyKind::Super},
};

// Keys with consecutive codes. A blank stands for no character.
struct Row {
    uint16_t first;
    std::u32string_view plain;
    std::u32string_view shifted = plain;
    std::u32string_view third = {};
};

constexpr Row TURKISH_Q[] = {
    {0x02, U"1234567890*-", U"!'^+%&/()=?_", U">£#$½ {[]}\\|"},
    {0x10, U"qwertyuıopğü", U"QWERTYUIOPĞÜ", U"@ € ₺  i   ~"},
    {0x1E, U"asdfghjklşi\"", U"ASDFGHJKLŞİé", U"æß       ´ <"},
    {0x2B, U",zxcvbnmöç.", U";ZXCVBNMÖÇ:", U"`"},
    {0x56, U"<", U">", U"|"},
    {KEYPAD_7, U"789-456+1230,"},
    {0x37, U"*"},
    {EXTENDED | 0x35, U"/"},
};

constexpr Row US[] = {
    {0x02, U"1234567890-=", U"!@#$%^&*()_+"},
    {0x10, U"qwertyuiop[]", U"QWERTYUIOP{}"},
    {0x1E, U"asdfghjkl;'`", U"ASDFGHJKL:\"~"},
    {0x2B, U"\\zxcvbnm,./", U"|ZXCVBNM<>?"},
    {0x56, U"\\", U"|"},
    {KEYPAD_7, U"789-456+1230."},
    {0x37, U"*"},
    {EXTENDED | 0x35, U"/"},
};

constexpr uint16_t SPACE = 0x39;

std::optional<KeyKind> named_kind(uint16_t key) {
    const auto* named = std::ranges::find(NAMED_KEYS, key, &std::pair<uint16_t, KeyKind>::first);
    return named == std::end(NAMED_KEYS) ? std::nullopt : std::optional(named->second);
}

// 0 for any other key.
uint8_t function_number(uint16_t key) {
    if (key >= F1 && key < F1 + 10)
        return key - F1 + 1;
    return key == F11 || key == F11 + 1 ? key - F11 + 11 : 0;
}

} // namespace

std::optional<KeyEvent> Decoder::feed(uint8_t byte) {
    if (pause_bytes_left_ > 0 || byte == PAUSE_PREFIX) {
        pause_bytes_left_ = byte == PAUSE_PREFIX ? 2 : pause_bytes_left_ - 1;
        return std::nullopt;
    }
    if (byte == EXTENDED_PREFIX) {
        extended_ = true;
        return std::nullopt;
    }

    const uint16_t key = (byte & ~RELEASE) | (std::exchange(extended_, false) ? EXTENDED : 0);
    const bool was_held = held_[key];
    held_[key] = !(byte & RELEASE);
    return held_[key] ? press(key, was_held) : std::nullopt;
}

std::optional<KeyEvent> Decoder::press(uint16_t key, bool repeated) {
    caps_lock_ ^= key == CAPS_LOCK && !repeated;
    num_lock_ ^= key == NUM_LOCK && !repeated;

    // Without Num Lock the keypad doubles as the editing keys, which have its codes behind the prefix.
    if (!num_lock_ && key >= KEYPAD_7 && key <= KEYPAD_POINT && named_kind(key | EXTENDED))
        key |= EXTENDED;

    KeyEvent event{.function = function_number(key),
                   .character = character_of(key),
                   .code = static_cast<uint8_t>(key),
                   .shift = shift_held(),
                   .ctrl = held_[LEFT_CTRL] || held_[RIGHT_CTRL],
                   .alt = alt_held()};
    if (event.character != 0)
        return event;

    const auto kind = event.function != 0 ? KeyKind::Function : named_kind(key);
    if (!kind || (kind == KeyKind::Super && repeated))
        return std::nullopt;
    event.kind = *kind;
    return event;
}

char32_t Decoder::character_of(uint16_t key) const {
    if (key == SPACE)
        return U' ';

    for (const Row& row : us_layout ? US : TURKISH_Q) {
        const size_t column = key - size_t{row.first};
        if (column >= row.plain.size())
            continue;
        if (held_[RIGHT_ALT] && !us_layout)
            return column < row.third.size() && row.third[column] != U' ' ? row.third[column] : 0;
        const bool capitals = caps_lock_ && base::unicode::is_alphabetic(row.plain[column]);
        return shift_held() != capitals ? row.shifted[column] : row.plain[column];
    }
    return 0;
}

bool Decoder::shift_held() const {
    return held_[LEFT_SHIFT] || held_[RIGHT_SHIFT];
}

bool Decoder::alt_held() const {
    return held_[LEFT_ALT] || (us_layout && held_[RIGHT_ALT]);
}

} // namespace drivers::keyboard
