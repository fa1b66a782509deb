// Whether a binding holds a value of its own, a `&` or a `&mut`, which decides what rustc lets change through it. The
// answer follows the value's type, so it is worked out from what makes the value: a declared type, a literal, a call
// whose result the library or a declaration tells, and the patterns and closures' parameters that take such values
// apart, by Rust's default binding modes. Where the compiler cannot see the type, what the value holds is not known
// and nothing is refused, so that no program that rustc builds is.
#include <algorithm>

#include "base/number.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {

using Kind = Holding::Kind;
using Holder = Holding::Holder;

bool Holding::operator==(const Holding& other) const {
    return kind == other.kind && holder == other.holder && parts == other.parts &&
           (inner && other.inner ? *inner == *other.inner : !inner && !other.inner);
}

namespace {

Holding owned(Holder holder = Holder::None, std::optional<Holding> inner = std::nullopt) {
    Holding holding{.kind = Kind::Owned, .holder = holder};
    if (inner)
        holding.inner = std::make_shared<const Holding>(std::move(*inner));
    return holding;
}

Holding reference(Kind kind, Holding target) {
    return {.kind = kind, .inner = std::make_shared<const Holding>(std::move(target))};
}

Holding tuple(std::vector<Holding> parts) {
    Holding holding = owned();
    holding.parts = std::move(parts);
    return holding;
}

bool is_reference(const Holding& holding) {
    return holding.kind == Kind::Shared || holding.kind == Kind::Unique;
}

// The element, payload, item or target; not known where the holding does not tell it.
Holding inner(const Holding& holding) {
    return holding.inner ? *holding.inner : Holding{};
}

// What a method call reaches through its receiver's references.
Holding target(Holding holding) {
    while (is_reference(holding))
        holding = inner(holding);
    return holding;
}

// What a collection or an option holds, and of a map its values.
Holding element(const Holding& holder) {
    if (holder.holder == Holder::List || holder.holder == Holder::Option)
        return inner(holder);
    if (holder.holder == Holder::Map && holder.inner && holder.inner->parts.size() == 2)
        return holder.inner->parts[1];
    return {};
}

Holding iterator(Holding item) {
    return owned(Holder::Iterator, std::move(item));
}

// Two values that one place may hold: what they agree on.
Holding join(const Holding& one, const Holding& other) {
    if (one == other)
        return one;
    if (one.kind != other.kind || one.holder != other.holder || one.parts.size() != other.parts.size())
        return {};
    Holding joined{.kind = one.kind, .holder = one.holder};
    if (one.inner || other.inner)
        joined.inner = std::make_shared<const Holding>(join(inner(one), inner(other)));
    for (size_t part = 0; part < one.parts.size(); ++part)
        joined.parts.push_back(join(one.parts[part], other.parts[part]));
    return joined;
}

Access access_of(const Holding& holding) {
    return holding.kind == Kind::Owned ? Access::Owner : holding.kind == Kind::Shared ? Access::Shared : Access::Fixed;
}

// Adapters whose items are those of the iterator that they are called on.
constexpr std::string_view PASSING[] = {"rev",    "skip",    "take",  "step_by", "peekable", "skip_while", "take_while",
                                        "filter", "inspect", "cycle", "fuse",    "chain",    "by_ref"};
// Consumers that give an `Option` of one of the items.
constexpr std::string_view OPTION_OF_ITEM[] = {"next",   "next_back", "last",       "max",        "min",
                                               "nth",    "find",      "max_by_key", "min_by_key", "max_by",
                                               "min_by", "reduce",    "nth_back"};
// Methods that lend one of a collection's elements.
constexpr std::string_view LENDS_ONE[] = {"first", "get", "front", "back"};
constexpr std::string_view LENDS_ONE_MUT[] = {"first_mut", "last_mut", "get_mut", "front_mut", "back_mut"};
// Iterators of parts of a string or a list, each a `&`.
constexpr std::string_view BORROWED_PIECES[] = {"lines",   "split_whitespace", "split",
                                                "rsplit",  "splitn",           "split_terminator",
                                                "windows", "chunks",           "split_ascii_whitespace"};
// What the closures given to the library's iterator methods receive: each item as it is, or a `&` to it.
constexpr std::string_view GIVEN_ITEMS[] = {"map",       "for_each",   "any",      "all",      "position",
                                            "rposition", "filter_map", "flat_map", "find_map", "map_while"};
constexpr std::string_view GIVEN_REFERENCES[] = {"filter",  "find",       "take_while", "skip_while",
                                                 "inspect", "max_by_key", "min_by_key", "partition"};
constexpr std::string_view GIVEN_TWO_REFERENCES[] = {"max_by", "min_by"};
// Those of a list's methods, which receive `&`s to its elements.
constexpr std::string_view GIVEN_ELEMENTS[] = {"retain", "sort_by_key", "binary_search_by", "sort_unstable_by_key"};
constexpr std::string_view GIVEN_TWO_ELEMENTS[] = {"sort_by", "sort_unstable_by"};

// Whether a value is never made, its path ending before (`return`, `break`, `continue`, a panic).
bool diverges(const parser::Block& block);

bool diverges(const Expr& value) {
    if (value.is<Expr::Return, Expr::Break, Expr::Continue>())
        return true;
    if (const auto* macro = value.as<Expr::Macro>())
        return std::ranges::contains(std::array<std::string_view, 4>{"panic", "unreachable", "todo", "unimplemented"},
                                     macro->name);
    const auto* inner = value.as<Expr::Block>();
    return inner && diverges(inner->block);
}

bool diverges(const parser::Block& block) {
    if (block.tail)
        return diverges(*block.tail);
    const auto* last = block.stmts.empty() ? nullptr : block.stmts.back().as<parser::Stmt::Expr>();
    return last && diverges(last->expr);
}

} // namespace

// A reference to a collection hands out references to its elements (a `&mut` to an iterator, its items), and a
// collection, an option or an iterator of its own its own items.
Holding items_of(const Holding& iterable) {
    if (is_reference(iterable)) {
        const Holding of = inner(iterable);
        if (iterable.kind == Kind::Unique && of.holder == Holder::Iterator)
            return inner(of);
        return reference(iterable.kind, of.holder == Holder::None ? Holding{} : inner(of));
    }
    if (iterable.kind == Kind::Owned && iterable.holder != Holder::None)
        return inner(iterable);
    return {};
}

Holding Compiler::holding_of_type(const parser::Type& type, const ByName<Holding>* generics) const {
    if (const auto* ref = type.as<parser::Type::Ref>())
        return reference(ref->mutable_ ? Kind::Unique : Kind::Shared, holding_of_type(*ref->inner, generics));
    if (const auto* parts = type.as<parser::Type::Tuple>()) {
        std::vector<Holding> holdings;
        for (const parser::Type& part : parts->elems)
            holdings.push_back(holding_of_type(part, generics));
        return tuple(std::move(holdings));
    }
    if (const auto* slice = type.as<parser::Type::Slice>())
        return owned(Holder::List, holding_of_type(*slice->elem, generics));
    const auto* path = type.as<parser::Type::Path>();
    if (!path)
        return {};
    const std::string& name = path->name;
    if (const auto stands = generics ? generics->find(name) : ByName<Holding>::const_iterator();
        generics && stands != generics->end() && path->args.empty())
        return stands->second;
    const auto argument = [&](size_t at) {
        return at < path->args.size() ? holding_of_type(path->args[at], generics) : Holding{};
    };
    if (name == "Vec" || name == "VecDeque" || name == "HashSet" || name == "BTreeSet" || name == "BinaryHeap")
        return owned(Holder::List, argument(0));
    if (name == "HashMap" || name == "BTreeMap")
        return owned(Holder::Map, tuple({argument(0), argument(1)}));
    if (name == "Option")
        return owned(Holder::Option, argument(0));
    if (name == "Box")
        return owned(Holder::None, argument(0));
    if (const auto known = known_access(type); known && known->first == Access::Owner)
        return owned();
    return {};
}

Holding Compiler::holding_of(const Expr& value) const {
    if (const auto* unary = value.as<Expr::Unary>()) {
        if (unary->op == "&" || unary->op == "&mut")
            return reference(unary->op == "&" ? Kind::Shared : Kind::Unique, holding_of(*unary->operand));
        if (unary->op == "*") {
            const Holding referred = holding_of(*unary->operand);
            return is_reference(referred) || referred.holder == Holder::None ? inner(referred) : Holding{};
        }
        return owned();
    }
    if (const auto* path = value.as<Expr::Path>()) {
        if (const Local* local = local_named_by(value))
            return local->holds;
        if (path->segments.size() == 1 && path->segments[0] == "None")
            return owned(Holder::Option);
        return {};
    }
    if (value.is<Expr::Range>())
        return iterator(owned());
    if (const auto* parts = value.as<Expr::Tuple>()) {
        std::vector<Holding> holdings;
        for (const Expr& part : parts->elems)
            holdings.push_back(holding_of(part));
        return tuple(std::move(holdings));
    }
    const auto elements = [&](std::span<const Expr> list) {
        if (list.empty())
            return owned(Holder::List);
        Holding each = holding_of(list.front());
        for (const Expr& other : list.subspan(1))
            each = join(each, holding_of(other));
        return owned(Holder::List, each);
    };
    if (const auto* array = value.as<Expr::Array>())
        return elements(array->elems);
    if (const auto* repeat = value.as<Expr::Repeat>())
        return owned(Holder::List, holding_of(*repeat->value));
    if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec") {
        if (const auto* repeat = macro->repeats ? macro->args.front().as<Expr::Repeat>() : nullptr)
            return owned(Holder::List, holding_of(*repeat->value));
        if (!macro->repeats)
            return elements(macro->args);
    }
    if (const auto* call = value.as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        const Segments path = callee ? resolve_self(callee->segments) : Segments{};
        if (segs(path) == "Some" && call->args.size() == 1 && !fns.contains("Some"))
            return owned(Holder::Option, holding_of(call->args.front()));
        const std::string made = segs(path);
        if (made == "Vec::new" || made == "Vec::with_capacity" || made == "VecDeque::new" || made == "HashSet::new" ||
            made == "BTreeSet::new")
            return owned(Holder::List);
        if (made == "HashMap::new" || made == "BTreeMap::new")
            return owned(Holder::Map);
        if (made == "Box::new" && call->args.size() == 1)
            return owned(Holder::None, holding_of(call->args.front()));
        if (const auto function = fns.find(made); function != fns.end()) {
            const auto result = result_types.find(function->second);
            if (result != result_types.end() && generic_parameters.contains(function->second))
                return generic_result(function->second, call->args);
            if (result != result_types.end())
                return holding_of_type(*result->second);
        }
    }
    // A block, a branch or an arm gives what its value held where it was made; where they disagree, nothing is known.
    // One that never ends with a value (`return`, `break`, a panic) leaves the others to tell it.
    const auto noted = [&](const Expr& made) -> std::optional<Holding> {
        if (diverges(made))
            return std::nullopt;
        const auto found = before_compiling ? value_holdings.end() : value_holdings.find(&made);
        return found == value_holdings.end() ? Holding{} : found->second;
    };
    const auto joined = [](std::span<const std::optional<Holding>> values) {
        std::optional<Holding> all;
        for (const std::optional<Holding>& each : values) {
            if (each)
                all = all ? join(*all, *each) : *each;
        }
        return all.value_or(Holding{});
    };
    const auto block_value = [&](const parser::Block& block) -> std::optional<Holding> {
        if (diverges(block))
            return std::nullopt;
        return block.tail ? noted(*block.tail) : owned();
    };
    const auto branches = [&](const parser::Block& then, const Expr& otherwise) {
        return joined(
            std::array{block_value(then), diverges(otherwise) ? std::nullopt : std::optional(holding_of(otherwise))});
    };
    if (const auto* inner = value.as<Expr::Block>())
        return block_value(inner->block).value_or(Holding{});
    if (const auto* branch = value.as<Expr::If>(); branch && branch->else_branch)
        return branches(branch->then_block, *branch->else_branch);
    if (const auto* branch = value.as<Expr::IfLet>(); branch && branch->else_branch)
        return branches(branch->then_block, *branch->else_branch);
    if (const auto* choice = value.as<Expr::Match>()) {
        std::vector<std::optional<Holding>> arms;
        for (const Expr::Arm& arm : choice->arms)
            arms.push_back(noted(arm.body));
        return joined(arms);
    }
    if (const auto* field = value.as<Expr::Field>()) {
        const Holding base = target(holding_of(*field->base));
        if (const auto at = base::parse<size_t>(field->name))
            return *at < base.parts.size() ? base.parts[*at] : Holding{};
        if (const parser::Type* declared = field_type(field->name))
            return holding_of_type(*declared);
        return {};
    }
    if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>())
        return element(target(holding_of(*index->base)));
    if (const auto* call = value.as<Expr::MethodCall>()) {
        if (Holding made = holding_of_call(*call); made.kind != Kind::Unknown)
            return made;
    }
    const Access access = access_of_value(value).first;
    return access == Access::Owner ? owned() : access == Access::Shared ? reference(Kind::Shared, {}) : Holding{};
}

Holding Compiler::holding_of_call(const Expr::MethodCall& call) const {
    const std::string& method = call.method;
    if (function_names.contains(method)) {
        // A method of the program's own gives what it declares, where the receiver's type and its parameters are known.
        const Local* local = local_named_by(*call.receiver);
        const std::string type = !local                                               ? std::string()
                                 : local->name == "self" && fn_state.around.self_type ? *fn_state.around.self_type
                                                                                      : local->record;
        const auto function = type.empty() ? fns.end() : fns.find(base::format("{}::{}", type, method));
        if (function == fns.end())
            return {};
        if (generic_impls.contains(function->second) || generic_parameters.contains(function->second))
            return generic_result(function->second, call.args);
        const auto result = result_types.find(function->second);
        return result == result_types.end() ? owned() : holding_of_type(*result->second);
    }
    // What a closure given to `map` returns, as it was noted where its parameters were in scope.
    const auto mapped = [&] {
        const auto* closure = call.args.size() == 1 ? call.args.front().as<Expr::Closure>() : nullptr;
        const auto found = closure && !before_compiling ? value_holdings.find(&*closure->body) : value_holdings.end();
        return found == value_holdings.end() ? Holding{} : found->second;
    };
    const Holding given = holding_of(*call.receiver);
    const Holding of = target(given);
    const bool iterates = of.holder == Holder::Iterator;
    const auto collection = [&] { return of.holder == Holder::List || of.holder == Holder::Map; };

    if (method == "iter" && !iterates)
        return iterator(reference(Kind::Shared, of.holder == Holder::None ? Holding{} : inner(of)));
    if (method == "iter_mut" && !iterates)
        return iterator(reference(Kind::Unique, of.holder == Holder::None ? Holding{} : inner(of)));
    if (method == "into_iter")
        return iterates ? of : items_of(given).kind == Kind::Unknown ? Holding{} : iterator(items_of(given));
    if (method == "keys" || method == "values" || method == "values_mut") {
        const bool map = of.holder == Holder::Map && of.inner && of.inner->parts.size() == 2;
        const Holding part = map ? of.inner->parts[method == "keys" ? 0 : 1] : Holding{};
        return iterator(reference(method == "values_mut" ? Kind::Unique : Kind::Shared, part));
    }
    if (method == "drain" && collection())
        return iterator(inner(of));
    if (method == "chars" || method == "bytes")
        return iterator(owned());
    if (method == "char_indices")
        return iterator(tuple({owned(), owned()}));
    if (std::ranges::contains(BORROWED_PIECES, method))
        return iterator(reference(Kind::Shared, {}));

    if (iterates) {
        if (std::ranges::contains(PASSING, method))
            return of;
        if (method == "enumerate")
            return iterator(tuple({owned(), inner(of)}));
        if (method == "zip" && call.args.size() == 1)
            return iterator(tuple({inner(of), items_of(holding_of(call.args.front()))}));
        if (method == "copied" || method == "cloned")
            return iterator(is_reference(inner(of)) ? inner(inner(of)) : Holding{});
        if (std::ranges::contains(OPTION_OF_ITEM, method))
            return owned(Holder::Option, inner(of));
        if (method == "peek")
            return owned(Holder::Option, reference(Kind::Shared, inner(of)));
        if (method == "map")
            return iterator(mapped());
        return {};
    }
    if (std::ranges::contains(LENDS_ONE, method) || (method == "last" && collection()))
        return owned(Holder::Option, reference(Kind::Shared, element(of)));
    if (std::ranges::contains(LENDS_ONE_MUT, method))
        return owned(Holder::Option, reference(Kind::Unique, element(of)));
    if ((method == "pop" || method == "pop_front" || method == "pop_back") && of.holder == Holder::List)
        return owned(Holder::Option, inner(of));
    if (of.holder == Holder::Option) {
        if (method == "unwrap" || method == "expect" || method == "unwrap_unchecked")
            return inner(of);
        if (method == "as_ref" || method == "as_mut")
            return owned(Holder::Option, reference(method == "as_ref" ? Kind::Shared : Kind::Unique, inner(of)));
        if (method == "take")
            return of;
        if (method == "copied" || method == "cloned")
            return owned(Holder::Option, is_reference(inner(of)) ? inner(inner(of)) : Holding{});
        if (method == "map")
            return owned(Holder::Option, mapped());
    }
    if (method == "clone" && of.kind == Kind::Owned)
        return of;
    return {};
}

Holding Compiler::generic_result(uint32_t function, std::span<const Expr> args) const {
    const auto result = result_types.find(function);
    const auto parameters = parameter_types.find(function);
    if (result == result_types.end() || parameters == parameter_types.end())
        return {};
    // Each type parameter stands for what the arguments of its type hold, where they agree; until one tells, nothing.
    ByName<Holding> stands;
    ByName<bool> told;
    const auto name = [&](const std::string& each) { stands[each] = {}, told[each] = false; };
    if (const auto own = generic_parameters.find(function); own != generic_parameters.end())
        std::ranges::for_each(own->second, name);
    if (const auto impl = generic_impls.find(function); impl != generic_impls.end())
        std::ranges::for_each(impl->second.generics, name);
    const auto bind = [&](this const auto& bind, const parser::Type& type, const Holding& given) -> void {
        if (given.kind == Kind::Unknown)
            return;
        if (const auto* ref = type.as<parser::Type::Ref>()) {
            // A `&mut` is taken where a `&` is asked for; what it refers to is the same.
            if (given.kind == Kind::Unique || (given.kind == Kind::Shared && !ref->mutable_))
                bind(*ref->inner, inner(given));
            return;
        }
        if (const auto* parts = type.as<parser::Type::Tuple>()) {
            for (size_t at = 0; at < parts->elems.size() && parts->elems.size() == given.parts.size(); ++at)
                bind(parts->elems[at], given.parts[at]);
            return;
        }
        if (const auto* slice = type.as<parser::Type::Slice>()) {
            if (given.holder == Holder::List)
                bind(*slice->elem, inner(given));
            return;
        }
        const auto* path = type.as<parser::Type::Path>();
        if (!path || path->callable)
            return;
        if (const auto standing = stands.find(path->name); standing != stands.end() && path->args.empty()) {
            standing->second = told[path->name] ? join(standing->second, given) : given;
            told[path->name] = true;
            return;
        }
        if (path->args.size() == 1 && given.kind == Kind::Owned && given.holder != Holder::None &&
            given.holder == holding_of_type(type).holder)
            bind(path->args.front(), inner(given));
    };
    // A method's receiver is not among its arguments.
    std::span<const parser::Type* const> declared = parameters->second;
    if (!declared.empty() && !declared.front() && declared.size() == args.size() + 1)
        declared = declared.subspan(1);
    for (size_t at = 0; at < declared.size() && at < args.size(); ++at) {
        if (declared[at])
            bind(*declared[at], holding_of(args[at]));
    }
    return holding_of_type(*result->second, &stands);
}

void Compiler::note_value_holding(const Expr& value) {
    value_holdings[&value] = holding_of(value);
}

void Compiler::carry_value_holdings(const Expr& original, const Expr& copy) {
    if (&original == &copy)
        return;
    std::vector<const Expr*> originals;
    std::vector<const Expr*> copies;
    visit(original, [&](const Expr& each) { originals.push_back(&each); });
    visit(copy, [&](const Expr& each) { copies.push_back(&each); });
    // The copy is gone once it is compiled, and another node may later stand at its address.
    for (size_t at = 0; at < copies.size(); ++at) {
        const auto noted = value_holdings.find(copies[at]);
        if (noted == value_holdings.end())
            continue;
        if (originals.size() == copies.size())
            value_holdings[originals[at]] = noted->second;
        value_holdings.erase(noted);
    }
}

void Compiler::note_closure_holdings(const Expr::MethodCall& call) {
    if (function_names.contains(call.method) ||
        std::ranges::none_of(call.args, [](const Expr& argument) { return argument.is<Expr::Closure>(); }))
        return;
    const Holding of = target(holding_of(*call.receiver));
    const std::string& method = call.method;
    std::vector<Holding> given;
    if (of.holder == Holder::Iterator) {
        const Holding item = inner(of);
        if (std::ranges::contains(GIVEN_ITEMS, method))
            given = {item};
        else if (std::ranges::contains(GIVEN_REFERENCES, method))
            given = {reference(Kind::Shared, item)};
        else if (std::ranges::contains(GIVEN_TWO_REFERENCES, method))
            given = {reference(Kind::Shared, item), reference(Kind::Shared, item)};
        else if (method == "fold" && call.args.size() == 2)
            given = {holding_of(call.args.front()), item};
        else if (method == "reduce")
            given = {item, item};
    } else if (of.holder == Holder::List) {
        if (std::ranges::contains(GIVEN_ELEMENTS, method))
            given = {reference(Kind::Shared, inner(of))};
        else if (std::ranges::contains(GIVEN_TWO_ELEMENTS, method))
            given = {reference(Kind::Shared, inner(of)), reference(Kind::Shared, inner(of))};
    } else if (of.holder == Holder::Map && method == "retain") {
        // A map's `retain` lends each key as a `&` and each value as a `&mut`.
        const bool known = of.inner && of.inner->parts.size() == 2;
        given = {reference(Kind::Shared, known ? of.inner->parts[0] : Holding{}),
                 reference(Kind::Unique, known ? of.inner->parts[1] : Holding{})};
    } else if (of.holder == Holder::Option && method == "map") {
        given = {inner(of)};
    }
    if (given.empty())
        return;
    for (const Expr& argument : call.args) {
        if (const auto* closure = argument.as<Expr::Closure>(); closure && closure->params.size() == given.size())
            fn_state.closure_holdings[closure] = given;
    }
}

namespace {

// How the bindings below a point of a pattern take their values, as Rust's default binding modes go.
enum class Mode : uint8_t { Move, Ref, RefMut };

} // namespace

void Compiler::hold_bindings(const Pat& top, const Holding& value, size_t first_local) {
    ByName<Holding> found;
    const auto walk = [&](this const auto& walk, const Pat& pat, const Holding& given, Mode mode) -> void {
        // `&pat` takes the value out of a `&`, and matches what that refers to by value; anything else is not followed.
        Holding holding = given;
        for (uint8_t layer = 0; layer < pat.references; ++layer) {
            if (!is_reference(holding) || mode != Mode::Move) {
                holding = {};
                break;
            }
            holding = inner(holding);
        }
        const auto bind = [&](const std::string& name, Pat::Taken taken) {
            const Kind as = taken == Pat::Taken::Ref      ? Kind::Shared
                            : taken == Pat::Taken::RefMut ? Kind::Unique
                            : mode == Mode::Ref           ? Kind::Shared
                            : mode == Mode::RefMut        ? Kind::Unique
                                                          : Kind::Unknown;
            const Holding bound = as == Kind::Unknown ? holding : reference(as, holding);
            const auto [earlier, fresh] = found.emplace(name, bound);
            if (!fresh)
                earlier->second = join(earlier->second, bound);
        };
        if (const auto* binding = pat.as<Pat::Bind>()) {
            if (!consts.contains(binding->name))
                bind(binding->name, binding->taken);
            return;
        }
        if (const auto* whole = pat.as<Pat::At>()) {
            bind(whole->name, Pat::Taken::Value);
            walk(*whole->pat, holding, mode);
            return;
        }
        if (const auto* choice = pat.as<Pat::Or>()) {
            for (const Pat& alternative : choice->alts)
                walk(alternative, holding, mode);
            return;
        }
        if (!pat.is<Pat::Tuple, Pat::TupleStruct, Pat::Struct>())
            return;

        // A pattern that takes a reference apart binds references to the parts. Where it is not known whether the
        // value is a reference, neither is what the parts are, unless a `&` above has already decided it.
        Holding taken = holding;
        while (is_reference(taken)) {
            mode = taken.kind == Kind::Shared || mode == Mode::Ref ? Mode::Ref : Mode::RefMut;
            taken = inner(taken);
        }
        const bool blind = taken.kind == Kind::Unknown && mode != Mode::Ref;
        const auto part = [&](Holding known) { return blind ? Holding{} : known; };

        if (const auto* parts = pat.as<Pat::Tuple>()) {
            const size_t rest =
                std::ranges::find_if(parts->elems,
                                     [](const Pat& each) {
                                         return each.is<Pat::Rest>() ||
                                                (each.is<Pat::At>() && each.as<Pat::At>()->pat->is<Pat::Rest>());
                                     }) -
                parts->elems.begin();
            for (size_t at = 0; at < parts->elems.size(); ++at) {
                Holding each;
                if (parts->slice)
                    each = at == rest ? Holding{} : element(taken);
                else if (at < rest)
                    each = at < taken.parts.size() ? taken.parts[at] : Holding{};
                else if (at > rest && taken.parts.size() >= parts->elems.size() - 1)
                    each = taken.parts[taken.parts.size() - (parts->elems.size() - at)];
                walk(parts->elems[at], part(each), mode);
            }
            return;
        }
        if (const auto* variant = pat.as<Pat::TupleStruct>()) {
            const Segments path = resolve_self(variant->path);
            const std::vector<parser::Type>* fields = nullptr;
            if (const StructInfo* record = find_struct(path); record && record->is_tuple)
                fields = record->field_types;
            else if (const auto made = resolve_variant(path); made && !(path.size() == 1 && path[0] == "Some"))
                fields = made->field_types;
            for (size_t at = 0; at < variant->elems.size(); ++at) {
                Holding each;
                if (path.size() == 1 && path[0] == "Some" && taken.holder == Holder::Option)
                    each = inner(taken);
                else if (fields && at < fields->size())
                    each = holding_of_type((*fields)[at]);
                walk(variant->elems[at], part(each), mode);
            }
            return;
        }
        const auto& record = *pat.as<Pat::Struct>();
        const StructInfo* declared = find_struct(resolve_self(record.path));
        for (const Pat::NamedField& field : record.fields) {
            Holding each;
            if (declared && declared->field_types) {
                const auto at = std::ranges::find(declared->fields, field.name) - declared->fields.begin();
                if (static_cast<size_t>(at) < declared->field_types->size())
                    each = holding_of_type((*declared->field_types)[at]);
            }
            walk(field.pat, part(each), mode);
        }
    };
    walk(top, value, Mode::Move);

    const std::span scope = std::span(fn_state.scopes.back()).subspan(first_local);
    for (auto& [name, holding] : found) {
        const auto local = std::ranges::find(std::views::reverse(scope), name, &Local::name);
        if (local == std::views::reverse(scope).end())
            continue;
        local->holds = holding;
        if (local->access == Access::Fixed || local->access == Access::Mutable)
            local->access = effective_access(*local);
    }
}

void Compiler::learn_holding(const Expr::Assign& assign) {
    const std::string* name = assign.target->plain_name();
    auto* local = name ? const_cast<Local*>(lookup(*name)) : nullptr;
    if (local && local->holds.kind == Kind::Unknown && assign.op == "=") {
        local->holds = holding_of(*assign.value);
        if (local->access != Access::Later)
            local->access = effective_access(*local);
    }
}

bool Compiler::may_be_cell(const Expr& value) const {
    return target(holding_before_compiling(value)).kind != Kind::Owned;
}

Holding Compiler::holding_before_compiling(const Expr& value) const {
    const bool outer = std::exchange(before_compiling, true);
    const base::OnExit restore{[&] { before_compiling = outer; }};
    return holding_of(value);
}

Access Compiler::effective_access(const Local& local) const {
    if (local.access == Access::Mutable && local.holds.kind == Kind::Shared)
        return Access::SharedMutable;
    return local.access == Access::Later || local.access == Access::Fixed ? access_of(local.holds) : local.access;
}

} // namespace kovra::zyl::compiler
