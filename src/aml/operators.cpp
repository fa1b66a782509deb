// Comparison, concatenation and the explicit and implicit conversions.
#include "aml/operators.h"

#include <algorithm>
#include <bit>

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"

namespace aml::interp {
namespace {

constexpr uint8_t END_TAG = 0x79;
constexpr size_t END_TAG_SIZE = 2;

enum class MatchOp : uint8_t { Always, Equal, LessEqual, Less, GreaterEqual, Greater };

std::string hex_text(uint64_t number) {
    return base::format("{:X}", number);
}

std::string join_bytes(const Bytes& bytes, base::FormatString<uint8_t> each, std::string_view separator) {
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty())
            text += separator;
        base::append(text, each, byte);
    }
    return text;
}

Value joined_buffer(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return Value::buffer(std::move(first));
}

bool passes(uint64_t element, MatchTest test) {
    switch (MatchOp{test.op}) {
    case MatchOp::Always: return true;
    case MatchOp::Equal: return element == test.object;
    case MatchOp::LessEqual: return element <= test.object;
    case MatchOp::Less: return element < test.object;
    case MatchOp::GreaterEqual: return element >= test.object;
    case MatchOp::Greater: return element > test.object;
    }
    return false;
}

} // namespace

Result<std::strong_ordering> compare(const Value& first, const Value& second, uint64_t integer_mask) {
    if (const auto* text = first.if_string()) {
        const auto* other = second.if_string();
        return *text <=> (other ? *other : base::utf8::lossy(second.bytes_or_empty()));
    }
    if (const auto* bytes = first.if_buffer())
        return *bytes <=> second.bytes_or_empty();

    const auto left = first.as_integer();
    const auto right = second.as_integer();
    if (!left || !right)
        return type_error("bad comparison operand");
    return (*left & integer_mask) <=> (*right & integer_mask);
}

Value concatenate(const Value& first, const Value& second, uint64_t integer_mask) {
    if (const auto* number = first.if_integer()) {
        const size_t width = std::popcount(integer_mask) / 8;
        return joined_buffer(value::to_little_endian(*number, width),
                             value::to_little_endian(second.as_integer().value_or(0), width));
    }
    if (const auto* text = first.if_string()) {
        if (const auto* other = second.if_string())
            return Value::string(*text + *other);
        if (const auto* number = second.if_integer())
            return Value::string(*text + hex_text(*number));
        return Value::string(*text + join_bytes(second.bytes_or_empty(), "{:02X}", ""));
    }
    return joined_buffer(first.bytes_or_empty(), second.bytes_or_empty());
}

Value concatenate_templates(const Value& first, const Value& second) {
    Bytes head = first.bytes_or_empty();
    if (head.size() >= END_TAG_SIZE && head[head.size() - END_TAG_SIZE] == END_TAG)
        head.resize(head.size() - END_TAG_SIZE);
    return joined_buffer(std::move(head), second.bytes_or_empty());
}

Value mid(const Value& source, uint64_t index, uint64_t length) {
    if (const auto* text = source.if_string()) {
        const auto rest = std::string_view{*text}.substr(base::utf8::first(*text, index).size());
        return Value::string(std::string{base::utf8::first(rest, length)});
    }

    const Bytes bytes = source.bytes_or_empty();
    const auto rest = std::span{bytes}.subspan(std::min<uint64_t>(index, bytes.size()));
    const auto part = rest.first(std::min<uint64_t>(length, rest.size()));
    return Value::buffer(Bytes(part.begin(), part.end()));
}

Result<Value> size_of(const Value& source) {
    if (const auto* text = source.if_string())
        return Value::integer(text->size());
    if (const auto* bytes = source.if_buffer())
        return Value::integer(bytes->size());
    if (const auto* elements = source.if_package())
        return Value::integer(elements->size());
    return type_error("SizeOf on a non-sized object");
}

Result<Value> element_at(const Value& container, uint64_t index) {
    if (const auto* text = container.if_string()) {
        if (index >= text->size())
            return type_error("string index out of range");
        return Value::integer(static_cast<uint8_t>((*text)[index]));
    }
    if (const auto* bytes = container.if_buffer()) {
        if (index >= bytes->size())
            return type_error("buffer index out of range");
        return Value::integer((*bytes)[index]);
    }
    if (const auto* elements = container.if_package()) {
        if (index >= elements->size())
            return type_error("package index out of range");
        return (*elements)[index];
    }
    return type_error("Index on a non-indexable object");
}

Value to_buffer(const Value& source) {
    return Value::buffer(source.bytes_or_empty());
}

Value to_decimal_string(const Value& source) {
    if (source.if_string())
        return source;
    if (const auto* bytes = source.if_buffer())
        return Value::string(join_bytes(*bytes, "{}", ","));
    return Value::string(base::format("{}", source.as_integer().value_or(0)));
}

Value to_hex_string(const Value& source) {
    if (source.if_string())
        return source;
    if (const auto* bytes = source.if_buffer())
        return Value::string(join_bytes(*bytes, "0x{:02X}", ","));
    return Value::string(hex_text(source.as_integer().value_or(0)));
}

uint64_t to_integer(const Value& source) {
    // Unlike the implicit conversion, this one reads text without a "0x" as decimal.
    if (const auto* text = source.if_string()) {
        const std::string_view digits = base::trim(*text);
        if (!digits.starts_with("0x") && !digits.starts_with("0X"))
            return base::parse<uint64_t>(digits).value_or(0);
    }
    return source.as_integer().value_or(0);
}

uint64_t from_bcd(uint64_t digits) {
    uint64_t number = 0;
    for (uint64_t weight = 1; digits != 0; digits >>= 4, weight *= 10)
        number += (digits & 0xF) * weight;
    return number;
}

uint64_t to_bcd(uint64_t number) {
    uint64_t digits = 0;
    for (int shift = 0; shift < 64; shift += 4, number /= 10)
        digits |= number % 10 << shift;
    return digits;
}

std::optional<uint64_t> match(const Value& package, MatchTest first, MatchTest second, uint64_t start) {
    const auto* elements = package.if_package();
    for (uint64_t index = start; elements && index < elements->size(); ++index) {
        const auto element = (*elements)[index].as_integer();
        if (element && passes(*element, first) && passes(*element, second))
            return index;
    }
    return std::nullopt;
}

Value convert_for_store(Value stored, const Value& current, uint64_t integer_mask) {
    if (current.if_integer())
        return Value::integer(stored.as_integer().value_or(0) & integer_mask);
    if (current.if_string() && stored.if_integer())
        return Value::string(hex_text(*stored.if_integer()));

    if (const auto* old_bytes = current.if_buffer()) {
        if (auto bytes = stored.as_bytes()) {
            bytes->resize(old_bytes->size());
            bytes->shrink_to_fit();
            return Value::buffer(std::move(*bytes));
        }
    }
    return stored;
}

} // namespace aml::interp
