// Comparisons, fractional parts and rounding, square root.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Compare, Examples) {
    EXPECT_EQ(zelo_gtr(zelo_max, zelo_min), 1);
    EXPECT_EQ(zelo_lss(zelo_min, zelo_max), 1);
    EXPECT_EQ(zelo_eq(R(1, 0), R(0, 1)), 1);
    EXPECT_EQ(zelo_eq(R(3, 0), R(1, 1)), 1);
    EXPECT_EQ(zelo_eq(R(0xffffffff, 0), R(0, 1)), 0);
    EXPECT_EQ(zelo_lss(R(0xffffffff, 0), R(0, 1)), 1);
    EXPECT_EQ(zelo_eq(R(0x6487ed51, 2, 1), R(0x6487ed51, 2, 6)), 1);
    EXPECT_EQ(zelo_geq(R(0x40000000, 1), R(0x7fffffff, 0)), 1);
    EXPECT_EQ(zelo_gtr(R(0x40000000, 1), R(0x7fffffff, 0)), 1);
    EXPECT_EQ(zelo_eq(zelo_1, R(0x20000000, 2)), 1);
    EXPECT_EQ(zelo_eq(zelo_0, R(0, 17)), 1);
    EXPECT_EQ(zelo_eq(zelo_0, R(0, 1)), 1);
    EXPECT_EQ(zelo_neq(zelo_1, zelo_0), 1);
    EXPECT_EQ(zelo_leq(zelo_1, zelo_1), 1);
}

// Exactly one of lss, eq, gtr holds, and the other three are their negations;
// swapping the operands mirrors the answer.
TEST(Compare, Consistency) {
    Rng rng(5);
    for (int i = 0; i < 200000; ++i) {
        zelo_t a = rng.record(), b = rng.record();
        if (i % 4 == 0) b.iwl = uint16_t(b.iwl + 40);   // word lengths outside the model too
        int l = zelo_lss(a, b), e = zelo_eq(a, b), g = zelo_gtr(a, b);
        ASSERT_EQ(l + e + g, 1) << to_string(a) << " " << to_string(b);
        ASSERT_EQ(zelo_neq(a, b), !e);
        ASSERT_EQ(zelo_geq(a, b), !l);
        ASSERT_EQ(zelo_leq(a, b), !g);
        ASSERT_EQ(zelo_lss(b, a), g);
    }
}

struct RoundRow { zelo_t a, frac, floor, ceil, round, ipart; };

const RoundRow kRound[] = {
    {R(0x58000000, 2), R(0x18000000, 2), R(0x40000000, 2), R(0x60000000, 2), R(0x60000000, 2), R(0x40000000, 2)},
    {R(0xa8000000, 2), R(0xe8000000, 2), R(0xa0000000, 2), R(0xc0000000, 2), R(0xa0000000, 2), R(0xc0000000, 2)},
    {R(0x50000000, 2), R(0x10000000, 2), R(0x40000000, 2), R(0x60000000, 2), R(0x60000000, 2), R(0x40000000, 2)},
    {R(0xb0000000, 2), R(0xf0000000, 2), R(0xa0000000, 2), R(0xc0000000, 2), R(0xa0000000, 2), R(0xc0000000, 2)},
    // -1.5 at word length 1, error set kept
    {R(0xa0000000, 1, 3), R(0xe0000000, 1, 3), R(0x80000000, 1, 3), R(0xc0000000, 1, 3), R(0x80000000, 1, 3), R(0xc0000000, 1, 3)},
    // -0.5 and 0.5
    {R(0xe0000000, 1), R(0xe0000000, 1), R(0xc0000000, 1), R(0, 1), R(0xc0000000, 1), R(0, 1)},
    {R(0x20000000, 1), R(0x20000000, 1), R(0, 1), R(0x40000000, 1), R(0x40000000, 1), R(0, 1)},
    // -0.25 at word length 0: the floor is the mantissa -2^31
    {R(0xe0000000, 0), R(0xe0000000, 0), R(0x80000000, 0), R(0, 0), R(0, 0), R(0, 0)},
    // zelo_min and word length 31 are integers
    {R(0x80000000, 31), R(0, 31), R(0x80000000, 31), R(0x80000000, 31), R(0x80000000, 31), R(0x80000000, 31)},
    {R(0x12345678, 31, 2), R(0, 31, 2), R(0x12345678, 31, 2), R(0x12345678, 31, 2), R(0x12345678, 31, 2), R(0x12345678, 31, 2)},
    // ceilings of 2^iwl stop one step below (the mantissa 2^31 does not exist)
    {R(0x60000000, 1), R(0x20000000, 1), R(0x40000000, 1), R(0x7fffffff, 1), R(0x7fffffff, 1), R(0x40000000, 1)},
    {R(0x70000000, 2), R(0x10000000, 2), R(0x60000000, 2), R(0x7fffffff, 2), R(0x7fffffff, 2), R(0x60000000, 2)},
    {R(0x40000000, 0), R(0x40000000, 0), R(0, 0), R(0x7fffffff, 0), R(0x7fffffff, 0), R(0, 0)},
    {R(0x3fffffff, 0), R(0x3fffffff, 0), R(0, 0), R(0x7fffffff, 0), R(0, 0), R(0, 0)},
    // 2.4999 and -2.4999 round toward zero
    {R(0x4fffffff, 2), R(0x0fffffff, 2), R(0x40000000, 2), R(0x60000000, 2), R(0x40000000, 2), R(0x40000000, 2)},
    {R(0xb0000001, 2), R(0xf0000001, 2), R(0xa0000000, 2), R(0xc0000000, 2), R(0xc0000000, 2), R(0xc0000000, 2)},
    // raw word lengths above 31 have no fraction bits
    {R(0x12345, 40), R(0, 40), R(0x12345, 40), R(0x12345, 40), R(0x12345, 40), R(0x12345, 40)},
};

TEST(Rounding, Table) {
    for (const auto &r : kRound) {
        SCOPED_TRACE(to_string(r.a));
        EXPECT_EQ(zelo_frac(r.a), r.frac);
        EXPECT_EQ(zelo_floor(r.a), r.floor);
        EXPECT_EQ(zelo_ceil(r.a), r.ceil);
        EXPECT_EQ(zelo_round(r.a), r.round);
        zelo_t ip = R(0xdeadbeef, 9, 9);
        EXPECT_EQ(zelo_modf(r.a, &ip), r.frac);
        EXPECT_EQ(ip, r.ipart);
        EXPECT_EQ(zelo_modf(r.a, nullptr), r.frac);
    }
}

// floor <= a <= ceil, both integral, at most one unit apart; round is one of them.
TEST(Rounding, Properties) {
    Rng rng(9);
    for (int i = 0; i < 100000; ++i) {
        zelo_t a = rng.record();
        double v = zelo_tod(a);
        zelo_t fl = zelo_floor(a), ce = zelo_ceil(a), ro = zelo_round(a);
        ASSERT_EQ(zelo_tod(fl), std::floor(v)) << to_string(a);
        double c = std::ceil(v);
        if (c < std::ldexp(1.0, a.iwl)) {
            ASSERT_EQ(zelo_tod(ce), c) << to_string(a);
        }
        double rn = std::round(v);
        if (rn < std::ldexp(1.0, a.iwl)) {
            ASSERT_EQ(zelo_tod(ro), rn) << to_string(a);
        }
        ASSERT_EQ(zelo_tod(zelo_frac(a)), v - std::trunc(v)) << to_string(a);
    }
}

struct SqrtCase { zelo_t a, want; };

const SqrtCase kSqrt[] = {
    {R(0x40000000, 1), R(0x40000000, 1)},
    {R(0x40000000, 2), R(0x5a820000, 1)},
    {R(0x40000000, 3), R(0x40000000, 2)},
    {R(0xc0000000, 3, 1), R(0x40000000, 2, 5)},
    {R(0x6487ed51, 2), R(0x716f0000, 1)},
    {R(0x7fffffff, 31), R(0x5a820000, 16)},
    {R(0x3fffffff, 1), R(0x3fff8000, 1)},
    {R(0, 0), R(0, 0, 2)},
    {R(0, 17, 5), R(0, 0, 7)},                               // zero keeps its bits
    {R(1, 0, 3), R(0, 1, 3)},
    {R(3, 0), R(0x00008000, 1)},
    {R(0x80000000, 31, 1), R(0, 0, 7)},                      // -2^31: domain bit of the sign too
    {R(0x3fff0000, 1), R(0x3fff0000, 1)},                   // root 32766 = 0x7ffe
    // raw word lengths above 31: the root fits again up to about 61
    {R(0x40000000, 41), R(0x40000000, 21)},                 // sqrt(2^40) = 2^20
    {R(0x40000000, 0xffff), R(0x7fffffff, 31, 1)},
};

TEST(Sqrt, Table) {
    for (const auto &c : kSqrt) EXPECT_EQ(zelo_sqrt(c.a), c.want) << to_string(c.a);
}

// The integer root R of the prepared mantissa A satisfies R^2 <= A < (R+1)^2.
TEST(Sqrt, IntegerRootIsExact) {
    Rng rng(13);
    for (int i = 0; i < 200000; ++i) {
        zelo_t a = rng.record();
        if (a.mant <= 0) continue;
        uint64_t A = uint32_t(a.mant);
        unsigned iw = a.iwl;
        if ((iw & 1u) == 0) { A >>= 1; ++iw; }
        if (A == 0) continue;
        zelo_t r = zelo_sqrt(a);
        // undo normalization: R = value * 2^(31 - (iw + 31) / 2)
        double Rv = std::ldexp(zelo_tod(r), 31 - int((iw + 31) / 2));
        uint64_t R = uint64_t(Rv);
        ASSERT_EQ(double(R), Rv) << to_string(a);
        ASSERT_LE(R * R, A) << to_string(a);
        ASSERT_GT((R + 1) * (R + 1), A) << to_string(a);
    }
    for (uint64_t A : {0x3fffffffull, 0x7fffffffull, 1ull, 2ull, 3ull, 0x3fff0000ull, 46340ull * 46340ull - 1}) {
        zelo_t r = zelo_sqrt(R(uint32_t(A), 1));
        uint64_t R = uint64_t(std::ldexp(zelo_tod(r), 31 - 16));
        EXPECT_TRUE(R * R <= A && (R + 1) * (R + 1) > A) << A;
    }
}

}  // namespace
