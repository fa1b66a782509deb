// How the installer's steps fail: with the one line that the user will read.
#pragma once

#include <string>

#include "base/format.h"
#include "user/src/fs.h"

namespace kovra_install {

template <class T = void>
using Outcome = std::expected<T, std::string>;

// Turns the kernel's error into "{subject}: {error text}".
template <class T>
Outcome<T> about(std::string_view subject, kovra::Result<T> result) {
    return std::move(result).transform_error(
        [&](kovra::Errno error) { return base::format("{}: {}", subject, kovra::fs::error_text(error)); });
}

} // namespace kovra_install
