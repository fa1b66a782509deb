#include "tests/support/log.h"

#include "base/math.h"
#include "log/log.h"

namespace {

std::string LOGGED;

} // namespace

void kovra_os::log::detail::vserial(std::string_view pattern, std::format_args args) {
    // Fuzzers log without end and never look.
    if (LOGGED.size() > base::MIB)
        LOGGED.clear();
    LOGGED += base::vformat(pattern, args);
}

void kovra_os::log::detail::vprint(std::string_view pattern, std::format_args args) {
    vserial(pattern, args);
}

void kovra_os::log::detail::vannounce(std::string_view pattern, std::format_args args) {
    vserial(pattern, args);
}

void kovra_os::log::detail::vaudit(std::string_view pattern, std::format_args args) {
    vserial(pattern, args);
}

std::string support::take_log() {
    return std::exchange(LOGGED, {});
}
