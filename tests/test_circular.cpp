// Sine, cosine and tangent: case tables, the worked examples step by step
// against a model built from the exported core operations, identities, error
// bits, the answers for a -2^31 mantissa and for word lengths above 31.
#include "support.h"
#include "worked_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Model: reduction and octant evaluation written out with the exported core
// operations, in the order and with the operands the algorithm names (products
// and quotients as the functions take them, step_mul and step_div), and the
// UNDERFLOW rules of their own: a reduced angle of word length 8 to 11, a
// tangent near a pole. Named intermediates are recorded so the worked examples
// can be compared step by step.

struct Trace : StepTrace {
    int n = -1;        // octant number of the scaled angle
    int odd = -1;      // parity of the reduction quotient's integer part
};

const zelo_t kTwoPi = R(0x6487ed51, 3);        // 2pi, reduction threshold
const zelo_t kPi = R(0x6487ed51, 2);           // pi
const zelo_t kFourOverPi = R(0x517cc1b7, 1);   // 4/pi
const zelo_t kSinDen = R(0x43402fd7, 7);       // sine kernel's denominator constant
const zelo_t kSinCoef[3] = {R(0x69a31f8a, 6), R(0xb5aee632, 3), R(0x0b1ac57e, 0)};
const zelo_t kCosCoef[3] = {R(0x5f5fe47a, 6), R(0x92560419, 4), R(0x39523b36, 0)};

// The reduction keeps 34 - 3 iwl bits of the quotient's fraction: from word
// length 8 on its angle may be off by 2^-7 or more, and it carries UNDERFLOW
// (from 12 on the quotient saturates and the answer says so itself).
bool coarse_reduction(zelo_t a) { return zelo_gtr(a, kTwoPi) && a.iwl >= 8 && a.iwl <= 11; }

zelo_t model_reduce(zelo_t a, Trace *t) {
    if (!zelo_gtr(a, kTwoPi)) return a;
    zelo_t q = step_div(a, kPi);
    note(t, "q", q);
    bool odd = ((uint32_t(q.mant) >> (31u - q.iwl)) & 1u) != 0;   // q.iwl <= 31: a quotient
    if (t) t->odd = odd;
    zelo_t fq = zelo_frac(q);
    note(t, "frac(q)", fq);
    zelo_t r = step_mul(fq, kPi);
    note(t, "r", r);
    if (odd) {
        r = zelo_add(r, kPi);
        note(t, "r+pi", r);
    }
    if (coarse_reduction(a)) r.err = uint16_t(r.err | UNF);
    return r;
}

zelo_t model_octant(zelo_t a, int d, Trace *t) {
    zelo_t y = step_mul(kFourOverPi, a);
    note(t, "y", y);
    zelo_t f = zelo_frac(y);
    note(t, "f", f);
    int32_t n = int32_t(uint32_t(y.mant) - uint32_t(f.mant)) >> (31u - y.iwl);
    if (t) t->n = n;
    bool in_range = n >= 0 && n <= 7;
    int m = in_range ? (n + d) % 8 : -1;
    if (in_range && m % 2 == 1) {
        f = zelo_sub(zelo_1, f);
        note(t, "u", f);
    }
    zelo_t z = step_mul(f, f);
    note(t, "z", z);
    zelo_t z2 = step_mul(z, z);
    note(t, "z2", z2);
    zelo_t k = f;
    if (in_range) {
        bool sine = m == 0 || m == 3 || m == 4 || m == 7;
        const zelo_t *c = sine ? kSinCoef : kCosCoef;
        zelo_t Q = zelo_add(sine ? kSinDen : kCosCoef[0], z);
        note(t, "Q", Q);
        zelo_t t2 = step_mul(c[2], z2);
        note(t, "t2", t2);
        zelo_t t1 = step_mul(c[1], z);
        note(t, "t1", t1);
        zelo_t p = zelo_add(c[0], t1);
        note(t, "p+t1", p);
        p = zelo_add(p, t2);
        note(t, "p+t2", p);
        if (sine) {
            zelo_t r = step_div(p, Q);
            note(t, "p/Q", r);
            k = step_mul(f, r);
        } else {
            k = step_div(p, Q);
        }
        note(t, "k", k);
        if (m >= 4) k = zelo_neg(k);
    }
    k.err = uint16_t(k.err | z.err | z2.err);
    return k;
}

zelo_t model_sin(zelo_t x, Trace *t = nullptr) {
    zelo_t k = model_octant(model_reduce(magnitude(x), t), 0, t);
    return x.mant < 0 ? zelo_neg(k) : k;
}
zelo_t model_cos(zelo_t x, Trace *t = nullptr) { return model_octant(model_reduce(magnitude(x), t), 2, t); }

// Near a pole the tangent's relative error is the cosine's absolute error over
// |cos|: it carries UNDERFLOW where |cos| lies below 2^b. The cosine is off by
// up to 2^-21.5 from the kernels (b = -14); a reduced angle of word length w
// adds the reduction's 2^(3 w - 31) (b = 3 w - 23 from 4 to 7; from 8 on every
// tangent, as the reduction itself carries the bit), an unreduced one held at
// word length w the 2^(w - 28) of 4/pi shifted right by w (b = w - 20 from 7
// to 20, and 0 beyond).
bool model_near_pole(zelo_t x, zelo_t cs) {
    bool reduced = zelo_gtr(magnitude(x), kTwoPi);
    int w = int(x.iwl), b;
    if (reduced)
        b = w <= 3 ? -14 : w <= 7 ? 3 * w - 23 : 1;
    else
        b = w <= 6 ? -14 : w <= 20 ? w - 20 : 0;
    return std::fabs(zelo_tod(cs)) < std::ldexp(1.0, b);
}

zelo_t model_tan(zelo_t x) {
    zelo_t cs = model_cos(x);
    if (zelo_eq(cs, zelo_0)) return R(0x7fffffff, 31, cs.err | DOM);   // pole, with the cosine's bits
    zelo_t r = step_div(model_sin(x), cs);
    if (model_near_pole(x, cs)) r.err = uint16_t(r.err | UNF);
    return r;
}

// ---------------------------------------------------------------------------
// Worked examples.

TEST(SinWorked, OneNotReduced) {
    Trace t;
    zelo_t x = R(0x40000000, 1);
    zelo_t k = model_sin(x, &t);
    EXPECT_EQ(t.get("q"), nullptr) << "1.0 lies below 2pi and is not reduced";
    EXPECT_EQ(t.n, 1);
    check_steps("sin 1.0", t, {
        {"y", R(0x517cc1b6, 1)},
        {"f", R(0x117cc1b6, 1)},
        {"u", R(0x2e833e4a, 1)},
        {"z", R(0x21cdb6ac, 1)},
        {"z2", R(0x11dab998, 1)},
        {"Q", R(0x606e522e, 6)},
        {"t2", R(0x07fedf06, 1)},
        {"t1", R(0x8c27b964, 3)},
        {"p+t1", R(0x50e4dba6, 6)},
        {"p+t2", R(0x5124d29e, 6)},
        {"k", R(0x35daa900, 1)},
    });
    EXPECT_EQ(k, R(0x35daa900, 1));
    EXPECT_EQ(zelo_sin(x), R(0x35daa900, 1));
}

TEST(SinWorked, TenReduced) {
    Trace t;
    zelo_t x = R(0x50000000, 4);
    zelo_t k = model_sin(x, &t);
    EXPECT_EQ(t.odd, 1);
    EXPECT_EQ(t.n, 4);
    check_steps("sin 10", t, {
        {"q", R(0x65dbf200, 2)},
        {"frac(q)", R(0x05dbf200, 2)},
        {"r", R(0x24d06f30, 1)},
        {"r+pi", R(0x76f024e8, 2)},
        {"y", R(0x4bb7e3fb, 3)},
        {"f", R(0x0bb7e3fb, 3)},
        {"z", R(0x22546bc0, 1)},
        {"z2", R(0x126a21d6, 1)},
        {"Q", R(0x43c98184, 7)},
        {"t2", R(0x0198f8e0, 1)},
        {"t1", R(0xb045c574, 2)},
        {"p+t1", R(0x64a77be0, 6)},
        {"p+t2", R(0x64b443a6, 6)},
        {"p/Q", R(0x2f89fc40, 1)},
        {"k", R(0x22d13cf8, 1)},
    });
    EXPECT_EQ(t.get("u"), nullptr) << "octant 4 feeds the kernel with f itself";
    EXPECT_EQ(k, R(0xdd2ec308, 1));
    EXPECT_EQ(zelo_sin(x), R(0xdd2ec308, 1));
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
// The library against the model, bit for bit, over generated records (every
// word length 0 ... 31, mantissas -2^31 and tiny ones included, error bits set).

TEST(Circular, MatchesStepModel) {
    Rng rng(2024);
    for (int i = 0; i < 60000; ++i) {
        zelo_t x = i % 2 ? rng.record() : rng.normalized();
        ASSERT_EQ(zelo_sin(x), model_sin(x)) << "sin " << to_string(x);
        ASSERT_EQ(zelo_cos(x), model_cos(x)) << "cos " << to_string(x);
        ASSERT_EQ(zelo_tan(x), model_tan(x)) << "tan " << to_string(x);
    }
    // angles in the reduced range with full precision
    for (int i = 0; i < 20000; ++i) {
        zelo_t x = R(uint32_t(rng.next() >> 33), 1 + unsigned(i % 4));
        ASSERT_EQ(zelo_sin(x), model_sin(x)) << "sin " << to_string(x);
        ASSERT_EQ(zelo_cos(x), model_cos(x)) << "cos " << to_string(x);
    }
    // angles on poles (n + 1/2) pi and about 2^-j away, j = 0 ... 31, held at
    // word lengths 1 ... 24: both sides of every near-pole bound, reduced and
    // unreduced, normalized and not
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
                    if (m < 1 || m > 2147483647.0) continue;
                    zelo_t x = R(uint32_t(m), w);
                    ASSERT_EQ(zelo_tan(x), model_tan(x)) << "tan " << to_string(x);
                    ASSERT_EQ(zelo_sin(x), model_sin(x)) << "sin " << to_string(x);
                    ASSERT_EQ(zelo_cos(x), model_cos(x)) << "cos " << to_string(x);
                }
            }
        }
    }
}

// The extremes of an exhaustive accuracy scan of word lengths 3 and 4 come
// from these very steps.
TEST(Circular, MatchesStepModelAtScanExtremes) {
    const zelo_t xs[] = {R(0x2c722efb, 4), R(0x1fdfdbfd, 4), R(0x58c494b9, 3), R(0x3fa327d3, 3)};
    for (zelo_t x : xs) {
        EXPECT_EQ(zelo_sin(x), model_sin(x)) << "sin " << to_string(x);
        EXPECT_EQ(zelo_cos(x), model_cos(x)) << "cos " << to_string(x);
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
            unsigned near_pole = model_near_pole(x, c0) ? UNF : 0u;
            ASSERT_EQ(t0.err & ~unsigned(OVF), coarse | near_pole) << "tan " << to_string(x);
        }
    }
}

}  // namespace
