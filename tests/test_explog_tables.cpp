// The constant tables of the exponential and the logarithm: the power table
// rebuilt from its construction rule with the double-precision exponential,
// the listed rows, the coefficients, and the integer arguments through zelo_exp.
#include "explog/explog.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zelo::detail::exp_coef;
using zelo::detail::exp_int_pow;
using zelo::detail::log2_coef;

// Entry j stands for e^k, k = j - 21:
//   k <= 0:      iwl 1, mant floor(e^k 2^30);
//   1 <= k <= 20: iwl floor(k log2 e) + 2, mant floor(e^k 2^(31 - iwl));
//   k = 21:      zelo_max's mantissa and word length.
zelo_t power_rule(int k) {
    if (k == 21) return R(0x7fffffff, 31);
    double ek = std::exp(double(k));
    unsigned iwl = k <= 0 ? 1u : unsigned(std::floor(k * 1.4426950408889634)) + 2u;
    double m = std::floor(std::ldexp(ek, 31 - int(iwl)));
    return R(uint32_t(int64_t(m)), iwl);
}

TEST(ExpTable, RebuiltFromRule) {
    static_assert(sizeof exp_int_pow / sizeof exp_int_pow[0] == 43);
    for (int k = -21; k <= 21; ++k)
        EXPECT_EQ(exp_int_pow[k + 21], power_rule(k)) << "e^" << k;
}

TEST(ExpTable, PositiveEntriesHaveOneSpareBit) {
    // For 1 <= k <= 20 the mantissa lies in [2^29, 2^30): bit 30 clear.
    for (int k = 1; k <= 20; ++k) {
        const zelo_t &e = exp_int_pow[k + 21];
        EXPECT_EQ(e.mant >> 30, 0) << "e^" << k;
        EXPECT_EQ(e.mant >> 29, 1) << "e^" << k;
        EXPECT_EQ(e.err, 0) << "e^" << k;
    }
}

struct Row { int k; zelo_t want; };
const Row kListed[] = {
    {-21, R(0x00000000, 1)}, {-20, R(0x00000002, 1)}, {-19, R(0x00000006, 1)},
    {-1, R(0x178b5636, 1)},  {0, R(0x40000000, 1)},   {1, R(0x2b7e1516, 3)},
    {2, R(0x3b1cc971, 4)},   {10, R(0x2b053b9f, 16)}, {19, R(0x2a8db1f3, 29)},
    {20, R(0x39d61116, 30)}, {21, R(0x7fffffff, 31)},
};

TEST(ExpTable, ListedRows) {
    for (const auto &r : kListed) EXPECT_EQ(exp_int_pow[r.k + 21], r.want) << "e^" << r.k;
}

// zelo_exp of the integer k is the entry as stored, with no error bits.
TEST(ExpTable, IntegerArguments) {
    for (int k = -20; k <= 20; ++k) {
        zelo_t x;
        ASSERT_EQ(zelo_init_i(&x, k), 0);
        EXPECT_EQ(zelo_exp(x), exp_int_pow[k + 21]) << "exp(" << k << ")";
        x.err = 7;
        zelo_t want = exp_int_pow[k + 21];
        want.err = 7;
        EXPECT_EQ(zelo_exp(x), want) << "exp(" << k << ") with bits 7";
        // the same integer at word length 31, where it has no fraction bits
        want.err = 3;
        EXPECT_EQ(zelo_exp(R(uint32_t(k), 31, 3)), want) << "exp(" << k << ") at iwl 31";
    }
}

TEST(ExpTable, Coefficients) {
    const zelo_t want[8] = {R(0x7ffffe53, 0), R(0x40000000, 1), R(0x400034d9, 0), R(0x15555b7c, 0),
                            R(0x05544bb2, 0), R(0x0110f36d, 0), R(0x002f29b9, 0), R(0x0006af47, 0)};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(exp_coef[i], want[i]) << "c" << i;
}

TEST(Log2Table, Coefficients) {
    EXPECT_EQ(log2_coef[0], R(0x5c55201d, 2));
    EXPECT_EQ(log2_coef[1], R(0x7b11783c, 0));
    EXPECT_EQ(log2_coef[2], R(0x4cab5516, 0));
    EXPECT_EQ(zelo::detail::log2_half, R(0x40000000, 0));
    EXPECT_EQ(zelo::detail::log2_inv_sqrt2, R(0x5a82799a, 0));
    EXPECT_EQ(zelo::detail::kLn2, R(0x58b90bfc, 0));
    EXPECT_EQ(zelo::detail::kLog10_2, R(0x268826a1, 0));
    // the constants are the exact values times 2^31, rounded to nearest
    EXPECT_EQ(zelo::detail::log2_inv_sqrt2.mant, int32_t(std::lround(std::ldexp(std::sqrt(0.5), 31))));
    EXPECT_EQ(zelo::detail::kLn2.mant, int32_t(std::lround(std::ldexp(std::log(2.0), 31))));
    EXPECT_EQ(zelo::detail::kLog10_2.mant, int32_t(std::lround(std::ldexp(std::log10(2.0), 31))));
}

}  // namespace
