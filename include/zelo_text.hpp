/*
 * zelo_text.hpp: text for zelo::number, in namespace zelo: the exact decimal
 * expansion, the short decimal form, parsing, error sets by name and stream
 * output. Separate from zelo.hpp, whose arithmetic needs no string or stream.
 */
#ifndef ZELO_TEXT_HPP
#define ZELO_TEXT_HPP

#include "zelo.hpp"

#if defined(__cplusplus) && ((defined(_MSVC_LANG) && _MSVC_LANG > __cplusplus ? _MSVC_LANG : __cplusplus) >= 201703L)

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <istream>
#include <system_error>
#if defined(__has_include)
#  if __has_include(<version>)
#    include <version>
#  endif
#endif
#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
#  include <format>
#endif
#if !defined(__cpp_lib_to_chars)
#  include <clocale>
#  include <cstdio>
#  include <cstdlib>
#endif

namespace zelo {

/*
 * Text.
 *
 * to_string(x): the exact value of the record in decimal. Every record of
 * word length 0 ... 31 is a dyadic rational, so the expansion is finite: a '-'
 * for a negative mantissa, the integer part, and for a non-integer a '.'
 * followed by the fraction digits without trailing zeros (at most 31 - iwl of
 * them). "0" for zero. A record of word length k + 31 > 31 (only
 * zelo_init_mask makes one) is the integer mant * 2^k, written as the
 * mantissa in decimal, "*2^" and k: "-1234567*2^40000"; "0" for a zero
 * mantissa. Alone, that form is printed only: from_chars reads "-1234567" of
 * it and stops at the '*', and parse refuses it (the record form below reads
 * it).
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
 *
 * The record form, "value {0xmantissa, iwl[, errors]}" as {:r} and
 * zelo::with_record write it, is read back to the identical record, error set
 * included: from_chars and parse take it whole when the value is the
 * record's short or exact decimal, and otherwise read the value alone (so
 * parse refuses a value and a record that disagree). Through a double,
 * parse(to_string(x)) gives x back only where zelo_init_d picks x's word
 * length; the record form always does.
 */
namespace cxx_detail {

inline std::string to_decimal(std::uint64_t v) {
    char b[24];
    auto res = std::to_chars(b, b + sizeof b, v);
    return std::string(b, res.ptr);
}

inline std::string text(const zelo_t &r, bool shortest) {
    std::uint32_t mag = magnitude(r.mant);
    std::string s = r.mant < 0 ? "-" : "";
    if (r.iwl > 31) return r.mant == 0 ? "0" : s + to_decimal(mag) + "*2^" + to_decimal(r.iwl - 31u);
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
    const char *end;     // one past the accepted text; null when malformed
    bool special;        // inf or nan
    long long exp10;     // the value lies in [10^(exp10 - 1), 10^exp10), or beyond
                         // that bound once the exponent saturated (numbers only)
    bool nonzero;        // a non-zero digit occurs
};

/* Where an exponent's digits saturate: above the length of any text a
 * machine can hold, so that the count of digits before or after the point
 * never outweighs a saturated exponent, and their sum still fits. */
inline constexpr long long exp10_limit = 1000000000000000000LL; // 10^18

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
    long long lead = 0; // position of the first non-zero digit relative to the point
    bool nonzero = false, any = false;
    for (; p != last && is_digit(*p); ++p) {
        any = true;
        if (!nonzero && *p != '0') { nonzero = true; lead = 0; }
        if (nonzero) ++lead;
    }
    if (p != last && *p == '.') {
        const char *q = p + 1;
        long long zeros = 0;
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
    long long e = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        bool neg = false;
        if (q != last && (*q == '+' || *q == '-')) { neg = *q == '-'; ++q; }
        if (q != last && is_digit(*q)) {
            for (; q != last && is_digit(*q); ++q) {
                const int d = *q - '0';
                e = e > (exp10_limit - d) / 10 ? exp10_limit : e * 10 + d; // clamped, never wrapped
            }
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

/* The record form at first, read back (defined with the record's text below). */
inline const char *scan_record_form(const char *first, const char *last, zelo_t &out);

} // namespace cxx_detail

inline std::string to_string(number x) { return cxx_detail::text(x.record(), false); }
inline std::string to_short_string(number x) { return cxx_detail::text(x.record(), true); }

inline std::from_chars_result from_chars(const char *first, const char *last, number &x) noexcept {
    zelo_t rec;
    if (const char *end = cxx_detail::scan_record_form(first, last, rec)) {
        x = rec;
        return {end, std::errc{}};
    }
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

namespace cxx_detail {

/* The exact decimal string rounded to `prec` fraction digits, halves away
 * from zero (the exact string tells a half from anything above it). A record
 * beyond word length 31 keeps its form mant*2^k, an integer without digits
 * to round. */
inline std::string fixed_decimal(number x, std::size_t prec) {
    std::string s = to_string(x);
    if (x.iwl() > 31) return s;
    const std::size_t sign = s[0] == '-' ? 1 : 0;
    std::size_t point = s.find('.');
    if (point == std::string::npos) {
        point = s.size();
        s += '.';
    }
    std::string frac = s.substr(point + 1);
    std::string digits = s.substr(sign, point - sign) + frac.substr(0, prec < frac.size() ? prec : frac.size());
    digits.append(prec > frac.size() ? prec - frac.size() : 0, '0');
    if (prec < frac.size() && frac[prec] >= '5') { // round the magnitude up, carrying leftwards
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) ++digits[i - 1];
        else digits.insert(digits.begin(), '1');
    }
    const std::size_t int_len = digits.size() - prec;
    std::string out = sign ? "-" : "";
    out += digits.substr(0, int_len);
    if (prec > 0) {
        out += '.';
        out.append(digits, int_len, std::string::npos);
    }
    return out;
}

/* The exact value in hexadecimal: "-0x1.8" for -1.5, "0x0" for zero. */
inline std::string hex_value(number x, bool upper) {
    const char *dig = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    auto hex_of = [&](std::uint64_t v) {
        std::string h;
        do {
            h.insert(h.begin(), dig[v & 0xfu]);
            v >>= 4;
        } while (v);
        return h;
    };
    const std::uint32_t mag = magnitude(x.mant());
    std::string s = std::string(x.mant() < 0 ? "-" : "") + (upper ? "0X" : "0x");
    if (x.iwl() >= 31) { // an integer: mag * 2^shift
        const unsigned shift = x.iwl() - 31u;
        s += hex_of(std::uint64_t(mag) << (shift % 4));
        if (mag != 0) s.append(shift / 4, '0');
        return s;
    }
    const unsigned f = 31u - x.iwl();
    s += hex_of(mag >> f);
    const unsigned pad = (4 - f % 4) % 4; // fraction bits up to a whole hex digit
    std::uint64_t rest = (std::uint64_t(mag) & ((std::uint64_t(1) << f) - 1)) << pad;
    if (rest == 0) return s;
    std::string fr;
    for (unsigned d = (f + pad) / 4; d-- > 0;) fr += dig[(rest >> (4 * d)) & 0xfu];
    while (fr.back() == '0') fr.pop_back();
    s += '.';
    return s += fr;
}

/* The record part " {0xmantissa, iwl[, errors]}". */
inline std::string record_part(number x) {
    static const char hex[] = "0123456789abcdef";
    const std::uint32_t m = static_cast<std::uint32_t>(x.mant());
    std::string s = " {0x";
    for (int sh = 28; sh >= 0; sh -= 4) s += hex[(m >> sh) & 0xfu];
    s += ", " + to_decimal(x.iwl());
    if (x.err() != 0) s += ", " + error_names(x.err());
    return s + "}";
}

/* A hex digit's value, or -1. */
constexpr int hex_digit(char c) noexcept {
    return is_digit(c) ? c - '0' : lower(c) >= 'a' && lower(c) <= 'f' ? lower(c) - 'a' + 10 : -1;
}

/* Up to `most` hex digits from p as v; false when there are none, or more. */
inline bool read_hex(const char *&p, const char *last, unsigned most, std::uint32_t &v) noexcept {
    unsigned n = 0;
    v = 0;
    for (; p != last && hex_digit(*p) >= 0; ++p, ++n) {
        if (n == most) return false;
        v = v << 4 | static_cast<std::uint32_t>(hex_digit(*p));
    }
    return n > 0;
}

/* The record form "value {0xmantissa, iwl[, errors]}" that {:r} and
 * zelo::with_record write, at first: the record, and the end of the text it
 * takes; null unless the text is exactly what a record prints in that form,
 * with its short or exact decimal as the value, so that a value and a record
 * that disagree are not taken. The fields are read as they come, and the
 * record's own text then decides. */
inline const char *scan_record_form(const char *first, const char *last, zelo_t &out) {
    // the value's text is at most 34 characters (19 beyond word length 31: "-2147483648*2^65504")
    const char *p = first, *limit = last - first > 64 ? first + 64 : last;
    while (p + 1 < limit && !(p[0] == ' ' && p[1] == '{')) ++p;
    if (p == first || p + 1 >= limit) return nullptr;
    const std::string_view value(first, static_cast<std::size_t>(p - first));
    const char *const rec = p;
    p += 2;
    std::uint32_t m = 0, iwl = 0, err = 0;
    if (!starts_with_word(p, last, "0x")) return nullptr;
    p += 2;
    if (!read_hex(p, last, 8, m) || !starts_with_word(p, last, ", ")) return nullptr;
    p += 2;
    unsigned digits = 0;
    for (; p != last && is_digit(*p) && digits < 6; ++p, ++digits) iwl = iwl * 10 + static_cast<std::uint32_t>(*p - '0');
    if (digits == 0 || iwl > 65535) return nullptr;
    if (starts_with_word(p, last, ", ")) { // error names joined by '|', unnamed bits in hex
        p += 2;
        for (;;) {
            std::uint32_t bits = 0;
            if (starts_with_word(p, last, "overflow")) {
                bits = ZELO_ERR_OVERFLOW;
                p += 8;
            } else if (starts_with_word(p, last, "underflow")) {
                bits = ZELO_ERR_UNDERFLOW;
                p += 9;
            } else if (starts_with_word(p, last, "domain")) {
                bits = ZELO_ERR_DOMAIN;
                p += 6;
            } else if (starts_with_word(p, last, "0x")) {
                p += 2;
                if (!read_hex(p, last, 4, bits)) return nullptr;
            } else {
                return nullptr;
            }
            err |= bits;
            if (p == last || *p != '|') break;
            ++p;
        }
    }
    if (p == last || *p != '}') return nullptr;
    ++p;
    // the mantissa's bit pattern as a two's complement value
    const std::int32_t mant = m > 0x7fffffffu ? -static_cast<std::int32_t>(~m) - 1 : static_cast<std::int32_t>(m);
    const zelo_t r{mant, static_cast<std::uint16_t>(iwl), static_cast<std::uint16_t>(err)};
    if (std::string_view(rec, static_cast<std::size_t>(p - rec)) != record_part(r)) return nullptr;
    if (value != text(r, true) && value != text(r, false)) return nullptr;
    out = r;
    return p;
}

/* A format field as std::format reads one for a floating-point value,
 * [[fill]align][sign][0][width][.precision][type], with three types of this
 * library beside the standard ones:
 *   (none)  the short value, or with a precision the general form ('g')
 *   s       the short value          d  the exact decimal value
 *   r       the short value and the record, as zelo::with_record streams it
 *   e E f F g G a A  the value as the library formats a double (every record
 *           of word length 0 ... 31 is a double exactly): {:.3f} of 1.5 is
 *           1.500, {:e} 1.500000e+00, {:a} 1.8p+0 (0x1.8p+0 through fmt)
 * The fill is one character (UTF-8 allowed), not '{' or '}'; '0' pads with
 * zeros after the sign when no alignment is given; the default alignment is
 * right. Widths and precisions from arguments ({:{}}), '#' and 'L' are not
 * accepted. */
struct field_format {
    char fill[4] = {' ', 0, 0, 0};
    unsigned fill_len = 1;
    char align = 0;     // '<', '>', '^'; 0: right, and '0' may pad
    char sign = '-';    // '-', '+' or ' '
    bool zero = false;
    int width = 0;
    int precision = -1; // -1: none given
    char type = 0;
    bool hex_prefix = false; // "0x" before a and A, as fmt writes a double (std::format does not)
};

constexpr bool is_align(char c) noexcept { return c == '<' || c == '>' || c == '^'; }

/* The length of the UTF-8 sequence a lead byte starts (1 for anything else). */
constexpr unsigned utf8_length(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u < 0xc0 ? 1 : u < 0xe0 ? 2 : u < 0xf0 ? 3 : u < 0xf8 ? 4 : 1;
}

/* Digits from it as an int up to INT_MAX; false when there are none or too many. */
template <class It>
constexpr bool read_count(It &it, It end, int &n) {
    if (it == end || !is_digit(*it)) return false;
    long long v = 0;
    for (; it != end && is_digit(*it); ++it) {
        v = v * 10 + (*it - '0');
        if (v > 2147483647LL) return false;
    }
    n = static_cast<int>(v);
    return true;
}

/* Reads a format field up to the closing brace; the message of the first
 * thing it cannot take, or null. */
template <class It>
constexpr const char *parse_field_format(It &it, It end, field_format &s) {
    if (it == end || *it == '}') return nullptr;
    const unsigned n = utf8_length(*it);
    if (end - it > static_cast<long>(n) && is_align(it[n]) && *it != '{' && *it != '}') {
        for (unsigned i = 0; i < n; ++i) s.fill[i] = it[i];
        s.fill_len = n;
        it += n;
        s.align = *it++;
    } else if (is_align(*it)) {
        s.align = *it++;
    }
    if (it != end && (*it == '+' || *it == '-' || *it == ' ')) s.sign = *it++;
    if (it != end && (*it == '#' || *it == 'L')) return "zelo::number formats take no '#' or 'L'";
    if (it != end && *it == '0') {
        s.zero = true;
        ++it;
    }
    if (it != end && *it == '{') return "zelo::number formats take no width or precision from an argument";
    if (it != end && is_digit(*it) && !read_count(it, end, s.width)) return "zelo::number format: width too large";
    if (it != end && *it == '.') {
        ++it;
        if (it != end && *it == '{') return "zelo::number formats take no width or precision from an argument";
        if (!read_count(it, end, s.precision)) return "zelo::number format: a precision needs digits (at most 2147483647)";
    }
    if (it != end && *it != '}') {
        const char t = *it;
        const char *types = "sdreEfFgGaA";
        bool known = false;
        for (const char *p = types; *p; ++p) known = known || *p == t;
        if (!known)
            return "zelo::number formats as {} or {:s} (short value), {:d} (exact value), {:r} (value and record), "
                   "or e, f, g, a as a double, with fill, alignment, sign, width and precision";
        if (s.precision >= 0 && (t == 's' || t == 'd' || t == 'r'))
            return "zelo::number format: s, d and r take no precision";
        s.type = t;
        ++it;
    }
    if (it != end && *it != '}') return "zelo::number format: unexpected characters after the type";
    return nullptr;
}

/* The value as a double formats it in printf's %e, %f, %g or %a (without the
 * 0x prefix, as std::format writes it), exact where the record is a double
 * exactly; records beyond word length 31 are integers and print as to_string. */
inline std::string double_text(number x, char type, int precision, bool hex_prefix) {
    if (x.iwl() > 31) return to_string(x);
    const double d = x.to_double();
    const char t = lower(type);
    const std::size_t size = static_cast<std::size_t>(precision < 0 ? 0 : precision) + 64;
    std::string out(size, '\0');
#if defined(__cpp_lib_to_chars)
    const std::chars_format f = t == 'e' ? std::chars_format::scientific
                              : t == 'f' ? std::chars_format::fixed
                              : t == 'a' ? std::chars_format::hex
                                         : std::chars_format::general;
    const auto res = precision < 0 && t == 'a' ? std::to_chars(&out[0], &out[0] + size, d, f)
                                               : std::to_chars(&out[0], &out[0] + size, d, f, precision < 0 ? 6 : precision);
    out.resize(static_cast<std::size_t>(res.ptr - out.data()));
#else
    const char conv[] = {'%', '.', '*', t, '\0'};
    const char conv_shortest[] = {'%', t, '\0'};
    const int len = precision < 0 && t == 'a' ? std::snprintf(&out[0], size, conv_shortest, d)
                                              : std::snprintf(&out[0], size, conv, precision < 0 ? 6 : precision, d);
    out.resize(len > 0 ? static_cast<std::size_t>(len) : 0);
    const char point = *std::localeconv()->decimal_point; // printf writes the locale's point
    for (char &c : out)
        if (c == point) c = '.';
    if (t == 'a') out.erase(out[0] == '-' ? 1 : 0, 2); // "0x"
#endif
    if (t == 'a' && hex_prefix) out.insert(out[0] == '-' ? 1 : 0, "0x");
    if (type != t)
        for (char &c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

/* The whole text a format field asks for: the value's text, its sign, then
 * zeros or the fill up to the width. */
inline std::string formatted(number x, const field_format &s) {
    std::string v;
    switch (s.type) {
    case 0: v = s.precision < 0 ? to_short_string(x) : double_text(x, 'g', s.precision, false); break;
    case 's': v = to_short_string(x); break;
    case 'd': v = to_string(x); break;
    case 'r': v = to_short_string(x) + record_part(x); break;
    default: v = double_text(x, s.type, s.precision, s.hex_prefix); break;
    }
    if (v[0] != '-' && s.sign != '-') v.insert(v.begin(), s.sign);
    const std::size_t width = static_cast<std::size_t>(s.width);
    if (v.size() >= width) return v;
    const std::size_t pad = width - v.size();
    if (s.align == 0 && s.zero) return v.insert(v[0] == '-' || v[0] == '+' || v[0] == ' ' ? 1 : 0, pad, '0');
    const std::size_t before = s.align == '<' ? 0 : s.align == '^' ? pad / 2 : pad;
    const std::string_view fill(s.fill, s.fill_len);
    std::string out;
    out.reserve(v.size() + pad * fill.size());
    for (std::size_t i = 0; i < before; ++i) out += fill;
    out += v;
    for (std::size_t i = before; i < pad; ++i) out += fill;
    return out;
}

} // namespace cxx_detail

/* The stream flag for the record: os << zelo::with_record makes operator<<
 * write "value {0xmantissa, iwl[, errors]}" from then on, zelo::value_only
 * (the default) the value alone. */
namespace cxx_detail {
inline int record_flag() {
    static const int index = std::ios_base::xalloc();
    return index;
}
} // namespace cxx_detail
inline std::ios_base &with_record(std::ios_base &s) {
    s.iword(cxx_detail::record_flag()) = 1;
    return s;
}
inline std::ios_base &value_only(std::ios_base &s) {
    s.iword(cxx_detail::record_flag()) = 0;
    return s;
}

/* The short value: "1.5", "2147483647". After os << zelo::with_record, the
 * record follows it as {:r} writes it, the error bits by name when there are
 * any: "2147483647 {0x7fffffff, 31, OVERFLOW}". The stream's flags choose the
 * value's form: std::fixed gives precision() fraction digits rounded from the
 * exact value (halves away from zero; beyond word length 31 the integer
 * mant*2^k as to_string writes it); std::hex the exact value in hexadecimal
 * ("0x1.8", std::uppercase for "0X1.8"). std::scientific and std::hexfloat
 * are ignored (a fixed-point value has no exponent), and so are showpos and
 * showpoint. The width applies to the whole text. */
inline std::ostream &operator<<(std::ostream &os, number x) {
    const std::ios_base::fmtflags f = os.flags();
    std::string v;
    if ((f & std::ios_base::basefield) == std::ios_base::hex) {
        v = cxx_detail::hex_value(x, (f & std::ios_base::uppercase) != 0);
    } else if ((f & std::ios_base::floatfield) == std::ios_base::fixed) {
        const std::streamsize p = os.precision();
        v = cxx_detail::fixed_decimal(x, p < 0 ? 6 : static_cast<std::size_t>(p));
    } else {
        v = to_short_string(x);
    }
    if (os.iword(cxx_detail::record_flag()) != 0) v += cxx_detail::record_part(x);
    return os << v;
}

/* Reads a number as a double would be read: leading blanks skipped (unless
 * std::noskipws), an optional sign ('+' allowed), then the longest run of
 * characters that can continue a decimal number, "inf", "infinity" or "nan";
 * the text goes through zelo::from_chars. Text that from_chars does not accept
 * whole sets failbit and leaves x alone. */
inline std::istream &operator>>(std::istream &is, number &x) {
    std::istream::sentry ok(is);
    if (!ok) return is;
    std::string text;
    bool word = false; // inf / nan
    for (;;) {
        const std::istream::int_type c = is.peek();
        if (c == std::istream::traits_type::eof()) {
            is.clear(is.rdstate() & ~std::ios_base::failbit);
            is.setstate(std::ios_base::eofbit);
            break;
        }
        const char ch = std::istream::traits_type::to_char_type(c);
        const bool digit = ch >= '0' && ch <= '9';
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const char prev = text.empty() ? '\0' : text.back();
        bool take;
        if (text.empty() || text == "-" || text == "+") {
            take = digit || ch == '.' || letter || (text.empty() && (ch == '-' || ch == '+'));
            word = letter;
        } else if (word) {
            take = letter;
        } else {
            take = digit || ch == '.' || ch == 'e' || ch == 'E' ||
                   ((ch == '+' || ch == '-') && (prev == 'e' || prev == 'E'));
        }
        if (!take) break;
        text += ch;
        is.get();
    }
    std::string_view body(text);
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    number v;
    const char *first = body.data(), *last = body.data() + body.size();
    auto res = from_chars(first, last, v);
    if (body.empty() || res.ec != std::errc{} || res.ptr != last) {
        is.setstate(std::ios_base::failbit);
        return is;
    }
    x = v;
    return is;
}

} // namespace zelo

#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
/* std::format("{}", x): the format field zelo::cxx_detail::field_format describes
 * ("{:>12.3f}", "{:+e}", "{:r}", ...). */
template <>
struct std::formatter<zelo::number, char> {
    zelo::cxx_detail::field_format field;
    constexpr std::format_parse_context::iterator parse(std::format_parse_context &ctx) {
        auto it = ctx.begin();
        if (const char *bad = zelo::cxx_detail::parse_field_format(it, ctx.end(), field)) throw std::format_error(bad);
        return it;
    }
    template <class Context>
    typename Context::iterator format(zelo::number x, Context &ctx) const {
        const std::string s = zelo::cxx_detail::formatted(x, field);
        return std::copy(s.begin(), s.end(), ctx.out());
    }
};
#endif

#endif /* C++17 */
#endif /* ZELO_TEXT_HPP */
