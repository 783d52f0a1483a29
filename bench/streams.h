// Input streams shared by the benchmark and the instruction counter: 65536
// values per stream from a fixed-seed generator, so the branch predictor cannot
// learn them, each kept as a double, a normalized zelo record and a Q16.16 word.
#ifndef ZELO_BENCH_STREAMS_H
#define ZELO_BENCH_STREAMS_H

#include "../tests/splitmix.h"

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

enum class Kind {
    angle,     // [0, 2pi): word lengths 1 ... 4
    exparg,    // [-10, 10]
    logarg,    // [0.001, 1000], log-uniform
    unit,      // [-1, 1]
    sqrtarg,   // [0, 1000]
    operand,   // [-100, 100], magnitude log-uniform over [0.01, 100]: word lengths 1 ... 8
    powbase,   // [0.1, 10], log-uniform
    powexp,    // [-4, 4]
    hyparg,    // [-5, 5]
};

inline double draw(Rng &g, Kind k) {
    switch (k) {
        case Kind::angle: return 6.283185307179586 * g.uniform();
        case Kind::exparg: return -10.0 + 20.0 * g.uniform();
        case Kind::logarg: return 0.001 * std::pow(1e6, g.uniform());
        case Kind::unit: return -1.0 + 2.0 * g.uniform();
        case Kind::sqrtarg: return 1000.0 * g.uniform();
        case Kind::operand: {
            double m = 0.01 * std::pow(1e4, g.uniform());
            return (g.next() & 1) ? -m : m;
        }
        case Kind::powbase: return 0.1 * std::pow(100.0, g.uniform());
        case Kind::powexp: return -4.0 + 8.0 * g.uniform();
        case Kind::hyparg: return -5.0 + 10.0 * g.uniform();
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
