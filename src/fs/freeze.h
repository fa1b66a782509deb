// The file systems' part in switching off.
#pragma once

namespace fs {

// Lets the operations under way finish and starts no more, for good, so that the power does not go in the middle of
// one. A volume that stays busy for long is logged and left as it is.
void freeze();

} // namespace fs
