// Everyday numbers convert with one exact floating-point operation; all others as fractions of big integers.
#include "base/float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <limits>

#include "base/ascii.h"

namespace base {
namespace {

constexpr int FRACTION_BITS = 52;
constexpr int MIN_EXPONENT = -1074; // of the last bit of a subnormal
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// A binary format: a double, or an f32 that a double holds exactly.
struct Format {
    int fraction_bits;
    int min_exponent; // of the last bit of a subnormal
    int max_exponent; // of the last bit of the largest number

    uint64_t hidden_bit() const { return uint64_t{1} << fraction_bits; }
};

constexpr Format DOUBLE{FRACTION_BITS, MIN_EXPONENT, 971};
constexpr Format SINGLE{23, -149, 104};

// No two decimals of at most 15 digits share a double, and each of them, as an integer, is exact in one.
constexpr size_t EXACT_DIGITS = 15;
// A point halfway between two doubles has at most this many digits, so further ones cannot change the rounding.
constexpr size_t DECISIVE_DIGITS = 768;

constexpr std::array EXACT_POWERS_OF_TEN = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// An unsigned integer with room for the largest that occurs here, 10^(769 + 324) times 2^53.
class Natural {
public:
    explicit Natural(uint64_t value) {
        for (; value != 0; value >>= LIMB_BITS)
            limbs_[size_++] = static_cast<uint32_t>(value);
    }

    bool is_zero() const { return size_ == 0; }
    int bit_count() const { return is_zero() ? 0 : int(size_ - 1) * LIMB_BITS + std::bit_width(limbs_[size_ - 1]); }

    void multiply(uint32_t factor, uint32_t addend = 0) {
        uint64_t carry = addend;
        for (size_t index = 0; index < size_; ++index) {
            carry += uint64_t{limbs_[index]} * factor;
            limbs_[index] = static_cast<uint32_t>(carry);
            carry >>= LIMB_BITS;
        }
        if (carry != 0)
            limbs_[size_++] = static_cast<uint32_t>(carry);
    }

    // The three scalings take a count of zero or less to mean none.
    void times_power_of_two(int count) {
        for (; count > 0; count -= MAX_SHIFT)
            multiply(uint32_t{1} << std::min(count, MAX_SHIFT));
    }

    void times_power_of_ten(int count) {
        for (; count > 0; count -= MAX_DECIMALS)
            multiply(static_cast<uint32_t>(EXACT_POWERS_OF_TEN[std::min(count, MAX_DECIMALS)]));
    }

    void divide_by_power_of_two(int count) {
        for (; count > 0; count -= MAX_SHIFT)
            divide(uint32_t{1} << std::min(count, MAX_SHIFT));
    }

    // Returns the remainder.
    uint32_t divide(uint32_t divisor) {
        uint64_t remainder = 0;
        for (size_t index = size_; index-- > 0;) {
            remainder = remainder << LIMB_BITS | limbs_[index];
            limbs_[index] = static_cast<uint32_t>(remainder / divisor);
            remainder %= divisor;
        }
        drop_leading_zeros();
        return static_cast<uint32_t>(remainder);
    }

    // Subtracts `other` if that leaves no debt.
    bool try_subtract(const Natural& other) {
        if (*this < other)
            return false;

        int64_t borrow = 0;
        for (size_t index = 0; index < size_; ++index) {
            borrow += int64_t{limbs_[index]} - other.limbs_[index];
            limbs_[index] = static_cast<uint32_t>(borrow);
            borrow >>= LIMB_BITS;
        }
        drop_leading_zeros();
        return true;
    }

    friend Natural operator+(Natural sum, const Natural& other) {
        sum.size_ = std::max(sum.size_, other.size_) + 1;
        uint64_t carry = 0;
        for (size_t index = 0; index < sum.size_; ++index) {
            carry += uint64_t{sum.limbs_[index]} + other.limbs_[index];
            sum.limbs_[index] = static_cast<uint32_t>(carry);
            carry >>= LIMB_BITS;
        }
        sum.drop_leading_zeros();
        return sum;
    }

    std::strong_ordering operator<=>(const Natural& other) const {
        for (size_t index = std::max(size_, other.size_); index-- > 0;) {
            if (limbs_[index] != other.limbs_[index])
                return limbs_[index] <=> other.limbs_[index];
        }
        return std::strong_ordering::equal;
    }

private:
    static constexpr int LIMB_BITS = 32;
    static constexpr int MAX_SHIFT = 31;
    static constexpr int MAX_DECIMALS = 9;

    void drop_leading_zeros() {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    std::array<uint32_t, 120> limbs_{}; // least significant first, zero from `size_` on
    size_t size_ = 0;
};

// mantissa × 2^exponent
struct Binary {
    uint64_t mantissa;
    int exponent;
};

// 0.digits × 10^point
struct Decimal {
    std::string digits;
    int64_t point = 0;
};

Binary split(double magnitude, const Format& format = DOUBLE) {
    const uint64_t bits = format.fraction_bits == DOUBLE.fraction_bits
                              ? std::bit_cast<uint64_t>(magnitude)
                              : std::bit_cast<uint32_t>(static_cast<float>(magnitude));
    const int biased_exponent = static_cast<int>(bits >> format.fraction_bits);
    if (biased_exponent == 0)
        return {bits, format.min_exponent};
    return {bits % format.hidden_bit() | format.hidden_bit(), format.min_exponent + biased_exponent - 1};
}

std::string digits_of(Natural number) {
    std::string digits;
    while (!number.is_zero())
        digits += static_cast<char>('0' + number.divide(10));
    std::ranges::reverse(digits);
    return digits;
}

std::optional<Decimal> everyday_digits(double magnitude) {
    for (size_t decimals = 0; decimals < EXACT_POWERS_OF_TEN.size(); ++decimals) {
        const double scale = EXACT_POWERS_OF_TEN[decimals];
        if (magnitude * scale >= EXACT_POWERS_OF_TEN[EXACT_DIGITS])
            break;

        const auto scaled = static_cast<int64_t>(magnitude * scale + 0.5);
        if (static_cast<double>(scaled) / scale == magnitude) {
            std::string digits = digits_of(Natural(scaled));
            const int64_t point = std::ssize(digits) - static_cast<int64_t>(decimals);
            return Decimal{std::move(digits), point};
        }
    }
    return std::nullopt;
}

// Steele and White's free-format method: produce digits until they lie nearer to the value than to its neighbours.
Decimal shortest_digits(double magnitude, const Format& format = DOUBLE) {
    const auto [mantissa, exponent] = split(magnitude, format);
    const bool lower_neighbour_is_closer = mantissa == format.hidden_bit() && exponent > format.min_exponent;

    // The digits still to come are `rest / unit`; they may stray by `below / unit` and `above / unit`.
    Natural unit(4);
    Natural rest(4 * mantissa);
    Natural above(2);
    Natural below(lower_neighbour_is_closer ? 1 : 2);
    const std::array numerators = {&rest, &above, &below};

    constexpr int LOG2_MILLIONTHS = 301'030;
    const int point_at_least = (exponent + std::bit_width(mantissa) - 1) * LOG2_MILLIONTHS / 1'000'000 - 1;
    unit.times_power_of_two(-exponent);
    unit.times_power_of_ten(point_at_least);
    for (Natural* numerator : numerators) {
        numerator->times_power_of_two(exponent);
        numerator->times_power_of_ten(-point_at_least);
    }

    // A text on the very border reads back as the neighbour with the even mantissa.
    const auto reaches = [&](const Natural& margin, const Natural& gap) {
        return mantissa % 2 == 0 ? margin >= gap : margin > gap;
    };

    Decimal decimal{.digits = {}, .point = point_at_least};
    for (; reaches(rest + above, unit); ++decimal.point)
        unit.multiply(10);

    for (bool done = false; !done;) {
        for (Natural* numerator : numerators)
            numerator->multiply(10);

        char digit = '0';
        while (rest.try_subtract(unit))
            ++digit;

        const bool may_round_down = reaches(below, rest);
        const bool may_round_up = reaches(rest + above, unit);
        if (may_round_up && (!may_round_down || rest + rest >= unit))
            ++digit;
        decimal.digits += digit;
        done = may_round_down || may_round_up;
    }
    return decimal;
}

void append_positional(std::string& out, const Decimal& decimal) {
    const auto& [digits, point] = decimal;
    if (point >= std::ssize(digits) && point > 0)
        out.append(digits).append(point - digits.size(), '0');
    else if (point > 0)
        out.append(digits, 0, point).append(".").append(digits, point);
    else if (digits.empty() && point == 0)
        out += '0';
    else
        out.append("0.").append(-point, '0').append(digits);
}

// Writes the sign and returns the magnitude, or writes all of a value that has no digits.
std::optional<double> append_sign(std::string& out, double value) {
    if (__builtin_isnan(value)) {
        out += "NaN";
        return std::nullopt;
    }
    if (__builtin_signbit(value))
        out += '-';
    if (__builtin_isinf(value)) {
        out += "inf";
        return std::nullopt;
    }
    return __builtin_fabs(value);
}

double nearest_double(Natural numerator, Natural denominator, const Format& format) {
    // Scale the fraction into [1, 2), or for a subnormal result into [0, 1).
    const int lowest_leading_bit = format.min_exponent + format.fraction_bits;
    int leading_bit = numerator.bit_count() - denominator.bit_count();
    leading_bit = std::max(leading_bit, lowest_leading_bit);
    numerator.times_power_of_two(-leading_bit);
    denominator.times_power_of_two(leading_bit);
    if (numerator < denominator && leading_bit > lowest_leading_bit) {
        numerator.multiply(2);
        --leading_bit;
    }

    const int exponent = leading_bit - format.fraction_bits;
    if (exponent > format.max_exponent)
        return INFINITE;

    uint64_t mantissa = 0;
    for (int bit = 0; bit <= format.fraction_bits; ++bit) {
        mantissa = mantissa << 1 | numerator.try_subtract(denominator);
        numerator.multiply(2);
    }
    if (mantissa % 2 == 0 ? numerator > denominator : numerator >= denominator)
        ++mantissa;

    // The hidden bit, and a carry out of the rounding, add themselves to the exponent field.
    const uint64_t bits = (static_cast<uint64_t>(exponent - format.min_exponent) << format.fraction_bits) + mantissa;
    if (format.fraction_bits == SINGLE.fraction_bits)
        return std::bit_cast<float>(static_cast<uint32_t>(bits));
    return std::bit_cast<double>(bits);
}

double nearest_double(Decimal decimal, const Format& format = DOUBLE) {
    auto& [digits, point] = decimal;
    digits.erase(digits.find_last_not_of('0') + 1);

    constexpr int64_t VANISHING_POINT = -324;
    constexpr int64_t OVERFLOWING_POINT = 310;
    if (digits.empty() || point <= VANISHING_POINT)
        return 0.0;
    if (point >= OVERFLOWING_POINT)
        return INFINITE;
    if (digits.size() > DECISIVE_DIGITS)
        digits.replace(DECISIVE_DIGITS, std::string::npos, "1");

    const int exponent = static_cast<int>(point - std::ssize(digits));
    const size_t decimals = std::max(exponent, -exponent);
    if (format.fraction_bits == DOUBLE.fraction_bits && digits.size() <= EXACT_DIGITS &&
        decimals < EXACT_POWERS_OF_TEN.size()) {
        double whole = 0;
        for (const char digit : digits)
            whole = whole * 10 + (digit - '0');
        return exponent < 0 ? whole / EXACT_POWERS_OF_TEN[decimals] : whole * EXACT_POWERS_OF_TEN[decimals];
    }

    Natural numerator(0);
    Natural denominator(1);
    for (const char digit : digits)
        numerator.multiply(10, digit - '0');
    numerator.times_power_of_ten(exponent);
    denominator.times_power_of_ten(-exponent);
    return nearest_double(numerator, denominator, format);
}

bool take(std::string_view& text, char wanted) {
    const bool found = text.starts_with(wanted);
    text.remove_prefix(found ? 1 : 0);
    return found;
}

// Returns true for a minus sign.
bool take_sign(std::string_view& text) {
    return !take(text, '+') && take(text, '-');
}

std::string_view take_digits(std::string_view& text) {
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    text.remove_prefix(digits.size());
    return digits;
}

std::optional<int64_t> take_exponent(std::string_view& text) {
    if (!take(text, 'e') && !take(text, 'E'))
        return 0;

    const bool negative = take_sign(text);
    const std::string_view digits = take_digits(text);
    if (digits.empty())
        return std::nullopt;

    constexpr int64_t BEYOND_ANY_TEXT = int64_t{1} << 48;
    int64_t exponent = 0;
    for (const char digit : digits)
        exponent = std::min(exponent * 10 + (digit - '0'), BEYOND_ANY_TEXT);
    return negative ? -exponent : exponent;
}

std::optional<double> parse_magnitude(std::string_view text, const Format& format) {
    if (ascii::equals_ignoring_case(text, "inf") || ascii::equals_ignoring_case(text, "infinity"))
        return INFINITE;
    if (ascii::equals_ignoring_case(text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    const std::string_view whole = take_digits(text);
    std::string digits(whole);
    if (take(text, '.'))
        digits += take_digits(text);
    const auto exponent = take_exponent(text);
    if (digits.empty() || !exponent || !text.empty())
        return std::nullopt;

    const auto zeros = static_cast<int64_t>(std::min(digits.find_first_not_of('0'), digits.size()));
    digits.erase(0, zeros);
    return nearest_double(Decimal{std::move(digits), std::ssize(whole) - zeros + *exponent}, format);
}

} // namespace

void append_float(std::string& out, double value) {
    const auto magnitude = append_sign(out, value);
    if (!magnitude)
        return;

    const auto everyday = everyday_digits(*magnitude);
    append_positional(out, everyday ? *everyday : shortest_digits(*magnitude));
}

std::string float_text(double value) {
    std::string text;
    append_float(text, value);
    return text;
}

void append_fixed(std::string& out, double value, size_t precision) {
    const auto magnitude = append_sign(out, value);
    if (!magnitude)
        return;

    // Each binary place adds one decimal place; beyond those there are only zeros.
    const auto [mantissa, exponent] = split(*magnitude);
    const int binary_places = std::max(-exponent, 0);
    const int decimals = static_cast<int>(std::min<size_t>(precision, binary_places));

    // Count in halves of the last decimal, so that the lowest bit tells on which side of a tie the value lies.
    Natural halves(2 * mantissa);
    halves.times_power_of_two(exponent);
    halves.times_power_of_ten(decimals);
    halves.divide_by_power_of_two(binary_places);
    const bool exact = std::countr_zero(mantissa) + 1 + decimals >= binary_places;
    const bool past_half = halves.divide(2) == 1;
    if (past_half && (!exact || Natural(halves).divide(2) == 1))
        halves.multiply(1, 1);

    Decimal decimal{digits_of(halves)};
    decimal.point = std::ssize(decimal.digits) - decimals;
    decimal.digits.append(precision - decimals, '0');
    append_positional(out, decimal);
}

std::optional<double> parse_float(std::string_view text) {
    const bool negative = take_sign(text);
    return parse_magnitude(text, DOUBLE).transform([&](double magnitude) { return negative ? -magnitude : magnitude; });
}

void append_float32(std::string& out, double value) {
    if (const auto magnitude = append_sign(out, value))
        append_positional(out, *magnitude == 0 ? Decimal{} : shortest_digits(*magnitude, SINGLE));
}

std::optional<double> parse_float32(std::string_view text) {
    const bool negative = take_sign(text);
    return parse_magnitude(text, SINGLE).transform([&](double magnitude) { return negative ? -magnitude : magnitude; });
}

} // namespace base
