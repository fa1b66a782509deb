// What can be done with values without running script code: copies, comparisons, operators, casts and indexing.
// All of them look through references.
#pragma once

#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

// A copy with cells of its own. Functions and iterators stay shared.
Result<V> clone_deep(const V& value);

// The `impl Clone` that the program writes for its own types. Rust's derived and library clones clone each part by
// its own `clone`, so a clone of what holds a value of such a type calls that impl for it, at any depth.
class OwnClones {
public:
    // What the type's own `clone` gives of the value; nothing where its type has none. A `Copy` type with one is a
    // panic, for Rust's clones of lists copy such a value and others call its `clone`.
    virtual Result<std::optional<V>> own_clone(const V& value) = 0;
    // Whether the value's own type has one.
    virtual bool has_own_clone(const V& value) = 0;
    // For messages.
    virtual std::span<const code::TypeDef> types() const = 0;

protected:
    ~OwnClones() = default;
};

// Those of the program that a machine runs, while it runs one that writes any; null otherwise.
inline OwnClones* own_clones = nullptr;

// A clone as Rust's `Clone` makes it: a deep copy that calls the program's own `clone` for each part whose type has
// one. Every door of the library that clones (`clone`, `to_vec`, `cloned`, `vec![x; n]`, ...) makes it by this.
Result<V> clone_value(const V& value);

// A value that the program takes by value where the library lends it: of a `Copy` record, tuple or array a copy of
// its own, looked for through `&`s, so that a change of it reaches nothing else; anything else is itself, which
// nothing can change through two names.
Result<V> copy_of(const V& value);

// Whether an `Option` or a `Result` holds a `Copy` record, tuple or array, which makes it one that a read copies, at
// any depth of Options within it. A Rust type cannot hold itself (the compiler refuses one that would), so the
// payload's own mark tells, and no level is looked through twice.
inline bool holds_copy_value(const V& wrapper) {
    return wrapper.fields().size() == 1 && wrapper.fields()[0].shape().has(V::Shape::IS_COPY);
}

// An `Option` or a `Result` that the library hands to the program by value, as `pop`, `ok` or a map's `remove`
// give it: one of a `Copy` value is `Copy` itself, so that binding it again copies it.
inline V owned(V wrapper) {
    if (holds_copy_value(wrapper))
        wrapper.mark_copied();
    return wrapper;
}

// What `mem::take` leaves behind: the default of the value's own type, which a struct or enum of the script's does
// not have here.
Result<V> default_like(const V& value);

// Which of Rust's orders a comparison asks for: that of `PartialOrd`, which the operators and the sorts use, or that
// of `Ord`, which `cmp`, `max`, `min`, `binary_search` and the BTree kinds use. The two differ only for a type that
// writes one of them itself.
enum class OrderKind : uint8_t { Partial, Total };

// The comparisons that the program writes for its own types (`impl PartialEq`, `PartialOrd`, `Ord` and `Hash`, as
// opposed to derived ones). `eq` and `cmp` ask them at every struct and enum, at any depth, so that each door that
// compares follows them; no answer means that the type derives the trait, which compares field by field.
class OwnComparisons {
public:
    // Of `==` and `!=` (`eq`, or `ne` where written) and of `<`, `<=`, `>` and `>=` (`lt`, `le`, `gt` and `ge` where
    // written, `partial_cmp` otherwise): what the type of `left` says, if it writes any of them.
    virtual Result<std::optional<bool>> own_test(code::Operator comparison, const V& left, const V& right) = 0;
    // What `partial_cmp` or `cmp` says; `None` of `partial_cmp` is Unordered.
    virtual Result<std::optional<Order>> own_order(const V& left, const V& right, OrderKind kind) = 0;
    // Fails for a key of a hashed map or set that holds a value of a type with its own `Hash`, which the machine's
    // hash cannot follow.
    virtual Result<void> check_hashed_key(const V& key) = 0;
    // Of the own `cmp` of a type that `value` holds at any depth (its `lt` and `partial_cmp` with `by_lt`), one whose
    // calls the program could see: the method and why, for a door that would make other calls than Rust's.
    virtual Result<std::optional<std::string>> seen_order(const V& value, bool by_lt) = 0;

    // Fails where such a door (`door`, for the message) is about to make its calls.
    Result<void> check_unseen(const V& value, bool by_lt, std::string_view door);
    // For messages.
    virtual std::span<const code::TypeDef> types() const = 0;

protected:
    ~OwnComparisons() = default;
};

// Those of the program that a machine runs, while it runs one that writes any; null otherwise, which keeps every
// comparison of other programs as fast as it was.
inline OwnComparisons* own_comparisons = nullptr;

// Structural equality, and the program's own at each of its types that writes one. Integers of two types are compared
// by their values; an integer and a float, or values of two unrelated kinds, which Rust would not compare, are a panic
// that names both kinds.
Result<bool> eq(const V& left, const V& right);

// Rust's `!=`, which differs from `!eq` only where the program's own `ne` answers: of a value of a type that writes
// one, or of a tuple's parts, each of which Rust's `!=` of tuples asks.
Result<bool> ne(const V& left, const V& right);

// Rust's `<`, `<=`, `>` and `>=` (the comparison's operator), which differ from what `partial_cmp` says only where
// the program's own `lt`, `le`, `gt` or `ge` answers: of a value of a type that writes one, or of a tuple's last
// part, which Rust's tuples ask by the operator once `partial_cmp` has found the parts before it equal. NaN counts
// as equal to every number here too; the operators on numbers themselves follow IEEE before they come here.
Result<bool> test(code::Operator comparison, const V& left, const V& right);

// NaN counts as equal to every number. What `eq` refuses to compare, `cmp` refuses to order.
Result<Order> cmp(const V& left, const V& right, OrderKind kind);

// How a message names the kind of a value; a struct or an enum by its name, when the types are given.
std::string kind_name(const V& value, std::span<const code::TypeDef> types = {});
// conversions.cpp: the kind by which a conversion's source is told apart (`code::conversion_method`).
std::string_view conversion_kind(const V& value, std::span<const code::TypeDef> types);
// The library's `From` of the value into the type named `target` (`code::library_from`): a panic that names both types
// where Rust has none, which rustc would have refused; the value as it is where `target` is no type of the library's.
Result<V> library_into(const V& value, std::string_view target, std::span<const code::TypeDef> types);
// What answers a call of that name where no impl of the program's does; null for any name but a conversion's.
struct Native;
const Native* conversion_native(std::string_view method);

// Fails for two values that `eq` and `cmp` refuse, naming their kinds.
Result<void> check_comparable(const V& left, const V& right, std::span<const code::TypeDef> types = {});

Result<V> binary(code::Operator op, const V& left, const V& right, std::span<const code::TypeDef> types);

// `Ord::max` and `Ord::min`, and so `cmp::max` and `cmp::min`, as Rust writes them: by `<` of `PartialOrd` (a type's
// own `lt` where it writes one), `max` the second unless it is less than the first, `min` the first unless the second
// is less than it.
Result<const V*> ord_extreme(const V& first, const V& second, bool greatest, std::span<const code::TypeDef> types);
// `Ord::clamp`, by the operators of `PartialOrd` as a type's own `lt` and `gt` answer them: one of the three.
Result<const V*> ord_clamp(const V& value, const V& low, const V& high, std::span<const code::TypeDef> types);
Result<V> negate(const V& operand);
Result<V> invert(const V& operand);

// What `as` makes of a type's name; a name after ':' is the type of a place, written or found by inference, which an
// integer must be untyped or of and fit.
struct CastTarget {
    enum Kind : uint8_t { Keep, Float, Char, Integer };

    // In one byte, which keeps a step as small as it was.
    Kind kind : 2 = Keep; // Keep: a name that is no number's leaves the value as it is
    IntType type : 4 = IntType::Inferred;
    bool declared : 1 = false;
    bool single : 1 = false; // of a Float: f32

    // A Keep that is declared, which no type's name makes: an untyped integer takes the type of the one in the step's
    // `right`, the local that it is about to be stored in.
    static constexpr CastTarget like_local_type() { return {.kind = Keep, .declared = true}; }
    constexpr bool like_local() const { return kind == Keep && declared; }
};
CastTarget cast_target(std::string_view type_name);

// Integers wrap to the target's bits and floats saturate to its range, as in Rust.
Result<V> cast(const V& value, CastTarget target);

// The operators of durations and instants.
Result<V> time_binary(code::Operator op, const V& left, const V& right);

inline bool is_time(const V& value) {
    return value.is(V::Duration) || value.is(V::Instant);
}

// As Rust's Debug writes them; a duration with the digits of a precision.
void append_duration(std::string& out, uint64_t nanoseconds, std::optional<size_t> precision);
void append_instant(std::string& out, uint64_t nanoseconds);

// The type that two numbers share as floats, as rustc infers it: an untyped one, or an integer, takes the other's. An
// f32 and an f64 share none, which is a panic, as rustc refuses them.
Result<FloatType> shared_float_type(const V& left, const V& right);

// `flags` as those of the instruction; without an end, `end` is not read, and without a start `start` is 0.
Result<V> make_range(const V& start, const V& end, uint32_t flags);
Result<V> index(const V& container, const V& position);
Result<void> set_index(const V& container, const V& position, V value);

// A slice's end may lie past the end; an empty result means that the slice does not exist.
std::optional<V> slice(const Items& list, Bounds range);
std::optional<V> slice(std::string_view text, Bounds range);

// The elements that a `for` loop would see.
Result<Items> items(const V& iterable);
bool is_iterable(const V& value);

// Refuses a range that has no end or more than MAX_ELEMENTS values.
Result<void> check_iterable(Bounds range);

// Appends deep copies of `value` until the list has `count` elements; with `clones`, clones (`clone_value`) of it for
// all but the last, which is the value itself, as Rust's `vec![x; n]`, `resize` and `fill` make them.
Result<void> pad(Items& list, size_t count, const V& value, bool clones = true);

} // namespace kovra::zyl::vm
