// Arctangent, arcsine and arccosine: case tables, accuracy against long double
// within the documented envelope, the odd symmetry, error bits, and the
// answers for a -2^31 mantissa, for the zelo_min quotient and for word
// lengths above 31.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {


// ---------------------------------------------------------------------------
// Case tables.

const Case kAtan[] = {
    {"1", R(0x40000000, 1), R(0x6487ed51, 0)},
    {"1 keeps the argument's bits", R(0x40000000, 1, UNF | DOM), R(0x6487ed51, 0, UNF | DOM)},
    {"1 as {0x20000000, 2}", R(0x20000000, 2), R(0x6487ed51, 0)},
    {"1 as {1, 31}", R(1, 31), R(0x6487ed51, 0)},
    {"-1", R(0xc0000000, 1), R(0x9b7812af, 0)},
    {"-1 keeps the bits", R(0xc0000000, 1, OVF | UNF), R(0x9b7812af, 0, OVF | UNF)},
    {"tan(pi/8) takes the small branch", R(0x3504f334, 0), R(0x1921fb56, 1)},
    {"one above tan(pi/8): middle branch", R(0x3504f335, 0), R(0x1921fb50, 1)},
    {"just below tan(3pi/8): middle", R(0x4d413ccc, 2), R(0x4b65f1fc, 1)},
    {"tan(3pi/8): far branch", R(0x4d413ccd, 2), R(0x4b65f1fc, 1)},
    {"32768", R(0x40000000, 16), R(0x64876d50, 1)},
    {"just above 32768", R(0x40000001, 16), R(0x6487ed50, 1)},
    {"65535.99", R(0x7fffffff, 16), R(0x6487ed50, 1)},
    {"65536", R(0x40000000, 17), R(0x6487ed50, 1)},
    {"2^29", R(0x40000000, 30), R(0x6487ed50, 1)},
    {"zelo_max", R(0x7fffffff, 31), R(0x6487ed50, 1)},
    {"zelo_max with bits", R(0x7fffffff, 31, UNF), R(0x6487ed50, 1, UNF)},
    {"0.3 normalized", R(0x13333333, 1), R(0x12a73a68, 1)},
    {"2", R(0x40000000, 2), R(0x46db8650, 1)},
    {"6", R(0x60000000, 3), R(0x59f62188, 1)},
    {"0.5", R(0x20000000, 1), R(0x1dac66fc, 1)},
    {"3", R(0x60000000, 2), R(0x4ff05da8, 1)},
    {"-3", R(0xa0000000, 2), R(0xb00fa258, 1)},
    {"1.25 as {5, 29}: a - 1 vanishes", R(5, 29), R(0x3243f6a8, 1)},
    {"1.25 as {5, 29}: the bits survive the vanished quotient", R(5, 29, OVF | UNF | DOM), R(0x3243f6a8, 1, OVF | UNF | DOM)},
    {"{0x64, 20}: the square saturates", R(0x64, 20), R(0x03200000, 1, OVF)},
    {"{0x64, 20} with bits", R(0x64, 20, DOM), R(0x03200000, 1, OVF | 4)},
    {"zero at word length 31", R(0, 31), R(0x7fffffff, 31, OVF)},
    {"zero at word length 31 with bits", R(0, 31, UNF), R(0x7fffffff, 31, OVF | 2)},
    {"2^-31", R(1, 0), R(0, 1)},
    {"-2^-31", R(0xffffffff, 0), R(0, 1)},
    // the quotient asin(-1 + 2^-30) hands on (test_open_cases.cpp): one unit above -pi/2
    {"zelo_min with bits", R(0x80000000, 31, DOM | UNF), R(0x9b7812b0, 1, DOM | UNF)},
};

const Case kAsin[] = {
    {"1", R(0x40000000, 1), R(0x6487ed51, 1)},
    {"1 with bits 2 and 4", R(0x40000000, 1, UNF | DOM), R(0x6487ed51, 1, UNF | DOM)},
    {"-1", R(0xc0000000, 1), R(0x9b7812af, 1)},
    {"-1 with bits 2 and 4", R(0xc0000000, 1, UNF | DOM), R(0x9b7812af, 1, UNF | DOM)},
    {"1 as {0x20000000, 2}", R(0x20000000, 2), R(0x6487ed51, 1)},
    {"1 as {1, 31}", R(1, 31), R(0x6487ed51, 1)},
    {"-1 as {0xffffffff, 31}", R(0xffffffff, 31), R(0x9b7812af, 1)},
    {"just above 1 with bits 3", R(0x40000001, 1, OVF | UNF), R(0x7fffffff, 31, DOM | 3)},
    {"2", R(0x40000000, 2), R(0x7fffffff, 31, DOM)},
    {"-2", R(0xc0000000, 2), R(0x7fffffff, 31, DOM)},
    {"zelo_max", R(0x7fffffff, 31), R(0x7fffffff, 31, DOM)},
    {"0.5", R(0x20000000, 1), R(0x2182df54, 1)},
    {"-0.5", R(0xe0000000, 1), R(0xde7d20ac, 1)},
    {"0.8", R(0x33333333, 1), R(0x3b591ffe, 1)},
    {"1 - 2^-30", R(0x3fffffff, 1), R(0x6486ed50, 1)},
    {"1 - 2^-31", R(0x7fffffff, 0), R(0x64876d50, 1)},
    {"-1 + 2^-31: magnitude is not 1", R(0x80000001, 0), R(0x9b7892b0, 1)},
    {"2^-7", R(0x01000000, 0), R(0x00800154, 1)},
    {"2^-31: dividend vanishes", R(1, 0), R(0, 1)},
    {"0.125 at word length 20: square saturates", R(0x100, 20), R(0, 1, OVF)},
    {"zero {0, 0, 5}: dividend vanishes, bits kept", R(0, 0, OVF | DOM), R(0, 1, OVF | DOM)},
    {"zero {0, 1, 5}: bits pass", R(0, 1, OVF | DOM), R(0, 1, OVF | DOM)},
};

const Case kAcos[] = {
    {"1", R(0x40000000, 1), R(0, 0)},
    {"1 with bits", R(0x40000000, 1, OVF | UNF | DOM), R(0, 0, OVF | UNF | DOM)},
    {"1 as {1, 31}", R(1, 31), R(0, 0)},
    {"-1", R(0xc0000000, 1), R(0x6487ed51, 2)},
    {"-1 with bits", R(0xc0000000, 1, UNF | DOM), R(0x6487ed51, 2, UNF | DOM)},
    {"just above 1 with bits 3", R(0x40000001, 1, OVF | UNF), R(0x7fffffff, 31, DOM | 3)},
    {"2", R(0x40000000, 2), R(0x7fffffff, 31, DOM)},
    {"-2", R(0xc0000000, 2), R(0x7fffffff, 31, DOM)},
    {"zelo_max", R(0x7fffffff, 31), R(0x7fffffff, 31, DOM)},
    {"0.5", R(0x20000000, 1), R(0x43050df6, 1)},
    {"-0.5", R(0xe0000000, 1), R(0x43056654, 2)},
    {"0.8", R(0x33333333, 1), R(0x292ecd4e, 1)},
    {"1 - 2^-30", R(0x3fffffff, 1), R(0x00010000, 1)},
    {"-1 + 2^-30: zero root vanishes in alignment, its bit kept", R(0xc0000001, 1), R(0x6487ed50, 2, UNF)},
    {"1 - 2^-31", R(0x7fffffff, 0), R(0x00008000, 1)},
    {"-1 + 2^-31 compares equal to -1", R(0x80000001, 0), R(0x6487ed51, 2)},
    {"2^-7", R(0x01000000, 0), R(0x6407ebfc, 1)},
    {"2^-31: divisor vanishes", R(1, 0), R(0x6487ed50, 1, DOM)},
    {"2^-30: quotient word length above 31", R(2, 0), R(0x6487ed50, 1, OVF)},
    {"0.125 at word length 20: square saturates", R(0x100, 20), R(0x6487ed50, 1, OVF)},
};

TEST(Atan, Table) { check_table(zelo_atan, "atan", kAtan); }
TEST(Asin, Table) { check_table(zelo_asin, "asin", kAsin); }
TEST(Acos, Table) { check_table(zelo_acos, "acos", kAcos); }

// Zeros: the arctangent's small branch follows the word length; the
// arccosine's exact answer keeps every bit.
TEST(Atan, Zero) {
    for (unsigned e = 0; e < 8; ++e) {
        for (unsigned w = 0; w <= 15; ++w)
            EXPECT_EQ(zelo_atan(R(0, w, e)), R(0, 1, e)) << "zero, word length " << w << ", err " << e;
        for (unsigned w = 16; w <= 30; ++w)
            EXPECT_EQ(zelo_atan(R(0, w, e)), R(0, 1, e | OVF)) << "zero, word length " << w << ", err " << e;
        EXPECT_EQ(zelo_atan(R(0, 31, e)), R(0x7fffffff, 31, e | OVF)) << "zero, word length 31, err " << e;
    }
}

TEST(Acos, ZeroAnyWordLength) {
    for (unsigned e = 0; e < 8; ++e)
        for (unsigned w = 0; w <= 31; ++w)
            EXPECT_EQ(zelo_acos(R(0, w, e)), R(0x6487ed51, 1, e)) << "zero, word length " << w << ", err " << e;
}

// Precision of the small branch follows the argument's word length: 0.3 held
// with word length 12 is further from arctan 0.3 than the normalized record.
TEST(Atan, SmallBranchPrecisionFollowsWordLength) {
    double truth = std::atan(zelo_tod(R(0x13333333, 1)));
    double fine = std::abs(zelo_tod(zelo_atan(R(0x13333333, 1))) - truth);
    zelo_t coarse_x = R(0x13333333 >> 11, 12);
    double coarse = std::abs(zelo_tod(zelo_atan(coarse_x)) - std::atan(zelo_tod(coarse_x)));
    EXPECT_LT(fine, 1e-8);
    EXPECT_GT(coarse, 100 * fine);
}

// Every argument above 1 in magnitude, at any word length and with any bits,
// is outside the domain of both; the answer is zelo_max with the domain bit
// added to the argument's.
TEST(AsinAcos, DomainAnswerKeepsBits) {
    Rng rng(4);
    int seen = 0;
    for (int i = 0; i < 50000; ++i) {
        zelo_t x = rng.record();
        if (!zelo_gtr(magnitude(x), zelo_1)) continue;
        ++seen;
        ASSERT_EQ(zelo_asin(x), R(0x7fffffff, 31, DOM | x.err)) << to_string(x);
        ASSERT_EQ(zelo_acos(x), R(0x7fffffff, 31, DOM | x.err)) << to_string(x);
    }
    EXPECT_GT(seen, 10000);
}

// ---------------------------------------------------------------------------
// Accuracy against long double, within the envelope zelo.h documents: for a
// normalized argument, the arctangent within 7.7e-8 * max(1, |true|) for
// -256 <= x < 256 and within 2.0e-5 beyond, never with an error bit; the
// arcsine within 2.6e-5 and the arccosine within 3.1e-5 on -1 ... 1.

long double value(zelo_t z) { return std::ldexp(static_cast<long double>(z.mant), int(z.iwl) - 31); }

bool within(zelo_t r, long double truth, long double bound) {
    return std::fabs(value(r) - truth) <= bound * std::fmax(1.0L, std::fabs(truth));
}

TEST(Inverse, WithinTheEnvelope) {
    Rng rng(333);
    for (int i = 0; i < 60000; ++i) {
        zelo_t x = rng.normalized();
        x.err = 0;
        const long double v = value(x);
        const zelo_t a = zelo_atan(x);
        ASSERT_EQ(a.err, 0u) << "atan " << to_string(x);
        ASSERT_TRUE(within(a, std::atan(v), v >= -256 && v < 256 ? 7.7e-8L : 2.0e-5L))
            << "atan " << to_string(x) << " -> " << to_string(a);
    }
    // arguments inside the domain of the arcsine, normalized at word lengths 0 and 1
    for (int i = 0; i < 30000; ++i) {
        zelo_t x = R(uint32_t(rng.next()), 0);
        if (i % 2) x = R(uint32_t(int32_t(x.mant) >> 1), 1);
        zelo_min_iwl(&x);
        const long double v = value(x);
        const zelo_t s = zelo_asin(x), c = zelo_acos(x);
        if (s.err == 0) {
            ASSERT_TRUE(within(s, std::asin(v), 2.6e-5L)) << "asin " << to_string(x) << " -> " << to_string(s);
        }
        if (c.err == 0) {
            ASSERT_TRUE(within(c, std::acos(v), 3.1e-5L)) << "acos " << to_string(x) << " -> " << to_string(c);
        }
    }
}

// ---------------------------------------------------------------------------
// Odd symmetry of the arctangent, bit for bit.

TEST(Atan, Odd) {
    Rng rng(8);
    for (int i = 0; i < 100000; ++i) {
        zelo_t x = i % 2 ? rng.record() : rng.normalized();
        if (uint32_t(x.mant) == 0x80000000u) continue;   // its own negation; below
        ASSERT_EQ(zelo_atan(zelo_neg(x)), zelo_neg(zelo_atan(x))) << to_string(x);
    }
    // A mantissa of -2^31 is the negation of its true magnitude.
    for (unsigned w = 0; w <= 40; ++w) {
        for (unsigned e : {0u, 3u}) {
            zelo_t x = R(0x80000000, w, e);
            zelo_t mag = w < 31 ? R(0x40000000, w + 1, e) : R(0x7fffffff, w, e);
            EXPECT_EQ(zelo_atan(x), zelo_neg(zelo_atan(mag))) << to_string(x);
        }
    }
}

// The arcsine is odd where the square's pre-shift is exact for both signs:
// even mantissas at word length 1 (an odd negative mantissa rounds toward -inf).
TEST(Asin, OddForEvenMantissas) {
    Rng rng(9);
    for (int i = 0; i < 50000; ++i) {
        zelo_t x = R(uint32_t(rng.next() >> 34) & ~1u, 1);   // 0 ... 1 at word length 1
        ASSERT_EQ(zelo_asin(zelo_neg(x)), zelo_neg(zelo_asin(x))) << to_string(x);
    }
}

// ---------------------------------------------------------------------------
// Error bits: the value never depends on them; the arctangent passes them on
// unless it answers exactly (one) or a quotient's dividend vanishes; the
// arcsine and arccosine pass them on in their general case.

TEST(Inverse, ValueIndependentOfErrorBits) {
    Rng rng(10);
    for (int i = 0; i < 40000; ++i) {
        zelo_t x = rng.record();
        x.err = 0;
        zelo_t xe = x;
        xe.err = uint16_t(1 + i % 7);
        for (auto fn : {zelo_atan, zelo_asin, zelo_acos}) {
            zelo_t r0 = fn(x), r = fn(xe);
            ASSERT_EQ(r.mant, r0.mant) << to_string(xe);
            ASSERT_EQ(r.iwl, r0.iwl) << to_string(xe);
            // bits are either all passed on or (exact answers, vanished dividends) all dropped
            ASSERT_TRUE(r.err == (r0.err | xe.err) || r.err == r0.err) << to_string(xe) << " -> " << to_string(r);
        }
    }
}

TEST(Atan, ArgumentBitsPass) {
    const zelo_t xs[] = {R(0x13333333, 1), R(0x40000000, 2), R(0x60000000, 3), R(0x20000000, 1),
                         R(0xa0000000, 2), R(0x3504f334, 0), R(0x4d413ccd, 2), R(0x40000001, 16)};
    for (zelo_t x : xs) {
        zelo_t r0 = zelo_atan(x);
        for (unsigned e = 1; e < 8; ++e) {
            zelo_t xe = x;
            xe.err = uint16_t(e);
            EXPECT_EQ(zelo_atan(xe), R(uint32_t(r0.mant), r0.iwl, r0.err | e)) << to_string(xe);
        }
    }
}

TEST(AsinAcos, ArgumentBitsPass) {
    const zelo_t xs[] = {R(0x20000000, 1), R(0xe0000000, 1), R(0x33333333, 1), R(0x3fffffff, 1), R(0x01000000, 0)};
    for (zelo_t x : xs) {
        zelo_t s0 = zelo_asin(x), c0 = zelo_acos(x);
        for (unsigned e = 1; e < 8; ++e) {
            zelo_t xe = x;
            xe.err = uint16_t(e);
            EXPECT_EQ(zelo_asin(xe), R(uint32_t(s0.mant), s0.iwl, s0.err | e)) << to_string(xe);
            EXPECT_EQ(zelo_acos(xe), R(uint32_t(c0.mant), c0.iwl, c0.err | e)) << to_string(xe);
        }
    }
}

}  // namespace
