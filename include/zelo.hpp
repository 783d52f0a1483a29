/*
 * zelo.hpp: a header-only C++17 layer over zelo.h, in namespace zelo.
 *
 * zelo::number holds one zelo_t and nothing else. Every operator and function
 * here calls the one C function it is named after and returns that function's
 * record unchanged, error set included; the layer adds no state, no rounding
 * and no checks of its own. Text conversion (to_string, to_short_string,
 * from_chars, parse) is implemented here, on top of zelo_init_d.
 */
#ifndef ZELO_HPP
#define ZELO_HPP

#include "zelo.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>
#if __cplusplus >= 202002L && defined(__has_include)
#  if __has_include(<compare>)
#    include <compare>
#  endif
#endif
#if !defined(__cpp_lib_to_chars)
#  include <clocale>
#  include <cstdlib>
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

/*
 * Text.
 *
 * to_string(x): the exact value of the record in decimal. Every record is a
 * dyadic rational, so the expansion is finite: a '-' for a negative mantissa,
 * the integer part, and for a non-integer a '.' followed by the fraction
 * digits without trailing zeros (at most 31 - iwl of them). "0" for zero.
 *
 * to_short_string(x): the decimal s with the fewest fraction digits for which
 * trunc(s * 2^(31 - iwl)), computed exactly and truncated toward zero as
 * zelo_init_d truncates, is the record's mantissa; among strings of that
 * length, the one nearest the exact value (it lies at or beyond it in
 * magnitude). So 0.1 read as {0x06666666, 1} prints as "0.1". The string
 * read through the nearest double instead, then truncated at the same word
 * length, gives the same mantissa on every record the tests try (it could
 * differ only if that double rounded up onto the next mantissa). Records with
 * iwl >= 31 are integers and print as to_string does.
 *
 * from_chars(first, last, x): reads the longest prefix of [first, last) that
 * std::from_chars accepts for a double in general format (optional '-',
 * decimal digits with an optional point and exponent, or inf, infinity, nan;
 * no leading '+' or blanks), rounds it to the nearest double and stores
 * zelo_init_d of that double in x. Text beyond the double range converts as
 * the infinity or zero it rounds to would (saturation with ZELO_ERR_OVERFLOW,
 * or {0, 1}). Malformed text gives ec = std::errc::invalid_argument,
 * ptr = first, and leaves x alone. parse(text) does the same on a whole
 * string and returns nothing unless all of it was read.
 */
namespace cxx_detail {

inline std::string to_decimal(std::uint64_t v) {
    char b[24];
    auto res = std::to_chars(b, b + sizeof b, v);
    return std::string(b, res.ptr);
}

/* magnitude * 2^shift in decimal, for the integer records of word length > 31. */
inline std::string big_decimal(std::uint32_t magnitude, unsigned shift) {
    std::vector<std::uint32_t> limbs{magnitude % 1000000000u, magnitude / 1000000000u}; // base 10^9, low first
    while (shift > 0) {
        unsigned step = shift < 29 ? shift : 29; // limb * 2^29 + carry < 2^64
        std::uint64_t carry = 0;
        for (auto &l : limbs) {
            std::uint64_t t = (std::uint64_t(l) << step) + carry;
            l = static_cast<std::uint32_t>(t % 1000000000u);
            carry = t / 1000000000u;
        }
        while (carry) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
            carry /= 1000000000u;
        }
        shift -= step;
    }
    while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
    std::string s = to_decimal(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        std::string part = to_decimal(limbs[i]);
        s.append(9 - part.size(), '0');
        s += part;
    }
    return s;
}

/* The magnitude of a mantissa; -2^31 gives 2^31 (no signed overflow). */
constexpr std::uint32_t magnitude(std::int32_t m) noexcept {
    return m < 0 ? 0u - static_cast<std::uint32_t>(m) : static_cast<std::uint32_t>(m);
}

inline std::string text(const zelo_t &r, bool shortest) {
    std::uint32_t mag = magnitude(r.mant);
    std::string s = r.mant < 0 ? "-" : "";
    if (r.iwl >= 31) return s + big_decimal(mag, r.iwl - 31u);
    const unsigned f = 31u - r.iwl;               // fraction bits
    const std::uint64_t one = std::uint64_t(1) << f; // 2^f, one unit of the integer part
    std::uint64_t ip = mag >> f;
    std::uint64_t rem = mag & (one - 1);          // fraction as rem / 2^f
    std::string digits;
    if (!shortest) {
        while (rem != 0) {
            rem *= 10; // < 2^35
            digits += static_cast<char>('0' + (rem >> f));
            rem &= one - 1;
        }
    } else {
        // After k digits the remaining fraction is rem / (2^f * 10^k). Rounding the
        // k digits up stays below the next mantissa exactly when rem + 10^k > 2^f,
        // and no rounding is needed when rem is 0.
        std::uint64_t p10 = 1; // 10^k, held at 2^f + 1 once it exceeds 2^f
        while (rem != 0 && rem + p10 <= one) {
            rem *= 10;
            digits += static_cast<char>('0' + (rem >> f));
            rem &= one - 1;
            p10 = p10 * 10 > one ? one + 1 : p10 * 10;
        }
        if (rem != 0) { // round the last digit up, carrying leftwards
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i > 0) ++digits[i - 1];
            else ++ip;
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    s += to_decimal(ip);
    if (!digits.empty()) s += "." + digits;
    return s;
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/* Whether [p, last) starts with the lower-case word w, in any case. */
inline bool starts_with_word(const char *p, const char *last, std::string_view w) noexcept {
    if (static_cast<std::size_t>(last - p) < w.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (lower(p[i]) != w[i]) return false;
    return true;
}

struct scanned {
    const char *end;  // one past the accepted text; null when malformed
    bool special;     // inf or nan
    long exp10;       // decimal exponent of the leading digit (numbers only)
    bool nonzero;     // a non-zero digit occurs
};

/* The general-format grammar of std::from_chars for double; also the decimal
 * order of magnitude, which tells overflow from underflow beyond the double range. */
inline scanned scan(const char *first, const char *last) noexcept {
    const char *p = first;
    if (p != last && *p == '-') ++p;
    if (starts_with_word(p, last, "inf")) {
        p += 3;
        if (starts_with_word(p, last, "inity")) p += 5;
        return {p, true, 0, true};
    }
    if (starts_with_word(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') { // nan(n-char-sequence)
            const char *q = p + 1;
            while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return {p, true, 0, true};
    }
    long lead = 0; // position of the first non-zero digit relative to the point
    bool nonzero = false, any = false;
    for (; p != last && is_digit(*p); ++p) {
        any = true;
        if (!nonzero && *p != '0') { nonzero = true; lead = 0; }
        if (nonzero) ++lead;
    }
    if (p != last && *p == '.') {
        const char *q = p + 1;
        long zeros = 0;
        bool frac_any = false;
        for (; q != last && is_digit(*q); ++q) {
            frac_any = true;
            if (!nonzero) {
                if (*q != '0') { nonzero = true; lead = -zeros; }
                else ++zeros;
            }
        }
        if (any || frac_any) { any = true; p = q; }
    }
    if (!any) return {nullptr, false, 0, false};
    long e = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        bool neg = false;
        if (q != last && (*q == '+' || *q == '-')) { neg = *q == '-'; ++q; }
        if (q != last && is_digit(*q)) {
            for (; q != last && is_digit(*q); ++q)
                if (e < 100000) e = e * 10 + (*q - '0');
            if (neg) e = -e;
            p = q;
        }
    }
    return {p, false, lead + e, nonzero};
}

/* The nearest double to [first, end); false beyond the double range. The
 * accepted length is that of the standard parser when one is available. */
inline bool nearest_double(const char *first, const char *&end, double &d, bool special) noexcept {
#if defined(__cpp_lib_to_chars)
    (void)special;
    auto res = std::from_chars(first, end, d, std::chars_format::general);
    if (res.ec != std::errc{}) return false;
    end = res.ptr;
    return true;
#else
    std::string buf(first, end);
    const char point = *std::localeconv()->decimal_point; // strtod reads the locale's point
    for (char &c : buf)
        if (c == '.') c = point;
    d = std::strtod(buf.c_str(), nullptr);
    // in range: finite and non-zero (zero text is handled before), or inf / nan text
    return special || (d != 0 && d - d == 0);
#endif
}

} // namespace cxx_detail

inline std::string to_string(number x) { return cxx_detail::text(x.record(), false); }
inline std::string to_short_string(number x) { return cxx_detail::text(x.record(), true); }

inline std::from_chars_result from_chars(const char *first, const char *last, number &x) noexcept {
    cxx_detail::scanned sc = cxx_detail::scan(first, last);
    if (!sc.end) return {first, std::errc::invalid_argument};
    const char *end = sc.end;
    double d = 0.0;
    if (sc.nonzero && !cxx_detail::nearest_double(first, end, d, sc.special)) {
        // Beyond the double range, or a special the parser refused: the infinity
        // or zero the text rounds to.
        end = sc.end;
        d = sc.special ? std::numeric_limits<double>::quiet_NaN()
            : sc.exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (*first == '-') d = -d;
    }
    zelo_t r;
    ::zelo_init_d(&r, d);
    x = r;
    return {end, std::errc{}};
}

inline std::optional<number> parse(std::string_view text) noexcept {
    number x;
    auto res = from_chars(text.data(), text.data() + text.size(), x);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    return x;
}

/* An error set by name: "none", or the named bits joined by '|', with any
 * bits without a name last in hex: "OVERFLOW|DOMAIN|0x10". */
inline std::string error_names(unsigned err) {
    static const char hex[] = "0123456789abcdef";
    std::string names;
    if (err & ZELO_ERR_OVERFLOW) names += "|OVERFLOW";
    if (err & ZELO_ERR_UNDERFLOW) names += "|UNDERFLOW";
    if (err & ZELO_ERR_DOMAIN) names += "|DOMAIN";
    if (unsigned rest = err & ~7u) {
        names += "|0x";
        bool lead = true;
        for (int sh = 28; sh >= 0; sh -= 4) {
            unsigned dgt = (rest >> sh) & 0xfu;
            if (lead && dgt == 0) continue;
            lead = false;
            names += hex[dgt];
        }
    }
    return names.empty() ? "none" : names.substr(1);
}

/* "value {0xmantissa, iwl}" with the short value, and the error bits by name
 * when there are any: "2147483647 {0x7fffffff, 31, OVERFLOW}". */
inline std::ostream &operator<<(std::ostream &os, number x) {
    static const char hex[] = "0123456789abcdef";
    std::uint32_t m = static_cast<std::uint32_t>(x.mant());
    std::string s = to_short_string(x) + " {0x";
    for (int sh = 28; sh >= 0; sh -= 4) s += hex[(m >> sh) & 0xfu];
    s += ", " + cxx_detail::to_decimal(x.iwl());
    if (x.err() != 0) s += ", " + error_names(x.err());
    s += "}";
    return os << s;
}

} // namespace zelo

#endif /* ZELO_HPP */
