// HID report descriptors, read far enough to find the fields of a pointing device. Touchpads on I2C use it too.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace drivers::usb::hid_report {

// A descriptor that declares more is cut short.
constexpr size_t MAX_FIELDS = 4096;

// One input value of one report.
struct Field {
    uint32_t bit_offset; // counted from the byte after the report id
    uint32_t bit_size;
    int32_t logical_min;
    int32_t logical_max;
    uint16_t usage_page;
    uint16_t usage;
    uint8_t report_id;
    bool relative;

    // From a report without its id. Nothing when the report is too short, or the field not 1 to 32 bits wide.
    std::optional<int64_t> read(base::Bytes report) const;
};

struct InputFields {
    std::vector<Field> fields;
    bool has_report_ids;
};

// A mouse when `x` is relative, otherwise a tablet or touch screen.
struct Pointer {
    std::vector<Field> buttons; // with usages 1 to 5
    Field x;
    Field y;
    std::optional<Field> wheel;
    std::optional<uint8_t> report_id;
};

InputFields input_fields(base::Bytes descriptor);
std::optional<Pointer> pointer(base::Bytes descriptor);

bool self_test();

} // namespace drivers::usb::hid_report
