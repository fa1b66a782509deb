// The static ACPI tables. The input is the machine's memory, with the root pointer at address 0.
#include "drivers/acpi_tables.h"

#include "base/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto memory = [&](uint64_t address, size_t length) {
        return base::slice(base::Bytes{data, size}, address, length);
    };
    if (const auto acpi = drivers::acpi::parse(0, memory))
        aml_tables(*acpi);
    return 0;
}
