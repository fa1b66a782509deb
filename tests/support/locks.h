// What the host tests' stand-ins for the kernel's locks can tell.
#pragma once

namespace support {

// The spin locks that the test's thread holds now.
int spin_locks_held();

} // namespace support
