// Walks over the syntax tree that collect names.
#include "user/src/zyl/compiler/names.h"

#include <algorithm>
#include <set>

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

void each_binding(const Pat& pat, base::FunctionRef<void(const std::string& name, const Pat::Bind* bind)> visit) {
    const auto add_all = [&](const std::vector<Pat>& parts) {
        for (const Pat& part : parts)
            each_binding(part, visit);
    };
    std::visit(base::Overloaded{
                   [&](const Pat::Bind& bind) { visit(bind.name, &bind); },
                   [&](const Pat::At& whole) {
                       visit(whole.name, nullptr);
                       each_binding(*whole.pat, visit);
                   },
                   [&](const Pat::Tuple& tuple) { add_all(tuple.elems); },
                   [&](const Pat::TupleStruct& tuple) { add_all(tuple.elems); },
                   [&](const Pat::Or& choice) { add_all(choice.alts); },
                   [&](const Pat::Struct& named) {
                       for (const auto& field : named.fields)
                           each_binding(field.pat, visit);
                   },
                   [](const auto& /* binds nothing */) {},
               },
               pat.form);
}

void pat_names(const Pat& pat, Names& names) {
    each_binding(pat, [&](const std::string& name, const Pat::Bind*) { names.insert(name); });
}

bool names_type_where(const parser::Type& type, base::FunctionRef<bool(std::string_view)> named) {
    const auto in = [&](const parser::Type& part) { return names_type_where(part, named); };
    if (const auto* reference = type.as<parser::Type::Ref>())
        return in(*reference->inner);
    if (const auto* slice = type.as<parser::Type::Slice>())
        return in(*slice->elem);
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return std::ranges::any_of(tuple->elems, in);
    const auto* path = type.as<parser::Type::Path>();
    return path && (named(path->name) || std::ranges::any_of(path->args, in));
}

// The `break`s that give a `loop`'s value: those in its body that leave it, not a loop or a closure inside it.
std::vector<const Expr*> break_values(const Expr& loop, const parser::Label& label) {
    std::set<const Expr*> inner;
    std::vector<const Expr*> all;
    visit(loop, [&](const Expr& each) {
        const bool nested = &each != &loop && each.is<Expr::Loop, Expr::While, Expr::WhileLet, Expr::For>();
        if (nested || each.is<Expr::Closure>()) {
            visit(each, [&](const Expr& within) {
                const auto* leave = within.as<Expr::Break>();
                // A labelled `break` in a loop inside leaves this loop where it names it.
                if (leave && (each.is<Expr::Closure>() || !leave->label || leave->label != label))
                    inner.insert(&within);
            });
        }
        if (const auto* leave = each.as<Expr::Break>();
            leave && leave->value && (!leave->label || leave->label == label))
            all.push_back(&each);
    });
    std::erase_if(all, [&](const Expr* each) { return inner.contains(each); });
    return all;
}

Names bound_inside(const Expr& body) {
    Names names;
    const auto in_block = [&](const parser::Block& block) {
        for (const parser::Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>())
                pat_names(let->pat, names);
        }
    };
    visit(body, [&](const Expr& each) {
        if (const auto* closure = each.as<Expr::Closure>())
            std::ranges::for_each(closure->params, [&](const Pat& pat) { pat_names(pat, names); });
        else if (const auto* choice = each.as<Expr::Match>())
            std::ranges::for_each(choice->arms, [&](const Expr::Arm& arm) { pat_names(arm.pat, names); });
        else if (const auto* branch = each.as<Expr::IfLet>()) {
            pat_names(*branch->pat, names);
            in_block(branch->then_block);
        } else if (const auto* loop = each.as<Expr::WhileLet>()) {
            pat_names(*loop->pat, names);
            in_block(loop->body);
        } else if (const auto* loop = each.as<Expr::For>()) {
            pat_names(*loop->pat, names);
            in_block(loop->body);
        } else if (const auto* block = each.as<Expr::Block>())
            in_block(block->block);
        else if (const auto* branch = each.as<Expr::If>())
            in_block(branch->then_block);
        else if (const auto* loop = each.as<Expr::Loop>())
            in_block(loop->body);
        else if (const auto* loop = each.as<Expr::While>())
            in_block(loop->body);
    });
    return names;
}

Lending lending(const Pat& pat) {
    Lending found = Lending::Nothing;
    each_binding(pat, [&](const std::string&, const Pat::Bind* bind) {
        if (bind && bind->taken != Pat::Taken::Value)
            found = std::max(found, bind->taken == Pat::Taken::RefMut ? Lending::Mutable : Lending::Shared);
    });
    return found;
}

const parser::Type& held(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return held(*reference->inner);
    const auto* path = type.as<parser::Type::Path>();
    if (path && path->args.size() == 1 && path->name == "Box")
        return held(path->args.front());
    return type;
}

const parser::Type* element_of(const parser::Type& type) {
    if (const auto* slice = held(type).as<parser::Type::Slice>())
        return &*slice->elem;
    const auto* path = held(type).as<parser::Type::Path>();
    if (path && path->args.size() == 1 && is_one_of(path->name, {"Vec", "VecDeque"}))
        return &path->args.front();
    return nullptr;
}

namespace {

using parser::Type;

// What an Option or a Result holds; any other type as it is. A number is parsed into no Option.
const Type& payload(const Type& type) {
    const auto* path = type.as<Type::Path>();
    if (path && !path->args.empty() && (path->name == "Option" || path->name == "Result"))
        return path->args.front();
    return type;
}

constexpr std::string_view INTEGER_NAMES[] = {"i8", "i16", "i32", "i64", "isize", "i128",
                                              "u8", "u16", "u32", "u64", "u128",  "usize"};

bool is_integer_type(const Type& type) {
    const auto* path = type.as<Type::Path>();
    return path && path->args.empty() && std::ranges::contains(INTEGER_NAMES, path->name);
}

// What a variant's constructor wraps when the whole has the declared type: `Some(x)` of an `Option<T>` holds a T.
const Type* wrapped_by(const Expr::Call& call, const Type& declared) {
    const auto* callee = call.callee->as<Expr::Path>();
    const auto* path = declared.as<Type::Path>();
    if (!callee || !path || call.args.size() != 1)
        return nullptr;
    const std::string& name = callee->segments.back();
    if (path->name == "Option" && path->args.size() == 1 && name == "Some")
        return &path->args[0];
    if (path->name == "Result" && path->args.size() == 2 && (name == "Ok" || name == "Err"))
        return &path->args[name == "Ok" ? 0 : 1];
    if (path->name == "Box" && path->args.size() == 1 && name == "new" && callee->segments.size() == 2 &&
        callee->segments[0] == "Box")
        return &path->args[0];
    return nullptr;
}

} // namespace

bool names_integer(const Type& type) {
    if (is_integer_type(type))
        return true;
    if (const auto* path = type.as<Type::Path>())
        return !path->callable && std::ranges::any_of(path->args, names_integer);
    if (const auto* reference = type.as<Type::Ref>())
        return names_integer(*reference->inner);
    if (const auto* tuple = type.as<Type::Tuple>())
        return std::ranges::any_of(tuple->elems, names_integer);
    if (const auto* slice = type.as<Type::Slice>())
        return names_integer(*slice->elem);
    return false;
}

void each_placed_part(const Expr& made, const Type& declared_outside,
                      base::FunctionRef<void(const Expr&, const Type&)> visit) {
    const Type& declared = held(declared_outside);
    const auto each = [&](std::span<const Expr> parts, const Type* type) {
        for (const Expr& part : type ? parts : std::span<const Expr>())
            visit(part, *type);
    };
    if (const auto* array = made.as<Expr::Array>())
        each(array->elems, element_of(declared));
    else if (const auto* macro = made.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->repeats)
        each(macro->args, element_of(declared));
    else if (const auto* tuple = made.as<Expr::Tuple>()) {
        const auto* types = declared.as<Type::Tuple>();
        for (size_t at = 0; types && types->elems.size() == tuple->elems.size() && at < types->elems.size(); ++at)
            visit(tuple->elems[at], types->elems[at]);
    } else if (const auto* call = made.as<Expr::Call>()) {
        if (const Type* inner = wrapped_by(*call, declared))
            visit(call->args.front(), *inner);
    }
}

namespace {

// The declared type reaches what makes the value, as rustc's inference carries it: the call that makes it (through
// every combinator here that passes on that value or one of the same type), each branch of an `if` or a `match`,
// the operands of an operator whose result has the operands' type, the elements of a list, an array or a tuple, and
// what a variant wraps. A literal there takes the type when it is an integer's. With a const node nothing changes,
// and the result says whether anything would.
template <typename Node>
bool hint(Node& made, const Type& declared);

// A child of a node, as constant as the node: a box hands out its child as it is.
template <typename Node>
Node& child(const parser::Box<Expr>& box) {
    return *box;
}

template <typename Node>
bool hint_each(std::span<Node> elements, const Type& declared) {
    bool reached = false;
    for (Node& element : elements) {
        reached = hint(element, declared) || reached;
        if (reached && std::is_const_v<Node>)
            break;
    }
    return reached;
}

template <typename Node>
bool hint_branches(const parser::Block& then_block, const parser::Box<Expr>& else_branch, const Type& declared) {
    const bool then_reached = then_block.tail && hint(child<Node>(then_block.tail), declared);
    const bool else_reached = else_branch && hint(child<Node>(else_branch), declared);
    return then_reached || else_reached;
}

template <typename Node>
bool hint(Node& made, const Type& declared_outside) {
    constexpr bool changes = !std::is_const_v<Node>;
    const Type& declared = held(declared_outside);

    if (auto* literal = made.template as<Expr::Int>()) {
        if (!literal->suffix.empty() || !is_integer_type(declared))
            return false;
        if constexpr (changes)
            literal->suffix = declared.name();
        return true;
    }
    if (auto* branch = made.template as<Expr::If>())
        return hint_branches<Node>(branch->then_block, branch->else_branch, declared);
    if (auto* branch = made.template as<Expr::IfLet>())
        return hint_branches<Node>(branch->then_block, branch->else_branch, declared);
    if (auto* choice = made.template as<Expr::Match>()) {
        bool reached = false;
        for (auto& arm : choice->arms)
            reached = hint(arm.body, declared) || reached;
        return reached;
    }
    if (auto* inner = made.template as<Expr::Block>())
        return inner->block.tail && hint(child<Node>(inner->block.tail), declared);
    if (auto* unary = made.template as<Expr::Unary>())
        return (unary->op == "-" || unary->op == "!") && is_integer_type(declared) &&
               hint(child<Node>(unary->operand), declared);
    if (auto* binary = made.template as<Expr::Binary>()) {
        if (!is_integer_type(declared) || !is_one_of(binary->op, {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"}))
            return false;
        const bool shifts = binary->op == "<<" || binary->op == ">>";
        const bool left = hint(child<Node>(binary->lhs), declared);
        return (!shifts && hint(child<Node>(binary->rhs), declared)) || left;
    }
    if (auto* range = made.template as<Expr::Range>()) {
        if (!is_integer_type(declared))
            return false;
        const bool start = range->start && hint(child<Node>(range->start), declared);
        return (range->end && hint(child<Node>(range->end), declared)) || start;
    }
    if (auto* elements = made.template as<Expr::Array>()) {
        const Type* element = element_of(declared);
        return element && hint_each(std::span(elements->elems), *element);
    }
    if (auto* repeated = made.template as<Expr::Repeat>()) {
        const Type* element = element_of(declared);
        return element && hint(child<Node>(repeated->value), *element);
    }
    if (auto* macro = made.template as<Expr::Macro>()) {
        if (macro->name != "vec")
            return false;
        if (macro->repeats)
            return hint(macro->args.front(), declared);
        const Type* element = element_of(declared);
        return element && hint_each(std::span(macro->args), *element);
    }
    if (auto* tuple = made.template as<Expr::Tuple>()) {
        const auto* types = declared.as<Type::Tuple>();
        if (!types || types->elems.size() != tuple->elems.size())
            return false;
        bool reached = false;
        for (size_t at = 0; at < types->elems.size(); ++at)
            reached = hint(tuple->elems[at], types->elems[at]) || reached;
        return reached;
    }
    // `From::from(v)` or `Into::into(v)` into a character, which inference does not follow, is `char::from(v)`.
    if (auto* call = made.template as<Expr::Call>(); call && declared.name() == "char" && call->args.size() == 1) {
        auto* callee = call->callee->template as<Expr::Path>();
        if (callee && (callee->segments == parser::Segments{"From", "from"} ||
                       callee->segments == parser::Segments{"Into", "into"})) {
            if constexpr (changes)
                callee->segments = {"char", "from"};
            return true;
        }
    }
    // `Default::default()` is the default of the declared type; a tuple's and an array's go with the call.
    const auto* array = declared.as<Type::Slice>();
    if (auto* call = made.template as<Expr::Call>();
        call && is_default_call(made) && (declared.is<Type::Tuple>() || (array && array->array))) {
        if constexpr (changes) {
            auto& written = call->callee->template as<Expr::Path>()->generics;
            written.clear();
            written.push_back(declared.clone());
        }
        return true;
    }
    if (auto* call = made.template as<Expr::Call>(); call && is_default_call(made) && !declared.name().empty()) {
        if constexpr (changes)
            call->callee->template as<Expr::Path>()->segments = {std::string(declared.name()), "default"};
        return true;
    }
    if (auto* call = made.template as<Expr::Call>()) {
        const Type* inner = wrapped_by(*call, declared);
        return inner && hint(call->args.front(), *inner);
    }

    bool defaulted = false;
    for (auto* producer = &made;;) {
        auto* call = producer->template as<Expr::MethodCall>();
        if (auto* attempt = producer->template as<Expr::Try>()) {
            producer = &child<Node>(attempt->expr);
        } else if (call && is_one_of(call->method, {"unwrap", "expect", "unwrap_or", "unwrap_or_default",
                                                    "unwrap_or_else", "map_err", "ok", "ok_or", "ok_or_else"})) {
            // What `unwrap_or_default` makes is the declared type itself only where it makes the whole value.
            if (call->method == "unwrap_or_default" && producer == &made && !call->turbofish) {
                if constexpr (changes)
                    call->turbofish = declared.clone();
                defaulted = true;
            }
            producer = &child<Node>(call->receiver);
        } else if (call && !call->turbofish &&
                   is_one_of(call->method, {"parse", "collect", "sum", "product", "into"})) {
            if constexpr (changes)
                call->turbofish = (call->method == "parse" ? payload(declared) : declared).clone();
            return true;
        } else {
            return defaulted;
        }
    }
}

} // namespace

bool is_default_call(const Expr& expr) {
    const auto* call = expr.as<Expr::Call>();
    const auto* callee = call && call->args.empty() ? call->callee->as<Expr::Path>() : nullptr;
    return callee && (callee->segments == parser::Segments{"Default", "default"} ||
                      callee->segments == parser::Segments{"default"});
}

bool with_collect_hint::reaches(const Expr& init, const parser::Type& declared) {
    return hint(init, declared);
}

Expr with_collect_hint::walk(const Expr& init, const parser::Type& declared) {
    Expr hinted = init.clone();
    hint(hinted, declared);
    return hinted;
}

} // namespace kovra::zyl::compiler
