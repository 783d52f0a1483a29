// Every fixed-word-length evaluation against the composition of kernels it
// replaces, through one driver: on every sampled record the fixed path applies
// to, both must give the same record, above all at the edges of the value
// ranges the fixed paths rely on (octant boundaries, the largest angle and
// fraction, the divisor reaching 1 in the log2 series).
#include "circular/octant.h"
#include "circular/tan.h"
#include "explog/exp.h"
#include "explog/log2.h"
#include "inverse/atan.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

// The driver: for every argument the fixed path applies to, fixed(arg) must
// equal general(arg); show(arg) names a failing one. Fails if the sample never
// reaches the fixed path. (The kernels are passed in lambdas: a function forced
// inline has no address to call through.)
template <class Arg, class Applies, class Fixed, class General, class Show>
void expect_same(const char *pair, const std::vector<Arg> &args, Applies applies, Fixed fixed,
                 General general, Show show) {
    int taken = 0;
    for (const Arg &a : args) {
        if (!applies(a)) continue;
        ++taken;
        EXPECT_EQ(fixed(a), general(a)) << pair << ": " << show(a);
    }
    EXPECT_GT(taken, 0) << pair << ": no sampled argument takes the fixed path";
}

struct Angle {
    zelo_t x;
    unsigned d;
};

TEST(FastPaths, OctantEvaluation) {
    // angles -2pi ... 2pi at word lengths 0 ... 30, around each multiple k pi/4 and
    // at the largest angle the fixed path takes (where 4/pi |x| comes closest to 8)
    std::vector<Angle> args;
    for (unsigned ai = 0; ai <= 30; ++ai) {
        int64_t top = ai >= 3 ? int64_t(kPiMant) >> (ai - 3) : int64_t(0x7fffffff);
        std::vector<int64_t> bounds;
        for (int k = 0; k <= 8; ++k)
            bounds.push_back(int64_t(k * 0.7853981633974483 * 2147483648.0 / double(int64_t(1) << ai)));
        for (int32_t m : around(bounds, 0, top))
            for (unsigned d : {0u, 2u})
                for (int32_t s : {m, -m}) args.push_back({R(uint32_t(s), ai, unsigned(m & 7)), d});
    }
    expect_same(
        "octant", args,
        [](const Angle &a) { return octant_fixed_applies(a.x); },
        [](const Angle &a) {
            // with one kernel and with both; in this build's form (selects on
            // cores that speculate, branches with ZELO_CORTEX_M0_CHOICES)
            Octant o = octant_fixed<true>(a.x, a.d);
            return std::vector<zelo_t>{o.s, o.c, octant_fixed<false>(a.x, a.d).s};
        },
        [](const Angle &a) {
            zelo_t m = abs(a.x);
            zelo_t s = octant_composed(m, a.d);
            if (a.d == 0 && a.x.mant < 0) s = neg(s);
            return std::vector<zelo_t>{s, octant_composed(m, a.d + 2u), s};
        },
        [](const Angle &a) { return "x = " + to_string(a.x) + ", d = " + std::to_string(a.d); });
}

TEST(FastPaths, SineCosineTangentShareOneEvaluation) {
    // the pair the tangent takes against the sine and the cosine taken one by one,
    // on angles of every size (the large ones through the reduction)
    Rng g{7};
    for (int i = 0; i < 20000; ++i) {
        unsigned iwl = unsigned(g.next() % 12);
        zelo_t x = R(uint32_t(g.next()), iwl, unsigned(g.next() & 7));
        Octant both = octant<true>(x, 0);
        EXPECT_EQ(both.s, octant<false>(x, 0).s) << "x = " << to_string(x);
        EXPECT_EQ(both.c, octant<false>(x, 2).s) << "x = " << to_string(x);
    }
}

TEST(FastPaths, ArctangentKernel) {
    // word length 1 up to |t| < 1/2 (2^29), word length 0 up to 2^30
    std::vector<zelo_t> args;
    for (unsigned ti : {0u, 1u}) {
        int64_t lim = ti == 1 ? 0x20000000 : 0x40000000;
        for (int32_t m : around({0, lim, -lim, 0x1a827999 >> ti, -(0x1a827999 >> ti)}, -lim - 3, lim + 3))
            args.push_back(R(uint32_t(m), ti, unsigned(m & 7)));
    }
    expect_same(
        "atan_kernel", args, [](zelo_t t) { return atan_kernel_fixed_applies(t); },
        [](zelo_t t) { return atan_kernel_fixed(t); }, [](zelo_t t) { return atan_kernel_general(t); },
        [](zelo_t t) { return "t = " + to_string(t); });
}

TEST(FastPaths, ExponentialSeries) {
    std::vector<zelo_t> args;
    for (unsigned fi = 0; fi <= 31; ++fi) {
        int64_t lim = (int64_t(1) << (31 - fi)) - 1;   // the largest fraction at word length fi
        for (int32_t m : around({1, -1, lim / 2, -lim / 2}, -lim, lim))
            if (m != 0) args.push_back(R(uint32_t(m), fi, unsigned(m & 7)));
    }
    expect_same(
        "exp_series", args, [](zelo_t f) { return exp_series_fixed_applies(f); },
        [](zelo_t f) { return exp_series_fixed(f); }, [](zelo_t f) { return exp_series_general(f); },
        [](zelo_t f) { return "f = " + to_string(f); });
}

struct Log2Arg {
    zelo_t y, u;
};

TEST(FastPaths, Log2Series) {
    // u in [0.25, 1) at word lengths 0 ... 24, around 0.25, 1 - 1/sqrt2 (where
    // u + 1/sqrt2 reaches 1), 1/sqrt2 and 0.5; with and without the domain bit in Y.
    std::vector<Log2Arg> args;
    for (unsigned ui = 0; ui <= 25; ++ui) {
        double unit = double(int64_t(1) << (31 - ui));
        int64_t lo = int64_t(0.25 * unit), hi = int64_t(unit) - 1;
        for (int32_t m : around({int64_t(0.2928932188134524 * unit), int64_t(0.7071067811865476 * unit),
                                 int64_t(0.5 * unit)},
                                lo, hi)) {
            zelo_t u = R(uint32_t(m), ui, unsigned(m & 3));
            for (zelo_t y : {kZero, R(0, 0, DOM)}) args.push_back({y, u});
        }
    }
    expect_same(
        "log2_series", args, [](const Log2Arg &a) { return log2_series_fixed_applies(a.y, a.u); },
        [](const Log2Arg &a) { return log2_series_fixed(a.y, a.u); },
        [](const Log2Arg &a) { return log2_series_general(a.y, a.u); },
        [](const Log2Arg &a) { return "u = " + to_string(a.u) + ", y = " + to_string(a.y); });
}

TEST(FastPaths, TangentQuotient) {
    // the octants of angles around every multiple of pi/4 (where sine or cosine
    // crosses 1 and 0), and pairs at word length 1 at the edges the fixed
    // quotient relies on: |c| at 1 and just below, |c| near 2^-29, either sign
    std::vector<Octant> args;
    for (int32_t m : around({0, 0x1921fb54, 0x3243f6a8, 0x4b65f1fc, 0x6487ed51}, 0, 0x6487ed51))
        for (int32_t sign : {1, -1}) args.push_back(octant<true>(R(uint32_t(sign * m), 3, unsigned(m & 1)), 0));
    for (int64_t c : {int64_t(0x40000000), int64_t(0x3fffffff), int64_t(0x40a3d70a), int64_t(3), int64_t(2),
                      int64_t(1), int64_t(0x7fffffff), int64_t(-0x80000000LL) + 1})
        for (int64_t s : {int64_t(0x40000000), int64_t(-0x40000000), int64_t(1), int64_t(0x7fffffff),
                          int64_t(-0x80000000LL) + 1, int64_t(0x2d413ccd)})
            for (int32_t sign : {1, -1})
                args.push_back({R(uint32_t(s), 1, OVF), R(uint32_t(sign * c), 1, UNF)});
    expect_same(
        "tan_quotient", args, [](const Octant &a) { return tan_quotient_fixed_applies(a); },
        [](const Octant &a) { return tan_quotient_fixed(a); }, [](const Octant &a) { return quotient(a.s, a.c); },
        [](const Octant &a) { return "s = " + to_string(a.s) + ", c = " + to_string(a.c); });
}

}  // namespace
