// The shared constant records against the values they stand for, computed in
// long double: pi and its binary multiples truncated, the others rounded to
// nearest, as their comments say; and the exported constants are the same records.
#include "core/constants.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zelo::detail;

// v * 2^(31 - iwl), truncated toward zero or rounded to nearest.
int32_t scaled(long double v, unsigned iwl, bool round) {
    long double s = std::ldexp(v, 31 - int(iwl));
    return int32_t(round ? std::llround(s) : (long long)s);
}

TEST(Constants, PiAndItsMultiplesAreTruncated) {
    const long double pi = 3.14159265358979323846264338327950288L;
    EXPECT_EQ(kQuarterPi, R(uint32_t(scaled(pi / 4, 0, false)), 0));
    EXPECT_EQ(kHalfPi, R(uint32_t(scaled(pi / 2, 1, false)), 1));
    EXPECT_EQ(kPi, R(uint32_t(scaled(pi, 2, false)), 2));
    EXPECT_EQ(kTwoPi, R(uint32_t(scaled(2 * pi, 3, false)), 3));
    EXPECT_EQ(kMinusHalfPi, zelo_neg(kHalfPi));
    EXPECT_EQ(kFourOverPi, R(uint32_t(scaled(4 / pi, 1, false)), 1));
}

TEST(Constants, OthersAreRounded) {
    EXPECT_EQ(kInvSqrt2, R(uint32_t(scaled(std::sqrt(0.5L), 0, true)), 0));
    EXPECT_EQ(kLn2, R(uint32_t(scaled(std::log(2.0L), 0, true)), 0));
    EXPECT_EQ(kLog10Of2, R(uint32_t(scaled(std::log10(2.0L), 0, true)), 0));
    EXPECT_EQ(kHalf, R(0x40000000, 0));
    EXPECT_EQ(kMinusOne, R(0xc0000000, 1));
}

TEST(Constants, ExportedOnesAreTheSameRecords) {
    EXPECT_EQ(kZero, zelo_0);
    EXPECT_EQ(kOne, zelo_1);
    EXPECT_EQ(kPi, zelo_pi);
    EXPECT_EQ(kMin, zelo_min);
    EXPECT_EQ(kMax, zelo_max);
}

}  // namespace
