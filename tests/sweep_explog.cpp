// Accuracy sweeps of exp, log2, log, log10, pow, sinh, cosh and tanh against
// the long double math library over each function's useful range. Each bound
// is an error model (what the fixed-point steps can lose) times a factor just
// above the largest ratio measured; the sweeps are deterministic. Beside the
// models, each result is held to its error set's promise (UNDERFLOW where it
// may be off by more than 1 %).
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using ld = long double;

ld value(zelo_t z) { return std::ldexp(ld(z.mant), int(z.iwl) - 31); }

// Largest error / model ratio seen, with the argument that gave it.
struct Worst {
    const char *fn;
    ld ratio = 0;
    zelo_t x{}, y{};
    void see(ld err, ld model, zelo_t a, zelo_t b = zelo_t{}) {
        ld r = err / model;
        if (r > ratio) ratio = r, x = a, y = b;
    }
    void report(ld bound) const {
        std::printf("%-6s worst error/model %.4Lf (bound %.4Lf) at x=%s y=%s\n", fn, ratio, bound,
                    to_string(x).c_str(), to_string(y).c_str());
        EXPECT_LE(ratio, bound) << fn << " at x=" << to_string(x) << " y=" << to_string(y);
    }
};

// |g - t| relative to max(1, |t|).
ld off(zelo_t g, ld t) { return std::fabs(value(g) - t) / std::max(1.0L, std::fabs(t)); }

// A result without UNDERFLOW is within 1 % of max(1, |t|) or within two units
// of its own last place.
bool close(zelo_t g, ld t) {
    return off(g, t) <= 1e-2L || std::fabs(value(g) - t) <= std::ldexp(2.0L, int(g.iwl) - 31);
}

// A result whose UNDERFLOW a product added for its exact loss (more than about
// 0.2 % of max(1, |result|)) is off by more than 0.1 %.
bool lost(zelo_t g, ld t) { return off(g, t) > 1e-3L; }

// Word length of the power-table entry for e^k.
int table_iwl(int k) { return k <= 0 ? 1 : int(std::floor(k * 1.4426950408889634)) + 2; }

// Error model of zelo_exp at x, -20 <= x < ~20.69:
//  - the fitted polynomial's own relative error, about 7e-7 at worst (near f = -1);
//  - the final product shifts S (word length 1 or 2) right by the entry's word
//    length, so S keeps only bits down to 2^(iwl(E) - 29) at worst: about 2^-14
//    for k = 10 and only its integer part for k = 20. The loss grows like e^(2k)
//    and is by design;
//  - the entries for negative k keep a few bits only (e^-19 is 6 units of 2^-30).
ld exp_model(ld x) {
    int k = int(std::trunc(x));
    return 7.2e-7L * std::exp(x) + std::exp(ld(k)) * std::ldexp(1.0L, table_iwl(k) - 29) +
           std::ldexp(1.0L, -28);
}

TEST(ExpSweep, AgainstLongDouble) {
    Worst w{"exp"};
    Rng rng(101);
    for (int i = 0; i < 400000; ++i) {
        uint64_t r = rng.next();
        zelo_t x = R(uint32_t(r >> 32), unsigned(r % 6), unsigned(r >> 8) & 7);   // |x| < 32
        ld xv = value(x);
        if (xv < -20 || xv >= 20.6931471L) continue;   // the range answers are tested exactly
        zelo_t g = zelo_exp(x);
        unsigned want_err = zelo_frac(x).mant == 0 ? 0u : x.err;
        // the argument's bits, and UNDERFLOW where the final product e^k S lost
        // S's bits to e^k's word length
        ld ex = std::exp(xv);
        if ((want_err & UNF) == 0 && (g.err & UNF) != 0) {
            ASSERT_EQ(g.err, want_err | UNF) << to_string(x);
            ASSERT_TRUE(lost(g, ex)) << to_string(x) << " -> " << to_string(g);
        } else {
            ASSERT_EQ(g.err, want_err) << to_string(x);
        }
        if ((g.err & UNF) == 0) {
            ASSERT_TRUE(close(g, ex)) << to_string(x) << " -> " << to_string(g);
        }
        w.see(std::fabs(value(g) - ex), exp_model(xv), x);
    }
    w.report(1.05);
}

// Word length of the reduction: that of x above 1, 0 in [0.5, 1), that of 1/x below.
int reduction_iwl(zelo_t x) {
    ld xv = value(x);
    if (xv > 1) return x.iwl;
    if (xv >= 0.5L) return 0;
    return zelo_div(zelo_1, x).iwl;
}

// Error model of zelo_log2: the series' own error plus the reduction's loss. The
// reduced argument keeps 31 - E significant bits, so the absolute error grows
// like 2^(E - 31) with the reduction's word length E (by design: about 0.2 at
// E = 27, and E >= 28 is off by up to 0.5 or fails). From E = 26 to 29 the
// result carries UNDERFLOW (from 30 on it saturates).
ld log2_model(int e) { return 5e-8L + 5.7L * std::ldexp(1.0L, e - 31); }

TEST(LogSweep, AgainstLongDouble) {
    Worst w2{"log2"}, we{"log"}, w10{"log10"};
    Rng rng(102);
    for (int i = 0; i < 150000; ++i) {
        uint64_t r = rng.next();
        unsigned iwl = unsigned(r % 28);
        uint32_t m = uint32_t(r >> 33) | 0x40000000u;        // normalized, positive
        if (iwl == 0) m >>= (r >> 8) % 27;                    // down to about 2^-27
        zelo_t x = R(m, iwl, unsigned(r >> 16) & 3);
        if (m == 0) continue;
        int e = reduction_iwl(x);
        ld xv = value(x);
        zelo_t g2 = zelo_log2(x), ge = zelo_log(x), g10 = zelo_log10(x);
        unsigned want_err = zelo_eq(x, zelo_1) ? 0u : x.err;
        if (e >= 26 && e <= 29) want_err |= UNF;
        ASSERT_EQ(g2.err, want_err) << to_string(x);
        ASSERT_EQ(ge.err, want_err) << to_string(x);
        ASSERT_EQ(g10.err, want_err) << to_string(x);
        if ((want_err & UNF) == 0) {
            ASSERT_TRUE(close(g2, std::log2(xv))) << to_string(x) << " -> " << to_string(g2);
            ASSERT_TRUE(close(ge, std::log(xv))) << to_string(x) << " -> " << to_string(ge);
            ASSERT_TRUE(close(g10, std::log10(xv))) << to_string(x) << " -> " << to_string(g10);
        }
        if (e > 27) continue;
        ld m2 = log2_model(e);
        w2.see(std::fabs(value(g2) - std::log2(xv)), m2, x);
        // the scaled results add one unit at their own word length
        we.see(std::fabs(value(ge) - std::log(xv)), 0.6931L * m2 + std::ldexp(1.0L, int(ge.iwl) - 31), x);
        w10.see(std::fabs(value(g10) - std::log10(xv)), 0.3011L * m2 + std::ldexp(1.0L, int(g10.iwl) - 31), x);
    }
    w2.report(1.05);
    we.report(1.05);
    w10.report(1.05);
}

// Error model of zelo_pow: zelo_exp's model at P = y ln x, plus the relative
// error that P's own error causes: |y| times the logarithm's error (reduction
// word length of x) and one unit of P at its word length. A result without
// UNDERFLOW is within 1 %, and for 0.5 <= x < 4, 0.5 <= |y| < 4 (where it is
// within 8.2e-7) no result carries a bit.
TEST(PowSweep, AgainstLongDouble) {
    Worst w{"pow"};
    Rng rng(103);
    for (int i = 0; i < 150000; ++i) {
        uint64_t r = rng.next();
        zelo_t x = R(uint32_t(r >> 33) | 0x40000000u, unsigned(r % 9));        // 0.5 ... 256
        if (r & 0x100) x.mant >>= (r >> 9) % 8;                               // down to 2^-8
        zelo_min_iwl(&x);   // the logarithm's reduction expects a normalized argument
        zelo_t y = R(uint32_t(rng.next() >> 32), unsigned(r >> 20) % 4);      // |y| < 8
        ld xv = value(x), yv = value(y);
        if (xv == 0) continue;
        ld p = yv * std::log(xv);
        if (p < -19.9L || p > 20.6L) continue;
        zelo_t g = zelo_pow(x, y);
        ASSERT_EQ(g.err & OVF, 0) << to_string(x) << " " << to_string(y);
        ld ref = std::pow(xv, yv);
        if ((g.err & UNF) == 0) {
            ASSERT_TRUE(close(g, ref)) << to_string(x) << " " << to_string(y) << " -> " << to_string(g);
        }
        if (xv >= 0.5L && xv < 4 && std::fabs(yv) >= 0.5L && std::fabs(yv) < 4) {
            ASSERT_EQ(g.err, 0) << to_string(x) << " " << to_string(y) << " -> " << to_string(g);
        }
        int iwl_p = p == 0 ? 1 : std::max(1, int(std::floor(std::log2(std::fabs(p)))) + 1);
        ld dp = std::fabs(yv) * 0.6932L * log2_model(reduction_iwl(x)) + std::ldexp(1.0L, iwl_p - 30);
        w.see(std::fabs(value(g) - ref), exp_model(p) + ref * dp, x, y);
    }
    w.report(1.05);
}

// sinh and cosh: half the two exponentials' models plus one unit of the sum or
// difference at its word length; sinh near 0 is a difference of two values near
// 1, so its relative error is large there by construction (absolute model).
// Their UNDERFLOW is that of e^|x|'s final product (more than 0.1 % off); tanh
// takes the exponentials without it (its quotient cancels that loss).
TEST(HyperbolicSweep, AgainstLongDouble) {
    Worst ws{"sinh"}, wc{"cosh"}, wt{"tanh"};
    Rng rng(104);
    for (int i = 0; i < 150000; ++i) {
        uint64_t r = rng.next();
        zelo_t x = R(uint32_t(r >> 32), unsigned(r % 6));   // |x| < 32
        ld xv = value(x);
        if (std::fabs(xv) >= 20) continue;
        ld ax = std::fabs(xv);
        ld half = 0.5L * (exp_model(ax) + exp_model(-ax));
        zelo_t s = zelo_sinh(x), c = zelo_cosh(x), t = zelo_tanh(x);
        ASSERT_EQ(s.err, c.err) << to_string(x);
        ASSERT_EQ(s.err & ~unsigned(UNF), 0u) << to_string(x);
        ASSERT_EQ(t.err, 0) << to_string(x);
        if (s.err & UNF) {
            ASSERT_TRUE(lost(s, std::sinh(xv))) << to_string(x) << " -> " << to_string(s);
            ASSERT_TRUE(lost(c, std::cosh(xv))) << to_string(x) << " -> " << to_string(c);
        } else {
            ASSERT_TRUE(close(s, std::sinh(xv))) << to_string(x) << " -> " << to_string(s);
            ASSERT_TRUE(close(c, std::cosh(xv))) << to_string(x) << " -> " << to_string(c);
        }
        ASSERT_TRUE(close(t, std::tanh(xv))) << to_string(x) << " -> " << to_string(t);
        int iwl_d = std::max(1, int(std::floor(std::log2(std::exp(ax)))) + 1);   // e^|x|'s
        ld unit = std::ldexp(1.0L, iwl_d - 31);
        ws.see(std::fabs(value(s) - std::sinh(xv)), half + unit, x);
        wc.see(std::fabs(value(c) - std::cosh(xv)), half + unit, x);
        // tanh = (1 - r) / (1 + r) with r = e^-2|x|: the exponentials' relative
        // errors enter scaled by 2r; e^-|x| is truncated in the alignment to the
        // sum's word length; the quotient keeps only the bits below the sum's
        // word length (so tanh 10.25 is 1 - 2^-16, by the quotient's word-length rule).
        ld ep = std::exp(ax), em = std::exp(-ax);
        ld rel = exp_model(ax) / ep + exp_model(-ax) / em;
        ld unit_s = std::ldexp(1.0L, std::max(1, int(std::floor(std::log2(ep + em))) + 1) - 31);
        ld model_t = 2 * em / ep * rel + unit_s * (1 + 2 / ep) + std::ldexp(1.0L, -30);
        wt.see(std::fabs(value(t) - std::tanh(xv)), model_t, x);
    }
    ws.report(1.05);
    wc.report(1.05);
    wt.report(1.05);
}

}  // namespace
