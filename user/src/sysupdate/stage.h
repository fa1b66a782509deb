// The first half of an update: its files are downloaded, checked and put aside. The installed system is not touched.
#pragma once

#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// Prints its progress, and returns how many files now wait for `apply`. With none, nothing has been touched.
Outcome<uint64_t> stage(std::string_view base, const Manifest& manifest);

} // namespace kovra::sysupdate
