// The <cmath> functions composed in the C++ layer: their exact cases and the
// symmetries their construction promises, and the exact ones against double
// (every record of word length 0 ... 31 is a double exactly). Accuracy of the
// others: sweep_cpp.cpp.
#include "support.h"

#include <zelo.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <unordered_set>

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
                (void)fmod(x, y), (void)remainder(x, y), (void)fmod(y, x), (void)remainder(y, x);
                (void)nextafter(x, y), (void)nextafter(y, x), (void)fdim(x, y), (void)copysign(x, y);
                (void)std::hash<number>{}(x);
            }
            number x = R(m, i);
            (void)exp2(x), (void)cbrt(x), (void)trunc(x), (void)fabs(x), (void)lround(x), (void)lrint(x);
            int e;
            (void)frexp(x, &e), (void)ldexp(x, -70000), (void)ldexp(x, 70000), (void)ldexp(x, 3);
        }
    }
}

// Every record of word length 0 ... 31 is a double; these functions are exact,
// so their values equal double's on random pairs (error sets, merged from both
// operands, checked alongside).
TEST(CppCmath, ExactFunctionsAgreeWithDouble) {
    Rng rng(2718);
    for (int i = 0; i < 50000; ++i) {
        const number x = rng.record(), y = rng.record();
        const double dx = x.to_double(), dy = y.to_double();
        const unsigned both = x.err() | y.err();
        SCOPED_TRACE(to_string(x.record()) + " " + to_string(y.record()));
        if (y.mant() != 0) {
            const number f = fmod(x, y), r = remainder(x, y);
            ASSERT_EQ(f.to_double(), std::fmod(dx, dy));
            ASSERT_EQ(r.to_double(), std::remainder(dx, dy));
            ASSERT_EQ(f.err(), both);
            ASSERT_EQ(r.err(), both);
            ASSERT_TRUE(same(f, f.normalized().record()));
        }
        const number c = copysign(x, y);
        if (!(x.mant() == INT32_MIN && x.iwl() == 31)) {
            ASSERT_EQ(c.to_double(), std::copysign(dx, y.mant() < 0 ? -1.0 : 1.0));
            ASSERT_EQ(c.err(), both);
            ASSERT_EQ(fabs(x).to_double(), std::fabs(dx));
        }
        ASSERT_EQ(lround(x), std::lround(dx));
        ASSERT_EQ(llround(x), std::llround(dx));
        ASSERT_EQ(lrint(x), std::lrint(dx)); // the default rounding mode: ties to even
        ASSERT_EQ(llrint(x), std::llrint(dx));
        int e = 1234, de = 0;
        const number m = frexp(x, &e);
        ASSERT_EQ(m.to_double(), std::frexp(dx, &de));
        ASSERT_EQ(e, de);
        ASSERT_EQ(m.err(), x.err());
        const int n = int(rng.next() % 81) - 40;
        const double want = std::ldexp(dx, n);
        const number l = ldexp(x, n);
        if (std::fabs(want) < 0x1p31 && want == std::ldexp(std::floor(std::ldexp(dx, n + 31)), -31)) {
            ASSERT_EQ(l.to_double(), want) << n; // exact where the result has a word length 0 ... 31
            ASSERT_EQ(l.err(), x.err());
        }
        ASSERT_TRUE(same(scalbn(x, n), l.record()));
        // on one word length, operator< is the exact order
        const number z = number::from_mask(static_cast<int32_t>(rng.next()), x.record().iwl);
        ASSERT_EQ(fmin(x, z).to_double(), std::fmin(dx, z.to_double()));
        ASSERT_EQ(fmax(x, z).to_double(), std::fmax(dx, z.to_double()));
        ASSERT_EQ(fmin(x, y).err(), both);
        ASSERT_EQ(fmax(x, y).err(), both);
    }
}

// The edges each function states.
TEST(CppCmath, ExactFunctionEdges) {
    // records written as zelo_t convert to number; plain lookup, since
    // argument-dependent lookup on zelo_t finds nothing in namespace zelo
    using zelo::copysign, zelo::fabs, zelo::fdim, zelo::fmax, zelo::fmin, zelo::fmod, zelo::frexp, zelo::ldexp,
        zelo::nextafter, zelo::remainder, zelo::llround, zelo::lround;
    struct Row { const char *name; number got; zelo_t want; };
    int e = 99;
    const Row rows[] = {
        {"fabs -2^31 at word length 5: 2^5, one word length up", fabs(R(0x80000000, 5, UNF)), R(0x40000000, 6, UNF)},
        {"fabs zelo_min saturates", fabs(number::min()), R(0x7fffffff, 31, OVF)},
        {"fabs -0.1", fabs(R(0xf999999a, 1)), R(0x06666666, 1)},
        {"fmin tie: the first", fmin(R(0x40000000, 1, UNF), R(0x20000000, 2, DOM)), R(0x40000000, 1, UNF | DOM)},
        {"fmax keeps the other's DOMAIN", fmax(number(3), R(0, 0, DOM)), R(0x30000000, 3, DOM)},
        {"fdim 5 - 3", fdim(number(5), number(3)), (number(5) - number(3)).record()},
        {"fdim 3 - 5: zero", fdim(number(3), R(0x50000000, 3, UNF)), R(0, 0, UNF)},
        {"fdim saturates", fdim(number::max(), number::min()), R(0x7fffffff, 31, OVF)},
        {"copysign zelo_min, +", copysign(number::min(), number(1)), R(0x7fffffff, 31, OVF)},
        {"copysign 1.5, -0.1", copysign(number(1.5), R(0xf999999a, 1, DOM)), R(0xd0000000, 2, DOM)},
        {"fmod by zero", fmod(number(5), R(0, 7, UNF)), R(0, 0, UNF | DOM)},
        {"remainder by zero", remainder(number(5), number(0)), R(0, 0, DOM)},
        {"fmod 2^30 by 2^-31", fmod(R(0x40000000, 31), R(1, 0)), R(0, 0)},
        {"fmod -2^31 by 3", fmod(number::min(), number(3)), R(0xc0000000, 2)},       // -2147483648 = -715827882 * 3 - 2
        {"remainder -2^31 by 3", remainder(number::min(), number(3)), R(0x40000000, 1)}, // ... = -715827883 * 3 + 1
        {"remainder tie to even 2.5 / 1", remainder(number(2.5), number(1)), R(0x20000000, 1)},
        {"remainder tie to even 3.5 / 1", remainder(number(3.5), number(1)), R(0xe0000000, 1)},
        {"fmod a huge divisor", fmod(R(0x12345678, 0), R(0x40000000, 31)), R(0x12345678, 0)},
        {"ldexp to 2^30", ldexp(number(1), 30), R(0x40000000, 31)},
        {"ldexp past 2^31 saturates", ldexp(number(-1), 32), R(0x80000000, 31, OVF)},
        {"ldexp vanishes", ldexp(number(R(0x40000000, 0, DOM)), -32), R(0, 0, DOM | UNF)},
        {"ldexp floors at word length 0", ldexp(number(-1), -40), R(0xffffffff, 0)},
        {"ldexp INT_MIN", ldexp(number(7), INT_MIN), R(0, 0, UNF)},
        {"ldexp INT_MAX", ldexp(number(7), INT_MAX), R(0x7fffffff, 31, OVF)},
        {"ldexp zero", ldexp(R(0, 9, DOM), 5), R(0, 9, DOM)},
        {"frexp -2^31", frexp(number::min(), &e), R(0xc0000000, 0)},
        {"frexp zero", frexp(R(0, 17, OVF), nullptr), R(0, 0, OVF)},
        {"nextafter up", nextafter(number(1), number(2)), R(0x40000001, 1)},
        {"nextafter down", nextafter(number(1), number(0)), R(0x3fffffff, 1)},
        {"nextafter equal values: y", nextafter(R(0x40000000, 1, UNF), R(0x20000000, 2, DOM)), R(0x20000000, 2, UNF | DOM)},
        {"nextafter exact order, not the coarse one", nextafter(R(0x40000001, 1), R(0x20000000, 2)), R(0x40000000, 1)},
        {"nextafter past the largest mantissa", nextafter(R(0x7fffffff, 3), number(9)), R(0x40000000, 4)},
        {"nextafter below -2^31", nextafter(R(0x80000000, 3), number(-9)), R(0xbfffffff, 4)},
        {"nextafter zelo_max up", nextafter(number::max(), R(0x40000000, 40)), R(0x7fffffff, 31, OVF)},
        {"nextafter zelo_min down", nextafter(number::min(), R(0xc0000000, 40)), R(0x80000000, 31, OVF)},
        {"nextafter may pass a finer y", nextafter(R(0, 31), number(0.5)), R(1, 31)},
    };
    for (const Row &row : rows) EXPECT_TRUE(same(row.got, row.want)) << row.name << ": " << to_string(row.got.record());
    EXPECT_EQ(e, 32);
    EXPECT_EQ(lround(number(2.5)), 3);
    EXPECT_EQ(lround(number(-2.5)), -3);
    EXPECT_EQ(lrint(number(2.5)), 2);
    EXPECT_EQ(lrint(number(-3.5)), -4);
    EXPECT_EQ(lround(R(0x7fffffff, 30)), 1L << 30); // 2^30 - 1/2 rounds up past the record's range
    EXPECT_EQ(llround(number::min()), -2147483648LL);
    EXPECT_EQ(llround(R(0x40000000, 40)), long(std::min<long long>(1LL << 39, LONG_MAX)));
}

// isnan, isinf and isfinite read the error set; exactly one of them holds.
TEST(CppCmath, ClassificationByErrorSet) {
    struct Row { unsigned err; bool nan, inf; };
    const Row rows[] = {{0, false, false},       {UNF, false, false},       {OVF, false, true},
                        {OVF | UNF, false, true}, {DOM, true, false},        {DOM | OVF, true, false},
                        {7, true, false},         {0x10, false, false}};
    for (const Row &row : rows) {
        const number x = R(0x40000000, 1, row.err);
        EXPECT_EQ(isnan(x), row.nan) << row.err;
        EXPECT_EQ(isinf(x), row.inf) << row.err;
        EXPECT_EQ(isfinite(x), !row.nan && !row.inf) << row.err;
    }
    EXPECT_TRUE(isinf(number(1) / number(0)) || isnan(number(1) / number(0)));
    EXPECT_TRUE(isnan(sqrt(number(-1))));
    EXPECT_TRUE(isinf(number::max() + number::max()));
    EXPECT_TRUE(isfinite(number(0.5)));
}

// std::clamp uses operator< and returns one of the records unchanged.
TEST(CppCmath, StdClamp) {
    const number lo = R(0xc0000000, 1, UNF), hi = R(0x50000000, 3, DOM);
    EXPECT_TRUE(same(std::clamp(number(7), lo, hi), hi.record()));
    EXPECT_TRUE(same(std::clamp(number(-7), lo, hi), lo.record()));
    EXPECT_TRUE(same(std::clamp(number(0.5), lo, hi), number(0.5).record()));
}

// a == b implies equal hashes, on random pairs, on equal values at different
// word lengths, and on values that compare equal at the coarser resolution.
TEST(CppCmath, HashConsistentWithEquality) {
    const std::hash<number> h;
    Rng rng(4242);
    int equal_pairs = 0;
    for (int i = 0; i < 200000; ++i) {
        const number a = rng.record();
        const number b = i % 2 ? number(rng.record()) : number(number::from_mask(static_cast<int32_t>(rng.next()), static_cast<uint16_t>(rng.next() % 32)));
        const number n = a.normalized();
        // three bits coarser: equal at that resolution, the value truncated
        const number up = a.iwl() <= 28 ? number::from_mask(a.mant() >> 3, static_cast<uint16_t>(a.iwl() + 3)) : a;
        EXPECT_EQ(h(a), h(n)) << to_string(a.record());
        if (a == up) {
            EXPECT_EQ(h(a), h(up)) << to_string(a.record());
        }
        if (a == b) {
            ++equal_pairs;
            EXPECT_EQ(h(a), h(b)) << to_string(a.record()) << to_string(b.record());
        }
        EXPECT_EQ(h(a), h(number(R(uint32_t(a.mant()), a.iwl(), 0)))); // error sets are not compared
    }
    EXPECT_GT(equal_pairs, 20);
    // usable as a key: equal values meet
    std::unordered_set<number> s{number(1), number(2.5), number(-3)};
    EXPECT_EQ(s.count(number::from_mask(0x20000000, 2)), 1u); // 1 at word length 2
    EXPECT_EQ(s.count(number(-3)), 1u);
}

} // namespace
