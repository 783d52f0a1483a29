// Sum, difference, single-operand operations, product and quotient.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rows give a name, two operands and the expected result; R(m, w, bits) has the value m * 2^(w -
// 31) with m signed. The sums fit an alignment to one word length above the larger operand, which
// leaves room for the carry: 2^-30 at word length 1 has mantissa 1, shifts to 0 at word length 2,
// and the sum is 0. An operand at word length 31 would need 32, so even 0 + max saturates, and min
// + min gives the positive limit whatever the sign.
const Case2 kAdd[] = {
    {"1 + 1", R(0x40000000, 1), R(0x40000000, 1), R(0x40000000, 2)},
    {"1.5 + -0.25", R(0x60000000, 1), R(0xf0000000, 1), R(0x50000000, 1)},
    {"2^-30 twice vanishes", R(1, 1), R(1, 1), R(0, 1)},
    {"3 + 0.001", R(0x60000000, 2), R(0x0010624d, 1), R(0x60083126, 2)},
    {"1 + max saturates", R(0x40000000, 1), R(0x7fffffff, 31), R(0x7fffffff, 31, OVF)},
    {"min + min saturates positive", R(0x80000000, 31), R(0x80000000, 31), R(0x7fffffff, 31, OVF)},
    {"saturation merges bits", R(0x40000000, 1, UNF), R(0x7fffffff, 31, DOM), R(0x7fffffff, 31, OVF | UNF | DOM)},
    {"0 + max", R(0, 0), R(0x7fffffff, 31), R(0x7fffffff, 31, OVF)},
    {"word length 30 fits", R(0x40000000, 30), R(0x40000000, 30), R(0x40000000, 31)},
    {"-2^31 kept by normalization", R(0x80000001, 5), R(0x80000001, 5), R(0x80000000, 6)},
    {"bits merge", R(0x40000000, 1, OVF), R(0x40000000, 1, 0x10), R(0x40000000, 2, OVF | 0x10)},
};

// Difference follows the same headroom rule as the sum, so the word length decides saturation
// before the value does: 5 - 5 at word length 31 saturates although the true answer is 0. At word
// length 7 the same cancellation gives a zero normalized to word length 1, still carrying the bits
// of both operands.
const Case2 kSub[] = {
    {"min - 0 saturates positive", R(0x80000000, 31), R(0, 0), R(0x7fffffff, 31, OVF)},
    {"min - 1", R(0x80000000, 31), R(0x40000000, 1), R(0x7fffffff, 31, OVF)},
    {"x - x at word length 31", R(5, 31), R(5, 31), R(0x7fffffff, 31, OVF)},
    {"x - x", R(0x12345678, 7, UNF), R(0x12345678, 7, DOM), R(0, 1, UNF | DOM)},
    {"1 - 0.25", R(0x40000000, 1), R(0x10000000, 1), R(0x30000000, 1)},
};

TEST(Add, Table) { check_table(zelo_add, "add", kAdd); }
TEST(Sub, Table) { check_table(zelo_sub, "sub", kSub); }

// The sign is 1 for a negative mantissa and 0 otherwise, zero included. The most negative mantissa
// has no positive counterpart in 32 bits, so negation and absolute value return it unchanged
// instead of saturating.
TEST(Single, SignNegAbs) {
    EXPECT_EQ(zelo_sign(zelo_0), 0);
    EXPECT_EQ(zelo_sign(R(0x80000000, 0)), 1);
    EXPECT_EQ(zelo_sign(R(0xffffffff, 5)), 1);
    EXPECT_EQ(zelo_neg(R(0x40000000, 1, OVF | UNF)), R(0xc0000000, 1, OVF | UNF));
    EXPECT_EQ(zelo_neg(zelo_min), zelo_min);
    EXPECT_EQ(zelo_abs(zelo_min), zelo_min);
    EXPECT_EQ(zelo_abs(R(0xc0000000, 4, UNF)), R(0x40000000, 4, UNF));
    EXPECT_EQ(zelo_abs(R(0x40000000, 4, UNF)), R(0x40000000, 4, UNF));
}

// Shifts move the mantissa alone and keep the word length and error bits. The count is taken
// modulo 32, so 33 acts as 1, -1 as 31, and 32 and INT32_MIN as 0. A left shift does not saturate:
// 1 becomes -2 at word length 1. A right shift copies the sign bit, so 0xffffffff stays as it is.
TEST(Single, Shifts) {
    EXPECT_EQ(zelo_shl(R(0x40000000, 1), 1), R(0x80000000, 1));
    EXPECT_EQ(zelo_shl(R(0x40000000, 1), 33), R(0x80000000, 1));
    EXPECT_EQ(zelo_shl(R(0x40000000, 1, OVF | DOM), 32), R(0x40000000, 1, OVF | DOM));
    EXPECT_EQ(zelo_shl(R(1, 1), -1), R(0x80000000, 1));
    EXPECT_EQ(zelo_shr(R(0xffffffff, 5), 4), R(0xffffffff, 5));
    EXPECT_EQ(zelo_shr(R(0x80000000, 5, UNF), -1), R(0xffffffff, 5, UNF));
    EXPECT_EQ(zelo_shr(R(0x40000000, 3), 2), R(0x10000000, 3));
    EXPECT_EQ(zelo_shr(R(0x40000000, 3), INT32_MIN), R(0x40000000, 3));
}

// The product starts at the sum of the two word lengths and is normalized afterwards. A sum above
// 31 saturates whatever the value, with the sign taken from the operands' signs: 0 at word length
// 17 times a negative at 20 gives 37, hence min. Two mantissas of -2^31 need one more bit than the
// sum: -8 * -16 has 3 + 4 = 7 and yields 128 at word length 8, while 15 + 16 = 31 has no bit left
// and saturates.
const Case2 kMul[] = {
    {"1 * 1", R(0x40000000, 1), R(0x40000000, 1), R(0x40000000, 1)},
    {"1.5 * 1.5", R(0x60000000, 1), R(0x60000000, 1), R(0x48000000, 2)},
    {"3 * -2", R(0x60000000, 2), R(0xc0000000, 2), R(0xa0000000, 3)},
    {"pi * 2", R(0x6487ed51, 2), R(0x40000000, 2), R(0x6487ed50, 3)},
    {"pi * pi", R(0x6487ed51, 2), R(0x6487ed51, 2), R(0x4ef4f325, 4)},
    {"0.5 * 0.5 at word length 0", R(0x40000000, 0), R(0x40000000, 0), R(0x20000000, 0)},
    {"(-1 + 2^-30)^2: the pre-shift rounds toward -inf, exactly 1", R(0xc0000001, 1), R(0xc0000001, 1), R(0x40000000, 1)},
    {"zero times negative saturates to min", R(0, 17), R(0xfffffffb, 20), R(0x80000000, 31, OVF)},
    {"1 * max saturates", R(0x40000000, 1), R(0x7fffffff, 31), R(0x7fffffff, 31, OVF)},
    {"saturation merges bits", R(0x40000000, 1, UNF), R(0x7fffffff, 31, DOM), R(0x7fffffff, 31, OVF | UNF | DOM)},
    // A shifted product of +2^31 is the exact power of two, not a wrapped negative value.
    {"square near -2^31", R(0x80000001, 1), R(0x80000001, 1), R(0x40000000, 3)},
    {"near -2^31 product", R(0x80000000, 2), R(0x80000003, 2), R(0x40000000, 5)},
    {"-2^31 squared at word length 0", R(0x80000000, 0), R(0x80000000, 0), R(0x40000000, 1)},
    {"-2^31 squared, bits kept", R(0x80000000, 3, UNF), R(0x80000000, 4, DOM), R(0x40000000, 8, UNF | DOM)},
    {"-2^31 squared at s = 31 saturates", R(0x80000000, 15), R(0x80000000, 16), R(0x7fffffff, 31, OVF)},
};

TEST(Mul, Table) { check_table(zelo_mul, "mul", kMul); }

// Overflow depends on the word lengths, not only on the quotient's size: 1024 / 1 saturates
// although 1024 is representable, while 512 / 0.25 gives 2048. Alignment to the larger word length
// can reduce a small divisor to zero, which then counts as division by zero: DOM, and a limit
// whose sign still comes from the original operands. A dividend lost the same way gives plain
// zero. Aligning also costs low bits: 1 / 3 ends in ...54, not ...55.
const Case2 kDiv[] = {
    {"1 / 1", R(0x40000000, 1), R(0x40000000, 1), R(0x40000000, 1)},
    {"7 / 2", R(0x70000000, 3), R(0x40000000, 2), R(0x70000000, 2)},
    {"-7 / 2", R(0x90000000, 3), R(0x40000000, 2), R(0x90000000, 2)},
    {"1 / 3", R(0x40000000, 1), R(0x60000000, 2), R(0x15555554, 1)},
    {"1 / 0.25", R(0x40000000, 1), R(0x10000000, 1), R(0x40000000, 3)},
    {"512 / 0.25", R(0x40000000, 10), R(0x10000000, 1), R(0x40000000, 12)},
    {"1024 / 0.25 overflows", R(0x40000000, 11), R(0x10000000, 1), R(0x7fffffff, 31, OVF)},
    {"1024 / 1 overflows", R(0x40000000, 11), R(0x40000000, 1), R(0x7fffffff, 31, OVF)},
    {"100 / 7", R(0x64000000, 7), R(0x70000000, 3), R(0x72492000, 4)},
    {"x / 0", R(0x40000000, 11, UNF), R(0, 5, OVF), R(0x7fffffff, 31, OVF | UNF | DOM)},
    {"-x / 0", R(0xc0000000, 11), R(0, 0), R(0x80000000, 31, DOM)},
    {"0 / 0", R(0, 3), R(0, 3), R(0x7fffffff, 31, DOM)},
    {"divisor vanishes", R(0x40000000, 31), R(1, 0), R(0x7fffffff, 31, DOM)},
    {"divisor vanishes, negative quotient", R(0x40000000, 31), R(0xffffffff, 0), R(0x80000000, 31, DOM)},
    {"dividend vanishes: zero with both sets", R(1, 0, OVF | UNF), R(0x40000000, 31, DOM), R(0, 0, OVF | UNF | DOM)},
    {"0 / 0.001 at word length 17 overflows", R(0, 17), R(0x0010624d, 1), R(0x7fffffff, 31, OVF)},
    {"0 / 0.001 at word length 1", R(0, 1), R(0x0010624d, 1), R(0, 1)},
    {"1 / 2^30 falls below the last bit", R(0x40000000, 1), R(0x40000000, 31), R(0, 1)},
    {"bits merge", R(0x40000000, 1, 0x10), R(0x40000000, 1, UNF), R(0x40000000, 1, UNF | 0x10)},
    // Mantissas of -2^31: the magnitude 2^31 is exact; a quotient of 2^31 gets one more bit.
    {"-2^31 / 1 follows the word-length rule", R(0x80000000, 31), R(0x40000000, 1), R(0x80000000, 31, OVF)},
    {"-2^31 / -1 saturates positive", R(0x80000000, 31), R(0xc0000000, 1), R(0x7fffffff, 31, OVF)},
    {"-2^31 / -2^31", R(0x80000000, 31), R(0x80000000, 31), R(0x40000000, 1)},
    {"-2^31 / 2^30", R(0x80000000, 31), R(0x40000000, 31), R(0xc0000000, 2)},
    {"-1 / -1 at word length 0", R(0x80000000, 0), R(0x80000000, 0), R(0x40000000, 1)},
    {"-1 / 0.5 at word length 0: -2 exactly", R(0x80000000, 0), R(0x40000000, 0), R(0x80000000, 1)},
    {"-2^31 / 3 follows the word-length rule", R(0x80000000, 31), R(0x60000000, 2), R(0x80000000, 31, OVF)},
    {"0.5 / -1 at word length 0", R(0x40000000, 0), R(0x80000000, 0), R(0xc0000000, 0)},
    {"-0.5 / -2 (mantissa -2^31)", R(0xe0000000, 1), R(0x80000000, 1), R(0x10000000, 1)},
    {"1 / -2", R(0x40000000, 1), R(0x80000000, 1), R(0xe0000000, 1)},
};

TEST(Div, Table) { check_table(zelo_div, "div", kDiv); }

// Over many normalized pairs: add and mul commute bit for bit; results of valid
// operands stay valid and normalized; products and quotients of records away
// from saturation are close to the exact value.
TEST(Arith, Properties) {
    Rng rng(3);
    // zelo_min_iwl works in place, so a copy is normalized; a record that was already normalized
    // comes back equal.
    auto normalized = [](zelo_t z) {
        zelo_t n = z;
        zelo_min_iwl(&n);
        return n == z;
    };
    for (int i = 0; i < 200000; ++i) {
        zelo_t a = rng.record(), b = rng.record();
        ASSERT_EQ(zelo_add(a, b), zelo_add(b, a)) << to_string(a) << " " << to_string(b);
        ASSERT_EQ(zelo_mul(a, b), zelo_mul(b, a)) << to_string(a) << " " << to_string(b);
        for (zelo_t r : {zelo_add(a, b), zelo_sub(a, b), zelo_mul(a, b), zelo_div(a, b)}) {
            ASSERT_LE(r.iwl, 31) << to_string(a) << " " << to_string(b);
            ASSERT_TRUE(normalized(r)) << to_string(r) << " from " << to_string(a) << " " << to_string(b);
            // Bits above the lowest three can come only from the operands, so they must be exactly
            // the union of both sets; the lowest three are masked out because the operation may
            // add some itself.
            ASSERT_EQ(r.err & ~7u, (a.err | b.err) & ~7u);
        }
        zelo_t p = zelo_mul(a, b);
        // Error bits merge, so this also skips a pair whose operand already carried OVF, not just
        // products that saturated.
        if (!(p.err & OVF)) {
            double exact = zelo_tod(a) * zelo_tod(b);
            // each pre-shift and the final shift lose less than one step of the result
            double step = std::ldexp(1.0, int(a.iwl) + int(b.iwl) - 31);
            // Bits dropped from one operand are scaled by the other, hence the |a| + |b| term. For
            // 1 * 1 at word length 1 the step is 2^-29 and the tolerance 5 steps.
            ASSERT_LE(std::fabs(zelo_tod(p) - exact),
                      3 * step + (std::fabs(zelo_tod(a)) + std::fabs(zelo_tod(b))) * step)
                << to_string(a) << " " << to_string(b);
            if (a.mant == b.mant && a.iwl == b.iwl) {
                // A square whose shifted mantissa reached +2^31 and wrapped would show up here as
                // negative.
                ASSERT_GE(p.mant, 0) << "square " << to_string(a);
            }
        }
        // Same word lengths and a divisor of magnitude >= 1: nothing is aligned and the
        // quotient keeps the common word length, so it is the exact quotient truncated
        // toward zero at step 2^(w - 31).
        if (a.iwl == b.iwl && a.mant != INT32_MIN && b.mant != INT32_MIN && std::fabs(zelo_tod(b)) >= 1) {
            // With |b| >= 1 the quotient is no larger than a, so it fits the common word length,
            // and b cannot be zero. A mantissa of -2^31 is left out because its quotient may need
            // one more bit.
            double exact = zelo_tod(a) / zelo_tod(b);
            double got = zelo_tod(zelo_div(a, b));
            ASSERT_LT(std::fabs(got - exact), std::ldexp(1.0, int(a.iwl) - 31)) << to_string(a) << " / " << to_string(b);
            // Truncation toward zero never increases the magnitude. Rounding the reference to
            // double cannot break this, since the result is itself a double and rounding keeps
            // order.
            ASSERT_LE(std::fabs(got), std::fabs(exact));
        }
    }
}

}  // namespace
