// The kernel's side of abi/module.h.
#pragma once

#include "abi/module.h"

namespace kernel::module {

extern const abi::module::Api API;

struct EntryOutcome {
    int32_t result;
    bool still_referenced; // the kernel holds a handler or a card of the module, so its image must stay
};

// Runs a module's entry function, one at a time. When it fails, the module's claims on PCI functions are dropped.
EntryOutcome run_entry(abi::module::Entry entry);

} // namespace kernel::module
