// Square root: a case table of exact roots and error bits, and the integer root
// behind every result checked against its definition.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each row holds a label, an input and the expected record, read as mant * 2^(iwl - 31). Error
// bits already on the input stay in the result beside any new ones. For 2, the even word length
// halves 2^30 to 2^29, whose integer root 23170 = 0x5a82 fills the top half of the mantissa.
const Case kSqrt[] = {
    {"1", R(0x40000000, 1), R(0x40000000, 1)},
    {"2: 16 significant bits", R(0x40000000, 2), R(0x5a820000, 1)},
    {"4", R(0x40000000, 3), R(0x40000000, 2)},
    {"-4 takes the domain bit, keeps its bits", R(0xc0000000, 3, OVF), R(0x40000000, 2, OVF | DOM)},
    {"pi", R(0x6487ed51, 2), R(0x716f0000, 1)},
    {"zelo_max", R(0x7fffffff, 31), R(0x5a820000, 16)},
    {"just below 1", R(0x3fffffff, 1), R(0x3fff8000, 1)},
    {"0: {0, 0} with the underflow bit", R(0, 0), R(0, 0, UNF)},
    {"zero keeps its bits", R(0, 17, OVF | DOM), R(0, 0, OVF | UNF | DOM)},
    {"2^-31: its bit shifted out to even the fraction, root 0", R(1, 0, OVF | UNF), R(0, 1, OVF | UNF)},
    {"3 * 2^-31", R(3, 0), R(0x00008000, 1)},
    {"2^-29: 2^-14.5 truncated to 15 fraction bits", R(2, 1), R(0x00008000, 1)},
    {"-2^31: the domain bit of the sign too", R(0x80000000, 31, OVF), R(0, 0, OVF | UNF | DOM)},
    {"root 32766 = 0x7ffe", R(0x3fff0000, 1), R(0x3fff0000, 1)},
    {"raw word length 41: sqrt(2^40) = 2^20", R(0x40000000, 41), R(0x40000000, 21)},
    {"raw word length 65535 saturates", R(0x40000000, 0xffff), R(0x7fffffff, 31, OVF)},
};

TEST(Sqrt, Table) { check_table(zelo_sqrt, "sqrt", kSqrt); }

// The integer root R of the prepared mantissa A satisfies R^2 <= A < (R+1)^2.
TEST(Sqrt, IntegerRootIsExact) {
    Rng rng(13);
    for (int i = 0; i < 200000; ++i) {
        zelo_t a = rng.record();
        if (a.mant <= 0) continue;
        uint64_t A = uint32_t(a.mant);
        unsigned iw = a.iwl;
        // The exponent iw - 31 must be even for its half to be whole, so an even iw grows by one
        // while A is halved, dropping its lowest bit.
        if ((iw & 1u) == 0) { A >>= 1; ++iw; }
        if (A == 0) continue;
        zelo_t r = zelo_sqrt(a);
        // undo normalization: R = value * 2^(31 - (iw + 31) / 2)
        double Rv = std::ldexp(zelo_tod(r), 31 - int((iw + 31) / 2));
        uint64_t R = uint64_t(Rv);
        // The cast drops any fraction, so this check keeps a non-integer Rv from passing the
        // bounds below as its truncated value.
        ASSERT_EQ(double(R), Rv) << to_string(a);
        ASSERT_LE(R * R, A) << to_string(a);
        ASSERT_GT((R + 1) * (R + 1), A) << to_string(a);
    }
    // Values one below a square expose a root rounded up: 46340^2 - 1 must give 46339, and
    // 0x3fff0000 = 32767^2 - 1 must give 32766.
    for (uint64_t A : {0x3fffffffull, 0x7fffffffull, 1ull, 2ull, 3ull, 0x3fff0000ull, 46340ull * 46340ull - 1}) {
        // The helper R has to be called before the local R hides it.
        zelo_t r = zelo_sqrt(R(uint32_t(A), 1));
        uint64_t R = uint64_t(std::ldexp(zelo_tod(r), 31 - 16));
        EXPECT_TRUE(R * R <= A && (R + 1) * (R + 1) > A) << A;
    }
}

}  // namespace
