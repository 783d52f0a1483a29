// The accuracy page's domains against the library: each plot reaches the last
// normalized argument whose result has no error bit, and stops at most a
// binade (a quarter of a linear axis) beyond it, or at the end of the format.
#include "envelope.h"
#include "registry.h"

#include <zelo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using zelo_registry::Axis;
using zelo_registry::Fixed;
using zelo_registry::Function;

// The result of a plotted function at the normalized record of x; false if x
// does not fit a record.
bool evaluate(const Function &f, double x, long double &held, zelo_t &y) {
    zelo_t a;
    if (zelo_init_d(&a, x) != 0 || a.err != 0) return false;
    zelo_min_iwl(&a);
    held = std::ldexp(static_cast<long double>(a.mant), int(a.iwl) - 31);
    zelo_t c;
    zelo_init_d(&c, f.plot.operand);
    y = f.plot.fixed == Fixed::second ? f.r_rr(a, c) : f.plot.fixed == Fixed::first ? f.r_rr(c, a) : f.r_r(a);
    return true;
}

// Arguments over the whole format: 256 evenly spaced mantissas per binade,
// both signs, and the ends of the format.
std::vector<double> format_grid() {
    std::vector<double> g;
    for (int b = -30; b <= 31; ++b)
        for (int i = 0; i < 256; ++i) {
            double x = std::ldexp(1.0 + i / 256.0, b - 1);
            g.push_back(x), g.push_back(-x);
        }
    g.push_back(std::ldexp(1.0, -31)), g.push_back(-std::ldexp(1.0, -31));
    g.push_back(std::ldexp(1.0, 31) - 1), g.push_back(-std::ldexp(1.0, 31));
    return g;
}

// The magnitude one binade above the binade of x (the end of the next one).
long double binade_above(long double x) { return std::ldexp(1.0L, zelo_tools::binade_of(std::fabs(x)) + 1); }

TEST(AccuracyPage, DomainsReachWhereResultsStopBeingUnflagged) {
    const std::vector<double> grid = format_grid();
    int plotted = 0;
    for (const Function &f : zelo_registry::kFunctions) {
        if (!f.plot.on) continue;
        ++plotted;
        SCOPED_TRACE(f.name);
        const double lo = f.plot.lo, hi = f.plot.hi;
        // The sides the plot covers: positive arguments only where its domain is.
        const bool negatives = lo < 0;
        long double first = INFINITY, last = -INFINITY; // extreme unflagged arguments
        for (double x : grid) {
            if (x < 0 && !negatives) continue;
            long double held;
            zelo_t y;
            if (!evaluate(f, x, held, y) || y.err != 0) continue;
            first = std::min(first, held), last = std::max(last, held);
            EXPECT_TRUE(held >= lo && held <= hi) << "unflagged result at " << double(held) << ", outside ["
                                                  << lo << ", " << hi << "]";
        }
        ASSERT_TRUE(std::isfinite(first) && std::isfinite(last));
        if (f.plot.axis == Axis::Linear) {
            const double quarter = (hi - lo) / 4;
            EXPECT_LE(hi - last, quarter) << "the plot stops " << hi - double(last) << " beyond the last unflagged result";
            EXPECT_LE(first - lo, quarter) << "the plot starts " << double(first) - lo << " before the first";
        } else {
            // At most a binade beyond the outermost unflagged magnitude on each side.
            EXPECT_LE(hi, binade_above(last)) << "last unflagged " << double(last);
            if (negatives)
                EXPECT_LE(-lo, binade_above(first)) << "first unflagged " << double(first);
            else
                EXPECT_GE(lo, 0.25L * std::ldexp(1.0L, zelo_tools::binade_of(first) - 1))
                    << "smallest unflagged " << double(first);
        }
    }
    EXPECT_GE(plotted, 10);
}

// The envelope lines' binades as the page reads them: binade n holds
// 2^(n-1) <= x < 2^n and -2^n <= x < -2^(n-1), zero below every binade.
TEST(AccuracyPage, EnvelopeBinades) {
    struct Case {
        long double x;
        int binade;
    };
    const Case cases[] = {{1, 1}, {1.5L, 1}, {2, 2}, {-1, 0}, {-2, 1}, {-1.5L, 1}, {0.75L, 0}, {-0.5L, -1}, {7.99L, 3}, {-8, 3}};
    for (const Case &c : cases) EXPECT_EQ(zelo_tools::binade_of(c.x), c.binade) << double(c.x);
    const zelo_tools::EnvelopeLine below{"sin", zelo_tools::kAllSmall, 3, 1e-7, false},
        within{"log2", -7, 9, 1e-7, false};
    EXPECT_TRUE(zelo_tools::covers(below, 0));
    EXPECT_TRUE(zelo_tools::covers(below, -8));
    EXPECT_FALSE(zelo_tools::covers(below, 8));
    EXPECT_FALSE(zelo_tools::covers(within, 0));
    EXPECT_TRUE(zelo_tools::covers(within, 0x1p-8));
    EXPECT_FALSE(zelo_tools::covers(within, 0x1p-9));
    EXPECT_FALSE(zelo_tools::covers(within, 512));
    // The documents' form of every line, within the function's domain.
    const std::pair<const char *, const char *> texts[] = {
        {"sqrt", "x ≥ 0"}, {"sin", "−8 ≤ x < 8"}, {"asin", "−1 ≤ x ≤ 1"}, {"log2", "2^-8 ≤ x < 2^9"}, {"atan", "−256 ≤ x < 256"}};
    for (const auto &[name, text] : texts) {
        const auto *e = zelo_tools::envelope_of(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(zelo_tools::envelope_range(*e), text) << name;
    }
}

} // namespace
