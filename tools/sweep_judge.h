// How zelo-sweep judges one result against its true value, and how it prints a
// measured figure: apart from the sweep so that a test holds them to hand-made
// cases.
#ifndef ZELO_TOOLS_SWEEP_JUDGE_H
#define ZELO_TOOLS_SWEEP_JUDGE_H

#include <zelo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelo_tools {

// A result without an error bit is silently wrong when it is off by more than
// kSilentShare of max(1, |true value|) and by more than kSilentUlps units of its
// own last place; a result carrying ZELO_ERR_UNDERFLOW was flagged for nothing
// when it lies within kUnderflowWithin of max(1, |true value|).
inline constexpr double kSilentShare = 0.01;
inline constexpr double kSilentUlps = 2;
inline constexpr double kUnderflowWithin = 0.001;
// True values of magnitude 2^31 and more lie beyond the format.
inline constexpr double kFormatLimit = 2147483648.0;

inline double record_value(zelo_t z) { return std::ldexp(double(z.mant), int(z.iwl) - 31); }

struct Verdict {
    bool underflow = false;        // the result carries ZELO_ERR_UNDERFLOW
    bool underflow_within = false; // ... lies within 0.1 % of max(1, |true|) and is no legacy answer
    bool beyond_format = false;    // no error bit, but |true| >= 2^31 or no finite true value: set aside
    bool silent = false;           // no error bit, |true| < 2^31, off by > 1 % of max(1, |true|) and > 2 ulp
};

// One result y against its true value. legacy_underflow: y is one of the
// design's own underflow answers (legacy_underflow_answer), never counted as
// flagged for nothing.
inline Verdict judge(zelo_t y, double truth, bool legacy_underflow) {
    Verdict v;
    double e = std::fabs(record_value(y) - truth);
    double scale = std::fmax(1.0, std::fabs(truth));
    if (y.err & ZELO_ERR_UNDERFLOW) {
        v.underflow = true;
        v.underflow_within = !legacy_underflow && e <= kUnderflowWithin * scale; // false for a NaN truth
        return v;
    }
    if (y.err != 0) return v;
    if (!(std::fabs(truth) < kFormatLimit)) { // saturation rules speak there; NaN lands here too
        v.beyond_format = true;
        return v;
    }
    v.silent = e > kSilentShare * scale && e > kSilentUlps * std::ldexp(1.0, int(y.iwl) - 31);
    return v;
}

// Which functions have underflow answers of their own, older than the rule that
// flags lost resolution.
enum class LegacyUnderflow { None, Sqrt, Exp, Hyperbolic, Pow };

// The design's own underflow answers, which carry ZELO_ERR_UNDERFLOW however
// close they are: sqrt of 0 and of mantissa -2^31; exp of x < -20 (it returns 0
// with UNDERFLOW for floor(x) < -20), and so sinh, cosh and tanh for |x| > 20,
// where one of e^x and e^-x underflows; pow where the true y ln|x| lies below
// -19.99 (its exponential's argument, computed, may fall below -20 there).
// x is the argument (pow: the base), y pow's exponent.
inline bool legacy_underflow_answer(LegacyUnderflow rule, zelo_t x, zelo_t y) {
    double v = record_value(x);
    switch (rule) {
    case LegacyUnderflow::None: return false;
    case LegacyUnderflow::Sqrt: return x.mant == 0 || x.mant == INT32_MIN;
    case LegacyUnderflow::Exp: return v < -20;
    case LegacyUnderflow::Hyperbolic: return std::fabs(v) > 20;
    case LegacyUnderflow::Pow: return record_value(y) * std::log(std::fabs(v)) < -19.99; // 0^y, y > 0: -inf
    }
    return false;
}

// v >= 0 with `digits` significant digits in the style of %g, rounded up or
// down (never to nearest), so that the text is an upper or a lower bound of v.
// Negative v: "–" (nothing measured).
inline std::string bound_text(double v, int digits, bool up) {
    if (v < 0) return "–";
    if (v == 0 || !std::isfinite(v)) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
    // Enough decimal digits of v to see whether anything lies beyond the kept ones.
    char exact[128];
    std::snprintf(exact, sizeof exact, "%.80e", v);
    std::string digs;
    const char *p = exact;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digs += *p;
    long exp10 = std::strtol(p + 1, nullptr, 10);
    unsigned long long kept = std::strtoull(digs.substr(0, size_t(digits)).c_str(), nullptr, 10);
    bool rest = digs.find_first_not_of('0', size_t(digits)) != std::string::npos;
    if (up && rest) ++kept;
    unsigned long long limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    if (kept == limit) kept /= 10, ++exp10; // 9.99 rounded up: 10.0
    char dec[64], b[64];
    std::snprintf(dec, sizeof dec, "%llue%ld", kept, exp10 - (digits - 1));
    std::snprintf(b, sizeof b, "%.*g", digits, std::strtod(dec, nullptr));
    return b;
}

} // namespace zelo_tools

#endif
