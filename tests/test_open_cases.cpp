// The inputs the number model leaves open, one table row per case, each with
// the answer zelo gives (the README table "Inputs the library answers by its
// own choice"). Expected records are derived by hand from the stated rule;
// where the rule is "as for the true magnitude", the row states the identity.
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr unsigned OVF = ZELO_ERR_OVERFLOW, UNF = ZELO_ERR_UNDERFLOW, DOM = ZELO_ERR_DOMAIN;
constexpr uint32_t MIN = 0x80000000u, MAX = 0x7fffffffu;

using Unary = zelo_t (*)(zelo_t);
using Binary = zelo_t (*)(zelo_t, zelo_t);

struct UnaryRow { const char *name; Unary f; zelo_t x, want; };
struct BinaryRow { const char *name; Binary f; zelo_t a, b, want; };

const BinaryRow kBinary[] = {
    // A shifted product of +2^31: the exact value 2^s, {2^30, s + 1}; at s = 31 zelo_max.
    {"mul -1 * -1 at word length 0", zelo_mul, R(MIN, 0), R(MIN, 0), R(0x40000000, 1)},
    {"mul -8 * -16 merges bits", zelo_mul, R(MIN, 3, 1), R(MIN, 4, 2), R(0x40000000, 8, 3)},
    {"mul s = 31 saturates", zelo_mul, R(MIN, 15), R(MIN, 16), R(MAX, 31, OVF)},
    // Quotients with a -2^31 mantissa: exact magnitudes; a quotient of exactly -2^31 stays.
    {"div -2 / 1 is -2^31 as it stands", zelo_div, R(MIN, 1), R(0x40000000, 1), R(MIN, 1)},
    {"div -2 / 1 merges bits", zelo_div, R(MIN, 1, 2), R(0x40000000, 1, 4), R(MIN, 1, 6)},
    {"div -1 / 0.5", zelo_div, R(MIN, 0), R(0x40000000, 0), R(MIN, 1)},
    {"div -2 / -1 one bit coarser", zelo_div, R(MIN, 1), R(0xc0000000, 1), R(0x40000000, 2)},
    {"div -2^31 / -1 saturates", zelo_div, R(MIN, 31), R(0xffffffff, 31), R(MAX, 31, OVF)},
    {"div 1 / -1 (divisor -2^31)", zelo_div, R(0x40000000, 1), R(MIN, 0), R(0xc0000000, 1)},
    // Word lengths above 31: results that need more than 31 integer bits saturate.
    {"add above 31 saturates", zelo_add, R(1, 32), R(0, 0), R(MAX, 31, OVF)},
    {"sub above 31 saturates", zelo_sub, R(0xffffffff, 40, 4), R(0, 0), R(MAX, 31, OVF | 4)},
    {"mul above 31 saturates, sign of product", zelo_mul, R(0xffffffff, 32), R(0x40000000, 1), R(MIN, 31, OVF)},
    {"div dividend above 31 saturates", zelo_div, R(0x40000000, 40), R(0x40000000, 31), R(MAX, 31, OVF)},
};

const UnaryRow kUnary[] = {
    // Ceiling of 2^iwl: the largest mantissa at the same word length, no bit.
    {"ceil 3.5 at word length 2", zelo_ceil, R(0x70000000, 2), R(MAX, 2)},
    {"ceil 1.5 at word length 1 keeps bits", zelo_ceil, R(0x60000000, 1, 5), R(MAX, 1, 5)},
    {"ceil 2^-31 at word length 0", zelo_ceil, R(1, 0), R(MAX, 0)},
    {"round 3.5 at word length 2", zelo_round, R(0x70000000, 2), R(MAX, 2)},
    {"round 3.75 at word length 2", zelo_round, R(0x78000000, 2), R(MAX, 2)},
    {"round 0.5 at word length 0", zelo_round, R(0x40000000, 0), R(MAX, 0)},
    // Square root of -2^31: like zero, {0, 0} with the underflow bit, beside the
    // domain bit of its sign and the argument's bits.
    {"sqrt -1 at word length 0", zelo_sqrt, R(MIN, 0), R(0, 0, UNF | DOM)},
    {"sqrt zelo_min keeps its bits", zelo_sqrt, R(MIN, 31, 1), R(0, 0, OVF | UNF | DOM)},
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
    {"floor above 31 has no fraction bits", zelo_floor, R(0x12345678, 40, 3), R(0x12345678, 40, 3)},
    {"ceil above 31", zelo_ceil, R(0x12345678, 65535), R(0x12345678, 65535)},
    {"round above 31", zelo_round, R(0x87654321, 32), R(0x87654321, 32)},
    {"frac above 31", zelo_frac, R(0x12345678, 40, 3), R(0, 40, 3)},
    {"exp of zero above 31 is 1", zelo_exp, R(0, 40, 4), R(0x40000000, 1, DOM)},
    {"exp of a positive value above 31 overflows", zelo_exp, R(5, 40, 4), R(MAX, 31, OVF | DOM)},
    {"exp of a negative value above 31 underflows", zelo_exp, R(0xfffffffb, 65535), R(0, 0, UNF)},
    {"cosh of zero above 31 is 1", zelo_cosh, R(0, 40), R(0x40000000, 1)},
    {"sqrt above 31 whose root is in range", zelo_sqrt, R(0x40000000, 40), R(0x5a820000, 20)},
    {"sqrt above 31 whose root is out of range", zelo_sqrt, R(MAX, 65535), R(MAX, 31, OVF)},
};

TEST(OpenCases, Binary) {
    for (const auto &c : kBinary)
        EXPECT_EQ(c.f(c.a, c.b), c.want) << c.name << ": a=" << to_string(c.a) << " b=" << to_string(c.b);
}

TEST(OpenCases, Unary) {
    for (const auto &c : kUnary) EXPECT_EQ(c.f(c.x), c.want) << c.name << ": x=" << to_string(c.x);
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
    EXPECT_EQ(zelo_shl(R(1, 1000, 2), 3), R(8, 1000, 2));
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

}  // namespace
