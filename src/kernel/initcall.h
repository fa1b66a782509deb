// The steps that bring the machine up. Each is a function that reports one line; initcall_table.cpp lists them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/format.h"
#include "base/try.h"

namespace kernel::initcall {

// A failure up to `Core` halts the boot. A later one is logged, and the boot goes on.
enum class Level : uint8_t { Early, Arch, Core, Driver, Late };

using Result = base::Result<>;

// What a step has to say in its status line, in at most 80 bytes; a longer text ends in "…" (`base::FixedText`).
class Detail : public base::FixedText<80> {
public:
    template <class... Args>
    void write(base::FormatString<Args...> pattern, const Args&... args) {
        vappend(pattern.get(), base::format_args(args...));
    }
};

struct Record {
    Level level;
    std::string_view name;
    Result (*function)(Detail&);
};

// Logs the outcome of a step's check of itself, and turns it into the step's result.
Result self_test(std::string_view name, bool passed);

void run_all();

} // namespace kernel::initcall
