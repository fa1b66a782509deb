// What AML's operators compute from operands that are already evaluated. `integer_mask` is the width of AML integers.
#pragma once

#include <compare>

#include "aml/error.h"
#include "aml/value.h"

namespace aml::interp {

// The first operand's kind decides whether texts, bytes or numbers are compared.
Result<std::strong_ordering> compare(const Value& first, const Value& second, uint64_t integer_mask);

Value concatenate(const Value& first, const Value& second, uint64_t integer_mask);
// Joins two resource templates, dropping the end tag of the first.
Value concatenate_templates(const Value& first, const Value& second);
Value mid(const Value& source, uint64_t index, uint64_t length);
Result<Value> size_of(const Value& source);
Result<Value> element_at(const Value& container, uint64_t index);

Value to_buffer(const Value& source);
Value to_decimal_string(const Value& source);
Value to_hex_string(const Value& source);
uint64_t to_integer(const Value& source);
uint64_t from_bcd(uint64_t digits);
uint64_t to_bcd(uint64_t number);

// One of the two tests of the Match operator.
struct MatchTest {
    uint8_t op;
    uint64_t object;
};

// The index of the first element from `start` on that passes both tests.
std::optional<uint64_t> match(const Value& package, MatchTest first, MatchTest second, uint64_t start);

// What a Name that now holds `current` will hold once `stored` is stored into it.
Value convert_for_store(Value stored, const Value& current, uint64_t integer_mask);

} // namespace aml::interp
