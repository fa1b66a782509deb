// A program's console. Nothing is buffered: each call is one write, and what it loses is not retried.
#pragma once

#include <string>
#include <string_view>

#include "base/format.h"

namespace kovra::io {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

void write_out(std::string_view text);
void write_err(std::string_view text);

template <class... Args>
void print(base::FormatString<Args...> pattern, const Args&... args) {
    write_out(base::format(pattern, args...));
}

template <class... Args>
void print_err(base::FormatString<Args...> pattern, const Args&... args) {
    write_err(base::format(pattern, args...));
}

// Prints the question and returns the answer, trimmed; empty at the end of input.
std::string prompt(std::string_view question);

bool is_terminal(int descriptor);

} // namespace kovra::io
