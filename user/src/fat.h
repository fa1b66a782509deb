// Creates the empty FAT32 volume of an EFI system partition.
#pragma once

#include "user/src/blockdev.h"

namespace kovra::fat {

// The error is a sentence for the user. A partition that is too small is refused before anything is written.
base::Result<> format(const blockdev::BlockFile& partition);

} // namespace kovra::fat
