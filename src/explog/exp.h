// The exponential, shared by zelo_exp, the power and the hyperbolic functions:
// e^x = e^k * e^f with k from a table of integer powers and e^f from a degree-7
// power series. The series has two evaluations with the same bits, chosen in
// exp_series: exp_series_fixed, every word length known, for the fractions
// exp_series_fixed_applies to, and exp_series_general, a composition of kernels.
#ifndef ZELO_EXPLOG_EXP_H
#define ZELO_EXPLOG_EXP_H

#include "core/fixed.h"

namespace zelo::detail {

// The polynomial's fitted coefficients c0 ... c7 (not the Taylor ones 1/i!),
// used exactly as stored: e^f = sum of c_i f^i, summed in rising order.
inline constexpr zelo_t exp_coef[8] = {
    rec(0x7ffffe53, 0),  // 0.99999980023
    rec(0x40000000, 1),  // 1.0
    rec(0x400034d9, 0),  // 0.50000629993
    rec(0x15555b7c, 0),  // 0.16666739992
    rec(0x05544bb2, 0),  // 0.04163500014
    rec(0x0110f36d, 0),  // 0.00832979986
    rec(0x002f29b9, 0),  // 0.00143929990
    rec(0x0006af47, 0),  // 0.00020400015
};

// e^k for k = j - 21: iwl 1 and floor(e^k 2^30) for k <= 0; for 1 <= k <= 20
// iwl floor(k log2 e) + 2 (bit 30 clear) and floor(e^k 2^(31 - iwl)); zelo_max for 21.
inline constexpr zelo_t exp_int_pow[43] = {
    rec(0x00000000, 1),   // e^-21
    rec(0x00000002, 1),   // e^-20
    rec(0x00000006, 1),   // e^-19
    rec(0x00000010, 1),   // e^-18
    rec(0x0000002c, 1),   // e^-17
    rec(0x00000078, 1),   // e^-16
    rec(0x00000148, 1),   // e^-15
    rec(0x0000037c, 1),   // e^-14
    rec(0x0000097b, 1),   // e^-13
    rec(0x000019c5, 1),   // e^-12
    rec(0x0000460d, 1),   // e^-11
    rec(0x0000be6b, 1),   // e^-10
    rec(0x0002059e, 1),   // e^-9
    rec(0x00057f08, 1),   // e^-8
    rec(0x000ef0b5, 1),   // e^-7
    rec(0x00289ca3, 1),   // e^-6
    rec(0x006e64ff, 1),   // e^-5
    rec(0x012c155b, 1),   // e^-4
    rec(0x032fb619, 1),   // e^-3
    rec(0x08a95551, 1),   // e^-2
    rec(0x178b5636, 1),   // e^-1
    rec(0x40000000, 1),   // e^0
    rec(0x2b7e1516, 3),   // e^1
    rec(0x3b1cc971, 4),   // e^2
    rec(0x282bcb7e, 6),   // e^3
    rec(0x3699205c, 7),   // e^4
    rec(0x251a7132, 9),   // e^5
    rec(0x326db8ad, 10),  // e^6
    rec(0x224510b5, 12),  // e^7
    rec(0x2e93d4fa, 13),  // e^8
    rec(0x3f4e2af8, 14),  // e^9
    rec(0x2b053b9f, 16),  // e^10
    rec(0x3a788911, 17),  // e^11
    rec(0x27bc2ca9, 19),  // e^12
    rec(0x36016b22, 20),  // e^13
    rec(0x24b35891, 22),  // e^14
    rec(0x31e1995f, 23),  // e^15
    rec(0x21e5d7a1, 25),  // e^16
    rec(0x2e126918, 26),  // e^17
    rec(0x3e9e4412, 27),  // e^18
    rec(0x2a8db1f3, 29),  // e^19
    rec(0x39d61116, 30),  // e^20
    saturate(false, 0),   // e^21: zelo_max
};

// The answers beyond the table, x >= 21 and x < -20, with the argument's bits.
ZELO_INLINE constexpr zelo_t exp_overflow(zelo_t x) { return saturate(false, x.err | kOverflow); }
ZELO_INLINE constexpr zelo_t exp_underflow(zelo_t x) { return rec(0, 0, x.err | kUnderflow); }

// The power series in rising order, sum of c_i f^i, as a composition of kernels
// (out of line: rare).
[[gnu::noinline]] constexpr zelo_t exp_series_general(zelo_t f) {
    zelo_t p = kOne, sum = kZero;
#pragma GCC unroll 8   // constant coefficients: their word lengths fold
    for (int i = 0; i < 8; ++i) {
        sum = add(sum, mul(exp_coef[i], p));
        if (i < 7) p = mul(p, f);
    }
    return sum;
}

// The first partial sum, c0 * 1, is a constant; c1 is exactly 1.
inline constexpr zelo_t exp_sum0 = add(kZero, mul(exp_coef[0], kOne));
static_assert(exp_coef[1].mant == kOne.mant && exp_coef[1].iwl == kOne.iwl);

// The fixed series takes every fraction 0 < |f| < 1 of exp_eval at a word
// length up to 30.
template <bool kBuilt = kFixedPaths>
ZELO_INLINE constexpr bool exp_series_fixed_applies(zelo_t f) { return kBuilt && f.iwl <= 30u; }

// The same series bit for bit at f's word length, every other word length
// fixed by the value ranges of its steps: every power f^i (i >= 1) has
// magnitude at most 1 and normalizes to word length 1, and so does every term
// c_i f^i; the partial sums stay far below 2^30, so no sum saturates.
static_assert([] {
    for (int i = 2; i < 8; ++i)
        if (exp_coef[i].iwl != 0) return false;
    return true;
}(), "c2 ... c7 lie below 1 at word length 0");

// The partial sums' word lengths, which the sign of f fixes: for f < 0 the
// terms alternate in sign and shrink, so every partial sum lies in (-1, 1] and
// normalizes back to word length 1; for f > 0 they rise from 1 to below e and
// normalize to word length 1 below 2 and to 2 from there on (held at one above
// the previous one, the sum's bit 30 says which).
struct ExpSumsBelowOne {
    template <class S>
    ZELO_ALWAYS_INLINE constexpr auto operator()(S s) const { return norm<1>(s); }
};
struct ExpSumsRising {
    template <class S>
    ZELO_ALWAYS_INLINE constexpr auto operator()(S s) const {
        return normalized(s, unsigned(s.i) - 1u + (uint32_t(s.m) >> 30));
    }
};
template <class Settle>
ZELO_ALWAYS_INLINE constexpr zelo_t exp_series_at(zelo_t f0, Settle settle) {
    auto f = fx_at(f0.mant, f0.iwl);
    auto p = norm<1>(fx_unit{} * f);
    auto sum = settle(fx_of<1>(exp_sum0) + norm<1>(fx_unit{} * p));
#pragma GCC unroll 6
    for (int i = 2; i < 8; ++i) {
        p = norm<1>(p * f);
        sum = settle(sum + norm<1>(fx_of<0>(exp_coef[i]) * p));
    }
    return to_rec(sum, f0.err);
}
ZELO_INLINE constexpr zelo_t exp_series_fixed(zelo_t f) {
    return f.mant < 0 ? exp_series_at(f, ExpSumsBelowOne{}) : exp_series_at(f, ExpSumsRising{});
}

// The one place that chooses the series' evaluation.
ZELO_INLINE constexpr zelo_t exp_series(zelo_t f) {
    if (exp_series_fixed_applies(f)) [[likely]] return exp_series_fixed(f);
    ZELO_NOTE_FIXED(exp_series_fixed_applies<true>(f));
    return exp_series_general(f);
}

// e^x for any record x. With kCheck, the final product e^k * S gets UNDERFLOW
// where its pre-shift cost S more than 0.4 % (e^k large: S keeps 31 - iwl(e^k)
// bits); the hyperbolic tangent, whose quotient cancels that loss, takes it
// without.
template <bool kCheck = true>
ZELO_INLINE constexpr zelo_t exp_eval(zelo_t x) {
    if (x.iwl > 31) [[unlikely]] {
        // raw records only: every non-zero value is far out of range
        if (x.mant == 0) return with_bits(exp_int_pow[21], x.err);
        return x.mant > 0 ? exp_overflow(x) : exp_underflow(x);
    }
    unsigned s = 31u - x.iwl;
    int32_t n = x.mant >> s;                       // floor(x)
    if (n > 20) return exp_overflow(x);
    if (n < -20) return exp_underflow(x);
    zelo_t f = frac(x);                            // toward zero, x's iwl and err
    int32_t k = int32_t(uint32_t(x.mant) - uint32_t(f.mant)) >> s;   // trunc(x), -20 ... 20
    zelo_t e = exp_int_pow[k + 21];
    ZELO_NOTE_VALUE("integer part k", k);
    ZELO_NOTE_RECORD("e^k from the table", e);
    if (f.mant == 0) return with_bits(e, x.err);   // integral: the table entry
    zelo_t sum = exp_series(f);
    // Just above 20, S falls below 1 (c0 < 1) and the product with e^20 at word
    // length 30 would keep nothing of it: take S as 1 there.
    if (k == 20 && lss(sum, kOne)) {
        ZELO_NOTE("k = 20 and the series below 1: taken as 1");
        sum = rec(0x40000000, 1, sum.err);
    }
    if constexpr (kCheck) return mul_checked(sum, e);
    return mul(sum, e);
}

}  // namespace zelo::detail

#endif
