// The sixteen built-in macros, and the format strings that most of them take.
#include <algorithm>

#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/vm/text.h"

namespace kovra::zyl::compiler {
namespace {

// A format string whose placeholders have lost their names and numbers, so that the machine can fill them in order.
struct Template {
    std::string text;
    std::vector<uint64_t> order;            // which argument each placeholder shows
    std::vector<std::string> implicit;      // the names in placeholders; they are numbered after the written arguments
    std::optional<std::string> unsupported; // the first format specification that the machine would refuse
};

// Fails when a placeholder is not closed.
std::optional<Template> rewrite(std::string_view text, size_t written_arguments) {
    Template rewritten;
    uint64_t next_automatic = 0;
    while (!text.empty()) {
        const size_t literal = text.starts_with("{{") ? 2 : std::min(text.find('{'), text.size());
        rewritten.text += text.substr(0, literal);
        text.remove_prefix(literal);
        if (literal > 0)
            continue;

        const auto [placeholder, rest] = TRY(base::split_once(text.substr(1), "}"));
        const auto [selector, spec] = base::split_once(placeholder, ":").value_or(base::TextPair(placeholder, ""));
        if (selector.empty()) {
            rewritten.order.push_back(next_automatic++);
        } else if (const auto number = base::parse<uint64_t>(selector)) {
            rewritten.order.push_back(*number);
        } else {
            rewritten.order.push_back(written_arguments + rewritten.implicit.size());
            rewritten.implicit.emplace_back(selector);
        }
        if (!vm::parse_spec(spec) && !rewritten.unsupported)
            rewritten.unsupported = spec;
        rewritten.text += spec.empty() ? "{}" : base::format("{{:{}}}", spec);
        text = rest;
    }
    return rewritten;
}

std::span<const Expr> after_first(const Expr::Macro& macro) {
    return std::span(macro.args).subspan(1);
}

} // namespace

// Each argument is worked out once, left to right, before any is shown, as Rust does. Where the placeholders take them
// in that order, each once, they are shown as they are made; otherwise each waits in a hidden local.
Outcome<void> Compiler::format(std::span<const Expr> arguments) {
    const auto* text = arguments.empty() ? nullptr : arguments.front().as<Expr::Str>();
    if (!text)
        return error("biçim dizgesi bekleniyordu");

    const auto written = arguments.subspan(1);
    // `name = value` would be taken for an assignment, so that the placeholder showed another value and the
    // assignment changed a variable: it is refused, as the machine has no named arguments.
    for (const Expr& argument : written) {
        const auto* assignment = argument.as<Expr::Assign>();
        const auto* name = assignment ? assignment->target->as<Expr::Path>() : nullptr;
        if (assignment && assignment->op == "=")
            return error(base::format("adlandırılmış biçim argümanı desteklenmiyor: '{} = …'",
                                      name ? name->segments.back() : "…"));
    }
    const uint32_t line = fn_state.line;
    const Template rewritten = TRY_OR(rewrite(text->value, written.size()), error("biçim dizgesinde '}' eksik"));
    if (rewritten.unsupported)
        return error(vm::unsupported_spec(*rewritten.unsupported));
    for (const uint64_t number : rewritten.order) {
        if (number >= written.size() + rewritten.implicit.size())
            return error("biçim dizgesinde fazla {}");
    }
    for (uint64_t number = 0; number < written.size(); ++number) {
        if (!std::ranges::contains(rewritten.order, number))
            return error(base::format("{}. biçim argümanı hiçbir yer tutucuda kullanılmıyor", number + 1));
    }

    // The names in placeholders are variables, whose reading changes nothing; only the written arguments count.
    uint64_t next_written = 0;
    bool in_order = true;
    for (const uint64_t number : rewritten.order) {
        if (number < written.size())
            in_order = in_order && number == next_written++;
    }
    std::vector<uint32_t> slots;
    for (const Expr& argument : in_order ? std::span<const Expr>() : written) {
        TRY(expr(argument));
        slots.push_back(store_temporary());
    }
    for (const uint64_t number : rewritten.order) {
        if (number >= written.size())
            TRY(expr(Expr(Expr::Path{{rewritten.implicit[number - written.size()]}, line})));
        else if (in_order)
            TRY(expr(written[number]));
        else
            emit(Op::Load, slots[number], code::SHARE);
    }
    emit(Op::Format, str_const(rewritten.text), rewritten.order.size());
    return {};
}

Outcome<void> Compiler::format_or(std::span<const Expr> arguments, std::string_view fallback) {
    if (!arguments.empty())
        return format(arguments);
    emit(Op::Const, str_const(fallback));
    return {};
}

// Panics with the message on the stack.
void Compiler::raise() {
    emit(Op::CallBuiltin, str_const("panic"), 1);
}

void Compiler::raise_unless(uint32_t passed) {
    raise();
    emit(Op::Pop);
    land({passed});
    emit(Op::Unit);
}

Outcome<void> Compiler::print_macro(const Expr::Macro& macro, std::string_view fallback) {
    TRY(format_or(macro.args, fallback));
    emit(Op::Print, (macro.name.ends_with("ln") ? code::PRINT_NEWLINE : 0) |
                        (macro.name.starts_with('e') ? code::PRINT_TO_STDERR : 0));
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::format_macro(const Expr::Macro& macro, std::string_view) {
    return format(macro.args);
}

// The formatter that a `fmt` method receives is a string too.
// `writeln!(s)` writes its line end alone.
Outcome<void> Compiler::write_macro(const Expr::Macro& macro, std::string_view ending) {
    TRY(receiver(macro.args.front()));
    if (macro.args.size() == 1)
        emit(Op::Const, str_const(""));
    else
        TRY(format(after_first(macro)));
    if (!ending.empty()) {
        emit(Op::Const, str_const(ending));
        bin("+");
    }
    emit(Op::CallMethod, str_const("push_str"), 1);
    emit(Op::Pop);
    emit(Op::Unit);
    return make_variant({code::RESULT, code::OK, 1});
}

Outcome<void> Compiler::panic_macro(const Expr::Macro& macro, std::string_view fallback) {
    TRY(format_or(macro.args, fallback));
    raise();
    return {};
}

Outcome<void> Compiler::assert_macro(const Expr::Macro& macro, std::string_view fallback) {
    TRY(expr(macro.args.front()));
    const uint32_t passed = emit(Op::JumpIf);
    TRY(format_or(after_first(macro), fallback));
    raise_unless(passed);
    return {};
}

// Each side is worked out once, and a failed comparison shows the values that were compared.
Outcome<void> Compiler::compare_macro(const Expr::Macro& macro, std::string_view complaint) {
    uint32_t sides[2];
    for (size_t side = 0; side < 2; ++side) {
        TRY(expr(macro.args[side]));
        sides[side] = store_temporary();
    }
    for (const uint32_t side : sides)
        emit(Op::Load, side, code::SHARE);
    // Rust's `assert_ne!` asks `==` too, and fails where it holds.
    bin("==");
    const uint32_t passed = emit(macro.name == "assert_eq" ? Op::JumpIf : Op::JumpIfNot);

    for (const uint32_t side : sides)
        emit(Op::Load, side, code::SHARE);
    emit(Op::Format, str_const(complaint), 2);
    raise_unless(passed);
    return {};
}

Outcome<void> Compiler::dbg_macro(const Expr::Macro& macro, std::string_view text) {
    TRY(expr(macro.args.front()));
    emit(Op::Dup);
    emit(Op::Format, str_const(text), 1);
    emit(Op::Print, code::PRINT_NEWLINE | code::PRINT_TO_STDERR);
    return {};
}

Outcome<void> Compiler::vec_macro(const Expr::Macro& macro, std::string_view) {
    // `vec![x; n]` is a Vec, which is never `Copy`, where `[x; n]` is an array.
    if (const auto* repeat = macro.repeats ? macro.args.front().as<Expr::Repeat>() : nullptr) {
        TRY(expr(*repeat->value));
        TRY(expr(*repeat->count));
        emit(Op::Repeat);
        return {};
    }
    if (macro.repeats)
        return expr(macro.args.front());
    emit(Op::MakeList, TRY(elements(macro.args)));
    move_guards(macro.args);
    return {};
}

Outcome<void> Compiler::node(const Expr::Macro& macro) {
    struct Expansion {
        std::string_view name;
        size_t required_args;
        Outcome<void> (Compiler::*expand)(const Expr::Macro&, std::string_view text);
        std::string_view text;
    };
    static constexpr Expansion MACROS[] = {
        {"print", 0, &Compiler::print_macro},
        {"println", 0, &Compiler::print_macro},
        {"eprint", 0, &Compiler::print_macro},
        {"eprintln", 0, &Compiler::print_macro},
        {"format", 0, &Compiler::format_macro},
        {"write", 1, &Compiler::write_macro},
        {"writeln", 1, &Compiler::write_macro, "\n"},
        {"panic", 0, &Compiler::panic_macro, "panik"},
        {"todo", 0, &Compiler::panic_macro, "henüz yazılmadı"},
        {"unimplemented", 0, &Compiler::panic_macro, "panik"},
        {"unreachable", 0, &Compiler::panic_macro, "ulaşılmaması gereken koda ulaşıldı"},
        {"assert", 1, &Compiler::assert_macro, "assert! başarısız"},
        {"assert_eq", 2, &Compiler::compare_macro, "assert_eq! başarısız: {:?} != {:?}"},
        {"assert_ne", 2, &Compiler::compare_macro, "assert_ne! başarısız: {:?} == {:?}"},
        {"dbg", 1, &Compiler::dbg_macro, "[dbg] {:?}"},
        {"vec", 0, &Compiler::vec_macro},
    };

    const auto* known = std::ranges::find(MACROS, macro.name, &Expansion::name);
    if (known == std::end(MACROS))
        return error(macro.name + "! makrosu desteklenmiyor");
    if (macro.args.size() < known->required_args)
        return error(base::format("{}! en az {} argüman ister", macro.name, known->required_args));
    return (this->*known->expand)(macro, known->text);
}

} // namespace kovra::zyl::compiler
