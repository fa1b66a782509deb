// While a command runs for a program, what that thread prints goes to the program's output instead of the console.
#pragma once

#include "log/log.h"
#include "sched/descriptor.h"

namespace kernel::shell {

// Redirects the calling thread for a scope.
class [[nodiscard]] Redirection {
public:
    explicit Redirection(const sched::process::Descriptor& target);
    Redirection(const Redirection&) = delete;
    ~Redirection();
};

// `log::print` asks here first. True when the text has gone to a program.
bool redirected(const log::Checked& text);

} // namespace kernel::shell
