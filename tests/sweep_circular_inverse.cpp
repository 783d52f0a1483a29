// Accuracy of sine, cosine, arctangent, arcsine and arccosine against the long
// double math library. Built with -ffp-contract=off so the references are the
// plain long double results. Each sweep reports the largest error it met.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// The exact value of a record (64-bit long double mantissa holds every one).
long double value(zelo_t z) { return ldexpl(static_cast<long double>(z.mant), int(z.iwl) - 31); }

struct Worst {
    long double err = 0;
    zelo_t at{};
    void see(long double e, zelo_t x) {
        if (e > err) {
            err = e;
            at = x;
        }
    }
};

// Angles 0 ... 2pi held with word lengths 1 to 4: for each word length an even
// grid over the mantissas (with a jitter inside each cell) plus both ends.
TEST(Accuracy, SinCos) {
    Rng rng(11);
    for (unsigned w = 1; w <= 4; ++w) {
        const long double top_l = std::floor(ldexpl(kTwoPi, 31 - int(w)));
        const uint32_t top = top_l > 0x7fffffff ? 0x7fffffffu : uint32_t(top_l);
        const uint32_t cells = 1u << 18, cell = top / cells;
        Worst ws, wc;
        auto probe = [&](uint32_t m) {
            zelo_t x = R(m, w);
            long double v = value(x);
            ws.see(fabsl(value(zelo_sin(x)) - sinl(v)), x);
            wc.see(fabsl(value(zelo_cos(x)) - cosl(v)), x);
        };
        for (uint32_t i = 0; i < cells; ++i) probe(i * cell + uint32_t(rng.next() % cell));
        probe(0);
        probe(top);
        // Sine: within 1.2e-7 at every word length.
        EXPECT_LE(ws.err, 1.2e-7L) << "sin, word length " << w << ", worst at " << to_string(ws.at);
        // Cosine: within 1.2e-7 at word lengths 1 to 3. At word length 4 the
        // product 4/pi * a pre-shifts the constant by four bits, and near 5.556
        // (octant 7, where the cosine kernel's own error peaks) that lost part of
        // the scaled angle adds to the kernel's error: an exhaustive scan of all
        // angles of word length 4 finds 258 cosines above 1.2e-7, the largest
        // 1.21867e-7 at {0x2c722efb, 4}. The bound is set just above that.
        const long double cos_bound = w < 4 ? 1.2e-7L : 1.22e-7L;
        EXPECT_LE(wc.err, cos_bound) << "cos, word length " << w << ", worst at " << to_string(wc.at);
        std::printf("  word length %u: sin %.4Le, cos %.4Le\n", w, ws.err, wc.err);
    }
}

// The worst cosine of the exhaustive scan, pinned.
TEST(Accuracy, CosWorstAtWordLength4) {
    zelo_t x = R(0x2c722efb, 4);
    long double e = fabsl(value(zelo_cos(x)) - cosl(value(x)));
    EXPECT_GT(e, 1.2e-7L);
    EXPECT_LE(e, 1.22e-7L);
}

// Normalized arguments in -0.999 ... 0.999, at word length 1 (where every
// operation puts them) and word length 0. The square root keeps 15 fraction
// bits, so s = sqrt(1 - x^2) is off by up to 2^-15, and arcsin = atan(x / s)
// moves by x * ds: the arcsine's error stays below |x| * 2^-15 plus the
// arctangent's own (a scan of every 13th mantissa: at most 2.37e-8 above
// |x| * 2^-15, worst 3.0504e-5). The arccosine takes
// atan(s / x), whose far branch forms x / s at the quotient's word length; for
// small x that word length reaches 16, and the error reaches 2^-15 there
// (3.0516e-5 in the same scan). Both are "about 3e-5"; the bounds sit just above.
TEST(Accuracy, AsinAcos) {
    Rng rng(12);
    Worst ws, wc, excess;
    for (unsigned w = 0; w <= 1; ++w) {
        const int64_t top = int64_t(0.999L * ldexpl(1, 31 - int(w)));
        const int cells = 1 << 18;
        const int64_t cell = 2 * top / cells;
        for (int i = 0; i < cells; ++i) {
            int64_t m = -top + i * cell + int64_t(rng.next() % uint64_t(cell));
            zelo_t x = R(uint32_t(int32_t(m)), w);
            long double v = value(x);
            long double es = fabsl(value(zelo_asin(x)) - asinl(v));
            ws.see(es, x);
            wc.see(fabsl(value(zelo_acos(x)) - acosl(v)), x);
            excess.see(es - fabsl(v) * ldexpl(1, -15), x);
        }
    }
    EXPECT_LE(excess.err, 2.6e-8L) << "asin above |x| 2^-15 at " << to_string(excess.at);
    EXPECT_LE(ws.err, 3.06e-5L) << "asin, worst at " << to_string(ws.at);
    EXPECT_LE(wc.err, 3.06e-5L) << "acos, worst at " << to_string(wc.at);
    std::printf("  asin %.4Le (%.3Le above |x| 2^-15), acos %.4Le\n", ws.err, excess.err, wc.err);
}

// Normalized arguments of every word length 0 ... 31, both signs. The kernel
// and the middle branch keep the error near 3e-8 up to word length 7. Beyond,
// the far branch forms 1/a at the argument's own word length w, with
// 31 - w fraction bits: 1/a is off by up to 2^(w-31), and once a exceeds 2^15
// 1/a itself (at most 2^(1-w)) is lost entirely. So the error is at most
// min(2^(w-31), 2^(1-w)) plus the kernel's share, largest (2^-15 = 3.05e-5)
// just above 32768. Measured over 64 million such arguments: at most 2.89e-8
// above min(2^(w-31), 2^(1-w)), and 3.0517e-5 in all.
TEST(Accuracy, Atan) {
    Rng rng(13);
    Worst all, excess;
    for (unsigned w = 0; w <= 31; ++w) {
        const long double coarse = fminl(ldexpl(1, int(w) - 31), ldexpl(1, 1 - int(w)));
        for (int i = 0; i < 40000; ++i) {
            uint32_t m = w <= 1 ? uint32_t(rng.next() >> 33) : (uint32_t(rng.next() >> 34) | 0x40000000u);
            zelo_t x = R(m, w);
            if (i % 2) x = zelo_neg(x);
            long double e = fabsl(value(zelo_atan(x)) - atanl(value(x)));
            all.see(e, x);
            excess.see(e - coarse, x);
        }
    }
    EXPECT_LE(excess.err, 3.2e-8L) << "atan above the reduction's bound at " << to_string(excess.at);
    EXPECT_LE(all.err, 3.06e-5L) << "atan, worst at " << to_string(all.at);
    std::printf("  atan %.4Le (%.3Le above the word-length bound)\n", all.err, excess.err);
}

// Away from the coarse far branch (normalized arguments of word length up to
// 7, |x| < 64) the error stays near the kernel's: measured 6.05e-8 over 16
// million such arguments, most of it the 2^-24 of 1/a at word length 7.
TEST(Accuracy, AtanModerate) {
    Rng rng(14);
    Worst all;
    for (int i = 0; i < 300000; ++i) {
        unsigned w = unsigned(i % 8);
        uint32_t m = w <= 1 ? uint32_t(rng.next() >> 33) : (uint32_t(rng.next() >> 34) | 0x40000000u);
        zelo_t x = R(m, w);
        all.see(fabsl(value(zelo_atan(x)) - atanl(value(x))), x);
    }
    EXPECT_LE(all.err, 6.5e-8L) << "atan, worst at " << to_string(all.at);
    std::printf("  atan, |x| < 64: %.4Le\n", all.err);
}

}  // namespace
