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
#include <cstring>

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

} // namespace zelo_tools

#endif
