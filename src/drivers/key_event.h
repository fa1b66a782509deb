// Turns the bytes of PC scan-code set 1 into key events, by the Turkish-Q or the US layout.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

namespace drivers::keyboard {

enum class KeyKind : uint8_t {
    Char,
    Enter,
    Backspace,
    Tab,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Function,
    Super,
};

// A key going down, or repeating.
struct KeyEvent {
    KeyKind kind = KeyKind::Char;
    uint8_t function = 0;   // 1 to 12, for Function
    char32_t character = 0; // for Char; Ctrl does not change it
    uint8_t code = 0;       // the make code, without its prefix
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class Decoder {
public:
    std::optional<KeyEvent> feed(uint8_t byte);

    // In Turkish-Q the right Alt key selects a third character instead.
    bool alt_held() const;

    bool us_layout = false;

private:
    std::optional<KeyEvent> press(uint16_t key, bool repeated);
    char32_t character_of(uint16_t key) const;
    bool shift_held() const;

    std::bitset<0x200> held_;
    bool extended_ = false;
    uint8_t pause_bytes_left_ = 0;
    bool caps_lock_ = false;
    bool num_lock_ = true;
};

} // namespace drivers::keyboard
