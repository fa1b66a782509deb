// What rustc refuses of references that inference cannot tell: it gives a reference the type of what it refers to, so
// only what a value holds (holdings.cpp) tells a `&u8` from a `u8`. A cast of a reference to a number is refused
// (E0606), a `*` of a number, `char` or `bool` of its own (E0614), and a binding that a `let` or an assignment gives
// what a method lends from a temporary made in its own statement, where the binding is used after that statement:
// later in its block, after the inner block that holds it or in a later turn of a loop around it, or where it is a
// place reached from a parameter, which the caller keeps (E0716: the temporary is dropped at the end of its
// statement). Only what the holdings tell surely is refused: a value that they do not know, a `*` of a `Box`, an `Rc`
// or a guard, and a method of the program's own whose signature does not tie its result to `&self` are left alone.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "base/format.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/lending.h"
#include "user/src/zyl/compiler/names.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {

using namespace holding_forms;
using namespace library_lending;

namespace {

// The written type of a tuple's part that a field name such as `0` names; none for another name.
const parser::Type* tuple_part(const parser::Type::Tuple& tuple, std::string_view name) {
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
    size_t at = 0;
    for (const char digit : name)
        at = at * 10 + static_cast<size_t>(digit - '0');
    return at < tuple.elems.size() ? &tuple.elems[at] : nullptr;
}

// The written type of what an index of a value of that type gives: a slice's, a `Vec`'s or a `VecDeque`'s element,
// or a map's value.
const parser::Type* indexed_element(const parser::Type* type) {
    if (const auto* slice = type ? type->as<parser::Type::Slice>() : nullptr)
        return &*slice->elem;
    const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
    const bool sequence = path && (path->name == "Vec" || path->name == "VecDeque") && path->args.size() == 1;
    const bool map = path && (path->name == "HashMap" || path->name == "BTreeMap") && path->args.size() == 2;
    return sequence ? &path->args.front() : map ? &path->args[1] : nullptr;
}

// A value as the program wrote it, for a message: a name, a `*` or `&` of one, a field or a method's result of one;
// otherwise "değer".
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
    if (const auto* call = value.as<Expr::MethodCall>()) {
        const std::string base = shown(*call->receiver);
        return base == "değer" ? base : base::format("{}.{}({})", base, call->method, call->args.empty() ? "" : "..");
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
// `Own` is one of the program's own types, whose own methods tell what they lend; `Holder` a `Box`, an `Rc` or an
// `Arc`, through which the library's lenders of what it holds lend from it; `Cell` a `RefCell`, whose guards do.
enum class Made : uint8_t { Nothing, Text, List, Map, Optional, Own, Holder, Cell };

// The methods that lend from what they are called on (a `&` or `&mut` into it, or an iterator over it), by the kind of
// value that they are called on: those that every kind's are, and each kind's own beside them.
constexpr std::string_view TEXT_LENDS[] = {"as_ref", "get", "strip_prefix", "strip_suffix", "split_once", "as_mut_str"};
constexpr std::string_view LIST_LENDS[] = {"as_mut_slice", "as_ref", "as_mut", "split_first", "split_last"};
constexpr std::string_view MAP_LENDS[] = {"get", "get_mut", "get_key_value", "first_key_value", "last_key_value"};
constexpr std::string_view OPTIONAL_LENDS[] = {"as_ref", "as_mut", "as_deref", "as_deref_mut", "iter", "iter_mut"};

bool lends(std::string_view method);
bool keeps_borrows(std::string_view method);

// The names that a pattern binds to references into what it matches through a `&` (by default binding mode): its
// bindings that take no value of their own (`mut x` there moves or copies), through tuples; none of a `&` pattern,
// which takes the values out.
void bound_to_references(const Pat& pat, Names& names) {
    if (pat.references != 0)
        return;
    if (const auto* bind = pat.as<Pat::Bind>(); bind && !bind->mutable_)
        names.insert(bind->name);
    else if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice)
        std::ranges::for_each(tuple->elems, [&](const Pat& part) { bound_to_references(part, names); });
}

// Whether a closure given to an adapter gives back a borrow of what it is given, which then lends what that lends:
// its parameter itself, a `&` of a place in it, a lender called on it or on such a place (`|s| s.as_str()`,
// `|p| &p.name[..]`, `|s| s.trim().split(' ')`), or a tuple, `Some` or `Ok` that holds one, also through the `let`s
// of a body with statements (`|s| { let t = s.trim(); t }`). A parameter taken apart gives a borrow by each part that
// it binds to a reference (`|(k, v)| v` of a walk over references), and an `enumerate`'s item by its second part
// (`|(i, s)| s`). What a walk over values gives of its items (`|s| s.chars().next()`, what `flat_map` flattens of
// `|s| s.chars()`), a field or an element taken out of it (`|p| p.r`, `|v| v[0]`) and a `*` of it are not followed.
bool gives_back_its_argument(const Expr& given, const Names& own_methods, bool flattened, bool enumerated) {
    const auto* closure = given.as<Expr::Closure>();
    if (!closure || closure->params.size() != 1 || closure->params.front().references != 0)
        return false;
    // What the parameter binds to references into what it is given.
    Names lending;
    const Pat& param = closure->params.front();
    const auto* parts = param.as<Pat::Tuple>();
    if (enumerated) {
        if (!parts || parts->slice || parts->elems.size() != 2 || parts->elems[1].references != 0)
            return false;
        if (const auto* item = parts->elems[1].as<Pat::Bind>(); item && item->taken == Pat::Taken::Value)
            lending.insert(item->name);
        else
            bound_to_references(parts->elems[1], lending);
    } else if (const auto* bind = param.as<Pat::Bind>()) {
        lending.insert(bind->name);
    } else if (parts) {
        bound_to_references(param, lending);
    }
    if (lending.empty())
        return false;
    // What a value borrows of the parameter: nothing, a reference into it, or a walk over values that borrows it.
    enum class Borrow : uint8_t { None, Reference, Walk };
    // The bindings of the body's blocks, with what each borrows so.
    std::map<std::string, Borrow, std::less<>> held;
    const auto place = [&](const Expr& at, auto& self) -> bool {
        if (const std::string* name = at.plain_name()) {
            const auto found = held.find(*name);
            return found != held.end() ? found->second == Borrow::Reference : lending.contains(*name);
        }
        if (const auto* field = at.as<Expr::Field>())
            return self(*field->base, self);
        if (const auto* index = at.as<Expr::Index>())
            return self(*index->base, self);
        if (const auto* unary = at.as<Expr::Unary>(); unary && unary->op == "*")
            return self(*unary->operand, self);
        return false;
    };
    const auto borrowed = [&](const Expr& at, auto& self) -> Borrow {
        if (const std::string* name = at.plain_name()) {
            if (const auto found = held.find(*name); found != held.end())
                return found->second;
            return lending.contains(*name) ? Borrow::Reference : Borrow::None;
        }
        if (const auto* block = at.as<Expr::Block>()) {
            if (!block->block.tail)
                return Borrow::None;
            // A `let` of a name gives it what its value borrows, and hides the parameter's binding of the name.
            const auto outer = held;
            for (const parser::Stmt& stmt : block->block.stmts) {
                const auto* let = stmt.as<parser::Stmt::Let>();
                if (!let)
                    continue;
                const auto* bind = let->pat.as<Pat::Bind>();
                const Borrow made = bind && let->pat.references == 0 && let->init && !let->else_block
                                        ? self(*let->init, self)
                                        : Borrow::None;
                Names names;
                pat_names(let->pat, names);
                for (const std::string& name : names)
                    held[name] = Borrow::None;
                if (bind)
                    held[bind->name] = made;
            }
            const Borrow tail = self(*block->block.tail, self);
            held = outer;
            return tail;
        }
        if (const auto* unary = at.as<Expr::Unary>(); unary && (unary->op == "&" || unary->op == "&mut"))
            return place(*unary->operand, place) ? Borrow::Reference : Borrow::None;
        if (const auto* call = at.as<Expr::MethodCall>()) {
            const Borrow of = place(*call->receiver, place) ? Borrow::Reference : self(*call->receiver, self);
            const std::string& method = call->method;
            if (of == Borrow::None || own_methods.contains(method) || !(lends(method) || keeps_borrows(method)))
                return Borrow::None;
            if (std::ranges::contains(WALKS_VALUES, method))
                return Borrow::Walk;
            // A walk over values hands on its borrow through the adapters that pass it on; what takes its items
            // out gives values.
            return of == Borrow::Walk && !std::ranges::contains(PASSES_WALK, method) ? Borrow::None : of;
        }
        const auto any = [&](std::span<const Expr> parts) {
            return std::ranges::any_of(parts, [&](const Expr& part) { return self(part, self) != Borrow::None; });
        };
        if (const auto* tuple = at.as<Expr::Tuple>())
            return any(tuple->elems) ? Borrow::Reference : Borrow::None;
        if (const auto* call = at.as<Expr::Call>(); call && call->args.size() == 1) {
            const auto* callee = call->callee->as<Expr::Path>();
            const bool wraps = callee && callee->segments.size() == 1 &&
                               (callee->segments.front() == "Some" || callee->segments.front() == "Ok");
            return wraps && any(call->args) ? Borrow::Reference : Borrow::None;
        }
        return Borrow::None;
    };
    // Of what `flat_map` flattens, the items count: a walk over values gives none.
    const Borrow given_back = borrowed(*closure->body, borrowed);
    return flattened ? given_back == Borrow::Reference : given_back != Borrow::None;
}

bool lends_from(Made made, std::string_view method) {
    const auto among = [&](std::span<const std::string_view> names) { return std::ranges::contains(names, method); };
    switch (made) {
    case Made::Text: return among(LENDS_PART) || among(LENDS_PIECES) || among(WALKS_VALUES) || among(TEXT_LENDS);
    case Made::List:
        return among(LENDS_PART) || among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(LENDS_ONE) ||
               among(LENDS_ONE_MUT) || among(LENDS_PIECES) || among(LIST_LENDS);
    case Made::Map: return among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(MAP_LENDS);
    case Made::Optional: return among(OPTIONAL_LENDS);
    // Of the lenders, a `Cell`'s `get` gives a copy, an iterator's `last` its item, and a reader's `lines`, `split`
    // and `bytes` take it by value.
    case Made::Holder: {
        constexpr std::string_view NOT_THROUGH[] = {"get", "last", "lines", "split", "bytes"};
        return !std::ranges::contains(NOT_THROUGH, method) && lends(method);
    }
    case Made::Nothing:
    case Made::Own:
    case Made::Cell: break;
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
    return bound_inside(value).contains(name);
}

// The binding that a place is of: itself, or what a field or an element is reached from; none of a place reached
// through a `*`, a call or anything else.
const std::string* place_root(const Expr& place) {
    const std::string* name = place.place_root().plain_name();
    return name && *name != "self" ? name : nullptr;
}

// Whether a statement ends the path that it stands on, or leaves the loop or its turn: `return`, a panic, an unlabeled
// `break` or `continue` (a labeled one is not followed).
NextUse ends_path(const Expr& value) {
    constexpr std::string_view PANICS[] = {"panic", "unreachable", "todo", "unimplemented"};
    if (value.is<Expr::Return>())
        return NextUse::Ends;
    if (const auto* macro = value.as<Expr::Macro>(); macro && std::ranges::contains(PANICS, macro->name))
        return NextUse::Ends;
    if (const auto* leave = value.as<Expr::Break>())
        return leave->label ? NextUse::Ends : NextUse::Breaks;
    if (const auto* next = value.as<Expr::Continue>())
        return next->label ? NextUse::Ends : NextUse::Continues;
    return NextUse::Nothing;
}

NextUse first_touch(const Expr& value, std::string_view name);

const Expr* tail_of(const parser::Block& block) {
    return block.tail ? &*block.tail : nullptr;
}

// What the statements do with the binding first, on some path through them.
NextUse first_touch(std::span<const parser::Stmt> statements, const Expr* tail, std::string_view name) {
    for (const parser::Stmt& stmt : statements) {
        NextUse touch = NextUse::Nothing;
        if (const auto* let = stmt.as<parser::Stmt::Let>()) {
            touch = let->init ? first_touch(*let->init, name) : NextUse::Nothing;
            if (touch == NextUse::Nothing && (binds(let->pat, name) || let->else_block))
                touch = NextUse::Ends;
        } else if (const auto* plain = stmt.as<parser::Stmt::Expr>()) {
            touch = first_touch(plain->expr, name);
            if (touch == NextUse::Nothing)
                touch = ends_path(plain->expr);
        }
        if (touch != NextUse::Nothing)
            return touch;
    }
    return tail ? first_touch(*tail, name) : NextUse::Nothing;
}

// Of branches: a use on one of them, or a new value (or the end of the path) on each.
NextUse either(std::initializer_list<NextUse> branches) {
    if (std::ranges::contains(branches, NextUse::Used))
        return NextUse::Used;
    const auto gone = [](NextUse touch) { return touch == NextUse::Gone || touch == NextUse::Ends; };
    return std::ranges::all_of(branches, gone) ? NextUse::Gone : NextUse::Nothing;
}

// What a value does with the binding first, on some path through it: a use, or a new value given to it on every path.
// Beyond assignments, branches, blocks and loops, any mention of the name counts as a use.
NextUse first_touch(const Expr& value, std::string_view name) {
    const auto uses = [&](const Expr& each) { return expr_names(each).contains(name); };
    // A new value for the binding itself; a field or an element of it given one is a use of it.
    if (const auto* assign = value.as<Expr::Assign>(); assign && assign->op == "=") {
        const std::string* target = assign->target->plain_name();
        if (target && *target == name && !uses(*assign->value))
            return NextUse::Gone;
        return uses(value) ? NextUse::Used : NextUse::Nothing;
    }
    const auto then = [&](const Expr& first, const auto& rest) {
        const NextUse touch = first_touch(first, name);
        return touch == NextUse::Nothing ? rest() : touch;
    };
    const auto otherwise = [&](const parser::Box<Expr>& branch) {
        return branch ? first_touch(*branch, name) : NextUse::Nothing;
    };
    if (const auto* branch = value.as<Expr::If>())
        return then(*branch->cond, [&] {
            return either({first_touch(branch->then_block.stmts, tail_of(branch->then_block), name),
                           otherwise(branch->else_branch)});
        });
    if (const auto* branch = value.as<Expr::IfLet>())
        return then(*branch->scrutinee, [&] {
            return either({first_touch(branch->then_block.stmts, tail_of(branch->then_block), name),
                           otherwise(branch->else_branch)});
        });
    if (const auto* inner = value.as<Expr::Block>())
        return first_touch(inner->block.stmts, tail_of(inner->block), name);
    if (const auto* choice = value.as<Expr::Match>()) {
        return then(*choice->scrutinee, [&] {
            bool used = false;
            bool gone = !choice->arms.empty();
            for (const Expr::Arm& arm : choice->arms) {
                const NextUse touch = arm.guard && uses(*arm.guard) ? NextUse::Used : first_touch(arm.body, name);
                used = used || touch == NextUse::Used;
                gone = gone && (touch == NextUse::Gone || touch == NextUse::Ends);
            }
            return used ? NextUse::Used : gone ? NextUse::Gone : NextUse::Nothing;
        });
    }
    // A loop's body may not run at all, but a `loop`'s runs once.
    const auto body = [&](const parser::Block& block, bool once) {
        const NextUse touch = first_touch(block.stmts, tail_of(block), name);
        return touch == NextUse::Used || (once && touch == NextUse::Gone) ? touch : NextUse::Nothing;
    };
    if (const auto* loop = value.as<Expr::Loop>())
        return body(loop->body, true);
    if (const auto* loop = value.as<Expr::While>())
        return then(*loop->cond, [&] { return body(loop->body, false); });
    if (const auto* loop = value.as<Expr::WhileLet>())
        return then(*loop->scrutinee, [&] { return body(loop->body, false); });
    if (const auto* loop = value.as<Expr::For>())
        return then(*loop->iter, [&] { return body(loop->body, false); });
    // A value that runs straight through, blocks included, is taken in order: what comes first in it, a use or a new
    // value, is what it does. Anything that may leave a part out is a use wherever it mentions the name.
    bool straight = true;
    visit(value, [&](const Expr& each) {
        const auto* binary = each.as<Expr::Binary>();
        straight = straight && !(binary && (binary->op == "&&" || binary->op == "||")) &&
                   !each.is<Expr::If, Expr::IfLet, Expr::Match, Expr::Loop, Expr::While, Expr::WhileLet, Expr::For,
                            Expr::Closure, Expr::Break, Expr::Continue, Expr::Return, Expr::Try, Expr::Macro>();
    });
    if (!straight)
        return uses(value) ? NextUse::Used : NextUse::Nothing;
    NextUse found = NextUse::Nothing;
    visit(value, [&](const Expr& each) {
        if (found != NextUse::Nothing)
            return;
        if (const auto* assign = each.as<Expr::Assign>(); assign && assign->op == "=") {
            const std::string* target = assign->target->plain_name();
            if (target && *target == name)
                found = uses(*assign->value) ? NextUse::Used : NextUse::Gone;
            return;
        }
        const std::string* plain = each.plain_name();
        if (plain && *plain == name)
            found = NextUse::Used;
    });
    return found;
}

// What the statements after the one that gives the name a borrow do with it: a use that another binding of the name
// may hide is not counted, nor anything after a `let` that binds it again or a new value given to it.
NextUse next_use(std::span<const parser::Stmt> later, const Expr* tail, std::string_view name,
                 parser::Label* label = nullptr) {
    // A labeled `break` or `continue` among the statements themselves leaves the loop that it names, where the caller
    // follows it there.
    const auto leaves = [&](const Expr& value) {
        const parser::Label* named = value.is<Expr::Break>()      ? &value.as<Expr::Break>()->label
                                     : value.is<Expr::Continue>() ? &value.as<Expr::Continue>()->label
                                                                  : nullptr;
        if (!label || !named || !*named)
            return ends_path(value);
        *label = *named;
        return value.is<Expr::Break>() ? NextUse::Breaks : NextUse::Continues;
    };
    for (const parser::Stmt& stmt : later) {
        if (const auto* let = stmt.as<parser::Stmt::Let>()) {
            if ((let->init && binds_inside(*let->init, name)) || let->else_block)
                return NextUse::Ends;
            if (const NextUse touch = let->init ? first_touch(*let->init, name) : NextUse::Nothing;
                touch != NextUse::Nothing)
                return touch;
            if (binds(let->pat, name))
                return NextUse::Hidden;
        } else if (const auto* plain = stmt.as<parser::Stmt::Expr>()) {
            if (binds_inside(plain->expr, name))
                return NextUse::Ends;
            if (const NextUse touch = first_touch(plain->expr, name); touch != NextUse::Nothing)
                return touch;
            if (const NextUse left = leaves(plain->expr); left != NextUse::Nothing)
                return left;
        }
    }
    if (!tail || binds_inside(*tail, name))
        return tail ? NextUse::Ends : NextUse::Nothing;
    const NextUse touch = first_touch(*tail, name);
    return touch == NextUse::Nothing ? leaves(*tail) : touch;
}

// Whether a written type names the type, anywhere inside it.
bool names_type(const parser::Type& type, std::string_view name) {
    return names_type_where(type, [&](std::string_view each) { return each == name; });
}

// A `break` or a `continue` (`kind`) and the loop that it names (none: the innermost).
struct Jump {
    NextUse kind;
    parser::Label label;
};

void jumps_before_touch(const Expr& value, std::string_view name, std::vector<Jump>& into);

// The `break`s and `continue`s inside the branches of the statements (an `if`'s, a `match`'s arm, a block) that some
// path reaches before it uses the binding or gives it a new value: `next_use` takes each for the end of its path,
// where it goes on at the loop that it leaves. Whether some path goes on past the statements.
bool jumps_before_touch(std::span<const parser::Stmt> statements, const Expr* tail, std::string_view name,
                        std::vector<Jump>& into) {
    for (const parser::Stmt& stmt : statements) {
        const Expr* value = nullptr;
        if (const auto* let = stmt.as<parser::Stmt::Let>()) {
            if (let->init)
                jumps_before_touch(*let->init, name, into);
            if (binds(let->pat, name) || let->else_block || (let->init && binds_inside(*let->init, name)))
                return false;
            value = let->init ? &*let->init : nullptr;
        } else if (const auto* plain = stmt.as<parser::Stmt::Expr>()) {
            jumps_before_touch(plain->expr, name, into);
            if (binds_inside(plain->expr, name) || ends_path(plain->expr) != NextUse::Nothing)
                return false;
            value = &plain->expr;
        }
        if (value && first_touch(*value, name) != NextUse::Nothing)
            return false;
    }
    if (tail)
        jumps_before_touch(*tail, name, into);
    return true;
}

// Of a value: itself, where it is a `break` or a `continue`, those of its branches, and those of a loop inside it that
// leave a loop around it; not those of a closure.
void jumps_before_touch(const Expr& value, std::string_view name, std::vector<Jump>& into) {
    if (const auto* leave = value.as<Expr::Break>()) {
        if (!leave->value || first_touch(*leave->value, name) == NextUse::Nothing)
            into.push_back({NextUse::Breaks, leave->label});
        return;
    }
    if (const auto* next = value.as<Expr::Continue>()) {
        into.push_back({NextUse::Continues, next->label});
        return;
    }
    const auto branch = [&](const parser::Block& block) {
        jumps_before_touch(block.stmts, tail_of(block), name, into);
    };
    const auto looped = [&](const parser::Block& body, const parser::Label& own) {
        std::vector<Jump> inner;
        jumps_before_touch(body.stmts, tail_of(body), name, inner);
        for (Jump& jump : inner) {
            if (jump.label && jump.label != own)
                into.push_back(std::move(jump));
        }
    };
    const auto untouched = [&](const Expr& head) { return first_touch(head, name) == NextUse::Nothing; };
    if (const auto* loop = value.as<Expr::Loop>())
        looped(loop->body, loop->label);
    else if (const auto* loop = value.as<Expr::While>(); loop && untouched(*loop->cond))
        looped(loop->body, loop->label);
    else if (const auto* loop = value.as<Expr::WhileLet>();
             loop && untouched(*loop->scrutinee) && !binds(*loop->pat, name))
        looped(loop->body, loop->label);
    else if (const auto* loop = value.as<Expr::For>(); loop && untouched(*loop->iter) && !binds(*loop->pat, name))
        looped(loop->body, loop->label);
    else if (const auto* inner = value.as<Expr::Block>())
        branch(inner->block);
    else if (const auto* choice = value.as<Expr::If>();
             choice && first_touch(*choice->cond, name) == NextUse::Nothing) {
        branch(choice->then_block);
        if (choice->else_branch)
            jumps_before_touch(*choice->else_branch, name, into);
    } else if (const auto* choice = value.as<Expr::IfLet>();
               choice && first_touch(*choice->scrutinee, name) == NextUse::Nothing && !binds(*choice->pat, name)) {
        branch(choice->then_block);
        if (choice->else_branch)
            jumps_before_touch(*choice->else_branch, name, into);
    } else if (const auto* choice = value.as<Expr::Match>();
               choice && first_touch(*choice->scrutinee, name) == NextUse::Nothing) {
        for (const Expr::Arm& arm : choice->arms) {
            if (!binds(arm.pat, name) && !(arm.guard && expr_names(*arm.guard).contains(name)))
                jumps_before_touch(arm.body, name, into);
        }
    }
}

// Whether a `let` among the statements binds the name, which then lives no longer than their block.
bool declared_among(std::span<const parser::Stmt> statements, std::string_view name) {
    return std::ranges::any_of(statements, [&](const parser::Stmt& stmt) {
        const auto* let = stmt.as<parser::Stmt::Let>();
        return let && binds(let->pat, name);
    });
}

std::string kept_and_used(std::string_view name) {
    return base::format("'{}' bu deyimin sonunda bırakılan geçici bir değerden ödünç alıyor ve sonra kullanılıyor: "
                        "geçici değeri önce kendi değişkenine bağlayın",
                        name);
}

// What a statement computes: a `let`'s value or the expression; none of a `let` without one.
const Expr* statement_value(const parser::Stmt& stmt) {
    if (const auto* let = stmt.as<parser::Stmt::Let>())
        return let->init ? &*let->init : nullptr;
    const auto* plain = stmt.as<parser::Stmt::Expr>();
    return plain ? &plain->expr : nullptr;
}

// The loop of a statement whose body is the block, if it is one.
const Expr* loop_with_body(const Expr& value, const parser::Block& body) {
    const Expr* found = nullptr;
    visit(value, [&](const Expr& each) {
        const parser::Block* own = nullptr;
        if (const auto* loop = each.as<Expr::Loop>())
            own = &loop->body;
        else if (const auto* loop = each.as<Expr::While>())
            own = &loop->body;
        else if (const auto* loop = each.as<Expr::WhileLet>())
            own = &loop->body;
        else if (const auto* loop = each.as<Expr::For>())
            own = &loop->body;
        if (own == &body)
            found = &each;
    });
    return found;
}

// The names that a pattern binds to what keeps the borrow (parts of a tuple that keep none are not known), by value:
// a `&` or a `ref` in the pattern, a struct's fields and the rest are not followed.
void keeping_names(const Pat& pat, const Holding& kept, Names& names) {
    if (pat.references != 0 || kept.kind == Kind::Unknown)
        return;
    if (const auto* bind = pat.as<Pat::Bind>()) {
        if (bind->taken == Pat::Taken::Value)
            names.insert(bind->name);
    } else if (const auto* parts = pat.as<Pat::Tuple>(); parts && !parts->slice) {
        if (parts->elems.size() != kept.parts.size() || kept.holder != Holder::None)
            return;
        for (size_t at = 0; at < parts->elems.size(); ++at)
            keeping_names(parts->elems[at], kept.parts[at], names);
    } else if (const auto* variant = pat.as<Pat::TupleStruct>(); variant && variant->elems.size() == 1) {
        const bool payload = (variant->path == Segments{"Some"} && kept.holder == Holder::Option) ||
                             (variant->path == Segments{"Ok"} && kept.holder == Holder::Result);
        if (payload && (holds_reference(inner(kept)) || inner(kept).holder == Holder::Iterator))
            keeping_names(variant->elems.front(), inner(kept), names);
    }
}

// The values that a branching form gives, one for each way through it: the tails of an `if`'s, an `if let`'s or a
// `match`'s branches, a block's tail and the values of a `loop`'s `break`s. None where `value` does not branch.
std::optional<std::vector<const Expr*>> branch_values(const Expr& value) {
    std::vector<const Expr*> given;
    const auto tail_of = [&](const parser::Block& block) {
        if (block.tail)
            given.push_back(&*block.tail);
    };
    if (const auto* branch = value.as<Expr::If>()) {
        tail_of(branch->then_block);
        if (branch->else_branch)
            given.push_back(&*branch->else_branch);
    } else if (const auto* branch = value.as<Expr::IfLet>()) {
        tail_of(branch->then_block);
        if (branch->else_branch)
            given.push_back(&*branch->else_branch);
    } else if (const auto* choice = value.as<Expr::Match>()) {
        for (const Expr::Arm& arm : choice->arms)
            given.push_back(&arm.body);
    } else if (const auto* block = value.as<Expr::Block>()) {
        tail_of(block->block);
    } else if (const auto* loop = value.as<Expr::Loop>()) {
        for (const Expr* leave : break_values(value, loop->label))
            given.push_back(&*leave->as<Expr::Break>()->value);
    } else {
        return std::nullopt;
    }
    return given;
}

// A block's tail whose names are none that the block binds itself, which are dropped before it is taken.
const Expr* tail_in_sight(const parser::Block& block) {
    if (!block.tail)
        return nullptr;
    Names bound;
    for (const parser::Stmt& stmt : block.stmts) {
        if (const auto* let = stmt.as<parser::Stmt::Let>())
            pat_names(let->pat, bound);
        else if (!stmt.is<parser::Stmt::Expr>())
            return nullptr;
    }
    const Names used = expr_names(*block.tail);
    return std::ranges::any_of(bound, [&](const std::string& name) { return used.contains(name); }) ? nullptr
                                                                                                    : &*block.tail;
}

// The line of a value's first part that has one, or `otherwise`; of a block, that of its tail, where the temporary
// that it keeps is made.
uint32_t line_of_value(const Expr& value, uint32_t otherwise) {
    const Expr* at = &value;
    while (const auto* inner = at->as<Expr::Block>()) {
        if (!inner->block.tail)
            return otherwise;
        at = &*inner->block.tail;
    }
    uint32_t line = 0;
    visit(*at, [&](const Expr& each) {
        std::visit(
            [&](const auto& form) {
                if constexpr (requires { form.line; }) {
                    if (!line)
                        line = form.line;
                }
            },
            each.form);
    });
    return line ? line : otherwise;
}

// A type as written, of a field that a struct declares.
std::string type_text(const parser::Type& type) {
    const auto list = [](const std::vector<parser::Type>& types) {
        std::string text;
        for (const parser::Type& each : types)
            text += (text.empty() ? "" : ", ") + type_text(each);
        return text;
    };
    return std::visit(base::Overloaded{
                          [&](const parser::Type::Path& path) {
                              return path.args.empty() ? path.name : path.name + "<" + list(path.args) + ">";
                          },
                          [](const parser::Type::Ref& reference) { return "&" + type_text(*reference.inner); },
                          [&](const parser::Type::Tuple& tuple) { return "(" + list(tuple.elems) + ")"; },
                          [](const parser::Type::Slice& slice) { return "[" + type_text(*slice.elem) + "]"; },
                          [](const parser::Type::Infer&) { return std::string("_"); },
                      },
                      type.form);
}

// The parts of a written list of types between `open` and `close` (a tuple's, a type's parameters), split at the
// commas (or the `;` of an array) outside any inner brackets; none where the text is not so bracketed.
std::vector<std::string_view> parts_between(std::string_view text, char open, char close) {
    if (text.size() < 2 || text.front() != open || text.back() != close)
        return {};
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 1;
    for (size_t at = 1; at + 1 < text.size(); ++at) {
        const char c = text[at];
        depth += c == '<' || c == '(' || c == '[' ? 1 : c == '>' || c == ')' || c == ']' ? -1 : 0;
        if (depth == 0 && (c == ',' || c == ';')) {
            parts.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    parts.push_back(text.substr(start, text.size() - 1 - start));
    for (std::string_view& part : parts) {
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
    }
    return parts;
}

// The label of a loop; none of what is no loop.
const parser::Label* label_of_loop(const Expr& loop) {
    if (const auto* each = loop.as<Expr::Loop>())
        return &each->label;
    if (const auto* each = loop.as<Expr::While>())
        return &each->label;
    if (const auto* each = loop.as<Expr::WhileLet>())
        return &each->label;
    if (const auto* each = loop.as<Expr::For>())
        return &each->label;
    return nullptr;
}

// Whether two blocks are one, or the copy of it that a part of a statement is compiled from (a value typed by its
// place): the same statements on the same lines.
bool same_block(const parser::Block& one, const parser::Block& other) {
    if (&one == &other)
        return true;
    if (one.stmts.size() != other.stmts.size() || bool(one.tail) != bool(other.tail))
        return false;
    // Of each statement and the tail: its kind, the kind of its value and its line.
    const auto shape = [](const Expr* value) {
        return value ? std::pair(value->form.index(), line_of_value(*value, 0)) : std::pair(size_t{0}, uint32_t{0});
    };
    for (size_t at = 0; at < one.stmts.size(); ++at) {
        if (one.stmts[at].form.index() != other.stmts[at].form.index() ||
            shape(statement_value(one.stmts[at])) != shape(statement_value(other.stmts[at])))
            return false;
    }
    return shape(tail_of(one)) == shape(tail_of(other)) && (one.tail || !one.stmts.empty());
}

// The block that a value holds as its own: a block's, a branch's of an `if` or a loop's body.
const parser::Block* block_owned(const Expr& value) {
    if (const auto* each = value.as<Expr::Block>())
        return &each->block;
    if (const auto* each = value.as<Expr::If>())
        return &each->then_block;
    if (const auto* each = value.as<Expr::IfLet>())
        return &each->then_block;
    if (const auto* each = value.as<Expr::Loop>())
        return &each->body;
    if (const auto* each = value.as<Expr::While>())
        return &each->body;
    if (const auto* each = value.as<Expr::WhileLet>())
        return &each->body;
    if (const auto* each = value.as<Expr::For>())
        return &each->body;
    return nullptr;
}

std::set<const Expr*> parts_of(const Expr& value) {
    std::set<const Expr*> parts;
    visit(value, [&](const Expr& each) { parts.insert(&each); });
    return parts;
}

// Whether the statement that holds the inner block uses the binding after that block, as its evaluation goes on
// (the place of an `=` after its value), before giving it a new value; the other arms of a `match` that holds the
// block are not reached from it, nor the other branch of an `if` whose branch it is (which is within that part).
NextUse used_after_within(const Expr& holding, const parser::Block& inner, std::string_view name) {
    // The block itself, or else the one copy of it; two alike are not told apart.
    const Expr* itself = nullptr;
    std::vector<const Expr*> copies;
    visit(holding, [&](const Expr& each) {
        const parser::Block* own = block_owned(each);
        if (own == &inner)
            itself = &each;
        else if (own && same_block(*own, inner))
            copies.push_back(&each);
    });
    const Expr* owner = itself ? itself : copies.size() == 1 ? copies.front() : nullptr;
    if (!owner)
        return NextUse::Nothing;
    const std::set<const Expr*> within = parts_of(*owner);
    std::set<const Expr*> beside;
    std::vector<const Expr*> places_after;
    visit(holding, [&](const Expr& each) {
        const auto holds_owner = [&](const Expr& part) { return parts_of(part).contains(owner); };
        const auto skip = [&](const Expr& part) { beside.merge(parts_of(part)); };
        if (const auto* choice = each.as<Expr::Match>()) {
            const auto in_arm = [&](const Expr::Arm& arm) {
                return holds_owner(arm.body) || (arm.guard && holds_owner(*arm.guard));
            };
            if (!std::ranges::any_of(choice->arms, in_arm))
                return;
            for (const Expr::Arm& arm : choice->arms) {
                if (in_arm(arm))
                    continue;
                skip(arm.body);
                if (arm.guard)
                    skip(*arm.guard);
            }
        } else if (const auto* assign = each.as<Expr::Assign>(); assign && holds_owner(*assign->value)) {
            places_after.push_back(&*assign->target);
        }
    });
    bool past = false;
    bool used = false;
    bool gone = false;
    visit(holding, [&](const Expr& each) {
        if (&each == owner)
            past = true;
        if (!past || used || gone || within.contains(&each) || beside.contains(&each))
            return;
        if (const auto* assign = each.as<Expr::Assign>(); assign && assign->op == "=") {
            const std::string* target = assign->target->plain_name();
            if (target && *target == name) {
                (expr_names(*assign->value).contains(name) ? used : gone) = true;
                return;
            }
        }
        const std::string* plain = each.plain_name();
        used = (plain && *plain == name) || (each.is<Expr::Macro>() && expr_names(each).contains(name));
    });
    const bool placed =
        std::ranges::any_of(places_after, [&](const Expr* place) { return expr_names(*place).contains(name); });
    return used || placed ? NextUse::Used : gone ? NextUse::Gone : NextUse::Nothing;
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
    // rustc must know the type of a `*`'s operand where it meets it, and the type that the place wants does not reach
    // back through the `*` (E0282): a library call that only that place would tell, without a turbofish, is refused.
    const auto untold = [&](this const auto& untold, const Expr& value) -> std::string {
        if (const auto* tried = value.as<Expr::Try>())
            return untold(*tried->expr);
        if (const auto* path = value.as<Expr::Call>(); path && path->callee->is<Expr::Path>()) {
            const Expr::Path& callee = *path->callee->as<Expr::Path>();
            const std::string name = segs(callee.segments);
            constexpr std::string_view MAKERS[] = {"Default::default",        "From::from",        "Into::into",
                                                   "FromIterator::from_iter", "TryFrom::try_from", "TryInto::try_into"};
            return std::ranges::contains(MAKERS, name) && callee.generics.empty() && !fns.contains(name) ? name : "";
        }
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || function_names.contains(call->method))
            return {};
        // What takes the payload out of a `parse`'s or a `try_into`'s result gives what that result holds.
        constexpr std::string_view PAYLOAD[] = {"unwrap", "expect", "unwrap_or_default", "ok"};
        if (std::ranges::contains(PAYLOAD, call->method)) {
            const std::string below = untold(*call->receiver);
            return below == "parse" || below == "try_into" ? below : "";
        }
        constexpr std::string_view MAKERS[] = {"sum", "product", "collect", "parse", "into", "try_into"};
        return std::ranges::contains(MAKERS, call->method) && !call->turbofish ? call->method : "";
    };
    if (const std::string maker = untold(*unary.operand); !maker.empty())
        return error(
            base::format("'*{}' yazılamaz: '{}' çağrısının verdiği değerin türünü yalnız gittiği yer söylüyor, "
                         "'*' ise türünü bilmek ister, ki rustc bunu derlemez: türünü '::<T>' ile yazın",
                         shown(*unary.operand), maker));
    const Holding holding = holding_of(*unary.operand);
    if (holding.kind != Kind::Owned || holding.plain.empty())
        return {};
    return error(base::format("'*{}' yazılamaz: '{}' bir başvuru değil, {} türünde bir değer", shown(*unary.operand),
                              shown(*unary.operand), holding.plain));
}

Outcome<void> Compiler::check_generic_arguments(uint32_t function, std::span<const Expr> args) const {
    // A type parameter is one type in a call; what tells a reference from a value is what each argument holds.
    const auto own = generic_parameters.find(function);
    const auto parameters = parameter_types.find(function);
    if (own == generic_parameters.end() || parameters == parameter_types.end() ||
        parameters->second.size() != args.size() || std::ranges::contains(parameters->second, nullptr))
        return {};
    ByName<std::pair<bool, bool>> told; // by parameter: given a reference, given a value of its own
    for (size_t at = 0; at < args.size(); ++at) {
        Standing stands;
        for (const std::string& each : own->second)
            stands[each] = std::nullopt;
        stand_for(*parameters->second[at], holding_of(args[at]), stands);
        for (const auto& [each, standing] : stands) {
            if (!standing)
                continue;
            auto& [lent, held] = told[each];
            // A value of its own whose kind the holding names: a text's is not, which may be a `&str` literal.
            lent = lent || is_reference(*standing);
            held = held ||
                   (standing->kind == Kind::Owned && (!standing->plain.empty() || standing->holder != Holder::None));
            if (lent && held)
                return error(base::format("uyumsuz türler: '{}' çağrısında {} hem bir başvuru hem kendi değeri "
                                          "olmalı, ki rustc bunu derlemez",
                                          program.funcs[function].name, each));
        }
    }
    return {};
}

bool Compiler::makes_value(const Expr& value) const {
    // Of these, none is a constant that Rust would promote to live for ever.
    if (const auto* macro = value.as<Expr::Macro>())
        return macro->name == "format" || macro->name == "vec";
    if (const auto* call = value.as<Expr::MethodCall>())
        return !function_names.contains(call->method) && (call->method == "to_string" || call->method == "to_vec");
    const auto* call = value.as<Expr::Call>();
    if (!call || !call->callee->is<Expr::Path>())
        return false;
    const std::string name = segs(resolve_self(call->callee->as<Expr::Path>()->segments));
    if (name == "String::from" || name == "Vec::from")
        return !fns.contains(name);
    // A function of the program's own that gives a value of a named type (not a reference, nor a type that an alias
    // or a parameter names).
    const auto function = fns.find(name);
    if (function == fns.end() || generic_parameters.contains(function->second) ||
        generic_impls.contains(function->second))
        return false;
    const auto result = result_types.find(function->second);
    const auto* declared = result == result_types.end() ? nullptr : result->second->as<parser::Type::Path>();
    return declared && !aliases.contains(declared->name) && declared->name != "Self";
}

std::optional<Holding> Compiler::kept_temporary_borrow(const Expr& value, bool extended) const {
    // Whether a call of the program's function keeps a borrow of a temporary of this statement through an argument
    // that its signature ties the result to as a whole: a `&` of a value made there (a `clone` of a value of its own
    // or of a `&String` too, and any call that surely gives a value of its own), or what itself keeps such a borrow.
    // `shift` is the place of the first parameter other than `self` among `args`.
    const auto fresh = [&](const Expr& made) {
        if (makes_value(made))
            return true;
        const auto* call = made.as<Expr::MethodCall>();
        if (!call)
            return false;
        // A clone of a reference may be the reference (`&str`, and what holds a value that is not `Clone`).
        if ((call->method == "clone" || call->method == "to_owned") && !function_names.contains(call->method)) {
            const Holding receiver = holding_before_compiling(*call->receiver);
            const auto text = inferred_receivers.find(call);
            const std::string_view type = text == inferred_receivers.end() ? "" : std::string_view(text->second);
            // A `&str`'s `to_owned` is a `String`, where the `&` is not one of a `&&str` (what a `&str` parameter
            // refers to is not told).
            const bool owner = receiver.kind == Kind::Owned;
            const bool through = is_reference(receiver) && inner(receiver).kind == Kind::Owned;
            const auto clone = inferred_clones.find(call);
            if (through && clone != inferred_clones.end())
                return clone->second;
            if (!call->args.empty())
                return false;
            // A text that the holdings take for a value of its own may be a `&str` (a literal), whose clone is a
            // `&str` again.
            if (call->method == "clone")
                return (owner && type != terms::STR && type != terms::TEXT) || (through && type == terms::STRING);
            const bool of_str = type == terms::STR && is_reference(receiver) && inner(receiver).kind == Kind::Unknown;
            return owner || (through && (type == terms::STRING || type == terms::STR)) || of_str;
        }
        return holding_before_compiling(made).kind == Kind::Owned;
    };
    const auto kept_by_arguments = [&](uint32_t function, std::span<const Expr> args, size_t shift) {
        const auto lends = lent_results.find(function);
        if (lends == lent_results.end())
            return false;
        return std::ranges::any_of(lends->second.whole, [&](size_t at) {
            if (at + shift >= args.size())
                return false;
            const Expr& given = args[at + shift];
            const auto* borrow = given.as<Expr::Unary>();
            if (borrow && borrow->op.starts_with('&'))
                return fresh(*borrow->operand) || kept_temporary_borrow(given, false).has_value();
            return kept_temporary_borrow(given, false).has_value();
        });
    };
    // A `&` of a value that the statement makes keeps it where Rust does not extend the temporary: in an assignment
    // and among a call's arguments.
    const auto* unary = value.as<Expr::Unary>();
    if (unary && unary->op.starts_with('&') && !extended && makes_value(*unary->operand))
        return reference(Kind::Shared, {});
    // So does a `&` of a part of one, by an index (`&name()[..]`).
    const auto* part = unary && unary->op.starts_with('&') ? unary->operand->as<Expr::Index>() : nullptr;
    if (part && !extended && makes_value(*part->base))
        return reference(Kind::Shared, {});
    // A block's tail keeps its temporaries to the end of the statement around the block.
    if (const auto* inner = value.as<Expr::Block>()) {
        const Expr* tail = tail_in_sight(inner->block);
        return tail ? kept_temporary_borrow(*tail, extended) : std::nullopt;
    }
    // A tuple, an array or a struct literal keeps what its parts keep: in a `let`, a `&` written there is extended.
    if (const auto* parts = value.as<Expr::Tuple>()) {
        std::vector<Holding> kept;
        bool keeps = false;
        for (const Expr& part : parts->elems) {
            const std::optional<Holding> each = kept_temporary_borrow(part, extended);
            keeps = keeps || each;
            kept.push_back(each.value_or(Holding{}));
        }
        return keeps ? std::optional(tuple(std::move(kept))) : std::nullopt;
    }
    if (const auto* array = value.as<Expr::Array>()) {
        for (const Expr& element : array->elems) {
            if (const std::optional<Holding> kept = kept_temporary_borrow(element, extended))
                return owned(Holder::List, *kept);
        }
        return std::nullopt;
    }
    // The elements of a `vec!` are a call's arguments.
    if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->args.empty()) {
        const auto* repeat = macro->repeats ? macro->args.front().as<Expr::Repeat>() : nullptr;
        for (const Expr& element : repeat ? std::span(&*repeat->value, 1) : std::span(macro->args)) {
            if (const std::optional<Holding> kept = kept_temporary_borrow(element, false))
                return owned(Holder::List, *kept);
        }
        return std::nullopt;
    }
    // A `&` of a chain that keeps a borrow keeps it: only that `&` is extended, not the temporary below.
    if (unary && unary->op.starts_with('&')) {
        const std::optional<Holding> kept =
            unary->operand->is<Expr::MethodCall>() ? kept_temporary_borrow(*unary->operand) : std::nullopt;
        return kept ? std::optional(reference(Kind::Shared, *kept)) : std::nullopt;
    }
    if (const auto* call = value.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const std::string made = segs(resolve_self(call->callee->as<Expr::Path>()->segments));
        // So does what `Some` or `Ok` wraps.
        if ((made == "Some" || made == "Ok") && call->args.size() == 1 && !fns.contains(made)) {
            const std::optional<Holding> kept = kept_temporary_borrow(call->args.front(), extended);
            return kept ? std::optional(owned(made == "Some" ? Holder::Option : Holder::Result, *kept)) : std::nullopt;
        }
        // A function of the program's own whose result borrows a parameter that is given there a `&` of a
        // temporary; a method called by its path is given its receiver first (`W::pick(&w, &s.clone())`).
        const auto function = fns.find(made);
        if (function == fns.end())
            return std::nullopt;
        const auto parameters = parameter_types.find(function->second);
        const bool method =
            parameters != parameter_types.end() && !parameters->second.empty() && !parameters->second.front();
        if (!kept_by_arguments(function->second, call->args, method ? 1 : 0))
            return std::nullopt;
        const Holding result = holding_before_compiling(value);
        return holds_reference(result) || result.holder == Holder::Iterator ? std::optional(result) : std::nullopt;
    }
    if (const auto* literal = value.as<Expr::StructLit>()) {
        const bool keeps = std::ranges::any_of(literal->fields, [&](const Expr::NamedField& field) {
            return kept_temporary_borrow(field.value, extended).has_value();
        });
        return keeps ? std::optional(owned(Holder::Record)) : std::nullopt;
    }
    if (!value.is<Expr::MethodCall>())
        return std::nullopt;
    std::vector<const Expr*> calls;
    const Expr* base = &value;
    while (const auto* call = base->as<Expr::MethodCall>()) {
        calls.push_back(base);
        base = &*call->receiver;
    }
    // A field, an element or a `*` of a `RefCell`'s guard is a place in what the guard holds, which the lenders of
    // that place's type borrow as they borrow the guard: the type comes from what the guard holds, step by step.
    std::string guarded;
    if (base->is<Expr::Field, Expr::Index, Expr::Unary>()) {
        std::vector<const Expr*> steps;
        const Expr* at = base;
        while (true) {
            if (const auto* field = at->as<Expr::Field>())
                steps.push_back(at), at = &*field->base;
            else if (const auto* index = at->as<Expr::Index>())
                steps.push_back(at), at = &*index->base;
            else if (const auto* unary = at->as<Expr::Unary>(); unary && unary->op == "*")
                steps.push_back(at), at = &*unary->operand;
            else
                break;
        }
        const auto* call = at->as<Expr::MethodCall>();
        const auto guard =
            !call || function_names.contains(call->method) ? inferred_guards.end() : inferred_guards.find(call);
        if (guard != inferred_guards.end())
            guarded = guard->second;
        for (const Expr* step : std::views::reverse(steps)) {
            if (guarded.empty())
                break;
            guarded = projected_type(guarded, *step);
        }
    }

    // What the start of the chain makes: a temporary of a kind whose lenders are known, or something else. What `?`
    // takes out of a function's `Result` or `Option` is a temporary too.
    Made temporary = Made::Nothing;
    std::string_view record;
    if (!guarded.empty()) {
        const std::string_view name = std::string_view(guarded).substr(0, guarded.find('<'));
        const Made library = guarded.starts_with('[') ? Made::List : made_of_type(name);
        record = library != Made::Nothing ? "" : own_type_named(name);
        temporary = library != Made::Nothing ? library : !record.empty() ? Made::Own : Made::Nothing;
    }
    const auto made_by_function = [&](const parser::Type* result, bool payload) {
        const auto* declared = result ? result->as<parser::Type::Path>() : nullptr;
        if (declared && payload) {
            const bool optional = declared->name == "Result" || declared->name == "Option";
            declared = optional && !declared->args.empty() ? declared->args.front().as<parser::Type::Path>() : nullptr;
        }
        if (!declared)
            return;
        record = own_type_named(declared->name);
        temporary = record.empty() ? made_of_type(declared->name) : Made::Own;
    };
    // A call whose result keeps a borrow of a temporary through its arguments starts a chain that keeps it.
    const std::optional<Holding> started = base->is<Expr::Call>() ? kept_temporary_borrow(*base, false) : std::nullopt;
    const bool taken_out = base->is<Expr::Try>();
    if (taken_out)
        base = &*base->as<Expr::Try>()->expr;
    if (!guarded.empty()) {
        // Made above, from what the guard holds.
    } else if (const auto* macro = base->as<Expr::Macro>(); macro && !taken_out)
        temporary = macro->name == "format" ? Made::Text : macro->name == "vec" ? Made::List : Made::Nothing;
    else if (const auto* literal = base->as<Expr::StructLit>(); literal && !taken_out) {
        record = own_type_named(resolve_self(literal->path).back());
        temporary = record.empty() ? Made::Nothing : Made::Own;
    } else if (const auto* call = base->as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const Segments path = resolve_self(call->callee->as<Expr::Path>()->segments);
        const std::string name = segs(path);
        constexpr std::string_view MAKERS[] = {"String::from",   "String::new",   "String::with_capacity",
                                               "Vec::new",       "Vec::from",     "Vec::with_capacity",
                                               "HashMap::new",   "HashMap::from", "BTreeMap::new",
                                               "BTreeMap::from", "HashSet::from", "BTreeSet::from"};
        if (const auto function = fns.find(name); function != fns.end()) {
            const auto result = result_types.find(function->second);
            if (!generic_parameters.contains(function->second) && !generic_impls.contains(function->second))
                made_by_function(result == result_types.end() ? nullptr : result->second, taken_out);
        } else if (!taken_out && std::ranges::contains(MAKERS, name)) {
            temporary = made_of_type(path.front());
        } else if (!taken_out && (name == "Box::new" || name == "Rc::new" || name == "Arc::new") &&
                   call->args.size() == 1) {
            // What a holder holds is reached through it; one that holds a holder (a cell) is not followed.
            const Holding held = holding_of(call->args.front());
            temporary =
                held.kind == Kind::Owned && held.holder == Holder::None && held.inner ? Made::Nothing : Made::Holder;
        } else if (!taken_out && name == "RefCell::new" && call->args.size() == 1) {
            temporary = Made::Cell;
        }
    }
    constexpr std::string_view MAKING[] = {"to_string", "to_owned", "to_vec", "clone", "collect"};
    // A `RefCell`'s guard is a temporary too, which the lenders of what it holds borrow: of a `String`, a list, an
    // `Option` or a value of the program's own type. One of a `&str` lends what lives longer; any other is not
    // followed.
    const auto guard_of = [&](const Expr::MethodCall& call) {
        const auto guard = function_names.contains(call.method) ? inferred_guards.end() : inferred_guards.find(&call);
        if (guard == inferred_guards.end())
            return Made::Nothing;
        const std::string_view held = guard->second;
        if (held.starts_with('['))
            return Made::List;
        const std::string_view name = held.substr(0, held.find('<'));
        // The library's `Option` and `Result` are enums that the compiler knows beside the program's own.
        const auto library = enums.find(name);
        if (library != enums.end() && library->second <= code::ORDERING)
            return made_of_type(name);
        if (const std::string_view own = own_type_named(name); !own.empty()) {
            record = own;
            return Made::Own;
        }
        return made_of_type(name);
    };
    if (temporary == Made::Nothing && !started && std::ranges::none_of(calls, [&](const Expr* each) {
            const auto& call = *each->as<Expr::MethodCall>();
            return std::ranges::contains(MAKING, call.method) || inferred_guards.contains(&call) ||
                   (function_names.contains(call.method) && !call.args.empty());
        }))
        return std::nullopt;

    // Along the chain, from the start: the kind of temporary that each call makes, whether the references that its
    // value holds lend from a temporary of this statement, and whether it is an iterator that borrows one.
    bool lent = started && holds_reference(*started);
    bool walks = started && started->holder == Holder::Iterator;
    Holding made;
    bool told = false; // `made` is what this walk worked out of an `Option`'s lender, which the holdings did not know
    bool references = false; // an `Option`'s payload or an iterator's items are references into the temporary
    bool handed = false;     // so, handed on by an adapter's closure, which the holdings do not follow
    bool enumerated = false; // an `enumerate`'s items, whose second parts are such references
    const auto clones_text = [&](const Expr::MethodCall& call) {
        const auto found = inferred_receivers.find(&call);
        return found != inferred_receivers.end() && found->second == terms::STRING;
    };
    for (const Expr* each : std::views::reverse(calls)) {
        const auto& call = *each->as<Expr::MethodCall>();
        const std::string& method = call.method;
        const Holding receiver = holding_before_compiling(*call.receiver);
        const Holding before = std::exchange(made, holding_before_compiling(*each));
        const bool iterates = made.holder == Holder::Iterator;
        const bool was_handed = std::exchange(handed, false);
        const bool had_references = std::exchange(references, false);
        const bool was_enumerated = std::exchange(enumerated, false);
        if (function_names.contains(method)) {
            // A method of the program's own lends from the temporary that it is called on, or from what its receiver
            // borrows of one, where its signature leaves what its result borrows to elision with `&self`, and from an
            // argument that it ties its result to; any other is not followed.
            const Holding called_on = target(receiver);
            const Local* local = local_named_by(*call.receiver);
            const std::string owner = temporary == Made::Own               ? std::string(record)
                                      : called_on.holder == Holder::Record ? std::string(called_on.record)
                                      : !local                             ? std::string()
                                      : local->name == "self" && fn_state.around.self_type ? *fn_state.around.self_type
                                                                                           : local->record;
            const auto function = owner.empty() ? fns.end() : fns.find(base::format("{}::{}", owner, method));
            const auto lends = function == fns.end() ? lent_results.end() : lent_results.find(function->second);
            if (lends == lent_results.end() || generic_impls.contains(function->second))
                return std::nullopt;
            const bool from_self = !lends->second.parameter && (temporary == Made::Own || lent);
            if (!from_self && !kept_by_arguments(function->second, call.args, 0))
                return std::nullopt;
            lent = true;
            walks = iterates;
        } else if (temporary == Made::Cell && (method == "borrow" || method == "borrow_mut")) {
            // The guard borrows the cell.
            lent = true;
            made = reference(Kind::Shared, {});
        } else if (lends_from(temporary, method)) {
            lent = true;
            walks = iterates;
            references = !std::ranges::contains(WALKS_VALUES, method);
            // What an `Option`'s or a `Result`'s lenders give, which the holdings do not tell of a guard's: one of a
            // reference, or an iterator, into it; and what takes that payload out, or hands it on, gives after.
            told = temporary == Made::Optional && !iterates;
            if (told && !holds_reference(made) && method.starts_with("iter"))
                walks = true;
            else if (told && !holds_reference(made))
                made = owned(made.holder == Holder::Result ? Holder::Result : Holder::Option,
                             reference(method.ends_with("_mut") ? Kind::Unique : Kind::Shared, {}));
        } else if ((lent || walks) && (keeps_borrows(method) || lends(method))) {
            // An iterator over what a borrow reaches (`chars` of a `&str`) borrows what that does.
            walks = iterates && (walks || (lent && lends(method)));
            told = told && !walks && is_optional(before);
            if (told && !holds_reference(made))
                made = std::ranges::contains(TAKES_PAYLOAD, method) ? inner(before) : before;
            // Items that a closure handed on as references stay so through the adapters that pass them on, and in
            // what gives one of them or collects them into a list.
            references = had_references && (keeps_borrows(method) ? method != "enumerate" && method != "collect"
                                                                  : !std::ranges::contains(WALKS_VALUES, method));
            enumerated = iterates && ((had_references && method == "enumerate") ||
                                      (was_enumerated && std::ranges::contains(PASSES_WALK, method)));
            handed = was_handed && had_references && !told && keeps_borrows(method) && method != "enumerate" &&
                     before.holder == Holder::Iterator;
            if (handed && !holds_reference(made)) {
                const Holding item = items_of(before);
                if (made.holder == Holder::Iterator)
                    made = before;
                else if (std::ranges::contains(GIVES_ONE_ITEM, method))
                    made = owned(Holder::Option, item);
                else if (method == "collect" && made.kind == Kind::Owned && made.holder == Holder::List &&
                         (!made.inner || made.inner->kind == Kind::Unknown))
                    made = owned(Holder::List, item);
            }
        } else if ((lent || walks) && (std::ranges::contains(REMAKES_ITEMS, method) ||
                                       std::ranges::contains(PAYLOAD_BY_CLOSURE, method))) {
            // What a closure gives back of what it is given is still a borrow of the temporary.
            const bool by_closure =
                std::ranges::contains(ITEMS_BY_CLOSURE, method) || std::ranges::contains(PAYLOAD_BY_CLOSURE, method);
            handed = (had_references || was_enumerated) && by_closure && call.args.size() == 1 &&
                     gives_back_its_argument(call.args.front(), function_names, method == "flat_map", was_enumerated);
            lent = references = handed;
            walks = walks && iterates;
            // The holdings do not follow a closure's result before compiling: it is a reference, in the `Option`
            // or among the items.
            told = handed && !iterates;
            if (handed && !holds_reference(made))
                made = iterates ? iterator(reference(Kind::Shared, {}))
                                : owned(before.holder == Holder::Result ? Holder::Result : Holder::Option,
                                        reference(Kind::Shared, {}));
        } else {
            lent = walks = told = false;
        }
        // A clone of a value of its own is one of the same kind; of a reference it may be the reference (`&str`, a
        // slice, and what holds a value that is not `Clone`): of a `&String` it is surely a `String`.
        if (method == "to_string" || (method == "to_owned" && call.receiver->is<Expr::Str>()))
            temporary = Made::Text;
        else if (method == "to_vec")
            temporary = Made::List;
        else if (method == "clone" && receiver.kind == Kind::Owned)
            temporary = receiver.holder == Holder::List  ? Made::List
                        : receiver.holder == Holder::Map ? Made::Map
                        : is_optional(receiver)          ? Made::Optional
                        : clones_text(call)              ? Made::Text
                                                         : Made::Nothing;
        else if (method == "clone" && is_reference(receiver) && inner(receiver).kind == Kind::Owned) {
            // Through a `&`, a list, a map or an `Option` is cloned into a value of its own where inference tells
            // that what it holds is `Clone`.
            const auto clone = inferred_clones.find(&call);
            const Holding& of = inner(receiver);
            const bool value = clone != inferred_clones.end() && clone->second;
            temporary = clones_text(call)           ? Made::Text
                        : !value                    ? Made::Nothing
                        : of.holder == Holder::List ? Made::List
                        : of.holder == Holder::Map  ? Made::Map
                        : is_optional(of)           ? Made::Optional
                                                    : Made::Nothing;
        } else if (method == "collect" && call.turbofish)
            temporary = made_of_type(call.turbofish->name());
        else
            temporary = guard_of(call);
    }
    if (!walks && !(lent && holds_reference(made)))
        return std::nullopt;
    return made;
}

std::string Compiler::projected_type(std::string_view type, const Expr& step) const {
    // A `*` of the guard reaches what it holds.
    if (step.is<Expr::Unary>())
        return std::string(type);
    const std::string_view name = type.substr(0, type.find('<'));
    if (const auto* index = step.as<Expr::Index>()) {
        // An element of a list, or a part of it by a range, which is a slice of the same elements.
        std::vector<std::string_view> parts = type.starts_with('[') ? parts_between(type, '[', ']')
                                              : name == "Vec" || name == "VecDeque"
                                                  ? parts_between(type.substr(name.size()), '<', '>')
                                                  : std::vector<std::string_view>{};
        if (parts.empty())
            return {};
        return index->index->is<Expr::Range>() ? base::format("[{}]", parts.front()) : std::string(parts.front());
    }
    const auto* field = step.as<Expr::Field>();
    if (!field)
        return {};
    if (type.starts_with('(')) {
        const std::vector<std::string_view> parts = parts_between(type, '(', ')');
        size_t at = 0;
        const auto [end, failed] = std::from_chars(field->name.data(), field->name.data() + field->name.size(), at);
        return failed == std::errc{} && end == field->name.data() + field->name.size() && at < parts.size()
                   ? std::string(parts[at])
                   : std::string();
    }
    // A field of the program's own struct, as it declares it, with what the type parameters of a generic one stand
    // for in place of their names.
    const auto info = structs.find(name);
    if (info == structs.end() || !info->second.field_types)
        return {};
    const auto position = std::ranges::find(info->second.fields, field->name);
    if (position == info->second.fields.end())
        return {};
    const std::string declared = type_text((*info->second.field_types)[size_t(position - info->second.fields.begin())]);
    const auto parameters = type_parameters.find(name);
    if (parameters == type_parameters.end() || parameters->second.empty())
        return name.size() == type.size() ? declared : std::string();
    const std::vector<std::string_view> arguments = parts_between(type.substr(name.size()), '<', '>');
    if (arguments.size() != parameters->second.size())
        return {};
    std::string projected;
    for (size_t at = 0; at < declared.size();) {
        const auto word = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        };
        size_t end = at;
        while (end < declared.size() && word(declared[end]))
            ++end;
        if (end == at) {
            projected += declared[at++];
            continue;
        }
        const std::string_view name_there = std::string_view(declared).substr(at, end - at);
        const auto parameter = std::ranges::find(parameters->second, name_there);
        projected += parameter == parameters->second.end() ? name_there
                                                           : arguments[size_t(parameter - parameters->second.begin())];
        at = end;
    }
    return projected;
}

const std::string* Compiler::parameter_place(const Expr& place) const {
    const Expr* at = &place.place_root({.derefs = true});
    // The parameters are the first scope's locals, and so are a closure's captures.
    const std::string* name = at->plain_name();
    const Local* local = name && !fn_state.scopes.empty() ? lookup(*name) : nullptr;
    return local && std::ranges::any_of(fn_state.scopes.front(), [&](const Local& each) { return &each == local; })
               ? name
               : nullptr;
}

bool Compiler::kept_beyond_block(std::string_view name, NextUse after, bool in_arm, parser::Label label) const {
    const std::vector<WalkedBlock>& blocks = fn_state.walked_blocks;
    if (blocks.empty() ||
        (!in_arm && declared_among(std::span(blocks.back().block->stmts).first(blocks.back().at), name)))
        return false;
    if (after == NextUse::Hidden)
        after = NextUse::Nothing;
    // From the block of the assignment outward: the statement of each block that holds the one inside it, a loop's
    // next turn where the inner block is the loop's body, and the statements after that statement, until the block
    // that declares the name.
    for (size_t inner = blocks.size() - (in_arm ? 0 : 1); inner > 0; --inner) {
        const WalkedBlock& outer = blocks[inner - 1];
        const std::span<const parser::Stmt> statements = outer.block->stmts;
        const Expr* holding = nullptr;
        if (outer.at == statements.size())
            holding = outer.block->tail ? &*outer.block->tail : nullptr;
        else if (const auto* let = statements[outer.at].as<parser::Stmt::Let>()) {
            if (binds(let->pat, name) || let->else_block)
                return false;
            holding = let->init ? &*let->init : nullptr;
        } else if (const auto* plain = statements[outer.at].as<parser::Stmt::Expr>())
            holding = &plain->expr;
        // Another binding of the name anywhere in that statement is not followed.
        if (!holding || binds_inside(*holding, name))
            return false;
        // An arm's body is no loop's. A labeled `break` or `continue` leaves each loop up to the one that it names.
        const Expr* loop = inner < blocks.size() ? loop_with_body(*holding, *blocks[inner].block) : nullptr;
        if (loop && label && *label_of_loop(*loop) != label)
            loop = nullptr;
        else if (loop)
            label.reset();
        if (loop && after == NextUse::Breaks)
            after = NextUse::Nothing;
        else if (loop) {
            // The next turn: a `while`'s condition, then the body up to the statement that gave the borrow.
            const Expr* again = nullptr;
            if (const auto* each = loop->as<Expr::While>())
                again = &*each->cond;
            else if (const auto* each = loop->as<Expr::WhileLet>())
                again = &*each->scrutinee;
            if (again && expr_names(*again).contains(name))
                return true;
            // The statement that holds the assignment is walked again, up to it.
            const parser::Block& body = *blocks[inner].block;
            const std::span<const parser::Stmt> before = std::span(body.stmts).first(blocks[inner].at);
            const Expr* again_holding =
                blocks[inner].at < body.stmts.size() ? statement_value(body.stmts[blocks[inner].at]) : tail_of(body);
            const NextUse turn = next_use(before, nullptr, name);
            const NextUse held = turn == NextUse::Nothing && again_holding ? first_touch(*again_holding, name) : turn;
            if (turn == NextUse::Used || held == NextUse::Used)
                return true;
            // A path through that statement which leaves the binding as it was (a loop that runs no turn) goes on
            // to the rest of the body.
            if (turn == NextUse::Nothing && held == NextUse::Nothing && blocks[inner].at < body.stmts.size() &&
                next_use(std::span(body.stmts).subspan(blocks[inner].at + 1), tail_of(body), name) == NextUse::Used)
                return true;
            after = NextUse::Nothing;
        }
        // A `break` or a `continue` skips the rest of each block up to its loop's body; otherwise the rest of the
        // statement that holds the inner block comes first.
        if (const NextUse within = after == NextUse::Nothing && inner < blocks.size()
                                       ? used_after_within(*holding, *blocks[inner].block, name)
                                       : NextUse::Nothing;
            within != NextUse::Nothing)
            return within == NextUse::Used;
        if (after == NextUse::Nothing) {
            const NextUse rest = outer.at == statements.size()
                                     ? NextUse::Nothing
                                     : next_use(statements.subspan(outer.at + 1),
                                                outer.block->tail ? &*outer.block->tail : nullptr, name, &label);
            if (rest == NextUse::Used)
                return true;
            if (rest == NextUse::Gone || rest == NextUse::Ends)
                return false;
            after = rest == NextUse::Hidden ? NextUse::Nothing : rest;
        }
        if (declared_among(statements.first(outer.at), name))
            return false;
    }
    return false;
}

Outcome<void> Compiler::check_temporary_borrow(std::span<const parser::Stmt> statements, size_t at,
                                               const Expr* tail) const {
    if (at == statements.size())
        return tail ? check_assigned_borrow(*tail, {}, nullptr, false) : Outcome<void>{};
    if (const auto* plain = statements[at].as<parser::Stmt::Expr>())
        return check_assigned_borrow(plain->expr, statements.subspan(at + 1), tail, false);
    // A `let` whose bindings keep the borrow.
    const auto* let = statements[at].as<parser::Stmt::Let>();
    const std::optional<Holding> kept = let && let->init ? kept_temporary_borrow(*let->init) : std::nullopt;
    if (!kept)
        return {};
    Names keeping;
    keeping_names(let->pat, *kept, keeping);
    for (const std::string& name : keeping) {
        if (next_use(statements.subspan(at + 1), tail, name) == NextUse::Used)
            return error_on_line(let->init->is<Expr::Block>() ? line_of_value(*let->init, let->line) : let->line,
                                 kept_and_used(name));
    }
    return {};
}

Outcome<void> Compiler::check_unbraced_borrow(const Expr& body) const {
    return check_assigned_borrow(body, {}, nullptr, true);
}

Outcome<void> Compiler::check_assigned_borrow(const Expr& given, std::span<const parser::Stmt> later, const Expr* tail,
                                              bool in_arm) const {
    // An assignment to a binding, or to a field or an element of one, which then keeps it as a whole.
    const auto* assign = given.as<Expr::Assign>();
    const Expr* place = nullptr;
    uint32_t line = !assign                            ? 0
                    : assign->value->is<Expr::Block>() ? line_of_value(*assign->value, assign->line)
                                                       : assign->line;
    if (assign && assign->op == "=" && kept_temporary_borrow(*assign->value, false))
        place = &*assign->target;
    // A collection's method that keeps what it is given, called on a binding or on a field or element of one.
    // Of a `String`'s of these names, none is given a borrow.
    constexpr std::string_view STORES[] = {"push", "push_back", "push_front", "insert"};
    const auto* call = given.as<Expr::MethodCall>();
    if (call && std::ranges::contains(STORES, call->method) && !function_names.contains(call->method) &&
        std::ranges::any_of(call->args,
                            [&](const Expr& each) { return kept_temporary_borrow(each, false).has_value(); })) {
        place = &*call->receiver;
        line = call->line;
    }
    // A place reached from a parameter is the caller's, which lives on after the function returns; of a closure, so
    // is one reached from what it captures.
    const auto callers = [&](std::string_view parameter) {
        return error_on_line(
            line, base::format("'{}' {}: bu deyimin sonunda bırakılan geçici bir değerden ödünç alamaz; geçici değeri "
                               "dışarıda yapın ya da kendi değerini verin",
                               parameter,
                               fn_state.body ? "parametresinden erişilen yer işlevi çağıranındır"
                                             : "kapanışın dışındandır (parametresi ya da yakaladığı bir değer)"));
    };
    if (const std::string* parameter = place ? parameter_place(*place) : nullptr)
        return callers(*parameter);
    if (!place)
        return {};
    // A place reached through a local that refers to it (a `*` of it, or a `&mut` that a method is called on) keeps
    // the borrow in the local and in the binding that the local refers to, whose type holds the same lifetime.
    std::vector<std::string_view> keeping;
    const std::string* name = place_root(*place);
    const std::string* through = place->place_root({.derefs = true}).plain_name();
    // A `RefCell`'s guard made there (`c.borrow_mut().push(..)`, `*c.borrow_mut() = ..;`) writes into the cell,
    // whose type then holds the borrow. A method's receiver is made before its arguments, so its guard is dropped
    // after their temporaries, a use of what it holds.
    if (!name && !through) {
        const Expr* at = place;
        bool guarded = false;
        while (true) {
            if (const auto* unary = at->as<Expr::Unary>(); unary && unary->op == "*")
                at = &*unary->operand;
            else if (const auto* part = at->as<Expr::Field>())
                at = &*part->base;
            else if (const auto* part = at->as<Expr::Index>())
                at = &*part->base;
            else if (const auto* guard = at->as<Expr::MethodCall>();
                     guard && !function_names.contains(guard->method) && inferred_guards.contains(guard))
                at = &*guard->receiver, guarded = true;
            else
                break;
        }
        if (guarded && call && place == &*call->receiver)
            return error_on_line(line, kept_and_used(shown(*place)));
        through = guarded ? at->plain_name() : nullptr;
    }
    const Local* local = through && *through != "self" ? lookup(*through) : nullptr;
    // A guard that a binding keeps is dropped at the end of its scope, or moved before: either is a use of what it
    // holds.
    if (local && local->guard)
        return error_on_line(line, kept_and_used(*through));
    if (!name && local)
        keeping.push_back(*through);
    else if (name)
        keeping.push_back(*name);
    if (local && (!name || is_reference(local->holds))) {
        std::vector<const std::string*> lenders = lenders_of(*through);
        while (!lenders.empty() && keeping.size() < 16) {
            const std::string* lender = lenders.back();
            lenders.pop_back();
            if (std::ranges::contains(keeping, std::string_view(*lender)))
                continue;
            keeping.push_back(*lender);
            std::ranges::copy(lenders_of(*lender), std::back_inserter(lenders));
        }
    }
    for (const std::string_view each : keeping) {
        // So is one that a local refers to (`let r = p;` of a parameter `p`).
        if (const Local* lender = each != keeping.front() ? lookup(each) : nullptr;
            lender && std::ranges::any_of(fn_state.scopes.front(), [&](const Local& one) { return &one == lender; }))
            return callers(each);
        parser::Label label;
        const NextUse next = next_use(later, tail, each, &label);
        if (next == NextUse::Used ||
            (next != NextUse::Gone && next != NextUse::Ends && kept_beyond_block(each, next, in_arm, label)))
            return error_on_line(line, kept_and_used(each));
        // A `break` or a `continue` in a branch after the assignment goes on at the loop that it leaves.
        std::vector<Jump> jumps;
        jumps_before_touch(later, tail, each, jumps);
        for (const Jump& jump : jumps) {
            if (kept_beyond_block(each, jump.kind, in_arm, jump.label))
                return error_on_line(line, kept_and_used(each));
        }
    }
    return {};
}

std::vector<const std::string*> Compiler::lenders_of(std::string_view name) const {
    const std::vector<WalkedBlock>& blocks = fn_state.walked_blocks;
    std::vector<const std::string*> found;
    if (blocks.empty())
        return found;
    // A local given a new value may refer elsewhere since.
    bool assigned = false;
    visit_block(*blocks.front().block, [&](const Expr& each) {
        const auto* assign = each.as<Expr::Assign>();
        const std::string* target = assign ? assign->target->plain_name() : nullptr;
        assigned = assigned || (target && *target == name);
    });
    if (assigned)
        return found;
    // What a `&`, a `&mut` or a chain of the library's methods is taken of, through fields, elements and `*`s; none
    // where the chain makes a value of its own or calls a method of the program's own. Of a branching form, what
    // each of its ways gives; of a call of the program's function, each argument whose place keeps what is written
    // through its result.
    // `hidden` are the names that the way down to `value` binds again, which are not those around the value given.
    const auto block_names = [](const parser::Block& block, Names names) {
        for (const parser::Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>())
                pat_names(let->pat, names);
        }
        return names;
    };
    const auto root = [&](this const auto& self, const Expr& value, const Names& hidden) -> void {
        if (const auto* branch = value.as<Expr::If>()) {
            if (branch->then_block.tail)
                self(*branch->then_block.tail, block_names(branch->then_block, hidden));
            if (branch->else_branch)
                self(*branch->else_branch, hidden);
            return;
        }
        if (const auto* branch = value.as<Expr::IfLet>()) {
            Names bound = hidden;
            pat_names(*branch->pat, bound);
            if (branch->then_block.tail)
                self(*branch->then_block.tail, block_names(branch->then_block, bound));
            if (branch->else_branch)
                self(*branch->else_branch, hidden);
            return;
        }
        if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms) {
                Names bound = hidden;
                pat_names(arm.pat, bound);
                self(arm.body, bound);
            }
            return;
        }
        if (const auto* block = value.as<Expr::Block>()) {
            if (block->block.tail)
                self(*block->block.tail, block_names(block->block, hidden));
            return;
        }
        if (const auto given = branch_values(value)) {
            Names bound = hidden;
            bound.merge(bound_inside(value));
            for (const Expr* each : *given)
                self(*each, bound);
            return;
        }
        if (const auto* call = value.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
            const auto function = fns.find(segs(resolve_self(call->callee->as<Expr::Path>()->segments)));
            const auto written = function == fns.end() ? written_through.end() : written_through.find(function->second);
            if (written == written_through.end())
                return;
            const auto parameters = parameter_types.find(function->second);
            const size_t shift =
                parameters != parameter_types.end() && !parameters->second.empty() && !parameters->second.front();
            for (const size_t at : written->second.parameters) {
                if (at + shift < call->args.size())
                    self(call->args[at + shift], hidden);
            }
            return;
        }
        // A method of the program's, which the record of what it is called on tells: a binding's, or what the
        // receiver holds (a call's result, a field, a unit struct).
        if (const auto* call = value.as<Expr::MethodCall>(); call && function_names.contains(call->method)) {
            const Local* local = local_named_by(*call->receiver);
            std::string owner = !local                                               ? std::string()
                                : local->name == "self" && fn_state.around.self_type ? *fn_state.around.self_type
                                                                                     : local->record;
            if (const Holding held = target(holding_of(*call->receiver));
                owner.empty() && held.holder == Holding::Holder::Record)
                owner = held.record;
            const auto function = owner.empty() ? fns.end() : fns.find(base::format("{}::{}", owner, call->method));
            if (function == fns.end())
                return;
            const auto written = written_through.find(function->second);
            // Of a generic impl, a `&mut` that `&mut self` lends, which names a type parameter of the impl's.
            const auto impl = generic_impls.find(function->second);
            const auto lends = lent_results.find(function->second);
            const auto result = result_types.find(function->second);
            const auto* given = result == result_types.end() ? nullptr : result->second->as<parser::Type::Ref>();
            const bool of_impl = impl != generic_impls.end() && lends != lent_results.end() && lends->second.unique &&
                                 given && given->mutable_ &&
                                 std::ranges::any_of(impl->second.generics, [&](const std::string& parameter) {
                                     return names_type(*given->inner, parameter);
                                 });
            if ((written != written_through.end() && written->second.self) || of_impl)
                self(*call->receiver, hidden);
            for (const size_t at :
                 written == written_through.end() ? std::vector<size_t>{} : written->second.parameters) {
                if (at < call->args.size())
                    self(call->args[at], hidden);
            }
            return;
        }
        const Expr* at = &value;
        if (const auto* unary = at->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
            at = &*unary->operand;
        constexpr std::string_view MAKING[] = {"clone",   "to_owned",  "to_vec", "cloned", "copied",
                                               "collect", "to_string", "into",   "take",   "replace"};
        bool made = false;
        visit(*at, [&](const Expr& each) {
            const auto* call = each.as<Expr::MethodCall>();
            made = made ||
                   (call && (std::ranges::contains(MAKING, call->method) || function_names.contains(call->method)));
        });
        if (made)
            return;
        const std::string* root = at->place_root({.derefs = true, .calls = true}).plain_name();
        if (root && *root != name && *root != "self" && lookup(*root) && !hidden.contains(*root) &&
            !binds_inside(value, *root))
            found.push_back(root);
    };
    // The innermost binding of the name: a `let` before the statement in its block, or the loop or `if let` whose
    // body the block is.
    for (size_t inner = blocks.size(); inner > 0; --inner) {
        const WalkedBlock& walked = blocks[inner - 1];
        const auto before = std::span(walked.block->stmts).first(std::min(walked.at, walked.block->stmts.size()));
        for (auto at = before.rbegin(); at != before.rend(); ++at) {
            const auto* let = at->as<parser::Stmt::Let>();
            if (let && binds(let->pat, name)) {
                if (let->init && !let->else_block)
                    root(*let->init, {});
                return found;
            }
        }
        if (inner == 1)
            break;
        const WalkedBlock& outer = blocks[inner - 2];
        const Expr* holding = outer.at < outer.block->stmts.size() ? statement_value(outer.block->stmts[outer.at])
                                                                   : tail_of(*outer.block);
        const Expr* given = nullptr;
        bool bound = false;
        if (!holding)
            continue;
        visit(*holding, [&](const Expr& each) {
            if (const auto* loop = each.as<Expr::For>(); loop && &loop->body == walked.block)
                bound = binds(*loop->pat, name), given = &*loop->iter;
            else if (const auto* branch = each.as<Expr::IfLet>(); branch && &branch->then_block == walked.block)
                bound = binds(*branch->pat, name), given = &*branch->scrutinee;
            else if (const auto* loop = each.as<Expr::WhileLet>(); loop && &loop->body == walked.block)
                bound = binds(*loop->pat, name), given = &*loop->scrutinee;
        });
        if (bound) {
            root(*given, {});
            return found;
        }
    }
    return found;
}

Outcome<void> Compiler::check_returned_borrow(const Expr& value) const {
    // What a branching form gives is what the branch taken gives, whose temporaries are dropped as the function
    // returns too.
    if (const auto given = branch_values(value)) {
        for (const Expr* each : *given)
            TRY(check_returned_borrow(*each));
        return {};
    }
    // Rust extends no temporary of a function's result: its `&`s of values made there are refused too (E0515).
    if (!kept_temporary_borrow(value, false))
        return {};
    uint32_t line = fn_state.line;
    bool found = false;
    visit(value, [&](const Expr& each) {
        std::visit(
            [&](const auto& form) {
                if constexpr (requires { form.line; }) {
                    if (!found)
                        line = form.line;
                    found = true;
                }
            },
            each.form);
    });
    return error_on_line(line, "dönen değer, işlevden çıkarken bırakılan geçici bir değerden ödünç alıyor: geçici "
                               "değeri işlevin dışında yapın ya da kendi değerini döndürün");
}

namespace {

// How a value borrows what a closure's parameter refers to: as a reference (or in an `Option` of one, which
// `unwrap` and the like take out), as a walk whose items are such references, or as one whose items are values of
// their own (which still borrows it).
// A value whose type holds such a reference elsewhere (a tuple, a list or a struct of them) is `Holds`.
enum class Lent : uint8_t { Nothing, Reference, Optional, Walk, WalkOfValues, Holds };

// Whether a written type holds a `&` whose lifetime elision leaves to the closure: not a `'static` one, nor one
// inside a callable's own signature.
bool holds_elided_reference(const parser::Type& type) {
    if (const auto* ref = type.as<parser::Type::Ref>())
        return ref->lifetime.empty() || ref->lifetime == "_" || holds_elided_reference(*ref->inner);
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return std::ranges::any_of(tuple->elems, holds_elided_reference);
    if (const auto* slice = type.as<parser::Type::Slice>())
        return holds_elided_reference(*slice->elem);
    const auto* path = type.as<parser::Type::Path>();
    return path && !path->callable && std::ranges::any_of(path->args, holds_elided_reference);
}

// Which of a function's arguments its result borrows, as its signature ties them to it: the receiver, where
// `receiver`, and those at `arguments`.
struct Ties {
    bool receiver = false;
    std::vector<size_t> arguments{};
};

// What a type that holds such a reference lends as a closure's result.
Lent lent_as_type(const parser::Type& type) {
    if (const auto* ref = type.as<parser::Type::Ref>(); ref && (ref->lifetime.empty() || ref->lifetime == "_"))
        return Lent::Reference;
    const auto* path = type.as<parser::Type::Path>();
    if (path && path->name == "Option" && path->args.size() == 1 && path->args.front().is<parser::Type::Ref>() &&
        holds_elided_reference(path->args.front()))
        return Lent::Optional;
    return holds_elided_reference(type) ? Lent::Holds : Lent::Nothing;
}

// What a field lends whose type names the lifetimes of a struct of the program's that is written without them
// (`w.s` of `w: Wrap`, `s: &'a str`): each of those is elided there, and only `'static` is not one of them.
Lent lent_as_held(const parser::Type& type) {
    if (const auto* ref = type.as<parser::Type::Ref>(); ref && ref->lifetime != "static")
        return Lent::Reference;
    const auto* path = type.as<parser::Type::Path>();
    if (path && path->name == "Option" && path->args.size() == 1 && path->args.front().is<parser::Type::Ref>() &&
        path->args.front().as<parser::Type::Ref>()->lifetime != "static")
        return Lent::Optional;
    const bool named = path && std::ranges::any_of(path->lifetimes, [](const std::string& l) { return l != "static"; });
    return named || lent_as_type(type) != Lent::Nothing ? Lent::Holds : Lent::Nothing;
}

// The patterns that bind names where `target` stands in `body`: those of a block's `let`s before the statement that
// holds it (not one whose value or `else` holds it), and that of an arm, an `if let`, a `while let` or a `for` whose
// body holds it.
std::vector<const Pat*> bound_around(const Expr& body, const Expr& target) {
    std::vector<const Pat*> bound;
    const auto holds = [&](const Expr& part) {
        bool found = false;
        visit(part, [&](const Expr& each) { found = found || &each == &target; });
        return found;
    };
    const auto block_holds = [&](const parser::Block& block) {
        bool found = false;
        visit_block(block, [&](const Expr& each) { found = found || &each == &target; });
        return found;
    };
    const auto in_block = [&](const parser::Block& block) {
        for (const parser::Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>()) {
                if ((let->init && holds(*let->init)) || (let->else_block && block_holds(*let->else_block)))
                    return;
                bound.push_back(&let->pat);
            } else if (const auto* plain = stmt.as<parser::Stmt::Expr>(); plain && holds(plain->expr))
                return;
        }
    };
    const auto body_of = [&](const parser::Block& block, const Pat* pat) {
        if (!block_holds(block))
            return;
        if (pat)
            bound.push_back(pat);
        in_block(block);
    };
    visit(body, [&](const Expr& each) {
        if (const auto* block = each.as<Expr::Block>())
            body_of(block->block, nullptr);
        else if (const auto* branch = each.as<Expr::If>())
            body_of(branch->then_block, nullptr);
        else if (const auto* branch = each.as<Expr::IfLet>())
            body_of(branch->then_block, &*branch->pat);
        else if (const auto* loop = each.as<Expr::Loop>())
            body_of(loop->body, nullptr);
        else if (const auto* loop = each.as<Expr::While>())
            body_of(loop->body, nullptr);
        else if (const auto* loop = each.as<Expr::WhileLet>())
            body_of(loop->body, &*loop->pat);
        else if (const auto* loop = each.as<Expr::For>())
            body_of(loop->body, &*loop->pat);
        else if (const auto* choice = each.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms) {
                if (holds(arm.body) || (arm.guard && holds(*arm.guard)))
                    bound.push_back(&arm.pat);
            }
        }
    });
    return bound;
}

struct ParameterLending {
    const Names& parameters; // those written as a `&` without a lifetime
    const Names& own_methods;
    // The parameters' written types.
    const std::map<std::string, const parser::Type*, std::less<>>& types;
    // The program's functions and methods ("Type::name"), what the result of each borrows and its type.
    const ByName<uint32_t>& functions;
    base::FunctionRef<std::optional<Ties>(uint32_t)> ties;
    const std::map<uint32_t, const parser::Type*>& result_types;
    // The declared type of a field of a struct of the program's that takes lifetimes, where its type is written
    // without them; none otherwise.
    base::FunctionRef<const parser::Type*(const parser::Type&, std::string_view)> elided_field;
    base::FunctionRef<bool(const parser::Type&)> elided; // such a struct itself, which holds what it borrows
    // The declared type of a field of a struct of the program's, however its type is written.
    base::FunctionRef<const parser::Type*(const parser::Type&, std::string_view)> field_of;
    // The patterns that bind names again around the value being read (a block's `let`s, an arm's, an `if let`'s):
    // a parameter's name that one of them binds is not the parameter there.
    mutable std::vector<const Pat*> shadowing{};

    // The same reading of other parameters, of those written types.
    ParameterLending with(const Names& others,
                          const std::map<std::string, const parser::Type*, std::less<>>& written) const {
        return {.parameters = others,
                .own_methods = own_methods,
                .types = written,
                .functions = functions,
                .ties = ties,
                .result_types = result_types,
                .elided_field = elided_field,
                .elided = elided,
                .field_of = field_of};
    }

    bool shadowed(std::string_view name) const {
        return std::ranges::any_of(shadowing, [&](const Pat* pat) { return binds(*pat, name); });
    }
    bool is_parameter(std::string_view name) const { return parameters.contains(name) && !shadowed(name); }
    const parser::Type* written_type(std::string_view name) const {
        const auto found = types.find(name);
        return found == types.end() || shadowed(name) ? nullptr : found->second;
    }

    // What `read` finds with the names of those patterns bound again.
    template <typename Read>
    const Expr* under(std::span<const Pat* const> patterns, Read read) const {
        const size_t before = shadowing.size();
        shadowing.insert(shadowing.end(), patterns.begin(), patterns.end());
        const Expr* found = read();
        shadowing.resize(before);
        return found;
    }

    // An `Option`'s methods that give its payload on in an `Option` or a `Result`.
    static constexpr std::string_view KEEPS_PAYLOAD[] = {"or",   "xor", "or_else", "ok_or",  "ok_or_else", "as_ref",
                                                         "take", "zip", "inspect", "as_mut", "as_deref"};

    // The type of a field that a struct written without its lifetimes holds by them, where it is a struct of the
    // program's that takes lifetimes (`w.inner` of `inner: Inner<'a>`), and so on inward: its lifetimes are those
    // elided ones, and so are its fields'.
    const parser::Type* held_by_lifetimes(const Expr& value) const {
        const auto* field = value.as<Expr::Field>();
        if (!field)
            return nullptr;
        const parser::Type* base = type_of(*field->base);
        while (base && base->is<parser::Type::Ref>())
            base = &*base->as<parser::Type::Ref>()->inner;
        const parser::Type* held = base ? elided_field(*base, field->name) : nullptr;
        if (!held) {
            const parser::Type* outer = held_by_lifetimes(*field->base);
            held = outer ? field_of(*outer, field->name) : nullptr;
        }
        const auto* path = held ? held->as<parser::Type::Path>() : nullptr;
        return path && !path->lifetimes.empty() && lent_as_held(*held) == Lent::Holds ? held : nullptr;
    }

    // Whether a value is a walk where it is written, whatever it walks: a range, or what the library's methods that
    // begin a walk give (`iter`, `into_iter`, `chars`, `split`, ...), through the adapters.
    bool makes_walk(const Expr& value) const {
        if (value.is<Expr::Range>())
            return true;
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || own_methods.contains(call->method))
            return false;
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, call->method);
        };
        if (among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(LENDS_PIECES) || among(WALKS_VALUES) ||
            call->method == "into_iter" || call->method == "drain")
            return true;
        return (among(PASSES_WALK) || among(REMAKES_ITEMS) || call->method == "enumerate") &&
               makes_walk(*call->receiver);
    }

    // Whether the value's written type is an `Option`, through `&`s.
    bool is_option(const Expr& value) const {
        const parser::Type* type = type_of(value);
        while (type && type->is<parser::Type::Ref>())
            type = &*type->as<parser::Type::Ref>()->inner;
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        return path && path->name == "Option";
    }

    // The value's part that borrows a parameter, or none.
    const Expr* lending(const Expr& value) const {
        if (const auto* block = value.as<Expr::Block>())
            return block->block.tail ? tail_lending(block->block) : nullptr;
        if (const auto* branch = value.as<Expr::If>())
            return first_of(branch->then_block, branch->else_branch ? &*branch->else_branch : nullptr);
        if (const auto* branch = value.as<Expr::IfLet>()) {
            const Pat* bound[] = {&*branch->pat};
            if (const Expr* found = under(bound, [&] { return lending_tail(branch->then_block); }))
                return found;
            return branch->else_branch ? lending(*branch->else_branch) : nullptr;
        }
        if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms) {
                const Pat* bound[] = {&arm.pat};
                if (const Expr* found = under(bound, [&] { return lending(arm.body); }))
                    return found;
            }
            return nullptr;
        }
        if (const auto* parts = value.as<Expr::Tuple>()) {
            for (const Expr& part : parts->elems)
                if (const Expr* found = lending(part))
                    return found;
            return nullptr;
        }
        if (const auto* call = value.as<Expr::Call>(); call && call->args.size() == 1) {
            const auto* path = call->callee->as<Expr::Path>();
            const bool wraps = path && path->segments.size() == 1 &&
                               (path->segments.front() == "Some" || path->segments.front() == "Ok");
            if (wraps)
                return lending(call->args.front());
        }
        return lent(value) != Lent::Nothing ? &value : nullptr;
    }

    const Expr* lending_tail(const parser::Block& block) const { return block.tail ? tail_lending(block) : nullptr; }

    // A block's tail, or the name that it is where the block's last `let` of it gave it a borrow. The block's `let`s
    // bind their names again for the tail, and the earlier ones for each one's value.
    const Expr* tail_lending(const parser::Block& block) const {
        std::vector<const Pat*> bound;
        for (const parser::Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>())
                bound.push_back(&let->pat);
        }
        if (const Expr* found = under(bound, [&] { return lending(*block.tail); }))
            return found;
        const std::string* name = block.tail->plain_name();
        for (size_t at = block.stmts.size(); name && at-- > 0;) {
            const auto* let = block.stmts[at].as<parser::Stmt::Let>();
            if (!let || !binds(let->pat, *name))
                continue;
            bound.resize(std::ranges::find(bound, &let->pat) - bound.begin());
            const auto* bind = let->pat.as<Pat::Bind>();
            // rustc names the tail, which gives the borrow back.
            const bool lent = bind && bind->taken == Pat::Taken::Value && let->init && !let->ty &&
                              under(bound, [&] { return lending(*let->init); });
            return lent ? &*block.tail : nullptr;
        }
        return nullptr;
    }

    const Expr* first_of(const parser::Block& then_block, const Expr* otherwise) const {
        if (const Expr* found = lending_tail(then_block))
            return found;
        return otherwise ? lending(*otherwise) : nullptr;
    }

    // The written type of a parameter, of a part of a tuple, a list or a slice that it holds, of what a `*` of it
    // refers to, or of what an `Option`'s or a `Result`'s `unwrap` and the like take out of it.
    const parser::Type* type_of(const Expr& value) const {
        const auto looked_through = [](const parser::Type* type) {
            while (type && type->is<parser::Type::Ref>())
                type = &*type->as<parser::Type::Ref>()->inner;
            return type;
        };
        if (const std::string* name = value.plain_name())
            return written_type(*name);
        if (const auto* field = value.as<Expr::Field>()) {
            const auto* tuple = looked_through(type_of(*field->base));
            const auto* parts = tuple ? tuple->as<parser::Type::Tuple>() : nullptr;
            return parts ? tuple_part(*parts, field->name) : nullptr;
        }
        if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>())
            return indexed_element(looked_through(type_of(*index->base)));
        if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op == "*") {
            const auto* type = type_of(*unary->operand);
            const auto* ref = type ? type->as<parser::Type::Ref>() : nullptr;
            return ref ? &*ref->inner : nullptr;
        }
        if (const auto* call = value.as<Expr::MethodCall>()) {
            const auto* type = type_of(*call->receiver);
            // A `clone` through a `&` clones what it refers to.
            if (call->method == "clone" && call->args.empty()) {
                const auto* ref = type ? type->as<parser::Type::Ref>() : nullptr;
                return ref ? &*ref->inner : type;
            }
            const auto* held = looked_through(type);
            const auto* path = held ? held->as<parser::Type::Path>() : nullptr;
            const bool payload = path && (path->name == "Option" || path->name == "Result") && !path->args.empty() &&
                                 std::ranges::contains(TAKES_PAYLOAD, call->method) &&
                                 !own_methods.contains(call->method);
            return payload ? &path->args.front() : nullptr;
        }
        return nullptr;
    }

    // What a method or a function of the program's gives, as its signature ties its result to its receiver or to its
    // arguments: `receiver` lends what the receiver does.
    Lent lent_by_signature(std::optional<uint32_t> function, Lent receiver, std::span<const Expr> args) const {
        const std::optional<Ties> tied = function ? ties(*function) : std::nullopt;
        if (!tied)
            return Lent::Nothing;
        bool lending = tied->receiver && receiver != Lent::Nothing;
        for (const size_t at : tied->arguments)
            lending = lending || (at < args.size() && lent(args[at]) != Lent::Nothing);
        if (!lending)
            return Lent::Nothing;
        const parser::Type& result = *result_types.at(*function);
        const Lent form = lent_as_type(result);
        return form == Lent::Nothing ? Lent::Holds : form;
    }

    // Whether a closure given to an `Option`'s `map` or `and_then` gives back what its parameter, the payload,
    // borrows (`o.map(|s| s.trim())`): its result then borrows it too.
    bool payload_lent(const Expr& given) const {
        const auto* closure = given.as<Expr::Closure>();
        const auto* bind = closure && closure->params.size() == 1 ? closure->params[0].as<Pat::Bind>() : nullptr;
        const parser::Type* written =
            bind && !closure->param_types.empty() && closure->param_types[0] ? &*closure->param_types[0] : nullptr;
        if (!bind || bind->taken != Pat::Taken::Value || (written && !written->is<parser::Type::Ref>()) ||
            binds_inside(*closure->body, bind->name))
            return false;
        const Names payload{bind->name};
        const std::map<std::string, const parser::Type*, std::less<>> untyped;
        return with(payload, untyped).lending(*closure->body) != nullptr;
    }

    // What a closure given to a method of an `Option` or a `Result` gives back that borrows: its parameter, where that
    // is the payload that borrows (`payload`), or a parameter of the closure around it.
    Lent given_back(const Expr& given, bool payload) const {
        if (payload && payload_lent(given))
            return Lent::Reference;
        const auto* closure = given.as<Expr::Closure>();
        if (!closure)
            return Lent::Nothing;
        std::vector<const Pat*> bound;
        for (const Pat& param : closure->params)
            bound.push_back(&param);
        return under(bound, [&] { return lending(*closure->body); }) ? Lent::Reference : Lent::Nothing;
    }

    // Whether the value's written type is a `Result` whose payload is such a `&`.
    bool holds_lent_payload(const Expr& value) const {
        const parser::Type* type = type_of(value);
        while (type && type->is<parser::Type::Ref>())
            type = &*type->as<parser::Type::Ref>()->inner;
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        return path && path->name == "Result" && !path->args.empty() && path->args.front().is<parser::Type::Ref>() &&
               holds_elided_reference(path->args.front());
    }

    // The written type that the items of a walk, or the payload of an `Option`, are `&`s to, where the parameter's
    // type tells it: of a collection that `iter`, `keys`, `values`, `first` and the like lend, through the adapters
    // and the methods that hand such an item on, or of an `Option<&T>`.
    struct ReferredItem {
        const parser::Type* type;
        bool walk;
        bool by_lifetimes = false; // of a field that a struct written without its lifetimes holds by them
    };
    std::optional<ReferredItem> referred_item(const Expr& value) const {
        const auto looked_through = [](const parser::Type* type) {
            while (type && type->is<parser::Type::Ref>())
                type = &*type->as<parser::Type::Ref>()->inner;
            return type;
        };
        if (const auto* call = value.as<Expr::MethodCall>(); call && !own_methods.contains(call->method)) {
            const auto among = [&](std::span<const std::string_view> names) {
                return std::ranges::contains(names, call->method);
            };
            const parser::Type* held = looked_through(type_of(*call->receiver));
            // A field of such a struct: its lifetimes are elided ones.
            bool by_lifetimes = false;
            if (const auto* field = held ? nullptr : call->receiver->as<Expr::Field>()) {
                const parser::Type* base = looked_through(type_of(*field->base));
                held = base ? looked_through(elided_field(*base, field->name)) : nullptr;
                by_lifetimes = held != nullptr;
            }
            const auto* path = held ? held->as<parser::Type::Path>() : nullptr;
            const auto* slice = held ? held->as<parser::Type::Slice>() : nullptr;
            const bool sequence = path && path->args.size() == 1 &&
                                  (path->name == "Vec" || path->name == "VecDeque" || path->name == "HashSet" ||
                                   path->name == "BTreeSet");
            const bool map = path && path->args.size() == 2 && (path->name == "HashMap" || path->name == "BTreeMap");
            const parser::Type* element = slice ? &*slice->elem : sequence ? &path->args.front() : nullptr;
            const bool walks = call->method == "iter" || call->method == "iter_mut";
            if (element && (walks || among(LENDS_ONE) || among(LENDS_ONE_MUT)))
                return ReferredItem{element, walks, by_lifetimes};
            if (map && (call->method == "keys" || call->method == "values" || call->method == "values_mut"))
                return ReferredItem{&path->args[call->method == "keys" ? 0 : 1], true, by_lifetimes};
            if (map && (call->method == "get" || call->method == "get_mut"))
                return ReferredItem{&path->args[1], false, by_lifetimes};
            if (among(PASSES_WALK) || among(GIVES_ONE_ITEM)) {
                auto item = referred_item(*call->receiver);
                if (item && among(GIVES_ONE_ITEM))
                    item->walk = false;
                return item;
            }
            if (among(KEEPS_PAYLOAD) || call->method == "filter") {
                auto item = referred_item(*call->receiver);
                return item && !item->walk ? item : std::nullopt;
            }
        }
        // An `Option` made around such a `&` (`Some(s)` of `s: &&str`).
        if (const auto* call = value.as<Expr::Call>(); call && call->args.size() == 1) {
            const auto* callee = call->callee->as<Expr::Path>();
            const parser::Type* given = callee && callee->segments.size() == 1 && callee->segments[0] == "Some"
                                            ? type_of(call->args.front())
                                            : nullptr;
            const auto* ref = given ? given->as<parser::Type::Ref>() : nullptr;
            return ref ? std::optional(ReferredItem{&*ref->inner, false}) : std::nullopt;
        }
        const parser::Type* type = looked_through(type_of(value));
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        const auto* ref = path && path->name == "Option" && path->args.size() == 1
                              ? path->args.front().as<parser::Type::Ref>()
                              : nullptr;
        return ref ? std::optional(ReferredItem{&*ref->inner, false}) : std::nullopt;
    }

    // The written type of a place inside what a `&` parameter refers to, reached by fields and elements and through
    // no other reference, where the written types tell it.
    const parser::Type* referred_place(const Expr& value) const {
        const auto owner = [&](const Expr& base) -> const parser::Type* {
            const parser::Type* type = nullptr;
            if (const std::string* name = base.plain_name()) {
                type = is_parameter(*name) ? written_type(*name) : nullptr;
                while (type && type->is<parser::Type::Ref>())
                    type = &*type->as<parser::Type::Ref>()->inner;
                return type;
            }
            type = referred_place(base);
            return type && !type->is<parser::Type::Ref>() ? type : nullptr;
        };
        if (const auto* field = value.as<Expr::Field>()) {
            const parser::Type* base = owner(*field->base);
            const auto* parts = base ? base->as<parser::Type::Tuple>() : nullptr;
            // A field of a generic struct is of the type that its arguments give, which may be a reference.
            const auto* path = base ? base->as<parser::Type::Path>() : nullptr;
            if (!parts)
                return path && path->args.empty() ? field_of(*base, field->name) : nullptr;
            return tuple_part(*parts, field->name);
        }
        if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>())
            return indexed_element(owner(*index->base));
        return nullptr;
    }

    // What the parameter is itself, a `&` of a part of what it refers to, or a chain of the library's lenders on one.
    Lent lent(const Expr& value) const {
        if (const std::string* name = value.plain_name(); name && is_parameter(*name))
            return Lent::Reference;
        if (const auto* field = value.as<Expr::Field>()) {
            const parser::Type* base = type_of(*field->base);
            while (base && base->is<parser::Type::Ref>())
                base = &*base->as<parser::Type::Ref>()->inner;
            if (const parser::Type* held = base ? elided_field(*base, field->name) : nullptr)
                return lent_as_held(*held);
            if (const parser::Type* held = held_by_lifetimes(*field->base)) {
                const parser::Type* inner = field_of(*held, field->name);
                return inner ? lent_as_held(*inner) : Lent::Nothing;
            }
        }
        if (const parser::Type* type = type_of(value)) {
            const parser::Type* held = type;
            while (held->is<parser::Type::Ref>())
                held = &*held->as<parser::Type::Ref>()->inner;
            const Lent form = lent_as_type(*type);
            return form == Lent::Nothing && elided(*held) ? Lent::Holds : form;
        }
        if (value.plain_name())
            return Lent::Nothing;
        if (const auto* call = value.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            const auto function = callee && callee->segments.size() == 1 && !written_type(callee->segments[0])
                                      ? functions.find(callee->segments[0])
                                      : functions.end();
            return function == functions.end() ? Lent::Nothing
                                               : lent_by_signature(function->second, Lent::Nothing, call->args);
        }
        if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op.starts_with('&')) {
            const bool part = unary->operand->is<Expr::Field>() || unary->operand->is<Expr::Index>();
            const std::string* root = part ? place_root(*unary->operand) : nullptr;
            return root && is_parameter(*root) ? Lent::Reference : Lent::Nothing;
        }
        const auto* call = value.as<Expr::MethodCall>();
        if (!call)
            return Lent::Nothing;
        Lent receiver = lent(*call->receiver);
        // A field or an element of what the parameter refers to, which a method takes a `&` of.
        if (const parser::Type* place = receiver == Lent::Nothing && call->receiver->is<Expr::Field, Expr::Index>()
                                            ? referred_place(*call->receiver)
                                            : nullptr;
            place && !place->is<parser::Type::Ref>())
            receiver = Lent::Reference;
        if (own_methods.contains(call->method)) {
            // A method of the program's own, on a parameter of the program's type.
            const parser::Type* type = receiver != Lent::Nothing ? type_of(*call->receiver) : nullptr;
            const auto function = type && !type->name().empty()
                                      ? functions.find(base::format("{}::{}", type->name(), call->method))
                                      : functions.end();
            return function == functions.end() ? Lent::Nothing
                                               : lent_by_signature(function->second, receiver, call->args);
        }
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, call->method);
        };
        // A copy or a clone of what a walk or an `Option` lends a `&` to is that value, which still borrows what a
        // `&` of the parameter's type inside it refers to (`&&str` to `&str`).
        if ((call->method == "copied" || call->method == "cloned") && call->args.empty()) {
            const auto item = referred_item(*call->receiver);
            if (item &&
                (item->by_lifetimes ? lent_as_held(*item->type) != Lent::Nothing : holds_elided_reference(*item->type)))
                return item->walk ? Lent::Walk : Lent::Optional;
        }
        // What a `Result` holds, where its written type holds such a `&` there, or what keeps its payload gives.
        if ((call->method == "ok" || call->method == "err") && call->args.empty()) {
            const parser::Type* type = type_of(*call->receiver);
            while (type && type->is<parser::Type::Ref>())
                type = &*type->as<parser::Type::Ref>()->inner;
            const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
            if (path && path->name == "Result" && path->args.size() == 2) {
                const parser::Type& held = path->args[call->method == "ok" ? 0 : 1];
                if (!holds_elided_reference(held))
                    return Lent::Nothing;
                return held.is<parser::Type::Ref>() ? Lent::Optional : Lent::Holds;
            }
            return receiver == Lent::Optional && call->method == "ok" ? Lent::Optional : Lent::Nothing;
        }
        // What either the default or the closure gives, which may borrow the payload or another parameter.
        if ((call->method == "map_or" || call->method == "map_or_else") && call->args.size() == 2) {
            const Expr& fallback = call->args[0];
            Lent given = Lent::Nothing;
            if (call->method == "map_or")
                given = lent(fallback);
            else if (const auto* closure = fallback.as<Expr::Closure>(); closure && closure->params.empty())
                given = lending(*closure->body) ? Lent::Reference : Lent::Nothing;
            if (given == Lent::Nothing)
                given = given_back(call->args[1], receiver == Lent::Optional || holds_lent_payload(*call->receiver));
            return given;
        }
        // A walk's adapter whose closure gives back what its item borrows, where the walk lends its items, or what
        // another parameter does (`v.iter().map(|_| d)`): its items borrow that, whatever the walk itself lends.
        const bool walked = receiver == Lent::Walk || receiver == Lent::WalkOfValues || makes_walk(*call->receiver);
        if (walked && among(ITEMS_BY_CLOSURE) && call->args.size() == 1) {
            if (given_back(call->args.front(), receiver == Lent::Walk) != Lent::Nothing)
                return Lent::Walk;
            return receiver == Lent::Nothing ? Lent::Nothing : Lent::WalkOfValues;
        }
        // An `Option`'s or a `Result`'s `map` or `and_then` whose closure gives back the payload's borrow or another
        // parameter's (`o.map(|_| d)`), whatever the receiver lends.
        const bool maps = (call->method == "map" || call->method == "and_then") && call->args.size() == 1;
        if (maps && !walked) {
            const bool payload = receiver == Lent::Optional || holds_lent_payload(*call->receiver);
            return given_back(call->args.front(), payload) == Lent::Nothing ? Lent::Nothing : Lent::Optional;
        }
        switch (receiver) {
        case Lent::Nothing: return Lent::Nothing;
        case Lent::Reference:
            // A `&` of an `Option` lends its payload in one (`o.as_deref()` of `&Option<String>`).
            if ((among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT)) && is_option(*call->receiver))
                return Lent::Optional;
            // Of those that lend one part, some give it in an `Option`.
            if (among(LENDS_PART_IF_ANY) || among(LENDS_ONE) || among(LENDS_ONE_MUT) || among(MAP_LENDS) ||
                call->method == "split_first" || call->method == "split_last")
                return Lent::Optional;
            if (among(LENDS_PART) || among(TEXT_LENDS) || among(LIST_LENDS))
                return Lent::Reference;
            if (among(LENDS_WALK) || among(LENDS_WALK_MUT) || among(LENDS_PIECES))
                return Lent::Walk;
            return among(WALKS_VALUES) ? Lent::WalkOfValues : Lent::Nothing;
        case Lent::Optional:
            if (call->method == "filter" && call->args.size() == 1)
                return Lent::Optional;
            // What keeps the payload in an `Option` or a `Result`, or walks it.
            if (among(KEEPS_PAYLOAD))
                return Lent::Optional;
            if (call->method == "iter" || call->method == "into_iter")
                return Lent::Walk;
            return among(TAKES_PAYLOAD) && call->method != "unwrap_or_default" ? Lent::Reference : Lent::Nothing;
        case Lent::Walk:
            if (among(PASSES_WALK) || call->method == "enumerate")
                return Lent::Walk;
            // Its items collected into a collection that it names, which holds them (not a `String`, which copies
            // what they refer to).
            if (call->method == "collect" && call->turbofish) {
                const auto* made = call->turbofish->as<parser::Type::Path>();
                return made && made->name != "String" ? Lent::Holds : Lent::Nothing;
            }
            if (among(REMAKES_ITEMS))
                return Lent::WalkOfValues;
            return among(GIVES_ONE_ITEM) ? Lent::Optional : Lent::Nothing;
        case Lent::WalkOfValues:
            return among(PASSES_WALK) || call->method == "enumerate" || among(REMAKES_ITEMS) ? Lent::WalkOfValues
                                                                                             : Lent::Nothing;
        case Lent::Holds: {
            // A walk of a list that the parameter is, by value, gives its elements, which borrow what it does.
            const parser::Type* type =
                call->method == "into_iter" && call->args.empty() ? type_of(*call->receiver) : nullptr;
            const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
            const auto* slice = type ? type->as<parser::Type::Slice>() : nullptr;
            const bool sequence = path && path->args.size() == 1 &&
                                  (path->name == "Vec" || path->name == "VecDeque" || path->name == "HashSet" ||
                                   path->name == "BTreeSet");
            const parser::Type* element = slice && slice->array ? &*slice->elem
                                          : sequence            ? &path->args.front()
                                                                : nullptr;
            return element && holds_elided_reference(*element) ? Lent::Walk : Lent::Nothing;
        }
        }
        return Lent::Nothing;
    }
};

} // namespace

Outcome<void> Compiler::check_closure_without_signature(const Expr::Closure& closure) const {
    TRY(check_untyped_closure_parameter(closure));
    return check_closure_lends_parameter(closure);
}

Outcome<void> Compiler::check_closures_without_signature(const Expr& value) const {
    const auto each = [&](std::span<const Expr> parts) -> Outcome<void> {
        for (const Expr& part : parts)
            TRY(check_closures_without_signature(part));
        return {};
    };
    if (const auto* closure = value.as<Expr::Closure>())
        return check_closure_without_signature(*closure);
    if (const auto* tuple = value.as<Expr::Tuple>())
        return each(tuple->elems);
    if (const auto* array = value.as<Expr::Array>())
        return each(array->elems);
    if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->repeats)
        return each(macro->args);
    if (const auto given = branch_values(value)) {
        for (const Expr* part : *given)
            TRY(check_closures_without_signature(*part));
        return {};
    }
    // The library's wrappers, whose parameter no bound asks a signature of.
    const auto* call = value.as<Expr::Call>();
    const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
    if (!callee || call->args.size() != 1)
        return {};
    const Segments& path = callee->segments;
    const bool wraps =
        path.size() == 1
            ? (path[0] == "Some" || path[0] == "Ok" || path[0] == "Err") && !fns.contains(path[0])
            : path.back() == "new" &&
                  (path[path.size() - 2] == "Box" || path[path.size() - 2] == "Rc" || path[path.size() - 2] == "Arc") &&
                  !structs.contains(path[path.size() - 2]);
    return wraps ? check_closures_without_signature(call->args.front()) : Outcome<void>{};
}

Outcome<void> Compiler::check_closures_given_to_type_parameters(const Segments& path,
                                                                std::span<const Expr> args) const {
    // A collection's method called by its path (`Vec::push(&mut v, x)`).
    constexpr std::string_view COLLECTIONS[] = {"Vec", "VecDeque", "HashMap", "BTreeMap", "LinkedList", "Option"};
    if (path.size() == 2 && std::ranges::contains(COLLECTIONS, path[0]) && !structs.contains(path[0]) &&
        !enums.contains(path[0]) && !args.empty()) {
        if (const Local* local = changed_through(args.front()))
            TRY(check_closures_put(*local, path[1], args.subspan(1)));
    }
    const std::string key = path.size() == 1   ? path.front()
                            : path.size() == 2 ? base::format("{}::{}", path[0], path[1])
                                               : std::string();
    const auto function = fns.find(key);
    if (function == fns.end())
        return {};
    const auto generics = generic_parameters.find(function->second);
    const auto parameters = parameter_types.find(function->second);
    if (parameters == parameter_types.end())
        return {};
    // A collection given to a parameter whose written type names none of the function's type parameters is told by
    // it (`fn add(v: &mut Vec<fn(&str) -> &str>)`).
    for (size_t at = 0; at < args.size() && at < parameters->second.size(); ++at) {
        const parser::Type* type = parameters->second[at];
        const Expr* given = &args[at];
        if (const auto* unary = given->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
            given = &*unary->operand;
        const Local* told = type ? told_through(*given) : nullptr;
        const bool generic =
            type && names_type_where(*type, [&](std::string_view name) {
                return generics != generic_parameters.end() && std::ranges::contains(generics->second, name);
            });
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        if (told && !generic && !(path && path->opaque))
            told->untold_elements = false;
    }
    if (generics == generic_parameters.end())
        return {};
    for (size_t at = 0; at < args.size() && at < parameters->second.size(); ++at) {
        const parser::Type* type = parameters->second[at];
        const auto* named = type ? type->as<parser::Type::Path>() : nullptr;
        if (named && named->args.empty() && !named->callable && std::ranges::contains(generics->second, named->name))
            TRY(check_closures_without_signature(args[at]));
    }
    return {};
}

// `Vec::new()`, `VecDeque::new()`, `HashMap::new()` and the like without a turbofish, an empty `vec![]`, and a
// `None`.
bool Compiler::makes_untold_collection(const Expr& value) const {
    if (const auto* macro = value.as<Expr::Macro>())
        return macro->name == "vec" && macro->args.empty();
    if (const std::string* name = value.plain_name(); name && *name == "None")
        return !lookup(*name);
    const auto* call = value.as<Expr::Call>();
    const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
    if (!callee || callee->segments.size() < 2 || callee->turbofish)
        return false;
    constexpr std::string_view COLLECTIONS[] = {"Vec", "VecDeque", "HashMap", "BTreeMap", "LinkedList"};
    const std::string& type = callee->segments[callee->segments.size() - 2];
    const std::string& made = callee->segments.back();
    return std::ranges::contains(COLLECTIONS, type) && !structs.contains(type) && !enums.contains(type) &&
           (made == "new" || made == "with_capacity");
}

// The element that a collection's method puts in is what its type parameter is made by, where nothing else has
// told it: rustc expects no signature of a closure there. So are the elements of what `extend` and `append` put in.
Outcome<void> Compiler::check_closures_put(const Local& local, std::string_view method,
                                           std::span<const Expr> args) const {
    if (!local.untold_elements)
        return {};
    constexpr std::string_view PUTS[] = {"push",   "push_back", "push_front",   "insert",
                                         "resize", "replace",   "get_or_insert"};
    constexpr std::string_view FILLS[] = {"extend", "append"};
    // An `entry` puts nothing, and its `or_insert` puts what the map holds; nor do these tell anything of the
    // elements, by what they are given or by what they give.
    constexpr std::string_view TELL_NOTHING[] = {"len",      "is_empty", "capacity",     "clear",
                                                 "truncate", "reserve",  "shrink_to_fit"};
    if (method == "entry" || std::ranges::contains(TELL_NOTHING, method))
        return {};
    if (std::ranges::contains(PUTS, method) && !args.empty())
        TRY(check_closures_without_signature(args.back()));
    if (std::ranges::contains(FILLS, method) && args.size() == 1) {
        const Expr* given = &args.front();
        for (const auto* unary = given->as<Expr::Unary>(); unary && unary->op.starts_with('&');
             unary = given->as<Expr::Unary>())
            given = &*unary->operand;
        const auto* call = given->as<Expr::Call>();
        const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
        const bool once = callee && callee->segments.size() >= 2 && callee->segments.back() == "once" &&
                          callee->segments[callee->segments.size() - 2] == "iter" && call->args.size() == 1;
        TRY(check_closures_without_signature(once ? call->args.front() : *given));
    }
    local.untold_elements = false; // what it was given, or what the call made of it, tells them from now on
    return {};
}

Outcome<void> Compiler::check_closures_given_to_method(const Expr::MethodCall& call) const {
    if (const Local* local = changed_through(*call.receiver))
        TRY(check_closures_put(*local, call.method, call.args));
    // `m.entry(k).or_insert(v)` of a map that nothing has told.
    if (const auto* entry = call.receiver->as<Expr::MethodCall>();
        entry && entry->method == "entry" && call.method == "or_insert" && call.args.size() == 1) {
        if (const Local* local = changed_through(*entry->receiver))
            TRY(check_closures_put(*local, "insert", call.args));
    }
    // Of a method of the program's: each of that name whose parameter there is its own type parameter, with no
    // `Fn` bound, which tells no signature either.
    const std::string suffix = base::format("::{}", call.method);
    // The written type of the method's parameter at `at` (after `self`), and the method's own type parameters.
    const auto parameter_of = [&](const std::string& name, size_t at) {
        const auto function = fns.find(name);
        const auto parameters = function == fns.end() ? parameter_types.end() : parameter_types.find(function->second);
        const auto generics =
            function == fns.end() ? generic_parameters.end() : generic_parameters.find(function->second);
        return std::pair{parameters == parameter_types.end() || at + 1 >= parameters->second.size()
                             ? nullptr
                             : parameters->second[at + 1],
                         generics == generic_parameters.end() ? nullptr : &generics->second};
    };
    for (size_t at = 0; at < call.args.size(); ++at) {
        // A collection given to a parameter that every method of that name writes with a type naming none of its
        // type parameters is told by it, as by a function's.
        const Expr* given = &call.args[at];
        if (const auto* unary = given->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
            given = &*unary->operand;
        const Local* told = told_through(*given);
        if (!told || !told->untold_elements)
            continue;
        bool tells = true, any = false;
        for (const auto& [name, taken] : own_methods) {
            if (!name.ends_with(suffix))
                continue;
            const auto [type, generics] = parameter_of(name, at);
            const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
            any = true;
            tells = tells && type && !(path && path->opaque) && !names_type_where(*type, [&](std::string_view named) {
                        return generics && std::ranges::contains(*generics, named);
                    });
        }
        if (tells && any)
            told->untold_elements = false;
    }
    for (size_t at = 0; at < call.args.size(); ++at) {
        bool generic = false, other = false;
        for (const auto& [name, taken] : own_methods) {
            if (!name.ends_with(suffix))
                continue;
            const auto [type, generics] = parameter_of(name, at);
            const auto* named = type ? type->as<parser::Type::Path>() : nullptr;
            if (generics && named && named->args.empty() && !named->callable &&
                std::ranges::contains(*generics, named->name))
                generic = true;
            else
                other = true;
        }
        if (generic && !other)
            TRY(check_closures_without_signature(call.args[at]));
    }
    return {};
}

Outcome<void> Compiler::check_untyped_closure_parameter(const Expr::Closure& closure) const {
    for (size_t at = 0; at < closure.params.size(); ++at) {
        const auto* bind = closure.params[at].as<Pat::Bind>();
        if (!bind || (at < closure.param_types.size() && closure.param_types[at]) ||
            binds_inside(*closure.body, bind->name))
            continue;
        // The first use of the parameter in the body, in the order that the body is checked: a method called on it or
        // a field read of it comes before anything has told its type.
        std::set<const Expr*> receivers;
        const Expr* first = nullptr;
        bool asked = false;
        visit(*closure.body, [&](const Expr& each) {
            if (first)
                return;
            if (const auto* call = each.as<Expr::MethodCall>())
                receivers.insert(&*call->receiver);
            else if (const auto* field = each.as<Expr::Field>())
                receivers.insert(&*field->base);
            else if (const std::string* name = each.plain_name(); name && *name == bind->name) {
                first = &each;
                asked = receivers.contains(&each);
            }
        });
        if (asked)
            return error_on_line(line_of_value(*first, fn_state.line),
                                 base::format("kapanışın '{}' parametresinin türü, üzerinde yöntem çağrılmadan ya da "
                                              "alanı okunmadan önce bilinmeli: türünü yazın ('|{}: ...|')",
                                              bind->name, bind->name));
    }
    return {};
}

// A struct of the program's that takes lifetimes, written without them or with `'_`.
bool Compiler::elided_struct(const parser::Type& type) const {
    const auto* path = type.as<parser::Type::Path>();
    const auto lifetimes = path ? type_lifetimes.find(path->name) : type_lifetimes.end();
    return lifetimes != type_lifetimes.end() && lifetimes->second > 0 && find_struct({path->name}) &&
           std::ranges::all_of(path->lifetimes, [](const std::string& lifetime) { return lifetime == "_"; });
}

Outcome<void> Compiler::check_closure_lends_parameter(const Expr::Closure& closure) const {
    // The names bound to a written `&` of no lifetime, by the parameter or a part of its tuple, and the types of
    // those bound to one that holds such a `&` (`Option<&str>`, `(&str, i32)`, `&&str`, `&W`); and of them those
    // that the body binds nowhere again, which a `return` anywhere in it is read with.
    Names parameters;
    std::map<std::string, const parser::Type*, std::less<>> types;
    Names kept_parameters;
    std::map<std::string, const parser::Type*, std::less<>> kept_types;
    const auto take = [&](this const auto& take, const Pat& pat, const parser::Type& type) -> void {
        const auto* bind = pat.as<Pat::Bind>();
        const auto* ref = type.as<parser::Type::Ref>();
        const bool plain = bind && bind->taken == Pat::Taken::Value;
        const bool kept = plain && !binds_inside(*closure.body, bind->name);
        if (plain && ref && ref->lifetime.empty()) {
            parameters.insert(bind->name);
            if (kept)
                kept_parameters.insert(bind->name);
        }
        const parser::Type* held = ref ? &*ref->inner : &type;
        if (plain && (holds_elided_reference(type) || elided_struct(*held))) {
            types.emplace(bind->name, &type);
            if (kept)
                kept_types.emplace(bind->name, &type);
        }
        const auto* parts = pat.as<Pat::Tuple>();
        const auto* types = type.as<parser::Type::Tuple>();
        if (parts && types && !parts->slice && parts->elems.size() == types->elems.size()) {
            for (size_t at = 0; at < parts->elems.size(); ++at)
                take(parts->elems[at], types->elems[at]);
        }
    };
    for (size_t at = 0; at < closure.params.size() && at < closure.param_types.size(); ++at) {
        if (closure.param_types[at])
            take(closure.params[at], *closure.param_types[at]);
    }
    if (parameters.empty() && types.empty())
        return {};
    // The result is the body's value and what each `return` of its own gives, not one of a closure inside it.
    std::vector<const Expr*> results{&*closure.body};
    std::set<const Expr*> inner;
    visit(*closure.body, [&](const Expr& each) {
        if (const auto* nested = each.as<Expr::Closure>())
            visit(*nested->body, [&](const Expr& deeper) { inner.insert(&deeper); });
        else if (const auto* leave = each.as<Expr::Return>(); leave && leave->value && !inner.contains(&each))
            results.push_back(&*leave->value);
    });
    const auto ties = [&](uint32_t function) -> std::optional<Ties> {
        const auto lends = lent_results.find(function);
        if (lends == lent_results.end())
            return std::nullopt;
        Ties tied{.receiver = !lends->second.parameter && lends->second.self_lent, .arguments = lends->second.also};
        if (lends->second.parameter)
            tied.arguments.push_back(*lends->second.parameter);
        return tied;
    };
    const auto field_of = [&](const parser::Type& type, std::string_view name) -> const parser::Type* {
        const auto* path = type.as<parser::Type::Path>();
        const StructInfo* record = path ? find_struct({path->name}) : nullptr;
        if (!record || !record->field_types)
            return nullptr;
        const auto at = std::ranges::find(record->fields, name);
        return at == record->fields.end() ? nullptr : &(*record->field_types)[at - record->fields.begin()];
    };
    const auto elided_field = [&](const parser::Type& type, std::string_view name) -> const parser::Type* {
        return elided_struct(type) ? field_of(type, name) : nullptr;
    };
    const auto elided = [&](const parser::Type& type) { return elided_struct(type); };
    // The body's value is read with the names that bind again around it, and so is a `return`, where it stands.
    const ParameterLending lends{.parameters = parameters,
                                 .own_methods = function_names,
                                 .types = types,
                                 .functions = fns,
                                 .ties = ties,
                                 .result_types = result_types,
                                 .elided_field = elided_field,
                                 .elided = elided,
                                 .field_of = field_of};
    const bool rebound = kept_parameters.size() != parameters.size() || kept_types.size() != types.size();
    for (const Expr* result : results) {
        const auto around =
            result == &*closure.body || !rebound ? std::vector<const Pat*>{} : bound_around(*closure.body, *result);
        const Expr* found = lends.under(around, [&] { return lends.lending(*result); });
        if (!found)
            continue;
        return error_on_line(line_of_value(*found, fn_state.line),
                             "kapanışın sonucu, türü '&' diye yazılan bir parametresinin gösterdiğinden ödünç alıyor: "
                             "o '&' her ömürden olabilir, sonucun türü ise tek bir ömürle çıkarılır; kapanışı "
                             "imzasını söyleyen bir işleve verin ya da sonucu kendi değeri yapın");
    }
    return {};
}

} // namespace kovra::zyl::compiler
