// The shared constant records against the values they stand for, computed in
// long double: pi and its binary multiples truncated, the others rounded to
// nearest, as their comments say; and the exported constants hold their values.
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

// The exported constants, and the C++ layer's constexpr copies, against the
// records their values make: 0 at word length 0, 1 and pi normalized (pi
// truncated), -2^31 and 2^31 - 1 at word length 31, all without error bits.
TEST(Constants, ExportedOnesHoldTheirValues) {
    const long double pi = 3.14159265358979323846264338327950288L;
    const zelo_t zero = R(0, 0), one = R(uint32_t(scaled(1, 1, false)), 1),
                 pi_rec = R(uint32_t(scaled(pi, 2, false)), 2), min = R(uint32_t(scaled(-2147483648.0L, 31, false)), 31),
                 max = R(uint32_t(scaled(2147483647, 31, false)), 31);
    ASSERT_EQ(one, R(0x40000000, 1));
    ASSERT_EQ(min, R(0x80000000, 31));
    const struct { const char *name; zelo_t exported, cxx, want; } rows[] = {
        {"zelo_0", zelo_0, zelo::number::zero().record(), zero},
        {"zelo_1", zelo_1, zelo::number::one().record(), one},
        {"zelo_pi", zelo_pi, zelo::number::pi().record(), pi_rec},
        {"zelo_min", zelo_min, zelo::number::min().record(), min},
        {"zelo_max", zelo_max, zelo::number::max().record(), max},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.exported, r.want) << r.name;
        EXPECT_EQ(r.cxx, r.want) << r.name << " in zelo.hpp";
    }
}

}  // namespace
