// What rustc refuses of references that inference cannot tell: it gives a reference the type of what it refers to, so
// only what a value holds (holdings.cpp) tells a `&u8` from a `u8`. A cast of a reference to a number is refused
// (E0606), a `*` of a number, `char` or `bool` of its own (E0614), and a `let` that keeps what a method lends from a
// temporary made in its own statement, where the binding is used after that statement (E0716: the temporary is dropped
// at the end of its statement). Only what the holdings tell surely is refused: a value that they do not know, a `Box`,
// an `Rc`, a guard, a method of the program's own of the same name are left alone.
#include <algorithm>

#include "base/format.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/lending.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {

using namespace holding_forms;
using namespace library_lending;

namespace {

// A value as the program wrote it, for a message: a name, a `*` or `&` of one, a field of one; otherwise "değer".
std::string shown(const Expr& value) {
    if (const std::string* name = value.plain_name())
        return *name;
    if (const auto* unary = value.as<Expr::Unary>(); unary && (unary->op == "*" || unary->op.starts_with('&'))) {
        const std::string operand = shown(*unary->operand);
        return operand == "değer" ? operand : base::format("{}{}", unary->op == "&mut" ? "&mut " : unary->op, operand);
    }
    if (const auto* field = value.as<Expr::Field>()) {
        const std::string base = shown(*field->base);
        return base == "değer" ? base : base::format("{}.{}", base, field->name);
    }
    return "değer";
}

// A reference's type as far as the holding tells it: one `&` for each reference, and what the last refers to where
// that is a number, a character or a bool.
std::string reference_type(const Holding& holding) {
    std::string written;
    Holding at = holding;
    while (is_reference(at)) {
        written += at.kind == Kind::Unique ? "&mut " : "&";
        at = inner(at);
    }
    return written + (at.plain.empty() ? "_" : std::string(at.plain));
}

// The kinds of temporaries whose library methods that lend from them are known here.
enum class Made : uint8_t { Nothing, Text, List, Map, Optional };

// The methods that lend from what they are called on (a `&` or `&mut` into it, or an iterator over it), by the kind of
// value that they are called on: those that every kind's are, and each kind's own beside them.
constexpr std::string_view TEXT_LENDS[] = {"as_ref", "get", "strip_prefix", "strip_suffix", "split_once", "as_mut_str"};
constexpr std::string_view LIST_LENDS[] = {"as_mut_slice", "as_ref", "as_mut", "split_first", "split_last"};
constexpr std::string_view MAP_LENDS[] = {"get", "get_mut", "get_key_value", "first_key_value", "last_key_value"};
constexpr std::string_view OPTIONAL_LENDS[] = {"as_ref", "as_mut", "as_deref", "as_deref_mut", "iter", "iter_mut"};

bool lends_from(Made made, std::string_view method) {
    const auto among = [&](std::span<const std::string_view> names) { return std::ranges::contains(names, method); };
    switch (made) {
    case Made::Text: return among(LENDS_PART) || among(LENDS_PIECES) || among(WALKS_VALUES) || among(TEXT_LENDS);
    case Made::List:
        return among(LENDS_PART) || among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(LENDS_ONE) ||
               among(LENDS_ONE_MUT) || among(LENDS_PIECES) || among(LIST_LENDS);
    case Made::Map: return among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(MAP_LENDS);
    case Made::Optional: return among(OPTIONAL_LENDS);
    case Made::Nothing: break;
    }
    return false;
}

bool lends(std::string_view method) {
    return lends_from(Made::Text, method) || lends_from(Made::List, method) || lends_from(Made::Map, method) ||
           lends_from(Made::Optional, method);
}

// What hands on the references of what it is called on, and only those, beside the adapters that pass a walk's items
// on, the consumers that give one of them and what takes an `Option`'s payload out: `enumerate`, `peek`, `collect`,
// and the rest of an `Option`'s or a `Result`'s ways to its payload (a default given beside it has the same lifetime,
// in rustc's types).
constexpr std::string_view KEEPS_BORROWS[] = {"enumerate",         "peek",           "collect", "unwrap_or",
                                              "unwrap_or_default", "unwrap_or_else", "ok",      "or"};

bool keeps_borrows(std::string_view method) {
    return std::ranges::contains(PASSES_WALK, method) || std::ranges::contains(GIVES_ONE_ITEM, method) ||
           std::ranges::contains(TAKES_PAYLOAD, method) || std::ranges::contains(KEEPS_BORROWS, method);
}

// The kind of value that a library type's name makes, where its lenders are known.
Made made_of_type(std::string_view name) {
    constexpr std::string_view LISTS[] = {"Vec", "VecDeque", "HashSet", "BTreeSet"};
    if (name == "String")
        return Made::Text;
    if (std::ranges::contains(LISTS, name))
        return Made::List;
    if (name == "HashMap" || name == "BTreeMap")
        return Made::Map;
    if (name == "Option" || name == "Result")
        return Made::Optional;
    return Made::Nothing;
}

// Whether a value holds a reference anywhere in what it holds, an iterator's items and a closure's result aside.
bool holds_reference(const Holding& holding) {
    if (is_reference(holding))
        return true;
    if (holding.holder == Holder::Iterator || holding.holder == Holder::Closure || holding.holder == Holder::Record)
        return false;
    return (holding.inner && holds_reference(*holding.inner)) || std::ranges::any_of(holding.parts, holds_reference);
}

// Whether a pattern binds the name.
bool binds(const Pat& pat, std::string_view name) {
    Names names;
    pat_names(pat, names);
    return names.contains(name);
}

// Whether a pattern anywhere inside binds the name again, which hides the binding that is followed.
bool binds_inside(const Expr& value, std::string_view name) {
    bool found = false;
    const auto in_block = [&](const parser::Block& block) {
        for (const parser::Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>())
                found = found || binds(let->pat, name);
        }
    };
    visit(value, [&](const Expr& each) {
        if (const auto* closure = each.as<Expr::Closure>())
            found = found || std::ranges::any_of(closure->params, [&](const Pat& pat) { return binds(pat, name); });
        else if (const auto* choice = each.as<Expr::Match>())
            found =
                found || std::ranges::any_of(choice->arms, [&](const Expr::Arm& arm) { return binds(arm.pat, name); });
        else if (const auto* branch = each.as<Expr::IfLet>()) {
            found = found || binds(*branch->pat, name);
            in_block(branch->then_block);
        } else if (const auto* loop = each.as<Expr::WhileLet>()) {
            found = found || binds(*loop->pat, name);
            in_block(loop->body);
        } else if (const auto* loop = each.as<Expr::For>()) {
            found = found || binds(*loop->pat, name);
            in_block(loop->body);
        } else if (const auto* inner = each.as<Expr::Block>())
            in_block(inner->block);
        else if (const auto* branch = each.as<Expr::If>())
            in_block(branch->then_block);
        else if (const auto* loop = each.as<Expr::Loop>())
            in_block(loop->body);
        else if (const auto* loop = each.as<Expr::While>())
            in_block(loop->body);
    });
    return found;
}

// Whether a statement after the `let` that binds the name uses that binding: a use that another binding of the name
// may hide is not counted, nor anything after a `let` that binds it again.
bool used_later(std::span<const parser::Stmt> later, const Expr* tail, std::string_view name) {
    const auto uses = [&](const Expr& value) { return expr_names(value).contains(name); };
    for (const parser::Stmt& stmt : later) {
        if (const auto* let = stmt.as<parser::Stmt::Let>()) {
            if ((let->init && binds_inside(*let->init, name)) || let->else_block)
                return false;
            if (let->init && uses(*let->init))
                return true;
            if (binds(let->pat, name))
                return false;
        } else if (const auto* plain = stmt.as<parser::Stmt::Expr>()) {
            if (binds_inside(plain->expr, name))
                return false;
            if (uses(plain->expr))
                return true;
        }
    }
    return tail && !binds_inside(*tail, name) && uses(*tail);
}

} // namespace

Outcome<void> Compiler::check_cast(const Expr::Cast& cast) const {
    // To a number or a character: a reference may be cast only to a raw pointer.
    const auto* type = cast.ty.as<parser::Type::Path>();
    if (!type || !type->args.empty() || plain(type->name).plain != type->name || type->name == "bool")
        return {};
    const Expr& value = *cast.expr;
    if (value.is<Expr::Int, Expr::Float, Expr::Char, Expr::Bool, Expr::Binary, Expr::Cast, Expr::Str>())
        return {};
    const Holding holding = holding_of(value);
    if (!is_reference(holding))
        return {};
    return error(base::format("'{}' bir başvuru ({}): 'as {}' ile dönüştürülemez; gösterdiği değeri '*' ile alın",
                              shown(value), reference_type(holding), type->name));
}

Outcome<void> Compiler::check_deref(const Expr::Unary& unary) const {
    const Holding holding = holding_of(*unary.operand);
    if (holding.kind != Kind::Owned || holding.plain.empty())
        return {};
    return error(base::format("'*{}' yazılamaz: '{}' bir başvuru değil, {} türünde bir değer", shown(*unary.operand),
                              shown(*unary.operand), holding.plain));
}

Outcome<void> Compiler::check_temporary_borrow(std::span<const parser::Stmt> statements, size_t at,
                                               const Expr* tail) const {
    const auto* let = statements[at].as<parser::Stmt::Let>();
    const auto* bind = let && let->init && !let->else_block ? let->pat.as<Pat::Bind>() : nullptr;
    if (!bind || bind->taken != Pat::Taken::Value || !let->init->is<Expr::MethodCall>())
        return {};
    std::vector<const Expr*> calls;
    const Expr* base = &*let->init;
    while (const auto* call = base->as<Expr::MethodCall>()) {
        if (function_names.contains(call->method))
            return {};
        calls.push_back(base);
        base = &*call->receiver;
    }

    // What the start of the chain makes: a temporary of a kind whose lenders are known, or something else.
    Made temporary = Made::Nothing;
    if (const auto* macro = base->as<Expr::Macro>())
        temporary = macro->name == "format" ? Made::Text : macro->name == "vec" ? Made::List : Made::Nothing;
    else if (const auto* call = base->as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const Segments path = resolve_self(call->callee->as<Expr::Path>()->segments);
        const std::string name = segs(path);
        constexpr std::string_view MAKERS[] = {"String::from", "String::new",        "String::with_capacity",
                                               "Vec::new",     "Vec::with_capacity", "Vec::from",
                                               "HashMap::new", "BTreeMap::new"};
        if (const auto function = fns.find(name); function != fns.end()) {
            const auto result = result_types.find(function->second);
            const auto* declared = result == result_types.end() ? nullptr : result->second->as<parser::Type::Path>();
            temporary =
                declared && own_type_named(declared->name).empty() ? made_of_type(declared->name) : Made::Nothing;
        } else if (std::ranges::contains(MAKERS, name)) {
            temporary = made_of_type(path.front());
        }
    }
    constexpr std::string_view MAKING[] = {"to_string", "to_owned", "to_vec", "clone", "collect"};
    if (temporary == Made::Nothing && std::ranges::none_of(calls, [&](const Expr* each) {
            return std::ranges::contains(MAKING, each->as<Expr::MethodCall>()->method);
        }))
        return {};

    // Along the chain, from the start: the kind of temporary that each call makes, whether the references that its
    // value holds lend from a temporary of this statement, and whether it is an iterator that borrows one.
    bool lent = false;
    bool walks = false;
    Holding made;
    for (const Expr* each : std::views::reverse(calls)) {
        const auto& call = *each->as<Expr::MethodCall>();
        const std::string& method = call.method;
        const Holding receiver = holding_before_compiling(*call.receiver);
        made = holding_before_compiling(*each);
        const bool iterates = made.holder == Holder::Iterator;
        if (lends_from(temporary, method)) {
            lent = true;
            walks = iterates;
        } else if ((lent || walks) && (keeps_borrows(method) || lends(method))) {
            // An iterator over what a borrow reaches (`chars` of a `&str`) borrows what that does.
            walks = iterates && (walks || (lent && lends(method)));
        } else if ((lent || walks) && std::ranges::contains(REMAKES_ITEMS, method)) {
            lent = false;
            walks = walks && iterates;
        } else {
            lent = walks = false;
        }
        // A clone of a value of its own is one of the same kind; of a reference it may be the reference (`&str`).
        if (method == "to_string" || (method == "to_owned" && call.receiver->is<Expr::Str>()))
            temporary = Made::Text;
        else if (method == "to_vec")
            temporary = Made::List;
        else if (method == "clone" && receiver.kind == Kind::Owned)
            temporary = receiver.holder == Holder::List  ? Made::List
                        : receiver.holder == Holder::Map ? Made::Map
                        : is_optional(receiver)          ? Made::Optional
                                                         : Made::Nothing;
        else if (method == "collect" && call.turbofish)
            temporary = made_of_type(call.turbofish->name());
        else
            temporary = Made::Nothing;
    }
    if (!walks && !(lent && holds_reference(made)))
        return {};
    if (!used_later(statements.subspan(at + 1), tail, bind->name))
        return {};
    return error_on_line(
        let->line,
        base::format("'{}' bu deyimin sonunda bırakılan geçici bir değerden ödünç alıyor ve sonra kullanılıyor: "
                     "geçici değeri önce kendi değişkenine bağlayın",
                     bind->name));
}

} // namespace kovra::zyl::compiler
