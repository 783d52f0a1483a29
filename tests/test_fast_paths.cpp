// The range-specialised evaluations of the elementary functions against the
// general compositions of kernels they replace: on every record a fast path
// accepts, both must give the same record, above all at the edges of the value
// ranges the specialisations rely on (octant boundaries, the largest fractions,
// the divisor reaching 1 in the log2 series).
#include "circular/circular.h"
#include "explog/explog.h"
#include "inverse/atan.h"
#include "support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zelo::detail;

// Mantissas at and around each given point (and at the ends of the range), plus
// a fixed pseudo-random sample of the range [lo, hi].
std::vector<int32_t> around(const std::vector<int64_t> &points, int64_t lo, int64_t hi) {
    std::vector<int32_t> v;
    auto push = [&](int64_t m) {
        if (m >= lo && m <= hi) v.push_back(int32_t(m));
    };
    for (int64_t p : points)
        for (int64_t d = -3; d <= 3; ++d) push(p + d);
    for (int64_t d = 0; d <= 3; ++d) {
        push(lo + d);
        push(hi - d);
    }
    Rng g{uint64_t(lo) * 31u + uint64_t(hi)};
    for (int i = 0; i < 200; ++i) push(lo + int64_t(g.next() % uint64_t(hi - lo + 1)));
    return v;
}

TEST(FastPaths, OctantEvaluationMatchesGeneral) {
    for (unsigned ai = 0; ai <= 30; ++ai) {
        // angles 0 ... 2pi at word length ai, around each multiple k pi/4
        int64_t top = ai >= 3 ? int64_t(0x6487ed51) >> (ai - 3) : int64_t(0x7fffffff);
        std::vector<int64_t> bounds;
        for (int k = 0; k <= 8; ++k)
            bounds.push_back(int64_t(k * 0.7853981633974483 * 2147483648.0 / double(int64_t(1) << ai)));
        for (int32_t m : around(bounds, 0, top)) {
            for (unsigned d : {0u, 2u}) {
                zelo_t a = R(uint32_t(m), ai, unsigned(m & 7));
                uint32_t k = 0;
                if (!circ_octant_mant(uint32_t(a.mant), ai, d, k)) continue;
                EXPECT_EQ(rec_u(k, 1, a.err), circ_octant_general(a, d))
                    << "a = " << to_string(a) << ", d = " << d;
            }
        }
    }
}

TEST(FastPaths, SineCosineTangentShareTheSplit) {
    // circ_sincos on the direct path against the separately evaluated sine and cosine
    Rng g{7};
    for (int i = 0; i < 20000; ++i) {
        unsigned iwl = unsigned(g.next() % 6);
        zelo_t x = R(uint32_t(g.next()), iwl, unsigned(g.next() & 7));
        SinCos sc = circ_sincos(x);
        zelo_t s = circ_octant_general(circ_reduce(abs_exact(x)), 0);
        EXPECT_EQ(sc.s, x.mant < 0 ? neg(s) : s) << "x = " << to_string(x);
        EXPECT_EQ(sc.c, circ_octant_general(circ_reduce(abs_exact(x)), 2)) << "x = " << to_string(x);
    }
}

TEST(FastPaths, ArctangentKernelMatchesGeneral) {
    // word length 1 up to |t| < 1/2 (2^29), word length 0 up to 2^30
    for (unsigned ti : {0u, 1u}) {
        int64_t lim = ti == 1 ? 0x20000000 : 0x40000000;
        for (int32_t m : around({0, lim, -lim, 0x1a827999 >> ti, -(0x1a827999 >> ti)}, -lim - 3, lim + 3)) {
            zelo_t t = R(uint32_t(m), ti, unsigned(m & 7));
            EXPECT_EQ(atan_kernel(t), atan_kernel_general(t)) << "t = " << to_string(t);
        }
    }
}

TEST(FastPaths, ExponentialSeriesMatchesGeneral) {
    for (unsigned fi = 0; fi <= 30; ++fi) {
        int64_t lim = (int64_t(1) << (31 - fi)) - 1;   // the largest fraction at word length fi
        for (int32_t m : around({1, -1, lim / 2, -lim / 2}, -lim, lim)) {
            if (m == 0) continue;
            zelo_t f = R(uint32_t(m), fi, unsigned(m & 7));
            EXPECT_EQ(exp_series(f), exp_series_general(f)) << "f = " << to_string(f);
        }
    }
}

TEST(FastPaths, Log2SeriesMatchesGeneral) {
    // u in [0.25, 1) at word lengths 0 ... 24, around 0.25, 1 - 1/sqrt2 (where
    // u + 1/sqrt2 reaches 1), 1/sqrt2 and 0.5; with and without the domain bit in Y.
    for (unsigned ui = 0; ui <= 24; ++ui) {
        double unit = double(int64_t(1) << (31 - ui));
        int64_t lo = int64_t(0.25 * unit), hi = int64_t(unit) - 1;
        for (int32_t m : around({int64_t(0.2928932188134524 * unit), int64_t(0.7071067811865476 * unit),
                                 int64_t(0.5 * unit)},
                                lo, hi)) {
            zelo_t u = R(uint32_t(m), ui, unsigned(m & 3));
            for (zelo_t y : {kZero, R(0, 0, kDomain)})
                EXPECT_EQ(log2_series(y, u), log2_series_general(y, u))
                    << "u = " << to_string(u) << ", y.err = " << y.err;
        }
    }
}

}  // namespace
