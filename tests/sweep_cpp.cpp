// Accuracy of the functions the C++ layer composes (atan2, hypot, exp2, cbrt,
// trunc) against the long double math library, on deterministic samples.
// Prints one Markdown row per function and range (docs/cpp-accuracy.md holds
// them) and checks each against a bound just above the largest error measured.
#include "support.h"

#include <zelo.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using ld = long double;
using zelo::number;

ld value(number z) { return std::ldexp(ld(z.mant()), int(z.iwl()) - 31); }

struct Range {
    const char *fn, *domain;
    double lo, hi;         // each argument uniform in [lo, hi), then zelo_init_d
    bool relative;         // error relative to |reference| instead of absolute
    double bound;          // the check
};

// One sample per row: reference and result from the same records.
void sweep(const Range &r, int args, const std::function<number(number, number)> &f,
           const std::function<ld(ld, ld)> &ref) {
    Rng rng(0x5eed + static_cast<uint64_t>(r.lo * 7 + r.hi));
    const int n = 100000;
    ld worst = 0;
    number wx, wy;
    for (int i = 0; i < n; ++i) {
        auto draw = [&] { return r.lo + (r.hi - r.lo) * std::ldexp(double(rng.next() >> 11), -53); };
        number x(draw()), y = args == 2 ? number(draw()) : number();
        ld want = ref(value(x), value(y));
        ld err = std::fabs(value(f(x, y)) - want);
        if (r.relative) err /= std::fabs(want) > 0 ? std::fabs(want) : 1;
        if (err > worst) worst = err, wx = x, wy = y;
    }
    std::printf("| `%s` | %s | %d | %s %.2Le |\n", r.fn, r.domain, n, r.relative ? "relative" : "absolute", worst);
    EXPECT_LE(worst, r.bound) << r.fn << " " << r.domain << " at " << to_string(wx.record()) << ", "
                              << to_string(wy.record());
}

TEST(CppAccuracy, ComposedFunctions) {
    auto atan2_ = [](number y, number x) { return atan2(y, x); };
    auto atan2_ref = [](ld y, ld x) { return std::atan2(y, x); };
    sweep({"atan2(y, x)", "y, x in [-1000, 1000)", -1000, 1000, false, 3.5e-8}, 2, atan2_, atan2_ref);
    sweep({"atan2(y, x)", "y, x in [-1e-6, 1e-6)", -1e-6, 1e-6, false, 3.5e-8}, 2, atan2_, atan2_ref);
    auto hypot_ = [](number x, number y) { return hypot(x, y); };
    auto hypot_ref = [](ld x, ld y) { return std::hypot(x, y); };
    sweep({"hypot(x, y)", "x, y in [-30000, 30000)", -30000, 30000, true, 1e-8}, 2, hypot_, hypot_ref);
    sweep({"hypot(x, y)", "x, y in [-1, 1)", -1, 1, false, 1e-8}, 2, hypot_, hypot_ref);
    auto exp2_ = [](number x, number) { return exp2(x); };
    auto exp2_ref = [](ld x, ld) { return std::exp2(x); };
    sweep({"exp2(x)", "x in [0, 30.9)", 0, 30.9, true, 3e-7}, 1, exp2_, exp2_ref);
    sweep({"exp2(x)", "x in [-31, 0)", -31, 0, false, 3e-7}, 1, exp2_, exp2_ref);
    auto cbrt_ = [](number x, number) { return cbrt(x); };
    auto cbrt_ref = [](ld x, ld) { return std::cbrt(x); };
    sweep({"cbrt(x)", "x in [-2^30, 2^30)", -1073741824.0, 1073741824.0, true, 1e-8}, 1, cbrt_, cbrt_ref);
    sweep({"cbrt(x)", "x in [-1, 1)", -1, 1, false, 1e-8}, 1, cbrt_, cbrt_ref);
    auto trunc_ = [](number x, number) { return trunc(x); };
    auto trunc_ref = [](ld x, ld) { return std::trunc(x); };
    sweep({"trunc(x)", "x in [-1e6, 1e6)", -1e6, 1e6, false, 0}, 1, trunc_, trunc_ref);
}

} // namespace
