// The steps that take the firmware's tables to a namespace whose devices are ready for drivers. `aml::init` runs them
// in the order given here, each with an interpreter, and so a time limit, of its own.
#pragma once

#include "aml/interp.h"

namespace aml {

// A namespace with the predefined objects and \_OSI, ready for the tables.
Namespace initial_namespace();

// Checks hardware ids, resource templates and \_OSI against known answers.
bool self_test(Interpreter& interpreter);

// Finds the embedded controller's device and, unless the ECDT has given them, takes its ports from _CRS.
std::optional<NodeIndex> setup_embedded_controller(Interpreter& interpreter);

// Tells the firmware that its operation regions can now be used.
void run_reg_methods(Interpreter& interpreter);

struct DeviceCounts {
    size_t present = 0;
    size_t initialised = 0;
};

// Runs _INI of every present device, parents before children.
DeviceCounts initialise_devices(Interpreter& interpreter);

struct ProbeCounts {
    size_t evaluated = 0;
    size_t failed = 0;
};

// Tries the standard objects of every present device, so that the boot log shows what this machine's AML trips over.
ProbeCounts probe_methods(Interpreter& interpreter);

} // namespace aml
