// What can be done with values without running script code: copies, comparisons, operators, casts and indexing.
// All of them look through references.
#pragma once

#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

// A copy with cells of its own. Functions and iterators stay shared.
Result<V> clone_deep(const V& value);

// Structural equality. Integers of two types are compared by their values; an integer and a float, or values of two
// unrelated kinds, which Rust would not compare, are a panic that names both kinds.
Result<bool> eq(const V& left, const V& right);

// NaN counts as equal to every number. What `eq` refuses to compare, `cmp` refuses to order.
Result<Order> cmp(const V& left, const V& right);

// How a message names the kind of a value; a struct or an enum by its name, when the types are given.
std::string kind_name(const V& value, std::span<const code::TypeDef> types = {});

// Fails for two values that `eq` and `cmp` refuse, naming their kinds.
Result<void> check_comparable(const V& left, const V& right, std::span<const code::TypeDef> types = {});

Result<V> binary(code::Operator op, const V& left, const V& right, std::span<const code::TypeDef> types);
Result<V> negate(const V& operand);
Result<V> invert(const V& operand);

// What `as` makes of a type's name; a name after ':' is a declared type, which an integer must fit.
struct CastTarget {
    enum Kind : uint8_t { Keep, Float, Char, Integer };

    // In one byte, which keeps a step as small as it was.
    Kind kind : 2 = Keep; // Keep: a name that is no number's leaves the value as it is
    IntType type : 4 = IntType::Inferred;
    bool declared : 1 = false;
};
CastTarget cast_target(std::string_view type_name);

// Integers wrap to the target's bits and floats saturate to its range, as in Rust.
Result<V> cast(const V& value, CastTarget target);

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

// Appends deep copies of `value` until the list has `count` elements.
Result<void> pad(Items& list, size_t count, const V& value);

} // namespace kovra::zyl::vm
