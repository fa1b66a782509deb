// From the reports of a keyboard in the boot protocol to the scan codes of set 1, which the keyboard driver reads.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace drivers::usb::hid {

// The make code in the low byte, with `EXTENDED` for a key that is prefixed with 0xE0. 0 is no key.
using Set1Code = uint16_t;
constexpr Set1Code EXTENDED = 0x100;

using BootReport = std::array<uint8_t, 8>;

// What the previous report held.
struct KeyboardState {
    std::array<uint8_t, 6> keys{};
    uint8_t modifiers = 0;

    bool holds(Set1Code code) const;
};

Set1Code usage_to_set1(uint8_t usage);
void scancode_bytes(Set1Code code, bool release, std::vector<uint8_t>& out);

// Appends the scan codes for what has changed, and returns the key that was pressed last, if any was.
std::optional<Set1Code> translate(KeyboardState& state, base::Bytes report, std::vector<uint8_t>& out);

bool self_test();

} // namespace drivers::usb::hid
