// Kovra's system calls on the build machine, so that programs and the user library run there unchanged. Files,
// processes, time and TCP clients work; every other call fails with NoSuchCall.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "user/src/sys.h"

namespace kovra::host {

// The folder in which absolute paths begin. It starts as the environment's KOVRA_ROOT; empty is the real root.
extern std::string ROOT;

// Sees every call first, and may answer in its place: a test's failing disk, skipped sleep or fake report.
extern std::function<std::optional<int64_t>(sys::Call, const sys::Words&)> INTERCEPT;

// The text that a call passes in words `index` and `index + 1`.
std::string_view text_at(const sys::Words& words, size_t index);

} // namespace kovra::host
