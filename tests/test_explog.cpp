// Exponential, base-2, natural and common logarithms, power: case tables of
// exact results, range answers, and the answers for inputs outside the model.
#include "support.h"

#include <gtest/gtest.h>

namespace {

struct UnCase { const char *name; zelo_t x, want; };
struct BinCase { const char *name; zelo_t x, y, want; };

void check(zelo_t (*fn)(zelo_t), const char *fname, const UnCase &c) {
    EXPECT_EQ(fn(c.x), c.want) << fname << ": " << c.name << "  x=" << to_string(c.x);
}
void check(zelo_t (*fn)(zelo_t, zelo_t), const char *fname, const BinCase &c) {
    EXPECT_EQ(fn(c.x, c.y), c.want) << fname << ": " << c.name << "  x=" << to_string(c.x)
                                    << " y=" << to_string(c.y);
}

constexpr zelo_t kExpOver = R(0x7fffffff, 31, ZELO_ERR_OVERFLOW);
constexpr zelo_t kExpUnder = R(0, 0, ZELO_ERR_UNDERFLOW);
constexpr zelo_t kOne = R(0x40000000, 1);
constexpr zelo_t kE20 = R(0x73ac222c, 29);   // e^20 at word length 29, normalized

// ---------------------------------------------------------------- exponential

const UnCase kExp[] = {
    {"0 at word length 9 with bits 7", R(0, 9, 7), R(0x40000000, 1, 7)},
    {"0 at word length 0", R(0, 0), kOne},
    {"0 at word length 31 with overflow bit", R(0, 31, 1), R(0x40000000, 1, 1)},
    {"smallest positive 2^-31, below 1 because c0 is", R(1, 0), R(0x3fffff28, 1)},
    {"largest negative -2^-31", R(0xffffffff, 0), R(0x3fffff26, 1)},
    {"1: the unnormalized table entry", R(0x40000000, 1), R(0x2b7e1516, 3)},
    {"-1", R(0xc0000000, 1), R(0x178b5636, 1)},
    {"0.5 carries the argument's domain bit", R(0x40000000, 0, 4), R(0x6984a6a0, 1, 4)},
    {"20 exactly", R(0x50000000, 5), R(0x39d61116, 30)},
    {"20 with bits 3: the entry with the bits", R(0x50000000, 5, 3), R(0x39d61116, 30, 3)},
    {"20 at word length 6 (unnormalized argument)", R(0x28000000, 6, 7), R(0x39d61116, 30, 7)},
    {"10.5: fraction truncated to 2^-14", R(0x54000000, 4), R(0x46ed509a, 16)},
    {"20.5 is e^20", R(0x52000000, 5), kE20},
    {"20.6931473-: last argument giving e^20", R(1388693607, 5), kE20},
    {"20.6931473+: final product saturates", R(1388693608, 5), kExpOver},
    {"20.6931473+ with domain bit", R(1388693608, 5, 4), R(0x7fffffff, 31, 5)},
    {"just below 21 saturates", R(0x53ffffff, 5), kExpOver},
    {"just below 21 with domain bit", R(0x53ffffff, 5, 4), R(0x7fffffff, 31, 5)},
    {"21", R(0x54000000, 5), kExpOver},
    {"21 with domain bit: both bits", R(0x54000000, 5, 4), R(0x7fffffff, 31, 5)},
    {"25 with bits 7", R(0x64000000, 5, 7), R(0x7fffffff, 31, 7)},
    {"zelo_max", R(0x7fffffff, 31), kExpOver},
    {"-20 exactly", R(0xb0000000, 5), R(0x00000002, 1)},
    {"-19.5: e^-19 is 6 units, shifted by S's word length", R(0xb2000000, 5), R(0x00000002, 1)},
    {"-20.25 underflows", R(0xaf000000, 5), kExpUnder},
    {"just below -20 underflows", R(0xafffffff, 5), kExpUnder},
    {"-21 underflows", R(0xac000000, 5), kExpUnder},
    {"-21 with bits 5: underflow bit added", R(0xac000000, 5, 5), R(0, 0, 7)},
    {"zelo_min underflows", R(0x80000000, 31), kExpUnder},
    // The mantissa -2^31 below word length 31 is an integer: -2^(iwl), read from the table.
    {"-1 as mantissa -2^31 at word length 0", R(0x80000000, 0, 6), R(0x178b5636, 1, 6)},
    {"-2 as mantissa -2^31 at word length 1", R(0x80000000, 1), R(0x08a95551, 1)},
    {"-16 as mantissa -2^31 at word length 4", R(0x80000000, 4), R(0x00000078, 1)},
    {"-32 as mantissa -2^31 at word length 5", R(0x80000000, 5), kExpUnder},
};

TEST(Exp, Table) { for (const auto &c : kExp) check(zelo_exp, "exp", c); }

// Word lengths above 31 (raw records only): every non-zero value lies far
// outside -20 ... 21, so a zero mantissa gives exactly 1 and any other the
// overflow or underflow answer by its sign, with the argument's bits.
const UnCase kExpWide[] = {
    {"0 at word length 32", R(0, 32), kOne},
    {"0 at word length 40 with bits 7", R(0, 40, 7), R(0x40000000, 1, 7)},
    {"0 at word length 65535", R(0, 65535), kOne},
    {"1 at word length 32", R(1, 32), kExpOver},
    {"2^30 at word length 40 with domain bit", R(0x40000000, 40, 4), R(0x7fffffff, 31, 5)},
    {"max at word length 65535", R(0x7fffffff, 65535), kExpOver},
    {"-1 at word length 32", R(0xffffffff, 32), kExpUnder},
    {"-2^31 at word length 65535 with bits 1", R(0x80000000, 65535, 1), R(0, 0, 3)},
};

TEST(Exp, WordLengthAbove31) { for (const auto &c : kExpWide) check(zelo_exp, "exp", c); }

// Just above 20 the sum S of the series falls below 1 (c0 < 1), and the final
// product with e^20 at word length 30 keeps only S's integer part; S is taken
// as 1 there, so the whole window from 20 up to about 20.6931473 is e^20 with
// the argument's bits.
TEST(Exp, WindowAbove20IsE20) {
    const unsigned errs[] = {0, 4, 3, 7};
    for (uint32_t m = 0x50000001; m <= 0x50000020; ++m)
        for (unsigned e : errs)
            EXPECT_EQ(zelo_exp(R(m, 5, e)), R(0x73ac222c, 29, e)) << std::hex << "mant 0x" << m << " err " << e;
    // One fraction unit above 20 at every word length that has a fraction.
    for (unsigned w = 5; w <= 30; ++w) {
        uint32_t m = (20u << (31 - w)) + 1u;
        EXPECT_EQ(zelo_exp(R(m, w, 4)), R(0x73ac222c, 29, 4)) << "20 + 2^(w-31), w = " << w;
    }
    // Sampled over the whole window at word length 5, up to 1388693607.
    Rng rng(41);
    for (int i = 0; i < 20000; ++i) {
        uint32_t m = 0x50000001u + uint32_t(rng.next() % (1388693607u - 0x50000000u));
        unsigned e = unsigned(rng.next() & 7);
        ASSERT_EQ(zelo_exp(R(m, 5, e)), R(0x73ac222c, 29, e)) << std::hex << "mant 0x" << m;
    }
}

// ------------------------------------------------------------------- log2

const UnCase kLog2[] = {
    {"0 at word length 5 with bits 3", R(0, 5, 3), R(0x80000000, 31, 7)},
    {"0 at word length 0", R(0, 0), R(0x80000000, 31, 4)},
    {"0 at word length 31 with bits 7", R(0, 31, 7), R(0x80000000, 31, 7)},
    {"1 at word length 2 with bits 3", R(0x20000000, 2, 3), R(0, 0, 3)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"1 at word length 31 with bits 7", R(1, 31, 7), R(0, 0, 7)},
    {"-1 with bits 3: the domain bit added", R(0xc0000000, 1, 3), R(0, 0, 7)},
    {"2", R(0x40000000, 2), R(0x40000018, 1)},
    {"0.5 (way B)", R(0x40000000, 0), R(0xc0000018, 1)},
    {"0.25 (way C)", R(0x20000000, 0), R(0xbffffff0, 2)},
    {"1/sqrt2: z is 0", R(0x5a82799a, 0), R(0xe0000000, 1)},
    {"pi", R(0x6487ed51, 2), R(0x69b21ce8, 1)},
    {"-2 with bits 3", R(0xc0000000, 2, 3), R(0x40000018, 1, 7)},
    {"2^27 keeps four bits: 27.5", R(0x40000000, 28), R(0x6e000000, 5)},
    {"2^28: 28.5", R(0x40000000, 29), R(0x72000000, 5)},
    {"2^29 at word length 30 saturates", R(0x40000000, 30), R(0x7fffffff, 31, 5)},
    {"word length 30, largest mantissa", R(0x7fffffff, 30), R(0x7fffffff, 31, 5)},
    {"word length 30, 2^29 + 1", R(0x40000001, 30), R(0x7fffffff, 31, 5)},
    {"2 written at word length 31: normalized first", R(2, 31), R(0x40000018, 1)},
    {"2^30 at word length 31", R(0x40000000, 31), R(0x45e44536, 6, 1)},
    {"zelo_max", R(0x7fffffff, 31), R(0x45e44536, 6, 1)},
    {"2^-31: reciprocal's divisor vanishes", R(1, 0), R(0xba1bbaca, 6, 5)},
    {"2^-30: reciprocal saturates", R(2, 0), R(0xba1bbaca, 6, 1)},
    {"3 * 2^-31: reciprocal saturates", R(3, 0), R(0xba1bbaca, 6, 1)},
    {"2^-29: reciprocal saturates", R(4, 0), R(0xba1bbaca, 6, 1)},
    {"7 * 2^-31: reciprocal saturates", R(7, 0), R(0xba1bbaca, 6, 1)},
    {"2^-28: -28.5", R(8, 0), R(0x8e000000, 5)},
};

TEST(Log2, Table) { for (const auto &c : kLog2) check(zelo_log2, "log2", c); }

// The argument is normalized before its reduction: a value held with headroom
// (as the constructors build it) has the logarithm of the same value
// normalized, and so is as accurate as the normalized argument's.
struct UnnormalizedCase { const char *name; zelo_t x, normalized; double log2; };
const UnnormalizedCase kLog2Unnormalized[] = {
    {"3 as zelo_init_i builds it", R(0x30000000, 3), R(0x60000000, 2), 1.584962500721156},
    {"2 at word length 3", R(0x20000000, 3), R(0x40000000, 2), 1.0},
    {"2 at word length 30", R(4, 30), R(0x40000000, 2), 1.0},
    {"2 at word length 31", R(2, 31), R(0x40000000, 2), 1.0},
    {"1.0001 at word length 2 with bits 1", R(0x2000d1b7, 2, 1), R(0x4001a36e, 1, 1), 1.4426229e-4},
    {"-3 at word length 17 with bits 2", R(0xffff4000, 17, 2), R(0xa0000000, 2, 2), 1.584962500721156},
    {"1000 as zelo_init_i builds it", R(0x3e800000, 11), R(0x7d000000, 10), 9.965784284662087},
    {"1000 at word length 20", R(0x001f4000, 20), R(0x7d000000, 10), 9.965784284662087},
};

TEST(Log2, NormalizesItsArgument) {
    for (const auto &c : kLog2Unnormalized) {
        zelo_t r = zelo_log2(c.x);
        EXPECT_EQ(r, zelo_log2(c.normalized)) << c.name;
        EXPECT_NEAR(zelo_tod(r), c.log2, 2e-6) << c.name;
    }
    Rng rng(44);
    for (int i = 0; i < 50000; ++i) {
        zelo_t x = rng.record(), n = x;
        zelo_min_iwl(&n);
        ASSERT_EQ(zelo_log2(x), zelo_log2(n)) << to_string(x);
        ASSERT_EQ(zelo_pow(x, zelo_1), zelo_pow(n, zelo_1)) << to_string(x);
    }
}

// The mantissa -2^31 is taken at its true magnitude 2^(iwl), {0x40000000, iwl + 1}
// below word length 31 and {0x7fffffff, 31} at 31, always with the domain bit.
const UnCase kLog2MinMant[] = {
    {"-1 as {0x80000000, 0}: log2 of 1, keeping the domain bit", R(0x80000000, 0, 3), R(0, 0, 7)},
    {"-2 as {0x80000000, 1} with bits 3: as log2(-2)", R(0x80000000, 1, 3), R(0x40000018, 1, 7)},
    {"-2^28 as {0x80000000, 28}: 28.5 with domain", R(0x80000000, 28), R(0x72000000, 5, 4)},
    {"-2^29 as {0x80000000, 29}: word length 30 saturates", R(0x80000000, 29), R(0x7fffffff, 31, 5)},
    {"-2^30 as {0x80000000, 30}: word length 31", R(0x80000000, 30), R(0x45e44536, 6, 5)},
    {"zelo_min: as zelo_max, with domain", R(0x80000000, 31), R(0x45e44536, 6, 5)},
};

TEST(Log2, MantissaMin) { for (const auto &c : kLog2MinMant) check(zelo_log2, "log2", c); }

// A negative argument gives log2 of its magnitude with the domain bit added.
TEST(Log2, NegativeIsMagnitudeWithDomainBit) {
    Rng rng(42);
    for (int i = 0; i < 20000; ++i) {
        zelo_t x = rng.normalized();
        if (x.mant == 0 || x.mant == int32_t(0x80000000u)) continue;
        zelo_t pos = x, neg = x;
        pos.mant = x.mant < 0 ? -x.mant : x.mant;
        neg.mant = -pos.mant;
        zelo_t want = zelo_log2(pos);
        want.err = uint16_t(want.err | ZELO_ERR_DOMAIN);
        ASSERT_EQ(zelo_log2(neg), want) << to_string(neg);
    }
}

// ------------------------------------------------------- natural and common

const UnCase kLn[] = {
    {"0 with bits 3", R(0, 5, 3), R(0, 1, 7)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"-1 with bits 5", R(0xc0000000, 1, 5), R(0, 0, 5)},
    {"2", R(0x40000000, 2), R(0x2c5c860e, 1)},
    {"0.5", R(0x40000000, 0), R(0xd3a37a12, 1)},
    {"10", R(0x50000000, 4), R(0x49aec6ed, 2)},
    {"-2 with bits 3", R(0xc0000000, 2, 3), R(0x2c5c860e, 1, 7)},
    {"zelo_max", R(0x7fffffff, 31), R(0x60e3f3d6, 5, 1)},
    // log2 saturates to {max, 31}; ln 2 shifted right by 31 is 0.
    {"word length 30: log2 saturated, product 0", R(0x40000000, 30), R(0, 1, 5)},
    {"-2 as mantissa -2^31 with bits 3", R(0x80000000, 1, 3), R(0x2c5c860e, 1, 7)},
};

const UnCase kLog10[] = {
    {"0 with bits 3", R(0, 5, 3), R(0, 1, 7)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"2", R(0x40000000, 2), R(0x13441357, 1)},
    {"0.5", R(0x40000000, 0), R(0xecbbecb7, 1)},
    {"10: not exactly 1", R(0x50000000, 4), R(0x3ffffffc, 1)},
    {"-2 with bits 3", R(0xc0000000, 2, 3), R(0x13441357, 1, 7)},
    {"zelo_max", R(0x7fffffff, 31), R(0x5428706c, 4, 1)},
    {"word length 30: log2 saturated, product 0", R(0x40000000, 30), R(0, 1, 5)},
    {"-2 as mantissa -2^31 with bits 3", R(0x80000000, 1, 3), R(0x13441357, 1, 7)},
};

TEST(Log, Table) { for (const auto &c : kLn) check(zelo_log, "log", c); }
TEST(Log10, Table) { for (const auto &c : kLog10) check(zelo_log10, "log10", c); }

// ln x = (ln 2) * log2 x and log10 x = (log10 2) * log2 x, constant first.
TEST(Log, ScalesLog2) {
    const zelo_t ln2 = R(0x58b90bfc, 0), lg2 = R(0x268826a1, 0);
    Rng rng(43);
    for (int i = 0; i < 20000; ++i) {
        zelo_t x = rng.record();
        zelo_t l = zelo_log2(x);
        ASSERT_EQ(zelo_log(x), zelo_mul(ln2, l)) << to_string(x);
        ASSERT_EQ(zelo_log10(x), zelo_mul(lg2, l)) << to_string(x);
    }
}

// ------------------------------------------------------------------ power

const BinCase kPow[] = {
    {"2^3", R(0x40000000, 2), R(0x60000000, 2), R(0x7ffffef4, 3)},
    {"2^0.5", R(0x40000000, 2), R(0x40000000, 0), R(0x5a827a72, 1)},
    {"4^0.5", R(0x40000000, 3), R(0x40000000, 0), R(0x7fffff24, 1)},
    {"2^-3", R(0x40000000, 2), R(0xa0000000, 2), R(0x07ffffe0, 1)},
    {"2^1", R(0x40000000, 2), R(0x40000000, 1), R(0x7fffff30, 1)},
    {"pi^1", R(0x6487ed51, 2), R(0x40000000, 1), R(0x6487ece0, 2)},
    {"(-2)^2: magnitude, domain bit from log2", R(0xc0000000, 2), R(0x40000000, 2), R(0x400000ac, 3, 4)},
    {"(-2)^3 is +8", R(0xc0000000, 2), R(0x60000000, 2), R(0x7ffffef4, 3, 4)},
    {"(-2)^0.5", R(0xc0000000, 2), R(0x40000000, 0), R(0x5a827a72, 1, 4)},
    {"(-1)^3: 1 with the domain bit of log2(-1)", R(0xc0000000, 1), R(0x60000000, 2), R(0x40000000, 1, 4)},
    {"(-1)^0.5", R(0xc0000000, 1), R(0x40000000, 0), R(0x40000000, 1, 4)},
    {"0^3: 1 with the domain bit of log2(0)", R(0, 1), R(0x60000000, 2), R(0x40000000, 1, 4)},
    {"0^0", R(0, 1), R(0, 1), R(0x40000000, 1, 4)},
    {"0^(2^29) at word length 30", R(0, 1), R(0x40000000, 30), R(0x40000000, 1, 4)},
    {"0^y, y >= 0 at word length 31: overflow", R(0, 1), R(0x40000000, 31), R(0x7fffffff, 31, 5)},
    {"0^y, y < 0 at word length 31: underflow", R(0, 1), R(0xc0000000, 31), R(0, 0, 7)},
    {"2^0 with bits 3 and 2", R(0x40000000, 2, 3), R(0, 1, 2), R(0x40000000, 1, 3)},
    {"2^0 with the zero at word length 0", R(0x40000000, 2), R(0, 0), kOne},
    {"pi^0", R(0x6487ed51, 2), R(0, 1), kOne},
    {"(-3)^0 with bits 1", R(0xa0000000, 2, 1), R(0, 1), R(0x40000000, 1, 5)},
    {"2^0 with the zero at word length 31", R(0x40000000, 2), R(0, 31), kExpOver},
    // ln 0.5 is negative at word length 1: P saturates to zelo_min.
    {"0.5^0 with the zero at word length 31", R(0x40000000, 0), R(0, 31), R(0, 0, 3)},
    // ln 1 is {0, 0}: word lengths 31 and 0 fit, P is 0.
    {"1^0 with the zero at word length 31", R(0x40000000, 1), R(0, 31), kOne},
    {"10^10 overflows", R(0x50000000, 4), R(0x50000000, 4), kExpOver},
    {"(-10)^10: overflow answer, domain bit of log2", R(0xb0000000, 4), R(0x50000000, 4), R(0x7fffffff, 31, 5)},
    {"(-10)^10.5: overflow answer plus domain bit", R(0xb0000000, 4), R(0x54000000, 4), R(0x7fffffff, 31, 5)},
    {"10^-10 underflows", R(0x50000000, 4), R(0xb0000000, 4), kExpUnder},
    {"2^(2^30): P saturates", R(0x40000000, 2), R(0x40000000, 31), kExpOver},
    {"2^(-2^30): P saturates", R(0x40000000, 2), R(0xc0000000, 31), R(0, 0, 3)},
};

TEST(Pow, Table) { for (const auto &c : kPow) check(zelo_pow, "pow", c); }

// Base with mantissa -2^31: log2 takes it at its true magnitude, so
// {0x80000000, 1} is -2 and {0x80000000, 0} is -1; exponents at word lengths
// above 31 have no fraction and make P saturate.
const BinCase kPowOpen[] = {
    {"-2 as mantissa -2^31, ^2", R(0x80000000, 1), R(0x40000000, 2), R(0x400000ac, 3, 4)},
    {"-2 as mantissa -2^31, ^3", R(0x80000000, 1), R(0x60000000, 2), R(0x7ffffef4, 3, 4)},
    {"-2 as mantissa -2^31, ^0.5", R(0x80000000, 1), R(0x40000000, 0), R(0x5a827a72, 1, 4)},
    {"-1 as mantissa -2^31, ^3", R(0x80000000, 0), R(0x60000000, 2), R(0x40000000, 1, 4)},
    {"-1 as mantissa -2^31, ^0.5", R(0x80000000, 0), R(0x40000000, 0), R(0x40000000, 1, 4)},
    {"zelo_min^1: ln is about 24.2", R(0x80000000, 31), R(0x40000000, 1), R(0x7fffffff, 31, 5)},
    {"zelo_min^-1", R(0x80000000, 31), R(0xc0000000, 1), R(0, 0, 7)},
    {"zelo_min^0", R(0x80000000, 31), R(0, 1), R(0x40000000, 1, 5)},
    {"2^y, y = 1 at word length 40", R(0x40000000, 2), R(1, 40), kExpOver},
    {"2^y, y = -1 at word length 40", R(0x40000000, 2), R(0xffffffff, 40), R(0, 0, 3)},
    {"(-2)^y, y = 2^30 at word length 32", R(0xc0000000, 2), R(0x40000000, 32), R(0x7fffffff, 31, 5)},
};

TEST(Pow, OpenInputs) { for (const auto &c : kPowOpen) check(zelo_pow, "pow", c); }

}  // namespace
