// The base-2 logarithm, shared by the logarithms and the power: an odd series in
// z = (u - 1/sqrt2) / (u + 1/sqrt2) after reducing the argument to [0.5, 1). The
// series has two evaluations with the same bits, chosen in log2_series:
// log2_series_fixed, every word length known, where log2_series_fixed_applies,
// and log2_series_general, a composition of kernels.
#ifndef ZELO_EXPLOG_LOG2_H
#define ZELO_EXPLOG_LOG2_H

#include "core/fixed.h"

namespace zelo::detail {

// The series' fitted coefficients (near 2/ln2, 2/(3 ln2), 2/(5 ln2), not those
// quotients), used exactly as stored: multiplying z, z^3 and z^5.
inline constexpr zelo_t log2_coef[3] = {
    rec(0x5c55201d, 2),  // 2.8853912893
    rec(0x7b11783c, 0),  // 0.9614706318
    rec(0x4cab5516, 0),  // 0.5989786488
};

template <int I>
inline constexpr auto log2_coef_fx = fx_of<log2_coef[I].iwl>(log2_coef[I]);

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

// The fixed series takes Y = 0 (its error set aside) and u in [0.25, 1) at
// word length ui <= 24 (where truncation to word length ui + 1 moves
// u -/+ 1/sqrt2 by less than 2^-5).
template <bool kBuilt = kFixedPaths>
ZELO_INLINE constexpr bool log2_series_fixed_applies(zelo_t y, zelo_t u) {
    unsigned ui = u.iwl;
    return kBuilt && y.mant == 0 && y.iwl == 0 && ui <= 24u && u.mant >= (int32_t(1) << (29u - ui)) &&
           (uint32_t(u.mant) >> (31u - ui)) == 0;
}

// The same bit for bit, every word length of the chain but the last fixed by
// the value ranges of its steps.
ZELO_INLINE constexpr zelo_t log2_series_fixed(zelo_t y, zelo_t u0) {
    auto u = fx_at(u0.mant, u0.iwl);
    auto h = fx_of<0>(kInvSqrt2);
    auto num = norm<1>(u - h);                         // in (-0.49, 0.30)
    auto den = norm<1>(u + h);                         // in (0.92, 1.71)
    // z = num / den, |z| < 0.54: word length 1, from a quotient at word length 1
    // where the divisor is 1 or more, else at word length 3
    constexpr Signs kSigns = Signs::positive_divisor;
    auto z = fx_of<1>(norm_mant(den) >= kOne.mant ? norm_mant(norm<1>(quot<1, kSigns>(num, den)))
                                                  : norm_mant(norm<1>(quot<3, kSigns>(num, den))));
    auto z2 = norm<1>(z * z);
    auto z3 = norm<1>(z2 * z);
    auto z5 = norm<1>(norm<1>(z3 * z) * z);
    // each term and each partial sum below 1.75 in magnitude: word length 1
    auto sum = norm<1>(fx_of<0>(kZero) + norm<1>(log2_coef_fx<0> * z));
    sum = norm<1>(sum + norm<1>(log2_coef_fx<1> * z3));
    sum = norm<1>(sum + norm<1>(log2_coef_fx<2> * z5));
    return to_rec_general(sum - fx_of<0>(kHalf), unsigned(y.err) | u0.err);
}

// The one place that chooses the series' evaluation.
ZELO_INLINE constexpr zelo_t log2_series(zelo_t y, zelo_t u) {
    if (!log2_series_fixed_applies(y, u)) [[unlikely]] {
        ZELO_NOTE_FIXED((log2_series_fixed_applies<true>(y, u)));
        return log2_series_general(y, u);
    }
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

// A negative argument is taken at its true magnitude (abs, so -2^31 too)
// and marks the result with the domain bit through the accumulator. The
// magnitude is normalized first: the reduction by its own word length brings
// only a normalized value into [0.5, 1).
ZELO_INLINE constexpr zelo_t log2_eval(zelo_t x) {
    zelo_t y = kZero;
    if (x.mant < 0) {
        x = abs(x);
        y.err = kDomain;
    }
    unsigned err = unsigned(x.err) | y.err;
    if (eq(x, kZero)) return saturate(true, err | kDomain);     // log2 0: zelo_min
    zelo_t n = normalize<true>(x.mant, x.iwl, x.err);   // x > 0 here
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
