// probe hid FILE: prints the input fields of a binary HID report descriptor, and the pointer found among them.
#include "base/format.h"
#include "base/try.h"
#include "drivers/usb/hid_report.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

using namespace drivers::usb::hid_report;

std::string describe(const Field& field) {
    return base::format("report {} bit {} size {} usage {:04x}:{:04x} range {}..{} {}\n", field.report_id,
                        field.bit_offset, field.bit_size, field.usage_page, field.usage, field.logical_min,
                        field.logical_max, field.relative ? "relative" : "absolute");
}

std::string describe(const Pointer& found) {
    return base::format("pointer: {}, report {}, x at bit {}, y at bit {}, {} button(s), {}\n",
                        found.x.relative ? "mouse" : "tablet", found.x.report_id, found.x.bit_offset,
                        found.y.bit_offset, found.buttons.size(), found.wheel ? "wheel" : "no wheel");
}

probe::Outcome print_fields(probe::Arguments arguments) {
    const std::vector<uint8_t> descriptor = TRY(probe::read_input(arguments[0]));
    for (const Field& field : input_fields(descriptor).fields)
        support::write_stdout(describe(field));

    const auto found = pointer(descriptor);
    support::write_stdout(found ? describe(*found) : std::string{"pointer: none\n"});
    return {};
}

const probe::Command COMMAND{"hid", "FILE", 1, print_fields};

} // namespace
