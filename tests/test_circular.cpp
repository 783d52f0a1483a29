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
// operations, in the order and with the operands the algorithm names. Named
// intermediates are recorded so the worked examples can be compared step by step.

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

zelo_t model_reduce(zelo_t a, Trace *t) {
    if (!zelo_gtr(a, kTwoPi)) return a;
    zelo_t q = zelo_div(a, kPi);
    note(t, "q", q);
    bool odd = ((uint32_t(q.mant) >> (31u - q.iwl)) & 1u) != 0;   // q.iwl <= 31: a quotient
    if (t) t->odd = odd;
    zelo_t fq = zelo_frac(q);
    note(t, "frac(q)", fq);
    zelo_t r = zelo_mul(fq, kPi);
    note(t, "r", r);
    if (odd) {
        r = zelo_add(r, kPi);
        note(t, "r+pi", r);
    }
    return r;
}

zelo_t model_octant(zelo_t a, int d, Trace *t) {
    zelo_t y = zelo_mul(kFourOverPi, a);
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
    zelo_t z = zelo_mul(f, f);
    note(t, "z", z);
    zelo_t z2 = zelo_mul(z, z);
    note(t, "z2", z2);
    zelo_t k = f;
    if (in_range) {
        bool sine = m == 0 || m == 3 || m == 4 || m == 7;
        const zelo_t *c = sine ? kSinCoef : kCosCoef;
        zelo_t Q = zelo_add(sine ? kSinDen : kCosCoef[0], z);
        note(t, "Q", Q);
        zelo_t t2 = zelo_mul(c[2], z2);
        note(t, "t2", t2);
        zelo_t t1 = zelo_mul(c[1], z);
        note(t, "t1", t1);
        zelo_t p = zelo_add(c[0], t1);
        note(t, "p+t1", p);
        p = zelo_add(p, t2);
        note(t, "p+t2", p);
        if (sine) {
            zelo_t r = zelo_div(p, Q);
            note(t, "p/Q", r);
            k = zelo_mul(f, r);
        } else {
            k = zelo_div(p, Q);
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
zelo_t model_tan(zelo_t x) {
    zelo_t cs = model_cos(x);
    if (zelo_eq(cs, zelo_0)) return R(0x7fffffff, 31, cs.err | ZELO_ERR_DOMAIN);   // pole, with the cosine's bits
    return zelo_div(model_sin(x), cs);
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
    {"1.0, argument bits pass", R(0x40000000, 1, 2), R(0x35daa900, 1, 2)},
    {"-1.0, exact negation", R(0xc0000000, 1), R(0xca255700, 1)},
    {"pi/4", R(0x6487ed51, 0), R(0x2d413cbe, 1)},
    {"3pi/8", R(0x12d97c80, 3), R(0x3b20d760, 1)},
    {"pi/2, exactly 1", R(0x6487ed51, 1), R(0x40000000, 1)},
    {"pi", R(0x6487ed51, 2), R(0x0000000c, 1)},
    {"2pi at the threshold, octant 7", R(0x6487ed51, 3), R(0xffffffd6, 1)},
    {"10, reduced", R(0x50000000, 4), R(0xdd2ec308, 1)},
    {"1024pi, quotient saturates", R(0x6487ed51, 12), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"512pi, still reduced", R(0x6487ed51, 11), R(0, 1)},
    {"zero at word length 31", R(0, 31), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"zero at word length 31 with bits", R(0, 31, 6), R(0, 31, 7)},
};

const Case kCos[] = {
    {"1.0", R(0x40000000, 1), R(0x22945016, 1)},
    {"-1.0, even", R(0xc0000000, 1), R(0x22945016, 1)},
    {"1.0, argument bits pass", R(0x40000000, 1, 2), R(0x22945016, 1, 2)},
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
    {"1024pi, quotient saturates", R(0x6487ed51, 12), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"1024pi with bits", R(0x6487ed51, 12, 4), R(0, 31, 5)},
};

const Case kTan[] = {
    {"1.0", R(0x40000000, 1), R(0x63ac9154, 1)},
    {"-1.0, exact negation", R(0xc0000000, 1), R(0x9c536eac, 1)},
    {"1.0, argument bits pass", R(0x40000000, 1, 2), R(0x63ac9154, 1, 2)},
    {"pi/4, slightly above 1", R(0x6487ed51, 0), R(0x40000028, 1)},
    {"3pi/8", R(0x12d97c80, 3), R(0x4d413c7c, 2)},
    {"zero, word length 5, bits 3", R(0, 5, 3), R(0, 1, 3)},
    {"pi", R(0x6487ed51, 2), R(0xfffffff4, 1)},
    {"10", R(0x50000000, 4), R(0x297ebcf0, 1)},
    {"5.0, cosine from octant 6", R(0x50000000, 3), R(0x93d2d1c8, 2)},
    {"5.8, octant 7", R(0x5ccccccd, 3), R(0xde6bde44, 1)},
    {"pi/2 as stored: 2^29", R(0x6487ed51, 1), R(0x40000000, 30)},
    {"just above pi/2: pole", R(0x3243f6ac, 2), R(0x7fffffff, 31, ZELO_ERR_DOMAIN)},
    {"pole keeps the argument's bits", R(0x3243f6ac, 2, 6), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_UNDERFLOW)},
    {"just above 3pi/2: pole", R(0x25b2f902, 4), R(0x7fffffff, 31, ZELO_ERR_DOMAIN)},
    {"zero at word length 31: saturated cosine is a pole", R(0, 31), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)},
    {"2^30 with bits 2: pole", R(0x40000000, 31, 2), R(0x7fffffff, 31, 7)},
    {"1024pi: saturated cosine is a pole", R(0x6487ed51, 12, 3), R(0x7fffffff, 31, 7)},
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
        EXPECT_EQ(zelo_sin(R(0, 31, e)), R(0, 31, e | ZELO_ERR_OVERFLOW)) << "err " << e;
        EXPECT_EQ(zelo_cos(R(0, 31, e)), R(0, 31, e | ZELO_ERR_OVERFLOW)) << "err " << e;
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
        ASSERT_EQ(zelo_sin(x), R(0, 31, ZELO_ERR_OVERFLOW)) << to_string(x);
        ASSERT_EQ(zelo_cos(x), R(0, 31, ZELO_ERR_OVERFLOW)) << to_string(x);
        ASSERT_EQ(zelo_tan(x), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)) << to_string(x);
    }
}

// Above 2pi with word length 12 or more the reduction quotient saturates.
TEST(SinCos, SaturatedReduction) {
    Rng rng(12);
    for (unsigned w = 12; w <= 30; ++w) {
        for (int i = 0; i < 200; ++i) {
            uint32_t m = uint32_t(rng.next() >> 33) | 0x40000000u;   // normalized, positive
            zelo_t x = R(m, w);
            ASSERT_EQ(zelo_sin(x), R(0, 31, ZELO_ERR_OVERFLOW)) << to_string(x);
            ASSERT_EQ(zelo_cos(x), R(0, 31, ZELO_ERR_OVERFLOW)) << to_string(x);
        }
    }
}

// The reduction loses precision with the argument's word length: 10 held with
// word length 8 gives a sine about 1.3e-3 away from the true value.
TEST(Sin, CoarseReduction) {
    zelo_t x = R(0x05000000, 8);
    ASSERT_EQ(zelo_tod(x), 10.0);
    double d = std::abs(zelo_tod(zelo_sin(x)) - std::sin(10.0));
    EXPECT_GT(d, 1.25e-3);
    EXPECT_LT(d, 1.35e-3);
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

// A mantissa of -2^31 is the negation of its true magnitude {2^30, iwl + 1}
// (from word length 31 on, of the largest mantissa at the same word length).
TEST(Circular, MinusTwoTo31IsTakenAtItsMagnitude) {
    for (unsigned w = 0; w <= 33; ++w) {
        for (unsigned e : {0u, 2u, 5u}) {
            zelo_t x = R(0x80000000, w, e);
            zelo_t mag = w < 31 ? R(0x40000000, w + 1, e) : R(0x7fffffff, w, e);
            SCOPED_TRACE(to_string(x));
            EXPECT_EQ(zelo_sin(x), zelo_neg(zelo_sin(mag)));
            EXPECT_EQ(zelo_cos(x), zelo_cos(mag));
            zelo_t neg_mag = w < 31 ? R(0xc0000000, w + 1, e) : R(0x80000001, w, e);
            EXPECT_EQ(zelo_tan(x), zelo_tan(neg_mag)) << "tangent of -(magnitude)";
        }
    }
}

// ---------------------------------------------------------------------------
// Error bits. The value never depends on the argument's bits; the sine and
// cosine keep every one of them; the tangent too, at a pole with the cosine's.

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
        ASSERT_EQ(s0.err & ~unsigned(ZELO_ERR_OVERFLOW), 0u) << "sin raises only overflow: " << to_string(x);
        ASSERT_EQ(c0.err & ~unsigned(ZELO_ERR_OVERFLOW), 0u) << "cos raises only overflow: " << to_string(x);
        if (c0.mant == 0) {
            ASSERT_EQ(t, R(0x7fffffff, 31, c.err | ZELO_ERR_DOMAIN)) << "tan pole " << to_string(xe);
            ASSERT_EQ(t0, R(0x7fffffff, 31, c0.err | ZELO_ERR_DOMAIN)) << "tan pole " << to_string(x);
        } else {
            ASSERT_EQ(t, R(uint32_t(t0.mant), t0.iwl, t0.err | e)) << "tan " << to_string(xe);
            ASSERT_EQ(t0.err & ~unsigned(ZELO_ERR_OVERFLOW), 0u) << "tan " << to_string(x);
        }
    }
}

// ---------------------------------------------------------------------------
// Inputs the library answers by its own choice, derived by hand.

const Case kSinOpen[] = {
    // -2^31 at word length 0 is -1 held at its true magnitude {2^30, 1}: -sin 1.
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0xca255700, 1)},
    {"-1 as {0x80000000, 0}, bits pass", R(0x80000000, 0, 2), R(0xca255700, 1, 2)},
    // -1024 = -{2^30, 12}: above 2pi with word length 12, the reduction saturates.
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11), R(0, 31, ZELO_ERR_OVERFLOW)},
    // -2^30 = -{2^30, 31}: word length 31, the scaling saturates.
    {"-2^30 as {0x80000000, 30}", R(0x80000000, 30), R(0, 31, ZELO_ERR_OVERFLOW)},
    // zelo_min is taken as -{0x7fffffff, 31}: word length 31 again.
    {"zelo_min", R(0x80000000, 31), R(0, 31, ZELO_ERR_OVERFLOW)},
    // Word lengths above 31 (zelo_init_mask). A zero at 40 is not above 2pi at
    // that resolution, so it is not reduced; 4/pi times it needs word length 41
    // and saturates, the octant number is out of range and the answer is f = 0.
    {"zero at word length 40", R(0, 40), R(0, 31, ZELO_ERR_OVERFLOW)},
    // 2^31 at word length 32: pi aligned to 32 keeps one bit, the quotient's
    // word length 32 saturates, and so does everything after it.
    {"2^31 at word length 32", R(0x40000000, 32), R(0, 31, ZELO_ERR_OVERFLOW)},
    // From word length 33 on, pi vanishes in the quotient's alignment: the
    // division reports a zero divisor (domain bit), the rest saturates.
    {"2^32 at word length 33", R(0x40000000, 33), R(0, 31, ZELO_ERR_OVERFLOW | ZELO_ERR_DOMAIN)},
    {"-2^39 at word length 40", R(0xc0000000, 40), R(0, 31, ZELO_ERR_OVERFLOW | ZELO_ERR_DOMAIN)},
    {"-2^31 mantissa at word length 40", R(0x80000000, 40), R(0, 31, ZELO_ERR_OVERFLOW | ZELO_ERR_DOMAIN)},
};

const Case kCosOpen[] = {
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x22945016, 1)},
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"zelo_min", R(0x80000000, 31), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"zero at word length 40", R(0, 40, 2), R(0, 31, ZELO_ERR_OVERFLOW | ZELO_ERR_UNDERFLOW)},
    {"2^31 at word length 32", R(0x40000000, 32), R(0, 31, ZELO_ERR_OVERFLOW)},
    {"2^32 at word length 33", R(0x40000000, 33), R(0, 31, ZELO_ERR_OVERFLOW | ZELO_ERR_DOMAIN)},
};

const Case kTanOpen[] = {
    // sin and cos of -1 as above: the quotient is tan(-1) of the table.
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x9c536eac, 1)},
    // every saturated cosine is zero: a pole
    {"zelo_min", R(0x80000000, 31), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)},
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11, 1), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)},
    {"zero at word length 40", R(0, 40), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)},
    {"2^32 at word length 33", R(0x40000000, 33), R(0x7fffffff, 31, ZELO_ERR_DOMAIN | ZELO_ERR_OVERFLOW)},
};

TEST(Sin, OpenInputs) { check_table(zelo_sin, "sin", kSinOpen); }
TEST(Cos, OpenInputs) { check_table(zelo_cos, "cos", kCosOpen); }
TEST(Tan, OpenInputs) { check_table(zelo_tan, "tan", kTanOpen); }

}  // namespace
