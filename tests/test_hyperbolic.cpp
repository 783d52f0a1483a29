// Hyperbolic sine, cosine and tangent: case tables of exact results, the
// window just above 20, the saturated answers, and inputs outside the model.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HypCase { const char *name; zelo_t x, sinh, cosh, tanh; };

void check(const HypCase &c) {
    EXPECT_EQ(zelo_sinh(c.x), c.sinh) << "sinh: " << c.name << "  x=" << to_string(c.x);
    EXPECT_EQ(zelo_cosh(c.x), c.cosh) << "cosh: " << c.name << "  x=" << to_string(c.x);
    EXPECT_EQ(zelo_tanh(c.x), c.tanh) << "tanh: " << c.name << "  x=" << to_string(c.x);
}

constexpr zelo_t kOne = R(0x40000000, 1);
constexpr zelo_t kMinusOne = R(0xc0000000, 1);
constexpr zelo_t kHalfE20 = R(0x73ac222c, 28);       // e^20 / 2
constexpr zelo_t kMinusHalfE20 = R(0x8c53ddd4, 28);  // -e^20 / 2
constexpr zelo_t kSaturated = R(0, 1, ZELO_ERR_OVERFLOW | ZELO_ERR_UNDERFLOW);
constexpr zelo_t kTanhSaturated = R(0x40000000, 1, ZELO_ERR_OVERFLOW | ZELO_ERR_UNDERFLOW);

// Rows with all three functions known.
const HypCase kHyp[] = {
    {"0", R(0, 1), R(0, 1), kOne, R(0, 0)},
    // e^0 is exactly 1, with the argument's bits
    {"0 at word length 5 with bits 3", R(0, 5, 3), R(0, 1, 3), R(0x40000000, 1, 3), R(0, 0, 3)},
    {"1", R(0x40000000, 1), R(0x4b367f14, 1), R(0x62c1d544, 1), R(0x30bdf56c, 1)},
    {"-1", R(0xc0000000, 1), R(0xb4c980ec, 1), R(0x62c1d544, 1), R(0xcf420a94, 1)},
    {"5", R(0x50000000, 3), R(0x4a34059c, 7), R(0x4a35bf2c, 7), R(0x3ffe8300, 1)},
    {"10: e^-10 vanishes in the alignment", R(0x50000000, 4), R(0x560a773c, 14), R(0x560a773c, 14), kOne},
    {"20", R(0x50000000, 5), kHalfE20, kHalfE20, kOne},
    {"-20", R(0xb0000000, 5), kMinusHalfE20, kHalfE20, kMinusOne},
    {"20.5: e^-20.5 underflows", R(0x52000000, 5), R(0x73ac222c, 28, 2), R(0x73ac222c, 28, 2),
     R(0x40000000, 1, 2)},
    {"-20.5", R(0xae000000, 5), R(0x8c53ddd4, 28, 2), R(0x73ac222c, 28, 2), R(0xc0000000, 1, 2)},
    {"21", R(0x54000000, 5), kSaturated, kSaturated, kTanhSaturated},
    {"-21", R(0xac000000, 5), kSaturated, kSaturated, kTanhSaturated},
    {"25", R(0x64000000, 5), kSaturated, kSaturated, kTanhSaturated},
    {"-25", R(0x9c000000, 5), kSaturated, kSaturated, kTanhSaturated},
    {"20.6931473+: e^x saturates", R(1388693608, 5), kSaturated, kSaturated, kTanhSaturated},
    {"zelo_max", R(0x7fffffff, 31), kSaturated, kSaturated, kTanhSaturated},
};

TEST(Hyperbolic, Table) { for (const auto &c : kHyp) check(c); }

struct UnCase { const char *name; zelo_t x, want; };

const UnCase kSinhCosh[] = {
    {"sinh 0.5", R(0x40000000, 0), R(0x2159a033, 1)},
    {"cosh 0.5", R(0x40000000, 0), R(0x482b066c, 1)},
};
const UnCase kTanh[] = {
    {"0.25", R(0x20000000, 0), R(0x0facbf48, 1)},
    {"0.5", R(0x40000000, 0), R(0x1d9353c4, 1)},
    {"-0.5", R(0xc0000000, 0), R(0xe26cac3c, 1)},
    {"2", R(0x40000000, 2), R(0x3db2a0bc, 1)},
    {"-5", R(0xb0000000, 3), R(0xc0017d00, 1)},
    {"10.25: not yet 1", R(0x52000000, 4), R(0x3fffc000, 1)},
    {"15", R(0x78000000, 4), kOne},
    {"19", R(0x4c000000, 5), kOne},
};

TEST(Sinh, Table) { EXPECT_EQ(zelo_sinh(kSinhCosh[0].x), kSinhCosh[0].want) << kSinhCosh[0].name; }
TEST(Cosh, Table) { EXPECT_EQ(zelo_cosh(kSinhCosh[1].x), kSinhCosh[1].want) << kSinhCosh[1].name; }
TEST(Tanh, Table) {
    for (const auto &c : kTanh) EXPECT_EQ(zelo_tanh(c.x), c.want) << "tanh: " << c.name;
}

// From 20 up to about 20.6931473, e^|x| is e^20 and e^-|x| underflows: sinh and
// cosh are +-e^20/2, tanh is +-1, all with the underflow bit and the argument's.
TEST(Hyperbolic, WindowAbove20) {
    const unsigned errs[] = {0, 4, 1};
    auto window = [&](uint32_t m, unsigned w) {
        for (unsigned e : errs) {
            zelo_t x = R(m, w, e), nx = R(0u - m, w, e);
            zelo_t half = R(0x73ac222c, 28, 2 | e), mhalf = R(0x8c53ddd4, 28, 2 | e);
            EXPECT_EQ(zelo_sinh(x), half) << "sinh " << to_string(x);
            EXPECT_EQ(zelo_cosh(x), half) << "cosh " << to_string(x);
            EXPECT_EQ(zelo_tanh(x), R(0x40000000, 1, 2 | e)) << "tanh " << to_string(x);
            EXPECT_EQ(zelo_sinh(nx), mhalf) << "sinh " << to_string(nx);
            EXPECT_EQ(zelo_cosh(nx), half) << "cosh " << to_string(nx);
            EXPECT_EQ(zelo_tanh(nx), R(0xc0000000, 1, 2 | e)) << "tanh " << to_string(nx);
        }
    };
    // just above 20, where the series sum falls below 1
    for (uint32_t m = 0x50000001; m <= 0x5000000d; ++m) window(m, 5);
    for (uint32_t m : {0x50000100u, 0x50800000u, 0x52000000u, 1388693607u}) window(m, 5);
    for (unsigned w = 6; w <= 30; ++w) window((20u << (31 - w)) + 1u, w);
}

// From about 10.4 on, e^|x| has word length 16 and e^-|x| vanishes in the
// alignment: tanh is exactly +-1, with the argument's bits (both exponentials
// carry them for a fractional argument).
TEST(Tanh, ExactlyOneFrom10_5To20) {
    Rng rng(52);
    for (int i = 0; i < 5000; ++i) {
        uint64_t r = rng.next();
        uint32_t m = 0x2a000000u + uint32_t((r >> 32) % (0x50000000u - 0x2a000000u));   // [10.5, 20) at iwl 5
        unsigned e = unsigned(r & 7);
        EXPECT_EQ(zelo_tanh(R(m, 5, e)), R(0x40000000, 1, e)) << std::hex << "mant 0x" << m;
        EXPECT_EQ(zelo_tanh(R(0u - m, 5, e)), R(0xc0000000, 1, e)) << std::hex << "mant -0x" << m;
    }
}

// Inputs outside the model. The mantissa -2^31 is negated at its true
// magnitude, so it has the values of the same number held otherwise: zelo_min
// saturates as -25 does, and {0x80000000, 0} is -1.
const HypCase kHypOpen[] = {
    {"zelo_min", R(0x80000000, 31), kSaturated, kSaturated, kTanhSaturated},
    {"-1 as mantissa -2^31 at word length 0", R(0x80000000, 0), R(0xb4c980ec, 1), R(0x62c1d544, 1),
     R(0xcf420a94, 1)},
    // Word lengths above 31: zero is exactly 0; any other value saturates.
    {"0 at word length 40 with bits 7", R(0, 40, 7), R(0, 1, 7), R(0x40000000, 1, 7), R(0, 0, 7)},
    {"1 at word length 40", R(1, 40), kSaturated, kSaturated, kTanhSaturated},
    {"-1 at word length 40", R(0xffffffff, 40), kSaturated, kSaturated, kTanhSaturated},
};

TEST(Hyperbolic, OpenInputs) { for (const auto &c : kHypOpen) check(c); }

// The mantissa -2^31 at word length w <= 30 is -2^w, which ordinary arithmetic
// produces (floor(-1.5) is {0x80000000, 1}): it has the hyperbolic functions of
// -2^w held as {0xc0000000, w + 1}.
TEST(Hyperbolic, MinimumMantissaIsItsValue) {
    for (unsigned w = 0; w <= 30; ++w)
        for (unsigned e : {0u, 2u, 5u}) {
            zelo_t x = R(0x80000000, w, e), same = R(0xc0000000, w + 1, e);
            EXPECT_EQ(zelo_sinh(x), zelo_sinh(same)) << "w = " << w;
            EXPECT_EQ(zelo_cosh(x), zelo_cosh(same)) << "w = " << w;
            EXPECT_EQ(zelo_tanh(x), zelo_tanh(same)) << "w = " << w;
        }
    zelo_t m2;
    zelo_init_i(&m2, -2);
    zelo_t f = zelo_floor(R(0xa0000000, 1));   // floor(-1.5)
    EXPECT_EQ(f, R(0x80000000, 1));
    EXPECT_EQ(zelo_sinh(f), zelo_sinh(m2));
    EXPECT_LT(zelo_tod(zelo_sinh(f)), -3.6);
}

// cosh is even and tanh odd exactly wherever the argument has a negation and
// nothing saturates; sinh is odd up to the one bit that the final product
// truncates toward minus infinity.
TEST(Hyperbolic, Symmetry) {
    Rng rng(51);
    for (int i = 0; i < 20000; ++i) {
        zelo_t x = rng.normalized();
        if (x.mant == int32_t(0x80000000u)) continue;
        zelo_t nx = zelo_neg(x);
        ASSERT_EQ(zelo_cosh(x), zelo_cosh(nx)) << to_string(x);
        zelo_t s = zelo_sinh(x), ns = zelo_sinh(nx), t = zelo_tanh(x);
        if (s.err & ZELO_ERR_OVERFLOW) continue;   // both saturate to the same {0, 1}
        ASSERT_EQ(zelo_tanh(nx), zelo_neg(t)) << to_string(x);
        ASSERT_EQ(ns.err, s.err) << to_string(x);
        ASSERT_LE(std::fabs(zelo_tod(s) + zelo_tod(ns)), std::ldexp(1.0, int(s.iwl) - 31)) << to_string(x);
    }
}

}  // namespace
