// The constant tables of the exponential and the logarithm: the power table
// rebuilt from its construction rule in long double, its entries that need no
// arithmetic, the series of the stored coefficients against e^f and log2 u in
// long double, and the integer arguments through zelo_exp.
#include "explog/exp.h"
#include "explog/log2.h"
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
// In long double (64 significant bits) e^k 2^(31 - iwl) lies far enough from an
// integer for its floor to be exact.
zelo_t power_rule(int k) {
    if (k == 21) return R(0x7fffffff, 31);
    const long double ek = std::exp(static_cast<long double>(k));
    const unsigned iwl = k <= 0 ? 1u : unsigned(std::floor(k / std::log(2.0L))) + 2u;
    const long double s = std::ldexp(ek, 31 - int(iwl));
    if (k != 0) {
        EXPECT_GT(s - std::floor(s), 1e-6L) << "e^" << k << " too close to an integer to tell";
    }
    return R(uint32_t(int64_t(std::floor(s))), iwl);
}

TEST(ExpTable, RebuiltFromRule) {
    static_assert(sizeof exp_int_pow / sizeof exp_int_pow[0] == 43);
    for (int k = -21; k <= 21; ++k)
        EXPECT_EQ(exp_int_pow[k + 21], power_rule(k)) << "e^" << k;
}

// Entries that need no arithmetic: e^0 is 1; e^-21 * 2^30 = 0.81 truncates to
// zero; e^21 lies beyond 2^30 and is zelo_max.
TEST(ExpTable, EndsAndOne) {
    EXPECT_EQ(exp_int_pow[0], R(0, 1));
    EXPECT_EQ(exp_int_pow[21], R(0x40000000, 1));
    EXPECT_EQ(exp_int_pow[42], R(0x7fffffff, 31));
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

// zelo_exp of the integer k is the entry as stored, with no error bits.
TEST(ExpTable, IntegerArguments) {
    for (int k = -20; k <= 20; ++k) {
        zelo_t x;
        ASSERT_EQ(zelo_init_i(&x, k), 0);
        EXPECT_EQ(zelo_exp(x), exp_int_pow[k + 21]) << "exp(" << k << ")";
        x.err = OVF | UNF | DOM;
        zelo_t want = exp_int_pow[k + 21];
        want.err = OVF | UNF | DOM;
        EXPECT_EQ(zelo_exp(x), want) << "exp(" << k << ") with bits 7";
        // the same integer at word length 31, where it has no fraction bits
        want.err = OVF | UNF;
        EXPECT_EQ(zelo_exp(R(uint32_t(k), 31, OVF | UNF)), want) << "exp(" << k << ") at iwl 31";
    }
}

long double value(zelo_t z) { return std::ldexp(static_cast<long double>(z.mant), int(z.iwl) - 31); }

// The series of the stored coefficients, summed exactly (long double), stays
// within exp's documented 2.7e-7 * max(1, e^f) of e^f for every fraction
// |f| < 1 the reduction leaves; c1 is exactly 1 and every c_i lies within 4 %
// of the Taylor coefficient 1/i! it was fitted from.
TEST(ExpTable, SeriesApproximatesExp) {
    long double fact = 1;
    for (int i = 0; i < 8; ++i) {
        if (i > 0) fact *= i;
        EXPECT_NEAR(value(exp_coef[i]) * fact, 1.0L, 0.04L) << "c" << i;
    }
    EXPECT_EQ(exp_coef[1], R(0x40000000, 1));
    for (int j = -4096; j <= 4096; ++j) {
        const long double f = j / 4096.0L;
        long double sum = 0, p = 1;
        for (int i = 0; i < 8; ++i, p *= f) sum += value(exp_coef[i]) * p;
        const long double e = std::exp(f);
        ASSERT_LE(std::fabs(sum - e), 2.7e-7L * std::fmax(1.0L, e)) << "f = " << f;
    }
}

// log2 u = c0 z + c1 z^3 + c2 z^5 - 1/2 with z = (u - 1/sqrt2) / (u + 1/sqrt2),
// summed exactly with the stored coefficients, stays within log2's documented
// 1.3e-7 on the reduced range 0.5 <= u < 1; the coefficients lie near
// 2/ln 2, 2/(3 ln 2) and 2/(5 ln 2).
TEST(Log2Table, SeriesApproximatesLog2) {
    const long double ln2 = std::log(2.0L);
    EXPECT_NEAR(value(log2_coef[0]), 2 / ln2, 1e-3L);
    EXPECT_NEAR(value(log2_coef[1]), 2 / (3 * ln2), 1e-3L);
    EXPECT_NEAR(value(log2_coef[2]), 2 / (5 * ln2), 0.03L);
    const long double r = std::sqrt(0.5L);
    for (int j = 0; j < 8192; ++j) {
        const long double u = 0.5L + j / 16384.0L;
        const long double z = (u - r) / (u + r);
        const long double s = value(log2_coef[0]) * z + value(log2_coef[1]) * z * z * z +
                              value(log2_coef[2]) * z * z * z * z * z - 0.5L;
        ASSERT_LE(std::fabs(s - std::log2(u)), 1.3e-7L) << "u = " << u;
    }
}

}  // namespace
