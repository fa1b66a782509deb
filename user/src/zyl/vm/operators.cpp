// Operators and casts on values of any kind.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/float_math.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/text.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;

bool is_nan(const V& value) {
    return value.is_float() && __builtin_isnan(value.real());
}

// Ordering counts NaN equal to every number, which sorting needs; the operators follow IEEE, as Rust's do.
// Which of a type's own methods answer, of the whole value and of its parts, `eq`, `ne` and `test` decide.
Result<bool> compare(Operator comparison, const V& left, const V& right, std::span<const code::TypeDef> types) {
    TRY(check_comparable(left, right, types));
    if (left.is_float() && right.is_float())
        TRY(shared_float_type(left, right));
    if (comparison == Operator::Equal)
        return eq(left, right);
    if (comparison == Operator::NotEqual)
        return ne(left, right);
    if (is_nan(deref(left)) || is_nan(deref(right)))
        return false;
    return test(comparison, left, right);
}

Result<V> on_bools(Operator op, const V& left, const V& right) {
    if (op != Operator::BitAnd && op != Operator::BitOr && op != Operator::BitXor)
        return panic("bool ile bu işlem yapılamaz");
    return V(calculate(op, left.integer(), right.integer()) == 1);
}

// A float becomes the integer of the type's range nearest to it, NaN zero.
V saturated(double real, IntType type) {
    if (is_wide_type(type))
        return float_as_wide(real, type);
    const IntLimits range = limits(type);
    if (__builtin_isnan(real))
        return V(uint64_t{0}, type);
    if (real <= static_cast<double>(static_cast<int64_t>(range.low)))
        return V(static_cast<uint64_t>(range.low), type);
    if (real >= static_cast<double>(static_cast<uint64_t>(range.high))) // which rounds 2^63 - 1 and 2^64 - 1 up
        return V(static_cast<uint64_t>(range.high), type);
    if (real < 0)
        return V(static_cast<uint64_t>(static_cast<int64_t>(real)), type);
    return V(static_cast<uint64_t>(real), type);
}

// `as f64` makes an untyped float, which acts as an f64 and which the inner loop works with fastest; a declared f64
// is one.
FloatType float_type_of(CastTarget target) {
    return target.single ? FloatType::F32 : target.declared ? FloatType::F64 : FloatType::Inferred;
}

// The type of an untyped float, or of an integer that arithmetic takes as a float.
FloatType float_type_of(const V& number) {
    return number.is_float() ? number.float_type() : FloatType::Inferred;
}

// Each operation is worked out in double precision and rounded once to the type. For an f32 that gives the f32
// operation's own result, as a double holds more than twice its digits.
Result<V> float_binary(Operator op, const V& left, const V& right) {
    const FloatType type = TRY(shared_float_type(left, right));
    const double first = as_type(as_f(left), type);
    const double second = as_type(as_f(right), type);
    if (op == Operator::Remainder)
        return V(fmath::remainder(first, second), type);
    const auto result = calculate(op, first, second);
    if (!result)
        return panic("ondalık sayıyla bu işlem yapılamaz");
    return V(*result, type);
}

// A `let`, a parameter or a result names the type of an untyped float; a float of the other type is refused, as rustc
// refuses it.
Result<V> adopt_float(const V& value, FloatType type) {
    if (!value.is_float() || value.float_type() == type)
        return value;
    if (value.float_type() != FloatType::Inferred)
        return panic(base::format("{} beklenirken {} verildi", type == FloatType::F32 ? "f32" : "f64",
                                  type == FloatType::F32 ? "f64" : "f32"));
    return V(value.real(), type);
}

[[gnu::cold]] std::unexpected<Trap> not_a_range_end(const V& point) {
    if (!point.is_integer())
        return panic("aralık tamsayı ister");
    std::string shown;
    append_integer(shown, point);
    return panic(base::format("aralığın ucu i64 türüne sığmaz: {}", shown));
}

// The elements of a range are i64s, so an unsigned end past i64::MAX is refused rather than read as a negative one.
[[gnu::always_inline]] inline Result<int64_t> range_end_point(const V& wrapped) {
    const V& point = deref(wrapped);
    const bool fits =
        point.is(V::Char) || (point.is_int() && (point.integer() >= 0 || !is_unsigned_wide(point.int_type())));
    if (!fits) [[unlikely]]
        return not_a_range_end(point);
    return point.integer();
}

} // namespace

Result<FloatType> shared_float_type(const V& left, const V& right) {
    const FloatType first = float_type_of(left);
    const FloatType second = float_type_of(right);
    if (first != FloatType::Inferred && second != FloatType::Inferred && first != second)
        return panic("f32 ile f64 bir işlemde karışmaz: birini 'as' ile çevirin");
    return std::max(first, second);
}

Result<V> binary(Operator op, const V& wrapped_left, const V& wrapped_right, std::span<const code::TypeDef> types) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (is_comparison(op))
        return V(TRY(compare(op, left, right, types)));
    if (op == Operator::And)
        return V(left.is_true() && right.is_true());
    if (op == Operator::Or)
        return V(left.is_true() || right.is_true());

    if (left.is_integer() && right.is_integer())
        return integer_binary(op, left, right);
    if (left.is(V::Bool) && right.is(V::Bool))
        return on_bools(op, left, right);
    if (left.is_number() && right.is_number())
        return float_binary(op, left, right);
    if (is_time(left) || is_time(right))
        return time_binary(op, left, right);

    if (left.is(V::Str) && op == Operator::Add) {
        TRY(check_text_size(left.text().size() + (right.is(V::Str) ? right.text().size() : 0)));
        std::string joined = left.text();
        TRY(Printer(types, joined).show(right, Style::Display));
        return V(std::move(joined));
    }
    return panic(base::format("'{}' işleci bu türlerle kullanılamaz", code::OPERATOR_SYMBOLS[std::to_underlying(op)]));
}

Result<const V*> ord_extreme(const V& first, const V& second, bool greatest, std::span<const code::TypeDef> types) {
    const bool second_less = TRY(compare(Operator::Less, second, first, types));
    return second_less == greatest ? &first : &second;
}

Result<const V*> ord_clamp(const V& value, const V& low, const V& high, std::span<const code::TypeDef> types) {
    const auto holds = [&](Operator comparison, const V& left, const V& right) -> Result<bool> {
        return TRY(binary(comparison, left, right, types)).integer() != 0;
    };
    if (!TRY(holds(Operator::LessOrEqual, low, high)))
        return panic("clamp: alt sınır üst sınırdan büyük");
    if (TRY(holds(Operator::Less, value, low)))
        return &low;
    if (TRY(holds(Operator::Greater, value, high)))
        return &high;
    return &value;
}

Result<V> negate(const V& wrapped) {
    const V& operand = deref(wrapped);
    if (operand.is_float())
        return V(-operand.real(), operand.float_type());
    if (!operand.is_integer())
        return panic("sayı bekleniyordu");
    // Rust refuses `-` of an unsigned integer at any value, 0 too.
    if (!is_signed(operand.int_type()))
        return panic(base::format("'-' işaretsiz {} türüne uygulanamaz", int_type_name(operand.int_type())));
    return integer_negate(operand);
}

Result<V> invert(const V& wrapped) {
    const V& operand = deref(wrapped);
    if (operand.is_integer())
        return integer_invert(operand);
    if (operand.is(V::Bool))
        return V(!operand.is_true());
    return panic("bool bekleniyordu");
}

CastTarget cast_target(std::string_view type_name) {
    const bool declared = type_name.starts_with(':');
    const std::string_view name = type_name.substr(declared);
    if (const auto type = int_type_named(name))
        return {CastTarget::Integer, *type, declared};
    if (name == "f64" || name == "f32")
        return {.kind = CastTarget::Float, .declared = declared, .single = name == "f32"};
    return {name == "char" ? CastTarget::Char : CastTarget::Keep};
}

Result<V> cast(const V& wrapped, CastTarget target) {
    const V& value = deref(wrapped);
    if (target.declared && target.kind == CastTarget::Float)
        return adopt_float(value, float_type_of(target));
    if (target.declared) {
        // A place of one integer type takes an untyped integer, never one of another named type, whether the
        // program wrote the type or inference found it: rustc refuses both. A literal is made in the type that its
        // place names, so a `u128` meets an `i128` place as any other pair does.
        if (value.is_integer() && !value.is_inferred_int() && value.int_type() != target.type)
            return panic(base::format("{} ile {} bir işlemde karışmaz: birini 'as' ile çevirin",
                                      int_type_name(value.int_type()), int_type_name(target.type)));
        return adopt(value, target.type);
    }
    switch (value.kind()) {
    case V::Int:
        // An f32 is rounded from the integer once, not through a double.
        if (target.kind == CastTarget::Float)
            return V(target.single ? integer_as_float(value, true) : as_f(value), float_type_of(target));
        if (target.kind == CastTarget::Char) {
            const auto code = static_cast<char32_t>(wide(value));
            return V(base::utf8::is_scalar(code) ? code : base::utf8::REPLACEMENT);
        }
        if (target.kind == CastTarget::Integer)
            return vm::wrapped(wide(value), target.type);
        return value;
    case V::Float:
        if (target.kind == CastTarget::Float)
            return V(value.real(), float_type_of(target));
        if (target.kind != CastTarget::Integer)
            return value;
        return saturated(value.real(), target.type);
    case V::Char:
        if (target.kind == CastTarget::Char)
            return value;
        if (target.kind == CastTarget::Integer)
            return vm::wrapped(value.integer(), target.type);
        return V(value.integer());
    case V::Bool:
        if (target.kind == CastTarget::Integer)
            return V(static_cast<uint64_t>(value.integer()), target.type);
        return V(value.integer());
    case V::Enum: // a script's variant without fields is its position, as Rust numbers them
        if (target.kind == CastTarget::Integer && value.shape().type() > code::ORDERING && value.fields().empty())
            return vm::wrapped(value.shape().variant(), target.type);
        return value;
    default: return value;
    }
}

// The elements are of the type that the ends share, or characters between two characters, as in Rust.
Result<V> make_range(const V& start, const V& end, uint32_t flags) {
    Bounds range{TRY(range_end_point(start)), 0, flags & code::RANGE_HAS_START ? Bounds::UP_TO : Bounds::NO_START};
    if (!(flags & code::RANGE_HAS_END))
        range.form |= Bounds::ENDLESS;
    else
        range.end = TRY(range_end_point(end));
    if (flags & code::RANGE_INCLUSIVE)
        range.form |= Bounds::THROUGH;

    const V& first = deref(start);
    const V& last = flags & code::RANGE_HAS_END ? deref(end) : first;
    range.characters = first.is(V::Char) && last.is(V::Char) && flags & code::RANGE_HAS_START;
    if (range.characters) {
        range.start = Bounds::scalar_position(range.start);
        range.end = Bounds::scalar_position(range.end);
    }
    if (first.is_integer() && last.is_integer()) {
        range.type = result_type(first, last);
        TRY(adopt(first, range.type));
        TRY(adopt(last, range.type));
    }
    return V(range);
}

} // namespace kovra::zyl::vm
