// The second half of an update, which may come a reboot after the first and trusts nothing that it left.
#pragma once

#include "user/src/sysupdate/files.h"

namespace kovra::sysupdate {

// Installs the pending stage and prints its progress. True means that the kernel or the loader is new, which takes a
// restart. A failure is also recorded in LAST_ERROR, and that stage is not tried again.
Outcome<bool> apply();

} // namespace kovra::sysupdate
