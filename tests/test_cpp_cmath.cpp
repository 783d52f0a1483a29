// The <cmath> functions composed in the C++ layer: their exact cases and the
// symmetries their construction promises. Accuracy elsewhere: sweep_cpp.cpp.
#include "support.h"

#include <zelo.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zelo::number;

bool same(number a, zelo_t b) { return a.mant() == b.mant && a.iwl() == b.iwl && a.err() == b.err; }

// value * 2^k through the word length, when the result stays a valid record
bool scaled_copy(number x, int k, number &out) {
    int iwl = int(x.iwl()) + k;
    if (iwl < 0 || iwl > 31) return false;
    out = number::from_mask(x.mant(), static_cast<uint16_t>(iwl));
    return true;
}

TEST(CppCmath, Trunc) {
    struct Row { zelo_t x, want; };
    const Row rows[] = {
        {R(0x58000000, 2), R(0x40000000, 2)},       // 2.75 -> 2
        {R(0xa8000000, 2, 3), R(0xc0000000, 2, 3)}, // -2.75 -> -2, error set kept
        {R(0xe0000000, 0), R(0, 0)},                // -0.25 -> 0
        {R(0x80000000, 31), R(0x80000000, 31)},
        {R(0x7fffffff, 31), R(0x7fffffff, 31)},
    };
    for (const Row &row : rows) EXPECT_TRUE(same(trunc(number(row.x)), row.want)) << to_string(row.x);
}

TEST(CppCmath, Atan2Axes) {
    struct Row { zelo_t y, x, want; };
    const Row rows[] = {
        {R(0, 1), R(0x50000000, 3), R(0, 0)},
        {R(0, 17), R(0xb0000000, 3), R(0x6487ed51, 2)},          // zelo_pi
        {R(0x50000000, 3), R(0, 0), R(0x6487ed51, 1)},           // pi/2
        {R(0xb0000000, 3), R(0, 5), R(0x9b7812af, 1)},           // -pi/2
        {R(0, 1, 1), R(0, 9, 2), R(0, 0, 7)},                    // undefined: domain bit
        {R(0x40000000, 1, 1), R(0x40000000, 1, 2), R(0x6487ed51, 0, 3)}, // atan(1), both error sets
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(to_string(row.y) + " " + to_string(row.x));
        EXPECT_TRUE(same(atan2(number(row.y), number(row.x)), row.want)) << to_string(atan2(number(row.y), number(row.x)).record());
    }
}

// The operands are scaled by one power of two before anything is computed,
// so every exact common scaling gives the same record; the quadrant follows
// the signs.
TEST(CppCmath, Atan2ScaleAndQuadrants) {
    Rng rng(1414);
    for (int i = 0; i < 20000; ++i) {
        number y = rng.record(), x = rng.record();
        y.clear_errors();
        x.clear_errors();
        number r = atan2(y, x);
        ASSERT_LE(std::fabs(r.to_double()), 3.1415926536) << to_string(y.record()) << to_string(x.record());
        if (y.mant() != 0 && x.mant() != 0) { // the signs choose the quadrant; a tiny angle may vanish
            const double half_pi = zelo_tod(R(0x6487ed51, 1)), a = std::fabs(r.to_double());
            if (r.mant() != 0) {
                EXPECT_EQ(r.mant() < 0, y.mant() < 0) << to_string(y.record()) << to_string(x.record());
            }
            // on either side of pi/2, within the sum's alignment (two units at word length 2)
            EXPECT_TRUE(x.mant() < 0 ? a >= half_pi - 4e-9 : a <= half_pi + 4e-9) << to_string(y.record()) << to_string(x.record());
        }
        int k = int(rng.next() % 9) - 4;
        number ys, xs;
        if (scaled_copy(y, k, ys) && scaled_copy(x, k, xs)) {
            EXPECT_TRUE(same(atan2(ys, xs), r.record())) << to_string(y.record()) << to_string(x.record()) << k;
        }
    }
}

TEST(CppCmath, Hypot) {
    EXPECT_TRUE(same(hypot(number(3), number(4)), R(0x50000000, 3)));
    EXPECT_TRUE(same(hypot(number(-5), number(12)), R(0x68000000, 4)));
    EXPECT_TRUE(same(hypot(number(R(0xa0000000, 5, 1)), number(R(0, 3, 4))), R(0x60000000, 5, 5))); // |-12|, normalized
    EXPECT_TRUE(same(hypot(number::min(), number(0)), R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    EXPECT_TRUE(same(hypot(number::max(), number::max()), R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    EXPECT_TRUE(same(hypot(number(0), number(0)), R(0, 1)));
    Rng rng(1732);
    for (int i = 0; i < 20000; ++i) {
        number x = rng.record(), y = rng.record();
        number h = hypot(x, y);
        EXPECT_TRUE(same(hypot(y, x), h.record()) && same(hypot(-x, y), h.record()) && same(hypot(x, -y), h.record()))
            << to_string(x.record()) << to_string(y.record());
        EXPECT_EQ(h.err() & ~7u, (x.err() | y.err()) & ~7u);
    }
}

TEST(CppCmath, Exp2) {
    for (int n = -31; n <= 30; ++n) {
        number r = exp2(number(n));
        EXPECT_EQ(r.to_double(), std::ldexp(1.0, n)) << n;
        EXPECT_EQ(r.err(), 0u) << n;
    }
    EXPECT_TRUE(same(exp2(number(31)), R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    EXPECT_TRUE(same(exp2(number(1000)), R(0x7fffffff, 31, ZELO_ERR_OVERFLOW)));
    EXPECT_TRUE(same(exp2(number(-34)), R(0, 0, ZELO_ERR_UNDERFLOW)));
    EXPECT_TRUE(same(exp2(number(R(0x60000000, 3, ZELO_ERR_DOMAIN))), R(0x40000000, 7, ZELO_ERR_DOMAIN))); // 2^6
    EXPECT_TRUE(same(exp2(number::min()), R(0, 0, ZELO_ERR_UNDERFLOW)));
}

TEST(CppCmath, Cbrt) {
    for (int n = -1024; n <= 1024; ++n) {
        number r = cbrt(number(n * n * n));
        EXPECT_TRUE(same(r, number(n).record())) << n << ": " << to_string(r.record());
    }
    EXPECT_TRUE(same(cbrt(number(R(0, 17, 2))), R(0, 17, 2)));
    EXPECT_TRUE(same(cbrt(number(R(0x40000000, 4, 4))), R(0x40000000, 2, 4))); // cbrt(8) = 2, error set carried
    Rng rng(1259);
    for (int i = 0; i < 20000; ++i) {
        number x = rng.record();
        if (x.mant() == INT32_MIN) continue;
        number r = cbrt(x);
        EXPECT_TRUE(same(cbrt(-x), (-r).record())) << to_string(x.record());
        EXPECT_EQ(r.mant() < 0, x.mant() < 0);
    }
}

// Raw records beyond word length 31 lie outside the model; the compositions
// still return (the sanitizer builds check that no step is undefined).
TEST(CppCmath, AnyRecordReturns) {
    const uint32_t mants[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0x40000000, 0xc0000001};
    const unsigned iwls[] = {0, 1, 30, 31, 32, 33, 62, 100, 1000, 65535};
    for (uint32_t m : mants) {
        for (unsigned i : iwls) {
            for (uint32_t m2 : mants) {
                number x = R(m, i, 0xffff), y = R(m2, iwls[(m2 + i) % 10]);
                (void)atan2(x, y), (void)hypot(x, y), (void)atan2(y, x), (void)hypot(y, x);
            }
            number x = R(m, i);
            (void)exp2(x), (void)cbrt(x), (void)trunc(x);
        }
    }
}

} // namespace
