// Walks over the syntax tree that collect names.
#include "user/src/zyl/compiler/names.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/scope.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace kovra::zyl::compiler {
namespace {

using parser::Block;
using parser::Stmt;

// Visits whatever holds expressions.
class Walk {
public:
    explicit Walk(Visitor visitor) : visitor_(visitor) {}

    void operator()(const Expr& expr) const {
        visitor_(expr);
        std::visit(base::Overloaded{
                       [&](const Expr::Call& node) { each(node.callee, node.args); },
                       [&](const Expr::MethodCall& node) { each(node.receiver, node.args); },
                       [&](const Expr::Field& node) { each(node.base); },
                       [&](const Expr::Index& node) { each(node.base, node.index); },
                       [&](const Expr::Unary& node) { each(node.operand); },
                       [&](const Expr::Binary& node) { each(node.lhs, node.rhs); },
                       [&](const Expr::Assign& node) { each(node.target, node.value); },
                       [&](const Expr::If& node) { each(node.cond, node.then_block, node.else_branch); },
                       [&](const Expr::IfLet& node) { each(node.scrutinee, node.then_block, node.else_branch); },
                       [&](const Expr::Match& node) { each(node.scrutinee, node.arms); },
                       [&](const Expr::Block& node) { each(node.block); },
                       [&](const Expr::Loop& node) { each(node.body); },
                       [&](const Expr::While& node) { each(node.cond, node.body); },
                       [&](const Expr::WhileLet& node) { each(node.scrutinee, node.body); },
                       [&](const Expr::For& node) { each(node.iter, node.body); },
                       [&](const Expr::Break& node) { each(node.value); },
                       [&](const Expr::Return& node) { each(node.value); },
                       [&](const Expr::Range& node) { each(node.start, node.end); },
                       [&](const Expr::StructLit& node) { each(node.fields, node.base); },
                       [&](const Expr::Tuple& node) { each(node.elems); },
                       [&](const Expr::Array& node) { each(node.elems); },
                       [&](const Expr::Repeat& node) { each(node.value, node.count); },
                       [&](const Expr::Macro& node) { each(node.args); },
                       [&](const Expr::Closure& node) { each(node.body); },
                       [&](const Expr::Cast& node) { each(node.expr); },
                       [&](const Expr::Try& node) { each(node.expr); },
                       [](const auto& /* a leaf */) {},
                   },
                   expr.form);
    }

    void operator()(const Stmt& stmt) const {
        if (const auto* let = stmt.as<Stmt::Let>())
            each(let->init, let->else_block);
        else if (const auto* plain = stmt.as<Stmt::Expr>())
            each(plain->expr);
    }

    void operator()(const Block& block) const { each(block.stmts, block.tail); }
    void operator()(const Expr::Arm& arm) const { each(arm.guard, arm.body); }
    void operator()(const Expr::NamedField& field) const { each(field.value); }

    template <typename Node>
    void operator()(const std::vector<Node>& nodes) const {
        std::ranges::for_each(nodes, *this);
    }

    template <typename Child>
        requires requires(Child child) { *child; }
    void operator()(const Child& child) const {
        if (child)
            each(*child);
    }

private:
    void each(const auto&... children) const { ((*this)(children), ...); }

    Visitor visitor_;
};

void add_plain_name(const Expr& expr, Names& names) {
    if (const std::string* name = expr.plain_name())
        names.insert(*name);
}

void scan_boxed_expr(const Expr& expr, Names& names) {
    if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "&mut")
        add_plain_name(*unary->operand, names);

    if (const auto* closure = expr.as<Expr::Closure>()) {
        visit(*closure->body, [&](const Expr& inner) {
            if (const auto* assign = inner.as<Expr::Assign>())
                add_plain_name(*assign->target, names);
        });
    }
}

bool is_name(std::string_view text) {
    for (const char32_t code : base::utf8::chars(text)) {
        if (code != '_' && !base::unicode::is_alphanumeric(code))
            return false;
    }
    return !text.empty() && !base::ascii::is_digit(text.front());
}

void add_placeholder_names(std::string_view text, Names& names) {
    for (size_t brace = text.find('{'); brace != text.npos; brace = text.find('{')) {
        text.remove_prefix(brace + 1);
        const size_t end = text.find_first_of("{}:");
        if (is_name(text.substr(0, end)) && (end == text.npos || text[end] != '{'))
            names.emplace(text.substr(0, end));
    }
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::contains(names, name);
}

} // namespace

void visit(const Expr& expr, Visitor visitor) {
    Walk{visitor}(expr);
}

void visit_block(const Block& block, Visitor visitor) {
    Walk{visitor}(block);
}

Names scan_boxed(const Block& body) {
    Names names;
    visit_block(body, [&](const Expr& expr) { scan_boxed_expr(expr, names); });
    return names;
}

Names scan_boxed(const Expr& body) {
    Names names;
    visit(body, [&](const Expr& expr) { scan_boxed_expr(expr, names); });
    return names;
}

Names expr_names(const Expr& expr) {
    Names names;
    visit(expr, [&](const Expr& inner) {
        add_plain_name(inner, names);
        if (const auto* macro = inner.as<Expr::Macro>(); macro && !macro->args.empty()) {
            if (const auto* text = macro->args.front().as<Expr::Str>())
                add_placeholder_names(text->value, names);
        }
    });
    return names;
}

void pat_names(const Pat& pat, Names& names) {
    const auto add_all = [&](const std::vector<Pat>& parts) {
        for (const Pat& part : parts)
            pat_names(part, names);
    };
    std::visit(base::Overloaded{
                   [&](const Pat::Bind& bind) { names.insert(bind.name); },
                   [&](const Pat::At& whole) {
                       names.insert(whole.name);
                       pat_names(*whole.pat, names);
                   },
                   [&](const Pat::Tuple& tuple) { add_all(tuple.elems); },
                   [&](const Pat::TupleStruct& tuple) { add_all(tuple.elems); },
                   [&](const Pat::Or& choice) { add_all(choice.alts); },
                   [&](const Pat::Struct& named) {
                       for (const auto& field : named.fields)
                           pat_names(field.pat, names);
                   },
                   [](const auto& /* binds nothing */) {},
               },
               pat.form);
}

namespace {

// What an Option or a Result holds; any other type as it is. A number is parsed into no Option.
const parser::Type& payload(const parser::Type& type) {
    const auto* path = type.as<parser::Type::Path>();
    if (path && !path->args.empty() && (path->name == "Option" || path->name == "Result"))
        return path->args.front();
    return type;
}

// Every combinator here passes on the value that the call makes, or gives a value of the same type in its place; each
// branch of an `if` or a `match` makes the whole's value.
void hint(Expr& made, const parser::Type& declared);

void hint_branches(parser::Block& then_block, parser::Box<Expr>& else_branch, const parser::Type& declared) {
    if (then_block.tail)
        hint(*then_block.tail, declared);
    if (else_branch)
        hint(*else_branch, declared);
}

void hint(Expr& made, const parser::Type& declared) {
    if (auto* branch = made.as<Expr::If>())
        return hint_branches(branch->then_block, branch->else_branch, declared);
    if (auto* branch = made.as<Expr::IfLet>())
        return hint_branches(branch->then_block, branch->else_branch, declared);
    if (auto* choice = made.as<Expr::Match>()) {
        for (Expr::Arm& arm : choice->arms)
            hint(arm.body, declared);
        return;
    }
    if (auto* inner = made.as<Expr::Block>()) {
        if (inner->block.tail)
            hint(*inner->block.tail, declared);
        return;
    }
    for (Expr* producer = &made;;) {
        auto* call = producer->as<Expr::MethodCall>();
        if (auto* attempt = producer->as<Expr::Try>()) {
            producer = &*attempt->expr;
        } else if (call && is_one_of(call->method, {"unwrap", "expect", "unwrap_or", "unwrap_or_default",
                                                    "unwrap_or_else", "map_err", "ok", "ok_or", "ok_or_else"})) {
            producer = &*call->receiver;
        } else {
            if (call && !call->turbofish && call->method == "parse")
                call->turbofish = payload(declared).clone();
            else if (call && !call->turbofish && is_one_of(call->method, {"collect", "sum", "product", "into"}))
                call->turbofish = declared.clone();
            return;
        }
    }
}

} // namespace

Expr with_collect_hint::walk(const Expr& init, const parser::Type& declared) {
    Expr hinted = init.clone();
    hint(hinted, declared);
    return hinted;
}

} // namespace kovra::zyl::compiler
