// Input streams shared by the benchmark and the instruction counter: 65536
// values per stream from a fixed-seed generator, so the branch predictor cannot
// learn them, each kept as a double, a normalized zelo record and a Q16.16 word.
#ifndef ZELO_BENCH_STREAMS_H
#define ZELO_BENCH_STREAMS_H

#include "../tests/splitmix.h"
#include "../tools/registry.h"

#include <zelo.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zbench {

inline constexpr int kStream = 65536;

struct Rng : SplitMix64 {
    double uniform() { return double(next() >> 11) * 0x1p-53; }   // [0, 1)
};

struct Stream {
    std::vector<double> d;
    std::vector<zelo_t> z;
    std::vector<int32_t> q;   // Q16.16, rounded to nearest
};

// The argument streams of the registry (include/zelo_registry.h).
using Kind = zelo_registry::Stream;

inline double draw(Rng &g, Kind k) {
    const zelo_registry::StreamDraw &d = zelo_registry::kStreamDraws[int(k)];
    switch (d.draw) {
        case zelo_registry::Draw::uniform: return d.lo + d.span * g.uniform();
        case zelo_registry::Draw::log: return d.lo * std::pow(d.span, g.uniform());
        case zelo_registry::Draw::signed_log: {
            double m = d.lo * std::pow(d.span, g.uniform());
            return (g.next() & 1) ? -m : m;
        }
    }
    return 0.0;
}

inline Stream make_stream(Kind k, uint64_t seed) {
    Stream s;
    Rng g{seed * 0x2545f4914f6cdd1dull + uint64_t(k)};
    s.d.resize(kStream);
    s.z.resize(kStream);
    s.q.resize(kStream);
    for (int i = 0; i < kStream; ++i) {
        double x = draw(g, k);
        zelo_init_d(&s.z[i], x);   // the smallest word length: normalized
        s.d[i] = zelo_tod(s.z[i]); // the same value in all three forms
        double q = std::nearbyint(s.d[i] * 65536.0);
        s.q[i] = int32_t(q > 2147483647.0 ? 2147483647.0 : q < -2147483648.0 ? -2147483648.0 : q);
    }
    return s;
}

}  // namespace zbench

#endif
