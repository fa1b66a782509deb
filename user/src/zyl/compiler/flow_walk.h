// What the checks that walk a function's body along its paths (moves.cpp, borrows.cpp) both need to know of the
// code: which macros only look at their arguments, which calls never return, where a format string names a binding,
// and on which line an expression stands.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/ascii.h"
#include "user/src/zyl/parser/ast.h"

namespace kovra::zyl::compiler::flow {

// Macros whose arguments are only formatted or compared, through references; the position of the format string.
constexpr std::pair<std::string_view, size_t> BORROWING_MACROS[] = {
    {"print", 0},           {"println", 0},        {"eprint", 0},    {"eprintln", 0},  {"format", 0},
    {"write", 1},           {"writeln", 1},        {"panic", 0},     {"todo", 0},      {"unimplemented", 0},
    {"unreachable", 0},     {"assert", 1},         {"assert_eq", 2}, {"assert_ne", 2}, {"debug_assert", 1},
    {"debug_assert_eq", 2}, {"debug_assert_ne", 2}};
constexpr std::string_view DIVERGING_MACROS[] = {"panic", "todo", "unimplemented", "unreachable"};
constexpr std::string_view DIVERGING_CALLS[] = {"process::exit", "process::abort", "exit", "abort"};

// Whether the place `part` (fields joined by '.') lies within the place `whole`; the empty path is the whole value.
inline bool is_prefix(std::string_view whole, std::string_view part) {
    return whole.empty() || part == whole || (part.starts_with(whole) && part[whole.size()] == '.');
}

// The names written in a format string's placeholders (`{name}`, `{name:?}`).
inline std::vector<std::string> placeholder_names(std::string_view text) {
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '{')
            continue;
        if (at + 1 < text.size() && text[at + 1] == '{') {
            ++at;
            continue;
        }
        const size_t end = text.find_first_of(":}", at + 1);
        if (end == std::string_view::npos)
            break;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        const bool identifier =
            !name.empty() && (base::ascii::is_alpha(name[0]) || name[0] == '_') &&
            std::ranges::all_of(name, [](char c) { return base::ascii::is_alphanumeric(c) || c == '_'; });
        if (identifier)
            names.emplace_back(name);
        at = end;
    }
    return names;
}

// The line of an expression whose form keeps one; 0 of the others.
inline uint32_t line_of(const parser::Expr& expr) {
    return std::visit(
        [](const auto& form) -> uint32_t {
            if constexpr (requires { form.line; })
                return form.line;
            else
                return 0;
        },
        expr.form);
}

} // namespace kovra::zyl::compiler::flow
