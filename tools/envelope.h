// The accuracy envelope of the elementary functions, as the exhaustive sweep
// (zelo-sweep, docs/accuracy.md) measured it: for a normalized argument whose
// binade lies in binade_lo ... binade_hi (binade n holds 2^(n-1) <= x < 2^n and
// -2^n <= x < -2^(n-1); for n >= 0 that is the least word length whose records
// hold x, so -2^n, mantissa -2^31 at word length n, lies in binade n; word
// length 0 holds every binade below 1), every result without an error bit is
// within bound * max(1, |true value|) of the true value. The lines are the
// registry's (include/zelo_registry.h); zelo-sweep checks every line against
// its run, and the accuracy page draws them.
#ifndef ZELO_TOOLS_ENVELOPE_H
#define ZELO_TOOLS_ENVELOPE_H

#include "registry.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace zelo_tools {

struct EnvelopeLine {
    const char *function;
    int binade_lo, binade_hi;
    double bound;
    bool unit_domain; // the function is defined on -1 <= x <= 1 only
};

inline constexpr int kAllSmall = zelo_registry::kAllSmall; // binade_lo: every argument below 2^binade_hi

// The lines of the registry, in its order.
inline constexpr int kEnvelopeLines = [] {
    int n = 0;
    for (const auto &f : zelo_registry::kFunctions) n += f.envelope.on;
    return n;
}();
inline constexpr auto kEnvelope = [] {
    std::array<EnvelopeLine, kEnvelopeLines> lines{};
    int n = 0;
    for (const auto &f : zelo_registry::kFunctions)
        if (f.envelope.on) lines[size_t(n++)] = {f.name, f.envelope.binade_lo, f.envelope.binade_hi, f.envelope.bound,
                                     f.domain == zelo_registry::Domain::UNIT};
    return lines;
}();

// The line of a function, or null.
inline const EnvelopeLine *envelope_of(const char *function) {
    for (const auto &e : kEnvelope)
        if (std::strcmp(e.function, function) == 0) return &e;
    return nullptr;
}

// The binade of a nonzero x: 2^(n-1) <= x < 2^n, -2^n <= x < -2^(n-1).
inline int binade_of(long double x) {
    int e = 0;
    long double m = std::frexp(std::fabs(x), &e); // |x| = m 2^e, 0.5 <= m < 1
    return x < 0 && m == 0.5L ? e - 1 : e;
}

// Whether the line speaks for an argument x (zero lies below every binade).
inline bool covers(const EnvelopeLine &e, long double x) {
    if (x == 0) return e.binade_lo <= kAllSmall;
    int n = binade_of(x);
    return (e.binade_lo <= kAllSmall || n >= e.binade_lo) && n <= e.binade_hi;
}

// The arguments of a line as the documents write them, within the function's
// domain: "x ≥ 0", "−1 ≤ x ≤ 1", "2^-8 ≤ x < 2^9", "−8 ≤ x < 8".
inline std::string envelope_range(const EnvelopeLine &e) {
    using zelo_registry::Domain;
    const auto *f = zelo_registry::find(e.function);
    const Domain d = f ? f->domain : Domain::NONE;
    const bool all_small = e.binade_lo <= kAllSmall;
    auto pow2 = [](int n) { return "2^" + std::to_string(n); };
    if (d == Domain::NONNEG && all_small && e.binade_hi == 31) return "x ≥ 0";
    if (e.unit_domain && all_small && e.binade_hi >= 1) return "−1 ≤ x ≤ 1";
    if (d == Domain::POSITIVE && !all_small) return pow2(e.binade_lo - 1) + " ≤ x < " + pow2(e.binade_hi);
    if (all_small) {
        std::string hi = e.binade_hi >= 0 && e.binade_hi <= 16 ? std::to_string(1L << e.binade_hi) : pow2(e.binade_hi);
        return "−" + hi + " ≤ x < " + hi;
    }
    return pow2(e.binade_lo - 1) + " ≤ |x| < " + pow2(e.binade_hi);
}

} // namespace zelo_tools

#endif
