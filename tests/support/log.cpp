#include "tests/support/log.h"

#include "base/format.h"
#include "base/math.h"
#include "log/log.h"

namespace {

std::string LOGGED;

} // namespace

void kovra_os::log::sink::serial(const Checked& text) {
    // Fuzzers log without end and never look.
    if (LOGGED.size() > base::MIB)
        LOGGED.clear();
    LOGGED += text.text();
}

void kovra_os::log::sink::print(const Checked& text) {
    serial(text);
}

void kovra_os::log::sink::announce(const Checked& text) {
    serial(text);
}

void kovra_os::log::sink::audit(const Checked& text) {
    serial(text);
}

// Lines kept apart from the kernel's say for whom, so that a test sees which door a line went through.
void kovra_os::log::sink::for_user(uint32_t uid, const Checked& text) {
    LOGGED += base::format("[for {}] ", uid);
    serial(text);
}

void kovra_os::log::sink::record(const Checked& text) {
    LOGGED += "[record] ";
    serial(text);
}

std::string support::take_log() {
    return std::exchange(LOGGED, {});
}
