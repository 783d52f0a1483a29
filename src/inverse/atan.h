// Arctangent, shared by zelo_atan and the arcsine and arccosine: |x| is brought
// into |t| <= tan(pi/8) by one of two identities and an odd rational kernel
// t (p0 + p1 t^2) / (q0 + q1 t^2 + t^4) is evaluated there. The kernel has two
// evaluations with the same bits, chosen in atan_kernel: atan_kernel_fixed,
// every word length known, where atan_kernel_fixed_applies, and
// atan_kernel_general, a composition of kernels.
#ifndef ZELO_INVERSE_ATAN_H
#define ZELO_INVERSE_ATAN_H

#include "core/fixed.h"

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

inline constexpr auto atan_p0_fx = fx_of<atan_p0.iwl>(atan_p0);
inline constexpr auto atan_p1_fx = fx_of<atan_p1.iwl>(atan_p1);
inline constexpr auto atan_q0_fx = fx_of<atan_q0.iwl>(atan_q0);
inline constexpr auto atan_q1_fx = fx_of<atan_q1.iwl>(atan_q1);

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
template <bool kBuilt = kFixedPaths>
ZELO_INLINE constexpr bool atan_kernel_fixed_applies(zelo_t t) {
    return kBuilt &&
           ((t.iwl == 1 && mag(t.mant) < 0x20000000u) || (t.iwl == 0 && mag(t.mant) < 0x40000000u));
}

// The same bit for bit for t at word length TI (0 or 1): the composition
// above with every word length fixed by the value ranges of its steps.
template <unsigned TI>
ZELO_INLINE constexpr zelo_t atan_kernel_at(zelo_t t0) {
    auto t = fx_of<TI>(t0);
    auto t2 = norm<TI>(t * t);                                       // below 1/4
    auto t4 = norm<TI>(t2 * t2);
    auto q = norm<4>(norm<4>(within<4>(t2 * atan_q1_fx) + atan_q0_fx) + t4);   // in [12.6, 15.4)
    auto p = norm<4>(t2 * atan_p1_fx + atan_p0_fx);                  // in [12.6, 14.3)
    auto r = norm<1>(quot<4, Signs::positive>(p, q));                           // in (0.82, 1.13)
    return to_rec(norm<1>(t * r), t0.err);                           // |t r| < 1
}

ZELO_INLINE constexpr zelo_t atan_kernel_fixed(zelo_t t) {
    return t.iwl == 1 ? atan_kernel_at<1>(t) : atan_kernel_at<0>(t);
}

// The one place that chooses the kernel's evaluation.
ZELO_INLINE constexpr zelo_t atan_kernel(zelo_t t) {
    if (atan_kernel_fixed_applies(t)) [[likely]] return atan_kernel_fixed(t);
    ZELO_NOTE_FIXED(atan_kernel_fixed_applies<true>(t));
    return atan_kernel_general(t);
}

// The mantissa -2^31 is taken at its true magnitude (abs), so every
// argument has the arctangent of its value, and atan(-x) = -atan(x).
ZELO_INLINE constexpr zelo_t atan_eval(zelo_t x) {
    bool negative = x.mant < 0;
    zelo_t a = abs(x);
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
