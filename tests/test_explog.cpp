// Exponential, base-2, natural and common logarithms, power: case tables of
// exact results, range answers, and the answers for inputs outside the model.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr zelo_t kExpOver = R(0x7fffffff, 31, OVF);
constexpr zelo_t kExpUnder = R(0, 0, UNF);
constexpr zelo_t kOne = R(0x40000000, 1);
constexpr zelo_t kE20 = R(0x73ac222c, 29);   // e^20 at word length 29, normalized
constexpr zelo_t kE20Lost = R(0x73ac222c, 29, UNF);   // e^20 for a value more than 0.2 % above it

// ---------------------------------------------------------------- exponential

const Case kExp[] = {
    {"0 at word length 9 with bits 7", R(0, 9, OVF | UNF | DOM), R(0x40000000, 1, OVF | UNF | DOM)},
    {"0 at word length 0", R(0, 0), kOne},
    {"0 at word length 31 with overflow bit", R(0, 31, OVF), R(0x40000000, 1, OVF)},
    {"smallest positive 2^-31, below 1 because c0 is", R(1, 0), R(0x3fffff28, 1)},
    {"largest negative -2^-31", R(0xffffffff, 0), R(0x3fffff26, 1)},
    {"1: the unnormalized table entry", R(0x40000000, 1), R(0x2b7e1516, 3)},
    {"-1", R(0xc0000000, 1), R(0x178b5636, 1)},
    {"0.5 carries the argument's domain bit", R(0x40000000, 0, DOM), R(0x6984a6a0, 1, DOM)},
    {"20 exactly", R(0x50000000, 5), R(0x39d61116, 30)},
    {"20 with bits 3: the entry with the bits", R(0x50000000, 5, OVF | UNF), R(0x39d61116, 30, OVF | UNF)},
    {"20 at word length 6 (unnormalized argument)", R(0x28000000, 6, OVF | UNF | DOM), R(0x39d61116, 30, OVF | UNF | DOM)},
    {"10.5: fraction truncated to 2^-14", R(0x54000000, 4), R(0x46ed509a, 16)},
    {"20.00215: e^20 is 0.2157 % below e^x", R(0x50023603, 5), kE20},
    {"20.00216: e^20 is 0.2157 % below e^x, underflow", R(0x50023604, 5), kE20Lost},
    {"20.5 is e^20, 39 % below e^20.5: underflow", R(0x52000000, 5), kE20Lost},
    {"20.6931473-: last argument giving e^20, half of e^x: underflow", R(1388693607, 5), kE20Lost},
    {"20.6931473+: final product saturates", R(1388693608, 5), kExpOver},
    {"20.6931473+ with domain bit", R(1388693608, 5, DOM), R(0x7fffffff, 31, OVF | DOM)},
    {"just below 21 saturates", R(0x53ffffff, 5), kExpOver},
    {"just below 21 with domain bit", R(0x53ffffff, 5, DOM), R(0x7fffffff, 31, OVF | DOM)},
    {"21", R(0x54000000, 5), kExpOver},
    {"21 with domain bit: both bits", R(0x54000000, 5, DOM), R(0x7fffffff, 31, OVF | DOM)},
    {"25 with bits 7", R(0x64000000, 5, OVF | UNF | DOM), R(0x7fffffff, 31, OVF | UNF | DOM)},
    {"zelo_max", R(0x7fffffff, 31), kExpOver},
    {"-20 exactly", R(0xb0000000, 5), R(0x00000002, 1)},
    {"-19.5: e^-19 is 6 units, shifted by S's word length", R(0xb2000000, 5), R(0x00000002, 1)},
    {"-20.25 underflows", R(0xaf000000, 5), kExpUnder},
    {"just below -20 underflows", R(0xafffffff, 5), kExpUnder},
    {"-21 underflows", R(0xac000000, 5), kExpUnder},
    {"-21 with bits 5: underflow bit added", R(0xac000000, 5, OVF | DOM), R(0, 0, OVF | UNF | DOM)},
    {"zelo_min underflows", R(0x80000000, 31), kExpUnder},
    // The mantissa -2^31 below word length 31 is an integer: -2^(iwl), read from the table.
    {"-1 as mantissa -2^31 at word length 0", R(0x80000000, 0, UNF | DOM), R(0x178b5636, 1, UNF | DOM)},
    {"-2 as mantissa -2^31 at word length 1", R(0x80000000, 1), R(0x08a95551, 1)},
    {"-16 as mantissa -2^31 at word length 4", R(0x80000000, 4), R(0x00000078, 1)},
    {"-32 as mantissa -2^31 at word length 5", R(0x80000000, 5), kExpUnder},
};

TEST(Exp, Table) { check_table(zelo_exp, "exp", kExp); }

// Just above 20 the sum S of the series falls below 1 (c0 < 1), and the final
// product with e^20 at word length 30 keeps only S's integer part; S is taken
// as 1 there, so the whole window from 20 up to about 20.6931473 is e^20 with
// the argument's bits. From where that product lost more than about 0.2 % of
// e^x on (20.00216), it adds UNDERFLOW: a result with the bit is more than
// 0.1 % below e^x, one without within 1 %, and the bit, once set, stays.
TEST(Exp, WindowAbove20IsE20) {
    const unsigned errs[] = {0, 4, 3, 7};
    for (uint32_t m = 0x50000001; m <= 0x50000020; ++m)
        for (unsigned e : errs)
            EXPECT_EQ(zelo_exp(R(m, 5, e)), R(0x73ac222c, 29, e)) << std::hex << "mant 0x" << m << " err " << e;
    // One fraction unit above 20 at every word length that has a fraction.
    for (unsigned w = 5; w <= 30; ++w) {
        uint32_t m = (20u << (31 - w)) + 1u;
        EXPECT_EQ(zelo_exp(R(m, w, DOM)), R(0x73ac222c, 29, DOM)) << "20 + 2^(w-31), w = " << w;
    }
    // Sampled over the whole window at word length 5, up to 1388693607.
    Rng rng(41);
    uint32_t last_clear = 0, first_lost = 0xffffffffu;
    for (int i = 0; i < 20000; ++i) {
        uint32_t m = 0x50000001u + uint32_t(rng.next() % (1388693607u - 0x50000000u));
        unsigned e = unsigned(rng.next() & 7);
        zelo_t r = zelo_exp(R(m, 5, e));
        if ((e & UNF) == 0 && (r.err & UNF) != 0) {
            ASSERT_EQ(r, R(0x73ac222c, 29, e | UNF)) << std::hex << "mant 0x" << m;
            first_lost = std::min(first_lost, m);
        } else {
            ASSERT_EQ(r, R(0x73ac222c, 29, e)) << std::hex << "mant 0x" << m;
            if ((e & UNF) == 0) last_clear = std::max(last_clear, m);
        }
        if (e & UNF) continue;
        long double ex = std::exp(std::ldexp(static_cast<long double>(m), -26));
        long double off = (ex - std::ldexp(static_cast<long double>(r.mant), int(r.iwl) - 31)) / ex;
        if (r.err & UNF)
            ASSERT_GT(off, 1e-3L) << std::hex << "mant 0x" << m;
        else
            ASSERT_LE(off, 1e-2L) << std::hex << "mant 0x" << m;
    }
    EXPECT_LT(last_clear, first_lost) << "the bit sets from one argument on";
    EXPECT_GT(last_clear, 0x50000000u);
    EXPECT_LT(first_lost, 0x51000000u);
}

// ------------------------------------------------------------------- log2

const Case kLog2[] = {
    {"0 at word length 5 with bits 3", R(0, 5, OVF | UNF), R(0x80000000, 31, OVF | UNF | DOM)},
    {"0 at word length 0", R(0, 0), R(0x80000000, 31, DOM)},
    {"0 at word length 31 with bits 7", R(0, 31, OVF | UNF | DOM), R(0x80000000, 31, OVF | UNF | DOM)},
    {"1 at word length 2 with bits 3", R(0x20000000, 2, OVF | UNF), R(0, 0, OVF | UNF)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"1 at word length 31 with bits 7", R(1, 31, OVF | UNF | DOM), R(0, 0, OVF | UNF | DOM)},
    {"-1 with bits 3: the domain bit added", R(0xc0000000, 1, OVF | UNF), R(0, 0, OVF | UNF | DOM)},
    {"2", R(0x40000000, 2), R(0x40000018, 1)},
    {"0.5 (way B)", R(0x40000000, 0), R(0xc0000018, 1)},
    {"0.25 (way C)", R(0x20000000, 0), R(0xbffffff0, 2)},
    {"1/sqrt2: z is 0", R(0x5a82799a, 0), R(0xe0000000, 1)},
    {"pi", R(0x6487ed51, 2), R(0x69b21ce8, 1)},
    {"-2 with bits 3", R(0xc0000000, 2, OVF | UNF), R(0x40000018, 1, OVF | UNF | DOM)},
    // The reduction by the word length E keeps 31 - E bits: from E = 26 on the
    // result carries UNDERFLOW (from 30 on it saturates).
    {"2^24: E = 25, 24.04", R(0x40000000, 25), R(0x60298abc, 5)},
    {"2^25: E = 26, 25.04 with underflow", R(0x40000000, 26), R(0x64298abc, 5, UNF)},
    {"2^27 keeps four bits: 27.5 for 27, underflow", R(0x40000000, 28), R(0x6e000000, 5, UNF)},
    {"2^28: 28.5 for 28, underflow", R(0x40000000, 29), R(0x72000000, 5, UNF)},
    {"2^29 - 2^-2: 28.5 for 29, underflow", R(0x7fffffff, 29), R(0x72000000, 5, UNF)},
    {"2^29 at word length 30 saturates", R(0x40000000, 30), R(0x7fffffff, 31, OVF | DOM)},
    {"word length 30, largest mantissa", R(0x7fffffff, 30), R(0x7fffffff, 31, OVF | DOM)},
    {"word length 30, 2^29 + 1", R(0x40000001, 30), R(0x7fffffff, 31, OVF | DOM)},
    {"2 written at word length 31: normalized first", R(2, 31), R(0x40000018, 1)},
    {"2^30 at word length 31", R(0x40000000, 31), R(0x45e44536, 6, OVF)},
    {"zelo_max", R(0x7fffffff, 31), R(0x45e44536, 6, OVF)},
    {"2^-31: reciprocal's divisor vanishes", R(1, 0), R(0xba1bbaca, 6, OVF | DOM)},
    {"2^-30: reciprocal saturates", R(2, 0), R(0xba1bbaca, 6, OVF)},
    {"3 * 2^-31: reciprocal saturates", R(3, 0), R(0xba1bbaca, 6, OVF)},
    {"2^-29: reciprocal saturates", R(4, 0), R(0xba1bbaca, 6, OVF)},
    {"7 * 2^-31: reciprocal saturates", R(7, 0), R(0xba1bbaca, 6, OVF)},
    {"2^-24: reciprocal at E = 25, -24.04", R(0x80, 0), R(0x9fd67544, 5)},
    {"2^-25: reciprocal at E = 26, -25.04 with underflow", R(0x40, 0), R(0x9bd67544, 5, UNF)},
    {"2^-28: -28.5 for -28, underflow", R(8, 0), R(0x8e000000, 5, UNF)},
};

TEST(Log2, Table) { check_table(zelo_log2, "log2", kLog2); }

// The argument is normalized before its reduction: a value held with headroom
// (as the constructors build it) has the logarithm of the same value
// normalized, and so is as accurate as the normalized argument's.
struct UnnormalizedCase { const char *name; zelo_t x, normalized; double log2; };
const UnnormalizedCase kLog2Unnormalized[] = {
    {"3 as zelo_init_i builds it", R(0x30000000, 3), R(0x60000000, 2), 1.584962500721156},
    {"2 at word length 3", R(0x20000000, 3), R(0x40000000, 2), 1.0},
    {"2 at word length 30", R(4, 30), R(0x40000000, 2), 1.0},
    {"2 at word length 31", R(2, 31), R(0x40000000, 2), 1.0},
    {"1.0001 at word length 2 with bits 1", R(0x2000d1b7, 2, OVF), R(0x4001a36e, 1, OVF), 1.4426229e-4},
    {"-3 at word length 17 with bits 2", R(0xffff4000, 17, UNF), R(0xa0000000, 2, UNF), 1.584962500721156},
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
        want.err = uint16_t(want.err | DOM);
        ASSERT_EQ(zelo_log2(neg), want) << to_string(neg);
    }
}

// ------------------------------------------------------- natural and common

const Case kLn[] = {
    {"0 with bits 3", R(0, 5, OVF | UNF), R(0, 1, OVF | UNF | DOM)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"-1 with bits 5", R(0xc0000000, 1, OVF | DOM), R(0, 0, OVF | DOM)},
    {"2", R(0x40000000, 2), R(0x2c5c860e, 1)},
    {"0.5", R(0x40000000, 0), R(0xd3a37a12, 1)},
    {"10", R(0x50000000, 4), R(0x49aec6ed, 2)},
    {"-2 with bits 3", R(0xc0000000, 2, OVF | UNF), R(0x2c5c860e, 1, OVF | UNF | DOM)},
    {"zelo_max", R(0x7fffffff, 31), R(0x60e3f3d6, 5, OVF)},
    // log2 saturates to {max, 31}; ln 2 shifted right by 31 is 0.
    {"word length 30: log2 saturated, product 0", R(0x40000000, 30), R(0, 1, OVF | DOM)},
    {"-2 as mantissa -2^31 with bits 3", R(0x80000000, 1, OVF | UNF), R(0x2c5c860e, 1, OVF | UNF | DOM)},
};

const Case kLog10[] = {
    {"0 with bits 3", R(0, 5, OVF | UNF), R(0, 1, OVF | UNF | DOM)},
    {"1", R(0x40000000, 1), R(0, 0)},
    {"2", R(0x40000000, 2), R(0x13441357, 1)},
    {"0.5", R(0x40000000, 0), R(0xecbbecb7, 1)},
    {"10: not exactly 1", R(0x50000000, 4), R(0x3ffffffc, 1)},
    {"-2 with bits 3", R(0xc0000000, 2, OVF | UNF), R(0x13441357, 1, OVF | UNF | DOM)},
    {"zelo_max", R(0x7fffffff, 31), R(0x5428706c, 4, OVF)},
    {"word length 30: log2 saturated, product 0", R(0x40000000, 30), R(0, 1, OVF | DOM)},
    {"-2 as mantissa -2^31 with bits 3", R(0x80000000, 1, OVF | UNF), R(0x13441357, 1, OVF | UNF | DOM)},
};

TEST(Log, Table) { check_table(zelo_log, "log", kLn); }
TEST(Log10, Table) { check_table(zelo_log10, "log10", kLog10); }

// ln x and log10 x against long double, within the documented 1.4e-7 *
// max(1, |true|) for normalized 2^-8 <= x < 2^9; on every record, normalized
// or not, of either sign, with any bits, they raise exactly the error bits
// log2 x raises (each is log2 x times a constant below 1).
TEST(Log, AgreesWithLongDoubleAndLog2sBits) {
    Rng rng(43);
    for (int i = 0; i < 20000; ++i) {
        const zelo_t x = rng.record();
        const unsigned bits = zelo_log2(x).err;
        ASSERT_EQ(zelo_log(x).err, bits) << to_string(x);
        ASSERT_EQ(zelo_log10(x).err, bits) << to_string(x);
        zelo_t y = R(uint32_t(x.mant) & 0x7fffffffu, x.iwl);
        zelo_min_iwl(&y);
        const long double v = std::ldexp(static_cast<long double>(y.mant), int(y.iwl) - 31);
        if (!(v >= 0x1p-8L && v < 0x1p9L)) continue;
        const zelo_t l = zelo_log(y), l10 = zelo_log10(y);
        ASSERT_EQ(l.err, 0u) << to_string(y);
        ASSERT_EQ(l10.err, 0u) << to_string(y);
        const long double t = std::log(v), t10 = std::log10(v);
        const long double g = std::ldexp(static_cast<long double>(l.mant), int(l.iwl) - 31);
        const long double g10 = std::ldexp(static_cast<long double>(l10.mant), int(l10.iwl) - 31);
        ASSERT_LE(std::fabs(g - t), 1.4e-7L * std::fmax(1.0L, std::fabs(t))) << to_string(y);
        ASSERT_LE(std::fabs(g10 - t10), 1.4e-7L * std::fmax(1.0L, std::fabs(t10))) << to_string(y);
    }
}

// ------------------------------------------------------------------ power

const Case2 kPow[] = {
    {"2^3", R(0x40000000, 2), R(0x60000000, 2), R(0x7ffffef4, 3)},
    {"2^0.5", R(0x40000000, 2), R(0x40000000, 0), R(0x5a827a72, 1)},
    {"4^0.5", R(0x40000000, 3), R(0x40000000, 0), R(0x7fffff24, 1)},
    {"2^-3", R(0x40000000, 2), R(0xa0000000, 2), R(0x07ffffe0, 1)},
    {"2^1", R(0x40000000, 2), R(0x40000000, 1), R(0x7fffff30, 1)},
    {"pi^1", R(0x6487ed51, 2), R(0x40000000, 1), R(0x6487ece0, 2)},
    {"(-2)^2: magnitude, domain bit from log2", R(0xc0000000, 2), R(0x40000000, 2), R(0x400000ac, 3, DOM)},
    {"(-2)^3 is +8", R(0xc0000000, 2), R(0x60000000, 2), R(0x7ffffef4, 3, DOM)},
    {"(-2)^0.5", R(0xc0000000, 2), R(0x40000000, 0), R(0x5a827a72, 1, DOM)},
    {"(-1)^3: 1 with the domain bit of log2(-1)", R(0xc0000000, 1), R(0x60000000, 2), R(0x40000000, 1, DOM)},
    {"(-1)^0.5", R(0xc0000000, 1), R(0x40000000, 0), R(0x40000000, 1, DOM)},
    {"0^3: 1 with the domain bit of log2(0)", R(0, 1), R(0x60000000, 2), R(0x40000000, 1, DOM)},
    {"0^0", R(0, 1), R(0, 1), R(0x40000000, 1, DOM)},
    {"0^(2^29) at word length 30", R(0, 1), R(0x40000000, 30), R(0x40000000, 1, DOM)},
    {"0^y, y >= 0 at word length 31: overflow", R(0, 1), R(0x40000000, 31), R(0x7fffffff, 31, OVF | DOM)},
    {"0^y, y < 0 at word length 31: underflow", R(0, 1), R(0xc0000000, 31), R(0, 0, OVF | UNF | DOM)},
    {"2^0 with bits 3 and 2", R(0x40000000, 2, OVF | UNF), R(0, 1, UNF), R(0x40000000, 1, OVF | UNF)},
    {"2^0 with the zero at word length 0", R(0x40000000, 2), R(0, 0), kOne},
    {"pi^0", R(0x6487ed51, 2), R(0, 1), kOne},
    {"(-3)^0 with bits 1", R(0xa0000000, 2, OVF), R(0, 1), R(0x40000000, 1, OVF | DOM)},
    {"2^0 with the zero at word length 31", R(0x40000000, 2), R(0, 31), kExpOver},
    // ln 0.5 is negative at word length 1: P saturates to zelo_min.
    {"0.5^0 with the zero at word length 31", R(0x40000000, 0), R(0, 31), R(0, 0, OVF | UNF)},
    // ln 1 is {0, 0}: word lengths 31 and 0 fit, P is 0.
    {"1^0 with the zero at word length 31", R(0x40000000, 1), R(0, 31), kOne},
    {"10^10 overflows", R(0x50000000, 4), R(0x50000000, 4), kExpOver},
    {"(-10)^10: overflow answer, domain bit of log2", R(0xb0000000, 4), R(0x50000000, 4), R(0x7fffffff, 31, OVF | DOM)},
    {"(-10)^10.5: overflow answer plus domain bit", R(0xb0000000, 4), R(0x54000000, 4), R(0x7fffffff, 31, OVF | DOM)},
    {"10^-10 underflows", R(0x50000000, 4), R(0xb0000000, 4), kExpUnder},
    {"2^(2^30): P saturates", R(0x40000000, 2), R(0x40000000, 31), kExpOver},
    {"2^(-2^30): P saturates", R(0x40000000, 2), R(0xc0000000, 31), R(0, 0, OVF | UNF)},
};

TEST(Pow, Table) { check_table(zelo_pow, "pow", kPow); }

}  // namespace
