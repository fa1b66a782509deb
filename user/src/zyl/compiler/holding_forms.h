// The forms of what a value holds, shared by the rules of the values that the program writes (holdings.cpp) and of
// what the library's methods give (method_holdings.cpp).
#pragma once

#include "user/src/zyl/compiler/compiler.h"

namespace kovra::zyl::compiler::holding_forms {

using Kind = Holding::Kind;
using Holder = Holding::Holder;

inline Holding owned(Holder holder = Holder::None, std::optional<Holding> inner = std::nullopt) {
    Holding holding{.kind = Kind::Owned, .holder = holder};
    if (inner)
        holding.inner = std::make_shared<const Holding>(std::move(*inner));
    return holding;
}

// Whether a function of the library makes a holder that owns what it is given (`Box::new`, `Rc::new`,
// `RefCell::new`, `Cell::new`), held as a value of its own that holds that.
inline bool makes_holder(std::string_view function) {
    constexpr std::string_view MAKERS[] = {"Box::new", "Rc::new", "Arc::new", "RefCell::new", "Cell::new"};
    return std::ranges::contains(MAKERS, function);
}

// The types of the values that are numbers, characters or bools, as rustc names them; `{integer}` and `{float}` are
// those of a literal whose type is left to inference.
constexpr std::string_view PLAIN_TYPES[] = {"i8",  "i16", "i32",  "i64",  "i128",      "isize",
                                            "u8",  "u16", "u32",  "u64",  "u128",      "usize",
                                            "f32", "f64", "char", "bool", "{integer}", "{float}"};

// A number, a character or a bool of its own of the type named; nothing more is known of a name that is none.
inline Holding plain(std::string_view type) {
    Holding holding = owned();
    if (const auto* found = std::ranges::find(PLAIN_TYPES, type); found != std::end(PLAIN_TYPES))
        holding.plain = *found;
    return holding;
}

inline bool is_literal_type(std::string_view plain) {
    return plain == "{integer}" || plain == "{float}";
}

inline Holding reference(Kind kind, Holding target) {
    return {.kind = kind, .inner = std::make_shared<const Holding>(std::move(target))};
}

inline Holding tuple(std::vector<Holding> parts) {
    Holding holding = owned();
    holding.parts = std::move(parts);
    return holding;
}

// A value of the program's own type, with what its type parameters stand for in it.
inline Holding of_record(std::string_view name, std::vector<Holding> parameters = {}) {
    Holding holding = owned(Holder::Record);
    holding.record = name;
    holding.parts = std::move(parameters);
    return holding;
}

inline bool is_reference(const Holding& holding) {
    return holding.kind == Kind::Shared || holding.kind == Kind::Unique;
}

// The element, payload, item or target; not known where the holding does not tell it.
inline Holding inner(const Holding& holding) {
    return holding.inner ? *holding.inner : Holding{};
}

// What a method call reaches through its receiver's references.
inline Holding target(Holding holding) {
    while (is_reference(holding))
        holding = inner(holding);
    return holding;
}

// What a value that `makes_holder` made holds, through holders that hold holders; nothing of any other value.
inline Holding held_by_holder(const Holding& value) {
    Holding held = target(value);
    if (held.kind != Kind::Owned || held.holder != Holder::None || !held.inner)
        return {};
    while (held.kind == Kind::Owned && held.holder == Holder::None && held.inner)
        held = inner(held);
    return held;
}

// What a collection or an option holds, and of a map its values.
inline Holding element(const Holding& holder) {
    if (holder.holder == Holder::List || holder.holder == Holder::Option)
        return inner(holder);
    if (holder.holder == Holder::Map && holder.inner && holder.inner->parts.size() == 2)
        return holder.inner->parts[1];
    return {};
}

inline Holding iterator(Holding item) {
    return owned(Holder::Iterator, std::move(item));
}

// Two values that one place may hold: what they agree on. Where a `&` and a `&mut` meet, rustc makes the place a
// `&`; a `None` or an empty collection tells nothing of what it holds, and leaves that to the other. A value of its
// own and a reference cannot meet in a program that rustc builds, so what they disagree on is not known.
inline Holding join(const Holding& one, const Holding& other) {
    if (one == other)
        return one;
    if (is_reference(one) && is_reference(other))
        return reference(one.kind == other.kind ? one.kind : Kind::Shared, join(inner(one), inner(other)));
    if (one.kind != other.kind || one.holder != other.holder || one.parts.size() != other.parts.size() ||
        one.record != other.record)
        return {};
    Holding joined{.kind = one.kind, .holder = one.holder, .record = one.record};
    if (!one.plain.empty() && !other.plain.empty())
        joined.plain = is_literal_type(one.plain) ? other.plain : one.plain;
    if (one.inner && other.inner)
        joined.inner = std::make_shared<const Holding>(join(*one.inner, *other.inner));
    else
        joined.inner = one.inner ? one.inner : other.inner;
    for (size_t part = 0; part < one.parts.size(); ++part)
        joined.parts.push_back(join(one.parts[part], other.parts[part]));
    return joined;
}

// Two values that are of one type in every program that rustc builds (the two sides of a `chain`, an `Option`'s
// payload and what `unwrap_or` is given instead): where one is not known, the other tells it.
inline Holding either(const Holding& one, const Holding& other) {
    if (one.kind == Kind::Unknown)
        return other;
    if (other.kind == Kind::Unknown)
        return one;
    return join(one, other);
}

// What a closure's result holds once its parameters are given what a call gives them.
inline Holding given_to(const Holding& result, const parser::Expr::Closure* closure, std::span<const Holding> given) {
    if (result.kind == Kind::Parameter && result.closure == closure)
        return result.parameter < given.size() ? given[result.parameter] : Holding{};
    Holding told = result;
    if (result.inner)
        told.inner = std::make_shared<const Holding>(given_to(*result.inner, closure, given));
    for (Holding& part : told.parts)
        part = given_to(part, closure, given);
    return told;
}

inline bool is_optional(const Holding& holding) {
    return holding.holder == Holder::Option || holding.holder == Holder::Result;
}

// What an `Option` holds, where the value is known to be one.
inline Holding payload(const Holding& holding) {
    return holding.holder == Holder::Option ? inner(holding) : Holding{};
}

// What `clone` and `to_owned` make: a value of its own from a `&` to one; from a `&` to a `&`, rustc clones the inner
// `&`; through a `&mut`, what it refers to.
inline Holding cloned(const Holding& holding) {
    if (holding.kind == Kind::Owned)
        return holding;
    if (holding.kind == Kind::Unique || (holding.kind == Kind::Shared && inner(holding).kind == Kind::Unique))
        return cloned(holding.kind == Kind::Unique ? inner(holding) : inner(inner(holding)));
    return holding.kind == Kind::Shared ? inner(holding) : Holding{};
}

inline Access access_of(const Holding& holding) {
    return holding.kind == Kind::Owned ? Access::Owner : holding.kind == Kind::Shared ? Access::Shared : Access::Fixed;
}

} // namespace kovra::zyl::compiler::holding_forms
