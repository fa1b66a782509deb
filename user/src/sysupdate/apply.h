// The second half of an update, which may come a reboot after the first and trusts nothing that it left.
#pragma once

#include "user/src/sysupdate/files.h"

namespace kovra::sysupdate {

// Before the first file is replaced, what it replaces is kept here, so that an apply can always go back.
constexpr std::string_view UNDO = "/var/verid/system/undo";

// How an apply that was cut off ended at the next boot. Cleared by the next complete stage.
constexpr std::string_view INTERRUPTED = "/var/verid/system/interrupted";

// Installs the pending stage and prints its progress. True means that the kernel or the loader is new, which takes a
// restart. A failure puts the release before it back, is recorded in LAST_ERROR, and that stage is not tried again.
Outcome<bool> apply();

// An apply that was begun and not finished, as the APPLYING marker shows: it is finished from its stage where that
// still proves whole, and undone to the release before it otherwise. Either way INTERRUPTED says which, and why.
struct Resumed {
    bool finished;       // or undone
    bool needs_restart;  // a file below /boot was put in place in this run
    std::string version; // the release that was being applied
    std::string now;     // the release installed now
    std::string reason;  // why it was undone
};
Outcome<Resumed> resume();

// What INTERRUPTED says, for `status`.
std::optional<std::string> interruption_report();

} // namespace kovra::sysupdate
