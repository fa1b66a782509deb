// Loads the input as the body of an ACPI table, starts its devices and calls its methods.
#include "aml/debug_text.h"
#include "aml/devices.h"
#include "aml/resources.h"
#include "tests/support/aml_model.h"
#include "tests/support/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const base::Bytes input{data, size};
    aml::parse_resources(input);
    aml::first_interrupt(input);

    support::AmlModel model;
    model.clock_step_ns = aml::limits::EVALUATION_NS / 100; // endless loops end early
    model.load(input, size % 2 + 1);

    auto interpreter = model.interpreter();
    aml::setup_embedded_controller(interpreter);
    aml::run_reg_methods(interpreter);
    aml::initialise_devices(interpreter);
    aml::probe_methods(interpreter);

    auto caller = model.interpreter();
    for (aml::NodeIndex node = 0; node < model.names.size(); ++node) {
        if (const auto value = caller.invoke(node, {aml::Value::integer(1), aml::Value::buffer({1, 2, 3, 4})})) {
            aml::parse_routes(model.names, node, *value);
            if (value->heap_bytes() < aml::limits::LOGGED_VALUE_BYTES)
                aml::debug_text(*value);
        }
    }
    support::take_log();
    return 0;
}
