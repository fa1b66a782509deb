// Durations and instants, as Rust's: a count of nanoseconds, worked with as Rust works with its seconds and
// nanoseconds, so that every division and every conversion rounds where Rust's does. A duration holds 64 bits of
// nanoseconds (584 years); one longer is a panic.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;

constexpr uint64_t NANOS_PER_SECOND = 1'000'000'000;
constexpr uint64_t NANOS_PER_MILLI = 1'000'000;
constexpr uint64_t NANOS_PER_MICRO = 1'000;

V duration(uint64_t nanoseconds) {
    return V::time(V::Duration, nanoseconds);
}

[[gnu::cold]] std::unexpected<Trap> too_long() {
    return panic("Duration 584 yıldan uzun olamaz");
}

// seconds × 10^9 + nanoseconds, as one count.
Result<V> duration_of(unsigned __int128 seconds, uint64_t nanoseconds) {
    const unsigned __int128 total = seconds * NANOS_PER_SECOND + nanoseconds;
    if (seconds > UINT64_MAX || total > UINT64_MAX)
        return too_long();
    return duration(static_cast<uint64_t>(total));
}

// An integer that Rust takes as a u64 or u32 here: a negative one cannot be written there.
Result<uint64_t> count_arg(const Call& call, size_t position = 0) {
    const V& number = deref(call.arg(position));
    if (!number.is_int())
        return call.wrong_kind(position, "tamsayı argüman");
    if (number.integer() < 0 && !is_unsigned_wide(number.int_type()))
        return panic(base::format("'{}' negatif bir sayı alamaz", call.name));
    return static_cast<uint64_t>(number.integer());
}

template <uint64_t per_second>
Result<V> from_units(const Call& call) {
    const uint64_t count = TRY(count_arg(call));
    return duration_of(count / per_second, count % per_second * (NANOS_PER_SECOND / per_second));
}

Result<V> duration_new(const Call& call) {
    const uint64_t seconds = TRY(count_arg(call, 0));
    const uint64_t nanoseconds = TRY(count_arg(call, 1));
    return duration_of(static_cast<unsigned __int128>(seconds) + nanoseconds / NANOS_PER_SECOND,
                       nanoseconds % NANOS_PER_SECOND);
}

// The float's exact value in nanoseconds, rounded to the nearest with ties to even, as Rust rounds it.
Result<V> from_seconds(double seconds) {
    if (seconds < 0)
        return panic("Duration negatif olamaz");
    const auto bits = std::bit_cast<uint64_t>(seconds);
    const int biased = static_cast<int>(bits >> 52);
    constexpr uint64_t HIDDEN_BIT = uint64_t{1} << 52;
    const uint64_t mantissa = bits % HIDDEN_BIT | (biased == 0 ? 0 : HIDDEN_BIT);
    const int shift = 1075 - std::max(biased, 1); // the value is mantissa / 2^shift
    if (shift <= 0)                               // 2^52 seconds or more, an infinity or a NaN
        return too_long();
    if (shift >= 127)
        return duration(0);

    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * NANOS_PER_SECOND;
    const unsigned __int128 whole = scaled >> shift;
    const unsigned __int128 rest = scaled - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const bool up = rest > half || (rest == half && whole % 2 == 1);
    return duration_of(whole / NANOS_PER_SECOND, static_cast<uint64_t>(whole % NANOS_PER_SECOND) + up);
}

uint64_t seconds(const V& span) {
    return span.nanoseconds() / NANOS_PER_SECOND;
}

uint64_t subsecond(const V& span) {
    return span.nanoseconds() % NANOS_PER_SECOND;
}

V typed(uint64_t number, IntType type) {
    return V(number, type);
}

Result<V> sleep(const Call& call) {
    const V& span = deref(call.arg());
    if (span.is(V::Duration)) {
        const uint64_t nanoseconds = span.nanoseconds();
        call.vm.host().sleep_ms(nanoseconds / NANOS_PER_MILLI + (nanoseconds % NANOS_PER_MILLI != 0));
    } else {
        call.vm.host().sleep_ms(std::max<int64_t>(TRY(call.int_arg()), 0));
    }
    return V();
}

V now(const Call& call) {
    return V::time(V::Instant, call.vm.host().now_ms() * NANOS_PER_MILLI);
}

Result<const V*> time_arg(const Call& call, V::Kind kind) {
    const V& other = deref(call.arg());
    if (!other.is(kind))
        return call.wrong_kind(0, kind == V::Duration ? "Duration" : "Instant");
    return &other;
}

// Rust's instants saturate: an earlier one less a later one is zero.
Result<V> since(const Call& call) {
    const V& earlier = *TRY(time_arg(call, V::Instant));
    return duration(call.self.nanoseconds() - std::min(earlier.nanoseconds(), call.self.nanoseconds()));
}

Result<V> checked_since(const Call& call) {
    const V& earlier = *TRY(time_arg(call, V::Instant));
    if (earlier.nanoseconds() > call.self.nanoseconds())
        return none();
    return some(duration(call.self.nanoseconds() - earlier.nanoseconds()));
}

Result<V> elapsed(const Call& call) {
    const uint64_t later = now(call).nanoseconds();
    return duration(later - std::min(later, call.self.nanoseconds()));
}

template <Operator op>
std::optional<uint64_t> checked(uint64_t left, uint64_t right) {
    uint64_t result;
    if (op == Operator::Add ? __builtin_add_overflow(left, right, &result)
                            : __builtin_sub_overflow(left, right, &result))
        return std::nullopt;
    return result;
}

template <Operator op>
Result<V> checked_method(const Call& call) {
    const V& other = *TRY(time_arg(call, V::Duration));
    const auto result = checked<op>(call.self.nanoseconds(), other.nanoseconds());
    return result ? some(duration(*result)) : none();
}

Result<V> saturating_sub(const Call& call) {
    const V& other = *TRY(time_arg(call, V::Duration));
    return duration(call.self.nanoseconds() - std::min(call.self.nanoseconds(), other.nanoseconds()));
}

// A u32 factor or divisor, as Rust's operators take; an integer of another named type is refused, as rustc refuses it.
Result<uint64_t> scalar(const V& number) {
    const bool fits = number.int_type() == IntType::U32 ||
                      (number.is_inferred_int() && number.integer() >= 0 && number.integer() <= UINT32_MAX);
    if (!fits)
        return panic("Duration yalnızca u32 ile çarpılır ve bölünür");
    return static_cast<uint64_t>(number.integer());
}

Result<V> multiply(const V& span, uint64_t factor) {
    const unsigned __int128 product = static_cast<unsigned __int128>(span.nanoseconds()) * factor;
    if (product > UINT64_MAX)
        return panic("Duration çarpımında taşma");
    return duration(static_cast<uint64_t>(product));
}

Result<V> divide(const V& span, uint64_t divisor) {
    if (divisor == 0)
        return panic("Duration sıfıra bölünemez");
    return duration(span.nanoseconds() / divisor);
}

// `max`, `min` and `clamp` of the `Ord` that durations and instants have.
Result<V> pick(const Call& call, Order beaten) {
    const V& other = *TRY(time_arg(call, call.self.kind()));
    return TRY(cmp(call.self, other, OrderKind::Total)) == beaten ? other : call.self;
}

Result<V> clamp(const Call& call) {
    const V& low = deref(call.arg(0));
    const V& high = deref(call.arg(1));
    if (!low.is(call.self.kind()) || !high.is(call.self.kind()))
        return call.wrong_kind(low.is(call.self.kind()) ? 1 : 0, call.self.is(V::Duration) ? "Duration" : "Instant");
    if (low.nanoseconds() > high.nanoseconds())
        return panic("clamp: alt sınır üst sınırdan büyük");
    return V::time(call.self.kind(), std::clamp(call.self.nanoseconds(), low.nanoseconds(), high.nanoseconds()));
}

double as_seconds(const V& span) {
    return static_cast<double>(seconds(span)) +
           static_cast<double>(subsecond(span)) / static_cast<double>(NANOS_PER_SECOND);
}

constexpr Native DURATION_METHODS[] = {
    {"as_secs", [](const Call& call) { return typed(seconds(call.self), IntType::U64); }},
    {"as_millis", [](const Call& call) { return typed(call.self.nanoseconds() / NANOS_PER_MILLI, IntType::U128); }},
    {"as_micros", [](const Call& call) { return typed(call.self.nanoseconds() / NANOS_PER_MICRO, IntType::U128); }},
    {"as_nanos", [](const Call& call) { return typed(call.self.nanoseconds(), IntType::U128); }},
    {"subsec_millis", [](const Call& call) { return typed(subsecond(call.self) / NANOS_PER_MILLI, IntType::U32); }},
    {"subsec_micros", [](const Call& call) { return typed(subsecond(call.self) / NANOS_PER_MICRO, IntType::U32); }},
    {"subsec_nanos", [](const Call& call) { return typed(subsecond(call.self), IntType::U32); }},
    {"as_secs_f64", [](const Call& call) { return V(as_seconds(call.self)); }},
    {"as_secs_f32",
     [](const Call& call) {
         const float whole = static_cast<float>(seconds(call.self));
         return V(double(whole + static_cast<float>(subsecond(call.self)) / static_cast<float>(NANOS_PER_SECOND)),
                  FloatType::F32);
     }},
    {"is_zero", [](const Call& call) { return call.self.nanoseconds() == 0; }},
    {"checked_add", checked_method<Operator::Add>, 1},
    {"checked_sub", checked_method<Operator::Subtract>, 1},
    {"saturating_sub", saturating_sub, 1},
    {"mul_f64",
     [](const Call& call) -> Result<V> { return from_seconds(TRY(call.number_arg()) * as_seconds(call.self)); }, 1},
    {"max", [](const Call& call) { return pick(call, Order::Less); }, 1},
    {"min", [](const Call& call) { return pick(call, Order::Greater); }, 1},
    {"clamp", clamp, 2},
    {"cmp", compare_method, 1},
    {"partial_cmp", [](const Call& call) -> Result<V> { return some(TRY(compare_method(call))); }, 1},
};

constexpr Native INSTANT_METHODS[] = {
    {"elapsed", elapsed},
    {"duration_since saturating_duration_since", since, 1},
    {"checked_duration_since", checked_since, 1},
    {"max", [](const Call& call) { return pick(call, Order::Less); }, 1},
    {"min", [](const Call& call) { return pick(call, Order::Greater); }, 1},
    {"clamp", clamp, 2},
    {"cmp", compare_method, 1},
    {"partial_cmp", [](const Call& call) -> Result<V> { return some(TRY(compare_method(call))); }, 1},
};

constexpr Native TIME_FUNCTIONS[] = {
    {"Duration::from_secs", from_units<1>, 1},
    {"Duration::from_millis", from_units<1'000>, 1},
    {"Duration::from_micros", from_units<1'000'000>, 1},
    {"Duration::from_nanos", from_units<1'000'000'000>, 1},
    {"Duration::from_secs_f64 Duration::from_secs_f32",
     [](const Call& call) -> Result<V> { return from_seconds(TRY(call.number_arg())); }, 1},
    {"Duration::new", duration_new, 2},
    {"Duration::default", [](const Call&) { return duration(0); }},
    {"Instant::now", [](const Call& call) { return now(call); }},
    {"sleep thread::sleep", sleep, 1},
};

// Appends `whole`, then the digits of `fraction / unit` without their trailing zeros or, with a precision, that many
// of them rounded half up, as Rust writes a duration.
void append_decimal(std::string& out, uint64_t whole, uint64_t fraction, uint64_t unit,
                    std::optional<size_t> precision) {
    std::string digits;
    const size_t wanted = precision.value_or(9);
    uint64_t place = unit / 10 == 0 ? 0 : unit / 10;
    for (; fraction > 0 && place > 0 && digits.size() < wanted; place /= 10) {
        digits += static_cast<char>('0' + fraction / place);
        fraction %= place;
    }
    if (fraction > 0 && place > 0 && fraction >= place * 5) {
        // Carry the rounding up through the digits and, past them all, into the whole.
        size_t position = digits.size();
        while (position > 0 && digits[position - 1] == '9')
            digits[--position] = '0';
        if (position == 0)
            ++whole;
        else
            ++digits[position - 1];
    }
    out += base::format("{}", whole);
    if (precision && digits.size() < *precision)
        digits.append(*precision - digits.size(), '0');
    if (!digits.empty())
        out.append(".").append(digits);
}

} // namespace

Natives time_functions() {
    return TIME_FUNCTIONS;
}

Natives duration_methods() {
    return DURATION_METHODS;
}

Natives instant_methods() {
    return INSTANT_METHODS;
}

void append_duration(std::string& out, uint64_t nanoseconds, std::optional<size_t> precision) {
    const uint64_t whole_seconds = nanoseconds / NANOS_PER_SECOND;
    const uint64_t rest = nanoseconds % NANOS_PER_SECOND;
    if (whole_seconds > 0) {
        append_decimal(out, whole_seconds, rest, NANOS_PER_SECOND, precision);
        out += 's';
    } else if (rest >= NANOS_PER_MILLI) {
        append_decimal(out, rest / NANOS_PER_MILLI, rest % NANOS_PER_MILLI, NANOS_PER_MILLI, precision);
        out += "ms";
    } else if (rest >= NANOS_PER_MICRO) {
        append_decimal(out, rest / NANOS_PER_MICRO, rest % NANOS_PER_MICRO, NANOS_PER_MICRO, precision);
        out += "µs";
    } else {
        append_decimal(out, rest, 0, 1, precision);
        out += "ns";
    }
}

void append_instant(std::string& out, uint64_t nanoseconds) {
    out += base::format("Instant {{ tv_sec: {}, tv_nsec: {} }}", nanoseconds / NANOS_PER_SECOND,
                        nanoseconds % NANOS_PER_SECOND);
}

// Durations add and subtract, and scale by a u32; an instant moves by a duration, and two instants give the one
// between them.
Result<V> time_binary(Operator op, const V& left, const V& right) {
    const bool durations = left.is(V::Duration) && right.is(V::Duration);
    if (durations && (op == Operator::Add || op == Operator::Subtract)) {
        const auto result = op == Operator::Add ? checked<Operator::Add>(left.nanoseconds(), right.nanoseconds())
                                                : checked<Operator::Subtract>(left.nanoseconds(), right.nanoseconds());
        if (!result)
            return panic(op == Operator::Add ? "Duration toplamında taşma" : "Duration farkında taşma");
        return duration(*result);
    }
    if (left.is(V::Duration) && right.is_int() && op == Operator::Multiply)
        return multiply(left, TRY(scalar(right)));
    if (left.is_int() && right.is(V::Duration) && op == Operator::Multiply)
        return multiply(right, TRY(scalar(left)));
    if (left.is(V::Duration) && right.is_int() && op == Operator::Divide)
        return divide(left, TRY(scalar(right)));

    if (left.is(V::Instant) && right.is(V::Instant) && op == Operator::Subtract)
        return duration(left.nanoseconds() - std::min(left.nanoseconds(), right.nanoseconds()));
    if (left.is(V::Instant) && right.is(V::Duration) && (op == Operator::Add || op == Operator::Subtract)) {
        const auto result = op == Operator::Add ? checked<Operator::Add>(left.nanoseconds(), right.nanoseconds())
                                                : checked<Operator::Subtract>(left.nanoseconds(), right.nanoseconds());
        if (!result)
            return panic("Instant ile Duration işleminde taşma");
        return V::time(V::Instant, *result);
    }
    return panic(base::format("'{}' işleci bu türlerle kullanılamaz", code::OPERATOR_SYMBOLS[std::to_underlying(op)]));
}

} // namespace kovra::zyl::vm
