// Exact decimal text of a record's value, mant * 2^(iwl - 31), and short text
// for long double values. The expansion is finite: a factor 2^-k has exactly k
// decimal places, so the value is printed digit for digit, without rounding.
#ifndef ZELO_TOOLS_DECIMAL_H
#define ZELO_TOOLS_DECIMAL_H

#include <zelo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zelo_calc {

namespace detail {

// Unsigned big integer in base 10^9, least significant limb first.
struct BigDec {
    std::vector<uint32_t> limb;

    explicit BigDec(uint64_t v) {
        do {
            limb.push_back(uint32_t(v % 1000000000u));
            v /= 1000000000u;
        } while (v != 0);
    }
    // this *= f, for f <= 2^31 (limb * f + carry stays below 2^63).
    void mul(uint32_t f) {
        uint64_t carry = 0;
        for (auto &l : limb) {
            uint64_t t = uint64_t(l) * f + carry;
            l = uint32_t(t % 1000000000u);
            carry = t / 1000000000u;
        }
        while (carry != 0) {
            limb.push_back(uint32_t(carry % 1000000000u));
            carry /= 1000000000u;
        }
    }
    std::string str() const {
        std::string s = std::to_string(limb.back());
        char b[16];
        for (size_t i = limb.size() - 1; i-- > 0;) {
            std::snprintf(b, sizeof b, "%09u", unsigned(limb[i]));
            s += b;
        }
        return s;
    }
};

} // namespace detail

// The exact value of {mant, iwl}: "-2147483648", "0.5", "0.8414709568023681640625".
// Integers beyond max_int_digits digits (only word lengths above 31 make them)
// are shortened to scientific notation marked with a leading '~'.
inline std::string exact_decimal(int32_t mant, unsigned iwl, size_t max_int_digits = 40) {
    bool neg = mant < 0;
    // Magnitude in 64 bits: the mantissa -2^31 has no 32-bit magnitude.
    uint64_t mag = neg ? uint64_t(0) - uint64_t(int64_t(mant)) : uint64_t(mant);
    if (mag == 0) return "0";
    detail::BigDec d(mag);
    int e = int(iwl) - 31;
    std::string s;
    if (e >= 0) {
        for (int left = e; left > 0; left -= 30) d.mul(uint32_t(1) << (left < 30 ? left : 30));
        s = d.str();
        if (s.size() > max_int_digits) {
            // d.ddd...e+N with 20 significant digits, truncated.
            std::string sci = s.substr(0, 1) + "." + s.substr(1, 19) + "e+" + std::to_string(s.size() - 1);
            return (neg ? "~-" : "~") + sci;
        }
    } else {
        // mag * 2^e = mag * 5^-e / 10^-e.
        int places = -e;
        for (int i = 0; i < places; ++i) d.mul(5);
        s = d.str();
        if (s.size() <= size_t(places)) s.insert(0, size_t(places) + 1 - s.size(), '0');
        s.insert(s.size() - size_t(places), 1, '.');
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return neg ? "-" + s : s;
}

inline std::string exact_decimal(zelo_t z) { return exact_decimal(z.mant, z.iwl); }

// The value of a record as a long double; exact for every word length up to 31.
inline long double record_value(zelo_t z) { return std::ldexp((long double)z.mant, int(z.iwl) - 31); }

// One unit in the last place of a record: 2^(iwl - 31).
inline long double record_ulp(zelo_t z) { return std::ldexp(1.0L, int(z.iwl) - 31); }

// A long double with the given significant digits ("%.*Lg"), "inf", "-inf" or "nan".
inline std::string ld_text(long double v, int digits = 21) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char b[64];
    std::snprintf(b, sizeof b, "%.*Lg", digits, v);
    return b;
}

} // namespace zelo_calc

#endif
