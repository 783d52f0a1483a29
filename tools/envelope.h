// The accuracy envelope of the elementary functions, as the exhaustive sweep
// (zelo-sweep, docs/accuracy.md) measured it: for a normalized argument whose
// binade lies in binade_lo ... binade_hi (binade n holds 2^(n-1) <= x < 2^n and
// -2^n <= x < -2^(n-1); for n >= 0 that is the least word length whose records
// hold x, so -2^n, mantissa -2^31 at word length n, lies in binade n; word
// length 0 holds every binade below 1), every result without an error bit is
// within bound * max(1, |true value|) of the true value. zelo-sweep checks
// every line against its run; the accuracy page draws them.
#ifndef ZELO_TOOLS_ENVELOPE_H
#define ZELO_TOOLS_ENVELOPE_H

#include <cstring>

namespace zelo_tools {

struct EnvelopeLine {
    const char *function;
    int binade_lo, binade_hi;
    double bound;
};

inline constexpr int kAllSmall = -31; // binade_lo: every argument below 2^binade_hi

inline constexpr EnvelopeLine kEnvelope[] = {
    {"sqrt", kAllSmall, 31, 4.4e-5},
    {"sin", kAllSmall, 3, 1.1e-7},
    {"cos", kAllSmall, 2, 9.7e-8},
    {"tan", kAllSmall, 0, 1.4e-7},
    {"atan", kAllSmall, 8, 7.7e-8},
    {"asin", kAllSmall, 1, 2.6e-5},
    {"acos", kAllSmall, 1, 3.1e-5},
    {"exp", kAllSmall, 3, 4.1e-6},
    {"log2", -7, 9, 1.3e-7},
    {"log", -7, 9, 1.4e-7},
    {"log10", -7, 9, 1.4e-7},
    {"sinh", kAllSmall, 3, 4.1e-6},
    {"cosh", kAllSmall, 3, 4.1e-6},
    {"tanh", kAllSmall, 2, 1.3e-7},
};

// The line of a function, or null.
inline const EnvelopeLine *envelope_of(const char *function) {
    for (const auto &e : kEnvelope)
        if (std::strcmp(e.function, function) == 0) return &e;
    return nullptr;
}

} // namespace zelo_tools

#endif
