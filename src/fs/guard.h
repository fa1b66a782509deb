// The protected file: the marker of Education mode. Only the thread that holds the guard may change it, root or not.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/scope.h"

namespace fs {

inline constexpr std::string_view PROTECTED_FILE = "/etc/kovra/education";

// The id of the thread that holds the guard; 0 for nobody.
extern std::atomic<uint64_t> GUARD_OWNER;

// Whether the calling thread must be refused a change of `path`. With `with_ancestors`, the directories above the
// protected file count too.
bool guarded(std::string_view path, bool with_ancestors);

// How long a thread waits for another to give the guard back. Its holders keep it for a file operation or two, but a
// kernel module of root's may take it and never give it back.
inline constexpr uint64_t GUARD_WAIT_MS = 2000;

// Whether the calling thread came to hold the guard within GUARD_WAIT_MS. Use `with_protected`.
[[nodiscard]] bool take_guard();

// Runs `change` as the holder of the guard and gives its result; nothing (false for a change without a result) when
// the guard was not free in time.
template <class Change>
[[nodiscard]] auto with_protected(Change&& change) {
    using Result = decltype(change());
    const auto run = [&] {
        const base::OnExit release{[] { GUARD_OWNER = 0; }};
        return change();
    };
    if constexpr (std::is_void_v<Result>) {
        if (!take_guard())
            return false;
        run();
        return true;
    } else {
        return take_guard() ? std::optional<Result>{run()} : std::nullopt;
    }
}

} // namespace fs
