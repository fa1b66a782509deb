// How the lexer, the parser and the compiler fail: with one text that names the line. The first error ends the work.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/format.h"

namespace kovra::zyl {

template <typename T>
using Outcome = std::expected<T, std::string>;
using Failure = std::unexpected<std::string>;

inline Failure error_on_line(uint32_t line, std::string_view message) {
    return Failure(base::format("{}. satır: {}", line, message));
}

constexpr std::string_view TOO_DEEP = "ifade çok derin iç içe";

} // namespace kovra::zyl
