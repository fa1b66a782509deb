// What programs and the window system exchange: size limits, the event record and key codes.
#pragma once

#include <cstdint>

namespace abi {

constexpr uint32_t MIN_WINDOW_SIDE = 16;
constexpr uint32_t MAX_WINDOW_WIDTH = 1920;
constexpr uint32_t MAX_WINDOW_HEIGHT = 1200;
constexpr uint32_t MAX_TITLE_BYTES = 4096; // a longer title is refused
constexpr uint32_t MAX_CLIPBOARD_BYTES = 65536;

enum class ClipboardOperation : uint32_t { Get = 0, Set = 1 };

enum EventKind : uint32_t {
    EVENT_MOVE = 1,
    EVENT_BUTTON_DOWN = 2,
    EVENT_BUTTON_UP = 3,
    EVENT_KEY = 4,
    EVENT_CLOSE = 5,
    EVENT_WHEEL = 6,
    EVENT_RESIZED = 7,
    EVENT_SECONDARY_DOWN = 8,
};

struct WindowEvent {
    EventKind kind{};

    // The pointer in client coordinates, which a drag can make negative. For EVENT_RESIZED, the new client size.
    int32_t x = 0;
    int32_t y = 0;

    // 1 for the primary button, 2 for the secondary one.
    uint32_t button = 0;

    // The key code, or the signed steps of the wheel.
    uint32_t value = 0;

    int32_t wheel_steps() const { return static_cast<int32_t>(value); }

    bool operator==(const WindowEvent&) const = default;
};

static_assert(sizeof(WindowEvent) == 20);

// Key codes. A printable character is its own code point, and Ctrl with a letter gives 1 to 26.
namespace key {

constexpr uint32_t BACKSPACE = 0x08;
constexpr uint32_t TAB = 0x09;
constexpr uint32_t ENTER = 0x0D;
constexpr uint32_t ESCAPE = 0x1B;
constexpr uint32_t CTRL_BACKSLASH = 0x1C;
constexpr uint32_t UP = 0xF700;
constexpr uint32_t DOWN = 0xF701;
constexpr uint32_t LEFT = 0xF702;
constexpr uint32_t RIGHT = 0xF703;
constexpr uint32_t HOME = 0xF704;
constexpr uint32_t END = 0xF705;
constexpr uint32_t DELETE = 0xF706;
constexpr uint32_t PAGE_UP = 0xF707;
constexpr uint32_t PAGE_DOWN = 0xF708;
constexpr uint32_t INSERT = 0xF709;
constexpr uint32_t PASTE = 0xF710;

// F1 is FUNCTION + 1.
constexpr uint32_t FUNCTION = 0xF720;

// Modifier bits of the keys from UP to PAGE_DOWN, of Ctrl+Tab, and of Ctrl with "+", "-", "0" or "=".
constexpr uint32_t SHIFT = 1 << 16;
constexpr uint32_t CTRL = 1 << 17;

} // namespace key
} // namespace abi
