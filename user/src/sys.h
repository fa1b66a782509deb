// The way into the kernel. On the build machine, user/host/ answers the same calls.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <ranges>
#include <string>

#include "abi/syscall.h"
#include "base/bytes.h"
#include "base/try.h"

namespace kovra {

using abi::Errno;

template <class T = void>
using Result = std::expected<T, Errno>;

namespace sys {

using abi::Call;
using abi::Stat;
using Words = std::array<uint64_t, 4>;

int64_t raw(Call number, const Words& words);

namespace detail {

class Packer {
public:
    template <class T>
    void add(const T& argument) {
        static_assert(!std::is_array_v<T>, "pass a std::string_view or a std::span");
        if constexpr (std::ranges::contiguous_range<T>) {
            add(std::ranges::data(argument));
            add(std::ranges::size(argument));
        } else if constexpr (std::is_pointer_v<T>) {
            words[used_++] = reinterpret_cast<uint64_t>(argument);
        } else {
            words[used_++] = static_cast<uint64_t>(argument);
        }
    }

    Words words{};

private:
    size_t used_ = 0;
};

} // namespace detail

// Makes a call. A text, span or array becomes two words, its address and its number of items.
template <class... Arguments>
Result<uint64_t> call(Call number, const Arguments&... arguments) {
    detail::Packer packer;
    (packer.add(arguments), ...);
    const int64_t result = raw(number, packer.words);
    if (result < 0)
        return std::unexpected(Errno{result});
    return result;
}

// For calls whose failure leaves nothing to do.
template <class... Arguments>
void call_unchecked(Call number, const Arguments&... arguments) {
    static_cast<void>(call(number, arguments...));
}

uint64_t uptime_ms();
uint64_t now_ns();

// Seconds since 1970; 0 when the clock cannot be read.
int64_t unix_time();

void sleep_ms(uint64_t milliseconds);

// One line for the kernel's log. A line longer than `abi::MAX_LOG_BYTES` is refused whole with `TooBig`.
Result<> log(std::string_view line);

Result<> random(base::MutableBytes bytes);

// All zero when the call fails.
abi::SysInfo sysinfo();

// One of the kernel's reports, whole.
Result<std::string> info(abi::InfoSelector selector);

} // namespace sys
} // namespace kovra
