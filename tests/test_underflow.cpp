// UNDERFLOW for a result that lost its bits to the format's resolution: a table
// of products, quotients and elementary functions whose operands or
// intermediates are cut down by a pre-shift, an alignment or a coarse
// reduction, beside results that lose nothing worth a bit; then the product's
// and the quotient's rule over random pairs of records. Every result is also
// checked against its true value in long double: with the bit it is off by
// more than 0.1 % of max(1, |true|) (the exported product and quotient flag
// from about 0.2 %), without it within 1 % or two units of its last place.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using ld = long double;

ld value(zelo_t z) { return std::ldexp(static_cast<ld>(z.mant), int(z.iwl) - 31); }

// |r - t| relative to max(1, |t|), and whether r is within the promise of a
// result without UNDERFLOW.
ld off(zelo_t r, ld t) { return std::fabs(value(r) - t) / std::max(ld(1), std::fabs(t)); }
bool close(zelo_t r, ld t) {
    return off(r, t) <= 1e-2L || std::fabs(value(r) - t) <= std::ldexp(ld(2), int(r.iwl) - 31);
}

// A decimal as zelo_init_d builds it, and normalized (zelo_min_iwl).
zelo_t built(double x) {
    zelo_t z;
    zelo_init_d(&z, x);
    return z;
}
zelo_t D(double x) {
    zelo_t z = built(x);
    zelo_min_iwl(&z);
    return z;
}

enum class Op { Mul, Div, Exp, Log2, Pow };

zelo_t apply(Op op, zelo_t a, zelo_t b) {
    switch (op) {
        case Op::Mul: return zelo_mul(a, b);
        case Op::Div: return zelo_div(a, b);
        case Op::Exp: return zelo_exp(a);
        case Op::Log2: return zelo_log2(a);
        case Op::Pow: return zelo_pow(a, b);
    }
    return zelo_0;
}

ld truth(Op op, zelo_t a, zelo_t b) {
    switch (op) {
        case Op::Mul: return value(a) * value(b);
        case Op::Div: return value(a) / value(b);
        case Op::Exp: return std::exp(value(a));
        case Op::Log2: return std::log2(value(a));
        case Op::Pow: return std::pow(value(a), value(b));
    }
    return 0;
}

struct LossCase {
    const char *name;
    Op op;
    zelo_t a, b, want;
};

const zelo_t kNone = zelo_0;   // the second operand of a one-argument function

const LossCase kCases[] = {
    // Lost to a pre-shift: the product's mantissas are each shifted right by the
    // other's word length, so a small factor beside a large one keeps few bits
    // or none.
    {"1000000 * -0.000001 (normalized): -976.5625 for -1", Op::Mul, D(1e6), D(-1e-6), R(0x85ee0000, 10, UNF)},
    {"1000000 * -0.000001 as zelo_init_d builds them: -1953.125", Op::Mul, built(1e6), built(-1e-6),
     R(0x85ee0000, 11, UNF)},
    {"1000000 * 0.000001: 0 for 1", Op::Mul, D(1e6), D(1e-6), R(0, 1, UNF)},
    {"65536 * -0.00001: -8 for -0.655", Op::Mul, D(65536), D(-1e-5), R(0xc0000000, 4, UNF)},
    // Lost to the alignment and the quotient's word length.
    {"1000000 / 100000000: 0 for 0.01", Op::Div, D(1e6), D(1e8), R(0, 1, UNF)},
    {"10000000 / 100000000: 0.0625 for 0.1", Op::Div, D(1e7), D(1e8), R(0x04000000, 1, UNF)},
    {"1000000 / 10000000: 0.09375 for 0.1", Op::Div, D(1e6), D(1e7), R(0x06000000, 1, UNF)},
    {"2^-12 / 2^-11 at word length 20: the dividend vanishes, 0 for 0.5", Op::Div, R(0x00080000, 0),
     R(0x00000001, 20), R(0, 0, UNF)},
    // Lost in an elementary function: exp's final product keeps S to
    // 31 - iwl(e^k) bits, log2's reduction by E = 29 keeps two bits, and the
    // power's exponent 10.5 ln 7 = 20.43 gives e^20.
    {"exp(19.5): 267723450.5 for 294267566", Op::Exp, D(19.5), kNone, R(0x7fa915d4, 28, UNF)},
    {"log2(3e8): 28.5 for 28.16", Op::Log2, D(3e8), kNone, R(0x72000000, 5, UNF)},
    {"pow(7, 10.5): e^20 for 747359260", Op::Pow, D(7), D(10.5), R(0x73ac222c, 29, UNF)},

    // Nothing worth a bit: exact, or as exact as the format allows.
    {"0.00001 * 0.00001: 0 for 1e-10", Op::Mul, D(1e-5), D(1e-5), R(0, 1)},
    {"pi * 2", Op::Mul, zelo_pi, D(2), R(0x6487ed50, 3)},
    {"1.5 * 1.5", Op::Mul, D(1.5), D(1.5), R(0x48000000, 2)},
    {"3 * -2", Op::Mul, D(3), D(-2), R(0xa0000000, 3)},
    {"1000 * 0.001: pre-shift costs 0.055 %", Op::Mul, D(1000), D(0.001), R(0x3ff70000, 1)},
    // 2^-6 shifted right by 21 keeps 5 bits, all of it: the product is exact.
    {"2^20 * 2^-6 with a 5-bit pre-shifted factor, exact", Op::Mul, R(0x40000000, 21), R(0x02000000, 0),
     R(0x40000000, 15)},
    {"100 / 7", Op::Div, D(100), D(7), R(0x72492000, 4)},
    {"1 / 3", Op::Div, D(1), D(3), R(0x15555554, 1)},
    {"1 / 2^30: 0 for 2^-30, within 1 % of 1", Op::Div, R(0x40000000, 1), R(0x40000000, 31), R(0, 1)},
    {"2^-31 / 1: the dividend vanishes, 0 for 2^-31", Op::Div, R(0x00000001, 0), R(0x40000000, 1), R(0, 0)},
    {"exp(9.5): S keeps 17 bits", Op::Exp, D(9.5), kNone, R(0x685f4e52, 14)},
    {"exp(20.001): e^20 for 0.1 % more", Op::Exp, D(20.001), kNone, R(0x73ac222c, 29)},
    {"exp(-19.5): 2^-29 for 3.4e-9, within 1 % of 1", Op::Exp, D(-19.5), kNone, R(0x00000002, 1)},
    {"log2(3e7): E = 25", Op::Log2, D(3e7), kNone, R(0x636445fc, 5)},
    {"pow(1.5, 2.5)", Op::Pow, D(1.5), D(2.5), R(0x582e7e4c, 2)},
};

TEST(Underflow, LostBitsTable) {
    for (const LossCase &c : kCases) {
        zelo_t r = apply(c.op, c.a, c.b);
        EXPECT_EQ(r, c.want) << c.name << "  a=" << to_string(c.a) << " b=" << to_string(c.b);
        ld t = truth(c.op, c.a, c.b);
        if (c.want.err & UNF)
            EXPECT_GT(off(r, t), 1e-3L) << c.name << ": flagged, yet within 0.1 % of " << double(t);
        else
            EXPECT_TRUE(close(r, t)) << c.name << ": no bit, yet off by " << double(off(r, t)) << " of " << double(t);
    }
}

// The decimals above as the constructors and zelo_min_iwl build them.
TEST(Underflow, TableOperands) {
    EXPECT_EQ(D(1e6), R(0x7a120000, 20));
    EXPECT_EQ(built(1e6), R(0x3d090000, 21));
    EXPECT_EQ(D(-1e-6), R(0xfffffbcf, 1));
    EXPECT_EQ(D(1e-5), R(0x000029f1, 1));
    EXPECT_EQ(D(65536), R(0x40000000, 17));
    EXPECT_EQ(D(19.5), R(0x4e000000, 5));
    EXPECT_EQ(D(3e8), R(0x47868c00, 29));
    EXPECT_EQ(D(7), R(0x70000000, 3));
    EXPECT_EQ(D(10.5), R(0x54000000, 4));
}

// A record of magnitude 2^k ... 2^(k+1), k log-uniform in -31 ... 30, either
// sign: normalized (word length k + 1, at least 1) or, below 1, held at word
// length 0 (one more bit).
zelo_t random_record(Rng &rng) {
    uint64_t r = rng.next();
    int k = int(r % 62) - 31;
    bool wl0 = k < 0 && ((r >> 8) & 1) != 0;
    if (k == -31) wl0 = true;   // 2^-31 is below word length 1's last place
    unsigned iwl = k >= 0 ? unsigned(k + 1) : wl0 ? 0u : 1u;
    unsigned top = unsigned(31 - int(iwl) + k);   // the leading bit's position
    uint32_t m = (uint32_t(1) << top) | (uint32_t(r >> 32) & ((uint32_t(1) << top) - 1u));
    return R((r >> 9) & 1 ? uint32_t(-int32_t(m)) : m, iwl);
}

// The rule over random pairs for the product or the quotient: UNDERFLOW (from
// operands without bits) only where the result is off by more than 0.1 % of
// max(1, |true|); without a bit it is within 1 % or two units of its last
// place, or |true| is 2^31 or more. Results with a bit of skip (saturated, or
// a divisor that vanished in alignment) say so themselves and are left out;
// no other bit may appear. Both outcomes must be common in the sample.
template <class Op, class Truth>
void expect_rule(uint64_t seed, const char *sym, Op op, Truth truth, unsigned skip, long min_flagged) {
    Rng rng(seed);
    long flagged = 0, clear = 0;
    for (int i = 0; i < 2000000; ++i) {
        zelo_t a = random_record(rng), b = random_record(rng);
        zelo_t r = op(a, b);
        ld t = truth(value(a), value(b));
        ASSERT_EQ(r.err & ~(UNF | skip), 0u) << to_string(a) << sym << to_string(b);
        if (r.err & skip) continue;
        if (r.err & UNF) {
            ++flagged;
            ASSERT_GT(off(r, t), 1e-3L) << to_string(a) << sym << to_string(b) << " -> " << to_string(r);
        } else {
            ++clear;
            ASSERT_TRUE(close(r, t) || std::fabs(t) >= 2147483648.0L)
                << to_string(a) << sym << to_string(b) << " -> " << to_string(r);
        }
    }
    EXPECT_GT(flagged, min_flagged);
    EXPECT_GT(clear, 1000000);
}

TEST(Underflow, ProductRule) {
    expect_rule(0x10557, " * ", zelo_mul, [](ld x, ld y) { return x * y; }, OVF, 500000);
}

TEST(Underflow, QuotientRule) {
    expect_rule(0x10558, " / ", zelo_div, [](ld x, ld y) { return x / y; }, OVF | DOM, 50000);
}

}  // namespace
