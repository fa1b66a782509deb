// The protected file: the marker of Education mode. Only the thread that holds the guard may change it, root or not.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/scope.h"

namespace fs {

inline constexpr std::string_view PROTECTED_FILE = "/etc/kovra/education";

// The id of the thread that holds the guard; 0 for nobody.
extern std::atomic<uint64_t> GUARD_OWNER;

// Whether the calling thread must be refused a change of `path`. With `with_ancestors`, the directories above the
// protected file count too.
bool guarded(std::string_view path, bool with_ancestors);

// Waits until the calling thread holds the guard. Use `with_protected`.
void take_guard();

// Runs `change` as the holder of the guard, and returns its result.
template <class Change>
auto with_protected(Change&& change) {
    take_guard();
    const base::OnExit release{[] { GUARD_OWNER = 0; }};
    return change();
}

} // namespace fs
