// Exponential and base-2 logarithm kernels, shared by the logarithms, the
// power and the hyperbolic functions. e^x = e^k * e^f with k from a table of
// integer powers and e^f from a degree-7 power series; log2 by an odd series in
// z = (u - 1/sqrt2) / (u + 1/sqrt2) after reducing the argument to [0.5, 1).
#ifndef ZELO_EXPLOG_EXPLOG_H
#define ZELO_EXPLOG_EXPLOG_H

#include "core/kernels.h"

namespace zelo::detail {

// Polynomial coefficients c0 ... c7 of e^f, c_i multiplying f^i (fitted values).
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
    rec(0x7fffffff, 31),  // e^21
};

// The answers beyond the table, x >= 21 and x < -20, with the argument's bits.
ZELO_INLINE constexpr zelo_t exp_overflow(zelo_t x) { return rec(kMantMax, 31, x.err | kOverflow); }
ZELO_INLINE constexpr zelo_t exp_underflow(zelo_t x) { return rec(0, 0, x.err | kUnderflow); }

// The power series in rising order, sum of c_i f^i, as a composition of kernels
// (out of line: rare).
[[gnu::noinline]] inline constexpr zelo_t exp_series_general(zelo_t f) {
    zelo_t p = kOne, sum = kZero;
#pragma GCC unroll 8   // constant coefficients: their word lengths fold
    for (int i = 0; i < 8; ++i) {
        sum = add(sum, mul(exp_coef[i], p));
        if (i < 7) p = mul(p, f);
    }
    return sum;
}

// The first partial sum, c0 * 1, is a constant.
inline constexpr zelo_t exp_sum0 = add(kZero, mul(exp_coef[0], kOne));
static_assert(exp_sum0.iwl == 1 && exp_sum0.err == 0);

// The same series for 0 < |f| < 1 at word length fi <= 30 (a fraction of x),
// bit for bit exp_series_general: every power f^i (i >= 1) is a product at word
// length fi + 1 of magnitude at most 1, which normalizes to word length 1 by a
// shift of fi; c_i f^i for i >= 2 is a product at word length 1 (no room to
// normalize); the partial sums stay far below 2^30, so no sum saturates.
ZELO_INLINE constexpr zelo_t exp_series(zelo_t f) {
    unsigned fi = f.iwl;
    if (fi > 30u) [[unlikely]] return exp_series_general(f);
    int32_t f1 = f.mant >> 1;
    int32_t p = int32_t(uint32_t(f1) << fi);                  // 1 * f
    // Each later power p is kept as g = p >> fi (p = g << fi exactly): the next
    // product (p >> fi) (f >> 1) >> (30 - fi) is then g f1 >> sh, and the term
    // (c_i >> 1) p >> 30 is (c_i >> 1) g >> sh, with one shift count throughout.
    int32_t g = f1;
    unsigned sh = 30u - fi;
    if (f.mant < 0) {
        // The terms alternate in sign and shrink, so every partial sum lies in
        // (-1, 1]: each sum at word length 2 normalizes back to word length 1.
        int32_t sm = int32_t(uint32_t((exp_sum0.mant >> 1) + (p >> 1)) << 1);
#pragma GCC unroll 6
        for (int i = 2; i < 8; ++i) {
            g = int32_t((int64_t(g) * f1) >> sh);
            int32_t t = int32_t((int64_t(exp_coef[i].mant >> 1) * g) >> sh);
            sm = int32_t(uint32_t((sm >> 1) + (t >> 1)) << 1);
        }
        return rec(sm, 1, f.err);
    }
    // Here f > 0: every term is positive and the partial sums rise from 1 to
    // below e. A sum at word length si + 1 (si = 1 or 2, the word length of the
    // previous one) normalizes to word length 1 below 2 and to 2 from there on.
    uint32_t v = uint32_t((exp_sum0.mant >> 1) + (p >> 1));   // + c1 f, at word length 2
    unsigned big = v >> 30;                                   // the sum reached 2
    uint32_t sm = v << (1u - big);
    unsigned si = 1u + big;
#pragma GCC unroll 6
    for (int i = 2; i < 8; ++i) {
        g = int32_t((int64_t(g) * f1) >> sh);                                // p * f
        int32_t t = int32_t((int64_t(exp_coef[i].mant >> 1) * g) >> sh);    // c_i p
        v = (sm >> 1) + (uint32_t(t) >> si);                  // sum + t at word length si + 1
        big = v >> 30;                                        // only while si = 1
        sm = v << (1u - big);
        si += big;
    }
    return rec_u(sm, si, f.err);
}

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
    if (f.mant == 0) return with_bits(e, x.err);   // integral: the table entry
    zelo_t sum = exp_series(f);
    // Just above 20, S falls below 1 (c0 < 1) and the product with e^20 at word
    // length 30 would keep nothing of it: take S as 1 there.
    if (k == 20 && lss(sum, kOne)) sum = rec(0x40000000, 1, sum.err);
    return mul(sum, e);
}

// log2 series coefficients, near 2/ln2, 2/(3 ln2), 2/(5 ln2) (fitted values).
inline constexpr zelo_t log2_coef[3] = {
    rec(0x5c55201d, 2),  // 2.8853912893
    rec(0x7b11783c, 0),  // 0.9614706318
    rec(0x4cab5516, 0),  // 0.5989786488
};
inline constexpr zelo_t log2_half = rec(0x40000000, 0);        // 0.5
inline constexpr zelo_t log2_inv_sqrt2 = rec(0x5a82799a, 0);   // 0.70710678119
inline constexpr zelo_t kLn2 = rec(0x58b90bfc, 0);             // 0.69314718060
inline constexpr zelo_t kLog10_2 = rec(0x268826a1, 0);         // 0.30102999554

// Y + series(u) - 1/2, where series(u) = log2(u sqrt2) for u in [0.5, 1):
// the general composition of kernels, for every record (out of line: rare).
[[gnu::noinline]] inline constexpr zelo_t log2_series_general(zelo_t y, zelo_t u) {
    zelo_t z = div(sub(u, log2_inv_sqrt2), add(u, log2_inv_sqrt2));
    zelo_t z3 = mul(mul(z, z), z);
    zelo_t z5 = mul(mul(z3, z), z);
    y = add(y, mul(log2_coef[0], z));
    y = add(y, mul(log2_coef[1], z3));
    y = add(y, mul(log2_coef[2], z5));
    return sub(y, log2_half);
}

// The product of two mantissas at word length 1 whose value is below 1 in
// magnitude: word length 2, normalized back to word length 1.
ZELO_INLINE constexpr int32_t log2_mul11(int32_t a, int32_t b) {
    return int32_t(uint32_t((int64_t(a >> 1) * int64_t(b >> 1)) >> 29) << 1);
}

// The same for Y = 0 (its error set aside) and u in [0.25, 1) at word length
// ui <= 24 (where truncation to word length ui + 1 moves u -/+ 1/sqrt2 by less
// than 2^-5), every word length of the chain fixed by the value ranges of its
// steps; bit for bit log2_series_general, which takes every other record.
ZELO_INLINE constexpr zelo_t log2_series(zelo_t y, zelo_t u) {
    unsigned ui = u.iwl;
    if (y.mant != 0 || y.iwl != 0 || ui > 24u || u.mant < (int32_t(1) << (29u - ui)) ||
        (uint32_t(u.mant) >> (31u - ui)) != 0) [[unlikely]]
        return log2_series_general(y, u);
    // u -/+ 1/sqrt2 at word length ui + 1, in (-0.49, 0.30) and (0.92, 1.71):
    // both normalize to word length 1.
    int32_t uh = u.mant >> 1, hh = log2_inv_sqrt2.mant >> (ui + 1u);
    int32_t num = int32_t(uint32_t(uh - hh) << ui);
    uint32_t den = uint32_t(uh + hh) << ui;
    // z = num / den, both at word length 1, |z| < 0.54: word length 1. A divisor
    // of 1 or more gives the quotient at word length 1; one in [0.92, 1), with one
    // leading zero at word length 0, at word length 3, normalized to 1.
    uint32_t q = den >= 0x40000000u ? udiv64_32(uint64_t(mag(num)) << 30, den)
                                    : udiv64_32(uint64_t(mag(num)) << 28, den) << 2;
    int32_t z = num < 0 ? int32_t(0u - q) : int32_t(q);
    int32_t z2 = log2_mul11(z, z);
    int32_t z3 = log2_mul11(z2, z);
    int32_t z5 = log2_mul11(log2_mul11(z3, z), z);
    // c0 z at word length 3, |c0 z| < 1.56: word length 1. c1 z^3 and c2 z^5 at
    // word length 1 (no room to normalize). Y + c0 z and the next two sums, at
    // word length 2 and below 1.75 in magnitude, normalize back to word length 1
    // (Y + c0 z loses nothing: c0 z has its two low bits clear).
    int32_t t0 = int32_t(uint32_t((int64_t(log2_coef[0].mant >> 1) * (z >> 2)) >> 28) << 2);
    int32_t t1 = int32_t((int64_t(log2_coef[1].mant >> 1) * z3) >> 30);
    int32_t t2 = int32_t((int64_t(log2_coef[2].mant >> 1) * z5) >> 30);
    int32_t s = int32_t(uint32_t((t0 >> 1) + (t1 >> 1)) << 1);
    s = int32_t(uint32_t((s >> 1) + (t2 >> 1)) << 1);
    // minus 1/2 at word length 2
    return normalize31((s >> 1) - (log2_half.mant >> 2), 2, unsigned(y.err) | u.err);
}

// {v.mant >> v.iwl, v.iwl, v.err} series'd, plus the word length as an integer.
ZELO_INLINE constexpr zelo_t log2_scaled(zelo_t y, zelo_t v) {
    unsigned e = v.iwl;
    zelo_t u = rec(sar(v.mant, e), e, v.err);     // v / 2^e, at v's word length
    return add(log2_series(y, u), from_int(int64_t(e)));
}

// A negative argument is taken at its true magnitude (abs_exact, so -2^31 too)
// and marks the result with the domain bit through the accumulator. The
// magnitude is normalized first: the reduction by its own word length brings
// only a normalized value into [0.5, 1).
ZELO_INLINE constexpr zelo_t log2_eval(zelo_t x) {
    zelo_t y = kZero;
    if (x.mant < 0) {
        x = abs_exact(x);
        y.err = kDomain;
    }
    unsigned err = unsigned(x.err) | y.err;
    if (eq(x, kZero)) return rec(kMantMin, 31, err | kDomain);   // log2 0: zelo_min
    x = normalize(x);
    if (eq(x, kOne)) return rec(0, 0, err);                // log2 +-1: exact zero
    if (gtr(x, kOne)) return log2_scaled(y, x);            // x / 2^iwl in [0.5, 1)
    if (!lss(x, log2_half)) return log2_series(y, x);      // already in [0.5, 1)
    return neg(log2_scaled(y, div(kOne, x)));              // -log2(1/x)
}

}  // namespace zelo::detail

#endif
