// Operators and casts on values of any kind.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/text.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;

constexpr std::string_view OVERFLOWED = "aritmetik taşma";

Result<bool> compare(Operator comparison, const V& left, const V& right) {
    if (comparison == Operator::Equal || comparison == Operator::NotEqual)
        return TRY(eq(left, right)) == (comparison == Operator::Equal);
    return holds(comparison, TRY(cmp(left, right)), Order::Equal);
}

Result<V> on_integers(Operator op, int64_t left, int64_t right) {
    if (const auto result = calculate(op, left, right))
        return V(*result);
    if (right == 0)
        return panic(op == Operator::Divide ? "sıfıra bölme" : "sıfıra göre kalan");
    return panic(OVERFLOWED);
}

Result<V> on_bools(Operator op, const V& left, const V& right) {
    if (op != Operator::BitAnd && op != Operator::BitOr && op != Operator::BitXor)
        return panic("bool ile bu işlem yapılamaz");
    return V(calculate(op, left.integer(), right.integer()) == 1);
}

int64_t saturate(double real) {
    constexpr double LIMIT = 0x1p63;
    if (__builtin_isnan(real))
        return 0;
    return real >= LIMIT ? INT64_MAX : real <= -LIMIT ? INT64_MIN : static_cast<int64_t>(real);
}

// Integers are signed 64-bit numbers, which hold no unsigned one from 2^63 up, nor any negative one as unsigned.
std::unexpected<Trap> too_wide(const V& value) {
    std::string shown;
    (void)Printer({}, shown).show(value, Style::Display);
    return panic(base::format("dönüşümde taşma: {} işaretsiz 64 bitlik tamsayıya çevrilemez", shown));
}

// A float becomes the integer of the target's range nearest to it, NaN zero.
V saturated(double real, CastTarget target) {
    const auto within = [&](int64_t low, int64_t high) { return V(std::clamp(saturate(real), low, high)); };
    switch (target) {
    case CastTarget::U8: return within(0, UINT8_MAX);
    case CastTarget::I8: return within(INT8_MIN, INT8_MAX);
    case CastTarget::U16: return within(0, UINT16_MAX);
    case CastTarget::I16: return within(INT16_MIN, INT16_MAX);
    case CastTarget::U32: return within(0, UINT32_MAX);
    case CastTarget::I32: return within(INT32_MIN, INT32_MAX);
    case CastTarget::UnsignedWide: return within(0, INT64_MAX);
    default: return V(saturate(real));
    }
}

V wrap(int64_t integer, CastTarget target) {
    switch (target) {
    case CastTarget::U8: return V(static_cast<uint8_t>(integer));
    case CastTarget::I8: return V(static_cast<int8_t>(integer));
    case CastTarget::U16: return V(static_cast<uint16_t>(integer));
    case CastTarget::I16: return V(static_cast<int16_t>(integer));
    case CastTarget::U32: return V(static_cast<uint32_t>(integer));
    case CastTarget::I32: return V(static_cast<int32_t>(integer));
    default: return V(integer);
    }
}

Result<int64_t> range_end_point(const V& wrapped) {
    const V& point = deref(wrapped);
    if (!point.is_int() && !point.is(V::Char))
        return panic("aralık tamsayı ister");
    return point.integer();
}

} // namespace

Result<V> binary(Operator op, const V& wrapped_left, const V& wrapped_right, std::span<const code::TypeDef> types) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (is_comparison(op))
        return V(TRY(compare(op, left, right)));
    if (op == Operator::And)
        return V(left.is_true() && right.is_true());
    if (op == Operator::Or)
        return V(left.is_true() || right.is_true());

    if (left.is_int() && right.is_int())
        return on_integers(op, left.integer(), right.integer());
    if (left.is(V::Bool) && right.is(V::Bool))
        return on_bools(op, left, right);
    if (left.is_number() && right.is_number())
        return V(TRY_OR(calculate(op, as_f(left), as_f(right)), panic("ondalık sayıyla bu işlem yapılamaz")));

    if (left.is(V::Str) && op == Operator::Add) {
        TRY(check_text_size(left.text().size() + (right.is(V::Str) ? right.text().size() : 0)));
        std::string joined = left.text();
        TRY(Printer(types, joined).show(right, Style::Display));
        return V(std::move(joined));
    }
    return panic(base::format("'{}' işleci bu türlerle kullanılamaz", code::OPERATOR_SYMBOLS[std::to_underlying(op)]));
}

Result<V> negate(const V& wrapped) {
    const V& operand = deref(wrapped);
    if (operand.is_float())
        return V(-operand.real());
    if (!operand.is_int())
        return panic("sayı bekleniyordu");
    if (operand.integer() == INT64_MIN)
        return panic("taşma");
    return V(-operand.integer());
}

Result<V> invert(const V& wrapped) {
    const V& operand = deref(wrapped);
    if (operand.is_int())
        return V(~operand.integer());
    if (operand.is(V::Bool))
        return V(!operand.is_true());
    return panic("bool bekleniyordu");
}

CastTarget cast_target(std::string_view type_name) {
    using enum CastTarget;
    static constexpr std::pair<std::string_view, CastTarget> TARGETS[] = {
        {"f64", Float},
        {"f32", Float},
        {"char", Char},
        {"u8", U8},
        {"i8", I8},
        {"u16", U16},
        {"i16", I16},
        {"u32", U32},
        {"i32", I32},
        {"u64", UnsignedWide},
        {"usize", UnsignedWide},
        {"u128", UnsignedWide},
    };
    for (const auto& [name, target] : TARGETS) {
        if (name == type_name)
            return target;
    }
    return Wide;
}

Result<V> cast(const V& wrapped, CastTarget target) {
    const V& value = deref(wrapped);
    switch (value.kind()) {
    case V::Int:
        if (target == CastTarget::Float)
            return V(as_f(value));
        if (target == CastTarget::Char)
            return V(base::utf8::is_scalar(value.character()) ? value.character() : base::utf8::REPLACEMENT);
        if (target == CastTarget::UnsignedWide && value.integer() < 0)
            return too_wide(value);
        return wrap(value.integer(), target);
    case V::Float:
        if (target == CastTarget::Float || target == CastTarget::Char)
            return value;
        if (target == CastTarget::UnsignedWide && value.real() >= 0x1p63)
            return too_wide(value);
        return saturated(value.real(), target);
    case V::Char: return target == CastTarget::Char ? value : wrap(value.integer(), target);
    case V::Bool: return V(value.integer());
    default: return value;
    }
}

// `..=i64::MAX` becomes the range without an end.
Result<V> make_range(const V& start, const V& end, bool inclusive) {
    Bounds range{TRY(range_end_point(start)), TRY(range_end_point(end))};
    if (inclusive && range.end != Bounds::OPEN_END)
        ++range.end;
    return V(range);
}

} // namespace kovra::zyl::vm
