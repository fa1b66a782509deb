#include "drivers/usb/hid_keys.h"

namespace drivers::usb::hid {
namespace {

constexpr uint8_t ERROR_ROLL_OVER = 0x01;
constexpr uint8_t FIRST_KEY = 0x04;
constexpr size_t KEYS_OFFSET = 2;

constexpr uint8_t EXTENDED_PREFIX = 0xE0;
constexpr uint8_t RELEASED = 0x80;

// By usage, from FIRST_KEY on.
constexpr Set1Code KEYS[] = {
    0x01E, 0x030, 0x02E, 0x020, 0x012, 0x021, 0x022, 0x023, 0x017, 0x024, // A to J
    0x025, 0x026, 0x032, 0x031, 0x018, 0x019, 0x010, 0x013, 0x01F, 0x014, // K to T
    0x016, 0x02F, 0x011, 0x02D, 0x015, 0x02C,                             // U to Z
    0x002, 0x003, 0x004, 0x005, 0x006, 0x007, 0x008, 0x009, 0x00A, 0x00B, // 1 to 9, 0
    0x01C, 0x001, 0x00E, 0x00F, 0x039,                                    // Enter, Escape, Backspace, Tab, Space
    0x00C, 0x00D, 0x01A, 0x01B, 0x02B, 0x02B,                             // - = [ ] \ and the non-US #
    0x027, 0x028, 0x029, 0x033, 0x034, 0x035, 0x03A,                      // ; ' ` , . / and Caps Lock
    0x03B, 0x03C, 0x03D, 0x03E, 0x03F, 0x040,                             // F1 to F6
    0x041, 0x042, 0x043, 0x044, 0x057, 0x058,                             // F7 to F12
    0x000, 0x046, 0x000,                                                  // Print Screen, Scroll Lock, Pause
    0x152, 0x147, 0x149, 0x153, 0x14F, 0x151,                             // Insert, Home, PgUp, Delete, End, PgDn
    0x14D, 0x14B, 0x150, 0x148,                                           // Right, Left, Down, Up
    0x045, 0x135, 0x037, 0x04A, 0x04E, 0x11C,                             // Num Lock, keypad / * - + Enter
    0x04F, 0x050, 0x051, 0x04B, 0x04C, 0x04D, 0x047, 0x048, 0x049, 0x052, // keypad 1 to 9, 0
    0x053, 0x056,                                                         // keypad . and the non-US backslash
};
static_assert(FIRST_KEY + std::size(KEYS) == 0x65);

// By bit of the report's first byte.
constexpr Set1Code MODIFIERS[] = {
    0x01D, 0x02A, 0x038, 0x15B, // Ctrl, Shift, Alt and GUI on the left
    0x11D, 0x036, 0x138, 0x15C, // and on the right
};

} // namespace

bool KeyboardState::holds(Set1Code code) const {
    return std::ranges::contains(keys, code, usage_to_set1);
}

Set1Code usage_to_set1(uint8_t usage) {
    return usage >= FIRST_KEY && usage < FIRST_KEY + std::size(KEYS) ? KEYS[usage - FIRST_KEY] : 0;
}

void scancode_bytes(Set1Code code, bool release, std::vector<uint8_t>& out) {
    if (code == 0)
        return;
    if (code & EXTENDED)
        out.push_back(EXTENDED_PREFIX);
    out.push_back(release ? code | RELEASED : code);
}

std::optional<Set1Code> translate(KeyboardState& state, base::Bytes report, std::vector<uint8_t>& out) {
    if (report.size() < sizeof(BootReport))
        return std::nullopt;

    KeyboardState next{.modifiers = report[0]};
    base::copy(next.keys, report.subspan(KEYS_OFFSET, next.keys.size()));
    if (std::ranges::all_of(next.keys, [](uint8_t usage) { return usage == ERROR_ROLL_OVER; }))
        return std::nullopt;

    for (unsigned bit = 0; bit < std::size(MODIFIERS); ++bit) {
        if ((state.modifiers ^ next.modifiers) >> bit & 1)
            scancode_bytes(MODIFIERS[bit], state.modifiers >> bit & 1, out);
    }
    for (const uint8_t usage : state.keys) {
        if (!std::ranges::contains(next.keys, usage))
            scancode_bytes(usage_to_set1(usage), true, out);
    }

    std::optional<Set1Code> pressed;
    for (const uint8_t usage : next.keys) {
        const Set1Code code = usage_to_set1(usage);
        if (code != 0 && !std::ranges::contains(state.keys, usage)) {
            scancode_bytes(code, false, out);
            pressed = code;
        }
    }
    state = next;
    return pressed;
}

bool self_test() {
    static constexpr BootReport SHIFT_AND_A{0x02, 0, 0x04};
    static constexpr BootReport SHIFT{0x02};
    static constexpr BootReport RIGHT_ALT_AND_ARROW{0x40, 0, 0x4F};
    static constexpr BootReport NOTHING{};
    static constexpr uint8_t EXPECTED[] = {0x2A, 0x1E, 0x9E, 0xAA, 0xE0, 0x38, 0xE0, 0x4D, 0xE0, 0xB8, 0xE0, 0xCD};

    KeyboardState state;
    std::vector<uint8_t> out;
    const auto pressed = translate(state, SHIFT_AND_A, out);
    for (const BootReport& report : {SHIFT, NOTHING, RIGHT_ALT_AND_ARROW, NOTHING})
        translate(state, report, out);
    return pressed == 0x1E && base::equal(out, EXPECTED);
}

} // namespace drivers::usb::hid
