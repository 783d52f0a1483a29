/*
 * zelo.hpp: a header-only C++17 layer over zelo.h, in namespace zelo.
 *
 * zelo::number holds one zelo_t and nothing else. Every operator and function
 * named after a C function calls it and returns its record unchanged, error
 * set included; the integer constructors, the conversion from a double in a
 * constant expression and negation compute the C function's record here so
 * that they can be constexpr (tests compare them with the C functions). The layer keeps no state. atan2, hypot, trunc,
 * exp2 and cbrt are compositions of the C functions, each described where it
 * is defined. Text (decimal strings, parsing, streams) is in zelo_text.hpp,
 * so arithmetic alone pulls in no string or stream header.
 */
#ifndef ZELO_HPP
#define ZELO_HPP

#if !defined(__cplusplus) || ((defined(_MSVC_LANG) && _MSVC_LANG > __cplusplus ? _MSVC_LANG : __cplusplus) < 201703L)
#  error "zelo.hpp needs C++17 or later (-std=c++17); from C, or older C++, use zelo.h"
#else

#include "zelo.h"
#include "zelo_functions.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeindex> /* declares std::hash, without the containers <functional> brings */
#if __cplusplus >= 202002L && defined(__has_include)
#  if __has_include(<compare>)
#    include <compare>
#  endif
#  if __has_include(<bit>)
#    include <bit>
#  endif
#endif

namespace zelo {

namespace cxx_detail {

/* The records of the exported constants zelo_0, zelo_1, zelo_pi, zelo_min
 * and zelo_max, as constexpr copies (a test compares them with the exported
 * ones), and ln 2 as zelo_log holds it (0.69314718060). */
inline constexpr zelo_t zero_record{0, 0, 0};
inline constexpr zelo_t one_record{0x40000000, 1, 0};
inline constexpr zelo_t pi_record{0x6487ed51, 2, 0};
inline constexpr zelo_t min_record{-0x7fffffff - 1, 31, 0};
inline constexpr zelo_t max_record{0x7fffffff, 31, 0};
inline constexpr zelo_t ln2{0x58b90bfc, 0, 0};

/* pi with the error set err, and +-pi/2: zelo_pi's mantissa one word length down. */
constexpr zelo_t pi(std::uint16_t err) noexcept { return zelo_t{pi_record.mant, pi_record.iwl, err}; }
constexpr zelo_t half_pi(bool negative, std::uint16_t err) noexcept {
    return zelo_t{negative ? -pi_record.mant : pi_record.mant, static_cast<std::uint16_t>(pi_record.iwl - 1), err};
}

/* zelo_min for a negative value, else zelo_max, with err and ZELO_ERR_OVERFLOW. */
constexpr zelo_t saturated(bool negative, unsigned err) noexcept {
    zelo_t r = negative ? min_record : max_record;
    r.err = static_cast<std::uint16_t>(err | ZELO_ERR_OVERFLOW);
    return r;
}

/* The magnitude of a mantissa; -2^31 gives 2^31 (no signed overflow). */
constexpr std::uint32_t magnitude(std::int32_t m) noexcept {
    return m < 0 ? 0u - static_cast<std::uint32_t>(m) : static_cast<std::uint32_t>(m);
}

/* The number of leading zero bits of a non-zero word. */
constexpr int clz32(std::uint32_t m) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clz(m);
#elif defined(__cpp_lib_bitops) && __cpp_lib_bitops >= 201907L
    return std::countl_zero(m);
#else
    int n = 0;
    for (; !(m & 0x80000000u); m <<= 1) ++n;
    return n;
#endif
}

/* zelo_init_i's and zelo_init_l's record of any integer, computed here so that
 * it can be constexpr: |x| <= 2^30 at the smallest word length i >= 1 with
 * |x| <= 2^(i-1), exactly; a larger magnitude saturates. */
template <class I>
constexpr zelo_t from_integer(I x) noexcept {
    // The magnitude in the widest unsigned type, without signed overflow.
    using U = unsigned long long;
    const bool neg = x < 0;
    const U mag = neg ? U(0) - static_cast<U>(x) : static_cast<U>(x);
    if (mag > (U(1) << 30)) return saturated(neg, 0);
    // i - 1 is the bit length of mag - 1; i = 1 for mag <= 1
    const int i = mag <= 1 ? 1 : 33 - clz32(static_cast<std::uint32_t>(mag - 1));
    // x * 2^(31 - i), |x| <= 2^(i - 1): the product lies within +-2^30
    const long long m = static_cast<long long>(mag << (31 - i));
    return zelo_t{static_cast<std::int32_t>(neg ? -m : m), static_cast<std::uint16_t>(i), 0};
}

/* The bit pattern of a double in a constant expression, and whether an
 * expression is being evaluated as a constant: std::bit_cast and
 * std::is_constant_evaluated in C++20, the builtins they are made of where
 * C++17 compilers have them (g++ 11, clang 9 on). Without both, the
 * conversion from a double is not constexpr (ZELO_CONSTEXPR_DOUBLE is 0). */
#if defined(__cpp_lib_bit_cast) && __cpp_lib_bit_cast >= 201806L
#  define ZELO_HPP_DOUBLE_BITS(x) std::bit_cast<std::uint64_t>(x)
#elif defined(__has_builtin)
#  if __has_builtin(__builtin_bit_cast)
#    define ZELO_HPP_DOUBLE_BITS(x) __builtin_bit_cast(std::uint64_t, x)
#  endif
#endif
#if defined(__cpp_lib_is_constant_evaluated) && __cpp_lib_is_constant_evaluated >= 201811L
#  define ZELO_HPP_CONSTANT_EVALUATED() std::is_constant_evaluated()
#elif defined(__has_builtin)
#  if __has_builtin(__builtin_is_constant_evaluated)
#    define ZELO_HPP_CONSTANT_EVALUATED() __builtin_is_constant_evaluated()
#  endif
#endif
#if defined(ZELO_HPP_DOUBLE_BITS) && defined(ZELO_HPP_CONSTANT_EVALUATED)
#  define ZELO_HPP_CONSTEXPR_DOUBLE constexpr
#  define ZELO_CONSTEXPR_DOUBLE 1
#else
#  define ZELO_HPP_CONSTEXPR_DOUBLE
#  define ZELO_CONSTEXPR_DOUBLE 0
#endif

#if ZELO_CONSTEXPR_DOUBLE
/* zelo_init_d's record of any double, computed from its fields with integer
 * steps so that it can be constexpr: infinities saturate to zelo_max /
 * zelo_min with ZELO_ERR_OVERFLOW, NaN to zelo_min; |x| < 2^-31 (zero,
 * subnormals) gives {0, 1}; |x| above 2^30 saturates; otherwise the smallest
 * word length i >= 1 with |x| <= 2^(i-1) and the mantissa |x| * 2^(31 - i)
 * truncated toward zero. A test compares it with zelo_init_d on a sweep of
 * bit patterns. */
constexpr zelo_t from_double(double x) noexcept {
    const std::uint64_t bits = ZELO_HPP_DOUBLE_BITS(x);
    const bool neg = (bits >> 63) != 0;
    const unsigned e = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1u);
    if (e == 0x7ffu) return saturated(neg || frac != 0, 0); // infinities; NaN goes to zelo_min
    if (e < 1023u - 31u) return zelo_t{0, 1, 0};
    const int ex = static_cast<int>(e) - 1023; // 2^ex <= |x| < 2^(ex+1)
    if (ex > 30 || (ex == 30 && frac != 0)) return saturated(neg, 0);
    int i = frac == 0 ? ex + 1 : ex + 2; // smallest i >= 1 with |x| <= 2^(i-1)
    if (i < 1) i = 1;
    // |x| * 2^(31 - i) = sig * 2^(ex - 52 + 31 - i), truncated; at most 2^30
    const std::uint64_t sig = frac | (std::uint64_t(1) << 52);
    const unsigned down = static_cast<unsigned>(52 - ex - 31 + i);
    const auto m = static_cast<std::int32_t>(down < 64u ? sig >> down : 0u);
    return zelo_t{neg ? -m : m, static_cast<std::uint16_t>(i), 0};
}
#endif

} // namespace cxx_detail

/* One value of the library: a zelo_t record {mant, iwl, err}. */
class number {
public:
    /* The zero zelo_0, {0, 0, 0}: word length 0, so that a default number is
     * zero in a product or quotient with any record (zelo_init's {0, 17, 0}
     * times 100000 needs 17 + 18 integer bits and overflows). */
    constexpr number() noexcept : r_(cxx_detail::zero_record) {}

    /* A raw record, kept bit for bit (no normalization, no check). */
    constexpr number(const zelo_t &r) noexcept : r_(r) {}

    /* Any integer, as zelo_init_i (int and narrower) or zelo_init_l (wider)
     * build it, computed here so that it can be constexpr: |x| <= 2^30 at the
     * smallest word length i >= 1 with |x| <= 2^(i-1), exactly; a larger
     * magnitude gives the zelo_max / zelo_min record with ZELO_ERR_OVERFLOW,
     * whatever the width of the type. Implicit because nothing is lost silently. */
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    constexpr number(I x) noexcept : r_(cxx_detail::from_integer(x)) {}

    /* zelo_init_d: truncated toward zero, so fraction bits can be lost
     * without any error bit; hence explicit. A float converts to double
     * exactly. constexpr wherever the double's bits can be read in a constant
     * expression (ZELO_CONSTEXPR_DOUBLE: C++20, or g++ 11 / clang 9 and later
     * in C++17): constexpr zelo::number k(0.5) is the record zelo_init_d
     * gives, computed by the compiler; at run time zelo_init_d itself runs. */
    ZELO_HPP_CONSTEXPR_DOUBLE explicit number(double x) noexcept : r_{} { init(x); }
    ZELO_HPP_CONSTEXPR_DOUBLE explicit number(float x) noexcept : r_{} { init(static_cast<double>(x)); }

    /* Every implicit use of a floating-point value (number z = 0.5, x * 0.5,
     * x == 0.5, pow(x, 0.5)) lands here and stops with a message naming the
     * explicit form; zelo::number(0.5) picks the constructor above instead. */
    template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
    number(F) noexcept : r_{} {
        static_assert(!std::is_same_v<F, long double>,
                      "zelo::number from a long double: convert it explicitly, zelo::number(double(x)), "
                      "which truncates toward zero (see zelo_init_d)");
        static_assert(std::is_same_v<F, long double>,
                      "zelo::number does not mix implicitly with a double or float operand: convert it "
                      "explicitly, zelo::number(x) (it truncates toward zero, see zelo_init_d), or write "
                      "an integer or a _zelo literal");
    }

    number(bool) = delete; /* keeps bool and pointers out */

    /* zelo_init_mask: {mant, iwl, 0} exactly as given. */
    static constexpr number from_mask(std::int32_t mant, std::uint16_t iwl) noexcept {
        return zelo_t{mant, iwl, 0};
    }

    /* The exported constants, as constexpr copies of their records (a test
     * compares them with zelo_0, zelo_1, zelo_pi, zelo_min and zelo_max). */
    static constexpr number zero() noexcept { return cxx_detail::zero_record; }
    static constexpr number one() noexcept { return cxx_detail::one_record; }
    static constexpr number pi() noexcept { return cxx_detail::pi_record; }
    static constexpr number min() noexcept { return cxx_detail::min_record; }
    static constexpr number max() noexcept { return cxx_detail::max_record; }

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
    ZELO_HPP_CONSTEXPR_DOUBLE void init(double x) noexcept {
#if ZELO_CONSTEXPR_DOUBLE
        if (ZELO_HPP_CONSTANT_EVALUATED()) {
            r_ = cxx_detail::from_double(x);
            return;
        }
#endif
        ::zelo_init_d(&r_, x);
    }

    zelo_t r_;
};

/* Arithmetic: zelo_add, zelo_sub, zelo_mul, zelo_div. Negation is zelo_neg's
 * record computed here (the mantissa negated modulo 2^32, word length and
 * error set kept), so that constexpr zelo::number k = -1.5_zelo is a constant. */
inline number operator+(number a, number b) noexcept { return ::zelo_add(a.record(), b.record()); }
inline number operator-(number a, number b) noexcept { return ::zelo_sub(a.record(), b.record()); }
inline number operator*(number a, number b) noexcept { return ::zelo_mul(a.record(), b.record()); }
inline number operator/(number a, number b) noexcept { return ::zelo_div(a.record(), b.record()); }
constexpr number operator-(number a) noexcept {
    const std::uint32_t m = 0u - static_cast<std::uint32_t>(a.mant());
    // back to two's complement without an out-of-range conversion
    const std::int32_t neg = m > 0x7fffffffu ? -static_cast<std::int32_t>(~m) - 1 : static_cast<std::int32_t>(m);
    return zelo_t{neg, a.record().iwl, a.record().err};
}
constexpr number operator+(number a) noexcept { return a; }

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
 * argument-dependent lookup, so sin(x) works without qualification. Every
 * function of zelo.h of one or two records, or of a record and an int, has a
 * function of the same name here (abs, shl, frac, floor, ..., sqrt, sin, ...,
 * pow, ..., tanh), drawn from zelo_functions.h; those spelled as operators
 * above (zelo_neg, zelo_add, zelo_sub, zelo_mul, zelo_div) are left out. */
inline bool signbit(number a) noexcept { return ::zelo_sign(a.record()) != 0; }
/* zelo_modf: the fractional part; the integer part goes to *ipart if not null. */
inline number modf(number a, number *ipart) noexcept {
    zelo_t ip{};
    number f = ::zelo_modf(a.record(), ipart ? &ip : nullptr);
    if (ipart) *ipart = ip;
    return f;
}

/* ZELO_HPP_OPERATOR_(name) is 1 for the functions spelled as operators, else 0. */
#define ZELO_HPP_SECOND_(a, b, ...) b
#define ZELO_HPP_SECOND(...) ZELO_HPP_SECOND_(__VA_ARGS__)
#define ZELO_HPP_OPERATOR_(name) ZELO_HPP_SECOND(ZELO_HPP_IS_OPERATOR_##name, 0, ~)
#define ZELO_HPP_IS_OPERATOR_neg ~, 1
#define ZELO_HPP_IS_OPERATOR_add ~, 1
#define ZELO_HPP_IS_OPERATOR_sub ~, 1
#define ZELO_HPP_IS_OPERATOR_mul ~, 1
#define ZELO_HPP_IS_OPERATOR_div ~, 1
#define ZELO_HPP_CAT_(a, b) a##b
#define ZELO_HPP_CAT(a, b) ZELO_HPP_CAT_(a, b)
#define ZELO_HPP_NAMED_(shape, name) ZELO_HPP_CAT(ZELO_HPP_CAT(ZELO_HPP_##shape, _), ZELO_HPP_OPERATOR_(name))(name)
#define ZELO_HPP_R_R_0(name) \
    inline number name(number a) noexcept { return ::zelo_##name(a.record()); }
#define ZELO_HPP_R_RR_0(name) \
    inline number name(number a, number b) noexcept { return ::zelo_##name(a.record(), b.record()); }
#define ZELO_HPP_R_RI_0(name) \
    inline number name(number a, int n) noexcept { return ::zelo_##name(a.record(), n); }
#define ZELO_HPP_R_R_1(name)
#define ZELO_HPP_R_RR_1(name)
#define ZELO_HPP_R_RI_1(name)
#define ZELO_HPP_R_R(name) ZELO_HPP_NAMED_(R_R, name)
#define ZELO_HPP_R_RR(name) ZELO_HPP_NAMED_(R_RR, name)
#define ZELO_HPP_R_RI(name) ZELO_HPP_NAMED_(R_RI, name)
#define ZELO_HPP_OTHER(name)
#define ZELO_HPP_R_RP ZELO_HPP_OTHER
#define ZELO_HPP_I_R ZELO_HPP_OTHER
#define ZELO_HPP_I_RR ZELO_HPP_OTHER
#define ZELO_HPP_I_RE ZELO_HPP_OTHER
#define ZELO_HPP_L_R ZELO_HPP_OTHER
#define ZELO_HPP_D_R ZELO_HPP_OTHER
#define ZELO_HPP_P_P ZELO_HPP_OTHER
#define ZELO_HPP_S_P ZELO_HPP_OTHER
#define ZELO_HPP_S_PI ZELO_HPP_OTHER
#define ZELO_HPP_S_PL ZELO_HPP_OTHER
#define ZELO_HPP_S_PD ZELO_HPP_OTHER
#define ZELO_HPP_S_PM ZELO_HPP_OTHER
#define ZELO_HPP_S_PE ZELO_HPP_OTHER
#define ZELO_HPP_S_PR ZELO_HPP_OTHER
#define ZELO_HPP_VISIT(shape, name) ZELO_HPP_##shape(name)
ZELO_FUNCTIONS(ZELO_HPP_VISIT)
#undef ZELO_HPP_VISIT
#undef ZELO_HPP_S_PR
#undef ZELO_HPP_S_PE
#undef ZELO_HPP_S_PM
#undef ZELO_HPP_S_PD
#undef ZELO_HPP_S_PL
#undef ZELO_HPP_S_PI
#undef ZELO_HPP_S_P
#undef ZELO_HPP_P_P
#undef ZELO_HPP_D_R
#undef ZELO_HPP_L_R
#undef ZELO_HPP_I_RE
#undef ZELO_HPP_I_RR
#undef ZELO_HPP_I_R
#undef ZELO_HPP_R_RP
#undef ZELO_HPP_OTHER
#undef ZELO_HPP_R_RI
#undef ZELO_HPP_R_RR
#undef ZELO_HPP_R_R
#undef ZELO_HPP_R_RI_1
#undef ZELO_HPP_R_RR_1
#undef ZELO_HPP_R_R_1
#undef ZELO_HPP_R_RI_0
#undef ZELO_HPP_R_RR_0
#undef ZELO_HPP_R_R_0
#undef ZELO_HPP_NAMED_
#undef ZELO_HPP_CAT
#undef ZELO_HPP_CAT_
#undef ZELO_HPP_IS_OPERATOR_div
#undef ZELO_HPP_IS_OPERATOR_mul
#undef ZELO_HPP_IS_OPERATOR_sub
#undef ZELO_HPP_IS_OPERATOR_add
#undef ZELO_HPP_IS_OPERATOR_neg
#undef ZELO_HPP_OPERATOR_
#undef ZELO_HPP_SECOND
#undef ZELO_HPP_SECOND_

/*
 * Functions of <cmath> composed from the library's own. Each one merges the
 * error sets of its operands into its result and adds the bits its steps
 * raise; their accuracy is sampled in docs/cpp-accuracy.md.
 */
namespace cxx_detail {

/* A value m * 2^(e - 31) with any integer e, for exact scaling by powers of two. */
struct scaled {
    std::int32_t mant;
    long e;
    std::uint16_t err;
};

/* The record as a scaled value whose mantissa has a 32-bit magnitude: -2^31
 * becomes -2^30 one word length up. */
constexpr scaled widen(const zelo_t &r) noexcept {
    if (r.mant == -0x7fffffff - 1) return {-0x40000000, long(r.iwl) + 1, r.err};
    return {r.mant, long(r.iwl), r.err};
}

/* Back to a record: exact for 0 <= e <= 31 (then normalized); above 31 the
 * zelo_max / zelo_min record with ZELO_ERR_OVERFLOW; below 0 the mantissa is
 * shifted right to word length 0 (toward minus infinity), and a value that
 * vanishes there is {0, 0} with ZELO_ERR_UNDERFLOW when `flush` says so. */
inline number narrow(scaled v, bool flush) noexcept {
    if (v.mant == 0) return zelo_t{0, 1, v.err};
    if (v.e > 31) return saturated(v.mant < 0, v.err);
    if (v.e >= 0) {
        zelo_t r{v.mant, static_cast<std::uint16_t>(v.e), v.err};
        ::zelo_min_iwl(&r);
        return r;
    }
    const long sh = -v.e;
    // arithmetic shift written without relying on the shift of negative values
    std::int32_t m = sh >= 32 ? (v.mant < 0 ? -1 : 0)
                              : (v.mant < 0 ? ~(~v.mant >> sh) : v.mant >> sh);
    std::uint16_t err = v.err;
    if (m == 0 && flush) err = static_cast<std::uint16_t>(err | ZELO_ERR_UNDERFLOW);
    return zelo_t{m, 0, err};
}

/* r * 2^k, exactly where the result has a word length 0 ... 31. */
inline number scale2(number r, long k, bool flush) noexcept {
    scaled v = widen(r.record());
    v.e += k;
    return narrow(v, flush);
}

/* The same value with bit 30 of the mantissa's magnitude set (for any
 * non-zero mantissa of a widened record): the mantissa moves left, e down. */
constexpr scaled lifted(scaled v) noexcept {
    if (v.mant == 0) return v;
    const int h = clz32(magnitude(v.mant)) - 1; // the magnitude is below 2^31
    v.mant = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.mant) << h);
    v.e -= h;
    return v;
}

/* sqrt(v) for 1 <= v < 8: zelo_sqrt (16 significant bits), then one Newton
 * step r = (r0 + v / r0) / 2, the halving exact through the word length. */
inline number refined_sqrt(number v) noexcept {
    number r0 = number(::zelo_sqrt(v.record()));
    return scale2(r0 + v / r0, -1, false);
}

inline std::uint16_t merged(std::uint16_t a, unsigned b) noexcept { return static_cast<std::uint16_t>(a | b); }

} // namespace cxx_detail

/* Toward zero: the integer part of zelo_modf, exact, with x's word length
 * and error set. */
inline number trunc(number x) noexcept {
    zelo_t ip;
    ::zelo_modf(x.record(), &ip);
    return ip;
}

/* The angle of the point (x, y), in -pi ... pi. Exact on the axes: {0, 0} for
 * y = 0 < x, zelo_pi for y = 0 > x, +-pi/2 (zelo_pi's mantissa at word
 * length 1) for x = 0, and
 * {0, 0} with ZELO_ERR_DOMAIN for x = y = 0. Elsewhere both operands are
 * scaled by one power of two, exactly, so that the larger magnitude lies in
 * [1, 2) at word length 1, and the ratio of the smaller to the larger goes to
 * zelo_atan: atan(y/x), plus or minus zelo_pi for x < 0, when |y| <= |x|;
 * +-pi/2 - atan(x/y) otherwise. */
inline number atan2(number y, number x) noexcept {
    const std::uint16_t err = cxx_detail::merged(y.record().err, x.err());
    if (y.mant() == 0 && x.mant() == 0) return zelo_t{0, 0, cxx_detail::merged(err, ZELO_ERR_DOMAIN)};
    if (y.mant() == 0) return x.mant() > 0 ? zelo_t{0, 0, err} : cxx_detail::pi(err);
    if (x.mant() == 0) return cxx_detail::half_pi(y.mant() < 0, err);
    cxx_detail::scaled a = cxx_detail::lifted(cxx_detail::widen(y.record()));
    cxx_detail::scaled b = cxx_detail::lifted(cxx_detail::widen(x.record()));
    const long k = 1 - (a.e > b.e ? a.e : b.e);
    a.e += k;
    b.e += k;
    const number ys = cxx_detail::narrow(a, false), xs = cxx_detail::narrow(b, false);
    number r;
    if (abs(ys) <= abs(xs)) {
        r = atan(ys / xs);
        if (xs.mant() < 0) r = ys.mant() < 0 ? r - number::pi() : r + number::pi();
    } else {
        r = number(cxx_detail::half_pi(ys.mant() < 0, 0)) - atan(xs / ys);
    }
    return r.merge_errors(zelo_t{0, 0, err});
}

/* sqrt(x^2 + y^2) without forming the squares at the operands' scale: both
 * magnitudes are scaled by one power of two (exactly, the larger into
 * [1, 2)), the sum of squares in [1, 8) goes to zelo_sqrt and one Newton
 * step, and the root is scaled back. One operand zero gives the other's
 * magnitude exactly (normalized); a result of 2^31 or more saturates to
 * zelo_max with ZELO_ERR_OVERFLOW. */
inline number hypot(number x, number y) noexcept {
    const std::uint16_t err = cxx_detail::merged(x.record().err, y.err());
    cxx_detail::scaled a = cxx_detail::lifted(cxx_detail::widen(x.record()));
    cxx_detail::scaled b = cxx_detail::lifted(cxx_detail::widen(y.record()));
    a.mant = static_cast<std::int32_t>(cxx_detail::magnitude(a.mant));
    b.mant = static_cast<std::int32_t>(cxx_detail::magnitude(b.mant));
    a.err = b.err = err;
    if (a.mant == 0) return cxx_detail::narrow(b, false);
    if (b.mant == 0) return cxx_detail::narrow(a, false);
    const long top = a.e > b.e ? a.e : b.e;
    a.e += 1 - top;
    b.e += 1 - top;
    const number as = cxx_detail::narrow(a, false), bs = cxx_detail::narrow(b, false);
    number h = cxx_detail::refined_sqrt(as * as + bs * bs);
    return cxx_detail::scale2(h, top - 1, false).merge_errors(zelo_t{0, 0, err});
}

/* 2^x: x = n + f with n = trunc(x) and |f| < 1 (zelo_modf, exact), 2^f as
 * zelo_exp(f * ln 2) with ln 2 as zelo_log holds it, then scaled by 2^n exactly
 * through the word length. An integral x in -31 ... 30 gives the exact power
 * of two; x >= 31 saturates to zelo_max with ZELO_ERR_OVERFLOW; a result
 * below 2^-31 is {0, 0} with ZELO_ERR_UNDERFLOW. Carries x's error set. */
inline number exp2(number x) noexcept {
    zelo_t ip;
    const number f = ::zelo_modf(x.record(), &ip);
    const std::uint16_t err = x.record().err;
    if (number(ip) >= number(31))
        return cxx_detail::saturated(false, err);
    if (number(ip) <= number(-33)) return zelo_t{0, 0, cxx_detail::merged(err, ZELO_ERR_UNDERFLOW)};
    long n = number(ip).to_long();
    n = n < -33 ? -33 : n > 31 ? 31 : n; // records beyond word length 31 compare as they may
    const number v = ::zelo_exp(::zelo_mul(f.normalized().record(), cxx_detail::ln2));
    return cxx_detail::scale2(v, n, true).merge_errors(zelo_t{0, 0, err});
}

/* The real cube root, negative for negative x. |x| is scaled by 2^(-3k)
 * (exactly) into [1/2, 4), where zelo_exp(zelo_log(m) / 3) starts one Newton
 * step r = (2 r0 + m / r0^2) / 3; the root is scaled back by 2^k. A zero is
 * returned as it is; an integer x that is a perfect cube gives its integer
 * root exactly. Carries x's error set. */
inline number cbrt(number x) noexcept {
    if (x.mant() == 0) return x;
    const std::uint16_t err = x.record().err;
    cxx_detail::scaled a = cxx_detail::lifted(cxx_detail::widen(x.record()));
    const bool neg = a.mant < 0;
    a.mant = static_cast<std::int32_t>(cxx_detail::magnitude(a.mant));
    a.err = 0;
    const long k = a.e >= 0 ? a.e / 3 : -((2 - a.e) / 3); // floor(e / 3)
    a.e -= 3 * k;                                          // 0, 1 or 2: m in [1/2, 4)
    const number m = cxx_detail::narrow(a, false);
    const number r0 = exp(log(m) / number(3));
    number r = cxx_detail::scale2((r0 + r0 + m / (r0 * r0)) / number(3), k, true);
    // an integer with an integer cube root: the exact root
    if (x.iwl() <= 31 && frac(x).mant() == 0) {
        const long long xi = x.to_long(), c = round(r).to_long() * (neg ? -1 : 1);
        if (c * c * c == xi) r = number(neg ? -c : c);
    }
    if (neg) r = -r;
    return r.merge_errors(zelo_t{0, 0, err});
}

/*
 * The rest of <cmath> a user writes, composed from the library's functions
 * and exact integer steps. Unless a function says otherwise, its result
 * carries the error sets of all its operands merged (the bits travel as they
 * do through zelo_add), plus the bits named for it.
 *
 * Classification. A record has no infinity and no NaN; its error set says what
 * a double would have said with one: isnan(x) holds when ZELO_ERR_DOMAIN is
 * set (a division by zero, an argument outside a function's domain), isinf(x)
 * when ZELO_ERR_OVERFLOW is set without ZELO_ERR_DOMAIN (the value saturated
 * to zelo_max / zelo_min), isfinite(x) when neither is set, so exactly one of
 * the three holds. ZELO_ERR_UNDERFLOW (bits lost to the resolution) leaves a
 * value finite.
 */
inline bool isnan(number x) noexcept { return x.domain(); }
inline bool isinf(number x) noexcept { return x.overflow() && !x.domain(); }
inline bool isfinite(number x) noexcept { return !x.overflow() && !x.domain(); }

namespace cxx_detail {

/* The sign of the exact difference a - b: -1, 0 or 1. Operands of word lengths
 * 32 or more apart are told by the coarser one, whose magnitude is larger
 * unless it is zero. */
constexpr int compare_exact(const zelo_t &a, const zelo_t &b) noexcept {
    const int sa = (a.mant > 0) - (a.mant < 0), sb = (b.mant > 0) - (b.mant < 0);
    if (sa != sb || sa == 0) return sa < sb ? -1 : sa > sb ? 1 : 0;
    const long d = long(a.iwl) - long(b.iwl);
    if (d >= 32) return sa;  // |a| >= 2^32 units of b's last place > |b|
    if (d <= -32) return -sa;
    const long long x = static_cast<long long>(a.mant) * (1LL << (d > 0 ? d : 0));
    const long long y = static_cast<long long>(b.mant) * (1LL << (d < 0 ? -d : 0));
    return (x > y) - (x < y);
}

/* x - n y, exactly, for the integer n = trunc(x / y), or (nearest) the integer
 * nearest x / y with ties to even. The magnitudes are reduced as integers in
 * units of the finer operand's last place: |x| is shifted into the remainder
 * 32 bits at a time when x is coarser, y is shifted up when it is. The result
 * is normalized; y = 0 gives {0, 0} with ZELO_ERR_DOMAIN. */
inline number reduce(number x, number y, bool nearest) noexcept {
    const std::uint16_t err = merged(x.record().err, y.err());
    if (y.mant() == 0) return zelo_t{0, 0, merged(err, ZELO_ERR_DOMAIN)};
    const std::uint64_t mx = magnitude(x.mant()), my = magnitude(y.mant());
    const unsigned a = x.iwl(), b = y.iwl();
    std::uint64_t q = 0, r = mx, divisor = 0; // divisor 0: |y| exceeds 2 |x| by far
    unsigned w = a;                           // the result's word length
    if (a >= b) {
        w = b;
        divisor = my;
        q = mx / my;
        r = mx % my;
        for (unsigned left = a - b; left > 0;) { // r < 2^31, so r << 32 fits
            const unsigned s = left < 32 ? left : 32;
            const std::uint64_t t = r << s;
            q = t / my;
            r = t % my;
            left -= s;
        }
    } else if (b - a <= 32) {
        divisor = my << (b - a); // at most 2^63
        q = mx / divisor;
        r = mx % divisor;
    }
    bool neg = x.mant() < 0;
    if (nearest && divisor != 0 && (r > divisor - r || (r == divisor - r && (q & 1)))) {
        r = divisor - r; // the next multiple is nearer: the remainder changes sign
        neg = !neg;
    }
    // r <= 2^31, and 2^31 only for x's own mantissa -2^31
    const std::int32_t m = r > 0x7fffffffu ? -0x7fffffff - 1
                         : neg ? -static_cast<std::int32_t>(r) : static_cast<std::int32_t>(r);
    zelo_t res{m, static_cast<std::uint16_t>(w), err};
    ::zelo_min_iwl(&res);
    return res;
}

/* The value of a record rounded to an integer: halves away from zero, or to
 * even. Records beyond word length 31 are integers already (zelo_tol, clamped
 * to the range of long). */
inline long long rounded(number x, bool to_even) noexcept {
    if (x.iwl() >= 31) return ::zelo_tol(x.record());
    const unsigned f = 31u - x.iwl();
    const std::uint64_t mag = magnitude(x.mant()), half = std::uint64_t(1) << (f - 1);
    std::uint64_t n = mag >> f;
    const std::uint64_t rem = mag & ((std::uint64_t(1) << f) - 1);
    if (rem > half || (rem == half && (!to_even || (n & 1)))) ++n;
    return x.mant() < 0 ? -static_cast<long long>(n) : static_cast<long long>(n);
}

} // namespace cxx_detail

/* |x| as a value: zelo_abs, except for the mantissa -2^31, which zelo_abs
 * keeps: its magnitude is 2^30 one word length up, exactly, or zelo_max with
 * ZELO_ERR_OVERFLOW from word length 31 on (2^31 does not fit). */
inline number fabs(number x) noexcept {
    if (x.mant() != -0x7fffffff - 1) return ::zelo_abs(x.record());
    if (x.iwl() < 31) return zelo_t{0x40000000, static_cast<std::uint16_t>(x.iwl() + 1), x.record().err};
    return cxx_detail::saturated(false, x.err());
}

/* The smaller and the larger value (operator<, exact on records of one word
 * length); on a tie, a. The record returned is the operand's, with both
 * error sets: a NaN-like operand is not passed over as std::fmin does, so
 * its DOMAIN bit reaches the result. */
inline number fmin(number a, number b) noexcept {
    number r = b < a ? b : a;
    return r.merge_errors(b < a ? a : b);
}
inline number fmax(number a, number b) noexcept {
    number r = a < b ? b : a;
    return r.merge_errors(a < b ? a : b);
}

/* The positive difference: x - y (zelo_sub, with its bits) when that is
 * above zero, else the zero {0, 0}. */
inline number fdim(number x, number y) noexcept {
    const number d = x - y;
    return d.mant() > 0 ? d : number(zelo_t{0, 0, d.record().err});
}

/* fabs(x) with the sign of y (the sign of its mantissa; a zero is positive),
 * fabs's OVERFLOW included. */
inline number copysign(number x, number y) noexcept {
    number m = fabs(x);
    if (y.mant() < 0) m = -m;
    return m.merge_errors(y);
}

/* x - n y with n = trunc(x / y) (fmod: the sign of x, |result| < |y|) or the
 * integer nearest x / y, ties to even (remainder: |result| <= |y| / 2),
 * computed exactly at the finer operand's resolution and normalized; no bit
 * is added except ZELO_ERR_DOMAIN for y = 0, which gives {0, 0}. */
inline number fmod(number x, number y) noexcept { return cxx_detail::reduce(x, y, false); }
inline number remainder(number x, number y) noexcept { return cxx_detail::reduce(x, y, true); }

/* The value rounded to an integer, exactly: lround and llround halves away
 * from zero, lrint ties to even (the default rounding of <cmath>; the
 * library has no rounding modes). Every record of word length 0 ... 31
 * rounds into the 32-bit range, so no result is clamped; a record beyond 31
 * gives zelo_tol's clamped integer. The error set is not looked at: ask
 * isfinite(x) first where it matters. */
inline long lround(number x) noexcept { return static_cast<long>(cxx_detail::rounded(x, false)); }
inline long long llround(number x) noexcept { return cxx_detail::rounded(x, false); }
inline long lrint(number x) noexcept { return static_cast<long>(cxx_detail::rounded(x, true)); }
inline long long llrint(number x) noexcept { return cxx_detail::rounded(x, true); }

/* x * 2^n, normalized, exact through the word length while the result has one of 0 ... 31;
 * above, zelo_max / zelo_min with ZELO_ERR_OVERFLOW; below, the mantissa is
 * shifted right at word length 0 (toward minus infinity), and a non-zero
 * value that vanishes there is {0, 0} with ZELO_ERR_UNDERFLOW (as exp2). */
inline number ldexp(number x, int n) noexcept {
    const long k = n < -(1L << 20) ? -(1L << 20) : n > (1L << 20) ? (1L << 20) : n; // far beyond every record
    if (x.mant() == 0) return x;
    cxx_detail::scaled v = cxx_detail::lifted(cxx_detail::widen(x.record())); // a record of any form
    v.e += k;
    return cxx_detail::narrow(v, true);
}
inline number scalbn(number x, int n) noexcept { return ldexp(x, n); }

/* x = m * 2^e with 1/2 <= |m| < 1, exactly: m at word length 0 with bit 30
 * of its magnitude set, e to *e when e is not null; zero gives {0, 0} and
 * e = 0. m carries x's error set. */
inline number frexp(number x, int *e) noexcept {
    if (x.mant() == 0) {
        if (e) *e = 0;
        return zelo_t{0, 0, x.record().err};
    }
    const cxx_detail::scaled v = cxx_detail::lifted(cxx_detail::widen(x.record()));
    if (e) *e = static_cast<int>(v.e);
    return zelo_t{v.mant, 0, v.err};
}

/* One unit of x's last place toward y, at x's word length; y itself when the
 * values are equal (compared exactly, not at the coarser resolution). A step
 * past the largest mantissa is 2^iwl one word length up (exact); below the
 * mantissa -2^31 it is -2^iwl - 2^(iwl-30) one word length up, the next value
 * there; from word length 31 on both saturate with ZELO_ERR_OVERFLOW. The step
 * may pass a y finer than x's resolution. */
inline number nextafter(number x, number y) noexcept {
    const std::uint16_t err = cxx_detail::merged(x.record().err, y.err());
    const int c = cxx_detail::compare_exact(x.record(), y.record());
    if (c == 0) return zelo_t{y.mant(), y.record().iwl, err};
    const long long m = static_cast<long long>(x.mant()) + (c < 0 ? 1 : -1);
    if (m >= -0x80000000LL && m <= 0x7fffffffLL) return zelo_t{static_cast<std::int32_t>(m), x.record().iwl, err};
    if (x.iwl() >= 31) return cxx_detail::saturated(m < 0, err);
    const auto up = static_cast<std::uint16_t>(x.iwl() + 1);
    return m > 0 ? zelo_t{0x40000000, up, err} : zelo_t{-0x40000000 - 1, up, err};
}

/*
 * Literals: 1.5_zelo is zelo::number(1.5) (zelo_init_d of the literal as a
 * double: the compiler's long double rounded to double, which is the nearest
 * double unless that second rounding meets a tie), 3_zelo is zelo::number(3)
 * (exact up to 2^30, else saturated). Both are constexpr (the decimal one
 * where ZELO_CONSTEXPR_DOUBLE is 1), so constexpr zelo::number k = 1.5_zelo
 * puts the record in read-only data.
 * In namespace zelo::literals; using namespace zelo also finds them.
 */
inline namespace literals {
ZELO_HPP_CONSTEXPR_DOUBLE number operator""_zelo(long double x) noexcept { return number(static_cast<double>(x)); }
constexpr number operator""_zelo(unsigned long long x) noexcept { return number(x); }
} // namespace literals

} // namespace zelo

/*
 * std::numeric_limits for a type whose binary point moves per value. The
 * range members describe the records of word lengths 0 ... 31: lowest() and
 * max() are zelo_min and zelo_max, min() and denorm_min() the smallest
 * positive value {1, 0} = 2^-31, epsilon() the step of 1 as the library holds
 * it, {1, 1} = 2^-30, round_error() one unit (operations truncate). digits
 * counts the mantissa's bits without the sign; no exponent in the floating
 * sense exists, so the exponent members are 0; there is no infinity and no
 * NaN (overflow saturates and sets an error bit), and those functions return
 * the zero {0, 0}. Rounding is indeterminate: shifts and alignment truncate
 * toward minus infinity, quotients and zelo_init_d toward zero.
 */
namespace std {
template <>
class numeric_limits<zelo::number> {
public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = true;
    static constexpr bool has_infinity = false;
    static constexpr bool has_quiet_NaN = false;
    static constexpr bool has_signaling_NaN = false;
    static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
    static constexpr bool has_denorm_loss = false;
    static constexpr std::float_round_style round_style = std::round_indeterminate;
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr int digits = 31;
    static constexpr int digits10 = 9;     // floor(31 log10 2)
    static constexpr int max_digits10 = 11; // ceil(1 + 31 log10 2)
    static constexpr int radix = 2;
    static constexpr int min_exponent = 0;
    static constexpr int min_exponent10 = 0;
    static constexpr int max_exponent = 0;
    static constexpr int max_exponent10 = 0;
    static constexpr bool traps = false;
    static constexpr bool tinyness_before = false;

    static constexpr zelo::number min() noexcept { return zelo_t{1, 0, 0}; }
    static constexpr zelo::number lowest() noexcept { return zelo::number::min(); }
    static constexpr zelo::number max() noexcept { return zelo::number::max(); }
    static constexpr zelo::number epsilon() noexcept { return zelo_t{1, 1, 0}; }
    static constexpr zelo::number round_error() noexcept { return zelo::number::one(); }
    static constexpr zelo::number infinity() noexcept { return zelo::number::zero(); }
    static constexpr zelo::number quiet_NaN() noexcept { return zelo::number::zero(); }
    static constexpr zelo::number signaling_NaN() noexcept { return zelo::number::zero(); }
    static constexpr zelo::number denorm_min() noexcept { return min(); }
};

/*
 * The hash of floor(x) (modulo 2^64 beyond word length 31). operator==
 * compares at the coarser operand's resolution, so every value in [n, n + 1)
 * equals the record {n, 31} and, through it, every other value there: a hash
 * consistent with == among records of word lengths 0 ... 31 must be constant
 * on each such interval, and this one is. Keys that differ only in their
 * fractions collide. Records beyond word length 31 (only zelo_init_mask makes
 * them) equal values over wider ranges than any useful hash can follow.
 */
template <>
struct hash<zelo::number> {
    std::size_t operator()(zelo::number x) const noexcept {
        const zelo_t &r = x.record();
        std::uint64_t v;
        if (r.iwl <= 31) { // floor: the arithmetic shift, spelled for negative mantissas too
            const unsigned f = 31u - r.iwl;
            v = r.mant < 0 ? ~(~static_cast<std::uint64_t>(static_cast<std::int64_t>(r.mant)) >> f)
                           : static_cast<std::uint64_t>(r.mant) >> f;
        } else {
            const unsigned k = r.iwl - 31u;
            v = k >= 64 ? 0 : static_cast<std::uint64_t>(static_cast<std::int64_t>(r.mant)) << k;
        }
        // the splitmix64 finalizer: every bit of v reaches every bit of the hash
        v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
        v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::size_t>(v ^ (v >> 31));
    }
};
} // namespace std

#undef ZELO_HPP_CONSTEXPR_DOUBLE
#undef ZELO_HPP_CONSTANT_EVALUATED
#undef ZELO_HPP_DOUBLE_BITS
#endif /* C++17 */
#endif /* ZELO_HPP */
