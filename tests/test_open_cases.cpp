// Every input the library answers by its own choice, in this one file: one
// table row per case, each with the answer zelo gives (the table of docs/edge-cases.md,
// "Inputs the library answers by its own choice"). Expected records are
// derived by hand from the stated rule; where the rule is "as for the true
// magnitude", the row states the identity.
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr uint32_t MIN = 0x80000000u, MAX = 0x7fffffffu;

using Unary = zelo_t (*)(zelo_t);
using Binary = zelo_t (*)(zelo_t, zelo_t);

struct UnaryRow { const char *name; Unary f; zelo_t x, want; };
struct BinaryRow { const char *name; Binary f; zelo_t a, b, want; };

const BinaryRow kBinary[] = {
    // A shifted product of +2^31: the exact value 2^s, {2^30, s + 1}; at s = 31 zelo_max.
    {"mul -1 * -1 at word length 0", zelo_mul, R(MIN, 0), R(MIN, 0), R(0x40000000, 1)},
    {"mul -8 * -16 merges bits", zelo_mul, R(MIN, 3, OVF), R(MIN, 4, UNF), R(0x40000000, 8, OVF | UNF)},
    {"mul s = 31 saturates", zelo_mul, R(MIN, 15), R(MIN, 16), R(MAX, 31, OVF)},
    // Quotients with a -2^31 mantissa: exact magnitudes; a quotient of exactly -2^31 stays.
    {"div -2 / 1 is -2^31 as it stands", zelo_div, R(MIN, 1), R(0x40000000, 1), R(MIN, 1)},
    {"div -2 / 1 merges bits", zelo_div, R(MIN, 1, UNF), R(0x40000000, 1, DOM), R(MIN, 1, UNF | DOM)},
    {"div -1 / 0.5", zelo_div, R(MIN, 0), R(0x40000000, 0), R(MIN, 1)},
    {"div -2 / -1 one bit coarser", zelo_div, R(MIN, 1), R(0xc0000000, 1), R(0x40000000, 2)},
    {"div -2^31 / -1 saturates", zelo_div, R(MIN, 31), R(0xffffffff, 31), R(MAX, 31, OVF)},
    {"div 1 / -1 (divisor -2^31)", zelo_div, R(0x40000000, 1), R(MIN, 0), R(0xc0000000, 1)},
    // Word lengths above 31: results that need more than 31 integer bits saturate.
    {"add above 31 saturates", zelo_add, R(1, 32), R(0, 0), R(MAX, 31, OVF)},
    {"sub above 31 saturates", zelo_sub, R(0xffffffff, 40, DOM), R(0, 0), R(MAX, 31, OVF | 4)},
    {"mul above 31 saturates, sign of product", zelo_mul, R(0xffffffff, 32), R(0x40000000, 1), R(MIN, 31, OVF)},
    {"div dividend above 31 saturates", zelo_div, R(0x40000000, 40), R(0x40000000, 31), R(MAX, 31, OVF)},
};

const UnaryRow kUnary[] = {
    // Ceiling of 2^iwl: the largest mantissa at the same word length, no bit.
    {"ceil 3.5 at word length 2", zelo_ceil, R(0x70000000, 2), R(MAX, 2)},
    {"ceil 1.5 at word length 1 keeps bits", zelo_ceil, R(0x60000000, 1, OVF | DOM), R(MAX, 1, OVF | DOM)},
    {"ceil 2^-31 at word length 0", zelo_ceil, R(1, 0), R(MAX, 0)},
    {"round 3.5 at word length 2", zelo_round, R(0x70000000, 2), R(MAX, 2)},
    {"round 3.75 at word length 2", zelo_round, R(0x78000000, 2), R(MAX, 2)},
    {"round 0.5 at word length 0", zelo_round, R(0x40000000, 0), R(MAX, 0)},
    // Square root of -2^31: like zero, {0, 0} with the underflow bit, beside the
    // domain bit of its sign and the argument's bits.
    {"sqrt -1 at word length 0", zelo_sqrt, R(MIN, 0), R(0, 0, UNF | DOM)},
    {"sqrt zelo_min keeps its bits", zelo_sqrt, R(MIN, 31, OVF), R(0, 0, OVF | UNF | DOM)},
    // -2^31 judged at its true magnitude by the inverse circular functions.
    {"atan -1 at word length 0 is -pi/4", zelo_atan, R(MIN, 0), R(0x9b7812af, 0)},
    {"asin -1 at word length 0 is -pi/2", zelo_asin, R(MIN, 0), R(0x9b7812af, 1)},
    {"acos -1 at word length 0 is pi", zelo_acos, R(MIN, 0), R(0x6487ed51, 2)},
    {"asin -2 is outside the domain", zelo_asin, R(MIN, 1), R(MAX, 31, DOM)},
    {"acos -16 is outside the domain", zelo_acos, R(MIN, 4), R(MAX, 31, DOM)},
    // ...and by the base-2 logarithm: log2 of -1 is the exact zero, of -2 log2(2) + DOMAIN.
    {"log2 -1 at word length 0 keeps the domain bit", zelo_log2, R(MIN, 0), R(0, 0, DOM)},
    {"log2 -2 at word length 1", zelo_log2, R(MIN, 1), R(0x40000018, 1, DOM)},
    // The zelo_min quotient of asin/acos: atan({2^31 - 1, 31}) = pi/2 - atan(0) = {0x6487ed50, 1}.
    {"asin of -(1 - 2^-30): root 0, quotient zelo_min", zelo_asin, R(0xc0000001, 1),
     R(0x9b7812b0, 1, DOM | UNF)},
    {"acos of -2^-31: divisor vanishes", zelo_acos, R(0xffffffff, 0), R(0x6487ed50, 1, DOM)},
    {"acos of -2^-30: quotient word length above 31", zelo_acos, R(0xfffffffe, 0), R(0x6487ed50, 1, OVF)},
    // Word lengths above 31.
    {"floor above 31 has no fraction bits", zelo_floor, R(0x12345678, 40, OVF | UNF), R(0x12345678, 40, OVF | UNF)},
    {"ceil above 31", zelo_ceil, R(0x12345678, 65535), R(0x12345678, 65535)},
    {"round above 31", zelo_round, R(0x87654321, 32), R(0x87654321, 32)},
    {"frac above 31", zelo_frac, R(0x12345678, 40, OVF | UNF), R(0, 40, OVF | UNF)},
    {"exp of zero above 31 is 1", zelo_exp, R(0, 40, DOM), R(0x40000000, 1, DOM)},
    {"exp of a positive value above 31 overflows", zelo_exp, R(5, 40, DOM), R(MAX, 31, OVF | DOM)},
    {"exp of a negative value above 31 underflows", zelo_exp, R(0xfffffffb, 65535), R(0, 0, UNF)},
    {"cosh of zero above 31 is 1", zelo_cosh, R(0, 40), R(0x40000000, 1)},
    {"sqrt above 31 whose root is in range", zelo_sqrt, R(0x40000000, 40), R(0x5a820000, 20)},
    {"sqrt above 31 whose root is out of range", zelo_sqrt, R(MAX, 65535), R(MAX, 31, OVF)},
};

TEST(OpenCases, Binary) {
    for (const auto &c : kBinary) expect_row(c.f, "open case", Case2{c.name, c.a, c.b, c.want});
}

TEST(OpenCases, Unary) {
    for (const auto &c : kUnary) expect_row(c.f, "open case", Case{c.name, c.x, c.want});
}

// sin, tan, atan, asin, acos, log2, log, log10 (and pow through log2) take the
// mantissa -2^31 at its true magnitude {2^30, iwl + 1}, or {2^31 - 1, iwl} from
// word length 31 on: odd functions give the negation of the positive argument's
// result, cos the same result, the logarithms that result plus DOMAIN. The
// tangent is the quotient of those sine and cosine (the pole answer where the
// cosine is zero, as for any argument).
TEST(OpenCases, MinimumMantissaAtTrueMagnitude) {
    struct Fn { const char *name; Unary f; int parity; };  // -1 odd, +1 even, 0 logarithm
    const Fn fns[] = {{"sin", zelo_sin, -1}, {"atan", zelo_atan, -1},
                      {"cos", zelo_cos, 1}, {"log2", zelo_log2, 0}, {"log", zelo_log, 0},
                      {"log10", zelo_log10, 0}};
    for (unsigned iwl : {0u, 1u, 2u, 5u, 17u, 30u, 31u}) {
        zelo_t x = R(MIN, iwl, 0x10);
        zelo_t m = iwl < 31 ? R(0x40000000, iwl + 1, 0x10) : R(MAX, iwl, 0x10);
        for (const auto &fn : fns) {
            zelo_t want = fn.f(m);
            if (fn.parity < 0) want = zelo_neg(want);
            // a -2^31 mantissa always adds DOMAIN to a logarithm, even where its value is -1
            if (fn.parity == 0) want.err |= DOM;
            EXPECT_EQ(fn.f(x), want) << fn.name << " of " << to_string(x);
        }
        // the power reaches log2 with the same magnitude: the same value as for m
        for (zelo_t y : {R(0x40000000, 2), R(0x40000000, 0), R(0xd0000000, 3)}) {
            zelo_t got = zelo_pow(x, y), want = zelo_pow(m, y);
            EXPECT_TRUE(got.mant == want.mant && got.iwl == want.iwl && (got.err & want.err) == want.err)
                << "pow of " << to_string(x) << " to " << to_string(y) << ": " << to_string(got)
                << " want the value of " << to_string(want);
        }
        zelo_t s = zelo_neg(zelo_sin(m)), c = zelo_cos(m);
        zelo_t t = c.mant == 0 ? R(MAX, 31, c.err | DOM) : zelo_div(s, c);
        EXPECT_EQ(zelo_tan(x), t) << "tan of " << to_string(x);
        // arcsine and arccosine of -2^31 beyond -1 are outside the domain
        if (iwl > 0) {
            EXPECT_EQ(zelo_asin(x), R(MAX, 31, DOM | 0x10)) << "asin of " << to_string(x);
            EXPECT_EQ(zelo_acos(x), R(MAX, 31, DOM | 0x10)) << "acos of " << to_string(x);
        }
    }
}

// Comparisons with any word-length difference: the finer operand is shifted
// to the coarser one's resolution (toward -inf), shifts of 31 and more leave its sign.
TEST(OpenCases, ComparisonsAboveWordLength31) {
    struct Row { const char *name; zelo_t a, b; int sign; };
    const Row rows[] = {
        {"2^9 < zelo_max", R(1, 40), R(MAX, 31), -1},
        {"2^9 > 1", R(1, 40), R(0x40000000, 1), 1},
        {"huge positive > -1", R(1, 65535), R(MIN, 0), 1},
        {"huge negative < 1", R(0xffffffff, 65535), R(0x40000000, 1), -1},
        {"-1 equals -2^65504 at that resolution", R(MIN, 0), R(0xffffffff, 65535), 0},
        {"zero at 65535 equals 0.25", R(0, 65535), R(0x20000000, 0), 0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(zelo_lss(r.a, r.b), r.sign < 0) << r.name;
        EXPECT_EQ(zelo_eq(r.a, r.b), r.sign == 0) << r.name;
        EXPECT_EQ(zelo_gtr(r.a, r.b), r.sign > 0) << r.name;
    }
}

// Conversions of word lengths above 31: integers clamped to the type, doubles
// exact or infinite.
TEST(OpenCases, ConversionsAboveWordLength31) {
    struct Row { zelo_t a; long long toi; double tod; };
    const Row rows[] = {
        {R(1, 32), 2, 2.0},
        {R(3, 33), 12, 12.0},
        {R(0xffffffff, 40), -512, -512.0},
        {R(1, 62), INT_MAX, 2147483648.0},
        {R(0xffffffff, 62), INT_MIN, -2147483648.0},
        {R(MIN, 32), INT_MIN, -4294967296.0},
        {R(1, 1054), INT_MAX, std::ldexp(1.0, 1023)},
        {R(1, 1055), INT_MAX, HUGE_VAL},
        {R(0x40000000, 1054), INT_MAX, HUGE_VAL},
        {R(0xffffffff, 65535), INT_MIN, -HUGE_VAL},
        {R(0, 65535), 0, 0.0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(zelo_toi(r.a), r.toi) << to_string(r.a);
        EXPECT_EQ(zelo_tod(r.a), r.tod) << to_string(r.a);
    }
    if (sizeof(long) == 8) {
        EXPECT_EQ(zelo_tol(R(1, 62)), 2147483648L);
        EXPECT_EQ(zelo_tol(R(0xffffffff, 62)), -2147483648L);
        EXPECT_EQ(zelo_tol(R(MIN, 62)), -(1LL << 62));
        EXPECT_EQ(zelo_tol(R(MAX, 62)), (1LL << 62) - (1LL << 31));
        // from word length 63 on, values that still fit are exact, the rest clamp
        EXPECT_EQ(zelo_tol(R(1, 63)), 1LL << 32);
        EXPECT_EQ(zelo_tol(R(3, 92)), 3LL << 61);
        EXPECT_EQ(zelo_tol(R(2, 93)), LONG_MAX);
        EXPECT_EQ(zelo_tol(R(0xfffffffe, 93)), LONG_MIN);
        EXPECT_EQ(zelo_tol(R(0xfffffffd, 93)), LONG_MIN);
        EXPECT_EQ(zelo_tol(R(1, 95)), LONG_MAX);
        EXPECT_EQ(zelo_tol(R(1, 65535)), LONG_MAX);
    }
}

// Shifts act on the mantissa alone, whatever the word length.
TEST(OpenCases, ShiftsAboveWordLength31) {
    EXPECT_EQ(zelo_shl(R(1, 1000, UNF), 3), R(8, 1000, UNF));
    EXPECT_EQ(zelo_shr(R(MIN, 65535), 4), R(0xf8000000, 65535));
}

// Logarithms and hyperbolic functions of word lengths above 31 promise no
// value; every non-zero argument comes back marked with an error bit, except
// that a logarithm's argument is normalized first, so one that normalizes to a
// word length of 31 or less has the logarithm of that record.
TEST(OpenCases, NoValueAboveWordLength31IsMarked) {
    const zelo_t args[] = {R(1, 32), R(0x40000000, 40), R(MAX, 65535), R(0xffffffff, 33), R(MIN, 1000)};
    const Unary hyp[] = {zelo_sinh, zelo_cosh, zelo_tanh, zelo_exp};
    for (zelo_t x : args)
        for (Unary f : hyp) EXPECT_NE(f(x).err, 0) << to_string(x);
    for (zelo_t x : args)
        for (Unary f : {zelo_log2, zelo_log, zelo_log10}) {
            zelo_t n = x;
            zelo_min_iwl(&n);
            if (n.iwl <= 31) EXPECT_EQ(f(x), f(n)) << to_string(x);
            else EXPECT_NE(f(x).err, 0) << to_string(x);
        }
    EXPECT_EQ(zelo_log2(R(1, 32)), R(0x40000018, 1));   // 2, normalized to {2^30, 2}
    EXPECT_EQ(zelo_log2(R(0, 40)), R(MIN, 31, DOM));
    for (zelo_t y : args) {
        zelo_t r = zelo_pow(R(0x60000000, 2), y);   // 3^y: y ln 3 saturates, e^+-2^31 keeps its bit
        EXPECT_TRUE(r == R(MAX, 31, OVF) || r == R(0, 0, OVF | UNF)) << to_string(y) << " -> " << to_string(r);
    }
}

// ---------------------------------------------------------------------------
// Sine, cosine, tangent.

const Case kSinOpen[] = {
    // -2^31 at word length 0 is -1 held at its true magnitude {2^30, 1}: -sin 1.
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0xca255700, 1)},
    {"-1 as {0x80000000, 0}, bits pass", R(0x80000000, 0, UNF), R(0xca255700, 1, UNF)},
    // -1024 = -{2^30, 12}: above 2pi with word length 12, the reduction saturates.
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11), R(0, 31, OVF)},
    // -2^30 = -{2^30, 31}: word length 31, the scaling saturates.
    {"-2^30 as {0x80000000, 30}", R(0x80000000, 30), R(0, 31, OVF)},
    // zelo_min is taken as -{0x7fffffff, 31}: word length 31 again.
    {"zelo_min", R(0x80000000, 31), R(0, 31, OVF)},
    // Word lengths above 31 (zelo_init_mask). A zero at 40 is not above 2pi at
    // that resolution, so it is not reduced; 4/pi times it needs word length 41
    // and saturates, the octant number is out of range and the answer is f = 0.
    {"zero at word length 40", R(0, 40), R(0, 31, OVF)},
    // 2^31 at word length 32: pi aligned to 32 keeps one bit, the quotient's
    // word length 32 saturates, and so does everything after it.
    {"2^31 at word length 32", R(0x40000000, 32), R(0, 31, OVF)},
    // From word length 33 on, pi vanishes in the quotient's alignment: the
    // division reports a zero divisor (domain bit), the rest saturates.
    {"2^32 at word length 33", R(0x40000000, 33), R(0, 31, OVF | DOM)},
    {"-2^39 at word length 40", R(0xc0000000, 40), R(0, 31, OVF | DOM)},
    {"-2^31 mantissa at word length 40", R(0x80000000, 40), R(0, 31, OVF | DOM)},
};

const Case kCosOpen[] = {
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x22945016, 1)},
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11), R(0, 31, OVF)},
    {"zelo_min", R(0x80000000, 31), R(0, 31, OVF)},
    {"zero at word length 40", R(0, 40, UNF), R(0, 31, OVF | UNF)},
    {"2^31 at word length 32", R(0x40000000, 32), R(0, 31, OVF)},
    {"2^32 at word length 33", R(0x40000000, 33), R(0, 31, OVF | DOM)},
};

const Case kTanOpen[] = {
    // sin and cos of -1 as above: the quotient is tan(-1) of the table.
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x9c536eac, 1)},
    // every saturated cosine is zero: a pole
    {"zelo_min", R(0x80000000, 31), R(0x7fffffff, 31, DOM | OVF)},
    {"-1024 as {0x80000000, 11}", R(0x80000000, 11, OVF), R(0x7fffffff, 31, DOM | OVF)},
    {"zero at word length 40", R(0, 40), R(0x7fffffff, 31, DOM | OVF)},
    {"2^32 at word length 33", R(0x40000000, 33), R(0x7fffffff, 31, DOM | OVF)},
};

TEST(OpenCases, Sin) { check_table(zelo_sin, "sin", kSinOpen); }
TEST(OpenCases, Cos) { check_table(zelo_cos, "cos", kCosOpen); }
TEST(OpenCases, Tan) { check_table(zelo_tan, "tan", kTanOpen); }

// ---------------------------------------------------------------------------
// Arctangent, arcsine, arccosine. A mantissa
// of -2^31 is taken at its true magnitude: {2^30, iwl + 1} below word length
// 31, {0x7fffffff, iwl} from 31 on.

const Case kAtanOpen[] = {
    // -1: the magnitude is exactly 1, so the exact answer -pi/4 with the bits.
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x9b7812af, 0)},
    {"-1 as {0x80000000, 0} with bits", R(0x80000000, 0, OVF | DOM), R(0x9b7812af, 0, OVF | DOM)},
    // -2: the negation of atan 2 = {0x46db8650, 1}.
    {"-2 as {0x80000000, 1}", R(0x80000000, 1), R(0xb92479b0, 1)},
    // -32768: the negation of atan {0x40000000, 16} = {0x64876d50, 1}.
    {"-32768 as {0x80000000, 15}", R(0x80000000, 15), R(0x9b7892b0, 1)},
    // -65536 and zelo_min: larger than 32768, so -{0x6487ed50, 1}.
    {"-65536 as {0x80000000, 16}", R(0x80000000, 16), R(0x9b7812b0, 1)},
    {"zelo_min", R(0x80000000, 31), R(0x9b7812b0, 1)},
    // 1/a at word length 31 keeps one bit of the dividend, so the bits pass.
    {"zelo_min with bits", R(0x80000000, 31, UNF | DOM), R(0x9b7812b0, 1, UNF | DOM)},
    // Word lengths above 31: 1/a aligns 1 to the argument's word length, where
    // it vanishes; the quotient is zero with the argument's bits, and pi/2 - 0
    // is {0x6487ed50, 1} as for every large argument.
    {"2^39 at word length 40", R(0x40000000, 40, OVF | UNF), R(0x6487ed50, 1, OVF | UNF)},
    {"-2^31 mantissa at word length 40", R(0x80000000, 40), R(0x9b7812b0, 1)},
    // A zero at word length 32 or more compares equal to 1 (1 shifted right by
    // 31 or more places is 0), so it takes the exact answer pi/4.
    {"zero at word length 40", R(0, 40, OVF), R(0x6487ed51, 0, OVF)},
};

const Case kAsinOpen[] = {
    // magnitude {2^30, 1} equals 1 and the argument is negative: -pi/2 exactly
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x9b7812af, 1)},
    {"-1 as {0x80000000, 0} with bits", R(0x80000000, 0, OVF | UNF), R(0x9b7812af, 1, OVF | UNF)},
    // every other -2^31 record lies below -1
    {"-2 as {0x80000000, 1}", R(0x80000000, 1, OVF), R(0x7fffffff, 31, DOM | OVF)},
    {"zelo_min", R(0x80000000, 31), R(0x7fffffff, 31, DOM)},
    // -1 + 2^-30: x^2 = 1 exactly, the root of 0 is {0, 0} with the underflow
    // bit, x / 0 saturates to zelo_min with the domain bit; its arctangent is
    // that of -{0x7fffffff, 31}: -{0x6487ed50, 1}, the bits passed on.
    {"-1 + 2^-30: zelo_min quotient", R(0xc0000001, 1), R(0x9b7812b0, 1, DOM | UNF)},
    // word lengths above 31
    {"2^39 at word length 40", R(0x40000000, 40), R(0x7fffffff, 31, DOM)},
    // a zero at word length 40 compares equal to 1 (and not below 0): pi/2
    {"zero at word length 40", R(0, 40, UNF), R(0x6487ed51, 1, UNF)},
};

const Case kAcosOpen[] = {
    // -1 as {0x80000000, 0} compares equal to the record of -1: zelo_pi
    {"-1 as {0x80000000, 0}", R(0x80000000, 0), R(0x6487ed51, 2)},
    {"-1 as {0x80000000, 0} with bits", R(0x80000000, 0, OVF | UNF | DOM), R(0x6487ed51, 2, OVF | UNF | DOM)},
    {"-2 as {0x80000000, 1}", R(0x80000000, 1), R(0x7fffffff, 31, DOM)},
    {"zelo_min", R(0x80000000, 31, UNF), R(0x7fffffff, 31, DOM | UNF)},
    // -2^-31: x^2 = 0, the root is 1, and the divisor vanishes when aligned to
    // word length 1: zelo_min with the domain bit. pi + -{0x6487ed50, 1}:
    // 0x3243f6a8 - 0x1921fb54 at word length 3, normalized {0x6487ed50, 1}.
    {"-2^-31: zelo_min quotient, domain", R(0xffffffff, 0), R(0x6487ed50, 1, DOM)},
    // -2^-30: the divisor survives alignment but the quotient's word length is
    // 1 + 31 + 1 > 31: zelo_min with the overflow bit, then as above.
    {"-2^-30: zelo_min quotient, overflow", R(0xfffffffe, 0), R(0x6487ed50, 1, OVF)},
    {"2^39 at word length 40", R(0x40000000, 40), R(0x7fffffff, 31, DOM)},
    // a zero at word length 40 equals 0 first: pi/2
    {"zero at word length 40", R(0, 40, UNF), R(0x6487ed51, 1, UNF)},
};

TEST(OpenCases, Atan) { check_table(zelo_atan, "atan", kAtanOpen); }
TEST(OpenCases, Asin) { check_table(zelo_asin, "asin", kAsinOpen); }
TEST(OpenCases, Acos) { check_table(zelo_acos, "acos", kAcosOpen); }

// ---------------------------------------------------------------------------
// Power.

// Base with mantissa -2^31: log2 takes it at its true magnitude, so
// {0x80000000, 1} is -2 and {0x80000000, 0} is -1; exponents at word lengths
// above 31 have no fraction and make P saturate.
const Case2 kPowOpen[] = {
    {"-2 as mantissa -2^31, ^2", R(0x80000000, 1), R(0x40000000, 2), R(0x400000ac, 3, DOM)},
    {"-2 as mantissa -2^31, ^3", R(0x80000000, 1), R(0x60000000, 2), R(0x7ffffef4, 3, DOM)},
    {"-2 as mantissa -2^31, ^0.5", R(0x80000000, 1), R(0x40000000, 0), R(0x5a827a72, 1, DOM)},
    {"-1 as mantissa -2^31, ^3", R(0x80000000, 0), R(0x60000000, 2), R(0x40000000, 1, DOM)},
    {"-1 as mantissa -2^31, ^0.5", R(0x80000000, 0), R(0x40000000, 0), R(0x40000000, 1, DOM)},
    {"zelo_min^1: ln is about 24.2", R(0x80000000, 31), R(0x40000000, 1), R(0x7fffffff, 31, OVF | DOM)},
    {"zelo_min^-1", R(0x80000000, 31), R(0xc0000000, 1), R(0, 0, OVF | UNF | DOM)},
    {"zelo_min^0", R(0x80000000, 31), R(0, 1), R(0x40000000, 1, OVF | DOM)},
    {"2^y, y = 1 at word length 40", R(0x40000000, 2), R(1, 40), R(MAX, 31, OVF)},
    {"2^y, y = -1 at word length 40", R(0x40000000, 2), R(0xffffffff, 40), R(0, 0, OVF | UNF)},
    {"(-2)^y, y = 2^30 at word length 32", R(0xc0000000, 2), R(0x40000000, 32), R(0x7fffffff, 31, OVF | DOM)},
};

TEST(OpenCases, Pow) { check_table(zelo_pow, "pow", kPowOpen); }

// Rows of the three hyperbolic functions of one argument.
struct HypCase { const char *name; zelo_t x, sinh, cosh, tanh; };

// ---------------------------------------------------------------------------
// Hyperbolic functions. The mantissa -2^31 is negated at its true
// magnitude, so it has the values of the same number held otherwise: zelo_min
// saturates as -25 does, and {0x80000000, 0} is -1.
const HypCase kHypOpen[] = {
    {"zelo_min", R(0x80000000, 31), R(0, 1, OVF | UNF), R(0, 1, OVF | UNF), R(0x40000000, 1, OVF | UNF)},
    {"-1 as mantissa -2^31 at word length 0", R(0x80000000, 0), R(0xb4c980ec, 1), R(0x62c1d544, 1),
     R(0xcf420a94, 1)},
    // Word lengths above 31: zero is exactly 0; any other value saturates.
    {"0 at word length 40 with bits 7", R(0, 40, OVF | UNF | DOM), R(0, 1, OVF | UNF | DOM), R(0x40000000, 1, OVF | UNF | DOM), R(0, 0, OVF | UNF | DOM)},
    {"1 at word length 40", R(1, 40), R(0, 1, OVF | UNF), R(0, 1, OVF | UNF), R(0x40000000, 1, OVF | UNF)},
    {"-1 at word length 40", R(0xffffffff, 40), R(0, 1, OVF | UNF), R(0, 1, OVF | UNF), R(0x40000000, 1, OVF | UNF)},
};

TEST(OpenCases, Hyperbolic) {
    for (const HypCase &c : kHypOpen) {
        expect_row(zelo_sinh, "sinh", Case{c.name, c.x, c.sinh});
        expect_row(zelo_cosh, "cosh", Case{c.name, c.x, c.cosh});
        expect_row(zelo_tanh, "tanh", Case{c.name, c.x, c.tanh});
    }
}

// ---------------------------------------------------------------------------
// The exponential and the logarithm at the edges of the model.

// Word lengths above 31 (raw records only): every non-zero value lies far
// outside -20 ... 21, so a zero mantissa gives exactly 1 and any other the
// overflow or underflow answer by its sign, with the argument's bits.
const Case kExpWide[] = {
    {"0 at word length 32", R(0, 32), R(0x40000000, 1)},
    {"0 at word length 40 with bits 7", R(0, 40, OVF | UNF | DOM), R(0x40000000, 1, OVF | UNF | DOM)},
    {"0 at word length 65535", R(0, 65535), R(0x40000000, 1)},
    {"1 at word length 32", R(1, 32), R(MAX, 31, OVF)},
    {"2^30 at word length 40 with domain bit", R(0x40000000, 40, DOM), R(0x7fffffff, 31, OVF | DOM)},
    {"max at word length 65535", R(0x7fffffff, 65535), R(MAX, 31, OVF)},
    {"-1 at word length 32", R(0xffffffff, 32), R(0, 0, UNF)},
    {"-2^31 at word length 65535 with bits 1", R(0x80000000, 65535, OVF), R(0, 0, OVF | UNF)},
};

TEST(OpenCases, ExpAboveWordLength31) { check_table(zelo_exp, "exp", kExpWide); }

// The mantissa -2^31 is taken at its true magnitude 2^(iwl), {0x40000000, iwl + 1}
// below word length 31 and {0x7fffffff, 31} at 31, always with the domain bit.
const Case kLog2MinMant[] = {
    {"-1 as {0x80000000, 0}: log2 of 1, keeping the domain bit", R(0x80000000, 0, OVF | UNF), R(0, 0, OVF | UNF | DOM)},
    {"-2 as {0x80000000, 1} with bits 3: as log2(-2)", R(0x80000000, 1, OVF | UNF), R(0x40000018, 1, OVF | UNF | DOM)},
    {"-2^28 as {0x80000000, 28}: 28.5 for 28, underflow and domain", R(0x80000000, 28), R(0x72000000, 5, UNF | DOM)},
    {"-2^29 as {0x80000000, 29}: word length 30 saturates", R(0x80000000, 29), R(0x7fffffff, 31, OVF | DOM)},
    {"-2^30 as {0x80000000, 30}: word length 31", R(0x80000000, 30), R(0x45e44536, 6, OVF | DOM)},
    {"zelo_min: as zelo_max, with domain", R(0x80000000, 31), R(0x45e44536, 6, OVF | DOM)},
};

TEST(OpenCases, Log2MinimumMantissa) { check_table(zelo_log2, "log2", kLog2MinMant); }

// A mantissa of -2^31 is the negation of its true magnitude {2^30, iwl + 1}
// (from word length 31 on, of the largest mantissa at the same word length).
TEST(OpenCases, CircularMinimumMantissa) {
    for (unsigned w = 0; w <= 33; ++w) {
        for (unsigned e : {0u, 2u, 5u}) {
            zelo_t x = R(0x80000000, w, e);
            zelo_t mag = w < 31 ? R(0x40000000, w + 1, e) : R(0x7fffffff, w, e);
            SCOPED_TRACE(to_string(x));
            EXPECT_EQ(zelo_sin(x), zelo_neg(zelo_sin(mag)));
            EXPECT_EQ(zelo_cos(x), zelo_cos(mag));
            zelo_t neg_mag = w < 31 ? R(0xc0000000, w + 1, e) : R(0x80000001, w, e);
            EXPECT_EQ(zelo_tan(x), zelo_tan(neg_mag)) << "tangent of -(magnitude)";
        }
    }
}

// The mantissa -2^31 at word length w <= 30 is -2^w, which ordinary arithmetic
// produces (floor(-1.5) is {0x80000000, 1}): it has the hyperbolic functions of
// -2^w held as {0xc0000000, w + 1}.
TEST(OpenCases, HyperbolicMinimumMantissa) {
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

}  // namespace
