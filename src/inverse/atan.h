// Arctangent, shared by zelo_atan and the arcsine and arccosine: |x| is brought
// into |t| <= tan(pi/8) by one of two identities and an odd rational kernel
// t (p0 + p1 t^2) / (q0 + q1 t^2 + t^4) is evaluated there. The kernel has two
// evaluations with the same bits, chosen in atan_kernel: atan_kernel_fixed,
// every word length known, where atan_kernel_fixed_applies, and
// atan_kernel_general, a composition of kernels.
#ifndef ZELO_INVERSE_ATAN_H
#define ZELO_INVERSE_ATAN_H

#include "core/kernels.h"

namespace zelo::detail {

// The kernel's fitted coefficients, used exactly as stored (the t^4 term has
// coefficient 1); in exact arithmetic the kernel is within 2.3e-8 of atan t on
// |t| <= tan(pi/8). Then the upper bounds of the small and the middle branch.
inline constexpr zelo_t atan_p0 = rec(0x6547a6cb, 4);        // 12.659986101090908
inline constexpr zelo_t atan_p1 = rec(0x65e83269, 3);        // 6.369188699871302
inline constexpr zelo_t atan_q0 = rec(0x6547a6cb, 4);        // 12.659986101090908
inline constexpr zelo_t atan_q1 = rec(0x54b67f98, 4);        // 10.589110553264618
inline constexpr zelo_t atan_tan_pi_8 = rec(0x3504f334, 0);  // 0.4142135623842478
inline constexpr zelo_t atan_tan_3pi_8 = rec(0x4d413ccd, 2); // 2.414213562384248

// The word lengths the fixed kernel is written for.
static_assert(atan_p0.iwl == 4 && atan_q0.iwl == 4 && atan_p1.iwl == 3 && atan_q1.iwl == 4);

// atan(t) for |t| <= tan(pi/8): the general composition of kernels (out of
// line: rare).
[[gnu::noinline]] constexpr zelo_t atan_kernel_general(zelo_t t) {
    zelo_t t2 = mul(t, t);
    zelo_t t4 = mul(t2, t2);
    zelo_t q = add(add(mul(t2, atan_q1), atan_q0), t4);
    zelo_t p = add(mul(t2, atan_p1), atan_p0);
    return mul(t, div(p, q));
}

// The fixed kernel takes |t| < 1/2 at word length 1 or 0.
ZELO_INLINE constexpr bool atan_kernel_fixed_applies(zelo_t t) {
    return kFixedPaths &&
           ((t.iwl == 1 && mag(t.mant) < 0x20000000u) || (t.iwl == 0 && mag(t.mant) < 0x40000000u));
}

// The same bit for bit for t at word length TI (0 or 1), every word length of
// the chain fixed by the value ranges of its steps, so each kernel reduces to
// its shifts and one product.
template <unsigned TI>
ZELO_INLINE constexpr zelo_t atan_kernel_at(zelo_t t) {
    // t^2 and t^4 below 1/4 at word length 2 TI: they normalize to word length TI.
    int32_t t2 = int32_t((int64_t(t.mant >> TI) * int64_t(t.mant >> TI)) >> (31u - 2u * TI)) << TI;
    int32_t t4 = int32_t((int64_t(t2 >> TI) * int64_t(t2 >> TI)) >> (31u - 2u * TI)) << TI;
    // q1 t^2 at word length TI + 4 and p1 t^2 at TI + 3; their normalization is
    // undone by the sums with q0 and p0 at word length 5, which lie in [8, 16):
    // word length 4, as the sum with t^4 does.
    int32_t mq = int32_t((int64_t(t2 >> 4) * int64_t(atan_q1.mant >> TI)) >> (27u - TI));
    int32_t mp = int32_t((int64_t(t2 >> 3) * int64_t(atan_p1.mant >> TI)) >> (28u - TI));
    uint32_t q = uint32_t((atan_q0.mant >> 1) + (mq >> (1u - TI)) + (t4 >> (5u - TI))) << 1;
    uint32_t p = uint32_t((atan_p0.mant >> 1) + (mp >> (2u - TI))) << 1;
    // p / q at word length 4, in (0.82, 1.13): word length 1.
    uint32_t r = udiv64_32(uint64_t(p) << 27, q) << 3;
    // t * r at word length TI + 1, |t r| < 1: word length 1.
    int32_t m = int32_t((int64_t(t.mant >> 1) * int64_t(r >> TI)) >> (30u - TI));
    return rec_u(uint32_t(m) << TI, 1, t.err);
}

ZELO_INLINE constexpr zelo_t atan_kernel_fixed(zelo_t t) {
    return t.iwl == 1 ? atan_kernel_at<1>(t) : atan_kernel_at<0>(t);
}

// The one place that chooses the kernel's evaluation.
ZELO_INLINE constexpr zelo_t atan_kernel(zelo_t t) {
    if (atan_kernel_fixed_applies(t)) [[likely]] return atan_kernel_fixed(t);
    return atan_kernel_general(t);
}

// The mantissa -2^31 is taken at its true magnitude (abs_exact), so every
// argument has the arctangent of its value, and atan(-x) = -atan(x).
ZELO_INLINE constexpr zelo_t atan_eval(zelo_t x) {
    bool negative = x.mant < 0;
    zelo_t a = abs_exact(x);
    if (eq(a, kOne)) return with_bits(negative ? neg(kQuarterPi) : kQuarterPi, a.err);   // exactly +-pi/4
    zelo_t r;
    if (leq(a, atan_tan_pi_8)) {
        ZELO_NOTE("|x| <= tan(pi/8): the kernel of |x|");
        r = atan_kernel(a);
    } else if (lss(a, atan_tan_3pi_8)) {
        ZELO_NOTE("tan(pi/8) < |x| < tan(3pi/8): pi/4 + the kernel of (|x| - 1) / (|x| + 1)");
        zelo_t y = div(sub(a, kOne), add(a, kOne));         // (a - 1) / (a + 1)
        r = add(atan_kernel(y), kQuarterPi);
    } else {
        ZELO_NOTE("|x| >= tan(3pi/8): pi/2 - the kernel of 1/|x|");
        r = sub(kHalfPi, atan_kernel(div(kOne, a)));      // pi/2 - atan(1/a)
    }
    return negative ? neg(r) : r;
}

}  // namespace zelo::detail

#endif
