// The two files through which the running system steers the next boot. Either may be missing.
#pragma once

#include "loader/view.h"

namespace loader {

struct Resolution {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const Resolution&) const = default;
};

struct Settings {
    uint32_t timeout_seconds = 3;
    View<const char> cmdline;
    Resolution resolution; // zero when the choice is the loader's
};

Settings read_settings();

} // namespace loader
