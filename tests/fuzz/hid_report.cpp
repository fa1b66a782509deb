// HID report descriptors. The input also serves as the report that their fields are read from.
#include "drivers/usb/hid_report.h"

#include "base/panic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drivers::usb::hid_report;
    const base::Bytes input{data, size};

    const std::vector<Field> fields = input_fields(input).fields;
    base::ensure(fields.size() <= MAX_FIELDS, "too many fields");
    for (const Field& field : fields) {
        if (const auto value = field.read(input))
            base::ensure(*value >> field.bit_size == 0 || *value >> field.bit_size == -1, "value wider than its field");
    }

    if (const auto found = pointer(input))
        base::ensure(found->x.report_id == found->y.report_id, "axes from different reports");
    return 0;
}
