// What the guest programs that test the kernel share: expectations, raw calls and child processes.
#pragma once

#include <source_location>

#include "user/src/io.h"
#include "user/src/process.h"

namespace guest {

inline int FAILURES = 0;

inline void check(bool holds, std::string_view expression,
                  std::source_location where = std::source_location::current()) {
    if (!holds) {
        ++FAILURES;
        kovra::io::print("{}:{}: expected {}\n", where.file_name(), where.line(), expression);
    }
}

template <class T>
bool fails_with(const kovra::Result<T>& result, kovra::Errno error) {
    return !result && result.error() == error;
}

// Runs `body` in a forked child, which exits with the number of expectations that it broke.
template <class Body>
kovra::process::Id start_child(Body body) {
    const kovra::process::Id child = kovra::process::fork().value();
    if (child == 0) {
        FAILURES = 0;
        body();
        kovra::process::exit(FAILURES);
    }
    return child;
}

template <class Body>
int64_t status_of_child(Body body) {
    return kovra::process::wait(start_child(body));
}

// A guest with several things to do, chosen by its first argument.
struct Command {
    std::string_view name;
    void (*body)(kovra::Arguments rest);
};

inline int run_command(std::span<const Command> commands, kovra::Arguments arguments) {
    for (const Command& command : commands) {
        if (arguments.size() > 1 && arguments[1] == command.name) {
            command.body(arguments.subspan(2));
            return FAILURES;
        }
    }
    return 100;
}

} // namespace guest

#define CHECK(...) ::guest::check(static_cast<bool>(__VA_ARGS__), #__VA_ARGS__)
