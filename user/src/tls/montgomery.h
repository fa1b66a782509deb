// Unsigned numbers as 64-bit limbs, least significant first, and arithmetic modulo an odd number. The limbs are a
// std::array for curves and a std::vector for RSA. Sums, differences and products take the same time whatever their
// operands; comparisons and powers do not.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "base/bytes.h"
#include "base/panic.h"
#include "user/src/tls/masks.h"

namespace kovra::tls::bigint {

using Wide = unsigned __int128;

constexpr size_t LIMB_BITS = 64;
constexpr size_t LIMB_BYTES = 8;

inline base::Bytes without_leading_zeros(base::Bytes number) {
    while (!number.empty() && number.front() == 0)
        number = number.subspan(1);
    return number;
}

// Fills `limbs`, which are zero, with as many of the low bytes as they have room for.
template <class Limbs>
Limbs from_be(base::Bytes number, Limbs limbs = {}) {
    for (size_t index = 0; index < std::min(number.size(), limbs.size() * LIMB_BYTES); ++index)
        limbs[index / LIMB_BYTES] |= uint64_t{number[number.size() - 1 - index]} << index % LIMB_BYTES * 8;
    return limbs;
}

// Writes as many of the low bytes as `number` has room for.
inline void to_be(std::span<const uint64_t> limbs, base::MutableBytes number) {
    for (size_t index = 0; index < number.size(); ++index) {
        const uint64_t limb = index / LIMB_BYTES < limbs.size() ? limbs[index / LIMB_BYTES] : 0;
        number[number.size() - 1 - index] = limb >> index % LIMB_BYTES * 8;
    }
}

inline bool bit(std::span<const uint64_t> limbs, size_t position) {
    return limbs[position / LIMB_BITS] >> position % LIMB_BITS & 1;
}

template <class Limbs>
bool ge(const Limbs& left, const Limbs& right) {
    for (size_t index = left.size(); index-- > 0;) {
        if (left[index] != right[index])
            return left[index] > right[index];
    }
    return true;
}

// Returns the carry.
template <class Limbs>
bool add_in_place(Limbs& sum, const Limbs& addend) {
    unsigned long carry = 0;
    for (size_t index = 0; index < sum.size(); ++index)
        sum[index] = __builtin_addcl(sum[index], addend[index], carry, &carry);
    return carry;
}

// Returns the borrow.
template <class Limbs>
bool sub_in_place(Limbs& difference, const Limbs& subtrahend) {
    unsigned long borrow = 0;
    for (size_t index = 0; index < difference.size(); ++index)
        difference[index] = __builtin_subcl(difference[index], subtrahend[index], borrow, &borrow);
    return borrow;
}

// With R = 2^(64 * limbs), the Montgomery form of x is x * R mod m, in which products need no division. Operands have
// as many limbs as the modulus and are below it.
template <class Limbs>
class Montgomery {
public:
    explicit Montgomery(const Limbs& modulus) : modulus_(modulus), r2_(small(0)) {
        base::ensure(modulus[0] % 2 == 1, "the modulus is even");

        // Each of Newton's steps doubles the number of correct bits.
        uint64_t inverse = 1;
        for (size_t correct_bits = 1; correct_bits < LIMB_BITS; correct_bits *= 2)
            inverse *= 2 - modulus[0] * inverse;
        n0_inv_ = -inverse;

        // R * R is the Montgomery form of R = 2^bits. Doublings from the highest power of two below the modulus reach
        // 2^(bits + odd part of bits), the form of 2^(odd part); each squaring then doubles the power a form stands
        // for, up to 2^bits. So it costs a few products instead of a doubling for every bit of R * R.
        const size_t bits = LIMB_BITS * modulus.size();
        const size_t squarings = std::countr_zero(bits);
        size_t top = bits - 1;
        while (!bit(modulus, top))
            --top;
        r2_[top / LIMB_BITS] = uint64_t{1} << top % LIMB_BITS;
        r2_ = reduce(std::move(r2_)); // only for the modulus 1, which is its own highest power of two
        for (size_t power = top; power < bits + (bits >> squarings); ++power)
            r2_ = add(r2_, r2_);
        for (size_t squaring = 0; squaring < squarings; ++squaring)
            r2_ = mul(r2_, r2_);
    }

    const Limbs& modulus() const { return modulus_; }

    // A one-limb number, as long as the modulus.
    Limbs small(uint64_t value) const {
        Limbs limbs = modulus_;
        std::ranges::fill(limbs, 0);
        limbs[0] = value;
        return limbs;
    }

    Limbs to_mont(const Limbs& value) const { return mul(value, r2_); }
    Limbs from_mont(const Limbs& value) const { return mul(value, small(1)); }

    // For a value below twice the modulus; `carry` is its bit above the limbs. The difference is always formed, and
    // kept by a mask.
    Limbs reduce(Limbs value, bool carry = false) const {
        Limbs less = value;
        const bool borrow = sub_in_place(less, modulus_);
        const uint64_t keep_less = mask_of(carry | !borrow);
        for (size_t index = 0; index < value.size(); ++index)
            value[index] = (less[index] & keep_less) | (value[index] & ~keep_less);
        return value;
    }

    Limbs add(Limbs left, const Limbs& right) const {
        const bool carry = add_in_place(left, right);
        return reduce(std::move(left), carry);
    }

    Limbs sub(Limbs left, const Limbs& right) const {
        const uint64_t wrapped = mask_of(sub_in_place(left, right));
        Limbs back = modulus_;
        for (uint64_t& limb : back)
            limb &= wrapped;
        add_in_place(left, back);
        return left;
    }

    // left * right / R. Each step adds one row of the product, and then the multiple of the modulus that clears the
    // lowest limb, which is shifted out.
    Limbs mul(const Limbs& left, const Limbs& right) const {
        Limbs sum = small(0);
        Wide top = 0;
        for (const uint64_t factor : right) {
            Wide carry = 0;
            for (size_t index = 0; index < sum.size(); ++index) {
                carry += Wide{left[index]} * factor + sum[index];
                sum[index] = carry;
                carry >>= LIMB_BITS;
            }
            top += carry;

            const uint64_t multiple = sum[0] * n0_inv_;
            carry = (Wide{modulus_[0]} * multiple + sum[0]) >> LIMB_BITS;
            for (size_t index = 1; index < sum.size(); ++index) {
                carry += Wide{modulus_[index]} * multiple + sum[index];
                sum[index - 1] = carry;
                carry >>= LIMB_BITS;
            }
            top += carry;
            sum.back() = top;
            top >>= LIMB_BITS;
        }
        return reduce(std::move(sum), top != 0);
    }

    // The value and the result are in Montgomery form; the exponent is big-endian.
    Limbs pow(const Limbs& value, base::Bytes exponent) const {
        Limbs power = to_mont(small(1));
        for (const uint8_t byte : without_leading_zeros(exponent)) {
            for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
                power = mul(power, power);
                if (byte & mask)
                    power = mul(power, value);
            }
        }
        return power;
    }

private:
    Limbs modulus_;
    Limbs r2_;        // R * R mod m
    uint64_t n0_inv_; // -1 / m mod 2^64
};

} // namespace kovra::tls::bigint
