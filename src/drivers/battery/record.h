// One ACPI battery's figures, and their decoding from what its methods return.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace aml::value {
class Value;
}

namespace drivers::battery {

// A figure is absent when the battery does not report it.
struct Battery {
    std::string path; // in the ACPI namespace
    bool present = false;

    bool mwh = false; // capacities in mWh and rates in mW; otherwise mAh and mA
    std::optional<uint64_t> design_capacity;
    std::optional<uint64_t> full_capacity;
    std::optional<uint64_t> design_voltage; // mV
    std::string model;
    std::string serial;
    std::string kind;
    std::string oem;

    bool discharging = false;
    bool charging = false;
    bool critical = false;
    std::optional<uint64_t> rate;
    std::optional<uint64_t> remaining;
    std::optional<uint64_t> voltage; // mV

    // The last segment of the path, such as "BAT0".
    std::string_view name() const;
    // The last full charge or, failing that, the design capacity.
    std::optional<uint64_t> full() const { return full_capacity ? full_capacity : design_capacity; }
    std::optional<uint32_t> percent() const;
    // "charging", "discharging" or "idle/full".
    std::string_view state_word() const;
    // Until empty while discharging, until full while charging.
    std::optional<uint64_t> minutes_left() const;
};

enum class InfoLayout { Bif, Bix };

// Takes over the elements of a _BIF or _BIX package.
void apply_info(Battery& battery, std::span<const aml::value::Value> elements, InfoLayout layout);
// Takes over the elements of a _BST package.
void apply_state(Battery& battery, std::span<const aml::value::Value> elements);

// Decodes a built-in battery and checks the result.
bool self_test();

} // namespace drivers::battery
