// A root of the caller's choosing, beside the shipped ones. A program that uses this names trust.cpp among its own
// files, which takes the place of user/src/trust.cpp.
#pragma once

#include "base/bytes.h"

namespace support {

// Replaces the one before it. The bytes are borrowed.
void trust_also(base::Bytes root);

} // namespace support
