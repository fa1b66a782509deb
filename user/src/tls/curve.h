// The NIST curves y^2 = x^3 - 3x + b (FIPS 186-4) and their points, for signature checks and key agreement alike.
// Signature checks know nothing secret and take what time they need. A key agreement's secret goes only through
// `Point::times_secret`, whose steps, and the memory they touch, are the same for every scalar.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/try.h"
#include "crypto/hex.h"
#include "user/src/tls/montgomery.h"

namespace kovra::tls::ecdsa {

template <size_t LIMBS>
struct Parameters {
    std::string_view prime;
    std::string_view order;
    std::string_view b;
    std::string_view generator_x;
    std::string_view generator_y;
};

constexpr Parameters<4> P256{
    .prime = "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff",
    .order = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551",
    .b = "5ac635d8aa3a93e7b3ebbd55769886bc651d06b0cc53b0f63bce3c3e27d2604b",
    .generator_x = "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296",
    .generator_y = "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5",
};

constexpr Parameters<6> P384{
    .prime = "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffeffffffff0000000000000000ffffffff",
    .order = "ffffffffffffffffffffffffffffffffffffffffffffffffc7634d81f4372ddf581a0db248b0a77aecec196accc52973",
    .b = "b3312fa7e23ee7e4988e056be3f82d19181d9c6efe8141120314088f5013875ac656398d8a2ed19d2a85c8edd3ec2aef",
    .generator_x = "aa87ca22be8b05378eb1c71ef320ad746e1d3b628ba79b9859f741e082542a385502f25dbf55296c3a545e3872760ab7",
    .generator_y = "3617de4a96262c6f5d9e98bf9292dc29f8f41dbd289a147ce9da3113b5f0b8c00a60b1ce1d7e819d7a431d7c90ea0e5f",
};

// The first byte of a point that is written with both its coordinates.
constexpr uint8_t UNCOMPRESSED = 0x04;

// The integers modulo a prime.
template <size_t LIMBS>
class Ring {
public:
    static constexpr size_t BYTES = LIMBS * bigint::LIMB_BYTES;

    using Number = std::array<uint64_t, LIMBS>;

    // An element in Montgomery form. It knows its ring, which must outlive it, so that formulas read as formulas.
    struct Fe {
        const bigint::Montgomery<Number>* ring;
        Number limbs;

        Fe operator+(const Fe& other) const { return {ring, ring->add(limbs, other.limbs)}; }
        Fe operator-(const Fe& other) const { return {ring, ring->sub(limbs, other.limbs)}; }
        Fe operator*(const Fe& other) const { return {ring, ring->mul(limbs, other.limbs)}; }
        bool operator==(const Fe&) const = default;

        Fe twice() const { return *this + *this; }

        // All ones when the element is zero, and no branch either way.
        uint64_t zero_mask() const {
            uint64_t any = 0;
            for (const uint64_t limb : limbs)
                any |= limb;
            return mask_of(any == 0);
        }

        // `chosen` where the mask is all ones, else this.
        Fe or_else(uint64_t mask, const Fe& chosen) const {
            Fe result = *this;
            for (size_t index = 0; index < LIMBS; ++index)
                result.limbs[index] = (chosen.limbs[index] & mask) | (limbs[index] & ~mask);
            return result;
        }
        Fe thrice() const { return twice() + *this; }
        Fe squared() const { return *this * *this; }
        bool is_zero() const { return limbs == Number{}; }
        Number value() const { return ring->from_mont(limbs); }

        // By Fermat's little theorem. Zero gives zero.
        Fe invert() const {
            Number exponent = ring->modulus();
            bigint::sub_in_place(exponent, Number{2});
            std::array<uint8_t, BYTES> bytes;
            bigint::to_be(exponent, bytes);
            return {ring, ring->pow(limbs, bytes)};
        }
    };

    explicit Ring(std::string_view prime) : mont_(from_hex(prime)) {}
    Ring(const Ring&) = delete;

    // For a number below twice the prime.
    Fe element(const Number& number) const { return {&mont_, mont_.to_mont(mont_.reduce(number))}; }
    Fe constant(std::string_view hex) const { return element(from_hex(hex)); }

    // Nothing unless the big-endian number is below the prime.
    std::optional<Fe> decode(base::Bytes bytes) const {
        const auto number = bigint::from_be<Number>(bytes);
        if (bigint::without_leading_zeros(bytes).size() > BYTES || bigint::ge(number, mont_.modulus()))
            return std::nullopt;
        return element(number);
    }

private:
    static Number from_hex(std::string_view hex) { return bigint::from_be<Number>(*crypto::from_hex(hex)); }

    bigint::Montgomery<Number> mont_;
};

// In Jacobian coordinates, which stand for (x / z^2, y / z^3) and put off every division until the end.
template <size_t LIMBS>
struct Point {
    using Fe = Ring<LIMBS>::Fe;
    using Number = Ring<LIMBS>::Number;

    struct Affine {
        Number x, y;
    };

    Fe x, y, z;

    bool is_infinity() const { return z.is_zero(); }
    Point infinity() const { return {x, y, Fe{z.ring, {}}}; }

    std::optional<Affine> affine() const {
        if (is_infinity())
            return std::nullopt;
        const Fe inverse = z.invert();
        const Fe inverse_squared = inverse.squared();
        return Affine{(x * inverse_squared).value(), (y * inverse_squared * inverse).value()};
    }

    // Formula dbl-2001-b of the Explicit-Formulas Database, in its names. Where y or z is zero, the new z is too.
    Point double_() const {
        const Fe delta = z.squared();
        const Fe gamma = y.squared();
        const Fe four_beta = (x * gamma).twice().twice();
        const Fe alpha = ((x - delta) * (x + delta)).thrice();
        const Fe x3 = alpha.squared() - four_beta.twice();
        return {x3, alpha * (four_beta - x3) - gamma.twice().squared().twice(), (y + z).squared() - gamma - delta};
    }

    // Formula add-2007-bl, in its names, with its cases left to the caller: h and r are both zero when the points are
    // equal, and h alone when they are opposites, where z3 comes out zero as it should.
    struct Sum {
        Point point;
        Fe h, r;
    };

    Sum sum_formula(const Point& other) const {
        const Fe z1z1 = z.squared();
        const Fe z2z2 = other.z.squared();
        const Fe u1 = x * z2z2;
        const Fe s1 = y * other.z * z2z2;
        const Fe h = other.x * z1z1 - u1;
        const Fe r = (other.y * z * z1z1 - s1).twice();
        const Fe i = h.twice().squared();
        const Fe j = h * i;
        const Fe v = u1 * i;
        const Fe x3 = r.squared() - j - v.twice();
        return {{x3, r * (v - x3) - (s1 * j).twice(), ((z + other.z).squared() - z1z1 - z2z2) * h}, h, r};
    }

    Point add(const Point& other) const {
        if (is_infinity() || other.is_infinity())
            return is_infinity() ? other : *this;
        const Sum sum = sum_formula(other);
        if (sum.h.is_zero() && sum.r.is_zero())
            return double_();
        return sum.point;
    }

    // `chosen` where the mask is all ones, else this.
    Point or_else(uint64_t mask, const Point& chosen) const {
        return {x.or_else(mask, chosen.x), y.or_else(mask, chosen.y), z.or_else(mask, chosen.z)};
    }

    // The same sum as `add`, with every case computed and the right one chosen by masks.
    Point add_in_constant_time(const Point& other) const {
        const Sum sum = sum_formula(other);
        return sum.point.or_else(sum.h.zero_mask() & sum.r.zero_mask(), double_())
            .or_else(other.z.zero_mask(), *this)
            .or_else(z.zero_mask(), other);
    }

    static constexpr size_t WINDOW = 4;

    // The WINDOW bits of the scalar from the given one up.
    static size_t digit(const Number& scalar, size_t low) {
        return scalar[low / bigint::LIMB_BITS] >> low % bigint::LIMB_BITS & ((1 << WINDOW) - 1);
    }

    // scalar * this, four bits at a time from the top: four doublings and one addition of a multiple, which is taken
    // out of the table of all sixteen by reading every one of them.
    Point times_secret(const Number& scalar) const {
        std::array<Point, 1 << WINDOW> multiples;
        multiples.fill(infinity());
        for (size_t index = 1; index < multiples.size(); ++index)
            multiples[index] = multiples[index - 1].add_in_constant_time(*this);

        Point sum = infinity();
        for (size_t position = LIMBS * bigint::LIMB_BITS; position > 0; position -= WINDOW) {
            for (size_t step = 0; step < WINDOW; ++step)
                sum = sum.double_();
            const size_t wanted = digit(scalar, position - WINDOW);

            Point multiple = infinity();
            for (size_t index = 0; index < multiples.size(); ++index)
                multiple = multiple.or_else(mask_of(index == wanted), multiples[index]);
            sum = sum.add_in_constant_time(multiple);
        }
        return sum;
    }

    Point mul(const Number& scalar) const { return mul_add(scalar, infinity(), {}); }

    // scalar * this + other_scalar * other, along one chain of doublings: four bits of each scalar at a time, each
    // adding its multiple out of a table of sixteen. Nothing here is secret, so the tables are read where needed.
    Point mul_add(const Number& scalar, const Point& other, const Number& other_scalar) const {
        const auto multiples_of = [](const Point& point) {
            std::array<Point, 1 << WINDOW> multiples;
            multiples.fill(point.infinity());
            for (size_t index = 1; index < multiples.size(); ++index)
                multiples[index] = multiples[index - 1].add(point);
            return multiples;
        };
        const auto mine = multiples_of(*this);
        const auto others = multiples_of(other);

        Point sum = infinity();
        for (size_t position = LIMBS * bigint::LIMB_BITS; position > 0; position -= WINDOW) {
            for (size_t step = 0; step < WINDOW; ++step)
                sum = sum.double_();
            sum = sum.add(mine[digit(scalar, position - WINDOW)]).add(others[digit(other_scalar, position - WINDOW)]);
        }
        return sum;
    }
};

// The points of one curve. It must outlive those that it makes.
template <size_t LIMBS>
class Group {
public:
    explicit Group(const Parameters<LIMBS>& curve) : curve_(curve), field_(curve.prime) {}

    Point<LIMBS> generator() const {
        return {field_.constant(curve_.generator_x), field_.constant(curve_.generator_y), field_.element({1})};
    }

    // Nothing unless the bytes are an uncompressed point (SEC 1) that lies on the curve.
    std::optional<Point<LIMBS>> decode(base::Bytes bytes) const {
        base::Reader in{bytes};
        if (in.u8() != UNCOMPRESSED)
            return std::nullopt;

        const auto x = TRY(field_.decode(TRY(in.take(field_.BYTES))));
        const auto y = TRY(field_.decode(TRY(in.take(field_.BYTES))));
        if (!in.empty() || y.squared() != x.squared() * x - x.thrice() + field_.constant(curve_.b))
            return std::nullopt;
        return Point<LIMBS>{x, y, field_.element({1})};
    }

private:
    Parameters<LIMBS> curve_;
    Ring<LIMBS> field_;
};

} // namespace kovra::tls::ecdsa
