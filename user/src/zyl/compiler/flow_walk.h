// What the checks that walk a function's body along its paths (moves.cpp, borrows.cpp) both need to know of the
// code: which macros only look at their arguments, which calls never return, where a format string names a binding,
// and on which line an expression stands.
#pragma once

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/ascii.h"
#include "base/function_ref.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/error.h"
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

// Where a walk along a function's paths stands: the facts that hold there (none where no path reaches it), and the
// loops around it with the facts that their `break`s and `continue`s leave. `Walk` joins two facts where paths meet
// (`Walk::join`), as what holds on either.
template <typename Walk, typename Facts>
class Paths {
protected:
    using Flow = std::optional<Facts>;
    struct LoopFrame {
        const parser::Label* label;
        std::vector<Facts> breaks{};
        std::vector<Facts> continues{};
    };

    LoopFrame* loop_named(const parser::Label& label) {
        for (LoopFrame& frame : std::views::reverse(loops_)) {
            if (!label || (frame.label && *frame.label == label))
                return &frame;
        }
        return nullptr;
    }

    // A `break` or a `continue`: what holds there goes to its loop, and no path goes on from it.
    void leave(const parser::Label& label, bool breaks) {
        if (LoopFrame* frame = loop_named(label); frame && flow_)
            (breaks ? frame->breaks : frame->continues).push_back(*flow_);
        flow_.reset();
    }

    // The two ways on from a test: `then` where it holds, and `otherwise` from what held before it.
    Outcome<void> branches(base::FunctionRef<Outcome<void>()> then, base::FunctionRef<Outcome<void>()> otherwise,
                           Flow before) {
        TRY(then());
        Flow after = std::exchange(flow_, std::move(before));
        TRY(otherwise());
        Walk::join(flow_, after);
        return {};
    }

    // A loop's passes. `pass` walks one (its top, then its body) from what holds before the loop, widened by what
    // the passes before it left at their end or at a `continue`, and gives what holds where the loop may end at its
    // top; `widen` adds what a pass left to what the next begins with, and says whether that grew. Facts only add
    // up, so a second pass finds all that a third would.
    Outcome<void> loop(const parser::Label& label, base::FunctionRef<Outcome<Flow>()> pass,
                       base::FunctionRef<Outcome<bool>(Facts& entry, Facts& back)> widen) {
        Facts entry = *flow_;
        Flow ended;
        for (int round = 0; round < 2; ++round) {
            flow_ = entry;
            loops_.push_back({&label});
            auto outcome = pass();
            LoopFrame frame = std::move(loops_.back());
            loops_.pop_back();
            ended = TRY(std::move(outcome));
            for (const Facts& broken : frame.breaks)
                Walk::join(ended, broken);
            Flow back = flow_;
            for (const Facts& continued : frame.continues)
                Walk::join(back, continued);
            if (!back || !TRY(widen(entry, *back)))
                break;
        }
        flow_ = std::move(ended);
        return {};
    }

    // A block's statements in order while a path goes on, then its value. A function declared in a block is seen in
    // all of it, before its declaration too: its name is in `nested_` there.
    Outcome<void> statements(const parser::Block& body, base::FunctionRef<Outcome<void>(const parser::Stmt&)> statement,
                             base::FunctionRef<Outcome<void>(const parser::Expr&)> value) {
        const size_t nested = nested_.size();
        for (const parser::Stmt& stmt : body.stmts) {
            if (const auto* declared = stmt.as<parser::Stmt::Fn>())
                nested_.push_back(&*declared->func);
        }
        const base::OnExit forget{[&] { nested_.resize(nested); }};
        for (const parser::Stmt& stmt : body.stmts) {
            if (!flow_)
                break;
            TRY(statement(stmt));
        }
        if (body.tail)
            TRY(value(*body.tail));
        return {};
    }

    // The function of the name declared in the blocks around, the innermost one.
    const parser::Func* nested_fn(std::string_view name) const {
        const auto found = std::ranges::find(std::views::reverse(nested_), name, &parser::Func::name);
        return found == std::views::reverse(nested_).end() ? nullptr : *found;
    }

    Flow flow_;
    std::vector<LoopFrame> loops_;
    std::vector<const parser::Func*> nested_; // the functions declared in the blocks around, whose names they take
};

} // namespace kovra::zyl::compiler::flow
