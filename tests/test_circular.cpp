// Sine, cosine and tangent: case tables, accuracy against long double within
// the documented envelope, identities, error bits, the answers for a -2^31
// mantissa and for word lengths above 31.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The UNDERFLOW rules of these functions.

const zelo_t kTwoPi = R(0x6487ed51, 3);   // 2pi as the library holds it, the reduction threshold

// The reduction keeps 34 - 3 iwl bits of the quotient's fraction: from word
// length 8 on its angle may be off by 2^-7 or more, and it carries UNDERFLOW
// (from 12 on the quotient saturates and the answer says so itself).
bool coarse_reduction(zelo_t a) { return zelo_gtr(a, kTwoPi) && a.iwl >= 8 && a.iwl <= 11; }

// Near a pole the tangent's relative error is the cosine's absolute error over
// |cos|: it carries UNDERFLOW where |cos| lies below 2^b. The cosine is off by
// up to 2^-21.5 from the kernels (b = -14); a reduced angle of word length w
// adds the reduction's 2^(3 w - 31) (b = 3 w - 23 from 4 to 7; from 8 on every
// tangent, as the reduction itself carries the bit), an unreduced one held at
// word length w the 2^(w - 28) of 4/pi shifted right by w (b = w - 20 from 7
// to 20, and 0 beyond).
bool near_pole(zelo_t x, zelo_t cs) {
    bool reduced = zelo_gtr(magnitude(x), kTwoPi);
    int w = int(x.iwl), b;
    if (reduced)
        b = w <= 3 ? -14 : w <= 7 ? 3 * w - 23 : 1;
    else
        b = w <= 6 ? -14 : w <= 20 ? w - 20 : 0;
    return std::fabs(zelo_tod(cs)) < std::ldexp(1.0, b);
}

// ---------------------------------------------------------------------------
// Case tables.

const Case kSin[] = {
    {"1.0", R(0x40000000, 1), R(0x35daa900, 1)},
    {"1.0, argument bits pass", R(0x40000000, 1, UNF), R(0x35daa900, 1, UNF)},
    {"-1.0, exact negation", R(0xc0000000, 1), R(0xca255700, 1)},
    {"pi/4", R(0x6487ed51, 0), R(0x2d413cbe, 1)},
    {"3pi/8", R(0x12d97c80, 3), R(0x3b20d760, 1)},
    {"pi/2, exactly 1", R(0x6487ed51, 1), R(0x40000000, 1)},
    {"pi", R(0x6487ed51, 2), R(0x0000000c, 1)},
    {"2pi at the threshold, octant 7", R(0x6487ed51, 3), R(0xffffffd6, 1)},
    {"10, reduced", R(0x50000000, 4), R(0xdd2ec308, 1)},
    {"1024pi, quotient saturates", R(0x6487ed51, 12), R(0, 31, OVF)},
    {"512pi, reduced at word length 11: underflow", R(0x6487ed51, 11), R(0, 1, UNF)},
    {"zero at word length 31", R(0, 31), R(0, 31, OVF)},
    {"zero at word length 31 with bits", R(0, 31, UNF | DOM), R(0, 31, OVF | UNF | DOM)},
};

const Case kCos[] = {
    {"1.0", R(0x40000000, 1), R(0x22945016, 1)},
    {"-1.0, even", R(0xc0000000, 1), R(0x22945016, 1)},
    {"1.0, argument bits pass", R(0x40000000, 1, UNF), R(0x22945016, 1, UNF)},
    {"pi/4", R(0x6487ed51, 0), R(0x2d413ca0, 1)},
    {"3pi/8", R(0x12d97c80, 3), R(0x187de2a6, 1)},
    {"pi/2, not zero", R(0x6487ed51, 1), R(0x00000002, 1)},
    {"pi, exactly -1", R(0x6487ed51, 2), R(0xc0000000, 1)},
    {"5.0, octant 6", R(0x50000000, 3), R(0x12278548, 1)},
    {"-5.0", R(0xb0000000, 3), R(0x12278548, 1)},
    {"5.8, octant 7", R(0x5ccccccd, 3), R(0x38ac59e0, 1)},
    {"2pi, not reduced, exactly 1", R(0x6487ed51, 3), R(0x40000000, 1)},
    {"just above 3pi/2, scaled angle exactly 6", R(0x25b2f902, 4), R(0, 1)},
    {"10, reduced", R(0x50000000, 4), R(0xca4ca680, 1)},
    {"1024pi, quotient saturates", R(0x6487ed51, 12), R(0, 31, OVF)},
    {"1024pi with bits", R(0x6487ed51, 12, DOM), R(0, 31, OVF | DOM)},
};

const Case kTan[] = {
    {"1.0", R(0x40000000, 1), R(0x63ac9154, 1)},
    {"-1.0, exact negation", R(0xc0000000, 1), R(0x9c536eac, 1)},
    {"1.0, argument bits pass", R(0x40000000, 1, UNF), R(0x63ac9154, 1, UNF)},
    {"pi/4, slightly above 1", R(0x6487ed51, 0), R(0x40000028, 1)},
    {"3pi/8", R(0x12d97c80, 3), R(0x4d413c7c, 2)},
    {"zero, word length 5, bits 3", R(0, 5, OVF | UNF), R(0, 1, OVF | UNF)},
    {"pi", R(0x6487ed51, 2), R(0xfffffff4, 1)},
    {"10", R(0x50000000, 4), R(0x297ebcf0, 1)},
    {"5.0, cosine from octant 6", R(0x50000000, 3), R(0x93d2d1c8, 2)},
    {"5.8, octant 7", R(0x5ccccccd, 3), R(0xde6bde44, 1)},
    {"pi/2 as stored: 2^29 for 1.6e10, underflow", R(0x6487ed51, 1), R(0x40000000, 30, UNF)},
    {"pi/2 - 2^-14: |cos| just above 2^-14", R(0x6486ed51, 1), R(0x7fff0000, 14)},
    {"pi/2 + 2^-14: |cos| just below 2^-14, underflow", R(0x6488ed51, 1), R(0xbffdfff0, 15, UNF)},
    {"just above pi/2: pole", R(0x3243f6ac, 2), R(0x7fffffff, 31, DOM)},
    {"pole keeps the argument's bits", R(0x3243f6ac, 2, UNF | DOM), R(0x7fffffff, 31, DOM | UNF)},
    {"just above 3pi/2: pole", R(0x25b2f902, 4), R(0x7fffffff, 31, DOM)},
    {"zero at word length 31: saturated cosine is a pole", R(0, 31), R(0x7fffffff, 31, DOM | OVF)},
    {"2^30 with bits 2: pole", R(0x40000000, 31, UNF), R(0x7fffffff, 31, OVF | UNF | DOM)},
    {"1024pi: saturated cosine is a pole", R(0x6487ed51, 12, OVF | UNF), R(0x7fffffff, 31, OVF | UNF | DOM)},
};

TEST(Sin, Table) { check_table(zelo_sin, "sin", kSin); }
TEST(Cos, Table) { check_table(zelo_cos, "cos", kCos); }
TEST(Tan, Table) { check_table(zelo_tan, "tan", kTan); }

// The cosines the tangent's poles rest on are exactly zero.
TEST(Tan, PoleCosinesAreZero) {
    EXPECT_EQ(zelo_cos(R(0x3243f6ac, 2)).mant, 0);
    EXPECT_EQ(zelo_cos(R(0x25b2f902, 4)).mant, 0);
}

// Zero held at any word length of the model, with any error set.
TEST(SinCos, Zero) {
    for (unsigned e = 0; e < 8; ++e) {
        for (unsigned w = 0; w <= 30; ++w) {
            SCOPED_TRACE("zero, word length " + std::to_string(w) + ", err " + std::to_string(e));
            EXPECT_EQ(zelo_sin(R(0, w, e)), R(0, 1, e));
            EXPECT_EQ(zelo_cos(R(0, w, e)), R(0x40000000, 1, e));
            EXPECT_EQ(zelo_tan(R(0, w, e)), R(0, 1, e));
        }
        EXPECT_EQ(zelo_sin(R(0, 31, e)), R(0, 31, e | OVF)) << "err " << e;
        EXPECT_EQ(zelo_cos(R(0, 31, e)), R(0, 31, e | OVF)) << "err " << e;
    }
}

// Every argument of word length 31: the scaling by 4/pi saturates, the answer
// is zero at word length 31 with the overflow bit, and the tangent is a pole
// that keeps it.
TEST(SinCos, WordLength31) {
    Rng rng(31);
    for (int i = 0; i < 5000; ++i) {
        uint32_t m = uint32_t(rng.next());
        if (m == 0x80000000u) continue;
        zelo_t x = R(m, 31);
        ASSERT_EQ(zelo_sin(x), R(0, 31, OVF)) << to_string(x);
        ASSERT_EQ(zelo_cos(x), R(0, 31, OVF)) << to_string(x);
        ASSERT_EQ(zelo_tan(x), R(0x7fffffff, 31, DOM | OVF)) << to_string(x);
    }
}

// Above 2pi with word length 12 or more the reduction quotient saturates.
TEST(SinCos, SaturatedReduction) {
    Rng rng(12);
    for (unsigned w = 12; w <= 30; ++w) {
        for (int i = 0; i < 200; ++i) {
            uint32_t m = uint32_t(rng.next() >> 33) | 0x40000000u;   // normalized, positive
            zelo_t x = R(m, w);
            ASSERT_EQ(zelo_sin(x), R(0, 31, OVF)) << to_string(x);
            ASSERT_EQ(zelo_cos(x), R(0, 31, OVF)) << to_string(x);
        }
    }
}

// The reduction loses precision with the argument's word length: 10 held with
// word length 8 gives a sine about 1.3e-3 away from the true value, and from
// word length 8 on the reduced angle carries UNDERFLOW.
TEST(Sin, CoarseReduction) {
    zelo_t x = R(0x05000000, 8);
    ASSERT_EQ(zelo_tod(x), 10.0);
    double d = std::abs(zelo_tod(zelo_sin(x)) - std::sin(10.0));
    EXPECT_GT(d, 1.25e-3);
    EXPECT_LT(d, 1.35e-3);
    EXPECT_EQ(zelo_sin(x).err, UNF);
    EXPECT_EQ(zelo_sin(R(0x0a000000, 7)).err, 0u) << "10 at word length 7";
}

// ---------------------------------------------------------------------------
// Accuracy against long double, within the envelope zelo.h documents for
// normalized arguments: every result without an error bit is within the bound
// of its binade times max(1, |true value|).

long double value(zelo_t z) { return std::ldexp(static_cast<long double>(z.mant), int(z.iwl) - 31); }

// The documented bound for x (the ranges are -a <= x < a), or 1 % beyond them.
long double sin_bound(long double x) {
    const long double a = x < 0 ? -x - 1e-30L : x; // -8 belongs to -8 <= x < 8
    return a < 8 ? 1.1e-7L : a < 16 ? 5.0e-6L : a < 32 ? 8.7e-6L : a < 64 ? 4.9e-5L : a < 128 ? 3.9e-4L : 1e-2L;
}
long double cos_bound(long double x) {
    const long double a = x < 0 ? -x - 1e-30L : x;
    return a < 4 ? 9.7e-8L : a < 8 ? 3.3e-7L : sin_bound(x);
}
long double tan_bound(long double x) {
    const long double a = x < 0 ? -x - 1e-30L : x;
    return a < 1 ? 1.4e-7L : a < 2 ? 1.3e-4L : a < 4 ? 1.7e-7L : a < 128 ? 1.6e-3L : 1e-2L;
}

void expect_within(zelo_t x) {
    const long double v = value(x);
    const struct { const char *name; zelo_t (*f)(zelo_t); long double truth, bound; } fs[] = {
        {"sin", zelo_sin, std::sin(v), sin_bound(v)},
        {"cos", zelo_cos, std::cos(v), cos_bound(v)},
        {"tan", zelo_tan, std::tan(v), tan_bound(v)},
    };
    for (const auto &f : fs) {
        const zelo_t r = f.f(x);
        if (r.err != 0) continue;
        ASSERT_LE(std::fabs(value(r) - f.truth), f.bound * std::fmax(1.0L, std::fabs(f.truth)))
            << f.name << " " << to_string(x) << " -> " << to_string(r);
    }
}

TEST(Circular, WithinTheEnvelope) {
    Rng rng(2024);
    for (int i = 0; i < 60000; ++i) {
        zelo_t x = rng.normalized();
        x.err = 0;
        ASSERT_NO_FATAL_FAILURE(expect_within(x));
    }
    // angles in the reduced range with full precision
    for (int i = 0; i < 20000; ++i) {
        zelo_t x = R(uint32_t(rng.next() >> 33), 1 + unsigned(i % 4));
        zelo_min_iwl(&x);
        ASSERT_NO_FATAL_FAILURE(expect_within(x));
    }
    // angles on poles (n + 1/2) pi and about 2^-j away, j = 0 ... 31, held at
    // word lengths 1 ... 24: both sides of every near-pole bound, reduced and
    // unreduced
    const double pi = 3.14159265358979323846;
    for (unsigned w = 1; w <= 24; ++w) {
        double top = std::ldexp(1.0, int(w));
        int n_max = int(top / pi - 0.5);
        for (int n : {0, 1, 2, 3, n_max / 2, n_max}) {
            if (n < 0 || (n + 0.5) * pi >= top) continue;
            double m0 = std::round(std::ldexp((n + 0.5) * pi, 31 - int(w)));
            for (int j = 0; j <= 32; ++j) {
                double off = j == 32 ? 0 : std::ldexp(1 + double(rng.next() % 1024) / 1024, 31 - int(w) - j);
                if (j < 32 && off < 1) continue;
                for (double m : {m0 + off, m0 - off}) {
                    if (m < 0x40000000 || m > 2147483647.0) continue; // normalized
                    ASSERT_NO_FATAL_FAILURE(expect_within(R(uint32_t(m), w)));
                }
            }
        }
    }
    // the extremes of an exhaustive scan of every angle 0 ... 2pi of word
    // lengths 3 and 4, normalized or not, held as the scan held them: within
    // the 1.2e-7 (sine) and 1.22e-7 (cosine) that scan found for them
    // (sweep_circular_inverse.cpp)
    for (zelo_t x : {R(0x2c722efb, 4), R(0x1fdfdbfd, 4), R(0x58c494b9, 3), R(0x3fa327d3, 3)}) {
        EXPECT_LE(std::fabs(value(zelo_sin(x)) - std::sin(value(x))), 1.2e-7L) << to_string(x);
        EXPECT_LE(std::fabs(value(zelo_cos(x)) - std::cos(value(x))), 1.22e-7L) << to_string(x);
    }
}

// ---------------------------------------------------------------------------
// Identities, bit for bit.

TEST(Circular, OddAndEven) {
    Rng rng(77);
    for (int i = 0; i < 100000; ++i) {
        zelo_t x = i % 2 ? rng.record() : rng.normalized();
        if (uint32_t(x.mant) == 0x80000000u) continue;   // its own negation; see below
        zelo_t nx = zelo_neg(x);
        ASSERT_EQ(zelo_sin(nx), zelo_neg(zelo_sin(x))) << to_string(x);
        ASSERT_EQ(zelo_cos(nx), zelo_cos(x)) << to_string(x);
    }
}

// ---------------------------------------------------------------------------
// Error bits. The value never depends on the argument's bits; the sine and
// cosine keep every one of them and add OVERFLOW, and UNDERFLOW exactly where
// the reduction is coarse (word lengths 8 to 11); the tangent keeps them too,
// at a pole with the cosine's, and adds UNDERFLOW where the sine has it or
// near a pole.

TEST(Circular, ErrorBits) {
    Rng rng(99);
    for (int i = 0; i < 40000; ++i) {
        zelo_t x = rng.record();
        x.err = 0;
        unsigned e = 1u + unsigned(i % 7);
        zelo_t xe = x;
        xe.err = uint16_t(e);
        zelo_t s0 = zelo_sin(x), s = zelo_sin(xe);
        zelo_t c0 = zelo_cos(x), c = zelo_cos(xe);
        zelo_t t0 = zelo_tan(x), t = zelo_tan(xe);
        ASSERT_EQ(s, R(uint32_t(s0.mant), s0.iwl, s0.err | e)) << "sin " << to_string(xe);
        ASSERT_EQ(c, R(uint32_t(c0.mant), c0.iwl, c0.err | e)) << "cos " << to_string(xe);
        unsigned coarse = coarse_reduction(magnitude(x)) ? UNF : 0u;
        ASSERT_EQ(s0.err & ~unsigned(OVF), coarse) << "sin: overflow, underflow from the reduction " << to_string(x);
        ASSERT_EQ(c0.err & ~unsigned(OVF), coarse) << "cos: overflow, underflow from the reduction " << to_string(x);
        if (c0.mant == 0) {
            ASSERT_EQ(t, R(0x7fffffff, 31, c.err | DOM)) << "tan pole " << to_string(xe);
            ASSERT_EQ(t0, R(0x7fffffff, 31, c0.err | DOM)) << "tan pole " << to_string(x);
        } else {
            ASSERT_EQ(t, R(uint32_t(t0.mant), t0.iwl, t0.err | e)) << "tan " << to_string(xe);
            unsigned pole = near_pole(x, c0) ? UNF : 0u;
            ASSERT_EQ(t0.err & ~unsigned(OVF), coarse | pole) << "tan " << to_string(x);
        }
    }
}

}  // namespace
