// A panic means a bug of ours. Nothing that a disk, packet, device or program sends may cause one.
#pragma once

#include <format>
#include <source_location>
#include <string_view>

#include "base/format.h"

namespace base {

// Ends the kernel or the program. Each of them defines this; it must not need the heap.
[[noreturn]] void on_panic(std::string_view message, std::source_location where);

[[noreturn]] void vpanic(std::string_view pattern, std::format_args args, std::source_location where);

// A format string that remembers where it was written.
template <class... Args>
struct PanicString {
    consteval PanicString(const char* text, std::source_location where = std::source_location::current())
        : pattern(text), where(where) {}

    FormatString<Args...> pattern;
    std::source_location where;
};

template <class... Args>
[[noreturn]] void panic(PanicString<std::type_identity_t<Args>...> message, const Args&... args) {
    vpanic(message.pattern.get(), base::format_args(args...), message.where);
}

// Panics unless an invariant holds.
constexpr void ensure(bool holds, std::string_view complaint,
                      std::source_location where = std::source_location::current()) {
    if (!holds) [[unlikely]]
        on_panic(complaint, where);
}

} // namespace base
