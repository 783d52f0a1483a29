/*
 * zelo.hpp: a header-only C++17 layer over zelo.h, in namespace zelo.
 *
 * zelo::number holds one zelo_t and nothing else. Every operator and function
 * here calls the one C function it is named after and returns that function's
 * record unchanged, error set included; the layer adds no state, no rounding
 * and no checks of its own. Text (decimal strings, parsing, streams) is in
 * zelo_text.hpp, so arithmetic alone pulls in no string or stream header.
 */
#ifndef ZELO_HPP
#define ZELO_HPP

#include "zelo.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#if __cplusplus >= 202002L && defined(__has_include)
#  if __has_include(<compare>)
#    include <compare>
#  endif
#endif

namespace zelo {

/* One value of the library: a zelo_t record {mant, iwl, err}. */
class number {
public:
    /* zelo_init: the zero {0, 17, 0}. */
    number() noexcept { ::zelo_init(&r_); }

    /* A raw record, kept bit for bit (no normalization, no check). */
    constexpr number(const zelo_t &r) noexcept : r_(r) {}

    /* Any integer: zelo_init_i for int and narrower, zelo_init_l otherwise.
     * Implicit because nothing is lost silently: |x| <= 2^30 converts exactly,
     * a larger magnitude gives the zelo_max / zelo_min record with
     * ZELO_ERR_OVERFLOW. Values outside long saturate the same way. */
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    number(I x) noexcept {
        init_integer(x);
    }

    /* zelo_init_d: truncated toward zero, so fraction bits can be lost
     * without any error bit; hence explicit. */
    explicit number(double x) noexcept { ::zelo_init_d(&r_, x); }

    number(bool) = delete; /* keeps bool and pointers out */

    /* zelo_init_mask: {mant, iwl, 0} exactly as given. */
    static number from_mask(std::int32_t mant, std::uint16_t iwl) noexcept {
        zelo_t r;
        ::zelo_init_mask(&r, mant, iwl);
        return r;
    }

    /* The exported constants. */
    static number zero() noexcept { return ::zelo_0; }
    static number one() noexcept { return ::zelo_1; }
    static number pi() noexcept { return ::zelo_pi; }
    static number min() noexcept { return ::zelo_min; }
    static number max() noexcept { return ::zelo_max; }

    /* The record and its fields. */
    constexpr const zelo_t &record() const noexcept { return r_; }
    constexpr std::int32_t mant() const noexcept { return r_.mant; }
    constexpr unsigned iwl() const noexcept { return r_.iwl; }
    constexpr unsigned err() const noexcept { return r_.err; }

    /* Conversions: zelo_tod (exact), zelo_toi and zelo_tol (floor). */
    double to_double() const noexcept { return ::zelo_tod(r_); }
    explicit operator double() const noexcept { return ::zelo_tod(r_); }
    int to_int() const noexcept { return ::zelo_toi(r_); }
    long to_long() const noexcept { return ::zelo_tol(r_); }

    /* zelo_min_iwl on a copy. */
    number normalized() const noexcept {
        zelo_t r = r_;
        ::zelo_min_iwl(&r);
        return r;
    }

    /* Error set: zelo_errtstset (any bit, named or not) and zelo_errisset. */
    bool any_error() const noexcept { return ::zelo_errtstset(r_) != 0; }
    bool overflow() const noexcept { return ::zelo_errisset(r_, ZELO_ERR_OVERFLOW) != 0; }
    bool underflow() const noexcept { return ::zelo_errisset(r_, ZELO_ERR_UNDERFLOW) != 0; }
    bool domain() const noexcept { return ::zelo_errisset(r_, ZELO_ERR_DOMAIN) != 0; }
    /* zelo_erremptyset and zelo_errmergeset, in place. */
    number &clear_errors() noexcept {
        ::zelo_erremptyset(&r_);
        return *this;
    }
    number &merge_errors(number from) noexcept {
        ::zelo_errmergeset(&r_, from.r_);
        return *this;
    }

    number &operator+=(number b) noexcept { return *this = ::zelo_add(r_, b.r_); }
    number &operator-=(number b) noexcept { return *this = ::zelo_sub(r_, b.r_); }
    number &operator*=(number b) noexcept { return *this = ::zelo_mul(r_, b.r_); }
    number &operator/=(number b) noexcept { return *this = ::zelo_div(r_, b.r_); }

private:
    template <class I>
    void init_integer(I x) noexcept {
        if constexpr (sizeof(I) < sizeof(int) || (std::is_signed_v<I> && sizeof(I) == sizeof(int))) {
            ::zelo_init_i(&r_, static_cast<int>(x));
        } else if constexpr (std::is_signed_v<I>) {
            // Clamping keeps the saturation side; every |x| > 2^30 saturates anyway.
            if constexpr (sizeof(I) > sizeof(long)) {
                if (x < static_cast<I>(std::numeric_limits<long>::min())) x = static_cast<I>(std::numeric_limits<long>::min());
                if (x > static_cast<I>(std::numeric_limits<long>::max())) x = static_cast<I>(std::numeric_limits<long>::max());
            }
            ::zelo_init_l(&r_, static_cast<long>(x));
        } else {
            constexpr auto lmax = static_cast<unsigned long>(std::numeric_limits<long>::max());
            ::zelo_init_l(&r_, x > lmax ? std::numeric_limits<long>::max() : static_cast<long>(x));
        }
    }

    zelo_t r_;
};

/* Arithmetic: zelo_add, zelo_sub, zelo_mul, zelo_div, zelo_neg. */
inline number operator+(number a, number b) noexcept { return ::zelo_add(a.record(), b.record()); }
inline number operator-(number a, number b) noexcept { return ::zelo_sub(a.record(), b.record()); }
inline number operator*(number a, number b) noexcept { return ::zelo_mul(a.record(), b.record()); }
inline number operator/(number a, number b) noexcept { return ::zelo_div(a.record(), b.record()); }
inline number operator-(number a) noexcept { return ::zelo_neg(a.record()); }
inline number operator+(number a) noexcept { return a; }

/* Comparisons of values (error sets ignored): zelo_eq, zelo_neq, zelo_lss,
 * zelo_leq, zelo_gtr, zelo_geq. Records of different word lengths are
 * compared at the coarser one's resolution, so equality is not transitive. */
inline bool operator==(number a, number b) noexcept { return ::zelo_eq(a.record(), b.record()) != 0; }
inline bool operator!=(number a, number b) noexcept { return ::zelo_neq(a.record(), b.record()) != 0; }
inline bool operator<(number a, number b) noexcept { return ::zelo_lss(a.record(), b.record()) != 0; }
inline bool operator<=(number a, number b) noexcept { return ::zelo_leq(a.record(), b.record()) != 0; }
inline bool operator>(number a, number b) noexcept { return ::zelo_gtr(a.record(), b.record()) != 0; }
inline bool operator>=(number a, number b) noexcept { return ::zelo_geq(a.record(), b.record()) != 0; }
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
/* Exactly one of zelo_lss, zelo_eq, zelo_gtr holds for every pair, so the
 * result is never unordered; it is a partial ordering because equivalence
 * is not transitive across word lengths. The six operators above are not
 * rewritten through this one. */
inline std::partial_ordering operator<=>(number a, number b) noexcept {
    if (::zelo_lss(a.record(), b.record())) return std::partial_ordering::less;
    if (::zelo_eq(a.record(), b.record())) return std::partial_ordering::equivalent;
    return std::partial_ordering::greater;
}
#endif

/* Records compare bit for bit: mantissa, word length and error set. */
inline bool same_record(number a, number b) noexcept {
    return a.mant() == b.mant() && a.iwl() == b.iwl() && a.err() == b.err();
}

/* Single-operand operations, rounding and the elementary functions; found by
 * argument-dependent lookup, so sin(x) works without qualification. */
inline number abs(number a) noexcept { return ::zelo_abs(a.record()); }
inline bool signbit(number a) noexcept { return ::zelo_sign(a.record()) != 0; }
inline number shl(number a, int n) noexcept { return ::zelo_shl(a.record(), n); }
inline number shr(number a, int n) noexcept { return ::zelo_shr(a.record(), n); }
inline number frac(number a) noexcept { return ::zelo_frac(a.record()); }
inline number floor(number a) noexcept { return ::zelo_floor(a.record()); }
inline number ceil(number a) noexcept { return ::zelo_ceil(a.record()); }
inline number round(number a) noexcept { return ::zelo_round(a.record()); }
/* zelo_modf: the fractional part; the integer part goes to *ipart if not null. */
inline number modf(number a, number *ipart) noexcept {
    zelo_t ip{};
    number f = ::zelo_modf(a.record(), ipart ? &ip : nullptr);
    if (ipart) *ipart = ip;
    return f;
}
inline number sqrt(number a) noexcept { return ::zelo_sqrt(a.record()); }
inline number sin(number a) noexcept { return ::zelo_sin(a.record()); }
inline number cos(number a) noexcept { return ::zelo_cos(a.record()); }
inline number tan(number a) noexcept { return ::zelo_tan(a.record()); }
inline number atan(number a) noexcept { return ::zelo_atan(a.record()); }
inline number asin(number a) noexcept { return ::zelo_asin(a.record()); }
inline number acos(number a) noexcept { return ::zelo_acos(a.record()); }
inline number exp(number a) noexcept { return ::zelo_exp(a.record()); }
inline number log2(number a) noexcept { return ::zelo_log2(a.record()); }
inline number log(number a) noexcept { return ::zelo_log(a.record()); }
inline number log10(number a) noexcept { return ::zelo_log10(a.record()); }
inline number pow(number x, number y) noexcept { return ::zelo_pow(x.record(), y.record()); }
inline number sinh(number a) noexcept { return ::zelo_sinh(a.record()); }
inline number cosh(number a) noexcept { return ::zelo_cosh(a.record()); }
inline number tanh(number a) noexcept { return ::zelo_tanh(a.record()); }

} // namespace zelo

#endif /* ZELO_HPP */
