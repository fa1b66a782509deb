// How tests and tools on the build machine panic. Programs bring their own handler.
#include <cstdio>
#include <cstdlib>

#include "base/panic.h"

[[gnu::weak]] void base::on_panic(std::string_view message, std::source_location where) {
    std::fputs(base::format("panic at {}:{}: {}\n", where.file_name(), where.line(), message).c_str(), stderr);
    std::abort();
}
