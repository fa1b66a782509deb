// Exact conversions between doubles and decimal text. For programs only: the kernel has no floating point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The fewest digits that read back as `value`, with no exponent: "3", "0.0000001", "-0", "inf", "NaN".
void append_float(std::string& out, double value);
[[nodiscard]] std::string float_text(double value);

// `value` with exactly `precision` digits after the point; an exact tie rounds to the even digit.
void append_fixed(std::string& out, double value, size_t precision);

// The double nearest to the whole of `text`: an optional sign, then digits with an optional point and exponent, or
// "inf", "infinity" or "nan" in any case. A number beyond the range of a double reads as an infinity.
[[nodiscard]] std::optional<double> parse_float(std::string_view text);

// The same for an f32, which a double holds exactly: the fewest digits that read back as the same f32, and the f32
// nearest to a text.
void append_float32(std::string& out, double value);
[[nodiscard]] std::optional<double> parse_float32(std::string_view text);

} // namespace base
