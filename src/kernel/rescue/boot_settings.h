// The boot loader's settings as data, and the changes that `bootcfg` makes to them. This also runs on the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/try.h"

namespace kernel::rescue {

struct BootSetting {
    std::string key;
    std::string value;
};

// In file order. Where a key is repeated, the first counts.
using BootSettings = std::vector<BootSetting>;

BootSettings parse_config(std::string_view text);
// The file that `parse_config` and the loader read back as these settings, or why one of them cannot be written so.
base::Result<std::string> format_config(const BootSettings& settings);

enum class Edit {
    Made,
    Senseless,
    TooLong,    // the command line would be longer than abi::boot::MAX_SETTINGS_CMDLINE_BYTES
    Unwritable, // a line break, control character or space at an end, which would read back as something else
};

// `change` is "timeout", "cmdline", "add" or "remove". Nothing is changed unless the result is `Made`.
Edit edit_config(BootSettings& settings, std::string_view change, std::string_view value);

} // namespace kernel::rescue
