// The base-2 logarithm, shared by the logarithms and the power: an odd series in
// z = (u - 1/sqrt2) / (u + 1/sqrt2) after reducing the argument to [0.5, 1). The
// series has two evaluations with the same bits, chosen in log2_series:
// log2_series_fixed, every word length known, where log2_series_fixed_applies,
// and log2_series_general, a composition of kernels.
#ifndef ZELO_EXPLOG_LOG2_H
#define ZELO_EXPLOG_LOG2_H

#include "core/kernels.h"

namespace zelo::detail {

// The series' fitted coefficients (near 2/ln2, 2/(3 ln2), 2/(5 ln2), not those
// quotients), used exactly as stored: multiplying z, z^3 and z^5.
inline constexpr zelo_t log2_coef[3] = {
    rec(0x5c55201d, 2),  // 2.8853912893
    rec(0x7b11783c, 0),  // 0.9614706318
    rec(0x4cab5516, 0),  // 0.5989786488
};

// The word lengths the fixed series is written for.
static_assert(log2_coef[0].iwl == 2 && log2_coef[1].iwl == 0 && log2_coef[2].iwl == 0);
static_assert(kInvSqrt2.iwl == 0 && kHalf.iwl == 0);

// Y + series(u) - 1/2, where series(u) = log2(u sqrt2) for u in [0.5, 1):
// the general composition of kernels, for every record (out of line: rare).
[[gnu::noinline]] constexpr zelo_t log2_series_general(zelo_t y, zelo_t u) {
    zelo_t z = div(sub(u, kInvSqrt2), add(u, kInvSqrt2));
    zelo_t z3 = mul(mul(z, z), z);
    zelo_t z5 = mul(mul(z3, z), z);
    y = add(y, mul(log2_coef[0], z));
    y = add(y, mul(log2_coef[1], z3));
    y = add(y, mul(log2_coef[2], z5));
    return sub(y, kHalf);
}

// The product of two mantissas at word length 1 whose value is below 1 in
// magnitude: word length 2, normalized back to word length 1.
ZELO_INLINE constexpr int32_t log2_mul11(int32_t a, int32_t b) {
    return int32_t(uint32_t((int64_t(a >> 1) * int64_t(b >> 1)) >> 29) << 1);
}

// The fixed series takes Y = 0 (its error set aside) and u in [0.25, 1) at
// word length ui <= 24 (where truncation to word length ui + 1 moves
// u -/+ 1/sqrt2 by less than 2^-5).
ZELO_INLINE constexpr bool log2_series_fixed_applies(zelo_t y, zelo_t u) {
    unsigned ui = u.iwl;
    return kFixedPaths && y.mant == 0 && y.iwl == 0 && ui <= 24u && u.mant >= (int32_t(1) << (29u - ui)) &&
           (uint32_t(u.mant) >> (31u - ui)) == 0;
}

// The same bit for bit, every word length of the chain fixed by the value
// ranges of its steps.
ZELO_INLINE constexpr zelo_t log2_series_fixed(zelo_t y, zelo_t u) {
    unsigned ui = u.iwl;
    // u -/+ 1/sqrt2 at word length ui + 1, in (-0.49, 0.30) and (0.92, 1.71):
    // both normalize to word length 1.
    int32_t uh = u.mant >> 1, hh = kInvSqrt2.mant >> (ui + 1u);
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
    return normalize31((s >> 1) - (kHalf.mant >> 2), 2, unsigned(y.err) | u.err);
}

// The one place that chooses the series' evaluation.
ZELO_INLINE constexpr zelo_t log2_series(zelo_t y, zelo_t u) {
    if (!log2_series_fixed_applies(y, u)) [[unlikely]] return log2_series_general(y, u);
    return log2_series_fixed(y, u);
}

// The word length E from which the reduction v / 2^E keeps too few bits of v:
// u has 31 - E significant bits, and the series of so coarse a u may be off by
// more than 0.4 % of E + log2(u) from E = 26 on (0.19 % measured at 25). From
// 30 on the sum with E overflows.
inline constexpr unsigned log2_coarse_iwl = 26;

// {v.mant >> v.iwl, v.iwl, v.err} series'd, plus the word length as an integer;
// UNDERFLOW at word lengths log2_coarse_iwl to 29.
ZELO_INLINE constexpr zelo_t log2_scaled(zelo_t y, zelo_t v) {
    unsigned e = v.iwl;
    zelo_t u = rec(sar(v.mant, e), e, v.err);     // v / 2^e, at v's word length
    ZELO_NOTE_RECORD("v / 2^E at the same word length E (mantissa shifted right by E)", u);
    zelo_t r = log2_series(y, u);
    ZELO_NOTE_VALUE("add back E", e);
    r = add(r, from_int(int64_t(e)));
    return e - log2_coarse_iwl < 30u - log2_coarse_iwl ? with_bits(r, kUnderflow) : r;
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
    if (eq(x, kZero)) return saturate(true, err | kDomain);     // log2 0: zelo_min
    zelo_t n = normalize_pos(uint32_t(x.mant), x.iwl, x.err);   // x > 0 here: as normalize(x)
    ZELO_STEP1("normalize", x, n);
    x = n;
    if (eq(x, kOne)) return rec(0, 0, err);                // log2 +-1: exact zero
    if (gtr(x, kOne)) {
        ZELO_NOTE("x > 1: E + log2(x / 2^E)");
        return log2_scaled(y, x);                          // x / 2^iwl in [0.5, 1)
    }
    if (!lss(x, kHalf)) {
        ZELO_NOTE("1/2 <= x < 1: the series of x");
        return log2_series(y, x);                          // already in [0.5, 1)
    }
    ZELO_NOTE("x < 1/2: -log2(1/x)");
    return neg(log2_scaled(y, div(kOne, x)));              // -log2(1/x)
}

}  // namespace zelo::detail

#endif
